// The platform menu-bar interface and the list of registered bars. Responders, the
// application and its behaviours enable, check, rename, insert and remove menu items
// through the KR functions below, which apply to every registered bar, whether the
// framework draws it or the system does.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRFixedString.h"

class TKRResourceStream;
class TKRString;

// The description from which one menu object is made.
struct TKRMenuItemInfo {
    TKRString255 name;    // '&' before the mnemonic, a tab before a shortcut text
    int32_t command = -1; // -1: none
    uint8_t isSeparator = 0;
    int16_t menuId = -1;
    TKRDynamicString itemPartClass; // empty: the standard item part
    uint32_t userValue = 0;         // handed to the menu object unchanged
};

// One menu. Every operation is pure here: an implementation that lacks one raises
// KRErrPureVirtualCall.
class TKRMenu : public TKRCountedObject {
public:
    ~TKRMenu() override;
    // Before the position.
    virtual void InsertItem(const TKRMenuItemInfo& item, int16_t position);
    virtual void CheckItem(int16_t position, bool checked);
    virtual void EnableItem(int16_t position, bool enabled);
};

// One menu bar (or pop-up menu) with all its menus and submenus. Menus are named by
// their id, items by their position. A bar unregisters itself when it goes.
class TKRMenuBar : public TKRMenu {
public:
    ~TKRMenuBar() override;

    // Drops every menu of the bar.
    virtual void RecreateMenuBar();
    // Builds or shows the bar once its menus are installed.
    virtual void BuildFromResource();
    // Resets the enabled states before the responders report theirs.
    virtual void RefreshItemStates();
    // Shows the states reported since RefreshItemStates.
    virtual void RefreshMenuStates();
    // Installs the menu of the 'CMNU' record the stream holds.
    virtual void InsertMenuRecord(TKRResourceStream& stream, int16_t position, bool hierarchical);
    virtual void EnableCommand(int32_t command, bool enabled);
    virtual void SetCommandState(int32_t command, bool enabled, bool marked);
    virtual void SetCommandText(int32_t command, const TKRString& text);
    // False when the bar has no item of the command.
    virtual bool GetCommandText(int32_t command, TKRString& text);
    // exists tells whether the bar has an item of the command.
    virtual bool IsCommandEnabled(int32_t command, bool& exists);
    virtual bool FindCommand(int32_t command, int16_t& menuId, int16_t& position);
    // False when there is no such item or it has no command.
    virtual bool GetItemCommand(int16_t menuId, int16_t position, int32_t& command);
    virtual void InsertItemInMenu(int16_t menuId, const TKRString& text, int16_t position,
                                  int32_t command, uint8_t flags);
    // Position -1 appends.
    virtual void InsertSeparator(int16_t menuId, int16_t position);
    // The new submenu's id; -1 when the bar has no parent menu of that id.
    virtual int16_t InsertMenuFromResource(int16_t parentId, const TKRString& text,
                                           int16_t resourceId, int16_t position);
    virtual void RemoveItem(int16_t menuId, int16_t position);
    // 0 when the bar has no such menu.
    virtual int16_t CountItems(int16_t menuId);
    virtual bool AnswersFalse();
    // The menu object of the id; here, and for an unknown id, the cell is left empty.
    virtual void GetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu);
    // Null here and in every bar.
    virtual void* GetMenuPartOf(void* object);

    // The bar's position in the list of registered bars; -1 when it is not there.
    int8_t GetListIndex() const;
};

// The platform's bars and menus. A new bar has no menus and is not registered; a
// main bar becomes the main menu bar when it is built. The system bar closes and
// cycles document windows with Control+F4 and Control+F6.
void KRNewMenuBar(bool main, TKRCountedPtr<TKRMenuBar>* bar);
// A menu object that stands for no menu: its operations do nothing.
void KRNewMenu(TKRCountedPtr<TKRMenu>* menu);
// The application calls these when it switches full screen and after it has handled a
// menu command; the system menus need neither.
void KRSetMenuBarVisible(bool visible);
void KRAfterMenuCommand();

// The registered bars, in order; the list holds no references. Made empty on first
// use; the destruction of the last registered bar frees it again.
TKRArray<TKRMenuBar*>& KRGetMenuBarList();
// Removes the bar from the list; with add set puts it back, first when it is the
// main menu bar, else last.
void KRRegisterMenuBar(TKRMenuBar* bar, bool add);
// The main bar holds one reference. A new main bar is registered before it becomes
// the main one, so it goes to the end of the list; the old one is unregistered.
void KRSetMainMenuBar(TKRMenuBar* bar);
void KRGetMainMenuBar(TKRCountedPtr<TKRMenuBar>* bar);
// Releases the main bar and frees the list, whatever it still holds.
void KRShutDownMenuBars();

// To every registered bar, in list order.
void KRRefreshAllItemStates();
void KRRefreshAllMenuStates();
void KREnableCommand(int32_t command, bool enabled);
void KRSetCommandState(int32_t command, bool enabled, bool marked);
void KRSetCommandText(int32_t command, const TKRString& text);
void KRInsertMenuItem(int16_t menuId, const TKRString& text, int16_t position, int32_t command,
                      uint8_t flags);
void KRInsertMenuSeparator(int16_t menuId, int16_t position);
void KRRemoveMenuItem(int16_t menuId, int16_t position);

// Asked in list order up to the first bar that answers.
// The text of the first bar that has the command; when none has it the text stays as
// it was and the answer is false.
bool KRGetCommandText(int32_t command, TKRString& text);
bool KRIsCommandEnabled(int32_t command);
// When no bar has the command, an item command is taken apart; any other gives 0, 0.
void KRFindMenuCommand(int32_t command, int16_t& menuId, int16_t& position);
// When no bar knows a command for the item, the item command of the id and position.
int32_t KRGetItemCommand(int16_t menuId, int16_t position);
int16_t KRCountMenuItems(int16_t menuId);
int16_t KRInsertMenuFromResource(int16_t parentId, const TKRString& text, int16_t resourceId,
                                 int16_t position);
void KRGetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu);

// Empty text, then enabled.
void KRResetCommandItem(int32_t command);
// An item without a command of its own: bit 0x8000, the menu id in bits 8 to 14 and
// the position in the low byte.
bool KRIsMenuItemCommand(int32_t command);
// The text begins with '-'.
bool KRIsSeparatorText(const TKRString& text);

// The submenu ids 1 to 127 that the system bar hands out. KRFindFreeMenuId answers the
// lowest free one without taking it, -1 when none is free; ids outside 1 to 127 are
// ignored by the other two.
int16_t KRFindFreeMenuId();
void KRMarkMenuIdUsed(int16_t id);
void KRReleaseMenuId(int16_t id);

// Installs the menus of an 'MBAR' resource (a count and that many 'CMNU' ids) into the
// bar at first position, first position + 1, ...; a missing 'CMNU' is skipped. A
// missing 'MBAR' answers the lookup's code, one whose count its ids do not fill
// KRErrBadFormat; both before anything is installed.
KRErr KRInstallMenuBarResource(TKRMenuBar* bar, int16_t menuBarId, int16_t firstPosition);
