// The windoid among the desktop's layers: showing, hiding and activation, its adornments'
// requests, docking at the desktop's sides, the rectangle it may be dragged to and its
// picture in an offscreen.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "KRException.h"
#include "KROffscreen.h"
#include "KRRegion.h"
#include "TKRAAGraphicContext.h"
#include "core/KFApplication.h"
#include "kflayout/KFLayoutLeaf.h"
#include "parts/KFPartDragger.h"
#include "parts/KFScalableImage.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr double kDockDistance = 40.0;
constexpr uint32_t kOffscreenDepth = 32;

// The difference is taken in double, so edges at opposite ends of the 32-bit range cannot
// overflow. The limit is exclusive: 39 apart is near, 40 is not.
bool Near(int32_t a, int32_t b) { return std::fabs(static_cast<double>(a) - b) < kDockDistance; }

} // namespace

// ---- showing

void TKFWindoidPart::Show(bool show, bool activate)
{
    const bool wasActive = IsActive();
    const bool document = ActsAsDocumentWindow();
    // IsShown is read before SetShown runs, so this covers a document being shown and one being
    // hidden now, but leaves the room's entry alone when a hidden document is hidden again.
    if (document && (show || IsShown()))
        if (RoomShown* entry = FindRoomShown(KFGetCurrentRoom()))
            entry->shown = 0;
    // The flag is set after PrepareFirstShow returns, so a throw in there leaves the preparation
    // to be tried again. Later showings skip it and keep the bounds the windoid has by then.
    if (show && !IsFirstShowPrepared()) {
        PrepareFirstShow();
        SetFirstShowPrepared(true);
    }
    TKFNodePart::SetShown(show, false);
    if (!show) {
        if (activate)
            TKFNodePart::SetWindowActive(false);
        // The layer hands the activation on to the windoid now in front.
        if (wasActive)
            if (TKFLeafPart* layer = GetParentLeafPtr())
                layer->SetWindowActive(true);
    } else if (activate) {
        BringToFront();
    }
    if (show)
        NoteShownAsWindoid(activate);
    if (show && document && KFAreDocumentsMaximized())
        KFSetDocumentsMaximized(true, this);
}

void TKFWindoidPart::PrepareFirstShow()
{
    // The base places the windoid first, so that a layout leaf's rectangle overrides that
    // placement and the shadow and adornments are laid out from the final bounds.
    TKFBaseWindow::PrepareFirstShow();
    // The placement is for free windoids: it would move one in from the desktop's edges,
    // out of the place its layout leaf gave it.
    if (fLayoutLeaf)
        SetBoundsFromLayout(fLayoutLeaf->GetLayoutBounds());
    TKRRect local;
    GetLocalBounds(local);
    if (fShadow)
        fShadow->ParentBoundsChanged(local, local, true);
    // The placement above may have moved it: the adornments follow.
    TKRRect bounds;
    GetBoundsInParent(bounds);
    SetBounds(bounds, true, true);
    LayoutAdornments();
}

void TKFWindoidPart::SetActiveState(bool active)
{
    // Two records of the activation are compared: IsActive decides the redraw, fActive the menus.
    // fActive has to be read before it is overwritten, or the test below could not tell a fresh
    // activation from a repeated one.
    const bool wasActive = fActive != 0;
    if (active != IsActive())
        Invalidate();
    fActive = active ? 1 : 0;
    if (fCurrentBackground)
        fCurrentBackground->SetState(fActive);
    TKFBaseWindow::SetActiveState(active);
    if (active && !wasActive && fKind == KFWindoidKindDocument)
        if (TKFApplication* application = KFGetApplication())
            if (application->RebuildsMenusOnDocumentActivation())
                application->PostRebuildMenus();
}

void TKFWindoidPart::ToggleShown()
{
    // A toggle does not hide a document: one that is already shown takes the first branch and
    // comes to the front. The other kinds alternate between shown in front and hidden.
    if (fKind == KFWindoidKindDocument || !IsShown())
        Show(true, true);
    else
        Show(false, true);
}

// ---- sizing and moving

void TKFWindoidPart::ResizeStarted()
{
    if (fShadow)
        fShadow->SetShown(false, false);
    NotifyListeners(KFWindoidResizeStartedMessage, this, 0);
}

void TKFWindoidPart::Resized(const TKRPoint&)
{
    FitToChildren(false);
    // The user placed it: its position flags no longer apply.
    SetActivePositionFlags(0);
    NotifyListeners(KFWindoidResizedMessage, this, 0);
}

void TKFWindoidPart::MoveStarted() { NotifyListeners(KFWindoidMoveStartedMessage, this, 0); }

