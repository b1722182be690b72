/*
 * Tracks a mouse drag that moves a part, moves some of its edges, or resizes a windoid. TrackMouse
 * stores the pointer in fCurrentPoint and calls the virtual ComputeNewBounds, which works out
 * fNewBounds afresh from fStartBounds; TrackFeedback applies them to the part and has it redrawn
 * at once or moves an inverted outline. The sizer replaces the plain move with edge moves inside
 * size limits, and the windoid sizer adds a screen limit to that. kBegin has to come first, since
 * it fixes the anchor and, for a windoid, the insets and the outline mode.
 */
#include "parts/KFPartDragger.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRPlatformWindow.h"
#include "core/KFApplication.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

// Checked before anything of the part is used.
TKFLeafPart* RequirePart(TKFLeafPart* part)
{
    if (!part)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
    return part;
}

TKFLeafPart* TrackedPartOf(TKFLeafPart* part, bool windowCoordinates)
{
    if (windowCoordinates)
        return part->GetWindowPtr();
    return part->GetParentLeafPtr();
}

// The press point, given in the part's own coordinates, in the coordinates the mouse is
// tracked in: the anchor and every later point must be in one system, or the part
// jumps by its own offset in its parent.
TKRPoint TrackedStartPoint(TKFLeafPart* part, const TKRPoint& startPoint, bool windowCoordinates)
{
    // Runs while the public constructor evaluates its arguments, so a null part raises before the
    // delegated constructor dereferences it.
    RequirePart(part);
    TKRPoint start = startPoint;
    if (TKFLeafPart* tracked = TrackedPartOf(part, windowCoordinates)) {
        part->LocalToScreenPoint(start);
        tracked->ScreenToLocalPoint(start);
    } else if (windowCoordinates) {
        part->LocalToRootPoint(start);
    } else {
        part->LocalToParentPoint(start);
    }
    return start;
}

void ScreenBoundsOf(TKFLeafPart* part, TKRRect& rect)
{
    part->GetLocalBounds(rect);
    part->LocalToScreenRect(rect);
}

} // namespace

// ---- the part dragger

TKFPartDragger::TKFPartDragger(TKFLeafPart* part, const TKRPoint& startPoint,
                               bool windowCoordinates)
    : TKFPartDragger(part, TrackedStartPoint(part, startPoint, windowCoordinates),
                     windowCoordinates, CheckedPart())
{
}

// The part was checked and the start point converted before this runs.
TKFPartDragger::TKFPartDragger(TKFLeafPart* part, const TKRPoint& trackedStart,
                               bool windowCoordinates, CheckedPart)
    : TKFMouseAction(KFPartDraggerCommand, part->GetActionResponderPtr(), false, false,
                     part->AsResponder(), TrackedPartOf(part, windowCoordinates), nullptr,
                     &trackedStart, false),
      fCurrentPoint(trackedStart), fAnchorPoint(trackedStart), fOutlineMode(0), fPart(part)
{
    // Taken once, in the parent's coordinates; later steps start from these bounds, so a limit
    // applied in one step leaves no trace in the next.
    part->GetBoundsInParent(fStartBounds);
    fNewBounds = fStartBounds;
}

TKFPartDragger::~TKFPartDragger()
{
    // A part hidden at kBegin would otherwise stay invisible after the drag. The update request
    // comes last so that it covers the invalidation.
    if (fOutlineMode && fPart) {
        fPart->Invalidate();
        fPart->SetShown(true, false);
        fPart->AddUpdateRect(KFUpdateNowRect);
    }
    fPart = nullptr;
}

TKFMouseAction* TKFPartDragger::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint&,
                                           TKRPoint& current, bool)
{
    if (phase == kBegin) {
        fAnchorPoint = fCurrentPoint = first;
        fNewBounds = fStartBounds;
        // The mode must be settled before this runs: TKFWindoidSizer decides it first and then
        // calls here, and the destructor goes by the same flag.
        if (fOutlineMode) {
            fPart->Invalidate();
            fPart->SetShown(false, false);
            fPart->AddUpdateRect(KFUpdateNowRect);
        }
    } else if (phase == kContinue && current != fAnchorPoint) {
        TKFDesktopWindow* desktop = KFGetDesktopWindow();
        TKFLeafPart* tracked = GetTrackedPart();
        // A pointer outside the desktop is pulled back to its edge, which is tested in screen
        // coordinates. As current is a reference, the caller gets the pinned point too.
        if (desktop && tracked) {
            TKRPoint screen = current;
            tracked->LocalToScreenPoint(screen);
            TKRRect area;
            desktop->GetScreenBounds(area, false);
            if (!area.Contains(screen)) {
                TKRPoint pinned;
                area.PinPoint(screen, pinned);
                tracked->ScreenToLocalPoint(pinned);
                current = pinned;
            }
        }
        fCurrentPoint = current;
        ComputeNewBounds();
    }
    return this;
}

