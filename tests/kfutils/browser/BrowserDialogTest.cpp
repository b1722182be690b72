// The preset dialog over a folder list on the test's folders and a 'Bfam' component of
// the component server whose files end in ".dlg".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrowserDialogTestSupport.h"
#include "BrowserFileKind.h"
#include "BrowserFileTestSupport.h"
#include "KRstrstream.h"
#include "browser/BrowserDialog.h"
#include "browser/BrowserDialogFamily.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/BrowserPresetServices.h"
#include "browser/PresetPart.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ComponentTestSupport.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFEditorBuild.h"
#include "lists/KFHierarchicalListPart.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedPump.h"
#include "support/KFScrollbarArtwork.h"

namespace {

using namespace browsertest;

// The scanned 'COMP' record and the calls to Prepare share this code. It comes back as the family
// id of the folders the dialog makes.
constexpr uint32_t kBrowserDialogDialogClass = KFCode("Tdlg");

// The browser side of the test's component: files ending in ".dlg".
void BrowserDialogMakeDialogComponent(TKRCountedPtr<TComponent>& out)
{
    MakeFileKindComponent(out, "Dialog files", KFCode("DLGF"), "dlg");
}

// The fixture sets up what a dialog needs before it can be prepared: a component family with a
// making function, a class record naming that family, and folders on disk. Tests then go through
// Dialog, Prepared and Finish in that order.
class BrowserDialogTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // Remembered folders belong to the dialog class and outlive each dialog. One left by an
        // earlier test would change the folder a dialog opens in and the count the tests compare.
        TBrowserDialog::ForgetRememberedFolders();
        fServer = KRCreateComponentServer();
        fServer->RegisterFamily(TKRString63("Browser kinds"), nullptr,
                                KFBrowserDialogComponentFamily, BrowserDialogMakeDialogComponent, 0,
                                -1, 1, false);
        // The record ties the dialog class to the family registered above by carrying the same
        // family id, so the class can be found once the server has scanned it.
        KRTestCOMP record;
        record.familyId = KFBrowserDialogComponentFamily;
        record.classId = kBrowserDialogDialogClass;
        record.name = "Dialog kind";
        record.classVersion = 1;
        ResourceFileBuilder builder;
        builder.Add(KFCode("COMP"), 128, KRCOMPBytes(record));
        // A member holds the image so that it outlasts SetUp. TearDown lets go of it only after
        // the component server is deleted.
        fClasses = std::make_unique<KRScopedResourceImage>(tmp / "classes.rsrc", builder.Build());
        fServer->ScanCOMPResources(nullptr, nullptr, fClasses->Get(), nullptr, 0, nullptr, nullptr);
        // "Lists" gives two folders, One at index 0 and Two at index 1, with differing file names,
        // so a path alone tells which folder was used. "Empty" has no folders below it and serves
        // the alert test.
        ASSERT_TRUE(KRMakeTree(Prog(), {{"Lists", nullptr},
                                        {"Lists\\One", nullptr},
                                        {"Lists\\One\\a.dlg", "a"},
                                        {"Lists\\One\\b.dlg", "b"},
                                        {"Lists\\Two", nullptr},
                                        {"Lists\\Two\\c.dlg", "c"},
                                        {"Empty", nullptr}}));
    }
    void TearDown() override
    {
        // Actions still queued are dropped first, before the server and the base fixture go away.
        app->DropQueued();
        TBrowserDialog::ForgetRememberedFolders();
        KRDeleteComponentServer();
        fClasses.reset();
        BrowserTest::TearDown();
    }
    // A dialog whose tree holds the preset part and its children, as read.
    TKRCountedPtr<TBrowserDialog> Dialog() { return DialogTree(true); }
    // Disconnect comes before Close, and the caller's pointer is cleared through the reference, so
    // a test holds no dialog afterwards. Interface pointers got from Prepared must not be used
    // past this call.
    void Finish(TKRCountedPtr<TBrowserDialog>& dialog)
    {
        dialog->Disconnect();
        dialog->Close();
        dialog = static_cast<TBrowserDialog*>(nullptr);
    }
    // The answer is a plain pointer into the dialog, good only while the caller holds the dialog.
    // The list path is given from the program's folder: "\\Lists" stands for Prog() + "Lists".
    IBrowserDialog* Prepared(TBrowserDialog* dialog, const char* list = "\\Lists")
    {
        IBrowserDialog* preset = dialog->GetBrowserDialogInterface();
        preset->Prepare(TKRDynamicString(list), kBrowserDialogDialogClass, -1);
        return preset;
    }
    // The list's row of the group's folder of the index chosen, as a click does.
    void ChooseFolder(TBrowserDialog* dialog, uint32_t index)
    {
        TPresetPart* preset = dialog->GetPresetPart();
        TBrowserFolder* folder = dialog->GetGroup()->GetFolders()[index];
        // The index counts the group's folders, not rows of the list, so RowOf translates it.
        preset->GetList()->SelectRow(preset->RowOf(folder));
        // The message is sent by hand with the list as its sender, so that the preset part takes
        // up the newly selected row.
        preset->HandleMessage(KFPartMessageValueChanged, preset->GetList(), 0);
    }

    KFScopedEditorBuild fEditor{true};
    // Not owned through this pointer: TearDown deletes the server with KRDeleteComponentServer.
    TComponentServer* fServer = nullptr;
    std::unique_ptr<KRScopedResourceImage> fClasses;
};

