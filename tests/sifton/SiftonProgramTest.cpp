// The command line in-process: the usage line, the refused inputs, the inputs that do
// not open and the runs that fail midway, each with its line on standard error and its
// exit code, leaving the earlier outputs as they were and no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRResourceFile.h"
#include "SiftonProgram.h"
#include "SiftonTestSupport.h"
#include "TSiftonConsole.h"
#include "support/KRFreshProgram.h"
#include "support/KRStringListBytes.h"

using namespace records;
using namespace sifton;

namespace {

class SiftonProgramRecordingConsole : public TSiftonConsole {
public:
    void WriteOut(const char* text) override { out += text; }
    void WriteError(const char* text) override { err += text; }
    std::string out;
    std::string err;
};

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Outcome RunMain(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "Sifton.exe");
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    SiftonProgramRecordingConsole console;
    Outcome o;
    KRRunAsAFreshProgram(
        [&] { o.exitCode = SiftonMain(int(arguments.size()), argv.data(), console); });
    o.out = console.out;
    o.err = console.err;
    return o;
}

std::string SiftonProgramHex(KRErr code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(uint32_t(code)));
    return text;
}

class SiftonProgram : public ExtractionFixture {};

TEST_F(SiftonProgram, AGoodRunPrintsTheBaseNameAndExitsWithZero)
{
    ResourceFileBuilder b;
    b.Add(::FourCC("STR#"), 128, KRStringListBytes({"A"}));
    b.Add(::FourCC("Node"), 128,
          Raw("PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\n}\r\n}\r\n"));
    WriteInput(b);
    const int windowsBefore = KRCountProcessWindows();
    const Outcome o = RunMain({Input()});
    EXPECT_EQ(windowsBefore, KRCountProcessWindows()) << "no window is left after the run";
    EXPECT_EQ(SiftonExitSuccess, o.exitCode);
    EXPECT_EQ("Extracting Resources: Foo\n", o.out);
    EXPECT_EQ("", o.err);
    EXPECT_EQ(StringsFile({Block("STR", 128, {"A"}), Block("Node", 128, {})}),
              KRReadWholeFile(Strings()));
    EXPECT_EQ((std::vector<std::string>{"Foo.dat", "Foo.rsr", "Foo.txt"}), tmp.Names());
}

// A tree that does not load becomes an empty resource and the run goes on to exit 0,
// the other resources written as before; one line on standard error, in the form of the
// failure line, names the tree's type and id and the error.
TEST_F(SiftonProgram, ATreeThatDoesNotLoadIsWrittenEmptyAndToldOfInOneLine)
{
    const std::string unknown = "PCls {\r\nClsN \"ToolPalette\"\r\nPExt ''''\r\n"
                                "RClN \"TKFPaletteWindow\"\r\nWind {\r\n}\r\n}\r\n";
    const std::string brokenOff =
        "PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\nPIDT 1";
    const struct {
        const char* what;
        uint32_t type;
        std::string text;
        KRErr code;
    } trees[] = {
        {"a class and an ancestor registered under neither name", ::FourCC("Wind"), unknown,
         KRErrClassNotRegistered},
        {"token text that breaks off", ::FourCC("Dlog"), brokenOff, KRErrEndOfFile},
        {"data that holds no record", ::FourCC("Node"), "not a part record", KRErrBadFormat},
    };
    for (const auto& tree : trees) {
        SCOPED_TRACE(tree.what);
        ResourceFileBuilder b;
        b.Add(::FourCC("STR#"), 128, KRStringListBytes({"before"}));
        b.Add(tree.type, 129, Raw(tree.text));
        b.Add(::FourCC("Node"), 130,
              Raw("PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\n}\r\n}"
                  "\r\n"));
        WriteInput(b);
        const Outcome o = RunMain({Input()});
        EXPECT_EQ(SiftonExitSuccess, o.exitCode);
        EXPECT_EQ("Extracting Resources: Foo\n", o.out);
        const std::string line = "Sifton: " + Input() + ": '" + CodeText(tree.type) +
                                 "' 129 did not load and is written empty (error " +
                                 SiftonProgramHex(tree.code);
        EXPECT_EQ(0u, o.err.find(line)) << o.err;
        EXPECT_EQ(o.err.size() - 1, o.err.find('\n')) << "one line: " << o.err;
        EXPECT_EQ(')', o.err.size() > 1 ? o.err[o.err.size() - 2] : 0) << o.err;

        const std::vector<Listed> out = ListResources(Data());
        ASSERT_EQ(3u, out.size());
        EXPECT_EQ(::FourCC("STR#"), out[0].type);
        EXPECT_EQ((Listed{tree.type, 129, "", 0, {}}), out[1]);
        EXPECT_EQ(::FourCC("Node"), out[2].type);
        EXPECT_FALSE(out[2].data.empty());
        EXPECT_EQ(StringsFile({Block("STR", 128, {"before"}), Block("Node", 130, {})}),
                  KRReadWholeFile(Strings()));
    }
}

