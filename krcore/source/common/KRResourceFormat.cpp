// Byte-order conversion of resource-file structures and the validating map reader.
// A resource file is outside input: every offset, count and length in it is checked
// before the map is converted or used, so nothing later reads outside the map block
// or the file.
#include "KRResourceFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "KRScopedBlock.h"

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kHostIsBigEndian = true;
#else
// Compilers that don't define __BYTE_ORDER__ also end up here and are treated as little-endian.
constexpr bool kHostIsBigEndian = false;
#endif

// Converts between file order and host order, so on a big-endian host it does nothing. It works
// byte by byte, so p needs no alignment. On a little-endian host a second call undoes the first,
// which is why each word must be converted exactly once.
void Swap16At(uint8_t* p)
{
    if (!kHostIsBigEndian)
        std::swap(p[0], p[1]);
}

void Swap32At(uint8_t* p)
{
    if (!kHostIsBigEndian) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// A region of the map that holds converted words; two of them must never share a
// byte, or converting in place would turn some words twice.
struct TRegion {
    // Both bounds count bytes from the start of the map block.
    uint32_t start;
    uint32_t end; // one past the last byte
    bool operator<(const TRegion& other) const { return start < other.start; }
};

// Sorts the caller's vector and leaves it sorted, which OverlapsAny relies on. Comparing
// neighbours is enough once the starts ascend. Regions that merely touch pass, because end is
// exclusive.
bool RegionsDisjoint(std::vector<TRegion>& regions)
{
    std::sort(regions.begin(), regions.end());
    for (size_t i = 1; i < regions.size(); ++i)
        if (regions[i].start < regions[i - 1].end)
            return false;
    return true;
}

// True when [start, end) shares a byte with one of the sorted, disjoint regions.
bool OverlapsAny(const std::vector<TRegion>& sorted, uint32_t start, uint32_t end)
{
    // Disjoint regions sorted by start also have ascending ends, so a binary search finds the
    // first region ending after start. With regions [0,30) and [40,60), the range [30,40) finds
    // the second one, whose start 40 is not below 40, so nothing overlaps.
    auto it = std::upper_bound(sorted.begin(), sorted.end(), start,
                               [](uint32_t value, const TRegion& r) { return value < r.end; });
    return it != sorted.end() && it->start < end;
}

struct TRecord {
    uint32_t offset; // from the data area's start
    bool operator<(const TRecord& other) const { return offset < other.offset; }
};

// Reads the records' length words through a small window, so that a file with
// thousands of resources is not read four bytes at a time.
class TLengthReader {
public:
    TLengthReader(IKRResourceSource& source, uint32_t areaStart, uint32_t areaLength)
        : fSource(source), fAreaStart(areaStart), fAreaLength(areaLength)
    {
    }

    // Returns the length word at offset, refilling the window when the four bytes are not wholly
    // inside it. A window loaded at 1000 with 4096 bytes serves offsets 1000 to 5092; offset 5093
    // starts a new one. Ascending offsets keep refills few.
    KRErr Read(uint32_t offset, uint32_t& length)
    {
        // offset + 4 <= area length was checked by the caller.
        if (!fLoaded || offset < fWindowStart || offset - fWindowStart + 4 > fWindowLength) {
            // The count is cut at the end of the data area, so the read stays inside it. It is
            // still at least 4, given the caller's check.
            uint32_t count = std::min<uint32_t>(sizeof(fWindow), fAreaLength - offset);
            KRErr err = fSource.ReadAt(fAreaStart + offset, count, fWindow);
            if (err != KRNoErr)
                return err;
            fLoaded = true;
            fWindowStart = offset;
            fWindowLength = count;
        }
        length = KRResReadBE32(fWindow + (offset - fWindowStart));
        return KRNoErr;
    }

private:
    IKRResourceSource& fSource;
    uint32_t fAreaStart;
    uint32_t fAreaLength;
    bool fLoaded = false;
    uint32_t fWindowStart = 0;
    uint32_t fWindowLength = 0;
    uint8_t fWindow[4096];
};

// Subtracts from limit instead of adding start and length, so no sum can overflow. A zero length
// is accepted even when start equals limit.
bool RangeInside(uint64_t start, uint64_t length, uint64_t limit)
{
    return start <= limit && length <= limit - start;
}

KRErr CheckHeader(const TKRResourceMapInfo& h, uint32_t fileSize)
{
    if (h.mapLength < KRResourceMinMapLength)
        return KRErrBadFormat;
    if (h.mapOffset < KRResourceHeaderSize || !RangeInside(h.mapOffset, h.mapLength, fileSize))
        return KRErrBadFormat;
    // With an empty data area the data offset is not checked at all.
    if (h.dataLength > 0) {
        if (h.dataOffset < KRResourceHeaderSize ||
            !RangeInside(h.dataOffset, h.dataLength, fileSize))
            return KRErrBadFormat;
        // The ends are summed in 64 bits so they cannot wrap. Data and map may come in either
        // order and may touch, but must not share a byte.
        const uint64_t dataEnd = uint64_t(h.dataOffset) + h.dataLength;
        const uint64_t mapEnd = uint64_t(h.mapOffset) + h.mapLength;
        if (h.dataOffset < mapEnd && h.mapOffset < dataEnd)
            return KRErrBadFormat;
    }
    return KRNoErr;
}

} // namespace

