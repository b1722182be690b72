/*
 * Implements the layers that hold windows, dialogs and menus on the desktop. Child order is
 * stacking order, with the last child in front. The activation layer ties the active state to that
 * order: adding, removing or raising a window deactivates one and activates another, and when no
 * child is shown the linked layer is asked instead. The dialog layer adds a veil while the desktop
 * has a modal part. The menu layer keeps a list of open menus beside its children, which decides
 * who gets command keys and mouse releases and which menus close after a click.
 */
#include "parts/KFLayerPart.h"

#include "KRException.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDesktopWindow.h"

namespace {

// Message 28 to a menu's owner: the mouse went up over the menu.
constexpr uint32_t kMenuReleasedMessage = 28;
// Escape, and the platform's key that stands for it.
constexpr int16_t kEscapeKey = 27;
constexpr int16_t kCancelKey = 16;
constexpr float kVeilTransparency = 0.5f;

// Means something only during one TKFMenuLayerPart::DispatchMouseDown, which clears it before and
// after passing the click on.
bool g_menuItemClicked = false;

// Being active is read from CanBeTarget; the layers keep no flag of their own.
bool IsActive(TKFLeafPart* window) { return window->CanBeTarget(); }

void Activate(TKFLeafPart* window, bool active) { window->SetWindowActive(active); }

// The responder a window hands its keys and commands to.
TKFResponder* FirstResponderOf(TKFLeafPart* window)
{
    // The window interface is used only when the part is itself the base window. Any other part,
    // or a window that names no first responder, answers as its own responder.
    if (IKFWindow* asWindow = window->GetWindowInterface())
        if (window->GetBaseWindowPtr() == window)
            if (TKFResponder* first = asWindow->GetFirstResponderPart())
                return first;
    return window->AsResponder();
}

TKFDesktopWindow* DesktopOf(TKFLeafPart* layer)
{
    // Null when the layer has no parent or its parent is another kind of part, so callers must
    // test the result.
    return dynamic_cast<TKFDesktopWindow*>(layer->GetParentLeafPtr());
}

} // namespace

void KFSetMenuItemClicked(bool clicked) { g_menuItemClicked = clicked; }

bool KFGetMenuItemClicked() { return g_menuItemClicked; }

// ---- the plain layer

TKFLayerPart::TKFLayerPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                           const TKRPoint& size, int32_t layerIndex)
    : TKFNodePart(partID, info, position, size), fLayerIndex(layerIndex)
{
}

TKFLayerPart::TKFLayerPart(int32_t layerIndex) : fLayerIndex(layerIndex) {}

TKFLayerPart::~TKFLayerPart() = default;

void TKFLayerPart::Create(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                          const TKRPoint& size, int32_t layerIndex,
                          TKRCountedPtr<TKFLayerPart>& out)
{
    TKRCountedPtrOut<TKFLayerPart>(&out).AdoptNew(
        new TKFLayerPart(partID, info, position, size, layerIndex));
}

void TKFLayerPart::AddWindow(TKFLeafPart* window, bool front)
{
    if (!window)
        return;
    // A window added at the back leaves activation as it is.
    if (!front) {
        TKFNodePart::InsertChild(window, this);
        return;
    }
    // Read before the add, after which the new window is the last child. A window that is already
    // in front is not deactivated first.
    TKRCountedPtr<TKFLeafPart> oldFront(GetLastChildPtr());
    if (oldFront && oldFront.Get() != window)
        Activate(oldFront, false);
    // The class-qualified call matters: TKFActivationLayerPart overrides AddChild to do nothing,
    // so a virtual call would lose the window there.
    TKFNodePart::AddChild(window);
    Activate(window, true);
}

// This call is virtual, so in an activation layer the removal also hands activation on.
void TKFLayerPart::RemoveWindow(TKFLeafPart* window) { RemoveChild(window); }

bool TKFLayerPart::ContainsPoint(const TKRPoint&) { return false; }

// ---- the activation layer

TKFActivationLayerPart::TKFActivationLayerPart(int32_t partID, const TKFPartInfo& info,
                                               const TKRPoint& position, const TKRPoint& size,
                                               int32_t layerIndex,
                                               TKFActivationLayerPart* linkedLayer)
    : TKFLayerPart(partID, info, position, size, layerIndex), fLinkedLayer(linkedLayer)
{
}

