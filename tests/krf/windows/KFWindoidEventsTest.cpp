// The windoid among the desktop's layers: kinds moving it between layers, display
// states, its adornments' requests, docking sides and the drag rectangle.
#include <gtest/gtest.h>

#include "core/KFCode.h"
#include "kflayout/KFLayoutLeaf.h"
#include "parts/KFLayerPart.h"
#include "support/KFTestDesktop.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoideventstest {

// The windoid is in no layer yet. Tests with a desktop call RefreshKind for that, and must take it
// out of its layer again before the desktop goes.
TKRCountedPtr<TKFWindoidPart> NewWindoid(const TKRRect& bounds, int32_t kind, bool resizable = false)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    info.resizable = resizable;
    info.resizeLimits = TKRRect(30, 30, 1500, 1200);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, kind);
    return windoid;
}

uint8_t Request(TKFWindoidPart* windoid, int32_t code, const TKRPoint& screen = TKRPoint(0, 0))
{
    // The request lives on the stack and its address travels as an integer, so it is valid just
    // for the duration of the call. The result is the windoid's own answer, 1 when it handled the
    // request.
    KFWindoidRequest request{code, 0, screen, nullptr};
    return windoid->HandleMessage(KFWindoidRequestMessage, windoid,
                                  reinterpret_cast<intptr_t>(&request));
}

// Compares by identity in the windoid's own list. That is how a test sees whether the resizer is
// in place, since the windoid can still hand out the adornment through GetResizer.
bool HasOwnChild(TKFWindoidPart* windoid, TKFLeafPart* part)
{
    TKRCountedPtrArray<TKFLeafPart>& own = windoid->GetOwnChildren();
    for (uint32_t i = 0; i < own.GetCount(); ++i)
        if (own[i] == part)
            return true;
    return false;
}

class WindoidEvents : public testing::Test {
protected:
    void TearDown() override { KFClearWindowList(); }
    // A member, so it outlives the desktops that the tests make as local variables.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
};

TEST_F(WindoidEvents, AKindChangeMovesItBetweenLayersOnlyWithADesktop)
{
    // Kind 2 is the document kind and 4 the floating one. With no desktop there is no layer to
    // move to, so SetKind leaves the kind as it was.
    TKRCountedPtr<TKFWindoidPart> alone = NewWindoid(TKRRect(10, 10, 110, 110), 2);
    alone->SetHasTitleBar(false);
    alone->SetKind(KFWindoidKindFloating);
    EXPECT_EQ(alone->GetKind(), KFWindoidKindDocument);
    EXPECT_TRUE(alone->IsHighlighted());

    // Made only now, because the checks above need a program without a desktop.
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(10, 10, 110, 110), 2);
    windoid->RefreshKind();
    EXPECT_EQ(windoid->GetLayerPart(), desktop->GetLayer(KFLayerDocument));
    EXPECT_EQ(desktop->FindWindoidLayer(windoid), KFLayerDocument);
    windoid->SetKind(KFWindoidKindFloating);
    EXPECT_EQ(windoid->GetKind(), KFWindoidKindFloating);
    EXPECT_EQ(desktop->FindWindoidLayer(windoid), KFLayerFloating);
    EXPECT_EQ(windoid->GetLayerPart(), desktop->GetLayer(KFLayerFloating));
    EXPECT_FALSE(windoid->IsHighlighted());
    desktop->RemoveWindoidFromItsLayer(windoid);
}

TEST_F(WindoidEvents, MinimizeAndRestoreGiveBackTheClientRectangleAndLimits)
{
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(100, 120, 300, 260), 4, true);
    windoid->RefreshKind();
    TKRRect client;
    windoid->GetClientRect(client);
    TKRCountedPtr<TKFResizerAdornment> resizer;
    windoid->GetResizer(resizer);
    ASSERT_TRUE(HasOwnChild(windoid, resizer));

    TKRRect before;
    windoid->GetBoundsInParent(before);
    EXPECT_EQ(Request(windoid, KFWindoidRequestMinimize), 1);
    EXPECT_EQ(windoid->GetDisplayState(), KFWindoidStateMinimized);
    TKRRect small;
    windoid->GetBoundsInParent(small);
    // Minimizing keeps the upper left corner and makes the whole windoid 64 by 64.
    EXPECT_EQ(small, TKRRect(before.left, before.top, before.left + 64, before.top + 64));
    // While minimized the limits are opened to the full range, so the ones set at creation must be
    // kept elsewhere for the return to normal.
    EXPECT_EQ(windoid->GetWindowInfo().resizeLimits, TKRRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF));

    EXPECT_EQ(Request(windoid, KFWindoidRequestNormal), 1);
    TKRRect restored;
    windoid->GetClientRect(restored);
    EXPECT_EQ(restored, client);
    EXPECT_EQ(windoid->GetWindowInfo().resizeLimits, TKRRect(30, 30, 1500, 1200));
    EXPECT_TRUE(HasOwnChild(windoid, resizer));

    // Maximized: the content on the document area and no resizer.
    EXPECT_EQ(Request(windoid, KFWindoidRequestMaximize), 1);
    TKRRect area;
    KFGetDocumentArea(area, windoid->GetWindowInfo().kind);
    windoid->GetClientRect(client);
    EXPECT_EQ(client, area);
    // A maximized windoid cannot be resized by hand, so the resizer leaves the own list, the same
    // list that was checked for its return above.
    EXPECT_FALSE(HasOwnChild(windoid, resizer));
    desktop->RemoveWindoidFromItsLayer(windoid);
}

