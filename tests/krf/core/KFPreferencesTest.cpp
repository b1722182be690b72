// The preferences file: the 'MApP' block as text and read back key by key, the keys
// that read differently from what they say, locating and resetting the file (the
// unreadable one kept as ".bak"), and writing it at the end of the run through a
// temporary file, with a failure at every step keeping the old file.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/KFCode.h"
#include "support/KFFailingSaveSteps.h"
#include "core/KFFileHandler.h"
#include "core/KFPreferenceServices.h"
#include "support/KFTestApplication.h"
#include "windows/KFWindoidPart.h"
#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRStreamBased.h"
#include "KRToken.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "support/KRFailingFileFactory.h"

namespace {

// Serves twice: PrefsApp hands it out as the name of its file, and the tests look for that name in
// the test folder. "Prog Prefs.bak" is spelled out by hand further down, so a new name has to be
// carried over there too.
const char* const kPrefsName = "Prog Prefs";

// The path as a quoted token value holds it: every backslash doubled.
std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool IsReadOnly(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, the read-only bit among them, so without the
    // first test a missing file would pass for a read-only one.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The application names its preferences file like a program that keeps one.
class PrefsApp : public KFTestApplication {
public:
    void GetApplicationString(int32_t kind, TKRString& out) override
    {
        // Kind 2 is the one string the tests depend on; the base class answers the rest.
        if (kind == 2)
            out.SetCString(kPrefsName);
        else
            KFTestApplication::GetApplicationString(kind, out);
    }
};

bool RoomMaximized(uint32_t room)
{
    const TKFRoomRecord* record = KFFindRoomRecord(room);
    // A room with no record gives false just as an unmarked one does, so a false result does not
    // prove that the room is known.
    return record && record->maximized;
}

// Runs each test in a folder of its own, with the program placed there as prog.exe and default
// folder 1 pointing to the same place, so that both the preferences file and the default file
// prog.Priv are looked for inside it. Tests of the block alone go through Written and Read and
// touch no preferences file; the others call OpenPreferences and FinishRun and then look at the
// folder.
class Preferences : public ApplicationTest {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        MakeApplication();
        TKRCountedPtr<IKRFile> program;
        KRNewPlatformFile(&program);
        // Just a path: prog.exe is not created, and a test that lists the folder does not expect
        // it there. Its base name is what leads to prog.Priv.
        program->SetPathName((tmp / "prog.exe").c_str(), false);
        KFSetApplicationFile(program);
    }
    void TearDown() override
    {
        // The application file, room table, placement switch and colour scheme belong to the
        // process, not to the fixture. Left as a test set them, they would change the result of
        // the next one.
        KFSetApplicationFile(nullptr);
        KFClearRoomTable();
        KFSetWindowPlacementSwitch(true);
        g_KRColorScheme = TKRColorScheme();
        // One test marks this file read-only, and Windows refuses to delete a file in that state.
        // In the tests that make no such file the call fails, which is harmless here, so its
        // result is not looked at.
        SetFileAttributesA(PriorPath().c_str(), FILE_ATTRIBUTE_NORMAL);
        ApplicationTest::TearDown();
    }

    // The root responder and current owner, its default folder 1 the test's folder.
    void MakeApplication()
    {
        TKRCountedPtrOut<KFTestApplication>(&app).AdoptNew(new PrefsApp);
        KFSetRootResponder(app);
        KFSetCurrentOwner(app);
        // Three slots, so that index 1 exists before SetElem fills it.
        ASSERT_TRUE(app->fDefaultFolders.SetCount(3));
        TKRCountedPtr<IKRFile> folder;
        KRNewPlatformFile(&folder);
        folder->SetPathName(tmp.Path().c_str(), true);
        app->fDefaultFolders.SetElem(1, folder);
    }
    // The application goes and a fresh one takes its place.
    void ReplaceApplication()
    {
        // The old application has to be gone before the next is made; the check on
        // KFGetApplication makes sure of it. Only the application is replaced: the colour scheme
        // and the room table live on, and a test that wants them fresh resets them itself.
        KFCloseTestApplication(app);
        ASSERT_EQ(KFGetApplication(), nullptr);
        MakeApplication();
    }

    std::string PrefsPath() const { return tmp / kPrefsName; }
    std::string PriorPath() const { return tmp / "prog.Priv"; }

    // Gives the state block as the application writes it, without a file. The token state is
    // attached before the first write, and the length is taken from the stream's offset, so the
    // buffer needs no closing zero.
    static std::string Written(TKFApplication& application)
    {
        TKRstrstream out(KRTranscoderUTF8);
        KRAttachTokenState(out);
        application.WriteState(out);
        return std::string(reinterpret_cast<const char*>(out.GetStart()),
                           static_cast<size_t>(out.GetOffset()));
    }
    // The counterpart of Written: it feeds text straight to ReadStateBlock, so none of the
    // locating, resetting or backing up done by OpenPreferences takes place. The text is passed as
    // a C string and must not contain a zero byte.
    static void Read(TKFApplication& application, const std::string& text)
    {
        TKRstrstreamFromText in(text.c_str(), KRTranscoderUTF8);
        application.ReadStateBlock(in);
    }

    // Front of the list first, which is the file added last.
    std::vector<std::string> RecentPaths() const
    {
        std::vector<std::string> paths;
        for (uint32_t k = 0; k < app->CountRecentFiles(); ++k)
            paths.push_back(KFPathOf(app->GetRecentFile(k)->file));
        return paths;
    }
    std::vector<uint32_t> RecentTypes() const
    {
        std::vector<uint32_t> types;
        for (uint32_t k = 0; k < app->CountRecentFiles(); ++k)
            types.push_back(app->GetRecentFile(k)->fileType);
        return types;
    }
    // The file need not exist: the C:\Work paths in these tests are names and nothing more.
    void AddRecent(const std::string& path, uint32_t type)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewPlatformFile(&file);
        file->SetFullPathName(path.c_str(), false);
        app->AddRecentFile(file, type);
    }

