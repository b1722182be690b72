// The resource-file layout and the validating map reader, on byte images built from
// the format's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "KRMemMgr.h"
#include "KRResourceFormat.h"
#include "support/ResourceFileBuilder.h"

namespace krresourceformattest {

// One resource as the reader lists it.
struct Listed {
    // Expected() fills this struct by brace initialisation in declaration order, so moving a field
    // here means changing that list too.
    uint32_t type;
    int16_t id;
    // Kept apart from name, because a resource may carry a name of length zero, which is not the
    // same as having no name.
    bool hasName;
    std::string name;
    uint8_t attributes;
    // True when the reference's data offset is the no-data marker. The data vector is then empty,
    // just as for a zero-length record, so this flag is what separates the two cases.
    bool noData;
    std::vector<uint8_t> data;
};

// A parsed image that frees its map.
struct Parsed {
    KRErr err = KRNoErr;
    // Owned by this struct and released in the destructor. A copy would release the same map
    // twice, so the helpers take Parsed by reference.
    uint8_t* map = nullptr;
    TKRResourceMapInfo info;
    // Set when the reader asked its source for bytes beyond the image, whatever error code it
    // returned.
    bool askedOutside = false;
    ~Parsed() { KRFree(map); }
};

// Expects a freshly constructed Parsed: the reader overwrites out.map, and a map already held
// there would be lost without being released.
void Parse(const std::vector<uint8_t>& image, Parsed& out)
{
    TKRMemoryResourceSource source(image.data(), uint32_t(image.size()));
    out.err = KRReadResourceMap(source, out.map, out.info);
    // Taken after the read, since the source gathers this while the reader runs.
    out.askedOutside = source.AskedOutside();
}

// Lists every resource of a parsed map, reading data through a bounds-checked
// source; any read the map makes outside the image fails the listing.
bool List(const std::vector<uint8_t>& image, const Parsed& p, std::vector<Listed>& out)
{
    // A second source over the same image, so the flag tested at the end covers the data reads of
    // this listing and not those made by the parse.
    TKRMemoryResourceSource source(image.data(), uint32_t(image.size()));
    out.clear();
    for (uint32_t t = 0; t < KRResTypeCount(p.map); ++t) {
        uint8_t* entry = KRResTypeEntry(p.map, t);
        for (uint32_t r = 0; r < KRResReferenceCount(entry); ++r) {
            uint8_t* ref = KRResReference(p.map, entry, r);
            // The whole 12-byte reference has to lie inside the map before any of its fields is
            // read below.
            if (ref < p.map || ref + KRResourceReferenceSize > p.map + p.info.mapLength)
                return false;
            Listed l;
            l.type = KRResTypeOf(entry);
            l.id = KRResIdOf(ref);
            l.attributes = KRResAttributesOf(ref);
            // A name is a length byte followed by that many characters. A null pointer means the
            // reference has no name, while an empty name gives a valid pointer to a zero length
            // byte.
            const uint8_t* name = KRResNameOf(p.map, ref);
            l.hasName = name != nullptr;
            if (name) {
                if (name < p.map || name + 1 + *name > p.map + p.info.mapLength)
                    return false;
                l.name.assign(reinterpret_cast<const char*>(name + 1), *name);
            }
            // A map straight from the reader must have zero in the handle word of its references.
            // Anything else fails the listing.
            if (KRResGet32(ref, KRResRefHandle) != 0)
                return false;
            // The offset counts from the start of the data area, not of the file, so dataOffset is
            // added for each read below.
            const uint32_t offset = KRResDataOffsetOf(ref);
            l.noData = offset == KRResourceNoData;
            if (!l.noData) {
                // A record is a big-endian 32-bit length followed by its bytes: 0, 0, 0, 10
                // announces ten bytes of data. The first byte is widened to unsigned before the
                // shift, because a value of 128 or more shifted by 24 would not fit a signed int.
                uint8_t word[4];
                if (source.ReadAt(p.info.dataOffset + offset, 4, word) != KRNoErr)
                    return false;
                uint32_t length =
                    (uint32_t(word[0]) << 24) | (word[1] << 16) | (word[2] << 8) | word[3];
                // The sum is done in 64 bits so that a huge length cannot wrap. With offset 0 and
                // length 0xFFFFFFFF it is 0x100000003, which is refused, where 32 bits would give
                // 3. The test also precedes the resize, so a damaged length never drives an
                // allocation larger than the data area.
                if (uint64_t(offset) + 4 + length > p.info.dataLength)
                    return false;
                l.data.resize(length);
                if (source.ReadAt(p.info.dataOffset + offset + 4, length, l.data.data()) != KRNoErr)
                    return false;
            }
            out.push_back(std::move(l));
        }
    }
    // Catches a stray read even if the call that made it reported no error.
    return !source.AskedOutside();
}

// What the builder's resources list as: type by type in order of first
// appearance, each type's resources in the order added.
std::vector<Listed> Expected(const ResourceFileBuilder& b)
{
    // The map groups references under their type, so resources added as TEXT, ICON, TEXT are
    // expected as TEXT, TEXT, ICON. Layout settings of the builder play no part here.
    std::vector<Listed> out;
    for (uint32_t type : b.Types())
        for (const TestResource& r : b.Resources())
            if (r.type == type)
                out.push_back({r.type, r.id, r.hasName, r.name, r.attributes, r.noData, r.data});
    return out;
}

// The ASSERT macros return from this helper alone, so a loop that calls it goes on to its next
// case after a failure.
void ExpectListsAs(const std::vector<uint8_t>& image, const std::vector<Listed>& expected)
{
    Parsed p;
    Parse(image, p);
    ASSERT_EQ(p.err, KRNoErr);
    EXPECT_FALSE(p.askedOutside);
    std::vector<Listed> got;
    ASSERT_TRUE(List(image, p, got));
    // Must be fatal: the loop below indexes both vectors with one counter.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].type, expected[i].type);
        EXPECT_EQ(got[i].id, expected[i].id);
        EXPECT_EQ(got[i].hasName, expected[i].hasName);
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].attributes, expected[i].attributes);
        EXPECT_EQ(got[i].noData, expected[i].noData);
        EXPECT_EQ(got[i].data, expected[i].data);
    }
}

