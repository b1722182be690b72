/*
 * Checks that a file type record can be handled as a plain value, although it holds a string and
 * two arrays of its own. The tests go from an empty record, through a filled one whose source is
 * changed after copying, to records stored in a class array that grows, is copied and loses
 * elements.
 */
#include <gtest/gtest.h>

#include "KRClassArray.h"
#include "KRFileTypeRecord.h"

namespace {

TEST(FileTypeRecord, DefaultAndCopyOfADefault)
{
    TKRFileTypeRecord record;
    EXPECT_EQ(record.firstCode, 0u);
    EXPECT_EQ(record.secondCode, 0u);
    EXPECT_TRUE(record.name.IsEmpty());
    EXPECT_EQ(record.name.GetCapacity(), 31u);
    EXPECT_EQ(record.strings.GetCount(), 0u);
    EXPECT_EQ(record.values.GetCount(), 0u);
    // Proportional growth, at most 6553 strings a step.
    EXPECT_EQ(record.strings.GetFlags() & (KRArrayProportional | KRArrayStepMask),
              KRArrayProportional | 6553u);

    TKRFileTypeRecord copy(record);
    EXPECT_EQ(copy.firstCode, 0u);
    EXPECT_EQ(copy.secondCode, 0u);
    EXPECT_TRUE(copy.name.IsEmpty());
    EXPECT_EQ(copy.strings.GetCount(), 0u);
    EXPECT_EQ(copy.values.GetCount(), 0u);
}

TEST(FileTypeRecord, CopiesOwnTheirStringsAndValues)
{
    TKRFileTypeRecord record;
    record.firstCode = 0x54455854;
    record.secondCode = 0x51554C4D;
    record.name = "Plain text";
    for (const char* s : {"txt", "text", "asc"})
        ASSERT_TRUE(record.strings.Append(TKRDynamicString(s)));
    for (uint32_t v : {7u, 8u})
        ASSERT_TRUE(record.values.Append(v));

    TKRFileTypeRecord copy(record);
    EXPECT_EQ(copy.firstCode, 0x54455854u);
    EXPECT_EQ(copy.secondCode, 0x51554C4Du);
    EXPECT_STREQ(copy.name.GetCString(), "Plain text");
    ASSERT_EQ(copy.strings.GetCount(), 3u);
    EXPECT_STREQ(copy.strings[1].GetCString(), "text");
    // Equal text at different addresses shows that the copy has its own characters; a shared
    // buffer would let the change to the source below show through.
    EXPECT_NE(copy.strings[1].GetCString(), record.strings[1].GetCString());
    EXPECT_TRUE(copy.strings.GetFlags() & KRArrayProportional);
    ASSERT_EQ(copy.values.GetCount(), 2u);
    EXPECT_EQ(copy.values[1], 8u);

    // The copy is independent of its source.
    record.strings[0] = "changed";
    record.values.SetElem(0, 99);
    EXPECT_STREQ(copy.strings[0].GetCString(), "txt");
    EXPECT_EQ(copy.values[0], 7u);
}

TEST(FileTypeRecord, AClassArrayOfRecordsGrowsCopiesAndRemoves)
{
    TKRClassArray<TKRFileTypeRecord> list;
    TKRFileTypeRecord r;
    r.name = "first";
    r.strings.Append(TKRDynamicString("a"));
    ASSERT_TRUE(list.Append(r));
    // Grows from one record to four: the first must keep its name and its nested strings, and the
    // three new ones must start out empty.
    ASSERT_TRUE(list.SetCount(4));
    EXPECT_STREQ(list[0].name.GetCString(), "first");
    EXPECT_EQ(list[0].strings.GetCount(), 1u);
    for (uint32_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(list[i].name.IsEmpty()) << i;
        EXPECT_EQ(list[i].strings.GetCount(), 0u) << i;
    }
    // Copied before the removal, so taking the first two records out of the source must leave the
    // copy's first name and string readable.
    TKRClassArray<TKRFileTypeRecord> other(list);
    list.RemoveElements(0, 2);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(other[0].name.GetCString(), "first");
    EXPECT_STREQ(other[0].strings[0].GetCString(), "a");
}

} // namespace
