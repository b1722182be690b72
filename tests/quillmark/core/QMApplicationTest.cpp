// The editor's application object: its titles, file types and own resource file, its
// preferences entries after the framework's, the tool commands, the window layout, the
// component server's scan mode, the factory, and a quit that a document refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRGlobals.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRUIImage.h"
#include "KRstrstream.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "componentserver/ComponentStartup.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFComponentStartup.h"
#include "core/KFDocument.h"
#include "core/QMApplication.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "kflayout/KFBinaryLayout.h"
#include "parts/KFPartRegistry.h"
#include "support/KFTestApplication.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogoidPart.h"

namespace qmapplicationtest {

using records::Code;

// Each test gets a fresh application from the editor's factory, installed as root responder and
// current owner. TearDown undoes this in reverse and then checks that no application is left, so a
// test that keeps an extra reference to it fails there. Tests that need resources build them with
// OpenResources or open the program's built data themselves.
class EditorApplication : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        QMCreateApplication(&app);
        ASSERT_NE(app, nullptr);
        KFSetRootResponder(app);
        KFSetCurrentOwner(app);
    }
    void TearDown() override
    {
        // The responder and owner pointers are cleared before the application closes, so none of
        // them is left pointing at an object that is gone.
        KFSetRootResponder(nullptr);
        KFSetFirstResponder(nullptr);
        KFSetCurrentOwner(nullptr);
        app->Close();
        // The fixture's reference goes here; the check below on KFGetApplication holds only if it
        // was the last one.
        app = nullptr;
        QMDeleteEditorCreators();
        EXPECT_EQ(KFGetApplication(), nullptr);
        KRStartResourceFiles();
    }
    // Writes the builder's image to a file in the temporary folder and makes it the application's
    // resource file. What the test put in the builder is therefore the data the application looks
    // its resources up in.
    void OpenResources(ResourceFileBuilder& builder)
    {
        TKRResourceFile* file = KROpenResourceImage(tmp / "app.rsrc", builder.Build());
        ASSERT_NE(file, nullptr);
        app->SetResourceFiles(file);
    }
    QMApplication* Editor() { return static_cast<QMApplication*>(app.Get()); }

    // Declared before the application so that it is destroyed after it: members go in reverse
    // order, and the resource files opened by the tests lie in this folder.
    KRTempFolder tmp;
    TKRCountedPtr<TKFApplication> app;
};

std::string Title(TKFApplication* app, int32_t kind)
{
    // The text starts out filled, so a kind that has no title must clear it and cannot pass by
    // leaving it alone.
    TKRDynamicString text("stale");
    app->GetApplicationString(kind, text);
    return KFText(text);
}

// A document that keeps itself open when the quit asks.
class KeptDocument : public TKFDocument {
public:
    bool CanCloseWindows() override { return false; }
};

// An editor window's own menus join the bar only through a rebuild when it comes to the
// front, and go with the next document window coming forward: the editor's application
// asks for that rebuild (the framework's own default is not to; what the option makes a
// windoid do is the framework's and tested with it).
TEST_F(EditorApplication, ADocumentWindowComingForwardRebuildsTheMenus)
{
    EXPECT_TRUE(app->RebuildsMenusOnDocumentActivation());
}

TEST_F(EditorApplication, TitlesComeFromTheEditorsStringListByKind)
{
    ResourceFileBuilder b;
    b.Add(Code("STR#"), 128,
          KRStringListBytes({"Quillmark", "Quillmark Preferences", "Third", "Fourth"}));
    b.Add(Code("STR#"), 10014, KRStringListBytes({"Framework title"}));
    OpenResources(b);
    // Indexed by kind. Kind 0 comes from the framework's list 10014, the others from the editor's
    // list 128: kinds 1 and 3 both give its first string, 2 the second, 4 the third and 6 the
    // fourth. Kinds 5 and 7 have no title and give an empty text.
    const std::vector<std::string> expected = {
        "Framework title", "Quillmark", "Quillmark Preferences", "Quillmark", "Third", "",
        "Fourth",          ""};
    for (int32_t kind = 0; kind < 8; ++kind)
        EXPECT_EQ(Title(app, kind), expected[static_cast<size_t>(kind)]) << "kind " << kind;
}

