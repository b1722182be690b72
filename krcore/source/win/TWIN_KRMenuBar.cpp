/*
 * Builds and runs native Windows menus from 'CMNU' resources. BuildFromResource reads the main
 * resource through InsertMenuRecord, which calls InsertMenuFromResource for submenus and is called
 * back by it. The menus a bar knows have a KRMenuRecord in fRecords that ties an id to an HMENU
 * and says whether the bar owns it. The same class also serves as a handle on one menu of a bar
 * and then works through the owner's record. RecreateMenuBar has to come before BuildFromResource:
 * it supplies fMenu and takes over the native menu of the bar registered until then.
 */
#include "TWIN_KRMenuBar.h"

#include <string>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRMenuResource.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "TWIN_KRPlatformEvent.h"

namespace {

constexpr uint32_t MenuType = 0x434D4E55; // 'CMNU'
constexpr int16_t MainMenuResource = 6000;
constexpr uint8_t HierarchicalKey = 27;
// GetMenuStringW: 199 characters and the terminator.
constexpr int ItemTextUnits = 200;
// Menus nest far less deeply; a walk deeper than this is taken for a loop.
constexpr int MaxMenuDepth = 64;

bool gNativeMenuBar = false;
// Where the next menu goes in the main bar, after the bitmap items Windows keeps
// there while a document is maximized.
int16_t gNextMenuPosition = -1;

// Converts UTF-8 in two calls, one to measure and one to fill. The byte count is passed, so no
// terminator is counted: the two bytes C3 A9 give one unit. Empty text returns early because
// MultiByteToWideChar treats a length of 0 as an error.
std::wstring Wide(const TKRString& text)
{
    const int bytes = static_cast<int>(text.GetByteLength());
    if (bytes == 0)
        return std::wstring();
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.GetCString(), bytes, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.GetCString(), bytes, &out[0], units);
    return out;
}

// Windows keeps the low 16 bits of an item's id: only such commands arrive as
// themselves.
bool FitsNativeId(int32_t command) { return command >= 0 && command <= 0xFFFF; }
// Commands that items can be looked up by: id 0 is shared by separators and by the
// items that send nothing.
bool IsItemCommand(int32_t command) { return command >= 1 && command <= 0xFFFF; }

// Widening with the sign turns -1 into 0xFFFFFFFF, the position at which InsertMenuW appends;
// going through an unsigned 16-bit type would give 65535 instead.
UINT Position(int16_t position) { return static_cast<UINT>(static_cast<int32_t>(position)); }

int16_t ItemCount(HMENU menu)
{
    const int n = GetMenuItemCount(menu);
    return static_cast<int16_t>(n > 0 ? n : 0);
}

// An item that neither opens a submenu nor has a command of its own: a separator, or
// an item refused when it was added. The enabling passes leave these alone.
bool IsInertItem(HMENU menu, int position)
{
    return !::GetSubMenu(menu, position) && GetMenuItemID(menu, position) == 0;
}

// The command of a record's item at a 1-based index, when the item has one of its own.
bool OwnCommandAt(const KRMenuRecord* record, int16_t index, UINT& id)
{
    if (!record || index < 1)
        return false;
    // Windows answers 0 for a separator and -1 for an item that opens a submenu or an index past
    // the end. None of these has a command to address, so the callers leave them alone.
    id = GetMenuItemID(record->menu, index - 1);
    return id != 0 && id != static_cast<UINT>(-1);
}

// The record and 0-based position of the first item of the bar's menus that sends the
// command; false when none does.
bool LocateCommand(const TWIN_KRMenuBar& bar, int32_t command, KRMenuRecord*& record, int& position)
{
    if (!IsItemCommand(command))
        return false;
    // The records are walked rather than the native bar, so pop-ups that were never inserted in
    // fMenu are searched as well. When two items send the same command, the earlier record wins,
    // and within a record the lower position.
    for (uint32_t r = 0; r < bar.CountRecords(); ++r) {
        HMENU menu = bar.GetRecord(r)->menu;
        const int n = GetMenuItemCount(menu);
        for (int i = 0; i < n; ++i) {
            if (::GetSubMenu(menu, i) || GetMenuItemID(menu, i) != static_cast<UINT>(command))
                continue;
            record = bar.GetRecord(r);
            position = i;
            return true;
        }
    }
    return false;
}

