// The visual editor's selection under scripted mouse and keys: a click selects one
// part, Shift-click removes it and tracks nothing, overlapping siblings give the one
// underneath (with Control the one on top), the root's empty area selects the root and
// a drag from there draws a marquee that selects a container and its child, Shift
// toggling against the earlier selection; a press released within the slop reaches
// neither a resize nor a drag; the handles, the cursors and the arrow keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRCursor.h"
#include "QMVisualEditorTestSupport.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "quillmark/editors/parteditors/QMPartEditorTestSupport.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "windows/KFWindoidPart.h"

namespace qmwindowparteditormousetest {

using namespace qmtest;

// The window with its resize and drag requests recorded.
class RecordingWindow : public TQMWindowPartEditorInterface {
public:
    struct Request {
        std::string what;
        TKFLeafPart* part;
        int32_t handle;
    };
    void StartResizeTracking(TKFLeafPart* part, int32_t handle, const TKRPoint&) override
    {
        requests.push_back({"resize", part, handle});
    }
    void StartSelectionDrag(TKFLeafPart* part, const TKRPoint&) override
    {
        requests.push_back({"drag", part, QMHandleNone});
    }
    void DeleteSelection() override { requests.push_back({"delete", nullptr, QMHandleNone}); }
    void NudgeSelection(const TKRPoint& delta, bool grow, TKRPlatformEvent*) override
    {
        requests.push_back({grow ? "grow" : "nudge", nullptr, delta.x * 100 + delta.y});
    }
    std::vector<Request> requests;
};

void Place(TKFLeafPart* part, int32_t id, const TKRRect& bounds, TKFNodePart* into)
{
    part->SetPartID(id);
    part->SetBounds(bounds, false, false);
    into->AddChild(part);
}

// A 300 x 200 root: a label (11) under an overlapping button (12), a container (13)
// holding a label (14), and empty room at the bottom right.
std::string Tree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    Place(label.Get(), 11, TKRRect(10, 10, 90, 30), root.Get());
    TKRCountedPtr<TKFTextButtonPart> button;
    TKFTextButtonPart::Create(button);
    Place(button.Get(), 12, TKRRect(50, 20, 130, 40), root.Get());
    TKRCountedPtr<TKFNodePart> container;
    TKFNodePart::Create(container);
    Place(container.Get(), 13, TKRRect(10, 60, 150, 120), root.Get());
    TKRCountedPtr<TKFStaticTextPart> inner;
    TKFStaticTextPart::Create(inner);
    Place(inner.Get(), 14, TKRRect(5, 5, 60, 25), container.Get());
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, root.Get());
    return std::string(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
}

class VisualSelection : public QMEditorRoundTrip {
protected:
    void SetUp() override
    {
        QMEditorRoundTrip::SetUp();
        TKRCountedPtr<RecordingWindow> made;
        TKRCountedPtrOut<RecordingWindow>(&made).AdoptNew(new RecordingWindow);
        window = made;
        // As an editor's window is: its actions go on to the application.
        window->SetNextResponder(app);
        const std::string tree = Tree();
        window->LoadData(tree.data(), uint32_t(tree.size()));
        ASSERT_NE(window->GetEditedRoot(), nullptr);
        root = static_cast<TKFNodePart*>(window->GetEditedRoot());
        PlaceOnDesk(window.Get(), desk, app);
    }
    void TearDown() override
    {
        if (window)
            window->Close();
        LeaveDesk(window.Get(), desk);
        window = nullptr;
        QMEditorRoundTrip::TearDown();
    }