void TKFPartDragger::ComputeNewBounds()
{
    fNewBounds = fStartBounds;
    const TKFConstraints& sides = fPart->GetPartInfo().constraints;
    // A part with constraints keeps its start bounds. A free one, with anchor (10, 10) and current
    // (25, 4), is offset by (15, -6).
    if (!sides.HasConstraints())
        fNewBounds.Offset(fCurrentPoint.x - fAnchorPoint.x, fCurrentPoint.y - fAnchorPoint.y);
}

void TKFPartDragger::ApplyNewBounds()
{
    TKRRect bounds;
    fPart->GetBoundsInParent(bounds);
    TKFConstraints sides = fPart->GetPartInfo().constraints;
    sides.ApplyToRect(bounds, fNewBounds);
    fPart->SetBounds(bounds, true, true);
}

void TKFPartDragger::TrackFeedback(int32_t phase, const TKRPoint&, const TKRPoint&,
                                   const TKRPoint&, bool moved, bool on)
{
    if (phase < kBegin || phase > kEnd || !moved || !on)
        return;
    TKRRect before;
    ScreenBoundsOf(fPart, before);
    ApplyNewBounds();
    TKRRect after;
    ScreenBoundsOf(fPart, after);
    if (!fOutlineMode) {
        fPart->AddUpdateRect(KFUpdateNowRect);
        return;
    }
    if (!KFGetDesktopWindow())
        return;
    TKRPlatformWindow* platform = fPart->GetPlatformWindowPtr();
    if (!platform)
        return;
    TKRCountedPtr<IKRGraphicContext> context;
    platform->GetGraphicContext(context);
    if (!context)
        return;
    // Each side of the outline shifts as far as the same side of the part: a part's left going
    // from 100 to 110 takes a frame's left from 98 to 108. Only differences count, so frame and
    // bounds may use different origins.
    const TKRRect frame(fOutlineFrame.left + after.left - before.left,
                        fOutlineFrame.top + after.top - before.top,
                        fOutlineFrame.right + after.right - before.right,
                        fOutlineFrame.bottom + after.bottom - before.bottom);
    {
        TKRSaveOriginAndClip saveOrigin(context);
        TKRSavePen savePen(context);
        // The frame is in root coordinates and may reach beyond the part, so neither the part's
        // origin nor its clip may apply.
        context->SetOrigin(TKRPoint(0, 0));
        context->ResetClip();
        context->SetPen(KFOutlinePenMode, KFOutlinePenPattern, KFOutlinePenWidth, TKRColorRGB16(0, 0, 0));
        // The pen inverts, so the same frame drawn twice cancels out. TrackMouse computes no
        // bounds at kEnd, so an unchanged frame drawn once there lands on the one on screen and
        // removes it.
        context->FrameRect(frame);
        // Inverting the old frame once more takes it away.
        if (phase == kContinue)
            context->FrameRect(fOutlineFrame);
    }
    fOutlineFrame = frame;
}

// ---- the part sizer

TKFPartSizer::TKFPartSizer(TKFLeafPart* part, const TKRPoint& startPoint, uint16_t edges,
                           bool windowCoordinates, const TKRPoint& minimum,
                           const TKRPoint& maximum)
    : TKFPartDragger(part, startPoint, windowCoordinates), fEdges(edges), fMinimum(minimum),
      fMaximum(maximum)
{
}

void TKFPartSizer::ComputeNewBounds()
{
    // With edges 9, top and right, a drag of (12, -5) takes 5 from top and adds 12 to right; left
    // and bottom stay.
    fNewBounds = fStartBounds;
    const int32_t dx = fCurrentPoint.x - fAnchorPoint.x;
    const int32_t dy = fCurrentPoint.y - fAnchorPoint.y;
    if (fEdges & KFWindoidEdgeTop)
        fNewBounds.top += dy;
    if (fEdges & KFWindoidEdgeBottom)
        fNewBounds.bottom += dy;
    if (fEdges & KFWindoidEdgeLeft)
        fNewBounds.left += dx;
    if (fEdges & KFWindoidEdgeRight)
        fNewBounds.right += dx;
    // A minimum above the maximum on either axis turns off the limits on both.
    if (fMinimum.x > fMaximum.x || fMinimum.y > fMaximum.y)
        return;
    // The dragged edge gives way and the opposite one stays put. With right at 300, a minimum of
    // 100 and left dragged to 250, the width of 50 is too small and left goes back to 200. If
    // neither side is dragged, the width is not corrected.
    auto limitWidth = [this](bool tooFar, int32_t width) {
        if (!tooFar)
            return;
        if (fEdges & KFWindoidEdgeLeft)
            fNewBounds.left = fNewBounds.right - width;
        else if (fEdges & KFWindoidEdgeRight)
            fNewBounds.right = fNewBounds.left + width;
    };
    auto limitHeight = [this](bool tooFar, int32_t height) {
        if (!tooFar)
            return;
        if (fEdges & KFWindoidEdgeTop)
            fNewBounds.top = fNewBounds.bottom - height;
        else if (fEdges & KFWindoidEdgeBottom)
            fNewBounds.bottom = fNewBounds.top + height;
    };
    limitWidth(fNewBounds.right - fNewBounds.left < fMinimum.x, fMinimum.x);
    limitHeight(fNewBounds.bottom - fNewBounds.top < fMinimum.y, fMinimum.y);
    if (fMaximum.x == 0 && fMaximum.y == 0)
        return;
    limitWidth(fNewBounds.right - fNewBounds.left > fMaximum.x, fMaximum.x);
    limitHeight(fNewBounds.bottom - fNewBounds.top > fMaximum.y, fMaximum.y);
}

