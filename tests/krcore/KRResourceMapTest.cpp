// Edits of the in-memory map: each result is compared with a block whose every
// word was worked out by hand from the layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"
#include "support/ResourceFileBuilder.h"

namespace krresourcemaptest {

// A map read from an image built from the format's tables.
struct Map {
    uint8_t* p = nullptr;
    explicit Map(const std::vector<uint8_t>& image)
    {
        TKRMemoryResourceSource source(image.data(), uint32_t(image.size()));
        TKRResourceMapInfo info;
        EXPECT_EQ(KRNoErr, KRReadResourceMap(source, p, info));
    }
    ~Map() { KRFree(p); }
    std::vector<uint8_t> Bytes() const { return {p, p + KRResMapLength(p)}; }
};

// A host-order block laid out by hand: a size, then words at given offsets.
struct Expected {
    std::vector<uint8_t> b;
    explicit Expected(uint32_t size) : b(size, 0) {}
    Expected& W16(uint32_t at, uint16_t v)
    {
        std::memcpy(&b.at(at), &v, 2);
        return *this;
    }
    Expected& W32(uint32_t at, uint32_t v)
    {
        std::memcpy(&b.at(at), &v, 4);
        return *this;
    }
    Expected& Text(uint32_t at, const std::string& s)
    {
        b.at(at) = uint8_t(s.size());
        std::memcpy(&b.at(at + 1), s.data(), s.size());
        return *this;
    }
    // Map header: header copy, then type list at 28 and the name list.
    Expected& Header(uint32_t dataLength, uint32_t mapLengthInFile, uint32_t nameList)
    {
        W32(0, 256).W32(4, 256 + dataLength).W32(8, dataLength).W32(12, uint32_t(b.size()));
        (void)mapLengthInFile;
        return W16(24, 28).W16(26, uint16_t(nameList));
    }
    Expected& Type(uint32_t at, const char (&code)[5], uint16_t countMinusOne, uint16_t refList)
    {
        return W32(at, FourCC(code)).W16(at + 4, countMinusOne).W16(at + 6, refList);
    }
    Expected& Ref(uint32_t at, int16_t id, int16_t nameOffset, uint32_t attrAndOffset,
                  uint32_t handle)
    {
        return W16(at, uint16_t(id))
            .W16(at + 2, uint16_t(nameOffset))
            .W32(at + 4, attrAndOffset)
            .W32(at + 8, handle);
    }
};

void ExpectBlock(const Expected& want, const uint8_t* map)
{
    const uint32_t length = KRResMapLength(map);
    ASSERT_EQ(want.b.size(), length);
    for (uint32_t i = 0; i < length; ++i)
        ASSERT_EQ(want.b[i], map[i]) << "map byte " << i;
}

TEST(KRResourceMapEdit, AddToEmptyMapMakesTheTypeItsListAndTheName)
{
    Map m(ResourceFileBuilder().Build());
    ASSERT_EQ(KRNoErr, KRResMapAdd(m.p, FourCC("TEXT"), 128, "ab", 2, 0x1234));
    // 30 + type entry 8 + reference 12 + name 3 = 53; the list at 28 + 10.
    Expected e(53);
    e.Header(0, 53, 50).W16(28, 0).Type(30, "TEXT", 0, 10);
    e.Ref(38, 128, 0, 0x02FFFFFF, 0x1234).Text(50, "ab");
    ExpectBlock(e, m.p);
    EXPECT_TRUE(KRResMapInTypeOrder(m.p));

    // An unnamed second type goes after the first; no name bytes.
    ASSERT_EQ(KRNoErr, KRResMapAdd(m.p, FourCC("ICON"), -5, nullptr, 0, 0x99));
    Expected f(73);
    f.Header(0, 73, 70).W16(28, 1).Type(30, "TEXT", 0, 18).Type(38, "ICON", 0, 30);
    f.Ref(46, 128, 0, 0x02FFFFFF, 0x1234).Ref(58, -5, -1, 0x02FFFFFF, 0x99).Text(70, "ab");
    ExpectBlock(f, m.p);
}

TEST(KRResourceMapEdit, AddToAnEarlierTypeShiftsOnlyTheLaterLists)
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("AAAA"), 1, "x", {1, 2});
    b.Add(FourCC("BBBB"), 2, {3});
    Map m(b.Build());
    // Read: data 6 + 5 = 11 bytes; map 30 + 16 + 24 + 2 = 72, names at 70.
    ASSERT_EQ(72u, KRResMapLength(m.p));
    ASSERT_EQ(KRNoErr, KRResMapAdd(m.p, FourCC("AAAA"), 7, "long", 4, 0x55));
    // 72 + 12 + 5 = 89. AAAA's list stays at 18 (map 46) and gets its second slot at
    // 58; BBBB's list moves from 30 to 42 (map 70); names at 82: "x" then "long".
    Expected e(89);
    e.W32(0, 256).W32(4, 256 + 11).W32(8, 11).W32(12, 89).W16(24, 28).W16(26, 82);
    e.W16(28, 1).Type(30, "AAAA", 1, 18).Type(38, "BBBB", 0, 42);
    e.Ref(46, 1, 0, 0x00000000, 0).Ref(58, 7, 2, 0x02FFFFFF, 0x55);
    e.Ref(70, 2, -1, 0x00000006, 0);
    e.Text(82, "x").Text(84, "long");
    ExpectBlock(e, m.p);
}

