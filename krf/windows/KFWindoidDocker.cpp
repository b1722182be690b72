// The windoid dragger that docks: its three ways of showing the windoid during a drag
// (live, a translucent picture over the desktop's back buffer, an inverted outline),
// the screen and document-area limits, docking at the desktop's sides with Control
// held, the warning before a docked windoid is dragged away, and the hand-over of a
// dockable panel to a dock area.
#include <algorithm>
#include <cstdlib>

#include "windows/KFAlert.h"
#include "core/KFApplication.h"
#include "windows/KFDesktopWindow.h"
#include "toolbars/KFDockAreaNodePart.h"
#include "toolbars/KFDockableManager.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"
#include "KRCursor.h"
#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRDynamicString.h"

namespace {

// Where a union of rectangles starts.
const TKRRect kEmptyUnion(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000001),
                          static_cast<int32_t>(0x80000001));
constexpr uint32_t kImageDepth = 32;
// Used when the drag picture is blended in. Putting the saved area back passes no engine, so this
// value plays no part there.
constexpr float kImageTransparency = 0.4f;
// How far a docked windoid is dragged before the warning comes.
constexpr int32_t kUndockWarningDistance = 21;
// Taken off the right and bottom of the allowed area in ComputeNewBounds. The left and top limits
// stay as they are.
constexpr int32_t kKeepOffEdge = 5;

// Called from the constructor's initialiser list, so a null windoid throws before the base class
// is built with it.
TKFWindoidPart* RequireWindoid(TKFWindoidPart* windoid)
{
    if (!windoid)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
    return windoid;
}

// Takes the caller's line, so the exception points to the place that needed the desktop and not to
// this helper.
TKFDesktopWindow* RequireDesktop(int32_t line)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, line);
    return desktop;
}

// Without an application the drag counts as live. The option is read afresh at each call and is
// not stored for the length of the drag.
bool LiveDragging()
{
    TKFApplication* application = KFGetApplication();
    return !application || application->GetDisplayOptions().liveDrag != 0;
}

// Shadows count as shown when there is no application to ask.
bool ShadowsShown()
{
    TKFApplication* application = KFGetApplication();
    return !application || application->GetDisplayOptions().windowShow != 0;
}

bool ControlDown()
{
    // Through the input source, which tests script.
    return KRInputModifierState().control != 0;
}

// Starting from kEmptyUnion the result is the rectangle itself: its left and top lie above, and
// its right and bottom below, any ordinary coordinate, so min and max both choose the new
// rectangle's.
void Unite(TKRRect& into, const TKRRect& rect)
{
    into.left = std::min(into.left, rect.left);
    into.top = std::min(into.top, rect.top);
    into.right = std::max(into.right, rect.right);
    into.bottom = std::max(into.bottom, rect.bottom);
}

// Whether any part of the tree asks for mouse-moved calls.
bool AnyWantsMouseMoved(TKFLeafPart* part)
{
    if (part->GetWantsMouseMovedFlag())
        return true;
    // A part that is not a node has no children to search, which ends the recursion.
    auto* node = dynamic_cast<TKFNodePart*>(part);
    if (!node)
        return false;
    // The qualified call goes round any override of GetChildren, so the walk goes over the
    // children as TKFNodePart itself gives them.
    TKRCountedPtrArray<TKFLeafPart>& children = node->TKFNodePart::GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] && AnyWantsMouseMoved(children[i]))
            return true;
    return false;
}

// Shows the cursor for the warning and hides it again, however the alert ends.
class TCursorShown {
public:
    TCursorShown() { KRShowCursor(); }
    ~TCursorShown() { KRHideCursor(); }
    // A copy would hide the cursor a second time when it is destroyed, and the show and hide calls
    // would no longer balance.
    TCursorShown(const TCursorShown&) = delete;
    TCursorShown& operator=(const TCursorShown&) = delete;
};

} // namespace

