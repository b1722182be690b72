// The sample resource file of the repository and the two files the extractor makes of
// it are laid out here, from the format's tables: the checked-in files must be these
// bytes exactly, and a run in-process on the sample must make the expected pair. The
// program's run under Wine compares its outputs with the same checked-in pair. A
// mismatch leaves the rebuilt bytes beside the test program as <name>.rebuilt.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "parts/KFPartRegistry.h"
#include "windows/KFWindow.h"
#include "KRResourceFile.h"
#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "TPartReader.h"
#include "support/KRProcessWindows.h"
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

// CR LF after every line.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A window-info block of the kind and bounds ('Bnds' lists top, left, bottom, right)
// with the title's line or lines.
std::vector<std::string> WindowInfoLines(int kind, const std::vector<std::string>& title,
                                         const char* bounds)
{
    std::vector<std::string> lines = {"WInf {",
                                      "WndT " + std::to_string(kind),
                                      "Clos 1",
                                      "Resz 0",
                                      "RLim 20,20,32767,32767",
                                      "Flt 0",
                                      "Togl 0",
                                      "Zoom 0",
                                      "Dock 0",
                                      "ClkS 0"};
    lines.insert(lines.end(), title.begin(), title.end());
    for (const std::string& line :
         {std::string("Bnds ") + bounds, std::string("SzSt 1"), std::string("Dokd 0"),
          std::string("GrwS 0"), std::string("IniV 0"), std::string("}")})
        lines.push_back(line);
    return lines;
}

// A window's record as another program writes it: the class, the registered ancestor,
// the part id, the window-info block, no children, then what the class adds.
std::string WindowRecord(const char* className, const char* ancestor, const char* section,
                         int partID, int kind, const char* title, const char* bounds,
                         const std::vector<std::string>& after)
{
    std::vector<std::string> lines = {"PCls {",
                                      std::string("ClsN \"") + className + "\"",
                                      "PExt ''''",
                                      std::string("RClN \"") + ancestor + "\"",
                                      std::string(section) + " {",
                                      "PIDT " + std::to_string(partID)};
    for (const std::string& line :
         WindowInfoLines(kind, {std::string("Titl \"") + title + "\""}, bounds))
        lines.push_back(line);
    lines.push_back("CInN 1");
    lines.insert(lines.end(), after.begin(), after.end());
    lines.push_back("}");
    lines.push_back("}");
    return Lines(lines);
}

// The main window: a class of the program that wrote the file, read as the window its
// record names as ancestor, with a title.
std::string MainWindow()
{
    return WindowRecord("MainWindow", "TKFWindow", "Wind", 2, 3, "Sifton sample", "40,40,440,340",
                        {});
}

// A question: a dialog whose OK and Cancel are its buttons 1 and 2.
std::string Question()
{
    return WindowRecord("TKFDialog", "TKFDialog", "Dlog", 3, 2, "Go on?", "100,100,300,180",
                        {"OkID 1", "CnID 2"});
}

// A 'STR#' of three strings (the last in Mac OS Roman), a 'TIPS', a picture the
// extractor copies, a help panel whose leaf part has a web link, the main window, the
// question, and a palette of a class that this program registers under no name of its
// record.
ResourceFileBuilder Sample()
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Greetings",
               KRStringListBytes({"Hello", "Welcome to Sifton", "Caf\x8E"}), 0x20);
    b.Add(::FourCC("TIPS"), 128, kTips);
    b.AddNamed(::FourCC("PICT"), 1000, "Logo", kPicture, 0x08);
    b.AddNamed(::FourCC("Node"), 128, "Help panel", Text(HelpPanel()));
    b.AddNamed(::FourCC("Wind"), 128, "Main window", Text(MainWindow()));
    b.AddNamed(::FourCC("Dlog"), 128, "Question", Text(Question()));
    b.AddNamed(::FourCC("Wind"), 129, "Palette",
               Text("PCls {\r\n"
                    "ClsN \"ToolPalette\"\r\n"
                    "PExt ''''\r\n"
                    "RClN \"TKFPaletteWindow\"\r\n"
                    "Wind {\r\n"
                    "PIDT 4\r\n"
                    "}\r\n"
                    "}\r\n"));
    return b;
}