    TKFLeafPart* Part(int32_t id) { return root->FindPartByIDPtr(id, nullptr); }
    // A point of the edited root in the tree's root coordinates (the desk's).
    TKRPoint TreeRoot(const TKRPoint& inRoot)
    {
        TKRPoint p = inRoot;
        root->LocalToRootPoint(p);
        return p;
    }
    // A point of the root in the window's and the screen's coordinates.
    TKRPoint Screen(const TKRPoint& inRoot)
    {
        TKRPoint p = inRoot;
        root->LocalToScreenPoint(p);
        return p;
    }
    TKRPoint InWindow(const TKRPoint& inRoot)
    {
        TKRPoint p = Screen(inRoot);
        window->ScreenToLocalPoint(p);
        return p;
    }
    // A press at the root point with the button held while the mouse goes over the
    // moves (root coordinates), then released.
    void Press(const TKRPoint& at, const std::vector<TKRPoint>& moves = {}, bool shift = false,
               bool control = false)
    {
        // The script's reads count from its start.
        pump.input.buttonReads = pump.input.positionReads = 0;
        pump.input.buttons.assign(moves.size(), true);
        pump.input.positions.clear();
        for (const TKRPoint& p : moves)
            pump.input.positions.push_back(Screen(p));
        TKRPlatformEvent event;
        event.clickCount = 1;
        event.modifiers.shift = shift;
        event.modifiers.control = control;
        TKFFlagPair result;
        window->DispatchMouseDown(result, InWindow(at), &event);
        EXPECT_TRUE(result.IsHandled());
    }
    // The marquee a press posted, dragged over the path and released.
    bool DragMarquee(const std::vector<TKRPoint>& path)
    {
        if (app->fDeferredActions.GetCount() != 1)
            return false;
        auto* marquee = dynamic_cast<QMMarqueeTracker*>(app->fDeferredActions[0]);
        if (!marquee)
            return false;
        EXPECT_EQ(marquee->GetCommand(), QMMarqueeCommand);
        EXPECT_FALSE(marquee->CanUndo());
        app->fDeferredActions.RemoveElements(0, 1);
        pump.input.buttonReads = pump.input.positionReads = 0;
        pump.input.buttons.assign(path.size(), true);
        pump.input.positions.clear();
        for (const TKRPoint& p : path)
            pump.input.positions.push_back(Screen(p));
        marquee->Dispatch();
        return true;
    }
    // The selection as part IDs with their ancestor flags ("13", "14^").
    std::vector<std::string> Selected()
    {
        std::vector<std::string> out;
        QMPartSelection& s = window->GetSelection();
        for (uint32_t i = 0; i < s.GetCount(); ++i) {
            const bool root_ = s[i].part.Get() == root;
            out.push_back((root_ ? std::string("root") : std::to_string(s[i].part->GetPartID())) +
                          (s[i].ancestorSelected ? "^" : ""));
        }
        return out;
    }
    using Strings = std::vector<std::string>;

    // The creators make and delete part kinds: the test's own, before the fixture's.
    QMOwnPartKinds kinds;
    TKRCountedPtr<TKFNodePart> desk;
    TKRCountedPtr<RecordingWindow> window;
    TKFNodePart* root = nullptr;
};

TEST_F(VisualSelection, AClickSelectsOnePartAndShiftClickRemovesItWithoutTracking)
{
    Press(TKRPoint(20, 12));
    EXPECT_EQ(Selected(), Strings{"11"});
    Press(TKRPoint(100, 25));
    EXPECT_EQ(Selected(), Strings{"12"}) << "a plain click replaces";
    Press(TKRPoint(20, 12), {}, true);
    EXPECT_EQ(Selected(), (Strings{"12", "11"})) << "Shift adds";
    // Shift on a selected part removes it, and a move afterwards tracks nothing.
    Press(TKRPoint(20, 12), {TKRPoint(40, 40)}, true);
    EXPECT_EQ(Selected(), Strings{"12"});
    EXPECT_TRUE(window->requests.empty());
    // A leaf whose container is selected.
    Press(TKRPoint(100, 100));
    Press(TKRPoint(20, 70), {}, true);
    EXPECT_EQ(Selected(), (Strings{"13", "14^"}));
}

TEST_F(VisualSelection, OverlappingSiblingsGiveTheOneUnderneathAndWithControlTheOneOnTop)
{
    Press(TKRPoint(70, 25));
    EXPECT_EQ(Selected(), Strings{"11"}) << "the earlier child";
    Press(TKRPoint(70, 25), {}, false, true);
    EXPECT_EQ(Selected(), Strings{"12"}) << "the later child";
}