bool MenuContains(HMENU tree, HMENU target, int depth)
{
    // A tree too deep to follow counts as containing the target. Both callers then hold back:
    // InsertMenuFromResource refuses the insertion, and DropRecords does not destroy the menu on
    // its own.
    if (depth > MaxMenuDepth)
        return true;
    const int n = GetMenuItemCount(tree);
    for (int i = 0; i < n; ++i) {
        HMENU sub = ::GetSubMenu(tree, i);
        if (sub && (sub == target || MenuContains(sub, target, depth + 1)))
            return true;
    }
    return false;
}

// Takes the submenu out of every menu of the tree that holds it, without destroying it.
void RemoveSubmenuFrom(HMENU tree, HMENU submenu, int depth)
{
    if (!tree || depth > MaxMenuDepth)
        return;
    // Counting down keeps the positions still to be visited valid when an item is taken out.
    // RemoveMenu leaves the submenu's handle alive, where DeleteMenu would destroy it.
    for (int i = GetMenuItemCount(tree) - 1; i >= 0; --i) {
        HMENU sub = ::GetSubMenu(tree, i);
        if (sub == submenu)
            RemoveMenu(tree, static_cast<UINT>(i), MF_BYPOSITION);
        else if (sub)
            RemoveSubmenuFrom(sub, submenu, depth + 1);
    }
}

bool ReadItemText(HMENU menu, int position, TKRString& text)
{
    if (position < 0 || position >= GetMenuItemCount(menu))
        return false;
    wchar_t units[ItemTextUnits] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), units, ItemTextUnits, MF_BYPOSITION);
    text.SetText("", 0);
    text.SetUTF16(reinterpret_cast<const uint16_t*>(units));
    return true;
}

// The 'CMNU' of an id, or null.
TKRResourceHandle* GetMenuResource(int16_t id)
{
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(MenuType, id, handle, true) != KRNoErr)
        return nullptr;
    return handle;
}

// A menu id on the chain of records being read, for the length of a scope.
class TBuildingMenu {
public:
    // Entries must come off in nesting order, as the destructor removes the last one whatever its
    // id. If Append fails, the throw keeps the destructor from running and removing another menu's
    // entry.
    TBuildingMenu(TKRValueArray<int16_t>& chain, int16_t id) : fChain(chain)
    {
        if (!fChain.Append(id))
            KR_THROW(KRErrOutOfMemory);
    }
    ~TBuildingMenu() { fChain.RemoveElements(fChain.GetCount() - 1, 1); }
    TBuildingMenu(const TBuildingMenu&) = delete;
    TBuildingMenu& operator=(const TBuildingMenu&) = delete;

private:
    TKRValueArray<int16_t>& fChain;
};

// While this is up, NewRecord and AdoptMenu mark the records they make as loaded. The flag is
// cleared on an exception too, and to 0 rather than its earlier value, so an inner scope would end
// an outer one's loading.
class TLoadingFlag {
public:
    explicit TLoadingFlag(uint32_t& flag) : fFlag(flag) { fFlag = 1; }
    ~TLoadingFlag() { fFlag = 0; }
    TLoadingFlag(const TLoadingFlag&) = delete;
    TLoadingFlag& operator=(const TLoadingFlag&) = delete;

private:
    uint32_t& fFlag;
};

} // namespace

// ---- Menu records

KRMenuRecord::~KRMenuRecord()
{
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        delete items[i];
}

KRMenuItemRecord* KRMenuRecord::GetItem(int16_t index) const
{
    if (index < 1 || static_cast<uint32_t>(index) > items.GetCount())
        return nullptr;
    return items[static_cast<uint32_t>(index - 1)];
}

// Takes ownership of the item even on failure: it is deleted before the throw, so the caller must
// not delete it again. A before outside 1 to the count appends; with three items, before 2 puts
// the new one at items[1].
void KRMenuRecord::InsertItem(KRMenuItemRecord* item, int16_t before)
{
    bool added;
    if (before < 1 || static_cast<uint32_t>(before) > items.GetCount())
        added = items.Append(item);
    else
        added = items.InsertAt(static_cast<uint32_t>(before - 1), item);
    if (!added) {
        delete item;
        KR_THROW(KRErrOutOfMemory);
    }
}

void KRMenuRecord::RemoveItem(int16_t index)
{
    KRMenuItemRecord* item = GetItem(index);
    if (!item)
        return;
    items.RemoveElements(static_cast<uint32_t>(index - 1), 1);
    delete item;
}

// ---- The bar

bool KRHasNativeMenuBar() { return gNativeMenuBar; }