TEST_F(SiftonProgram, TheProgressLineNamesTheFileWithoutFolderAndExtension)
{
    const Outcome o = RunMain({"C:\\data\\Foo.rsr"});
    EXPECT_EQ("Extracting Resources: Foo\n", o.out);
    EXPECT_EQ(SiftonExitCannotOpen, o.exitCode);
    EXPECT_EQ(0u, o.err.find("Sifton: C:\\data\\Foo.rsr: does not open as a resource file (error "))
        << o.err;
}

// Both outputs reach the disk before they take the old files' places: the strings file
// is flushed while it is still open, and a refused flush leaves the earlier outputs as
// they were and no temporary file behind.
TEST_F(SiftonProgram, TheStringsFileIsFlushedBeforeItTakesTheOldOnesPlace)
{
    struct Recording : TKRResourceWriterFiles {
        KRErr txtFlushAnswer = KRNoErr;
        std::vector<std::string> steps;
        static std::string NameOf(IKRFile* file)
        {
            TKRDynamicString name;
            file->GetName(name);
            return name.GetCString();
        }
        KRErr Flush(IKRFile* file) override
        {
            TKRDynamicString extension;
            file->GetExtension(extension);
            const std::string kind = extension.GetCString();
            steps.push_back("flush " + kind + (file->IsOpen() ? " open" : " closed"));
            if (kind == "txt" && txtFlushAnswer != KRNoErr)
                return txtFlushAnswer;
            return TKRResourceWriterFiles::Flush(file);
        }
        KRErr Replace(IKRFile* target, IKRFile* replacement) override
        {
            steps.push_back("replace " + NameOf(target));
            return TKRResourceWriterFiles::Replace(target, replacement);
        }
    };
    struct Restore {
        ~Restore() { KRSetResourceWriterFiles(nullptr); }
    } restore;
    ResourceFileBuilder b;
    b.Add(::FourCC("STR#"), 128, KRStringListBytes({"A"}));
    WriteInput(b);

    Recording good;
    KRSetResourceWriterFiles(&good);
    ASSERT_EQ(SiftonExitSuccess, RunMain({Input()}).exitCode);
    // The '.dat' is saved through its own temporary file first; the strings file is
    // flushed before either output takes its place, and each is flushed once more, open,
    // right before its own replacement.
    ASSERT_GE(good.steps.size(), 5u);
    const std::vector<std::string> last(good.steps.end() - 5, good.steps.end());
    EXPECT_EQ((std::vector<std::string>{"flush txt open", "flush dat open", "replace Foo.dat",
                                        "flush txt open", "replace Foo.txt"}),
              last);
    const std::string earlierData = KRReadWholeFile(Data());
    const std::string earlierStrings = KRReadWholeFile(Strings());

    Recording refusing;
    refusing.txtFlushAnswer = KRErrDiskFull;
    KRSetResourceWriterFiles(&refusing);
    ResourceFileBuilder other;
    other.Add(::FourCC("STR#"), 129, KRStringListBytes({"B"}));
    WriteInput(other);
    const Outcome o = RunMain({Input()});
    EXPECT_EQ(SiftonExitFailed, o.exitCode);
    EXPECT_NE(std::string::npos, o.err.find("(error " + SiftonProgramHex(KRErrDiskFull))) << o.err;
    EXPECT_EQ(0, std::count(refusing.steps.begin(), refusing.steps.end(), "replace Foo.txt"));
    EXPECT_EQ(0, std::count(refusing.steps.begin(), refusing.steps.end(), "replace Foo.dat"));
    EXPECT_EQ(earlierData, KRReadWholeFile(Data()));
    EXPECT_EQ(earlierStrings, KRReadWholeFile(Strings()));
    EXPECT_EQ((std::vector<std::string>{"Foo.dat", "Foo.rsr", "Foo.txt"}), tmp.Names());
}