// Takes ints so that values such as 0xFF and character literals can be listed without casts. Each
// is reduced to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// The empty file exactly as the format's table lays it out.
TEST(KRResourceFormat, EmptyFileIsTheTabledBytesAndHasNoTypes)
{
    // 256 bytes of file header and 30 bytes of map make 286.
    std::vector<uint8_t> table(286, 0);
    // Four big-endian words: data offset 256, map offset 256, data length 0 and map length 30.
    // With no data, both regions start at the same place.
    const uint8_t words[] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30};
    std::memcpy(table.data(), words, 16);
    // The map opens with a copy of the four header words.
    std::memcpy(table.data() + 256, words, 16);
    // Byte 280 is map offset 24. The type list starts at 28, the name list at 30, and the type
    // count is stored less one, so no types is written as 0xFFFF.
    std::memcpy(table.data() + 280, Bytes({0, 28, 0, 30, 0xFF, 0xFF}).data(), 6);

    ResourceFileBuilder empty;
    EXPECT_EQ(empty.Build(), table);

    Parsed p;
    Parse(table, p);
    ASSERT_EQ(p.err, KRNoErr);
    EXPECT_EQ(KRResTypeCount(p.map), 0u);
    EXPECT_EQ(p.info.dataOffset, 256u);
    EXPECT_EQ(p.info.mapOffset, 256u);
    EXPECT_EQ(p.info.dataLength, 0u);
    EXPECT_EQ(p.info.mapLength, 30u);
    EXPECT_EQ(KRResourceEmptyFileSize, 286u);
}

