// Ghost menus: contextual menus shown as a grid of captioned icons. A 'ghmn' resource
// holds their entries: a 32-bit count, then per entry its row, column, icon id and tool
// command, the caption as a record string and the command. Nothing pads the entries
// and nothing follows the last one.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRStreamBased.h"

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
