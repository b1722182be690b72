// The desktop window's construction, options and backgrounds, its layers and the
// windows in them, the modal state, clicks and platform events.
#include "windows/KFDesktopWindow.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRUIImageDisplay.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"
#include "parts/KFLayerPart.h"
#include "windows/KFDesktopBackgrounds.h"
#include "windows/KFWindoidPart.h"

namespace {

enum : uint32_t {
    kKindClose = 9,
};

constexpr float kGradientStart = 0.4f;
constexpr float kGradientEnd = 0.9f;
constexpr float kVeilTransparency = 0.5f;

int32_t Width(const TKRRect& r) { return r.right - r.left; }

// Membership is read from the node's own child list and not from the part's parent pointer, so a
// part that has already dropped its parent is still found while the node holds it.
// RemoveWindowFromLayer and FindLayerIndex depend on this.
bool HoldsChild(TKFNodePart* node, TKFLeafPart* part)
{
    TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] == part)
            return true;
    return false;
}

// A windoid keeps the layer it lives in.
void TellWindoidItsLayer(TKFLeafPart* window, TKFNodePart* layer)
{
    // Other kinds of part, and null, fail the cast and are left alone, so callers can pass
    // whatever window they have.
    if (auto* windoid = dynamic_cast<TKFWindoidPart*>(window))
        windoid->SetLayerPart(layer);
}

// Accepts null and parts that sit elsewhere, so SetOptions can call it for backgrounds and strips
// that were never made or are already out of the tree.
void RemoveIfChild(TKFNodePart* node, TKFLeafPart* part)
{
    if (part && part->GetParentLeafPtr() == node)
        node->RemoveChild(part);
}

} // namespace

// ---- construction

TKFDesktopWindow::TKFDesktopWindow(TKRPlatformWindow* platformWindow, uint32_t options)
    : TKFWindow(platformWindow), fDimBehindModal(0), fMainMonitorWorkArea(0)
{
    // The monitor rectangle and the options come before the layers: SetOptions inserts the
    // background parts while the desktop has no layers yet, and CreateLayers then adds the layers
    // after them.
    ReadMainMonitorRect();
    // Placed by its platform window, never by the framework.
    SetForcesPlacement(false);
    RequestBackBuffer(true);
    SetOptions(options);
    CreateLayers();
    SetResizeLimits(TKRRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF));
}

// The test on fOffscreens also covers a request that failed after handing over some offscreens but
// before fDrawingContext was set; those are still deleted here.
TKFDesktopWindow::~TKFDesktopWindow()
{
    // A desktop that was never disconnected still owns its offscreens.
    if (fDrawingContext || fOffscreens.GetCount() != 0)
        ReleaseDrawingContext();
    fRightStrip = nullptr;
    fLeftStrip = nullptr;
    fGradientBackground = nullptr;
    fSolidBackground = nullptr;
    fModalPart = nullptr;
    fLayout.SetRootElement(nullptr);
    for (TKRCountedPtr<TKFLayerPart>& layer : fLayers)
        layer = nullptr;
}

void TKFDesktopWindow::Create(TKRPlatformWindow* platformWindow,
                              TKRCountedPtr<TKFDesktopWindow>& out, uint32_t options)
{
    // Emptied first, so a constructor that throws leaves the caller with null and not with an
    // earlier desktop.
    out = nullptr;
    TKRCountedPtrOut<TKFDesktopWindow>(&out).AdoptNew(
        new TKFDesktopWindow(platformWindow, options));
}

// The rectangle is fetched in screen coordinates and kept in local ones. With the desktop's origin
// at screen x -1920, a main monitor that starts at 0 is kept as starting at 1920. The kept value
// therefore depends on where the desktop lies, and Resized reads it again.
void TKFDesktopWindow::ReadMainMonitorRect()
{
    KRGetMainMonitorRect(fMainMonitorRect);
    ScreenToLocalRect(fMainMonitorRect);
}

