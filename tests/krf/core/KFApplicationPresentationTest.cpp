// The application's presentation services: the companion data file beside a program
// placed in a temporary folder, the text translation, versions, the About box, the
// reset-preferences question and the language dialog through scripted dialogs, tool
// tips through the 'ttip' behaviour, the colour-scheme step and the languages.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRCharacterTable.h"
#include "KRColorScheme.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRLocalizedFileName.h"
#include "KRMessageStrings.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRTextStyle.h"
#include "KRToken.h"
#include "KRUIImage.h"
#include "KRVersion.h"
#include "core/KFCode.h"
#include "core/KFStandardActions.h"
#include "support/KFScriptedDialogs.h"
#include "support/KFTestApplication.h"
#include "support/KRStringListBytes.h"

namespace {

// An application whose preferences reset is recorded (or fails when asked to).
class PresentationApp : public KFTestApplication {
public:
    // The call is counted before it can fail, so resets holds attempts and not successes.
    void ResetPreferencesFile() override
    {
        ++resets;
        if (failReset)
            KR_THROW(KRErrFailed);
    }
    int resets = 0;
    bool failReset = false;
};

// A pop-up that keeps the 'actn' value it is given.
class LanguagePopup : public TKFLeafPart {
public:
    // For 'actn' the pointer must lead to a 32-bit code. Values of other types are counted in sets
    // but not kept.
    void SetValue(const void* value, uint32_t type, bool, bool) override
    {
        if (type == KFCode("actn"))
            code = *static_cast<const uint32_t*>(value);
        ++sets;
    }
    // For other types the caller's variable is left untouched.
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFCode("actn"))
            *static_cast<uint32_t*>(value) = code;
    }
    uint32_t code = 0;
    int sets = 0;
};

// Runs each test with a PresentationApp and with a program file placed in the temporary folder, so
// that files looked up beside the program are the ones the test wrote there.
class Presentation : public ApplicationTest {
protected:
    void SetUp() override
    {
        // The base's steps, with an application of this test's own class.
        KRStartResourceFiles();
        // The application has to exist before it can become root responder and current owner.
        TKRCountedPtrOut<KFTestApplication>(&app).AdoptNew(new PresentationApp);
        KFSetRootResponder(app);
        KFSetCurrentOwner(app);
        // Makes tmp/prog.dat the companion data file; the file itself is not there until a test
        // writes it.
        PlaceProgram(tmp / "prog.exe");
    }
    void TearDown() override
    {
        // The program file and the suffix are shared by the whole program. Left as they are, they
        // would carry this test's folder and language over into the next one.
        KFSetApplicationFile(nullptr);
        KRSetLocalizationSuffix("");
        ApplicationTest::TearDown();
    }
    // The cast is unchecked and holds because SetUp always creates this class.
    PresentationApp* App() { return static_cast<PresentationApp*>(app.Get()); }

    void PlaceProgram(const std::string& path)
    {
        TKRCountedPtr<IKRFile> program;
        KRNewFile(&program);
        ASSERT_TRUE(program);
        program->SetPathName(path.c_str(), false);
        KFSetApplicationFile(program);
    }
};

// ---- the companion data file

