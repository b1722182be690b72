// The menu part's making, its children, what the menu and the menu layer ask of it,
// the highlight, choosing, hiding and the keys.
#include "menus/KFMenuPart.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "core/KFApplication.h"
#include "lists/KFScrollPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuItemPart.h"
#include "parts/KFLayerPart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFScalableImage.h"
#include "parts/KFSchemeColor.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"

namespace {

constexpr int16_t kKeyLeft = 28;
constexpr int16_t kKeyRight = 29;
constexpr int16_t kKeyUp = 30;
constexpr int16_t kKeyDown = 31;
constexpr int16_t kKeyEscape = 27;
constexpr int16_t kKeyCancel = 16;

// An inside-out rectangle, left and top at the largest int32 and right and bottom at the smallest,
// so it encloses no point; FlushUpdates passes it where an area is expected, and it names none.
const TKRRect kFlushEverything(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                               static_cast<int32_t>(0x80000000u));

TKFConstraints FourSided()
{
    TKFConstraints sides;
    sides.stickLeft = sides.stickTop = sides.stickRight = sides.stickBottom = 1;
    return sides;
}

bool IsSeparator(TKFMenuItemPart* item)
{
    TKFMenu* record = item ? item->GetMenu() : nullptr;
    return record && record->IsSeparatorItem();
}

TKFMenuLayerPart* MenuLayer()
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    return desktop ? desktop->GetMenuLayerPtr() : nullptr;
}

} // namespace

void TKFMenuPart::Create(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                         uint8_t post, TKRCountedPtr<TKFMenuPart>& out)
{
    TKRCountedPtrOut<TKFMenuPart>(&out).AdoptNew(new TKFMenuPart(bar, menu, owner, notify, post));
}

TKFMenuPart::TKFMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                         uint8_t post)
    : TKFWindoidPart(bar ? KFWindoidKindFloating : KFWindoidKindMenu), fHighlightStart(0),
      fDisabledHighlightStart(0), fSpareNumber(0), fFirstVisible(0), fEndVisible(0),
      fDrawsBackground(1), fBar(bar), fMinimumWidth(0), fMinimumBarHeight(0), fTopMargin(0),
      fLeftMargin(0), fRightMargin(0), fBottomMargin(0), fItemSpacing(0), fMenu(nullptr),
      fNotify(0), fPost(0)
{
    InitMenuPart(bar, menu, owner, notify, post);
}

TKFMenuPart::~TKFMenuPart()
{
    // The scrollers may outlive the part in someone's hands: they must not point back.
    if (fUpScroller)
        fUpScroller->ForgetMenuPart();
    if (fDownScroller)
        fDownScroller->ForgetMenuPart();
}

void TKFMenuPart::InitMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                               uint8_t post)
{
    SetForcesPlacement(false);
    fDrawsBackground = 1;
    fMenu = menu;
    fOwnerResponder = owner;
    fNotify = notify;
    fPost = post;
    fBar = bar;
    fMinimumWidth = 0;
    ReadMargins();

    SetInvalidatesWhole(bar);
    SetErasesBackground(false);
    for (int32_t state = 0; state < 4; ++state)
        SetBackgroundID(state, 0);

    FillColours(bar);
    if (!bar) {
        TKFScalableImage::Create(fBackgroundImage);
        fBackgroundImage->LoadFromResource(KFMenuBackgroundID);
        TKFScrollPart::Create(fScrollPart);
        fScrollPart->SetConstraints(FourSided());
        fScrollPart->SetEraseUncovered(false);
        // Goes to the base class by name. fScrollPart is already set, so this class's own AddChild
        // would try to put the scroll part into itself.
        TKFWindoidPart::AddChild(fScrollPart);
    } else {
        TKRCountedPtr<TKFShadowAdornment> shadow;
        GetShadow(shadow);
        if (!shadow)
            KRThrow(KRErrBadParameter, KFMenuPartSourcePath, KFMenuPartLineNoShadow);
        shadow->SetOffset(TKRPoint(0, 4));
        shadow->SetBlurRadius(8);
        shadow->SetTransparency(0.6f);
    }

    SetAcceptsFirstResponder(false);
    SetContentMoveMode(0);

    TKFApplication* application = KFGetApplication();
    SetOwner(application);
    SetNextResponder(application);

    SetResizeLimits(TKRRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF));
    TKRWindowInfo info = GetWindowInfo();
    info.resizable = 0;
    TKFBaseWindow::SetWindowInfo(info);

    // The title bar goes first: taking it away later would shift the maximized bar's
    // client up by the bar's height.
    SetHasTitleBar(false);
    SetDisplayState(bar ? KFWindoidStateMaximized : KFWindoidStateNormal);

    fMinimumBarHeight = KFMenuBarMinimumRowHeight;
    if (!bar)
        SetCoverMode(1);
}

