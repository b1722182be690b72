// The eight tool commands over folders the test makes: what each asks for (the folder
// chooser's prompts, the path dialogs of the program's own data), what a confirmed or a
// cancelled answer leaves in the preferences record, the paths check and its alert,
// the folders each tool is handed (always ending with the separator) and how a tool's
// cancel and its other errors end the command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "QMLocalizerTestSupport.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/QMApplication.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/localizers/IncrementalLocalizer.h"
#include "core/localizers/QMLocalizerCommands.h"
#include "core/localizers/WizardLocalizer.h"
#include "sharedimplementation/ShKRFUtilities.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedDialogs.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRScriptedFileDialog.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogoidPart.h"

namespace qmlocalizercommandstest {

// Compared with the whole alert message when a confirmed dialog, the localizer's or the wizard's,
// holds a folder path that fails the check.
const char kMissing[] = "You need to setup all the paths";

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The tool table, recording each call with its arguments; a tool raises on request.
struct RecordedTools {
    // The tools in the table are static functions that get no object, so their record has to be
    // static too. It outlives a test, which is why SetUp clears it and resets the error.
    static inline std::vector<std::string> calls;
    static inline KRErr raise = KRNoErr;

    // The call is noted before the error is raised, so a tool that fails still counts as called.
    static void Record(const std::string& call)
    {
        calls.push_back(call);
        // Raised without a source, so that the report compares with a bare one.
        if (raise != KRNoErr)
            KRThrow(raise, nullptr, 0);
    }
    // The arguments come in the order old English, new English, old localized, new localized,
    // translation, which is also the order of the path vectors used by the fixture.
    static void Localize(const TKRString& a, const TKRString& b, const TKRString& c,
                         const TKRString& d, const TKRString& e)
    {
        Record("localize " + Text(a) + "|" + Text(b) + "|" + Text(c) + "|" + Text(d) + "|" +
               Text(e));
    }
    static void Update(const TKRString& a, const TKRString& b)
    {
        Record("update " + Text(a) + "|" + Text(b));
    }
    static void Demo(const TKRString& a, const TKRString& b)
    {
        Record("demo " + Text(a) + "|" + Text(b));
    }
    static void Convert(const TKRString& a) { Record("convert " + Text(a)); }
    // Commands 10004 and 10005 share this tool; the flag is what sets them apart, so it goes into
    // the recorded word.
    static void Scenes(const TKRString& a, bool compress)
    {
        Record(std::string(compress ? "compress " : "decompress ") + Text(a));
    }
    // The fourth argument is the extension and not a folder: it is expected exactly as typed, with
    // no separator added.
    static void Wizard(const TKRString& a, const TKRString& b, const TKRString& c,
                       const TKRString& d)
    {
        Record("wizard " + Text(a) + "|" + Text(b) + "|" + Text(c) + "|" + Text(d));
    }
    static void UTF8(const TKRString& a) { Record("utf8 " + Text(a)); }
    static void Upgrade(const TKRString& a) { Record("upgrade " + Text(a)); }