TEST_F(Presentation, TheCompanionDataFileTakesTheExtensionOfTheProgramFileOnly)
{
    // Only the part after the last dot of the file name is replaced: prog.v2.exe keeps its .v2, a
    // dot in a folder name does not count, and a name ending in a dot gets no second one.
    struct Case {
        const char* program;
        const char* companion;
    } cases[] = {
        {"C:\\apps\\prog.exe", "C:\\apps\\prog.dat"},
        {"C:\\apps\\prog", "C:\\apps\\prog.dat"},
        {"C:\\my.apps\\prog", "C:\\my.apps\\prog.dat"},
        {"C:\\my.apps\\prog.v2.exe", "C:\\my.apps\\prog.v2.dat"},
        {"C:\\apps\\prog.", "C:\\apps\\prog.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        PlaceProgram(c.program);
        TKRCountedPtr<IKRFile> companion;
        app->GetCompanionDataFile(&companion);
        ASSERT_TRUE(companion);
        EXPECT_EQ(KFPathOf(companion), c.companion);
        EXPECT_FALSE(companion->IsFolder());
    }
    app->GetCompanionDataFile(nullptr); // nothing to fill: no error
}

TEST_F(Presentation, TheCompanionOpensAsTheApplicationsResourcesWithItsTranslation)
{
    // A companion that does not exist gives null and no exception.
    EXPECT_EQ(app->OpenCompanionResourceFile(), nullptr) << "no prog.dat yet";

    // A character table that reads 'a' as 'b': the maps are stored column by column.
    std::vector<uint8_t> table(514);
    for (int i = 0; i < 256; ++i) {
        // The low hex digit picks the group of 16 and the high digit the place within it. 'A',
        // 0x41, is therefore stored at 16 * 1 + 4 = 20.
        table[16 * (i % 16) + i / 16] = static_cast<uint8_t>(i);
        table[256 + 16 * (i % 16) + i / 16] = static_cast<uint8_t>(i);
    }
    // 'a' is 0x61, so its place is 16 * 1 + 6 = 22. Only the first map is changed. Had the loader
    // read the maps row by row, 'a' would not come out as 'b'.
    table[16 * 1 + 6] = 'b';
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 10014, KRStringListBytes({"Companion title"}));
    b.Add(FourCC("TRSL"), 10000, table);
    const std::vector<uint8_t> image = b.Build();
    ASSERT_TRUE(KRWriteWholeFile(tmp / "prog.dat", std::string(image.begin(), image.end())));

    // Drops any table left from before, so the one found below must come from the 'TRSL' resource
    // of the companion.
    KRDisposeCharacterTable();
    app->OpenApplicationResources();
    TKRResourceFile* file = app->GetResourceFiles();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(KRGetCurrentResourceFile(), file);
    EXPECT_EQ(KFPathOf(file->GetFile()), tmp / "prog.dat");
    EXPECT_NE(file->GetLocalizedStringTable(), nullptr) << "its companion was read";
    TKRDynamicString title;
    app->GetApplicationString(0, title);
    EXPECT_EQ(KFText(title), "Companion title");
    ASSERT_NE(KRGetCharacterTable(), nullptr);
    EXPECT_EQ(KRGetCharacterTable()->GetMap(0)['a'], 'b');
    // A neighbour that was not changed, to show that the rest of the map still stands for itself.
    EXPECT_EQ(KRGetCharacterTable()->GetMap(0)['c'], 'c');
    // The table is shared; left in place it would go on turning 'a' into 'b' in later tests.
    KRDisposeCharacterTable();
}

TEST_F(Presentation, ATextTranslationThatIsTooShortRaisesAndKeepsTheTableBefore)
{
    ResourceFileBuilder b;
    // 300 bytes, where the full table in the test above has 514.
    b.Add(FourCC("TRSL"), 10000, std::vector<uint8_t>(300, 7));
    OpenResources(b);
    // No table is set before the attempt, so the null at the end shows that a failed load installs
    // nothing, not even the part it could read.
    KRDisposeCharacterTable();
    try {
        KFLoadTextTranslation();
        ADD_FAILURE() << "short table data must raise";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }
    EXPECT_EQ(KRGetCharacterTable(), nullptr);
}

// ---- versions