// The bar has white text that turns black when highlighted; a pull-down has the reverse. The start
// values feed the gradient in the item's DrawTitle, so a disabled item begins at 0.2 or 0.3 where
// an enabled one begins at 1.0 or 0.7.
void TKFMenuPart::FillColours(bool bar)
{
    const TKRColorRGB16& major = KFSchemeColor(KFCode("MjAc"));
    if (bar) {
        const TKRColorRGB16& dark = KFSchemeColor(KFCode("MAVD"));
        fDisabledTextColor = major;
        fHighlightColor = dark;
        fHighlightStart = 1.0f;
        fHighlightedTextColor = g_KRBlackColor;
        fDisabledHighlightColor = dark;
        fDisabledHighlightStart = 0.2f;
        fNormalTextColor = g_KRWhiteColor;
        fSpareColor = dark;
        fSpareNumber = 1.0f;
    } else {
        fDisabledTextColor = major;
        fHighlightColor = major;
        fHighlightStart = 0.7f;
        fHighlightedTextColor = g_KRWhiteColor;
        fDisabledHighlightColor = KFSchemeColor(KFCode("MADa"));
        fDisabledHighlightStart = 0.3f;
        fNormalTextColor = g_KRBlackColor;
        fSpareColor = major;
        fSpareNumber = 0.3f;
    }
}

void TKFMenuPart::ReadMargins()
{
    if (!fMenu)
        return;
    int32_t metrics[5];
    // The order is top, left, right, bottom, item spacing; GetMargins hands them out the same way,
    // and anyone indexing the array depends on it.
    fMenu->GetMenuMetrics(metrics);
    fTopMargin = metrics[0];
    fLeftMargin = metrics[1];
    fRightMargin = metrics[2];
    fBottomMargin = metrics[3];
    fItemSpacing = metrics[4];
}

void TKFMenuPart::GetMargins(int32_t margins[5]) const
{
    margins[0] = fTopMargin;
    margins[1] = fLeftMargin;
    margins[2] = fRightMargin;
    margins[3] = fBottomMargin;
    margins[4] = fItemSpacing;
}

// ---- children

void TKFMenuPart::InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart)
{
    // A pull-down's items live in its scroll part, a bar's directly in the windoid. AddChild and
    // GetChildren switch on the same pointer and have to agree with this.
    if (fScrollPart)
        fScrollPart->InsertChild(part, afterPart);
    else
        TKFWindoidPart::InsertChild(part, afterPart);
}

void TKFMenuPart::AddChild(TKFLeafPart* part)
{
    if (fScrollPart)
        fScrollPart->AddChild(part);
    else
        TKFWindoidPart::AddChild(part);
}

TKRCountedPtrArray<TKFLeafPart>& TKFMenuPart::GetChildren()
{
    return fScrollPart ? fScrollPart->GetChildren() : TKFWindoidPart::GetChildren();
}

TKRCountedPtrArray<TKFLeafPart>& TKFMenuPart::ItemChildren() { return GetChildren(); }

int32_t TKFMenuPart::IndexAmongChildren(TKFLeafPart* part)
{
    TKRCountedPtrArray<TKFLeafPart>& children = ItemChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] == part)
            return static_cast<int32_t>(i);
    return -1;
}

