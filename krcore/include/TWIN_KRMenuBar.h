// Menu bars and menus on native Windows menus. A bar keeps one record per pull-down
// menu it made or adopted and the key shortcuts of its items; the native id of an
// item is its command number, so a chosen item arrives as WM_COMMAND with the
// command in the low word. The same class, made around one record, is the menu
// object of that single pull-down menu.
#pragma once

#include <windows.h>

#include <cstdint>

#include "KRArray.h"
#include "KRMenuBar.h"

class TKRResourceStream;

// One key shortcut. With modifier KRShortcutCharacterCode the key is an item's key
// code (Control and the character, with the modifier groups); otherwise the key is a
// virtual key and the modifier 0 or the virtual key that must be down with it.
struct KRMenuShortcut {
    uint16_t modifier;
    uint16_t key;
    uint16_t command;
    uint16_t message; // WM_COMMAND or WM_SYSCOMMAND
};
constexpr uint16_t KRShortcutCharacterCode = 0xFFFF;

// What the bar keeps for one item: the text of an owner-drawn item, as the item data
// points at it (a length byte, then the text, a tab before its shortcut text).
struct KRMenuItemRecord {
    uint8_t text[256] = {};
};

struct KRMenuRecord {
    KRMenuRecord() = default;
    ~KRMenuRecord();
    KRMenuRecord(const KRMenuRecord&) = delete;
    KRMenuRecord& operator=(const KRMenuRecord&) = delete;

    // The item record at a 1-based index; null outside.
    KRMenuItemRecord* GetItem(int16_t index) const;
    // Takes the record; before a 1-based index, or at the end for -1 (or an index
    // past the end).
    void InsertItem(KRMenuItemRecord* item, int16_t before);
    // Frees the record at a 1-based index; nothing outside.
    void RemoveItem(int16_t index);

    HMENU menu = nullptr;
    int16_t menuId = 0;        // marked in use in the submenu id table while the record lives
    uint8_t loaded = 0;        // made while its bar read the main menu resource
    uint8_t selfManaged = 0;   // the refresh passes leave the menu (or its first items) alone
    int16_t firstOwnItem = -1; // with selfManaged: the items before it are not the bar's
    uint8_t owned = 1;         // 0: an adopted native menu, which outlives the bar
    int16_t position = -1;     // in the bar; -1 when not there
    TKRArray<KRMenuItemRecord*> items;
    uint8_t detached = 0; // made as a submenu or pop-up, not inserted into the bar
};

class TWIN_KRMenuBar : public TKRMenuBar {
public:
    explicit TWIN_KRMenuBar(bool main);
    // The menu object of one record of a bar; it keeps the bar alive, and does
    // nothing once the bar no longer holds the record.
    TWIN_KRMenuBar(TWIN_KRMenuBar* bar, KRMenuRecord* record);
    ~TWIN_KRMenuBar() override;

    void InsertItem(const TKRMenuItemInfo& item, int16_t position) override;
    // By 1-based index.
    void CheckItem(int16_t index, bool checked) override;
    void EnableItem(int16_t index, bool enabled) override;

