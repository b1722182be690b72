// The coverage mask: fills, tiling, mask arithmetic, sampling and the two blurs, whose
// taps outside the mask count 0.
#include <cmath>

#include "CPixelMap.h"
#include "KRBlendSpan32.h"
#include "KRPixelFX.h"
#include "KRRendererMemory.h"

namespace {

inline int32_t RoundToFixed(double v) { return static_cast<int32_t>(std::llround(v * 65536.0)); }

// log2 of a 16.16 length in 16.16: whole passes n and the last pass's weight f. False
// below one pixel, where nothing is blurred.
bool Schedule(int32_t length, int32_t& n, int32_t& f)
{
    if (length <= 0)
        return false;
    // Three pixels, 196608, have log2 1.58496, so t is 103872, n is 1 and f is 38336. Exactly one
    // pixel gives n = 0 and f = 0; half a pixel gives n = -1 and the answer false.
    const int32_t t = RoundToFixed(std::log2(length / 65536.0));
    n = t >> 16;
    // The shift goes through unsigned because n may be negative here; f lies in 0 to 65535 for
    // either sign of n.
    f = t - static_cast<int32_t>(static_cast<uint32_t>(n) << 16);
    return n >= 0;
}

inline int32_t At(const CPixelMap<uint8_t>& m, int32_t x, int32_t y)
{
    return x < 0 || y < 0 || x >= m.width || y >= m.height ? 0 : m.Row(y)[x];
}

} // namespace

CPixelMap<uint8_t>::CPixelMap(int32_t h, int32_t w, uint8_t* pixels)
{
    Init(pixels, w, h, static_cast<uint32_t>(w), true);
}

void CPixelMap<uint8_t>::Fill(uint8_t value)
{
    if (height > 0)
        KRFillPixelMap(this, value);
}

void CPixelMap<uint8_t>::CopyTiledRow(int32_t y, int32_t x, int32_t count, uint8_t* dst) const
{
    TiledRow(y, x, count, dst);
}

// The mask's size sets the loops and dst's size is not tested, so dst must be at least as wide and
// high as the mask.
void CPixelMap<uint8_t>::DrawColorThrough(CPixelMap<uint32_t>& dst, uint32_t color,
                                          KRBlendMode mode, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        KRBlendSpan32ColorMask8(mode, opacity, dst.Row(y), color, Row(y),
                                static_cast<int16_t>(width));
}

void CPixelMap<uint8_t>::CompositeColorBehind(CPixelMap<uint32_t>& dst, uint32_t color, uint32_t,
                                              int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        KRCompositeBehindSpan32ColorMask8(opacity, dst.Row(y), color, Row(y), width);
}

void CPixelMap<uint8_t>::UnionWith(const CPixelMap& other)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* d = Row(y);
        const uint8_t* s = other.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sv = s[x], dv = d[x];
            // These skips also protect the value from rounding: the formula below would turn s =
            // 0, d = 100 into 99 and s = 1, d = 255 into 254.
            if (sv == 0 || dv == 255)
                continue;
            // s + (255 - s) * d / 255, with * 257 >> 16 in place of the division: 128 and 128 give
            // 128 + 63 = 191.
            d[x] = static_cast<uint8_t>(
                sv == 255 || dv == 0 ? sv : sv + (((255 - sv) * dv * 257) >> 16));
        }
    }
}

// The top byte becomes 255 minus the coverage: coverage 200 over 0x80112233 leaves 0x37112233.
void CPixelMap<uint8_t>::StoreAsTransparency(CPixelMap<uint32_t>& dst) const
{
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* m = Row(y);
        uint32_t* p = dst.Row(y);
        for (int32_t x = 0; x < width; ++x)
            p[x] = (p[x] & 0x00FFFFFFu) | (static_cast<uint32_t>(255 - m[x]) << 24);
    }
}

uint8_t CPixelMap<uint8_t>::GetValue(int16_t x, int16_t y) const
{
    return static_cast<uint8_t>(At(*this, x, y));
}

