// The localized strings of resources: one resource's strings as a counted list
// (collected while a resource is written, consulted while it is read), and the
// table of a resource file's companion, grouped by type and id.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"

class TResourceStrings : public TKRSMPCountedObject {
public:
    // Gives back what the holder held and stores a new empty list in it; the holder
    // takes over the list's first count.
    static void Create(TKRCountedPtr<TResourceStrings>& holder);

    TKRClassArray<TKRDynamicString> strings;
};

struct TKRLocalizedStringEntry {
    int16_t id = 0;
    TKRCountedPtr<TResourceStrings> strings;
};

struct TKRLocalizedStringGroup {
    uint32_t type = 0;
    TKRClassArray<TKRLocalizedStringEntry> entries;
};

// A resource file's table, type groups in order of first appearance.
class TKRLocalizedStringTable : public TKRObject {
public:
    TKRClassArray<TKRLocalizedStringGroup> groups;
    // The strings of the first entry with the type and id; null when none.
    TResourceStrings* Find(uint32_t type, int16_t id) const;
};
