/*
 * Carries a candidate part across the desktop window with the mouse and hands it to the drop area
 * under the pointer. The action's constructor places the candidate in the desktop, TrackMouse runs
 * the begin, continue and end steps, and the destructor takes the candidate out again. While
 * dragging, each step tells the window under the pointer, asks it for a drop area and remembers
 * that area only if it accepts. The release relies on this remembered area: with one the candidate
 * is dropped, without one a frame zooms back to the start. The candidate passes questions and
 * notices to its delegate when it has one.
 */
#include "parts/KFDragDrop.h"

#include <climits>

#include "KRColorRGB16.h"
#include "KRCursor.h"
#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "KRUIImageDisplay.h"
#include "parts/KFClipboard.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDesktopWindow.h"

namespace {

// Contains no point; passed to AddUpdateRect it has everything pending drawn.
constexpr TKRRect kNoRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN);

constexpr uint32_t kPenModeXor = 3;
constexpr uint32_t kPenPatternDotted = 2;
constexpr uint32_t kZoomWait = 3;

// Control or the reserved modifier makes the drag a copy. The state is read anew at each step and
// at the release, so the user can change it during the drag.
bool CopyKeyDown()
{
    const KRModifierState state = KRInputModifierState();
    return state.control != 0 || state.reserved != 0;
}

int32_t DropAreaCursor(bool accepted, bool copy)
{
    if (accepted)
        return copy ? KFCursorDragCopy : KRCursorArrow;
    return copy ? KFCursorDragCopyRefused : KFCursorDragRefused;
}

// from + d × numerator / denominator, edge by edge; the product is taken wide so a
// large rectangle cannot overflow it.
TKRRect ZoomStep(const TKRRect& from, const TKRRect& to, int32_t numerator, int32_t denominator)
{
    auto edge = [&](int32_t a, int32_t b) {
        // With an edge going from 100 to 200 and a step of 1/4, d is 100 and the result 125. The
        // division drops the fraction towards zero, so 105 to 100 at 1/2 gives 103.
        const int64_t d = static_cast<int64_t>(b) - a;
        return static_cast<int32_t>(a + d * numerator / denominator);
    };
    return TKRRect(edge(from.left, to.left), edge(from.top, to.top), edge(from.right, to.right),
                   edge(from.bottom, to.bottom));
}

} // namespace

// ---- the drop candidate

TKFDropCandidate::TKFDropCandidate() : fDrawFrame(1), fDelegate(nullptr) {}

KRErr TKFDropCandidate::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

uint32_t TKFDropCandidate::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFDropCandidate::Release() { return TKFNodePart::Release(); }

// The frame is drawn after the content and so lies on top of it.
void TKFDropCandidate::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFNodePart::DrawContent(context, update);
    if (!fDrawFrame || !context)
        return;
    uint32_t mode = 0;
    uint32_t pattern = 0;
    uint32_t width = 0;
    TKRColorRGB16 colour(0, 0, 0);
    // The pen belongs to the shared context, so its four settings are saved here and put back
    // after the frame; otherwise later drawing would inherit the dotted pen.
    context->GetPen(mode, pattern, width, colour);
    context->SetPen(kPenModeXor, kPenPatternDotted, 2, TKRColorRGB16(0, 0, 0));
    TKRRect bounds;
    GetLocalBounds(bounds);
    context->FrameRect(bounds);
    context->SetPen(mode, pattern, width, colour);
}

int32_t TKFDropCandidate::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    if (fDelegate)
        return fDelegate->GetFlavorData(flavor, reserved, data);
    // Without a delegate there is no data to give, and the caller's pointer is left unwritten.
    return 1;
}

IKRUnknown* TKFDropCandidate::GetSource(IKRUnknown*& source)
{
    if (fDelegate)
        return fDelegate->GetSource(source);
    source = nullptr;
    return nullptr;
}

void TKFDropCandidate::GetFlavors(TKRArray<uint32_t>& flavors)
{
    if (fDelegate) {
        fDelegate->GetFlavors(flavors);
        return;
    }
    // The candidate's own list replaces whatever the caller's list held.
    flavors = fFlavors;
}

void TKFDropCandidate::DragStarted()
{
    if (fDelegate)
        fDelegate->DragStarted();
}

void TKFDropCandidate::DragEnded(bool dropped)
{
    if (fDelegate)
        fDelegate->DragEnded(dropped);
}

