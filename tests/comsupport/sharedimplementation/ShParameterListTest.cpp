// The parameter-list writer: entries in the 'PMap' layout, laid out here from the
// record's table, and read back by the class's list reader.
#include <gtest/gtest.h>

#include <cstring>

#include "componentserver/ComponentCompanions.h"
#include "sharedimplementation/ShParameterList.h"
#include "support/RecordTestSupport.h"

namespace shparameterlisttest {

using namespace records;

TParameterEntry Entry(uint32_t key, uint32_t type, uint32_t flags, const char* name,
                      const char* attributes)
{
    TParameterEntry entry;
    std::memset(&entry, 0x5A, sizeof entry);
    ShInitParameterEntry(entry);
    entry.key = key;
    entry.type = type;
    entry.flags = flags;
    std::strcpy(entry.name, name);
    std::strcpy(entry.attributes, attributes);
    return entry;
}

TEST(ShParameterList, AFreshEntryIsThreeHundredZeroBytes)
{
    TParameterEntry entry;
    std::memset(&entry, 0xFF, sizeof entry);
    ShInitParameterEntry(entry);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    EXPECT_EQ(Bytes(bytes, bytes + sizeof entry), Bytes(300, 0));
}

TEST(ShParameterList, TwoEntriesAreSixHundredBytesOfTheLayoutAndReadBack)
{
    TParameterList list;
    list.Append(Entry(Code("Size"), Code("in32"), 0x8, "Size", "min 1 max 9"));
    list.Append(Entry(Code("Tint"), Code("colo"), 0x6, "Colour", ""));
    ResourceWriting writing(false);
    EXPECT_EQ(&ShWriteParameterList(*writing, list), &*writing);
    // Per entry: key, type and flags big-endian, the name in a 32-byte counted field,
    // the attributes in a 256-byte one.
    const Bytes expected =
        Cat({BE32(Code("Size")), BE32(Code("in32")), BE32(0x8), Field(31, "Size"),
             Field(255, "min 1 max 9"), BE32(Code("Tint")), BE32(Code("colo")), BE32(0x6),
             Field(31, "Colour"), Field(255, "")});
    ASSERT_EQ(expected.size(), 600u);
    EXPECT_EQ(writing.Written(), expected);

    TParameterList back;
    ResourceReading reading(writing.Written());
    KRReadParameterList(*reading, back);
    ASSERT_EQ(back.GetCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].key, list[i].key) << i;
        EXPECT_EQ(back[i].type, list[i].type) << i;
        EXPECT_EQ(back[i].flags, list[i].flags) << i;
        EXPECT_STREQ(back[i].name, list[i].name) << i;
        EXPECT_STREQ(back[i].attributes, list[i].attributes) << i;
    }
}

TEST(ShParameterList, AnEmptyListWritesNothing)
{
    ResourceWriting writing(false);
    ShWriteParameterList(*writing, TParameterList());
    EXPECT_TRUE(writing.Written().empty());
}

TEST(ShParameterList, ANameThatFillsItsBufferEndsWithTheBuffer)
{
    // Thirty-two letters and no terminator: the field keeps the thirty-one it holds.
    TParameterEntry entry = Entry(1, 2, 3, "", "");
    std::memset(entry.name, 'n', sizeof entry.name);
    TParameterList list;
    list.Append(entry);
    ResourceWriting writing(false);
    ShWriteParameterList(*writing, list);
    const Bytes written = writing.Written();
    ASSERT_EQ(written.size(), 300u);
    EXPECT_EQ(Bytes(written.begin() + 12, written.begin() + 44), Field(31, std::string(31, 'n')));
}

} // namespace shparameterlisttest
