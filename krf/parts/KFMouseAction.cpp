/*
 * Runs a mouse drag in phases: begin, continue, end. Dispatch hands the action to the application;
 * a continue step reads the mouse, constrains the point, takes the highlight away, calls
 * TrackMouse and draws the highlight again for the action returned. That may be the same action,
 * another one that takes over the phase, threshold and points, or null. Points are kept in the
 * tracked part's coordinates, or in screen coordinates when there is no part. The perpetual mouse
 * lets a drag run on past the screen edge by moving the cursor back to the middle.
 */
#include "parts/KFMouseAction.h"

#include "KRCursor.h"
#include "KREvent.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "core/KFApplication.h"
#include "lists/KFScrollPart.h"
#include "parts/KFLeafPart.h"
#include "windows/KFDesktopWindow.h"

const KRInterfaceId g_KFPerpetualMouseInterfaceID =
    KRMakeInterfaceId(0x3E8A51C2, 0x64D0, 0x4B1F, 0x8E, 0x27, 0x5C, 0x91, 0x0B, 0x7A, 0xD3, 0x46);

namespace {

// A plain pointer: setting it neither keeps the action alive nor deletes the one before.
TKFMouseAction* g_trackingAction = nullptr;

constexpr TKRRect kNoDesktopArea(0, 0, 800, 600);
constexpr int32_t kPerpetualInset = 5;

bool PlainMouseTracking()
{
    TKFApplication* application = KFGetApplication();
    return application && application->GetWindowSettings().plainMouseTracking != 0;
}

uint32_t Distance(int32_t a, int32_t b)
{
    // Subtracting as unsigned keeps far apart values from overflowing: 2147483647 and -1 give
    // 2147483648, which an int32_t could not hold.
    return a > b ? static_cast<uint32_t>(a) - static_cast<uint32_t>(b)
                 : static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
}

} // namespace

TKFMouseAction* KFGetTrackingMouseAction() { return g_trackingAction; }
void KFSetTrackingMouseAction(TKFMouseAction* action) { g_trackingAction = action; }

// ---- the perpetual mouse

TKRPerpetualMouseCore::~TKRPerpetualMouseCore()
{
    // A drag dropped halfway still puts the cursor back and shows it again.
    if (active)
        Stop();
}

void TKRPerpetualMouseCore::Start(const TKRRect& area, const TKRPoint& point, bool hide)
{
    hideCursor = hide;
    bounds = area;
    startPoint = point;
    // virtualPoint is the position reported to the drag and may leave bounds; referencePoint is
    // where the real cursor was last seen or put.
    virtualPoint = point;
    RecenterReference(point);
    if (hide)
        KRHideCursor();
    active = 1;
}

void TKRPerpetualMouseCore::RecenterReference(const TKRPoint& point)
{
    // Inside bounds the cursor is left alone and its position is the base for the next read.
    // Outside, it is moved to the centre: for bounds of 5 to 795 across and 5 to 595 down, that is
    // (400, 300).
    if (bounds.Contains(point)) {
        referencePoint = point;
        return;
    }
    referencePoint = TKRPoint((bounds.left + bounds.right) >> 1, (bounds.top + bounds.bottom) >> 1);
    KRSetCursorPosition(referencePoint);
}

TKRPoint TKRPerpetualMouseCore::ReadPosition()
{
    const TKRPoint now = KRInputMousePosition();
    // Adds the movement since the last read. With those bounds and both points at x 790, a cursor
    // at 797 gives virtual 797 and is moved to 400; a cursor at 410 on the next read then gives
    // 807.
    virtualPoint.x += now.x - referencePoint.x;
    virtualPoint.y += now.y - referencePoint.y;
    RecenterReference(now);
    return virtualPoint;
}

void TKRPerpetualMouseCore::Stop()
{
    // The cursor returns to where the drag began, not to the virtual position, and does so before
    // it is shown.
    KRSetCursorPosition(startPoint);
    if (hideCursor)
        KRShowCursor();
    active = 0;
}