TKFActivationLayerPart::TKFActivationLayerPart(int32_t layerIndex) : TKFLayerPart(layerIndex) {}

void TKFActivationLayerPart::Create(int32_t partID, const TKFPartInfo& info,
                                    const TKRPoint& position, const TKRPoint& size,
                                    int32_t layerIndex, TKFActivationLayerPart* linkedLayer,
                                    TKRCountedPtr<TKFActivationLayerPart>& out)
{
    TKRCountedPtrOut<TKFActivationLayerPart>(&out).AdoptNew(
        new TKFActivationLayerPart(partID, info, position, size, layerIndex, linkedLayer));
}

void TKFActivationLayerPart::GetLinkedLayer(TKRCountedPtr<TKFActivationLayerPart>& out)
{
    out = fLinkedLayer.Get();
}

void TKFActivationLayerPart::SetWindowActive(bool)
{
    // The argument is not used: either value means "activate the frontmost shown child". With
    // children A (shown) and B (hidden, in front), B is passed over and A becomes active.
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = children.GetCount(); i-- > 0;) {
        TKFLeafPart* child = children[i];
        if (child && child->IsShown()) {
            Activate(child, true);
            return;
        }
    }
    // Links must not form a ring; linked layers with no shown child would otherwise call each
    // other without end.
    if (fLinkedLayer)
        fLinkedLayer->SetWindowActive(true);
}

// Adds nothing; windows enter this layer through AddWindow, which also settles activation.
void TKFActivationLayerPart::AddChild(TKFLeafPart*) {}

void TKFActivationLayerPart::RemoveChild(TKFLeafPart* part)
{
    if (!part)
        return;
    // The child list may hold the last reference, so this one keeps the part alive until its
    // successor has been activated.
    TKRCountedPtr<TKFLeafPart> keep(part);
    // Remembered now because deactivating the part changes what IsActive would say after the
    // removal.
    const bool wasActive = IsActive(part);
    if (wasActive)
        Activate(part, false);
    TKFLayerPart::RemoveChild(part);
    // Must follow the removal, or the search from the front could choose the very part that is
    // leaving.
    if (wasActive)
        SetWindowActive(true);
}

bool TKFActivationLayerPart::MoveChildToFront(TKFLeafPart* part, bool invalidate)
{
    if (!part)
        return false;
    if (GetChildCount() < 2) {
        if (!IsActive(part))
            Activate(part, true);
    } else {
        // Activation is settled before the base call moves anything, while the last child is still
        // the old front window. With fewer than two children there is no other window to
        // deactivate.
        TKRCountedPtr<TKFLeafPart> front(GetLastChildPtr());
        if (front.Get() == part) {
            if (!IsActive(part))
                Activate(part, true);
        } else {
            if (front)
                Activate(front, false);
            Activate(part, true);
        }
    }
    return TKFLayerPart::MoveChildToFront(part, invalidate);
}

void TKFActivationLayerPart::Disconnect()
{
    TKFLayerPart::Disconnect();
    // From here on neither SetWindowActive nor the responder chain reaches the linked layer.
    fLinkedLayer = nullptr;
}

TKFResponder* TKFActivationLayerPart::GetNextResponderPtr()
{
    if (!fLinkedLayer)
        return TKFLayerPart::GetNextResponderPtr();
    // A command that this layer does not handle continues at the first responder of the linked
    // layer's front window, or at the linked layer itself when it has no children.
    if (TKFLeafPart* front = fLinkedLayer->GetLastChildPtr())
        return FirstResponderOf(front);
    return fLinkedLayer->AsResponder();
}

void TKFActivationLayerPart::GetNextResponder(TKRCountedPtr<TKFResponder>& out)
{
    out = GetNextResponderPtr();
}

void TKFActivationLayerPart::SetNextResponder(TKFResponder* responder)
{
    // The first responder set stays: once the layer has one of its own, later calls change
    // nothing.
    if (GetOwnNextResponder())
        return;
    TKFLayerPart::SetNextResponder(responder);
}

// ---- the dialog layer

TKFDialogLayerPart::TKFDialogLayerPart(int32_t partID, const TKFPartInfo& info,
                                       const TKRPoint& position, const TKRPoint& size,
                                       TKFActivationLayerPart* linkedLayer)
    : TKFActivationLayerPart(partID, info, position, size, KFLayerDialog, linkedLayer)
{
}