// The worked example: one type, one unnamed resource of 10 bytes.
TEST(KRResourceFormat, OneResourceFileMatchesTheWorkedExample)
{
    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 5, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0x20);
    std::vector<uint8_t> f = b.Build();
    // 256 for the header, 14 for the record (a 4-byte length and 10 bytes) and 50 for the map.
    ASSERT_EQ(f.size(), 320u);
    EXPECT_EQ(GetBE32(f, 0), 256u);
    EXPECT_EQ(GetBE32(f, 4), 270u);
    EXPECT_EQ(GetBE32(f, 8), 14u);
    EXPECT_EQ(GetBE32(f, 12), 50u);
    EXPECT_EQ(GetBE32(f, 256), 10u); // the record's length word
    EXPECT_EQ(f[260], 1);
    // The map follows the data area directly: 256 + 14 = 270. Offsets added to m below are
    // relative to the map.
    const uint32_t m = 270;
    EXPECT_EQ(GetBE16(f, m + 24), 28); // typeListOffset
    EXPECT_EQ(GetBE16(f, m + 26), 50); // nameListOffset = 30 + 8 + 12
    EXPECT_EQ(GetBE16(f, m + 28), 0);  // one type
    EXPECT_EQ(GetBE32(f, m + 30), FourCC("TEXT"));
    EXPECT_EQ(GetBE16(f, m + 34), 0);           // one resource
    // Reference lists are located from the start of the type list, not of the map: 28 + 10 = 38,
    // which is where the id is read next.
    EXPECT_EQ(GetBE16(f, m + 36), 10);          // 2 + 8
    EXPECT_EQ(GetBE16(f, m + 38), 5);           // id
    EXPECT_EQ(GetBE16(f, m + 40), 0xFFFF);      // no name
    // One word holds both values: the attributes in the top byte and the data offset in the lower
    // 24 bits.
    EXPECT_EQ(GetBE32(f, m + 42), 0x20000000u); // attributes, data offset 0
    ExpectListsAs(f, Expected(b));
}

TEST(KRResourceFormat, MapIsHeldInHostOrder)
{
    ResourceFileBuilder b = GoldenSeveralTypes();
    b.headerCopyZero = true; // the copy in the file is not trusted
    // This and the next two values are distinct patterns, so a field that is swapped wrongly or
    // read from the wrong place shows up in the comparisons.
    b.mapReserved = 0x11223344;
    b.fileReference = 0x5566;
    b.mapAttributes = 0x0080;
    std::vector<uint8_t> f = b.Build();
    Parsed p;
    Parse(f, p);
    ASSERT_EQ(p.err, KRNoErr);
    const auto& L = b.GetLayout();
    // The copy in the file was written as zeros, so these four values can match only if the reader
    // fills them in from the file header.
    EXPECT_EQ(KRResGet32(p.map, 0), L.dataOffset);
    EXPECT_EQ(KRResGet32(p.map, 4), L.mapOffset);
    EXPECT_EQ(KRResGet32(p.map, 8), L.dataLength);
    EXPECT_EQ(KRResGet32(p.map, 12), L.mapLength);
    EXPECT_EQ(KRResGet32(p.map, 16), 0x11223344u);
    EXPECT_EQ(KRResGet16(p.map, 20), 0x5566);
    EXPECT_EQ(KRResGet16(p.map, 22), 0x0080);
    EXPECT_EQ(KRResGet16(p.map, 24), 28);
    EXPECT_EQ(KRResGet16(p.map, 26), L.nameList);
    EXPECT_EQ(KRResTypeCount(p.map), 3u);
    EXPECT_EQ(KRResGet32(p.map, L.typeEntry[1]), FourCC("TEXT"));
    // The second half of a type entry's last word is relative to the type list, hence the
    // subtraction from the map-relative layout value.
    EXPECT_EQ(KRResGet16(p.map, L.typeEntry[1] + 6), L.refList[1] - L.typeList);
    // The references of 'STR#' hold their ids, and the name list stays bytes.
    EXPECT_EQ(int16_t(KRResGet16(p.map, L.reference[2])), -128);
    // Adding 1 steps over the length byte. Names are byte strings, so swapping them would scramble
    // the text.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.map) + L.name[0] + 1, 8), "Messages");
}

