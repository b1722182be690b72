// A single chooser whose preset button is clicked while the host answers with the
// browser's preset service: the preset dialog runs modally over the family's folder list
// on the test's folders, and the preset file the person picks there (written by the
// browser's own preset code) becomes the chooser's component.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrowserDialogTestSupport.h"
#include "BrowserFileKind.h"
#include "BrowserFileTestSupport.h"
#include "KRException.h"
#include "KRFileTypeList.h"
#include "browser/BrowserDialogFamily.h"
#include "browser/BrowserPresetServices.h"
#include "browser/BrowserPresets.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ChooserTestSupport.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentStreamers.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/SingleComponentChooser.h"
#include "controls/KFTextButtonPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedPump.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KRRecordingContext.h"

namespace {

using namespace browsertest;

// The kind a chooser asks the preset service for.
constexpr uint32_t kComponentKind = KFCode("comp");
// Registered beside the chooser's own family, so that one preset on disk holds a component the
// chooser under test has no place for.
constexpr uint32_t kOtherFamily = FourCC("othf");
constexpr uint32_t kOtherClass = FourCC("othc");
constexpr uint32_t kValueKey = FourCC("aaaa");

// The browser side of the component kind: preset files, ending in ".prs".
void MakePresetFileKind(TKRCountedPtr<TComponent>& out)
{
    // Passed to RegisterFamily in SetUp as the creator for the browser's family. Type and
    // extension must agree with the FTYP entry added in AddClasses.
    MakeFileKindComponent(out, "Component presets", KFCode("PRST"), "prs");
}

// A preset panel of text buttons, as the program's panels hold them.
std::vector<uint8_t> ButtonPanel()
{
    struct Button {
        uint32_t id;
        const char* title;
    };
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetPersistent(true);
    node->SetBounds(TKRRect(0, 0, 146, 16), false, false);
    // Each button is 46 wide and the next one starts 48 further on: the left edges are 2, 50 and
    // 98, and the last button ends at 144, inside the panel's 146.
    int32_t left = 2;
    for (const Button& b : {Button{FourCC("open"), "Open"}, Button{FourCC("prst"), "Presets"},
                            Button{FourCC("save"), "Save"}}) {
        TKRCountedPtr<TKFTextButtonPart> button;
        TKFTextButtonPart::Create(button);
        button->SetPersistent(true);
        button->SetPartID(static_cast<int32_t>(b.id));
        button->SetTitle(TKRDynamicString(b.title));
        button->SetBounds(TKRRect(left, 1, left + 46, 15), false, false);
        node->AddChild(button.Get());
        left += 48;
    }
    // The record is taken while the parts are still open, and its bytes are copied out, so the
    // result does not depend on the closed tree.
    const std::string record = KFWrittenRecord(node.Get());
    node->Close();
    return std::vector<uint8_t>(record.begin(), record.end());
}

// SetUp puts the browser's real preset service behind the host, writes two preset files and hangs
// the chooser in a window. ClickPresets then drives one click through the application's loop, with
// the dialog's loop nested in it, and TearDown undoes the state that lives outside the fixture.
class ChooserThroughBrowserPresets : public ChooserTest {
protected:
    void SetUp() override
    {
        // The host made in the base's set-up registers the service installed now.
        fServicesBefore = ShSetPresetServices(KFBrowserPresetServices());
        // Remembered folders belong to the dialog class and not to one dialog, so they are cleared
        // before and after each test; otherwise a dialog could start from what an earlier test
        // left.
        TBrowserDialog::ForgetRememberedFolders();
        ChooserTest::SetUp();
        // The host itself is asked, which proves that the installation above came early enough for
        // it to hand out the browser's service.
        TKRCountedPtr<IShPresetServices> answered;
        ASSERT_EQ(gShUtilities->QueryInterface(IID_IShPresetServices, &answered), KRNoErr);
        ASSERT_EQ(answered.Get(), KFBrowserPresetServices());
        // A pressed button flashes for some ticks: the clock must move meanwhile.
        pump.input.tickStep = 1;

        TComponentServer* server = KRGetComponentServer();
        // Components of both families are saved as presets further down, so both get a streamer
        // factory first.
        KRAddComponentStreamerFactory(kTestFamily, TComponentStreamer::Create);
        KRAddComponentStreamerFactory(kOtherFamily, TComponentStreamer::Create);
        server->RegisterFamily(TKRString63("Browser kinds"), nullptr,
                               KFBrowserDialogComponentFamily, MakePresetFileKind, 0, -1, 1, false);
        // The COMP record ties the kind the chooser asks for to the browser's family. The scan
        // reads it from an image held in fKinds, which stays alive until the base has torn down.
        KRTestCOMP record;
        record.familyId = KFBrowserDialogComponentFamily;
        record.classId = kComponentKind;
        record.name = "Component presets";
        record.classVersion = 1;
        ResourceFileBuilder builder;
        builder.Add(KFCode("COMP"), 128, KRCOMPBytes(record));
        fKinds = std::make_unique<KRScopedResourceImage>(tmp / "kinds.rsrc", builder.Build());
        server->ScanCOMPResources(nullptr, nullptr, fKinds->Get(), nullptr, 0, nullptr, nullptr);

        // The family's second text names Lists, so the dialog's folder list has one entry, Kept,
        // and both presets are written there.
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"Lists", nullptr}, {"Lists\\Kept", nullptr}}));
        // Red with the value 42 differs from the blue component the chooser starts with, so a
        // loaded preset shows in both class and value.
        TKRCountedPtr<TDataComponent> warm = Make(kRedClass);
        SetValue(warm->AsParameters(), 42);
        KFBrowserSavePreset(warm, TKRDynamicString(At("Warm.prs").c_str()));
        TKRCountedPtr<TComponent> alien;
        // This needs the family and class that AddClasses registers; the file it leads to is
        // listed like any other preset but belongs to the wrong family.
        server->CreateInstance(alien, kOtherFamily, kOtherClass);
        ASSERT_TRUE(alien);
        KFBrowserSavePreset(alien, TKRDynamicString(At("Alien.prs").c_str()));

        // A window on the screen holds the chooser's parent, so that a click's tracking
        // reaches the application.
        KFFakeWindowPart::Create(fWindow, TKRPoint(400, 400));
        // The client area is 400 by 400 like the window but starts at 100, 50 on the screen. Local
        // and screen points therefore differ, and mixing them up would miss the small button.
        fWindow->Adopted()->client = TKRRect(100, 50, 500, 450);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        fWindow->Adopted()->screen = fContext;
        fWindow->AddChild(parent.Get());
        // The chooser joins the tree under the window before Setup, so the preset panel has a way
        // up to the window when its button is pressed.
        TSingleComponentChooser::Create(chooser);
        parent->AddChild(chooser.Get());
        chooser->Setup(kTestFamily, false, false, nullptr, true);
        ASSERT_NE(chooser->GetPresetPanel(), nullptr);
        ASSERT_NE(chooser->ComponentAt(0), nullptr);
        ASSERT_EQ(chooser->ComponentAt(0)->GetClassID(), kBlueClass) << "the first class, sorted";
    }
    void TearDown() override
    {
        // Queued steps capture this fixture and its pointers. A test that stopped early may have
        // left some, so they go before anything they refer to.
        app->DropQueued();
        chooser = nullptr;
        TBrowserDialog::ForgetRememberedFolders();
        // The database is reached through a global function and is not the fixture's, so the
        // families, the groups and the current key are reset by hand.
        TBrowserDB* db = GetBrowserDB();
        db->GetFamilies().SetCount(0);
        db->GetGroups().SetCount(0);
        db->SetCurrentGroupKey(0);
        // The window is null when SetUp stopped at an earlier check. The parent comes from the
        // base fixture, so it is taken out before the window closes and is left for the base to
        // handle.
        if (fWindow) {
            parent->RemoveFromParent();
            fWindow->Close();
            fWindow = nullptr;
        }
        ChooserTest::TearDown();
        fKinds.reset();
        // Restored last, as the counterpart of the first step of SetUp: the base has finished with
        // the host by then.
        ShSetPresetServices(fServicesBefore);
    }
    // The family's second name is its folder list: here a folder of folders.
    std::string FamilySecondText() override { return tmp / "Lists"; }
    void AddPresetPanels() override
    {
        // Both panel numbers get the same buttons, so ClickPresets finds the preset button
        // whichever of the two the chooser shows.
        resources.Add(FourCC("Node"), KRPresetPanelPlain, ButtonPanel());
        resources.Add(FourCC("Node"), KRPresetPanelNamed, ButtonPanel());
    }
    void AddClasses() override
    {
        KRGetComponentServer()->RegisterFamily(TKRString63("Other family"), nullptr, kOtherFamily,
                                               TDataComponent::Create, KRNoClassCode, -1, 1, false);
        KRTestClass other;
        other.family = kOtherFamily;
        other.classId = kOtherClass;
        other.name = "Other";
        other.parameters = {{kValueKey, FourCC("in32"), 0}};
        AddClass(other);
        // The browser's strings, file types and its preset dialog.
        std::vector<std::string> strings(29, "");
        // The index counts from zero, so this is the twenty-second of the 29 entries.
        strings[21] = "The folder list holds no folders.";
        resources.Add(FourCC("STR#"), 7777, KRStringListBytes(strings));
        resources.Add(FourCC("STR#"), 10004, KRStringListBytes({"OK", "Cancel"}));
        resources.Add(FourCC("FTYP"), 7778, FileTypes({{"PRST", "prs"}}));
        // This tree only supplies the record and is closed at once. The dialog a click opens is
        // another object, which is why the tests reach it through RunningBrowserDialog.
        TKRCountedPtr<TBrowserDialog> tree = DialogTree(false);
        resources.Add(FourCC("Dlog"), KFBrowserPresetDialog,
                      KFResourceText(KFWrittenRecord(tree.Get())));
        tree->Close();
    }
    std::string At(const std::string& name) const { return tmp / ("Lists\\Kept\\" + name); }

    // Posts the function as an action, to be run by whichever event loop is turning at the time;
    // that is how a step gets inside a modal dialog.
    void Then(std::function<void()> f) { app->PostAction(new KFScriptedStep(std::move(f))); }
    // The person clicks the panel's preset button: pressed and let go inside it, the
    // tracking run by the application's loop; the steps given run in the dialog's loop.
    void ClickPresets(std::function<void()> inDialog)
    {
        TKFLeafPart* button = chooser->GetPresetPanel()->FindPartByIDPtr(FourCC("prst"), nullptr);
        ASSERT_NE(dynamic_cast<TKFTextButtonPart*>(button), nullptr);
        // The point 5, 5 lies inside the 46 by 14 button. The pump needs it in screen coordinates,
        // while the dispatch below takes the local one.
        TKRPoint inside(5, 5);
        button->LocalToScreenPoint(inside);
        // Two polls of the mouse: held at the first, let go at the second, both at the same place,
        // which makes a click and not a drag out of the button.
        pump.input.buttons = {true, false};
        pump.input.positions = {inside, inside};
        TKFFlagPair result;
        button->DispatchMouseDown(result, TKRPoint(5, 5), nullptr);
        ASSERT_TRUE(result.IsHandled());
        // Posted after the press and before the loop starts. The step relies on running in the
        // dialog's nested loop: in the outer one there would be no running dialog and its first
        // check would fail.
        Then([this, inDialog] {
            shown = RunningBrowserDialog();
            ASSERT_NE(shown, nullptr) << "the dialog runs with a part of it first responder";
            EXPECT_TRUE(shown->IsShown());
            inDialog();
        });
        app->RunEventLoop();
    }
    // In the dialog: the file of the name picked, as a click on its cell does.
    static void PickFile(TBrowserDialog* dialog, const char* name)
    {
        TPresetPart* preset = dialog->GetPresetPart();
        TBrowserFolder* folder = preset->GetCurrentFolderPtr();
        ASSERT_NE(folder, nullptr);
        TBrowserFile* found = nullptr;
        // The file is looked up by name, so the tests do not depend on the order in which the
        // folder lists its files.
        for (uint32_t i = 0; i < folder->GetFiles().GetCount(); ++i)
            if (Text(folder->GetFiles()[i]->GetFileName()) == name)
                found = folder->GetFiles()[i];
        ASSERT_NE(found, nullptr) << name << " is not listed";
        // The message carries the file as a pointer in its integer argument; the selection is then
        // read back to make sure the part took it.
        preset->HandleMessage(KFBrowserMsgSelectFile, nullptr, reinterpret_cast<intptr_t>(found));
        ASSERT_EQ(preset->GetSelectedFilePtr(), found);
    }
    // Zero stands for no component, so an empty chooser fails a comparison instead of crashing the
    // test.
    uint32_t HeldClass() const
    {
        return chooser->ComponentAt(0) ? chooser->ComponentAt(0)->GetClassID() : 0;
    }

    KFScriptedPump pump;
    TKRCountedPtr<TSingleComponentChooser> chooser;
    // Set by the step inside the dialog. After ClickPresets returns the dialog is closed, so tests
    // compare this with null and do not follow it.
    TBrowserDialog* shown = nullptr;

