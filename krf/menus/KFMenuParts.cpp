// The menus' side of their menu parts: opening, closing, popping up, the main bar's
// palette and the parts that stand in it beside the menu titles.
#include "KREvent.h"
#include "KRException.h"
#include "core/KFApplication.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "menus/KFTrackMenuAction.h"
#include "parts/KFLayerPart.h"
#include "windows/KFDesktopWindow.h"

namespace {

constexpr const char* kSourcePath = "krf/KFMenu";
constexpr int32_t kLineNoMenuPart = 1664;
constexpr int32_t kDefaultPopUpWidth = 8;
constexpr uint8_t kBarNotify = 8;
constexpr uint8_t kBarPost = 1;
constexpr int32_t kPaletteGap = 10;

// Walks the submenus depth first and turns on each item except the separators, which it turns off.
// The menu passed in is not touched itself, so PopUp enables that one separately.
void EnableAllBelow(TKFMenu* menu)
{
    for (int16_t i = 0; i < menu->CountItems(); ++i) {
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(i, item);
        item->SetEnabled(!item->IsSeparatorItem());
        EnableAllBelow(item);
    }
}

// Gives null when there is no main menu or its part is not open, and the callers have to check for
// that. The pointer is not counted: the local reference ends on return, so use it at once and do
// not store it.
TKFMenuPart* MainPalette()
{
    TKFMenu* bar = KFGetFrameworkMainMenu();
    if (!bar)
        return nullptr;
    TKRCountedPtr<TKFMenuPart> palette;
    bar->GetMenuPart(palette);
    // The bar holds the palette while it is open.
    return palette.Get();
}

// The palette's children are its content's: the parts stand in the windoid's content.
bool IsChildOf(TKFLeafPart* part, TKFMenuPart* palette)
{
    TKRCountedPtrArray<TKFLeafPart>& children = palette->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] == part)
            return true;
    return false;
}

} // namespace

void TKFMenu::GetMenuPart(TKRCountedPtr<TKFMenuPart>& out) { out = fMenuPart.Get(); }

// Throws when no part could be made, so OpenMenuPart can use the result without a check of its
// own.
void TKFMenu::CreateMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                             uint8_t post, TKRCountedPtr<TKFMenuPart>& out)
{
    TKFMenuPart::Create(bar, menu, owner, notify, post, out);
    if (!out)
        KRThrow(KRErrBadParameter, kSourcePath, kLineNoMenuPart);
    out->RefreshKind();
}

void TKFMenu::OpenMenuPart(TKFOwner* windowOwner, TKFResponder* owner, int32_t minimumWidth,
                           uint8_t notify, uint8_t post)
{
    // A part that is already open is reused. Just its owner responder changes; the window owner,
    // width, notify and post of this call have no effect.
    if (fMenuPart) {
        fMenuPart->SetOwnerResponder(owner);
        return;
    }
    // A menu without items gets no part, which is why PopUp and BuildFromResource check for one
    // after opening.
    if (fItems.GetCount() == 0)
        return;
    TKRCountedPtr<TKFMenuPart> part;
    CreateMenuPart(fShownAsBar != 0, this, owner, notify, post, part);
    // Linked before the item parts are made, so GetMenuPart already gives the new part while
    // CreateItemPart runs.
    fMenuPart = part.Get();
    part->RegisterWithMenuLayer();
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        part->CreateItemPart(fItems[i]);
        if (fShownAsBar)
            fItems[i]->SetEnabled(true);
    }
    part->SetOwner(windowOwner);
    // Set ahead of LayoutItems, which comes last because it needs all the item parts and the width
    // in place.
    part->SetMinimumWidth(minimumWidth);
    part->LayoutItems();
}

void TKFMenu::CloseMenuPart(bool recursive)
{
    if (fMenuPart) {
        // This reference keeps the part alive through the steps below, even if closing or
        // unregistering it drops others.
        TKRCountedPtr<TKFMenuPart> part(fMenuPart.Get());
        part->ClearMenuLink();
        part->Close();
        part->UnregisterFromMenuLayer();
        part->Disconnect();
        fMenuPart = nullptr;
    }
    // Runs even when this menu has no part, so an open submenu below a closed menu is closed too.
    if (recursive)
        for (uint32_t i = 0; i < fItems.GetCount(); ++i)
            fItems[i]->CloseMenuPart(true);
}

// Update mode 0 enables everything, mode 1 lets the responders decide, and with other values the
// states stay as they are. Without a minimum width 8 is used, but the width matters only when the
// part is made by this call.
void TKFMenu::PopUp(TKFResponder* owner, const TKRPoint& point, const int32_t* minimumWidth,
                    TKRPlatformEvent* mouseEvent, int32_t updateMode, bool notify, bool post)
{
    fPoppedUp = 1;
    OpenMenuPart(KFGetApplication(), owner, minimumWidth ? *minimumWidth : kDefaultPopUpWidth,
                 notify ? 1 : 0, post ? 1 : 0);
    if (updateMode == 0) {
        SetEnabled(true);
        EnableAllBelow(this);
    } else if (updateMode == 1) {
        RefreshItemStates();
        // The owner is asked first, else the first responder. With neither, the two refreshes
        // around this step still run.
        TKFResponder* asked = owner ? owner : KFGetFirstResponderPtr();
        if (asked)
            asked->UpdateCommands();
        RefreshMenuStates();
    }
    if (fMenuPart) {
        fMenuPart->SetDrawsBackground(fDrawsBackground != 0);
        // Placed before it is shown, so that a reused part does not first appear at its former
        // place.
        fMenuPart->PlaceAt(point, KFMenuPlacePopUp);
        fMenuPart->ShowPart();
        fMenuPart->RequestUpdate();
    }
    // The press that opened the pop-up goes on as a drag through its items; the guard
    // keeps its own quick release from choosing.
    if (mouseEvent) {
        if (TKFApplication* application = KFGetApplication())
            application->PostAction(new TKFTrackMenuAction(mouseEvent->globalWhere, true));
    }
}