// Fills the slots from back to front and then adds the layers as children in slot order, so the
// index of a layer is also its depth. Code that walks fLayers from the end relies on that match.
void TKFDesktopWindow::CreateLayers()
{
    const TKFPartInfo info;
    TKRPoint origin;
    GetLocalOrigin(origin);
    TKRPoint size;
    GetSize(size);
    for (int32_t index = KFLayerDecoration; index <= KFLayerFloating; ++index) {
        TKFActivationLayerPart* linked = nullptr;
        // Only the upper activation layers are linked to the one beneath: index 3 gets layer 2 and
        // index 4 gets layer 3, while 0 to 2 get null. The slot below is already filled because
        // the loop runs upwards, and the cast holds because slots 0 to 4 receive activation layers
        // only.
        if (index >= KFLayerDock)
            linked = static_cast<TKFActivationLayerPart*>(fLayers[index - 1].Get());
        TKRCountedPtr<TKFActivationLayerPart> layer;
        TKFActivationLayerPart::Create(0, info, origin, size, index, linked, layer);
        fLayers[index] = layer.Get();
    }
    TKRCountedPtr<TKFDialogLayerPart> dialogs;
    // The dialog layer continues the chain by linking to the floating layer, so it has to be made
    // after the loop. The menu layer takes no link.
    TKFDialogLayerPart::Create(0, info, origin, size,
                               static_cast<TKFActivationLayerPart*>(fLayers[KFLayerFloating].Get()),
                               dialogs);
    fLayers[KFLayerDialog] = dialogs.Get();
    TKRCountedPtr<TKFMenuLayerPart> menus;
    TKFMenuLayerPart::Create(0, info, origin, size, menus);
    fLayers[KFLayerMenu] = menus.Get();
    for (TKRCountedPtr<TKFLayerPart>& layer : fLayers)
        TKFNodePart::AddChild(layer);
}

// Each slot is emptied after its layer is closed. From then on GetLayer returns null for it, which
// most callers test, while RequireLayer throws.
void TKFDesktopWindow::RemoveLayers()
{
    for (TKRCountedPtr<TKFLayerPart>& layer : fLayers) {
        if (layer) {
            layer->Close();
            layer = nullptr;
        }
    }
}

// ---- options and backgrounds

TKFDesktopSolidPart* TKFDesktopWindow::GetSolidBackground() const
{
    // The field is typed as a plain leaf part, but ShowSolidBackground is the one place that fills
    // it, with a solid part, so the cast holds. Another kind of part stored there would break it.
    return static_cast<TKFDesktopSolidPart*>(fSolidBackground.Get());
}

TKFDesktopGradientPart* TKFDesktopWindow::GetGradientBackground() const
{
    return static_cast<TKFDesktopGradientPart*>(fGradientBackground.Get());
}

// Both backgrounds may exist after the options have changed, as the unused one is kept for reuse.
// The gradient's parent tells which is showing: it counts only while it is a child of this
// desktop.
TKFLeafPart* TKFDesktopWindow::CurrentBackground() const
{
    TKFLeafPart* gradient = fGradientBackground.Get();
    if (gradient && gradient->GetParentLeafPtr() == this)
        return gradient;
    return fSolidBackground.Get();
}

// The part is made on first use and reused later. Insertion and bounds are repeated on every call,
// since the part may have been taken out of the tree in between.
void TKFDesktopWindow::ShowSolidBackground(const TKRRect& local)
{
    if (!fSolidBackground) {
        TKRCountedPtr<TKFDesktopSolidPart> solid;
        TKFDesktopSolidPart::Create(solid);
        solid->SetFillRole(KFDesktopBackgroundRole);
        fSolidBackground = solid.Get();
    }
    InsertChild(fSolidBackground, this);
    fSolidBackground->SetBounds(local, true, false);
}

void TKFDesktopWindow::ShowGradientBackground(const TKRRect& local)
{
    if (!fGradientBackground) {
        TKRCountedPtr<TKFDesktopGradientPart> gradient;
        TKFDesktopGradientPart::Create(gradient);
        gradient->SetGradient(kGradientStart, kGradientEnd, true);
        // A throwaway display tests whether the tiled image can be found; if not, the fallback
        // image is used. The choice is made once, when the part is created, and is not repeated
        // when the options change.
        TKRUIImageDisplay probe;
        probe.SetImageID(KFDesktopTiledImage, 0xFFFFFFFF, 1.0f, 1.0f);
        gradient->SetImageID(probe.HasImage() ? KFDesktopTiledImage : KFDesktopFallbackImage);
        gradient->SetTiled(true);
        fGradientBackground = gradient.Get();
    }
    InsertChild(fGradientBackground, this);
    fGradientBackground->SetBounds(local, true, false);
}

