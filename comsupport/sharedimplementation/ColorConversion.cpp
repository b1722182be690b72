/*
 * Converts colours in fixed point. Three separate planes of 8-bit or 16-bit samples are walked
 * together, and each pixel goes through a 3 by 3 matrix and out as three 16-bit words side by
 * side. The plane, single-colour and gamut methods share one sum, so they all read the
 * coefficients in the same layout: entries i, i + 3 and i + 6 make output i. Separately, a
 * luminance with x and y becomes XYZ words in which 32768 stands for 1.0, and the white points are
 * built that way.
 */
#include "sharedimplementation/ColorConversion.h"

#include <cstring>

#include "KRPixelBufferInfo.h"

namespace {

// The processor's truncating conversion to 32 bits, whose answer for a value it cannot
// hold (or NaN) is 0x80000000, then the low 16 bits.
uint16_t Low16OfTruncated(double value)
{
    int32_t whole = INT32_MIN;
    // The lower limit is one below INT32_MIN because truncation goes toward zero: -2147483648.5
    // still fits. NaN fails both tests. Whatever is out of range ends as 0, the low half of
    // 0x80000000.
    if (value > -2147483649.0 && value < 2147483648.0)
        whole = static_cast<int32_t>(value);
    return static_cast<uint16_t>(static_cast<uint32_t>(whole));
}

// Channel i's sum, wrapping in 32 bits as the fixed-point arithmetic always did.
uint32_t Sum(const int32_t* c, int i, int32_t a, int32_t b, int32_t d)
{
    // The products are unsigned because overflow of signed integers is undefined in C++.
    return static_cast<uint32_t>(c[i]) * static_cast<uint32_t>(a) +
           static_cast<uint32_t>(c[i + 3]) * static_cast<uint32_t>(b) +
           static_cast<uint32_t>(c[i + 6]) * static_cast<uint32_t>(d);
}

uint16_t Load16(const uint8_t* at)
{
    uint16_t value;
    // Copied byte by byte, since a row pointer need not be aligned for a 16-bit read.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void Store16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }

// The plane walk both forms share: sample(plane, column) reads one plane's sample.
template <class Sample>
void ConvertPlanes(const TKRColorMatrix& matrix, const TKRPixelBufferInfo* const planes[3],
                   int16_t columns, uint16_t rows, const int32_t steps[3],
                   const TKRPixelBufferInfo& out, Sample sample)
{
    const uint8_t* row[3];
    for (int p = 0; p < 3; ++p)
        row[p] = static_cast<const uint8_t*>(planes[p]->base);
    uint8_t* cursor = static_cast<uint8_t*>(out.base);
    // A skip from the end of one output row to the start of the next, as cursor has already passed
    // the pixels. The source steps run from row start to row start instead. Clearing the low bit
    // keeps the 16-bit output on even offsets: 7 becomes 6.
    const int32_t outAdvance = out.nextRowSkip & ~1;
    for (uint16_t r = 0; r < rows; ++r) {
        for (int16_t i = 0; i < columns; ++i) {
            uint16_t pixel[3];
            matrix.TransformPixel(sample(row[0], i), sample(row[1], i), sample(row[2], i), pixel);
            for (int k = 0; k < 3; ++k)
                Store16(cursor + 2 * k, pixel[k]);
            cursor += 6;
        }
        // Past the last row nothing moves: no pointer is formed outside the buffers.
        if (r + 1 == rows)
            break;
        cursor += outAdvance;
        for (int p = 0; p < 3; ++p)
            row[p] += steps[p];
    }
}

} // namespace

TKRColorXYZ::TKRColorXYZ(float luminance, float x, float y)
{
    const double Yd = luminance;
    const double xd = x;
    const double yd = y;
    Y = Low16OfTruncated(Yd * 32768.0);
    // A zero y would divide by zero. The test on Y uses the stored word, so a luminance too small
    // to reach 1/32768 also gives black.
    if (Y == 0 || y == 0.0f) {
        X = 0;
        Z = 0;
        return;
    }
    const double inverse = 1.0 / yd;
    // For D50, 0.34574 / 0.35857 * 32768 is stored as 31595.
    X = Low16OfTruncated(((inverse * Yd) * xd) * 32768.0);
    Z = Low16OfTruncated((Yd * (inverse * ((1.0 - xd) - yd))) * 32768.0);
}

uint16_t* TKRColorMatrix::TransformPixel(uint16_t a, uint16_t b, uint16_t c, uint16_t* cursor) const
{
    // Samples are taken as signed, so 0x8000 and above count as negative.
    const int32_t sa = static_cast<int16_t>(a);
    const int32_t sb = static_cast<int16_t>(b);
    const int32_t sc = static_cast<int16_t>(c);
    for (int i = 0; i < 3; ++i) {
        const int32_t sum = static_cast<int32_t>(Sum(coefficients, i, sa, sb, sc));
        // Negative sums become 0. The shift makes a coefficient of 65536 equal to 1.0: a sample of
        // 1000 comes out as 1000.
        cursor[i] = sum < 0 ? 0 : static_cast<uint16_t>(sum >> 16);
    }
    return cursor + 3;
}

void TKRColorMatrix::Transform(const int16_t* a, const int16_t* b, const int16_t* c)
{
    for (int i = 0; i < 3; ++i) {
        const int32_t sum = static_cast<int32_t>(Sum(coefficients, i, *a, *b, *c));
        // Unlike TransformPixel this keeps negative results, and each call overwrites the matrix's
        // own result field.
        result[i] = static_cast<int16_t>(sum >> 16);
    }
}

void TKRColorMatrix::ConvertPlanes16(const TKRPixelBufferInfo& first,
                                     const TKRPixelBufferInfo& second,
                                     const TKRPixelBufferInfo& third,
                                     const TKRPixelBufferInfo& out) const
{
    const TKRPixelBufferInfo* const planes[3] = {&first, &second, &third};
    const int32_t steps[3] = {first.rowStep & ~1, second.rowStep & ~1, third.rowStep & ~1};
    ConvertPlanes(*this, planes, static_cast<int16_t>(first.width),
                  static_cast<uint16_t>(first.height), steps, out,
                  [](const uint8_t* row, int16_t i) { return Load16(row + 2 * i); });
}

void TKRColorMatrix::ConvertPlanes8(const TKRPixelBufferInfo& first,
                                    const TKRPixelBufferInfo& second,
                                    const TKRPixelBufferInfo& third,
                                    const TKRPixelBufferInfo& out) const
{
    const TKRPixelBufferInfo* const planes[3] = {&first, &second, &third};
    // One-byte samples need no even row step, so the steps are used as they are.
    const int32_t steps[3] = {first.rowStep, second.rowStep, third.rowStep};
    ConvertPlanes(*this, planes, static_cast<int16_t>(third.width),
                  static_cast<uint16_t>(first.height), steps, out,
                  [](const uint8_t* row, int16_t i) { return KRWidenSample8(row[i]); });
}

bool TKRColorTransformMatrix::IsInGamut(const int16_t* pixel) const
{
    for (int i = 0; i < 3; ++i)
        if (Sum(coefficients, i, pixel[0], pixel[1], pixel[2]) > 0x4000)
            return false;
    return true;
}

// Each white point has luminance 1.0, so its Y word is 32768. Static objects in other source files
// cannot count on these being set while they are themselves initialised.
const TKRColorXYZ gWhitePointA(1.0f, 0.4476f, 0.4074f);
const TKRColorXYZ gWhitePointB(1.0f, 0.3484f, 0.3516f);
const TKRColorXYZ gWhitePointC(1.0f, 0.3101f, 0.3162f);
const TKRColorXYZ gWhitePointD50(1.0f, 0.34574f, 0.35857f);
const TKRColorXYZ gWhitePointD55(1.0f, 0.3324f, 0.3474f);
const TKRColorXYZ gWhitePointD65(1.0f, 0.312713f, 0.329016f);
const TKRColorXYZ gWhitePointD75(1.0f, 0.299f, 0.3149f);
const TKRColorXYZ gWhitePoint9300K(1.0f, 0.2848f, 0.2932f);
const TKRColorXYZ gWhitePointE(1.0f, 1.0f / 3.0f, 1.0f / 3.0f);
