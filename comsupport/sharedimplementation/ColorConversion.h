// The image library's small fixed-point colour routines: an XYZ triple in 1.15 fixed
// point made from a luminance and a chromaticity, a 3 x 3 matrix of 16.16 coefficients
// applied to one pixel or to three planes of samples, the gamut test, and the nine
// white points.
#pragma once

#include <cstdint>

struct TKRPixelBufferInfo;

// Three unsigned 1.15 values: 0x8000 is 1.0, the largest just under 2.0.
struct TKRColorXYZ {
    uint16_t X = 0;
    uint16_t Y = 0;
    uint16_t Z = 0;

    TKRColorXYZ() = default;
    // From the luminance and the chromaticity, in double precision with each
    // conversion to an integer truncating toward zero and keeping the low 16 bits.
    // X and Z are 0 when the luminance's 16-bit value or y is 0.
    TKRColorXYZ(float luminance, float x, float y);
    // The three stored values as they are.
    static constexpr TKRColorXYZ FromValues(uint16_t x, uint16_t y, uint16_t z)
    {
        TKRColorXYZ v;
        v.X = x;
        v.Y = y;
        v.Z = z;
        return v;
    }

    bool operator==(const TKRColorXYZ& other) const
    {
        return X == other.X && Y == other.Y && Z == other.Z;
    }
    bool operator!=(const TKRColorXYZ& other) const { return !(*this == other); }
};

// A 1.15 component in the s15Fixed16 form that profiles store.
constexpr uint32_t KRFixed16FromXYZComponent(uint16_t value) { return uint32_t(value) << 1; }

// Output channel i of (a, b, c) is c[i]·a + c[i+3]·b + c[i+6]·c, summed in 32 bits.
class TKRColorMatrix {
public:
    // Writes the three outputs at the cursor: a negative sum gives 0, any other the sum
    // shifted right by 16. Answers the cursor after them.
    uint16_t* TransformPixel(uint16_t a, uint16_t b, uint16_t c, uint16_t* cursor) const;
    // The sums shifted right by 16, negative ones kept, into the result triple.
    void Transform(const int16_t* a, const int16_t* b, const int16_t* c);
    // Three planes of 16-bit samples into one packed output of three samples a pixel:
    // columns and rows from the first plane, each plane moving by its row step rounded
    // down to even, the output by its end-of-row advance rounded down to even.
    void ConvertPlanes16(const TKRPixelBufferInfo& first, const TKRPixelBufferInfo& second,
                         const TKRPixelBufferInfo& third, const TKRPixelBufferInfo& out) const;
    // The same from 8-bit planes, each sample widened to 0..0x4000: columns from the
    // third plane, rows from the first, the planes moving by their whole row steps.
    void ConvertPlanes8(const TKRPixelBufferInfo& first, const TKRPixelBufferInfo& second,
                        const TKRPixelBufferInfo& third, const TKRPixelBufferInfo& out) const;

    int16_t result[3] = {0, 0, 0};
    int32_t coefficients[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// The coefficients of the colour transform's gamut test, ordered as the matrix's.
class TKRColorTransformMatrix {
public:
    // Whether each unshifted sum, taken as unsigned, is at most 0x4000 (a negative one
    // is out of gamut).
    bool IsInGamut(const int16_t* pixel) const;

    int32_t coefficients[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// An 8-bit sample on the 0..0x4000 scale of the 16-bit planes.
constexpr uint16_t KRWidenSample8(uint8_t v)
{
    return static_cast<uint16_t>(64 * v + (v >> 7) + (v >> 2));
}

// The white points, all with Y = 1.0, in the order the colour interface lists them by
// index: D50, D55, D65, D75, 9300 K, A, B, C, E.
extern const TKRColorXYZ gWhitePointA;
extern const TKRColorXYZ gWhitePointB;
extern const TKRColorXYZ gWhitePointC;
extern const TKRColorXYZ gWhitePointD50;
extern const TKRColorXYZ gWhitePointD55;
extern const TKRColorXYZ gWhitePointD65;
extern const TKRColorXYZ gWhitePointD75;
extern const TKRColorXYZ gWhitePoint9300K;
extern const TKRColorXYZ gWhitePointE;