// Bounds are set only when the strip is made; a strip that already exists is just inserted again,
// and PlaceStrips keeps its place current on a resize. Its width comes from the image: with
// local.right at 1920 and an image 40 wide, the right strip spans 1880 to 1920.
void TKFDesktopWindow::ShowStrip(TKRCountedPtr<TKFImagePart>& strip, int16_t imageID, bool left,
                                 const TKRRect& local, TKFLeafPart* background)
{
    if (!strip) {
        TKFImagePart::Create(strip);
        strip->SetImageID(imageID);
        TKRRect image;
        strip->GetImageDisplay().GetImageBounds(image);
        const int32_t width = Width(image);
        strip->SetBounds(left ? TKRRect(local.left, local.top, local.left + width, local.bottom)
                              : TKRRect(local.right - width, local.top, local.right, local.bottom),
                         true, false);
    }
    InsertChild(strip, background);
}

// Strips that the options have taken out of the tree are moved too, as they are still held.
// ShowStrip counts on this, because it does not place an existing strip again.
void TKFDesktopWindow::PlaceStrips(const TKRRect& local)
{
    TKRRect image;
    if (fLeftStrip) {
        fLeftStrip->GetImageDisplay().GetImageBounds(image);
        fLeftStrip->SetBounds(
            TKRRect(local.left, local.top, local.left + Width(image), local.bottom), true, false);
    }
    if (fRightStrip) {
        fRightStrip->GetImageDisplay().GetImageBounds(image);
        fRightStrip->SetBounds(
            TKRRect(local.right - Width(image), local.top, local.right, local.bottom), true, false);
    }
}

// Can be called again at any time to switch the look. The bits are independent: 0x5 gives the
// gradient and the veil, but no strips and the full work area.
void TKFDesktopWindow::SetOptions(uint32_t options)
{
    TKRRect local;
    GetLocalBounds(local);
    if (!(options & KFDesktopGradientBackground)) {
        RemoveIfChild(this, fGradientBackground);
        ShowSolidBackground(local);
    } else {
        ShowGradientBackground(local);
        RemoveIfChild(this, fSolidBackground);
    }
    if (!(options & KFDesktopEdgeStrips)) {
        RemoveIfChild(this, fLeftStrip);
        RemoveIfChild(this, fRightStrip);
    } else {
        // Must follow the background switch above, since CurrentBackground judges by the parent
        // that the switch has just changed. The strips are inserted relative to that part.
        TKFLeafPart* background = CurrentBackground();
        ShowStrip(fLeftStrip, KFDesktopLeftStripImage, true, local, background);
        ShowStrip(fRightStrip, KFDesktopRightStripImage, false, local, background);
    }
    fDimBehindModal = (options & KFDesktopDimBehindModal) != 0;
    fMainMonitorWorkArea = (options & KFDesktopMainMonitorOnly) != 0;
}

// ---- layers and windows

TKFLayerPart* TKFDesktopWindow::GetLayer(int32_t index) const
{
    return index >= 0 && index < KFLayerCount ? fLayers[index].Get() : nullptr;
}

TKFMenuLayerPart* TKFDesktopWindow::GetMenuLayerPtr() const
{
    return static_cast<TKFMenuLayerPart*>(fLayers[KFLayerMenu].Get());
}

void TKFDesktopWindow::GetMenuLayer(TKRCountedPtr<TKFMenuLayerPart>& out)
{
    out = GetMenuLayerPtr();
}

bool TKFDesktopWindow::IsPopUpMenuShowing()
{
    TKFMenuLayerPart* menus = GetMenuLayerPtr();
    return menus && menus->IsPopUpMenuShowing();
}

// Null from GetLayer means either an index outside 0 to 6 or an emptied slot, and both raise the
// same error. The line is a fixed number chosen by the caller, not the position of the throw.
TKFLayerPart* TKFDesktopWindow::RequireLayer(int32_t index, int32_t line)
{
    TKFLayerPart* layer = GetLayer(index);
    if (!layer)
        KRThrow(KRErrBadParameter, KFDesktopWindowSourcePath, line);
    return layer;
}

// The layer is looked up before anything changes, so a bad index throws with the window and its
// layer untouched. The windoid learns its layer only after the layer has taken it.
void TKFDesktopWindow::AddWindowToLayer(int32_t index, TKFLeafPart* window)
{
    if (index == -1)
        return;
    TKFLayerPart* layer = RequireLayer(index, KFDesktopLineAddToLayer);
    layer->AddWindow(window, false);
    TellWindoidItsLayer(window, layer);
}

