// Pixel reads, fades and the two blurs of the 32- and 16-bit maps, written once over a
// description of each pixel's channels: four bytes, or three 5-bit channels and a
// one-bit top.
#include <cmath>

#include "CPixelMap.h"
#include "KRRendererMemory.h"

namespace {

// Left undefined, so a map of another pixel type does not compile until it gets its own
// specialisation.
template <class T> struct CChannels;

template <> struct CChannels<uint32_t> {
    static constexpr int kTop = 3;
    static int32_t Get(uint32_t p, int c) { return static_cast<int32_t>((p >> (8 * c)) & 0xFF); }
    // The mask keeps a value out of the neighbouring channels and makes Put(c, -1) the bit mask of
    // channel c.
    static uint32_t Put(int c, int32_t v) { return (static_cast<uint32_t>(v) & 0xFF) << (8 * c); }
    // The value a tap outside the map reads: colours 0, the top byte 255.
    static int32_t Outside(int c) { return c == kTop ? 255 : 0; }
    // What a replaced or outside pixel of the two-point sampler has as its top.
    static uint32_t MarkOutside(uint32_t p) { return p | 0xFF000000u; }
};

// The top bit is a one-bit channel; outside the map it reads as set, as the 32-bit top
// byte reads 255, so a uniform set top bit stays set at the borders.
template <> struct CChannels<uint16_t> {
    static constexpr int kTop = 3;
    static int32_t Get(uint16_t p, int c) { return c == kTop ? p >> 15 : (p >> (5 * c)) & 0x1F; }
    static uint16_t Put(int c, int32_t v)
    {
        return static_cast<uint16_t>(c == kTop ? (v & 1) << 15 : (v & 0x1F) << (5 * c));
    }
    static int32_t Outside(int c) { return c == kTop ? 1 : 0; }
    static uint16_t MarkOutside(uint16_t p) { return p & 0x7FFF; }
};

inline int32_t RoundToFixed(double v) { return static_cast<int32_t>(std::llround(v * 65536.0)); }

// Whole passes n and the last pass's weight f; false below one pixel.
bool Schedule(int32_t length, int32_t& n, int32_t& f)
{
    if (length <= 0)
        return false;
    // The quotient of logs may miss a whole number by a hair; rounding to 16.16 restores it, so 8
    // pixels give n = 3 and f = 0.
    const double k = std::log(length * static_cast<double>(1.0f / 65536.0f)) / std::log(2.0);
    const int32_t k16 = RoundToFixed(k);
    n = static_cast<int16_t>(k16 >> 16);
    f = k16 - static_cast<int32_t>(static_cast<uint32_t>(n) << 16);
    return n >= 0;
}

// The pass's tap along one axis: v - g and v + g, outside values beyond the ends.
template <class T> T FilterTaps(const T* lo, const T& mid, const T* hi)
{
    using C = CChannels<T>;
    T out = 0;
    for (int c = 0; c <= C::kTop; ++c) {
        const int32_t a = lo ? C::Get(*lo, c) : C::Outside(c);
        const int32_t b = hi ? C::Get(*hi, c) : C::Outside(c);
        // Four equal parts over four keep a uniform area unchanged. The one-bit top stays set only
        // if all three taps are set: (1 + 2 + 0) >> 2 is 0.
        out |= C::Put(c, (a + 2 * C::Get(mid, c) + b) >> 2);
    }
    return out;
}

// Moves p toward v by w / 65536 in each channel, rounding down, so w = 0 returns p. On the one-bit
// top a weight above 0 already clears a set bit if v's is clear, while one below 65536 cannot set
// a clear bit.
template <class T> T Toward(T p, T v, int32_t w)
{
    using C = CChannels<T>;
    T out = 0;
    for (int c = 0; c <= C::kTop; ++c) {
        const int32_t a = C::Get(p, c);
        out |= C::Put(c, a + (((C::Get(v, c) - a) * w) >> 16));
    }
    return out;
}

// Halves round down, so 31 and 30 give 30, and the one-bit top needs both pixels set.
template <class T> T Average(T a, T b)
{
    using C = CChannels<T>;
    T out = 0;
    for (int c = 0; c <= C::kTop; ++c)
        out |= C::Put(c, (C::Get(a, c) + C::Get(b, c)) >> 1);
    return out;
}

template <class T> void VerticalPass(const CPixelMapCommon<T>& p, CPixelMapCommon<T>& s, int32_t g)
{
    for (int32_t y = 0; y < p.height; ++y) {
        // A row beyond the map becomes null, which FilterTaps reads as the outside values. p and s
        // must be different maps, since later rows still need the originals above them.
        const T* up = y - g >= 0 ? p.Row(y - g) : nullptr;
        const T* down = y + g < p.height ? p.Row(y + g) : nullptr;
        const T* mid = p.Row(y);
        T* out = s.Row(y);
        for (int32_t x = 0; x < p.width; ++x)
            out[x] = FilterTaps<T>(up ? up + x : nullptr, mid[x], down ? down + x : nullptr);
    }
}

template <class T> T HorizontalAt(const T* row, int32_t x, int32_t g, int32_t width)
{
    return FilterTaps<T>(x - g >= 0 ? row + x - g : nullptr, row[x],
                         x + g < width ? row + x + g : nullptr);
}

// d is in whole pixels, the angle in 16.16 radians and the offsets in 16.16. The trigonometry is
// rounded to float before it is scaled.
void MotionOffsets(int32_t d, int32_t angle, int32_t& dx, int32_t& dy)
{
    const float theta = angle * (1.0f / 65536.0f);
    dx = d * RoundToFixed(static_cast<float>(std::cos(theta)));
    dy = d * RoundToFixed(static_cast<float>(std::sin(theta)));
}

} // namespace

