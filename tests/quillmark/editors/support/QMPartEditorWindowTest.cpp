// The property drawer over a visual editor window, with test kinds that count their
// plug-ins: which panel it shows and when it makes a new one, the fallback kinds, what
// applying posts with auto-apply on and off, revert, the auto-apply preference, the
// answers it gives and what a record without its controls raises.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/QMClassRegistrations.h"
#include "core/QMPreferences.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/parteditors/QMWindowPEP.h"
#include "editors/support/QMPartEditorWindow.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "lists/KFScrollPart.h"
#include "lists/KFStackingPart.h"
#include "quillmark/editors/visual/QMVisualEditorTestSupport.h"
#include "support/KRResourceImageFile.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDesktopWindow.h"

namespace qmparteditorwindowtest {

using namespace qmtest;

// A kind of the class whose plug-in is the base panel, counting what it makes.
class CountingKind : public QMPartKind {
public:
    CountingKind(const char* className, const char* description) : fDescription(description)
    {
        SetNames(className, className);
    }
    void GetDescription(TKFLeafPart*, TKRString& text) override
    {
        text.SetText(fDescription, uint32_t(std::strlen(fDescription)));
    }
    void CreatePlugin(int32_t, TKRCountedPtr<QMPartEditorPlugin>* out) override
    {
        QMPartEditorPlugin::Create(*out);
        ++made;
    }
    int made = 0;

private:
    const char* fDescription;
};

// A window that records the commands and messages it is given.
class RecordingWindow : public InvalidationWindow {
public:
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == QMPartEditorMessageTextStyle)
            styles.push_back(data);
        return InvalidationWindow::HandleMessage(code, sender, data);
    }
    std::vector<int32_t> commands;
    std::vector<intptr_t> styles;
};

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

class PropertyDrawer : public VisualEditorFixture {
protected:
    void SetUp() override
    {
        VisualEditorFixture::SetUp();
        // Only the test's kinds: the editor's own are gone for the test.
        QMDeletePartKinds();
        kinds.Set().created = true;
        label = new CountingKind("TKFStaticTextPart", "a label");
        node = new CountingKind("TKFNodePart", "a node");
        leaf = new CountingKind("TKFLeafPart", "a leaf");
        drawer = QMOpenPropertyDrawer();
        ASSERT_NE(drawer, nullptr);
    }
    void TearDown() override
    {
        QMCloseVisualEditorPanels();
        Perform();
        VisualEditorFixture::TearDown();
    }
    std::string Title(uint32_t id)
    {
        auto* text =
            dynamic_cast<TKFStaticTextPart*>(drawer->FindPartByIDPtr(int32_t(id), nullptr));
        return text ? Text(text->GetTitle()) : "<none>";
    }
    TKFEditTextPart* PanelField(const char (&code)[5])
    {
        QMPartEditorPlugin* plugin = drawer->GetPlugin();
        return plugin ? dynamic_cast<TKFEditTextPart*>(
                            plugin->FindPartByIDPtr(int32_t(KFCode(code)), nullptr))
                      : nullptr;
    }
    // What the button does when it is pressed: part message 5 from it.
    void Press(uint32_t id)
    {
        TKFLeafPart* button = drawer->FindPartByIDPtr(int32_t(id), nullptr);
        ASSERT_NE(button, nullptr);
        button->BroadcastValueChanged();
    }
    void SetAutoApply(bool on)
    {
        auto* box = dynamic_cast<TKFCheckboxPart*>(
            drawer->FindPartByIDPtr(int32_t(QMPartEditorAutoApplyID), nullptr));
        ASSERT_NE(box, nullptr);
        const uint8_t value = on ? 1 : 0;
        box->SetValue(&value, KFValueTypeBool, true, true);
        box->BroadcastValueChanged();
        ASSERT_EQ(drawer->AutoApplies(), on);
    }
    int32_t Left(int32_t id)
    {
        TKRRect bounds;
        Part(id)->GetBoundsInParent(bounds);
        return bounds.left;
    }
    uint32_t Queued() const { return app->CountDeferredActions(); }
    // However tall the drawer, the box and the buttons stand between the panel's place
    // and the drawer's bottom, where the panel does not cover them.
    void ExpectControlsBelowThePanel()
    {
        TKRRect place, whole;
        drawer->FindPartByIDPtr(int32_t(QMPartEditorInterfaceID), nullptr)->GetBoundsInRoot(place);
        drawer->GetContent()->GetBoundsInRoot(whole);
        for (uint32_t id : {QMPartEditorAutoApplyID, QMPartEditorApplyID, QMPartEditorRevertID,
                            QMPartEditorFontsID}) {
            SCOPED_TRACE(id);
            TKFLeafPart* control = drawer->FindPartByIDPtr(int32_t(id), nullptr);
            ASSERT_NE(control, nullptr);
            TKRRect bounds;
            control->GetBoundsInRoot(bounds);
            EXPECT_GE(bounds.top, place.bottom);
            EXPECT_LE(bounds.bottom, whole.bottom);
            EXPECT_GT(bounds.top, whole.bottom - 90) << "near the bottom";
        }
    }

