/*
 * Ties a floating panel's window to its dockable content and moves the content between that window
 * and a dock area. SetWindow comes first, because it takes the content from the window and makes
 * this manager known to it. Dock, Undock and SetVisible then work from the remembered area key,
 * position and flags, which the preferences save and restore. Wanted managers also stand in a list
 * ordered by name, from which the menu of panels is filled and its commands are turned back into
 * managers.
 */
#include "toolbars/KFDockableManager.h"

#include "KRArray.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRString.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "core/KFApplicationLink.h"
#include "core/KFEditorBuild.h"
#include "menus/KFMenu.h"
#include "windows/KFWindoidPart.h"

// {269E7D1F-A85B-4D37-87F3-AF14B1E68E0D}
const KRInterfaceId g_KFDockableManagerClassID =
    KRMakeInterfaceId(0x269E7D1F, 0xA85B, 0x4D37, 0x87, 0xF3, 0xAF, 0x14, 0xB1, 0xE6, 0x8E, 0x0D);
// {17D9937B-1D4E-4FB9-8EAC-E2C89383897F}
const KRInterfaceId g_KFDockableManagerInterfaceID =
    KRMakeInterfaceId(0x17D9937B, 0x1D4E, 0x4FB9, 0x8E, 0xAC, 0xE2, 0xC8, 0x93, 0x83, 0x89, 0x7F);

namespace {

// The reference point that tells which side of the screen an area lies on.
constexpr int32_t kUndockReferenceX = 600;
constexpr int32_t kUndockReferenceY = 400;

[[noreturn]] void Raise(int32_t line)
{
    KRThrow(KRErrBadParameter, KFDockableManagerSourcePath, line);
}

// The editor's offered panels in menu order; not counted: a manager leaves before it
// goes.
TKRArray<TKFDockableManager*>& OfferedList()
{
    static TKRArray<TKFDockableManager*> list;
    return list;
}

TKRDynamicString PanelName(TKFDockableManager* manager)
{
    TKRDynamicString name;
    if (TKFWindoidPart* window = manager->GetWindow())
        window->GetName(name);
    if (name.IsEmpty())
        name = TKRDynamicString("???");
    return name;
}

} // namespace

// A new manager floats and may be shown but is not yet wanted, so the first SetWanted(true) brings
// its panel up.
TKFDockableManager::TKFDockableManager()
    : fDockAreaKey(0), fDocked(0), fShow(1), fWanted(0), fVisible(0)
{
}

TKFDockableManager::~TKFDockableManager()
{
    // A wanted manager must not stay in the list that the menu of panels reads.
    LeaveOfferedList();
    // Content without a parent, such as that of a docked panel that is hidden, hangs in no tree,
    // so closing the window would not reach it. This reference keeps it alive while fDockable is
    // dropped and the window closes, and it is then closed by itself.
    TKRCountedPtr<TKFLeafPart> aside;
    if (TKFLeafPart* content = ContentPart()) {
        if (!content->GetParentPtr())
            aside = content;
    }
    if (aside)
        fDockable = nullptr;
    if (fWindow) {
        fWindow->Close();
        fWindow = nullptr;
    }
    if (aside)
        aside->Close();
}

void KFCreateDockableManager(TKRCountedPtr<TKFDockableManager>& out)
{
    TKRCountedPtrOut<TKFDockableManager>(&out).AdoptNew(new TKFDockableManager);
}

