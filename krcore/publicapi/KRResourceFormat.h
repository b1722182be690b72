// The resource-file layout: a 256-byte header, the data area and the map, every
// integer big-endian on disk. In memory the map is one block in host order with
// the same layout; these are its offsets, the byte-order converters and the reader
// that validates a whole map before anything else touches it.
#pragma once

#include <cstdint>
#include <cstring>

#include "KRErrors.h"

constexpr uint32_t KRResourceHeaderSize = 256;
constexpr uint32_t KRResourceMapHeaderSize = 28;
// The map header followed by the type list's count word.
constexpr uint32_t KRResourceMinMapLength = 30;
constexpr uint32_t KRResourceTypeEntrySize = 8;
constexpr uint32_t KRResourceReferenceSize = 12;
constexpr uint32_t KRResourceEmptyFileSize = KRResourceHeaderSize + KRResourceMinMapLength;

// Offsets inside the header and inside the map header.
constexpr uint32_t KRResHeaderDataOffset = 0;
constexpr uint32_t KRResHeaderMapOffset = 4;
constexpr uint32_t KRResHeaderDataLength = 8;
constexpr uint32_t KRResHeaderMapLength = 12;
constexpr uint32_t KRResMapReserved = 16;
constexpr uint32_t KRResMapFileReference = 20;
constexpr uint32_t KRResMapAttributes = 22;
constexpr uint32_t KRResMapTypeListOffset = 24;
constexpr uint32_t KRResMapNameListOffset = 26;

// Offsets inside a type entry and inside a reference.
constexpr uint32_t KRResTypeCode = 0;
constexpr uint32_t KRResTypeCountMinusOne = 4;
constexpr uint32_t KRResTypeRefListOffset = 6;
constexpr uint32_t KRResRefId = 0;
constexpr uint32_t KRResRefNameOffset = 2;
constexpr uint32_t KRResRefAttributesAndOffset = 4;
constexpr uint32_t KRResRefHandle = 8;

// A change or a write that the layout's fixed-width words (16-bit list and name
// offsets, 24-bit data offsets) cannot express: the file cannot hold it, so the
// operation is not available for this data.
constexpr KRErr KRErrResourceLayoutLimit = KRErrNotImplemented;

constexpr int16_t KRResourceNoName = -1;
constexpr uint32_t KRResourceNoData = 0xFFFFFF;
constexpr uint32_t KRResourceDataOffsetMask = 0xFFFFFF;

// Attribute bits the engine interprets; the others are kept as they are.
constexpr uint8_t KRResAttrChanged = 0x02;
constexpr uint8_t KRResAttrPreload = 0x04;
constexpr uint8_t KRResAttrProtected = 0x08;
constexpr uint8_t KRResAttrPurgeable = 0x20;

// In-place byte-order converters; each is its own inverse.
void KRSwapResourceHeader(void* header);       // four 32-bit words
void KRSwapResourceMapHeader(void* mapHeader); // 28 bytes: five 32-bit, four 16-bit words
void KRSwapResourceTypeEntry(void* entry);     // 32-bit type, two 16-bit words
void KRSwapResourceReference(void* reference); // two 16-bit words, the 32-bit word after them
void KRSwapResource16(void* word);
// Reverses the byte order of one 32-bit word in place.
void KRSwapBytes32(uint32_t* word);
// The same for a 64-bit word, a float and a double, for big-endian data.
void KRSwapBytes64(uint64_t* word);
void KRSwapDoubleBytes(double* value);
// Always inline: a float returned from a call passes through the x87 stack, which
// quiets a signalling NaN, and a swapped float may be any bit pattern.
__attribute__((always_inline)) inline float KRSwapFloatBytes(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    word = __builtin_bswap32(word);
    std::memcpy(&value, &word, sizeof word);
    return value;
}

// Big-endian fields of bytes in file order: the one reader and writer of them that
// the format, the file and the writer share.
inline uint16_t KRResReadBE16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t KRResReadBE32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline void KRResWriteBE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void KRResWriteBE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Host-order access to a map block (unaligned-safe).
uint16_t KRResGet16(const void* block, uint32_t offset);
uint32_t KRResGet32(const void* block, uint32_t offset);
void KRResSet16(void* block, uint32_t offset, uint16_t value);
void KRResSet32(void* block, uint32_t offset, uint32_t value);