template <class T> T CPixelMapEffects<T>::SampleNearest(T& out, float x, float y) const
{
    // A read outside the map (or of a coordinate that is not a number) answers 0.
    out = 0;
    // The range is tested before the casts because converting a float that does not fit int16_t is
    // undefined.
    if (!(x >= -32768.0f && x < 32768.0f && y >= -32768.0f && y < 32768.0f))
        return out;
    int16_t ix = static_cast<int16_t>(x), iy = static_cast<int16_t>(y);
    // The cast cuts toward zero, so a negative fraction is stepped down to its floor: -0.5 becomes
    // -1, which lies outside, instead of reading column 0.
    if (x < ix)
        --ix;
    if (y < iy)
        --iy;
    return GetValue(out, ix, iy);
}

template <class T> T CPixelMapEffects<T>::GetValue(T& out, int16_t x, int16_t y) const
{
    out = 0;
    if (x >= 0 && y >= 0 && x < this->width && y < this->height)
        out = this->Row(y)[x];
    return out;
}

template <class T> double CPixelMapEffects<T>::FadeCurve(uint16_t kind, double t)
{
    // The curves meet at t = 0 and t = 1. At t = 0.25 kinds 1, 2 and 3 give 0.15625, 0.0625 and
    // 0.4375, and other kinds 0.25.
    switch (kind) {
    case 1:
        return 3 * t * t - 2 * t * t * t;
    case 2:
        return t * t;
    case 3:
        return 2 * t - t * t;
    default:
        return t;
    }
}

template <class T>
void CPixelMapEffects<T>::FadeToColor(T color, int16_t direction, double far, double near,
                                      uint16_t kind)
{
    const TKRRect bounds(0, 0, this->width, this->height);
    FadeToColorInRect(color, direction, far, near, kind, &bounds, &bounds);
}

template <class T>
void CPixelMapEffects<T>::FadeToColorInRect(T color, int16_t direction, double far, double near,
                                            uint16_t kind, const TKRRect* area,
                                            const TKRRect* gradient)
{
    using C = CChannels<T>;
    if (this->height == 0 || direction < 0 || direction > 3 || !area || !gradient)
        return;
    TKRRect rel = *area;
    // An inverted area is not moved and fades nothing, because one of the two loops below finds
    // its end before its start.
    if (rel.left <= rel.right && rel.top <= rel.bottom) {
        rel.left -= gradient->left, rel.right -= gradient->left;
        rel.top -= gradient->top, rel.bottom -= gradient->top;
    }
    const bool rows = direction == 0 || direction == 2;
    const bool inverted = gradient->left > gradient->right || gradient->top > gradient->bottom;
    const int32_t n =
        inverted ? 0 : (rows ? gradient->bottom - gradient->top : gradient->right - gradient->left);
    if (n <= 0)
        return; // a gradient of no size fades nothing
    const int32_t first = rows ? rel.top : rel.left, end = rows ? rel.bottom : rel.right;
    // The lines stay inside the map, whatever the area says.
    const int32_t lines = rows ? this->height : this->width;
    const int32_t across = rows ? this->width : this->height;
    int32_t extent = rows ? rel.right - rel.left : rel.bottom - rel.top;
    extent = extent < across ? extent : across;
    double amount, t;
    const double amountStep = (direction < 2 ? far - near : near - far) / n;
    const double tStep = (direction < 2 ? -1.0 : 1.0) / n;
    if (direction < 2) {
        amount = near + first * (far - near) / n;
        t = 1.0 - static_cast<double>(first) / n;
    } else {
        amount = far + (first + 1) * (near - far) / n;
        t = static_cast<double>(first + 1) / n;
    }
    for (int32_t i = first, line = 0; i < end && line < lines; ++i, ++line) {
        // A 12-bit weight: 4096 gives the colour itself, and 1024 takes 100 toward 200 as far as
        // 125.
        const int32_t w = static_cast<int32_t>(FadeCurve(kind, t) * amount * 4096.0);
        for (int32_t k = 0; k < extent; ++k) {
            T& p = rows ? this->Row(line)[k] : this->Row(k)[line];
            // Keeps the top channel as it was; the loop below stops short of it and fades the
            // colours alone.
            T out = p & C::Put(C::kTop, -1);
            for (int c = 0; c < C::kTop; ++c) {
                const int32_t v = C::Get(p, c);
                out |= C::Put(c, v + (((C::Get(color, c) - v) * w) >> 12));
            }
            p = out;
        }
        amount += amountStep;
        t += tStep;
    }
}