TEST_F(VisualSelection, APressWithinTheSlopReachesNoTrackingAndBeyondItDoes)
{
    Press(TKRPoint(100, 35), {TKRPoint(102, 37)});
    EXPECT_TRUE(window->requests.empty()) << "two pixels each way";
    // Beyond the slop: the selected button is dragged.
    Press(TKRPoint(100, 35), {TKRPoint(102, 37), TKRPoint(103, 35)});
    ASSERT_EQ(window->requests.size(), 1u);
    EXPECT_EQ(window->requests[0].what, "drag");
    EXPECT_EQ(window->requests[0].part, Part(12));
    // On its bottom-right handle: resized.
    window->requests.clear();
    Press(TKRPoint(128, 38), {TKRPoint(135, 38)});
    ASSERT_EQ(window->requests.size(), 1u);
    EXPECT_EQ(window->requests[0].what, "resize");
    EXPECT_EQ(window->requests[0].handle, QMHandleBottomRight);
    // The root is never dragged.
    window->requests.clear();
    Press(TKRPoint(250, 150), {TKRPoint(260, 160)});
    EXPECT_EQ(Selected(), Strings{"root"});
    EXPECT_TRUE(window->requests.empty());
}

TEST_F(VisualSelection, TheRootsEmptyAreaSelectsTheRootAndADragFromThereIsAMarquee)
{
    Press(TKRPoint(250, 150));
    EXPECT_EQ(Selected(), Strings{"root"});
    EXPECT_TRUE(app->fDeferredActions.GetCount() == 0) << "no marquee on the first press";
    // Pressed again and moved: the marquee from (160, 110) to (20, 70) touches the
    // container and its label, the container after the label.
    Press(TKRPoint(160, 110), {TKRPoint(159, 110)});
    ASSERT_TRUE(DragMarquee({TKRPoint(100, 90), TKRPoint(20, 70)}));
    EXPECT_EQ(Selected(), (Strings{"14^", "13"}));
    EXPECT_TRUE(window->GetMarquee().IsEmpty()) << "gone when released";
    // With Shift, against the selection at the start: the container and its label go,
    // the label above comes.
    Press(TKRPoint(250, 150));
    Press(TKRPoint(20, 12), {}, true);
    Press(TKRPoint(100, 100), {}, true);
    EXPECT_EQ(Selected(), (Strings{"root", "11^", "13^"})) << "the root holds them";
    Press(TKRPoint(250, 150), {TKRPoint(251, 150)}, true);
    ASSERT_TRUE(DragMarquee({TKRPoint(20, 65)}));
    EXPECT_EQ(Selected(), (Strings{"14^", "root", "11^"}))
        << "13 is in both and goes; 14 is new; root and 11 stay";
}

TEST_F(VisualSelection, HandlesAreTheFourCornerSquares)
{
    Press(TKRPoint(100, 35));
    QMSelectionEntry* entry = window->GetSelection().EntryOf(Part(12));
    ASSERT_NE(entry, nullptr);
    // The button's bounds in the root are (50, 20)-(130, 40).
    const struct {
        TKRPoint at;
        int32_t handle;
    } rows[] = {
        {{50, 20}, QMHandleTopLeft},      {{53, 23}, QMHandleTopLeft},
        {{54, 20}, QMHandleNone},         {{129, 20}, QMHandleTopRight},
        {{126, 23}, QMHandleTopRight},    {{50, 39}, QMHandleBottomLeft},
        {{129, 39}, QMHandleBottomRight}, {{126, 36}, QMHandleBottomRight},
        {{125, 36}, QMHandleNone},        {{130, 40}, QMHandleNone},
        {{90, 30}, QMHandleNone},
    };
    for (const auto& row : rows)
        EXPECT_EQ(entry->HitHandle(TreeRoot(row.at)), row.handle) << row.at.x << "," << row.at.y;
}

TEST_F(VisualSelection, TheCursorFollowsTheSelectionAndItsHandles)
{
    Press(TKRPoint(100, 35));
    const struct {
        TKRPoint at;
        int32_t cursor;
    } rows[] = {
        {{129, 39}, QMHandleCursorID}, {{90, 30}, QMPartCursorID},  {{20, 12}, QMPartCursorID},
        {{20, 70}, QMPartCursorID},    {{250, 150}, KRCursorArrow},
    };
    for (const auto& row : rows) {
        int32_t id = 0;
        window->GetCursorAt(InWindow(row.at), id);
        EXPECT_EQ(id, row.cursor) << row.at.x << "," << row.at.y;
    }
    // In test mode the tree's own cursors are the framework's.
    window->SetEditing(false);
    int32_t id = 0;
    window->GetCursorAt(InWindow(TKRPoint(129, 39)), id);
    EXPECT_NE(id, QMHandleCursorID);
}

