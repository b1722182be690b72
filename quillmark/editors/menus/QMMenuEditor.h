// The menu editors: one 'CMNU' or 'MENU' record, a menu's id, procedure id, title and
// enabled state and its ordered items, each with its text, icon, key equivalent or
// submenu, mark, style, enabled state and, in 'CMNU', its command number. The window
// shows the items in a list ('MLst') and the fields of the selected item and of the
// menu in controls beside it. Item changes are stored as they are made and counted as
// changes of the resource; none of them is undoable.
#pragma once

#include <cstdint>

#include "core/QMDatabase.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"

class TKFCheckboxPart;
class TKFEditTextPart;
class TKFListPart;
class TKFRadioCluster;
struct TKRRect;

// Where the menu editors' errors are raised from, and the lines they name.
constexpr const char* QMMenuEditorSourcePath = "quillmark/editors/QMMenuEditor";
enum : int32_t {
    QMMenuEditorLineNoWindow = 618,
    QMMenuEditorLineList = 655,
    QMMenuEditorLineMenuTitle = 659,
    QMMenuEditorLineItemTitle = 663,
    QMMenuEditorLineProcID = 667,
    QMMenuEditorLineMenuID = 671,
    QMMenuEditorLineCommand = 675,
    QMMenuEditorLineMark = 679,
    QMMenuEditorLineIcon = 683,
    QMMenuEditorLineSubmenu = 687,
    QMMenuEditorLineKey = 691,
    QMMenuEditorLineMenuEnabled = 695,
    QMMenuEditorLineItemEnabled = 698,
    QMMenuEditorLineKind = 701,
    QMMenuEditorLineDivider = 704,
    QMMenuEditorLineNewItem = 707,
    QMMenuEditorLineNewItemAgain = 710,
    QMMenuEditorLineCheckMark = 713,
    QMMenuEditorLineDiamond = 716,
    QMMenuEditorLineCommandLabel = 719,
    QMMenuEditorLineShift = 722,
    QMMenuEditorLineAlt = 725,
};

// The program's resources the menu window uses.
constexpr int16_t QMMenuWindowID = 12011;
constexpr int16_t QMMenuShortcutPrefixesID = 10000; // 'STR#': none, Shift, Alt, both
constexpr int16_t QMMenuCheckIconID = 11030;        // 'CICN'
constexpr int16_t QMMenuDiamondIconID = 11031;
constexpr int16_t QMMenuSubmenuIconID = 11032;

// The window's parts.
enum : uint32_t {
    QMMenuItemListID = 0x4D4C7374,      // 'MLst'
    QMMenuTitleID = 0x4D54746C,         // 'MTtl'
    QMItemTitleID = 0x4954746C,         // 'ITtl'
    QMMenuProcID = 0x50724944,          // 'PrID'
    QMMenuIDField = 0x4D6E4944,         // 'MnID'
    QMItemCommandID = 0x49746D43,       // 'ItmC'
    QMItemMarkID = 0x49746D4D,          // 'ItmM'
    QMItemIconID = 0x49746D49,          // 'ItmI'
    QMItemSubmenuID = 0x49746D53,       // 'ItmS'
    QMItemKeyID = 0x49746D4B,           // 'ItmK'
    QMMenuEnabledID = 0x4D6E7545,       // 'MnuE'
    QMItemEnabledID = 0x49746D45,       // 'ItmE'
    QMItemKindID = 0x494D436C,          // 'IMCl'
    QMItemDividerID = 0x44697649,       // 'DivI'
    QMNewItemID = 0x49746D4E,           // 'ItmN'
    QMCommandLabelID = 0x49544D43,      // 'ITMC'
    QMCheckMarkButtonID = 0x43686B4D,   // 'ChkM'
    QMDiamondButtonID = 0x446D6E64,     // 'Dmnd'
    QMShiftBoxID = 0x53686641,          // 'ShfA'
    QMAltBoxID = 0x416C7441,            // 'AltA'
    QMDeleteItemID = 0x49746D44,        // 'ItmD'
    QMKeyEquivalentChoice = 0x4B657945, // 'KeyE': the choices of 'IMCl'
    QMSubmenuChoice = 0x5375624D,       // 'SubM'
};

