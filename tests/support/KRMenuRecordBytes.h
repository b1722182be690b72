// The bytes of a 'CMNU' record laid out from its table, for tests that build menu
// resources: id, four layout words, the enable flags, the title, then per item its
// name, icon, key, mark and style bytes, a pad byte when the command would start at an
// odd position, and the command; an empty name last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/RecordTestSupport.h"

namespace records {

struct MenuRecordItem {
    std::string name;
    uint8_t key;
    uint8_t mark;
    int32_t command;
    uint8_t icon = 0;
};

inline Bytes MenuRecord(int16_t id, const std::string& title,
                        const std::vector<MenuRecordItem>& items, uint32_t enableFlags)
{
    Bytes b = Cat({BE16(uint16_t(id)), BE16(0), BE16(0), BE16(0), BE16(0), BE32(enableFlags),
                   Counted(title)});
    for (const MenuRecordItem& item : items) {
        const Bytes name = Counted(item.name);
        b.insert(b.end(), name.begin(), name.end());
        b.insert(b.end(), {item.icon, item.key, item.mark, 0});
        if (b.size() % 2)
            b.push_back(0);
        const Bytes command = BE32(uint32_t(item.command));
        b.insert(b.end(), command.begin(), command.end());
    }
    b.push_back(0);
    return b;
}

} // namespace records