    // Tests compare the whole list, so a temporary file left behind fails them as surely as a
    // missing file does.
    std::vector<std::string> FolderContents() const { return tmp.Names(); }
};

// ---- the block

// A scheme away from the default, and its block as the scheme writes it.
TKRColorScheme ChangedScheme()
{
    TKRColorScheme scheme;
    scheme.SetMajorColor(TKRColorRGB16(1, 2, 3));
    scheme.SetTextBaseColor(TKRColorRGB16(0x8000, 0x4000, 0x2000));
    // 0.125 is a power of two and therefore exact as a float, which lets the test compare it with
    // EXPECT_EQ after its trip through text.
    scheme.SetRampValue(29, 0.125f);
    return scheme;
}

// Takes the scheme by value and lets it write itself. An expected text built with this checks
// where the block stands among the other keys, not what is inside it.
std::string SchemeBlock(TKRColorScheme scheme)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRAttachTokenState(out);
    KRWriteStreamBasedBlock(scheme, out, KFCode("CSch"));
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}

// Every field away from its default, so that a key written or read into another
// field shows.
void SetFixedSettings(KFTestApplication& app)
{
    TKFWindowSettings& window = app.fWindowSettings;
    window.showToolTips = 0;
    window.desktopSkin = 1;
    window.fullScreen = 0;
    // Four different numbers, so that two swapped coordinates cannot go unnoticed.
    window.mainWindowBounds = TKRRect(10, 20, 110, 220);
    TKFDisplayOptions& display = app.fDisplayOptions;
    display.liveDrag = 1;
    display.windowShow = 0;
    display.interfaceAnimation = 1;
    display.desktopGradient = 0;
    display.dimMode = 1;
}