TWIN_KRMenuBar::TWIN_KRMenuBar(bool main)
    : fMenu(nullptr), fReserved(0), fLoading(0), fMain(main ? 1 : 0), fReservedShort(-1),
      fRecord(nullptr), fOwner(nullptr)
{
    gNativeMenuBar = true;
}

// Makes a handle on one menu of a bar. The reference keeps the bar, and the list
// GetSingleMenuRecord searches, alive as long as the handle. With both arguments null, as in
// KRNewMenu, InsertItem, CheckItem and EnableItem do nothing.
TWIN_KRMenuBar::TWIN_KRMenuBar(TWIN_KRMenuBar* bar, KRMenuRecord* record)
    : fMenu(nullptr), fReserved(0), fLoading(0), fMain(0), fReservedShort(-1), fRecord(record),
      fOwner(bar)
{
    if (fOwner)
        fOwner->AddRef();
    gNativeMenuBar = true;
}

TWIN_KRMenuBar::~TWIN_KRMenuBar()
{
    DestroyBarMenu();
    if (fOwner)
        fOwner->Release();
}

KRMenuRecord* TWIN_KRMenuBar::FindRecord(int16_t menuId) const
{
    for (uint32_t i = 0; i < fRecords.GetCount(); ++i)
        if (fRecords[i]->menuId == menuId)
            return fRecords[i];
    return nullptr;
}

KRMenuRecord* TWIN_KRMenuBar::FindRecordOfMenu(HMENU menu) const
{
    for (uint32_t i = 0; i < fRecords.GetCount(); ++i)
        if (fRecords[i]->menu == menu)
            return fRecords[i];
    return nullptr;
}

// fRecord may have been deleted since the handle was made, by RemoveItemOf or DropRecords. It is
// therefore only compared with the owner's list and handed out when still listed; reading through
// it before that could touch freed memory.
KRMenuRecord* TWIN_KRMenuBar::GetSingleMenuRecord() const
{
    if (!fOwner || !fRecord)
        return nullptr;
    for (uint32_t i = 0; i < fOwner->fRecords.GetCount(); ++i)
        if (fOwner->fRecords[i] == fRecord)
            return fRecord;
    return nullptr;
}

void TWIN_KRMenuBar::AddShortcut(const KRMenuShortcut& shortcut)
{
    if (!fShortcuts.Append(shortcut))
        KR_THROW(KRErrOutOfMemory);
}

// Takes ownership of the record. On failure a menu the bar owns is destroyed with it, while an
// adopted one is left alone. The id is marked used once the record is listed; DropRecords and
// RemoveItemOf release it.
void TWIN_KRMenuBar::AppendRecord(KRMenuRecord* record)
{
    if (!fRecords.Append(record)) {
        if (record->owned)
            DestroyMenu(record->menu);
        delete record;
        KR_THROW(KRErrOutOfMemory);
    }
    KRMarkMenuIdUsed(record->menuId);
}

KRMenuRecord* TWIN_KRMenuBar::NewRecord(int16_t menuId, bool detached)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    auto* record = new KRMenuRecord;
    record->menu = menu;
    record->menuId = menuId;
    record->loaded = fLoading ? 1 : 0;
    record->detached = detached ? 1 : 0;
    AppendRecord(record);
    return record;
}

// Puts a given menu under the bar's lookups without owning it. firstOwnItem is the item count at
// this moment: a menu that arrives with three items gets 3, so RefreshItemStates starts at
// position 3, the first item added later.
int16_t TWIN_KRMenuBar::AdoptMenu(HMENU menu, int16_t menuId)
{
    if (!menu)
        return -1;
    auto* record = new KRMenuRecord;
    record->menu = menu;
    record->menuId = menuId;
    record->loaded = fLoading ? 1 : 0;
    record->selfManaged = 1;
    record->firstOwnItem = ItemCount(menu);
    record->owned = 0;
    AppendRecord(record);
    return menuId;
}