TEST_F(EditorApplication, FileTypesAreTheEditorsAndANullListIsRefused)
{
    TFileTypeResourceRecord record;
    TKRFileTypeRecord rsrc(Code("Rsrc"), 0);
    rsrc.name.SetCString("Resource File");
    record.list.Add(rsrc);
    TKRFileTypeRecord framework(Code("Frmw"), 0);
    TFileTypeResourceRecord other;
    other.list.Add(framework);
    TKRResourceStream a(nullptr), c(nullptr);
    KRWriteFileTypeRecord(a, record);
    KRWriteFileTypeRecord(c, other);
    ResourceFileBuilder b;
    // The editor's types are under 11000 and the framework's under 1000. Both are present, so a
    // count of one with 'Rsrc' in it shows that the editor's list replaces the framework's and is
    // not added to it.
    b.Add(Code("FTYP"), 11000, records::Bytes(a.GetStart(), a.GetStart() + a.GetOffset()));
    b.Add(Code("FTYP"), 1000, records::Bytes(c.GetStart(), c.GetStart() + c.GetOffset()));
    OpenResources(b);
    TKRFileTypeList list;
    app->LoadFileTypes(KFOpenDocumentCommand, &list);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0].firstCode, Code("Rsrc"));
    try {
        // The exception's code, source name and line number are all compared, so a change to any
        // of the three values it carries breaks this test.
        app->LoadFileTypes(KFOpenDocumentCommand, nullptr);
        ADD_FAILURE() << "a null list was taken";
    } catch (const TKRException& e) {
        EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010005u);
        EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/QMApplication");
        EXPECT_EQ(e.GetLine(), 314);
    }
}

TEST_F(EditorApplication, TheOwnResourceFileLiesBesideTheProgram)
{
    app->GetCompanionDataFile(nullptr); // nothing to fill, nothing raised
    TKRCountedPtr<IKRFile> file;
    app->GetCompanionDataFile(&file);
    ASSERT_NE(file, nullptr);
    TKRDynamicString path, folder;
    file->GetPathName(path);
    app->GetApplicationFolderPath(folder);
    // The file name is appended to the folder with nothing between them, so the folder's path has
    // to end in its separator.
    EXPECT_EQ(KFText(path), KFText(folder) + "Quillmark.dat");
}

