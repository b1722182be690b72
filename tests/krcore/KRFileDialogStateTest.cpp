// What a file dialog works out apart from the system's dialog: the filter text, the entry
// it opens on, the type behind a chosen entry, the name box's extension and the save
// dialog's check of a confirmed name.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KRErrorAlert.h"
#include "KRFile.h"
#include "KRFileDialogState.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

constexpr uint32_t kText = FourCC("TEXT");
constexpr uint32_t kCode = FourCC("CSRC");
constexpr uint32_t kPicture = FourCC("PNGf");
constexpr uint32_t kDocuments = FourCC("DOCS");
constexpr uint32_t kImages = FourCC("IMAG");
constexpr uint32_t kSounds = FourCC("SNDS");

// Extensions keep the order they are given in, and the filter's patterns follow that order.
TKRFileTypeRecord Record(uint32_t type, uint32_t family, const char* name,
                         const std::vector<std::string>& extensions)
{
    TKRFileTypeRecord record(type, family);
    record.name = TKRDynamicString(name);
    for (const std::string& e : extensions)
        record.AddExtension(TKRDynamicString(e.c_str()));
    return record;
}

// Takes the length from the string rather than from its end mark, so a zero byte inside it would
// show in a comparison.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

class FileDialogState : public testing::Test {
public:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    // The registry is shared by the whole program. Families left by an earlier test would add
    // entries to the filter and shift the entry numbers.
    void SetUp() override { KRFreeFileTypeRegistry(); }
    void TearDown() override
    {
        // Null when the test opened no string list, which delete accepts.
        delete fResources;
        KRFreeFileTypeRegistry();
    }

    // Text and C source of the documents, a picture of the images; a family of sounds
    // without types in the list.
    void TwoFamilies()
    {
        // The families are registered in another order than their types are added, and Sounds
        // stands between the two in use. This shows that the filter follows the family list and
        // skips a family without types.
        KRRegisterFileTypeFamily(kImages, TKRDynamicString("Images"));
        KRRegisterFileTypeFamily(kSounds, TKRDynamicString("Sounds"));
        KRRegisterFileTypeFamily(kDocuments, TKRDynamicString("Documents"));
        fTypes.Add(Record(kText, kDocuments, "Text", {"txt"}));
        fTypes.Add(Record(kPicture, kImages, "Picture", {"png"}));
        fTypes.Add(Record(kCode, kDocuments, "C source", {"c", "h"}));
    }
    // Three types in a single family: the filter then shows no family entry, so the types begin
    // right after the open dialog's entry for all readable files, if there is one.
    void OneFamily()
    {
        KRRegisterFileTypeFamily(kDocuments, TKRDynamicString("Documents"));
        fTypes.Add(Record(kText, kDocuments, "Text", {"txt"}));
        fTypes.Add(Record(kCode, kDocuments, "C source", {"c"}));
        fTypes.Add(Record(kPicture, kDocuments, "Picture", {"png"}));
    }
    // The list stays open until TearDown, as the code under test looks up its strings by id. The
    // assertion returns from this helper alone, not from the test that called it.
    void OpenStrings(const std::vector<std::string>& strings, int16_t id)
    {
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), id, KRStringListBytes(strings));
        fResources = KROpenResourceImage(fTmp / "dialog.rsrc", b.Build());
        ASSERT_NE(fResources, nullptr);
    }
    // Gives the filter's text and, on request, appends the families that got an entry of their
    // own, in the order shown.
    std::string Filter(bool open, std::vector<uint32_t>* shown = nullptr)
    {
        TKRValueArray<uint32_t> families;
        TKRDynamicString filter;
        KRBuildFileFilter(&fTypes, open, families, filter);
        if (shown)
            for (uint32_t i = 0; i < families.GetCount(); ++i)
                shown->push_back(families[i]);
        return Text(filter);
    }
    // The request keeps a pointer to the caller's variable, which must live as long as the state
    // made from it.
    TKRFileDialogRequest Request(uint32_t& selected)
    {
        TKRFileDialogRequest request;
        request.types = &fTypes;
        request.selectedType = &selected;
        return request;
    }

    // The image behind fResources lies in this folder. TearDown deletes fResources before the
    // fixture's members are destroyed.
    KRTempFolder fTmp;
    TKRResourceFile* fResources = nullptr;
    TKRFileTypeList fTypes;
};

