#include "KRResourceStrings.h"

void TResourceStrings::Create(TKRCountedPtr<TResourceStrings>& holder)
{
    TResourceStrings* fresh = new TResourceStrings;
    holder = fresh;   // the holder's own reference
    fresh->Release(); // the creator's first count goes over to the holder
}

TResourceStrings* TKRLocalizedStringTable::Find(uint32_t type, int16_t id) const
{
    for (uint32_t g = 0; g < groups.GetCount(); ++g) {
        const TKRLocalizedStringGroup& group = groups[g];
        if (group.type != type)
            continue;
        for (uint32_t e = 0; e < group.entries.GetCount(); ++e)
            if (group.entries[e].id == id)
                return group.entries[e].strings;
        // Blocks of one type share one group, so no later group has it.
        return nullptr;
    }
    return nullptr;
}