// No folder or file is chosen here, so the answer is the selection that preparing makes by itself.
// GetChosenFile answers 1 and no file until HandleOK, then 0 with the file.
TEST_F(BrowserDialogTest, AcceptedWithAFileAnswersItsPathAndName)
{
    TKRCountedPtr<TBrowserDialog> dialog = Dialog();
    IBrowserDialog* preset = Prepared(dialog);
    EXPECT_EQ(preset->GetDialog(), static_cast<IKFDialogPart*>(dialog.Get()));
    TPresetPart* part = dialog->GetPresetPart();
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsInDialog());
    ASSERT_EQ(dialog->GetGroup()->GetFolders().GetCount(), 2u);
    TBrowserFolder* one = dialog->GetGroup()->GetFolders()[0];
    EXPECT_EQ(one->GetFamily()->GetFamilyId(), kBrowserDialogDialogClass) << "the dialog's family";
    // With nothing remembered, preparing selects the first file of the first folder.
    ASSERT_NE(part->GetSelectedFilePtr(), nullptr);
    EXPECT_EQ(Text(part->GetSelectedFilePtr()->GetFileName()), "a.dlg");
    TKRCountedPtr<IKRFile> file;
    TKRDynamicString name("untouched");
    EXPECT_EQ(preset->GetChosenFile(file, &name), 1) << "not accepted yet";
    EXPECT_FALSE(file);
    dialog->HandleOK();
    EXPECT_EQ(preset->GetChosenFile(file, &name), 0);
    ASSERT_TRUE(file);
    TKRDynamicString path;
    file->GetPathName(path);
    EXPECT_EQ(Text(path), Prog() + "Lists\\One\\a.dlg");
    // The name handed out is the display name, which is compared with the selected file's own and
    // not with "a.dlg".
    EXPECT_EQ(Text(name), Text(part->GetSelectedFilePtr()->GetDisplayName()));
    Finish(dialog);
}

TEST_F(BrowserDialogTest, ASecondDialogOpensInTheFolderAcceptedLast)
{
    TKRCountedPtr<TBrowserDialog> first = Dialog();
    IBrowserDialog* preset = Prepared(first);
    // Index 1 is Two, which differs from the folder a dialog opens in by default, so the second
    // dialog can only open there from memory.
    ChooseFolder(first, 1);
    first->HandleOK();
    TKRCountedPtr<IKRFile> file;
    EXPECT_EQ(preset->GetChosenFile(file, nullptr), 0);
    Finish(first);
    // Counted after the first dialog is finished, which shows that the entry outlives it.
    EXPECT_EQ(TBrowserDialog::CountRememberedLists(), 1u);

    TKRCountedPtr<TBrowserDialog> second = Dialog();
    Prepared(second);
    TPresetPart* part = second->GetPresetPart();
    ASSERT_NE(part->GetCurrentFolderPtr(), nullptr);
    EXPECT_EQ(Text(part->GetCurrentFolderPtr()->GetPath()), Prog() + "Lists\\Two\\");
    ASSERT_NE(part->GetSelectedFilePtr(), nullptr);
    EXPECT_EQ(Text(part->GetSelectedFilePtr()->GetFileName()), "c.dlg");
    // Cancelled in the first folder: the memory stays at the second.
    ChooseFolder(second, 0);
    second->HandleCancel();
    // The same pointer took the first dialog's file above, so finding it empty shows that a
    // refused answer clears it.
    EXPECT_EQ(second->GetBrowserDialogInterface()->GetChosenFile(file, nullptr), 1);
    EXPECT_FALSE(file);
    Finish(second);
    TKRCountedPtr<TBrowserDialog> third = Dialog();
    Prepared(third);
    EXPECT_EQ(Text(third->GetPresetPart()->GetCurrentFolderPtr()->GetPath()),
              Prog() + "Lists\\Two\\");
    EXPECT_EQ(TBrowserDialog::CountRememberedLists(), 1u) << "one entry per list";
    Finish(third);
}

