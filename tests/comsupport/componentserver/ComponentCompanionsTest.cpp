/*
 * Checks the loaders that read a component's companion resources by id: identifiers, user
 * interface values, information, family data and the parameter map. Each test builds a resource
 * image from bytes, opens it through the fixture and compares what the loader gives with the
 * values put in. Three outcomes are kept apart throughout: a whole resource is read, an absent one
 * is reported by false or null without an error, and a malformed one throws. Structures are filled
 * only on success, so their defaults remain visible in the other two cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "componentserver/ComponentCompanions.h"
#include "comsupport/ComponentTestSupport.h"
#include "support/KRTempFolder.h"

namespace componentcompanionstest {

// Nearly all fields and bytes of the two differ, so halves read in the wrong order, or bytes
// swapped within a field, give a different result.
constexpr KRTestGuid kInterface = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr KRTestGuid kClass = {
    0xFEDCBA98, 0x7654, 0x3210, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};

class Companions : public testing::Test {
protected:
    void SetUp() override { KRStartResourceFiles(); }
    // A file of the resources, current until the test ends.
    void Open(ResourceFileBuilder& builder)
    {
        // The new image is made before an old one is destroyed, and both have the same path, so a
        // loop has to reset fFile after each round.
        fFile = std::make_unique<KRScopedResourceImage>(fTmp / "companions.rsrc", builder.Build());
    }
    KRTempFolder fTmp;
    // Declared after the folder and therefore destroyed before it, so the image is closed while
    // its folder still exists.
    std::unique_ptr<KRScopedResourceImage> fFile;
};

TEST_F(Companions, IdentifiersAreTheInterfaceThenTheClassInTheCoresLayout)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("GUID"), 130, KRGuidResourceBytes(kInterface, kClass));
    Open(builder);
    TComponentIdentifiers ids;
    ASSERT_TRUE(KRLoadComponentIdentifiers(130, ids));
    // The same layout is checked in three ways: built from separate numbers, converted from the
    // structure, and word by word.
    EXPECT_EQ(ids.interfaceId,
              KRMakeInterfaceId(0x12345678, 0x9ABC, 0xDEF0, 1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(ids.classId, KRInterfaceIdOf(kClass));
    // The first word is Data1, the second Data2 and Data3 with Data3 high.
    EXPECT_EQ(ids.classId.words[0], 0xFEDCBA98u);
    EXPECT_EQ(ids.classId.words[1], 0x32107654u);
    // The first four bytes of the last field, A0 B1 C2 D3, read as a little-endian word, so the
    // first byte is lowest.
    EXPECT_EQ(ids.classId.words[2], 0xD3C2B1A0u);

    // An absent resource is no error: the call returns false and the ids stay zero.
    TComponentIdentifiers none;
    EXPECT_FALSE(KRLoadComponentIdentifiers(131, none));
    EXPECT_EQ(none.classId, (KRInterfaceId{{0, 0, 0, 0}}));
}

TEST_F(Companions, UserInterfaceValuesTakeTheIdForAFirstValueOfZero)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("CPUI"), 140, KRCPUIBytes(9000, 2, 3, 0x10000004, 0));
    // The first value is 0, so the resource id takes its place. The id is negative to show that it
    // is sign-extended to 32 bits: -141 becomes 0xFFFFFF73.
    builder.Add(FourCC("CPUI"), -141, KRCPUIBytes(0, 5, 6, 7, 1));
    Open(builder);
    TComponentUIInfo info;
    ASSERT_TRUE(KRLoadComponentUIInfo(140, info));
    EXPECT_EQ(std::vector<uint32_t>(info.values, info.values + 4),
              (std::vector<uint32_t>{9000, 2, 3, 0x10000004}));
    EXPECT_EQ(info.flag, 0);
    // Reuses the filled structure, so values and flag left over from 140 have to be replaced.
    ASSERT_TRUE(KRLoadComponentUIInfo(-141, info));
    EXPECT_EQ(info.values[0], static_cast<uint32_t>(-141));
    EXPECT_EQ(info.values[1], 5u);
    EXPECT_EQ(info.flag, 1);

    // The id stands in only for a zero that was read. With no resource the first value stays 0,
    // and the flag keeps its default of 1.
    TComponentUIInfo absent;
    EXPECT_FALSE(KRLoadComponentUIInfo(142, absent));
    EXPECT_EQ(std::vector<uint32_t>(absent.values, absent.values + 4),
              (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(absent.flag, 1);
}

TEST_F(Companions, InformationIsThePreferencesIdAndThreeFlagWords)
{
    ResourceFileBuilder builder;
    // The second and third words have their top bit set, which a signed reading would turn into
    // negative numbers.
    builder.Add(FourCC("CINF"), 150, KRCINFBytes(FourCC("Pref"), 0x0001, 0x8002, 0xFFFE));
    Open(builder);
    TComponentInfo info;
    ASSERT_TRUE(KRLoadComponentInfo(150, info));
    EXPECT_EQ(info.preferencesId, FourCC("Pref"));
    EXPECT_EQ(std::vector<uint16_t>(info.flags, info.flags + 3),
              (std::vector<uint16_t>{0x0001, 0x8002, 0xFFFE}));

    // Without the resource all bits of the flag words are set, so an absent companion is not the
    // same as one full of zeros.
    TComponentInfo absent;
    EXPECT_FALSE(KRLoadComponentInfo(151, absent));
    EXPECT_EQ(absent.preferencesId, 0u);
    EXPECT_EQ(std::vector<uint16_t>(absent.flags, absent.flags + 3),
              (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF}));
}

// A short resource has to fail as a whole. The bytes that are there must not reach the caller's
// structure, even where they would fill its first fields.
TEST_F(Companions, ACompanionShorterThanItsLayoutIsRefusedAndChangesNothing)
{
    const std::vector<uint8_t> guid = KRGuidResourceBytes(kInterface, kClass);
    const std::vector<uint8_t> cpui = KRCPUIBytes(1, 2, 3, 4, 5);
    const std::vector<uint8_t> cinf = KRCINFBytes(6, 7, 8, 9);
    // Keeps the first n bytes; n must not be greater than the size.
    auto cut = [](const std::vector<uint8_t>& bytes, size_t n) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + n);
    };
    struct Case {
        uint32_t type;
        // The lengths stop at telling places. 31 is one byte short of two 16-byte identifiers, and
        // 16 is exactly one of them. For 'CPUI', 16 holds four 32-bit values but no flag. For
        // 'CINF', 9 is one short of a 4-byte id and three 2-byte words.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {FourCC("GUID"), cut(guid, 31)},
        {FourCC("GUID"), cut(guid, 16)},
        {FourCC("GUID"), {}},
        {FourCC("CPUI"), cut(cpui, 16)},
        {FourCC("CPUI"), cut(cpui, 3)},
        {FourCC("CINF"), cut(cinf, 9)},
        {FourCC("CINF"), cut(cinf, 4)},
    };
    for (const Case& k : cases) {
        ResourceFileBuilder builder;
        // The damaged one under id 2, whole ones of every kind beside it.
        builder.Add(FourCC("GUID"), 1, guid).Add(FourCC("CPUI"), 1, cpui);
        builder.Add(FourCC("CINF"), 1, cinf).Add(k.type, 2, k.bytes);
        Open(builder);
        // New in every round, so they hold their defaults and any partial write shows.
        TComponentIdentifiers ids;
        TComponentUIInfo ui;
        TComponentInfo info;
        try {
            if (k.type == FourCC("GUID"))
                KRLoadComponentIdentifiers(2, ids);
            else if (k.type == FourCC("CPUI"))
                KRLoadComponentUIInfo(2, ui);
            else
                KRLoadComponentInfo(2, info);
            ADD_FAILURE() << k.bytes.size() << " bytes were read";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadFormat) << k.bytes.size();
        }
        // Matters most for the 16-byte 'GUID': the interface half is complete there, and still
        // must not be stored.
        EXPECT_EQ(ids.interfaceId, (KRInterfaceId{{0, 0, 0, 0}}));
        EXPECT_EQ(ui.values[0], 0u);
        EXPECT_EQ(ui.flag, 1);
        EXPECT_EQ(info.preferencesId, 0u);
        EXPECT_EQ(info.flags[2], 0xFFFF);
        // The whole ones still read.
        EXPECT_TRUE(KRLoadComponentIdentifiers(1, ids));
        EXPECT_TRUE(KRLoadComponentUIInfo(1, ui));
        EXPECT_TRUE(KRLoadComponentInfo(1, info));
        // The next round writes its image to the same path.
        fFile.reset();
    }
}

// The caller gets a handle of its own, tied to no resource file, and has to give it back with
// Release.
TEST_F(Companions, TheFamilyDataIsADetachedCopy)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("part"), 160, {1, 2, 3, 4, 5});
    builder.Add(FourCC("part"), 161, {});
    Open(builder);
    TKRResourceHandle* data = KRLoadComponentData(FourCC("part"), 160);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsDetached());
    EXPECT_EQ(data->GetOwner(), nullptr);
    ASSERT_EQ(data->GetSize(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(data->GetData(), data->GetData() + 5),
              (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // It outlives the file it came from.
    fFile.reset();
    EXPECT_EQ(data->GetData()[4], 5);
    data->Release();
    // The same request now finds nothing, which shows that the bytes read above came from the copy
    // and not from the file.
    EXPECT_EQ(KRLoadComponentData(FourCC("part"), 160), nullptr);
}

// The number of entries is the resource's size divided by the record size, rounded down. With
// records of r bytes, 2r and 2r + 1 give two entries and 2r - 1 gives one, and the leftover bytes
// are ignored without an error.
TEST_F(Companions, AParameterListHoldsOneEntryPerWholeRecord)
{
    std::vector<uint8_t> two =
        KRPMapItemBytes(FourCC("Size"), FourCC("in32"), 0x6, "Size", "'fmly' 'part'");
    // The longest texts the fields can hold, 31 and 255 characters. They leave just the last byte
    // of each buffer for the terminator.
    const std::string longName(31, 'n');
    const std::string longInfo(255, 'i');
    const std::vector<uint8_t> second =
        KRPMapItemBytes(FourCC("Text"), FourCC("s255"), 0x8, longName, longInfo);
    two.insert(two.end(), second.begin(), second.end());
    std::vector<uint8_t> withTail = two;
    withTail.push_back(0x7F);
    std::vector<uint8_t> oneShort(two.begin(), two.end() - 1);

    ResourceFileBuilder builder;
    builder.Add(FourCC("PMap"), 200, two);
    builder.Add(FourCC("PMap"), 201, withTail);
    builder.Add(FourCC("PMap"), 202, oneShort);
    builder.Add(FourCC("PMap"), 203, {});
    Open(builder);
    for (int16_t id : {200, 201}) {
        // The loader hands the list over to the caller, who has to delete it.
        std::unique_ptr<TParameterList> list(KRLoadParameterMap(id));
        ASSERT_NE(list, nullptr) << id;
        ASSERT_EQ(list->GetCount(), 2u) << id;
        const TParameterEntry& a = (*list)[0];
        EXPECT_EQ(a.key, FourCC("Size"));
        EXPECT_EQ(a.type, FourCC("in32"));
        EXPECT_EQ(a.flags, 6u);
        EXPECT_STREQ(a.name, "Size");
        EXPECT_STREQ(a.attributes, "'fmly' 'part'");
        // Zero from the end of each text to the end of its buffer.
        EXPECT_EQ(std::string(a.name + 4, a.name + 32), std::string(28, '\0'));
        const TParameterEntry& b = (*list)[1];
        EXPECT_EQ(b.key, FourCC("Text"));
        EXPECT_EQ(std::string(b.name), longName);
        EXPECT_EQ(std::string(b.attributes), longInfo);
        EXPECT_EQ(b.attributes[255], '\0');
    }
    std::unique_ptr<TParameterList> single(KRLoadParameterMap(202));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetCount(), 1u);
    // An empty resource gives a list without entries, while an absent one gives null.
    std::unique_ptr<TParameterList> empty(KRLoadParameterMap(203));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0u);
    EXPECT_EQ(KRLoadParameterMap(204), nullptr);
}

TEST_F(Companions, AParameterEntryWhoseTextLengthOverrunsItsFieldIsRefused)
{
    std::vector<uint8_t> entry = KRPMapItemBytes(FourCC("Size"), FourCC("in32"), 0, "Size", "");
    // Byte 12 is the length in front of the name text. At 32 the text would fill the whole 32-byte
    // buffer and leave no room for the terminator. Unlike a short tail, which is dropped, this
    // makes the load throw.
    entry[12] = 32; // a name field holds 31 bytes
    ResourceFileBuilder builder;
    builder.Add(FourCC("PMap"), 210, entry);
    Open(builder);
    try {
        delete KRLoadParameterMap(210);
        ADD_FAILURE() << "the entry was read";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }
}

} // namespace componentcompanionstest