void TKFMenuPart::AddItemPart(TKFMenuItemPart* item)
{
    if (!item)
        return;
    // The item enters the part tree before it learns its menu part, and fItems last. fItems is the
    // order the keys and HighlightItemAt walk, so a part added by AddChild alone is out of their
    // reach.
    AddChild(item);
    item->SetMenuPart(this);
    if (!fItems.Append(item))
        KR_THROW(KRErrOutOfMemory);
}

void TKFMenuPart::CreateItemPart(TKFMenu* record)
{
    if (!record)
        return;
    TKRCountedPtr<TKFMenuItemPart> item;
    const TKRDynamicString& className = record->GetNameString();
    if (!className.IsEmpty()) {
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(className, 0, &made, false);
        // The cast gives null when the name made nothing or made a part that is no menu item; the
        // record then gets no part and made releases what was built.
        item = dynamic_cast<TKFMenuItemPart*>(made.Get());
    } else {
        TKFMenuItemPart::Create(item);
    }
    if (!item)
        return;
    item->SetMenu(record);
    AddItemPart(item);
}

bool TKFMenuPart::IsItemPart(TKFLeafPart* part) const
{
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        if (static_cast<TKFLeafPart*>(fItems[i]) == part)
            return true;
    return false;
}

// ---- what the menu asks

void TKFMenuPart::RegisterWithMenuLayer()
{
    if (TKFMenuLayerPart* layer = MenuLayer())
        layer->AddMenuPart(this);
}

void TKFMenuPart::UnregisterFromMenuLayer()
{
    if (TKFMenuLayerPart* layer = MenuLayer())
        layer->RemoveMenuPart(this);
}

// After this the part may live on without a record, which is why CloseMenuChain tests fMenu and a
// notice can carry a null menu.
void TKFMenuPart::ClearMenuLink() { fMenu = nullptr; }

void TKFMenuPart::SetOwnerResponder(TKFResponder* owner) { fOwnerResponder = owner; }

void TKFMenuPart::SetDrawsBackground(bool draws)
{
    fDrawsBackground = draws;
    if (!draws)
        SetCoverMode(0);
}

void TKFMenuPart::ShowPart() { Show(true, false); }

void TKFMenuPart::RequestUpdate() { FlushUpdates(); }

void TKFMenuPart::FlushUpdates() { AddUpdateRect(kFlushEverything); }

void TKFMenuPart::MoveDown(int32_t dy)
{
    if (dy)
        MoveBy(TKRPoint(0, dy), true, true);
}

void TKFMenuPart::Notify(uint32_t message, int16_t index, int32_t command)
{
    if (!fOwnerResponder)
        return;
    // The notice lives on the stack and its address is only good during HandleMessage: a receiver
    // that needs it later has to copy it. Both the record and the owner are held meanwhile, since
    // the handler may drop them.
    KFMenuPartNotice notice{index, command, TKRCountedPtr<TKFMenu>(fMenu)};
    TKRCountedPtr<TKFResponder> owner(fOwnerResponder);
    owner->HandleMessage(message, AsResponder(), reinterpret_cast<intptr_t>(&notice));
}

// The owner hears of it while the menu is still visible, then the menu goes, and last the
// highlight, which closes an open submenu in turn. A bar stays on the screen and only loses its
// highlight. An invisible part sends no notice but still drops its highlight.
void TKFMenuPart::HideMenu()
{
    TKRCountedPtr<TKFMenuPart> keep(this);
    if (IsVisible()) {
        if (fNotify)
            Notify(KFMenuHiddenMessage, -1, -1);
        if (!fBar)
            Show(false, false);
    }
    SetHighlightedItem(nullptr, true);
}

void TKFMenuPart::CloseMenuChain()
{
    if (fMenu)
        fMenu->HideMenuChain();
}

void TKFMenuPart::Close()
{
    TKRCountedPtr<TKFMenuPart> keep(this);
    HideMenu();
    TKFWindoidPart::Close();
}

void TKFMenuPart::Disconnect()
{
    // From here on the child methods speak of the windoid's own children, since fScrollPart is
    // gone before the base class runs.
    fScrollPart = nullptr;
    fOwnerResponder = nullptr;
    fMenu = nullptr;
    TKFWindoidPart::Disconnect();
}

