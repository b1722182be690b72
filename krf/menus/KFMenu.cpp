// The menu objects: construction from a description, the items, the tree and the
// framework's menu-id pool.
#include "menus/KFMenu.h"

#include "KRCommandBindingsDB.h"
#include "KRException.h"
#include "KRString.h"
#include "menus/KFMenuPart.h"

namespace {

// Maintains the menu tree. A menu holds one counted reference to each item, while the item's
// pointer to its parent is uncounted and is cleared before the parent lets go. Adding or removing
// items closes the menu's open part, and adding first secures a menu id from a shared pool. That
// id and an item's position form the command of an item that has none, so such commands shift when
// items move. The platform-menu functions look up a menu by id in the tree and then use the same
// item functions.
constexpr int16_t kFirstPoolID = 128;
constexpr int16_t kPoolSize = 128;
constexpr int32_t kItemCommandBit = 0x8000;

// Created on first use; the user-interface thread's alone.
bool* gPool = nullptr;

// The ids run from 128 to 255 and so fit in one byte, which GetCommand needs when it puts the id
// above the position.
bool IsPoolID(int16_t id) { return id >= kFirstPoolID && id < kFirstPoolID + kPoolSize; }

const uint8_t kTab = 9;
const uint8_t kAmpersand = '&';

} // namespace

// ---- the pool

int16_t KFTakeMenuID()
{
    if (!gPool) {
        // This form of new leaves the flags unset, hence the loop. The array is kept from then on.
        gPool = new bool[kPoolSize];
        for (int16_t i = 0; i < kPoolSize; ++i)
            gPool[i] = false;
    }
    // The search starts at the bottom each time, so a returned id is soon reused: with 128 to 130
    // taken and 129 released, the next call gives 129.
    for (int16_t i = 0; i < kPoolSize; ++i)
        if (!gPool[i]) {
            gPool[i] = true;
            return int16_t(kFirstPoolID + i);
        }
    return -1;
}

void KFReleaseMenuID(int16_t id)
{
    if (gPool && IsPoolID(id))
        gPool[id - kFirstPoolID] = false;
}

// ---- construction

TKFMenu::TKFMenu() { InitFrom(TKRMenuItemInfo()); }

TKFMenu::TKFMenu(const TKRMenuItemInfo& description) { InitFrom(description); }

// Shared by both constructors. The virtual calls at its end run TKFMenu's own versions, because no
// derived class exists yet at that point.
void TKFMenu::InitFrom(const TKRMenuItemInfo& description)
{
    fCommand = description.command;
    fIconID = -1;
    for (int32_t& m : fMetrics)
        m = 0;
    fMnemonicIndex = -1;
    fMnemonicChar = 0;
    fMenuID = description.menuId;
    fKey = 0;
    fOwnsMenuID = 0;
    // A new item is disabled until SetEnabled or a walk over the command states changes that.
    fEnabled = 0;
    fMarked = 0;
    fSeparator = description.isSeparator ? 1 : 0;
    fDrawsBackground = 1;
    fShift = fAlt = fControl = 0;
    fShownAsBar = 0;
    fPoppedUp = 0;
    fParent = nullptr;
    fItemPartClass = description.itemPartClass;
    fUserValue = description.userValue;
    fResourceFile = -1;
    // SetTitle reads the parent pointer, so this has to follow the line that clears it.
    // ApplyBinding in turn needs the command, and would lose its key if the key fields were
    // cleared after it.
    SetTitle(description.name);
    ApplyBinding();
}

TKFMenu::~TKFMenu()
{
    // The part is closed while the items are still in place.
    CloseMenuPart(false);
    if (fOwnsMenuID)
        KFReleaseMenuID(fMenuID);
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        // An item can outlive this menu through other references, so its pointer back must not
        // dangle. An item that has since been given another parent keeps that one.
        if (fItems[i]->fParent == this)
            fItems[i]->fParent = nullptr;
        fItems[i]->Release();
    }
    fItems.SetCount(0);
}

