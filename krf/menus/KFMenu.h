// The framework menu: a tree of menu objects (bar, menus, items alike) that is also a
// platform menu bar, so the KR menu functions reach it like any other bar. A menu
// never draws itself: shown, it opens a menu part. Items without a command of their
// own answer an item command made from their parent's id and their position.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRMenuBar.h"
#include "KRRect.h"
#include "KRUIImageDisplay.h"

class TKFLeafPart;
class TKFMenu;
class TKFMenuPart;
class TKFOwner;
class TKFResponder;
class TKRPlatformEvent;

class IKFMenu : public IKRUnknown {
public:
    virtual void RemoveAllItems() = 0;
    virtual void AppendItem(TKFMenu* item) = 0;
    // -1, and any position outside 0 to the count, appends.
    virtual void InsertItem(TKFMenu* item, int16_t position) = 0;
    virtual void RemoveItem(TKFMenu* item) = 0;
    virtual int16_t CountItems() = 0;
    // Null outside 0 to count - 1.
    virtual void GetItem(int16_t position, TKRCountedPtr<TKFMenu>& out) = 0;
    // Adds the menu to the registered menu bars, or takes it off.
    virtual void Register(bool add) = 0;
    // Shows the menu as a pop-up at a screen point. Its items report to owner with part
    // message 41 (an item was chosen; the data's second 32-bit word is its command) and
    // 42 (the menu closed). Update mode 0 enables everything but separators, 1 asks the
    // owner's chain, any other leaves the states.
    virtual void PopUp(TKFResponder* owner, const TKRPoint& point, const int32_t* minimumWidth,
                       TKRPlatformEvent* mouseEvent, int32_t updateMode, bool notify,
                       bool post) = 0;
    virtual void HideMenuPart() = 0;
    virtual void AppendSeparator() = 0;
    virtual void InsertSeparator(int16_t position) = 0;
    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsMarked() = 0;
    virtual void SetMarked(bool marked) = 0;
    virtual void GetTitle(TKRString& out) = 0;

protected:
    ~IKFMenu() = default;
};