void KRSwapResource16(void* word) { Swap16At(static_cast<uint8_t*>(word)); }

// Reverses the bytes on every host, unlike the resource swaps, which leave a big-endian host's
// data alone. 0x11223344 becomes 0x44332211.
void KRSwapBytes32(uint32_t* word)
{
    const uint32_t w = *word;
    *word = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

// Each half is reversed and then the halves trade places: 0x0102030405060708 gives 0x04030201 and
// 0x08070605, joined as 0x0807060504030201.
void KRSwapBytes64(uint64_t* word)
{
    uint32_t high = static_cast<uint32_t>(*word >> 32);
    uint32_t low = static_cast<uint32_t>(*word);
    KRSwapBytes32(&high);
    KRSwapBytes32(&low);
    *word = (static_cast<uint64_t>(low) << 32) | high;
}

void KRSwapDoubleBytes(double* value)
{
    // The bytes are swapped as an integer because loading an arbitrary bit pattern as a double can
    // change it on some processors. memcpy also avoids breaking the aliasing rules.
    uint64_t word;
    std::memcpy(&word, value, sizeof word);
    KRSwapBytes64(&word);
    std::memcpy(value, &word, sizeof word);
}

void KRSwapResourceHeader(void* header)
{
    uint8_t* p = static_cast<uint8_t*>(header);
    for (int i = 0; i < 4; ++i)
        Swap32At(p + 4 * i);
}

// Converts five 32-bit words and then four 16-bit words, 28 bytes in all.
void KRSwapResourceMapHeader(void* mapHeader)
{
    uint8_t* p = static_cast<uint8_t*>(mapHeader);
    for (int i = 0; i < 5; ++i)
        Swap32At(p + 4 * i);
    for (int i = 0; i < 4; ++i)
        Swap16At(p + 20 + 2 * i);
}

void KRSwapResourceTypeEntry(void* entry)
{
    uint8_t* p = static_cast<uint8_t*>(entry);
    Swap32At(p + KRResTypeCode);
    Swap16At(p + KRResTypeCountMinusOne);
    Swap16At(p + KRResTypeRefListOffset);
}

// The handle field is not converted; ConvertMap clears it instead. Attributes and data offset
// share one 32-bit word and so are swapped together.
void KRSwapResourceReference(void* reference)
{
    uint8_t* p = static_cast<uint8_t*>(reference);
    Swap16At(p + KRResRefId);
    Swap16At(p + KRResRefNameOffset);
    Swap32At(p + KRResRefAttributesAndOffset);
}

// Reads a value already in host order, so it suits a converted map only; raw file bytes go through
// KRResReadBE16. memcpy allows any alignment, which matters because the file chooses where the
// lists start.
uint16_t KRResGet16(const void* block, uint32_t offset)
{
    uint16_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
    return value;
}

uint32_t KRResGet32(const void* block, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
    return value;
}

void KRResSet16(void* block, uint32_t offset, uint16_t value)
{
    std::memcpy(static_cast<uint8_t*>(block) + offset, &value, sizeof value);
}

void KRResSet32(void* block, uint32_t offset, uint32_t value)
{
    std::memcpy(static_cast<uint8_t*>(block) + offset, &value, sizeof value);
}

// The map stores the count minus one. A stored 0xFFFF reads as -1 and yields 0 types, which is why
// the sign conversion comes before the addition.
uint32_t KRResTypeCount(const uint8_t* map)
{
    const uint32_t typeList = KRResGet16(map, KRResMapTypeListOffset);
    return static_cast<uint32_t>(int16_t(KRResGet16(map, typeList)) + 1);
}

// The 2 skips the count word in front of the entries. The index is not checked here; callers keep
// it below KRResTypeCount.
uint8_t* KRResTypeEntry(uint8_t* map, uint32_t typeIndex)
{
    return map + KRResGet16(map, KRResMapTypeListOffset) + 2 + typeIndex * KRResourceTypeEntrySize;
}

uint32_t KRResTypeOf(const uint8_t* entry) { return KRResGet32(entry, KRResTypeCode); }

uint32_t KRResReferenceCount(const uint8_t* entry)
{
    return static_cast<uint32_t>(int16_t(KRResGet16(entry, KRResTypeCountMinusOne)) + 1);
}

// The reference list offset counts from the start of the type list, not from the start of the map.
// The caller keeps refIndex below KRResReferenceCount.
uint8_t* KRResReference(uint8_t* map, const uint8_t* entry, uint32_t refIndex)
{
    return map + KRResGet16(map, KRResMapTypeListOffset) +
           KRResGet16(entry, KRResTypeRefListOffset) + refIndex * KRResourceReferenceSize;
}

int16_t KRResIdOf(const uint8_t* reference)
{
    return static_cast<int16_t>(KRResGet16(reference, KRResRefId));
}

uint8_t KRResAttributesOf(const uint8_t* reference)
{
    return static_cast<uint8_t>(KRResGet32(reference, KRResRefAttributesAndOffset) >> 24);
}

uint32_t KRResDataOffsetOf(const uint8_t* reference)
{
    return KRResGet32(reference, KRResRefAttributesAndOffset) & KRResourceDataOffsetMask;
}

// Returns null for a resource without a name, otherwise a pointer into the map at the name's
// length byte, with the characters after it. An empty name is therefore a non-null pointer to a
// zero byte.
const uint8_t* KRResNameOf(const uint8_t* map, const uint8_t* reference)
{
    const int16_t nameOffset = static_cast<int16_t>(KRResGet16(reference, KRResRefNameOffset));
    if (nameOffset == KRResourceNoName)
        return nullptr;
    return map + KRResGet16(map, KRResMapNameListOffset) + nameOffset;
}

// The inverse of KRResTypeEntry and KRResReference. The entry must belong to this map and the
// reference to that entry's list, since the pointer differences are converted to unsigned without
// a check.
void KRResPositionOf(const uint8_t* map, const uint8_t* entry, const uint8_t* reference,
                     uint32_t& typeIndex, uint32_t& refIndex)
{
    const uint32_t typeList = KRResGet16(map, KRResMapTypeListOffset);
    typeIndex = static_cast<uint32_t>(entry - (map + typeList + 2)) / KRResourceTypeEntrySize;
    const uint8_t* first = map + typeList + KRResGet16(entry, KRResTypeRefListOffset);
    refIndex = static_cast<uint32_t>(reference - first) / KRResourceReferenceSize;
}

// Returns the first matching entry, or null. The pointer leads into the map block and is valid
// only as long as that block stays where it is.
uint8_t* KRResFindType(uint8_t* map, uint32_t type)
{
    const uint32_t count = KRResTypeCount(map);
    for (uint32_t t = 0; t < count; ++t) {
        uint8_t* entry = KRResTypeEntry(map, t);
        if (KRResTypeOf(entry) == type)
            return entry;
    }
    return nullptr;
}

uint8_t* KRResFindId(uint8_t* map, const uint8_t* entry, int16_t id)
{
    const uint32_t count = KRResReferenceCount(entry);
    for (uint32_t r = 0; r < count; ++r) {
        uint8_t* ref = KRResReference(map, entry, r);
        if (KRResIdOf(ref) == id)
            return ref;
    }
    return nullptr;
}

// Returns the lowest unused id at or above start. With 128, 129 and 131 used, start 128 gives 130.
// If everything from start to 32767 is taken the result is 32768, which does not fit an id, so
// callers must check the range.
int32_t KRResFirstFreeId(uint8_t* map, uint32_t type, int32_t start)
{
    const uint8_t* entry = KRResFindType(map, type);
    if (!entry)
        return start;
    // The ids the type uses, one bit each: the candidate then moves past used ids in
    // one pass, with the result of rescanning the references after every hit (ids
    // need not be sorted) at the cost of one walk.
    std::vector<uint32_t> used(65536 / 32, 0);
    const uint32_t count = KRResReferenceCount(entry);
    for (uint32_t r = 0; r < count; ++r) {
        // Adding 32768 maps the signed ids onto bits 0 to 65535: id -32768 is bit 0, and id 128 is
        // bit 32896, held in word 1028.
        const uint32_t bit =
            static_cast<uint32_t>(KRResIdOf(KRResReference(map, entry, r)) + 32768);
        used[bit / 32] |= 1u << (bit % 32);
    }
    int32_t candidate = start;
    while (candidate >= -32768 && candidate <= 32767) {
        const uint32_t bit = static_cast<uint32_t>(candidate + 32768);
        if (!(used[bit / 32] & (1u << (bit % 32))))
            break;
        ++candidate;
    }
    return candidate;
}

// Reads the length word at position and checks that the bytes it announces fit in the source. The
// length excludes the word itself and stays 0 on failure. In a source of 100 bytes, a record at 90
// may announce at most 6.
KRErr KRReadResourceRecordLength(IKRResourceSource& source, uint32_t sourceSize, uint64_t position,
                                 uint32_t& length)
{
    length = 0;
    if (position + 4 > sourceSize)
        return KRErrBadFormat;
    uint8_t word[4];
    KRErr err = source.ReadAt(static_cast<uint32_t>(position), 4, word);
    if (err != KRNoErr)
        return err;
    const uint32_t announced = KRResReadBE32(word);
    if (position + 4 + announced > sourceSize)
        return KRErrBadFormat;
    length = announced;
    return KRNoErr;
}

KRErr TKRMemoryResourceSource::GetSourceSize(uint32_t& size)
{
    size = fSize;
    return KRNoErr;
}

// Delivers the whole request or nothing. A request outside the bytes is also recorded in
// fAskedOutside, which is not reset here.
KRErr TKRMemoryResourceSource::ReadAt(uint32_t position, uint32_t count, void* buffer)
{
    if (!RangeInside(position, count, fSize)) {
        fAskedOutside = true;
        return KRErrEndOfFile;
    }
    // memcpy must not be given a null pointer even for zero bytes, so an empty read skips it.
    if (count > 0)
        std::memcpy(buffer, fBytes + position, count);
    return KRNoErr;
}

// Checks a map still in file order, without changing it; m must hold info.mapLength bytes. The
// source is used only for the records' length words. The steps build on each other: list bounds
// first, then disjoint regions, then names and data offsets, then the records themselves.
KRErr KRValidateResourceMap(const uint8_t* m, const TKRResourceMapInfo& info, uint32_t fileSize,
                            IKRResourceSource& source)
{
    KRErr err = CheckHeader(info, fileSize);
    if (err != KRNoErr)
        return err;
    const uint32_t mapLength = info.mapLength;

    // Offsets are taken as signed, so 0x8000 and above turn negative and are refused. The
    // accessors that later read them as unsigned therefore see the same values.
    const int32_t typeListOffset = static_cast<int16_t>(KRResReadBE16(m + KRResMapTypeListOffset));
    const int32_t nameListOffset = static_cast<int16_t>(KRResReadBE16(m + KRResMapNameListOffset));
    if (typeListOffset < static_cast<int32_t>(KRResourceMapHeaderSize) ||
        !RangeInside(static_cast<uint32_t>(typeListOffset), 2, mapLength))
        return KRErrBadFormat;
    // The name list may begin exactly at the end of the map, which leaves no room for names but is
    // valid when no resource has one.
    if (nameListOffset < static_cast<int32_t>(KRResourceMapHeaderSize) ||
        static_cast<uint32_t>(nameListOffset) > mapLength)
        return KRErrBadFormat;

    const uint32_t typeList = static_cast<uint32_t>(typeListOffset);
    // -1 stands for a map without types; anything lower is refused.
    const int32_t typeCountMinusOne = static_cast<int16_t>(KRResReadBE16(m + typeList));
    if (typeCountMinusOne < -1)
        return KRErrBadFormat;
    const uint32_t typeCount = static_cast<uint32_t>(typeCountMinusOne + 1);
    if (!RangeInside(typeList + 2, uint64_t(typeCount) * KRResourceTypeEntrySize, mapLength))
        return KRErrBadFormat;

    // First the regions alone: with them disjoint, the number of references walked
    // below is bounded by the map's length, whatever the counts say.
    std::vector<TRegion> regions;
    regions.reserve(typeCount + 2);
    regions.push_back({0, KRResourceMapHeaderSize});
    regions.push_back({typeList, typeList + 2 + typeCount * KRResourceTypeEntrySize});
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint8_t* entry = m + typeList + 2 + t * KRResourceTypeEntrySize;
        const int32_t countMinusOne = static_cast<int16_t>(KRResReadBE16(entry + 4));
        const int32_t refListOffset = static_cast<int16_t>(KRResReadBE16(entry + 6));
        // A type entry always stands for at least one resource.
        if (countMinusOne < 0 || refListOffset < 0)
            return KRErrBadFormat;
        // A list offset of 0 passes this range check but lands on the type list itself, so
        // RegionsDisjoint refuses it.
        const uint64_t start = uint64_t(typeList) + static_cast<uint32_t>(refListOffset);
        const uint64_t length = uint64_t(countMinusOne + 1) * KRResourceReferenceSize;
        if (!RangeInside(start, length, mapLength))
            return KRErrBadFormat;
        regions.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(start + length)});
    }
    if (!RegionsDisjoint(regions))
        return KRErrBadFormat;

    std::vector<TRecord> records;
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint8_t* entry = m + typeList + 2 + t * KRResourceTypeEntrySize;
        const uint32_t count =
            static_cast<uint32_t>(static_cast<int16_t>(KRResReadBE16(entry + 4))) + 1;
        const uint32_t refList = typeList + KRResReadBE16(entry + 6);
        for (uint32_t r = 0; r < count; ++r) {
            const uint8_t* ref = m + refList + r * KRResourceReferenceSize;
            const int32_t nameOffset =
                static_cast<int16_t>(KRResReadBE16(ref + KRResRefNameOffset));
            if (nameOffset != KRResourceNoName) {
                if (nameOffset < 0)
                    return KRErrBadFormat;
                const uint32_t name = static_cast<uint32_t>(nameListOffset + nameOffset);
                // Must come before m[name] is read, as the length byte itself could lie past the
                // block.
                if (name >= mapLength)
                    return KRErrBadFormat;
                // One length byte plus the characters: a name at 105 with length 3 ends at 109.
                // Names may share bytes with each other because they are never converted, but not
                // with a region, whose swap would change their text.
                const uint32_t nameEnd = name + 1 + m[name];
                if (nameEnd > mapLength || OverlapsAny(regions, name, nameEnd))
                    return KRErrBadFormat;
            }
            const uint32_t dataOffset =
                KRResReadBE32(ref + KRResRefAttributesAndOffset) & KRResourceDataOffsetMask;
            if (dataOffset != KRResourceNoData) {
                // Room for the length word is what TLengthReader::Read expects of its caller.
                if (!RangeInside(dataOffset, 4, info.dataLength))
                    return KRErrBadFormat;
                records.push_back({dataOffset});
            }
        }
    }

    // Every record lies inside the data area and no two share a byte.
    std::sort(records.begin(), records.end());
    TLengthReader reader(source, info.dataOffset, info.dataLength);
    for (size_t i = 0; i < records.size(); ++i) {
        uint32_t length = 0;
        err = reader.Read(records[i].offset, length);
        if (err != KRNoErr)
            return err;
        // After sorting, checking each record against the next is enough. A record at 0 with
        // length 10 ends at 14, so the next must start at 14 or later; gaps are allowed. Two
        // references to the same offset fail here, because a record takes at least 4 bytes.
        const uint64_t end = uint64_t(records[i].offset) + 4 + length;
        if (end > info.dataLength)
            return KRErrBadFormat;
        if (i + 1 < records.size() && end > records[i + 1].offset)
            return KRErrBadFormat;
    }
    return KRNoErr;
}