    CountingKind* label = nullptr;
    CountingKind* node = nullptr;
    CountingKind* leaf = nullptr;
    TQMPartEditorWindow* drawer = nullptr;
};

// Opened, the drawer docks beside the desktop's content as wide as its window, inside the
// content: a docked drawer of no width would be shown and never seen.
TEST_F(PropertyDrawer, ItDocksAsWideAsItsWindowInsideTheDesktopsContent)
{
    ASSERT_NE(KFGetDesktopWindow(), nullptr);
    EXPECT_TRUE(drawer->IsDocked());
    TKRRect bounds;
    drawer->GetBoundsInParent(bounds);
    TKRRect content;
    KFGetDesktopWindow()->GetContentBounds(content);
    EXPECT_EQ(bounds.right - bounds.left, 280);
    EXPECT_GT(bounds.bottom - bounds.top, (content.bottom - content.top) / 2);
    EXPECT_GE(bounds.left, content.left);
    EXPECT_LE(bounds.right, content.right);
    EXPECT_GE(bounds.top, content.top);
    EXPECT_LE(bounds.bottom, content.bottom);
    ExpectControlsBelowThePanel();
}

// In a desktop layout with the drawer's place at the right, as the program's, the drawer
// opens there to its open depth, wholly on the desktop, and stays open: opening it again
// leaves it so, and opening it after it was closed to its handle opens it again.
TEST_F(PropertyDrawer, InItsPlaceAtTheRightItOpensToItsOpenDepth)
{
    QMCloseVisualEditorPanels();
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    TKRCountedPtr<TKFLayoutElement> desk, place, rest;
    KFNewBinaryLayout(desk, nullptr);
    auto* split = static_cast<TKFBinaryLayout*>(desk.Get());
    split->SetOrientation(KFLayoutRight);
    KFNewLayoutLeaf(place, split, nullptr);
    place->SetLayoutID(QMPartEditorLayoutID);
    KFNewLayoutLeaf(rest, split, nullptr);
    rest->SetLayoutID(KFCode("DocL"));
    split->SetMainChild(place);
    split->SetSlaveChild(rest);
    desktop->SetLayout(desk);
    app->GetDisplayOptions().interfaceAnimation = 1;

    TKRRect area;
    desktop->GetLayoutArea(area);
    const auto expectOpen = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(drawer, g_QMPropertyDrawer.Get());
        EXPECT_TRUE(drawer->IsShown());
        EXPECT_TRUE(drawer->IsDocked());
        EXPECT_EQ(drawer->GetLayoutLeaf(), place.Get()) << "in its place";
        EXPECT_NE(drawer->GetDrawerState(), KFDrawerStateClosed);
        EXPECT_EQ(drawer->CurrentDepth(), drawer->GetOpenDepth());
        TKRRect bounds;
        drawer->GetBoundsInRoot(bounds);
        EXPECT_EQ(bounds, TKRRect(area.right - 280, area.top, area.right, area.bottom));
        ExpectControlsBelowThePanel();
    };
    drawer = QMOpenPropertyDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->GetOpenDepth(), 280) << "the record's open depth";
    expectOpen("opened");
    EXPECT_EQ(QMOpenPropertyDrawer(), drawer);
    expectOpen("opened again");
    drawer->SetDrawerState(KFDrawerStateClosed);
    ASSERT_LT(drawer->CurrentDepth(), 280);
    EXPECT_EQ(QMOpenPropertyDrawer(), drawer);
    expectOpen("opened after closing");

    QMCloseVisualEditorPanels();
    desktop->SetLayout(nullptr);
}

