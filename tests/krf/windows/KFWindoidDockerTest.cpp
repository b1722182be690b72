// The windoid docker driven through the mouse action's tracking cycle with scripted
// mouse positions and modifiers: docking at the desktop's sides with Control, sliding
// along a side, detaching, the undocking warning, the screen and document-area limits,
// the hand-over to a dock area, and the outline and translucent pictures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KFCode.h"
#include "windows/KFDesktopWindow.h"
#include "toolbars/KFDockableManager.h"
#include "parts/KFLayerPart.h"
#include "support/KFTestApplication.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarDrawer.h"
#include "windows/KFWindoidPart.h"
#include "KRException.h"
#include "KROffscreen.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFRecordingMenuPart.h"
#include "support/KFTestMenu.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"
#include "support/KRStringListBytes.h"
#include "support/ResourceFileBuilder.h"

namespace kfwindoiddockertest {

// The strip in the layout and the windoids made here share this ID. It is what ties a windoid to
// the place where it can dock.
constexpr uint32_t kBin = KFCode("Drwr");
// The single entry of the warning string list, compared later with the message the alert shows.
const char kWarning[] = "Undock the panel?";

KRModifierState Control(bool down)
{
    KRModifierState state;
    state.control = down;
    return state;
}

// The result is in screen coordinates. They equal the desktop's here because the desktop begins at
// (0, 0), so tests can compare it with drag points directly.
TKRRect ClientOf(TKFWindoidPart* windoid)
{
    TKRRect r;
    windoid->GetClientRect(r);
    return r;
}

// An 800 x 600 desktop whose layout has a strip for the windoid's bin at one side and
// a 'DocL' element for the rest, and a floating windoid with its 'Dock' flag set.
class Docker : public ApplicationTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the application and the resources used below come
        // from it.
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), KFUndockWarningStringList, KRStringListBytes({kWarning}));
        OpenResources(b);
        desktop->SetNextResponder(app);
        // The button stays down unless a test says otherwise.
        input.buttons = std::vector<bool>(1000, true);
    }
    void TearDown() override
    {
        for (auto& w : windoids) {
            // Each windoid leaves its layer before it is closed. The layout and the responder link
            // to the application are undone next, while the application still exists, and the base
            // fixture is torn down after that.
            desktop->RemoveWindoidFromItsLayer(w);
            w->Close();
        }
        windoids.clear();
        desktop->SetLayout(nullptr);
        desktop->SetNextResponder(nullptr);
        ApplicationTest::TearDown();
        KFClearWindowList();
    }
    // Splits the desktop in two: the strip is the main child and the documents' element takes the
    // rest. The orientation decides the side the strip lies at, so it has to match the side a test
    // docks at: KFLayoutTop for side 1, KFLayoutLeft for side 2.
    void MakeLayout(int32_t orientation)
    {
        KFNewBinaryLayout(root, nullptr);
        auto* binary = static_cast<TKFBinaryLayout*>(root.Get());
        binary->SetOrientation(orientation);
        KFNewLayoutLeaf(strip, root, nullptr);
        strip->SetLayoutID(kBin);
        KFNewLayoutLeaf(documents, root, nullptr);
        documents->SetLayoutID(KFCode("DocL"));
        binary->SetMainChild(strip);
        binary->SetSlaveChild(documents);
        desktop->SetLayout(root);
    }
    // Makes a shown windoid without a title bar, so that the client rectangle given is the one a
    // test reads back. It may dock at all four sides unless dockable is false.
    TKRCountedPtr<TKFWindoidPart> MakeWindoid(const TKRRect& client, int32_t kind = KFWindoidKindFloating,
                                              bool dockable = true)
    {
        TKRWindowInfo info;
        info.bounds = client;
        info.dockable = dockable;
        TKRCountedPtr<TKFWindoidPart> windoid;
        TKFWindoidPart::Create(windoid, info, kind);
        windoid->SetHasTitleBar(false);
        // With a desktop present this puts the windoid into the layer of its kind, so it comes
        // before Show.
        windoid->RefreshKind();
        for (int32_t side = 1; side <= 4; ++side)
            windoid->SetOption(side);
        windoid->SetLayoutBinID(kBin);
        windoid->Show(true, false);
        // The list holds a reference, which lets TearDown take the windoid out of its layer even
        // when a test stops early.
        windoids.push_back(windoid);
        return windoid;
    }
    // The action's whole cycle: pressed at start, one step to each point (desktop
    // coordinates, which are the screen's here), released at the last.
    void Drag(TKFMouseAction* action, const TKRPoint& start, const std::vector<TKRPoint>& points,
              bool control, const std::function<void()>& beforeRelease = nullptr)
    {
        // The input is scripted before BeginTracking, so the action meets the start position and
        // the modifiers from its first read on. The modifiers then stay the same for the whole
        // drag.
        input.modifiers = {Control(control)};
        input.positions = {start};
        TKFMouseAction* tracked = action->BeginTracking(&start, TKRPoint(1, 1));
        // A failing assertion leaves Drag alone, not the test that called it, so the caller's
        // later checks still run.
        ASSERT_EQ(tracked, action);
        for (const TKRPoint& p : points) {
            input.positions = {p};
            // Starting the read count again with each new position makes the step see p, however
            // many reads the step before it made.
            input.positionReads = 0;
            ASSERT_EQ(action->ContinueTracking(), action);
            // An action can end its own drag while the button is down, as docking into an area
            // does. The remaining points are then skipped.
            if (action->IsMouseUp())
                break;
        }
        // The moment between the last step and the release is the one time a test can look at the
        // picture of a drag in progress.
        if (beforeRelease)
            beforeRelease();
        action->EndTracking();
    }
    void DragWindoid(TKFWindoidPart* windoid, const TKRPoint& start,
                     const std::vector<TKRPoint>& points, bool control)
    {
        TKRPoint local = start;
        // The docker wants the grabbed point in the windoid's own coordinates, while tests give it
        // on the screen. A new docker is made for each drag, so distances are counted afresh from
        // each press.
        windoid->ScreenToLocalPoint(local);
        TKFWindoidDraggerAnDocker docker(windoid, local);
        Drag(&docker, start, points, control);
    }

    // The main screen is the left half of the desktop.
    KFScopedMonitors monitors{TKRRect(0, 0, 400, 600), TKRRect(400, 0, 800, 600)};
    // Declared after the monitors, so it is built while they are in force and destroyed before
    // them.
    KFStandInDesktop desktop{TKRRect(0, 0, 800, 600)};
    KRScriptedInput input;
    KFRecordingAlertPresenter presenter;
    TKRCountedPtr<TKFLayoutElement> root, strip, documents;
    std::vector<TKRCountedPtr<TKFWindoidPart>> windoids;
};