TEST(Versions, TheFileVersionTextGivesTheNumbersAndTheShownText)
{
    struct Case {
        const wchar_t* text;
        int32_t major, minor, fix, build;
        const char* shown;
    } cases[] = {
        {L"3.5.0.12", 3, 5, 0, 12, "3.5"}, {L"3.5.2", 3, 5, 2, 0, "3.5.2"},
        {L"3.5.2.7", 3, 5, 2, 7, "3.5.2"}, {L"4", 4, 0, 0, 0, "4.0"},
        {L"beta", 1, 0, 0, 0, "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        uint32_t major = 0, minor = 0, fix = 0, build = 0;
        char stage = 0;
        KRParseVersionString(c.text, major, minor, fix, stage, build);
        TKRVersion version;
        // The parser fills unsigned numbers and the version holds signed ones, hence the casts;
        // fix goes into third and build into fourth.
        version.major = static_cast<int32_t>(major);
        version.minor = static_cast<int32_t>(minor);
        version.third = static_cast<int32_t>(fix);
        version.fourth = static_cast<int32_t>(build);
        EXPECT_EQ(version.major, c.major);
        EXPECT_EQ(version.minor, c.minor);
        EXPECT_EQ(version.third, c.fix);
        EXPECT_EQ(version.fourth, c.build);
        TKRDynamicString shown;
        KRFormatVersion(version, shown);
        EXPECT_EQ(KFText(shown), c.shown);
    }
}

TEST_F(Presentation, AProgramWithoutAVersionResourceIsVersionZero)
{
    // The test program has no version resource.
    TKRVersion version;
    // Filled with 9 so that the zeros below must have been written by the call.
    version.major = version.minor = version.third = version.fourth = 9;
    app->GetVersionNumber(version);
    EXPECT_EQ(version.major, 0);
    EXPECT_EQ(version.minor, 0);
    EXPECT_EQ(version.third, 0);
    EXPECT_EQ(version.fourth, 0);
    TKRDynamicString text;
    app->GetVersionString(text);
    EXPECT_EQ(KFText(text), "0.0");
    // 10501 is the one that ShowAboutBox asks for in the dialog test below.
    EXPECT_EQ(app->GetAboutDialogID(true), 10501);
    EXPECT_EQ(app->GetAboutDialogID(false), 10500);
}

// ---- dialogs

TEST_F(Presentation, WithoutDialogsTheAboutBoxShowsNothingAndTheQuestionsRaise)
{
    // A missing About box is passed over in silence, while the two questions below need an answer
    // and so raise when their dialog cannot be made.
    app->ShowAboutBox();
    try {
        app->AskResetPreferences();
        ADD_FAILURE() << "a missing reset dialog must raise";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    try {
        app->ChooseLanguage();
        ADD_FAILURE() << "a missing language dialog must raise";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    // Neither failure may have had an effect: no preferences reset and no Quit in the queue.
    EXPECT_EQ(App()->resets, 0);
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(Presentation, TheAboutBoxIsDialog10501RunOnce)
{
    KFScriptedDialogs dialogs;
    app->ShowAboutBox();
    // The dialog is asked for even when it is not available, so created is filled while ran stays
    // empty.
    EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({10501}));
    EXPECT_TRUE(KFScriptedDialogs::ran.empty()) << "no such dialog: nothing runs";
    KFScriptedDialogs::available = {10501};
    app->ShowAboutBox();
    EXPECT_EQ(KFScriptedDialogs::ran.size(), 1u);
}

TEST_F(Presentation, ConfirmingTheResetResetsThePreferencesAndQuitsWithoutSaving)
{
    struct Case {
        bool confirm;
        int resets;
        uint8_t saveAtExit;
        uint32_t queued;
    } cases[] = {{true, 1, 0, 1}, {false, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirm);
        // A new one for each case, because the lists below are expected to hold only what this
        // round did.
        KFScriptedDialogs dialogs;
        KFScriptedDialogs::available = {10052};
        KFScriptedDialogs::confirm = c.confirm;
        App()->resets = 0;
        // Starts at 1 so that the change to 0 after a confirmed reset can be seen.
        app->fSaveStateAtExit = 1;
        app->AskResetPreferences();
        EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({10052}));
        ASSERT_EQ(KFScriptedDialogs::ran.size(), 1u);
        // Whatever the answer, the dialog that ran is also the one that was closed, and just once.
        EXPECT_EQ(KFScriptedDialogs::closed, KFScriptedDialogs::ran);
        EXPECT_EQ(App()->resets, c.resets);
        EXPECT_EQ(app->fSaveStateAtExit, c.saveAtExit);
        ASSERT_EQ(app->CountDeferredActions(), c.queued);
        if (c.queued) {
            auto* quit = dynamic_cast<TKFQuitAction*>(app->GetDeferredAction(0));
            ASSERT_NE(quit, nullptr);
            EXPECT_EQ(quit->kind, static_cast<uint32_t>(KFQuitCommand));
        }
        // The Quit action was only queued and is thrown away here, so it never runs.
        app->DropQueued();
    }

    // A reset that fails still closes the dialog, and nothing quits.
    KFScriptedDialogs dialogs;
    KFScriptedDialogs::available = {10052};
    KFScriptedDialogs::confirm = true;
    App()->failReset = true;
    app->fSaveStateAtExit = 1;
    // The exception from the reset reaches the caller. Saving must still be on and the queue
    // empty, so that a failed reset does not cost the user the state saved at exit.
    EXPECT_THROW(app->AskResetPreferences(), TKRException);
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u);
    EXPECT_EQ(app->fSaveStateAtExit, 1);
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(Presentation, TheLanguageDialogPresetsTheFirstLanguageAndKeepsTheChoice)
{
    // Names and codes are two parallel lists: the entries at the same index belong together, so
    // both are appended in step.
    app->fLanguageNames.Append(TKRDynamicString("English"));
    app->fLanguageCodes.Append(KRKeyFromString("EN"));
    app->fLanguageNames.Append(TKRDynamicString("French"));
    app->fLanguageCodes.Append(KRKeyFromString("FR"));

    KFScriptedDialogs dialogs;
    // The dialog exists now but has no 'lang' part yet. That must raise before the dialog is run,
    // and still close it.
    KFScriptedDialogs::available = {10029};
    try {
        app->ChooseLanguage();
        ADD_FAILURE() << "a dialog without its pop-up must raise";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u) << "closed all the same";
    EXPECT_TRUE(KFScriptedDialogs::ran.empty());

    TKRCountedPtr<LanguagePopup> popup;
    TKRCountedPtrOut<LanguagePopup>(&popup).AdoptNew(new LanguagePopup);
    KFScriptedDialogs::parts[KFCode("lang")] = popup.Get();
    uint32_t preset = 0;
    // Acts as the user while the dialog is up: it notes what the pop-up was preset to and then
    // picks French. The preset must be made before this point and the choice read after it.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        preset = popup->code;
        popup->code = KRKeyFromString("FR");
    };
    app->ChooseLanguage();
    // No language had been chosen, so the first in the list is offered.
    EXPECT_EQ(preset, KRKeyFromString("EN"));
    EXPECT_EQ(app->fWindowSettings.languageCode, KRKeyFromString("FR"));
    EXPECT_EQ(KFScriptedDialogs::created.back(), 10029);
    // One from the failed attempt above and one from this run, since both use the same scripted
    // dialogs.
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 2u);
    TKRDynamicString chosen;
    app->GetChosenLanguageText(chosen);
    EXPECT_EQ(KFText(chosen), "FR");
}