void TKFDropCandidate::ClickedWithoutDrag()
{
    if (fDelegate)
        fDelegate->ClickedWithoutDrag();
}

void TKFDropCandidate::SetDragImage(const TKRUIImageDisplay* display)
{
    // Null resets the image to a default-constructed display.
    SetImageDisplay(display ? *display : TKRUIImageDisplay());
}

void KFNewDropCandidate(TKRCountedPtr<TKFDropCandidate>& out)
{
    TKRCountedPtrOut<TKFDropCandidate>(&out).AdoptNew(new TKFDropCandidate);
}

// Compares exact values: KFFlavorAny is no wildcard here and matches only an entry equal to it. An
// empty list gives false.
bool KFFlavorListContains(const TKRArray<uint32_t>& flavors, uint32_t flavor)
{
    for (uint32_t i = 0; i < flavors.GetCount(); ++i) {
        if (flavors[i] == flavor)
            return true;
    }
    return false;
}

// ---- the zoom back

void KFZoomRects(IKRGraphicContext* context, const TKRRect& from, const TKRRect& to)
{
    if (!context)
        return;
    context->SetPen(kPenModeXor, kPenPatternDotted, 1, TKRColorRGB16(0, 0, 0));
    // Each step draws the next frame and takes the one before off again.
    const int32_t steps[][2] = {{1, 10}, {1, 4}, {1, 2}, {3, 4}, {9, 10}};
    // Null marks the first step, which has no earlier frame to take off.
    const TKRRect* before = nullptr;
    TKRRect previous;
    for (const auto& step : steps) {
        const TKRRect frame = ZoomStep(from, to, step[0], step[1]);
        context->FrameRect(frame);
        if (before)
            context->FrameRect(*before);
        KRDelay(kZoomWait);
        // The frame is copied because it goes out of scope with this pass, while the next pass
        // still has to draw over it.
        previous = frame;
        before = &previous;
    }
    // The last frame has no successor to take it off, so it is drawn a second time here.
    context->FrameRect(previous);
    // The caller's pen is not restored; the context is left with the default one.
    context->SetDefaultPen();
}

// ---- the drag-and-drop action

TKFDragAndDropAction::TKFDragAndDropAction(TKFDropCandidate* candidate, TKRPlatformEvent* mouseDown,
                                           const TKRRect& startBounds, const TKRRect& toleranceRect,
                                           bool startVisible)
    : TKFMouseAction(0, nullptr, false, false, nullptr, nullptr, nullptr,
                     mouseDown ? &mouseDown->globalWhere : nullptr, false),
      fToleranceRect(toleranceRect), fStartBounds(startBounds), fStarted(startVisible),
      fLastPoint(0, 0), fCursorState(-1), fCandidate(candidate), fFlavor(KFFlavorAny),
      fHoverDeadline(0), fHoverRect(kNoRect)
{
    // Both checks come before the candidate is touched. A constructor that throws does not get its
    // destructor run, so a candidate already added would stay in the desktop.
    if (!candidate)
        KRThrow(KRErrBadParameter, KFDragDropSourcePath, KFDragDropLineNoCandidate);
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFGetDesktopWindowRef(desktop);
    if (!desktop)
        KRThrow(KRErrBadParameter, KFDragDropSourcePath, KFDragDropLineNoDesktop);
    // With startVisible the drag counts as started at once, and the tolerance rectangle is never
    // tested.
    candidate->SetShown(startVisible, false);
    desktop->AddChild(candidate);
    TKRRect bounds = startBounds;
    // The start bounds are in screen coordinates, while a child's bounds are relative to the
    // desktop. fStartBounds itself stays in screen coordinates for later moves.
    desktop->ScreenToLocalRect(bounds);
    candidate->SetBounds(bounds, true, false);
}

TKFDragAndDropAction::~TKFDragAndDropAction()
{
    // Invalidate has to come first, while the candidate still has its place in the desktop whose
    // area needs redrawing.
    if (fCandidate) {
        fCandidate->Invalidate();
        fCandidate->RemoveFromParent();
    }
    fCurrentDropArea = nullptr;
    fPartUnderMouse = nullptr;
    fHoverWindow = nullptr;
    fCandidate = nullptr;
}

// Any phase other than begin and continue ends the drag. Null is returned then, and the action
// itself before that.
TKFMouseAction* TKFDragAndDropAction::TrackMouse(int32_t phase, TKRPoint& anchor, TKRPoint&,
                                                 TKRPoint& current, bool moved)
{
    switch (phase) {
    case kBegin:
        BeginDrag(current);
        return this;
    case kContinue:
        ContinueDrag(anchor, current, moved);
        return this;
    default:
        EndDrag(anchor, current);
        return nullptr;
    }
}