    // The initializer goes by position. Several tools have the same signature, such as Update and
    // Demo, so swapping those two would still compile and would show up only in the recorded
    // words.
    static constexpr QMLocalizerTools kTable = {Localize, Update, Demo, Convert,
                                                Scenes,   Wizard, UTF8, Upgrade};
};

// The editor's application over the program's own data, a stand-in desktop, the
// recording tool table, scripted dialogs, choosers and alerts, and five folders.
class LocalizerCommands : public testing::Test {
protected:
    // The application must exist before the data file is opened, since it takes the resource file
    // over. The tools are replaced and the folders made after that, so each test begins with empty
    // records and five empty folders.
    void SetUp() override
    {
        KRStartResourceFiles();
        QMCreateApplication(&app);
        ASSERT_NE(app, nullptr);
        KFSetRootResponder(app);
        KFSetFirstResponder(app);
        KFSetCurrentOwner(app);
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(file, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
        fDesktop = new KFStandInDesktop(TKRRect(0, 0, 1024, 768));
        // The former table is kept so that TearDown can put it back. Tests may change the table
        // again in between, for instance to the program's own with nullptr.
        fToolsBefore = QMSetLocalizerTools(&RecordedTools::kTable);
        RecordedTools::calls.clear();
        RecordedTools::raise = KRNoErr;
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"oldE", nullptr},
                                            {"newE", nullptr},
                                            {"oldL", nullptr},
                                            {"newL", nullptr},
                                            {"trns", nullptr}}));
        // Called while a scripted dialog runs, in place of a user. It looks up fEdit at that
        // moment, so a test may set or change its edits after SetUp and between commands.
        KFScriptedDialogs::whileRunning = [this](TKFBaseWindow* dialog) {
            fShown = dialog;
            if (fEdit)
                fEdit(dialog);
        };
    }
    // The dialog is closed and released before the desktop is deleted, and the application is
    // removed as responder and owner before it is closed. Tests that ran no dialog, or already
    // dropped theirs, have a null fShown; the cast then gives null and the close is skipped.
    void TearDown() override
    {
        QMSetLocalizerTools(fToolsBefore);
        // The scripted calls only record the close: the dialog is closed here.
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(fShown.Get()))
            dialogoid->CloseDialog();
        fShown = nullptr;
        delete fDesktop;
        KFClearWindowList();
        KFSetRootResponder(nullptr);
        KFSetFirstResponder(nullptr);
        KFSetCurrentOwner(nullptr);
        app->Close();
        app = nullptr;
        QMDeleteEditorCreators();
        KRStartResourceFiles();
    }

    // A control of the dialog being run.
    static TKFLeafPart* Control(TKFBaseWindow* dialog, uint32_t id)
    {
        // Control IDs are four-character codes held as unsigned values, while the lookup takes a
        // signed one, hence the cast. A control that is not found records a failure but does not
        // stop the test, so callers check for null.
        TKFLeafPart* part = dialog->FindPartByIDPtr(static_cast<int32_t>(id), nullptr);
        EXPECT_NE(part, nullptr) << id;
        return part;
    }
    static std::string ValueOf(TKFBaseWindow* dialog, uint32_t id)
    {
        // The text starts as "stale" so that a control that leaves it untouched cannot pass for an
        // empty one.
        TKRDynamicString text("stale");
        if (TKFLeafPart* part = Control(dialog, id))
            part->GetValue(&text, KFValueTypeString);
        return Text(text);
    }
    static void Type(TKFBaseWindow* dialog, uint32_t id, const std::string& text)
    {
        const TKRDynamicString value(text.c_str());
        if (TKFLeafPart* part = Control(dialog, id))
            part->SetValue(&value, KFValueTypeString, false, true);
    }
    // If the part is not a checkbox the cast gives null and nothing is ticked; the test then fails
    // on the tool call it expected.
    static void Tick(TKFBaseWindow* dialog, bool ticked)
    {
        if (auto* box = dynamic_cast<TKFCheckboxPart*>(Control(dialog, FourCC("Impt"))))
            box->SetChecked(ticked, true);
    }
    // The typed path of a folder of the test: no separator at its end.
    std::string Typed(const char* name) const { return tmp / name; }
    // The form in which tools must receive a folder. With Typed("newL") ending in "newL", this one
    // ends in "newL\".
    std::string Folder(const char* name) const { return tmp / name + "\\"; }

    // Reads paths[0] to paths[4], so the vector must hold at least five. The field order is the
    // same in Record, TypeAll and TypedFolders; the vectors are compared with each other, so a
    // change in one must be made in all of them.
    void SetRecord(const std::vector<std::string>& paths)
    {
        QMPreferences* p = QMGetPreferences();
        TKRDynamicString* fields[] = {&p->oldEnglishPath, &p->newEnglishPath, &p->oldLocalizedPath,
                                      &p->newLocalizedPath, &p->translationPath};
        for (size_t i = 0; i < 5; ++i)
            *fields[i] = TKRDynamicString(paths[i].c_str());
    }
    static std::vector<std::string> Record()
    {
        const QMPreferences* p = QMGetPreferences();
        return {Text(p->oldEnglishPath), Text(p->newEnglishPath), Text(p->oldLocalizedPath),
                Text(p->newLocalizedPath), Text(p->translationPath)};
    }
    // The five typed paths into the localizer's dialog.
    void TypeAll(TKFBaseWindow* dialog, const std::vector<std::string>& paths)
    {
        // These IDs stand in the order of the record's fields, so index 3 is the new localized
        // path in both.
        const uint32_t ids[] = {FourCC("OldE"), FourCC("NewE"), FourCC("OldL"), FourCC("NewL"),
                                FourCC("Trns")};
        for (size_t i = 0; i < 5; ++i)
            Type(dialog, ids[i], paths[i]);
    }
    std::vector<std::string> TypedFolders() const
    {
        return {Typed("oldE"), Typed("newE"), Typed("oldL"), Typed("newL"), Typed("trns")};
    }

    KRTempFolder tmp;
    TKRCountedPtr<TKFApplication> app;
    KFScriptedDialogs dialogs;
    // Tests that answer a folder chooser make their own script on top of this one; the newer
    // script gets the calls while it lives.
    KRScriptedFileDialog choosers;
    // A second presenter made inside a test takes the alerts while it lives. The tests use that to
    // find out the text of an expected alert without adding it here.
    KFRecordingAlertPresenter alerts;
    // Empty unless a test sets it; the dialog then runs with its starting values.
    std::function<void(TKFBaseWindow*)> fEdit;
    // The counted reference keeps the dialog alive after its command has returned, so that it can
    // still be closed properly.
    TKRCountedPtr<TKFBaseWindow> fShown;