TEST(KRResourceMapEdit, RemoveMovesLaterReferencesUpAndDropsAnEmptiedType)
{
    ResourceFileBuilder b;
    b.Add(FourCC("AAAA"), 1, {}).Add(FourCC("AAAA"), 2, {}).Add(FourCC("AAAA"), 3, {});
    b.Add(FourCC("BBBB"), 9, {}).Add(FourCC("CCCC"), 4, {});
    Map m(b.Build());
    const std::vector<uint8_t> before = m.Bytes();
    // Layout read: types at 30, 38, 46; lists at 54 (AAAA, 3 refs), 90, 102; names 114.
    KRResMapRemove(m.p, 0, 1);
    std::vector<uint8_t> want = before;
    std::memcpy(&want[54 + 12], &before[54 + 24], 12); // id 3 moves up, its old slot stays
    uint16_t c = 1;
    std::memcpy(&want[30 + 4], &c, 2);
    ASSERT_EQ(want, m.Bytes());

    KRResMapRemove(m.p, 1, 0); // BBBB's only resource: CCCC's entry moves up
    std::memcpy(&want[38], &before[46], 8);
    uint16_t typesMinusOne = 1;
    std::memcpy(&want[28], &typesMinusOne, 2);
    ASSERT_EQ(want, m.Bytes());
    EXPECT_EQ(2u, KRResTypeCount(m.p));
    EXPECT_EQ(FourCC("CCCC"), KRResTypeOf(KRResTypeEntry(m.p, 1)));
    EXPECT_EQ(4, KRResIdOf(KRResReference(m.p, KRResTypeEntry(m.p, 1), 0)));

    // The map can still take additions after removals (the freed slots are reused).
    ASSERT_EQ(KRNoErr, KRResMapAdd(m.p, FourCC("BBBB"), 10, nullptr, 0, 0x77));
    EXPECT_EQ(3u, KRResTypeCount(m.p));
    uint8_t* entry = KRResFindType(m.p, FourCC("BBBB"));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(0x77u, KRResGet32(KRResFindId(m.p, entry, 10), KRResRefHandle));
    EXPECT_EQ(4, KRResIdOf(KRResReference(m.p, KRResFindType(m.p, FourCC("CCCC")), 0)));
    EXPECT_EQ(3, KRResIdOf(KRResReference(m.p, KRResFindType(m.p, FourCC("AAAA")), 1)));
}

