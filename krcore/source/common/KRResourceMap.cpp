/*
 * Edits a resource map held as one block of bytes: a header, a type list, the reference lists and
 * a name list, tied together by 16-bit offsets. Adding a reference first checks that the lists lie
 * in type order, rebuilds the map if they do not, and then opens gaps and adjusts the offsets.
 * Renaming overwrites a name or appends a new one, while removing closes gaps inside the lists and
 * leaves the block's length alone. Functions that take the map pointer by reference may replace
 * the block, so pointers into the old one must be fetched again afterwards.
 */
#include "KRResourceMap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "KRResourceFormat.h"
#include "KRScopedBlock.h"

namespace {

uint32_t TypeListOf(const uint8_t* map) { return KRResGet16(map, KRResMapTypeListOffset); }
uint32_t NameListOf(const uint8_t* map) { return KRResGet16(map, KRResMapNameListOffset); }

// The offset stored in a type entry counts from the type list, but the result counts from the
// start of the map. With the type list at 28 and a stored offset of 10, the references start at
// 38. The 2 skips the count word before the entries.
uint32_t RefListOf(const uint8_t* map, uint32_t typeIndex)
{
    const uint32_t typeList = TypeListOf(map);
    const uint8_t* entry = map + typeList + 2 + typeIndex * KRResourceTypeEntrySize;
    return typeList + KRResGet16(entry, KRResTypeRefListOffset);
}

uint32_t CountOf(const uint8_t* map, uint32_t typeIndex)
{
    const uint8_t* entry = map + TypeListOf(map) + 2 + typeIndex * KRResourceTypeEntrySize;
    return KRResReferenceCount(entry);
}

// A new block of newLength bytes holding the first keep bytes of the old one; the
// old block is freed. Raises when memory runs out, leaving the old block alone.
void GrowBlock(uint8_t*& map, uint32_t keep, uint32_t newLength)
{
    uint8_t* fresh = static_cast<uint8_t*>(KRAllocate(newLength));
    std::memcpy(fresh, map, keep);
    if (newLength > keep)
        std::memset(fresh + keep, 0, newLength - keep);
    KRFree(map);
    map = fresh;
    // The copied header still carries the old length, so the length word has to be set after the
    // copy.
    KRResSet32(map, KRResHeaderMapLength, newLength);
}

} // namespace

uint32_t KRResMapLength(const uint8_t* map) { return KRResGet32(map, KRResHeaderMapLength); }

// Checks that each reference list starts at or after the end of the one before, and the name list
// after them all. Gaps are accepted, overlaps are not. KRResMapAdd needs this order, because it
// assumes that the lists of later types lie further on in the block.
bool KRResMapInTypeOrder(const uint8_t* map)
{
    const uint32_t typeCount = KRResTypeCount(map);
    uint32_t end = TypeListOf(map) + 2 + typeCount * KRResourceTypeEntrySize;
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint32_t start = RefListOf(map, t);
        if (start < end)
            return false;
        end = start + CountOf(map, t) * KRResourceReferenceSize;
    }
    return NameListOf(map) >= end;
}

bool KRResHasDuplicateTypes(const uint8_t* map)
{
    const uint32_t typeCount = KRResTypeCount(map);
    std::vector<uint32_t> types(typeCount);
    // The codes are sorted in a separate copy, which brings equal ones side by side without
    // touching the map.
    for (uint32_t t = 0; t < typeCount; ++t)
        types[t] = KRResTypeOf(map + TypeListOf(map) + 2 + t * KRResourceTypeEntrySize);
    std::sort(types.begin(), types.end());
    return std::adjacent_find(types.begin(), types.end()) != types.end();
}

