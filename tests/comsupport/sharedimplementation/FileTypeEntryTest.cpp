// The file-type entry record's byte form and the small core accessors the editor's
// records and parts use.
#include <gtest/gtest.h>

#include "KRArray.h"
#include "KRColorRGB16.h"
#include "KRCommandBinding.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRRect.h"
#include "KRSystemUtilities.h"
#include "KRValueCopies.h"
#include "parts/KFConstraints.h"
#include "sharedimplementation/FileTypeEntry.h"
#include "support/RecordTestSupport.h"

namespace filetypeentrytest {

using namespace records;

// Gives a record with a name, one extension and one type code, so that a round trip has something
// to lose in each of those fields.
TKRFileTypeRecord SampleType(uint32_t type, const char* name, const char* extension)
{
    TKRFileTypeRecord record(type, 0);
    record.name = TKRString31(name);
    record.AddExtension(TKRDynamicString(extension));
    record.AddFileTypeCode(0x54455854);
    return record;
}

// Builds a list as the entry record holds it: a 16-bit count, then the entries. It uses the same
// entry writer as the code under test, so the comparisons check the values, the count and the
// order, but not the layout inside one entry.
Bytes ListOf(std::initializer_list<TKRFileTypeRecord> records)
{
    ResourceWriting writing(false);
    (*writing).WriteShort(int16_t(records.size()));
    for (const TKRFileTypeRecord& r : records)
        KRWriteFileTypeEntry(*writing, r);
    return writing.Written();
}

TEST(FileTypeEntry, GoldenBytesAndRoundTrip)
{
    TFileTypeEntryRecord record;
    // -2 and the 0xFFFFFFFE further down have the same bits. Reading both back shows that the
    // first value is signed and the fourth is not.
    record.first = -2;
    record.second = 0x01020304;
    record.third = 7;
    record.fourth = 0xFFFFFFFE;
    record.fileType = SampleType(0x51464D4B, "Quill file", "qfm");
    ResourceWriting writing(false);
    KRWriteFileTypeEntryRecord(*writing, record);
    const Bytes written = writing.Written();
    // Four values of 4 bytes, highest byte first, make 16 bytes; a list with exactly one file type
    // follows.
    const Bytes expected = Cat({BE32(uint32_t(-2)), BE32(0x01020304), BE32(7), BE32(0xFFFFFFFE),
                                ListOf({record.fileType})});
    EXPECT_EQ(written, expected);
    // Stops the test here if the output is too short, so the two index reads below stay in range.
    ASSERT_GE(written.size(), 18u);
    EXPECT_EQ(written[16], 0);
    EXPECT_EQ(written[17], 1) << "the count 1 after the 16 bytes of values";

    TFileTypeEntryRecord back;
    ResourceReading reading(written);
    KRReadFileTypeEntryRecord(*reading, back);
    EXPECT_EQ(back.first, -2);
    EXPECT_EQ(back.second, 0x01020304);
    EXPECT_EQ(back.third, 7);
    EXPECT_EQ(back.fourth, 0xFFFFFFFEu);
    EXPECT_EQ(back.fileType.firstCode, 0x51464D4Bu);
    EXPECT_STREQ(back.fileType.name.GetCString(), "Quill file");
    EXPECT_TRUE(back.fileType.HasExtension(TKRDynamicString("qfm")));
    EXPECT_TRUE(back.fileType.HasFileTypeCode(0x54455854));
}

TEST(FileTypeEntry, NoneOrTwoDifferentRaiseMinusOneAndTwoEqualReadAsOne)
{
    // The two differ in type, name and extension, so they can't pass for equal.
    const TKRFileTypeRecord a = SampleType(0x41414141, "A", "aaa");
    const TKRFileTypeRecord b = SampleType(0x42424242, "B", "bbb");
    const Bytes values = Cat({BE32(1), BE32(2), BE32(3), BE32(4)});
    // The record has room for one file type. An empty list offers none and two different ones
    // leave no single answer, so both must raise.
    for (const Bytes& list : {ListOf({}), ListOf({a, b})}) {
        TFileTypeEntryRecord record;
        ResourceReading reading(Cat({values, list}));
        try {
            KRReadFileTypeEntryRecord(*reading, record);
            ADD_FAILURE() << "nothing raised";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), -1);
            EXPECT_EQ(e.GetLine(), 0);
        }
    }
    // The same entry twice is accepted as one, and the values before the list arrive intact.
    TFileTypeEntryRecord record;
    ResourceReading reading(Cat({values, ListOf({a, a})}));
    KRReadFileTypeEntryRecord(*reading, record);
    EXPECT_EQ(record.fileType.firstCode, 0x41414141u);
    EXPECT_EQ(record.fourth, 4u);
}

