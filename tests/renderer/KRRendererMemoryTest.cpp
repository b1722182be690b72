/*
 * Checks an allocator whose blocks report their own size, together with copy and fill routines for
 * 32-bit words and bytes. One block is taken through zeroed allocation, growth, shrinking and a
 * refused resize, with its size and contents read after the steps. The copy and fill tests leave
 * known values around their targets, so a write past the count shows up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KRRendererMemory.h"

namespace {

TEST(KRRendererMemory, BlocksKeepTheirSize)
{
    EXPECT_EQ(KRRendererAlloc(-1), nullptr);
    EXPECT_EQ(KRRendererAllocZeroed(-5), nullptr);
    // Unlike a negative size, 0 gives a real block that has to be freed.
    void* empty = KRRendererAlloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(KRRendererBlockSize(empty), 0);
    KRRendererFree(empty);

    uint8_t* block = static_cast<uint8_t*>(KRRendererAllocZeroed(37));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(KRRendererBlockSize(block), 37);
    for (int i = 0; i < 37; ++i)
        ASSERT_EQ(block[i], 0) << i;
    // Nonzero values let the checks after each resize tell kept contents from freshly cleared
    // memory.
    for (int i = 0; i < 37; ++i)
        block[i] = static_cast<uint8_t>(i + 1);

    uint8_t* grown = static_cast<uint8_t*>(KRRendererRealloc(block, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(KRRendererBlockSize(grown), 5000);
    for (int i = 0; i < 37; ++i)
        ASSERT_EQ(grown[i], i + 1) << i;
    uint8_t* shrunk = static_cast<uint8_t*>(KRRendererRealloc(grown, 10));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(KRRendererBlockSize(shrunk), 10);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(shrunk[i], i + 1) << i;
    // A refused resize returns null but leaves the old block with the caller, which is why it is
    // still measured and freed below.
    EXPECT_EQ(KRRendererRealloc(shrunk, -1), nullptr);
    EXPECT_EQ(KRRendererBlockSize(shrunk), 10); // kept
    KRRendererFree(shrunk);

    // Resizing null acts as a plain allocation.
    void* fresh = KRRendererRealloc(nullptr, 8);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(KRRendererBlockSize(fresh), 8);
    KRRendererFree(fresh);
    KRRendererFree(nullptr);
    EXPECT_EQ(KRRendererBlockSize(nullptr), 0);
}

TEST(KRRendererMemory, CopiesAndFillsTouchExactlyTheirCount)
{
    std::vector<uint32_t> words(8, 0xEEEEEEEEu);
    // Counts are in words: elements 1 to 3 and 5 to 6 are written, and 0, 4 and 7 stay as guards.
    KRFillLongs(words.data() + 1, 3, 0x01020304u);
    KRFillLongs16(words.data() + 5, 2, 0xA0B0C0D0u);
    const std::vector<uint32_t> filled = {0xEEEEEEEEu, 0x01020304u, 0x01020304u, 0x01020304u,
                                          0xEEEEEEEEu, 0xA0B0C0D0u, 0xA0B0C0D0u, 0xEEEEEEEEu};
    EXPECT_EQ(words, filled);

    std::vector<uint32_t> copy(8, 0);
    KRCopyLongs(copy.data(), words.data(), 4);
    KRCopyLongs16(copy.data() + 4, words.data() + 4, 3);
    EXPECT_EQ(std::vector<uint32_t>(copy.begin(), copy.begin() + 7),
              std::vector<uint32_t>(filled.begin(), filled.begin() + 7));
    // 4 + 3 words were copied, so the eighth keeps its 0.
    EXPECT_EQ(copy[7], 0u);

    uint8_t bytes[12];
    std::memset(bytes, 0x55, sizeof bytes);
    KRFillBytes16(bytes + 2, 5, 0x9C);
    KRCopyBytes(bytes + 8, "ab", 2);
    KRCopyBytes16(bytes + 10, "c", 1);
    // Offsets 0, 1, 7 and 11 were not targets and keep 0x55.
    const uint8_t want[12] = {0x55, 0x55, 0x9C, 0x9C, 0x9C, 0x9C, 0x9C, 0x55, 'a', 'b', 'c', 0x55};
    EXPECT_EQ(std::memcmp(bytes, want, sizeof want), 0);
}

TEST(KRRendererMemory, SixteenBitCountsKeepTheirLowBits)
{
    std::vector<uint8_t> bytes(16, 0);
    const uint32_t count = 0x10003; // reaches the routine as 3
    KRFillBytes16(bytes.data(), static_cast<uint16_t>(count), 7);
    EXPECT_EQ(bytes[2], 7);
    EXPECT_EQ(bytes[3], 0);
}

} // namespace