    void RecreateMenuBar() override;
    void BuildFromResource() override;
    // Greys and unchecks every item the bar manages.
    void RefreshItemStates() override;
    // Enables the items of the menus read with the main resource, then every item
    // that opens a submenu.
    void RefreshMenuStates() override;
    // Position -1 leaves the menu detached; the flag keeps shortcuts off the items.
    void InsertMenuRecord(TKRResourceStream& stream, int16_t position, bool noShortcuts) override;
    void EnableCommand(int32_t command, bool enabled) override;
    void SetCommandState(int32_t command, bool enabled, bool checked) override;
    void SetCommandText(int32_t command, const TKRString& text) override;
    // A command with bit 15 names an item by menu id and 1-based index: its text as it
    // is. Otherwise the text of the command's item up to its tab, without '&'.
    bool GetCommandText(int32_t command, TKRString& text) override;
    bool IsCommandEnabled(int32_t command, bool& exists) override;
    // The first record and 1-based index of the command; false and zeros when none.
    bool FindCommand(int32_t command, int16_t& menuId, int16_t& index) override;
    bool GetItemCommand(int16_t menuId, int16_t index, int32_t& command) override;
    void InsertItemInMenu(int16_t menuId, const TKRString& text, int16_t position, int32_t command,
                          uint8_t flags) override;
    void InsertSeparator(int16_t menuId, int16_t position) override;
    // Id -1 takes the lowest free submenu id; a new id's menu is read from its 'CMNU'.
    int16_t InsertMenuFromResource(int16_t parentId, const TKRString& text, int16_t menuId,
                                   int16_t position) override;
    // By 1-based index; an item that opens a recorded submenu takes the submenu with it.
    void RemoveItem(int16_t menuId, int16_t index) override;
    int16_t CountItems(int16_t menuId) override;
    // The bar is drawn by the system.
    bool AnswersFalse() override;
    void GetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu) override;

    virtual void SetMenuFlag(int16_t menuId, bool selfManaged);
    virtual bool GetMenuFlag(int16_t menuId);
    virtual void SpareHookA(uint32_t, uint32_t, uint32_t);
    virtual void SpareHookB(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

    HMENU GetMenuHandle() const { return fMenu; }
    bool IsMain() const { return fMain != 0; }
    KRMenuRecord* FindRecord(int16_t menuId) const;
    KRMenuRecord* FindRecordOfMenu(HMENU menu) const;
    uint32_t CountRecords() const { return fRecords.GetCount(); }
    KRMenuRecord* GetRecord(uint32_t i) const { return fRecords[i]; }
    // The record of a single-menu object while its bar still holds it; null otherwise.
    KRMenuRecord* GetSingleMenuRecord() const;

    const TKRValueArray<KRMenuShortcut>& GetShortcuts() const { return fShortcuts; }
    void AddShortcut(const KRMenuShortcut& shortcut);
    // A record of a native menu the bar did not make.
    int16_t AdoptMenu(HMENU menu, int16_t menuId);

private:
    KRMenuRecord* NewRecord(int16_t menuId, bool detached);
    void AppendRecord(KRMenuRecord* record);
    void RemoveItemOf(KRMenuRecord* record, int16_t index);
    // Frees the records; their menus go with the bar's handle or, when outside it,
    // one by one. Adopted menus are taken out first so that they survive.
    // A kept bar (one another bar takes over) keeps the menus inside it.
    void DropRecords(HMENU keptBar);
    // Takes the bar's menu off the frame when it is the frame's, then frees it with its
    // records.
    void DestroyBarMenu();
    void DropItemShortcuts();
    bool IsBeingBuilt(int16_t menuId) const;
    void AppendPlainItem(KRMenuRecord* record, const TKRString& text, int32_t command, uint8_t key,
                         bool shortcuts);
    void EnableItemsFrom(KRMenuRecord* record, bool onlySubmenus);

    HMENU fMenu;        // the bar's menu; null in a single-menu object
    uint32_t fReserved; // 0; no menu on Windows reads it
    TKRArray<KRMenuRecord*> fRecords;
    uint32_t fLoading;
    uint8_t fMain;
    int16_t fReservedShort; // -1; likewise unread
    TKRValueArray<KRMenuShortcut> fShortcuts;
    KRMenuRecord* fRecord;
    TWIN_KRMenuBar* fOwner; // a single-menu object's bar, counted
    // The menu ids whose records are being read, outermost first: a submenu among them
    // would put a menu inside itself.
    TKRValueArray<int16_t> fBuilding;
};

// True once any native menu bar or menu exists; until then key-downs are never
// matched against shortcuts.
bool KRHasNativeMenuBar();

// A record for an existing native menu (not owned, self-managed, its items so far not
// the bar's); the id, -1 for a null menu or bar.
int16_t KRAdoptMenu(TWIN_KRMenuBar* bar, HMENU menu, int16_t menuId);
// The first shortcut of the command in the registered bars, in their order and the
// order of their entries; null when none.
const KRMenuShortcut* KRFindShortcut(uint32_t command);

// The group of an item's key code, 1 to 4 (codes below 32 count as code + 256), and
// its character.
int32_t KRShortcutGroup(uint8_t code);
uint16_t KRShortcutCharacter(uint8_t code);
// Appends a tab, the group's prefix (string group of 'STR#' 10000) and the character.
void KRAppendShortcutText(TKRString& text, uint8_t code);
// The item's text; with a key code and shortcuts allowed, the code is registered as
// a shortcut of the command on the bar and its text appended.
void KRPrepareMenuItemText(TWIN_KRMenuBar* bar, const TKRString& itemText, uint8_t code,
                           int32_t command, bool shortcuts, TKRString& text);

// Pops the menu up at a point of the window's client area and destroys it; afterwards
// the window gets a button release, so that tracking the mouse ends. The chosen
// command reaches the window as WM_COMMAND.
BOOL KRTrackPopupMenu(HWND window, HMENU menu, int16_t h, int16_t v, bool rightButton);
// True while KRTrackPopupMenu tracks a menu.
bool KRIsTrackingPopupMenu();

// The shared font of owner-drawn items, made once from the default GUI font.
HFONT KRMenuFont();
// Owner-drawn items; their item data is a length-prefixed text.
void KRMeasureMenuItem(MEASUREITEMSTRUCT* item);
void KRDrawMenuItem(const DRAWITEMSTRUCT* item);