// Records where the windoid stands. ComputeNewBounds adds the whole mouse distance to these
// rectangles on each call instead of summing small steps, so they must stay untouched until
// DockAtSide starts the drag over.
TKFWindoidDraggerAnDocker::TKFWindoidDraggerAnDocker(TKFWindoidPart* windoid,
                                                     const TKRPoint& startPoint)
    : TKFPartDragger(RequireWindoid(windoid), startPoint, true), fWindoid(windoid),
      fDragImage(nullptr), fSavedArea(nullptr), fTranslucent(0), fOutline(0), fRestorePending(0),
      fDockedIntoArea(0), fStartScreenRect(0, 0, 0, 0), fLastImageRect(kEmptyUnion),
      fClientAtStart(0, 0, 0, 0), fTargetClient(0, 0, 0, 0), fGrabPoint(0, 0),
      fSavedPoint(nullptr)
{
    SetConstrain(true);
    // KFUpdateNowRect stands here for "no frame drawn yet". DrawOutlineStep compares against it
    // before it erases the previous frame.
    fOutlineFrame = KFUpdateNowRect;
    windoid->GetBoundsInParent(fStartBounds);
    windoid->GetClientRect(fClientAtStart);
    fTargetClient = fClientAtStart;
    if (TKFNodePart* content = windoid->GetContent()) {
        // If the content does not offer this interface, fDockable stays null, and StepFeedback
        // then moves the windoid freely or docks it at a side instead of looking for a dock area.
        content->QueryInterface(g_KFDockablePartInterfaceID, &fDockable);
        if (fDockable)
            fGrabPoint = startPoint;
    }
}

// The picture, the saved area and the saved point are plain pointers owned by the dragger, so they
// are deleted here by hand.
TKFWindoidDraggerAnDocker::~TKFWindoidDraggerAnDocker()
{
    delete fDragImage;
    fDragImage = nullptr;
    DropSavedArea();
    delete fSavedPoint;
    fSavedPoint = nullptr;
    fDockable = nullptr;
    fWindoid = nullptr;
}

// Clearing the pointer makes the next SaveArea allocate anew and keeps the destructor from
// deleting the same area twice.
void TKFWindoidDraggerAnDocker::DropSavedArea()
{
    delete fSavedArea;
    fSavedArea = nullptr;
}

// Once the panel has gone into a dock area the button is reported as up, which ends the drag even
// while the user still holds it.
bool TKFWindoidDraggerAnDocker::IsMouseUp()
{
    return fDockedIntoArea || TKFPartDragger::IsMouseUp();
}

TKFMouseAction* TKFWindoidDraggerAnDocker::TrackMouse(int32_t phase, TKRPoint& first,
                                                      TKRPoint& previous, TKRPoint& current,
                                                      bool moved)
{
    TKFMouseAction* result = TKFPartDragger::TrackMouse(phase, first, previous, current, moved);
    // Set after the base call, so these modes replace whatever it left. The pending restore makes
    // the first outline step wipe the windoid's picture from its old place.
    if (phase == kBegin && !LiveDragging()) {
        fOutline = 1;
        fTranslucent = 0;
        fRestorePending = 1;
    }
    return result;
}

// Moves two rectangles by the same distance: the client rectangle in screen coordinates and the
// bounds in the parent. With the anchor at (100, 50) and the mouse at (130, 45), both go 30 right
// and 5 up from where the drag began.
void TKFWindoidDraggerAnDocker::ComputeNewBounds()
{
    const int32_t dx = fCurrentPoint.x - fAnchorPoint.x;
    const int32_t dy = fCurrentPoint.y - fAnchorPoint.y;
    fTargetClient = fClientAtStart;
    fTargetClient.Offset(dx, dy);
    fNewBounds = fStartBounds;
    fNewBounds.Offset(dx, dy);
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    // Without a desktop, or for a windoid that need not stay on screen, the plain offset stands.
    if (!fWindoid->KeepsOnScreen() || !desktop)
        return;
    TKRRect main;
    desktop->GetMainScreenRect(main);
    TKRRect allowed;
    // Only x decides: over the main screen the menu bar is kept clear.
    if (main.left <= fCurrentPoint.x && fCurrentPoint.x <= main.right) {
        desktop->GetScreenBounds(allowed, true);
        // A document windoid may not go above the document area. That area is first converted to
        // screen coordinates, to match the limits it is written into.
        if (fWindoid->GetKind() == KFWindoidKindDocument) {
            TKRRect documents;
            desktop->GetDocumentLayoutBounds(documents);
            desktop->LocalToScreenRect(documents);
            allowed.top = documents.top;
        }
    } else {
        desktop->GetScreenBounds(allowed, false);
    }
    allowed.right -= kKeepOffEdge;
    allowed.bottom -= kKeepOffEdge;
    const TKRRect before = fTargetClient;
    fWindoid->ConstrainDragRect(fTargetClient, allowed, true);
    // The limits are applied to the client rectangle, and the correction is carried over to the
    // bounds. If the client's left is pushed from -8 to 0, the bounds also move 8 to the right.
    fNewBounds.Offset(fTargetClient.left - before.left, fTargetClient.top - before.top);
}