// Rebuilds the map in a new block with the lists packed in type order and repeated types merged.
// Types A, B, A with 2, 1 and 3 references become A with 5 and B with 1. The old map is replaced
// only at the very end, so an error return leaves it as it was.
KRErr KRResNormalizeMap(uint8_t*& map)
{
    // The distinct types in order of first appearance, each with its entries in order.
    const uint32_t typeCount = KRResTypeCount(map);
    std::vector<std::vector<uint32_t>> entriesOf;
    std::map<uint32_t, size_t> slotOf;
    std::vector<uint32_t> refCounts;
    uint32_t refCount = 0, nameBytes = 0;
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint8_t* entry = KRResTypeEntry(map, t);
        // slotOf gives the place of a type code in entriesOf and refCounts. For A, B, A the entry
        // lists become {0, 2} and {1}.
        auto found = slotOf.find(KRResTypeOf(entry));
        if (found == slotOf.end()) {
            found = slotOf.emplace(KRResTypeOf(entry), entriesOf.size()).first;
            entriesOf.emplace_back();
            refCounts.push_back(0);
        }
        entriesOf[found->second].push_back(t);
        refCounts[found->second] += KRResReferenceCount(entry);
        refCount += KRResReferenceCount(entry);
    }
    // Returning false keeps the visit going to the last reference. A name shared by two references
    // is counted twice, because each reference gets its own copy below.
    KRResVisitReferences(map, [&](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        if (const uint8_t* name = KRResNameOf(map, ref))
            nameBytes += 1u + name[0];
        return false;
    });
    const uint32_t distinct = static_cast<uint32_t>(entriesOf.size());
    const uint32_t typeList = KRResourceMapHeaderSize;
    const uint32_t refLists = typeList + 2 + distinct * KRResourceTypeEntrySize;
    const uint32_t nameList = refLists + refCount * KRResourceReferenceSize;
    // The written layout's words must hold it: signed 16-bit counts and offsets.
    for (uint32_t count : refCounts)
        if (count > KRResMax16 + 1)
            return KRErrResourceLayoutLimit;
    if (nameList > KRResMax16 || uint64_t(nameList) + nameBytes > 0xFFFFFFFFu)
        return KRErrResourceLayoutLimit;
    // Offsets grow from one list to the next, so checking the last list's offset covers the
    // others.
    uint32_t refListOffset = refLists - typeList;
    for (size_t d = 0; d + 1 < refCounts.size(); ++d)
        refListOffset += refCounts[d] * KRResourceReferenceSize;
    if (refListOffset > KRResMax16)
        return KRErrResourceLayoutLimit;

    const uint32_t length = nameList + nameBytes;
    TKRScopedBlock block(length);
    uint8_t* fresh = block.Bytes();
    // The header is copied whole, and then the words that describe the new layout are overwritten.
    std::memcpy(fresh, map, KRResourceMapHeaderSize);
    KRResSet32(fresh, KRResHeaderMapLength, length);
    KRResSet16(fresh, KRResMapTypeListOffset, static_cast<uint16_t>(typeList));
    KRResSet16(fresh, KRResMapNameListOffset, static_cast<uint16_t>(nameList));
    // With no types at all, the subtraction wraps and the word becomes 0xFFFF, the stored form of
    // a zero count.
    KRResSet16(fresh, typeList, static_cast<uint16_t>(distinct - 1));

    uint32_t refOut = refLists;
    uint32_t nameOut = 0;
    for (uint32_t d = 0; d < distinct; ++d) {
        uint8_t* entryOut = fresh + typeList + 2 + d * KRResourceTypeEntrySize;
        KRResSet32(entryOut, KRResTypeCode, KRResTypeOf(KRResTypeEntry(map, entriesOf[d][0])));
        KRResSet16(entryOut, KRResTypeCountMinusOne, static_cast<uint16_t>(refCounts[d] - 1));
        KRResSet16(entryOut, KRResTypeRefListOffset, static_cast<uint16_t>(refOut - typeList));
        for (uint32_t t : entriesOf[d]) {
            const uint8_t* entry = KRResTypeEntry(map, t);
            const uint32_t count = KRResReferenceCount(entry);
            for (uint32_t r = 0; r < count; ++r, refOut += KRResourceReferenceSize) {
                const uint8_t* ref = KRResReference(map, entry, r);
                // Copying the whole reference carries over its id, attributes, data offset and
                // handle word, so loaded handles stay attached. Just the name offset may need
                // rewriting.
                std::memcpy(fresh + refOut, ref, KRResourceReferenceSize);
                const uint8_t* name = KRResNameOf(map, ref);
                if (!name)
                    continue;
                // How far each name lies into the list is known only while copying, so this limit
                // is tested here. The old map is still untouched at this point.
                if (nameOut > KRResMax16)
                    return KRErrResourceLayoutLimit;
                KRResSet16(fresh + refOut, KRResRefNameOffset, static_cast<uint16_t>(nameOut));
                std::memcpy(fresh + nameList + nameOut, name, 1u + name[0]);
                nameOut += 1u + name[0];
            }
        }
    }
    KRFree(map);
    map = static_cast<uint8_t*>(block.Release());
    return KRNoErr;
}

