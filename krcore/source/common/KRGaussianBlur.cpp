/*
 * Blurs a rectangle of an 8-bit or 32-bit map in place, approximating a Gaussian by repeated 1-2-1
 * averaging at shrinking strides. Rows are smoothed first and columns second, each copied into a
 * line buffer with its end values repeated on both sides, smoothed there and stored back. The
 * buffer belongs to a work record: InitGauss allocates it, SetGaussRadius picks the radius for one
 * blur, FreeGauss releases it. A caller may reuse a record across blurs, but not for two at the
 * same time, as both would write to the one buffer.
 */
#include "KRGaussianBlur.h"

#include <algorithm>
#include <cmath>

#include "KRMemMgr.h"
#include "KRPixelFXInternal.h"

using namespace KRPixelFXDetail;

namespace {

// 8-bit maps: one 16-bit value a pixel.
struct TByteLines {
    using Element = uint16_t;
    static constexpr uint32_t kDepth = 8;
    // The byte goes into the high half of the word, so the averaging has eight bits below it for
    // fractions. Store cuts them off without rounding.
    static Element Load(const uint8_t* row, int32_t x) { return Element(row[x] << 8); }
    static void Store(uint8_t* row, int32_t x, Element e) { row[x] = uint8_t(e >> 8); }
    static void Smooth(Element* line, int32_t n, int32_t m) { KRBinomialSmoothLine(line, n, m); }
};

// 32-bit maps: red and alpha in the first word, blue and green in the second, each in
// the high byte of its lane.
struct TPixelLines {
    using Element = TKRSample16x4;
    static constexpr uint32_t kDepth = 32;
    static Element Load(const uint8_t* row, int32_t x)
    {
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        // For example, pixel 0x80402010 gives 0x80004000 and 0x20001000. Every channel then has 16
        // bits of room, and two are smoothed in one word.
        return {((p & 0x00FF0000u) >> 8) | (p & 0xFF000000u),
                ((p & 0x000000FFu) << 8) | ((p & 0x0000FF00u) << 16)};
    }
    static void Store(uint8_t* row, int32_t x, const Element& e)
    {
        reinterpret_cast<uint32_t*>(row)[x] = ((e.low & 0xFF00u) << 8) | (e.low & 0xFF000000u) |
                                              ((e.high & 0xFF00u) >> 8) |
                                              ((e.high & 0xFF000000u) >> 16);
    }
    static void Smooth(Element* line, int32_t n, int32_t m) { KRBinomialSmoothLine64(line, n, m); }
};

// A record made for one blur and freed at its end.
class TCallRecord {
public:
    TCallRecord() = default;
    ~TCallRecord() { TKRPixelFX::FreeGauss(&fInfo); }
    TCallRecord(const TCallRecord&) = delete;
    TCallRecord& operator=(const TCallRecord&) = delete;
    TKRGaussInfo* Get() { return &fInfo; }

private:
    TKRGaussInfo fInfo;
};

// Fills the line with m copies of the first value, the n values at(0) .. at(n - 1) and
// m copies of the last, smooths it and hands the middle back.
template <class L, class At> void SmoothOne(typename L::Element* line, int32_t n, int32_t m, At at)
{
    // The line must have room for n + 2 * m elements, and n must be at least 1. With the values
    // 10, 20, 30 and m = 2 it becomes 10, 10, 10, 20, 30, 30, 30, so the edges average with
    // themselves and not with foreign data.
    typename L::Element* middle = line + m;
    for (int32_t i = 0; i < n; ++i)
        middle[i] = at.Load(i);
    for (int32_t i = 0; i < m; ++i) {
        line[i] = middle[0];
        middle[n + i] = middle[n - 1];
    }
    L::Smooth(line, n + 2 * m, m);
    for (int32_t i = 0; i < n; ++i)
        at.Store(i, middle[i]);
}

template <class L>
bool Blur(TKRPixelBufferInfo* map, const TKRRect* rect, float radius, TKRGaussInfo* record)
{
    if (!Usable(map) || map->depth != L::kDepth)
        return false;
    // Written as a negation so that a NaN radius also ends here. A blur with nothing to do counts
    // as success.
    if (!(radius > 0.0f))
        return true;
    TKRRect r = Bounds(*map);
    if (rect && !r.Intersect(*rect, true))
        return false;
    TCallRecord own;
    if (!record) {
        record = own.Get();
        if (!TKRPixelFX::InitGauss(record, radius, map->width, map->height))
            return false;
    }
    // The radius is limited to what the record was made for, so with a caller's record the margin
    // may be smaller than the radius asked for.
    TKRPixelFX::SetGaussRadius(record, radius, true, true);
    const int32_t m = record->margin;
    if (!record->buffer)
        return false;
    if (m == 0)
        return true;
    const int32_t w = Width(r), h = Height(r);
    // A record made for a smaller map holds no line of this one.
    const uint64_t needed =
        (uint64_t(std::max(w, h)) + 2 * uint64_t(m)) * sizeof(typename L::Element);
    if (needed > record->bufferBytes)
        return false;
    auto* line = static_cast<typename L::Element*>(record->buffer);
    if (record->horizontal) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            struct {
                uint8_t* row;
                int32_t left;
                typename L::Element Load(int32_t i) const { return L::Load(row, left + i); }
                void Store(int32_t i, const typename L::Element& e) const
                {
                    L::Store(row, left + i, e);
                }
            } at{RowAt(*map, y), r.left};
            SmoothOne<L>(line, w, m, at);
        }
    }
    // Works on the rows' results, and the two one-way passes together make the two-way blur.
    if (record->vertical) {
        for (int32_t x = r.left; x < r.right; ++x) {
            struct {
                const TKRPixelBufferInfo* map;
                int32_t top, x;
                typename L::Element Load(int32_t i) const
                {
                    return L::Load(RowAt(*map, top + i), x);
                }
                void Store(int32_t i, const typename L::Element& e) const
                {
                    L::Store(RowAt(*map, top + i), x, e);
                }
            } at{map, r.top, x};
            SmoothOne<L>(line, h, m, at);
        }
    }
    return true;
}

} // namespace