namespace {

// The validated block, converted to host order in place.
void ConvertMap(uint8_t* m, const TKRResourceMapInfo& info)
{
    // Read before the header is swapped, while the word is still in file order.
    const uint32_t typeList = KRResReadBE16(m + KRResMapTypeListOffset);
    KRSwapResourceMapHeader(m);
    // The map's own copies of the four header words are replaced by the checked values, so
    // whatever the file held there is not used.
    KRResSet32(m, KRResHeaderDataOffset, info.dataOffset);
    KRResSet32(m, KRResHeaderMapOffset, info.mapOffset);
    KRResSet32(m, KRResHeaderDataLength, info.dataLength);
    KRResSet32(m, KRResHeaderMapLength, info.mapLength);

    // The count word, and below each type entry, must be converted before KRResGet16 reads it.
    KRSwapResource16(m + typeList);
    const uint32_t typeCount = static_cast<uint32_t>(int16_t(KRResGet16(m, typeList)) + 1);
    for (uint32_t t = 0; t < typeCount; ++t) {
        uint8_t* entry = m + typeList + 2 + t * KRResourceTypeEntrySize;
        KRSwapResourceTypeEntry(entry);
        const uint32_t count = static_cast<uint32_t>(int16_t(KRResGet16(entry, 4)) + 1);
        uint8_t* refList = m + typeList + KRResGet16(entry, 6);
        for (uint32_t r = 0; r < count; ++r) {
            uint8_t* ref = refList + r * KRResourceReferenceSize;
            KRSwapResourceReference(ref);
            // Whatever the file stored in the handle field means nothing in memory, so each
            // resource starts with a zero handle.
            KRResSet32(ref, KRResRefHandle, 0);
        }
    }
}

} // namespace