void TKFMenu::ApplyBinding()
{
    if (fCommand == -1)
        return;
    const TKRCommandBinding* binding = KRGetCommandBindingsDB()->FindBinding(fCommand);
    // Only the low byte of the key is used: 0x0141 gives 0x41. Without an active binding the key
    // equivalent stays as it was.
    if (binding && binding->active && binding->key != 0)
        SetKeyEquivalent(static_cast<int8_t>(binding->key & 0xFF), binding->shift, binding->alt,
                         binding->control);
}

void TKFMenu::SetTitle(const TKRString& text)
{
    TKRDynamicString name(text);
    bool changed = false;
    const int32_t tab = name.FindByte(kTab, 0);
    if (tab >= 0) {
        // "&Open", a tab and "Ctrl+O" make 12 bytes with the tab at 5, so the 6 bytes after it
        // become "Ctrl+O " with its added space. A text without a tab leaves the earlier shortcut
        // text in place.
        TKRDynamicString shortcut(name.GetCString() + tab + 1,
                                  name.GetByteLength() - uint32_t(tab) - 1);
        shortcut.AppendChar(' ');
        // The comparison must come before the assignment, or a change would never be noticed.
        changed = !(fShortcutText == shortcut);
        fShortcutText = shortcut;
        name.SetLength(uint32_t(tab));
    }
    // Taken before the ampersands go. Deleting the first one moves its letter into the same
    // position, so "Save &As" gives index 5, which is the A of "Save As".
    fMnemonicIndex = name.FindByte(kAmpersand, 0);
    // The search resumes at the same position because the following byte has moved there; this way
    // neighbouring ampersands are removed too.
    for (int32_t at = name.FindByte(kAmpersand, 0); at >= 0; at = name.FindByte(kAmpersand, at))
        name.DeleteBytes(at, 1);
    changed = changed || !(fTitle == name);
    fTitle = name;
    fMnemonicChar = 0;
    // An ampersand at the end has no letter after it: "Save&" gives index 4 in a title of 4 bytes,
    // and the character stays 0.
    if (fMnemonicIndex != -1 && uint32_t(fMnemonicIndex) < name.GetByteLength())
        fMnemonicChar = name.GetByteAt(fMnemonicIndex);
    // The open menu measured its items when it was made: a new text is measured again,
    // or a longer title runs under its shortcut.
    if (changed && fParent && fParent->fMenuPart)
        fParent->fMenuPart->LayoutItems();
}

TKFMenu* TKFMenu::FromMenuBar(TKRMenuBar* bar) { return dynamic_cast<TKFMenu*>(bar); }

// ---- items

void TKFMenu::RemoveAllItems()
{
    TKRArray<TKFMenu*> items;
    // The list is emptied before the first release, so whatever a release sets off finds a menu
    // without items.
    items.Swap(fItems);
    for (uint32_t i = 0; i < items.GetCount(); ++i) {
        if (items[i]->fParent == this)
            items[i]->fParent = nullptr;
        items[i]->Release();
    }
    CloseMenuPart(false);
}

void TKFMenu::AppendItem(TKFMenu* item) { InsertItem(item, -1); }

void TKFMenu::TakeMenuIDFromPool()
{
    // An id from the description or SetMenuID is kept and not marked as owned, so the destructor
    // does not give it to the pool.
    if (fMenuID != -1)
        return;
    // With the pool used up the menu stays without an id and owns none.
    const int16_t id = KFTakeMenuID();
    if (id != -1) {
        fMenuID = id;
        fOwnsMenuID = 1;
    }
}

void TKFMenu::InsertItem(TKFMenu* item, int16_t position)
{
    if (!item)
        return;
    TakeMenuIDFromPool();
    // A position outside the items would leave holes every walk reads: it appends.
    const uint32_t count = fItems.GetCount();
    // In a menu of 3 items the positions 3, -1 and 9 all become 3.
    const uint32_t at = position < 0 || uint32_t(position) > count ? count : uint32_t(position);
    if (!fItems.InsertAt(at, item))
        KR_THROW(KRErrOutOfMemory);
    // Counted only once the array has taken the item, so a failed insertion leaves its count
    // untouched.
    item->AddRef();
    // This does not take the item out of a former parent's list, which keeps its own reference.
    // The removal code therefore compares fParent before clearing it.
    item->SetParentMenu(this);
    // Needed although SetParentMenu closes parts too, since that returns early when this menu is
    // already the parent.
    CloseMenuPart(false);
}