TEST_F(VisualSelection, ArrowKeysWalkTheTreeAndAreTakenWhileEditing)
{
    const auto key = [&](int16_t character, bool command = false) {
        TKRPlatformEvent event;
        event.character = character;
        return command ? window->HandleCommandKey(&event) : window->HandleKeyDown(&event);
    };
    Press(TKRPoint(20, 70));
    const struct {
        int16_t key;
        Strings after;
    } rows[] = {
        {30, {"13"}},   // up from the container's label: the container
        {28, {"12"}},   // left: the previous sibling
        {29, {"13"}},   // right: the next sibling
        {29, {"13"}},   // right from the last child: nothing
        {31, {"14"}},   // down: the first child
        {31, {"14"}},   // down from a leaf: nothing
        {30, {"13"}},   // up
        {30, {"root"}}, // up from a child of the root: the root
        {30, {"root"}}, // up from the root: nothing
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(key(row.key)) << row.key;
        EXPECT_EQ(Selected(), row.after) << row.key;
    }
    EXPECT_TRUE(key(9, true)) << "Tab is taken";
    EXPECT_TRUE(key(29, true));
    EXPECT_TRUE(key(8, true));
    ASSERT_EQ(window->requests.size(), 2u);
    EXPECT_EQ(window->requests[0].what, "nudge");
    EXPECT_EQ(window->requests[0].handle, 100) << "one pixel right";
    EXPECT_EQ(window->requests[1].what, "delete");
    // In test mode the window leaves the keys alone.
    window->SetEditing(false);
    window->requests.clear();
    key(30);
    key(9, true);
    key(29, true);
    EXPECT_EQ(Selected(), Strings{"root"});
    EXPECT_TRUE(window->requests.empty());
}

TEST_F(VisualSelection, SelectAllTakesTheRootsChildren)
{
    EXPECT_TRUE(window->DoCommand(QMSelectAllPartsCommand));
    EXPECT_EQ(Selected(), (Strings{"11", "12", "13"}));
}

// The drawer with the parts it was asked to show.
class RecordingDrawer : public TQMPartEditorWindow {
public:
    void ShowPart(TKFLeafPart* part, TQMWindowPartEditorInterface* window) override
    {
        TQMPartEditorWindow::ShowPart(part, window);
        shown.push_back(part);
    }
    std::vector<TKFLeafPart*> shown;
};

TEST_F(VisualSelection, TheShownDrawerShowsTheLastSelectedPartElseTheRoot)
{
    TKRCountedPtr<RecordingDrawer> drawer;
    TKRCountedPtrOut<RecordingDrawer>(&drawer).AdoptNew(new RecordingDrawer);
    g_QMPropertyDrawer = drawer.Get();
    Press(TKRPoint(20, 12));
    EXPECT_TRUE(drawer->shown.empty()) << "a drawer that is not shown is not told";
    drawer->SetShown(true, false);
    Press(TKRPoint(100, 35), {}, true);
    ASSERT_FALSE(drawer->shown.empty());
    EXPECT_EQ(drawer->shown.back(), Part(12));
    EXPECT_EQ(drawer->GetTargetWindow(), window.Get());
    window->SetSelection(QMPartSelection());
    EXPECT_EQ(Selected(), Strings{});
    EXPECT_EQ(drawer->shown.back(), root);
    // The window's closing makes the drawer forget it.
    window->Close();
    window = nullptr;
    EXPECT_EQ(drawer->GetTargetWindow(), nullptr);
    g_QMPropertyDrawer = nullptr;
    drawer->Close();
}