bool KRResFindHandle(uint8_t* map, uint32_t handleWord, uint32_t& typeIndex, uint32_t& refIndex)
{
    // A zero word means that no handle is attached, so searching for it would match a reference
    // that is not loaded.
    if (handleWord == 0)
        return false;
    // Returning true ends the visit and becomes the result, with both indexes set; they are left
    // alone when nothing matches.
    return KRResVisitReferences(map, [&](uint8_t*, uint8_t* ref, uint32_t t, uint32_t r) {
        if (KRResGet32(ref, KRResRefHandle) != handleWord)
            return false;
        typeIndex = t;
        refIndex = r;
        return true;
    });
}

// Adds a reference at the end of its type's list, creating the type entry first if needed. All
// limits are tested before the block grows, so a refused call does not leave a half-made edit.
KRErr KRResMapAdd(uint8_t*& map, uint32_t type, int16_t id, const char* name, uint32_t nameLength,
                  uint32_t handleWord)
{
    if (nameLength > 255)
        return KRErrBadParameter;
    if (!KRResMapInTypeOrder(map)) {
        const KRErr err = KRResNormalizeMap(map);
        if (err != KRNoErr)
            return err;
    }

    // These are read after the possible rebuild, which may have moved the type list and merged
    // types.
    const uint32_t typeList = TypeListOf(map);
    const uint32_t typeCount = KRResTypeCount(map);
    uint32_t target = typeCount;
    for (uint32_t t = 0; t < typeCount; ++t) {
        if (KRResTypeOf(KRResTypeEntry(map, t)) == type) {
            target = t;
            break;
        }
    }
    const bool newType = target == typeCount;

    // Refuse what the layout's 16-bit words cannot express, before changing anything.
    const uint32_t oldLength = KRResMapLength(map);
    // This is the growth ahead of the name list; the name itself goes at the end of the block.
    // With 12-byte references and 8-byte type entries, a new type moves the names by 20 bytes and
    // a known type by 12.
    const uint32_t grow = KRResourceReferenceSize + (newType ? KRResourceTypeEntrySize : 0);
    const uint32_t newLength = oldLength + grow + (nameLength ? nameLength + 1 : 0);
    const uint32_t newNameList = NameListOf(map) + grow;
    if (newNameList > KRResMax16 || (newType && typeCount + 1 > KRResMax16 + 1))
        return KRErrResourceLayoutLimit;
    if (!newType && CountOf(map, target) + 1 > KRResMax16 + 1)
        return KRErrResourceLayoutLimit;
    // The left side is the offset that the new name will have within the name list, the same value
    // that is stored at the end.
    if (nameLength && newLength - (nameLength + 1) - newNameList > KRResMax16)
        return KRErrResourceLayoutLimit;
    for (uint32_t t = 0; t < typeCount; ++t) {
        // A new type entry goes at the end of the type list and pushes every reference list back
        // by one entry. For a known type, just the lists after the target move, by one reference.
        const uint32_t shift =
            newType ? KRResourceTypeEntrySize : (t > target ? KRResourceReferenceSize : 0);
        if (RefListOf(map, t) - typeList + shift > KRResMax16)
            return KRErrResourceLayoutLimit;
    }

    GrowBlock(map, oldLength, newLength);
    // Counts the bytes in use as gaps are opened, so that each move takes the real contents and
    // not the spare room at the end.
    uint32_t used = oldLength;
    for (uint32_t t = 0; t < typeCount; ++t) {
        uint8_t* entry = KRResTypeEntry(map, t);
        const uint32_t shift =
            newType ? KRResourceTypeEntrySize : (t > target ? KRResourceReferenceSize : 0);
        KRResSet16(entry, KRResTypeRefListOffset,
                   static_cast<uint16_t>(KRResGet16(entry, KRResTypeRefListOffset) + shift));
    }
    if (newType) {
        const uint32_t place = typeList + 2 + typeCount * KRResourceTypeEntrySize;
        std::memmove(map + place + KRResourceTypeEntrySize, map + place, used - place);
        used += KRResourceTypeEntrySize;
        uint8_t* entry = map + place;
        KRResSet32(entry, KRResTypeCode, type);
        // Stands for a count of zero, since counts are stored minus one. The common code below
        // then adds the first reference as it does for a known type.
        KRResSet16(entry, KRResTypeCountMinusOne, 0xFFFF);
        // The new type's list begins where the names will start once the entry is in. The name
        // list offset must therefore still be the old one here; it is updated just below.
        KRResSet16(entry, KRResTypeRefListOffset,
                   static_cast<uint16_t>(NameListOf(map) - typeList + KRResourceTypeEntrySize));
        // The old count is the new count minus one, which is the form stored.
        KRResSet16(map, typeList, static_cast<uint16_t>(typeCount));
        KRResSet16(map, KRResMapNameListOffset,
                   static_cast<uint16_t>(NameListOf(map) + KRResourceTypeEntrySize));
    }

    uint8_t* entry = KRResTypeEntry(map, target);
    const uint32_t count = KRResReferenceCount(entry);
    // The slot just past the target's last reference. The list offsets were already shifted above,
    // so this is its place in the grown block.
    const uint32_t slot = RefListOf(map, target) + count * KRResourceReferenceSize;
    // Moves the later lists and the names back together. Names are addressed from the start of the
    // name list, so existing references keep their name offsets.
    std::memmove(map + slot + KRResourceReferenceSize, map + slot, used - slot);
    KRResSet16(map, KRResMapNameListOffset,
               static_cast<uint16_t>(NameListOf(map) + KRResourceReferenceSize));
    KRResSet16(entry, KRResTypeCountMinusOne, static_cast<uint16_t>(count));

    uint8_t* ref = map + slot;
    KRResSet16(ref, KRResRefId, static_cast<uint16_t>(id));
    KRResSet16(ref, KRResRefNameOffset, static_cast<uint16_t>(KRResourceNoName));
    // The new reference is marked changed and has no data in the file yet, so LoadResource would
    // not try to read any for it.
    KRResSet32(ref, KRResRefAttributesAndOffset,
               (uint32_t(KRResAttrChanged) << 24) | KRResourceNoData);
    KRResSet32(ref, KRResRefHandle, handleWord);
    if (nameLength) {
        // The name takes the last bytes of the grown block. Its offset is measured from the name
        // list's new position, so the header must be updated before this.
        const uint32_t at = newLength - (nameLength + 1);
        map[at] = static_cast<uint8_t>(nameLength);
        std::memcpy(map + at + 1, name, nameLength);
        KRResSet16(ref, KRResRefNameOffset, static_cast<uint16_t>(at - NameListOf(map)));
    }
    return KRNoErr;
}