struct BadRun {
    const char* what;
    std::vector<std::string> arguments; // "@" stands for the input path, "@dat" and "@TXT"
                                        // for the outputs' names, "@long" for 1024 bytes
    Bytes input;                        // written as Foo.rsr unless empty
    int exitCode;
    std::string out;     // "" or the usage line; "progress" for the progress line
    KRErr code;          // in the error line
    bool withSourceLine; // the error line names where it was raised
};

Bytes Damaged()
{
    ResourceFileBuilder b;
    b.Add(::FourCC("STR#"), 1, KRStringListBytes({"x"}));
    Bytes bytes = b.Build();
    PutBE32(bytes, 4, 0x00FFFFF0); // the map lies beyond the end of the file
    return bytes;
}

Bytes Overrun()
{
    ResourceFileBuilder b;
    b.Add(::FourCC("STR#"), 1, KRStringListBytes({"fine"}));
    b.Add(::FourCC("STR#"), 2, {0x00, 0x05, 0x01, 'a'}); // five strings announced, one there
    return b.Build();
}

const char* const kUsage = "Wrong number of parameters\n";

TEST_F(SiftonProgram, BadRunsSayWhyAndLeaveEarlierOutputsAsTheyWere)
{
    const BadRun runs[] = {
        {"no argument", {}, {}, SiftonExitUsage, kUsage, KRErrBadParameter, false},
        {"two arguments", {"@", "@"}, {}, SiftonExitUsage, kUsage, KRErrBadParameter, false},
        {"named .dat", {"@dat"}, {}, SiftonExitRefused, "", KRErrBadParameter, false},
        {"named .TXT", {"@TXT"}, {}, SiftonExitRefused, "", KRErrBadParameter, false},
        {"1024 bytes", {"@long"}, {}, SiftonExitRefused, "", KRErrBadParameter, false},
        {"a missing file", {"@"}, {}, SiftonExitCannotOpen, "progress", KRErrFileNotFound, false},
        {"a malformed map",
         {"@"},
         Damaged(),
         SiftonExitCannotOpen,
         "progress",
         KRErrBadFormat,
         false},
        {"a count that overruns its data",
         {"@"},
         Overrun(),
         SiftonExitFailed,
         "progress",
         KRErrBadFormat,
         true},
    };
    for (const BadRun& run : runs) {
        SCOPED_TRACE(run.what);
        KRTempFolder folder;
        const std::string input = folder / "Foo.rsr";
        const std::string earlierData = "earlier data, not a resource file";
        const std::string earlierStrings = "\xEF\xBB\xBFSTR {\r\nRsID 1\r\n}\r\n";
        ASSERT_TRUE(KRWriteWholeFile(folder / "Foo.dat", earlierData));
        ASSERT_TRUE(KRWriteWholeFile(folder / "Foo.TXT", earlierStrings));
        std::vector<std::string> names{"Foo.TXT", "Foo.dat"};
        if (!run.input.empty()) {
            ASSERT_TRUE(KRWriteWholeFile(input, std::string(run.input.begin(), run.input.end())));
            names.push_back("Foo.rsr");
        }
        std::vector<std::string> arguments;
        for (const std::string& a : run.arguments) {
            if (a == "@")
                arguments.push_back(input);
            else if (a == "@dat")
                arguments.push_back(folder / "Foo.dat");
            else if (a == "@TXT")
                arguments.push_back(folder / "Foo.TXT");
            else
                arguments.push_back(folder.Path() + std::string(1024 - folder.Path().size(), 'n'));
        }

        const Outcome o = RunMain(arguments);
        EXPECT_EQ(run.exitCode, o.exitCode);
        EXPECT_EQ(run.out == "progress" ? "Extracting Resources: Foo\n" : run.out, o.out);
        // One line: the program, the path (or the usage), what happened and the code.
        EXPECT_EQ(0u, o.err.find("Sifton: ")) << o.err;
        EXPECT_EQ(o.err.size() - 1, o.err.find('\n')) << o.err;
        EXPECT_NE(std::string::npos, o.err.find("(error " + SiftonProgramHex(run.code))) << o.err;
        if (run.arguments.size() == 1 && run.arguments[0] != "@long") {
            EXPECT_EQ(0u, o.err.find("Sifton: " + arguments[0] + ": ")) << o.err;
        }
        EXPECT_EQ(run.withSourceLine, o.err.find(" line ") != std::string::npos) << o.err;

        EXPECT_EQ(earlierData, KRReadWholeFile(folder / "Foo.dat"));
        EXPECT_EQ(earlierStrings, KRReadWholeFile(folder / "Foo.TXT"));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, folder.Names());
    }
}

