// Ghost menus: contextual menus shown as a grid of captioned icons. A 'ghmn' resource
// holds their entries: a 32-bit count, then per entry its row, column, icon id and tool
// command, the caption as a record string and the command. Nothing pads the entries
// and nothing follows the last one.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRStreamBased.h"
#include "menus/KFMenu.h"

class TKRResourceStream;

// One entry of a 'ghmn' record. Only the record stores it; the token forms of the
// base are not used.
class TGhostMenuEntry : public TKRStreamBased {
public:
    TGhostMenuEntry() = default;
    TGhostMenuEntry(const TGhostMenuEntry&) = default;
    TGhostMenuEntry& operator=(const TGhostMenuEntry&) = default;
    ~TGhostMenuEntry() = default;

    uint32_t row = 0;
    uint32_t column = 0;
    int32_t iconId = -1;      // 'UImg' id; -1: none
    int32_t toolCommand = -1; // a toolbar tool that choosing the entry selects; -1: none
    int32_t command = -1;     // posted when the entry is chosen; -1: none
    TKRDynamicString caption;
    // The position of the item made for the entry while the menu is built; never stored.
    int32_t itemIndex = -1;
};

// The entries of one menu, owned by the list.
using TGhostMenuEntryList = TKRClassArray<TGhostMenuEntry>;

// The list takes the record's count of default entries, which are then read in place.
// A count the remaining bytes cannot hold (21 bytes per entry, 24 when the stream
// supplies strings) is refused with KRErrBadFormat before the list changes, as is an
// entry cut by the end of the data.
TKRResourceStream& KFReadGhostMenuEntries(TKRResourceStream& stream, TGhostMenuEntryList& entries);
TKRResourceStream& KFWriteGhostMenuEntries(TKRResourceStream& stream,
                                           const TGhostMenuEntryList& entries);
TKRResourceStream& KFReadGhostMenuEntry(TKRResourceStream& stream, TGhostMenuEntry& entry);
TKRResourceStream& KFWriteGhostMenuEntry(TKRResourceStream& stream, const TGhostMenuEntry& entry);

// The item part class every ghost menu item names, kept at the size the menus' class
// names have.
extern const TKRString31 g_KFGhostMenuItemPartClass;

// A ghost menu: a framework menu that also holds its entries. Its items go straight
// into its item array, so it never takes a menu id from the pool.
class TKFGhostMenu : public TKFMenuBar {
public:
    TKFGhostMenu();
    explicit TKFGhostMenu(const TKRMenuItemInfo& description);

    // One disabled, unmarked item per entry of the current file's 'ghmn' resource. A
    // lookup that fails raises its error, a resource without data KRErrBadParameter;
    // items made before a later failure stay.
    void LoadGhostMenuResource(int16_t id);
    // The part is a ghost menu part, whatever the bar flag.
    void CreateMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post,
                        TKRCountedPtr<TKFMenuPart>& out) override;

    TGhostMenuEntryList& GetEntries() { return fEntries; }

private:
    TGhostMenuEntryList fEntries;
};

// One item of a ghost menu: choosing it selects its tool command across the active
// toolbars, when it has one, instead of posting anything.
class TKFGhostMenuItem : public TKFMenuBar {
public:
    TKFGhostMenuItem(const TKRMenuItemInfo& description, int32_t toolCommand);

    void PostMenuAction(bool post) override;
    int32_t GetToolCommand() const { return fToolCommand; }

private:
    int32_t fToolCommand; // -1: none
};

// The ghost menu of the 'ghmn' id; a failed load leaves out holding what was built.
void KFCreateGhostMenu(int16_t id, TKRCountedPtr<TKFMenu>& out);
// An empty ghost menu made from a description; nothing is loaded.
void KFCreateGhostMenuFromItem(const TKRMenuItemInfo& description, TKRCountedPtr<TKFMenu>& out);
void KFCreateGhostMenuItem(const TKRMenuItemInfo& description, int32_t toolCommand,
                           TKRCountedPtr<TKFMenu>& out);

// The captions for a localizing tool. Exporting replaces the strings with every
// entry's caption in order; importing gives each entry the string at its position,
// where there is one.
void KFExchangeGhostMenuCaptions(TGhostMenuEntryList& entries,
                                 TKRClassArray<TKRDynamicString>& captions, bool exportCaptions);
// One label "Menu Item Caption:" and one kind 63 per entry.
void KFGetGhostMenuCaptionLabels(const TGhostMenuEntryList& entries,
                                 TKRClassArray<TKRDynamicString>& labels, TKRArray<int32_t>& kinds);