template <class T> void CPixelMapEffects<T>::BlurPass(CPixelMap<T>& scratch, int16_t gap)
{
    VerticalPass<T>(*this, scratch, gap);
    for (int32_t y = 0; y < this->height; ++y) {
        const T* s = scratch.Row(y);
        T* p = this->Row(y);
        for (int32_t x = 0; x < this->width; ++x)
            p[x] = HorizontalAt(s, x, gap, this->width);
    }
}

template <class T>
void CPixelMapEffects<T>::BlurPassPartial(CPixelMap<T>& scratch, int16_t gap, int32_t weight)
{
    VerticalPass<T>(*this, scratch, gap);
    for (int32_t y = 0; y < this->height; ++y) {
        const T* s = scratch.Row(y);
        T* p = this->Row(y);
        // p[x] is still the unblurred pixel here, since the vertical pass wrote to scratch alone.
        for (int32_t x = 0; x < this->width; ++x)
            p[x] = Toward<T>(p[x], HorizontalAt(s, x, gap, this->width), weight);
    }
}

// The gap doubles from 1 for n whole passes, then f weighs the pass at 1 << n. Six pixels give
// whole passes at 1 and 2 and one at 4 of weight 38336.
template <class T> void CPixelMapEffects<T>::Blur(int32_t radius)
{
    int32_t n, f;
    if (this->width <= 0 || this->height <= 0 || !Schedule(radius, n, f))
        return;
    CPixelMap<T> scratch(CPixelRect(0, 0, this->height, this->width));
    for (int32_t i = 0; i < n; ++i)
        BlurPass(scratch, static_cast<int16_t>(1 << i));
    BlurPassPartial(scratch, static_cast<int16_t>(1 << n), f);
}

// Averages two bilinear samples, one at the offset and one opposite it. The second corner is taken
// one pixel further out, so both samples share wx and wy, and the result is both stored in out and
// returned.
template <class T>
T CPixelMapEffects<T>::MotionSample(T& out, int16_t x, int16_t y, int32_t dx, int32_t dy) const
{
    using C = CChannels<T>;
    const int32_t w = this->width, h = this->height;
    out = 0;
    if (w <= 0 || h <= 0)
        return out;
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int32_t ix = adx >> 16, iy = ady >> 16;
    int32_t wx = adx & 0xFFFF, wy = ady & 0xFFFF;
    int32_t px = x + ix, qx = x - ix - 1, py = y + iy, qy = y - iy - 1;
    if (dx < 0)
        px = x - ix - 1, qx = x + ix, wx = 0x10000 - wx;
    if (dy < 0)
        py = y - iy - 1, qy = y + iy, wy = 0x10000 - wy;
    bool firstOut = false, secondOut = false;
    // Moves a coordinate to the nearest edge and reports it. The flag is shared by x and y, so one
    // coordinate outside marks the whole sample.
    auto clamp = [](int32_t& v, int32_t last, bool& outside) {
        if (v < 0 || v > last) {
            v = v < 0 ? 0 : last;
            outside = true;
            return true;
        }
        return false;
    };
    // A first sample moved to the edge column takes that pixel whole, with no blend toward its
    // neighbour. As wx is shared, the second sample then reads a whole column too.
    if (clamp(px, w - 1, firstOut))
        wx = 0;
    if (clamp(py, h - 1, firstOut))
        wy = 0;
    clamp(qx, w - 1, secondOut);
    clamp(qy, h - 1, secondOut);
    // Corner, right, lower, lower right; a neighbour past the map repeats the nearer read
    // pixel and is marked like every pixel of a sample that lay outside.
    auto read = [&](int32_t cx, int32_t cy, bool outside, T q[4]) {
        const bool right = cx + 1 < w, lower = cy + 1 < h;
        const T* row = this->Row(cy);
        // Clamping has left cx and cy inside, so the right and lower neighbours are the ones to
        // test. below is read when lower holds; otherwise row just keeps the pointer valid.
        const T* below = lower ? this->Row(cy + 1) : row;
        q[0] = row[cx];
        q[1] = right ? row[cx + 1] : C::MarkOutside(q[0]);
        q[2] = lower ? below[cx] : C::MarkOutside(q[0]);
        q[3] = lower ? (right ? below[cx + 1] : C::MarkOutside(q[2])) : C::MarkOutside(q[1]);
        if (outside)
            for (int k = 0; k < 4; ++k)
                q[k] = C::MarkOutside(q[k]);
    };
    T f[4], s[4];
    read(px, py, firstOut, f);
    read(qx, qy, secondOut, s);
    for (int c = 0; c <= C::kTop; ++c) {
        // The second sample's corners pair in reverse because it mirrors the first: its lower
        // right pixel, s[3], is the one nearest the centre when both offsets are positive.
        const int32_t tl = C::Get(f[0], c) + C::Get(s[3], c);
        const int32_t tr = C::Get(f[1], c) + C::Get(s[2], c);
        const int32_t bl = C::Get(f[2], c) + C::Get(s[1], c);
        const int32_t br = C::Get(f[3], c) + C::Get(s[0], c);
        const int32_t left = tl + (((bl - tl) * wy) >> 16);
        const int32_t right = tr + (((br - tr) * wy) >> 16);
        // The blend holds two samples, so the shift brings it back into the channel's range: 31 +
        // 31 gives 31.
        out |= C::Put(c, (left + (((right - left) * wx) >> 16)) >> 1);
    }
    return out;
}