TEST_F(FileDialogState, FilterText)
{
    struct Case {
        const char* what;
        // Gets the fixture itself, so that a row can add single records or use one of the
        // ready-made lists.
        std::function<void(FileDialogState&)> fill;
        bool open;
        std::string expected;
        std::vector<uint32_t> families;
    };
    // An entry is a pair of fields, each closed by a bar: the label with its patterns in brackets,
    // then the patterns alone. A list without types gives an empty text even for the open dialog.
    const std::vector<Case> cases = {
        {"two extensions of one type",
         [](FileDialogState& t) {
             t.fTypes.Add(Record(kText, 0, "Text", {"txt", "text"}));
         },
         false,
         "Text (*.txt;*.text)|*.txt;*.text|",
         {}},
        {"one family shows no family entry",
         [](FileDialogState& t) { t.OneFamily(); },
         false,
         "Text (*.txt)|*.txt|C source (*.c)|*.c|Picture (*.png)|*.png|",
         {}},
        {"two families, in the family list's order, only those with types",
         [](FileDialogState& t) { t.TwoFamilies(); },
         false,
         "Images (*.png)|*.png|Documents (*.txt;*.c;*.h)|*.txt;*.c;*.h|"
         "Text (*.txt)|*.txt|Picture (*.png)|*.png|C source (*.c;*.h)|*.c;*.h|",
         {kImages, kDocuments}},
        {"no types", [](FileDialogState&) {}, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the test and not for each row, so the registry and the list are
        // emptied here.
        KRFreeFileTypeRegistry();
        fTypes.SetCount(0);
        c.fill(*this);
        std::vector<uint32_t> shown;
        EXPECT_EQ(Filter(c.open, &shown), c.expected);
        EXPECT_EQ(shown, c.families);
    }
}

TEST_F(FileDialogState, TheOpenDialogStartsWithAllReadableTypesFromTheStringList)
{
    // The second string labels the first entry. Its patterns follow the type list (txt, png, c,
    // h), while the entry for Documents gathers its own types (txt, c, h).
    OpenStrings({"Text files", "All readable files"}, 6000);
    TwoFamilies();
    EXPECT_EQ(Filter(true), "All readable files (*.txt;*.png;*.c;*.h)|*.txt;*.png;*.c;*.h|"
                            "Images (*.png)|*.png|Documents (*.txt;*.c;*.h)|*.txt;*.c;*.h|"
                            "Text (*.txt)|*.txt|Picture (*.png)|*.png|C source (*.c;*.h)|*.c;*.h|");
}

TEST_F(FileDialogState, ManyTypesOfManyLongExtensionsBuildWhole)
{
    std::string expected;
    for (uint32_t t = 0; t < 50; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "Format number %02u of the tests", t);
        std::vector<std::string> extensions;
        std::string patterns;
        for (int e = 0; e < 20; ++e) {
            // The shortest of these has 9 + 1 + 1 + 1 + 30 = 42 characters. Twenty of them,
            // written twice in an entry, come to more than 1680 characters for one type.
            std::string extension =
                "extension" + std::to_string(t) + "x" + std::to_string(e) + std::string(30, 'q');
            extensions.push_back(extension);
            patterns += (e ? ";*." : "*.") + extension;
        }
        // The type codes run from 0x41414100 to 0x41414131, so no two records share one. Family 0
        // keeps family entries out of the expected text.
        fTypes.Add(Record(0x41414100u + t, 0, name, extensions));
        expected += std::string(name) + " (" + patterns + ")|" + patterns + "|";
    }
    // Far past 256 units a type.
    ASSERT_GT(expected.size(), 50u * 256u * 4u);
    // The text is compared whole, so a cut at a fixed buffer size would fail even if it fell in
    // the last type.
    EXPECT_EQ(Filter(false), expected);
}

