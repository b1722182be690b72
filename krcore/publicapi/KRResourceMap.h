// Edits of a host-order map block (the in-memory form KRReadResourceMap makes). The
// block's size is always the mapLength word of its header copy; a block that grows
// is reallocated, so callers pass the block by reference and keep indexes, not
// pointers, across an edit. The handle word of a reference is opaque here.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRResourceFormat.h"

// Largest value of the layout's signed 16-bit offsets and counts.
constexpr uint32_t KRResMax16 = 0x7FFF;

uint32_t KRResMapLength(const uint8_t* map);

// True when every reference list lies after the type list, the lists follow the
// type-list order, and the name list starts after the last of them: the layout
// that adding a resource can shift in place.
bool KRResMapInTypeOrder(const uint8_t* map);

// True when two entries of the type list name the same type (another writer's map):
// lookups by index would find the first entry's resources only.
bool KRResHasDuplicateTypes(const uint8_t* map);

// Rewrites the block in the layout this system writes: type list at 28, one entry per
// type (the references of later entries of a type follow those of its first entry),
// reference lists right after it in type-list order, then one name per named
// reference in reference order. Every reference keeps its id, attributes, data
// offset, handle word and name. The old block is freed. KRErrResourceLayoutLimit,
// with the block unchanged, when the layout's 16-bit words cannot hold the result.
KRErr KRResNormalizeMap(uint8_t*& map);

// Visits every reference, type by type in type-list order, as visit(typeEntry,
// reference, typeIndex, refIndex); a visit that answers true ends the walk. True when
// one did. The visits must not change the block's layout.
template <class Visit> bool KRResVisitReferences(uint8_t* map, Visit visit)
{
    const uint32_t typeCount = KRResTypeCount(map);
    for (uint32_t t = 0; t < typeCount; ++t) {
        uint8_t* entry = KRResTypeEntry(map, t);
        const uint32_t count = KRResReferenceCount(entry);
        for (uint32_t r = 0; r < count; ++r)
            if (visit(entry, KRResReference(map, entry, r), t, r))
                return true;
    }
    return false;
}

// Position of a reference (type and reference index from 0) by its handle word;
// false when no reference holds it. A zero word is never searched for.
bool KRResFindHandle(uint8_t* map, uint32_t handleWord, uint32_t& typeIndex, uint32_t& refIndex);

// Adds a resource at the end of its type's reference list, the type at the end of
// the type list when it is new, and the name (when nameLength > 0) at the end of
// the block; the reference gets nameOffset -1 or its name, the changed attribute,
// data offset 0xFFFFFF and the handle word. A map that came in another layout is
// normalised first. KRErrResourceLayoutLimit, with the map unchanged, when the layout
// cannot hold one more reference (its 16-bit counts and offsets); KRErrBadParameter
// for a name longer than 255 bytes.
KRErr KRResMapAdd(uint8_t*& map, uint32_t type, int16_t id, const char* name, uint32_t nameLength,
                  uint32_t handleWord);

// Takes the reference out of its list (the later ones move up by one slot) and the
// type out of the type list when it was its last. The block keeps its size.
void KRResMapRemove(uint8_t* map, uint32_t typeIndex, uint32_t refIndex);

// Gives the reference the id and the name: over the stored name when it has one
// that is at least as long and shares no byte with another name, else at the end
// of the grown block. KRErrResourceLayoutLimit, with the map unchanged, when the new
// name's offset would not fit the layout; KRErrBadParameter for a name longer than
// 255 bytes.
KRErr KRResMapRename(uint8_t*& map, uint32_t typeIndex, uint32_t refIndex, int16_t id,
                     const char* name, uint32_t nameLength);

// Replaces the attribute byte of a reference, keeping its data offset.
void KRResSetAttributes(uint8_t* reference, uint8_t attributes);
// Replaces the data offset of a reference, keeping its attribute byte.
void KRResSetDataOffset(uint8_t* reference, uint32_t dataOffset);