void TKFWindoidPart::Moved(const TKRPoint& newPosition)
{
    NotifyListeners(KFWindoidMovedMessage, this, 0);
    TKFBaseWindow::Moved(newPosition);
    SetActivePositionFlags(0);
}

// ---- messages

uint8_t TKFWindoidPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // For both front-window messages data is the address of a TKRCountedPtr to TKFBaseWindow, cast
    // without a check, so the sender has to pass exactly that type. With null data nothing is
    // stored and the return value is the entire answer.
    switch (code) {
    case KFFrontWindowMessage:
        if (data)
            *reinterpret_cast<TKRCountedPtr<TKFBaseWindow>*>(data) = this;
        return 1;
    case KFWindoidRequestMessage:
        if (data)
            HandleRequest(*reinterpret_cast<const KFWindoidRequest*>(data));
        return 1;
    case KFFrontDocumentWindowMessage:
        if (!data)
            return fKind == KFWindoidKindDocument;
        *reinterpret_cast<TKRCountedPtr<TKFBaseWindow>*>(data) = nullptr;
        if (fKind != KFWindoidKindDocument)
            return 0;
        *reinterpret_cast<TKRCountedPtr<TKFBaseWindow>*>(data) = this;
        return 1;
    default:
        return TKFBaseWindow::HandleMessage(code, sender, data);
    }
}

void TKFWindoidPart::HandleRequest(const KFWindoidRequest& request)
{
    TKRPoint point = request.screenPoint;
    ScreenToLocalPoint(point);
    TKFMouseAction* action = nullptr;
    switch (request.request) {
    case KFWindoidRequestResize:
        if (GetWindowInfo().resizable)
            action = new TKFWindoidSizer(this, point, static_cast<uint16_t>(request.edges), false);
        break;
    case KFWindoidRequestDrag:
        if (fDisplayState != KFWindoidStateMaximized)
            action = CreateDragger(point);
        break;
    case KFWindoidRequestMinimize:
        SetDisplayState(KFWindoidStateMinimized);
        break;
    case KFWindoidRequestMaximize:
        SetDisplayState(KFWindoidStateMaximized);
        break;
    case KFWindoidRequestNormal:
        SetDisplayState(KFWindoidStateNormal);
        break;
    case KFWindoidRequestClose:
        // The close is posted, not carried out here, since the sender may be one of the windoid's
        // own adornments, still on the call stack.
        if (CanClose())
            PostCloseAction();
        break;
    default:
        break;
    }
    if (action)
        PostAction(action);
}

TKFMouseAction* TKFWindoidPart::CreateDragger(const TKRPoint& point)
{
    return new TKFWindoidDraggerAnDocker(this, point);
}

// ---- clicks

void TKFWindoidPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                       TKRPlatformEvent* event)
{
    // A windoid whose responders refuse command 1 swallows the click.
    if (!IsCommandEnabled(1)) {
        result = TKFFlagPair(true, false);
        return;
    }
    bool broughtForward = false;
    // With clickS set, a click inside the content raises the windoid before the children see it.
    // Otherwise the children go first, and the windoid rises when they report the click handled
    // with the second flag set. broughtForward stops a second raise.
    if (fContent && GetWindowInfo().clickS && fContent->IsVisible()) {
        TKRRect content;
        fContent->GetBoundsInParent(content);
        if (content.Contains(point)) {
            BringToFront();
            broughtForward = true;
        }
    }
    TKFNodePart::DispatchMouseDown(result, point, event);
    if (!broughtForward && result.IsHandled() && result.GetSecond())
        BringToFront();
}

void TKFWindoidPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                     TKRPlatformEvent* event)
{
    result = TKFFlagPair(false, false);
    if (IsClosing())
        return;
    TKFBaseWindow::HandleMouseDown(result, point, event);
    if (result.IsHandled() || fContentMoveMode == 0)
        return;
    TKRRect area;
    if (fContent)
        fContent->GetBoundsInParent(area);
    else
        GetLocalBounds(area);
    if (fCurrentBackground)
        fCurrentBackground->AddOffsets(area);
    const bool alt = event && event->modifiers.alt;
    // Mode 1 lets a plain click drag, except on a decoration. For a decoration, and in other
    // nonzero modes, Alt has to be held. Mode 0 has already returned above, so there Alt does not
    // help.
    const bool byMode = fContentMoveMode == 1 && fKind != KFWindoidKindDecoration;
    if (!area.Contains(point) || !(byMode || alt))
        return;
    if (ActsAsDocumentWindow() && KFAreDocumentsMaximized())
        return;
    PostAction(CreateDragger(point));
    result = TKFFlagPair(true, true);
}