void TKFMenu::RemoveItem(TKFMenu* item)
{
    const int16_t at = PositionOf(item);
    if (at < 0)
        return;
    RemoveItemAt(at);
}

int16_t TKFMenu::CountItems() { return static_cast<int16_t>(fItems.GetCount()); }

void TKFMenu::GetItem(int16_t position, TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    if (position >= 0 && uint32_t(position) < fItems.GetCount())
        out = fItems[uint32_t(position)];
}

void TKFMenu::Register(bool add) { KRRegisterMenuBar(this, add); }

void TKFMenu::AppendSeparator() { InsertSeparator(int16_t(-1)); }

void TKFMenu::InsertSeparator(int16_t position)
{
    TKRMenuItemInfo description;
    description.isSeparator = 1;
    TKRCountedPtr<TKFMenu> separator;
    TKFMenuBar::CreateFromItem(description, separator);
    // The menu takes its own reference; the local one ends with this function.
    InsertItem(separator, position);
}

// A separator stays disabled whatever is asked, so the walks over command states need no test for
// it.
void TKFMenu::SetEnabled(bool enabled) { fEnabled = enabled && !fSeparator ? 1 : 0; }

void TKFMenu::RemoveItemAtChecked(int16_t position)
{
    if (position < 0 || uint32_t(position) >= fItems.GetCount())
        return;
    RemoveItemAt(position);
}

void TKFMenu::RemoveItemAt(int16_t position)
{
    if (position >= 0 && uint32_t(position) < fItems.GetCount()) {
        // The item leaves the list and loses its parent before the release, which may destroy it.
        TKFMenu* item = fItems[uint32_t(position)];
        fItems.RemoveElements(uint32_t(position), 1);
        if (item->fParent == this)
            item->fParent = nullptr;
        item->Release();
    }
    // Reached for a position out of range too, unlike in RemoveItemAtChecked, which then leaves
    // the open part alone.
    CloseMenuPart(false);
}

int16_t TKFMenu::PositionOf(const TKFMenu* item) const
{
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        if (fItems[i] == item)
            return static_cast<int16_t>(i);
    return -1;
}

int32_t TKFMenu::GetCommand()
{
    if (fCommand != -1 || fSeparator || !fParent)
        return fCommand;
    const int32_t parentID = fParent->fMenuID;
    // The mask keeps the position in the low byte, so it cannot spill into the id.
    const int32_t position = fParent->PositionOf(this) & 0xFF;
    if (parentID >= 256)
        return -1;
    // The core's item command: a made-up number below 0x8000 would be a real command.
    if (parentID >= 0 && parentID < kFirstPoolID)
        return (parentID << 8) | position | kItemCommandBit;
    // Pool ids need no extra bit: 128 and position 2 already give 0x8002. A parent without an id
    // arrives here as -1, and shifting it as unsigned makes item 2 answer 0xFFFFFF02, which is
    // -254.
    return static_cast<int32_t>((static_cast<uint32_t>(parentID) << 8) | uint32_t(position));
}

int16_t TKFMenu::FindItemByCommand(int32_t command)
{
    // Compares what GetCommand answers, so an item without a command of its own is found by its
    // item command.
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        if (fItems[i]->GetCommand() == command)
            return static_cast<int16_t>(i);
    return -1;
}

int32_t TKFMenu::GetItemCommandAt(int16_t position)
{
    // As an unsigned number -1 becomes 65535, so one comparison covers both ends of the range.
    if (uint16_t(position) >= fItems.GetCount())
        return -1;
    return fItems[uint16_t(position)]->GetCommand();
}

void TKFMenu::SetParentMenu(TKFMenu* parent)
{
    if (parent == fParent)
        return;
    // Both menus have their parts closed, as each may be showing a list of items that no longer
    // holds.
    if (fParent)
        fParent->CloseMenuPart(false);
    fParent = parent;
    if (fParent)
        fParent->CloseMenuPart(false);
}

void TKFMenu::SetMenuMetrics(const int32_t metrics[5])
{
    for (int i = 0; i < 5; ++i)
        fMetrics[i] = metrics[i];
}