uint8_t CPixelMap<uint8_t>::SampleNearest(float x, float y) const
{
    if (!(x >= 0.0f && y >= 0.0f && x < width && y < height))
        return 0; // outside, or not a number
    return Row(static_cast<int32_t>(std::floor(y)))[static_cast<int32_t>(std::floor(x))];
}

uint8_t CPixelMap<uint8_t>::SampleBilinear(float x, float y) const
{
    if (!(x >= 0.0f && y >= 0.0f && x < width && y < height))
        return 0;
    const int32_t ix = static_cast<int32_t>(std::floor(x)),
                  iy = static_cast<int32_t>(std::floor(y));
    // At the last column or row the neighbour is the pixel itself, so the edge repeats instead of
    // fading to 0.
    const int32_t nx = ix + 1 < width ? ix + 1 : ix, ny = iy + 1 < height ? iy + 1 : iy;
    const int32_t fx = RoundToFixed(x - ix), fy = RoundToFixed(y - iy);
    const int32_t p00 = Row(iy)[ix], p10 = Row(iy)[nx], p01 = Row(ny)[ix], p11 = Row(ny)[nx];
    const int32_t left = p00 + (((p01 - p00) * fy) >> 16);
    const int32_t right = p10 + (((p11 - p10) * fy) >> 16);
    return static_cast<uint8_t>(left + (((right - left) * fx) >> 16));
}

// Weights 1, 2, 1 over four, down the columns into scratch, then along the rows back into this
// map; in place, later taps would read changed pixels. With d = 1 a lone 255 becomes 127 in
// scratch and ends as 63.
void CPixelMap<uint8_t>::BlurPass(CPixelMap& scratch, int32_t d)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            scratch.Row(y)[x] = static_cast<uint8_t>(
                (At(*this, x, y - d) + 2 * Row(y)[x] + At(*this, x, y + d)) >> 2);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            Row(y)[x] = static_cast<uint8_t>(
                (At(scratch, x - d, y) + 2 * scratch.Row(y)[x] + At(scratch, x + d, y)) >> 2);
}

void CPixelMap<uint8_t>::BlurPassPartial(CPixelMap& scratch, int32_t d, int32_t f)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            scratch.Row(y)[x] = static_cast<uint8_t>(
                (At(*this, x, y - d) + 2 * Row(y)[x] + At(*this, x, y + d)) >> 2);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // This is still the unblurred value, since the vertical step wrote to scratch alone. m
            // = 255, h = 63 and f = 32768 give 159.
            const int32_t m = Row(y)[x];
            const int32_t h =
                (At(scratch, x - d, y) + 2 * scratch.Row(y)[x] + At(scratch, x + d, y)) >> 2;
            Row(y)[x] = static_cast<uint8_t>(m + (((h - m) * f) >> 16));
        }
}

// Runs n whole passes, the tap distance doubling from 1, then one at 1 << n weighted by f, so
// strength grows smoothly between powers of two. Three pixels give a whole pass at 1 and a pass at
// 2 of weight 38336.
void CPixelMap<uint8_t>::Blur(int32_t radius)
{
    int32_t n, f;
    if (width <= 0 || height <= 0 || !Schedule(radius, n, f))
        return;
    CPixelMap scratch(CPixelRect(0, 0, height, width));
    for (int32_t i = 0; i < n; ++i)
        BlurPass(scratch, 1 << i);
    BlurPassPartial(scratch, 1 << n, f);
}