// ---- Line passes

void KRBinomialPass(uint16_t* first, int32_t count, int32_t stride, uint16_t before, uint16_t after)
{
    // The old value of the left neighbour is kept here because its place in the line has already
    // been overwritten. With zeros outside, 0, 100, 0 becomes 25, 50, 25. The sum is formed in 32
    // bits, where four 16-bit values cannot overflow.
    uint32_t previous = before;
    for (int32_t k = 0; k < count; ++k) {
        uint16_t* p = first + intptr_t(k) * stride;
        const uint32_t current = *p;
        const uint32_t next = k + 1 < count ? p[stride] : after;
        *p = uint16_t((previous + 2 * current + next) >> 2);
        previous = current;
    }
}

void KRBinomialPass64(TKRSample16x4* first, int32_t count, int32_t stride,
                      const TKRSample16x4& before, const TKRSample16x4& after)
{
    TKRSample16x4 previous = before;
    for (int32_t k = 0; k < count; ++k) {
        TKRSample16x4* p = first + intptr_t(k) * stride;
        const TKRSample16x4 current = *p;
        KRBinomialTap64(*p, previous, current, k + 1 < count ? p[stride] : after);
        previous = current;
    }
}

namespace {
// The strides m, (s + 1) >> 1 ..., 1; the chains of one stride start at 0 .. s - 1.
template <class E, class Pass> void SmoothLine(E* line, int32_t n, int32_t m, Pass pass)
{
    if (m <= 0 || n <= 0)
        return;
    // A margin of 5 gives the strides 5, 3, 2, 1. Rounding up still reaches 1, since 2 becomes 1,
    // and the loop stops there.
    for (int32_t s = m;; s = (s + 1) >> 1) {
        // Copied afresh for each stride, since the passes overwrite both ends of the line while
        // these values are still needed.
        const E first = line[0];
        const E last = line[n - 1];
        // Shares n elements among s chains: with n = 10 and s = 3, chain 0 has four (0, 3, 6, 9)
        // and the other two have three.
        const int32_t q = n / s, rem = n % s;
        for (int32_t i = 0; i < s; ++i)
            pass(line + i, i < rem ? q + 1 : q, s, first, last);
        if (s == 1)
            break;
    }
}
} // namespace

void KRBinomialSmoothLine(uint16_t* line, int32_t count, int32_t margin)
{
    SmoothLine(line, count, margin, KRBinomialPass);
}

void KRBinomialSmoothLine64(TKRSample16x4* line, int32_t count, int32_t margin)
{
    SmoothLine(line, count, margin, KRBinomialPass64);
}

// ---- The work record

bool TKRPixelFX::InitGauss(TKRGaussInfo* record, float radius, int32_t width, int32_t height)
{
    if (!record)
        return false;
    // Frees the old buffer first, so a record can be set up again. Its buffer field must therefore
    // be null or come from KRAllocate on entry.
    FreeGauss(record);
    record->maxRadius = record->radius = record->margin = 0;
    record->horizontal = record->vertical = 0;
    if (!(radius >= 0.0f) || width < 0 || height < 0)
        return false;
    const double r = std::ceil(double(radius));
    // The size is worked out in 64 bits; a buffer beyond 32 bits is refused.
    const double elements = double(std::max(width, height)) + std::trunc(2.0 * r + 1.0);
    if (elements * 8.0 > double(UINT32_MAX))
        return false;
    record->maxRadius = int32_t(r);
    record->bufferBytes = uint32_t(elements) * 8;
    record->buffer = KRAllocate(record->bufferBytes);
    record->valid = 1;
    return true;
}

void TKRPixelFX::FreeGauss(TKRGaussInfo* record)
{
    if (!record)
        return;
    record->valid = 0;
    if (record->buffer) {
        KRFree(record->buffer);
        record->buffer = nullptr;
    }
    record->bufferBytes = 0;
}

bool TKRPixelFX::SetGaussRadius(TKRGaussInfo* record, float radius, bool horizontal, bool vertical)
{
    if (!record)
        return false;
    // Compared as a double before the cast, so a huge radius never reaches an integer conversion
    // it would not fit. With a maximum of 5, a radius of 2.3 gives 3, 9 gives 5, and a negative or
    // NaN radius gives 0.
    const double r = std::ceil(double(radius));
    int32_t m = std::max(record->maxRadius, 0);
    if (!(r >= 0.0))
        m = 0;
    else if (r < double(m))
        m = int32_t(r);
    record->radius = m;
    record->margin = m;
    record->horizontal = horizontal ? 1 : 0;
    record->vertical = vertical ? 1 : 0;
    return true;
}

bool TKRPixelFX::GaussianBlur8(TKRPixelBufferInfo* map, const TKRRect* rect, float radius,
                               TKRGaussInfo* record)
{
    return Blur<TByteLines>(map, rect, radius, record);
}

bool TKRPixelFX::GaussianBlur32(TKRPixelBufferInfo* map, const TKRRect* rect, float radius,
                                TKRGaussInfo* record)
{
    return Blur<TPixelLines>(map, rect, radius, record);
}
