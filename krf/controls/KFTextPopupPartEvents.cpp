// Popping the menu up, the menu's messages, the end of a pop-up and disconnecting.
#include "controls/KFTextPopupPart.h"

#include "KRCursor.h"
#include "KREvent.h"
#include "KRException.h"
#include "controls/KFPoppedPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "parts/KFLayerPart.h"
#include "windows/KFDesktopWindow.h"

namespace {

constexpr int32_t kInsideBottomX = 10;
constexpr int32_t kInsideBottomY = 15;

} // namespace

TKRPoint KFTextPopupAnchor(uint32_t flags, const TKRRect& menu)
{
    // Later flags override earlier ones. For a menu area from (60, 0) to (200, 20) the default is
    // (60, 20), and KFTextPopupInsideBottom gives (70, 5). The top and bottom flags replace the
    // whole point, while the left and right flags replace only x, so top with right gives (200, 0)
    // and inside bottom with right gives (200, 5).
    TKRPoint anchor(menu.left, menu.bottom);
    if (flags & KFTextPopupInsideBottom)
        anchor = TKRPoint(menu.left + kInsideBottomX, menu.bottom - kInsideBottomY);
    if (flags & KFTextPopupAtTop)
        anchor = TKRPoint(menu.left, menu.top);
    if (flags & KFTextPopupAtBottom)
        anchor = TKRPoint(menu.left, menu.bottom);
    if (flags & KFTextPopupAtLeft)
        anchor.x = menu.left;
    if (flags & KFTextPopupAtRight)
        anchor.x = menu.right;
    return anchor;
}

// ---- the cursor

void TKFTextPopupPart::MouseEntered(const TKRPoint&, TKRPlatformEvent*)
{
    // The shape is set without a test of the point; HasCursorAt is what limits the cursor to the
    // menu area.
    KRSetCursorShape(KFLinkCursorID);
}

void TKFTextPopupPart::MouseMoved(const TKRPoint&, TKRPlatformEvent*)
{
    KRSetCursorShape(KFLinkCursorID);
}

// ---- popping up

void TKFTextPopupPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                       TKRPlatformEvent* event)
{
    // Each early return below leaves this default pair; only a completed PopUpMenu changes it.
    result = TKFFlagPair();
    // The refill waits until the click and must come before the tests below, which look at the
    // menu and its item count. The flag is cleared after FillItems, so a refill that throws stays
    // pending.
    if (fRefillPending && fProvider) {
        fProvider->FillItems(this);
        fRefillPending = 0;
    }
    TKRRect title, menu;
    GetRects(title, menu);
    // A click on the title, or on a menu without items, opens nothing.
    if (!fMenu || !menu.Contains(point) || fMenu->CountItems() == 0)
        return;
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (!context)
        KRThrow(KRErrBadParameter, KFTextPopupPartSourcePath, __LINE__);
    PopUpMenu(menu, point, event);
    result = TKFFlagPair(true, true);
}

void TKFTextPopupPart::PopUpMenu(const TKRRect& menu, const TKRPoint& point,
                                 TKRPlatformEvent* event)
{
    // Taken before anything is hidden, because the popped part is used only when this part was
    // shown to begin with.
    const bool shown = IsShown();
    TKRPoint anchor = KFTextPopupAnchor(fPositionFlags, menu);
    // The click is needed in both forms: point stays local for mouse.where, and this copy becomes
    // the screen position for mouse.globalWhere.
    TKRPoint click = point;
    LocalToScreenPoint(click);
    LocalToScreenPoint(anchor);
    const int32_t width = menu.right - menu.left;

    // The menu and this part may go while the menu is up: both stay until it is.
    TKRCountedPtr<TKFTextPopupPart> keep(this);
    TKRCountedPtr<TKFMenu> shownMenu(fMenu);
    // Each Register(true) needs its Register(false), on the normal path and in the catch block
    // alike. shownMenu makes that possible even if fMenu is cleared meanwhile.
    shownMenu->Register(true);
    fMenuShowing = 1;
    try {
        TKRCountedPtr<TKFDesktopWindow> desktop;
        KFGetDesktopWindowRef(desktop);
        TKFLayerPart* layer = desktop ? desktop->GetLayer(KFLayerMenu) : nullptr;
        // The popped part takes this part's place in the desktop's menu layer. That needs the
        // flag, a desktop with such a layer and a part that is shown; otherwise the menu opens
        // with this part left where it is.
        if (layer && shown && (fPositionFlags & KFTextPopupUsesPoppedPart)) {
            TKFPoppedPart::Create(fPoppedPart);
            if (fPoppedPart) {
                TKRRect visible;
                // The visible rectangle is read and handed over before SetShown hides this part;
                // read afterwards, it would describe a hidden part.
                GetVisibleRectLocal(visible);
                fPoppedPart->SetSource(this, visible);
                SetShown(false, false);
                desktop->AddWindowToLayer(KFLayerMenu, fPoppedPart);
                TKRRect place;
                // The bounds go from this part's coordinates to the screen and then into the
                // layer's, since the two parts have different parents.
                GetLocalBounds(place);
                LocalToScreenRect(place);
                layer->ScreenToLocalRect(place);
                fPoppedPart->SetBounds(place, true, false);
            }
        }
        shownMenu->SetMenuMetrics(fMenuMetrics);
        // The menu gets an event built here. Without an original event only the two positions are
        // filled in.
        TKRPlatformEvent mouse;
        mouse.where = point;
        mouse.globalWhere = click;
        if (event) {
            mouse.time = event->time;
            mouse.modifiers = event->modifiers;
            mouse.clickCount = event->clickCount;
        }
        shownMenu->PopUp(AsResponder(), anchor, &width, &mouse,
                         static_cast<int32_t>(fCommandStateMode), true, true);
    } catch (const TKRException&) {
        // On failure the part must be shown again and the popped part removed, since no menu
        // message can be relied on to do it. On success this is left to HandleMessage or
        // Disconnect.
        EndPopUp();
        shownMenu->Register(false);
        throw;
    }
    Invalidate();
    shownMenu->Register(false);
}