// Adjusts the mouse point itself: first for a docked windoid, then, for documents, against the
// document area. A point that is off the main screen or inside that area passes the second stage
// unchanged.
void TKFWindoidDraggerAnDocker::TrackConstrain(int32_t, const TKRPoint& first, const TKRPoint&,
                                               TKRPoint& current, bool)
{
    if (!fWindoid)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
    // Without Control a docked windoid slides along one axis. At side 1, a drag from (200, 30) to
    // (260, 90) becomes (260, 30).
    if (!ControlDown()) {
        const int32_t side = fWindoid->GetDockSide();
        if (side == 1 || side == 3)
            current.y = first.y;
        else if (side == 2 || side == 4)
            current.x = first.x;
    }
    if (fWindoid->GetKind() != KFWindoidKindDocument)
        return;
    TKFDesktopWindow* desktop = RequireDesktop(__LINE__);
    TKRRect main;
    desktop->GetMainScreenRect(main);
    TKRRect documents;
    desktop->GetDocumentLayoutBounds(documents);
    // Off the main screen the point is free and the latest one is remembered. If the mouse leaves
    // at (2000, 300) and returns to the main screen outside the document area, the drag stays at
    // (2000, 300) until the mouse enters that area or leaves again.
    if (!main.Contains(current)) {
        if (!fSavedPoint)
            fSavedPoint = new TKRPoint(current);
        else
            *fSavedPoint = current;
        return;
    }
    // Inside the document area the remembered point is dropped, so leaving this area later pins to
    // its edge instead of jumping back to the other screen.
    if (documents.Contains(current)) {
        delete fSavedPoint;
        fSavedPoint = nullptr;
        return;
    }
    // Back over the main screen outside the document area: it stays where it was left.
    if (fSavedPoint) {
        current = *fSavedPoint;
        return;
    }
    // Reached when no point is remembered: the mouse left the document area without leaving the
    // main screen.
    TKRPoint pinned;
    documents.PinPoint(current, pinned);
    current = pinned;
}

// ---- the translucent picture

void TKFWindoidDraggerAnDocker::GetBackBufferContext(TKFWindow* window,
                                                     TKRCountedPtr<IKRGraphicContext>& out)
{
    // The result stays null unless the window's drawing context is the very one of its back
    // buffer. Callers take null to mean that there is no buffer to draw into.
    out = nullptr;
    if (!window || (!window->HasBackBuffer() && !window->IsBackBufferRequested()))
        return;
    window->GetDrawingContext(out);
    const TKFWindowBackBuffer* buffer = window->GetBackBuffer();
    // Any other context would send the drag's intermediate drawing somewhere else than the buffer,
    // so it is not handed out.
    if (!buffer || buffer->GetContext() != out.Get())
        out = nullptr;
}

// Draws what lies under the windoid into the desktop's back buffer by hiding the windoid for the
// length of one redraw. Later steps can then copy that background to the screen where the windoid
// stood.
void TKFWindoidDraggerAnDocker::PrepareUnderlay()
{
    TKFDesktopWindow* desktop = RequireDesktop(__LINE__);
    fWindoid->SetShown(false, false);
    // The visibility is marked stale after hiding and again after showing, because the redraw in
    // between must see the desktop without the windoid.
    desktop->MarkVisibilityStale();
    TKRRect area;
    fWindoid->GetBoundsInRoot(area);
    TKRCountedPtr<IKRGraphicContext> buffer;
    GetBackBufferContext(desktop, buffer);
    if (buffer) {
        // Into the back buffer only: the screen keeps the windoid until a step copies.
        desktop->RefreshVisibility();
        TKRSaveOriginAndClip saved(buffer);
        desktop->DrawInContext(buffer, area);
    }
    TKRPlatformWindow* platform = desktop->GetPlatformWindowPtr();
    TKRCountedPtr<IKRGraphicContext> screen;
    if (platform)
        platform->GetGraphicContext(screen);
    if (!screen)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
    fWindoid->SetShown(true, false);
    desktop->MarkVisibilityStale();
    // The screen still shows the windoid at its old place. The first drawn step copies that area
    // from the buffer and clears the flag.
    fRestorePending = 1;
}