// The class ID gives the manager object itself, which the docked part's dragger needs to reach the
// window; the interface ID gives only IKFDockableManager.
KRErr TKFDockableManager::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == g_KFDockableManagerClassID) {
        if (!slot)
            return KRErrBadParameter;
        KRAssignCountedRef<TKFDockableManager>(
            static_cast<TKRCountedPtr<TKFDockableManager>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    if (id == g_KFDockableManagerInterfaceID) {
        if (!slot)
            return KRErrBadParameter;
        KRAssignCountedRef<IKFDockableManager>(
            static_cast<TKRCountedPtr<IKFDockableManager>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    return TKRCountedObject::QueryInterface(id, slot);
}

TKFLeafPart* TKFDockableManager::ContentPart() const
{
    return fDockable ? TKFLeafPart::FromPart(fDockable->AsPart()) : nullptr;
}

void TKFDockableManager::SetWindow(TKFWindoidPart* window)
{
    if (!window)
        Raise(KFDockableManagerLineNoWindow);
    fWindow = window;
    IKFPart* content = window->AsPartAgain();
    if (!content)
        Raise(KFDockableManagerLineNoContent);
    TKRCountedPtr<IKFDockablePart> dockable;
    content->QueryInterface(g_KFDockablePartInterfaceID, &dockable);
    if (!dockable)
        Raise(KFDockableManagerLineNotDockable);
    fDockable = dockable;
    // The content can now lead back to its manager; a docked part's dragger undocks the panel this
    // way.
    fDockable->SetDockableManager(this);
    if (KFIsEditorBuild())
        window->GetPartInfo().contextualMenuID = KFDockablePanelFieldValue;
}

// Only records the state; neither the content nor the window moves until SetVisible or another
// call acts on it.
void TKFDockableManager::SetDockState(const TKRPoint& position, uint32_t areaKey, bool docked)
{
    fDockPosition = position;
    fDockAreaKey = areaKey;
    fDocked = docked;
}

// Searches the content and not the window, so parts are found while the panel is docked as well.
IKFPart* TKFDockableManager::FindContentPart(int32_t partID)
{
    return fDockable ? fDockable->AsPart()->FindPartByIDPtr(partID) : nullptr;
}

// The panel's content leaves the window, or comes back as its content.
void TKFDockableManager::TakeContentOut()
{
    if (fWindow)
        fWindow->SetContentNode(nullptr);
}

void TKFDockableManager::PutContentBack()
{
    if (fWindow)
        fWindow->SetContentNode(ContentPart());
}

// A floating panel shows or hides its window. A docked one is inserted into its area at the stored
// position, or removed from it, and stays marked as docked, so showing it again returns it to the
// same place.
void TKFDockableManager::SetVisible(bool visible)
{
    if ((fVisible != 0) == visible)
        return;
    if (!fDocked) {
        if (fWindow)
            fWindow->Show(visible, false);
    } else if (IKFDockAreaPart* area = KFFindRegisteredDockArea(fDockAreaKey)) {
        if (visible)
            area->InsertDockedPart(fDockable.Get(), fDockPosition);
        else
            area->RemoveDockedPart(fDockable.Get(), nullptr);
    }
    fVisible = visible;
}

void TKFDockableManager::Dock(IKFDockAreaPart* area, const TKRPoint& screenPoint,
                              const TKRPoint& anchor)
{
    if (!area)
        Raise(KFDockableManagerLineDock);
    if (fDocked)
        return;
    if (fWindow)
        fWindow->Show(false, false);
    // The content leaves the window before the area takes it, so that it does not belong to both
    // at once.
    TakeContentOut();
    area->HandleDockDrag(fDockable.Get(), screenPoint, anchor, true);
    // The key, not a pointer, is remembered: Undock looks the area up again, and the key can be
    // saved in the preferences.
    fDockAreaKey = area->GetSide();
    fDocked = 1;
}

// Returns the content to its window and shows the window, either beside the area or, with a screen
// point, under the mouse. It does nothing unless the panel is docked and visible, has a window and
// its area can be found. A screen point needs an anchor, the pressed spot in the part's
// coordinates.
void TKFDockableManager::Undock(const TKRPoint* screenPoint, const TKRPoint* anchor)
{
    if (fDockAreaKey == 0 || !fDocked || !fVisible || !fWindow)
        return;
    IKFDockAreaPart* area = KFFindRegisteredDockArea(fDockAreaKey);
    if (!area)
        return;
    if (screenPoint && !anchor)
        Raise(KFDockableManagerLineUndock);
    // The area is measured before the part is removed, because it may change its size once the
    // part has gone.
    TKRRect dock;
    TKFLeafPart* areaPart = TKFLeafPart::FromPart(area->AsPart());
    areaPart->GetLocalBounds(dock);
    areaPart->LocalToScreenRect(dock);

    // A copy, since the area may turn the anchor together with the part and the caller's point
    // must stay as it was.
    TKRPoint turnedAnchor = anchor ? *anchor : TKRPoint();
    area->RemoveDockedPart(fDockable.Get(), anchor ? &turnedAnchor : nullptr);
    PutContentBack();
    fDocked = 0;

    TKRRect window;
    fWindow->GetLocalBounds(window);
    fWindow->LocalToScreenRect(window);
    TKRPoint offset;
    uint32_t flags = fWindow->GetDefaultPositionFlags();
    if (!screenPoint) {
        const bool horizontal = dock.bottom - dock.top < dock.right - dock.left;
        // The window goes to the inner side of the area, judged by the reference point. For an
        // area from y 0 to 40 the middle, 20, is below 400, so a window with its top at 100 moves
        // by 40 - 100 = -60 and sits just under it. For one from 760 to 800 the window's bottom
        // goes to 760.
        if (horizontal) {
            if ((dock.top + dock.bottom) / 2 < kUndockReferenceY)
                offset.y = dock.bottom - window.top;
            else
                offset.y = dock.top - window.bottom;
        } else {
            // The same test across: an area from x 0 to 50 has its middle at 25, under 600, so a
            // window with its left at 300 moves by 50 - 300 = -250. A square area is handled here
            // too.
            if ((dock.left + dock.right) / 2 < kUndockReferenceX)
                offset.x = dock.right - window.left;
            else
                offset.x = dock.left - window.right;
        }
    } else {
        // The spot of the panel that was under the mouse stays under it.
        TKRPoint inPart = *screenPoint;
        // Needs the content back in the window, whose place decides the result. If the mouse is at
        // (30, 12) in the content and the anchor is (10, 5), the window moves by (20, 7), which
        // puts (10, 5) under the mouse.
        ContentPart()->ScreenToLocalPoint(inPart);
        offset = TKRPoint(inPart.x - turnedAnchor.x, inPart.y - turnedAnchor.y);
        flags = 0;
    }
    fWindow->MoveBy(offset, true, true);
    // Set after the move: placing the window beside the area keeps the flags it had, a drag clears
    // them.
    fWindow->SetDefaultPositionFlags(flags);
    // fVisible needs no change, as Undock gets this far only when it is already set.
    fWindow->Show(true, false);
}

// ---- the editor's build

void TKFDockableManager::LeaveOfferedList()
{
    TKRArray<TKFDockableManager*>& list = OfferedList();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == this) {
            list.RemoveElements(i, 1);
            return;
        }
    }
}

void TKFDockableManager::SetWanted(bool wanted)
{
    // Also keeps a manager from entering the list twice.
    if ((fWanted != 0) == wanted)
        return;
    fWanted = wanted;
    // A wanted panel that the user has switched off joins the list but stays hidden.
    SetVisible(fWanted && fShow);
    if (!wanted) {
        LeaveOfferedList();
        return;
    }
    // Before the first that orders after this one: equal names keep their arrival.
    TKRArray<TKFDockableManager*>& list = OfferedList();
    const TKRDynamicString name = PanelName(this);
    uint32_t at = 0;
    // With "Brush", "Layers" and "Tools" listed, another "Layers" passes the first two and goes in
    // at index 2.
    while (at < list.GetCount() && !(name < PanelName(list[at])))
        ++at;
    if (!list.InsertAt(at, this))
        KR_THROW(KRErrOutOfMemory);
}

uint32_t KFCountOfferedDockablePanels() { return OfferedList().GetCount(); }

TKFDockableManager* KFGetOfferedDockablePanel(uint32_t index)
{
    return index < OfferedList().GetCount() ? OfferedList()[index] : nullptr;
}

// Each item's command is the first panel command plus the manager's index in the list. The menu
// must therefore be filled again when the list changes, or a command would reach another panel.
void KFFillDockablePanelMenu(TKFMenu* menu)
{
    if (!menu)
        Raise(KFDockableManagerLineNoMenu);
    TKRArray<TKFDockableManager*>& list = OfferedList();
    // Panels beyond KFMaxDockablePanels get no item, which matches the range
    // KFHandleDockablePanelCommand accepts.
    for (uint32_t i = 0; i < list.GetCount() && i < static_cast<uint32_t>(KFMaxDockablePanels);
         ++i) {
        TKFDockableManager* manager = list[i];
        if (!manager)
            Raise(KFDockableManagerLineNoEntry);
        TKRCountedPtr<TKFMenu> item;
        TKRCountedPtrOut<TKFMenu>(&item).AdoptNew(new TKFMenu);
        if (!item)
            Raise(KFDockableManagerLineNoItem);
        item->SetTitle(PanelName(manager));
        item->SetCommand(KFFirstDockablePanelCommand + static_cast<int32_t>(i));
        menu->AppendItem(item);
        // The item just appended, not the one at position i: the menu may hold items
        // of its own before the panels.
        item->SetMarked(manager->GetShow());
        item->SetEnabled(true);
    }
}

// Reverses the numbering of the menu: the first command plus 2 is the manager at index 2. A
// command outside the range or past the end of the list returns false and changes nothing.
bool KFHandleDockablePanelCommand(int32_t command)
{
    const int32_t index = command - KFFirstDockablePanelCommand;
    TKRArray<TKFDockableManager*>& list = OfferedList();
    if (index < 0 || index >= KFMaxDockablePanels ||
        static_cast<uint32_t>(index) >= list.GetCount())
        return false;
    TKFDockableManager* manager = list[index];
    if (!manager)
        Raise(KFDockableManagerLineNoCommandEntry);
    // Only the show flag and the visibility change; the manager stays wanted, so its item remains
    // in the menu and can bring the panel back.
    manager->SetShow(!manager->GetShow());
    manager->SetVisible(manager->GetShow());
    return true;
}

// ---- preferences

TKFOwner* TKFDockableManager::GetPrefsOwner() { return KFGetApplicationOwner(); }

// Stores values without moving anything. A key that cannot be used, such as "Show" outside the
// editor's build or "Wind" without a window, goes to the base class like an unknown one.
void TKFDockableManager::ReadPrefToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("DckA"):
        fDockAreaKey = KRReadTokenKey(stream);
        return;
    case KFCode("IsDk"):
        fDocked = KRReadTokenBool(stream);
        return;
    case KFCode("Show"):
        if (KFIsEditorBuild()) {
            fShow = KRReadTokenBool(stream);
            return;
        }
        break;
    case KFCode("DkPs"):
        fDockPosition = KRReadTokenPoint(stream);
        return;
    case KFCode("Wind"):
        if (fWindow) {
            fWindow->ReadPrefsBlock(stream);
            return;
        }
        break;
    default:
        break;
    }
    TKFPrefsWriter::ReadPrefToken(key, stream);
}

void TKFDockableManager::WritePrefTokens(TKRiostream& stream)
{
    KRWriteKeyToken(stream, KFCode("DckA"), fDockAreaKey);
    KRWriteBoolToken(stream, KFCode("IsDk"), fDocked != 0);
    if (KFIsEditorBuild())
        KRWriteBoolToken(stream, KFCode("Show"), fShow != 0);
    // The position means something only together with an area key, so it is left out when the key
    // is 0.
    if (fDockAreaKey != 0)
        KRWritePointToken(stream, KFCode("DkPs"), fDockPosition);
    if (fWindow) {
        KRWriteIndent(stream);
        // The window's own block follows its key, and ReadPrefToken hands that block back to the
        // window.
        KRWriteKey(stream, KFCode("Wind"), true);
        fWindow->WritePrefsBlock(stream);
    }
}

// Acts on the docked flag here and not in ReadPrefToken, where the window's block may still be to
// come. A later SetVisible(true) puts the content into its area.
void TKFDockableManager::PrefsRead()
{
    // A docked panel's content waits outside the window until it is shown in its area.
    if (fDocked && fWindow && ContentPart())
        TakeContentOut();
}