private:
    IShPresetServices* fServicesBefore = nullptr;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    std::unique_ptr<KRScopedResourceImage> fKinds;
};

TEST_F(ChooserThroughBrowserPresets, ThePickedPresetBecomesTheChoosersComponent)
{
    KFRecordingAlertPresenter alerts;
    ClickPresets([] {
        TBrowserDialog* dialog = RunningBrowserDialog();
        // The folder list's one folder, with the preset files of every family.
        TBrowserFolder* folder = dialog->GetPresetPart()->GetCurrentFolderPtr();
        ASSERT_NE(folder, nullptr);
        std::vector<std::string> names = FileNames(*folder);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Alien.prs", "Warm.prs"}));
        PickFile(dialog, "Warm.prs");
        PressReturn();
        EXPECT_TRUE(dialog->WasAccepted());
    });
    // A fatal check inside the step ends only that step, so the test has to ask again whether the
    // dialog ever ran.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(pump.loopsRun, 2) << "the click's loop and the dialog's";
    EXPECT_EQ(pump.deepestNesting, 2) << "the dialog's loop ran inside the click's";
    EXPECT_EQ(RunningBrowserDialog(), nullptr) << "the dialog was closed";
    EXPECT_TRUE(alerts.alerts.empty());
    ASSERT_EQ(chooser->CountComponents(), 1u);
    EXPECT_EQ(HeldClass(), kRedClass);
    EXPECT_EQ(Value(chooser->ComponentAt(0)), 42) << "the settings the file kept";
    EXPECT_EQ(chooser->GetCurrentClass()->GetClassID(), kRedClass);
    EXPECT_EQ(chooser->GetPopup()->GetSelectedAction(), static_cast<int32_t>(kRedClass));
    ASSERT_NE(chooser->GetContentUIPartPtr(), nullptr);
    // The content part is asked for its component and the pointers are compared, so a copy with
    // equal settings would not pass.
    TKRCountedPtr<IComponentParameters> edited;
    chooser->GetContentUIPartPtr()->GetComponent(&edited);
    EXPECT_EQ(edited.Get(), chooser->ComponentAt(0)) << "the interface shows the new component";
    // One code in all, although the class, the popup and the content interface changed together.
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5100}));
}