// On success the caller owns the returned block, which is in host order. On an error return map is
// null and info is left untouched.
KRErr KRReadResourceMap(IKRResourceSource& source, uint8_t*& map, TKRResourceMapInfo& info)
{
    map = nullptr;
    uint32_t fileSize = 0;
    KRErr err = source.GetSourceSize(fileSize);
    if (err != KRNoErr)
        return err;
    if (fileSize < KRResourceHeaderSize)
        return KRErrBadFormat;

    uint8_t header[16];
    err = source.ReadAt(0, sizeof header, header);
    if (err != KRNoErr)
        return err;
    TKRResourceMapInfo h;
    h.dataOffset = KRResReadBE32(header + KRResHeaderDataOffset);
    h.mapOffset = KRResReadBE32(header + KRResHeaderMapOffset);
    h.dataLength = KRResReadBE32(header + KRResHeaderDataLength);
    h.mapLength = KRResReadBE32(header + KRResHeaderMapLength);
    // Checked before the allocation, so the block can never be larger than the file, whatever
    // length the header claims.
    err = CheckHeader(h, fileSize);
    if (err != KRNoErr)
        return err;

    // Freed on every path but success, also when the checks run out of memory.
    TKRScopedBlock block(h.mapLength);
    err = source.ReadAt(h.mapOffset, h.mapLength, block.Get());
    if (err == KRNoErr)
        err = KRValidateResourceMap(block.Bytes(), h, fileSize, source);
    if (err != KRNoErr)
        return err;
    // Conversion comes after the last check and cannot fail, so the caller never receives a
    // half-converted map.
    ConvertMap(block.Bytes(), h);
    map = static_cast<uint8_t*>(block.Release());
    info = h;
    return KRNoErr;
}
