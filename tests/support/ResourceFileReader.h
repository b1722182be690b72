// Reads resource files for tests, straight from the format's tables and apart from the
// core's reader, so that a writer and a reader sharing one mistake cannot agree: the
// header's 256 bytes, the map's own fields and every resource (type, id, name,
// attributes, data) in map order. Every field is bounds-checked; a file that does not
// hold together is reported in the image's error, never read past.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct ReadResource {
    uint32_t type = 0;
    int16_t id = 0;
    bool hasName = false;
    std::string name;
    uint8_t attributes = 0;
    bool noData = false; // data offset 0xFFFFFF
    std::vector<uint8_t> data;
    uint32_t dataOffset = 0; // of its record, from the data area's start

    // What a resource is, apart from where the file put it.
    bool operator==(const ReadResource& other) const
    {
        return type == other.type && id == other.id && hasName == other.hasName &&
               name == other.name && attributes == other.attributes && noData == other.noData &&
               data == other.data;
    }
    bool operator!=(const ReadResource& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const ReadResource& resource);

using ResourceKey = std::pair<uint32_t, int16_t>;

struct ResourceFileImage {
    std::string error; // empty when the whole file was read
    uint32_t fileLength = 0;
    std::vector<uint8_t> header; // the first 256 bytes
    uint32_t dataOffset = 0, mapOffset = 0, dataLength = 0, mapLength = 0;
    // The map's own fields.
    uint32_t headerCopy[4] = {};
    uint32_t mapReserved = 0;
    uint16_t fileReference = 0;
    uint16_t mapAttributes = 0;
    int16_t typeListOffset = 0;
    int16_t nameListOffset = 0;
    std::vector<uint32_t> types;         // type-list order
    std::vector<ReadResource> resources; // map order

    bool Ok() const { return error.empty(); }
    // Header bytes 16 to 255: what the file's program keeps there.
    std::vector<uint8_t> HeaderTail() const;
    const ReadResource* Find(uint32_t type, int16_t id) const;
    std::map<ResourceKey, ReadResource> ByKey() const;
};

ResourceFileImage ReadResourceFile(const std::vector<uint8_t>& bytes);
ResourceFileImage ReadResourceFileAt(const std::string& path);

// The layout this system writes: data at 256, the map right after it, the map's header
// copy equal to the header, the type list at 28, records without gaps in map order, names
// in reference order, no changed bit, nothing after the map.
::testing::AssertionResult IsWrittenLayout(const ResourceFileImage& image);

// Edits a save should have made: a resource to hold (replaced or added), or none
// (removed).
using ResourceEdits = std::map<ResourceKey, std::optional<ReadResource>>;

// The saved file against the one it was saved over: written in this system's layout,
// header bytes 16 to 255 and the map's reserved word, file reference and attributes
// as they were, every resource not in edits as it was (name and attributes too), and
// each edit as given.
::testing::AssertionResult SavedWithOnly(const ResourceFileImage& original,
                                         const ResourceFileImage& saved,
                                         const ResourceEdits& edits);

// A resource for the edits.
ReadResource MakeReadResource(uint32_t type, int16_t id, std::vector<uint8_t> data,
                              uint8_t attributes = 0);
ReadResource MakeNamedReadResource(uint32_t type, int16_t id, const std::string& name,
                                   std::vector<uint8_t> data, uint8_t attributes = 0);