TEST(KRResourceMapEdit, RenameInPlaceOrAtTheEnd)
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("TEXT"), 1, "abcd", {}).Add(FourCC("TEXT"), 2, {});
    Map m(b.Build());
    // Map: 30 + 8 + 24 + 5 = 67; names at 62; refs at 38 and 50.
    ASSERT_EQ(67u, KRResMapLength(m.p));
    std::vector<uint8_t> want = m.Bytes();

    ASSERT_EQ(KRNoErr, KRResMapRename(m.p, 0, 0, 11, "xy", 2)); // shorter: over the old one
    uint16_t id = 11;
    std::memcpy(&want[38], &id, 2);
    want[62] = 2;
    want[63] = 'x';
    want[64] = 'y'; // 'c' and 'd' stay behind
    ASSERT_EQ(want, m.Bytes());

    ASSERT_EQ(KRNoErr, KRResMapRename(m.p, 0, 0, 11, "longer", 6)); // longer: appended
    Expected e(74);
    std::memcpy(e.b.data(), want.data(), want.size());
    e.W32(12, 74).W16(38 + 2, 5).Text(67, "longer");
    ExpectBlock(e, m.p);

    // An unnamed resource receives the name, even an empty one.
    ASSERT_EQ(KRNoErr, KRResMapRename(m.p, 0, 1, 2, "", 0));
    Expected f(75);
    std::memcpy(f.b.data(), e.b.data(), e.b.size());
    f.W32(12, 75).W16(50 + 2, 12);
    f.b[74] = 0;
    ExpectBlock(f, m.p);
}

TEST(KRResourceMapEdit, RenameNeverOverwritesANameAnotherReferenceUses)
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("TEXT"), 1, "shared", {}).Add(FourCC("TEXT"), 2, {});
    Map m(b.Build());
    // Let the second reference point at the first one's name, as another writer may.
    uint8_t* entry = KRResTypeEntry(m.p, 0);
    KRResSet16(KRResReference(m.p, entry, 1), KRResRefNameOffset, 0);
    ASSERT_EQ(KRNoErr, KRResMapRename(m.p, 0, 0, 1, "new", 3));
    entry = KRResTypeEntry(m.p, 0);
    const uint8_t* second = KRResNameOf(m.p, KRResReference(m.p, entry, 1));
    const uint8_t* first = KRResNameOf(m.p, KRResReference(m.p, entry, 0));
    EXPECT_EQ("shared", std::string((const char*)second + 1, second[0]));
    EXPECT_EQ("new", std::string((const char*)first + 1, first[0]));
}

// What a map holds, in map order, for comparing maps of different layouts.
std::vector<std::string> Listing(uint8_t* map)
{
    std::vector<std::string> out;
    for (uint32_t t = 0; t < KRResTypeCount(map); ++t) {
        uint8_t* entry = KRResTypeEntry(map, t);
        for (uint32_t r = 0; r < KRResReferenceCount(entry); ++r) {
            uint8_t* ref = KRResReference(map, entry, r);
            const uint8_t* name = KRResNameOf(map, ref);
            out.push_back(std::to_string(KRResTypeOf(entry)) + "/" +
                          std::to_string(KRResIdOf(ref)) + "/" +
                          (name ? std::string((const char*)name + 1, name[0]) : "-") + "/" +
                          std::to_string(KRResGet32(ref, KRResRefAttributesAndOffset)) + "/" +
                          std::to_string(KRResGet32(ref, KRResRefHandle)));
        }
    }
    return out;
}

