/*
 * Checks small helpers that hardly depend on one another: size classes, byte swaps, bit flags,
 * pixel-buffer layout, gradients, growable text and the type name list. Many of the tests run a
 * table of inputs and expected results through one helper and put the failing case into the
 * message. Numbers are moved to and from raw bytes with memcpy, so patterns are compared and not
 * values. The row-flip test builds its memory with Rows and reads it back through Pixels, which
 * also watches the slack bytes. The type name list outlives its test, so that test removes what it
 * adds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRFlags32.h"
#include "KRGradient.h"
#include "KRGrowableText.h"
#include "KRMemMgr.h"
#include "KRPixelBufferInfo.h"
#include "KRResourceFormat.h"
#include "KRTypeNameList.h"

namespace {

TEST(SmallMembers, SizeClassOfEveryBoundary)
{
    // The class is the smallest n, at least 1, for which 2 to the power n holds the size. So 5 to
    // 8 give 3 and 9 gives 4, because 8 is the last size that fits in three bits of shift. Zero
    // and negative sizes fall into class 1. The table takes sizes on both sides of the steps.
    const struct {
        int16_t size;
        int sizeClass;
    } cases[] = {{-32768, 1}, {-1, 1},    {0, 1},      {1, 1},      {2, 1},     {3, 2},
                 {4, 2},      {5, 3},     {8, 3},      {9, 4},      {16, 4},    {17, 5},
                 {33, 6},     {64, 6},    {65, 7},     {128, 7},    {129, 8},   {256, 8},
                 {511, 9},    {1024, 10}, {1025, 11},  {2048, 11},  {4096, 12}, {4097, 13},
                 {8192, 13},  {8193, 14}, {16384, 14}, {16385, 15}, {32767, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(KRSizeClassOf(c.size), c.sizeClass) << c.size;
}

TEST(SmallMembers, SwapBytes32ReversesTheWordInPlace)
{
    // The bytes are compared in memory order, so the expected result does not depend on the byte
    // order of the machine.
    const uint8_t before[4] = {0x11, 0x22, 0x33, 0x44};
    uint32_t word;
    std::memcpy(&word, before, 4);
    KRSwapBytes32(&word);
    uint8_t after[4];
    std::memcpy(after, &word, 4);
    EXPECT_EQ(after[0], 0x44);
    EXPECT_EQ(after[1], 0x33);
    EXPECT_EQ(after[2], 0x22);
    EXPECT_EQ(after[3], 0x11);
    KRSwapBytes32(&word);
    EXPECT_EQ(std::memcmp(&word, before, 4), 0);
}

uint32_t FloatBits(float value)
{
    // Copying the bytes avoids reading a float through an integer pointer, which the language does
    // not allow. Bits are needed because a NaN never compares equal to itself.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Always inline, as the swap itself: a float returned from a call passes through the
// x87 stack, which would quiet the signalling NaNs the cases hand over.
__attribute__((always_inline)) inline float FloatOfBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

TEST(SmallMembers, SwapBytes64ReversesTheWordInPlace)
{
    const uint8_t before[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    uint64_t word;
    std::memcpy(&word, before, 8);
    KRSwapBytes64(&word);
    uint8_t after[8];
    std::memcpy(after, &word, 8);
    // Byte i must come from position 7 - i, so the first byte becomes 0x88. A swap of the two
    // halves alone would fail here.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(after[i], before[7 - i]) << i;
    KRSwapBytes64(&word);
    EXPECT_EQ(std::memcmp(&word, before, 8), 0);
}

// Every pattern arrives bit for bit, also those whose other order is a signalling NaN
// (which the floating-point unit would quiet) or a denormal.
TEST(SmallMembers, SwapFloatBytesKeepsEveryBitPattern)
{
    // In the first row, 1.0 has the bits 3F800000. Its big-endian bytes 3F 80 00 00, loaded as a
    // little-endian word, give 0000803F, and the swap must restore the original.
    const struct {
        uint32_t bits;
        uint32_t swapped;
    } cases[] = {
        {0x0000803Fu, 0x3F800000u}, // 1.0 read big-endian
        {0x0100807Fu, 0x7F800001u}, // a signalling NaN once swapped
        {0x7F800001u, 0x0100807Fu}, // and back from one
        {0x0000C07Fu, 0x7FC00000u}, // a quiet NaN
        {0x01000000u, 0x00000001u}, // the smallest denormal
        {0x000080FFu, 0xFF800000u}, // minus infinity
    };
    for (const auto& c : cases) {
        const float swapped = KRSwapFloatBytes(FloatOfBits(c.bits));
        EXPECT_EQ(FloatBits(swapped), c.swapped) << std::hex << c.bits;
        // Swapping twice must return the starting bits, which also covers each pattern in the
        // other direction.
        EXPECT_EQ(FloatBits(KRSwapFloatBytes(swapped)), c.bits) << std::hex << c.bits;
    }
}

TEST(SmallMembers, SwapDoubleBytesInPlace)
{
    const struct {
        uint8_t bigEndian[8];
        uint64_t bits;
    } cases[] = {
        {{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, 0x3FF0000000000000ull},                   // 1.0
        {{0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, 0xC00921FB54442D18ull}, // -pi
        {{0x7F, 0xF0, 0, 0, 0, 0, 0, 0x01}, 0x7FF0000000000001ull}, // a signalling NaN
    };
    for (const auto& c : cases) {
        double value;
        std::memcpy(&value, c.bigEndian, 8);
        // The swap works through a pointer, so the value in foreign byte order is never passed or
        // returned as a double. That matters for the last case, whose signalling NaN could
        // otherwise be altered on the way.
        KRSwapDoubleBytes(&value);
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        EXPECT_EQ(bits, c.bits) << std::hex << c.bits;
        KRSwapDoubleBytes(&value);
        EXPECT_EQ(std::memcmp(&value, c.bigEndian, 8), 0) << std::hex << c.bits;
    }
}

TEST(SmallMembers, Flags32SetAndClear)
{
    // The steps build on one another, and each expected value is the whole word after that step.
    // Setting bit 5 on 0x80000001 gives 0x80000021. Bits 32 and -1 lie outside the word and must
    // leave it unchanged; a bare shift by such a count would be undefined in C++.
    const struct {
        int32_t bit;
        bool on;
        uint32_t expected;
    } steps[] = {{0, true, 0x1},         {1, false, 0x1},         {31, true, 0x80000001u},
                 {5, true, 0x80000021u}, {0, false, 0x80000020u}, {31, false, 0x20},
                 {32, true, 0x20},       {-1, true, 0x20},        {5, false, 0}};
    TKRFlags32 flags;
    EXPECT_EQ(flags.bits, 0u);
    for (const auto& s : steps)
        EXPECT_EQ(flags.Set(s.bit, s.on).bits, s.expected) << s.bit << " " << s.on;
    // Bit 0 then bit 1 cleared on a fresh word leaves it 0.
    TKRFlags32 other;
    EXPECT_EQ(other.Set(0, false).Set(1, false).bits, 0u);
}

TEST(SmallMembers, PixelBufferInfoDerivesItsLayout)
{
    // The layouts below describe far more than these 16 bytes. That does no harm because the test
    // only compares derived numbers and the base address, and no pixels are moved.
    uint8_t pixels[16];
    // Each row uses 10 * 4 = 40 of its 48 bytes. nextRowSkip leads from the end of the used bytes
    // to the next row: 48 - 40 = 8 going down memory, and -48 - 40 = -88 for bottom-up, written as
    // 8 - 96. A negative height is stored as positive. Format 0 has no step or skip, but its used
    // bytes and slack are still derived.
    const struct {
        const char* name;
        int32_t height;
        uint32_t format;
        bool topDown;
        int32_t storedHeight, rowStep, nextRowSkip;
    } cases[] = {
        {"top-down", 20, 32, true, 20, 48, 8},
        {"bottom-up, negative height", -20, 32, false, 20, -48, 8 - 96},
        {"format 0 top-down", 7, 0, true, 7, 0, 0},
        {"format 0 bottom-up", -7, 0, false, 7, 0, 0},
    };
    for (const auto& c : cases) {
        // Ten 4-byte pixels in rows of 48 bytes: 40 used, 8 of slack.
        TKRPixelBufferInfo info(pixels, 48, 10, c.height, 32, c.format, 4, c.topDown, 77);
        EXPECT_EQ(info.base, pixels) << c.name;
        EXPECT_EQ(info.height, c.storedHeight) << c.name;
        EXPECT_EQ(info.topDown, c.topDown ? 1u : 0u) << c.name;
        EXPECT_EQ(info.usedRowBytes, 40) << c.name;
        EXPECT_EQ(info.rowSlack, 8) << c.name;
        EXPECT_EQ(info.rowStep, c.rowStep) << c.name;
        EXPECT_EQ(info.nextRowSkip, c.nextRowSkip) << c.name;
        EXPECT_EQ(info.extra, 77u) << c.name;
        EXPECT_EQ(info.valid, 1) << c.name;
        EXPECT_EQ(info.owner, nullptr) << c.name;
    }
    // A description that is not valid keeps its derived fields.
    TKRPixelBufferInfo info(pixels, 48, 10, 20, 32, 32, 4, true, 0);
    info.valid = 0;
    info.width = 3;
    info.topDown = 0;
    // With valid at 0 the call changes nothing, so the old 40 and 48 survive the new width and
    // direction. Once valid is 1 again, the same call gives 3 * 4 = 12 used bytes, 48 - 12 = 36 of
    // slack and a step of -48.
    info.UpdateLayout();
    EXPECT_EQ(info.usedRowBytes, 40);
    EXPECT_EQ(info.rowStep, 48);
    info.valid = 1;
    info.UpdateLayout();
    EXPECT_EQ(info.usedRowBytes, 12);
    EXPECT_EQ(info.rowSlack, 36);
    EXPECT_EQ(info.rowStep, -48);
}

// Rows of 3 pixel bytes and one slack byte; row r of memory holds 'a' + r.
std::vector<uint8_t> Rows(int count)
{
    std::vector<uint8_t> bytes;
    // Each row gets a letter of its own, repeated over its pixels, so a moved row can be
    // recognised and a half-moved one shows as mixed letters.
    for (int r = 0; r < count; ++r)
        bytes.insert(bytes.end(), {uint8_t('a' + r), uint8_t('a' + r), uint8_t('a' + r), 0xEE});
    return bytes;
}

std::string Pixels(const std::vector<uint8_t>& bytes)
{
    std::string s;
    // Steps one row of four bytes at a time and gives one letter per row in memory order. A row
    // whose three pixels differ becomes a question mark, so an incomplete exchange cannot pass for
    // a correct one.
    for (size_t i = 0; i < bytes.size(); i += 4) {
        EXPECT_EQ(bytes[i + 3], 0xEE) << "slack byte of row " << i / 4 << " was touched";
        if (bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2])
            s += char(bytes[i]);
        else
            s += '?';
    }
    return s;
}

TEST(SmallMembers, FlipRowsExchangesTopAndBottomInBothLayouts)
{
    // Odd counts have a middle row that must stay where it is, and a single row must come through
    // unchanged. The result in memory is the same for both directions, since reversing the rows
    // does not depend on which end is the top.
    const struct {
        int rows;
        bool topDown;
        const char* after;
    } cases[] = {{1, true, "a"},    {1, false, "a"},    {2, true, "ba"},    {3, true, "cba"},
                 {4, true, "dcba"}, {4, false, "dcba"}, {5, false, "edcba"}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = Rows(c.rows);
        // Bottom-up: the first row in memory is the bottom one.
        TKRPixelBufferInfo info(bytes.data(), 4, 3, c.topDown ? c.rows : -c.rows, 8, 8, 1,
                                c.topDown, 0);
        EXPECT_TRUE(info.FlipRows()) << c.rows;
        EXPECT_EQ(Pixels(bytes), c.after) << c.rows << " rows, top-down " << c.topDown;
    }
    std::vector<uint8_t> bytes = Rows(2);
    TKRPixelBufferInfo invalid(bytes.data(), 4, 3, 2, 8, 8, 1, true, 0);
    // The flag is cleared after construction, so the layout itself is usable and the refusal comes
    // from the flag alone. The rows must then be left as they were.
    invalid.valid = 0;
    EXPECT_FALSE(invalid.FlipRows());
    EXPECT_EQ(Pixels(bytes), "ab");
}

TEST(SmallMembers, GradientDefaultStopsAndCopies)
{
    // The constructor argument chooses between an empty gradient (true) and one with the two
    // default stops (false).
    TKRGradient standard(false);
    ASSERT_EQ(standard.GetStopCount(), 2u);
    const struct {
        float r, g, b, a, position;
    } expected[] = {{0.0f, 0.0f, 0.6f, 1.0f, 0.0f}, {0.4f, 1.0f, 1.0f, 1.0f, 1.0f}};
    for (uint32_t n = 0; n < 2; ++n) {
        TKRGradientStop stop;
        ASSERT_TRUE(standard.GetStop(n, stop));
        EXPECT_EQ(stop.colour.red, expected[n].r) << n;
        EXPECT_EQ(stop.colour.green, expected[n].g) << n;
        EXPECT_EQ(stop.colour.blue, expected[n].b) << n;
        EXPECT_EQ(stop.colour.alpha, expected[n].a) << n;
        EXPECT_EQ(stop.position, expected[n].position) << n;
    }
    // Index 2 is one past the last stop. The cell is filled beforehand, so the check can show that
    // a failed GetStop leaves the caller's stop as it was.
    TKRGradientStop untouched({0.5f, 0.5f, 0.5f, 0.5f}, 0.25f);
    EXPECT_FALSE(standard.GetStop(2, untouched));
    EXPECT_EQ(untouched.position, 0.25f);

    TKRGradient empty(true);
    EXPECT_EQ(empty.GetStopCount(), 0u);
    // Stops grown by raising the count start at position 0.0.
    ASSERT_TRUE(empty.GetStops().SetCount(3));
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_EQ(empty.GetStops()[n].position, 0.0f);

    TKRGradientStop a({0.1f, 0.2f, 0.3f, 0.4f}, 0.7f);
    // Copying by construction and by assignment are separate paths; c is made with defaults first
    // so that the assignment has something to overwrite.
    TKRGradientStop b(a), c;
    c = a;
    for (const TKRGradientStop* s : {&b, &c}) {
        EXPECT_EQ(s->colour.red, 0.1f);
        EXPECT_EQ(s->colour.alpha, 0.4f);
        EXPECT_EQ(s->position, 0.7f);
    }
}

TEST(SmallMembers, FloatColorScaleTouchesAllFourComponents)
{
    // The components and the factor are powers of two, so the products are exact and can be
    // compared without a tolerance. Alpha is scaled like the colours: 0.25 becomes 0.5.
    TKRFloatColor c{0.5f, 1.0f, 2.0f, 0.25f};
    c.Scale(2.0f);
    EXPECT_EQ(c.red, 1.0f);
    EXPECT_EQ(c.green, 2.0f);
    EXPECT_EQ(c.blue, 4.0f);
    EXPECT_EQ(c.alpha, 0.5f);
}

TEST(SmallMembers, GrowableTextGrowsByAThousand)
{
    // Capacity starts at 1000 even without an append and grows only when a byte no longer fits:
    // the 1000th still does, the 1001st raises it to 2000, and 4500 bytes need 5000. Capacity
    // counts text only. At exactly 1000 bytes the terminator needs a 1001st byte in the block
    // without raising the capacity.
    const struct {
        uint32_t appends, capacity;
    } cases[] = {{0, 1000},    {1, 1000},    {999, 1000},  {1000, 1000},
                 {1001, 2000}, {2000, 2000}, {2001, 3000}, {4500, 5000}};
    for (const auto& c : cases) {
        KRGrowableText text;
        std::string expected;
        for (uint32_t i = 0; i < c.appends; ++i) {
            const char byte = char('A' + i % 26);
            text.Append(byte);
            expected += byte;
        }
        EXPECT_EQ(text.GetCapacity(), c.capacity) << c.appends;
        EXPECT_EQ(text.GetLength(), c.appends);
        // The buffer has room for the terminator at every length.
        EXPECT_GE(KRGetBlockSize(text.Terminate()), c.appends + 1);
        EXPECT_EQ(std::string(text.Terminate()), expected) << c.appends;
    }
}

TEST(SmallMembers, TypeNameListIsMadeOnceWithItsGrowth)
{
    TKRClassArray<TKRTypeNameEntry>* list = KRGetTypeNameList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(KRGetTypeNameList(), list);
    // The mask picks out the growth bits, so other flags the list may carry do not disturb the
    // comparison.
    EXPECT_EQ(list->GetFlags() & (KRArrayStepMask | KRArrayProportional), KRTypeNameListGrowth);
    // The list is shared by the whole program and may already have entries, so the new one is
    // looked up at the old count and not at index 0.
    const uint32_t before = list->GetCount();
    TKRTypeNameEntry entry;
    entry.code = 0x54455854; // 'TEXT'
    entry.name = "Text file";
    ASSERT_TRUE(list->Append(entry));
    EXPECT_EQ((*list)[before].code, 0x54455854u);
    EXPECT_STREQ((*list)[before].name.GetCString(), "Text file");
    // Taking the entry out again restores the list for whatever uses it later in the same run.
    list->RemoveElements(before, 1);
    EXPECT_EQ(list->GetCount(), before);
}

} // namespace
