/*
 * Compares the 16-bit span blenders with pixels worked out one channel at a time. Variants wraps
 * each blender in a common signature, so one sweep can drive them all over modes, opacities,
 * coverages and pixel pairs. RunSpan lays the cells out between guard words, makes the call, and
 * checks the guards and then each pixel against Expected. The remaining tests use literal results
 * for single pixels, coverage outside the unit range, and KRMixPixel16 on its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KRBlendSpan16.h"
#include "support/KRBlendReference.h"

using namespace krblendref;

namespace {

constexpr uint16_t kGuard = 0x5AC3;
constexpr int kGuards = 3;

// Packs a top bit and three 5-bit channels. Nothing is masked, so a channel above 31 would spill
// into its neighbour.
uint16_t BlendSpan16P16(int r, int g, int b, int top = 0)
{
    return static_cast<uint16_t>((top << 15) | (r << 10) | (g << 5) | b);
}

const uint16_t kDest[] = {0x0000,
                          0xFFFF,
                          0x7FFF,
                          BlendSpan16P16(31, 0, 0, 1),
                          BlendSpan16P16(16, 8, 1),
                          BlendSpan16P16(3, 30, 17, 1)};
const uint16_t kSource[] = {
    0x0000, 0xFFFF, 0x7FFF, 0x8000, BlendSpan16P16(0, 31, 0), BlendSpan16P16(20, 5, 12, 1)};
// Values below 0 and above 0x10000 are deliberate: Expected clamps them, so -2 and INT32_MIN count
// as none, and 0x10100 as whole.
const int64_t kFixedCoverage[] = {0, 1, 0x8000, 0x10000, -2, 0x10100, 0x20000, 0x90000, INT32_MIN};
const int64_t kBytes[] = {0, 1, 128, 255};
// Flat blenders take no coverage; this single dummy entry still gives them one cell per
// destination.
const int64_t kBlendSpan16One[] = {0};
// 0xFFFF sits one below whole, which sends even a fully covered pixel through the weighted mix
// instead of a plain store.
const int32_t kOpacities[] = {0x10000, 0xFFFF, 0x8000, 0};
// Expected lets only modes 0, 6 and 19 write; the others must leave the destination as it was.
const int kModes[] = {-1, 0, 1, 2, 5, 6, 7, 13, 18, 19, 20, 21, 22};

// Says where a pixel's coverage comes from, which decides both the buffer RunSpan passes and the
// weight Expected computes.
enum class Cov { Fixed, Byte, Inverse, SourceTopBit, MaskTopBit, Flat };

// One row per blender. When image is set, each pixel has its own source, so cells with different
// sources may share a span; otherwise the whole span is drawn in one colour.
struct Variant {
    const char* name;
    Cov kind;
    bool image;
    bool inlineMix;   // KRBlendSpan16Color's opaque path
    bool keepsTopBit; // KRBlendSpan16ColorMask8's byte 255
    // (mode, opacity, dst, src, coverage, count, colour)
    std::function<void(KRBlendMode, int32_t, uint16_t*, const uint16_t*, const void*, int16_t,
                       uint16_t)>
        call;
};

const std::vector<Variant>& Variants()
{
    static const std::vector<Variant> v = {
        {"Image", Cov::Fixed, true, false, false,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t* s, const void* c, int16_t n,
            uint16_t) { KRBlendSpan16Image(m, o, d, s, static_cast<const int32_t*>(c), n); }},
        {"ImageMask8", Cov::Byte, true, false, false,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t* s, const void* c, int16_t n,
            uint16_t) { KRBlendSpan16ImageMask8(m, o, d, s, static_cast<const uint8_t*>(c), n); }},
        {"ImageTopBit", Cov::SourceTopBit, true, false, false,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t* s, const void*, int16_t n,
            uint16_t) { KRBlendSpan16ImageTopBit(m, o, d, s, n); }},
        {"ColorTopBit", Cov::MaskTopBit, false, false, false,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t*, const void* c, int16_t n,
            uint16_t col) {
             // This blender takes the mask and count before the colour, while the other masked
             // colour blenders take the colour first.
             KRBlendSpan16ColorTopBit(m, o, d, static_cast<const uint16_t*>(c), n, col);
         }},
        {"Color", Cov::Fixed, false, true, false,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t*, const void* c, int16_t n,
            uint16_t col) { KRBlendSpan16Color(m, o, d, col, static_cast<const int32_t*>(c), n); }},
        {"ColorMask8", Cov::Byte, false, false, true,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t*, const void* c, int16_t n,
            uint16_t col) {
             KRBlendSpan16ColorMask8(m, o, d, col, static_cast<const uint8_t*>(c), n);
         }},
        {"ColorInverseMask8", Cov::Inverse, false, false, false,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t*, const void* c, int16_t n,
            uint16_t col) {
             KRBlendSpan16ColorInverseMask8(m, o, d, col, static_cast<const uint8_t*>(c), n);
         }},
        {"ColorFlat", Cov::Flat, false, false, false,
         [](KRBlendMode m, int32_t o, uint16_t* d, const uint16_t*, const void*, int16_t n,
            uint16_t col) { KRBlendSpan16ColorFlat(m, o, d, col, n); }},
    };
    return v;
}

struct Cell {
    uint16_t d;
    uint16_t s;
    int64_t raw; // 16.16 coverage, a byte, or for the top-bit kinds 1 present, 0 absent
};

// Works out the pixel a blender must leave behind. Two weights are prepared: formula combines
// coverage with opacity, and opaque is coverage alone. Multiply uses formula at any opacity; modes
// 0 and 19 use it only below whole opacity, and otherwise use opaque, whose two ends bypass
// mixing.
uint16_t Expected(const Variant& v, int mode, int64_t opacity, const Cell& c)
{
    if (opacity == 0 || !(mode == 0 || mode == 19 || mode == 6))
        return c.d;
    int64_t formula, opaque;
    switch (v.kind) {
    case Cov::Fixed: {
        const int64_t cov = Clamp(c.raw, 0, kWhole);
        formula = CoverageWeight(cov, opacity);
        opaque = cov;
        break;
    }
    case Cov::Byte:
    case Cov::Inverse: {
        const int64_t b = v.kind == Cov::Byte ? c.raw : 255 - c.raw;
        formula = ByteWeight(b, opacity);
        // 255 * 257 is 65535, one short of 0x10000, so byte 255 is mapped to whole separately;
        // otherwise it would be mixed and not stored.
        opaque = b == 255 ? kWhole : b * 257;
        break;
    }
    case Cov::Flat:
        formula = opacity;
        opaque = kWhole;
        break;
    default: // top bits: absent pixels stay at any opacity and in every mode
        if (c.raw == 0)
            return c.d;
        formula = opacity;
        opaque = kWhole;
        break;
    }
    if (mode == 6) {
        // The product starts with the source's top bit and fills in the three channels. Dividing
        // by 32 means white does not preserve a channel: 31 * 31 / 32 = 30.
        uint16_t t = WithCh16(0, 3, Ch16(c.s, 3));
        for (int ch = 0; ch < 3; ++ch)
            t = WithCh16(t, ch, Ch16(c.d, ch) * Ch16(c.s, ch) / 32);
        return Mix16(c.d, t, formula);
    }
    if (opacity != kWhole)
        return Mix16(c.d, c.s, formula);
    if (opaque <= 0)
        return c.d;
    // Whole coverage replaces the pixel, top bit included, except in the variant that keeps the
    // destination's top bit.
    if (opaque >= kWhole)
        return v.keepsTopBit ? WithCh16(c.s, 3, Ch16(c.d, 3)) : c.s;
    // KRBlendSpan16Color is held to Inline16 only here, at whole opacity with partial coverage;
    // below whole opacity it is held to Mix16 like the others.
    return v.inlineMix ? Inline16(c.d, c.s, opaque) : Mix16(c.d, c.s, opaque);
}

// Needs at least one cell and a count that fits int16_t. Colour blenders get cells[0].s as their
// colour, so all cells of such a span must share the same s.
void RunSpan(const Variant& v, int mode, int32_t opacity, const std::vector<Cell>& cells,
             const std::string& where)
{
    const int n = static_cast<int>(cells.size());
    // Padding around the source and coverage counts as fully covered (byte 0 for the inverse
    // mask), so a blender that runs past either end tends to overwrite a guard instead of skipping
    // it.
    std::vector<uint16_t> dst(n + 2 * kGuards, kGuard), src(n + 2 * kGuards, 0xFFFF),
        mask(n + 2 * kGuards, 0xFFFF);
    std::vector<int32_t> fixed(n + 2 * kGuards, 0x10000);
    std::vector<uint8_t> bytes(n + 2 * kGuards, v.kind == Cov::Inverse ? 0 : 255);
    for (int i = 0; i < n; ++i) {
        const Cell& c = cells[i];
        dst[kGuards + i] = c.d;
        src[kGuards + i] = c.s;
        // Every buffer is filled whatever the kind. Narrowing raw to a byte turns 0x10000 into 0,
        // which does no harm because a Fixed blender is handed the fixed buffer.
        fixed[kGuards + i] = static_cast<int32_t>(c.raw);
        bytes[kGuards + i] = static_cast<uint8_t>(c.raw);
        // Only the mask's top bit counts.
        mask[kGuards + i] = static_cast<uint16_t>((c.raw << 15) | ((i * 0x1357) & 0x7FFF));
    }
    // Source-top-bit and flat blenders also receive the byte pointer, but their wrappers ignore
    // it.
    const void* coverage = v.kind == Cov::Fixed        ? static_cast<const void*>(&fixed[kGuards])
                           : v.kind == Cov::MaskTopBit ? static_cast<const void*>(&mask[kGuards])
                                                       : static_cast<const void*>(&bytes[kGuards]);
    v.call(static_cast<KRBlendMode>(mode), opacity, &dst[kGuards], &src[kGuards], coverage,
           static_cast<int16_t>(n), cells[0].s);
    for (int i = 0; i < kGuards; ++i) {
        ASSERT_EQ(dst[i], kGuard) << where;
        ASSERT_EQ(dst[kGuards + n + i], kGuard) << where;
    }
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(dst[kGuards + i], Expected(v, mode, opacity, cells[i]))
            << where << std::hex << " d " << cells[i].d << " s " << cells[i].s << std::dec
            << " coverage " << cells[i].raw;
}

// Builds the cells per source, then runs every mode and opacity over them. A Fixed image blender
// gets one span of 6 * 6 * 9 = 324 pixels; a Fixed colour blender gets six spans of 54.
TEST(KRBlendSpan16, EveryVariantModeOpacityAndCoverageAgainstTheChannelFormulas)
{
    for (const Variant& v : Variants()) {
        const int64_t* covs = kBlendSpan16One;
        size_t nCov = 1;
        if (v.kind == Cov::Fixed)
            covs = kFixedCoverage, nCov = std::size(kFixedCoverage);
        else if (v.kind == Cov::Byte || v.kind == Cov::Inverse)
            covs = kBytes, nCov = std::size(kBytes);
        std::vector<std::vector<Cell>> spans;
        for (uint16_t s : kSource) {
            std::vector<Cell> cells;
            for (uint16_t d : kDest) {
                // Coverage is part of the source pixel here, so raw has to agree with the bit
                // forced into s, since Expected decides presence from raw alone.
                if (v.kind == Cov::SourceTopBit) {
                    // Both top-bit states of every source.
                    cells.push_back({d, static_cast<uint16_t>(s | 0x8000), 1});
                    cells.push_back({d, static_cast<uint16_t>(s & 0x7FFF), 0});
                } else if (v.kind == Cov::MaskTopBit) {
                    cells.push_back({d, s, 1});
                    cells.push_back({d, s, 0});
                } else {
                    for (size_t k = 0; k < nCov; ++k)
                        cells.push_back({d, s, covs[k]});
                }
            }
            // Image cells are appended to the first span, so one call meets changing sources and
            // coverages; colour cells need a span per colour.
            if (v.image && !spans.empty())
                spans.back().insert(spans.back().end(), cells.begin(), cells.end());
            else
                spans.push_back(cells);
        }
        for (int mode : kModes)
            for (int32_t opacity : kOpacities)
                for (size_t k = 0; k < spans.size(); ++k) {
                    std::ostringstream where;
                    where << v.name << " mode " << mode << " opacity 0x" << std::hex << opacity
                          << std::dec << " span " << k;
                    RunSpan(v, mode, opacity, spans[k], where.str());
                    // A failed ASSERT returns only from RunSpan, so the sweep has to stop itself.
                    if (HasFatalFailure())
                        return;
                }
    }
}

TEST(KRBlendSpan16, TheNamedEdgeCases)
{
    // Both values serve twice: passed by value as an opacity, and by address as a one-pixel
    // coverage array.
    const int32_t full = 0x10000, half = 0x8000;
    // Modes 1, 5 and 13 leave a 16-bit target alone.
    for (int mode : {1, 5, 13}) {
        uint16_t d = BlendSpan16P16(3, 4, 5);
        KRBlendSpan16Color(static_cast<KRBlendMode>(mode), full, &d, 0xFFFF, &full, 1);
        EXPECT_EQ(d, BlendSpan16P16(3, 4, 5)) << mode;
    }
    // Full coverage: the colour, its top bit included.
    uint16_t d = BlendSpan16P16(1, 2, 3, 0);
    KRBlendSpan16Color(kBlendNormal, full, &d, BlendSpan16P16(9, 9, 9, 1), &full, 1);
    EXPECT_EQ(d, BlendSpan16P16(9, 9, 9, 1));
    // Half coverage with colour 0: 31 - (31 >> 1) = 16, the top bit kept.
    d = BlendSpan16P16(31, 31, 31, 1);
    KRBlendSpan16Color(kBlendNormal, full, &d, 0, &half, 1);
    EXPECT_EQ(d, BlendSpan16P16(16, 16, 16, 1));
    // Byte 255 keeps the destination's top bit under the colour's channels.
    d = BlendSpan16P16(0, 0, 0, 1);
    const uint8_t b255 = 255;
    KRBlendSpan16ColorMask8(kBlendNormal, full, &d, BlendSpan16P16(7, 8, 9, 0), &b255, 1);
    EXPECT_EQ(d, BlendSpan16P16(7, 8, 9, 1));
    // The inverse mask's byte 0 stores the colour whole.
    const uint8_t b0 = 0;
    // d still holds the previous result with its top bit set, so ending with that bit clear shows
    // the whole pixel was replaced.
    KRBlendSpan16ColorInverseMask8(kBlendNormal, full, &d, BlendSpan16P16(7, 8, 9, 0), &b0, 1);
    EXPECT_EQ(d, BlendSpan16P16(7, 8, 9, 0));
    // An absent source pixel is untouched at any opacity and in multiply too.
    for (int32_t opacity : {full, 0xFFFF, half}) {
        for (int mode : {0, 6, 19}) {
            d = BlendSpan16P16(5, 6, 7, 1);
            // A white source makes a stray write visible in modes 0 and 19, where the channels
            // would move away from 5, 6, 7.
            const uint16_t s = BlendSpan16P16(31, 31, 31, 0);
            KRBlendSpan16ImageTopBit(static_cast<KRBlendMode>(mode), opacity, &d, &s, 1);
            EXPECT_EQ(d, BlendSpan16P16(5, 6, 7, 1)) << opacity << " " << mode;
        }
    }
    // White times white: 30 in each channel.
    d = 0x7FFF;
    KRBlendSpan16ColorFlat(kBlendMultiply, full, &d, 0x7FFF, 1);
    EXPECT_EQ(d, BlendSpan16P16(30, 30, 30));
}

TEST(KRBlendSpan16, CoverageOutsideTheUnitIsClampedFirst)
{
    for (int32_t c : {0x20000, 0x90000, 0x7FFFFFFF}) {
        uint16_t d = 0;
        // Clamped coverage times half opacity gives (31 * 16384 + 16384) / 32768 = 16. Unclamped,
        // 0x20000 would reach whole weight and give 31.
        KRBlendSpan16Color(kBlendNormal, 0x8000, &d, 0x7FFF, &c, 1);
        EXPECT_EQ(d, BlendSpan16P16(16, 16, 16)) << c; // weight 0x8000, not twice it
        d = 0;
        const uint16_t s = 0x7FFF;
        KRBlendSpan16Image(kBlendNormal, 0x8000, &d, &s, &c, 1);
        EXPECT_EQ(d, BlendSpan16P16(16, 16, 16)) << c;
    }
    const int32_t negative = -2;
    uint16_t d = BlendSpan16P16(4, 4, 4);
    // Negative coverage clamps to 0, so multiply has no weight to darken the pixel with.
    KRBlendSpan16Color(kBlendMultiply, 0x8000, &d, 0x7FFF, &negative, 1);
    EXPECT_EQ(d, BlendSpan16P16(4, 4, 4));
}

// Tries all 32 * 32 value pairs at each weight, with the expected pixel computed here and not
// taken from Expected.
TEST(KRMixPixel16, EveryChannelPairAtTheKeyWeights)
{
    for (int32_t w : {0, 1, 0x4000, 0x8000, 0xFFFF, 0x10000}) {
        for (int a = 0; a < 32; ++a) {
            for (int b = 0; b < 32; ++b) {
                // The three channels hold different functions of a and b, which exposes swapped
                // channels, and the opposite top bits show which pixel supplied that bit.
                const uint16_t d = BlendSpan16P16(a, 31 - a, a ^ 0x15, 0);
                const uint16_t s = BlendSpan16P16(b, 31 - b, b ^ 0x15, 1);
                // At the end weights the result is one input unchanged. In between, only the three
                // channels are replaced, so the destination's top bit stays.
                uint16_t want = w >= 0x10000 ? s : d;
                if (w >= 1 && w < 0x10000) {
                    for (int ch = 0; ch < 3; ++ch) {
                        // The weight is halved to a scale of 32768, and 16384 rounds to nearest.
                        // From 0 to 31 at 0x4000: (31 * 8192 + 16384) / 32768 = 8. Weight 1 halves
                        // to 0 and changes nothing.
                        const int64_t v =
                            Ch16(d, ch) * 32768 + (Ch16(s, ch) - Ch16(d, ch)) * (w / 2) + 16384;
                        want = WithCh16(want, ch, v < 0 ? 0 : v / 32768);
                    }
                }
                ASSERT_EQ(KRMixPixel16(d, s, w), want) << w << " " << a << " " << b;
            }
        }
    }
    // A weight below zero acts like 0 and returns the destination.
    EXPECT_EQ(KRMixPixel16(0x1234, 0xFEDC, -7), 0x1234);
}

} // namespace