// Counted as its menu-bar base.
class TKFMenu : public IKFMenu, public TKRMenuBar {
public:
    TKFMenu();
    explicit TKFMenu(const TKRMenuItemInfo& description);
    // Closes the menu part and gives an owned menu id back.
    ~TKFMenu() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRMenuBar::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRMenuBar::AddRef(); }
    uint32_t Release() override { return TKRMenuBar::Release(); }

    // The framework menu behind a menu bar of one; null stays null. Only a bar made as
    // a framework menu is one: the platform's bars answer null.
    static TKFMenu* FromMenuBar(TKRMenuBar* bar);
    TKRMenuBar* AsMenuBar() { return this; }

    // ---- IKFMenu
    void RemoveAllItems() override;
    void AppendItem(TKFMenu* item) override;
    void InsertItem(TKFMenu* item, int16_t position) override;
    void RemoveItem(TKFMenu* item) override;
    int16_t CountItems() override;
    void GetItem(int16_t position, TKRCountedPtr<TKFMenu>& out) override;
    void Register(bool add) override;
    void PopUp(TKFResponder* owner, const TKRPoint& point, const int32_t* minimumWidth,
               TKRPlatformEvent* mouseEvent, int32_t updateMode, bool notify, bool post) override;
    void HideMenuPart() override;
    void AppendSeparator() override;
    void InsertSeparator(int16_t position) override;
    bool IsEnabled() override { return fEnabled != 0; }
    void SetEnabled(bool enabled) override;
    bool IsMarked() override { return fMarked != 0; }
    void SetMarked(bool marked) override { fMarked = marked ? 1 : 0; }
    void GetTitle(TKRString& out) override { out = fTitle; }

    // ---- the menu's own
    // With the flag set and a command the first responder enables, posts a menu action.
    virtual void PostMenuAction(bool post);
    virtual bool IsShownAsBar() { return fShownAsBar != 0; }
    virtual int16_t GetMenuID() { return fMenuID; }
    virtual void SetMenuID(int16_t id) { fMenuID = id; }
    // Without a command of its own: the item command of (parent's id, position).
    virtual int32_t GetCommand();
    virtual void SetCommand(int32_t command) { fCommand = command; }
    // The item part class.
    virtual const TKRDynamicString& GetNameString() { return fItemPartClass; }
    virtual const TKRDynamicString& GetTitleString() { return fTitle; }
    // Title and mnemonic from the text; a tab starts a new shortcut text.
    virtual void SetTitle(const TKRString& text);
    virtual int16_t GetIconID() { return fIconID; }
    virtual void SetIconID(int16_t id) { fIconID = id; }
    virtual void SetIcon(const TKRUIImageDisplay& icon) { fIcon = icon; }
    virtual void GetIcon(TKRUIImageDisplay& icon) { icon = fIcon; }
    virtual void SetDrawsBackground(bool draws) { fDrawsBackground = draws ? 1 : 0; }
    virtual bool DrawsBackground() { return fDrawsBackground != 0; }
    virtual int32_t GetMnemonicIndex() { return fMnemonicIndex; }
    // A letter in either case: the keyboard gives it as typed, "&File" takes Alt+f.
    virtual bool HasMnemonic(uint16_t character);
    virtual bool IsSeparatorItem() { return fSeparator != 0; }
    virtual void SetSeparatorItem(bool separator) { fSeparator = separator ? 1 : 0; }
    virtual bool MatchesKeyEquivalent(int8_t key, uint8_t shift, uint8_t alt, uint8_t control);
    virtual void SetKeyEquivalent(int8_t key, uint8_t shift, uint8_t alt, uint8_t control);
    virtual const TKRString31& GetShortcutText() { return fShortcutText; }
    // Nothing outside 0 to count - 1.
    virtual void RemoveItemAtChecked(int16_t position);
    virtual void RemoveItemAt(int16_t position);
    // -1 when no direct item has the command.
    virtual int16_t FindItemByCommand(int32_t command);
    // -1 when the position is not below the count.
    virtual int32_t GetItemCommandAt(int16_t position);
    // A part the factory does not make raises KRErrBadParameter.
    virtual void CreateMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                                uint8_t post, TKRCountedPtr<TKFMenuPart>& out);

    // ---- the platform-menu side of every node
    using TKRMenuBar::CountItems;
    using TKRMenuBar::InsertSeparator;
    using TKRMenuBar::RemoveItem;
    void InsertItem(const TKRMenuItemInfo& item, int16_t position) override;
    void CheckItem(int16_t position, bool checked) override;
    void EnableItem(int16_t position, bool enabled) override;
    void InsertItemInMenu(int16_t menuId, const TKRString& text, int16_t position, int32_t command,
                          uint8_t flags) override;
    void InsertSeparator(int16_t menuId, int16_t position) override;
    void RemoveItem(int16_t menuId, int16_t position) override;
    int16_t CountItems(int16_t menuId) override;
    // This menu when its id matches, else the first match below, depth first.
    void GetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu) override;

    // ---- the tree
    void FindSubMenu(int16_t menuId, TKRCountedPtr<TKFMenu>& out);
    TKFMenu* GetParentMenu() const { return fParent; }
    // Closes the old and the new parent's menu parts.
    void SetParentMenu(TKFMenu* parent);
    int32_t GetResourceFileRef() const { return fResourceFile; }
    void SetResourceFileRef(int32_t ref) { fResourceFile = ref; }
    void SetMenuMetrics(const int32_t metrics[5]);
    void GetMenuMetrics(int32_t metrics[5]) const;
    uint32_t GetUserValue() const { return fUserValue; }
    int8_t GetKeyEquivalent() const { return fKey; }
    uint8_t GetShift() const { return fShift; }
    uint8_t GetAlt() const { return fAlt; }
    uint8_t GetControl() const { return fControl; }
    uint16_t GetMnemonicCharacter() const { return fMnemonicChar; }
    bool IsPoppedUp() const { return fPoppedUp != 0; }
    bool OwnsMenuID() const { return fOwnsMenuID != 0; }

    // ---- the menu part
    void GetMenuPart(TKRCountedPtr<TKFMenuPart>& out);
    void OpenMenuPart(TKFOwner* windowOwner, TKFResponder* owner, int32_t minimumWidth,
                      uint8_t notify, uint8_t post);
    void CloseMenuPart(bool recursive);
    void HideMenuChain();
    void GetHighlightedItem(TKRCountedPtr<TKFMenu>& out);
    bool HasHighlightedItem();
    void HighlightItem(TKFMenu* item);
    bool HighlightNext();
    bool HighlightPrevious();
    bool HighlightFirst();
    bool HighlightLast();

    // ---- keys
    // Depth first: the first enabled item of the key posts its action.
    bool PerformKeyEquivalent(int8_t key, uint8_t shift, uint8_t alt, uint8_t control);
    // Key 0 removes the highlight.
    bool OpenMenuByMnemonic(int8_t key);
    // Keyboard navigation in an open menu: 28 left, 29 right, 30 up, 31 down, 13 return.
    bool HandleMenuKey(int16_t key);

    // The command states below this object.
    void EnableCommandBelow(int32_t command, bool enabled, const bool* marked);
    void RefreshStatesBelow();

protected:
    // The bar's own item list, for the bar's operations.
    TKRArray<TKFMenu*>& Items() { return fItems; }
    void MakeShownAsBar(bool bar) { fShownAsBar = bar ? 1 : 0; }
    // Takes a fresh id from the framework pool when this menu has none.
    void TakeMenuIDFromPool();
    int16_t PositionOf(const TKFMenu* item) const;