// Walking a host-order map block that KRReadResourceMap produced (or that was
// kept consistent since): no checks here, the block is trusted.
uint32_t KRResTypeCount(const uint8_t* map);
uint8_t* KRResTypeEntry(uint8_t* map, uint32_t typeIndex); // from 0
uint32_t KRResTypeOf(const uint8_t* entry);
uint32_t KRResReferenceCount(const uint8_t* entry);
uint8_t* KRResReference(uint8_t* map, const uint8_t* entry, uint32_t refIndex); // from 0
int16_t KRResIdOf(const uint8_t* reference);
uint8_t KRResAttributesOf(const uint8_t* reference);
uint32_t KRResDataOffsetOf(const uint8_t* reference);
// The length-prefixed name of a reference, or null when it has none.
const uint8_t* KRResNameOf(const uint8_t* map, const uint8_t* reference);

// The type index and reference index (from 0) of a reference of the entry.
void KRResPositionOf(const uint8_t* map, const uint8_t* entry, const uint8_t* reference,
                     uint32_t& typeIndex, uint32_t& refIndex);

// Lookups on a host-order map, in map order; null when absent.
uint8_t* KRResFindType(uint8_t* map, uint32_t type);
uint8_t* KRResFindId(uint8_t* map, const uint8_t* entry, int16_t id);
// The first id from start upwards that no resource of the type uses (start itself
// when the type is absent). Ids above 32767 come back as they are, not wrapped.
int32_t KRResFirstFreeId(uint8_t* map, uint32_t type, int32_t start);

// Where a resource file's bytes come from while its map is read: the open file,
// or a byte image in memory. ReadAt reads exactly count bytes at an absolute
// position or answers an error (KRErrEndOfFile for a short read).
class IKRResourceSource {
public:
    virtual ~IKRResourceSource() {}
    virtual KRErr GetSourceSize(uint32_t& size) = 0;
    virtual KRErr ReadAt(uint32_t position, uint32_t count, void* buffer) = 0;
};

// The length word of the record at position (absolute) of a source of sourceSize
// bytes: KRErrBadFormat when the word, or the bytes it announces, reach beyond the
// source; the source's read error as it is.
KRErr KRReadResourceRecordLength(IKRResourceSource& source, uint32_t sourceSize, uint64_t position,
                                 uint32_t& length);

// A bounds-checked source over a byte image (tests, in-memory parsing).
class TKRMemoryResourceSource : public IKRResourceSource {
public:
    TKRMemoryResourceSource(const uint8_t* bytes, uint32_t size) : fBytes(bytes), fSize(size) {}
    KRErr GetSourceSize(uint32_t& size) override;
    KRErr ReadAt(uint32_t position, uint32_t count, void* buffer) override;
    // True once anybody asked for bytes beyond the image.
    bool AskedOutside() const { return fAskedOutside; }

private:
    const uint8_t* fBytes;
    uint32_t fSize;
    bool fAskedOutside = false;
};

// What a validated map says about the file around it.
struct TKRResourceMapInfo {
    uint32_t dataOffset = 0;
    uint32_t mapOffset = 0;
    uint32_t dataLength = 0;
    uint32_t mapLength = 0;
};

// Reads the header and the map, checks every word of both against each other, the
// data area and the file, and on success hands over a new memory-manager block of
// mapLength bytes in host order: header copy replaced by the file's header words,
// every handle word 0. Any inconsistency answers KRErrBadFormat and nothing is
// allocated; read errors of the source are passed on. Raises only when memory runs out.
KRErr KRReadResourceMap(IKRResourceSource& source, uint8_t*& map, TKRResourceMapInfo& info);

// The checks alone, on a map block still in file order (big-endian).
KRErr KRValidateResourceMap(const uint8_t* fileOrderMap, const TKRResourceMapInfo& info,
                            uint32_t fileSize, IKRResourceSource& source);