private:
    KFStandInDesktop* fDesktop = nullptr;
    const QMLocalizerTools* fToolsBefore = nullptr;
};

std::vector<std::string> AlertTexts(const KFRecordingAlertPresenter& presenter)
{
    std::vector<std::string> texts;
    for (const auto& alert : presenter.alerts)
        texts.push_back(alert.message);
    return texts;
}

TEST_F(LocalizerCommands, ThePathDialogsOfTheProgramsDataBindEveryControl)
{
    struct Row {
        int16_t id;
        std::vector<uint32_t> edits;
        bool withBox;
    };
    // The first row has the controls that TypeAll and Tick work on, the second those of the
    // wizard's dialog. If an ID in the data changes, the edits in the other tests no longer find
    // their control.
    const Row rows[] = {
        {5000,
         {FourCC("OldE"), FourCC("NewE"), FourCC("OldL"), FourCC("NewL"), FourCC("Trns")},
         true},
        {5001, {FourCC("NewE"), FourCC("OldL"), FourCC("NewL"), FourCC("lext")}, false},
    };
    for (const Row& row : rows) {
        // Sized once, with a spare slot for the checkbox, before the bindings take the addresses
        // of its elements. Growing it later could move the elements and leave those addresses
        // dangling.
        std::vector<TKRCountedPtr<TKFLeafPart>> controls(row.edits.size() + 1);
        std::vector<ShDialogControlBinding> bindings;
        for (size_t i = 0; i < row.edits.size(); ++i)
            bindings.push_back({row.edits[i], KFValueTypeString, &controls[i]});
        if (row.withBox)
            bindings.push_back({FourCC("Impt"), KFValueTypeBool, &controls.back()});
        TKRCountedPtr<IKFDialogPart> dialog;
        ASSERT_EQ(ShCreateDialogWithControls(&dialog, row.id, true, nullptr, bindings.data(),
                                             static_cast<uint32_t>(bindings.size())),
                  KRNoErr);
        ASSERT_NE(dynamic_cast<TKFDialogoidPart*>(dialog.Get()), nullptr)
            << row.id << ": wrapped in the standard frame";
        // A successful call is not enough: each bound part must also be of the right class, since
        // typing and ticking depend on it.
        for (size_t i = 0; i < row.edits.size(); ++i)
            EXPECT_NE(dynamic_cast<TKFEditTextPart*>(controls[i].Get()), nullptr)
                << row.id << " " << i;
        if (row.withBox) {
            EXPECT_NE(dynamic_cast<TKFCheckboxPart*>(controls.back().Get()), nullptr);
        }
        // No command runs this dialog, so the test closes it before the next row creates another.
        dialog->CloseDialog();
    }
}

TEST_F(LocalizerCommands, ACancelledDialogLeavesTheRecord)
{
    // The record mixes a path with a separator at its end, paths without one and an empty path.
    // All must appear in the dialog exactly as stored.
    const std::vector<std::string> before = {"C:\\a", "C:\\b", "", "C:\\d\\", "C:\\e"};
    SetRecord(before);
    std::vector<std::string> shown;
    // The values are read before anything is typed, so they show what the command put there. The
    // typing that follows gives the cancel something to throw away.
    fEdit = [&](TKFBaseWindow* dialog) {
        for (uint32_t id :
             {FourCC("OldE"), FourCC("NewE"), FourCC("OldL"), FourCC("NewL"), FourCC("Trns")})
            shown.push_back(ValueOf(dialog, id));
        TypeAll(dialog, TypedFolders());
    };
    dialogs.confirm = false;
    QMRunLocalizerCommand(10001);
    EXPECT_EQ(shown, before) << "the dialog shows the record";
    EXPECT_EQ(Record(), before);
    EXPECT_TRUE(RecordedTools::calls.empty());
    // The third path is empty, yet no alert may come: a cancelled dialog ends the command before
    // the paths are checked.
    EXPECT_TRUE(alerts.alerts.empty());
    ASSERT_EQ(dialogs.ran.size(), 1u);
    // The dialog that ran is also the one closed, once, even when the answer is a cancel.
    EXPECT_EQ(dialogs.closed, dialogs.ran);
}