void TKFDesktopWindow::RemoveWindowFromLayer(int32_t index, TKFLeafPart* window)
{
    if (index == -1 || !window)
        return;
    // A closed window has let its parent go, but the layer still holds it: it leaves
    // all the same, or every closed windoid and menu would stay in its layer.
    TKFLayerPart* layer = GetLayer(index);
    if (window->GetParentLeafPtr() || (layer && HoldsChild(layer, window))) {
        // Leaving the layer may drop the last other reference, and the window is still used below,
        // so one is held across the removal.
        TKRCountedPtr<TKFLeafPart> keep(window);
        RequireLayer(index, KFDesktopLineRemoveFromLayer)->RemoveWindow(window);
        // If the window still has a parent after the layer let it go, it is detached from that
        // parent as well.
        if (window->GetParentLeafPtr())
            window->RemoveFromParent();
    }
    // Runs even when the window was in no layer, so a windoid does not keep a pointer to a layer
    // it has left.
    TellWindoidItsLayer(window, nullptr);
}

void TKFDesktopWindow::RemoveWindow(TKFLeafPart* window)
{
    const int32_t index = FindLayerIndex(window);
    if (index >= 0)
        RemoveWindowFromLayer(index, window);
}

// Searches from the back layer forwards by child list, so closed windows that a layer still holds
// are found and RemoveWindow can take them out.
int32_t TKFDesktopWindow::FindLayerIndex(TKFLeafPart* window)
{
    if (!window)
        return -1;
    for (int32_t index = 0; index < KFLayerCount; ++index)
        if (fLayers[index] && HoldsChild(fLayers[index], window))
            return index;
    return -1;
}

TKFLeafPart* TKFDesktopWindow::GetFrontWindowPtr(int32_t index)
{
    TKFLayerPart* layer = GetLayer(index);
    // The last child is the frontmost, the same order in which FindWindowAt walks the children.
    return layer ? layer->GetLastChildPtr() : nullptr;
}

void TKFDesktopWindow::GetFrontWindow(int32_t index, TKRCountedPtr<TKFLeafPart>& out)
{
    out = GetFrontWindowPtr(index);
}

void TKFDesktopWindow::InvalidateAll()
{
    try {
        InvalidateRect(fMainMonitorRect);
    } catch (const TKRException&) {
    }
}

// ---- modal state

void TKFDesktopWindow::SetModalPart(TKFLeafPart* part)
{
    // The part under the mouse gets a mouse exit built from the current position and modifiers,
    // before the modal part changes. From then on clicks go to the menus or the modal part, so it
    // should not be left believing the mouse is over it.
    TKRPoint mouse = KRInputMousePosition();
    ScreenToLocalPoint(mouse);
    TKRPlatformEvent event;
    if (const KRModifierState* modifiers = KRGetModifierState())
        event.modifiers = *modifiers;
    event.where = mouse;
    TKRCountedPtr<TKFLeafPart> under;
    if (FindMouseTarget(mouse, &event, under) && under)
        under->MouseExit(&event);

    // Worked out before fModalPart is replaced, so the veil is painted only on the step from no
    // modal part to one. A second dialog over the first would otherwise darken the desktop again:
    // at 0.5 each, two veils would leave a quarter of the brightness.
    const bool dim = !fModalPart && part && fDimBehindModal;
    fModalPart = part;
    // The veil is painted into the existing drawing context; none is made for it. Without a
    // context the branch below invalidates the menu and dialog layers instead.
    if (dim && fDrawingContext) {
        TKRRegion aside;
        // Updates already pending are set aside and the pending region emptied while the veil is
        // painted and redrawn. They are put back afterwards, so they are not lost.
        const bool deferring = HasDeferredUpdates();
        if (deferring) {
            GetPendingRegion(aside);
            SetPendingRegion(TKRRegion());
        }
        TKRRect local;
        GetLocalBounds(local);
        {
            // The inner block limits the saved origin and clip to the fill, so they are restored
            // before the invalidation and redraw that follow.
            TKRSaveOriginAndClip saved(fDrawingContext.Get());
            BindGraphicContext(fDrawingContext.Get());
            fDrawingContext->FillRectWithTransparency(local, TKRColorRGB16(0, 0, 0),
                                                      kVeilTransparency);
        }
        TKRRect root = local;
        LocalToRootRect(root);
        if (TKRPlatformWindow* platform = GetPlatformWindowPtr())
            platform->InvalidateRect(root);
        RedrawBounds(true);
        if (deferring && !aside.IsEmpty())
            SetPendingRegion(aside);
        // The part needs no null test, as dim is true only for a non-null part. It is invalidated
        // last because the veil was painted over the whole desktop, its own area included.
        part->Invalidate();
    } else if (fDimBehindModal) {
        if (TKFLayerPart* menus = GetLayer(KFLayerMenu))
            menus->Invalidate();
        if (TKFLayerPart* dialogs = GetLayer(KFLayerDialog))
            dialogs->Invalidate();
    }
}