// A window as the extractor writes it: the node part's tokens, then its window-info
// block with the title as its index (followed by a line end), then what its class adds.
std::string WindowWritten(const char* className, const char* section, int partID, int kind,
                          const char* bounds, const std::vector<std::string>& after)
{
    std::vector<std::string> lines = {"PCls {",
                                      std::string("ClsN \"") + className + "\"",
                                      "PExt ''''",
                                      std::string("RClN \"") + className + "\"",
                                      std::string(section) + " {",
                                      "PIDT " + std::to_string(partID),
                                      "PInT {",
                                      "CrID -1",
                                      "}",
                                      "PPsT 0,0",
                                      "PSzT 0,0",
                                      "Targ 0",
                                      "PVrs 1",
                                      "ImgT {",
                                      "}",
                                      "tile 0",
                                      "DynS 0",
                                      "OtoF 0",
                                      "CInN 1"};
    for (const std::string& line : WindowInfoLines(kind, {"Titl 0", ""}, bounds))
        lines.push_back(line);
    lines.insert(lines.end(), after.begin(), after.end());
    lines.push_back("}");
    lines.push_back("}");
    return Lines(lines);
}

// Sample.dat: the strings as their indexes with name and attributes kept, the tips and
// the picture as they were, the panel as token text with its link's index and neither
// name nor attributes, the main window and the question each read as the window class
// its record names and written by it (the window under its own class name, whose
// ancestor it keeps), the palette that does not load as an empty resource.
ResourceFileBuilder SampleData()
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Greetings", Cat({{0x00, 0x03}, BE32(0), BE32(1), BE32(2)}),
               0x20);
    b.Add(::FourCC("TIPS"), 128, kTips);
    b.AddNamed(::FourCC("PICT"), 1000, "Logo", kPicture, 0x08);
    b.Add(::FourCC("Node"), 128, Text(HelpPanelWritten()));
    std::string mainWindow = WindowWritten("TKFWindow", "Wind", 2, 3, "40,40,440,340", {});
    mainWindow.replace(mainWindow.find("ClsN \"TKFWindow\""), 16, "ClsN \"MainWindow\"");
    b.Add(::FourCC("Wind"), 128, Text(mainWindow));
    b.Add(::FourCC("Wind"), 129, {});
    b.Add(::FourCC("Dlog"), 128,
          Text(WindowWritten("TKFDialog", "Dlog", 3, 2, "100,100,300,180", {"OkID 1", "CnID 2"})));
    return b;
}

// Sample.txt: one block for the strings, the tips, the panel and the two titles; none
// for the picture or the palette.
std::string SampleStrings()
{
    return StringsFile({Block("STR", 128, {"Hello", "Welcome to Sifton", "Caf\xC3\xA9"}),
                        Block("TIPS", 128, {}), Block("Node", 128, {"http://example.com/help"}),
                        Block("Wind", 128, {"Sifton sample"}), Block("Dlog", 128, {"Go on?"})});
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
    // The first run leaves the system's own windows of the thread (its file services
    // make them); a second run must leave nothing more.
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const int windowsBefore = KRCountProcessWindows();
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    EXPECT_EQ(windowsBefore, KRCountProcessWindows()) << "each window's platform window went";
    ResourceFileBuilder data = SampleData();
    const std::vector<Listed> written = ListResources(Data());
    ASSERT_EQ(7u, written.size());
    // The panel's text on its own, to show where it differs.
    EXPECT_EQ(HelpPanelWritten(), String(written[3].data));
    EXPECT_EQ(Expected(data), written);
    EXPECT_TRUE(String(data.Build()) == KRReadWholeFile(Data())) << "Foo.dat is laid out otherwise";
    EXPECT_EQ(SampleStrings(), KRReadWholeFile(Strings()));
}

// The companion reader joins the two again: the window and the question load with
// their titles.
TEST_F(SiftonSampleRun, TheWrittenWindowsLoadWithTheirTitlesFromTheCompanion)
{
    ResourceFileBuilder sample = Sample();
    WriteInput(sample);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    std::unique_ptr<TKRResourceFile> data;
    ASSERT_NO_FATAL_FAILURE(OpenDataWithStrings(data));
    // The window's class is the program's that wrote the file: read as its ancestor.
    TSetupAlternatePartReader reader;
    const struct {
        uint32_t type;
        const char* className;
        const char* title;
    } cases[] = {{::FourCC("Wind"), "MainWindow", "Sifton sample"},
                 {::FourCC("Dlog"), "TKFDialog", "Go on?"}};
    for (const auto& c : cases) {
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(c.type, 128, &part, true);
        ASSERT_TRUE(part) << c.title;
        EXPECT_STREQ(part->GetStoredClassName().GetCString(), c.className);
        auto* window = static_cast<TKFWindow*>(part.Get());
        TKRString255 title;
        window->CopyName(title);
        EXPECT_STREQ(title.GetCString(), c.title);
        EXPECT_TRUE(window->TryClose());
    }
}

} // namespace