TEST(CoreAccessors, RectanglesColoursConstraintsCopiesAndBindings)
{
    EXPECT_EQ(KRGetPathSeparator(), '\\');
    struct RectCase {
        TKRRect r;
        bool valid;
    } rects[] = {
        {TKRRect(10, 10, 10, 10), true}, // empty, not inverted
        {TKRRect(10, 0, 9, 5), false},
        {TKRRect(0, 5, 4, 4), false},
        {TKRRect(-5, -5, 3, 2), true},
    };
    // The sides come as left, top, right, bottom. A side may equal its opposite, as in
    // 10,10,10,10, but right 9 with left 10 or bottom 4 with top 5 is inverted. The two questions
    // must give opposite answers for each case.
    for (const RectCase& c : rects) {
        EXPECT_EQ(c.r.IsValid(), c.valid) << c.r.left << "," << c.r.top;
        EXPECT_EQ(c.r.IsInverted(), !c.valid);
    }
    TKRPoint size;
    // Right minus left is 3 - (-5) = 8, bottom minus top is 2 - (-5) = 7.
    EXPECT_EQ(TKRRect(-5, -5, 3, 2).GetSize(size), TKRPoint(8, 7));

    TKRColorRGB16 zero;
    EXPECT_EQ(zero, TKRColorRGB16(0, 0, 0));
    EXPECT_EQ(zero.Set(1, 2, 3), TKRColorRGB16(1, 2, 3));

    TKRArray<TKRColorRGB16>& table = KRProcessColorTable();
    // The table belongs to the whole process and may already hold colours, so positions are
    // counted from its present size and not from 0.
    const uint32_t before = table.GetCount();
    TKRColorRef ref;
    ref.color = TKRColorRGB16(9, 8, 7);
    TKRColorRGB16 out;
    ref.index = before + 1;
    EXPECT_EQ(ref.GetRGB16(out), TKRColorRGB16(9, 8, 7)) << "past the end: the own channels";
    table.Append(TKRColorRGB16(100, 100, 100));
    // Two colours are added because index 0 never reaches the table: if it was empty, the first
    // one lands at position 0 and only the second can be looked up.
    table.Append(TKRColorRGB16(200, 201, 202));
    ref.index = 0;
    EXPECT_EQ(ref.GetRGB16(out), TKRColorRGB16(9, 8, 7)) << "index 0 with a filled table";
    ref.index = before + 1;
    // Positions count from 0, so before + 1 is the second colour added.
    EXPECT_EQ(ref.GetRGB16(out), TKRColorRGB16(200, 201, 202));
    // Equal to the number of entries and so one past the last position.
    ref.index = before + 2;
    EXPECT_EQ(ref.GetRGB16(out), TKRColorRGB16(9, 8, 7)) << "at the end: the own channels";
    // Cuts the table back to its old size so that other tests in the process don't find these
    // colours.
    table.SetCount(before);

    const TKFConstraints constraints(1, 0, 1, 0);
    EXPECT_EQ(constraints.stickLeft, 1);
    EXPECT_EQ(constraints.stickTop, 0);
    EXPECT_EQ(constraints.stickRight, 1);
    EXPECT_EQ(constraints.stickBottom, 0);

    const float five[5] = {1, 2, 3, 4, 5};
    // The -1 sits just past the five values and shows whether a copy writes too far.
    float copy[6] = {0, 0, 0, 0, 0, -1};
    KRCopyFloat3(five, copy);
    EXPECT_EQ(copy[2], 3.0f);
    // The fourth place is still 0, so the short copy stopped after three values.
    EXPECT_EQ(copy[3], 0.0f);
    KRCopyFloat5(five, copy);
    EXPECT_EQ(copy[4], 5.0f);
    EXPECT_EQ(copy[5], -1.0f);
    uint32_t pair[4] = {1, 2, 3, 4};
    // Four elements split into two halves of two, so the second half starts at element 2.
    EXPECT_EQ(KRGetSecondHalf(pair), static_cast<void*>(&pair[2]));

    TKRCommandBinding binding;
    // The first three flags come back through the three getters in the same order. The key is
    // given in lower case to show the conversion.
    binding.SetKey(1, 0, 1, 1, 'q', TKRDynamicString("Quit"));
    EXPECT_EQ(binding.GetModifier1(), 1);
    EXPECT_EQ(binding.GetModifier2(), 0);
    EXPECT_EQ(binding.GetModifier3(), 1);
    EXPECT_EQ(binding.GetKeyCode(), 'Q') << "letters stored upper-case";
}

} // namespace filetypeentrytest