// Switching off deletes the picture but leaves the saved area and the outline flag alone.
// Switching on renders the picture if there is none yet and otherwise keeps the one it has.
void TKFWindoidDraggerAnDocker::SetTranslucent(bool on)
{
    if (!on) {
        delete fDragImage;
        fDragImage = nullptr;
        fTranslucent = 0;
        return;
    }
    if (!fDragImage) {
        try {
            // Comes before the rendering, so that the windoid is shown again by the time its
            // picture is taken.
            PrepareUnderlay();
            fDragImage = fWindoid->RenderToOffscreen(false);
        } catch (...) {
            fDragImage = nullptr;
        }
        // A picture that could not be drawn comes back null: the outline takes over,
        // its first frame erasing nothing.
        if (!fDragImage) {
            fOutline = 1;
            fOutlineFrame = KFUpdateNowRect;
        }
    }
    // Follows the picture and not the request: after a failed rendering the flag is 0 although the
    // caller asked for translucency.
    fTranslucent = fDragImage != nullptr;
}

// Keeps the buffer's pixels under the new place before the picture is drawn there, so that
// RestoreSavedArea can put them back at the next step.
void TKFWindoidDraggerAnDocker::SaveArea()
{
    TKRCountedPtr<IKRGraphicContext> buffer;
    GetBackBufferContext(fWindoid->GetWindowPtr(), buffer);
    if (!buffer)
        return;
    const int32_t width = fNewBounds.right - fNewBounds.left;
    const int32_t height = fNewBounds.bottom - fNewBounds.top;
    // Allocated at the first step with the windoid's size and used again by later ones. An area
    // without pixels is dropped before the throw, so no unusable one is left behind.
    if (!fSavedArea) {
        fSavedArea = KRNewOffscreen(width, height, kImageDepth, 0, 0, true, true);
        if (!fSavedArea || !fSavedArea->GetBits()) {
            DropSavedArea();
            KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
        }
    }
    // Set before the copying, since both ways of copying read from this rectangle and the next
    // restore writes back to it.
    fLastImageRect = fNewBounds;
    // Straight from the buffer's pixels when it has them: a copy of rows.
    const TKRPixelBufferInfo* pixels = nullptr;
    buffer->GetTargetPixelMap(pixels);
    if (pixels) {
        const TKRRect into(0, 0, width, height);
        const TKRPoint from(fLastImageRect.left, fLastImageRect.top);
        KRCopyPixelRect(fSavedArea->GetPixelMap(), &into, pixels, &from);
        return;
    }
    TKRSaveOriginAndClip saved(buffer);
    // With the origin at zero the rectangle addresses the buffer directly, whatever origin the
    // last drawing left. The saved value comes back at the end of the scope.
    buffer->SetOrigin(TKRPoint(0, 0));
    buffer->CopyOffscreen(fSavedArea, fLastImageRect, TKRRect(0, 0, width, height));
}

// Undoes the last DrawImage inside the buffer. At the first step nothing has been saved yet, and
// it returns without drawing.
void TKFWindoidDraggerAnDocker::RestoreSavedArea()
{
    TKRCountedPtr<IKRGraphicContext> buffer;
    GetBackBufferContext(fWindoid->GetWindowPtr(), buffer);
    if (!buffer || !fSavedArea)
        return;
    const TKRRect source(0, 0, fLastImageRect.right - fLastImageRect.left,
                         fLastImageRect.bottom - fLastImageRect.top);
    const TKRPixelBufferInfo* pixels = nullptr;
    buffer->GetTargetPixelMap(pixels);
    if (pixels) {
        // The context's own target: it hands out its map read-only, but its pixels are
        // what it draws into.
        const TKRPoint from(0, 0);
        KRCopyPixelRect(const_cast<TKRPixelBufferInfo*>(pixels), &fLastImageRect,
                        fSavedArea->GetPixelMapConst(), &from);
        return;
    }
    TKRSaveOriginAndClip saved(buffer);
    buffer->SetOrigin(TKRPoint(0, 0));
    // A clip left from earlier drawing could keep part of the old picture from being covered.
    buffer->ResetClip();
    buffer->DrawOffscreenBlended(fSavedArea, source, fLastImageRect, TKRRect(0, 0, 0, 0), nullptr,
                                 false, false);
}

