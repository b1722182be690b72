/*
 * Checks the span blenders, which lay a run of 32-bit pixels or a single colour over a destination
 * row under per-pixel coverage and an opacity. A table of adapters gives eight of them one call
 * signature, and one test drives these through a grid of modes, opacities and coverages. The
 * result is compared pixel by pixel with a slow reference that turns coverage into a weight, finds
 * the mode's target colour and mixes toward it. Both sides start from the same random seed, and
 * the reference must walk the pixels in order because dissolve takes one draw per pixel. Further
 * tests pin hand-worked results, long runs, the pattern blender and counts of zero or less.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KRBlendSpan32.h"
#include "KRHSLConversion.h"
#include "KRRendererRandom.h"
#include "support/KRBlendReference.h"

using namespace krblendref;

namespace {

// Fills the destination cells on both sides of a span, so a write outside the span shows up as a
// changed value.
constexpr uint32_t kBlendSpan32Guard = 0x5AA5C33Cu;
constexpr int kBlendSpan32Guards = 3;
constexpr int32_t kSeed = 0x2468ACE;

// How a raw coverage value is read: Fixed is clamped to 0 .. 0x10000, Byte counts up to 255 as
// full, Transparency and Inverse count down from 255, and Flat ignores the value and covers
// wholly.
enum class BlendSpan32Cov { Fixed, Byte, Transparency, Inverse, Flat };

// Destinations and sources: tops of 0, 255 and between, greys, pure colours, black.
const uint32_t kBlendSpan32Dest[] = {0x00000000, 0xFFFFFFFF, 0x64FF0000, 0x00808080,
                                     0x01102030, 0xC8F0E0D0, 0x7F7F0080};
const uint32_t kBlendSpan32Source[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x0000FF00,
                                       0x80C02040, 0x00808080, 0x3C2080F0};
// Beyond 0 .. 0x10000 the clamped value must decide.
const int64_t kBlendSpan32FixedCoverage[] = {
    0, 1, 0x8000, 0x10000, -2, -0x10000, 0x10100, 0x20000, 0x90000, INT32_MAX, INT32_MIN};
const int64_t kByteCoverage[] = {0, 1, 128, 255, 200};
// Serves both Transparency and Inverse, where 0 is full coverage and 255 is none.
const int64_t kTransparency[] = {0, 1, 128, 255};
// A single placeholder, so that the loop over coverages still yields one cell per destination for
// the kind that has no coverage.
const int64_t kFlat[] = {0};
// 0x10000 selects the opaque path, 0xFFFF is the nearest value that has to go through the weighted
// path, and 0 must leave the destination alone.
const int32_t kBlendSpan32Opacities[] = {0x10000, 0xFFFF, 0x8000, 0};
// Includes modes with no effect in any variant (-32768, -1, 18, 22, 100); 20 and 21 act only where
// topModes is set.
const int kBlendSpan32Modes[] = {-32768, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                 11,     12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 100};

// One blender behind a common signature, with the traits the reference needs to predict its
// result. The kind also decides which coverage buffer is passed, so it has to agree with the cast
// inside call.
struct BlendSpan32Variant {
    const char* name;
    BlendSpan32Cov kind;
    // True when each pixel has its own source; otherwise the last argument of call is the one
    // colour for the whole span.
    bool image;
    bool topModes;  // accepts 20, 21 and accumulates in 19
    bool inlineMix; // the opaque path mixes without rounding
    // (mode, opacity, dst, src or null, coverage buffer or null, count, colour)
    std::function<void(KRBlendMode, int32_t, uint32_t*, const uint32_t*, const void*, int16_t,
                       uint32_t)>
        call;
};

const std::vector<BlendSpan32Variant>& BlendSpan32Variants()
{
    static const std::vector<BlendSpan32Variant> v = {
        {"Image", BlendSpan32Cov::Fixed, true, false, false,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t* s, const void* c, int16_t n,
            uint32_t) { KRBlendSpan32Image(m, o, d, s, static_cast<const int32_t*>(c), n); }},
        {"ImageMask8", BlendSpan32Cov::Byte, true, false, false,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t* s, const void* c, int16_t n,
            uint32_t) { KRBlendSpan32ImageMask8(m, o, d, s, static_cast<const uint8_t*>(c), n); }},
        {"ImageTransparency", BlendSpan32Cov::Transparency, true, false, false,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t* s, const void*, int16_t n,
            uint32_t) { KRBlendSpan32ImageTransparency(m, o, d, s, n); }},
        {"ColorTransparency", BlendSpan32Cov::Transparency, false, false, false,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t*, const void* c, int16_t n,
            uint32_t col) {
             // The coverage here is a buffer of 32-bit pixels of which the top byte is the
             // transparency, hence the cast to uint32_t rather than to bytes.
             KRBlendSpan32ColorTransparency(m, o, d, static_cast<const uint32_t*>(c), n, col);
         }},
        {"Color", BlendSpan32Cov::Fixed, false, true, true,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t*, const void* c, int16_t n,
            uint32_t col) { KRBlendSpan32Color(m, o, d, col, static_cast<const int32_t*>(c), n); }},
        {"ColorMask8", BlendSpan32Cov::Byte, false, true, false,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t*, const void* c, int16_t n,
            uint32_t col) {
             KRBlendSpan32ColorMask8(m, o, d, col, static_cast<const uint8_t*>(c), n);
         }},
        {"ColorInverseMask8", BlendSpan32Cov::Inverse, false, false, false,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t*, const void* c, int16_t n,
            uint32_t col) {
             KRBlendSpan32ColorInverseMask8(m, o, d, col, static_cast<const uint8_t*>(c), n);
         }},
        {"ColorFlat", BlendSpan32Cov::Flat, false, false, false,
         [](KRBlendMode m, int32_t o, uint32_t* d, const uint32_t*, const void*, int16_t n,
            uint32_t col) { KRBlendSpan32ColorFlat(m, o, d, col, n); }},
    };
    return v;
}

// What a pixel's coverage value gives: the weight at the opacity, the weight of the
// opaque path (0 skipped, 0x10000 stored whole), and the byte of the top-byte modes.
struct Weights {
    int64_t formula;
    int64_t opaque;
    // -1 for Fixed and Flat, which have no byte; it differs from 0 so that it can't pass for an
    // empty byte.
    int64_t byte;
};

// Gives all three weights for one raw value, and the caller picks by path and mode. Fixed values
// are clamped before the opacity is applied, so an excess can't raise the weight: 0x20000 counts
// as 0x10000.
Weights WeightsOf(BlendSpan32Cov kind, int64_t raw, int64_t opacity)
{
    switch (kind) {
    case BlendSpan32Cov::Fixed: {
        const int64_t c = Clamp(raw, 0, kWhole);
        return {CoverageWeight(c, opacity), c, -1};
    }
    case BlendSpan32Cov::Flat:
        return {opacity, kWhole, -1};
    default: {
        const int64_t b = kind == BlendSpan32Cov::Byte ? raw : 255 - raw;
        // 257 spreads a byte over 16 bits, 128 becoming 32896, but 255 x 257 is 65535, one short
        // of whole. Without the special case a full byte would be mixed instead of stored.
        return {ByteWeight(b, opacity), b == 255 ? kWhole : b * 257, b};
    }
    }
}

// The factors add up to 100 and the sum is not divided, since it is only compared with another
// such sum.
int64_t Luminance(uint32_t p) { return 30 * Ch(p, 2) + 59 * Ch(p, 1) + 11 * Ch(p, 0); }

// The full-weight result of one channel for modes 6 to 12, the default being 12. Integer division
// is part of the expected result: in mode 6, 255 x 255 / 256 gives 254, not 255.
int64_t ChannelTarget(int mode, int64_t d, int64_t s)
{
    switch (mode) {
    case 6:
        return d * s / 256;
    case 7:
        return 255 - (255 - d) * (255 - s) / 255;
    case 8:
        // The two halves meet at d = 128, where the factor 511 - 256 is 255 and the result is
        // exactly s. Mode 10 is the same formula with d and s exchanged.
        return d > 127 ? 255 - (255 - s) * (511 - 2 * d) / 255 : 2 * d * s / 255;
    case 9: // truncation toward zero of a negative term
        // A source of 128 changes nothing. At the ends, s = 255 lifts d = 0 by 32385 / 510 = 63,
        // and s = 0 lowers d = 255 by 32640 / 510 = 64.
        return s > 127 ? d + (s - 128) * (255 - d) / 510 : d - (128 - s) * d / 510;
    case 10:
        return s > 127 ? 255 - (255 - d) * (511 - 2 * s) / 255 : 2 * s * d / 255;
    case 11:
        return d < s ? d : s;
    default:
        return d > s ? d : s;
    }
}

// The HSV word's bytes replaced: mask bits set where the source's byte is taken.
uint32_t HsvCombine(uint32_t d, uint32_t s, uint32_t mask)
{
    // Hue is in bits 24-31, saturation in 16-23, value in 8-15, and the pixel's own top byte rides
    // in 0-7. The masks passed in leave those low bits out, so the destination's top byte
    // survives.
    return KRHSVToRGB((KRRGBToHSV(d) & ~mask) | (KRRGBToHSV(s) & mask));
}

// Modes 1 to 17 on one pixel with weight w.
uint32_t TargetMode(int mode, uint32_t d, uint32_t s, int64_t w, CRandom& random)
{
    // This must come before the weight test: a pixel of weight 0 still uses up a draw, and because
    // of the <= it even takes the source when the draw is 0. Returning early would put all later
    // draws out of step.
    if (mode == 5)
        return random.NextDraw() <= w ? s : d;
    if (w < 1)
        return d;
    uint32_t t = d;
    switch (mode) {
    case 1: {
        // Hue and saturation come from the source; the low 16 bits, lightness and the top byte,
        // stay the destination's.
        const uint32_t hd = KRRGBToHSL(d), hs = KRRGBToHSL(s);
        t = KRHSLToRGB((hs & 0xFFFF0000u) | (hd & 0xFFFFu));
        break;
    }
    case 2:
        // The source plays no part here; only channels 0 to 2 are inverted, so the top byte stays.
        for (int c = 0; c < 3; ++c)
            t = WithCh(t, c, 255 - Ch(d, c));
        break;
    case 3:
        // Equal luminance keeps the destination. Otherwise the target is the whole source, so at
        // full weight its top byte is taken too, unlike in the modes that build their target from
        // d.
        if (Luminance(s) <= Luminance(d))
            return d;
        t = s;
        break;
    case 4: {
        const uint32_t hd = KRRGBToHSL(d), hs = KRRGBToHSL(s);
        // The source's lightness byte, bits 8-15, is moved into the hue position, while the
        // destination keeps its saturation, lightness and top byte.
        t = KRHSLToRGB((hd & 0x00FFFFFFu) | (((hs >> 8) & 0xFF) << 24));
        break;
    }
    case 13:
        for (int c = 0; c < 3; ++c) {
            // The weight scales the source before the difference is taken, so this mode returns
            // without the final mix, which would apply the weight twice. With s = 255 and w =
            // 0x8000 the scaled source is 128, and d = 100 gives 28.
            const int64_t sw = (Ch(s, c) * (w > kWhole ? kWhole : w) + 0x8000) >> 16;
            t = WithCh(t, c, sw > Ch(d, c) ? sw - Ch(d, c) : Ch(d, c) - sw);
        }
        return t;
    case 14:
        t = HsvCombine(d, s, 0xFF000000u);
        break;
    case 15:
        // A source without saturation leaves the pixel as it is; going on would put saturation 0
        // into the destination and turn it grey.
        if (((KRRGBToHSV(s) >> 16) & 0xFF) == 0)
            return d;
        t = HsvCombine(d, s, 0x00FF0000u);
        break;
    case 16:
        t = HsvCombine(d, s, 0xFFFF0000u);
        break;
    case 17:
        t = HsvCombine(d, s, 0x0000FF00u);
        break;
    default:
        for (int c = 0; c < 3; ++c)
            t = WithCh(t, c, ChannelTarget(mode, Ch(d, c), Ch(s, c)));
        break;
    }
    return Mix32(d, t, w);
}

// Saturates instead of wrapping: 100 + 200 gives 255, not 44.
uint32_t AddTop(uint32_t p, int64_t add) { return WithCh(p, 3, Clamp(Ch(p, 3) + add, 0, 255)); }

// The value one destination pixel must have after the blend. The random generator is passed by
// reference and moves on only in mode 5, so calls have to follow pixel order within a span.
uint32_t BlendSpan32Expected(const BlendSpan32Variant& v, int mode, int64_t opacity, uint32_t d,
                             uint32_t s, int64_t raw, CRandom& random)
{
    // Comes before everything else, so at opacity 0 mode 5 takes no draw either.
    if (opacity == 0)
        return d;
    // Variants without the top-byte modes treat 19 as a plain mix, while 20 and 21 fall through to
    // the unchanged destination at the end.
    if (mode == 19 && !v.topModes)
        mode = 0;
    const Weights w = WeightsOf(v.kind, raw, opacity);
    const bool opaque = opacity == kWhole;
    const bool fixed = v.kind == BlendSpan32Cov::Fixed;
    if (mode == 0 || mode == 19) {
        uint32_t out;
        // At full opacity the coverage itself is the weight, and a whole pixel is stored as it is,
        // top byte included. A partial one is mixed, with or without rounding according to the
        // variant.
        if (opaque) {
            if (w.opaque <= 0)
                return d;
            if (w.opaque >= kWhole)
                out = s;
            else
                out = v.inlineMix ? Inline32(d, s, w.opaque) : Mix32(d, s, w.opaque);
        } else {
            // A byte kind with a nonzero byte goes on even if its weight falls below 1, because
            // mode 19 must still add that byte to the top.
            if (w.formula < 1 && (fixed || w.byte == 0))
                return d;
            out = Mix32(d, s, w.formula);
        }
        if (mode == 19) {
            // Fixed coverage is scaled down to a byte, 0x8000 giving 127, and below full opacity
            // the opacity is already in it. The byte kinds add their byte without regard to
            // opacity.
            const int64_t added = fixed ? ((opaque ? w.opaque : w.formula) * 255) >> 16 : w.byte;
            // The sum starts from the destination's top byte, not from the mixed pixel, which may
            // hold the source's top byte after a whole store.
            out = WithCh(out, 3, Ch(AddTop(d, added), 3));
        }
        return out;
    }
    if ((mode == 20 || mode == 21) && v.topModes) {
        // Empty coverage is not skipped in these modes: mode 20 with a byte of 0 sets the top byte
        // to 0, whereas adding 0 in mode 21 changes nothing.
        const int64_t b = fixed ? ((opaque ? w.opaque : w.formula) * 255) >> 16 : w.byte;
        return mode == 20 ? WithCh(d, 3, b) : AddTop(d, b);
    }
    // These modes take the formula weight even at full opacity; there is no separate opaque path
    // for them.
    if (mode >= 1 && mode <= 17)
        return TargetMode(mode, d, s, w.formula, random);
    return d;
}

// Returns a table with static lifetime and stores its length in n. The values are raw, in the form
// the blender's coverage buffer holds them.
const int64_t* CoverageValues(BlendSpan32Cov kind, size_t& n)
{
    switch (kind) {
    case BlendSpan32Cov::Fixed:
        n = std::size(kBlendSpan32FixedCoverage);
        return kBlendSpan32FixedCoverage;
    case BlendSpan32Cov::Byte:
        n = std::size(kByteCoverage);
        return kByteCoverage;
    case BlendSpan32Cov::Flat:
        n = std::size(kFlat);
        return kFlat;
    default:
        n = std::size(kTransparency);
        return kTransparency;
    }
}

// One test pixel: destination, source and raw coverage. In a colour span all cells share the same
// s, since the blender gets a single colour.
struct BlendSpan32Cell {
    uint32_t d;
    uint32_t s;
    int64_t raw;
};

// One span through the blender and the reference; the guards around every buffer
// must stay.
void BlendSpan32RunSpan(const BlendSpan32Variant& v, int mode, int32_t opacity,
                        const std::vector<BlendSpan32Cell>& cells, const std::string& where)
{
    // The span must not be empty, as cells[0] is read below, and must fit an int16_t. The longest
    // one here has 7 x 7 x 11 = 539 cells.
    const int n = static_cast<int>(cells.size());
    std::vector<uint32_t> dst(n + 2 * kBlendSpan32Guards, kBlendSpan32Guard),
        src(n + 2 * kBlendSpan32Guards, 0x00FFFFFF);
    // Outside the span every coverage buffer means full coverage: 0x10000, a byte of 255, or 0 for
    // the inverse and transparency forms. A blender running past an end would therefore not be
    // hidden by empty coverage.
    std::vector<int32_t> fixed(n + 2 * kBlendSpan32Guards, 0x10000);
    std::vector<uint8_t> bytes(n + 2 * kBlendSpan32Guards,
                               v.kind == BlendSpan32Cov::Byte ? 255 : 0);
    std::vector<uint32_t> transparency(n + 2 * kBlendSpan32Guards, 0x00ABCDEF);
    for (int i = 0; i < n; ++i) {
        const BlendSpan32Cell& c = cells[i];
        dst[kBlendSpan32Guards + i] = c.d;
        src[kBlendSpan32Guards + i] = c.s;
        fixed[kBlendSpan32Guards + i] = static_cast<int32_t>(c.raw);
        bytes[kBlendSpan32Guards + i] = static_cast<uint8_t>(c.raw);
        // Only the top byte may be read.
        transparency[kBlendSpan32Guards + i] =
            (static_cast<uint32_t>(c.raw) << 24) | (0x123456u * i & 0xFFFFFF);
    }
    // Has to pick the element type to which the variant's adapter casts the pointer back. Flat
    // gets the bytes too, but its adapter ignores them.
    const void* coverage = v.kind == BlendSpan32Cov::Fixed
                               ? static_cast<const void*>(&fixed[kBlendSpan32Guards])
                           : v.kind == BlendSpan32Cov::Transparency
                               ? static_cast<const void*>(&transparency[kBlendSpan32Guards])
                               : static_cast<const void*>(&bytes[kBlendSpan32Guards]);
    const std::vector<uint32_t> srcBefore = src;
    // Reseeding for each span makes the result independent of the spans run before it; the
    // reference generator below starts from the same seed.
    KRRandomSetSeed(kSeed);
    v.call(static_cast<KRBlendMode>(mode), opacity, &dst[kBlendSpan32Guards],
           &src[kBlendSpan32Guards], coverage, static_cast<int16_t>(n), cells[0].s);
    CRandom random{kSeed};
    for (int i = 0; i < kBlendSpan32Guards; ++i) {
        ASSERT_EQ(dst[i], kBlendSpan32Guard) << where << " guard before " << i;
        ASSERT_EQ(dst[kBlendSpan32Guards + n + i], kBlendSpan32Guard)
            << where << " guard after " << i;
    }
    ASSERT_EQ(src, srcBefore) << where;
    for (int i = 0; i < n; ++i) {
        const BlendSpan32Cell& c = cells[i];
        const uint32_t want = BlendSpan32Expected(v, mode, opacity, c.d, c.s, c.raw, random);
        ASSERT_EQ(dst[kBlendSpan32Guards + i], want) << where << std::hex << " d " << c.d << " s "
                                                     << c.s << std::dec << " coverage " << c.raw;
    }
}

TEST(KRBlendSpan32, EveryVariantModeOpacityAndCoverageAgainstTheChannelFormulas)
{
    for (const BlendSpan32Variant& v : BlendSpan32Variants()) {
        size_t nCov = 0;
        const int64_t* covs = CoverageValues(v.kind, nCov);
        // An image span holds every (d, s, coverage); a colour span every (d, coverage).
        std::vector<std::vector<BlendSpan32Cell>> spans;
        for (uint32_t s : kBlendSpan32Source) {
            std::vector<BlendSpan32Cell> cells;
            for (uint32_t d : kBlendSpan32Dest)
                for (size_t k = 0; k < nCov; ++k) {
                    // This variant takes its coverage from the source's own top byte, so the value
                    // is written there as well and the cell's raw field agrees with the pixel.
                    uint32_t sv = s;
                    if (v.image && v.kind == BlendSpan32Cov::Transparency)
                        sv = (s & 0x00FFFFFFu) | (static_cast<uint32_t>(covs[k]) << 24);
                    cells.push_back({d, sv, covs[k]});
                }
            // Image cells of all sources are joined into one span of changing pixels. A colour
            // variant needs a span per source, because one call carries one colour.
            if (v.image && !spans.empty())
                spans.back().insert(spans.back().end(), cells.begin(), cells.end());
            else
                spans.push_back(cells);
        }
        for (int mode : kBlendSpan32Modes)
            for (int32_t opacity : kBlendSpan32Opacities)
                for (size_t k = 0; k < spans.size(); ++k) {
                    std::ostringstream where;
                    where << v.name << " mode " << mode << " opacity 0x" << std::hex << opacity
                          << std::dec << " span " << k;
                    BlendSpan32RunSpan(v, mode, opacity, spans[k], where.str());
                    // A failed ASSERT only leaves the helper it stands in, so the loops have to be
                    // stopped here.
                    if (HasFatalFailure())
                        return;
                }
    }
}

// One pixel through a blender, by hand.
uint32_t Image(int mode, int32_t opacity, uint32_t d, uint32_t s, int32_t c)
{
    // d, s and c are by-value copies, so their addresses serve as one-element buffers and the
    // caller's values stay untouched.
    KRBlendSpan32Image(static_cast<KRBlendMode>(mode), opacity, &d, &s, &c, 1);
    return d;
}
uint32_t Color(int mode, int32_t opacity, uint32_t d, uint32_t color, int32_t c)
{
    KRBlendSpan32Color(static_cast<KRBlendMode>(mode), opacity, &d, color, &c, 1);
    return d;
}

// The expected values are literals worked out by hand, so these checks don't depend on the
// reference functions above.
TEST(KRBlendSpan32, TheNamedEdgeCases)
{
    // Opaque and fully covered: the source whole, its top byte included.
    EXPECT_EQ(Image(0, 0x10000, 0x11223344, 0xAB00FF00, 0x10000), 0xAB00FF00u);
    // Half covered: half-way with rounding, 0 toward 255 gives 128; the top stays.
    EXPECT_EQ(Image(0, 0x10000, 0x7F000000, 0xFFFFFFFF, 0x8000), 0x7F808080u);
    // The colour's inline mix does not round: 127.
    EXPECT_EQ(Color(0, 0x10000, 0x00000000, 0xFFFF0000, 0x8000), 0x007F0000u);
    // Opacity 0x8000, full coverage: weight 0x8000.
    EXPECT_EQ(Image(0, 0x8000, 0x00000000, 0xFFFFFFFF, 0x10000), 0x00808080u);
    // Byte 255 at opacity 0xFFFF weighs 65526: mixed, so the destination's top stays.
    {
        // Blue comes to 255 x 65526 / 65536, which rounds to 255, the same as a whole store would
        // give. Only the top byte, 00 rather than FF, shows that the pixel was mixed.
        uint32_t d = 0x00000000;
        const uint32_t s = 0xFF0000FF;
        const uint8_t b = 255;
        KRBlendSpan32ImageMask8(kBlendNormal, 0xFFFF, &d, &s, &b, 1);
        EXPECT_EQ(d, 0x000000FFu);
    }
    // Mode 19, opaque, black over anything fully covered.
    EXPECT_EQ(Color(19, 0x10000, 0x12345678, 0x00000000, 0x10000), 0xFF000000u);
    // Mode 21 through a byte of 200 on a top of 100: 255, the colours kept.
    {
        uint32_t d = 0x64102030;
        const uint8_t b = 200;
        KRBlendSpan32ColorMask8(kBlendAccumulateCoverage, 0x10000, &d, 0xFFFFFFFF, &b, 1);
        EXPECT_EQ(d, 0xFF102030u);
    }
    // Multiply of white by white: 254; the destination's top byte kept at full weight.
    EXPECT_EQ(Color(6, 0x10000, 0x33FFFFFF, 0xFFFFFFFF, 0x10000), 0x33FEFEFEu);
    // Screen of 0 over anything: the destination.
    EXPECT_EQ(Color(7, 0x10000, 0x5A806040, 0x00000000, 0x10000), 0x5A806040u);
    // Lighter colour: equal luminance (30 x 118 = 30 x 59 + 59 x 30) keeps the
    // destination; one green step more takes the source whole.
    EXPECT_EQ(Color(3, 0x10000, 0x00760000, 0x993B1E00, 0x10000), 0x00760000u);
    // The source now has 30 x 59 + 59 x 31 = 3599 against 3540, and its top byte 0x99 comes along
    // at full weight.
    EXPECT_EQ(Color(3, 0x10000, 0x00760000, 0x993B1F00, 0x10000), 0x993B1F00u);
    // HSV saturation from a grey source: nothing.
    EXPECT_EQ(Color(15, 0x10000, 0x00FF0000, 0x00808080, 0x10000), 0x00FF0000u);
    // Modes outside the ranges and opacity 0.
    for (int mode : {18, 22, -1})
        EXPECT_EQ(Color(mode, 0x10000, 0x12345678, 0xFFFFFFFF, 0x10000), 0x12345678u) << mode;
    EXPECT_EQ(Color(0, 0, 0x12345678, 0xFFFFFFFF, 0x10000), 0x12345678u);
    // Mode 20 is not one of the image blender's modes, so even full coverage leaves the top byte
    // alone.
    EXPECT_EQ(Image(20, 0x10000, 0x12345678, 0xFFFFFFFF, 0x10000), 0x12345678u);
}

// The coverage the scan converter may hand over beyond 0 .. 0x10000.
TEST(KRBlendSpan32, CoverageOutsideTheUnitIsClampedFirst)
{
    // Weight -1 would have made 0 + (-1 x 255 >> 16) = -1, stored as 255.
    EXPECT_EQ(Color(19, 0x8000, 0x00102030, 0xFFFFFFFF, -2), 0x00102030u);
    EXPECT_EQ(Color(21, 0x8000, 0x00102030, 0xFFFFFFFF, -2), 0x00102030u);
    // Mode 20 on the opaque path: -2 sets 0, 0x10100 sets 255 (not 256 cut to 0).
    EXPECT_EQ(Color(20, 0x10000, 0x80102030, 0xFFFFFFFF, -2), 0x00102030u);
    EXPECT_EQ(Color(20, 0x10000, 0x00102030, 0xFFFFFFFF, 0x10100), 0xFF102030u);
    // Overlapping outlines and products past 32 bits weigh the opacity, no more.
    for (int32_t c : {0x20000, 0x90000, 0x7FFFFFFF}) {
        EXPECT_EQ(Image(0, 0x8000, 0x00000000, 0xFFFFFFFF, c), 0x00808080u) << c;
        EXPECT_EQ(Color(0, 0x8000, 0x00000000, 0xFFFFFFFF, c), 0x00808080u) << c;
        // The top byte gains 0x8000 x 255 >> 16 = 127, cut off, while the channels round 127.5 up
        // to 128.
        EXPECT_EQ(Color(19, 0x8000, 0x00000000, 0xFFFFFFFF, c), 0x7F808080u) << c;
        // Multiply target 127, half-way from 255: 255 + floor(-63.5).
        EXPECT_EQ(Color(6, 0x8000, 0x00FFFFFF, 0x00808080, c), 0x00BFBFBFu) << c;
    }
}

// The opaque colour path of modes 0 and 19 at every weight a partial pixel can have,
// for a few destinations and colours (black takes its own form of the mix).
TEST(KRBlendSpan32, TheOpaqueColourMixHoldsAtEveryWeight)
{
    const uint32_t dests[] = {0x00000000, 0xFFFFFFFF, 0x7F01FE80, 0x10C0407F};
    const uint32_t colors[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x00FF7F01, 0x80402010};
    for (uint32_t d : dests)
        for (uint32_t color : colors)
            for (int32_t c = 1; c < 0x10000; c += 37) {
                // c runs from 1 to 65528 in steps of 37, so neither the skip nor the whole store
                // is reached. At the last step 254 is added, and a top byte of 0x10 gives 270,
                // held at 255.
                const uint32_t top = std::min<uint32_t>(255, (d >> 24) + ((c * 255) >> 16));
                ASSERT_EQ(Color(0, 0x10000, d, color, c), Inline32(d, color, c))
                    << std::hex << d << " " << color << " " << c;
                ASSERT_EQ(Color(19, 0x10000, d, color, c),
                          (Inline32(d, color, c) & 0x00FFFFFFu) | top << 24)
                    << std::hex << d << " " << color << " " << c;
            }
}

// Long spans go by runs of whole and empty coverage: any mix of runs of any length gives
// what the same pixels give one by one.
TEST(KRBlendSpan32, ASpanOfRunsGivesWhatItsPixelsGiveOneByOne)
{
    // A local generator with a fixed start makes the trials repeatable and leaves the renderer's
    // random state alone.
    uint32_t state = 0x5EED;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // the remainder is taken.
        return (state >> 8) % n;
    };
    // Empty (0, -5) and whole (0x10000, 0x10040) each appear in two forms, so a run may consist of
    // differing raw values that clamp to the same one.
    const int32_t values[] = {0, -5, 0x10000, 0x10040, 0x4000, 1, 0xFFFF};
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<int32_t> coverage;
        // Runs are 1 to 40 pixels long and the last may overshoot, so a span has 300 to 339
        // pixels.
        while (coverage.size() < 300) {
            const int32_t v = values[next(7)];
            for (uint32_t k = next(40) + 1; k > 0; --k)
                coverage.push_back(v);
        }
        const int16_t n = static_cast<int16_t>(coverage.size());
        // Every third trial uses black, and the mode alternates between 0 and 19, so both modes
        // meet black and other colours.
        const uint32_t color = trial % 3 == 0 ? 0 : 0x80000000u | next(0xFFFFFF);
        const int mode = trial % 2 ? 19 : 0;
        std::vector<uint32_t> spans(n), pixels(n);
        for (int16_t i = 0; i < n; ++i)
            spans[i] = pixels[i] = 0x01000000u * (i % 200) + next(0xFFFFFF);
        // The whole span goes through in one call; below, the same pixels go through calls of
        // count 1, in which no run can form.
        KRBlendSpan32Color(static_cast<KRBlendMode>(mode), 0x10000, spans.data(), color,
                           coverage.data(), n);
        for (int16_t i = 0; i < n; ++i)
            pixels[i] = Color(mode, 0x10000, pixels[i], color, coverage[i]);
        ASSERT_EQ(spans, pixels) << "trial " << trial;
    }
}

// Raises b to the power e modulo m by repeated squaring. With m below 2^31, as here, each product
// stays under 2^62 and fits an int64_t.
int64_t PowMod(int64_t b, int64_t e, int64_t m)
{
    int64_t r = 1;
    for (b %= m; e > 0; e >>= 1, b = b * b % m)
        if (e & 1)
            r = r * b % m;
    return r;
}

TEST(KRBlendSpan32, DissolveDrawsOncePerPixelFromTheSeededState)
{
    // A seed whose next state has bits 12-27 clear: the first draw is 0.
    const int64_t p = 2147483647;
    // p is prime, so 16807 to the power p - 2 is the inverse of 16807 modulo p. Multiplying the
    // wanted state 0x10000123 by it gives the seed that a step of 16807 x state mod p turns into
    // that state.
    const int32_t seed = static_cast<int32_t>(0x10000123LL * PowMod(16807, p - 2, p) % p);
    const int n = 300;
    std::vector<uint32_t> dst(n, 0x11223344);
    std::vector<int32_t> none(n, 0);
    KRRandomSetSeed(seed);
    KRBlendSpan32Color(kBlendDissolve, 0x10000, dst.data(), 0xAABBCCDD, none.data(), n);
    EXPECT_EQ(dst[0], 0xAABBCCDDu); // weight 0, draw 0
    CRandom random{seed};
    int drawn = 0;
    for (int i = 0; i < n; ++i) {
        const bool zero = random.NextDraw() == 0;
        EXPECT_EQ(dst[i], zero ? 0xAABBCCDDu : 0x11223344u) << i;
        drawn += zero;
    }
    EXPECT_EQ(drawn, 1);
    // Equal states after the span show that the blender took exactly as many draws as there are
    // pixels.
    EXPECT_EQ(KRRandomState(), random.state);
    // At full weight every pixel takes the source whole, and each still draws once.
    std::vector<int32_t> full(n, 0x10000);
    // The same seed again, now at weight 0x10000. A draw made of 16 bits is at most 0xFFFF, so the
    // comparison holds for every pixel.
    KRRandomSetSeed(seed);
    KRBlendSpan32Color(kBlendDissolve, 0x10000, dst.data(), 0x01020304, full.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(dst[i], 0x01020304u) << i;
    CRandom again{seed};
    for (int i = 0; i < n; ++i)
        again.NextDraw();
    EXPECT_EQ(KRRandomState(), again.state);
}

TEST(KRBlendSpan32, PatternGatesPixelsFromTheStartIndex)
{
    const uint8_t pattern[] = {1, 0, 0, 7, 1};
    // 13 mod 5 is 3, so the entries met are 7, 1, 1, 0, 0 and then again from the 7. Any nonzero
    // entry lets the pixel through, not just 1.
    const uint16_t length = 5, start = 13; // starts at pattern[3]
    const int64_t covs[] = {0x10000, 0x8000, 1, 0, -2, 0x30000};
    for (uint32_t color : {0xFFFF8000u, 0x00000000u}) {
        for (int32_t opacity : {0x10000, 0xFFFF, 0x8000, 0}) {
            const int n = 40;
            std::vector<uint32_t> dst(n + 2 * kBlendSpan32Guards, kBlendSpan32Guard);
            std::vector<int32_t> cov(n + 2 * kBlendSpan32Guards, 0x10000);
            for (int i = 0; i < n; ++i) {
                dst[kBlendSpan32Guards + i] = kBlendSpan32Dest[i % std::size(kBlendSpan32Dest)];
                // Coverage changes every 3 pixels and the pattern repeats every 5, so over the 40
                // pixels each coverage value meets both open and closed entries.
                cov[kBlendSpan32Guards + i] = static_cast<int32_t>(covs[(i / 3) % std::size(covs)]);
            }
            const std::vector<uint32_t> before = dst;
            KRBlendSpan32ColorPattern(opacity, &dst[kBlendSpan32Guards], color,
                                      &cov[kBlendSpan32Guards], n, pattern, length, start);
            // The loop takes in the guards as well: for k outside 0 .. n - 1 the expected value
            // stays what it was before the call.
            for (int i = 0; i < n + 2 * kBlendSpan32Guards; ++i) {
                uint32_t want = before[i];
                const int k = i - kBlendSpan32Guards;
                if (k >= 0 && k < n && opacity != 0 && pattern[(start + k) % length] != 0) {
                    const int64_t c = Clamp(cov[i], 0, kWhole);
                    // The same split as for the plain colour blender: a rounded mix below full
                    // opacity, and at full opacity a whole store or the unrounded inline mix.
                    if (opacity != kWhole)
                        want = Mix32(want, color, CoverageWeight(c, opacity));
                    else if (c >= kWhole)
                        want = color;
                    else if (c > 0)
                        want = Inline32(want, color, c);
                }
                ASSERT_EQ(dst[i], want)
                    << std::hex << color << " " << opacity << std::dec << " at " << k;
            }
        }
    }
    // A pattern of length 0 draws nothing (rather than divide by it).
    uint32_t d = 0x12345678;
    const int32_t c = 0x10000;
    KRBlendSpan32ColorPattern(0x10000, &d, 0xFFFFFFFF, &c, 1, pattern, 0, 0);
    EXPECT_EQ(d, 0x12345678u);
}

TEST(KRBlendSpan32, CountsOfZeroAndBelowDrawNothing)
{
    uint32_t d[2] = {0x12345678, 0x12345678};
    const uint32_t s[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    const int32_t c[2] = {0x10000, 0x10000};
    const uint8_t b[2] = {255, 255};
    // -32768 is included because it has no positive counterpart in 16 bits, so a count that is
    // negated or decremented in that type would not behave like -1.
    for (int16_t n : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        KRBlendSpan32Image(kBlendNormal, 0x10000, d, s, c, n);
        KRBlendSpan32ImageMask8(kBlendNormal, 0x10000, d, s, b, n);
        KRBlendSpan32ImageTransparency(kBlendNormal, 0x10000, d, s, n);
        KRBlendSpan32ColorTransparency(kBlendNormal, 0x10000, d, s, n, 0);
        KRBlendSpan32Color(kBlendSetCoverage, 0x10000, d, 0, c, n);
        KRBlendSpan32ColorMask8(kBlendSetCoverage, 0x10000, d, 0, b, n);
        KRBlendSpan32ColorInverseMask8(kBlendNormal, 0x10000, d, 0, b, n);
        KRBlendSpan32ColorFlat(kBlendNormal, 0x10000, d, 0, n);
        KRBlendSpan32ColorPattern(0x10000, d, 0, c, n, b, 1, 0);
    }
    EXPECT_EQ(d[0], 0x12345678u);
    EXPECT_EQ(d[1], 0x12345678u);
}

} // namespace