void TKFMenuPart::BringToFront() {}

// ---- highlight

void TKFMenuPart::SetHighlightedItem(TKFMenuItemPart* item, bool openSubmenu)
{
    // Asking for the item already highlighted does nothing, even with openSubmenu set. Otherwise
    // the old item is switched off first, so its submenu closes before the next opens, and
    // fHighlightedItem changes before the new item is told, so code run while the submenu opens
    // sees the new one.
    if (item == fHighlightedItem.Get())
        return;
    TKRCountedPtr<TKFMenuPart> keep(this);
    TKRCountedPtr<TKFMenuItemPart> old(fHighlightedItem);
    if (old)
        old->SetHighlighted(false, true);
    fHighlightedItem = item;
    if (item)
        item->SetHighlighted(true, openSubmenu);
    FlushUpdates();
}

void TKFMenuPart::HighlightItemAt(int32_t index, bool openSubmenu)
{
    // The cast turns a negative index into a huge one: -1 becomes 4294967295, fails the test and
    // clears the highlight, as an index past the end does.
    SetHighlightedItem(static_cast<uint32_t>(index) < fItems.GetCount() ? fItems[index] : nullptr,
                       openSubmenu);
}

void TKFMenuPart::GetHighlightedItem(TKRCountedPtr<TKFMenuItemPart>& out)
{
    out = fHighlightedItem;
}

TKFMenu* TKFMenuPart::GetHighlightedMenu()
{
    return fHighlightedItem ? fHighlightedItem->GetMenu() : nullptr;
}

// ---- choosing

bool TKFMenuPart::ChooseItemAt(const TKRPoint& screenPoint)
{
    if (fBar || !KFPartContainsScreenPoint(this, screenPoint))
        return false;
    TKRCountedPtr<TKFMenuPart> keep(this);
    bool chosen = false;
    for (uint32_t i = 0; i < fItems.GetCount() && !chosen; ++i) {
        TKRCountedPtr<TKFMenuItemPart> item(fItems[i]);
        if (item->IsVisible() && item->ChooseAt(screenPoint))
            chosen = true;
    }
    if (!chosen)
        return false;
    TKFMenuItemPart* highlighted = fHighlightedItem.Get();
    // Posting the command was the item's work; this only tells the owner. The report is about the
    // highlighted item, so without one nothing is sent, though the answer stays true.
    if (fOwnerResponder && highlighted) {
        const int32_t index = IndexAmongChildren(highlighted);
        TKFMenu* record = highlighted->GetMenu();
        // A submenu's item reports from its own part.
        if (index != -1 && record && record->CountItems() == 0)
            Notify(KFMenuItemChosenMessage, static_cast<int16_t>(index), record->GetCommand());
    }
    return true;
}

// ---- keys

bool TKFMenuPart::MoveHighlight(int32_t step)
{
    const int32_t count = static_cast<int32_t>(fItems.GetCount());
    int32_t start = -1;
    for (int32_t i = 0; i < count; ++i)
        if (fItems[i] == fHighlightedItem.Get())
            start = i;
    // No highlight leaves start at -1. So does an empty menu, and leaving here keeps the % below
    // from dividing by 0.
    if (start < 0)
        return false;
    // Adding count keeps the sum from going negative: with 5 items, a step of -1 from 0 gives (0 -
    // 1 + 5) % 5 = 4, the last. The walk ends when it is back at start, so a menu with nothing but
    // separators besides the highlighted item answers false.
    for (int32_t at = (start + step + count) % count; at != start;
         at = (at + step + count) % count) {
        if (!IsSeparator(fItems[at])) {
            // A bar opens the menu under the new title at once.
            SetHighlightedItem(fItems[at], fBar != 0);
            return true;
        }
    }
    return false;
}

