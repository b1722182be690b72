/*
 * Exercises an in-place sort that takes a base pointer, a 16-bit count, an element size and a
 * callback answering whether one element is greater than another. Results are compared with
 * std::sort or with an order known beforehand, and the stack depth reported after a run is held to
 * 15. The depth and the element size outlast the call, so a check on either has to follow the sort
 * it is about.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "KRQuickSort.h"

namespace {

int g_comparisons;

// A strict comparison: equal elements answer false in both directions. The bytes are copied out
// because an element pointer may be unaligned, as with the 2-byte elements further down.
bool IntGreater(const void* a, const void* b)
{
    ++g_comparisons;
    int32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x > y;
}

uint32_t IntGreaterWord(const void* a, const void* b)
{
    // Only the low byte may count: the upper bits are set either way.
    return IntGreater(a, b) ? 0xFFFFFF01u : 0xFFFFFF00u;
}

// Takes its argument by value, so the caller's unsorted data is still there to build the reference
// from. The count is cast to int16_t, which limits callers to 32767 elements.
std::vector<int32_t> QuickSortSorted(std::vector<int32_t> v)
{
    KRQuickSort(v.data(), static_cast<int16_t>(v.size()), 4, IntGreater);
    return v;
}

std::vector<int32_t> StdSorted(std::vector<int32_t> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(KRQuickSort, SmallArraysAreSortedByTheInsertionPassAlone)
{
    EXPECT_TRUE(QuickSortSorted({}).empty());
    EXPECT_EQ(QuickSortSorted({5}), std::vector<int32_t>({5}));
    const std::vector<int32_t> ten = {9, -3, 7, 7, 0, 12, -8, 3, 1, 2};
    EXPECT_EQ(QuickSortSorted(ten), StdSorted(ten));
    // A depth of 0 shows that no part was set aside for ten elements.
    EXPECT_EQ(KRQuickSortDeepestStack(), 0);
    const std::vector<int32_t> eleven(11, 4);
    EXPECT_EQ(QuickSortSorted(eleven), eleven);
}

TEST(KRQuickSort, ReversedThousandComesOutAscending)
{
    std::vector<int32_t> v(1000);
    for (int32_t i = 0; i < 1000; ++i)
        v[i] = 1000 - i;
    const std::vector<int32_t> s = QuickSortSorted(v);
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(s[i], i + 1);
}

TEST(KRQuickSort, SeededArraysWithDuplicatesMatchTheStandardSort)
{
    std::mt19937 random(0x5027);
    // 32767 is the largest count an int16_t can carry.
    const int32_t sizes[] = {11, 12, 13, 21, 22, 50, 333, 1000, 4096, 32767};
    for (int32_t n : sizes) {
        // Few distinct values in one run, many in the other.
        for (int32_t range : {5, 1000000}) {
            // A range of 5 allows eleven distinct values, so the longer arrays are full of
            // duplicates.
            std::uniform_int_distribution<int32_t> value(-range, range);
            std::vector<int32_t> v(static_cast<size_t>(n));
            for (int32_t& x : v)
                x = value(random);
            ASSERT_EQ(QuickSortSorted(v), StdSorted(v)) << n << " " << range;
            // 32767 lies just under 2^15, which gives 15 levels; the shorter arrays are held to
            // the same limit.
            ASSERT_LE(KRQuickSortDeepestStack(), 15) << n;
        }
    }
}

TEST(KRQuickSort, ShapedInputsStayWithinTheStack)
{
    const int32_t n = 32767;
    // The shapes are an ascending run, a climb to 16383 and back to 0, one repeated value, and 0
    // to 99 over and over.
    std::vector<int32_t> sorted(n), organ(n), equal(n, 42), sawtooth(n);
    for (int32_t i = 0; i < n; ++i) {
        sorted[i] = i;
        organ[i] = std::min(i, n - 1 - i);
        sawtooth[i] = i % 100;
    }
    for (const std::vector<int32_t>* v : {&sorted, &organ, &equal, &sawtooth}) {
        ASSERT_EQ(QuickSortSorted(*v), StdSorted(*v));
        // The larger part is always the one kept: a stack of log2 (n) pairs at most.
        EXPECT_LE(KRQuickSortDeepestStack(), 15);
    }
}

TEST(KRQuickSort, OddSizedElementsMoveWhole)
{
    struct Three {
        uint8_t key;
        uint8_t a;
        uint8_t b;
    };
    std::mt19937 random(3);
    std::vector<Three> v(300);
    // The payload bytes add up to 255, for example 1 and 254 at i = 257, so a move that missed a
    // byte would break a pair.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = Three{static_cast<uint8_t>(random() % 50), static_cast<uint8_t>(i & 0xFF),
                     static_cast<uint8_t>(0xFF - (i & 0xFF))};
    KRQuickSort(v.data(), static_cast<int16_t>(v.size()), 3, [](const void* a, const void* b) {
        return static_cast<const uint8_t*>(a)[0] > static_cast<const uint8_t*>(b)[0];
    });
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) {
            ASSERT_LE(v[i - 1].key, v[i].key) << i;
        }
        // Each element's two payload bytes still belong together.
        ASSERT_EQ(v[i].a, 0xFF - v[i].b) << i;
    }
}

TEST(KRQuickSort, RecordsOfTheLargestSizeAndSizesRefused)
{
    // A 4-byte key and 252 bytes of fill make 256 bytes.
    struct Big {
        int32_t key;
        uint8_t fill[252];
    };
    std::vector<Big> v(40);
    for (size_t i = 0; i < v.size(); ++i) {
        // 17 and 40 share no factor, so the keys are 0 to 39 once each and the sorted key equals
        // its index.
        v[i].key = static_cast<int32_t>((i * 17) % 40);
        std::memset(v[i].fill, v[i].key, sizeof v[i].fill);
    }
    KRQuickSort(v.data(), static_cast<int16_t>(v.size()), sizeof(Big), IntGreater);
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_EQ(v[i].key, static_cast<int32_t>(i));
        ASSERT_EQ(v[i].fill[251], static_cast<uint8_t>(i));
    }

    // Descending data, so a sort that went ahead in spite of the size 0 would show.
    std::vector<int32_t> reversed = {5, 4, 3, 2, 1};
    KRQuickSort(reversed.data(), 5, 0, IntGreater);
    EXPECT_EQ(reversed, std::vector<int32_t>({5, 4, 3, 2, 1}));
    std::vector<uint8_t> bytes(2 * 257);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(bytes.size() - i);
    const std::vector<uint8_t> before = bytes;
    // On a little-endian machine the first element starts 2, 1, 0, 255 and the second 1, 0, 255,
    // 254. The first compares greater, so a sort at this size would swap them.
    KRQuickSort(bytes.data(), 2, 257, IntGreater);
    EXPECT_EQ(bytes, before);
}

TEST(KRQuickSort, ByWordReadsTheLowByteOnly)
{
    std::mt19937 random(0xB7);
    std::vector<int32_t> v(500);
    for (int32_t& x : v)
        x = static_cast<int32_t>(random() % 97);
    std::vector<int32_t> s = v;
    // Both answers of the callback are nonzero, so a test of the whole word would take even equal
    // elements as greater.
    KRQuickSortByWord(s.data(), static_cast<int16_t>(s.size()), 4, IntGreaterWord);
    EXPECT_EQ(s, StdSorted(v));
}

TEST(KRQuickSort, SwapElementsUsesTheSizeInUse)
{
    // At a 2-byte stride the second element's four-byte read covers offsets 2 to 5, which the
    // eight-byte array still holds.
    int32_t dummy[2] = {2, 1};
    KRQuickSort(dummy, 2, 2, IntGreater); // sets the size in use to 2
    uint8_t a[4] = {1, 2, 3, 4};
    uint8_t b[4] = {5, 6, 7, 8};
    KRSwapElements(a, b);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1], 6);
    EXPECT_EQ(a[2], 3);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 7);
}

} // namespace