// ---- docking

bool TKFWindoidPart::HasDesktopBin()
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    return desktop && !fLayoutLeaf && fLayoutBinID &&
           desktop->GetLayoutHolder().CanAttachWindow(this);
}

int32_t TKFWindoidPart::FindDockSide(const TKRRect& rect)
{
    // A windoid that holds a layout leaf is refused by HasDesktopBin; the comparison with
    // fDockSide below still lets it keep the side it is docked at.
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        return 0;
    TKRRect area;
    desktop->GetClientRect(area);
    // Entries 0 to 3 stand for sides 1 to 4: top, left, bottom, right. rect has to be in the
    // coordinates of the desktop's client rectangle. In the top left corner sides 1 and 2 are both
    // near; with option 1 off, 2 is returned.
    const bool near[] = {Near(rect.top, area.top), Near(rect.left, area.left),
                         Near(rect.bottom, area.bottom), Near(rect.right, area.right)};
    // The first side that is near, allowed and has room: a near side the layout
    // refuses does not hide the next one.
    for (int32_t side = 1; side <= 4; ++side)
        if (near[side - 1] && HasOption(side) && (side == fDockSide || HasDesktopBin()))
            return side;
    return 0;
}

void TKFWindoidPart::AttachToDesktop(int32_t side)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineAttach);
    TKRWindowInfo info = GetWindowInfo();
    info.docked = 1;
    TKFBaseWindow::SetWindowInfo(info);
    fDockSide = side;
    SetHasFrame(false);
    // On leaving the normal state this saves the client rectangle and the resize limits, so it has
    // to run before the layout moves the windoid. DetachFromDesktop gets that rectangle back by
    // returning to the normal state.
    SetDisplayState(KFWindoidStateDocked);
    SetKind(KFWindoidKindDocked);
    TKFLayout& layout = desktop->GetLayoutHolder();
    if (layout.CanAttachWindow(this))
        layout.AttachWindowToLayout(this);
    desktop->ApplyLayout();
}

void TKFWindoidPart::DetachFromDesktop()
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineDetach);
    desktop->GetLayoutHolder().DetachWindowFromLayout(this);
    desktop->ApplyLayout();
    // EnterNormalState shows or hides the windoid to match this field, which starts at 0: without
    // the assignment a shown windoid would vanish on being undocked.
    fShownBeforeStateChange = IsShown();
    fDockSide = 0;
    SetConstraints(TKFConstraints());
    SetKind(KFWindoidKindFloating);
    SetHasFrame(true);
    SetDisplayState(KFWindoidStateNormal);
}

void TKFWindoidPart::ConstrainDragRect(TKRRect& rect, const TKRRect& allowed, bool)
{
    // The first pass keeps the top left corner in the area, less a strip for the title bar. With
    // an area of 0, 0, 800, 600 and a title bar 20 high, a rectangle at -30, 5 is shifted by 30,
    // 15 to 0, 20. The corner may lie on the right or bottom edge, so nearly the entire windoid
    // can hang outside.
    TKRRect area = allowed;
    if (fHasTitleBar && fTitleBar) {
        TKRPoint size;
        fTitleBar->GetSize(size);
        area.top += size.y;
    }
    TKRPoint shift(0, 0);
    if (rect.left > area.right)
        shift.x = area.right - rect.left;
    else if (rect.left < area.left)
        shift.x = area.left - rect.left;
    if (rect.top > area.bottom)
        shift.y = area.bottom - rect.top;
    else if (rect.top < area.top)
        shift.y = area.top - rect.top;
    rect.Offset(shift.x, shift.y);
    if (!fKeepsWhollyInside)
        return;
    // The second pass pulls the right and bottom edges in. For a windoid larger than the area
    // those edges win: 900 wide in an area from 0 to 800, it ends with its left side at -100.
    if (rect.right > area.right)
        rect.Offset(area.right - rect.right, 0);
    if (rect.bottom > area.bottom)
        rect.Offset(0, area.bottom - rect.bottom);
}

// ---- offscreen pictures

void TKFWindoidPart::ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered)
{
    if (!fRenderingOffscreen) {
        TKFBaseWindow::ComputeVisibleRect(opaque, covered);
        return;
    }
    // Its parts still get their regions, but it hides nothing of the windows around it.
    TKRRegion scratchOpaque;
    TKRRegion scratchCovered;
    TKFBaseWindow::ComputeVisibleRect(scratchOpaque, scratchCovered);
}