KRErr TKFPerpetualMouse::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFPerpetualMouseInterfaceID)
        return TKRSMPCountedObject::QueryInterface(id, slot);
    // The slot must be a counted pointer to this interface, not a raw pointer.
    TKRCountedPtrOut<IKFPerpetualMouse>(static_cast<TKRCountedPtr<IKFPerpetualMouse>*>(slot))
        .Assign(this);
    return KRNoErr;
}

void TKFPerpetualMouse::StartTracking(const TKRPoint* screenPoint, bool hideCursor)
{
    TKRRect area = kNoDesktopArea;
    if (TKFWindow* desktop = KFGetDesktopWindow())
        desktop->GetContentBounds(area);
    // The margin makes the cursor turn back before it reaches the screen edge, where further
    // movement could no longer be measured.
    area.Inset(kPerpetualInset, kPerpetualInset);
    fCore.Start(area, screenPoint ? *screenPoint : TKRPoint(0, 0), hideCursor);
}

void TKFPerpetualMouse::GetPosition(TKRPoint& out) { out = fCore.ReadPosition(); }

void TKFPerpetualMouse::StopTracking() { fCore.Stop(); }

void KFCreatePerpetualMouse(TKRCountedPtr<IKFPerpetualMouse>& out)
{
    out = nullptr;
    TKFPerpetualMouse* mouse = new TKFPerpetualMouse;
    TKRCountedPtrOut<IKFPerpetualMouse>(&out).Assign(mouse);
    // Gives up the reference from creation once out holds the object, so that out alone keeps it
    // alive.
    mouse->Release();
}

// ---- the mouse action

TKFMouseAction::TKFMouseAction(int32_t command, TKFActionResponder* owner, bool canUndo,
                               bool causesChange, TKFResponder* target, TKFLeafPart* trackedPart,
                               TKFScrollPart* scroller, const TKRPoint* initialPoint,
                               bool pinToPart)
    : TKFAction(command, owner, canUndo, causesChange, target), fTrackedPart(trackedPart),
      fInitialPoint(initialPoint ? *initialPoint : TKRPoint(0, 0)), fConstrain(0),
      fPinToPart(pinToPart), fTrackBeforeThreshold(0), fScroller(scroller), fPhase(kBegin),
      fFirstPoint(0, 0), fPreviousPoint(0, 0), fCurrentPoint(0, 0), fHighlightFirstPoint(0, 0),
      fHighlightPreviousPoint(0, 0), fHighlightCurrentPoint(0, 0), fThreshold(0, 0),
      fThresholdPassed(0), fHighlightShown(0), fHideCursor(0), fUsePerpetualMouse(0), fAutoScroll(1)
{
}

// The perpetual mouse stops itself when this was its last reference.
TKFMouseAction::~TKFMouseAction()
{
    fHideCursor = 0;
    fPerpetualMouse = nullptr;
}

void TKFMouseAction::Dispatch()
{
    // The driver may delete this action.
    const bool hidCursor = fHideCursor != 0;
    // From here on this action may be gone, so the code below uses just the result and the local
    // copy of the cursor flag.
    TKFMouseAction* result = nullptr;
    if (TKFApplication* application = KFGetApplication())
        result =
            application->TrackMouseAction(fInitialPoint, KFDragThresholdX, KFDragThresholdY, this);
    if (result) {
        // The owner takes the finished action over; without an owner it is deleted here.
        if (TKFActionResponder* owner = result->GetOwner())
            owner->PerformAction(result);
        else
            delete result;
    } else if (hidCursor) {
        KRShowCursor();
    }
}

void TKFMouseAction::MarkFinished()
{
    TKFAction::MarkFinished();
    // The pointer and the cursor flag are cleared as they are used, so a second call neither stops
    // the perpetual mouse nor shows the cursor again.
    if (fUsePerpetualMouse && fPerpetualMouse) {
        fPerpetualMouse->StopTracking();
        fPerpetualMouse = nullptr;
    }
    if (fHideCursor) {
        KRShowCursor();
        fHideCursor = 0;
    }
}