// Must run after SaveArea: drawn earlier, the picture would be saved as background and leave a
// trail.
void TKFWindoidDraggerAnDocker::DrawImage()
{
    TKRCountedPtr<IKRGraphicContext> buffer;
    GetBackBufferContext(fWindoid->GetWindowPtr(), buffer);
    if (!fDragImage || !buffer)
        return;
    TKRRect source;
    fWindoid->GetLocalBounds(source);
    TKRPixelFX engine;
    engine.transparency = kImageTransparency;
    TKRSaveOriginAndClip saved(buffer);
    buffer->SetOrigin(TKRPoint(0, 0));
    buffer->ResetClip();
    buffer->DrawOffscreenBlended(fDragImage, source, fNewBounds, TKRRect(0, 0, 0, 0), &engine,
                                 false, false);
}

// ---- docking

void TKFWindoidDraggerAnDocker::WarnBeforeUndocking()
{
    if (fWindoid->GetDockSide() == 0)
        return;
    // Silent while both distances are below the limit: (20, 20) passes, (21, 0) warns.
    if (std::abs(fCurrentPoint.x - fAnchorPoint.x) < kUndockWarningDistance &&
        std::abs(fCurrentPoint.y - fAnchorPoint.y) < kUndockWarningDistance)
        return;
    TKFApplication* application = KFGetApplication();
    if (!application)
        return;
    // A reference into the application's window settings, so what the alert stores through the
    // pointer is found at the next call.
    uint8_t& suppressed = application->GetWindowSettings().desktopSkin;
    if (suppressed)
        return;
    TKRDynamicString text;
    KRGetIndexedStringCurrent(text, KFUndockWarningStringList, 1);
    // The alert's check box sets the flag: the warning is not shown again.
    TCursorShown cursor;
    KFShowAlertUnlessSuppressed(0, text, &suppressed);
}

// Moves the windoid first and then asks the desktop for a dock target at its new place. If there
// is none, the step has been an ordinary move.
void TKFWindoidDraggerAnDocker::DockIntoArea(const TKRPoint& current, bool changed)
{
    if (changed)
        fWindoid->SetPlatformBounds(fTargetClient, false, true);
    TKFDesktopWindow* desktop = RequireDesktop(__LINE__);
    if (!fDockable)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
    IKFPart* part = fDockable->AsPart();
    if (!part)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, __LINE__);
    // The part's rectangle goes through screen coordinates into those of the desktop's parent. The
    // mouse point below is brought into the same system, so the two can be compared.
    TKRRect candidate;
    part->GetLocalBounds(candidate);
    part->LocalToScreenRect(candidate);
    desktop->ScreenToLocalRect(candidate);
    desktop->LocalToParentRect(candidate);
    TKRPoint point = current;
    desktop->LocalToParentPoint(point);
    TKRCountedPtr<IKRUnknown> found;
    desktop->FindDockTarget(fDockable.Get(), candidate, point, found);
    if (!found)
        return;
    TKRCountedPtr<IKFDockAreaPart> area;
    found->QueryInterface(g_KFDockAreaPartInterfaceID, &area);
    IKFDockableManager* manager = fDockable->GetDockableManager();
    if (!area || !manager)
        return;
    TKRPoint screen = current;
    desktop->LocalToScreenPoint(screen);
    manager->Dock(area, screen, fGrabPoint);
    // Read by IsMouseUp, which ends the drag.
    fDockedIntoArea = 1;
}