TKFDialogLayerPart::TKFDialogLayerPart() : TKFActivationLayerPart(KFLayerDialog) {}

void TKFDialogLayerPart::Create(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                                const TKRPoint& size, TKFActivationLayerPart* linkedLayer,
                                TKRCountedPtr<TKFDialogLayerPart>& out)
{
    TKRCountedPtrOut<TKFDialogLayerPart>(&out).AdoptNew(
        new TKFDialogLayerPart(partID, info, position, size, linkedLayer));
}

void TKFDialogLayerPart::CreateDefault(TKRCountedPtr<TKFDialogLayerPart>& out)
{
    TKRCountedPtrOut<TKFDialogLayerPart>(&out).AdoptNew(new TKFDialogLayerPart);
}

void TKFDialogLayerPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFDesktopWindow* desktop = DesktopOf(this);
    // A layer outside a desktop window draws no veil, and neither does a modal part whose desktop
    // has dimming turned off.
    if (context && desktop && desktop->GetModalPart() && desktop->DimsBehindModal())
        context->FillRectWithTransparency(update, TKRColorRGB16(0, 0, 0), kVeilTransparency);
}

bool TKFDialogLayerPart::HasCursorAt(const TKRPoint&, TKRPlatformEvent*)
{
    TKFDesktopWindow* desktop = DesktopOf(this);
    // The point plays no part: while a modal part is up, the layer claims the cursor everywhere.
    return desktop && desktop->GetModalPart();
}

// ---- the menu layer

TKFMenuLayerPart::TKFMenuLayerPart(int32_t partID, const TKFPartInfo& info,
                                   const TKRPoint& position, const TKRPoint& size)
    : TKFLayerPart(partID, info, position, size, KFLayerMenu)
{
}

TKFMenuLayerPart::TKFMenuLayerPart() : TKFLayerPart(KFLayerMenu) {}

void TKFMenuLayerPart::Create(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                              const TKRPoint& size, TKRCountedPtr<TKFMenuLayerPart>& out)
{
    TKRCountedPtrOut<TKFMenuLayerPart>(&out).AdoptNew(
        new TKFMenuLayerPart(partID, info, position, size));
}

void TKFMenuLayerPart::CreateDefault(TKRCountedPtr<TKFMenuLayerPart>& out)
{
    TKRCountedPtrOut<TKFMenuLayerPart>(&out).AdoptNew(new TKFMenuLayerPart);
}

TKFMenuPart* TKFMenuLayerPart::GetOpenMenu(uint32_t index) const
{
    return index < fOpenMenus.GetCount() ? fOpenMenus[index] : nullptr;
}

bool TKFMenuLayerPart::IsOpenMenu(TKFLeafPart* part) const
{
    for (uint32_t i = 0; i < fOpenMenus.GetCount(); ++i)
        if (static_cast<TKFLeafPart*>(fOpenMenus[i]) == part)
            return true;
    return false;
}

void TKFMenuLayerPart::AddMenu(TKFMenuPart* menu)
{
    // Null is ignored. Duplicates are not looked for and RemoveMenu takes out only the first
    // match, so a menu should be added once for each removal.
    if (menu && !fOpenMenus.Append(menu))
        KR_THROW(KRErrOutOfMemory);
}

void TKFMenuLayerPart::RemoveMenu(TKFMenuPart* menu)
{
    for (uint32_t i = 0; i < fOpenMenus.GetCount(); ++i) {
        if (fOpenMenus[i] == menu) {
            // The list may hold the menu's last reference.
            TKRCountedPtr<TKFMenuPart> keep(menu);
            fOpenMenus.RemoveElements(i, 1);
            return;
        }
    }
}

void TKFMenuLayerPart::CloseMenusExcept(TKFMenuPart* menu)
{
    // A menu that closes leaves the list: walk a copy, so none is skipped.
    TKRCountedPtrArray<TKFMenuPart> open;
    open = fOpenMenus;
    for (uint32_t i = 0; i < open.GetCount(); ++i)
        if (open[i] && open[i] != menu)
            open[i]->HideMenu();
}