TEST_F(WindoidEvents, AResizeRequestWithoutResizingIsHandledAndChangesNothing)
{
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(100, 100, 300, 200), 4);
    TKRRect before;
    windoid->GetBoundsInParent(before);
    EXPECT_EQ(Request(windoid, KFWindoidRequestResize), 1);
    // A request message with a null request is also answered with 1 and changes nothing.
    EXPECT_EQ(windoid->HandleMessage(KFWindoidRequestMessage, windoid, 0), 1);
    TKRRect after;
    windoid->GetBoundsInParent(after);
    EXPECT_EQ(after, before);
}

TEST_F(WindoidEvents, OnlyADocumentAnswersTheDocumentWindowQuery)
{
    TKRCountedPtr<TKFWindoidPart> document = NewWindoid(TKRRect(0, 0, 100, 100), 2);
    TKRCountedPtr<TKFWindoidPart> panel = NewWindoid(TKRRect(0, 0, 100, 100), 4);
    // Starts out holding the panel, so that finding null afterwards proves the panel cleared the
    // answer and did not just leave it alone.
    TKRCountedPtr<TKFBaseWindow> found(panel.Get());
    EXPECT_EQ(panel->HandleMessage(KFFrontDocumentWindowMessage, nullptr,
                                   reinterpret_cast<intptr_t>(&found)),
              0);
    EXPECT_EQ(found.Get(), nullptr);
    EXPECT_EQ(document->HandleMessage(KFFrontDocumentWindowMessage, nullptr,
                                      reinterpret_cast<intptr_t>(&found)),
              1);
    EXPECT_EQ(found.Get(), document.Get());
}

class DockSides : public WindoidEvents {
protected:
    void SetUp() override
    {
        // One leaf fills the whole layout and has the windoid's bin ID, which gives the windoid a
        // place to dock; without that match FindDockSide would have no side to offer.
        KFNewLayoutLeaf(pane, nullptr, nullptr);
        pane->SetLayoutID(KFCode("Pane"));
        desktop->SetLayout(pane);
        windoid = NewWindoid(TKRRect(100, 100, 200, 200), 4);
        windoid->SetLayoutBinID(KFCode("Pane"));
    }
    void TearDown() override
    {
        desktop->SetLayout(nullptr);
        WindoidEvents::TearDown();
    }
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFLayoutElement> pane;
    TKRCountedPtr<TKFWindoidPart> windoid;
};

TEST_F(DockSides, TheTopIsTestedFirstAndFortyPixelsIsTooFar)
{
    // Top 30 and left 10 are both under 40. The left is nearer, but the top is answered while its
    // option is set, so the order of testing decides and not the distance.
    const TKRRect nearTopLeft(10, 30, 110, 130);
    windoid->SetOption(1);
    windoid->SetOption(2);
    EXPECT_EQ(windoid->FindDockSide(nearTopLeft), 1);
    windoid->ClearOption(1);
    EXPECT_EQ(windoid->FindDockSide(nearTopLeft), 2);
    EXPECT_EQ(windoid->FindDockSide(TKRRect(40, 100, 140, 200)), 0);
    EXPECT_EQ(windoid->FindDockSide(TKRRect(39, 100, 139, 200)), 2);
    // Without a bin there is nowhere to dock, whatever the position and the options say.
    windoid->SetLayoutBinID(0);
    EXPECT_EQ(windoid->FindDockSide(nearTopLeft), 0);
}