TEST_F(EditorApplication, ThePreferencesFollowTheFrameworksAndReadBackWhole)
{
    QMPreferences* preferences = QMGetPreferences();
    ASSERT_NE(preferences, nullptr);
    // These are the defaults of a new application; the golden text below holds the same three
    // values as 2, 1 and 65537.
    EXPECT_EQ(preferences->startOption, 2u);
    EXPECT_EQ(preferences->closeBehaviour, 1u);
    EXPECT_EQ(preferences->monitorMask, 0x00010001);

    TKRstrstream defaults(KRTranscoderUTF8);
    app->WriteTokens(defaults);
    const std::string written(reinterpret_cast<const char*>(defaults.GetStart()),
                              static_cast<size_t>(defaults.GetOffset()));
    // Numbers are written in decimal: the mask 0x00010001 is 65536 + 1, hence 65537. Empty paths
    // are written as a pair of quotes and not left out, so the block has ten entries whatever
    // their values.
    const std::string golden = "QlPf 2\r\nQlPe 1\r\nMont 65537\r\nAppP 0\r\nAppF 0\r\n"
                               "OldE \"\"\r\nNewE \"\"\r\nOldL \"\"\r\nNewL \"\"\r\nTrns \"\"\r\n";
    ASSERT_GT(written.size(), golden.size());
    // Only the tail is compared, because the framework's own entries stand in front and their
    // number and values are not this test's concern.
    EXPECT_EQ(written.substr(written.size() - golden.size()), golden)
        << "the editor's ten entries end the block";
    EXPECT_NE(written.find("LsOD"), std::string::npos) << "the framework's entries come first";

    preferences->startOption = 7;
    preferences->closeBehaviour = 0;
    preferences->monitorMask = 0x00020003;
    preferences->drawerAutoApply = 1;
    preferences->fontPaletteAutoApply = 0;
    // Quotes inside a quoted string, and backslashes, have to be escaped on writing and restored
    // on reading; this path has both.
    preferences->oldEnglishPath = TKRDynamicString("C:\\old \"en\"");
    preferences->newEnglishPath = TKRDynamicString("C:\\new\\en");
    preferences->oldLocalizedPath = TKRDynamicString("C:\\old\\fr");
    preferences->newLocalizedPath = TKRDynamicString("C:\\new\\fr");
    // The two bytes C3 A9 are one accented letter in UTF-8, which both streams are told to use, so
    // the path also checks text beyond ASCII.
    preferences->translationPath = TKRDynamicString("C:\\caf\xC3\xA9");
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(*app, out, Code("Appl"));

    // Starts again from new preferences, so the values checked below can only have come from the
    // stream. The pointer taken earlier is not used after this; the test asks for the preferences
    // again.
    QMMakePreferences();
    // Sets a mask other than the saved 0x00020003, so the later check shows that reading the block
    // applied it.
    KRSetMonitorMask(0x1FFFF);
    TKRstrstreamFromBuffer in(const_cast<uint8_t*>(out.GetStart()), out.GetOffset(),
                              KRTranscoderUTF8, 1);
    char key[KRTokenBufferSize];
    // The block was written under the key 'Appl'. The key has to be taken off the stream first,
    // because ReadBlock starts at what follows it.
    ASSERT_EQ(KRReadRawToken(in, key, false), KRNoErr);
    app->ReadBlock(in);
    const QMPreferences* read = QMGetPreferences();
    EXPECT_EQ(read->startOption, 7u);
    EXPECT_EQ(read->closeBehaviour, 0u);
    EXPECT_EQ(read->monitorMask, 0x00020003);
    EXPECT_EQ(read->drawerAutoApply, 1);
    EXPECT_EQ(read->fontPaletteAutoApply, 0);
    EXPECT_EQ(KFText(read->oldEnglishPath), "C:\\old \"en\"");
    EXPECT_EQ(KFText(read->newEnglishPath), "C:\\new\\en");
    EXPECT_EQ(KFText(read->oldLocalizedPath), "C:\\old\\fr");
    EXPECT_EQ(KFText(read->newLocalizedPath), "C:\\new\\fr");
    EXPECT_EQ(KFText(read->translationPath), "C:\\caf\xC3\xA9");
    EXPECT_EQ(KRGetMonitorMask(), 0x00020003u) << "the monitor mask applies as it is read";
    // The mask belongs to the process and not to the application, so it is set again to keep the
    // value just read from reaching later tests.
    KRSetMonitorMask(0x1FFFF);
}

TEST_F(EditorApplication, TheToolCommandsAreTheEditorsAndTheNextGoesToTheFramework)
{
    // The choosers cancel at once; the two path dialogs are not in this test's data.
    for (int32_t command = 10000; command <= 10007; ++command) {
        // These two commands load a dialog from the resources. Without it the load raises an
        // exception, which shows that the command reached the editor's own handler and was not
        // passed on.
        if (command == 10001 || command == 10006) {
            try {
                app->DoCommand(command);
                ADD_FAILURE() << command << " ran without its dialog";
            } catch (const TKRException& e) {
                EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010005u) << command;
                EXPECT_STREQ(e.GetSourceFile(), "comsupport/sharedimplementation/ShKRFUtilities");
                EXPECT_EQ(e.GetLine(), 390) << command;
            }
            continue;
        }
        EXPECT_TRUE(app->DoCommand(command)) << command;
    }
    // The qualified call goes straight to the framework's version and skips the editor's override,
    // so equal answers show that the first command past the range is passed on. The next line
    // fixes that answer as false.
    EXPECT_EQ(app->DoCommand(10008), app->TKFApplication::DoCommand(10008));
    EXPECT_FALSE(app->DoCommand(10008));
}