TEST_F(LocalizerCommands, APathThatFailsTheCheckShowsTheAlertAndKeepsTheEdits)
{
    struct Case {
        const char* what;
        size_t field;
        std::string path;
    };
    // The field is an index into the five paths: 4 is the translation, 0 the old English and 3 the
    // new localized. The last case names something that exists but is a file, so mere existence
    // must not satisfy the check.
    const Case cases[] = {
        {"an empty translation path", 4, ""},
        {"a missing old English folder", 0, tmp / "nowhere"},
        {"a new localized path naming a file", 3, tmp / "file.rsr"},
    };
    ASSERT_TRUE(KRWriteWholeFile(tmp / "file.rsr", "x"));
    for (const Case& c : cases) {
        // The other four paths are good in each round, which shows that one bad path is enough to
        // hold the tool back.
        std::vector<std::string> typed = TypedFolders();
        typed[c.field] = c.path;
        fEdit = [&](TKFBaseWindow* dialog) { TypeAll(dialog, typed); };
        dialogs.confirm = true;
        alerts.alerts.clear();
        QMRunLocalizerCommand(10001);
        EXPECT_EQ(AlertTexts(alerts), std::vector<std::string>{kMissing}) << c.what;
        EXPECT_TRUE(RecordedTools::calls.empty()) << c.what;
        // The record takes the confirmed text before the check, so a mistyped path is there to be
        // corrected the next time.
        EXPECT_EQ(Record(), typed) << c.what << ": the edits stay";
        // Done in each round because the next dialog overwrites fShown, and TearDown would then
        // close just the last one.
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(fShown.Get()))
            dialogoid->CloseDialog();
        fShown = nullptr;
    }
}

TEST_F(LocalizerCommands, TypedFoldersReachTheToolsWithTheirSeparator)
{
    for (bool import : {false, true}) {
        fEdit = [&](TKFBaseWindow* dialog) {
            TypeAll(dialog, TypedFolders());
            // The box is set in both rounds, to false as well, so that the result does not hang on
            // the state in which the dialog opens.
            Tick(dialog, import);
        };
        dialogs.confirm = true;
        RecordedTools::calls.clear();
        QMRunLocalizerCommand(10001);
        // A ticked box selects the update tool, which gets the last two folders, new localized and
        // translation. Unticked, the localizer gets all five in order.
        const std::string expected = import ? "update " + Folder("newL") + "|" + Folder("trns")
                                            : "localize " + Folder("oldE") + "|" + Folder("newE") +
                                                  "|" + Folder("oldL") + "|" + Folder("newL") +
                                                  "|" + Folder("trns");
        EXPECT_EQ(RecordedTools::calls, std::vector<std::string>{expected}) << import;
        // The separator is added to what the tool gets and not to the record: "newL" stays "newL"
        // there while the tool sees "newL\".
        EXPECT_EQ(Record(), TypedFolders()) << "the record keeps the text as typed";
        EXPECT_TRUE(alerts.alerts.empty());
        // Sizes are compared because both lists go on growing over the two rounds.
        EXPECT_EQ(dialogs.closed.size(), dialogs.ran.size()) << "closed after the tool";
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(fShown.Get()))
            dialogoid->CloseDialog();
        fShown = nullptr;
    }
}

TEST_F(LocalizerCommands, TheDemoLocalizerAsksForBothFoldersAndNeedsBoth)
{
    struct Case {
        bool english;
        bool localized;
    };
    for (const Case& c :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        // A new script for each case, so answers and recorded prompts do not mix. Its answers are
        // used up in the order they are queued.
        KRScriptedFileDialog script;
        if (c.english)
            script.ChooseFolder(Typed("newE"));
        else
            script.Cancel();
        if (c.localized)
            script.ChooseFolder(Folder("newL"));
        else
            script.Cancel();
        RecordedTools::calls.clear();
        QMRunLocalizerCommand(10002);
        // The second prompt comes even when the first was cancelled, so two are expected in all
        // four cases. The tool runs only when both were answered.
        ASSERT_EQ(script.shown.size(), 2u) << c.english << c.localized;
        EXPECT_EQ(script.shown[0].prompt, "Select the English demo folder");
        EXPECT_EQ(script.shown[1].prompt, "Select the Localised demo folder");
        EXPECT_TRUE(script.shown[0].folder && script.shown[1].folder);
        const std::vector<std::string> expected =
            c.english && c.localized
                ? std::vector<std::string>{"demo " + Folder("newE") + "|" + Folder("newL")}
                : std::vector<std::string>{};
        EXPECT_EQ(RecordedTools::calls, expected) << c.english << c.localized;
    }
}

TEST_F(LocalizerCommands, TheFolderCommandsPromptAndHandTheirToolTheChosenFolder)
{
    struct Case {
        int32_t command;
        const char* prompt;
        const char* tool;
    };
    // Command 10000 opens its chooser with an empty prompt. Commands 10004 and 10005 show the same
    // prompt and differ in the word the tool records.
    const Case cases[] = {
        {10000, "", "upgrade "},
        {10003, "Select the wizard folder", "convert "},
        {10004, "Select the folder", "compress "},
        {10005, "Select the folder", "decompress "},
        {10007, "Select the folder", "utf8 "},
    };
    for (const Case& c : cases) {
        KRScriptedFileDialog script;
        // Two answers are queued for two runs of the command: the first is cancelled and must call
        // nothing, the second chooses the folder.
        script.Cancel();
        script.ChooseFolder(Typed("trns"));
        RecordedTools::calls.clear();
        QMRunLocalizerCommand(c.command);
        EXPECT_TRUE(RecordedTools::calls.empty()) << c.command << ": cancelled";
        QMRunLocalizerCommand(c.command);
        ASSERT_EQ(script.shown.size(), 2u) << c.command;
        EXPECT_EQ(script.shown[0].prompt, c.prompt) << c.command;
        EXPECT_EQ(script.shown[1].prompt, c.prompt) << c.command;
        EXPECT_EQ(RecordedTools::calls, std::vector<std::string>{c.tool + Folder("trns")})
            << c.command;
    }
    // These commands ask through the folder chooser alone; no path dialog may have run for any of
    // them.
    EXPECT_TRUE(dialogs.ran.empty());
}