TEST_F(WindoidEvents, TheDragRectangleIsMovedIntoTheAllowedArea)
{
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(0, 0, 200, 100), 4);
    TKRCountedPtr<TKFTitleBarAdornment> bar;
    windoid->GetTitleBar(bar);
    // The title bar lies above the client and is 20 high, so the client's top may not go above 20
    // if the bar is to stay in the area.
    bar->SetBounds(TKRRect(0, 0, 200, 20), false, false);
    TKRRect rect(-50, 5, 150, 105);
    windoid->ConstrainDragRect(rect, TKRRect(0, 0, 800, 600), true);
    // The rectangle is moved, not cut: 50 to the right and 15 down, still 200 by 100.
    EXPECT_EQ(rect, TKRRect(0, 20, 200, 120));

    rect = TKRRect(700, 100, 900, 200);
    windoid->ConstrainDragRect(rect, TKRRect(0, 0, 800, 600), true);
    // Hanging out 100 at the right is allowed by default. Once the windoid has to stay wholly
    // inside, the same rectangle moves left by 100.
    EXPECT_EQ(rect, TKRRect(700, 100, 900, 200));
    windoid->SetKeepsWhollyInside(true);
    windoid->ConstrainDragRect(rect, TKRRect(0, 0, 800, 600), true);
    EXPECT_EQ(rect, TKRRect(600, 100, 800, 200));
}

TEST_F(WindoidEvents, HidingAnActiveWindoidActivatesItsLayer)
{
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFWindoidPart> back = NewWindoid(TKRRect(0, 0, 100, 100), 4);
    TKRCountedPtr<TKFWindoidPart> front = NewWindoid(TKRRect(50, 50, 150, 150), 4);
    back->RefreshKind();
    front->RefreshKind();
    back->Show(true, true);
    front->Show(true, true);
    // The layer itself has to be active, or neither windoid would be and hiding the front one
    // would have nothing to pass on.
    desktop->GetLayer(KFLayerFloating)->SetWindowActive(true);
    ASSERT_TRUE(front->IsActive());
    front->Show(false, true);
    EXPECT_FALSE(front->IsShown());
    EXPECT_FALSE(front->IsActive());
    EXPECT_TRUE(back->IsActive());
    desktop->RemoveWindoidFromItsLayer(front);
    desktop->RemoveWindoidFromItsLayer(back);
}

// A windoid whose responders refuse command 1.
class RefusingWindoid : public TKFWindoidPart {
public:
    explicit RefusingWindoid(const TKRWindowInfo& info) : TKFWindoidPart(info, 4) {}
    // Command 1 alone is refused, and the click test below depends on that refusal.
    bool IsCommandEnabled(int32_t command) override { return command != 1; }
};

TEST_F(WindoidEvents, AClickBringsItForwardOnlyWithClickThroughOrWhenTaken)
{
    KFStandInDesktop desktop;
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 100, 100);
    TKRCountedPtr<TKFWindoidPart> back;
    TKFWindoidPart::Create(back, info, 4);
    TKRCountedPtr<TKFWindoidPart> front = NewWindoid(TKRRect(50, 50, 150, 150), 4);
    // Shown in this order, the second ends up in front of the first.
    for (TKFWindoidPart* w : {back.Get(), front.Get()}) {
        w->RefreshKind();
        w->Show(true, true);
    }
    ASSERT_TRUE(front->IsFrontInLayer());
    // No drag on the background, so nothing takes the click.
    back->SetContentMoveMode(0);
    // A point on the background: inside the content, clear of the title bar above it.
    TKRRect client;
    back->GetClientRect(client);
    back->ScreenToLocalRect(client);
    const TKRPoint onBackground(client.left + 20, client.top + 20);

    TKFFlagPair result;
    // Nothing takes the click and click-through is off, so it is reported as not handled and the
    // order stays as it was.
    back->DispatchMouseDown(result, onBackground, nullptr);
    EXPECT_FALSE(result.IsHandled());
    EXPECT_FALSE(back->IsFrontInLayer());

    // The same click at the same point now works, so clickS is what made the difference. The info
    // is reused below, which gives the refusing windoid click-through as well.
    info.clickS = 1;
    back->SetWindowInfo(info);
    back->DispatchMouseDown(result, onBackground, nullptr);
    EXPECT_TRUE(back->IsFrontInLayer());

    TKRCountedPtr<RefusingWindoid> refusing;
    TKRCountedPtrOut<RefusingWindoid>(&refusing).AdoptNew(new RefusingWindoid(info));
    refusing->RefreshKind();
    refusing->Show(true, false);
    // Puts another windoid in front, so that the refusing one has somewhere to come forward to.
    back->BringToFront();
    refusing->DispatchMouseDown(result, TKRPoint(20, 20), nullptr);
    EXPECT_TRUE(result.IsHandled());
    // The refused click still counts as handled, but the second flag stays false and the windoid
    // keeps its place behind.
    EXPECT_FALSE(result.GetSecond());
    EXPECT_FALSE(refusing->IsFrontInLayer());
    // The list needs one element type, hence the cast of the derived pointer.
    for (TKFWindoidPart* w : {back.Get(), front.Get(), static_cast<TKFWindoidPart*>(refusing.Get())})
        desktop->RemoveWindoidFromItsLayer(w);
}

} // namespace kfwindoideventstest