int16_t CPixelMap<uint8_t>::MotionSample(int32_t x, int32_t y, int32_t dx, int32_t dy) const
{
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int32_t ix = adx >> 16, iy = ady >> 16;
    int32_t fx = adx & 0xFFFF, fy = ady & 0xFFFF;
    int32_t px = x + ix, qx = x - ix - 1, py = y + iy, qy = y - iy - 1;
    // A negative offset takes the corner on the lower side and turns the fraction round: -1.25
    // pixels gives px = x - 2 and fx = 49152.
    if (dx < 0)
        px = x - ix - 1, qx = x + ix, fx = 0x10000 - fx;
    if (dy < 0)
        py = y - iy - 1, qy = y + iy, fy = 0x10000 - fy;
    // A sample whose corner lies outside counts 0 in all four pixels.
    auto inside = [this](int32_t cx, int32_t cy) {
        return cx >= 0 && cy >= 0 && cx < width && cy < height;
    };
    const bool first = inside(px, py), second = inside(qx, qy);
    if (!first && !second)
        return 0;
    // At still tests the bounds, since a corner on the last column or row has neighbours past the
    // edge.
    auto corner = [&](bool in, int32_t cx, int32_t cy) { return in ? At(*this, cx, cy) : 0; };
    const int32_t a = corner(first, px, py) + corner(second, qx + 1, qy + 1);
    const int32_t b = corner(first, px, py + 1) + corner(second, qx + 1, qy);
    const int32_t c = corner(first, px + 1, py) + corner(second, qx, qy + 1);
    const int32_t e = corner(first, px + 1, py + 1) + corner(second, qx, qy);
    const int32_t left = a + (((b - a) * fy) >> 16);
    const int32_t right = c + (((e - c) * fy) >> 16);
    return static_cast<int16_t>(left + (((right - left) * fx) >> 16));
}

namespace {

// The angle is in 16.16 radians, the length in whole pixels and the offsets in 16.16: length 4 at
// angle 0 gives dx = 262144, dy = 0.
void MotionOffsets(int32_t length, int32_t angle, int32_t& dx, int32_t& dy)
{
    const double a = angle / 65536.0;
    dx = length * RoundToFixed(std::cos(a));
    dy = length * RoundToFixed(std::sin(a));
}

} // namespace

// The sum already holds both sides, so the weights are quarter, half, quarter. dst must be another
// map, as later pixels still read earlier ones.
void CPixelMap<uint8_t>::MotionBlurPass(CPixelMap& dst, int32_t length, int32_t angle) const
{
    int32_t dx, dy;
    MotionOffsets(length, angle, dx, dy);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            dst.Row(y)[x] = static_cast<uint8_t>((MotionSample(x, y, dx, dy) + 2 * Row(y)[x]) >> 2);
}

void CPixelMap<uint8_t>::MotionBlurPassPartial(CPixelMap& dst, int32_t length, int32_t angle,
                                               int32_t weight) const
{
    int32_t dx, dy;
    MotionOffsets(length, angle, dx, dy);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t m = Row(y)[x];
            const int32_t v = (MotionSample(x, y, dx, dy) + 2 * m) >> 2;
            dst.Row(y)[x] = static_cast<uint8_t>(m + (((v - m) * weight) >> 16));
        }
}

void CPixelMap<uint8_t>::MotionBlur(int32_t length, int32_t angle)
{
    int32_t n, f;
    if (width <= 0 || height <= 0 || !Schedule(length, n, f))
        return;
    // The two maps take turns as source; the result ends in this map's own block.
    CPixelMap scratch(CPixelRect(0, 0, height, width));
    bool inScratch = false;
    // There are n + 1 passes: 3 pixels give two, ending in this map; 4 pixels give three, ending
    // in scratch and needing the copy below.
    for (int32_t i = 0; i <= n; ++i) {
        const CPixelMap& from = inScratch ? scratch : *this;
        CPixelMap& to = inScratch ? *this : scratch;
        if (i < n)
            from.MotionBlurPass(to, 1 << i, angle);
        else
            from.MotionBlurPassPartial(to, 1 << n, angle, f);
        inScratch = !inScratch;
    }
    if (inScratch)
        for (int32_t y = 0; y < height; ++y)
            KRCopyBytes(Row(y), scratch.Row(y), width);
}