void TKFDesktopWindow::ClearModalPart()
{
    fModalPart = nullptr;
    if (TKFLayerPart* dialogs = GetLayer(KFLayerDialog))
        dialogs->Invalidate();
    // The rectangle is inverted, with left and top at the largest value and right and bottom at
    // the smallest, so it covers no point.
    AddUpdateRect(TKRRect(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                          static_cast<int32_t>(0x80000000u)));
}

// ---- clicks and platform events

void TKFDesktopWindow::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                         TKRPlatformEvent* event)
{
    // While a modal part is set, the menu layer gets the click first, so menus opened over a
    // dialog keep working. Whatever it does not handle goes to the modal part, even when the point
    // lies outside it, and other windows see nothing.
    if (!fModalPart) {
        TKFNodePart::DispatchMouseDown(result, point, event);
        return;
    }
    if (TKFLayerPart* menus = GetLayer(KFLayerMenu)) {
        TKRPoint inMenus = point;
        menus->ParentToLocalPoint(inMenus);
        menus->DispatchMouseDown(result, inMenus, event);
        if (result.IsHandled()) {
            // A click the menus took is returned with a fresh result, so the caller does not see
            // the handled state, and the modal part is not asked.
            result = TKFFlagPair();
            return;
        }
    }
    // A counted copy keeps the part alive through its own handler, which may end the modal state
    // and clear fModalPart.
    TKRCountedPtr<TKFLeafPart> modal(fModalPart.Get());
    TKRPoint inModal = point;
    // The conversion goes through root coordinates because the modal part need not be a direct
    // child of the desktop, unlike the menu layer above, where one parent-to-local step is enough.
    LocalToRootPoint(inModal);
    modal->RootToLocalPoint(inModal);
    modal->DispatchMouseDown(result, inModal, event);
}

bool TKFDesktopWindow::MayClose() { return false; }

void TKFDesktopWindow::BringToFront() { TKFWindow::BringToFront(); }

bool TKFDesktopWindow::HandlePlatformEvent(TKRPlatformEvent* event)
{
    // The close request is consumed here and does not reach the base class. A null event is passed
    // on to it.
    if (event && event->kind == kKindClose) {
        PostAction(new TKFQuitAction(KFQuitCommand));
        return true;
    }
    return TKFWindow::HandlePlatformEvent(event);
}

// The monitor rectangle is read first because the work area, and with it the layout, may come from
// it. The drawing context is released because its offscreens have the old size; the next request
// makes one that fits.
void TKFDesktopWindow::Resized(const TKRPoint& newSize)
{
    ReadMainMonitorRect();
    TKFWindow::Resized(newSize);
    ReleaseDrawingContext();
    TKFApplication* application = KFGetApplication();
    if (application)
        application->RememberMainWindowBounds();
    TKRRect local;
    GetLocalBounds(local);
    for (TKRCountedPtr<TKFLayerPart>& layer : fLayers)
        if (layer)
            layer->SetBounds(local, true, false);
    if (fSolidBackground)
        fSolidBackground->SetBounds(local, true, false);
    if (fGradientBackground)
        fGradientBackground->SetBounds(local, true, false);
    // Follows the new bounds of the layers and backgrounds, so the layout is worked out against a
    // desktop that already has its new size.
    ApplyLayout();
    PlaceStrips(local);
    if (application)
        application->PostRebuildMenus();
}

// The gradient and strips are let go before the base class disconnects, the layers and the drawing
// context after it. The solid background stays until the destructor.
void TKFDesktopWindow::Disconnect()
{
    fGradientBackground = nullptr;
    fLeftStrip = nullptr;
    fRightStrip = nullptr;
    TKFWindow::Disconnect();
    RemoveLayers();
    ReleaseDrawingContext();
}