TEST_F(EditorApplication, TheDesktopLayoutBelowTheMenuBar)
{
    TKRCountedPtr<TKFLayoutElement> desk;
    app->HookSlot147(desk, nullptr);
    auto* layout = dynamic_cast<TKFBinaryLayout*>(desk.Get());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetLayoutID(), Code("Desk"));
    EXPECT_EQ(layout->GetOrientation(), 2);
    ASSERT_NE(layout->GetMainChild(), nullptr);
    EXPECT_EQ(layout->GetMainChild()->GetLayoutID(), Code("Prop"));
    // The slave side of 'Desk' is itself a split, with the other orientation: 'Prop' is parted
    // from the rest first, then the rest is divided into 'PalT' and 'DocL'.
    auto* rest = dynamic_cast<TKFBinaryLayout*>(layout->GetSlaveChild());
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetOrientation(), 0);
    ASSERT_NE(rest->GetMainChild(), nullptr);
    ASSERT_NE(rest->GetSlaveChild(), nullptr);
    EXPECT_EQ(rest->GetMainChild()->GetLayoutID(), Code("PalT"));
    EXPECT_EQ(rest->GetSlaveChild()->GetLayoutID(), Code("DocL"));

    // Under the framework's root: 'Appl' with the menu bar's leaf, then 'Desk'.
    TKRCountedPtr<TKFLayoutElement> root;
    app->BuildDesktopLayout(root);
    auto* appl = dynamic_cast<TKFBinaryLayout*>(root.Get());
    ASSERT_NE(appl, nullptr);
    ASSERT_NE(appl->GetSlaveChild(), nullptr);
    EXPECT_EQ(appl->GetSlaveChild()->GetLayoutID(), Code("Desk"));
}

TEST_F(EditorApplication, TheServerGetsTheEditorsScanMode)
{
    // Zeroed first so that the 3 found afterwards must have been set while the server was created.
    g_ComponentServerScanMode = 0;
    KRInstallComponentStartup();
    KRCreateComponentCriticalSection();
    app->CreateComponentServer();
    EXPECT_NE(KRGetComponentServer(), nullptr);
    EXPECT_EQ(g_ComponentServerScanMode, 3);
    // Taken down in the reverse of the order above: the server, then its critical section, then
    // the startup hook. The mode is a global and goes back to zero for the next test.
    KRDeleteComponentServer();
    KRDeleteComponentCriticalSection();
    KFSetComponentStartup(nullptr);
    g_ComponentServerScanMode = 0;
}

TEST_F(EditorApplication, TheFactoryReplacesWhatItHeldAndSetsTheFirstTints)
{
    QMCreateApplication(nullptr); // nothing to fill
    // The fixture's own call to the factory has already set these tints. Painting them black keeps
    // the old values from passing for the new ones.
    for (uint32_t i = 0; i < 4; ++i)
        KRSetUIImageColor(i, &g_KRBlackColor);
    // Starts out holding the fixture's application, so the factory has to let go of that reference
    // before it stores the new one. The fixture's own reference keeps the first application alive.
    TKRCountedPtr<TKFApplication> second(app);
    QMCreateApplication(&second);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.Get(), app.Get()) << "a new application in place of the one held";
    // Tint i takes the scheme's role 3 + 5 * i: tint 0 is role 3 and tint 3 is role 18.
    const int32_t roles[] = {3, 8, 13, 18};
    for (uint32_t i = 0; i < 4; ++i) {
        const TKRColorRGB16* tint = KRGetUIImageColor(i);
        ASSERT_NE(tint, nullptr);
        EXPECT_TRUE(*tint == g_KRColorScheme.GetRoleColor(roles[i])) << i;
    }
    // The newest application is the process's: let it go and take the fixture's back.
    KFSetApplication(app);
    second->Close();
    second = nullptr;
    // Set once more because the end of an application can clear the process's pointer, as
    // TearDown's own check relies on.
    KFSetApplication(app);
}