void TKFMenu::GetMenuMetrics(int32_t metrics[5]) const
{
    for (int i = 0; i < 5; ++i)
        metrics[i] = fMetrics[i];
}

// ---- the platform-menu side

void TKFMenu::InsertItem(const TKRMenuItemInfo& item, int16_t position)
{
    // Only these four fields carry over; the item part class and the user value keep the defaults
    // of a fresh description.
    TKRMenuItemInfo copy;
    copy.name = item.name;
    copy.command = item.command;
    copy.isSeparator = item.isSeparator;
    copy.menuId = item.menuId;
    TKRCountedPtr<TKFMenu> made;
    TKFMenuBar::CreateFromItem(copy, made);
    InsertItem(made, position);
}

void TKFMenu::CheckItem(int16_t position, bool checked)
{
    TKRCountedPtr<TKFMenu> item;
    GetItem(position, item);
    if (item)
        item->SetMarked(checked);
}

void TKFMenu::EnableItem(int16_t position, bool enabled)
{
    TKRCountedPtr<TKFMenu> item;
    GetItem(position, item);
    if (item)
        item->SetEnabled(enabled);
}

void TKFMenu::InsertItemInMenu(int16_t menuId, const TKRString& text, int16_t position,
                               int32_t command, uint8_t)
{
    TKRCountedPtr<TKFMenu> menu;
    // The id may be this menu's own or that of a menu at any depth below. When none matches,
    // nothing is inserted.
    FindSubMenu(menuId, menu);
    if (!menu)
        return;
    TKRMenuItemInfo description;
    description.name = text;
    // 0 is no command, as in the records: such an item answers its item command.
    description.command = command == 0 ? -1 : command;
    description.isSeparator = KRIsSeparatorText(text) ? 1 : 0;
    TKRCountedPtr<TKFMenu> item;
    TKFMenuBar::CreateFromItem(description, item);
    menu->InsertItem(item, position);
}

void TKFMenu::InsertSeparator(int16_t menuId, int16_t position)
{
    TKRCountedPtr<TKFMenu> menu;
    FindSubMenu(menuId, menu);
    if (menu)
        menu->InsertSeparator(position);
}

void TKFMenu::RemoveItem(int16_t menuId, int16_t position)
{
    TKRCountedPtr<TKFMenu> menu;
    FindSubMenu(menuId, menu);
    if (menu)
        menu->RemoveItemAtChecked(position);
}

int16_t TKFMenu::CountItems(int16_t menuId)
{
    TKRCountedPtr<TKFMenu> menu;
    FindSubMenu(menuId, menu);
    return menu ? menu->CountItems() : int16_t(0);
}

void TKFMenu::GetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu)
{
    TKRCountedPtr<TKFMenu> found;
    FindSubMenu(menuId, found);
    TKRCountedPtrOut<TKRMenu>(menu).Assign(found ? found->AsMenuBar() : nullptr);
}

void TKFMenu::FindSubMenu(int16_t menuId, TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    if (fMenuID == menuId) {
        out = this;
        return;
    }
    // The loop must stop at the first match, because every call begins by clearing out and the
    // next one would wipe the result.
    for (uint32_t i = 0; i < fItems.GetCount() && !out; ++i)
        fItems[i]->FindSubMenu(menuId, out);
}

// ---- command states

void TKFMenu::EnableCommandBelow(int32_t command, bool enabled, const bool* marked)
{
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        TKFMenu* item = fItems[i];
        // There is no early return: every item with the command is updated, at any depth. A null
        // marked leaves the marks as they are.
        if (item->GetCommand() == command) {
            item->SetEnabled(enabled);
            if (marked)
                item->SetMarked(*marked);
            // The menus above an enabled item open; a disabled one leaves them be.
            if (enabled)
                for (TKFMenu* up = this; up; up = up->fParent)
                    up->SetEnabled(true);
        }
        item->EnableCommandBelow(command, enabled, marked);
    }
}

void TKFMenu::RefreshStatesBelow()
{
    // Only the direct items of a menu shown as a bar are enabled here; those of other menus are
    // disabled. Commands therefore have to be enabled after this walk, or it undoes them.
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        fItems[i]->SetEnabled(fShownAsBar != 0);
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        fItems[i]->RefreshStatesBelow();
}