TEST(KRResourceFormat, SwapsAreTheirOwnInverse)
{
    // Every byte has its own value, so an expected word such as 0x1516 shows exactly which bytes
    // were joined and in what order.
    uint8_t bytes[28];
    for (int i = 0; i < 28; ++i)
        bytes[i] = uint8_t(i + 1);
    uint8_t copy[28];
    std::memcpy(copy, bytes, 28);

    KRSwapResourceMapHeader(bytes);
    EXPECT_EQ(KRResGet32(bytes, 0), 0x01020304u);
    EXPECT_EQ(KRResGet32(bytes, 16), 0x11121314u);
    EXPECT_EQ(KRResGet16(bytes, 20), 0x1516);
    EXPECT_EQ(KRResGet16(bytes, 26), 0x1B1C);
    // The buffer is shared by all four swaps, so each one is undone before the next starts.
    // Otherwise the later expected values would not hold.
    KRSwapResourceMapHeader(bytes);
    EXPECT_EQ(0, std::memcmp(bytes, copy, 28));

    KRSwapResourceReference(bytes);
    EXPECT_EQ(KRResGet16(bytes, 0), 0x0102);
    EXPECT_EQ(KRResGet16(bytes, 2), 0x0304);
    EXPECT_EQ(KRResGet32(bytes, 4), 0x05060708u);
    EXPECT_EQ(0, std::memcmp(bytes + 8, copy + 8, 4)); // the handle word is left alone
    KRSwapResourceReference(bytes);
    // A type entry is one 32-bit word and two 16-bit words, while a reference is the other way
    // round, so the two swaps are not interchangeable on the same eight bytes.
    KRSwapResourceTypeEntry(bytes);
    EXPECT_EQ(KRResGet32(bytes, 0), 0x01020304u);
    EXPECT_EQ(KRResGet16(bytes, 4), 0x0506);
    EXPECT_EQ(KRResGet16(bytes, 6), 0x0708);
    KRSwapResourceTypeEntry(bytes);
    KRSwapResourceHeader(bytes);
    EXPECT_EQ(KRResGet32(bytes, 12), 0x0D0E0F10u);
    KRSwapResourceHeader(bytes);
    // Comparing all 28 bytes also shows that the reference, type entry and header swaps changed
    // nothing beyond their own fields for good.
    EXPECT_EQ(0, std::memcmp(bytes, copy, 28));
}