TKFMouseAction* TKFMouseAction::BeginTracking(const TKRPoint* initialPoint,
                                              const TKRPoint& threshold)
{
    fPhase = kBegin;
    fThresholdPassed = 0;
    // The application's plain tracking setting overrides what the action asked for, and has to be
    // applied before either option is used below.
    if (PlainMouseTracking()) {
        fUsePerpetualMouse = 0;
        fHideCursor = 0;
    }
    const TKRPoint start = initialPoint ? *initialPoint : fInitialPoint;
    if (fUsePerpetualMouse) {
        KFCreatePerpetualMouse(fPerpetualMouse);
        TKRPoint screen = start;
        if (fTrackedPart)
            fTrackedPart->LocalToScreenPoint(screen);
        // The perpetual mouse works in screen coordinates. It is told not to hide the cursor
        // because the action does that itself through fHideCursor; hiding in both places would
        // need two calls to show it.
        fPerpetualMouse->StartTracking(&screen, false);
    }
    if (fHideCursor)
        KRHideCursor();
    fFirstPoint = fPreviousPoint = fCurrentPoint = start;
    fThreshold = threshold;
    // With no action before it, this just prepares the tracked part.
    TakeOverFrom(nullptr);
    ConstrainPoint(true);
    // The drag starts from the constrained point, so that pinning the start does not count as
    // movement towards the threshold.
    fFirstPoint = fPreviousPoint = fCurrentPoint;
    TKFMouseAction* next = TrackMovement(true);
    if (next) {
        next->fFirstPoint = next->fPreviousPoint = next->fCurrentPoint;
        next->SetHighlight(true, true);
    }
    return next;
}

TKFMouseAction* TKFMouseAction::ContinueTracking()
{
    fPhase = kContinue;
    TKRPoint delta(0, 0);
    PrepareTrackedPart();
    // Kept in screen coordinates, because the action returned below may track another part and
    // needs the point converted for that one.
    TKRPoint mouse;
    GetMousePosition(mouse);
    fCurrentPoint = mouse;
    ScreenToTracked(fCurrentPoint);

    if (!fThresholdPassed) {
        ConstrainPoint(fPreviousPoint != fCurrentPoint);
        // Either axis is enough, and the exact distance counts: with a threshold of 4, moving from
        // 10 to 14 passes. Once passed it stays passed, even if the mouse comes back.
        if (Distance(fCurrentPoint.x, fFirstPoint.x) >= static_cast<uint32_t>(fThreshold.x) ||
            Distance(fCurrentPoint.y, fFirstPoint.y) >= static_cast<uint32_t>(fThreshold.y))
            fThresholdPassed = 1;
    }
    if (fThresholdPassed || fTrackBeforeThreshold) {
        ConstrainPoint(fPreviousPoint != fCurrentPoint);
        // Auto-scroll needs a mouse movement as well as a point outside the scroller's visible
        // area, so a mouse held still out there does not scroll by itself.
        if (fAutoScroll && fScroller && fTrackedPart && fPreviousPoint != fCurrentPoint) {
            TKRPoint inScroller = fCurrentPoint;
            fTrackedPart->LocalToRootPoint(inScroller);
            fScroller->RootToLocalPoint(inScroller);
            TKRRect visible;
            fScroller->GetLocalBounds(visible);
            if (!visible.Contains(inScroller)) {
                fScroller->GetAutoScrollDelta(inScroller, delta);
                // The content is about to move by delta under the mouse, so the point moves along
                // with it and is then constrained again.
                fCurrentPoint.x += delta.x;
                fCurrentPoint.y += delta.y;
                ConstrainPoint(fPreviousPoint != fCurrentPoint);
            }
        }
    }

    const bool scrolled = delta != TKRPoint(0, 0);
    const bool moved = fPreviousPoint != fCurrentPoint;
    // The highlight has to go before the scroll; afterwards the saved points would no longer match
    // the place where it was drawn.
    SetHighlight(moved || scrolled, false);
    if (scrolled) {
        ScrollBy(delta);
        PrepareTrackedPart();
    }
    TKFMouseAction* next = TrackMovement(moved);
    if (next) {
        next->SetHighlight(moved || scrolled, true);
        if (next->fTrackedPart) {
            // Worked out afresh from the mouse, since the part may be another one or may have
            // scrolled. Before the threshold the point is left unconstrained unless the action
            // tracks from the start.
            next->fCurrentPoint = mouse;
            next->fTrackedPart->ScreenToLocalPoint(next->fCurrentPoint);
            if (next->fThresholdPassed || next->fTrackBeforeThreshold)
                next->ConstrainPoint(moved);
        }
        next->fPreviousPoint = next->fCurrentPoint;
    }
    return next;
}