private:
    void InitFrom(const TKRMenuItemInfo& description);
    void ApplyBinding();
    bool HighlightStep(int32_t direction);
    bool HighlightEdge(bool first);

    TKRArray<TKFMenu*> fItems; // one reference each
    TKRCountedPtr<TKFMenuPart> fMenuPart;
    TKRDynamicString fTitle;
    TKRString31 fShortcutText;
    int32_t fCommand;
    TKRUIImageDisplay fIcon;
    int16_t fIconID;
    int32_t fMetrics[5];
    int32_t fMnemonicIndex;
    uint16_t fMnemonicChar;
    int16_t fMenuID;
    int8_t fKey;
    uint8_t fOwnsMenuID;
    uint8_t fEnabled;
    uint8_t fMarked;
    uint8_t fSeparator;
    uint8_t fDrawsBackground;
    uint8_t fShift;
    uint8_t fAlt;
    uint8_t fControl;
    uint8_t fShownAsBar;
    uint8_t fPoppedUp;
    TKFMenu* fParent;
    TKRDynamicString fItemPartClass;
    uint32_t fUserValue;
    int32_t fResourceFile;
};

// Every node of a framework menu tree.
class TKFMenuBar : public TKFMenu {
public:
    explicit TKFMenuBar(bool shownAsBar = false);
    explicit TKFMenuBar(const TKRMenuItemInfo& description);

    static void CreateFromItem(const TKRMenuItemInfo& description, TKRCountedPtr<TKFMenu>& out);

    // Fills this object from a 'CMNU' resource; a missing one changes nothing.
    virtual void LoadFromResource(int16_t resourceId);
    // The first item, depth first, whose command is the command.
    virtual bool FindMenuOfCommand(int32_t command, TKRCountedPtr<TKFMenu>& out);

    void RecreateMenuBar() override;
    // Shows a bar shown as a bar in its palette.
    void BuildFromResource() override;
    void RefreshItemStates() override;
    void RefreshMenuStates() override;
    // Always appends.
    void InsertMenuRecord(TKRResourceStream& stream, int16_t position, bool hierarchical) override;
    void EnableCommand(int32_t command, bool enabled) override;
    void SetCommandState(int32_t command, bool enabled, bool marked) override;
    void SetCommandText(int32_t command, const TKRString& text) override;
    bool GetCommandText(int32_t command, TKRString& text) override;
    bool IsCommandEnabled(int32_t command, bool& exists) override;
    bool FindCommand(int32_t command, int16_t& menuId, int16_t& position) override;
    bool GetItemCommand(int16_t menuId, int16_t position, int32_t& command) override;
    int16_t InsertMenuFromResource(int16_t parentId, const TKRString& text, int16_t resourceId,
                                   int16_t position) override;
    bool AnswersFalse() override { return false; }

    int32_t GetBarOffset() const { return fBarOffset; }
    void SetBarOffset(int32_t offset) { fBarOffset = offset; }

private:
    int32_t fBarOffset;
};

// A new bar filled from the 'CMNU' resource of the id (empty when there is none).
void KFCreateMenuFromResource(int16_t resourceId, TKRCountedPtr<TKFMenu>& out);

// The framework menu pool: ids 128 to 255, the lowest free one; -1 when none is free.
int16_t KFTakeMenuID();
// Ids outside 128 to 255 are ignored.
void KFReleaseMenuID(int16_t id);

// The key byte of a 'CMNU' item: control always, the two top bits the others.
struct KFDecodedKey {
    int8_t key;
    uint8_t shift;
    uint8_t alt;
    uint8_t control;
};
KFDecodedKey KFDecodeMenuKeyByte(uint8_t keyByte);
// Control from item 1 of 'STR#' 10000, alt item 10 and '+', shift item 9 and '+', the
// key and a space.
void KFBuildShortcutText(TKRString& text, bool control, bool alt, bool shift, uint16_t key);
// A key event for the framework-drawn main menu bar; false with no desktop window or
// a platform main bar.
bool KFHandleMenuKeyEquivalent(TKRPlatformEvent* event);
// A framework-drawn menu shows: a pop-up (a submenu, a pull-down of the main bar) or the
// main bar with a highlighted title. Its keys go to the desktop's menu layer first.
bool KFIsMenuShowing();

// The main menu bar's palette: parts beside the menu titles.
void KFAddPartToMainMenuBar(TKFLeafPart* part, bool rightAligned);
void KFRemovePartFromMainMenuBar(TKFLeafPart* part);
void KFGetMainMenuBarExtraBounds(TKRRect& bounds);
// The framework main bar (null when the main bar is the platform's).
TKFMenu* KFGetFrameworkMainMenu();

// The menus a part's contextual-menu id names: a framework-drawn menu (raises when the
// menu cannot be made or read) and a menu of the menu-bar kind. Both leave out null when
// there is no such menu.
void KFLoadFrameworkMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out);
void KFLoadMenuBarMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out);

// The two loaders behind those functions, replaceable (tests script menus with them).
struct KFMenuLoaders {
    void (*frameworkMenu)(int16_t menuID, TKRCountedPtr<TKFMenu>& out);
    void (*menuBarMenu)(int16_t menuID, TKRCountedPtr<TKFMenu>& out);
};
// Answers the loaders installed before (null for the framework's); null puts the
// framework's back.
const KFMenuLoaders* KFSetMenuLoaders(const KFMenuLoaders* loaders);