// The tool-tip requests are tested with the tip behaviour (KFToolTipTest.cpp).

// ---- colours, monitors and fonts

TEST_F(Presentation, TheColourSchemeStepHandsOnTheMonitorsAndRebuildsTheMenus)
{
    // The mask is shared by the whole program, so it is kept here and put back at the end.
    const uint32_t before = KRGetMonitorMask();
    app->fWindowSettings.monitorMask = 0x30003;
    app->fWindowSettings.fullScreen = 0;
    app->SetColorScheme();
    EXPECT_EQ(KRGetMonitorMask(), 0x30003u);
    EXPECT_EQ(app->fDesktopMode, 0) << "windowed: the frame left desktop mode";
    // The menus are not rebuilt on the spot; the step only queues the action, which is dropped
    // here because no menus are installed.
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    EXPECT_NE(dynamic_cast<TKFRebuildMenusAction*>(app->GetDeferredAction(0)), nullptr);
    app->DropQueued();
    KRSetMonitorMask(before);
}

// The colour settings are not filled by anything yet: the scheme keeps its colours and
// ramp, and the image colours follow the scheme.
TEST_F(Presentation, TheColourSchemeStepSetsTheImageColoursAndLeavesTheSchemeAlone)
{
    // Given a colour and a ramp value of its own, so that a scheme that was reset to its defaults
    // would be noticed.
    TKRColorScheme scheme;
    scheme.SetMajorColor(TKRColorRGB16(0x2000, 0x4000, 0x6000));
    scheme.SetRampValue(1, 0.6f);
    g_KRColorScheme = scheme;
    // Values that differ from the scheme's, so that applying them by mistake would show in the
    // comparison below.
    for (TKRColorRGB& colour : app->fColorSettings.colors)
        colour = TKRColorRGB{0.25f, 0.5f, 0.75f};
    for (float& value : app->fColorSettings.roleValues)
        value = 0.9f;
    app->SetColorScheme();
    app->DropQueued();
    const TKRColorScheme after = g_KRColorScheme;
    // The shared scheme is reset before the checks, because a failed ASSERT further down would
    // leave the test early.
    g_KRColorScheme = TKRColorScheme();
    for (int32_t role = 0; role < KRColorRoleCount; ++role) {
        EXPECT_EQ(after.GetRoleColor(role), scheme.GetRoleColor(role)) << role;
        EXPECT_EQ(after.GetRampValue(role), scheme.GetRampValue(role)) << role;
    }
    ASSERT_NE(KRGetUIImageColor(6), nullptr);
    // Image colours are not numbered like the roles: 6 takes role 1 and 0 takes role 3.
    EXPECT_EQ(*KRGetUIImageColor(6), scheme.GetRoleColor(1)) << "image colour 6 is role 1's";
    ASSERT_NE(KRGetUIImageColor(0), nullptr);
    EXPECT_EQ(*KRGetUIImageColor(0), scheme.GetRoleColor(3));
}