TKFMouseAction* TKFMouseAction::EndTracking()
{
    fPhase = kEnd;
    PrepareTrackedPart();
    // A click that never became a drag ends where it was.
    if (!fThresholdPassed)
        fCurrentPoint = fPreviousPoint;
    // The highlight is removed before the last TrackMouse call, so the final step runs on a part
    // without feedback drawn over it.
    SetHighlight(true, false);
    return TrackMovement(true);
}

TKFMouseAction* TKFMouseAction::TrackMovement(bool moved)
{
    // TrackMouse may change the points, so it gets copies that are written back before any
    // handover; a new action thus takes over the changed values. TrackMouse must not delete this
    // action, whose fields are used afterwards.
    TKFLeafPart* partBefore = fTrackedPart;
    TKRPoint first = fFirstPoint;
    TKRPoint previous = fPreviousPoint;
    TKRPoint current = fCurrentPoint;
    TKFMouseAction* result = TrackMouse(fPhase, first, previous, current, moved);
    fFirstPoint = first;
    fPreviousPoint = previous;
    fCurrentPoint = current;
    if (result == this) {
        // The action moved itself to another part: its points follow.
        if (fTrackedPart != partBefore) {
            ConvertPointsFrom(partBefore);
            PrepareTrackedPart();
        }
    } else if (result) {
        result->TakeOverFrom(this);
    }
    return result;
}

bool TKFMouseAction::IsMouseUp() { return !KRIsStillDown(); }

void TKFMouseAction::TrackConstrain(int32_t, const TKRPoint&, const TKRPoint&, TKRPoint&, bool) {}

void TKFMouseAction::TrackFeedback(int32_t, const TKRPoint&, const TKRPoint&, const TKRPoint&, bool,
                                   bool)
{
}

TKFMouseAction* TKFMouseAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&, TKRPoint& current,
                                           bool)
{
    // By default the drag goes on until the button is released, and then counts only if the point
    // still hits the tracked part, as with a push button. Null means nothing is to be performed.
    if (phase != kEnd)
        return this;
    if (!fTrackedPart)
        return nullptr;
    // The hit test takes root coordinates.
    TKRPoint root = current;
    fTrackedPart->LocalToRootPoint(root);
    return fTrackedPart->HitTest(root) ? this : nullptr;
}

void TKFMouseAction::ScrollBy(const TKRPoint& delta)
{
    if (!fScroller)
        return;
    fScroller->ScrollBy(delta, false, false);
    fScroller->UpdateScrollBars();
}

void TKFMouseAction::GetTrackingContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    out = nullptr;
    if (fTrackedPart) {
        fTrackedPart->GetDrawingContext(out);
        return;
    }
    if (TKFWindow* desktop = KFGetDesktopWindow())
        desktop->GetDrawingContext(out);
    if (!out)
        KRGetScreenGraphicContext(&out);
}

void TKFMouseAction::PrepareTrackedPart()
{
    if (fTrackedPart)
        fTrackedPart->BindGraphicContext(nullptr);
}