TEST_F(PropertyDrawer, TheSamePartOfTheSameWindowOnlyRefreshes)
{
    EXPECT_EQ(drawer, g_QMPropertyDrawer.Get());
    EXPECT_EQ(drawer->GetLayoutBinID(), QMPartEditorLayoutID);
    EXPECT_TRUE(drawer->IsShown());
    EXPECT_EQ(QMOpenPropertyDrawer(), drawer) << "one drawer for the program";

    drawer->ShowPart(Part(11), window.Get());
    QMPartEditorPlugin* first = drawer->GetPlugin();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->made, 1);
    EXPECT_EQ(first->GetParentLeafPtr(),
              drawer->FindPartByIDPtr(int32_t(QMPartEditorInterfaceID), nullptr));
    EXPECT_EQ(Title(QMPartEditorNameID), "TKFStaticTextPart");
    EXPECT_EQ(Title(QMPartEditorInfoID), "a label");
    ASSERT_NE(PanelField("PrID"), nullptr);
    EXPECT_EQ(PanelField("PrID")->GetValueAsInt32(), 11) << "the panel shows the part";

    // The part moved behind the panel's back: showing it again fills the same panel.
    Part(11)->SetPartID(21);
    drawer->ShowPart(Part(21), window.Get());
    EXPECT_EQ(drawer->GetPlugin(), first);
    EXPECT_EQ(label->made, 1);
    EXPECT_EQ(PanelField("PrID")->GetValueAsInt32(), 21);

    // Another window, even with the same part, gets a new panel; the old one is closed
    // once the event is over.
    TKRCountedPtr<InvalidationWindow> other;
    TKRCountedPtrOut<InvalidationWindow>(&other).AdoptNew(new InvalidationWindow);
    TKRCountedPtr<QMPartEditorPlugin> old(first);
    drawer->ShowPart(Part(21), other.Get());
    EXPECT_EQ(label->made, 2);
    EXPECT_NE(drawer->GetPlugin(), first);
    EXPECT_EQ(drawer->GetTargetWindow(), other.Get());
    EXPECT_EQ(old->GetParentLeafPtr(), nullptr);
    drawer->ForgetTarget(other.Get());
    Perform();
    other->Close();
}

TEST_F(PropertyDrawer, APanelTallerThanItsPlaceScrollsUpAndDownInIt)
{
    drawer->ShowPart(Part(11), window.Get());
    QMPartEditorPlugin* panel = drawer->GetPlugin();
    ASSERT_NE(panel, nullptr);
    auto* place = dynamic_cast<TKFScrollPart*>(
        drawer->FindPartByIDPtr(int32_t(QMPartEditorInterfaceID), nullptr));
    ASSERT_NE(place, nullptr) << "the panel's place scrolls";
    // A drawer too short for the panel: its place 100 pixels shorter than the panel.
    TKRRect shown;
    panel->GetBoundsInParent(shown);
    const int32_t height = shown.bottom - shown.top;
    ASSERT_GT(height, 100);
    TKRRect bounds;
    place->GetBoundsInParent(bounds);
    bounds.bottom = bounds.top + height - 100;
    place->SetBounds(bounds, true, true);
    const auto top = [&] {
        TKRPoint corner(0, 0);
        panel->LocalToRootPoint(corner);
        return corner.y;
    };
    const int32_t first = top();
    EXPECT_TRUE(place->ScrollBy(TKRPoint(0, 60), false, false));
    EXPECT_EQ(top(), first - 60);
    // Never beyond the panel's bottom, nor above its top.
    place->ScrollBy(TKRPoint(0, 10000), false, false);
    EXPECT_EQ(place->GetScrollOffset().y, 100);
    EXPECT_EQ(top(), first - 100);
    place->ScrollBy(TKRPoint(0, -10000), false, false);
    EXPECT_EQ(place->GetScrollOffset().y, 0);
    // The next panel starts at its top however far the last was scrolled.
    place->ScrollBy(TKRPoint(0, 80), false, false);
    TKRCountedPtr<InvalidationWindow> other;
    TKRCountedPtrOut<InvalidationWindow>(&other).AdoptNew(new InvalidationWindow);
    drawer->ShowPart(Part(11), other.Get());
    ASSERT_NE(drawer->GetPlugin(), panel);
    EXPECT_EQ(place->GetScrollOffset().y, 0);
    drawer->ForgetTarget(other.Get());
    Perform();
    other->Close();
}

