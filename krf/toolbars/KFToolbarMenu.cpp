/*
 * Builds the pop-up menu for a tool that holds several items and lets its entries act as those
 * items. The menu object makes the shadowed panel part, and each entry finds its tool through the
 * pointer stored in its menu's user value and its item through the menu's icon id, used as an
 * index. Drawing, measuring and tips start from that lookup and do nothing when it fails. A press
 * either becomes a drag, handed to the toolbar the pop-up came from, or goes on to the framework's
 * own menu item handling.
 */
#include "toolbars/KFToolbarMenu.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRIdleTimer.h"
#include "core/KFApplication.h"
#include "parts/KFMouseAction.h"
#include "toolbars/KFToolbarWindoid.h"

namespace {

// How long ago a tip asked for at once counts as requested: past its delay.
constexpr uint32_t kTipAtOnceAge = 30;

} // namespace

// ---- the menu

bool TKFToolbarMenu::Create(TKRCountedPtr<TKFMenu>& out)
{
    TKRCountedPtrOut<TKFMenu>(&out).AdoptNew(new TKFToolbarPopUpMenu);
    return out != nullptr;
}

void TKFToolbarPopUpMenu::CreateMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner,
                                         uint8_t notify, uint8_t post,
                                         TKRCountedPtr<TKFMenuPart>& out)
{
    TKFToolbarMenuPart::Create(bar, menu, owner, notify, post, out);
    // The caller gets a part or an exception, never an empty pointer, so RefreshKind below can use
    // the part unchecked.
    if (!out)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarMenuLineNoPart);
    out->RefreshKind();
}

// ---- the menu part

void TKFToolbarMenuPart::Create(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                                uint8_t post, TKRCountedPtr<TKFMenuPart>& out)
{
    TKRCountedPtrOut<TKFMenuPart>(&out).AdoptNew(
        new TKFToolbarMenuPart(bar, menu, owner, notify, post));
}

TKFToolbarMenuPart::TKFToolbarMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                                       uint8_t post)
    : TKFMenuPart(bar, menu, owner, notify, post)
{
    SetShadowed(true);
    // The background is first assigned to the normal state and then applied; the adornments are
    // laid out last, once shadow and background are set.
    SetBackgroundID(KFWindoidStateNormal, KFToolbarPanelBackgroundID);
    ApplyStateBackground(KFWindoidStateNormal);
    LayoutAdornments();
}

bool TKFToolbarMenuPart::ContainsPoint(const TKRPoint& localPoint)
{
    // Work on a copy, because LocalToScreenPoint converts in place and the caller's point is
    // const.
    TKRPoint screen = localPoint;
    LocalToScreenPoint(screen);
    TKRRect client;
    GetClientRect(client);
    return screen.x >= client.left && screen.x < client.right && screen.y >= client.top &&
           screen.y < client.bottom;
}

// ---- the entries

const char TKFToolbarMenuItemPart::kClassName[] = "TKFToolbarMenuItemPart";

void TKFToolbarMenuItemPart::Create(TKRCountedPtr<TKFToolbarMenuItemPart>& out)
{
    TKRCountedPtrOut<TKFToolbarMenuItemPart>(&out).AdoptNew(new TKFToolbarMenuItemPart);
}

const char* TKFToolbarMenuItemPart::GetClassName() { return kClassName; }

// The user value is an integer holding the address of the TTopTool, so whoever fills the menu must
// store exactly that pointer type and keep the tool alive while the menu is in use.
TTopTool* TKFToolbarMenuItemPart::GetTool() const
{
    TKFMenu* menu = GetMenu();
    return menu ? reinterpret_cast<TTopTool*>(static_cast<uintptr_t>(menu->GetUserValue()))
                : nullptr;
}

const TToolItem* TKFToolbarMenuItemPart::GetToolItem() const
{
    TTopTool* tool = GetTool();
    if (!tool || !tool->GetItems())
        return nullptr;
    // The icon id is the item's position in the tool's list. With 3 items, 0 to 2 are valid; -1 or
    // 3 gives null instead of reading outside the array.
    const int16_t index = GetMenu()->GetIconID();
    const TKRArray<TToolItem*>& items = *tool->GetItems();
    return index >= 0 && static_cast<uint32_t>(index) < items.GetCount() ? items[index] : nullptr;
}

