// The sample resource file of the repository and the two files the extractor makes of
// it are laid out here, from the format's tables: the checked-in files must be these
// bytes exactly, and a run in-process on the sample must make the expected pair. The
// program's run under Wine compares its outputs with the same checked-in pair. A
// mismatch leaves the rebuilt bytes beside the test program as <name>.rebuilt.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "support/KRStringListBytes.h"

using namespace records;
using namespace sifton;

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string String(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

const Bytes kTips = Cat({BE32(2), BE32(1001), BE32(1002)});
const Bytes kPicture = {0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// A help panel: a node holding one leaf part with a web link.
std::string HelpPanel()
{
    return "PCls {\r\n"
           "ClsN \"TKFNodePart\"\r\n"
           "PExt ''''\r\n"
           "RClN \"TKFNodePart\"\r\n"
           "Node {\r\n"
           "PIDT 1\r\n"
           "Chld {\r\n"
           "PCls {\r\n"
           "ClsN \"TKFLeafPart\"\r\n"
           "PExt ''''\r\n"
           "RClN \"TKFLeafPart\"\r\n"
           "Part {\r\n"
           "PIDT 2\r\n"
           "wLnk \"http://example.com/help\"\r\n"
           "}\r\n"
           "}\r\n"
           "}\r\n"
           "}\r\n"
           "}\r\n";
}

// The panel as the extractor writes it: each level's tokens after its base's, the
// children inside the node's section, the link as its index followed by a line end.
std::string HelpPanelWritten()
{
    std::string text;
    for (const char* line : {"PCls {",    "ClsN \"TKFNodePart\"",
                             "PExt ''''", "RClN \"TKFNodePart\"",
                             "Node {",    "PIDT 1",
                             "PInT {",    "}",
                             "PPsT 0,0",  "PSzT 0,0",
                             "Targ 0",    "PVrs 1",
                             "ImgT {",    "}",
                             "tile 0",    "DynS 0",
                             "OtoF 0",    "Chld {",
                             "PCls {",    "ClsN \"TKFLeafPart\"",
                             "PExt ''''", "RClN \"TKFLeafPart\"",
                             "Part {",    "PIDT 2",
                             "PInT {",    "}",
                             "PPsT 0,0",  "PSzT 0,0",
                             "wLnk 0",    "",
                             "Targ 0",    "PVrs 1",
                             "}",         "}",
                             "}",         "CInN 1",
                             "}",         "}"})
        text += std::string(line) + "\r\n";
    return text;
}

// A 'STR#' of three strings (the last in Mac OS Roman), a 'TIPS', a picture the
// extractor copies, a help panel whose leaf part has a web link, and a window of a
// class that this program registers under no name of its record.
ResourceFileBuilder Sample()
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Greetings",
               KRStringListBytes({"Hello", "Welcome to Sifton", "Caf\x8E"}), 0x20);
    b.Add(::FourCC("TIPS"), 128, kTips);
    b.AddNamed(::FourCC("PICT"), 1000, "Logo", kPicture, 0x08);
    b.AddNamed(::FourCC("Node"), 128, "Help panel", Text(HelpPanel()));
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

// Sample.dat: the strings as their indexes with name and attributes kept, the tips and
// the picture as they were, the panel as token text with its link's index and neither
// name nor attributes, the window that does not load as an empty resource.
ResourceFileBuilder SampleData()
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Greetings", Cat({{0x00, 0x03}, BE32(0), BE32(1), BE32(2)}),
               0x20);
    b.Add(::FourCC("TIPS"), 128, kTips);
    b.AddNamed(::FourCC("PICT"), 1000, "Logo", kPicture, 0x08);
    b.Add(::FourCC("Node"), 128, Text(HelpPanelWritten()));
    b.Add(::FourCC("Wind"), 128, {});
    return b;
}

// Sample.txt: one block for the strings, the tips and the panel; none for the picture
// or the window.
std::string SampleStrings()
{
    return StringsFile({Block("STR", 128, {"Hello", "Welcome to Sifton", "Caf\xC3\xA9"}),
                        Block("TIPS", 128, {}), Block("Node", 128, {"http://example.com/help"})});
}

std::string BesideTheProgram(const std::string& name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

// The checked-in file against the bytes rebuilt here.
void ExpectCheckedIn(const std::string& path, const std::string& name, const std::string& rebuilt)
{
    const std::string checkedIn = KRReadWholeFile(path);
    const bool same = checkedIn == rebuilt;
    if (!same)
        KRWriteWholeFile(BesideTheProgram(name + ".rebuilt"), rebuilt);
    EXPECT_TRUE(same) << path << " differs from the bytes rebuilt here (" << checkedIn.size()
                      << " against " << rebuilt.size() << " bytes)";
}

TEST(SiftonSample, TheCheckedInFilesAreTheFilesTheTablesGive)
{
    ExpectCheckedIn(KR_SAMPLE_FILE, "Sample.rsr", String(Sample().Build()));
    ExpectCheckedIn(KR_SAMPLE_OUTPUTS "Sample.dat.expected", "Sample.dat.expected",
                    String(SampleData().Build()));
    ExpectCheckedIn(KR_SAMPLE_OUTPUTS "Sample.txt.expected", "Sample.txt.expected",
                    SampleStrings());
}

class SiftonSampleRun : public ExtractionFixture {};

TEST_F(SiftonSampleRun, TheSampleGivesTheExpectedDataAndStringsFiles)
{
    ResourceFileBuilder sample = Sample();
    WriteInput(sample);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    ResourceFileBuilder data = SampleData();
    const std::vector<Listed> written = ListResources(Data());
    ASSERT_EQ(5u, written.size());
    // The panel's text on its own, to show where it differs.
    EXPECT_EQ(HelpPanelWritten(), String(written[3].data));
    EXPECT_EQ(Expected(data), written);
    EXPECT_TRUE(String(data.Build()) == KRReadWholeFile(Data())) << "Foo.dat is laid out otherwise";
    EXPECT_EQ(SampleStrings(), KRReadWholeFile(Strings()));
}

} // namespace
