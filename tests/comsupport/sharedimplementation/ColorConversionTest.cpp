/*
 * Checks fixed-point colour arithmetic against literal expected values: building XYZ triples from
 * a luminance and two chromaticities, multiplying samples by a 3 by 3 matrix, testing for gamut,
 * and turning three sample planes into packed pixels. Single triples and pixels come first, mostly
 * from tables whose rows pick out a rounding, wrapping or sign rule. The plane tests then use an
 * identity matrix, so the result shows where samples were read and written rather than how they
 * were mixed. Their output buffers start filled with a guard byte and are compared whole, which
 * catches misplaced writes as well as wrong values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRPixelBufferInfo.h"
#include "sharedimplementation/ColorConversion.h"

namespace {

// Equal triples give equal text, so comparing two strings compares all three components at once,
// and a failing check prints them in the same hexadecimal form the tables use.
std::string Hex(const TKRColorXYZ& v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X %04X %04X", v.X, v.Y, v.Z);
    return text;
}

TKRColorXYZ V(uint16_t x, uint16_t y, uint16_t z) { return TKRColorXYZ::FromValues(x, y, z); }

// 0x10000 on the diagonal: every sample comes through as it went in.
TKRColorMatrix Identity()
{
    TKRColorMatrix m;
    // 0x10000 cancels the 16-bit right shift after the sum, so 0x4000 gives 0x40000000 and comes
    // back as 0x4000. Only the diagonal is set here; the other six coefficients must already be
    // zero in a new matrix.
    m.coefficients[0] = m.coefficients[4] = m.coefficients[8] = 0x10000;
    return m;
}

// A plane or output over part of a byte buffer: only the fields the conversions read.
TKRPixelBufferInfo Plane(std::vector<uint8_t>& bytes, size_t offset, int32_t width, int32_t height,
                         int32_t rowStep, int32_t nextRowSkip)
{
    TKRPixelBufferInfo info{};
    // The vector keeps ownership, so it must outlive the returned descriptor and must not be
    // resized meanwhile. The offset lets a plane start in the middle of its buffer, which a
    // negative row step needs.
    info.base = bytes.data() + offset;
    info.width = width;
    info.height = height;
    info.rowStep = rowStep;
    info.nextRowSkip = nextRowSkip;
    return info;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    // The bytes go in the machine's own order, and copying them needs no aligned address.
    std::memcpy(bytes.data() + at, &value, 2);
}

// Fills output buffers before a conversion, so that a write outside the expected pixels shows up
// as a changed byte.
constexpr uint8_t kGuard = 0xCD;

} // namespace

TEST(ColorXYZ, TheNineWhitePointsHoldTheValuesTheirChromaticitiesGive)
{
    const float third = 1.0f / 3.0f;
    // With Y at 1.0, X is x / y and Z is (1 - x - y) / y, each scaled so that 1.0 is 0x8000. For
    // D50, 0.34574 / 0.35857 is about 0.96422, times 32768 about 31595.5, stored as 0x7B6B.
    const struct {
        const char* name;
        const TKRColorXYZ& global;
        float x, y;
        TKRColorXYZ stored;
    } rows[] = {
        {"A", gWhitePointA, 0.4476f, 0.4074f, V(0x8CA1, 0x8000, 0x2D8E)},
        {"B", gWhitePointB, 0.3484f, 0.3516f, V(0x7ED5, 0x8000, 0x6D37)},
        {"C", gWhitePointC, 0.3101f, 0.3162f, V(0x7D87, 0x8000, 0x9746)},
        {"D50", gWhitePointD50, 0.34574f, 0.35857f, V(0x7B6B, 0x8000, 0x698D)},
        {"D55", gWhitePointD55, 0.3324f, 0.3474f, V(0x7A79, 0x8000, 0x75FA)},
        {"D65", gWhitePointD65, 0.312713f, 0.329016f, V(0x79A8, 0x8000, 0x8B61)},
        {"D75", gWhitePointD75, 0.299f, 0.3149f, V(0x7989, 0x8000, 0x9CF0)},
        {"9300K", gWhitePoint9300K, 0.2848f, 0.2932f, V(0x7C55, 0x8000, 0xB83A)},
        // The single-precision third makes Z fall just short of 1.0.
        {"E", gWhitePointE, third, third, V(0x8000, 0x8000, 0x7FFF)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The literal triple is held against both the global constant and a fresh construction, so
        // a change to either one alone is noticed.
        EXPECT_EQ(Hex(row.global), Hex(row.stored));
        EXPECT_EQ(Hex(TKRColorXYZ(1.0f, row.x, row.y)), Hex(row.stored));
    }
}

TEST(ColorXYZ, TheConstructorTruncatesTowardZeroAndKeepsTheLow16Bits)
{
    // X is x * Y / y and Z is (1 - x - y) * Y / y. For the red primary Y is 0.212671 * 32768,
    // about 6968.8, cut to 0x1B38. In the wrapping row X is 0.6 * 1.5 / 0.3 = 3.0, or 0x18000, of
    // which 0x8000 remains.
    const struct {
        float Y, x, y;
        TKRColorXYZ expected;
        const char* why;
    } cases[] = {
        {0.212671f, 0.64f, 0.33f, V(0x34CB, 0x1B38, 0x0279), "a red primary's share"},
        {1.0f, 0.34574f, 0.35857f, V(0x7B6B, 0x8000, 0x698D), "D50"},
        {0.0f, 0.3f, 0.3f, V(0, 0, 0), "Y 0"},
        {2.0f, 0.3f, 0.3f, V(0, 0, 0), "Y 2.0 is 0 in 16 bits"},
        {1.0f, 0.3f, 0.0f, V(0, 0x8000, 0), "y 0 keeps Y"},
        {1.5f, 0.6f, 0.3f, V(0x8000, 0xC000, 0x3FFF), "X 3.0 wraps to 1.0"},
        {-0.5f, 0.3f, 0.3f, V(0xC000, 0xC000, 0xAAAB), "Z -21845.3 truncates to -21845"},
        {1.0f, -0.1f, 0.5f, V(0xE667, 0x8000, 0x9999), "negative x"},
        {1.0f, 0.3f, 1e-30f, V(0, 0x8000, 0), "beyond 32 bits: the integer indefinite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Hex(TKRColorXYZ(c.Y, c.x, c.y)), Hex(c.expected));
    }
    // The two scales differ by a factor of two: 1.0 is 0x8000 in a component and 0x10000 in the
    // 16.16 result, so 0x698D doubles to 0xD31A.
    EXPECT_EQ(KRFixed16FromXYZComponent(0x8000), 0x00010000u);
    EXPECT_EQ(KRFixed16FromXYZComponent(0x698D), 0x0000D31Au);
}

TEST(ColorMatrix, TransformPixelSumsByColumnClampsNegativesAndAdvancesByThree)
{
    // Samples are read as signed 16-bit, the sum is kept in 32 bits, then shifted right by 16, and
    // a negative result becomes 0. In the second row output 0 is 1 * 1 + 10 * 4 + 100 * 7 = 741.
    // In the third, 2 * 0x60000000 is 0xC0000000, negative as a signed value, hence 0.
    const struct {
        int32_t c[9];
        uint16_t a, b, d;
        uint16_t out[3];
        const char* why;
    } cases[] = {
        {{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000},
         0x8000,
         0x4000,
         1,
         {0, 0x4000, 1},
         "0x8000 counts as -32768"},
        {{1 << 16, 2 << 16, 3 << 16, 4 << 16, 5 << 16, 6 << 16, 7 << 16, 8 << 16, 9 << 16},
         1,
         10,
         100,
         {741, 852, 963},
         "output i takes c(i), c(i+3), c(i+6)"},
        {{0x60000000, 0, 0, 0, 0, 0, 0, 0, 0},
         2,
         0,
         0,
         {0, 0, 0},
         "a sum wrapping past 31 bits is negative"},
        {{0x40000000, 0x7FFF0000, 0, 0, 0, 0, 0, 0, 0},
         5,
         0,
         0,
         {0x4000, 0x7FFB, 0},
         "5 x 0x40000000 wraps to 0x40000000"},
        {{-0x10000, 0, 0, 0, 0, 0, 0, 0, 0}, 0xFFFF, 0, 0, {1, 0, 0}, "-1 x -1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TKRColorMatrix m;
        std::memcpy(m.coefficients, c.c, sizeof c.c);
        // The pixel is written from the second element, leaving one marker on each side to show
        // that exactly three values are stored. The returned pointer stands on the last marker,
        // where a following pixel would begin.
        uint16_t buffer[5] = {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE};
        EXPECT_EQ(m.TransformPixel(c.a, c.b, c.d, buffer + 1), buffer + 4);
        EXPECT_EQ(buffer[0], 0xEEEE);
        EXPECT_EQ(buffer[1], c.out[0]);
        EXPECT_EQ(buffer[2], c.out[1]);
        EXPECT_EQ(buffer[3], c.out[2]);
        EXPECT_EQ(buffer[4], 0xEEEE);
    }
}

TEST(ColorMatrix, TransformShiftsArithmeticallyAndKeepsNegatives)
{
    TKRColorMatrix m;
    // Unlike TransformPixel, negative results are kept. Output 2 is (-1 * 0x10000 + 0x3000 *
    // 0x20000) >> 16, which is 0x6000 - 1 = 0x5FFF.
    const int32_t c[9] = {1, 0, 0x10000, 0, 0x10000, 0, 0, 0, 0x20000};
    std::memcpy(m.coefficients, c, sizeof c);
    const int16_t a = -1, b = -3, d = 0x3000;
    m.Transform(&a, &b, &d);
    // -1 >> 16 stays -1 (a division would give 0); -3 comes through; 2 x 0x3000 - 1.
    EXPECT_EQ(m.result[0], -1);
    EXPECT_EQ(m.result[1], -3);
    EXPECT_EQ(m.result[2], 0x5FFF);
    // 0x7FFF * 0x20000 is 0xFFFE0000, which read as signed and shifted right by 16 gives -2.
    const int16_t big = 0x7FFF;
    const int16_t zero = 0;
    m.Transform(&zero, &zero, &big);
    // 2 x 0x7FFF.0 wraps to a negative sum.
    EXPECT_EQ(m.result[0], 0);
    EXPECT_EQ(m.result[2], -2);
}

TEST(ColorMatrix, GamutTestComparesUnshiftedSumsAsUnsigned)
{
    TKRColorTransformMatrix m;
    // Unit coefficients make each sum equal its sample, so the rows probe the limit directly:
    // 0x4000 is still inside and 0x4001 is not. Compared as unsigned, -1 becomes 0xFFFFFFFF, so a
    // single upper limit rejects negative sums too.
    const int32_t c[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m.coefficients, c, sizeof c);
    const struct {
        int16_t pixel[3];
        bool inGamut;
    } cases[] = {
        {{0x4000, 0x4000, 0x4000}, true}, {{-1, 0, 0}, false},     {{0, 0, 0}, true},
        {{0, 0x4001, 0}, false},          {{0, 0, 0x4001}, false}, {{0x2000, 0, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel[0] << " " << c.pixel[1] << " " << c.pixel[2]);
        EXPECT_EQ(m.IsInGamut(c.pixel), c.inGamut);
    }
    // The sums follow the columns: the first sample weighs on all three outputs here.
    const int32_t spread[9] = {1, 2, 4, 0, 0, 0, 0, 0, 0};
    std::memcpy(m.coefficients, spread, sizeof spread);
    // The largest sum is four times the first sample: 0x1000 gives exactly 0x4000, while 0x1001
    // gives 0x4004. The 0x7FFF samples meet zero coefficients and must not count.
    const int16_t fits[3] = {0x1000, 0x7FFF, 0x7FFF};
    const int16_t over[3] = {0x1001, 0, 0};
    EXPECT_TRUE(m.IsInGamut(fits));
    EXPECT_FALSE(m.IsInGamut(over));
}

TEST(ColorMatrix, EightBitSamplesWidenToTheSixteenBitScale)
{
    // The listed results equal v * 257 / 4 rounded down, plus one for the rows from 128 up: 127
    // gives 32639 / 4 = 8159, and 255 gives 16383 + 1 = 16384. That extra one lets full intensity
    // reach exactly 0x4000.
    const struct {
        uint8_t v;
        uint16_t widened;
    } rows[] = {{0, 0}, {1, 64}, {3, 192}, {4, 257}, {127, 8159}, {128, 8225}, {255, 16384}};
    for (const auto& row : rows)
        EXPECT_EQ(KRWidenSample8(row.v), row.widened) << int(row.v);

    std::vector<uint8_t> r{255}, g{128}, b{0};
    std::vector<uint8_t> out(6, kGuard);
    const TKRColorMatrix m = Identity();
    m.ConvertPlanes8(Plane(r, 0, 1, 1, 1, 0), Plane(g, 0, 1, 1, 1, 0), Plane(b, 0, 1, 1, 1, 0),
                     Plane(out, 0, 1, 1, 6, 0));
    uint16_t pixel[3];
    std::memcpy(pixel, out.data(), 6);
    EXPECT_EQ(pixel[0], 0x4000);
    EXPECT_EQ(pixel[1], 8225);
    EXPECT_EQ(pixel[2], 0);
}

// Two columns, three rows; odd steps and advances over buffers with guard bytes: the
// output holds exactly the pixels at their places and nothing else changed.
TEST(ColorMatrix, PlaneConversionsStepByTheirRulesAndWriteNothingElse)
{
    const TKRColorMatrix m = Identity();
    const size_t kOutStart = 8;
    // Builds the whole output buffer by plain indexing: two 6-byte pixels make 12 bytes, and the
    // advance is added after them. With advance 4, row 1 starts at 8 + 16 = 24. The gaps between
    // rows and both ends stay at the guard value.
    auto expectedOutput = [&](int32_t advance, auto sampleOf) {
        std::vector<uint8_t> expected(kOutStart + 3 * (12 + advance) + 8, kGuard);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < 3; ++k)
                    Put16(expected, kOutStart + r * (12 + advance) + 6 * i + 2 * k,
                          sampleOf(k, r, i));
        return expected;
    };

    {
        SCOPED_TRACE("16-bit planes: steps 7, -7 and 6 move by 6, -8 and 6, the output's "
                     "advance 5 by 4");
        // Each value names its own origin: 2021 is the second plane, row 2, column 1. A sample
        // taken from the wrong place is therefore recognisable in a failure.
        auto sample = [](int plane, int r, int i) {
            return static_cast<uint16_t>(1000 * (plane + 1) + 10 * r + i);
        };
        std::vector<uint8_t> p1(40, 0x77), p2(40, 0x77), p3(40, 0x77);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 2; ++i) {
                Put16(p1, 6 * r + 2 * i, sample(0, r, i));
                // This plane runs backwards through its buffer: rows start at bytes 16, 8 and 0. A
                // step of -7 becomes -8, so odd steps round down to an even number, not toward
                // zero.
                Put16(p2, 16 - 8 * r + 2 * i, sample(1, r, i));
                Put16(p3, 6 * r + 2 * i, sample(2, r, i));
            }
        const std::vector<uint8_t> expected = expectedOutput(4, sample);
        std::vector<uint8_t> out(expected.size(), kGuard);
        // The first plane alone sets the size, 2 by 3; the 9s in the others must be ignored. The
        // output's rowStep is 0 because its rows are spaced by nextRowSkip, added after the
        // pixels.
        m.ConvertPlanes16(Plane(p1, 0, 2, 3, 7, 0), Plane(p2, 16, 9, 9, -7, 0),
                          Plane(p3, 0, 9, 9, 6, 0), Plane(out, kOutStart, 2, 3, 0, 5));
        EXPECT_EQ(out, expected);
    }
    {
        SCOPED_TRACE("8-bit planes: columns from the third, rows from the first; whole "
                     "steps 3, -5 and 2, the output's advance 3 by 2");
        auto value = [](int plane, int r, int i) {
            return static_cast<uint8_t>(40 * plane + 10 * r + i + 1);
        };
        std::vector<uint8_t> p1(20, 0x99), p2(20, 0x99), p3(20, 0x99);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 2; ++i) {
                p1[3 * r + i] = value(0, r, i);
                // Byte samples allow odd steps, so -5 is used unrounded and the rows start at 12,
                // 7 and 2. Only the 16-bit output's advance is still rounded down to even.
                p2[12 - 5 * r + i] = value(1, r, i);
                p3[2 * r + i] = value(2, r, i);
            }
        const std::vector<uint8_t> expected =
            expectedOutput(2, [&](int k, int r, int i) { return KRWidenSample8(value(k, r, i)); });
        std::vector<uint8_t> out(expected.size(), kGuard);
        // The misleading sizes are the widths of 7 in the first two planes and the heights of 1 in
        // the last two; a conversion using them would write a different number of pixels.
        m.ConvertPlanes8(Plane(p1, 0, 7, 3, 3, 0), Plane(p2, 12, 7, 1, -5, 0),
                         Plane(p3, 0, 2, 1, 2, 0), Plane(out, kOutStart, 2, 3, 0, 3));
        EXPECT_EQ(out, expected);
    }
    {
        SCOPED_TRACE("no rows, or columns past the signed 16-bit counter: nothing written");
        std::vector<uint8_t> plane(16, 1);
        std::vector<uint8_t> out(32, kGuard);
        m.ConvertPlanes16(Plane(plane, 0, 2, 0, 4, 0), Plane(plane, 0, 2, 0, 4, 0),
                          Plane(plane, 0, 2, 0, 4, 0), Plane(out, 0, 2, 3, 0, 0));
        m.ConvertPlanes8(Plane(plane, 0, 2, 0, 2, 0), Plane(plane, 0, 2, 0, 2, 0),
                         Plane(plane, 0, 2, 0, 2, 0), Plane(out, 0, 2, 3, 0, 0));
        // 32768 in a signed 16-bit counter is -32768, so the column loop ends before its first
        // pixel. The 16-byte plane could not supply that many samples.
        m.ConvertPlanes16(Plane(plane, 0, 32768, 1, 4, 0), Plane(plane, 0, 2, 1, 4, 0),
                          Plane(plane, 0, 2, 1, 4, 0), Plane(out, 0, 2, 3, 0, 0));
        EXPECT_EQ(out, std::vector<uint8_t>(32, kGuard));
    }
}