// A 'Wind' resource's root is a windoid off the desktop's list: its content part counts
// as the root, and the parts round the content are never picked.
class VisualWindowRoot : public QMEditorRoundTrip {
protected:
    QMOwnPartKinds kinds;
    static std::string WindowRecord()
    {
        TKRWindowInfo info;
        info.bounds = TKRRect(0, 0, 200, 120);
        TKRCountedPtr<TKFWindoidPart> windoid;
        TKFWindoidPart::Create(windoid, info, KFWindoidKindDocument);
        TKRCountedPtr<TKFStaticTextPart> label;
        TKFStaticTextPart::Create(label);
        Place(label.Get(), 11, TKRRect(10, 10, 90, 30),
              static_cast<TKFNodePart*>(windoid->GetContentPartRaw()));
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, windoid.Get());
        windoid->Close();
        std::string record(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
        const std::string from = "ClsN \"TKFWindoidPart\"";
        record.replace(record.find(from), from.size(), "ClsN \"TKFWindow\"");
        return record;
    }
    void Click(TKFLeafPart* part, const TKRPoint& local, const std::vector<TKRPoint>& moves = {})
    {
        TKRPoint at = local;
        part->LocalToScreenPoint(at);
        pump.input.buttonReads = pump.input.positionReads = 0;
        pump.input.buttons.assign(moves.size(), true);
        pump.input.positions.clear();
        for (TKRPoint p : moves) {
            part->LocalToScreenPoint(p);
            pump.input.positions.push_back(p);
        }
        window->ScreenToLocalPoint(at);
        TKRPlatformEvent event;
        TKFFlagPair result;
        window->DispatchMouseDown(result, at, &event);
        EXPECT_TRUE(result.IsHandled());
    }
    TKFLeafPart* Only()
    {
        QMPartSelection& s = window->GetSelection();
        return s.GetCount() == 1 ? s[0].part.Get() : nullptr;
    }

    TQMWindowPartEditorInterface* window = nullptr;
};

TEST_F(VisualWindowRoot, TheContentCountsAsTheRootAndTheFrameIsNeverPicked)
{
    ResourceFileBuilder b;
    const std::string record = WindowRecord();
    b.Add(records::Code("Wind"), 128, Bytes(record.begin(), record.end()));
    ASSERT_NE(OpenFile(b), nullptr);
    QMEditor* editor = OpenEditor(records::Code("Wind"), 128);
    ASSERT_NE(editor, nullptr);
    window = EditorWindow<TQMWindowPartEditorInterface>(editor);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->RootWasDesktopWindow())
        << (window->GetEditedRoot() ? window->GetEditedRoot()->GetClassName() : "no root");
    auto* root = dynamic_cast<TKFWindoidPart*>(window->GetEditedRoot());
    ASSERT_NE(root, nullptr);
    TKFLeafPart* content = root->GetContentPartRaw();
    ASSERT_NE(content, nullptr);
    TKFLeafPart* label = content->FindPartByIDPtr(11, nullptr);
    ASSERT_NE(label, nullptr);

    Click(label, TKRPoint(5, 5));
    EXPECT_EQ(Only(), label);
    // The substitute of the window's controller (no part kind) stays in the content
    // below y 23; the content's own room is above it.
    Click(content, TKRPoint(150, 15));
    EXPECT_EQ(Only(), root) << "the content's empty area";
    // Above the content: the windoid's own frame.
    Click(content, TKRPoint(100, -5));
    EXPECT_EQ(Only(), root) << "the frame counts as the root";
    // Pressed again and dragged: the marquee runs in the content.
    Click(content, TKRPoint(150, 15), {TKRPoint(149, 15)});
    // The property drawer beside the window queues its own panel changes too.
    QMMarqueeTracker* marquee = nullptr;
    int marquees = 0;
    for (uint32_t i = app->fDeferredActions.GetCount(); i-- > 0;)
        if (auto* found = dynamic_cast<QMMarqueeTracker*>(app->fDeferredActions[i])) {
            marquee = found;
            ++marquees;
            app->fDeferredActions.RemoveElements(i, 1);
        }
    ASSERT_EQ(marquees, 1);
    TKRPoint to(20, 12);
    content->LocalToScreenPoint(to);
    pump.input.buttonReads = pump.input.positionReads = 0;
    pump.input.buttons.assign(1, true);
    pump.input.positions.assign(1, to);
    marquee->Dispatch();
    EXPECT_EQ(Only(), label);
    CloseDocument();
}

class RecordingPalette : public TQMFontPalette {
public:
    void SetFromTextStyle(TKFLeafPart* part) override { styled.push_back(part); }
    std::vector<TKFLeafPart*> styled;
};

