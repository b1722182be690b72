// The menu description of a 'CMNU' record: a menu id, four layout words, the enable
// flags, the title and the items, which follow the header up to an empty name. The
// menu bars build their menus from it; the extractor reads and writes it back.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRFixedString.h"

class TKRResourceStream;

struct TKRMenuResourceItem {
    TKRString255 name;
    int8_t icon = 0;
    int8_t key = 0; // 0x1B: the item opens the submenu whose 'CMNU' id is the mark
    uint8_t mark = 0;
    int8_t style = 0;
    int32_t command = 0;
};

class TKRMenuResource {
public:
    TKRMenuResource() = default;

    int16_t menuId = 0;
    int16_t layout[4] = {0, 0, 0, 0}; // kept as they are; no menu bar reads them
    uint32_t enableFlags = 0;
    TKRString255 title;
    TKRClassArray<TKRMenuResourceItem> items;
};

// Appends the record's items to the menu's (it never empties them first). A header
// cut by the end of the data is refused with KRErrBadFormat; after it the record
// ends where the data ends: a title or name that cannot be read comes back empty and
// ends the items, an item cut inside its bytes or command is dropped, and nothing
// past the data is asked of the stream.
TKRResourceStream& KRReadMenuResource(TKRResourceStream& stream, TKRMenuResource& menu);
// Numbers big-endian, texts as record strings (an index when the stream collects
// strings), a pad byte before a command at an odd position, an empty name last.
TKRResourceStream& KRWriteMenuResource(TKRResourceStream& stream, const TKRMenuResource& menu);