// Returns false when the windoid is held at its side and nothing is to be redrawn, and true in the
// other cases. StepFeedback leaves early on false.
bool TKFWindoidDraggerAnDocker::DockAtSide(const TKRPoint& current)
{
    const bool control = ControlDown();
    TKRRect proposed;
    fWindoid->GetClientRect(proposed);
    // Places the present client size where the mouse alone would have it, however the windoid is
    // held. With the start at 100, the anchor at 50, the mouse at 80 and the client now at 110,
    // the offset is 20 and the left becomes 130.
    proposed.Offset(fClientAtStart.left + current.x - fAnchorPoint.x - proposed.left,
                    fClientAtStart.top + current.y - fAnchorPoint.y - proposed.top);
    const int32_t side = fWindoid->FindDockSide(proposed);
    const bool attached = fWindoid->GetDockSide() != 0;
    if (control && side) {
        if (!fWindoid->GetWindowInfo().docked) {
            fWindoid->AttachToDesktop(side);
            // The picture shows the windoid as it was before docking, so it is dropped and the
            // windoid draws itself.
            if (!fOutline)
                SetTranslucent(false);
            return true;
        }
        // Held at its side: it does not move.
        return false;
    }
    // Control is held but no side is near any more, so the windoid comes loose under the mouse.
    if (control && attached && fWindoid->IsMovable()) {
        fWindoid->DetachFromDesktop();
        TKFPartDragger::ComputeNewBounds();
        fWindoid->SetPlatformBounds(fTargetClient, false, true);
        if (!fOutline)
            fWindoid->AddUpdateRect(KFUpdateNowRect);
        // The drag starts over from here.
        fWindoid->GetBoundsInParent(fStartBounds);
        // The anchor and the start rectangles change together. With one of them left old, the next
        // step would add the distance already travelled once more.
        fAnchorPoint = fCurrentPoint = current;
        fNewBounds = fStartBounds;
        fWindoid->GetClientRect(fClientAtStart);
        // Renders a new picture, as docking deleted the previous one.
        if (!fOutline)
            SetTranslucent(true);
        return true;
    }
    // The warning does not stop the move: the windoid follows the mouse whatever the user answers.
    if (!control)
        WarnBeforeUndocking();
    fWindoid->SetPlatformBounds(fTargetClient, fWindoid->GetDockSide() != 0, true);
    return true;
}

// ---- the feedback

void TKFWindoidDraggerAnDocker::TrackFeedback(int32_t phase, const TKRPoint&, const TKRPoint&,
                                              const TKRPoint& current, bool moved, bool on)
{
    // A continue step is passed on while feedback is on. The begin and end phases run regardless
    // of that, since they set up and finish the move.
    if (phase == kBegin)
        BeginFeedback();
    else if (phase == kContinue && on)
        StepFeedback(current, moved);
    else if (phase == kEnd)
        EndFeedback(current);
}

void TKFWindoidDraggerAnDocker::BeginFeedback()
{
    fWindoid->MoveStarted();
    // Kept in screen coordinates, because the windoid's local ones travel with it. Each drawing
    // step converts the rectangle back with the windoid's position of that moment.
    fWindoid->GetLocalBounds(fStartScreenRect);
    fWindoid->LocalToScreenRect(fStartScreenRect);
    fTargetClient = fClientAtStart;
    const TKRWindowInfo& info = fWindoid->GetWindowInfo();
    // The picture is used for a live drag of a windoid that is not docked and has no part asking
    // for mouse-moved calls.
    if (!(info.dockable && info.docked) && !AnyWantsMouseMoved(fWindoid) && LiveDragging()) {
        SetTranslucent(true);
        return;
    }
    // An outline drag needs the background in the buffer too, to remove the windoid from its old
    // place. A live drag without a picture needs neither, as the windoid redraws itself.
    if (!LiveDragging()) {
        PrepareUnderlay();
        fOutlineFrame = KFUpdateNowRect;
    }
    SetTranslucent(false);
}

// First moves or docks the windoid, by one of three routes, then draws the step in whichever mode
// is on.
void TKFWindoidDraggerAnDocker::StepFeedback(const TKRPoint& current, bool changed)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    // Called even when the point has not changed, so a dock area is also looked for while the
    // mouse rests.
    if (fDockable) {
        DockIntoArea(current, changed);
    } else if (!fWindoid->GetWindowInfo().dockable || !desktop) {
        if (changed)
            fWindoid->SetPlatformBounds(fTargetClient, false, true);
    } else if (changed && !DockAtSide(current)) {
        return;
    }
    if (!changed)
        return;
    if (fTranslucent)
        DrawTranslucentStep();
    else if (fOutline)
        DrawOutlineStep();
    else
        fWindoid->AddUpdateRect(KFUpdateNowRect);
}