TEST_F(LocalizerCommands, TheWizardDialogStartsEmptyAndTakesAnEmptyExtension)
{
    // The record is filled first, so that empty fields prove the dialog does not take its values
    // from it. The same five values are checked at the end.
    SetRecord({Folder("oldE"), Folder("newE"), Folder("oldL"), Folder("newL"), Folder("trns")});
    struct Case {
        const char* what;
        std::string newEnglish;
        std::string extension;
        bool runs;
    };
    // An empty extension is a valid answer, but an empty folder is not, so the path check must
    // leave the extension out.
    const Case cases[] = {
        {"an empty extension", Typed("newE"), "", true},
        {"an extension", Typed("newE"), "fr", true},
        {"a missing new English folder", "", "fr", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        fEdit = [&](TKFBaseWindow* dialog) {
            for (uint32_t id : {FourCC("NewE"), FourCC("OldL"), FourCC("NewL"), FourCC("lext")})
                shown.push_back(ValueOf(dialog, id));
            Type(dialog, FourCC("NewE"), c.newEnglish);
            Type(dialog, FourCC("OldL"), Typed("oldL"));
            Type(dialog, FourCC("NewL"), Typed("newL"));
            Type(dialog, FourCC("lext"), c.extension);
        };
        dialogs.confirm = true;
        RecordedTools::calls.clear();
        alerts.alerts.clear();
        QMRunLocalizerCommand(10006);
        EXPECT_EQ(shown, std::vector<std::string>(4, "")) << c.what << ": the fields start empty";
        const std::vector<std::string> expected =
            c.runs ? std::vector<std::string>{"wizard " + Folder("newE") + "|" + Folder("oldL") +
                                              "|" + Folder("newL") + "|" + c.extension}
                   : std::vector<std::string>{};
        // The three folders end with the separator and the extension follows as typed. With an
        // empty extension the recorded call ends in a bare "|".
        EXPECT_EQ(RecordedTools::calls, expected) << c.what;
        EXPECT_EQ(AlertTexts(alerts),
                  c.runs ? std::vector<std::string>{} : std::vector<std::string>{kMissing})
            << c.what;
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(fShown.Get()))
            dialogoid->CloseDialog();
        fShown = nullptr;
    }
    EXPECT_EQ(Record(), (std::vector<std::string>{Folder("oldE"), Folder("newE"), Folder("oldL"),
                                                  Folder("newL"), Folder("trns")}))
        << "the wizard's paths are kept nowhere";
}

TEST_F(LocalizerCommands, AnExtensionThatIsNoPartOfAFileNameIsRefusedWithAnAlertWritingNothing)
{
    // The program's own wizard localizer: it would write the report and "infos" + the
    // extension + ".txt" for the top folder's list.
    QMSetLocalizerTools(nullptr);
    // The same list serves as the English one and as the old localized one, so a run that was let
    // through would have something to work on and to write.
    const std::string info = "{ name \"N\" file { fNam \"s.scn\" dNam \"S\" comm \"\" demo 1 } }";
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"newE\\infos.txt", info.c_str()},
                                        {"oldL\\infos.txt", info.c_str()},
                                        {"newL\\sub", nullptr}}));
    // The list covers separators, a ".." alone or at either end, colons, the other characters
    // Windows forbids in names, and control characters. Some, like "sub\fr", would name a file in
    // another folder once they stand between "infos" and ".txt".
    const char* const refused[] = {
        "..\\..\\fr", "sub\\fr", "sub/fr", "..", "fr..", "..fr", "C:", "C:\\fr", "fr:stream",
        "a*",         "a?",      "a\"b",   "<",  ">",    "|",    "\t", "fr\x01", "fr\r\n",
    };
    // Taken once before the loop: every refused extension is compared with the same state, so
    // something written in an early round would show in all later ones.
    const auto before = qmlocalizer::TreeAt(tmp.Path());
    for (const char* extension : refused) {
        fEdit = [&](TKFBaseWindow* dialog) {
            Type(dialog, FourCC("NewE"), Typed("newE"));
            Type(dialog, FourCC("OldL"), Typed("oldL"));
            Type(dialog, FourCC("NewL"), Typed("newL"));
            Type(dialog, FourCC("lext"), extension);
        };
        dialogs.confirm = true;
        alerts.alerts.clear();
        QMRunLocalizerCommand(10006);
        // The text differs from the alert about paths. The three folders exist here, so the
        // extension is the sole reason for the refusal.
        EXPECT_EQ(AlertTexts(alerts), std::vector<std::string>{QMUnusableExtensionAlert})
            << extension;
        EXPECT_EQ(qmlocalizer::TreeAt(tmp.Path()), before) << extension << ": nothing written";
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(fShown.Get()))
            dialogoid->CloseDialog();
        fShown = nullptr;
    }
    // A dot, a dash and a blank can be part of a name: those run, each with its old list.
    for (const char* extension : {"fr.old", "pt br", "x-1"}) {
        // The extension is part of the old list's name: "fr.old" needs "infosfr.old.txt" in the
        // old localized folder, and the result goes under the same name to the new one. A single
        // dot passes where "fr.." was refused. The answer is still a confirm, set in the loop
        // above.
        ASSERT_TRUE(KRWriteWholeFile(tmp / "oldL\\infos" + std::string(extension) + ".txt", info));
        fEdit = [&](TKFBaseWindow* dialog) {
            Type(dialog, FourCC("NewE"), Typed("newE"));
            Type(dialog, FourCC("OldL"), Typed("oldL"));
            Type(dialog, FourCC("NewL"), Typed("newL"));
            Type(dialog, FourCC("lext"), extension);
        };
        alerts.alerts.clear();
        QMRunLocalizerCommand(10006);
        EXPECT_TRUE(AlertTexts(alerts).empty()) << extension;
        EXPECT_TRUE(
            qmlocalizer::FileAt(tmp / "newL\\infos" + std::string(extension) + ".txt")->Exists())
            << extension;
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(fShown.Get()))
            dialogoid->CloseDialog();
        fShown = nullptr;
    }
}

