// The sample resource file of the repository is made here, from the format's tables:
// the checked-in file must be these bytes exactly. A mismatch leaves the rebuilt bytes
// beside the test program as Sample.rsr.rebuilt.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "SiftonTestSupport.h"
#include "support/KRStringListBytes.h"

using namespace records;
using namespace sifton;

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A 'STR#' of three strings (the last in Mac OS Roman), a 'TIPS', a picture the
// extractor copies, a help panel whose leaf part has a web link, and a window of a
// class that this program registers under no name of its record.
ResourceFileBuilder Sample()
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Greetings",
               KRStringListBytes({"Hello", "Welcome to Sifton", "Caf\x8E"}), 0x20);
    b.Add(::FourCC("TIPS"), 128, Cat({BE32(2), BE32(1001), BE32(1002)}));
    b.AddNamed(::FourCC("PICT"), 1000, "Logo", {0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10},
               0x08);
    b.AddNamed(::FourCC("Node"), 128, "Help panel",
               Text("PCls {\r\n"
                    "ClsN \"TKFLeafPart\"\r\n"
                    "PExt ''''\r\n"
                    "RClN \"TKFLeafPart\"\r\n"
                    "Part {\r\n"
                    "PIDT 1\r\n"
                    "wLnk \"http://example.com/help\"\r\n"
                    "}\r\n"
                    "}\r\n"));
    b.AddNamed(::FourCC("Wind"), 128, "Main window",
               Text("PCls {\r\n"
                    "ClsN \"MainWindow\"\r\n"
                    "PExt ''''\r\n"
                    "RClN \"TKFWindow\"\r\n"
                    "Part {\r\n"
                    "PIDT 2\r\n"
                    "}\r\n"
                    "}\r\n"));
    return b;
}

std::string BesideTheProgram(const std::string& name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

TEST(SiftonSample, TheCheckedInSampleIsTheFileTheTablesGive)
{
    const Bytes rebuilt = Sample().Build();
    const std::string checkedIn = KRReadWholeFile(KR_SAMPLE_FILE);
    const bool same = checkedIn == std::string(rebuilt.begin(), rebuilt.end());
    if (!same)
        KRWriteWholeFile(BesideTheProgram("Sample.rsr.rebuilt"),
                         std::string(rebuilt.begin(), rebuilt.end()));
    EXPECT_TRUE(same) << KR_SAMPLE_FILE << " differs from the bytes rebuilt here ("
                      << checkedIn.size() << " against " << rebuilt.size() << " bytes)";
}

} // namespace