// The strings file of another name beside the input is no output of the run: an input
// whose outputs would be the input itself is refused whatever case its name has.
TEST_F(SiftonProgram, AnInputNamedLikeAnOutputIsRefusedBeforeAnythingIsWritten)
{
    for (const char* name : {"Foo.DAT", "Foo.txt", "Foo.Txt"}) {
        SCOPED_TRACE(name);
        const std::string bytes = "a file the run must not touch";
        ASSERT_TRUE(KRWriteWholeFile(tmp / name, bytes));
        const Outcome o = RunMain({tmp / name});
        EXPECT_EQ(SiftonExitRefused, o.exitCode);
        EXPECT_EQ("", o.out);
        EXPECT_EQ(bytes, KRReadWholeFile(tmp / name));
        EXPECT_EQ(std::vector<std::string>{name}, tmp.Names());
        std::remove((tmp / name).c_str());
    }
}

// The system drops the dots and spaces that end a file name, so these spellings open
// the output files themselves: a run would read one and then replace it with its own
// extraction.
TEST_F(SiftonProgram, AnOutputSpelledWithTrailingDotsOrSpacesIsRefused)
{
    ResourceFileBuilder b;
    b.Add(::FourCC("STR#"), 128, KRStringListBytes({"kept"}));
    const Bytes bytes = b.Build();
    const std::string resourceFile(bytes.begin(), bytes.end());
    for (const char* spelling : {"Foo.dat ", "Foo.dat.", "Foo.TXT . ", "Foo.txt.."}) {
        SCOPED_TRACE(std::string("\"") + spelling + "\"");
        const std::string onDisk = std::string(spelling).substr(0, 7);
        ASSERT_TRUE(KRWriteWholeFile(tmp / onDisk, resourceFile));
        const Outcome o = RunMain({tmp / spelling});
        EXPECT_EQ(SiftonExitRefused, o.exitCode) << o.out << o.err;
        EXPECT_EQ(resourceFile, KRReadWholeFile(tmp / onDisk));
        EXPECT_EQ(std::vector<std::string>{onDisk}, tmp.Names());
        std::remove((tmp / onDisk).c_str());
    }
}

TEST_F(SiftonProgram, APathOf1023BytesIsTakenAndOneOf1024Refused)
{
    const std::string folder = tmp.Path();
    const std::string longest = folder + std::string(1023 - folder.size(), 'n');
    // Too long for the system's paths, so it does not open; but it is not refused.
    Outcome o = RunMain({longest});
    EXPECT_EQ(SiftonExitCannotOpen, o.exitCode) << o.err;
    o = RunMain({longest + "n"});
    EXPECT_EQ(SiftonExitRefused, o.exitCode);
    EXPECT_NE(std::string::npos, o.err.find("longer than 1023 bytes")) << o.err;
}

} // namespace
