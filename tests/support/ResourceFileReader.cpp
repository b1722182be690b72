/*
 * Parses resource file bytes into an image and judges such images for tests. ReadResourceFile
 * takes the header and the map's fixed fields, then ReadResources walks type entries, reference
 * lists, names and records; the first thing that does not fit sets the image's error and ends the
 * reading. IsWrittenLayout checks where things lie in one image, and SavedWithOnly adds a
 * comparison of contents between two images and a set of edits. Check Ok() before relying on an
 * image, since a failed read leaves it partly filled.
 */
#include "support/ResourceFileReader.h"

#include "support/KRTempFolder.h"

#include <iomanip>
#include <sstream>

namespace {

constexpr uint32_t kHeaderSize = 256;
constexpr uint32_t kMapHeaderSize = 28;
constexpr uint32_t kTypeEntrySize = 8;
constexpr uint32_t kReferenceSize = 12;
// Serves both as the mark for a resource without a record and as the mask for the low 24 bits of a
// reference's data word.
constexpr uint32_t kNoData = 0xFFFFFF;
constexpr uint8_t kChangedBit = 0x02;

// Big-endian reads that say when they would leave the bytes.
class Cursor {
public:
    // Keeps a reference, not a copy, so the bytes must outlive the cursor.
    explicit Cursor(const std::vector<uint8_t>& bytes) : fBytes(bytes) {}