// The sample is already the mean of both sides, so averaging it with the pixel weighs them
// quarter, half, quarter. second must be another map, as later pixels still read earlier ones.
template <class T>
void CPixelMapEffects<T>::MotionBlurPass(CPixelMap<T>& second, int16_t distance,
                                         int32_t angle) const
{
    int32_t dx, dy;
    MotionOffsets(distance, angle, dx, dy);
    for (int32_t y = 0; y < this->height; ++y)
        for (int32_t x = 0; x < this->width; ++x) {
            T s;
            MotionSample(s, static_cast<int16_t>(x), static_cast<int16_t>(y), dx, dy);
            second.Row(y)[x] = Average<T>(s, this->Row(y)[x]);
        }
}

template <class T>
void CPixelMapEffects<T>::MotionBlurPassPartial(CPixelMap<T>& second, int16_t distance,
                                                int32_t angle, int32_t weight) const
{
    int32_t dx, dy;
    MotionOffsets(distance, angle, dx, dy);
    for (int32_t y = 0; y < this->height; ++y)
        for (int32_t x = 0; x < this->width; ++x) {
            T s;
            MotionSample(s, static_cast<int16_t>(x), static_cast<int16_t>(y), dx, dy);
            const T p = this->Row(y)[x];
            // Weight 0 copies the pixel, so second is filled even when the last pass adds nothing.
            second.Row(y)[x] = Toward<T>(p, Average<T>(s, p), weight);
        }
}

template <class T> void CPixelMapEffects<T>::MotionBlur(int32_t length, int32_t angle)
{
    int32_t n, f;
    if (this->width <= 0 || this->height <= 0 || !Schedule(length, n, f))
        return;
    // The two maps take turns as source; the result ends in this map's own block.
    CPixelMap<T> second(CPixelRect(0, 0, this->height, this->width));
    // The cast relies on this object being the base part of a CPixelMap<T>, the type the passes
    // take.
    CPixelMap<T>& self = static_cast<CPixelMap<T>&>(*this);
    bool inSecond = false;
    for (int32_t i = 0; i <= n; ++i) {
        const CPixelMap<T>& from = inSecond ? second : self;
        CPixelMap<T>& to = inSecond ? self : second;
        if (i < n)
            from.MotionBlurPass(to, static_cast<int16_t>(1 << i), angle);
        else
            from.MotionBlurPassPartial(to, static_cast<int16_t>(1 << n), angle, f);
        inSecond = !inSecond;
    }
    // The maps swap after each of the n + 1 passes, so an even n leaves the result in second. The
    // copy counts bytes: 10 pixels of 32 bits are 40.
    if (inSecond)
        for (int32_t y = 0; y < this->height; ++y)
            KRCopyBytes(this->Row(y), second.Row(y), this->width * static_cast<int32_t>(sizeof(T)));
}

// The bodies live here, so these lines provide the members for other sources; a new pixel type
// needs a line here as well as its CChannels.
template class CPixelMapEffects<uint32_t>;
template class CPixelMapEffects<uint16_t>;