TEST_F(Presentation, InterfaceFontFilesThatListNoFontsLeaveTheStylesAsTheyAre)
{
    // The font names before the call, to be compared style by style afterwards.
    std::vector<std::string> names;
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        TKRDynamicString name;
        KRGetStandardTextStyle(i)->GetFontName(name);
        names.push_back(KFText(name));
    }
    ASSERT_TRUE(KRWriteWholeFile(tmp / "VelaSans.ttf", "not a font"));
    app->LoadInterfaceFonts();
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        TKRDynamicString name;
        KRGetStandardTextStyle(i)->GetFontName(name);
        EXPECT_EQ(KFText(name), names[static_cast<size_t>(i)]) << i;
    }
    TKRCountedPtr<IKRFile> font;
    // The file is found, so the styles stayed the same because it lists no fonts and not because
    // it was overlooked.
    EXPECT_TRUE(app->GetInterfaceFontFile(font, 0));
    EXPECT_EQ(KFPathOf(font), tmp / "VelaSans.ttf");
}

// ---- languages

TEST_F(Presentation, LanguageFilesAreLangOrLangAndTwoCharacters)
{
    // Only the first two count. Language.txt has more than two characters after Lang, LangDE names
    // an empty language, LangES has the wrong extension, LangIT.txt is a folder whose inner
    // Lang.txt is not searched, and LangNL has no Lang entry. In Lang.txt the entry comes after
    // another one and is still found.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"LangFR.txt", "{\r\n Lang French\r\n}\r\n"},
                                        {"Lang.txt", "{ Font Vela Lang \"English (US)\" }"},
                                        {"Language.txt", "{ Lang Klingon }"},
                                        {"LangDE.txt", "{ Lang \"\" }"},
                                        {"LangES.dat", "{ Lang Spanish }"},
                                        {"LangIT.txt", nullptr},
                                        {"LangIT.txt\\Lang.txt", "{ Lang Inner }"},
                                        {"LangNL.txt", "{ Other 1 }"}}));
    app->FindLanguageFiles();
    ASSERT_EQ(app->CountLanguages(), 2u);
    std::vector<std::pair<std::string, uint32_t>> found;
    for (uint32_t i = 0; i < app->CountLanguages(); ++i)
        found.push_back({KFText(app->GetLanguageName(i)), app->GetLanguageCode(i)});
    // The order in which a folder lists its files is not fixed, so the pairs are sorted by name
    // before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found[0], std::make_pair(std::string("English (US)"), KRKeyFromString("")));
    EXPECT_EQ(found[1], std::make_pair(std::string("French"), KRKeyFromString("FR")));
    // An index past the end gives an empty name and code 0, without an error.
    EXPECT_EQ(KFText(app->GetLanguageName(2)), "");
    EXPECT_EQ(app->GetLanguageCode(2), 0u);
}

TEST_F(Presentation, TheChosenLanguageTextIsTheCodeWithoutItsFill)
{
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {KFCode("****"), ""},
        {KRKeyFromString("FR"), "FR"},
        {KFCode("ENGL"), "ENGL"},
        {KRKeyFromString(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        app->fWindowSettings.languageCode = c.code;
        // Starts with old text so that the cases without a language show that it is cleared and
        // not just left alone.
        TKRDynamicString text("stale");
        app->GetChosenLanguageText(text);
        EXPECT_EQ(KFText(text), c.text);
    }
}

TEST_F(Presentation, LoadingALanguageSetsTheSuffixAndReadsCompanionsAndMessagesAgain)
{
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), KRMessageStringsId, KRStringListBytes({"Message one"}));
    OpenResources(b);
    TKRResourceFile* file = app->GetResourceFiles();
    // The companion is read once by hand, so that there is a table for LoadLanguages to replace.
    ASSERT_EQ(file->ReadLocalizedStrings(), KRNoErr);
    const void* tableBefore = file->GetLocalizedStringTable();
    // The messages are dropped, so finding message 1 below means that LoadLanguages read them
    // again.
    KRFreeMessageStrings();

    // Set so that the 0 below must come from LoadLanguages.
    app->fStarted = 1;
    app->fWindowSettings.languageCode = KRKeyFromString("FR");
    app->LoadLanguages();
    EXPECT_EQ(app->fStarted, 0);
    EXPECT_NE(file->GetLocalizedStringTable(), tableBefore) << "the companion was read again";
    ASSERT_NE(KRGetMessageString(1), nullptr);
    EXPECT_EQ(KFText(*KRGetMessageString(1)), "Message one");

    TKRCountedPtr<IKRFile> named;
    KRNewFile(&named);
    named->SetPathName((tmp / "Help.txt").c_str(), false);
    // Shows the suffix that LoadLanguages set: for FR it is a space and the code, placed before
    // the extension, so Help.txt becomes Help FR.txt.
    KRLocalizeFileName(named, false, true);
    EXPECT_EQ(KFPathOf(named), tmp / "Help FR.txt");
    KRFreeMessageStrings();
}

} // namespace
