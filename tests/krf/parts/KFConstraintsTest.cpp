#include <gtest/gtest.h>

#include <string>

#include "parts/KFConstraints.h"
#include "support/StreamTestSupport.h"

namespace {

TKFConstraints Sides(bool left, bool top, bool right, bool bottom)
{
    TKFConstraints c;
    c.stickLeft = left;
    c.stickTop = top;
    c.stickRight = right;
    c.stickBottom = bottom;
    return c;
}

struct ResizeCase {
    const char* name;
    TKFConstraints constraints;
    TKRRect oldParent;
    TKRRect newParent;
    TKRRect expected;
    TKRPoint deficit; // starts at (0, 0)
};

TEST(Constraints, ResizeInParent)
{
    const TKRRect part(10, 20, 40, 60); // 30 x 40
    const ResizeCase cases[] = {
        {"no side: unchanged", Sides(false, false, false, false), TKRRect(0, 0, 100, 100),
         TKRRect(0, 0, 50, 170), part, TKRPoint(0, 0)},
        {"left and right, shrinking past the width", Sides(true, false, true, false),
         TKRRect(0, 0, 100, 100), TKRRect(0, 0, 50, 100), TKRRect(10, 20, 10, 60),
         TKRPoint(-20, 0)},
        {"left and right, growing", Sides(true, false, true, false), TKRRect(0, 0, 100, 100),
         TKRRect(0, 0, 125, 90), TKRRect(10, 20, 65, 60), TKRPoint(0, 0)},
        {"right only, growing by 30", Sides(false, false, true, false), TKRRect(0, 0, 100, 100),
         TKRRect(0, 0, 130, 100), TKRRect(40, 20, 70, 60), TKRPoint(0, 0)},
        {"left only: stays", Sides(true, true, false, false), TKRRect(0, 0, 100, 100),
         TKRRect(0, 0, 10, 10), part, TKRPoint(0, 0)},
        {"the parent only moves", Sides(true, true, true, true), TKRRect(0, 0, 100, 100),
         TKRRect(35, -5, 135, 95), part, TKRPoint(0, 0)},
        {"top and bottom, shrinking past the height", Sides(false, true, false, true),
         TKRRect(0, 0, 100, 100), TKRRect(0, 0, 100, 50), TKRRect(10, 20, 40, 20),
         TKRPoint(0, -10)},
        {"bottom only, shrinking", Sides(false, false, false, true), TKRRect(0, 0, 100, 100),
         TKRRect(0, 0, 100, 75), TKRRect(10, -5, 40, 35), TKRPoint(0, 0)},
    };
    for (const ResizeCase& c : cases) {
        TKFConstraints constraints = c.constraints;
        TKRRect rect = part;
        TKRPoint deficit(0, 0);
        constraints.ResizeInParent(rect, c.oldParent, c.newParent, &deficit);
        EXPECT_EQ(rect, c.expected) << c.name;
        EXPECT_EQ(deficit, c.deficit) << c.name;
        // Without a deficit to report into, the clamped rectangle is the same.
        TKRRect again = part;
        constraints.ResizeInParent(again, c.oldParent, c.newParent, nullptr);
        EXPECT_EQ(again, c.expected) << c.name;
    }
}

TEST(Constraints, HasConstraintsAndStretches)
{
    EXPECT_FALSE(Sides(false, false, false, false).HasConstraints());
    EXPECT_TRUE(Sides(false, false, false, true).HasConstraints());
    EXPECT_FALSE(Sides(true, true, false, false).Stretches());
    EXPECT_TRUE(Sides(true, false, true, false).Stretches());
    EXPECT_TRUE(Sides(false, true, false, true).Stretches());
}

TEST(Constraints, ApplyToRectCopiesTheEdgesThatDoNotStick)
{
    TKFConstraints c = Sides(true, false, false, true);
    TKRRect destination(1, 2, 3, 4);
    c.ApplyToRect(destination, TKRRect(10, 20, 30, 40));
    EXPECT_EQ(destination, TKRRect(1, 20, 30, 4));
}

TEST(Constraints, WrittenLeftRightTopBottomAlways)
{
    TKRstrstream out(KRTranscoderUTF8);
    TKFConstraints c = Sides(false, true, true, false);
    c.WriteTokens(out);
    EXPECT_EQ(WrittenText(out), "SLft 0\r\nSRig 1\r\nSTop 1\r\nSBot 0\r\n");
    TKRstrstream none(KRTranscoderUTF8);
    TKFConstraints empty;
    empty.WriteTokens(none);
    EXPECT_EQ(WrittenText(none), "SLft 0\r\nSRig 0\r\nSTop 0\r\nSBot 0\r\n");
}

TEST(Constraints, ReadingLeavesTheSidesItDoesNotName)
{
    TKFConstraints c = Sides(false, true, false, false);
    TextInput in("{\r\nSLft 1\r\nSBot 3\r\nOthr 1\r\n}\r\n");
    c.ReadBlock(*in);
    EXPECT_EQ(c.stickLeft, 1);
    EXPECT_EQ(c.stickTop, 1);
    EXPECT_EQ(c.stickRight, 0);
    EXPECT_EQ(c.stickBottom, 1);

    // Written and read back: the same four bytes.
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(c, out, 0x436E7374); // 'Cnst'
    TextInput back(WrittenText(out));
    char key[KRTokenBufferSize];
    ASSERT_EQ(KRReadRawToken(*back, key, false), KRNoErr);
    TKFConstraints copy = Sides(false, false, true, false);
    copy.ReadBlock(*back);
    EXPECT_EQ(copy.stickLeft, 1);
    EXPECT_EQ(copy.stickTop, 1);
    EXPECT_EQ(copy.stickRight, 0);
    EXPECT_EQ(copy.stickBottom, 1);
}

} // namespace