// The menu kinds: the description's key.
constexpr uint32_t QMCMNUKind = 0x434D4E55;    // 'CMNU'
constexpr uint32_t QMMENUKind = 0x4D454E55;    // 'MENU'
constexpr uint32_t QMMenuItemKey = 0x6974656D; // 'item'

// The bytes of an item.
constexpr uint8_t QMSubmenuKey = 27;
constexpr uint8_t QMCheckMark = 18;
constexpr uint8_t QMDiamondMark = 19;
// Items past this one have no enable bit.
constexpr uint32_t QMMenuFlaggedItems = 31;

// The changes the window notes.
enum : int32_t {
    QMMenuEnabledChange = 23206,
    QMMenuItemDeletedChange = 23207,
    QMMenuItemMovedChange = 23208,
    QMMenuItemAddedChange = 23209,
    QMMenuItemStoredChange = 23210,
};

// The command that deletes the selected item.
constexpr int32_t QMMenuDeleteItemCommand = 1106;
// What a new item is called.
constexpr const char* QMNewMenuItemText = "<new item>";

// The row drawing's measures and colour.
constexpr int32_t QMMenuRowTextInset = 25;
constexpr int32_t QMMenuRowDividerTextInset = 30;
constexpr int32_t QMMenuRowKeyInset = 4;
constexpr int32_t QMMenuRowMarkInset = 4;
constexpr int32_t QMMenuRowSubmenuInset = 20;
constexpr uint32_t QMMenuRowTextFlags = 6;

// A key byte decoded: the character (0 for none) and the modifiers.
struct QMMenuKey {
    uint8_t character;
    bool shift;
    bool alt;
};
// Any byte but 27: 1-63 Shift and Alt (+64), 64-127 none, 128-191 Shift (-64),
// 192-255 Alt (-128); 0 no key.
QMMenuKey QMDecodeMenuKey(uint8_t byte);
// The reverse, modulo 256; no character is 0.
uint8_t QMEncodeMenuKey(uint8_t character, bool shift, bool alt);
// Whether the byte can hold the key: a character from 64 to 127 whose byte with the
// modifiers is neither 0 (no key) nor 27 (a submenu); no character at all fits too.
bool QMMenuKeyFits(uint8_t character, bool shift, bool alt);
// Told when a key cannot be kept.
constexpr const char* QMMenuKeyRefusedText =
    "This key cannot be a key equivalent. Use a letter or one of @ [ \\ ] ^ _ ` { | } ~ "
    "(Shift and Alt together take neither @ nor [).";
// The key character a text gives after a slash (a backslash takes the next character
// literally); 0 for none.
uint8_t QMSlashKeyOfText(const TKRString& text);

// One item of the window's menu description; its name is the item's text.
class QMMenuItem : public QMDatabase {
public:
    QMMenuItem();
    ~QMMenuItem() override;

    uint8_t icon;
    uint8_t key;
    uint8_t mark;
    uint8_t style;
    int32_t command;
    uint8_t enabled;

    // The text, empty without a name.
    void GetText(TKRString& text);
    bool IsSubmenu() const { return key == QMSubmenuKey; }
};