// Both indexes must be valid. The other lists, the names and the block length stay where they are,
// which leaves unused gaps that KRResMapInTypeOrder accepts.
void KRResMapRemove(uint8_t* map, uint32_t typeIndex, uint32_t refIndex)
{
    uint8_t* entry = KRResTypeEntry(map, typeIndex);
    const uint32_t count = KRResReferenceCount(entry);
    uint8_t* ref = KRResReference(map, entry, refIndex);
    std::memmove(ref, ref + KRResourceReferenceSize,
                 (count - 1 - refIndex) * KRResourceReferenceSize);
    // The new count is count - 1 and it is stored minus one: going from 3 references to 2 changes
    // the word from 2 to 1. For the last reference it wraps to 0xFFFF, but that entry is removed
    // next.
    KRResSet16(entry, KRResTypeCountMinusOne, static_cast<uint16_t>(count - 2));
    if (count == 1) {
        const uint32_t typeCount = KRResTypeCount(map);
        std::memmove(entry, entry + KRResourceTypeEntrySize,
                     (typeCount - 1 - typeIndex) * KRResourceTypeEntrySize);
        // Reference lists do not move when the type entry goes, so the offsets of the remaining
        // types still hold.
        KRResSet16(map, TypeListOf(map), static_cast<uint16_t>(typeCount - 2));
    }
}