TEST(KRResourceFormat, GoldenFilesListExactly)
{
    struct Case {
        const char* what;
        std::function<ResourceFileBuilder()> make;
    };
    const Case cases[] = {
        {"one type",
         [] {
             ResourceFileBuilder b;
             b.Add(FourCC("TEXT"), 1, Bytes({'a'})).Add(FourCC("TEXT"), 2, Bytes({'b', 'c'}));
             return b;
         }},
        {"several types, names, empty names, zero-length data", GoldenSeveralTypes},
        {"names only",
         [] {
             ResourceFileBuilder b;
             // 255 characters is the longest name a single length byte can describe. The PICT
             // below has the shortest, an empty name that must still list as a name.
             b.AddNamed(FourCC("snd "), 1, "a", Bytes({1}))
                 .AddNamed(FourCC("snd "), 2, std::string(255, 'z'), Bytes({2}))
                 .AddNamed(FourCC("PICT"), 3, "", {});
             return b;
         }},
        {"every attribute bit",
         [] {
             ResourceFileBuilder b;
             // Attributes share a word with the data offset, so setting the bits one at a time,
             // then all together, shows whether either value leaks into the other.
             for (int bit = 0; bit < 8; ++bit)
                 b.Add(FourCC("attr"), int16_t(bit), Bytes({bit}), uint8_t(1 << bit));
             b.Add(FourCC("attr"), 100, Bytes({0xFF}), 0xFF);
             return b;
         }},
        {"negative and extreme ids",
         [] {
             ResourceFileBuilder b;
             // Both ends of the signed 16-bit range, which would list wrongly if ids were treated
             // as unsigned.
             b.Add(FourCC("ids "), -32768, {})
                 .Add(FourCC("ids "), 32767, {})
                 .Add(FourCC("ids "), 0, {});
             return b;
         }},
        {"a reference without data yet",
         [] {
             ResourceFileBuilder b;
             b.Add(FourCC("TEXT"), 1, Bytes({7})).AddWithoutData(FourCC("TEXT"), 2, 0x02);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceFileBuilder b = c.make();
        ExpectListsAs(b.Build(), Expected(b));
    }
}

// The same resources are written under different layouts. Expected() looks at the resources alone,
// so each variant must give the same list in the same order.
TEST(KRResourceFormat, OtherWritersLayoutsListEveryResource)
{
    struct Case {
        const char* what;
        std::function<void(ResourceFileBuilder&)> knob;
    };
    const Case cases[] = {
        {"data area not at 256", [](ResourceFileBuilder& b) { b.gapAfterHeader = 300; }},
        {"map before data", [](ResourceFileBuilder& b) { b.mapBeforeData = true; }},
        {"map before data with gaps",
         [](ResourceFileBuilder& b) {
             b.mapBeforeData = true;
             b.gapAfterHeader = 17;
             b.gapBetweenRegions = 33;
         }},
        {"gaps between records", [](ResourceFileBuilder& b) { b.gapBetweenRecords = 9; }},
        {"gap between data and map", [](ResourceFileBuilder& b) { b.gapBetweenRegions = 512; }},
        {"records not in map order", [](ResourceFileBuilder& b) { b.recordsReversed = true; }},
        {"reference lists not in type-list order",
         [](ResourceFileBuilder& b) { b.refListsReversed = true; }},
        {"names not in reference order", [](ResourceFileBuilder& b) { b.namesReversed = true; }},
        {"type list not at 28", [](ResourceFileBuilder& b) { b.typeListOffset = 40; }},
        {"header copy zero, reserved header bytes set",
         [](ResourceFileBuilder& b) {
             b.headerCopyZero = true;
             b.headerReservedFill = 0xA5;
         }},
        {"bytes after the last region", [](ResourceFileBuilder& b) { b.trailingBytes = 100; }},
        {"everything at once",
         [](ResourceFileBuilder& b) {
             // The odd sizes matter in combination: a type list at 31 puts its 16-bit and 32-bit
             // fields on odd map offsets.
             b.mapBeforeData = true;
             b.gapAfterHeader = 3;
             b.gapBetweenRecords = 1;
             b.recordsReversed = true;
             b.refListsReversed = true;
             b.namesReversed = true;
             b.typeListOffset = 31;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceFileBuilder b = GoldenSeveralTypes();
        // The setting has to be in place before Build() produces the image.
        c.knob(b);
        ExpectListsAs(b.Build(), Expected(b));
    }
}

TEST(KRResourceFormat, ThousandsOfResourcesOfOneType)
{
    ResourceFileBuilder b;
    // The 2501 references at 12 bytes each put the name list at 28 + 2 + 16 + 30012 = 30058.
    // Offsets are refused as negative from 32768 on, so this count cannot grow by much more than
    // 200.
    for (int i = 0; i < 2500; ++i) {
        // Lengths cycle from 0 to 6, so empty records are mixed in with the others, and ids run
        // from -1000 to 1499.
        std::vector<uint8_t> data(size_t(i % 7), uint8_t(i));
        if (i % 3 == 0)
            b.AddNamed(FourCC("ICN#"), int16_t(i - 1000), "n" + std::to_string(i), data,
                       uint8_t(i));
        else
            b.Add(FourCC("ICN#"), int16_t(i - 1000), data);
    }
    // This type's reference list comes after 30000 bytes of the other type's, which checks a large
    // list offset.
    b.Add(FourCC("last"), 1, Bytes({1}));
    b.recordsReversed = true;
    ExpectListsAs(b.Build(), Expected(b));
}

// Each case damages one field of a valid file; every one must be refused as a bad
// format, and without any read outside the image.
TEST(KRResourceFormat, MalformedFilesAreBadFormat)
{
    using Image = std::vector<uint8_t>;
    using L = ResourceFileBuilder::Layout;
    struct Case {
        const char* what;
        std::function<void(Image&, const L&)> damage;
    };
    // Writes a big-endian word at a map-relative offset, the form in which the layout gives type
    // entries and references.
    auto map16 = [](Image& f, const L& l, uint32_t at, uint16_t v) {
        PutBE16(f, l.mapOffset + at, v);
    };
    // Header words at 0, 4, 8 and 12 are data offset, map offset, data length and map length.
    // Within the map, 24 is the type list, 26 the name list and 28 the type count less one. A type
    // entry has its count less one at +4 and its list offset at +6. A reference has its name
    // offset at +2 and its attributes and data offset at +4. So a stored type count of 3 claims
    // four types, and a stored reference count of 0xFFFF claims none.
    const Case cases[] = {
        {"truncated header", [](Image& f, const L&) { f.resize(100); }},
        {"header one byte short", [](Image& f, const L&) { f.resize(255); }},
        {"nothing at all", [](Image& f, const L&) { f.clear(); }},
        {"file cut inside the map", [](Image& f, const L&) { f.resize(f.size() - 1); }},
        {"map outside the file",
         [](Image& f, const L&) { PutBE32(f, 4, uint32_t(f.size()) - 10); }},
        {"map offset plus length overflows",
         [](Image& f, const L&) {
             // In 32 bits, 0xFFFFFFF0 + 0x20 wraps to 0x10, which would seem to end well inside
             // the file.
             PutBE32(f, 4, 0xFFFFFFF0);
             PutBE32(f, 12, 0x20);
         }},
        {"map length overflows", [](Image& f, const L&) { PutBE32(f, 12, 0xFFFFFFFF); }},
        {"map inside the header", [](Image& f, const L&) { PutBE32(f, 4, 16); }},
        {"map length 28", [](Image& f, const L&) { PutBE32(f, 12, 28); }},
        {"map length 0", [](Image& f, const L&) { PutBE32(f, 12, 0); }},
        {"data past the file", [](Image& f, const L&) { PutBE32(f, 8, uint32_t(f.size())); }},
        {"data offset plus length overflows",
         [](Image& f, const L&) {
             // This sum wraps to 0x100 in 32 bits, again a plausible end, so the reader's check
             // must not depend on a wrapped total.
             PutBE32(f, 0, 0xFFFFFF00);
             PutBE32(f, 8, 0x200);
         }},
        {"data area inside the header", [](Image& f, const L&) { PutBE32(f, 0, 8); }},
        {"data area runs into the map",
         [](Image& f, const L& l) { PutBE32(f, 8, l.dataLength + 20); }},
        {"type list offset negative", [=](Image& f, const L& l) { map16(f, l, 24, 0x8000); }},
        {"type list inside the map header", [=](Image& f, const L& l) { map16(f, l, 24, 10); }},
        {"type list at the map's end",
         [=](Image& f, const L& l) { map16(f, l, 24, uint16_t(l.mapLength - 1)); }},
        {"name list offset negative", [=](Image& f, const L& l) { map16(f, l, 26, 0xFFF0); }},
        {"name list past the map",
         [=](Image& f, const L& l) { map16(f, l, 26, uint16_t(l.mapLength + 1)); }},
        {"type count overflows the map", [=](Image& f, const L& l) { map16(f, l, 28, 0x7FFF); }},
        {"type count below -1", [=](Image& f, const L& l) { map16(f, l, 28, 0xFFFE); }},
        {"type count one too many", [=](Image& f, const L& l) { map16(f, l, 28, 3); }},
        {"type with no resources",
         [=](Image& f, const L& l) { map16(f, l, l.typeEntry[2] + 4, 0xFFFF); }},
        {"reference count overflows the map",
         [=](Image& f, const L& l) { map16(f, l, l.typeEntry[0] + 4, 0x7FFF); }},
        {"reference count one too many on the last list",
         [=](Image& f, const L& l) { map16(f, l, l.typeEntry[2] + 4, 1); }},
        {"reference list offset negative",
         [=](Image& f, const L& l) { map16(f, l, l.typeEntry[1] + 6, 0x8000); }},
        {"reference list past the map",
         [=](Image& f, const L& l) { map16(f, l, l.typeEntry[1] + 6, uint16_t(l.mapLength)); }},
        {"two types share one reference list",
         [=](Image& f, const L& l) {
             // Points the second type at the first type's list. Each offset is in range by itself,
             // so the sharing is what has to be noticed.
             map16(f, l, l.typeEntry[1] + 6, uint16_t(l.refList[0] - l.typeList));
         }},
        {"reference list over the type list",
         [=](Image& f, const L& l) { map16(f, l, l.typeEntry[2] + 6, 2); }},
        {"name offset below -1",
         [=](Image& f, const L& l) { map16(f, l, l.reference[0] + 2, 0xFFFE); }},
        {"name offset past the map",
         [=](Image& f, const L& l) {
             // Name list start plus this offset is exactly mapLength, the first position past the
             // map.
             map16(f, l, l.reference[0] + 2, uint16_t(l.mapLength - l.nameList));
         }},
        {"name runs past the map", [](Image& f, const L& l) { f[l.mapOffset + l.name[4]] = 200; }},
        {"names inside the reference lists",
         [=](Image& f, const L& l) { map16(f, l, 26, uint16_t(l.typeList)); }},
        {"data offset past the data area",
         [](Image& f, const L& l) { PutBE32(f, l.mapOffset + l.reference[1] + 4, 0x20FFFFFE); }},
        {"length word cut by the data area's end",
         [](Image& f, const L& l) {
             // Leaves two bytes of the data area for a four-byte length word.
             PutBE32(f, l.mapOffset + l.reference[5] + 4, l.dataLength - 2);
         }},
        {"record past the data area",
         [](Image& f, const L& l) { PutBE32(f, l.dataOffset + l.record[5], 5); }},
        {"record length overflows",
         [](Image& f, const L& l) { PutBE32(f, l.dataOffset + l.record[1], 0xFFFFFFFF); }},
        {"records overlap",
         [](Image& f, const L& l) { PutBE32(f, l.dataOffset + l.record[0], 11); }},
        {"two references share one record",
         [](Image& f, const L& l) {
             // Keeps the attribute byte 0x20 and replaces the lower 24 bits with the offset of
             // another reference's record.
             PutBE32(f, l.mapOffset + l.reference[1] + 4, 0x20000000 | l.record[5]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so damage never carries over and the layout describes the
        // image about to be changed.
        ResourceFileBuilder b = GoldenSeveralTypes();
        Image f = b.Build();
        // The layout the cases rely on: three types, names at 0, 2 and 4.
        ASSERT_EQ(b.GetLayout().typeEntry.size(), 3u);
        c.damage(f, b.GetLayout());
        Parsed p;
        Parse(f, p);
        EXPECT_EQ(p.err, KRErrBadFormat);
        // After a refusal the caller must have no map to release or to mistake for a usable one.
        EXPECT_EQ(p.map, nullptr);
        EXPECT_FALSE(p.askedOutside);
    }
}

// Seeded random damage over the golden files: every outcome is either a map whose
// every reference, name and record lies inside the map and the file, or a bad format.
TEST(KRResourceFormat, MutatedFilesNeverReadOutside)
{
    std::vector<std::vector<uint8_t>> goldens;
    {
        ResourceFileBuilder b = GoldenSeveralTypes();
        goldens.push_back(b.Build());
        // The same builder is reused: these settings change the layout of its second image and
        // leave the first, already stored, as it was.
        b.mapBeforeData = true;
        b.refListsReversed = true;
        b.recordsReversed = true;
        b.gapBetweenRecords = 2;
        goldens.push_back(b.Build());
        ResourceFileBuilder one;
        one.AddNamed(FourCC("TEXT"), 1, "x", Bytes({1, 2})).Add(FourCC("TEXT"), 2, {});
        goldens.push_back(one.Build());
        goldens.push_back(ResourceFileBuilder().Build());
    }
    // Values at the edges of the signed and unsigned ranges, along with small numbers and offsets
    // that occur in real maps.
    const uint16_t words16[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 0xFFFE, 28, 30, 12};
    const uint32_t words32[] = {0,          1,        256,        0x7FFFFFFF, 0x80000000,
                                0xFFFFFFFF, 0xFFFFFF, 0x02FFFFFF, 0x10000};
    // The fixed seed repeats the sequence on every run of a build, so the mutation number in a
    // failure message identifies one image. An added or removed random() call changes everything
    // after it.
    std::mt19937 random(20261215);
    int accepted = 0, refused = 0;
    for (int n = 0; n < 30000; ++n) {
        std::vector<uint8_t> f = goldens[n % goldens.size()];
        // Read before any edit, so aiming still works after the header's map offset has been
        // damaged.
        const uint32_t mapStart = GetBE32(f, 4);
        const int edits = 1 + int(random() % 3);
        // An earlier edit may cut the image to nothing, and the remainder by f.size() below would
        // then divide by zero.
        for (int e = 0; e < edits && !f.empty(); ++e) {
            // Aim at the header and the map more often than at the data.
            uint32_t at = (random() % 2 && mapStart < f.size())
                              ? mapStart + uint32_t(random() % (f.size() - mapStart))
                              : uint32_t(random() % f.size());
            switch (random() % 5) {
            case 0:
                f[at] = uint8_t(random());
                break;
            case 1:
                f[at] ^= uint8_t(1 << (random() % 8));
                break;
            case 2:
                if (at + 2 <= f.size())
                    PutBE16(f, at, words16[random() % 10]);
                break;
            case 3:
                // The bound is tested on the unrounded position. Rounding down to a multiple of
                // four, 275 to 272 for instance, can only move the write further inside the image.
                if (at + 4 <= f.size())
                    PutBE32(f, at & ~3u, words32[random() % 9]);
                break;
            case 4:
                // One time in four the image is cut to a strictly shorter length. Otherwise one of
                // the four header words becomes an edge value plus 0 to 63, which may wrap:
                // 0xFFFFFFFF plus 5 is stored as 4.
                if (random() % 4 == 0)
                    f.resize(random() % f.size());
                else if (f.size() >= 16)
                    PutBE32(f, 4 * (random() % 4), words32[random() % 9] + (random() % 64));
                break;
            }
        }
        Parsed p;
        Parse(f, p);
        // Checked ahead of the error code, since a refused file must not cause an outside read
        // either.
        ASSERT_FALSE(p.askedOutside) << "mutation " << n;
        if (p.err == KRNoErr) {
            std::vector<Listed> listed;
            // Acceptance is a legitimate outcome, as damage to a data byte leaves the structure
            // intact. The map must then pass every bound that List() checks.
            ASSERT_TRUE(List(f, p, listed)) << "mutation " << n;
            ++accepted;
        } else {
            // Any other error fails the test, so damage may not surface as, say, a memory error.
            ASSERT_EQ(p.err, KRErrBadFormat) << "mutation " << n;
            ASSERT_EQ(p.map, nullptr);
            ++refused;
        }
    }
    // Both outcomes occur, so the walk above really ran over damaged maps.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

TEST(KRResourceFormat, LookupsAndFreeIdsOnTheMap)
{
    ResourceFileBuilder b;
    // Ids deliberately unsorted: 12, 10, 11, 14 hold 10 to 12 and 14.
    b.Add(FourCC("ICON"), 12, {}).Add(FourCC("ICON"), 10, {}).Add(FourCC("ICON"), 11, {});
    b.Add(FourCC("ICON"), 14, {}).Add(FourCC("TEXT"), 10, Bytes({1}));
    b.refListsReversed = true;
    std::vector<uint8_t> f = b.Build();
    Parsed p;
    Parse(f, p);
    ASSERT_EQ(p.err, KRNoErr);

    uint8_t* icon = KRResFindType(p.map, FourCC("ICON"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(KRResReferenceCount(icon), 4u);
    EXPECT_EQ(KRResFindType(p.map, FourCC("PICT")), nullptr);
    uint8_t* ref = KRResFindId(p.map, icon, 11);
    ASSERT_NE(ref, nullptr);
    // The layout numbers references in the order added, so id 11, the third resource, is index 2
    // even with the lists written in reverse.
    EXPECT_EQ(ref - p.map, std::ptrdiff_t(b.GetLayout().reference[2]));
    EXPECT_EQ(KRResFindId(p.map, icon, 13), nullptr);

    // 10, 11 and 12 are taken, so the answer is 13. One pass over 12, 10, 11, 14 that merely
    // stepped up on each match would stop at 12, which is why the order of the ids matters here.
    EXPECT_EQ(KRResFirstFreeId(p.map, FourCC("ICON"), 10), 13);
    EXPECT_EQ(KRResFirstFreeId(p.map, FourCC("ICON"), 13), 13);
    EXPECT_EQ(KRResFirstFreeId(p.map, FourCC("ICON"), 14), 15);
    // A starting id that is itself free comes back unchanged, as does any start for a type the map
    // does not have.
    EXPECT_EQ(KRResFirstFreeId(p.map, FourCC("ICON"), 9), 9);
    EXPECT_EQ(KRResFirstFreeId(p.map, FourCC("PICT"), 10), 10);

    // At the ends of the id range: past 32767 the candidate is not wrapped.
    ResourceFileBuilder edges;
    for (int16_t id : {32767, -32768, 32765, 32766, -32767})
        edges.Add(FourCC("EDGE"), id, {});
    Parsed e;
    Parse(edges.Build(), e);
    ASSERT_EQ(e.err, KRNoErr);
    // 32765 to 32767 are all taken, so the result is one past the largest id. It needs a type
    // wider than 16 bits, and a caller has to check the range before using it as an id.
    EXPECT_EQ(KRResFirstFreeId(e.map, FourCC("EDGE"), 32765), 32768);
    // -32768 and -32767 are taken, so the search counts upward to -32766.
    EXPECT_EQ(KRResFirstFreeId(e.map, FourCC("EDGE"), -32768), -32766);
    // A start already beyond the id range matches no resource and is returned as given, not
    // narrowed to 16 bits.
    EXPECT_EQ(KRResFirstFreeId(e.map, FourCC("EDGE"), 40000), 40000);
}

} // namespace krresourceformattest