void TKFToolbarMenuItemPart::GetPreferredSize(TKRPoint& size)
{
    // Without a tool the size is left as the caller passed it.
    TTopTool* tool = GetTool();
    if (!tool)
        return;
    TKRRect bounds;
    tool->GetBounds(bounds, true, false);
    size = TKRPoint(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void TKFToolbarMenuItemPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TTopTool* tool = GetTool();
    if (!tool)
        return;
    TKRRect image;
    tool->GetBounds(image, false, false);
    const bool highlighted = IsHighlighted();
    // The passes go from the shadow up to the image, so the image ends on top.
    for (int32_t pass = KFToolPassShadow; pass <= KFToolPassImage; ++pass)
        tool->Draw(context, update, GetToolItem(), image, pass, highlighted, false, false, false);
}

bool TKFToolbarMenuItemPart::ShowHelp(TKRString& text, TKRPoint& screenPoint)
{
    const TToolItem* item = GetToolItem();
    if (!GetTool() || !item)
        return false;
    text = item->name;
    // The entry's own item's key: every entry stands for an item of its own.
    if (item->key != 0) {
        TKRString255 open, close, key;
        open.SetCString(" (");
        close.SetCString(")");
        key.AppendChar(item->key);
        text.Append(open);
        text.Append(key);
        text.Append(close);
    }
    screenPoint = TKRPoint(0, 0);
    LocalToScreenPoint(screenPoint);
    return true;
}

void TKFToolbarMenuItemPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                             TKRPlatformEvent* event)
{
    // Starting a drag or choosing an entry can close the menu, so the entry holds a reference to
    // itself until this method returns.
    TKRCountedPtr<TKFToolbarMenuItemPart> keep(this);
    TKRPoint press = point;
    LocalToScreenPoint(press);
    // The position starts at the press: if the wait leaves it unchanged, the distance is 0 and the
    // press is not a pull.
    TKRPoint where = press;
    KRModifierState modifiers = KRInputModifierState();
    const TKRPoint slop(KFToolbarMenuDragSlop, KFToolbarMenuDragSlop);
    KRWaitForMouseChange(&where, &modifiers, 0, &slop);
    // Each direction is tested by itself and must exceed the slop: from x 100, a move to 105 is
    // still a click and 106 is a pull.
    const bool pulled =
        where.x - press.x > KFToolbarMenuDragSlop || press.x - where.x > KFToolbarMenuDragSlop ||
        where.y - press.y > KFToolbarMenuDragSlop || press.y - where.y > KFToolbarMenuDragSlop;
    TTopTool* tool = GetTool();
    const TToolItem* item = GetToolItem();
    TKFToolbarPart* toolbar = tool ? tool->GetPopUpToolbar() : nullptr;
    if (pulled && IsEnabled() && toolbar && item) {
        TKRCountedPtr<TKFToolbarPart> keepToolbar(toolbar);
        // The item is selected before the drag starts, because StartToolDrag asks the tool for its
        // command and its image.
        tool->SelectItem(item->command);
        // StartToolDrag expects toolbar coordinates and converts back to the screen itself.
        TKRPoint inToolbar = where;
        toolbar->ScreenToLocalPoint(inToolbar);
        if (TKFMouseAction* drag = toolbar->StartToolDrag(tool, inToolbar, true)) {
            toolbar->PostAction(drag);
            result = TKFFlagPair(true, true);
            return;
        }
    }
    // Also reached after a pull when the toolbar could not start a drag.
    TKFMenuItemPart::HandleMouseDown(result, point, event);
}

void TKFToolbarMenuItemPart::MouseEntered(const TKRPoint& point, TKRPlatformEvent* event)
{
    TKFMenuItemPart::MouseEntered(point, event);
    TKFApplication* application = KFGetApplication();
    TKRDynamicString text;
    // The tip is dated 30 ticks back: at tick 1000 it counts as requested at 970, so its delay has
    // already run out.
    TKRPoint corner;
    if (application && ShowHelp(text, corner))
        application->ShowToolTip(text, KRCurrentTick() - kTipAtOnceAge, this, corner, true);
}