TEST_F(BrowserDialogTest, DisconnectGivesBackTheGroupKeyUnlessItWasNone)
{
    // With 'grpA' current beforehand, the later 'othr' is replaced by 'grpA' on finishing. With 0
    // beforehand there is nothing to give back, and 'othr' stays.
    for (uint32_t before : {KFCode("grpA"), 0u}) {
        GetBrowserDB()->SetCurrentGroupKey(before);
        TKRCountedPtr<TBrowserDialog> dialog = Dialog();
        Prepared(dialog);
        // Stands for a change of group while the dialog is open.
        GetBrowserDB()->SetCurrentGroupKey(KFCode("othr"));
        Finish(dialog);
        EXPECT_EQ(GetBrowserDB()->GetCurrentGroupKey(), before ? before : KFCode("othr"));
    }
}

TEST_F(BrowserDialogTest, AListWithoutFoldersAlertsAndAnswersNoFile)
{
    // The recorder must exist before the dialog is prepared, because the alert comes up during
    // Prepare.
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TBrowserDialog> dialog = Dialog();
    IBrowserDialog* preset = Prepared(dialog, "\\Empty");
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "The folder list holds no folders.");
    // Accepting is not enough for an answer of 0: a file must be selected too.
    dialog->HandleOK();
    TKRCountedPtr<IKRFile> file;
    EXPECT_EQ(preset->GetChosenFile(file, nullptr), 1) << "accepted without a file";
    EXPECT_FALSE(file);
    Finish(dialog);
}

TEST_F(BrowserDialogTest, ReturnInTheGridAcceptsAndTheFolderMessagesEndThere)
{
    TKRCountedPtr<TBrowserDialog> dialog = Dialog();
    Prepared(dialog);
    // These messages are answered with 1 at the dialog, and none of them accepts it, as the check
    // after the loop shows.
    for (uint32_t code :
         {KFBrowserMsgFileSelected, KFBrowserMsgFolderSelected, KFBrowserMsgLayoutDone})
        EXPECT_EQ(dialog->HandleMessage(code, nullptr, 0), 1) << code;
    EXPECT_FALSE(dialog->WasAccepted());
    TBrowserFolderGrid* grid = dialog->GetPresetPart()->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetMode(), KFBrowserGridInPresetDialog);
    TKRPlatformEvent key;
    // Character 13 is Return. The key goes to the grid alone, so acceptance must travel from the
    // grid up to the dialog without a direct call to HandleOK.
    key.character = 13;
    grid->HandleCommandKey(&key);
    EXPECT_TRUE(dialog->WasAccepted());
    Finish(dialog);
}

TEST_F(BrowserDialogTest, PreparingNeedsThePresetPart)
{
    TKRCountedPtr<TBrowserDialog> bare;
    TBrowserDialog::Create(bare);
    try {
        // The bare dialog has no content part, so Prepare raises. The failure below is reached
        // only if it does not.
        Prepared(bare);
        ADD_FAILURE() << "raised nothing";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "kfutils/browser/PresetPart");
    }
    Finish(bare);
}

// The preset dialog as the program's resource holds it, run modally by the host's preset
// service while scripted steps play the person.
class PresetServiceRun : public BrowserDialogTest {
protected:
    void SetUp() override
    {
        BrowserDialogTest::SetUp();
        // A pressed button flashes for some ticks: the clock must move meanwhile.
        pump.input.tickStep = 1;
    }
    void AddResources(ResourceFileBuilder& builder) override
    {
        BrowserDialogTest::AddResources(builder);
        // The tree is built without reading its sub-parts, since it is to be written as a resource
        // record. Its bytes are taken before it is closed.
        TKRCountedPtr<TBrowserDialog> tree = DialogTree(false);
        builder.Add(KFCode("Dlog"), KFBrowserPresetDialog,
                    KFResourceText(KFWrittenRecord(tree.Get())));
        tree->Close();
    }
    // Finds the dialog by walking up from the first responder, so it gives null when no part of a
    // dialog has the keys. It is meant for steps that run inside the modal loop.
    static TBrowserDialog* Running() { return RunningBrowserDialog(); }
    // Posts a step for the modal loop to run. It must be posted before Choose, which returns only
    // when the dialog has ended.
    void Then(std::function<void()> f) { app->PostAction(new KFScriptedStep(std::move(f))); }
    static void Return() { PressReturn(); }
    KRErr Choose(TKRCountedPtr<IKRFile>& file, uint32_t kind = kBrowserDialogDialogClass)
    {
        return KFBrowserPresetServices()->ChoosePreset(TKRDynamicString("\\Lists"), kind, -1,
                                                       &file);
    }
    // A null file gives an empty path, so a missing answer fails the comparison instead of
    // crashing the test.
    static std::string PathOf(IKRFile* file)
    {
        TKRDynamicString path;
        if (file)
            file->GetPathName(path);
        return Text(path);
    }

