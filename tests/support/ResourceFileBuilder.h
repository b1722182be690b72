// Lays out resource files byte by byte from the format's tables, for tests: the
// layout this system writes by default, and knobs for the layouts other writers
// use. The layout of the last build is reported so that tests can damage single
// fields on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t FourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

void PutBE16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value);
void PutBE32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value);
uint16_t GetBE16(const std::vector<uint8_t>& bytes, uint32_t at);
uint32_t GetBE32(const std::vector<uint8_t>& bytes, uint32_t at);

struct TestResource {
    uint32_t type = 0;
    int16_t id = 0;
    bool hasName = false;
    std::string name;
    uint8_t attributes = 0;
    std::vector<uint8_t> data;
    bool noData = false; // data offset 0xFFFFFF: no record in the file
};

class ResourceFileBuilder {
public:
    ResourceFileBuilder& Add(uint32_t type, int16_t id, std::vector<uint8_t> data,
                             uint8_t attributes = 0);
    ResourceFileBuilder& AddNamed(uint32_t type, int16_t id, const std::string& name,
                                  std::vector<uint8_t> data, uint8_t attributes = 0);
    ResourceFileBuilder& AddWithoutData(uint32_t type, int16_t id, uint8_t attributes = 0);

    // Layout knobs. The defaults give exactly the layout this system writes.
    uint32_t gapAfterHeader = 0;    // bytes between the header and the first region
    bool mapBeforeData = false;     // the map first, then the data area
    uint32_t gapBetweenRegions = 0; // bytes between the two regions
    uint32_t gapBetweenRecords = 0; // bytes between two records (inside the data area)
    bool recordsReversed = false;   // records in the reverse of map order
    bool refListsReversed = false;  // reference lists in the reverse of type-list order
    bool namesReversed = false;     // names in the reverse of reference order
    uint16_t typeListOffset = 28;   // the bytes from 28 up to it are zero
    uint32_t mapReserved = 0;
    uint16_t fileReference = 0;
    uint16_t mapAttributes = 0;
    bool headerCopyZero = false;    // the map's header copy left zero
    uint8_t headerReservedFill = 0; // header bytes 16 to 255
    uint32_t trailingBytes = 0;     // bytes after the last region

    std::vector<uint8_t> Build();

    // Where the last Build put things. Map positions are from the map's start,
    // record positions from the data area's start; per resource in the order added.
    struct Layout {
        uint32_t dataOffset = 0, mapOffset = 0, dataLength = 0, mapLength = 0;
        uint32_t typeList = 0, nameList = 0;
        std::vector<uint32_t> typeEntry; // per type, in type-list order
        std::vector<uint32_t> refList;   // per type, in type-list order
        std::vector<uint32_t> reference; // per resource
        std::vector<uint32_t> record;    // per resource (0xFFFFFF when without data)
        std::vector<uint32_t> name;      // per resource, map position of its length byte
    };
    const Layout& GetLayout() const { return fLayout; }
    const std::vector<TestResource>& Resources() const { return fResources; }
    // The distinct types in type-list order (order of first appearance).
    std::vector<uint32_t> Types() const;

private:
    std::vector<TestResource> fResources;
    Layout fLayout;
};

// A small file with several types, names (empty ones too), no names, zero-length
// data and attribute bits: the base of the mutation tests.
ResourceFileBuilder GoldenSeveralTypes();