TEST_F(LocalizerCommands, AToolsCancelEndsQuietlyAndOtherErrorsReachTheApplicationsAlert)
{
    // The event carries the command number the way the application receives one from a menu. The
    // direct calls below use 10000 and this one 10007, so two different commands are covered.
    TKRPlatformEvent command;
    command.kind = 5;
    command.command = 10007;
    struct Case {
        KRErr raised;
        bool reported;
    };
    for (const Case& c : {Case{KRErrSilent, false}, Case{KRErrBadFormat, true}}) {
        // From here on, whichever tool is called raises this error after noting its call.
        RecordedTools::raise = c.raised;
        {
            KRScriptedFileDialog script;
            script.ChooseFolder(Folder("trns"));
            // KRErrSilent is the code by which a tool says the user cancelled. The command
            // swallows it, while any other error, here a bad format, must leave the command so
            // that the application can report it.
            if (c.raised == KRErrSilent)
                EXPECT_NO_THROW(QMRunLocalizerCommand(10000)) << "a cancel ends the command";
            else
                EXPECT_THROW(QMRunLocalizerCommand(10000), TKRException) << "it leaves it";
        }
        // Through the application, as a menu command arrives.
        KRScriptedFileDialog script;
        script.ChooseFolder(Folder("trns"));
        alerts.alerts.clear();
        // The exception must not come out of the callback: it ends in the application's error
        // alert, or in no alert at all for a cancel.
        KFApplicationEventCallback(&command, app.Get());
        ASSERT_EQ(script.shown.size(), 1u) << "the command ran";
        std::vector<std::string> expected;
        if (c.reported) {
            // The expected text is not written down here: the same error is reported to a
            // presenter of its own and the message taken from there. The inner scope ends that
            // presenter before the comparison.
            KFRecordingAlertPresenter direct;
            const TKRException same(c.raised);
            app->ReportException(&same);
            ASSERT_EQ(direct.alerts.size(), 1u);
            expected.push_back(direct.alerts[0].message);
        }
        EXPECT_EQ(AlertTexts(alerts), expected) << std::hex << c.raised;
    }
}

TEST_F(LocalizerCommands, TheProgramsLocalizerRefusesCoincidingFoldersThroughTheErrorAlert)
{
    // Passing nullptr puts the program's own tools in place of the recording ones. TearDown
    // restores the table that stood before the test.
    QMSetLocalizerTools(nullptr);
    std::vector<std::string> typed = TypedFolders();
    // The new localized folder is made the new English one, spelled with a separator while the
    // other is typed without. The two must be recognized as one folder despite the different text.
    typed[3] = Folder("newE");
    fEdit = [&](TKFBaseWindow* dialog) { TypeAll(dialog, typed); };
    dialogs.confirm = true;
    TKRPlatformEvent command;
    command.kind = 5;
    command.command = 10001;
    KFApplicationEventCallback(&command, app.Get());
    ASSERT_EQ(dialogs.ran.size(), 1u);
    KFRecordingAlertPresenter direct;
    // The source and line must be those the localizer raises with, since the alert is compared as
    // a whole. The line comes from a named constant, so the two stay in step.
    const TKRException refusal(KRErrBadParameter, "quillmark/core/IncrementalLocalizer",
                               QMIncrementalLocalizerLineSameFolder);
    app->ReportException(&refusal);
    ASSERT_EQ(direct.alerts.size(), 1u);
    EXPECT_EQ(AlertTexts(alerts), std::vector<std::string>{direct.alerts[0].message});
    // The refusal has to come before any work: the five folders were empty at the start and must
    // still be.
    for (const char* folder : {"oldE", "newE", "oldL", "newL", "trns"})
        EXPECT_TRUE(qmlocalizer::FolderNames(Folder(folder)).empty()) << folder;
    // The dialog is closed even though the tool ended with an error.
    EXPECT_EQ(dialogs.closed, dialogs.ran);
}

