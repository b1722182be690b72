/*
 * Turns a list of added resources into the bytes of a whole resource file. The Add calls append to
 * one shared list, and Build reads that list together with the public layout knobs, which must be
 * set before it runs. Build works out where records, reference lists and names go before it writes
 * the map, because type entries and references hold those positions. It then joins header, data
 * and map, and stores the positions for GetLayout, replacing those of an earlier build.
 */
#include "support/ResourceFileBuilder.h"

#include <algorithm>

// Access goes through at(), so a position past the end throws std::out_of_range instead of growing
// the vector; size the bytes first. 0x1234 is stored as 12 34.
void PutBE16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value)
{
    bytes.at(at) = uint8_t(value >> 8);
    bytes.at(at + 1) = uint8_t(value);
}

void PutBE32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value)
{
    PutBE16(bytes, at, uint16_t(value >> 16));
    PutBE16(bytes, at + 2, uint16_t(value));
}

uint16_t GetBE16(const std::vector<uint8_t>& bytes, uint32_t at)
{
    return uint16_t((bytes.at(at) << 8) | bytes.at(at + 1));
}

uint32_t GetBE32(const std::vector<uint8_t>& bytes, uint32_t at)
{
    return (uint32_t(GetBE16(bytes, at)) << 16) | GetBE16(bytes, at + 2);
}

// Duplicates of a type and id are kept as separate entries, and the returned reference lets calls
// be chained.
ResourceFileBuilder& ResourceFileBuilder::Add(uint32_t type, int16_t id, std::vector<uint8_t> data,
                                              uint8_t attributes)
{
    TestResource r;
    r.type = type;
    r.id = id;
    r.attributes = attributes;
    r.data = std::move(data);
    fResources.push_back(std::move(r));
    return *this;
}

ResourceFileBuilder& ResourceFileBuilder::AddNamed(uint32_t type, int16_t id,
                                                   const std::string& name,
                                                   std::vector<uint8_t> data, uint8_t attributes)
{
    Add(type, id, std::move(data), attributes);
    // Add has just pushed the entry, so back() is the right one. The flag, not the text, marks a
    // name: an empty name still gets a length byte.
    fResources.back().hasName = true;
    fResources.back().name = name;
    return *this;
}

ResourceFileBuilder& ResourceFileBuilder::AddWithoutData(uint32_t type, int16_t id,
                                                         uint8_t attributes)
{
    Add(type, id, {}, attributes);
    // Empty data alone would still get a record with a zero length word; this flag leaves the
    // record out.
    fResources.back().noData = true;
    return *this;
}

std::vector<uint32_t> ResourceFileBuilder::Types() const
{
    std::vector<uint32_t> types;
    for (const TestResource& r : fResources)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    return types;
}