bool TKFMenuLayerPart::DispatchCommandKey(TKRPlatformEvent* event)
{
    TKRCountedPtrArray<TKFMenuPart> open;
    // A command may open or close menus; the copy keeps the walk steady and its menus alive. The
    // first taker ends it, and the layer itself is asked last.
    open = fOpenMenus;
    for (uint32_t i = 0; i < open.GetCount(); ++i)
        if (open[i] && KFDispatchCommandKey(open[i]->AsResponder(), event))
            return true;
    return KFDispatchCommandKey(AsResponder(), event);
}

void TKFMenuLayerPart::TrackMouse(const TKRPoint& screenPoint)
{
    // Walks from the latest menu to the earliest, so where a submenu overlaps its parent the
    // submenu gets the release.
    for (uint32_t i = fOpenMenus.GetCount(); i-- > 0;) {
        // Counted because closing the chain can take the menu off the list, and its owner is still
        // asked for afterwards.
        TKRCountedPtr<TKFMenuPart> menu(fOpenMenus[i]);
        if (!menu || !menu->IsShown() || !menu->ChooseItemAt(screenPoint))
            continue;
        menu->CloseMenuChain();
        if (TKFResponder* owner = menu->GetOwnerResponder())
            owner->HandleMessage(kMenuReleasedMessage, AsResponder(), 0);
        return;
    }
}

bool TKFMenuLayerPart::HandleCommandKey(TKRPlatformEvent* event)
{
    const int16_t key = event ? event->character : 0;
    // The key is consumed only while a menu is showing; otherwise it goes on to the base like any
    // other. A null event counts as key 0.
    if ((key == kEscapeKey || key == kCancelKey) && IsMenuShowing()) {
        CloseMenusExcept(nullptr);
        return true;
    }
    return TKFLayerPart::HandleCommandKey(event);
}

bool TKFMenuLayerPart::IsMenuShowing()
{
    for (uint32_t i = 0; i < fOpenMenus.GetCount(); ++i) {
        TKFMenuPart* menu = fOpenMenus[i];
        // A bar counts only while one of its items is highlighted; being shown is not enough.
        if (menu && menu->IsShown() && (!menu->IsBar() || menu->GetHighlightedItemPtr()))
            return true;
    }
    return false;
}

bool TKFMenuLayerPart::IsPopUpMenuShowing()
{
    for (uint32_t i = fOpenMenus.GetCount(); i-- > 0;) {
        TKFMenuPart* menu = fOpenMenus[i];
        if (!menu || !menu->IsShown())
            continue;
        TKFMenu* shown = menu->GetMenu();
        if (shown && shown->IsPoppedUp())
            return true;
    }
    return false;
}

void TKFMenuLayerPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                         TKRPlatformEvent* event)
{
    // Clearing first keeps an earlier click from counting. If the dispatch sets the flag, the
    // menus stay open; a press that reaches no item leaves it false and closes them all.
    KFSetMenuItemClicked(false);
    TKFLayerPart::DispatchMouseDown(result, point, event);
    if (!KFGetMenuItemClicked())
        CloseMenusExcept(nullptr);
    KFSetMenuItemClicked(false);
}

bool TKFMenuLayerPart::HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event)
{
    const bool taken = TKFLayerPart::HandleContextClick(point, event);
    // A click that was taken may just have opened a menu of its own, which closing here would shut
    // again.
    if (!taken)
        CloseMenusExcept(nullptr);
    return taken;
}

bool TKFMenuLayerPart::MoveChildToFront(TKFLeafPart* part, bool invalidate)
{
    if (!TKFLayerPart::MoveChildToFront(part, invalidate))
        return false;
    // The children that now stand behind the part and are not menus come forward
    // again, one at a time in their order, so they stay above every menu.
    for (;;) {
        // Each move reorders the children, so every pass searches again from the back. Raising
        // menu M in [M, A, B] first gives [A, B, M]; the passes then give [B, M, A] and [M, A, B],
        // and the next finds nothing to move.
        TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
        TKFLeafPart* next = nullptr;
        for (uint32_t i = 0; i < children.GetCount() && children[i] != part; ++i) {
            if (!IsOpenMenu(children[i])) {
                next = children[i];
                break;
            }
        }
        if (!next)
            return true;
        // Calls the base version directly, since this override would start the whole reordering
        // again.
        TKFLayerPart::MoveChildToFront(next, invalidate);
    }
}

void TKFMenuLayerPart::Disconnect()
{
    TKFLayerPart::Disconnect();
    // The list counts its menus separately from the child list, so it must be emptied too before
    // they can go.
    fOpenMenus.Clear();
}