TEST_F(PropertyDrawer, AClassWithoutAKindGetsTheNodeOrLeafPanel)
{
    TKRCountedPtr<TKFStackingPart> stack;
    TKFStackingPart::Create(stack);
    PlaceTestPart(stack.Get(), 30, TKRRect(160, 10, 200, 50), root);
    struct Case {
        int32_t id;
        const char* storedAs;
        const char* info;
    } const cases[] = {
        {12, "TKFTextButtonPart", "a leaf"}, // a button: no kind of its own
        {30, "TKFStackingPart", "a node"},
        {13, "TKFNodePart", "a node"},
    };
    for (const Case& c : cases) {
        drawer->ShowPart(Part(c.id), window.Get());
        EXPECT_NE(drawer->GetPlugin(), nullptr) << c.id;
        EXPECT_EQ(Title(QMPartEditorNameID), c.storedAs) << c.id;
        EXPECT_EQ(Title(QMPartEditorInfoID), c.info) << c.id;
    }
    EXPECT_EQ(leaf->made, 1);
    EXPECT_EQ(node->made, 2);
}

TEST_F(PropertyDrawer, ApplyingPostsOneActionToTheWindow)
{
    // Auto-apply on: filling the panel posts nothing, a changed field posts at once.
    SetAutoApply(true);
    const uint32_t before = Queued();
    drawer->ShowPart(Part(11), window.Get());
    EXPECT_EQ(Queued(), before) << "filling is not an edit";
    PanelField("PosX")->SetValueAsString(TKRDynamicString("33"), true);
    PanelField("PosX")->BroadcastValueChanged();
    EXPECT_GT(Queued(), before);
    Perform();
    EXPECT_EQ(Left(11), 33);
    EXPECT_NE(window->GetUndoAction(), nullptr);

    // Off: nothing until 'AppI'; 'RvrI' throws the panel's edits away.
    SetAutoApply(false);
    drawer->RefreshPanel();
    PanelField("PosX")->SetValueAsString(TKRDynamicString("44"), true);
    PanelField("PosX")->BroadcastValueChanged();
    EXPECT_EQ(Queued(), 0u);
    Press(QMPartEditorRevertID);
    EXPECT_EQ(PanelField("PosX")->GetValueAsInt32(), 33);
    EXPECT_EQ(Queued(), 0u);
    PanelField("PosX")->SetValueAsString(TKRDynamicString("55"), true);
    Press(QMPartEditorApplyID);
    EXPECT_EQ(Queued(), 1u);
    Perform();
    EXPECT_EQ(Left(11), 55);
}

TEST_F(PropertyDrawer, TheAutoApplyBoxIsThePreference)
{
    QMGetPreferences()->drawerAutoApply = 0;
    SetAutoApply(true);
    EXPECT_EQ(QMGetPreferences()->drawerAutoApply, 1);
    SetAutoApply(false);
    EXPECT_EQ(QMGetPreferences()->drawerAutoApply, 0);
    // A drawer made later starts from the preference.
    QMGetPreferences()->drawerAutoApply = 1;
    TKRCountedPtr<TQMPartEditorWindow> fresh;
    TQMPartEditorWindow::Create(fresh);
    EXPECT_TRUE(fresh->AutoApplies());
    fresh->Close();
}