// The order of the steps matters: adopted menus are detached, owned menus outside a bar are
// destroyed, and only then are the records deleted. Menus inside fMenu or keptBar are left to
// whoever empties that bar: DestroyBarMenu for fMenu, the DeleteMenu loop of RecreateMenuBar for a
// bar taken over.
void TWIN_KRMenuBar::DropRecords(HMENU keptBar)
{
    // Adopted menus leave every menu that holds them, so that nothing destroyed here
    // or with the bar takes them along.
    for (uint32_t i = 0; i < fRecords.GetCount(); ++i) {
        if (fRecords[i]->owned)
            continue;
        RemoveSubmenuFrom(fMenu, fRecords[i]->menu, 0);
        RemoveSubmenuFrom(keptBar, fRecords[i]->menu, 0);
        for (uint32_t j = 0; j < fRecords.GetCount(); ++j)
            if (fRecords[j]->owned)
                RemoveSubmenuFrom(fRecords[j]->menu, fRecords[i]->menu, 0);
    }
    // Menus inside a bar go with it; the others (pop-ups, submenus never inserted) one
    // by one. A menu destroyed with its parent is no menu any more when its turn comes.
    for (uint32_t i = 0; i < fRecords.GetCount(); ++i) {
        KRMenuRecord* record = fRecords[i];
        const bool inBar = (fMenu && MenuContains(fMenu, record->menu, 0)) ||
                           (keptBar && MenuContains(keptBar, record->menu, 0));
        if (record->owned && !inBar && IsMenu(record->menu))
            DestroyMenu(record->menu);
    }
    for (uint32_t i = 0; i < fRecords.GetCount(); ++i) {
        KRReleaseMenuId(fRecords[i]->menuId);
        delete fRecords[i];
    }
    fRecords.RemoveElements(0, fRecords.GetCount());
}

void TWIN_KRMenuBar::DropItemShortcuts()
{
    for (uint32_t i = fShortcuts.GetCount(); i > 0; --i)
        if (fShortcuts[i - 1].modifier == KRShortcutCharacterCode)
            fShortcuts.RemoveElements(i - 1, 1);
}

// Answers for the whole chain of menus being read, not just the innermost. If menu 10 opens 11 and
// 11 names 10 again, 10 is still on the chain, and InsertMenuRecord adds a greyed item there
// instead of opening 10 inside its own submenu.
bool TWIN_KRMenuBar::IsBeingBuilt(int16_t menuId) const
{
    for (uint32_t i = 0; i < fBuilding.GetCount(); ++i)
        if (fBuilding[i] == menuId)
            return true;
    return false;
}

// ---- The single-menu operations