// Hides the part but keeps it linked, so the next OpenMenuPart finds it and does not build the
// items again. CloseMenuPart is the one that lets it go.
void TKFMenu::HideMenuPart()
{
    fPoppedUp = 0;
    if (fMenuPart)
        fMenuPart->HideMenu();
}

// Climbs from this menu to the topmost parent. A menu without a part does not stop the climb.
void TKFMenu::HideMenuChain()
{
    if (fMenuPart)
        fMenuPart->HideMenu();
    if (fParent)
        fParent->HideMenuChain();
}

void TKFMenuBar::BuildFromResource()
{
    if (!IsShownAsBar())
        return;
    // The bar has no owner responder and no minimum width. The part is fetched again below because
    // an empty bar opens none.
    OpenMenuPart(KFGetApplication(), nullptr, 0, kBarNotify, kBarPost);
    TKRCountedPtr<TKFMenuPart> part;
    GetMenuPart(part);
    if (part) {
        part->MoveDown(fBarOffset);
        part->ShowPart();
    }
}

// ---- the main bar's palette

void KFAddPartToMainMenuBar(TKFLeafPart* part, bool rightAligned)
{
    // Parts beside the titles form a row at the palette's right end. A part that is already a
    // child is left alone, so adding it twice does not shift the row.
    TKFMenuPart* palette = MainPalette();
    if (!part || !palette || IsChildOf(part, palette))
        return;
    TKRRect partBounds;
    part->GetBoundsInParent(partBounds);
    // The room a part takes is its width plus the gap: a part 50 wide takes 60.
    const int32_t w = partBounds.right - partBounds.left + kPaletteGap;
    TKRRect extra(KRRectUnionStartLow, KRRectUnionStartLow, KRRectUnionStartHigh,
                  KRRectUnionStartHigh);
    // Titles and added parts are measured apart. Both rectangles begin with the union's start
    // values, which are no real bounds, so hadExtra has to tell whether the edges of extra can be
    // used.
    TKRRect items = extra;
    bool hadExtra = false;
    TKRCountedPtrArray<TKFLeafPart>& children = palette->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        if (!child)
            continue;
        TKRRect bounds;
        if (palette->IsItemPart(child)) {
            child->GetBoundsInParent(bounds);
            items.Union(bounds);
            continue;
        }
        // A part that is not right aligned goes to the right end of the row, so the others first
        // make room by moving left. They are measured after the move.
        if (!rightAligned)
            child->MoveBy(TKRPoint(-w, 0), true, true);
        child->GetBoundsInParent(bounds);
        extra.Union(bounds);
        hadExtra = true;
    }
    // Added only after the loop, so that the new part is neither shifted nor measured as one of
    // the old ones.
    palette->AddChild(part);
    // The parts stand in the windoid's content: its edges are the palette's.
    TKFLeafPart* container = palette->GetContent();
    if (!container)
        container = palette;
    TKRRect paletteBounds;
    container->GetLocalBounds(paletteBounds);
    int32_t left;
    if (rightAligned || !hadExtra) {
        // With a right edge of 800 and no other parts, a part 50 wide gets left = 800 - 60 = 740
        // and ends at 790. A right aligned part 30 wide added next gets 740 - 40 = 700 and ends at
        // 730, 10 short of its neighbour.
        left = (hadExtra ? extra.left : paletteBounds.right) - w;
        extra.left = left;
    } else {
        left = extra.right;
    }
    const int32_t top = hadExtra ? extra.top : paletteBounds.top;
    // Moves by a difference, since partBounds still holds the place measured before AddChild: a
    // part at 5 that belongs at 740 moves by 735.
    part->MoveBy(TKRPoint(left - partBounds.left, top - partBounds.top), true, true);
    // The titles are laid out again only when the row now starts left of their right edge.
    if (extra.left < items.right)
        palette->LayoutItems();
}

// Ignores null and parts that do not stand in the palette. It does not move the remaining parts to
// close the gap.
void KFRemovePartFromMainMenuBar(TKFLeafPart* part)
{
    TKFMenuPart* palette = MainPalette();
    if (part && palette && IsChildOf(part, palette))
        palette->RemoveChild(part);
}

// Gives an empty rectangle at the origin when there is no palette or nothing stands beside the
// titles.
void KFGetMainMenuBarExtraBounds(TKRRect& bounds)
{
    bounds = TKRRect(0, 0, 0, 0);
    TKFMenuPart* palette = MainPalette();
    if (!palette)
        return;
    bool any = false;
    TKRCountedPtrArray<TKFLeafPart>& children = palette->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        if (!child || palette->IsItemPart(child))
            continue;
        TKRRect childBounds;
        child->GetBoundsInParent(childBounds);
        // The first child replaces the zero rectangle instead of joining it; a plain union would
        // stretch a part at 700 to 730 back to 0.
        if (any)
            bounds.Union(childBounds);
        else
            bounds = childBounds;
        any = true;
    }
}