// 'CMNU': 'Wind' 12011 with TQMMenuWindow's own class switched on, titled.
class QMCMNUEditor : public QMEditor {
public:
    QMCMNUEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMCMNUEditor() override;
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

// 'MENU': the same window, its description keyed 'MENU' before the bytes load (no pad,
// no command number, the command field disabled), titled.
class QMMenuEditor : public QMEditor {
public:
    QMMenuEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMMenuEditor() override;
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

// The window of both, loaded as "TQMMenuWindow" from 'Wind' 12011, with the kind's
// key; the window a missing part or another class leaves is closed first.
void QMMakeMenuWindow(QMEditor* editor, uint32_t kind, TKRCountedPtr<TQMEditorWindow>& out);

class TQMMenuWindow : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMMenuWindow();
    ~TQMMenuWindow() override;
    static void Create(TKRCountedPtr<TQMMenuWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // The record into the description and the controls. Shorter than 15 bytes or a
    // title past the bytes: KRErrBadFormat before anything changes. The items end at
    // a zero length, at the last byte, or at an item cut by the end.
    void LoadData(const void* bytes, uint32_t size) override;
    // The record of the controls and the items (an empty text one blank), then one
    // spare zero byte; the enable flags after the items' as they were read. The history
    // stays as it is.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then the twenty controls found (0x80010005 at the line of a
    // missing one) and the list's row reordering on.
    void ReadSubParts(TKRiostream& stream) override;
    // The selected item's fields stored first.
    bool CanClose() override;
    // 1106 deletes the selected item.
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    using TQMEditorWindow::HandleMessage;
    // The list's 'list' messages and the controls' message 5; an error is swallowed.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // ---- the items
    void ShowSelectedItem();
    void StoreItemFields();
    void NewItem();
    void DeleteSelectedItem();
    void MoveItem(int32_t from, int32_t to);
    void DrawItemRow(IKRGraphicContext* context, const TKRRect& row, int32_t position,
                     bool selected);

    // 'CMNU' at construction; set before the bytes load.
    uint32_t GetMenuKind() const { return fDescription.GetKeyValue(); }
    void SetMenuKind(uint32_t kind) { fDescription.SetKey(kind); }
    uint32_t CountItems() { return fDescription.GetChildCount(); }
    // Null past the end.
    QMMenuItem* GetItem(int32_t position);
    int32_t GetCurrentPosition() const { return fCurrent; }
    bool IsMenuEnabled() const { return fMenuEnabled != 0; }
    // The first selected row, -1 for none.
    int32_t SelectedRow();
    TKFListPart* GetList() const { return fList.Get(); }

private:
    // The description with the key readable from a const window.
    class TDescription : public QMDatabase {
    public:
        explicit TDescription(uint32_t key) : QMDatabase(key) {}
        uint32_t GetKeyValue() const { return fKey; }
    };

    bool IsCMNU() const { return fDescription.GetKeyValue() == QMCMNUKind; }
    // The enable flags after the bit of item itemCount, from bit 0 up, with the positions
    // that have no bit in the record set (they count as enabled).
    static uint64_t UnlistedFlags(uint32_t flags, uint32_t itemCount);
    // The eleven item controls on or off ('ItmC' only for 'CMNU', 'ItmS' only for a
    // submenu, 'ItmK' only for any other item).
    void EnableItemFields(bool enabled, bool submenu);
    void FindControls();

    TKRCountedPtr<TKFListPart> fList;
    TKRCountedPtr<TKFEditTextPart> fMenuTitle;
    TKRCountedPtr<TKFEditTextPart> fItemTitle;
    TKRCountedPtr<TKFEditTextPart> fProcID;
    TKRCountedPtr<TKFEditTextPart> fMenuID;
    TKRCountedPtr<TKFEditTextPart> fCommand;
    TKRCountedPtr<TKFEditTextPart> fMark;
    TKRCountedPtr<TKFEditTextPart> fIcon;
    TKRCountedPtr<TKFEditTextPart> fSubmenu;
    TKRCountedPtr<TKFEditTextPart> fKey;
    TKRCountedPtr<TKFCheckboxPart> fMenuEnabledBox;
    TKRCountedPtr<TKFCheckboxPart> fItemEnabled;
    TKRCountedPtr<TKFRadioCluster> fKind;
    TKRCountedPtr<TKFCheckboxPart> fDivider;
    TKRCountedPtr<TKFLeafPart> fNewItem;
    TKRCountedPtr<TKFLeafPart> fCommandLabel;
    TKRCountedPtr<TKFLeafPart> fCheckMark;
    TKRCountedPtr<TKFLeafPart> fDiamond;
    TKRCountedPtr<TKFCheckboxPart> fShift;
    TKRCountedPtr<TKFCheckboxPart> fAlt;
    TDescription fDescription;
    int32_t fCurrent;
    uint8_t fMenuEnabled;
    uint8_t fSyncing;
    // Items were added, deleted or moved (or the record loaded) since the fields were
    // last filled.
    uint8_t fItemsChanged;
    // The enable flags read after the last item's bit, shifted down to bit 0 (see
    // UnlistedFlags): items added or deleted move them as they move the items after.
    uint64_t fUnlistedFlags;
};