bool TKFMenuPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!event)
        return false;
    const int16_t key = event->character;
    TKRCountedPtr<TKFMenuPart> keep(this);
    // With nothing highlighted, Down begins at the first item and Up at the last, passing over
    // separators without wrapping. A bar refuses here, so the keys do nothing in it until a title
    // is highlighted.
    if (!fHighlightedItem) {
        const int32_t count = static_cast<int32_t>(fItems.GetCount());
        if (fBar || count == 0 || (key != kKeyUp && key != kKeyDown))
            return false;
        const int32_t step = key == kKeyUp ? -1 : 1;
        for (int32_t at = key == kKeyUp ? count - 1 : 0; at >= 0 && at < count; at += step) {
            if (!IsSeparator(fItems[at])) {
                SetHighlightedItem(fItems[at], false);
                return true;
            }
        }
        return false;
    }
    TKRCountedPtr<TKFMenuItemPart> item(fHighlightedItem);
    // The item goes first because it passes the key on to its open submenu; this menu acts only on
    // what the branch below refused. Escape is thus taken by the deepest shown menu that has a
    // highlighted item, and closes the chain.
    if (item->HandleCommandKey(event))
        return true;
    if (key == kKeyEscape || key == kKeyCancel) {
        CloseMenuChain();
        return true;
    }
    // The arrows along the menu's own direction move the highlight. Left and right from a
    // pull-down come back false and so reach the bar, where they change menus.
    if (!fBar && (key == kKeyUp || key == kKeyDown))
        return MoveHighlight(key == kKeyUp ? -1 : 1);
    if (fBar && (key == kKeyLeft || key == kKeyRight))
        return MoveHighlight(key == kKeyLeft ? -1 : 1);
    return false;
}

// ---- other overrides

bool TKFMenuPart::ContainsPoint(const TKRPoint&) { return !fBar; }

void TKFMenuPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                    TKRPlatformEvent* event)
{
    if (fBar) {
        if (TKFApplication* application = KFGetApplication())
            application->Idle();
    }
    TKFWindoidPart::DispatchMouseDown(result, point, event);
}

void TKFMenuPart::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (fBar && desktop && desktop->GetModalPart())
        TKFNodePart::DrawInContext(context, update);
    else
        TKFWindoidPart::DrawInContext(context, update);
}

void TKFMenuPart::Invalidate()
{
    if (!fBar) {
        TKFWindoidPart::Invalidate();
        return;
    }
    // Only the items are marked, not the space between them. Their rectangles go through screen
    // coordinates because an open title sits in the menu layer, not in the bar, and its parent's
    // coordinates would not fit here.
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        TKRRect rect;
        fItems[i]->GetLocalBounds(rect);
        fItems[i]->LocalToScreenRect(rect);
        ScreenToLocalRect(rect);
        InvalidateRect(rect);
    }
}

void TKFMenuPart::AddCoverage(TKRRegion& opaque, TKRRegion& covered)
{
    TKRRect rect;
    GetClientRect(rect);
    ScreenToLocalRect(rect);
    LocalToRootRect(rect);
    opaque.UnionRect(rect);
    covered.UnionRect(rect);
}

void TKFMenuPart::EnterMaximizedState()
{
    TKRWindowInfo info = GetWindowInfo();
    if (info.docked) {
        info.docked = 0;
        TKFBaseWindow::SetWindowInfo(info);
    }
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        return;
    // The client spans the desktop: the shadow falls outside it, below the bar.
    TKRRect bounds;
    desktop->GetDesktopBounds(bounds);
    // Before the part enters its layer its own coordinates are the desktop's.
    if (GetParentLeafPtr())
        desktop->LocalToScreenRect(bounds);
    TKRRect client;
    GetClientRect(client);
    // The width becomes the desktop's while the height stays the client's: a desktop starting at 0
    // and a client 24 high give a bottom of 24.
    bounds.bottom = bounds.top + (client.bottom - client.top);
    ApplyStateBackground(KFWindoidStateMaximized);
    SetPlatformBounds(bounds, true, true);
}

bool KFMenuLayerDispatchCommandKey(TKRPlatformEvent* event)
{
    // Without a desktop window there is no menu layer, and false tells the caller that the key was
    // not used.
    TKFMenuLayerPart* layer = MenuLayer();
    return layer && layer->DispatchCommandKey(event);
}