std::vector<uint8_t> ResourceFileBuilder::Build()
{
    const std::vector<uint32_t> types = Types();
    const uint32_t typeCount = uint32_t(types.size());
    // Resource indexes per type, and the reference order (type by type).
    std::vector<std::vector<size_t>> members(typeCount);
    for (size_t i = 0; i < fResources.size(); ++i) {
        // The types come from the same list, so the search finds a match and t stays in range.
        size_t t =
            size_t(std::find(types.begin(), types.end(), fResources[i].type) - types.begin());
        members[t].push_back(i);
    }
    // Types added as STR#, TEXT, STR#, ICON, TEXT, STR# give the order 0, 2, 5, 1, 4, 3.
    std::vector<size_t> referenceOrder;
    for (const auto& m : members)
        referenceOrder.insert(referenceOrder.end(), m.begin(), m.end());

    Layout L;
    L.reference.assign(fResources.size(), 0);
    L.record.assign(fResources.size(), 0xFFFFFF);
    L.name.assign(fResources.size(), 0);

    // The data area: a length word and the bytes per record.
    std::vector<uint8_t> data;
    std::vector<size_t> recordOrder = referenceOrder;
    if (recordsReversed)
        std::reverse(recordOrder.begin(), recordOrder.end());
    bool first = true;
    for (size_t i : recordOrder) {
        const TestResource& r = fResources[i];
        if (r.noData)
            continue;
        // The flag changes only once a record is written, so resources without data cause no gap.
        if (!first)
            data.insert(data.end(), gapBetweenRecords, 0xEE);
        first = false;
        L.record[i] = uint32_t(data.size());
        data.resize(data.size() + 4);
        PutBE32(data, L.record[i], uint32_t(r.data.size()));
        data.insert(data.end(), r.data.begin(), r.data.end());
    }

    // The map: header, type list, reference lists, names.
    L.typeList = typeListOffset;
    // Two bytes hold the type count and eight each type entry: three types at offset 28 put the
    // first reference list at 28 + 2 + 24 = 54.
    uint32_t cursor = L.typeList + 2 + 8 * typeCount;
    std::vector<uint32_t> listOrder(typeCount);
    for (uint32_t t = 0; t < typeCount; ++t)
        listOrder[t] = t;
    if (refListsReversed)
        std::reverse(listOrder.begin(), listOrder.end());
    L.refList.assign(typeCount, 0);
    L.typeEntry.assign(typeCount, 0);
    for (uint32_t t : listOrder) {
        // The lists may be placed in reverse, but the position is still filed under the type's own
        // index.
        L.refList[t] = cursor;
        cursor += 12 * uint32_t(members[t].size());
    }
    L.nameList = cursor;
    std::vector<size_t> nameOrder = referenceOrder;
    if (namesReversed)
        std::reverse(nameOrder.begin(), nameOrder.end());
    for (size_t i : nameOrder) {
        if (!fResources[i].hasName)
            continue;
        L.name[i] = cursor;
        cursor += 1 + uint32_t(fResources[i].name.size());
    }
    L.mapLength = cursor;

    std::vector<uint8_t> map(L.mapLength, 0);
    PutBE32(map, 16, mapReserved);
    PutBE16(map, 20, fileReference);
    PutBE16(map, 22, mapAttributes);
    PutBE16(map, 24, uint16_t(L.typeList));
    PutBE16(map, 26, uint16_t(L.nameList));
    // Counts are stored less one, so no types gives 0xFFFF. Offsets in the map are 16-bit fields
    // and must fit them.
    PutBE16(map, L.typeList, uint16_t(typeCount - 1));
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint32_t e = L.typeList + 2 + 8 * t;
        L.typeEntry[t] = e;
        PutBE32(map, e, types[t]);
        PutBE16(map, e + 4, uint16_t(members[t].size() - 1));
        // Counted from the type list, not the map's start: a list at 54 with the type list at 28
        // is stored as 26.
        PutBE16(map, e + 6, uint16_t(L.refList[t] - L.typeList));
        for (size_t k = 0; k < members[t].size(); ++k) {
            const size_t i = members[t][k];
            const TestResource& r = fResources[i];
            const uint32_t ref = L.refList[t] + 12 * uint32_t(k);
            L.reference[i] = ref;
            PutBE16(map, ref, uint16_t(r.id));
            PutBE16(map, ref + 2, r.hasName ? uint16_t(L.name[i] - L.nameList) : 0xFFFF);
            // Attributes fill the top byte and the record position the low 24 bits: 0x20 and
            // position 28 give 0x2000001C. A position must stay below 0xFFFFFF, which stands for
            // no data.
            PutBE32(map, ref + 4, (uint32_t(r.attributes) << 24) | L.record[i]);
            PutBE32(map, ref + 8, 0);
        }
    }
    for (size_t i : nameOrder) {
        const TestResource& r = fResources[i];
        if (!r.hasName)
            continue;
        map[L.name[i]] = uint8_t(r.name.size());
        std::copy(r.name.begin(), r.name.end(), map.begin() + L.name[i] + 1);
    }

    // The file: header, then the two regions in the chosen order.
    L.dataLength = uint32_t(data.size());
    const uint32_t firstRegion = 256 + gapAfterHeader;
    if (mapBeforeData) {
        L.mapOffset = firstRegion;
        L.dataOffset = L.mapOffset + L.mapLength + gapBetweenRegions;
    } else {
        L.dataOffset = firstRegion;
        L.mapOffset = L.dataOffset + L.dataLength + gapBetweenRegions;
    }
    // Either region can come last, so the larger end decides the size.
    std::vector<uint8_t> file(
        std::max(L.dataOffset + L.dataLength, L.mapOffset + L.mapLength) + trailingBytes, 0);
    for (size_t i = 16; i < file.size(); ++i)
        file[i] = i < 256 ? headerReservedFill : 0xDD; // gaps are visible junk
    PutBE32(file, 0, L.dataOffset);
    PutBE32(file, 4, L.mapOffset);
    PutBE32(file, 8, L.dataLength);
    PutBE32(file, 12, L.mapLength);
    // This must follow the four header words and precede the copying of the map into the file, or
    // the copy would miss them.
    if (!headerCopyZero)
        std::copy(file.begin(), file.begin() + 16, map.begin());
    std::copy(data.begin(), data.end(), file.begin() + L.dataOffset);
    std::copy(map.begin(), map.end(), file.begin() + L.mapOffset);
    fLayout = L;
    return file;
}

// Types are interleaved on purpose of order: the map groups them, so map order differs from the
// order added.
ResourceFileBuilder GoldenSeveralTypes()
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("STR#"), 128, "Messages", {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'});
    b.Add(FourCC("TEXT"), 1000, {'h', 'e', 'l', 'l', 'o'}, 0x20);
    b.AddNamed(FourCC("STR#"), -128, "", {0, 0}, 0x08);
    b.Add(FourCC("ICON"), 0, {}, 0x04);
    b.AddNamed(FourCC("TEXT"), 1001, "Read Me", {'x'}, 0x24);
    b.Add(FourCC("STR#"), 129, {0, 1, 1, 'a'});
    return b;
}