TEST_F(PropertyDrawer, OnceTheWindowGoesTheDrawerIsEmptyAndServesNoWindow)
{
    drawer->ShowPart(Part(11), window.Get());
    TQMWindowPartEditorInterface* served = nullptr;
    drawer->HandleMessage(QMPartEditorMessageTarget, nullptr, reinterpret_cast<intptr_t>(&served));
    EXPECT_EQ(served, window.Get());
    // A plug-in asks through its responder chain, as the window plug-in does.
    ASSERT_NE(drawer->GetPlugin(), nullptr);
    TKRCountedPtr<TQMWindowPartEditorInterface> asked;
    QMAskForEditor(drawer->GetPlugin(), asked);
    EXPECT_EQ(asked.Get(), window.Get());

    drawer->ForgetTarget(nullptr);
    EXPECT_NE(drawer->GetPlugin(), nullptr) << "another window's closing changes nothing";
    drawer->ForgetTarget(window.Get());
    EXPECT_EQ(drawer->GetPlugin(), nullptr);
    EXPECT_EQ(drawer->GetShownPart(), nullptr);
    EXPECT_EQ(Title(QMPartEditorNameID), "");
    EXPECT_EQ(Title(QMPartEditorInfoID), "");
    served = window.Get();
    drawer->HandleMessage(QMPartEditorMessageTarget, nullptr, reinterpret_cast<intptr_t>(&served));
    EXPECT_EQ(served, nullptr);
    // Applying with nothing shown posts nothing.
    Press(QMPartEditorApplyID);
    Perform();
    EXPECT_EQ(window->GetUndoAction(), nullptr);
}

TEST_F(PropertyDrawer, ARecordWithoutAControlIsRefusedAtTheLine)
{
    struct Case {
        uint32_t id;
        int32_t line;
    } const cases[] = {
        {QMPartEditorInterfaceID, QMPartEditorWindowLineInterface},
        {QMPartEditorNameID, QMPartEditorWindowLineName},
        {QMPartEditorInfoID, QMPartEditorWindowLineInfo},
        {QMPartEditorAutoApplyID, QMPartEditorWindowLineAutoApply},
    };
    for (const Case& c : cases) {
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(KFCode("Wind"), QMPartEditorWindowID,
                                               QMPartIDToken(c.id), QMPartIDToken(c.id + 1));
        ASSERT_FALSE(record.empty()) << c.line;
        b.Add(KFCode("Wind"), QMPartEditorWindowID, record);
        TKRResourceFile* broken = KROpenResourceImage(tmp / "broken.rsrc", b.Build());
        ASSERT_NE(broken, nullptr);
        const RaisedError raised = Raised([&] {
            TKRCountedPtr<TKFLeafPart> part;
            QMLoadWithOwnClass(TKRDynamicString(TQMPartEditorWindow::kClassName), KFCode("Wind"),
                               QMPartEditorWindowID, part);
        });
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.source, QMPartEditorWindowSourcePath) << c.line;
        EXPECT_EQ(raised.line, c.line);
        delete broken;
    }
}

TEST_F(PropertyDrawer, TheFontsButtonAndTheStyleMessageReachTheWindow)
{
    // Nothing to reach without a window.
    Press(QMPartEditorFontsID);
    int style = 0;
    EXPECT_EQ(drawer->HandleMessage(QMPartEditorMessageTextStyle, nullptr,
                                    reinterpret_cast<intptr_t>(&style)),
              1);

    TKRCountedPtr<RecordingWindow> other;
    TKRCountedPtrOut<RecordingWindow>(&other).AdoptNew(new RecordingWindow);
    drawer->ShowPart(Part(11), other.Get());
    Press(QMPartEditorFontsID);
    EXPECT_EQ(other->commands, std::vector<int32_t>{QMPartEditorFontsCommand});
    drawer->HandleMessage(QMPartEditorMessageTextStyle, nullptr,
                          reinterpret_cast<intptr_t>(&style));
    EXPECT_EQ(other->styles, std::vector<intptr_t>{reinterpret_cast<intptr_t>(&style)});
    drawer->ForgetTarget(other.Get());
    Perform();
    other->Close();
}

TEST_F(PropertyDrawer, ShowingAPartOpensTheDrawerWhenThereIsNone)
{
    QMCloseVisualEditorPanels();
    Perform();
    ASSERT_EQ(g_QMPropertyDrawer.Get(), nullptr);
    QMShowPartInDrawer(Part(11), window.Get());
    drawer = g_QMPropertyDrawer.Get();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->IsShown());
    EXPECT_EQ(drawer->GetShownPart(), Part(11));
    EXPECT_EQ(drawer->GetTargetWindow(), window.Get());
}

} // namespace qmparteditorwindowtest