    // Its loopsRun count tells whether a dialog was run at all and how many times.
    KFScriptedPump pump;
};

// The service asked of the host's utilities must be the very object KFBrowserPresetServices
// answers, not another of the same kind.
TEST_F(PresetServiceRun, TheHostRegistersTheBrowsersService)
{
    ShCreateHostUtilities();
    TKRCountedPtr<IShPresetServices> service;
    ASSERT_EQ(gShUtilities->QueryInterface(IID_IShPresetServices, &service), KRNoErr);
    EXPECT_EQ(service.Get(), KFBrowserPresetServices());
    ShReleaseHostUtilities();
}

TEST_F(PresetServiceRun, ReturnInTheGridAcceptsTheSelectedFile)
{
    GetBrowserDB()->SetCurrentGroupKey(KFCode("grpA"));
    TBrowserDialog* seen = nullptr;
    Then([&] {
        seen = Running();
        ASSERT_NE(seen, nullptr) << "the dialog runs with a part of it first responder";
        EXPECT_TRUE(seen->IsShown());
        // The person clicks into the grid, which takes the keys, and presses Return.
        TBrowserFolderGrid* grid = seen->GetPresetPart()->GetGrid();
        ASSERT_NE(grid, nullptr);
        // Return goes to whichever part is first responder, so the grid has to take that place
        // before the key is pressed.
        grid->AsResponder()->BecomeFirstResponder();
        ASSERT_EQ(KFGetFirstResponderPtr(), grid->AsResponder());
        Return();
    });
    TKRCountedPtr<IKRFile> file;
    EXPECT_EQ(Choose(file), KRNoErr);
    // Shows that the step ran. The pointer is only compared with null here, as the dialog's run is
    // over.
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(PathOf(file), Prog() + "Lists\\One\\a.dlg");
    EXPECT_EQ(GetBrowserDB()->GetCurrentGroupKey(), KFCode("grpA"))
        << "the dialog was closed, giving the group key back";
    EXPECT_EQ(pump.loopsRun, 1);
}

TEST_F(PresetServiceRun, TheNextRunOpensInTheFolderAcceptedLastAndACancelAnswersNone)
{
    Then([&] {
        TBrowserDialog* dialog = Running();
        ASSERT_NE(dialog, nullptr);
        ChooseFolder(dialog, 1);
        Return();
    });
    TKRCountedPtr<IKRFile> file;
    ASSERT_EQ(Choose(file), KRNoErr);
    EXPECT_EQ(PathOf(file), Prog() + "Lists\\Two\\c.dlg");
    // Accepted at once: the remembered folder's first file.
    Then([&] { Return(); });
    // No folder is chosen in this run, so c.dlg can only come from the folder remembered by the
    // run before. Without the memory it would be a.dlg.
    ASSERT_EQ(Choose(file), KRNoErr);
    EXPECT_EQ(PathOf(file), Prog() + "Lists\\Two\\c.dlg");
    Then([&] {
        TBrowserDialog* dialog = Running();
        ASSERT_NE(dialog, nullptr);
        dialog->HandleCancel();
    });
    // A cancel is an error code of its own at the service, and the pointer filled by the runs
    // before comes back empty.
    EXPECT_EQ(Choose(file), KRErrNoFileChosen);
    EXPECT_FALSE(file);
    EXPECT_EQ(pump.loopsRun, 3);
}

// No scanned record carries the class 'none'. The call fails before a modal loop starts, which the
// count of 0 shows.
TEST_F(PresetServiceRun, AKindWithoutItsComponentRunsNoDialogAndSaysWhy)
{
    TKRCountedPtr<IKRFile> file;
    EXPECT_EQ(Choose(file, KFCode("none")), KRErrBadParameter);
    EXPECT_FALSE(file);
    EXPECT_EQ(pump.loopsRun, 0);
}

} // namespace