TEST_F(Preferences, AFixedStateWritesItsTextAndAFreshApplicationReadsItBackKeyByKey)
{
    ASSERT_TRUE(CreateDirectoryA((tmp / "open").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((tmp / "save").c_str(), nullptr));
    // Set without a closing backslash; the text and the folder read back both carry one, hence
    // "open\\" and "save\\" in the expectations below.
    app->SetOpenFolder(TKRDynamicString((tmp / "open").c_str()));
    app->SetSaveFolder(TKRDynamicString((tmp / "save").c_str()));
    // Added last first: the list holds a, b, c.
    AddRecent("C:\\Work\\c.txt", KFCode("TEXT"));
    AddRecent("C:\\Work\\b.txt", KFCode("NOTE"));
    AddRecent("C:\\Work\\a.txt", KFCode("TEXT"));
    SetFixedSettings(*app);
    KFSetRoomMaximized(KFCode("docu"), true);
    // Marked here and unmarked two lines below, so that the list has to leave it out and count
    // two: MxDc 2,docu,flot.
    KFSetRoomMaximized(KFCode("tool"), true);
    KFSetRoomMaximized(KFCode("flot"), true);
    KFSetRoomMaximized(KFCode("tool"), false);
    // The option word changed since it was loaded.
    app->fStateOption = app->fWindowSettings.monitorMask + 1;
    g_KRColorScheme = ChangedScheme();

    const std::string text = Written(*app);
    // The order of the keys is part of what is checked. The rectangle is written with each pair
    // turned round: TKRRect(10, 20, 110, 220) gives 20,10,220,110. RWPs is 1 because the option
    // word was set to the monitor mask plus one. The recent files stand front first, so reading
    // has to append them; putting each one in front would give c, b, a.
    const std::string expected = "MApP {\r\n"
                                 "wind {\r\n}\r\n"
                                 "LstF {\r\n"
                                 "LstI {\r\nLstN \"C:\\\\Work\\\\a.txt\"\r\nLstf TEXT\r\n}\r\n"
                                 "LstI {\r\nLstN \"C:\\\\Work\\\\b.txt\"\r\nLstf NOTE\r\n}\r\n"
                                 "LstI {\r\nLstN \"C:\\\\Work\\\\c.txt\"\r\nLstf TEXT\r\n}\r\n"
                                 "}\r\n"
                                 "LsOD \"" +
                                 Escaped(tmp / "open\\") +
                                 "\"\r\n"
                                 "LsSD \"" +
                                 Escaped(tmp / "save\\") + "\"\r\n" + SchemeBlock(ChangedScheme()) +
                                 "ShTT 0\r\n"
                                 "Dksk 1\r\n"
                                 "Fscr 0\r\n"
                                 "MWRc 20,10,220,110\r\n"
                                 "LDrg 1\r\n"
                                 "WShw 0\r\n"
                                 "UIAn 1\r\n"
                                 "DPGr 0\r\n"
                                 "DMod 1\r\n"
                                 "MxDc 2,docu,flot\r\n"
                                 "RWPs 1\r\n"
                                 "}\r\n";
    EXPECT_EQ(text, expected);

    // Both the marks and the scheme would outlive the change of application, and the checks below
    // would then pass without anything having been read.
    KFClearRoomTable();
    ReplaceApplication();
    g_KRColorScheme = TKRColorScheme();
    Read(*app, text);

    EXPECT_EQ(SchemeBlock(g_KRColorScheme), SchemeBlock(ChangedScheme()))
        << "the block read became the process-wide scheme";
    // Checked against plain numbers as well, since comparing two blocks would not show a field
    // that the writer leaves out.
    EXPECT_EQ(g_KRColorScheme.GetMajorColor(), TKRColorRGB16(1, 2, 3));
    EXPECT_EQ(g_KRColorScheme.GetRampValue(29), 0.125f);
    EXPECT_EQ(RecentPaths(),
              std::vector<std::string>({"C:\\Work\\a.txt", "C:\\Work\\b.txt", "C:\\Work\\c.txt"}));
    EXPECT_EQ(RecentTypes(),
              std::vector<uint32_t>({KFCode("TEXT"), KFCode("NOTE"), KFCode("TEXT")}));
    EXPECT_TRUE(app->fRecentMenuDirty);
    EXPECT_EQ(KFPathOf(app->fOpenFolder), tmp / "open\\");
    EXPECT_EQ(KFPathOf(app->fSaveFolder), tmp / "save\\");
    const TKFWindowSettings& window = app->fWindowSettings;
    EXPECT_EQ(window.showToolTips, 0);
    EXPECT_EQ(window.desktopSkin, 1);
    EXPECT_EQ(window.fullScreen, 0);
    EXPECT_EQ(window.mainWindowBounds, TKRRect(10, 20, 110, 220));
    const TKFDisplayOptions& display = app->fDisplayOptions;
    EXPECT_EQ(display.liveDrag, 1);
    EXPECT_EQ(display.windowShow, 0);
    EXPECT_EQ(display.interfaceAnimation, 1);
    EXPECT_EQ(display.desktopGradient, 0);
    EXPECT_EQ(display.dimMode, 1);
    EXPECT_TRUE(RoomMaximized(KFCode("docu")));
    EXPECT_TRUE(RoomMaximized(KFCode("flot")));
    EXPECT_FALSE(RoomMaximized(KFCode("tool")));
    // The text says RWPs 1, an option word that had changed, and reading that turns the switch
    // off.
    EXPECT_FALSE(KFGetWindowPlacementSwitch()) << "placements of another option word";
    // In the new application the two agree, whereas in the first they were one apart. That is why
    // the second writing ends in RWPs 0.
    EXPECT_EQ(app->fStateOption, app->fWindowSettings.monitorMask);

    // Written again, only the unchanged option word differs.
    std::string again = expected;
    // Six characters for six, so nothing else moves. Were the key not found, replace would throw
    // for a position past the end.
    again.replace(again.find("RWPs 1"), 6, "RWPs 0");
    EXPECT_EQ(Written(*app), again);
}

TEST_F(Preferences, EachKeyReadsIntoItsOwnFieldOnly)
{
    // One entry of the block and what it may change. The rectangle again shows the turned pairs:
    // 1,2,3,4 is read as TKRRect(2, 1, 4, 3). The entries in braces hold keys that would have an
    // effect at the top level, so a reader that steps into an unknown block instead of over it is
    // caught.
    struct Case {
        const char* entry;
        // Applied to default settings it yields the expected ones; an empty body means that the
        // entry must leave everything as it was.
        void (*change)(TKFWindowSettings&, TKFDisplayOptions&);
    } cases[] = {
        {"ShTT 0", [](TKFWindowSettings& w, TKFDisplayOptions&) { w.showToolTips = 0; }},
        {"Dksk 1", [](TKFWindowSettings& w, TKFDisplayOptions&) { w.desktopSkin = 1; }},
        {"Fscr 0", [](TKFWindowSettings& w, TKFDisplayOptions&) { w.fullScreen = 0; }},
        {"MWRc 1,2,3,4", [](TKFWindowSettings& w,
                            TKFDisplayOptions&) { w.mainWindowBounds = TKRRect(2, 1, 4, 3); }},
        {"WShw 0", [](TKFWindowSettings&, TKFDisplayOptions& d) { d.windowShow = 0; }},
        {"UIAn 0", [](TKFWindowSettings&, TKFDisplayOptions& d) { d.interfaceAnimation = 0; }},
        {"DPGr 0", [](TKFWindowSettings&, TKFDisplayOptions& d) { d.desktopGradient = 0; }},
        {"DMod 1", [](TKFWindowSettings&, TKFDisplayOptions& d) { d.dimMode = 1; }},
        // Live drag stays on whatever the file says.
        {"LDrg 0", [](TKFWindowSettings&, TKFDisplayOptions&) {}},
        // A key nobody knows is skipped with its value.
        {"Zzzz { ShTT 0 }", [](TKFWindowSettings&, TKFDisplayOptions&) {}},
        // Without a preferences manager (the extractor's form) its block is one of those.
        {"prmg { gnrl { Fscr 0 } }", [](TKFWindowSettings&, TKFDisplayOptions&) {}},
    };
    for (const Case& c : cases) {
        // Back to the defaults before every entry, or the change made by one case would show up as
        // a stray change in the next.
        app->fWindowSettings = TKFWindowSettings();
        app->fDisplayOptions = TKFDisplayOptions();
        TKFWindowSettings window;
        TKFDisplayOptions display;
        c.change(window, display);
        Read(*app, std::string("MApP {\r\n") + c.entry + "\r\n}\r\n");
        const TKFWindowSettings& w = app->fWindowSettings;
        const TKFDisplayOptions& d = app->fDisplayOptions;
        // All the fields are compared, not just the one named, so that a value stored in the wrong
        // place fails in two comparisons. The entry in the message tells which case it was.
        EXPECT_EQ(w.showToolTips, window.showToolTips) << c.entry;
        EXPECT_EQ(w.desktopSkin, window.desktopSkin) << c.entry;
        EXPECT_EQ(w.fullScreen, window.fullScreen) << c.entry;
        EXPECT_EQ(w.mainWindowBounds, window.mainWindowBounds) << c.entry;
        EXPECT_EQ(d.liveDrag, display.liveDrag) << c.entry;
        EXPECT_EQ(d.windowShow, display.windowShow) << c.entry;
        EXPECT_EQ(d.interfaceAnimation, display.interfaceAnimation) << c.entry;
        EXPECT_EQ(d.desktopGradient, display.desktopGradient) << c.entry;
        EXPECT_EQ(d.dimMode, display.dimMode) << c.entry;
    }

    // Also when live drag was off before.
    app->fDisplayOptions.liveDrag = 0;
    // In the table above the field might have kept its 1 because nothing touched it. Starting from
    // 0, the 1 afterwards has to come from the read itself.
    Read(*app, "MApP {\r\nLDrg 0\r\n}\r\n");
    EXPECT_EQ(app->fDisplayOptions.liveDrag, 1);
}

TEST_F(Preferences, ASecondRecentListReplacesTheFirstAndARecordOfAMissingFileIsKept)
{
    // Has to disappear: the lists read replace what the application already held.
    AddRecent("C:\\Work\\held.txt", KFCode("TEXT"));
    app->fMaxRecentFiles = 1;
    // AddRecent has set the flag, so it is cleared for the check at the end to show that reading
    // sets it too.
    app->fRecentMenuDirty = 0;
    const std::string gone = tmp / "gone.txt";
    // The first list gives way to the second, of whose four entries two survive: the missing file
    // and second.txt. That is one more than the limit of 1 set above.
    Read(*app, "MApP {\r\n"
               "LstF {\r\nLstI {\r\nLstN \"C:\\\\first.txt\"\r\nLstf TEXT\r\n}\r\n}\r\n"
               "LstF {\r\n"
               "LstI {\r\nLstN \"" +
                   Escaped(gone) +
                   "\"\r\nLstf NOTE\r\n}\r\n"
                   // A record that names no file is of no use in the list.
                   "LstI {\r\nLstf TEXT\r\n}\r\n"
                   // Another entry of the list is not a record.
                   "Othr {\r\nLstN \"C:\\\\other.txt\"\r\n}\r\n"
                   "LstI {\r\nLstN \"C:\\\\second.txt\"\r\nLstf TEXT\r\n}\r\n"
                   "}\r\n"
                   "}\r\n");
    EXPECT_EQ(RecentPaths(), std::vector<std::string>({gone, "C:\\second.txt"}))
        << "not cut to the list's limit when read";
    EXPECT_EQ(RecentTypes(), std::vector<uint32_t>({KFCode("NOTE"), KFCode("TEXT")}));
    EXPECT_FALSE(app->GetRecentFile(0)->file->Exists());
    EXPECT_TRUE(app->fRecentMenuDirty);
}

TEST_F(Preferences, TheWindowPlacementSwitchIsTheOppositeOfTheValueRead)
{
    for (int value : {1, 0}) {
        // Preset to the opposite of what is expected: for RWPs 1 the switch starts on and must end
        // off, for RWPs 0 it starts off and must end on. A read that left it alone would fail both
        // times.
        KFSetWindowPlacementSwitch(value == 0 ? false : true);
        Read(*app, "MApP {\r\nRWPs " + std::to_string(value) + "\r\n}\r\n");
        EXPECT_EQ(KFGetWindowPlacementSwitch(), value == 0) << value;
    }
    // No kind marked: an empty list.
    const std::string text = Written(*app);
    // An empty list is the bare count, with no comma after it.
    EXPECT_NE(text.find("\r\nMxDc 0\r\n"), std::string::npos) << text;
}

// ---- locating and resetting

TEST_F(Preferences, TheFileInTheDefaultFolderIsReadAlsoWithASignature)
{
    // Until OpenPreferences has settled on a file, the question itself is an error.
    EXPECT_THROW(app->IsPreferencesFileClosed(), TKRException);
    // The three bytes are the UTF-8 signature. The escape \xBF ends before the M because M is no
    // hexadecimal digit; a block name starting with A to F would be drawn into it.
    ASSERT_TRUE(KRWriteWholeFile(PrefsPath(), "\xEF\xBB\xBFMApP {\r\nShTT 0\r\n}\r\n"));
    app->OpenPreferences();
    EXPECT_EQ(KFPathOf(app->fPreferencesFile), PrefsPath());
    EXPECT_FALSE(app->fPreferencesLoadFailed);
    EXPECT_FALSE(app->fPreferencesWereReset);
    EXPECT_EQ(app->fWindowSettings.showToolTips, 0);
    EXPECT_TRUE(app->IsPreferencesFileClosed());
    EXPECT_EQ(FolderContents(), std::vector<std::string>({kPrefsName}));
}

TEST_F(Preferences, AnUnparsableFileIsKeptAsBakAndTheDefaultFileTakesItsPlaceWritable)
{
    // Neither brace is closed, so the text ends in the middle of a value.
    const std::string broken = "MApP {\r\nShTT {\r\n";
    const std::string prior = "MApP {\r\nDksk 1\r\n}\r\n";
    ASSERT_TRUE(KRWriteWholeFile(PrefsPath(), broken));
    // An earlier backup must not stand in the way: the broken file takes its place.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "Prog Prefs.bak", "an older copy"));
    ASSERT_TRUE(KRWriteWholeFile(PriorPath(), prior));
    // Copying a file on Windows carries its attributes along. Were the copy left read-only, the
    // state could not be written over it at the end of the run.
    ASSERT_TRUE(SetFileAttributesA(PriorPath().c_str(), FILE_ATTRIBUTE_READONLY));

    app->OpenPreferences();
    // Stays set although the default file was then read without trouble: it tells of the first
    // attempt, and fPreferencesWereReset of what followed.
    EXPECT_TRUE(app->fPreferencesLoadFailed);
    EXPECT_TRUE(app->fPreferencesWereReset);
    EXPECT_EQ(KFPathOf(app->fDefaultPreferencesFile), PriorPath());
    EXPECT_EQ(KRReadWholeFile(tmp / "Prog Prefs.bak"), broken);
    EXPECT_EQ(KRReadWholeFile(PrefsPath()), prior);
    EXPECT_FALSE(IsReadOnly(PrefsPath()));
    EXPECT_TRUE(IsReadOnly(PriorPath()));
    EXPECT_EQ(app->fWindowSettings.desktopSkin, 1) << "the default file was read";
    EXPECT_EQ(FolderContents(),
              std::vector<std::string>({kPrefsName, "Prog Prefs.bak", "prog.Priv"}));
}

TEST_F(Preferences, WithoutAFileOrADefaultFileAnEmptyFileIsMadeAndNoBackup)
{
    app->OpenPreferences();
    // A missing file counts as a failed load too, but leaves nothing to keep, so no ".bak"
    // appears.
    EXPECT_TRUE(app->fPreferencesLoadFailed);
    EXPECT_TRUE(app->fPreferencesWereReset);
    EXPECT_EQ(KRReadWholeFile(PrefsPath()), "");
    EXPECT_EQ(FolderContents(), std::vector<std::string>({kPrefsName}));
}

// ---- writing at the end of the run

TEST_F(Preferences, TheRunWritesTheStateOnlyWhenStartedAndAskedTo)
{
    const std::string old = "MApP {\r\nShTT 0\r\n}\r\n";
    ASSERT_TRUE(KRWriteWholeFile(PrefsPath(), old));
    app->OpenPreferences();
    // A change in memory that the old file lacks, so that a write that should not happen alters
    // the file.
    app->fWindowSettings.desktopSkin = 1;
    struct Case {
        uint8_t started;
        uint8_t save;
    } untouched[] = {{1, 0}, {0, 1}, {0, 0}};
    // The three pairs in which at least one flag is off. The fourth, both on, is the case that
    // writes and comes after the loop.
    for (const Case& c : untouched) {
        app->fStarted = c.started;
        app->fSaveStateAtExit = c.save;
        app->FinishRun();
        // The flags are uint8_t, which a stream would print as characters; int shows them as
        // digits.
        EXPECT_EQ(KRReadWholeFile(PrefsPath()), old) << int(c.started) << int(c.save);
        EXPECT_EQ(FolderContents(), std::vector<std::string>({kPrefsName}));
    }

    app->fStarted = 1;
    app->fSaveStateAtExit = 1;
    app->FinishRun();
    const std::string written = KRReadWholeFile(PrefsPath());
    // The application was not changed by FinishRun, so writing its state again gives the very
    // bytes the file should hold, from the first one on.
    EXPECT_EQ(written, Written(*app)) << "no signature before the block";
    EXPECT_NE(written.find("\r\nDksk 1\r\n"), std::string::npos);
    EXPECT_EQ(FolderContents(), std::vector<std::string>({kPrefsName}));
}

TEST_F(Preferences, AFinishedRunWithoutAPreferencesFileWritesNothingAndRaisesNothing)
{
    // Both conditions for writing are met; what is lacking is the file, since OpenPreferences was
    // not called.
    app->fStarted = 1;
    app->fSaveStateAtExit = 1;
    EXPECT_NO_THROW(app->FinishRun());
    EXPECT_EQ(FolderContents(), std::vector<std::string>());
}

// Adds a state long enough to be written in several steps, and one check that a failed step left
// the folder as it was.
class PreferenceWriteFailures : public Preferences {
protected:
    const std::string old = "MApP {\r\nShTT 0\r\n}\r\n";

    // Enough recent files that the block takes several windows of the file stream.
    void PrepareLongState()
    {
        ASSERT_TRUE(KRWriteWholeFile(PrefsPath(), old));
        app->OpenPreferences();
        // Raised before the files are added, or the older ones would drop off the list as the new
        // ones arrive.
        app->fMaxRecentFiles = 400;
        // Each path is more than 200 characters long, so 400 of them make over 80,000 bytes of
        // text.
        const std::string folder = "C:\\" + std::string(200, 'f') + "\\";
        for (int k = 0; k < 400; ++k)
            AddRecent(folder + std::to_string(k) + ".txt", KFCode("TEXT"));
        app->fStarted = 1;
        app->fSaveStateAtExit = 1;
    }
    // Two things must hold after a failure: the old content is still there, and no temporary file
    // remains beside it. The step in the message tells which pass of a loop went wrong.
    void ExpectUntouched(const std::string& step)
    {
        EXPECT_EQ(KRReadWholeFile(PrefsPath()), old) << step;
        EXPECT_EQ(FolderContents(), std::vector<std::string>({kPrefsName})) << step;
    }
};

TEST_F(PreferenceWriteFailures, AFailedWriteOrOpenAtAnyStepKeepsTheOldFile)
{
    PrepareLongState();
    uint32_t writes = 0, opens = 0;
    {
        // A clean run counts the steps.
        KRFailingFileFactory files;
        app->FinishRun();
        writes = files.MostWrites();
        opens = files.MostOpens();
    }
    // Shows that the clean run did replace the file; otherwise its counts would say nothing about
    // a full save.
    ASSERT_NE(KRReadWholeFile(PrefsPath()), old);
    ASSERT_GE(writes, 3u) << "the block fills several windows";
    ASSERT_GE(opens, 2u) << "the stream's open and the reopening for the flush";
    for (int kind = 0; kind < 2; ++kind) {
        // Every write and every open seen in the clean run is made to fail once, the first being
        // number 1.
        const uint32_t steps = kind == 0 ? writes : opens;
        for (uint32_t n = 1; n <= steps; ++n) {
            // Needed from the first pass on, because the clean run has already replaced the old
            // file.
            ASSERT_TRUE(KRWriteWholeFile(PrefsPath(), old));
            // A new factory for each pass, so that just one step of that pass is told to fail.
            KRFailingFileFactory files;
            (kind == 0 ? files.failWriteAt : files.failOpenAt) = n;
            // Called without a guard: an error that came out of FinishRun would end the test here,
            // so the failure has to stay inside it.
            app->FinishRun();
            ExpectUntouched((kind == 0 ? "write " : "open ") + std::to_string(n));
        }
    }
}

TEST_F(PreferenceWriteFailures, AFailedFlushOrReplacementKeepsTheOldFile)
{
    PrepareLongState();
    for (int which = 0; which < 2; ++which) {
        FailingSaveSteps steps;
        (which == 0 ? steps.failFlush : steps.failReplace) = true;
        app->FinishRun();
        // Pass 0 fails the flush and must not get as far as a replacement; pass 1 tries one, which
        // is counted although it fails.
        EXPECT_EQ(steps.replaces, which) << "nothing replaced after a failed flush";
        ExpectUntouched(which == 0 ? "flush" : "replace");
    }
    EXPECT_EQ(app->CountRecentFiles(), 400u) << "the state in memory stays";
}

} // namespace