// ---- the windoid sizer

namespace {

TKFWindoidPart* RequireWindoid(TKFWindoidPart* windoid)
{
    if (!windoid)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
    return windoid;
}

} // namespace

TKFWindoidSizer::TKFWindoidSizer(TKFWindoidPart* windoid, const TKRPoint& startPoint,
                                 uint16_t edges, bool windowCoordinates)
    : TKFPartSizer(RequireWindoid(windoid), startPoint, edges, windowCoordinates, TKRPoint(0, 0),
                   TKRPoint(0, 0)),
      fWindoid(windoid), fLeftInset(0), fTopInset(0), fRightInset(0), fBottomInset(0)
{
    // One rectangle holds two points: (100, 60, 400, 300) allows sizes from 100 by 60 to 400 by
    // 300. The zeros passed to the base are replaced here.
    const TKRRect& limits = windoid->GetWindowInfo().resizeLimits;
    fMinimum = TKRPoint(limits.left, limits.top);
    fMaximum = TKRPoint(limits.right, limits.bottom);
}

TKFMouseAction* TKFWindoidSizer::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                                            TKRPoint& current, bool moved)
{
    if (phase == kBegin) {
        fWindoid->ResizeStarted();
        TKFApplication* application = KFGetApplication();
        fOutlineMode = application && !application->GetDisplayOptions().liveDrag;
        TKFDesktopWindow* desktop = KFGetDesktopWindow();
        // TrackFeedback draws no outline without a desktop, and the windoid would be hidden with
        // nothing in its place, so it is sized live.
        if (fOutlineMode && !desktop)
            fOutlineMode = 0;
        if (fOutlineMode) {
            fWindoid->GetClientRect(fOutlineFrame);
            desktop->ScreenToLocalRect(fOutlineFrame);
            desktop->LocalToRootRect(fOutlineFrame);
        }
        fWindoid->GetClientRect(fClientAtStart);
        TKRRect start;
        fWindoid->GetBoundsInParent(start);
        // Both rectangles must be in screen coordinates before the insets are taken. A client left
        // of 104 against a bounds left of 100 gives a left inset of 4.
        if (TKFLeafPart* parent = fWindoid->GetParentLeafPtr())
            parent->LocalToScreenRect(start);
        fLeftInset = fClientAtStart.left - start.left;
        fTopInset = fClientAtStart.top - start.top;
        fRightInset = start.right - fClientAtStart.right;
        fBottomInset = start.bottom - fClientAtStart.bottom;
    }
    // Comes last because the base hides the windoid in outline mode; the rectangles above are read
    // while it is still shown.
    return TKFPartDragger::TrackMouse(phase, first, previous, current, moved);
}

void TKFWindoidSizer::ComputeNewBounds()
{
    TKFPartSizer::ComputeNewBounds();
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!fWindoid->KeepsOnScreen() || !desktop)
        return;
    // The screen limit applies to the content, so the insets come off here and go back on below. A
    // bottom of 500 with an inset of 4 gives 496; if that is pulled up to 480, the bottom becomes
    // 484.
    fContentRect = TKRRect(fNewBounds.left + fLeftInset, fNewBounds.top + fTopInset,
                           fNewBounds.right - fRightInset, fNewBounds.bottom - fBottomInset);
    TKRRect allowed;
    desktop->GetScreenBounds(allowed, true);
    allowed.right -= 5;
    allowed.bottom -= 5;
    fWindoid->ConstrainDragRect(fContentRect, allowed, true);
    // Only dragged edges take over the result, so the constraint cannot move a side that is not
    // being dragged.
    if (fEdges & KFWindoidEdgeTop)
        fNewBounds.top = fContentRect.top - fTopInset;
    if (fEdges & KFWindoidEdgeLeft)
        fNewBounds.left = fContentRect.left - fLeftInset;
    if (fEdges & KFWindoidEdgeBottom)
        fNewBounds.bottom = fContentRect.bottom + fBottomInset;
    if (fEdges & KFWindoidEdgeRight)
        fNewBounds.right = fContentRect.right + fRightInset;
}

void TKFWindoidSizer::MarkFinished()
{
    TKFMouseAction::MarkFinished();
    TKRPoint size;
    // The windoid is told the size it really has after limits and constraints, not the one in
    // fNewBounds.
    fWindoid->GetSize(size);
    fWindoid->Resized(size);
}
