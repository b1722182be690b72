// How coverage and opacity become one 16.16 weight, shared by the 32- and 16-bit span
// blenders. Each coverage kind answers two questions per pixel: its weight at a given
// opacity, and its weight on the opaque path (opacity exactly 0x10000), where full
// coverage reads as exactly 0x10000 so that the pixel is stored whole.
#pragma once

#include <cstdint>

namespace KRBlend {

constexpr int32_t kWhole = 0x10000;

// The scan converters promise only "<= 0 uncovered, >= 0x10000 full"; anything beyond
// would turn into a negative or oversized weight.
inline int32_t ClampCoverage(int32_t c) { return c < 0 ? 0 : (c > kWhole ? kWhole : c); }

// The product is formed in 64 bits only so that an opacity far above 1 cannot overflow;
// in range the result is the 32-bit one.
inline int32_t WeightOf(int32_t c16, int32_t opacity)
{
    return static_cast<int32_t>((int64_t{c16 >> 1} * (opacity >> 3)) >> 12);
}

// A weight as a coverage byte for the top-byte modes: 0 .. 255.
inline uint32_t CoverageByteOf(int32_t w)
{
    const int32_t c = ClampCoverage(w);
    return static_cast<uint32_t>((c * 255) >> 16);
}

struct CCoverage16 {
    const int32_t* c;
    int32_t Weight(int i, int32_t opacity) const { return WeightOf(ClampCoverage(c[i]), opacity); }
    int32_t Opaque(int i) const { return ClampCoverage(c[i]); }
};

// 0..255 maps onto 0..65535 by x 257; 255 is full on the opaque path.
inline int32_t ByteWeight(uint32_t b, int32_t opacity)
{
    return WeightOf(static_cast<int32_t>(b * 257), opacity);
}
inline int32_t ByteOpaque(uint32_t b) { return b == 255 ? kWhole : static_cast<int32_t>(b * 257); }

struct CCoverage8 {
    const uint8_t* b;
    int32_t Weight(int i, int32_t opacity) const { return ByteWeight(b[i], opacity); }
    int32_t Opaque(int i) const { return ByteOpaque(b[i]); }
};

struct CInverseCoverage8 {
    const uint8_t* b;
    uint32_t At(int i) const { return 255u - b[i]; }
    int32_t Weight(int i, int32_t opacity) const { return ByteWeight(At(i), opacity); }
    int32_t Opaque(int i) const { return ByteOpaque(At(i)); }
};

// Coverage from the top byte of 32-bit pixels read as transparency (0 opaque).
struct CTransparencyCoverage {
    const uint32_t* p;
    uint32_t At(int i) const { return 255u - (p[i] >> 24); }
    int32_t Weight(int i, int32_t opacity) const { return ByteWeight(At(i), opacity); }
    int32_t Opaque(int i) const { return ByteOpaque(At(i)); }
};

// A 16-bit pixel with its top bit set is present, weighing the opacity.
struct CTopBitCoverage {
    const uint16_t* p;
    int32_t Weight(int i, int32_t opacity) const { return (p[i] & 0x8000) ? opacity : 0; }
    int32_t Opaque(int i) const { return (p[i] & 0x8000) ? kWhole : 0; }
};

struct CFlatCoverage {
    int32_t Weight(int, int32_t opacity) const { return opacity; }
    int32_t Opaque(int) const { return kWhole; }
};

// The source of a span: a run of pixels, or one colour for every pixel.
template <class Pixel> struct CImageSource {
    const Pixel* p;
    Pixel At(int i) const { return p[i]; }
};

template <class Pixel> struct CColorSource {
    Pixel c;
    Pixel At(int) const { return c; }
};

} // namespace KRBlend