TEST_F(EditorApplication, ARefusedQuitKeepsTheCreators)
{
    TKRCountedPtr<KeptDocument> kept;
    TKRCountedPtrOut<KeptDocument>(&kept).AdoptNew(new KeptDocument);
    // CloseAll asks only documents it knows about, so the document has to be registered before its
    // refusal can count.
    ASSERT_TRUE(kept->RegisterDocument());
    // A refusal has to come before anything is torn down: all 22 creators are still there, and the
    // editor can carry on working.
    EXPECT_FALSE(app->CloseAll());
    EXPECT_EQ(QMCountEditorCreators(), 22u);
    // With the refusing document unregistered and released, the same call succeeds and deletes the
    // creators. TearDown then deletes them again with none left.
    kept->UnregisterDocument();
    kept = nullptr;
    EXPECT_TRUE(app->CloseAll());
    EXPECT_EQ(QMCountEditorCreators(), 0u);
}

TEST_F(EditorApplication, TheAboutBoxShowsTheCredits)
{
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    // This test checks the program's own data, so it opens the built resource file in place of an
    // image made by the builder.
    path->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile* data = new TKRResourceFile(path, false, false);
    ASSERT_EQ(data->GetOpenError(), KRNoErr);
    app->SetResourceFiles(data);
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(Code("Dlog"), 10501, &part, false);
    auto* about = dynamic_cast<TKFBaseWindow*>(part.Get());
    ASSERT_NE(about, nullptr);
    // Works on the loaded window before it is inspected. The version is compared with what the
    // application reports, so a new version number needs no change here.
    app->ShowVersion(about);
    auto* credits = dynamic_cast<TKFStaticTextPart*>(about->FindPartByIDPtr(Code("Cred"), nullptr));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(KFText(credits->GetTitle()),
              "Quillmark, a resource editor.\rOpens resource files, lists their resources and "
              "edits them.");
    auto* version = dynamic_cast<TKFStaticTextPart*>(about->FindPartByIDPtr(Code("VerT"), nullptr));
    ASSERT_NE(version, nullptr);
    TKRDynamicString expected;
    app->GetVersionString(expected);
    EXPECT_EQ(KFText(version->GetTitle()), KFText(expected));
    auto* label = dynamic_cast<TKFStaticTextPart*>(about->FindPartByIDPtr(Code("VerL"), nullptr));
    ASSERT_NE(label, nullptr) << "the version has a label";
    EXPECT_EQ(KFText(label->GetTitle()), "Version");
    // One OK button and nothing to cancel.
    auto* dialog = dynamic_cast<TKFDialogoidPart*>(about);
    ASSERT_NE(dialog, nullptr);
    // An ID of zero means that the dialog has no such button. The two lookups that follow check
    // the parts themselves as well: the OK button's ID leads to a part, and no part has the usual
    // cancel ID 'CaBt'.
    EXPECT_NE(dialog->GetOKID(), 0);
    EXPECT_EQ(dialog->GetCancelID(), 0);
    EXPECT_NE(about->FindPartByIDPtr(dialog->GetOKID(), nullptr), nullptr);
    EXPECT_EQ(about->FindPartByIDPtr(Code("CaBt"), nullptr), nullptr);
    part->AsPart()->Close();
}

} // namespace qmapplicationtest
