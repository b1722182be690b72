// The interface images' table of replaceable colours.
#include <gtest/gtest.h>

#include "KRGlobals.h"
#include "KRUIImage.h"

namespace {

// Entries this test adds go again, vacated slots reading as unset.
class ImageColors : public ::testing::Test {
protected:
    void SetUp() override { fBefore = g_KRUIImageColors.GetCount(); }
    void TearDown() override
    {
        g_KRUIImageColors.RemoveElements(fBefore, g_KRUIImageColors.GetCount() - fBefore);
    }
    uint32_t fBefore = 0;
};

TEST_F(ImageColors, SettingAnEntryPastTheEndAddsUnsetEntriesBeforeIt)
{
    const TKRColorRGB16 first(0x1000, 0x2000, 0x3000);
    const TKRColorRGB16 second(0xFFFF, 0, 0x8000);
    const uint32_t index = fBefore + 5;
    EXPECT_EQ(KRGetUIImageColor(index), nullptr);
    KRSetUIImageColor(index, &first);
    ASSERT_EQ(g_KRUIImageColors.GetCount(), index + 1);
    for (uint32_t i = fBefore; i < index; ++i)
        EXPECT_EQ(KRGetUIImageColor(i), nullptr) << i;
    ASSERT_NE(KRGetUIImageColor(index), nullptr);
    EXPECT_EQ(*KRGetUIImageColor(index), first);

    KRSetUIImageColor(index - 2, &second);
    KRSetUIImageColor(index, &second);
    EXPECT_EQ(g_KRUIImageColors.GetCount(), index + 1) << "no growth for an entry it holds";
    ASSERT_NE(KRGetUIImageColor(index - 2), nullptr);
    EXPECT_EQ(*KRGetUIImageColor(index - 2), second);
    EXPECT_EQ(*KRGetUIImageColor(index), second);
    EXPECT_EQ(KRGetUIImageColor(index - 1), nullptr);
    EXPECT_EQ(KRGetUIImageColor(index + 1), nullptr);
}

TEST_F(ImageColors, NoColourOrAnIndexTheTableCannotHoldChangesNothing)
{
    const TKRColorRGB16 colour(1, 2, 3);
    KRSetUIImageColor(fBefore + 3, nullptr);
    KRSetUIImageColor(0xFFFFFFFFu, &colour);
    KRSetUIImageColor(0x7FFFFFFFu, &colour);
    EXPECT_EQ(g_KRUIImageColors.GetCount(), fBefore);
    EXPECT_EQ(KRGetUIImageColor(0xFFFFFFFFu), nullptr);
}

} // namespace