// A resource file with one 'COMP' of the given bytes.
void PutComponentFile(const std::string& path, const std::vector<uint8_t>& record)
{
    // Type and ID must match what ComponentData asks for, 'COMP' 128, or the result cannot be read
    // back.
    ResourceFileBuilder b;
    b.Add(FourCC("COMP"), 128, record);
    const std::vector<uint8_t> bytes = b.Build();
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(bytes.begin(), bytes.end())));
}

// Gives an empty vector when the resource is not there, so a caller that checks the size first
// does not go on to index into nothing.
std::vector<uint8_t> ComponentData(const std::string& path)
{
    TKRSaveResourceFile saved;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRResourceFile resources(file, false, false);
    TKRResourceHandle* handle = nullptr;
    if (resources.GetResourceHere(FourCC("COMP"), 128, handle, true) != KRNoErr || !handle)
        return {};
    // The bytes are copied before the handle is released, as the pointer belongs to the handle.
    std::vector<uint8_t> data(handle->GetData(), handle->GetData() + handle->GetSize());
    handle->Release();
    return data;
}

TEST_F(LocalizerCommands, TheProgramsToolsDoTheirWork)
{
    QMSetLocalizerTools(nullptr);
    const std::string sig = qmlocalizer::kSignature;
    const std::string info = "{ name \"N\" file { fNam \"s.scn\" dNam \"S\" comm \"\" demo 1 } }";
    // Each tool gets a folder with the least it needs. The two bytes in "j.txt" are one Shift-JIS
    // character, U+65E5. The new English list holds no entries but a "fold" line, which leads the
    // demo localizer into "sub".
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"utf", nullptr},
                                        {"utf\\j.txt", "\x93\xFA"},
                                        {"scenes", nullptr},
                                        {"scenes\\a.scn", "3DC {\r\n}\r\n"},
                                        {"wizard", nullptr},
                                        {"wizard\\infos.txt", info.c_str()},
                                        {"wizard\\s.scn", "3DC {\r\nvers 1\r\nname \"x\"\r\n}\r\n"},
                                        {"comp", nullptr},
                                        {"oldE\\infos.txt", info.c_str()},
                                        {"oldL\\infosde.txt", info.c_str()},
                                        {"newE\\infos.txt", "{ fold \"sub\" }"},
                                        {"newE\\sub", nullptr},
                                        {"newE\\sub\\infos.txt", info.c_str()},
                                        {"newL\\sub", nullptr},
                                        {"newL\\sub\\infos.txt", "{ name \"L\" }"}}));
    // The component record starts as all zeros, so whatever the upgrade writes into it stands out.
    PutComponentFile(tmp / "comp\\c.rsr", std::vector<uint8_t>(KRCOMPRecordBytes, 0));

    KRScriptedFileDialog script;
    // Six answers serve five commands, since 10002 asks twice, for the English folder and then the
    // localized one. The order must follow that of the commands below.
    for (const char* folder : {"utf", "scenes", "wizard", "comp", "newE", "newL"})
        script.ChooseFolder(Folder(folder));
    for (int32_t command : {10007, 10004, 10003, 10000, 10002})
        QMRunLocalizerCommand(command);
    EXPECT_EQ(KRReadWholeFile(tmp / "utf\\j.txt"), sig + "\xE6\x97\xA5");
    // 1F 8B are the first two bytes of a gzip stream, which shows that the text file was
    // compressed in place.
    EXPECT_EQ(KRReadWholeFile(tmp / "scenes\\a.scn").substr(0, 2), "\x1F\x8B")
        << "the scene type of the program's file types";
    // The name line is gone, the version line is kept, and the demo flag is added with the value
    // that "infos.txt" gives for "s.scn".
    EXPECT_EQ(KRReadWholeFile(tmp / "wizard\\s.scn"), "3DC {\r\nvers 1\r\ndemo 1\r\n}\r\n");
    const std::vector<uint8_t> component = ComponentData(tmp / "comp\\c.rsr");
    ASSERT_EQ(component.size(), KRCOMPRecordBytes);
    // The last four bytes of the record, zero before, now read 0, 0, 0, 102.
    EXPECT_EQ(std::vector<uint8_t>(component.end() - 4, component.end()),
              (std::vector<uint8_t>{0, 0, 0, 102}));
    // The localized list has no entry for "s.scn", so the English entry is left out of the merge.
    // What remains is the name, rewritten in the block form.
    EXPECT_EQ(KRReadWholeFile(tmp / "newL\\sub\\infos.txt"), " {\r\nname \"L\"\r\n}\r\n");

    // The old English folder serves as the English side here, because it holds a list with an
    // entry. The extension "de" picks "infosde.txt" in the old localized folder and names the
    // output in "trns".
    fEdit = [&](TKFBaseWindow* dialog) {
        Type(dialog, FourCC("NewE"), Typed("oldE"));
        Type(dialog, FourCC("OldL"), Typed("oldL"));
        Type(dialog, FourCC("NewL"), Typed("trns"));
        Type(dialog, FourCC("lext"), "de");
    };
    dialogs.confirm = true;
    QMRunLocalizerCommand(10006);
    // Eight bytes are the three of the signature and the five of "{name": the wizard form.
    EXPECT_EQ(KRReadWholeFile(tmp / "trns\\infosde.txt").substr(0, 8), sig + "{name");
    // The one file of the list is in both lists, so the report has its heading and nothing under
    // it.
    EXPECT_EQ(KRReadWholeFile(tmp / "trns\\report.txt"),
              sig + "*********** Processing \"infos.txt\" ***********\r\n\r\n");
    EXPECT_TRUE(AlertTexts(alerts).empty());
}