void TWIN_KRMenuBar::InsertItem(const TKRMenuItemInfo& item, int16_t position)
{
    KRMenuRecord* record = GetSingleMenuRecord();
    if (!record)
        return;
    if (item.isSeparator) {
        InsertMenuW(record->menu, Position(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        return;
    }
    UINT flags = MF_BYPOSITION | MF_STRING;
    UINT_PTR id = static_cast<UINT_PTR>(static_cast<uint32_t>(item.command));
    if (item.command > 0xFFFF) {
        // It would arrive as another command.
        flags |= MF_GRAYED;
        id = 0;
    }
    const std::wstring text = Wide(item.name);
    InsertMenuW(record->menu, Position(position), flags, id, text.c_str());
}

void TWIN_KRMenuBar::CheckItem(int16_t index, bool checked)
{
    KRMenuRecord* record = GetSingleMenuRecord();
    UINT id = 0;
    if (OwnCommandAt(record, index, id))
        CheckMenuItem(record->menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void TWIN_KRMenuBar::EnableItem(int16_t index, bool enabled)
{
    KRMenuRecord* record = GetSingleMenuRecord();
    UINT id = 0;
    if (OwnCommandAt(record, index, id))
        EnableMenuItem(record->menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// ---- Building

void TWIN_KRMenuBar::DestroyBarMenu()
{
    // A main bar still attached to the frame is detached first; otherwise the window would be left
    // with a handle that DestroyMenu has ended.
    HWND frame = KRGetMainFrameWindow();
    if (fMain && fMenu && frame && GetMenu(frame) == fMenu)
        SetMenu(frame, nullptr);
    // The records go before fMenu, because DestroyMenu also destroys the submenus it reaches and
    // adopted menus have to be out of that tree by then.
    DropRecords(nullptr);
    if (fMenu)
        DestroyMenu(fMenu);
    fMenu = nullptr;
}

// Leaves the object with a native menu ready to build into. A main bar takes over the HMENU of the
// registered bar, which keeps the bitmap items, and deletes its other items with their submenus. A
// bar that is not the main one starts with a fresh menu.
void TWIN_KRMenuBar::RecreateMenuBar()
{
    DestroyBarMenu();
    // The items go, and so do their shortcuts; the bar's own keys stay.
    DropItemShortcuts();

    if (!fMain) {
        fMenu = CreateMenu();
        return;
    }
    TKRCountedPtr<TKRMenuBar> current;
    KRGetMainMenuBar(&current);
    auto* other = dynamic_cast<TWIN_KRMenuBar*>(current.Get());
    if (other && other != this && other->fMenu) {
        fMenu = other->fMenu;
        // The other bar gives up the handle before its records are dropped, so its destructor
        // cannot destroy the menu now in use here. Passing fMenu as keptBar leaves the pop-ups
        // inside it to the DeleteMenu loop below.
        other->fMenu = nullptr;
        other->DropRecords(fMenu);
    }
    gNextMenuPosition = -1;
    if (!fMenu) {
        fMenu = CreateMenu();
        return;
    }
    bool keptBitmap = false;
    for (int i = GetMenuItemCount(fMenu) - 1; i >= 0; --i) {
        if (GetMenuState(fMenu, static_cast<UINT>(i), MF_BYPOSITION) & MF_BITMAP)
            keptBitmap = true;
        else
            DeleteMenu(fMenu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    // Only bitmap items are left, so the lowest of them is the first item.
    if (keptBitmap)
        gNextMenuPosition = 0;
}

// The loading flag is up just while the resource is read, so the last loop can tell the records
// made from it. The bar is registered after reading, and without the resource it is still attached
// and registered, with no menus added.
void TWIN_KRMenuBar::BuildFromResource()
{
    if (!fMain)
        return;
    if (TKRResourceHandle* handle = GetMenuResource(MainMenuResource)) {
        TKRHeldResource held(handle);
        TLoadingFlag loading(fLoading);
        TKRResourceStream stream(handle, 1);
        InsertMenuRecord(stream, 1, false);
    }
    HWND frame = KRGetMainFrameWindow();
    if (frame && fMenu)
        SetMenu(frame, fMenu);
    KRSetMainMenuBar(this);
    if (frame)
        DrawMenuBar(frame);
    for (uint32_t i = 0; i < fRecords.GetCount(); ++i)
        if (fRecords[i]->loaded)
            EnableItemsFrom(fRecords[i], false);
}

void TWIN_KRMenuBar::AppendPlainItem(KRMenuRecord* record, const TKRString& itemText,
                                     int32_t command, uint8_t key, bool shortcuts)
{
    TKRDynamicString text;
    if (!FitsNativeId(command)) {
        // It would arrive as another command: shown, greyed, sending nothing, and
        // without a shortcut that would send the other command.
        KRPrepareMenuItemText(this, itemText, 0, command, false, text);
        const std::wstring w = Wide(text);
        AppendMenuW(record->menu, MF_STRING | MF_GRAYED, 0, w.c_str());
        return;
    }
    KRPrepareMenuItemText(this, itemText, key, command, shortcuts, text);
    const std::wstring w = Wide(text);
    AppendMenuW(record->menu, MF_STRING, static_cast<UINT_PTR>(command), w.c_str());
}

// The record is looked up by the id inside the resource, so one already listed, such as the one
// InsertMenuFromResource has just made, is filled rather than duplicated. A position of -1 keeps
// the menu out of the bar; any other value puts it in fMenu at the place gNextMenuPosition gives.
void TWIN_KRMenuBar::InsertMenuRecord(TKRResourceStream& stream, int16_t position, bool noShortcuts)
{
    TKRMenuResource resource;
    KRReadMenuResource(stream, resource);
    KRMenuRecord* record = FindRecord(resource.menuId);
    if (!record) {
        record = NewRecord(resource.menuId, position == -1);
        if (!record)
            return;
    }
    {
        TBuildingMenu building(fBuilding, resource.menuId);
        for (uint32_t i = 0; i < resource.items.GetCount(); ++i) {
            const TKRMenuResourceItem& item = resource.items[i];
            const uint8_t key = static_cast<uint8_t>(item.key);
            if (KRIsSeparatorText(item.name)) {
                AppendMenuW(record->menu, MF_SEPARATOR, 0, nullptr);
            } else if (key == HierarchicalKey) {
                TKRDynamicString text;
                KRPrepareMenuItemText(this, item.name, 0, item.command, false, text);
                const int16_t submenu = item.mark;
                if (IsBeingBuilt(submenu)) {
                    // The submenu holds this menu already: inserting it here would put a
                    // menu inside itself.
                    const std::wstring w = Wide(text);
                    AppendMenuW(record->menu, MF_STRING | MF_GRAYED, 0, w.c_str());
                } else {
                    InsertMenuFromResource(resource.menuId, text, submenu, -1);
                }
            } else {
                AppendPlainItem(record, item.name, item.command, key, !noShortcuts);
            }
        }
    }
    if (position == -1)
        return;
    record->position = fMenu ? ItemCount(fMenu) : -1;
    // The counter is raised before use: from -1 the first menu lands at 0; from 0, when
    // RecreateMenuBar kept bitmap items, it lands at 1, behind the first of them.
    ++gNextMenuPosition;
    const std::wstring title = Wide(resource.title);
    InsertMenuW(fMenu, Position(gNextMenuPosition), MF_BYPOSITION | MF_POPUP | MF_STRING,
                reinterpret_cast<UINT_PTR>(record->menu), title.c_str());
}

// Hangs one menu under another and returns its id, or -1 when it gives up. A menu without a record
// is read from its resource first, and stays empty if there is none; one already recorded is
// reused without reading it again. A menuId of -1 asks for a free id.
int16_t TWIN_KRMenuBar::InsertMenuFromResource(int16_t parentId, const TKRString& text,
                                               int16_t menuId, int16_t position)
{
    KRMenuRecord* parent = FindRecord(parentId);
    if (!parent)
        return -1;
    if (menuId == -1) {
        menuId = KRFindFreeMenuId();
        if (menuId == -1)
            return -1;
    }
    KRMenuRecord* submenu = FindRecord(menuId);
    if (!submenu) {
        submenu = NewRecord(menuId, true);
        if (!submenu)
            return -1;
        if (TKRResourceHandle* handle = GetMenuResource(menuId)) {
            TKRHeldResource held(handle);
            TBuildingMenu building(fBuilding, menuId);
            TKRResourceStream stream(handle, 1);
            InsertMenuRecord(stream, -1, false);
        }
    }
    const std::wstring w = Wide(text);
    // A menu linked below itself would make a loop in the tree. The test covers the parent itself
    // and a parent already somewhere inside the submenu; the item is then shown greyed, with id 0.
    if (submenu->menu == parent->menu || MenuContains(submenu->menu, parent->menu, 0)) {
        InsertMenuW(parent->menu, Position(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, 0,
                    w.c_str());
        return -1;
    }
    InsertMenuW(parent->menu, Position(position), MF_BYPOSITION | MF_POPUP | MF_STRING,
                reinterpret_cast<UINT_PTR>(submenu->menu), w.c_str());
    return menuId;
}

// ---- States

void TWIN_KRMenuBar::EnableItemsFrom(KRMenuRecord* record, bool onlySubmenus)
{
    // Without onlySubmenus, items that are not inert are enabled from position 0. With it, items
    // that open a submenu are enabled from firstOwnItem on, which passes over the entries an
    // adopted menu arrived with.
    int start = 0;
    if (onlySubmenus) {
        if (record->selfManaged && record->firstOwnItem < 0)
            return;
        start = record->firstOwnItem > 0 ? record->firstOwnItem : 0;
    }
    const int n = GetMenuItemCount(record->menu);
    for (int i = start; i < n; ++i) {
        const bool opens = ::GetSubMenu(record->menu, i) != nullptr;
        if (onlySubmenus ? !opens : IsInertItem(record->menu, i))
            continue;
        EnableMenuItem(record->menu, static_cast<UINT>(i), MF_BYPOSITION | MF_ENABLED);
    }
}

// Greys and unchecks items, starting past the entries an adopted menu arrived with. They stay that
// way until something enables them again, such as SetCommandState or RefreshMenuStates.
void TWIN_KRMenuBar::RefreshItemStates()
{
    for (uint32_t r = 0; r < fRecords.GetCount(); ++r) {
        KRMenuRecord* record = fRecords[r];
        if (record->selfManaged && record->firstOwnItem < 0)
            continue;
        const int n = GetMenuItemCount(record->menu);
        for (int i = record->firstOwnItem > 0 ? record->firstOwnItem : 0; i < n; ++i) {
            EnableMenuItem(record->menu, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
            CheckMenuItem(record->menu, static_cast<UINT>(i), MF_BYPOSITION | MF_UNCHECKED);
        }
    }
}

void TWIN_KRMenuBar::RefreshMenuStates()
{
    for (uint32_t r = 0; r < fRecords.GetCount(); ++r)
        if (fRecords[r]->loaded)
            EnableItemsFrom(fRecords[r], false);
    for (uint32_t r = 0; r < fRecords.GetCount(); ++r)
        EnableItemsFrom(fRecords[r], true);
}

void TWIN_KRMenuBar::EnableCommand(int32_t command, bool enabled)
{
    if (!fMenu || !IsItemCommand(command))
        return;
    // By command, Windows searches fMenu and its submenus, so a pop-up outside the bar is not
    // reached here, unlike in LocateCommand.
    EnableMenuItem(fMenu, static_cast<UINT>(command),
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TWIN_KRMenuBar::SetCommandState(int32_t command, bool enabled, bool checked)
{
    if (!fMenu || !IsItemCommand(command))
        return;
    EnableMenuItem(fMenu, static_cast<UINT>(command),
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(fMenu, static_cast<UINT>(command),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool TWIN_KRMenuBar::IsCommandEnabled(int32_t command, bool& exists)
{
    exists = false;
    if (!fMenu || !IsItemCommand(command))
        return false;
    const UINT state = GetMenuState(fMenu, static_cast<UINT>(command), MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1))
        return false;
    exists = true;
    return (state & MF_GRAYED) == 0;
}

// ---- Texts

void TWIN_KRMenuBar::SetCommandText(int32_t command, const TKRString& text)
{
    if (!fMenu || !IsItemCommand(command))
        return;
    const UINT state = GetMenuState(fMenu, static_cast<UINT>(command), MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1))
        return;
    TKRDynamicString full(text);
    const KRMenuShortcut* shortcut = KRFindShortcut(static_cast<uint32_t>(command));
    if (shortcut && shortcut->modifier == KRShortcutCharacterCode)
        KRAppendShortcutText(full, static_cast<uint8_t>(shortcut->key));
    const std::wstring w = Wide(full);
    // ModifyMenuW replaces the item's whole state, so the greyed, disabled and checked bits read
    // above are passed back in; without them a checked item would lose its mark along with its old
    // text.
    const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ModifyMenuW(fMenu, static_cast<UINT>(command), MF_BYCOMMAND | MF_STRING | keep,
                static_cast<UINT_PTR>(command), w.c_str());
}

bool TWIN_KRMenuBar::GetCommandText(int32_t command, TKRString& text)
{
    // Bit 15 marks a position instead of a command: bits 8 to 14 are the menu id, the low byte the
    // 1-based item. 0x8203 is item 3 of menu 2, read at position 2. This form returns the text
    // with its tab and ampersands, which the lookup below takes out.
    if (command & 0x8000) {
        KRMenuRecord* record = FindRecord(static_cast<int16_t>((command & 0x7FFF) >> 8));
        return record && ReadItemText(record->menu, (command & 0xFF) - 1, text);
    }
    KRMenuRecord* record = nullptr;
    int position = 0;
    if (!LocateCommand(*this, command, record, position))
        return false;
    ReadItemText(record->menu, position, text);
    const int32_t tab = text.FindByte('\t', 0);
    if (tab >= 0)
        text.SetLength(static_cast<uint32_t>(tab));
    // A deletion pulls the following bytes forward, so the search resumes at the same offset; of
    // two ampersands in a row both go.
    for (int32_t at = text.FindByte('&', 0); at >= 0; at = text.FindByte('&', at))
        text.DeleteBytes(at, 1);
    return true;
}

// ---- Lookups and items

bool TWIN_KRMenuBar::FindCommand(int32_t command, int16_t& menuId, int16_t& index)
{
    menuId = 0;
    index = 0;
    KRMenuRecord* record = nullptr;
    int position = 0;
    if (!LocateCommand(*this, command, record, position))
        return false;
    menuId = record->menuId;
    index = static_cast<int16_t>(position + 1);
    return true;
}

bool TWIN_KRMenuBar::GetItemCommand(int16_t menuId, int16_t index, int32_t& command)
{
    KRMenuRecord* record = FindRecord(menuId);
    if (!record || index < 1)
        return false;
    // An item that opens a submenu, or an index past the end, gives -1 and counts as no command. A
    // separator is answered with true and command 0.
    const UINT id = GetMenuItemID(record->menu, index - 1);
    if (id == static_cast<UINT>(-1))
        return false;
    command = static_cast<int32_t>(id);
    return true;
}

void TWIN_KRMenuBar::InsertItemInMenu(int16_t menuId, const TKRString& text, int16_t position,
                                      int32_t command, uint8_t)
{
    TKRCountedPtr<TKRMenu> menu;
    GetSubMenu(menuId, &menu);
    if (!menu)
        return;
    TKRMenuItemInfo item;
    item.name = text;
    item.command = command;
    item.isSeparator = KRIsSeparatorText(text) ? 1 : 0;
    menu->InsertItem(item, position);
}

void TWIN_KRMenuBar::InsertSeparator(int16_t menuId, int16_t position)
{
    KRMenuRecord* record = FindRecord(menuId);
    if (!record)
        return;
    if (position == -1)
        AppendMenuW(record->menu, MF_SEPARATOR, 0, nullptr);
    else
        InsertMenuW(record->menu, Position(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void TWIN_KRMenuBar::RemoveItem(int16_t menuId, int16_t index)
{
    if (KRMenuRecord* record = FindRecord(menuId))
        RemoveItemOf(record, index);
}

// Also removes the record of a submenu that the item opens. An owned submenu is emptied first by
// recursion, from its last item to its first, so that the records of deeper menus go too.
void TWIN_KRMenuBar::RemoveItemOf(KRMenuRecord* record, int16_t index)
{
    if (index < 1 || index > ItemCount(record->menu))
        return;
    const UINT at = static_cast<UINT>(index - 1);
    HMENU sub = ::GetSubMenu(record->menu, static_cast<int>(at));
    KRMenuRecord* submenu = sub ? FindRecordOfMenu(sub) : nullptr;
    if (submenu && submenu != record) {
        // An adopted menu is not the bar's to empty or destroy.
        if (submenu->owned)
            for (int16_t i = ItemCount(sub); i >= 1; --i)
                RemoveItemOf(submenu, i);
        for (uint32_t r = 0; r < fRecords.GetCount(); ++r)
            if (fRecords[r] == submenu)
                fRecords.RemoveElements(r, 1);
        KRReleaseMenuId(submenu->menuId);
        // RemoveMenu only unlinks the submenu, so an adopted menu survives; an owned one is
        // destroyed in the next step. In the other branch DeleteMenu also destroys a submenu that
        // has no record.
        RemoveMenu(record->menu, at, MF_BYPOSITION);
        if (submenu->owned)
            DestroyMenu(sub);
        delete submenu;
    } else {
        DeleteMenu(record->menu, at, MF_BYPOSITION);
    }
    record->RemoveItem(index);
}

int16_t TWIN_KRMenuBar::CountItems(int16_t menuId)
{
    KRMenuRecord* record = FindRecord(menuId);
    return record ? ItemCount(record->menu) : 0;
}

bool TWIN_KRMenuBar::AnswersFalse() { return false; }

// The handle made here holds a reference on the bar. Within the class this name hides the Windows
// function, hence the ::GetSubMenu calls in other methods.
void TWIN_KRMenuBar::GetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu)
{
    TKRCountedPtrOut<TKRMenu> out(menu);
    if (KRMenuRecord* record = FindRecord(menuId))
        out.AdoptNew(new TWIN_KRMenuBar(this, record));
}

void TWIN_KRMenuBar::SetMenuFlag(int16_t menuId, bool selfManaged)
{
    if (KRMenuRecord* record = FindRecord(menuId))
        record->selfManaged = selfManaged ? 1 : 0;
}

bool TWIN_KRMenuBar::GetMenuFlag(int16_t menuId)
{
    KRMenuRecord* record = FindRecord(menuId);
    return record && record->selfManaged;
}

void TWIN_KRMenuBar::SpareHookA(uint32_t, uint32_t, uint32_t) {}
void TWIN_KRMenuBar::SpareHookB(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

// ---- Factories

void KRNewMenuBar(bool main, TKRCountedPtr<TKRMenuBar>* bar)
{
    TKRCountedPtrOut<TKRMenuBar> out(bar);
    auto* made = new TWIN_KRMenuBar(main);
    // The object is handed to out before the shortcuts are added, so it is not leaked if
    // AddShortcut throws.
    out.AdoptNew(made);
    // Closing and cycling document windows work whether or not a menu holds them.
    made->AddShortcut({VK_CONTROL, VK_F4, SC_CLOSE, WM_SYSCOMMAND});
    made->AddShortcut({VK_CONTROL, VK_F6, SC_NEXTWINDOW, WM_SYSCOMMAND});
}

void KRNewMenu(TKRCountedPtr<TKRMenu>* menu)
{
    TKRCountedPtrOut<TKRMenu> out(menu);
    out.AdoptNew(new TWIN_KRMenuBar(nullptr, nullptr));
}

int16_t KRAdoptMenu(TWIN_KRMenuBar* bar, HMENU menu, int16_t menuId)
{
    return bar ? bar->AdoptMenu(menu, menuId) : -1;
}