namespace {

// True when the name at nameOffset shares a byte with the name of a reference other
// than the one at (typeIndex, refIndex).
bool NameShared(uint8_t* map, uint32_t typeIndex, uint32_t refIndex, uint32_t nameOffset)
{
    const uint32_t nameList = NameListOf(map);
    const uint32_t start = nameList + nameOffset;
    // The range covers the length byte and the text, with the end excluded. A 4-character name at
    // 10 ends at 15, so a name starting at 14 overlaps it and one starting at 15 does not.
    const uint32_t end = start + 1 + map[start];
    return KRResVisitReferences(map, [&](uint8_t*, uint8_t* ref, uint32_t t, uint32_t r) {
        // The reference being renamed must be skipped, or its own name would count as shared.
        if (t == typeIndex && r == refIndex)
            return false;
        const uint8_t* other = KRResNameOf(map, ref);
        if (!other)
            return false;
        const uint32_t otherStart = static_cast<uint32_t>(other - map);
        const uint32_t otherEnd = otherStart + 1 + other[0];
        return otherStart < end && start < otherEnd;
    });
}

} // namespace

// Sets the id and the name together. The old name is overwritten when the new one fits and no
// other reference uses those bytes; otherwise the new name is appended and the old bytes stay
// unused.
KRErr KRResMapRename(uint8_t*& map, uint32_t typeIndex, uint32_t refIndex, int16_t id,
                     const char* name, uint32_t nameLength)
{
    if (nameLength > 255)
        return KRErrBadParameter;
    uint8_t* ref = KRResReference(map, KRResTypeEntry(map, typeIndex), refIndex);
    // Signed for the comparison with the no-name mark, then turned back to unsigned when used as
    // an offset.
    const int16_t nameOffset = static_cast<int16_t>(KRResGet16(ref, KRResRefNameOffset));
    if (nameOffset != KRResourceNoName) {
        uint8_t* stored = map + NameListOf(map) + static_cast<uint16_t>(nameOffset);
        // The room is judged by the length now stored. Shortening a 10-character name to 4 writes
        // 4 there, so a later name of 6 characters is appended even though the bytes exist.
        if (nameLength <= stored[0] &&
            !NameShared(map, typeIndex, refIndex, static_cast<uint16_t>(nameOffset))) {
            KRResSet16(ref, KRResRefId, static_cast<uint16_t>(id));
            stored[0] = static_cast<uint8_t>(nameLength);
            std::memcpy(stored + 1, name, nameLength);
            return KRNoErr;
        }
    }
    const uint32_t oldLength = KRResMapLength(map);
    // The appended name starts at the old end of the block, and that distance must fit its offset
    // word. Testing it first leaves both id and name unchanged on failure.
    if (oldLength - NameListOf(map) > KRResMax16)
        return KRErrResourceLayoutLimit;
    GrowBlock(map, oldLength, oldLength + nameLength + 1);
    // GrowBlock freed the old block, so the earlier reference pointer is stale and must be worked
    // out again.
    ref = KRResReference(map, KRResTypeEntry(map, typeIndex), refIndex);
    KRResSet16(ref, KRResRefId, static_cast<uint16_t>(id));
    // An empty name appended here takes one zero length byte and gets an offset, so the reference
    // does not go back to the no-name mark.
    map[oldLength] = static_cast<uint8_t>(nameLength);
    if (nameLength)
        std::memcpy(map + oldLength + 1, name, nameLength);
    KRResSet16(ref, KRResRefNameOffset, static_cast<uint16_t>(oldLength - NameListOf(map)));
    return KRNoErr;
}

void KRResSetAttributes(uint8_t* reference, uint8_t attributes)
{
    // Attributes and data offset share one word, with the attributes in the top byte, so the
    // offset bits are read and put back.
    const uint32_t word = KRResGet32(reference, KRResRefAttributesAndOffset);
    KRResSet32(reference, KRResRefAttributesAndOffset,
               (uint32_t(attributes) << 24) | (word & KRResourceDataOffsetMask));
}

void KRResSetDataOffset(uint8_t* reference, uint32_t dataOffset)
{
    const uint32_t word = KRResGet32(reference, KRResRefAttributesAndOffset);
    // Keeps the attribute byte and drops offset bits outside the mask. A word of 0x20000010 given
    // the offset 0x40 becomes 0x20000040.
    KRResSet32(reference, KRResRefAttributesAndOffset,
               (word & 0xFF000000u) | (dataOffset & KRResourceDataOffsetMask));
}