TEST_F(Docker, ANullWindoidIsRefused)
{
    try {
        TKFWindoidDraggerAnDocker docker(nullptr, TKRPoint(0, 0));
        // Reached just when the constructor returns normally, which makes a missing exception a
        // failure.
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_NE(std::string(e.GetSourceFile()).find("krf/KFWindoidPart"), std::string::npos);
    }
}

TEST_F(Docker, WithControlItAttachesBelowFortyPixelsFromTheTop)
{
    MakeLayout(KFLayoutTop);
    struct Case {
        int32_t up;
        int32_t side;
    } const cases[] = {{61, 1}, {60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        TKRCountedPtr<TKFWindoidPart> windoid = MakeWindoid(TKRRect(200, 100, 400, 250));
        // The proposed client top is 100 - up.
        DragWindoid(windoid, TKRPoint(250, 110), {TKRPoint(250, 110 - c.up)}, true);
        EXPECT_EQ(windoid->GetDockSide(), c.side);
        EXPECT_EQ(windoid->GetWindowInfo().docked != 0, c.side != 0);
        // The strip is free again for the next windoid.
        if (c.side)
            windoid->DetachFromDesktop();
    }
}

TEST_F(Docker, WithoutControlNothingAttaches)
{
    MakeLayout(KFLayoutTop);
    TKRCountedPtr<TKFWindoidPart> windoid = MakeWindoid(TKRRect(200, 100, 400, 250));
    // 90 up brings the top to 10, well within docking range, so the missing Control key is the one
    // thing that keeps it free.
    DragWindoid(windoid, TKRPoint(250, 110), {TKRPoint(250, 20)}, false);
    EXPECT_EQ(windoid->GetDockSide(), 0);
    EXPECT_EQ(ClientOf(windoid), TKRRect(200, 10, 400, 160));
}

TEST_F(Docker, AttachedAtTheLeftItSlidesOnlyVerticallyAndWithControlLetsGoAndDragsOn)
{
    MakeLayout(KFLayoutLeft);
    TKRCountedPtr<TKFWindoidPart> windoid = MakeWindoid(TKRRect(300, 100, 500, 250));
    // Side 2 is the left one, which is why the docked client rectangle must begin at x = 0.
    windoid->AttachToDesktop(2);
    const TKRRect docked = ClientOf(windoid);
    ASSERT_EQ(docked.left, 0);

    // The mouse moves by (30, 25), and only the 25 downwards may show in the result.
    DragWindoid(windoid, TKRPoint(50, 300), {TKRPoint(80, 325)}, false);
    TKRRect slid = docked;
    slid.Offset(0, 25);
    EXPECT_EQ(ClientOf(windoid), slid) << "x stays, y follows";
    EXPECT_EQ(windoid->GetDockSide(), 2);

    // With Control: 39 pixels out it stays at its side and does not move.
    const TKRRect before = ClientOf(windoid);
    DragWindoid(windoid, TKRPoint(50, 300), {TKRPoint(89, 300)}, true);
    EXPECT_EQ(windoid->GetDockSide(), 2);
    EXPECT_EQ(ClientOf(windoid), before);

    // 40 pixels out it is free; the next step moves it from where it was let go (and far
    // enough from the top, where Control would attach it again).
    DragWindoid(windoid, TKRPoint(50, 300), {TKRPoint(90, 300), TKRPoint(100, 360)}, true);
    EXPECT_EQ(windoid->GetDockSide(), 0);
    EXPECT_FALSE(windoid->GetWindowInfo().docked);
    TKRRect freed = ClientOf(windoid);
    // The distance needed to let go is not lost: the mouse went from 50 to 100 in all, and the
    // client's left goes from 0 to 50.
    EXPECT_EQ(freed.left, 50) << "40 to let go, 10 more after";
    EXPECT_EQ(freed.top, before.top + 60);
    EXPECT_EQ(freed.right - freed.left, docked.right - docked.left);
}

TEST_F(Docker, TheUndockingWarningComesFromTwentyOnePixelsUntilItsBoxIsTicked)
{
    MakeLayout(KFLayoutLeft);
    TKRCountedPtr<TKFWindoidPart> windoid = MakeWindoid(TKRRect(300, 100, 500, 250));
    windoid->AttachToDesktop(2);

    // Sliding along the side counts as well as pulling away: 300 to 320 is 20 pixels and still
    // silent, 300 to 321 warns.
    DragWindoid(windoid, TKRPoint(50, 300), {TKRPoint(50, 320)}, false);
    EXPECT_TRUE(presenter.alerts.empty()) << "20 pixels";

    DragWindoid(windoid, TKRPoint(50, 300), {TKRPoint(50, 321)}, false);
    ASSERT_EQ(presenter.alerts.size(), 1u) << "21 pixels";
    EXPECT_EQ(presenter.alerts[0].layoutKind, 0);
    EXPECT_EQ(presenter.alerts[0].message, kWarning);
    // The alert is given the address of the setting itself, so ticking its box writes straight
    // into the application's settings, and later drags read the answer there.
    ASSERT_EQ(presenter.alerts[0].suppress, &app->GetWindowSettings().desktopSkin);

    // The box ticked: never again.
    *presenter.alerts[0].suppress = 1;
    // Both steps, 40 and 80 pixels from the press, are beyond the limit, so just the setting can
    // hold back a second alert.
    DragWindoid(windoid, TKRPoint(50, 300), {TKRPoint(50, 340), TKRPoint(50, 380)}, false);
    EXPECT_EQ(presenter.alerts.size(), 1u);
}

TEST_F(Docker, AFloatingWindoidIsNeverWarnedAbout)
{
    MakeLayout(KFLayoutLeft);
    TKRCountedPtr<TKFWindoidPart> windoid = MakeWindoid(TKRRect(300, 100, 500, 250));
    // 90 pixels, far over the warning's limit, but the windoid is attached to no side.
    DragWindoid(windoid, TKRPoint(350, 110), {TKRPoint(350, 200)}, false);
    EXPECT_TRUE(presenter.alerts.empty());
}

TEST_F(Docker, ADocumentWindoidStaysInTheDocumentAreaAndWhereItWasLeft)
{
    MakeLayout(KFLayoutLeft);
    TKRCountedPtr<TKFWindoidPart> side = MakeWindoid(TKRRect(0, 0, 100, 600));
    // Docking this one at the left takes 100 pixels off the document area, which gives the next
    // steps an edge that differs from the screen's.
    side->AttachToDesktop(2);
    TKRRect area;
    desktop->GetDocumentArea(area);
    ASSERT_EQ(area, TKRRect(100, 0, 800, 600));

    TKRCountedPtr<TKFWindoidPart> document =
        MakeWindoid(TKRRect(300, 100, 500, 250), KFWindoidKindDocument, false);
    // Over the main screen but left of the document area: the point is pinned to it.
    {
        TKRPoint local(50, 10);
        TKFWindoidDraggerAnDocker docker(document, local);
        // What is pinned is the mouse point, not the windoid. The x of 50 becomes 100, and with
        // the grab 50 inside the client its left ends at 50, partly over the strip.
        Drag(&docker, TKRPoint(350, 110), {TKRPoint(50, 110)}, false);
        EXPECT_EQ(docker.GetCurrentPoint(), TKRPoint(100, 110));
    }
    EXPECT_EQ(ClientOf(document), TKRRect(50, 100, 250, 250));

    // Out past the screen and back over the side strip: it stays where it was left.
    TKRCountedPtr<TKFWindoidPart> other =
        MakeWindoid(TKRRect(300, 300, 500, 400), KFWindoidKindDocument, false);
    {
        TKRPoint local(50, 10);
        TKFWindoidDraggerAnDocker docker(other, local);
        // The point outside the screen is saved as it came. The later point over the strip then no
        // longer moves the windoid.
        Drag(&docker, TKRPoint(350, 310), {TKRPoint(350, 650), TKRPoint(50, 310)}, false);
        ASSERT_NE(docker.GetSavedPoint(), nullptr);
        EXPECT_EQ(*docker.GetSavedPoint(), TKRPoint(350, 650));
    }
    // The y of 650 is held at 599, the last row of a 600 high screen, and the grab lies 10 below
    // the client's top: 599 - 10 = 589. The x stays 350 - 50 = 300.
    EXPECT_EQ(ClientOf(other), TKRRect(300, 589, 500, 689)) << "at the screen's edge, as left";
}

TEST_F(Docker, OverTheMainScreenTheMenuBarIsKeptFreeAndBesideItNot)
{
    std::vector<std::string> log;
    TKRCountedPtr<KFRecordingMenu> bar;
    KFRecordingMenu::Create(log, true, bar);
    TKRCountedPtr<KFTestMenu> menu;
    KFTestMenu::Create(menu);
    bar->AppendItem(menu);
    // Opening the bar makes its part, which has no use here but its height: set to 22, it is what
    // the desktop leaves out of the screen bounds.
    bar->OpenMenuPart(nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(bar->lastPart, nullptr);
    bar->lastPart->SetBounds(TKRRect(0, 0, 800, 22), false, false);
    KRSetMainMenuBar(bar);
    TKRRect belowBar;
    desktop->GetScreenBounds(belowBar, true);
    ASSERT_EQ(belowBar.top, 22);

    struct Case {
        int32_t x;
        int32_t top;
    } const cases[] = {{300, 22}, {600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TKRCountedPtr<TKFWindoidPart> windoid =
            MakeWindoid(TKRRect(c.x - 50, 100, c.x + 50, 200), KFWindoidKindFloating, false);
        DragWindoid(windoid, TKRPoint(c.x, 110), {TKRPoint(c.x, 10)}, false);
        EXPECT_EQ(ClientOf(windoid).top, c.top);
    }
    // The main menu bar is a global setting, so it is cleared before the bar made here goes out of
    // scope.
    KRSetMainMenuBar(nullptr);
    bar->CloseMenuPart(true);
}

TEST_F(Docker, APanelOverADockAreaIsDockedAndTheDragEndsWithTheButtonDown)
{
    TKRCountedPtr<TKFToolbarDockArea> area;
    TKFToolbarDockArea::Create(area);
    area->SetSide(KFCode("TopT"));
    area->SetBounds(TKRRect(0, 0, 800, 35), false, false);
    area->SetDesktopSide(1);
    desktop->AddChild(area);

    TKRCountedPtr<TKFWindoidPart> panel = MakeWindoid(TKRRect(200, 200, 300, 230));
    TKRCountedPtr<TKFDockablePart> dockable;
    TKFDockablePart::Create(dockable);
    // The dockable part has the panel's client size, 100 by 30.
    dockable->SetBounds(TKRRect(0, 0, 100, 30), false, false);
    panel->SetContentNode(nullptr);
    panel->SetContentNode(dockable);
    TKRCountedPtr<TKFDockableManager> manager;
    KFCreateDockableManager(manager);
    manager->SetWindow(panel);

    TKFWindoidDraggerAnDocker docker(panel, TKRPoint(10, 10));
    EXPECT_EQ(docker.GetGrabPoint(), TKRPoint(10, 10));
    // The first point is clear of the area, which ends at y = 35, and the second lies inside it.
    // Drag stops stepping as soon as the action reports the mouse as up, although the scripted
    // button is still held.
    Drag(&docker, TKRPoint(210, 210), {TKRPoint(210, 100), TKRPoint(220, 15), TKRPoint(230, 15)},
         false);
    EXPECT_TRUE(docker.IsDockedIntoArea());
    EXPECT_TRUE(docker.IsMouseUp()) << "with the button still down";
    EXPECT_TRUE(manager->IsDocked());
    // The dockable part has left the panel and is now a child of the area. The cast brings both
    // pointers to one type for the comparison.
    EXPECT_EQ(static_cast<IKFPart*>(area.Get()), dockable->GetParentPtr());

    // The manager is released first, then the area is taken off the desktop and disconnected.
    manager = nullptr;
    desktop->RemoveChild(area);
    area->Disconnect();
}

// ---- the pictures

class DockerPictures : public Docker {
protected:
    void SetUp() override
    {
        Docker::SetUp();
        // Requesting the buffer is not enough for these tests: a drawing context is asked for
        // next, and the assertion after it makes sure the buffer exists before a drag begins.
        desktop->RequestBackBuffer(true);
        TKRCountedPtr<IKRGraphicContext> buffer;
        desktop->GetDrawingContext(buffer);
        ASSERT_NE(desktop->GetBackBuffer(), nullptr);
        screen = static_cast<KFFakeDesktopPlatformWindow*>(KFFakePlatformOf(desktop.Get()))->Screen();
    }
    KRRecordingContext* screen = nullptr;
};

TEST_F(DockerPictures, TheOutlineFollowsAndItsFirstFrameErasesNothing)
{
    // Turning liveDrag off selects the outline; the translucent tests leave it as it is.
    app->GetDisplayOptions().liveDrag = 0;
    TKRCountedPtr<TKFWindoidPart> windoid = MakeWindoid(TKRRect(200, 100, 400, 250), KFWindoidKindFloating, false);
    // Drops what showing the windoid drew, so that the counts below cover the drag alone.
    screen->ClearCalls();
    {
        TKFWindoidDraggerAnDocker docker(windoid, TKRPoint(50, 10));
        Drag(&docker, TKRPoint(250, 110), {TKRPoint(260, 120), TKRPoint(280, 150)}, false);
        EXPECT_TRUE(docker.IsOutlining());
        EXPECT_FALSE(docker.IsTranslucent());
    }
    const std::vector<std::string> frames = screen->CallsNamed("FrameRect");
    // Two steps give three frames: the first step draws one, and the second draws its new frame
    // and then the old one again. The client at (200, 100) moves by (10, 10) and then by (30, 40).
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], "FrameRect([210 110 410 260])") << "the first frame alone";
    EXPECT_EQ(frames[1], "FrameRect([230 140 430 290])");
    EXPECT_EQ(frames[2], "FrameRect([210 110 410 260])") << "the old frame inverted away";
    const std::vector<std::string> pens = screen->CallsNamed("SetPen");
    ASSERT_FALSE(pens.empty());
    // Searching from position 0 and expecting 0 is a test for a prefix, so whatever the record
    // adds after these arguments does not matter.
    EXPECT_EQ(pens[0].rfind("SetPen(3, 1, 2, rgb(0000,0000,0000))", 0), 0u) << pens[0];
    EXPECT_TRUE(windoid->IsShown());
    EXPECT_EQ(ClientOf(windoid), TKRRect(230, 140, 430, 290));
}

// Put in place of the real factory, it answers every request for an offscreen with null.
TKROffscreen* NoOffscreen(int32_t, int32_t, uint32_t, int32_t, int32_t, bool, bool)
{
    return nullptr;
}

// A part that fills itself with one colour.
class PaintPart : public TKFLeafPart {
public:
    static TKRCountedPtr<PaintPart> Make(const TKRRect& bounds, uint16_t grey)
    {
        TKRCountedPtr<PaintPart> part;
        TKRCountedPtrOut<PaintPart>(&part).AdoptNew(new PaintPart);
        part->SetBounds(bounds, false, false);
        part->colour = TKRColorRGB16(grey, grey, grey);
        return part;
    }
    void DrawContent(IKRGraphicContext* context, const TKRRect&) override
    {
        TKRRect local;
        GetLocalBounds(local);
        context->FillRectWithColor(local, colour);
    }
    TKRColorRGB16 colour = TKRColorRGB16(0, 0, 0);
};

// A white windoid over a black desktop.
class TranslucentDrag : public DockerPictures {
protected:
    // Black below and white above make each pixel of the buffer tell how much of the windoid it
    // shows: 0 for none, 255 for the whole.
    void SetUp() override
    {
        DockerPictures::SetUp();
        black = PaintPart::Make(TKRRect(0, 0, 800, 600), 0);
        desktop->GetLayer(KFLayerDecoration)->AddWindow(black, false);
        windoid = MakeWindoid(TKRRect(100, 100, 200, 150), KFWindoidKindFloating, false);
        TKRRect local;
        windoid->GetContent()->GetLocalBounds(local);
        white = PaintPart::Make(local, 0xFFFF);
        windoid->AddChild(white);
        desktop->InvalidateAll();
        // The rectangle is inside out, with left and top at the largest value and right and bottom
        // at the smallest, so it covers no point itself. The tests rely on the buffer holding the
        // windoid before the drag starts.
        desktop->AddUpdateRect(TKRRect(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN));
    }
    void TearDown() override
    {
        // The decoration layer still belongs to a complete desktop here, so the black part is
        // taken out before the base fixture undoes the rest.
        desktop->GetLayer(KFLayerDecoration)->RemoveWindow(black);
        DockerPictures::TearDown();
    }
    int32_t BufferGrey(const TKRPoint& point)
    {
        TKRColorRGB16 colour(1, 2, 3);
        desktop->GetPixelColorAt(point, colour);
        // Both parts paint pure greys, so one channel is enough. The shift turns 16 bits into 8:
        // 0xFFFF becomes 255.
        return colour.red >> 8;
    }
    TKRCountedPtr<PaintPart> black, white;
    TKRCountedPtr<TKFWindoidPart> windoid;
};

TEST_F(TranslucentDrag, TheWindoidIsBlendedAtFortyPercentAndItsOldPlaceIsRestored)
{
    ASSERT_EQ(BufferGrey(TKRPoint(150, 120)), 255) << "drawn before the drag";
    TKFWindoidDraggerAnDocker docker(windoid, TKRPoint(10, 10));
    Drag(&docker, TKRPoint(110, 110), {TKRPoint(120, 110), TKRPoint(310, 310)}, false, [&] {
        EXPECT_TRUE(docker.IsTranslucent());
        EXPECT_FALSE(docker.IsOutlining());
        // White over black leaves just the windoid's share: 255 * 154 / 256 = 153.4, cut to 153.
        // The point lies inside the picture, which the last step put at (300, 300).
        EXPECT_EQ(BufferGrey(TKRPoint(350, 320)), 153) << "255 at an opacity of 154/256";
        EXPECT_EQ(BufferGrey(TKRPoint(105, 120)), 0) << "the first image's place restored";
        EXPECT_EQ(BufferGrey(TKRPoint(150, 120)), 0) << "the start, without the windoid";
        // The grab at (10, 10) puts the corner at 310 - 10 = 300 both ways, and the size stays 100
        // by 50.
        EXPECT_EQ(docker.GetLastImageRect(), TKRRect(300, 300, 400, 350));
    });
    EXPECT_EQ(BufferGrey(TKRPoint(350, 320)), 255) << "drawn whole at its new place at the end";
}

TEST_F(TranslucentDrag, APictureThatCannotBeDrawnTurnsTheDragIntoAnOutline)
{
    screen->ClearCalls();
    TKFWindoidDraggerAnDocker docker(windoid, TKRPoint(10, 10));
    // No offscreen can be made: drawing the picture throws inside the windoid.
    const KRGraphicsFactories none = {NoOffscreen, nullptr};
    // The factories are global, so the former ones are kept and put back right after the drag,
    // before anything else needs an offscreen.
    const KRGraphicsFactories* saved = KRSetGraphicsFactories(&none);
    Drag(&docker, TKRPoint(110, 110), {TKRPoint(120, 110), TKRPoint(130, 110)}, false);
    KRSetGraphicsFactories(saved);
    EXPECT_FALSE(docker.IsTranslucent());
    EXPECT_TRUE(docker.IsOutlining());
    EXPECT_EQ(docker.GetDragImage(), nullptr);
    const std::vector<std::string> frames = screen->CallsNamed("FrameRect");
    // The same count as an outline drag of two steps, so the switch happens at the first step and
    // no frame is missed.
    EXPECT_EQ(frames.size(), 3u) << ::testing::PrintToString(frames);
}

} // namespace kfwindoiddockertest