void TKFDragAndDropAction::ClickWithoutDrag(const TKRPoint&) { fCandidate->ClickedWithoutDrag(); }

void TKFDragAndDropAction::SetDropAreaHighlight(TKFDropArea* area, bool on)
{
    if (fStarted && area)
        area->DropAreaHighlight(on);
}

// DragStarted is sent at the press, before it is known whether the mouse will leave the tolerance
// rectangle. EndDrag sends the matching DragEnded even for a plain click.
void TKFDragAndDropAction::BeginDrag(const TKRPoint& current)
{
    fLastPoint = current;
    fPartUnderMouse = nullptr;
    fCandidate->DragStarted();
    fCursorState = -1;
}

void TKFDragAndDropAction::ContinueDrag(const TKRPoint& anchor, const TKRPoint& current, bool moved)
{
    if (!fStarted) {
        // Nothing happens until the pointer leaves the tolerance rectangle. After that fStarted
        // stays set, so coming back into the rectangle does not turn the drag into a click.
        if (fToleranceRect.Contains(current))
            return;
        fStarted = 1;
        fCandidate->SetShown(true, false);
    }
    const bool copy = CopyKeyDown();
    TKRCountedPtr<TKFLeafPart> window;
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
        desktop->FindWindowAt(current, window, true);

    TKRArray<uint32_t> flavors;
    int32_t windowPhase = 2;
    // The window being left is told first, with phase 1, and the one entered then gets phase 0.
    // Points are copied for each window because the conversion changes them in place.
    if (fPartUnderMouse && fPartUnderMouse != window) {
        fCandidate->GetFlavors(flavors);
        TKRPoint now = current;
        TKRPoint last = fLastPoint;
        fPartUnderMouse->ScreenToLocalPoint(now);
        fPartUnderMouse->ScreenToLocalPoint(last);
        fPartUnderMouse->TrackDragOver(now, last, flavors, 1);
        windowPhase = 0;
    }
    fPartUnderMouse = window;
    // Stays true when no window is found, so the candidate keeps following the pointer there.
    bool accept = true;
    TKRCountedPtr<TKFDropArea> newArea;
    if (window) {
        fCandidate->GetFlavors(flavors);
        TKRPoint now = current;
        TKRPoint last = fLastPoint;
        window->ScreenToLocalPoint(now);
        window->ScreenToLocalPoint(last);
        window->TrackDragOver(now, last, flavors, windowPhase);
        window->FindDropTarget(now, fCurrentDropArea.Get(), fCandidate.Get(), fFlavor, &newArea,
                               accept);
    }
    // A refused candidate is hidden at once. MoveCandidate shows it again at the next accepted
    // movement.
    if (!accept && fCandidate->IsVisible()) {
        fCandidate->SetShown(false, false);
        fCandidate->AddUpdateRect(kNoRect);
    }
    Hover(window.Get(), current);
    // fCursorState holds the copy state the cursor was last set for, or -1 when it must be set
    // again. This avoids setting the cursor at each step over an area.
    if (newArea && (fCursorState < 0 || static_cast<int8_t>(copy) != fCursorState)) {
        KRSetCursorShape(DropAreaCursor(accept, copy));
        fCursorState = copy;
    }
    if (moved && accept)
        MoveCandidate(anchor, current);

    if (!newArea) {
        // Forces the cursor to be set again when the pointer next reaches an area.
        fCursorState = -1;
        KRSetCursorShape(accept ? KFCursorDragNoArea : KFCursorDragNoDrop);
        if (fCurrentDropArea) {
            SetDropAreaHighlight(fCurrentDropArea.Get(), false);
            fCurrentDropArea = nullptr;
        }
    } else if (!accept) {
        // An area that refuses shows the refusing cursor but is no target: the release
        // must not hand it the drop.
        if (fCurrentDropArea) {
            SetDropAreaHighlight(fCurrentDropArea.Get(), false);
            fCurrentDropArea = nullptr;
        }
    } else if (!fCurrentDropArea) {
        fCurrentDropArea = newArea;
        SetDropAreaHighlight(fCurrentDropArea.Get(), true);
    } else if (!fCurrentDropArea->HasSameOwner(newArea.Get())) {
        // Reached only when the owner differs. For an area of the same owner the remembered one is
        // kept, so its highlight is not switched off and on. The old highlight goes off before the
        // reference is replaced.
        SetDropAreaHighlight(fCurrentDropArea.Get(), false);
        fCurrentDropArea = newArea;
        SetDropAreaHighlight(fCurrentDropArea.Get(), true);
    }
    fLastPoint = current;
}