void TKFTextPopupPart::EndPopUp()
{
    if (fPoppedPart) {
        // The member is cleared before any other call, so a nested or second EndPopUp finds
        // nothing to undo and only clears fMenuShowing. The local reference keeps the popped part
        // alive until the end of the block.
        TKRCountedPtr<TKFPoppedPart> popped(fPoppedPart);
        fPoppedPart = nullptr;
        SetShown(true, false);
        Invalidate();
        popped->Invalidate();
        TKRCountedPtr<TKFDesktopWindow> desktop;
        KFGetDesktopWindowRef(desktop);
        if (desktop)
            desktop->RemoveWindow(popped);
        // The parent is tested after RemoveWindow, so this detaches the popped part only if it is
        // still in a tree.
        if (popped->GetParentLeafPtr())
            popped->RemoveFromParent();
        // Held elsewhere, the popped part must not draw this part once it is gone.
        popped->SetSource(nullptr, TKRRect(0, 0, 0, 0));
    }
    fMenuShowing = 0;
}

// ---- the menu's messages

uint8_t TKFTextPopupPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFMenuItemChosenMessage) {
        TKRCountedPtr<TKFTextPopupPart> keep(this);
        if (const KFMenuPartNotice* notice = reinterpret_cast<const KFMenuPartNotice*>(data)) {
            // The scope covers only the SetValue calls and ends before EndPopUp and the broadcast.
            TOwnValueScope own(*this);
            // A command of -1 means the item has none, and its index becomes the value. Command
            // 500 is set as an action value of 500; command -1 with index 3 is set as the integer
            // 3.
            if (notice->command != -1) {
                int32_t command = notice->command;
                SetValue(&command, KFValueTypeAction, true, true);
            } else {
                int32_t index = notice->itemIndex;
                SetValue(&index, KFValueTypeInt32, true, true);
            }
        }
        // This comes before the broadcast, so listeners find the part shown again and no menu
        // marked as showing.
        EndPopUp();
        BroadcastValueChanged();
        Invalidate();
        return 1;
    }
    // Hiding alone leaves the value as it is. After a choice has already ended the pop-up, this
    // changes nothing more.
    if (code == KFMenuHiddenMessage) {
        EndPopUp();
        return 1;
    }
    return TKFLeafPart::HandleMessage(code, sender, data);
}

// ---- disconnecting

void TKFTextPopupPart::Disconnect()
{
    TKRCountedPtr<TKFTextPopupPart> keep(this);
    // The popped part stands in the desktop, out of the part's tree: it goes first.
    EndPopUp();
    fProvider = nullptr;
    if (fMenu) {
        TKRCountedPtr<TKFMenu> menu(fMenu);
        // The member is cleared before the menu is hidden, so a draw or click arriving meanwhile
        // finds no menu and returns early.
        fMenu = nullptr;
        menu->HideMenuPart();
    }
    TKFLeafPart::Disconnect();
    // Members are reset last, after the base class has disconnected.
    ResetMembers();
}