// The order is fixed: the old background goes back, the new one is saved, then the picture is
// drawn. All of this happens in the buffer, and the screen gets the finished result in one copy.
void TKFWindoidDraggerAnDocker::DrawTranslucentStep()
{
    TKFWindow* window = fWindoid->GetWindowPtr();
    try {
        // Copied now because SaveArea overwrites fLastImageRect, and the old place must be part of
        // the area sent to the screen.
        const TKRRect old = fLastImageRect;
        RestoreSavedArea();
        SaveArea();
        DrawImage();
        TKRRect area = old;
        Unite(area, fLastImageRect);
        // At the first step the windoid's starting place joins the area, which removes its
        // original image from the screen.
        if (fRestorePending) {
            TKRRect start = fStartScreenRect;
            fWindoid->ScreenToLocalRect(start);
            fWindoid->LocalToRootRect(start);
            Unite(area, start);
            fRestorePending = 0;
        }
        TKRPlatformWindow* platform = window ? window->GetPlatformWindowPtr() : nullptr;
        TKRCountedPtr<IKRGraphicContext> screen;
        if (platform)
            platform->GetGraphicContext(screen);
        const TKFWindowBackBuffer* buffer = window ? window->GetBackBuffer() : nullptr;
        if (screen && buffer) {
            TKRSaveOriginAndClip saved(screen);
            screen->SetOrigin(TKRPoint(0, 0));
            screen->ResetClip();
            buffer->CopyInto(screen, area);
        }
    } catch (...) {
        // The rest of the drag shows an outline.
        SetTranslucent(false);
        DropSavedArea();
        fRestorePending = 1;
        fOutline = 1;
        fOutlineFrame = KFUpdateNowRect;
    }
}

// Draws straight on the screen. The back buffer serves to clean the windoid's starting place,
// after which frames are put on and taken off by inverting.
void TKFWindoidDraggerAnDocker::DrawOutlineStep()
{
    TKFWindow* window = fWindoid->GetWindowPtr();
    TKRPlatformWindow* platform = window ? window->GetPlatformWindowPtr() : nullptr;
    TKRCountedPtr<IKRGraphicContext> screen;
    if (platform)
        platform->GetGraphicContext(screen);
    TKRRect client;
    fWindoid->GetClientRect(client);
    if (screen) {
        TKRRect frame = client;
        fWindoid->ScreenToLocalRect(frame);
        fWindoid->LocalToRootRect(frame);
        TKRSaveOriginAndClip savedOrigin(screen);
        TKRSavePen savedPen(screen);
        screen->ResetClip();
        // The window needs no check here: a screen context can have been obtained only through it.
        const TKFWindowBackBuffer* buffer = window->GetBackBuffer();
        if (buffer && buffer->GetContext()) {
            if (fRestorePending) {
                // The windoid's picture at its old place goes.
                TKRRect start = fStartScreenRect;
                fWindoid->ScreenToLocalRect(start);
                fWindoid->LocalToRootRect(start);
                buffer->CopyInto(screen, start);
                fRestorePending = 0;
            }
            screen->SetOrigin(TKRPoint(0, 0));
            screen->ResetClip();
            screen->SetPen(KFOutlinePenMode, KFOutlinePenPattern, KFOutlinePenWidth, TKRColorRGB16(0, 0, 0));
            screen->FrameRect(frame);
            // Inverting the old frame once more takes it away.
            if (fOutlineFrame != KFUpdateNowRect)
                screen->FrameRect(fOutlineFrame);
            // Remembered exactly as drawn, since a frame that differed by one pixel would not
            // cancel the old one.
            fOutlineFrame = frame;
        }
    }
    fLastImageRect = client;
}

void TKFWindoidDraggerAnDocker::EndFeedback(const TKRPoint& current)
{
    TKRPoint position;
    fWindoid->GetPosition(position);
    fWindoid->Moved(position);
    // A press without movement skips the redrawing below; Moved has been called all the same.
    if (current != fAnchorPoint) {
        if (ShadowsShown()) {
            TKRCountedPtr<TKFShadowAdornment> shadow;
            fWindoid->GetShadow(shadow);
            if (shadow) {
                TKRRect local;
                fWindoid->GetLocalBounds(local);
                // Passing the same rectangle as old and new has the shadow respond although the
                // windoid's size did not change.
                shadow->ParentBoundsChanged(local, local, true);
            }
        }
        TKFWindow* window = fWindoid->GetWindowPtr();
        if (!fOutline) {
            fWindoid->Invalidate();
        } else if (window) {
            TKRRect bounds;
            fWindoid->GetBoundsInRoot(bounds);
            // Grows the area by one pixel on all sides: (10, 10, 50, 40) becomes (9, 9, 51, 41),
            // so the line along the edge is redrawn as well.
            bounds.Inset(-1, -1);
            window->InvalidateRect(bounds);
        }
        if (window)
            window->AddUpdateRect(KFUpdateNowRect);
    }
    if (!LiveDragging())
        fWindoid->SetShown(true, false);
}