    // Positions and lengths here come from 32-bit fields widened to 64 bits, so the sum cannot
    // wrap round to a small number.
    bool Has(uint64_t at, uint64_t count) const { return at + count <= fBytes.size(); }
    // The reads do no check of their own. Callers first test the range with Has or against the end
    // of the map.
    uint8_t U8(uint64_t at) const { return fBytes[size_t(at)]; }
    uint16_t U16(uint64_t at) const { return uint16_t((U8(at) << 8) | U8(at + 1)); }
    uint32_t U32(uint64_t at) const { return (uint32_t(U16(at)) << 16) | U16(at + 2); }
    std::vector<uint8_t> Bytes(uint64_t at, uint64_t count) const
    {
        return std::vector<uint8_t>(fBytes.begin() + long(at), fBytes.begin() + long(at + count));
    }

private:
    const std::vector<uint8_t>& fBytes;
};

std::string TypeText(uint32_t type)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(type >> shift);
        // Bytes outside printable ASCII become question marks. Those from 128 up fail the test
        // whether char is signed or not.
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

std::string Hex(uint32_t value)
{
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

std::string KeyText(const ResourceKey& key)
{
    return "'" + TypeText(key.first) + "' " + std::to_string(key.second);
}

// Expects ReadResourceFile to have shown that the whole map lies in the file; from then on,
// staying below mapEnd is enough for the map reads. On failure the types and resources read so far
// stay in the image.
bool ReadResources(const Cursor& in, ResourceFileImage& image)
{
    const uint64_t map = image.mapOffset;
    // The casts to uint16_t stop a negative offset from being sign-extended; such offsets are
    // refused just below, before either position is used.
    const uint64_t typeList = map + uint16_t(image.typeListOffset);
    const uint64_t nameList = map + uint16_t(image.nameListOffset);
    const uint64_t mapEnd = map + image.mapLength;
    if (image.typeListOffset < 0 || image.nameListOffset < 0 || typeList + 2 > mapEnd) {
        image.error = "the type list lies outside the map";
        return false;
    }
    // The count is stored less one and read as signed: 0xFFFF is -1 and means no types, while
    // 0x8000 gives -32767 and is refused.
    const int32_t typeCount = int16_t(in.U16(typeList)) + 1;
    if (typeCount < 0 || typeList + 2 + uint64_t(typeCount) * kTypeEntrySize > mapEnd) {
        image.error = "the type entries leave the map";
        return false;
    }
    for (int32_t t = 0; t < typeCount; ++t) {
        const uint64_t entry = typeList + 2 + uint64_t(t) * kTypeEntrySize;
        const uint32_t type = in.U32(entry);
        const int32_t count = int16_t(in.U16(entry + 4)) + 1;
        const int16_t refListOffset = int16_t(in.U16(entry + 6));
        image.types.push_back(type);
        // Reference lists are placed from the start of the type list, while the name list is
        // placed from the start of the map.
        const uint64_t refs = typeList + uint16_t(refListOffset);
        if (count < 0 || refListOffset < 0 || refs + uint64_t(count) * kReferenceSize > mapEnd) {
            image.error = "the references of '" + TypeText(type) + "' leave the map";
            return false;
        }
        for (int32_t r = 0; r < count; ++r) {
            const uint64_t ref = refs + uint64_t(r) * kReferenceSize;
            ReadResource resource;
            resource.type = type;
            resource.id = int16_t(in.U16(ref));
            const int16_t nameOffset = int16_t(in.U16(ref + 2));
            const uint32_t word = in.U32(ref + 4);
            resource.attributes = uint8_t(word >> 24);
            // The word 0x2000001C splits into attributes 0x20 and data offset 0x1C, which is 28.
            resource.dataOffset = word & kNoData;
            const std::string what = KeyText({type, resource.id});
            // Only -1 means no name; other negative offsets are errors.
            if (nameOffset != -1) {
                const uint64_t at = nameList + uint16_t(nameOffset);
                // The order matters: the length byte must be known to lie in the map before U8
                // reads it to test the name's end.
                if (nameOffset < 0 || at + 1 > mapEnd || at + 1 + in.U8(at) > mapEnd) {
                    image.error = "the name of " + what + " leaves the map";
                    return false;
                }
                const std::vector<uint8_t> name = in.Bytes(at + 1, in.U8(at));
                resource.hasName = true;
                resource.name.assign(name.begin(), name.end());
            }
            if (resource.dataOffset == kNoData) {
                resource.noData = true;
            } else {
                const uint64_t record = uint64_t(image.dataOffset) + resource.dataOffset;
                // The length word has to be in the file before its value can be used to test the
                // data that follows it.
                if (!in.Has(record, 4) || !in.Has(record + 4, in.U32(record))) {
                    image.error = "the record of " + what + " leaves the file";
                    return false;
                }
                resource.data = in.Bytes(record + 4, in.U32(record));
            }
            // A type and id that occur twice are both kept, which lets SavedWithOnly notice them.
            image.resources.push_back(std::move(resource));
        }
    }
    return true;
}

} // namespace

// Used in failure messages, so at most 16 data bytes are shown. TEXT 1000 holding hello prints as
// 'TEXT' 1000 attributes 0x20, 5 bytes: 68 65 6c 6c 6f.
std::ostream& operator<<(std::ostream& out, const ReadResource& resource)
{
    out << KeyText({resource.type, resource.id});
    if (resource.hasName)
        out << " \"" << resource.name << "\"";
    out << " attributes " << Hex(resource.attributes);
    if (resource.noData)
        return out << " without data";
    out << ", " << resource.data.size() << " bytes";
    const size_t shown = resource.data.size() < 16 ? resource.data.size() : 16;
    for (size_t i = 0; i < shown; ++i)
        out << (i ? " " : ": ") << std::hex << std::setw(2) << std::setfill('0')
            << int(resource.data[i]) << std::dec;
    return out << (shown < resource.data.size() ? " ..." : "");
}

std::vector<uint8_t> ResourceFileImage::HeaderTail() const
{
    // A file shorter than the header leaves this vector empty, and taking bytes from 16 on would
    // then go past its end.
    if (header.size() < kHeaderSize)
        return {};
    return std::vector<uint8_t>(header.begin() + 16, header.end());
}

// Returns the first match in map order. The pointer is into the image's own list, so it lasts only
// as long as the image and that list stay unchanged.
const ReadResource* ResourceFileImage::Find(uint32_t type, int16_t id) const
{
    for (const ReadResource& resource : resources)
        if (resource.type == type && resource.id == id)
            return &resource;
    return nullptr;
}

std::map<ResourceKey, ReadResource> ResourceFileImage::ByKey() const
{
    std::map<ResourceKey, ReadResource> out;
    // With duplicates the last one in map order wins, so the result can be smaller than the list.
    for (const ReadResource& resource : resources)
        out[{resource.type, resource.id}] = resource;
    return out;
}

ResourceFileImage ReadResourceFile(const std::vector<uint8_t>& bytes)
{
    ResourceFileImage image;
    Cursor in(bytes);
    image.fileLength = uint32_t(bytes.size());
    if (!in.Has(0, kHeaderSize)) {
        image.error = "shorter than the header (" + std::to_string(bytes.size()) + " bytes)";
        return image;
    }
    image.header = in.Bytes(0, kHeaderSize);
    image.dataOffset = in.U32(0);
    image.mapOffset = in.U32(4);
    image.dataLength = in.U32(8);
    image.mapLength = in.U32(12);
    // A map of at least 28 bytes inside the file covers the fixed fields read below without
    // further checks.
    if (image.mapLength < kMapHeaderSize || !in.Has(image.mapOffset, image.mapLength)) {
        image.error = "the map (at " + std::to_string(image.mapOffset) + ", " +
                      std::to_string(image.mapLength) + " bytes) is not in the file";
        return image;
    }
    const uint64_t map = image.mapOffset;
    for (int i = 0; i < 4; ++i)
        image.headerCopy[i] = in.U32(map + 4 * i);
    image.mapReserved = in.U32(map + 16);
    image.fileReference = in.U16(map + 20);
    image.mapAttributes = in.U16(map + 22);
    image.typeListOffset = int16_t(in.U16(map + 24));
    image.nameListOffset = int16_t(in.U16(map + 26));
    // The returned flag is not needed here, because a failure is also recorded in the image's
    // error.
    ReadResources(in, image);
    return image;
}

ResourceFileImage ReadResourceFileAt(const std::string& path)
{
    const std::string bytes = KRReadWholeFile(path);
    return ReadResourceFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

::testing::AssertionResult IsWrittenLayout(const ResourceFileImage& image)
{
    if (!image.Ok())
        return ::testing::AssertionFailure() << "unreadable: " << image.error;
    const uint32_t header[4] = {image.dataOffset, image.mapOffset, image.dataLength,
                                image.mapLength};
    if (image.dataOffset != kHeaderSize)
        return ::testing::AssertionFailure() << "data at " << image.dataOffset;
    // Summed in 64 bits so that huge header values cannot wrap and match by chance.
    if (uint64_t(image.mapOffset) != uint64_t(kHeaderSize) + image.dataLength)
        return ::testing::AssertionFailure() << "the map does not follow the data";
    if (uint64_t(image.mapOffset) + image.mapLength != image.fileLength)
        return ::testing::AssertionFailure() << "bytes after the map, or a short file";
    for (int i = 0; i < 4; ++i)
        if (image.headerCopy[i] != header[i])
            return ::testing::AssertionFailure()
                   << "the map's header copy word " << i << " is " << image.headerCopy[i]
                   << ", the header's " << header[i];
    // 30 is the type list at 28 plus its two-byte count. Three types and six resources put the
    // names at 30 + 24 + 72 = 126.
    const uint32_t nameList =
        30 + 8 * uint32_t(image.types.size()) + 12 * uint32_t(image.resources.size());
    if (image.typeListOffset != 28 || uint32_t(image.nameListOffset) != nameList)
        return ::testing::AssertionFailure() << "type list at " << image.typeListOffset
                                             << ", name list at " << image.nameListOffset;
    // Running totals of what the resources before this one take up. Each record must start exactly
    // at the total so far: after ten bytes of data at 0, the next belongs at 14, the length word
    // included.
    uint32_t record = 0, names = 0;
    for (const ReadResource& resource : image.resources) {
        if (resource.attributes & kChangedBit)
            return ::testing::AssertionFailure() << resource << " has the changed bit";
        if (resource.noData || resource.dataOffset != record)
            return ::testing::AssertionFailure() << resource << " is not where map order puts it";
        record += 4 + uint32_t(resource.data.size());
        if (resource.hasName)
            names += 1 + uint32_t(resource.name.size());
    }
    // The loop proves that each record starts where the last one ended; this compares the ends, so
    // spare bytes after the last record or in the name list fail too.
    if (record != image.dataLength || nameList + names != image.mapLength)
        return ::testing::AssertionFailure() << "gaps in the data or the names";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SavedWithOnly(const ResourceFileImage& original,
                                         const ResourceFileImage& saved, const ResourceEdits& edits)
{
    // The original needs only to be readable, in whatever layout; the saved file must also pass
    // IsWrittenLayout.
    if (!original.Ok())
        return ::testing::AssertionFailure() << "the original is unreadable: " << original.error;
    ::testing::AssertionResult layout = IsWrittenLayout(saved);
    if (!layout)
        return layout;
    // From here on faults are gathered rather than returned at once, so one failure lists every
    // difference found.
    std::ostringstream faults;
    if (saved.HeaderTail() != original.HeaderTail())
        faults << "\n  header bytes 16 to 255 changed";
    if (saved.mapReserved != original.mapReserved)
        faults << "\n  the map's reserved word went from " << Hex(original.mapReserved) << " to "
               << Hex(saved.mapReserved);
    if (saved.fileReference != original.fileReference)
        faults << "\n  the map's file reference changed";
    if (saved.mapAttributes != original.mapAttributes)
        faults << "\n  the map's attributes changed";
    // Builds the wanted contents by applying the edits to the original: a value replaces or adds
    // its key, an empty optional removes it. Removing a key that is not there changes nothing.
    std::map<ResourceKey, ReadResource> expected = original.ByKey();
    for (const auto& edit : edits) {
        if (edit.second)
            expected[edit.first] = *edit.second;
        else
            expected.erase(edit.first);
    }
    const std::map<ResourceKey, ReadResource> actual = saved.ByKey();
    // ByKey folds duplicates into one entry, so a smaller count than the list's shows that a key
    // was repeated.
    if (actual.size() != saved.resources.size())
        faults << "\n  a type and id twice";
    // This pass finds lost or altered resources, and the next one finds extras. The comparison
    // leaves out dataOffset, so a record may move when others grow or shrink.
    for (const auto& want : expected) {
        auto found = actual.find(want.first);
        if (found == actual.end())
            faults << "\n  missing: " << want.second;
        else if (found->second != want.second)
            faults << "\n  " << KeyText(want.first) << " is " << found->second << "\n    wanted "
                   << want.second;
    }
    for (const auto& have : actual)
        if (!expected.count(have.first))
            faults << "\n  not wanted: " << have.second;
    // What both files hold stands in the map in the same order: a save that took a
    // resource out and put it back at the end changed the file beyond the edit.
    const std::map<ResourceKey, ReadResource> originals = original.ByKey();
    // Keys found in just one file are skipped, so additions and removals do not count as
    // reordering. From A, B, C, removing B and adding D leaves A, C on both sides; a replaced A
    // put back at the end would give C, A and fail.
    std::vector<ResourceKey> before, after;
    for (const ReadResource& resource : original.resources)
        if (actual.count({resource.type, resource.id}))
            before.push_back({resource.type, resource.id});
    for (const ReadResource& resource : saved.resources)
        if (originals.count({resource.type, resource.id}))
            after.push_back({resource.type, resource.id});
    if (before != after)
        faults << "\n  the map's order of the resources kept changed";
    if (!faults.str().empty())
        return ::testing::AssertionFailure() << "the saved file differs:" << faults.str();
    return ::testing::AssertionSuccess();
}

// The data offset stays 0, which does no harm in edits because equality ignores it.
ReadResource MakeReadResource(uint32_t type, int16_t id, std::vector<uint8_t> data,
                              uint8_t attributes)
{
    ReadResource resource;
    resource.type = type;
    resource.id = id;
    resource.attributes = attributes;
    resource.data = std::move(data);
    return resource;
}

ReadResource MakeNamedReadResource(uint32_t type, int16_t id, const std::string& name,
                                   std::vector<uint8_t> data, uint8_t attributes)
{
    ReadResource resource = MakeReadResource(type, id, std::move(data), attributes);
    // Set even for an empty name, since a resource with an empty name and one without a name
    // compare as different.
    resource.hasName = true;
    resource.name = name;
    return resource;
}