TEST_F(ChooserThroughBrowserPresets, ACancelledDialogKeepsTheComponent)
{
    KFRecordingAlertPresenter alerts;
    // The pointer shows that the component was not replaced, and the value 7 that its settings
    // were not overwritten with the 42 in Warm.prs.
    IComponentParameters* held = chooser->ComponentAt(0);
    SetValue(held, 7);
    parent->codes.clear();
    ClickPresets([] {
        TBrowserDialog* dialog = RunningBrowserDialog();
        // A file is picked first, so it is the cancel and not an empty selection that keeps the
        // preset from loading.
        PickFile(dialog, "Warm.prs");
        dialog->HandleCancel();
        EXPECT_FALSE(dialog->WasAccepted());
    });
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(pump.loopsRun, 2);
    EXPECT_EQ(RunningBrowserDialog(), nullptr);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(chooser->ComponentAt(0), held);
    EXPECT_EQ(HeldClass(), kBlueClass);
    EXPECT_EQ(Value(held), 7);
    EXPECT_TRUE(parent->Heard().empty());
}

TEST_F(ChooserThroughBrowserPresets, APresetOfAnotherFamilyLoadsNothingAndSaysSo)
{
    KFRecordingAlertPresenter alerts;
    IComponentParameters* held = chooser->ComponentAt(0);
    parent->codes.clear();
    ClickPresets([] {
        // The dialog lists and accepts this file, since its type and extension fit; the family is
        // wrong only for the chooser, so the refusal comes after the dialog has closed.
        PickFile(RunningBrowserDialog(), "Alien.prs");
        PressReturn();
    });
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(RunningBrowserDialog(), nullptr);
    EXPECT_EQ(chooser->ComponentAt(0), held);
    EXPECT_EQ(HeldClass(), kBlueClass);
    EXPECT_TRUE(parent->Heard().empty());
    // The chooser's failure reaches the person as the loop's error alert.
    ASSERT_EQ(alerts.alerts.size(), 1u);
    // Only the name of the failing code is looked for, which leaves the rest of the message free
    // to change.
    EXPECT_NE(alerts.alerts[0].message.find("ComponentChooser"), std::string::npos)
        << alerts.alerts[0].message;
}

} // namespace