class CountingDrawer : public RecordingDrawer {
public:
    void RefreshPanel() override { ++refreshed; }
    int refreshed = 0;
};

TEST_F(VisualSelection, TheFontPaletteTakesTheLastSelectedPartsStyle)
{
    TKRCountedPtr<RecordingPalette> palette;
    TKRCountedPtrOut<RecordingPalette>(&palette).AdoptNew(new RecordingPalette);
    TKRCountedPtr<RecordingDrawer> drawer;
    TKRCountedPtrOut<RecordingDrawer>(&drawer).AdoptNew(new RecordingDrawer);
    g_QMFontPalette = palette.Get();
    g_QMPropertyDrawer = drawer.Get();
    palette->SetShown(true, false);
    Press(TKRPoint(20, 12));
    ASSERT_FALSE(palette->styled.empty());
    EXPECT_EQ(palette->styled.back(), Part(11));
    // Without a selection the root goes to the drawer, which opens for it.
    ASSERT_FALSE(drawer->IsShown());
    window->SetSelection(QMPartSelection());
    ASSERT_FALSE(drawer->shown.empty());
    EXPECT_EQ(drawer->shown.back(), root);
    EXPECT_TRUE(drawer->IsShown()) << "opened, not only told";
    // Closed again, a refresh of the palette alone opens it once more.
    drawer->SetShown(false, false);
    drawer->shown.clear();
    window->RefreshFontPalette();
    ASSERT_EQ(drawer->shown.size(), 1u);
    EXPECT_EQ(drawer->shown.back(), root);
    EXPECT_TRUE(drawer->IsShown());
    g_QMFontPalette = nullptr;
    g_QMPropertyDrawer = nullptr;
    palette->Close();
    drawer->Close();
}

TEST_F(VisualSelection, AChangeRefreshesTheShownDrawersPanel)
{
    TKRCountedPtr<CountingDrawer> drawer;
    TKRCountedPtrOut<CountingDrawer>(&drawer).AdoptNew(new CountingDrawer);
    g_QMPropertyDrawer = drawer.Get();
    window->NoteChange(23000);
    EXPECT_EQ(drawer->refreshed, 0) << "not shown";
    drawer->SetShown(true, false);
    window->NoteChange(23000);
    window->NoteChange(23004);
    EXPECT_EQ(drawer->refreshed, 2);
    g_QMPropertyDrawer = nullptr;
    drawer->Close();
}

TEST_F(VisualSelection, TheCreatorsTeardownClosesThePanels)
{
    TKRCountedPtr<RecordingDrawer> drawer;
    TKRCountedPtrOut<RecordingDrawer>(&drawer).AdoptNew(new RecordingDrawer);
    g_QMPropertyDrawer = drawer.Get();
    TKRCountedPtr<RecordingPalette> palette;
    TKRCountedPtrOut<RecordingPalette>(&palette).AdoptNew(new RecordingPalette);
    g_QMFontPalette = palette.Get();
    QMDeleteEditorCreators();
    EXPECT_EQ(g_QMPropertyDrawer.Get(), nullptr);
    EXPECT_EQ(g_QMFontPalette.Get(), nullptr);
    EXPECT_EQ(QMGetPartKinds().GetCount(), 0u) << "the kinds went with them";
    EXPECT_EQ(drawer->GetRefCount(), 1u) << "released";
}

TEST_F(VisualSelection, ActivationShowsTheSelectionInTheDrawerAndDeactivationClearsIt)
{
    TKRCountedPtr<RecordingDrawer> drawer;
    TKRCountedPtrOut<RecordingDrawer>(&drawer).AdoptNew(new RecordingDrawer);
    g_QMPropertyDrawer = drawer.Get();
    Press(TKRPoint(20, 12));
    drawer->SetShown(true, false);
    window->SetActiveState(true);
    ASSERT_FALSE(drawer->shown.empty());
    EXPECT_EQ(drawer->shown.back(), Part(11));
    EXPECT_EQ(drawer->GetTargetWindow(), window.Get());
    window->SetActiveState(false);
    EXPECT_EQ(drawer->GetTargetWindow(), nullptr) << "cleared";
    g_QMPropertyDrawer = nullptr;
    drawer->Close();
}

} // namespace qmwindowparteditormousetest