TEST_F(LocalizerCommands, TheProgramsToolsEndTheirCommandsWithTheirErrorsAtTheErrorAlert)
{
    QMSetLocalizerTools(nullptr);
    struct Case {
        const char* what;
        int32_t command;
        const char* file;
        std::string bytes;
        KRErr expected;
    };
    std::vector<uint8_t> component(KRCOMPRecordBytes, 0);
    // The record is cut to its first 100 bytes, which the upgrade must refuse as malformed.
    const std::vector<uint8_t> cut(component.begin(), component.begin() + 100);
    // Empty bytes mark the component case, whose file is built from the cut record instead. The
    // unclosed string in the scene runs to the end of the text, hence the end-of-file code.
    const Case cases[] = {
        {"an info file without its brace", 10003, "infos.txt", "name \"N\" }", KRErrBadFormat},
        {"a scene with an unclosed string", 10003, "s.scn", "3DC {\r\nvers \"1\r\n}\r\n",
         KRErrEndOfFile},
        {"a malformed component record", 10000, "c.rsr", std::string(), KRErrBadFormat},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has a folder of its own, "case0", "case1" and so on, so that no faulty file is
        // left over for the next one.
        const std::string folder = tmp / ("case" + std::to_string(n++)) + "\\";
        ASSERT_TRUE(KRMakeTree(folder, {{"", nullptr}}));
        if (c.command == 10003) {
            // A valid list and a valid scene come first; the faulty bytes then replace one of
            // them. The error can therefore come from that one file alone.
            ASSERT_TRUE(
                KRWriteWholeFile(folder + "infos.txt", "{ file { fNam \"s.scn\" demo 1 } }"));
            ASSERT_TRUE(KRWriteWholeFile(folder + "s.scn", "3DC {\r\n}\r\n"));
        } else {
            PutComponentFile(folder + c.file, cut);
        }
        if (!c.bytes.empty()) {
            ASSERT_TRUE(KRWriteWholeFile(folder + c.file, c.bytes));
        }
        const auto before = qmlocalizer::TreeAt(folder);
        // The error the tool raises, as the application shows it.
        std::string expected;
        // The tool is first called directly, to get the exception itself: its code is checked and
        // its alert text becomes the expected one. The command then meets the same folder again,
        // which works because the failed run must change nothing.
        try {
            if (c.command == 10003)
                QMGetLocalizerTools().demoConverter(TKRDynamicString(folder.c_str()));
            else
                QMGetLocalizerTools().componentUpgrade(TKRDynamicString(folder.c_str()));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), c.expected) << c.what;
            KFRecordingAlertPresenter direct;
            // Reported inside the handler, while the exception with its source and line is still
            // there.
            app->ReportException(&e);
            ASSERT_EQ(direct.alerts.size(), 1u);
            expected = direct.alerts[0].message;
        }
        KRScriptedFileDialog script;
        script.ChooseFolder(folder);
        alerts.alerts.clear();
        TKRPlatformEvent command;
        command.kind = 5;
        command.command = c.command;
        KFApplicationEventCallback(&command, app.Get());
        EXPECT_EQ(AlertTexts(alerts), std::vector<std::string>{expected}) << c.what;
        // The state was taken before the direct call, so this covers both runs: neither may leave
        // a half-done result behind.
        EXPECT_EQ(qmlocalizer::TreeAt(folder), before) << c.what << ": nothing written";
    }
}

} // namespace qmlocalizercommandstest