// Brings forward a window that cannot be a target once the pointer has rested on it long enough.
// Leaving the small rectangle or changing window starts the wait again; having no window leaves
// the earlier wait as it was.
void TKFDragAndDropAction::Hover(TKFLeafPart* window, const TKRPoint& current)
{
    if (window && window == fHoverWindow.Get() && fHoverRect.Contains(current)) {
        // The sign of the difference is tested so that the order survives a wrap of the 32-bit
        // tick count. With a deadline of 100, tick 100 is not yet due and 101 is.
        const bool due = static_cast<int32_t>(KRCurrentTick() - fHoverDeadline) > 0;
        if (!window->CanBeTarget() && due) {
            if (IKFWindow* side = window->GetWindowInterface())
                side->Show(true, true);
            window->AddUpdateRect(kNoRect);
        }
        return;
    }
    if (!window)
        return;
    fHoverDeadline = KRCurrentTick() + KFDragHoverTicks;
    fHoverWindow = window;
    fHoverRect = TKRRect(current.x - KFDragHoverSlop, current.y - KFDragHoverSlop,
                         current.x + KFDragHoverSlop, current.y + KFDragHoverSlop);
}

void TKFDragAndDropAction::MoveCandidate(const TKRPoint& anchor, const TKRPoint& current)
{
    // Keeps the grabbed spot under the pointer: a start left of 100, an anchor at 120 and a
    // pointer at 150 give 130. The result is a screen position, which the two conversions below
    // bring into the parent's coordinates, as SetPosition needs.
    TKRPoint position(fStartBounds.left + current.x - anchor.x,
                      fStartBounds.top + current.y - anchor.y);
    fCandidate->ScreenToLocalPoint(position);
    fCandidate->LocalToParentPoint(position);
    fCandidate->SetPosition(position, true, false);
    fCandidate->SetShown(true, false);
    fCandidate->AddUpdateRect(kNoRect);
}

// Closes the drag in one of three ways: a click, a zoom back or a drop. The window under the
// pointer gets its phase 1 notice before any of them.
void TKFDragAndDropAction::EndDrag(const TKRPoint& anchor, const TKRPoint& current)
{
    KRSetCursorShape(KRCursorArrow);
    if (fPartUnderMouse) {
        TKRArray<uint32_t> flavors;
        fCandidate->GetFlavors(flavors);
        TKRPoint last = fLastPoint;
        fPartUnderMouse->ScreenToLocalPoint(last);
        fPartUnderMouse->TrackDragOver(last, last, flavors, 1);
        fPartUnderMouse = nullptr;
    }
    if (!fStarted) {
        ClickWithoutDrag(current);
    } else if (!fCurrentDropArea) {
        // An empty start rectangle gives the zoom nothing to return to, so it is skipped.
        if (!fStartBounds.IsEmpty()) {
            TKRRect from = fStartBounds;
            // Shifts the start bounds by the whole mouse movement, so the zoom begins where the
            // release happened even if the candidate was hidden by then.
            from.Offset(current.x - anchor.x, current.y - anchor.y);
            TKRCountedPtr<IKRGraphicContext> context;
            GetTrackingContext(context);
            KFZoomRects(context.Get(), from, fStartBounds);
        }
    } else {
        SetDropAreaHighlight(fCurrentDropArea.Get(), false);
        const bool move = !CopyKeyDown();
        // Given in the owner's local coordinates, or left in screen coordinates when the area has
        // no owner part.
        TKRPoint point = current;
        if (TKFLeafPart* owner = fCurrentDropArea->GetOwnerPart())
            owner->ScreenToLocalPoint(point);
        // The candidate is hidden before the area takes the drop, so it does not cover what the
        // area draws.
        fCandidate->SetShown(false, false);
        fCurrentDropArea->DropAreaAccept(fCandidate.Get(), fFlavor, move, point);
    }
    // Comes last, after the area has dealt with the data. The flag tells that an area was handed
    // the drop; it is false after a click, since areas are remembered only once the drag has
    // started.
    fCandidate->DragEnded(fCurrentDropArea != nullptr);
}