TEST_F(FileDialogState, InitialEntry)
{
    struct Case {
        const char* what;
        bool families;
        uint32_t selected;
        uint32_t open;
        uint32_t save;
    };
    // Entries count from 1: all readable files in the open dialog, then the families shown, then
    // the types. Picture is the second type after two families, which gives 1 + 2 + 2 = 5 when
    // opening and 2 + 2 = 4 when saving.
    const Case cases[] = {
        {"all readable", false, KRAnyFileType, 1, 1},
        {"second type of a list without families", false, kCode, 3, 2},
        {"first family", true, kImages, 2, 1},
        {"second family", true, kDocuments, 3, 2},
        {"second type after two families", true, kPicture, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KRFreeFileTypeRegistry();
        fTypes.SetCount(0);
        if (c.families)
            TwoFamilies();
        else
            OneFamily();
        for (bool open : {true, false}) {
            uint32_t selected = c.selected;
            TKRFileDialogState state(Request(selected), open);
            TKRDynamicString filter;
            // Built first, as the entry numbers count the families that the filter shows.
            state.BuildFilter(filter);
            TKRDynamicString name;
            // Without a file there is no name to propose. The wanted type was found, or stands for
            // all readable files, and so stays selected.
            EXPECT_EQ(state.InitialEntry(nullptr, name), open ? c.open : c.save);
            EXPECT_EQ(state.selectedType, c.selected);
        }
    }
}

TEST_F(FileDialogState, AnUnknownTypeStartsOnTheFirstRecordAndNamesTheFile)
{
    OneFamily();
    for (const auto& [given, box] : std::vector<std::pair<std::string, std::string>>{
             {"C:\\docs\\report", "report.txt"}, {"C:\\docs\\.profile", ""}}) {
        SCOPED_TRACE(given);
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        ASSERT_EQ(file->SetFullPathName(given.c_str(), false), KRNoErr);
        // A type that no record has. The first record takes its place, and as the single family
        // has no entry, that record is entry 2 after all readable files.
        uint32_t selected = FourCC("none");
        TKRFileDialogState state(Request(selected), true);
        TKRDynamicString filter;
        state.BuildFilter(filter);
        TKRDynamicString name;
        EXPECT_EQ(state.InitialEntry(file.Get(), name), 2u);
        EXPECT_EQ(state.selectedType, kText);
        // The box gets the name with the new extension. For .profile it stays empty, although the
        // file's own extension reads txt afterwards.
        EXPECT_EQ(Text(name), box);
        TKRDynamicString extension;
        // The call changes the file it was given and not just the text for the box.
        file->GetExtension(extension);
        EXPECT_EQ(Text(extension), "txt");
    }
}

TEST_F(FileDialogState, SelectionIndexesAndReportedEntries)
{
    TwoFamilies();
    uint32_t selected = kText;
    TKRFileDialogState open(Request(selected), true);
    TKRFileDialogState save(Request(selected), false);
    TKRDynamicString filter;
    open.BuildFilter(filter);
    save.BuildFilter(filter);
    // A value that no entry stands for, so finding it again proves that the call left the
    // selection alone.
    const uint32_t kept = FourCC("kept");
    struct Case {
        TKRFileDialogState* state;
        int32_t index;
        uint32_t expected;
    };
    // These indexes count from 0. The open dialog has all readable files at 0, the families at 1
    // and 2 and the types from 3 to 5; the save dialog has no first entry, so the rest moves down
    // by one. An index outside the list changes nothing.
    const Case indexes[] = {{&open, 0, KRAnyFileType}, {&open, 1, kImages}, {&open, 2, kDocuments},
                            {&open, 3, kText},         {&open, 5, kCode},   {&open, 6, kept},
                            {&open, -1, kept},         {&save, 0, kImages}, {&save, 2, kText},
                            {&save, 4, kCode},         {&save, 5, kept}};
    for (const Case& c : indexes) {
        SCOPED_TRACE(c.index);
        c.state->selectedType = kept;
        c.state->SelectIndex(c.index);
        EXPECT_EQ(c.state->selectedType, c.expected);
    }
    // Entries count from 1; the open dialog's past the last one is all readable, and a
    // family's entry in the save dialog gives its family.
    const Case entries[] = {{&open, 7, KRAnyFileType}, {&open, 6, kept},       {&open, 1, kept},
                            {&save, 1, kImages},       {&save, 2, kDocuments}, {&save, 3, kText},
                            {&save, 5, kCode},         {&save, 6, kept},       {&save, 0, kept}};
    // The open dialog's own entries, 1 and 6 here, leave the selection as it is; the number after
    // the last one selects all readable files. The save dialog takes the entry's family or type
    // and ignores 0 and 6, which lie outside its five entries.
    for (const Case& c : entries) {
        SCOPED_TRACE(c.index);
        c.state->selectedType = kept;
        c.state->TakeReportedEntry(static_cast<uint32_t>(c.index));
        EXPECT_EQ(c.state->selectedType, c.expected);
    }
}

TEST_F(FileDialogState, TheNameBoxFollowsTheChosenType)
{
    // Given in capitals to show that the extension appears in lower case in the finished name.
    fTypes.Add(Record(kText, 0, "Text", {"TXT"}));
    TKRDynamicString any;
    KRGetFileTypeExtension(&fTypes, KRAnyFileType, any);
    TKRDynamicString text;
    KRGetFileTypeExtension(&fTypes, kText, text);
    TKRDynamicString result("untouched");
    // The type for all readable files has no extension, so the old one goes but the dot stays.
    ASSERT_TRUE(KRFileNameWithExtension(TKRDynamicString("doc.txt"), any, result));
    EXPECT_EQ(Text(result), "doc.");
    // Just the part after the last dot is replaced, which keeps the b in a.b.c.
    ASSERT_TRUE(KRFileNameWithExtension(TKRDynamicString("a.b.c"), text, result));
    EXPECT_EQ(Text(result), "a.b.txt");
    ASSERT_TRUE(KRFileNameWithExtension(TKRDynamicString("plain"), text, result));
    EXPECT_EQ(Text(result), "plain.txt");
    // Reset so that the refusal of an empty name can be seen to leave the result untouched.
    result = TKRDynamicString("untouched");
    EXPECT_FALSE(KRFileNameWithExtension(TKRDynamicString(""), text, result));
    EXPECT_EQ(Text(result), "untouched");

    // Without a list the registry answers.
    KRGetFileTypeRegistry()->Add(Record(kCode, 0, "C source", {"c"}));
    TKRDynamicString extension;
    KRGetFileTypeExtension(nullptr, kCode, extension);
    EXPECT_EQ(Text(extension), "c");
    // The string still holds "c" from the call before. Its being empty afterwards shows that an
    // unknown type clears the result instead of leaving an old extension in it.
    KRGetFileTypeExtension(nullptr, kText, extension);
    EXPECT_EQ(Text(extension), "");
}

TEST_F(FileDialogState, SelectingAShortcutKeepsTheTypedName)
{
    TKRDynamicString remembered;
    EXPECT_FALSE(KRKeepTypedFileName(TKRDynamicString("doc.txt"), remembered));
    EXPECT_EQ(Text(remembered), "doc.txt");
    // True marks a shortcut: the name remembered earlier stays. The extension is recognised in
    // capitals as well. For other names the answer is false and the name is remembered.
    EXPECT_TRUE(KRKeepTypedFileName(TKRDynamicString("x.LNK"), remembered));
    EXPECT_EQ(Text(remembered), "doc.txt");
    EXPECT_FALSE(KRKeepTypedFileName(TKRDynamicString("other.doc"), remembered));
    EXPECT_EQ(Text(remembered), "other.doc");
}

// What the name callback saw and what it is to answer. The answer for a phase stands at its number
// less one, and the third stays 1 because the cases set just the first two.
struct NameCalls {
    std::vector<int32_t> phases;
    uint8_t answers[3] = {1, 1, 1};
    std::string errorBeforePhase3;
    std::string errorFile;
};

// Binary mode gives the bytes as they were written. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Phases must lie between 1 and 3, as the number less one indexes the answers.
uint8_t AskName(int32_t phase, const TKRString&, void* data)
{
    auto* calls = static_cast<NameCalls*>(data);
    calls->phases.push_back(phase);
    if (phase == 3) {
        // Flushed first, so that a warning still in the buffer reaches the file before it is read.
        std::fflush(stderr);
        calls->errorBeforePhase3 = ReadFile(calls->errorFile);
    }
    return calls->answers[phase - 1];
}

TEST_F(FileDialogState, TheSaveDialogChecksAConfirmedName)
{
    OpenStrings({"first", "^0 has no extension"}, 12000);
    // Without a presenter the alert's text goes to the standard error stream, where this test can
    // read it. The former presenter is put back at the end.
    KRErrorAlertPresenter before = KRSetErrorAlertPresenter(nullptr);
    struct Case {
        const char* path;
        uint8_t answers[2];
        int32_t answer;
        bool showAgain;
        std::vector<int32_t> phases;
        std::string warning;
    };
    // A name with an extension or a star is accepted without asking. For a bare name the callback
    // is asked in phases 1 and 2, and a 0 from either stops there; after two agreements the
    // warning comes and then phase 3. For .x a refusal in phase 1 also asks for the dialog to be
    // shown again.
    const Case cases[] = {
        {"C:\\d\\.x", {0, 0}, 0, true, {1}, ""},
        {"C:\\d\\a.txt", {1, 1}, 1, false, {}, ""},
        {"C:\\d\\a.tx", {1, 1}, 1, false, {}, ""},
        {"C:\\d\\a*", {1, 1}, 1, false, {}, ""},
        {"C:\\d\\name", {1, 1}, 0, false, {1, 2, 3}, "C:\\d\\name has no extension"},
        {"C:\\d\\name", {1, 0}, 0, false, {1, 2}, ""},
        {"C:\\d\\name", {0, 1}, 0, false, {1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NameCalls calls;
        calls.answers[0] = c.answers[0];
        calls.answers[1] = c.answers[1];
        calls.errorFile = fTmp / "stderr.txt";
        uint32_t selected = KRAnyFileType;
        TKRFileDialogRequest request = Request(selected);
        request.nameProc = AskName;
        request.nameData = &calls;
        TKRFileDialogState state(request, false);
        // A value the check does not give in these cases, so that an answer of 0 is known to have
        // been set.
        int32_t answer = -1;
        {
            // Lives for this block alone, so the expectations after it report to the usual stream.
            KRStandardErrorToFile capture(calls.errorFile);
            ASSERT_TRUE(capture.Redirected());
            answer = state.CheckFileName(TKRDynamicString(c.path));
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(state.showAgain, c.showAgain);
        EXPECT_EQ(calls.phases, c.phases);
        const std::string written = ReadFile(calls.errorFile);
        if (c.warning.empty()) {
            EXPECT_EQ(written, "");
        } else {
            // Warned first, then told.
            EXPECT_NE(calls.errorBeforePhase3.find(c.warning), std::string::npos);
        }
    }
    KRSetErrorAlertPresenter(before);
}

TEST_F(FileDialogState, TheSeveralFilesAnswerSplits)
{
    struct Case {
        std::string block;
        std::vector<std::string> paths;
    };
    // The lengths are given because a string made from the literal alone would stop at the first
    // zero byte. The 22 of the first row is 21 written characters and the literal's own end mark.
    // When names follow, the first string is their folder; alone it is a full path. A folder that
    // ends in a backslash gets no second one.
    const Case cases[] = {
        {std::string("C:\\docs\0a.txt\0b.txt\0\0", 22), {"C:\\docs\\a.txt", "C:\\docs\\b.txt"}},
        {std::string("C:\\docs\\a.txt\0\0", 15), {"C:\\docs\\a.txt"}},
        {std::string("C:\\\0a.txt\0\0", 11), {"C:\\a.txt"}},
        // No closing empty string: the block's end ends it.
        {std::string("C:\\docs\0a.txt", 13), {"C:\\docs\\a.txt"}},
        {std::string("\0\0", 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        TKRClassArray<TKRDynamicString> paths;
        // The block's size goes in with it, since the fourth row has no closing zeros to stop at.
        KRSplitSelectedFiles(c.block.data(), static_cast<uint32_t>(c.block.size()), paths);
        std::vector<std::string> got;
        for (uint32_t i = 0; i < paths.GetCount(); ++i)
            got.push_back(Text(paths[i]));
        EXPECT_EQ(got, c.paths);
    }
}

TEST(FileDialogCentring, HalvesRoundDownAlsoWhenNegative)
{
    struct Case {
        int32_t screen[2];
        int32_t size[2];
        int32_t origin[2];
    };
    // In the third row (100 - 301) / 2 is -100.5 and must give -101. Integer division in C++ cuts
    // towards zero and would give -100, so a window larger than the screen would sit one unit off.
    const Case cases[] = {
        {{1024, 768}, {300, 200}, {362, 284}},
        {{1025, 769}, {300, 200}, {362, 284}},
        {{100, 100}, {301, 201}, {-101, -51}},
        {{100, 100}, {300, 200}, {-100, -50}},
    };
    for (const Case& c : cases) {
        int32_t left = 0;
        int32_t top = 0;
        KRCentredWindowOrigin(c.screen[0], c.screen[1], c.size[0], c.size[1], left, top);
        EXPECT_EQ(left, c.origin[0]);
        EXPECT_EQ(top, c.origin[1]);
    }
}

} // namespace

namespace {

TEST(DefaultFileDialogs, EveryKindIsCancelledAtOnceWithItsLine)
{
    // Null selects the default behaviour, which writes a line and answers cancelled without
    // showing a dialog. The presenter found here is put back before the results are checked.
    IKRFileDialogPresenter* before = KRSetFileDialogPresenter(nullptr);
    KRTempFolder tmp;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName("C:\\docs\\start.txt", false);
    TKRCountedPtrArray<IKRFile> files;
    // A marker that shows whether a cancelled choice wrote to its result.
    TKRDynamicString folder("untouched");
    uint32_t type = KRAnyFileType;
    const std::string written = tmp / "stderr.txt";
    {
        KRStandardErrorToFile capture(written);
        ASSERT_TRUE(capture.Redirected());
        EXPECT_FALSE(
            KRChooseFileToOpen(TKRDynamicString("A"), file.Get(), nullptr, type, nullptr, nullptr));
        EXPECT_FALSE(KRChooseFilesToOpen(TKRDynamicString("B"), file.Get(), files, nullptr, type,
                                         nullptr, nullptr));
        EXPECT_FALSE(KRChooseFolder(TKRDynamicString("C"), folder));
        EXPECT_FALSE(KRChooseFileToSave(TKRDynamicString("D"), file.Get(), nullptr, type, nullptr,
                                        nullptr, nullptr, nullptr));
    }
    KRSetFileDialogPresenter(before);
    // Each call writes its kind with the title and then the answer. The exact text also fixes the
    // order and rules out further output.
    EXPECT_EQ(ReadFile(written), "Open file: A\nAnswered: cancelled\n"
                                 "Open files: B\nAnswered: cancelled\n"
                                 "Choose folder: C\nAnswered: cancelled\n"
                                 "Save file: D\nAnswered: cancelled\n");
    EXPECT_EQ(files.GetCount(), 0u);
    EXPECT_STREQ(folder.GetCString(), "untouched");
    // Three of the four calls were given this file, and being cancelled they must leave its path
    // alone.
    TKRDynamicString path;
    file->GetPathName(path);
    EXPECT_STREQ(path.GetCString(), "C:\\docs\\start.txt");
}

} // namespace
