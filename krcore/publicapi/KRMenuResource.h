// The menu description of a 'CMNU' record: a menu id, four header fields, flags, the
// title and the items. The menu code reads it; the core writes it.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRFixedString.h"
#include "KRiostream.h"

struct TMenuResourceItem {
    TKRString255 name;
    int8_t icon = 0;
    int8_t key = 0;
    int8_t mark = 0;
    int8_t style = 0;
    uint32_t command = 0;
};

class TMenuResourceRecord {
public:
    TMenuResourceRecord() = default;

    int16_t menuId = 0;
    int16_t header[4] = {0, 0, 0, 0};
    uint32_t flags = 0;
    TKRString255 title;
    TKRClassArray<TMenuResourceItem> items;
};

// Numbers through the stream's typed writes (big-endian on a byte-swapping stream),
// strings through its text write; an item's command starts at an even position.
TKRiostream& KRWriteMenuResource(TKRiostream& stream, const TMenuResourceRecord& menu);