TEST(KRResourceMapEdit, AddKeepsAMapFromAnyLayoutConsistent)
{
    struct Case {
        const char* what;
        void (*knob)(ResourceFileBuilder&);
    } cases[] = {
        {"reference lists reversed", [](ResourceFileBuilder& b) { b.refListsReversed = true; }},
        {"names reversed", [](ResourceFileBuilder& b) { b.namesReversed = true; }},
        {"type list not at 28", [](ResourceFileBuilder& b) { b.typeListOffset = 40; }},
    };
    for (const Case& c : cases) {
        ResourceFileBuilder plain = GoldenSeveralTypes();
        ResourceFileBuilder other = GoldenSeveralTypes();
        c.knob(other);
        Map a(plain.Build()), b(other.Build());
        // The data offsets differ with the layout; give both the same to compare.
        for (Map* m : {&a, &b})
            for (uint32_t t = 0; t < KRResTypeCount(m->p); ++t)
                for (uint32_t r = 0; r < KRResReferenceCount(KRResTypeEntry(m->p, t)); ++r)
                    KRResSetDataOffset(KRResReference(m->p, KRResTypeEntry(m->p, t), r), 0);
        for (Map* m : {&a, &b}) {
            ASSERT_EQ(KRNoErr, KRResMapAdd(m->p, FourCC("STR#"), 500, "n", 1, 0x10));
            ASSERT_EQ(KRNoErr, KRResMapAdd(m->p, FourCC("TEXT"), 501, nullptr, 0, 0x20));
            ASSERT_EQ(KRNoErr, KRResMapAdd(m->p, FourCC("snd "), 502, "s", 1, 0x30));
            EXPECT_TRUE(KRResMapInTypeOrder(m->p)) << c.what;
        }
        EXPECT_EQ(Listing(a.p), Listing(b.p)) << c.what;
        EXPECT_EQ(9u, Listing(b.p).size());
    }
}

TEST(KRResourceMapEdit, NormalizeGivesTheWrittenLayout)
{
    ResourceFileBuilder other = GoldenSeveralTypes();
    other.refListsReversed = true;
    other.namesReversed = true;
    other.typeListOffset = 36;
    Map m(other.Build());
    const std::vector<std::string> before = Listing(m.p);
    EXPECT_FALSE(KRResMapInTypeOrder(m.p));
    KRResNormalizeMap(m.p);
    EXPECT_EQ(before, Listing(m.p));
    // 3 types, 6 references, names "Messages", "" and "Read Me": 30+24+72+9+1+8.
    EXPECT_EQ(144u, KRResMapLength(m.p));
    EXPECT_EQ(28u, KRResGet16(m.p, KRResMapTypeListOffset));
    EXPECT_EQ(126u, KRResGet16(m.p, KRResMapNameListOffset));
    EXPECT_EQ(26u, KRResGet16(KRResTypeEntry(m.p, 0), KRResTypeRefListOffset));
    EXPECT_TRUE(KRResMapInTypeOrder(m.p));
}

// Two type entries of one type, as another writer may leave them: 'AAAA' 1 named
// "one", 'BBBB' 5, then 'AAAA' 2 named "two".
std::vector<uint8_t> DuplicateTypeImage()
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("AAAA"), 1, "one", {1});
    b.Add(FourCC("BBBB"), 5, {5});
    b.AddNamed(FourCC("CCCC"), 2, "two", {2, 2});
    std::vector<uint8_t> image = b.Build();
    const ResourceFileBuilder::Layout& layout = b.GetLayout();
    PutBE32(image, layout.mapOffset + layout.typeEntry[2], FourCC("AAAA"));
    return image;
}