void TKFMouseAction::TakeOverFrom(TKFMouseAction* previous)
{
    // fThresholdPassed is not taken over: a new action measures again, but from the first point of
    // the old one. The points are converted last, once all six have been copied.
    if (previous) {
        fPhase = previous->fPhase;
        fThreshold = previous->fThreshold;
        fFirstPoint = previous->fFirstPoint;
        fPreviousPoint = previous->fPreviousPoint;
        fCurrentPoint = previous->fCurrentPoint;
        fHighlightFirstPoint = previous->fHighlightFirstPoint;
        fHighlightPreviousPoint = previous->fHighlightPreviousPoint;
        fHighlightCurrentPoint = previous->fHighlightCurrentPoint;
        ConvertPointsFrom(previous->fTrackedPart);
    }
    PrepareTrackedPart();
}

void TKFMouseAction::ConvertPointsFrom(TKFLeafPart* from)
{
    // A null from means the points are in screen coordinates already. Otherwise they go from the
    // old part to the screen and on to the new part; the same part needs no conversion.
    if (from && from == fTrackedPart)
        return;
    TKRPoint* points[] = {&fFirstPoint,          &fPreviousPoint,          &fCurrentPoint,
                          &fHighlightFirstPoint, &fHighlightPreviousPoint, &fHighlightCurrentPoint};
    for (TKRPoint* point : points) {
        if (from)
            from->LocalToScreenPoint(*point);
        ScreenToTracked(*point);
    }
}

void TKFMouseAction::ScreenToTracked(TKRPoint& point)
{
    if (fTrackedPart)
        fTrackedPart->ScreenToLocalPoint(point);
}

void TKFMouseAction::SetHighlight(bool moved, bool on)
{
    // Only a change of state draws, so turning the highlight off twice does not undraw it twice.
    if (on == (fHighlightShown != 0))
        return;
    if (on) {
        TrackFeedback(fPhase, fFirstPoint, fPreviousPoint, fCurrentPoint, moved, true);
        if (moved) {
            fHighlightFirstPoint = fFirstPoint;
            fHighlightPreviousPoint = fPreviousPoint;
            fHighlightCurrentPoint = fCurrentPoint;
        }
    } else {
        // Undrawn exactly where it was drawn.
        TrackFeedback(fPhase, fHighlightFirstPoint, fHighlightPreviousPoint, fHighlightCurrentPoint,
                      moved, false);
    }
    fHighlightShown = on;
}

void TKFMouseAction::ConstrainPoint(bool moved)
{
    // Pinning comes first, so TrackConstrain starts from a point inside the part and has the last
    // word on the result.
    if (fPinToPart && fTrackedPart) {
        TKRRect bounds;
        fTrackedPart->GetLocalBounds(bounds);
        TKRPoint pinned;
        bounds.PinPoint(fCurrentPoint, pinned);
        fCurrentPoint = pinned;
    }
    if (fConstrain) {
        TKRPoint current = fCurrentPoint;
        TrackConstrain(fPhase, fFirstPoint, fPreviousPoint, current, moved);
        fCurrentPoint = current;
    }
}

void TKFMouseAction::ForgetPart(TKFLeafPart* part)
{
    // Drops the pointer without undrawing or converting; DetachFromPart is the one that also takes
    // the highlight away.
    if (part == fTrackedPart)
        fTrackedPart = nullptr;
}

void TKFMouseAction::GetMousePosition(TKRPoint& out)
{
    if (fUsePerpetualMouse && fPerpetualMouse)
        fPerpetualMouse->GetPosition(out);
    else
        out = KRInputMousePosition();
}

void TKFMouseAction::DetachFromPart()
{
    // Must come while the part is still set, because the feedback is undrawn in its coordinates.
    // The current point is then read again in screen coordinates.
    if (fHighlightShown)
        SetHighlight(fCurrentPoint != fPreviousPoint, false);
    fTrackedPart = nullptr;
    GetMousePosition(fCurrentPoint);
}

// Gives null for a null part and for a part that is not a scroll part.
TKFScrollPart* KFAsScrollPart(TKFLeafPart* part) { return dynamic_cast<TKFScrollPart*>(part); }