TKROffscreen* TKFWindoidPart::RenderToOffscreen(bool silhouette)
{
    const bool hideShadow = silhouette && fShadow;
    const bool shadowShown = hideShadow && fShadow->IsShown();
    const bool contentShown = fContent && fContent->IsShown();
    const uint8_t wasRendering = fRenderingOffscreen;
    fRenderingOffscreen = 1;
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    // The picture moves the windoid and may hide parts of it. Putting the desktop's pending region
    // back afterwards drops what those moves added to it.
    TKRRegion pending;
    TKRPoint origin;
    GetPosition(origin);
    // Handed to DrawIntoOffscreen by reference, so a throw after the allocation still leaves the
    // pointer here to be deleted. On success the caller owns the offscreen; an exception from the
    // drawing or from the restoring comes out as null.
    TKROffscreen* offscreen = nullptr;
    bool failed = false;
    try {
        if (desktop)
            desktop->GetPendingRegion(pending);
        DrawIntoOffscreen(silhouette, offscreen);
    } catch (...) {
        failed = true;
    }
    // Put back on every way out: a failed picture must not leave the windoid at the
    // corner of its layer or without its content.
    try {
        SetPosition(origin, false, true);
        if (desktop)
            desktop->SetPendingRegion(pending);
        if (hideShadow)
            fShadow->SetShown(shadowShown, false);
        if (silhouette && fContent)
            fContent->SetShown(contentShown, false);
    } catch (...) {
        failed = true;
    }
    fRenderingOffscreen = wasRendering;
    // The regions were computed for the windoid at the corner, so the window has to work them out
    // afresh.
    if (TKFWindow* window = GetWindowPtr())
        window->MarkVisibilityStale();
    if (failed) {
        delete offscreen;
        return nullptr;
    }
    return offscreen;
}

void TKFWindoidPart::DrawIntoOffscreen(bool silhouette, TKROffscreen*& offscreen)
{
    TKRRect area;
    if (silhouette && fShadow) {
        area = TKRRect(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                       static_cast<int32_t>(0x80000000));
        UniteOwnChildren(area, fShadow.Get(), nullptr);
    } else {
        GetLocalBounds(area);
    }
    SetPosition(TKRPoint(0, 0), false, true);
    TKRRect inRoot;
    GetBoundsInRoot(inRoot);
    const TKRPoint rootOrigin(inRoot.left, inRoot.top);

    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    offscreen = factories.newOffscreen
                    ? factories.newOffscreen(area.right - area.left, area.bottom - area.top,
                                             kOffscreenDepth, area.left, area.top, true, true)
                    : nullptr;
    if (!offscreen)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNoOffscreen);
    if (!offscreen->GetBits())
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineOffscreenInvalid);
    TKRCountedPtr<TKRGraphicContext> context;
    KRNewAAGraphicContext(offscreen, &context);
    if (!context)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNoOffscreenContext);
    // The content is painted in root coordinates, while the offscreen starts at area.left,
    // area.top. With a root origin of 0, 24 and an area from -1, -20 the device origin becomes -1,
    // 4. At a root origin of 0, 0 the offscreen's own left and top are enough.
    if (rootOrigin.x || rootOrigin.y)
        if (auto* aa = dynamic_cast<TKRAAGraphicContext*>(context.Get()))
            aa->SetDeviceOrigin(TKRPoint(rootOrigin.x + area.left, rootOrigin.y + area.top));
    // Fully transparent where nothing draws.
    std::memset(offscreen->GetBits(), 0,
                static_cast<size_t>(offscreen->GetRowBytes()) *
                    static_cast<size_t>(offscreen->GetHeight()));

    if (silhouette && fShadow)
        fShadow->SetShown(false, false);
    // The parts need regions for the temporary position and without the hidden shadow. Clearing
    // the stale mark tells the window that they are up to date.
    TKRRegion scratchOpaque;
    TKRRegion scratchCovered;
    ComputeVisibleRect(scratchOpaque, scratchCovered);
    if (TKFWindow* window = GetWindowPtr())
        window->ClearVisibilityStale();
    if (silhouette && fContent) {
        TKRRect block;
        fContent->GetBoundsInRoot(block);
        // In a silhouette one black block stands for the content, which is then hidden so that
        // DrawInContext adds just what surrounds it.
        context->SetPen(KRPenModeCopy, KRPenPatternAccumulate, 1, TKRColorRGB16(0, 0, 0));
        context->PaintRect(block);
        fContent->SetShown(false, false);
    }
    DrawInContext(context, area);
    context->DetachTargetOffscreen();
}