TEST(KRResourceMapEdit, NormalizeMergesTheEntriesOfOneType)
{
    Map m(DuplicateTypeImage());
    EXPECT_TRUE(KRResHasDuplicateTypes(m.p));
    ASSERT_EQ(KRNoErr, KRResNormalizeMap(m.p));
    EXPECT_FALSE(KRResHasDuplicateTypes(m.p));
    std::vector<std::string> got;
    for (uint32_t t = 0; t < KRResTypeCount(m.p); ++t) {
        uint8_t* entry = KRResTypeEntry(m.p, t);
        const uint32_t type = KRResTypeOf(entry);
        for (uint32_t r = 0; r < KRResReferenceCount(entry); ++r) {
            uint8_t* ref = KRResReference(m.p, entry, r);
            const uint8_t* name = KRResNameOf(m.p, ref);
            got.push_back(
                std::string{char(type >> 24), char(type >> 16), char(type >> 8), char(type)} + " " +
                std::to_string(KRResIdOf(ref)) + " " +
                (name ? std::string((const char*)name + 1, name[0]) : "-"));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"AAAA 1 one", "AAAA 2 two", "BBBB 5 -"}), got);
    // 2 types, 3 references, names "one" and "two": 30 + 16 + 36 + 4 + 4.
    EXPECT_EQ(90u, KRResMapLength(m.p));
    EXPECT_EQ(82u, KRResGet16(m.p, KRResMapNameListOffset));
    EXPECT_EQ(1u, KRResGet16(KRResTypeEntry(m.p, 0), KRResTypeCountMinusOne));
    EXPECT_TRUE(KRResMapInTypeOrder(m.p));

    Map plain(GoldenSeveralTypes().Build());
    EXPECT_FALSE(KRResHasDuplicateTypes(plain.p));
}

TEST(KRResourceMapEdit, FindHandle)
{
    Map m(GoldenSeveralTypes().Build());
    KRResSet32(KRResReference(m.p, KRResTypeEntry(m.p, 1), 1), KRResRefHandle, 0xABC);
    uint32_t t = 9, r = 9;
    ASSERT_TRUE(KRResFindHandle(m.p, 0xABC, t, r));
    EXPECT_EQ(1u, t);
    EXPECT_EQ(1u, r);
    EXPECT_FALSE(KRResFindHandle(m.p, 0xABD, t, r));
    EXPECT_FALSE(KRResFindHandle(m.p, 0, t, r)); // unloaded references hold 0
}

TEST(KRResourceMapEdit, AddRefusesWhatTheSixteenBitOffsetsCannotHold)
{
    // 2727 references of one type put the name list at 30 + 8 + 12 * 2727 = 32762;
    // one more would need 32774.
    ResourceFileBuilder b;
    for (int i = 0; i < 2727; ++i)
        b.AddWithoutData(FourCC("DATA"), int16_t(i));
    Map m(b.Build());
    ASSERT_EQ(32762u, KRResGet16(m.p, KRResMapNameListOffset));
    const std::vector<uint8_t> before = m.Bytes();
    // A limit of the layout, not a handle already there.
    EXPECT_EQ(KRErrResourceLayoutLimit, KRResMapAdd(m.p, FourCC("DATA"), -1, nullptr, 0, 1));
    EXPECT_EQ(KRErrResourceLayoutLimit, KRResMapAdd(m.p, FourCC("NEWT"), -1, nullptr, 0, 1));
    EXPECT_EQ(before, m.Bytes());

    // A name is refused when its offset from the name list would pass 32767.
    ResourceFileBuilder n;
    for (int i = 0; i < 128; ++i)
        n.AddNamed(FourCC("NAME"), int16_t(i), std::string(255, char('a' + i % 26)), {});
    Map names(n.Build());
    // 128 names of 256 bytes: the next one would start at offset 32768.
    const std::vector<uint8_t> kept = names.Bytes();
    EXPECT_EQ(KRErrResourceLayoutLimit, KRResMapAdd(names.p, FourCC("NAME"), 999, "z", 1, 1));
    EXPECT_EQ(kept, names.Bytes());
    EXPECT_EQ(KRNoErr, KRResMapAdd(names.p, FourCC("NAME"), 999, nullptr, 0, 1));
    EXPECT_EQ(KRErrResourceLayoutLimit, KRResMapRename(names.p, 0, 128, 999, "z", 1));
    EXPECT_EQ(KRErrBadParameter, KRResMapAdd(names.p, FourCC("NAME"), 1, "z", 256, 1));
}

} // namespace krresourcemaptest
