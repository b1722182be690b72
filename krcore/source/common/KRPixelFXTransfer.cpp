// Transfers between pixel maps: depth conversion, the same-size 32-bit transfer with
// opacity, routine and source alpha, the nearest, bilinear and smooth scalers and the
// halving of a map.
#include <cstring>

#include "KRMemFill.h"
#include "KRPixelFX.h"
#include "KRPixelFXInternal.h"

using namespace KRPixelFXDetail;

namespace {

// Copying through memcpy allows p at an odd address, which a cast to uint16_t* would not. A pixel
// address here is built from bytesPerPixel, so nothing guarantees that it is even.
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Per channel q + floor((r - q) * t / 256) through the difference table, all four.
inline uint32_t StepByTable(uint32_t r, uint32_t q, const int32_t* differences)
{
    // The index rc - qc + 256 runs from 1 to 511, so the table needs 512 entries with the zero
    // difference at 256. With t = 128, q = 100 and r = 200, entry 356 holds 50 and the channel
    // becomes 150. For weights 0..256 the result lies between q and r, so the mask cuts nothing
    // off.
    uint32_t out = 0;
    for (int c = 0; c < 32; c += 8) {
        const int32_t rc = static_cast<int32_t>((r >> c) & 0xFFu);
        const int32_t qc = static_cast<int32_t>((q >> c) & 0xFFu);
        out |= (static_cast<uint32_t>(qc + differences[rc - qc + 256]) & 0xFFu) << c;
    }
    return out;
}

// The table's result in packed lanes: for weights 0..256 the two agree on every value.
KR_MMX_LOOP uint32_t MixOnePacked(uint32_t r, uint32_t q, int32_t a)
{
    const uint32_t out = TPackedMix::Mix(r, q, a);
    // The mixed pixel is already in an ordinary variable here, so emptying the packed registers
    // cannot lose it. Doing this for each pixel costs time, but lets the caller run a pixel
    // routine between two mixes.
    TPackedMix::Done();
    return out;
}

// The loop calls no pixel routine, so one Done after the whole row is enough. Anything added to
// the loop that uses floating point would need the registers emptied first.
KR_MMX_LOOP void StepRowPacked(uint32_t* d, const uint32_t* s, int32_t n, int32_t t)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = TPackedMix::Step(s[i], d[i], t);
    TPackedMix::Done();
}

// The scalers take rectangles that a transfer has clipped; called directly they refuse
// any that would reach outside a map.
bool InsideMaps(const TKRPixelBufferInfo* dst, const TKRRect* d, const TKRPixelBufferInfo* src,
                const TKRRect* s)
{
    // The order matters: the maps are checked before Bounds reads them, and d and s are tested for
    // null before they are dereferenced. Callers rely on the refusal of empty rectangles too,
    // since they take the width less one or a first pixel for granted.
    return Usable(dst) && Usable(src) && d && s && Bounds(*dst).ContainsRect(*d) &&
           Bounds(*src).ContainsRect(*s) && !d->IsEmpty() && !s->IsEmpty();
}

// Source column (or row) of a destination position, kept inside the source map.
inline int32_t SourceIndex(int32_t origin, int64_t position, int32_t limit)
{
    // The shift rounds towards minus infinity, so this picks the nearest column at or before the
    // position. With origin 10 and position 0x28000, which is 2.5, it gives column 12. Positions
    // beyond the map repeat its edge pixel.
    return Clamp(origin + (position >> 16), 0, limit - 1);
}

} // namespace

// ---- Row blenders

void TKRPixelFX::BlendRowBySourceAlpha(uint32_t* dst, const uint32_t* src, int32_t count)
{
    // An opaque pixel weighs 256: taken as 255/256 it would come out a shade darker.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t alpha = src[i] >> 24;
        dst[i] = alpha == 255 ? src[i] : KRLerpLanes(src[i], dst[i], alpha);
    }
}

// The opacity is already folded into weights, which must hold 256 entries because the source's top
// byte indexes it directly. That saves a multiplication per pixel over scaling each alpha here.
void TKRPixelFX::BlendRowBySourceAlphaTable(uint32_t* dst, const uint32_t* src, int32_t count,
                                            const int32_t* weights)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = KRLerpLanes(src[i], dst[i], static_cast<uint32_t>(weights[src[i] >> 24]));
}

// Reads upper[i + 1] and lower[i + 1] for every output pixel, so the caller must choose start and
// step such that the last sample still has a right neighbour. Position 0x18000 means pixel 1 with
// fraction 128, half way to pixel 2.
void KRBilinearRow(const uint32_t* upper, const uint32_t* lower, int32_t fy, int32_t start,
                   int32_t step, uint32_t* out, int32_t count)
{
    // Counting in unsigned keeps the addition after the last pixel well defined, even if it leaves
    // the signed range.
    uint32_t x = static_cast<uint32_t>(start);
    for (int32_t k = 0; k < count; ++k, x += static_cast<uint32_t>(step)) {
        const uint32_t i = x >> 16;
        out[k] = KRBilinearPixel(upper[i], upper[i + 1], lower[i], lower[i + 1],
                                 static_cast<int32_t>((x >> 8) & 0xFFu), fy);
    }
}

// ---- TransferPixels

bool TKRPixelFX::TransferPixels(TKRPixelBufferInfo* dst, const TKRRect* dstRect_,
                                const TKRPixelBufferInfo* src, const TKRRect* srcRect_,
                                bool blitFlag, bool effectFlag)
{
    if (!Usable(dst) || !Usable(src))
        return false;
    // A null rectangle stands for the whole map.
    TKRRect s = srcRect_ ? *srcRect_ : Bounds(*src);
    TKRRect d = dstRect_ ? *dstRect_ : Bounds(*dst);
    // Stored before any clipping, because TransferScaled32 and TransferSmooth32 derive their steps
    // from these two fields. Taken from the clipped pair, the scale would shift whenever part of
    // the picture is cut off. It also means that two transfers cannot run through one object at
    // the same time.
    srcRect = s;
    dstRect = d;
    TKRRect visible = Bounds(*dst);
    // A clip rectangle that misses the map counts as a finished transfer: nothing is drawn and the
    // result is true. Zero opacity, tested next, reports false instead.
    if (!visible.Intersect(clipRect, true))
        return true;
    const int32_t t = GetOpacity();
    if (t == 0)
        return false;
    const TKRRect sourceBounds = Bounds(*src);
    if (!ClipRectPair(&sourceBounds, &visible, &s, &d))
        return false;

    const bool sameSize = d.SameSize(s);
    const int32_t w = Width(d), h = Height(d);
    // Raw row copy for equal formats. Each condition rules out something a plain copy would
    // ignore: scaling, partial opacity, a routine or source alpha. The later branches therefore
    // see equal formats only when one of these applies.
    if (src->bytesPerPixel == dst->bytesPerPixel && src->depth == dst->depth && sameSize &&
        t == 256 && !pixelRoutine && !effectFlag) {
        const int32_t bpp = static_cast<int32_t>(dst->bytesPerPixel);
        for (int32_t j = 0; j < h; ++j)
            KRCopyMemory(RowAt(*dst, d.top + j) + d.left * bpp,
                         RowAt(*src, s.top + j) + s.left * bpp, w * bpp);
        return true;
    }

    const int32_t sStep = static_cast<int32_t>(src->bytesPerPixel);
    const int32_t dStep = static_cast<int32_t>(dst->bytesPerPixel);
    // Both helpers take the row first and the column second, counted from the corner of the
    // clipped rectangle. They step by bytesPerPixel, not by depth, so pixels stored wider than
    // their depth are addressed correctly.
    auto sourceAt = [&](int32_t j, int32_t i) {
        return RowAt(*src, s.top + j) + (s.left + i) * sStep;
    };
    auto destinationAt = [&](int32_t j, int32_t i) {
        return RowAt(*dst, d.top + j) + (d.left + i) * dStep;
    };

    // Conversions from 8 bits need equal sizes and write at full strength: opacity, routine and
    // effectFlag are not consulted past this point.
    if (src->depth == 8) {
        if (!sameSize)
            return false;
        if (dst->depth == 8) {
            for (int32_t j = 0; j < h; ++j) {
                // If either map stores its 8-bit pixels wider than one byte, a row copy would
                // misplace them. The loop then moves the first byte of each pixel and leaves the
                // others alone.
                if (sStep == 1 && dStep == 1)
                    KRCopyMemory(destinationAt(j, 0), sourceAt(j, 0), w);
                else
                    for (int32_t i = 0; i < w; ++i)
                        *destinationAt(j, i) = *sourceAt(j, i);
            }
            return true;
        }
        if (dst->depth == 16) {
            // The element type of colorTable depends on the direction. Here it holds 16-bit pixels
            // indexed by the source byte, so it needs 256 entries; without a table the destination
            // stays as it was.
            const auto* table = static_cast<const uint16_t*>(colorTable);
            if (table)
                for (int32_t j = 0; j < h; ++j)
                    for (int32_t i = 0; i < w; ++i)
                        Store16(destinationAt(j, i), table[*sourceAt(j, i)]);
            return true;
        }
        if (dst->depth == 32) {
            for (int32_t j = 0; j < h; ++j) {
                uint32_t* row = Row32(*dst, d.top + j) + d.left;
                for (int32_t i = 0; i < w; ++i) {
                    const uint32_t g = *sourceAt(j, i);
                    // The grey level goes to the three low channels and the destination keeps its
                    // top byte: level 0x40 over 0xFF123456 gives 0xFF404040.
                    row[i] = (row[i] & 0xFF000000u) | (g << 16) | (g << 8) | g;
                }
            }
            return true;
        }
        return false;
    }
    if (src->depth == 16) {
        if (dst->depth == 8) {
            // In this direction colorTable is read as bytes indexed by a whole 16-bit pixel, so it
            // must hold 65536 entries.
            const auto* table = static_cast<const uint8_t*>(colorTable);
            if (table && sameSize)
                for (int32_t j = 0; j < h; ++j)
                    for (int32_t i = 0; i < w; ++i)
                        *destinationAt(j, i) = table[Load16(sourceAt(j, i))];
            return true;
        }
        if (dst->depth == 16) {
            if (sameSize)
                for (int32_t j = 0; j < h; ++j)
                    KRCopyMemory(destinationAt(j, 0), sourceAt(j, 0), w * 2);
            return true;
        }
        return false;
    }
    if (src->depth == 32 && dst->depth == 32) {
        // The row functions receive the clipped pair d and s. Their own results are not passed on;
        // the call reports true once both depths are 32.
        if (sameSize)
            TransferSameSize32(dst, &d, src, &s, t, effectFlag, pixelRoutine);
        else if (blitFlag)
            TransferSmooth32(dst, &d, src, &s, t, effectFlag, pixelRoutine);
        else
            TransferScaled32(dst, &d, src, &s, t, effectFlag, pixelRoutine);
        return true;
    }
    return false;
}

bool TKRPixelFX::TransferSameSize32(TKRPixelBufferInfo* dst, const TKRRect* d,
                                    const TKRPixelBufferInfo* src, const TKRRect* s,
                                    int32_t opacity, bool effectFlag, KRPixelRoutine routine)
{
    if (!InsideMaps(dst, d, src, s) || !d->SameSize(*s) || src->depth != 32 || dst->depth != 32)
        return false;
    // Weights past 256 would push a channel beyond the source value and wrap it in the lanes, so
    // direct callers are held to the range as well.
    const int32_t t = Clamp(opacity, 0, 256);
    const int32_t w = Width(*d), h = Height(*d);
    const bool packed = KRProcessorHasMMX();
    int32_t weights[256];
    BuildWeights(weights, t);
    int32_t differences[512];
    // Filled just for the cases that can reach StepByTable, and left uninitialised otherwise, so
    // this condition must cover every branch below that calls it. At t = 256 each entry equals its
    // own difference, and the step lands exactly on the routine's result.
    if (!effectFlag && (t < 256 || routine))
        for (int32_t i = 0; i < 512; ++i)
            differences[i] = ((i - 256) * t) >> 8;

    for (int32_t j = 0; j < h; ++j) {
        uint32_t* q = KRGetPixelAddress32(*dst, d->left, d->top + j);
        const uint32_t* p = KRGetPixelAddress32(*src, s->left, s->top + j);
        if (!effectFlag) {
            if (t == 256 && !routine)
                KRCopyPixels32(q, p, w);
            else if (routine)
                for (int32_t i = 0; i < w; ++i)
                    q[i] = StepByTable(routine(p[i], q[i]), q[i], differences);
            else if (packed)
                StepRowPacked(q, p, w, t);
            else
                for (int32_t i = 0; i < w; ++i)
                    q[i] = StepByTable(p[i], q[i], differences);
            continue;
        }
        if (!routine) {
            if (t == 256) {
                if (packed)
                    KRBlendRowBySourceAlphaPacked(q, p, &w);
                else
                    BlendRowBySourceAlpha(q, p, w);
            } else if (packed) {
                // The packed form is given the opacity itself, while the plain form below takes
                // the weights prepared from it.
                KRBlendRowBySourceAlphaTablePacked(q, p, &w, &t);
            } else {
                BlendRowBySourceAlphaTable(q, p, w, weights);
            }
            continue;
        }
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t r = routine(p[i], q[i]);
            // The weight comes from the alpha of the routine's result, not from the source pixel,
            // so a routine that changes the top byte also changes how strongly its pixel covers.
            const int32_t a = t == 256 ? static_cast<int32_t>(r >> 24) : weights[r >> 24];
            if (packed) {
                // Emptied before the routine runs again: it may use the float registers.
                q[i] = MixOnePacked(r, q[i], a);
            } else {
                q[i] = KRLerpPixel32(r, q[i], a);
            }
        }
    }
    return true;
}

// ---- Scalers

namespace {

// The mapping of the last transfer: 16.16 steps and the first sample positions of a
// clipped destination rectangle d. Sizes past 2^20 pixels are refused, so that the
// positions stay well inside 64 bits.
struct TMapping {
    // Steps come from the unclipped rectangles and the start from the distance between d and
    // dstRect. Scaling 100 columns to 200 gives xs = 0x8000; if clipping removes the first 10
    // destination columns, x0 is 0x50000, source column 5.
    int64_t xs, ys, x0, y0;
    bool valid;

    TMapping(const TKRRect& srcRect, const TKRRect& dstRect, const TKRRect& d)
    {
        // Widened before subtracting, so that extreme corners cannot overflow 32 bits. Empty or
        // reversed rectangles come out as zero or less and are refused, which also keeps the
        // divisions below from a zero divisor.
        const int64_t sw = int64_t(srcRect.right) - srcRect.left;
        const int64_t sh = int64_t(srcRect.bottom) - srcRect.top;
        const int64_t dw = int64_t(dstRect.right) - dstRect.left;
        const int64_t dh = int64_t(dstRect.bottom) - dstRect.top;
        const int64_t limit = int64_t(1) << 20;
        valid = sw > 0 && sh > 0 && dw > 0 && dh > 0 && sw <= limit && sh <= limit && dw <= limit &&
                dh <= limit;
        xs = valid ? (sw << 16) / dw : 0;
        ys = valid ? (sh << 16) / dh : 0;
        // At the limits the offset is 2^20 and the step 2^36, so the product stays at 2^56.
        x0 = Clamp(int64_t(d.left) - dstRect.left, -limit, limit) * xs;
        y0 = Clamp(int64_t(d.top) - dstRect.top, -limit, limit) * ys;
    }
};

// M is used just for the source-alpha mix; without source alpha the lanes are mixed the same way
// whichever M is chosen. This is why the caller asks for the packed one only together with
// effectFlag.
template <class M>
uint32_t ScaledPixel(uint32_t s, uint32_t q, int32_t t, bool effectFlag, const int32_t* weights,
                     KRPixelRoutine routine)
{
    const uint32_t q1 = routine ? routine(s, q) : q;
    if (!effectFlag)
        return t == 256 ? (routine ? q1 : s) : KRLerpLanes(s, q1, static_cast<uint32_t>(t));
    const int32_t a = static_cast<int32_t>(s >> 24);
    return M::Mix(s, q1, t == 256 ? a : weights[a]);
}

// Nearest sampling: sourceRow starts at column 0 of the map, and originX is added for each pixel
// so that the clamp works on map columns. Doubling, with xs = 0x8000, reads columns 0, 0, 1, 1.
template <class M>
KR_MMX_LOOP void ScaledRow(uint32_t* q, const uint32_t* sourceRow, int32_t n, int32_t originX,
                           int64_t x, int64_t xs, int32_t sourceWidth, int32_t t, bool effectFlag,
                           const int32_t* weights, KRPixelRoutine routine)
{
    for (int32_t i = 0; i < n; ++i, x += xs)
        q[i] = ScaledPixel<M>(sourceRow[SourceIndex(originX, x, sourceWidth)], q[i], t, effectFlag,
                              weights, routine);
    M::Done();
}

} // namespace

bool TKRPixelFX::TransferScaled32(TKRPixelBufferInfo* dst, const TKRRect* d,
                                  const TKRPixelBufferInfo* src, const TKRRect* s, int32_t opacity,
                                  bool effectFlag, KRPixelRoutine routine)
{
    if (!InsideMaps(dst, d, src, s))
        return false;
    const int32_t t = Clamp(opacity, 0, 256);
    // An opaque transfer without routine or source alpha tries the bilinear scaler first. When
    // that refuses, for instance for a source under three columns, control falls through to
    // nearest sampling.
    if (!effectFlag && t == 256 && !routine && TransferBilinear32(dst, d, src, s))
        return true;
    if (src->depth != 32 || dst->depth != 32)
        return false;
    // Reads the srcRect and dstRect fields that TransferPixels stored, not the s parameter. A
    // direct call therefore scales by whatever the last transfer left there.
    const TMapping map(srcRect, dstRect, *d);
    if (!map.valid)
        return false;
    int32_t weights[256];
    BuildWeights(weights, t);
    // The packed mix serves the source-alpha forms; routine results take the plain one.
    const bool packed = KRProcessorHasMMX() && effectFlag && !routine;
    int64_t y = map.y0;
    for (int32_t j = 0; j < Height(*d); ++j, y += map.ys) {
        uint32_t* q = Row32(*dst, d->top + j) + d->left;
        const uint32_t* row = Row32(*src, SourceIndex(srcRect.top, y, src->height));
        if (packed)
            ScaledRow<TPackedMix>(q, row, Width(*d), srcRect.left, map.x0, map.xs, src->width, t,
                                  effectFlag, weights, routine);
        else
            ScaledRow<TPlainMix>(q, row, Width(*d), srcRect.left, map.x0, map.xs, src->width, t,
                                 effectFlag, weights, routine);
    }
    return true;
}

bool TKRPixelFX::TransferBilinear32(TKRPixelBufferInfo* dst, const TKRRect* d,
                                    const TKRPixelBufferInfo* src, const TKRRect* s)
{
    if (!InsideMaps(dst, d, src, s))
        return false;
    if (d->SameSize(*s))
        return TransferSameSize32(dst, d, src, s, 256, false, nullptr);
    const int32_t sw = Width(*s), sh = Height(*s), dw = Width(*d), dh = Height(*d);
    if (sw < 3 || sh < 3 || dw <= 0 || dh <= 0)
        return false;
    // Both rectangles are clipped to their maps; the steps below stay in 32 bits.
    if (src->depth != 32 || dst->depth != 32 || sw > 32767 || sh > 32767)
        return false;
    // End-aligned: the last sample lands just inside the last source column and row.
    auto endStep = [](int32_t source, int32_t destination) -> uint32_t {
        // A single output pixel has no distance to spread over, and destination - 1 would be a
        // zero divisor.
        if (destination < 2)
            return 0;
        const uint32_t q =
            (static_cast<uint32_t>(source - 1) << 16) / static_cast<uint32_t>(destination - 1);
        // The reduction keeps the last position below source - 1, so its right or lower neighbour
        // exists. For 5 source and 9 output columns, 0x8000 becomes 0x7FFE and the last position
        // is 0x3FFF0: column 3 blended with column 4. An unreduced step would land on 4 and read
        // column 5, outside the rectangle.
        return q > 2 ? q - 2 : 0;
    };
    const uint32_t xs = endStep(sw, dw), ys = endStep(sh, dh);
    const bool packed = KRProcessorHasMMX();
    uint32_t yy = 0;
    for (int32_t k = 0; k < dh; ++k, yy += ys) {
        const int32_t upperRow = s->top + static_cast<int32_t>(yy >> 16);
        const uint32_t* upper = Row32(*src, upperRow) + s->left;
        const uint32_t* lower = Row32(*src, upperRow + 1) + s->left;
        const int32_t fy = static_cast<int32_t>((yy >> 8) & 0xFFu);
        uint32_t* out = Row32(*dst, d->top + k) + d->left;
        if (packed)
            KRBilinearRowPacked(upper, lower, fy, 0, static_cast<int32_t>(xs), out, dw);
        else
            KRBilinearRow(upper, lower, fy, 0, static_cast<int32_t>(xs), out, dw);
    }
    return true;
}

namespace {

// The smooth scaler's sample at (x, y) in source-map columns and rows (16.16, already
// offset by the source rectangle's corner).
uint32_t SmoothSample(const TKRPixelBufferInfo& src, int64_t x, int64_t y, int64_t xs)
{
    const int32_t sy = Clamp(y >> 16, 0, src.height - 1);
    const uint32_t* upper = Row32(src, sy);
    // The step decides per sample between averaging and interpolation. The averaging branch
    // filters along x alone; y just selects the row.
    if (xs >= 0x10000) {
        // Reducing along x: the whole columns in [x, x + xs) of the upper row, averaged.
        // Columns outside the map read its edge pixels, counted without walking them.
        const int64_t first = (x + 0xFFFF) >> 16;
        // With x = 0.5 and xs = 2.5, first is 1 and end is 3, so columns 1 and 2 are averaged. The
        // next sample starts at x + xs, so its first equals this end and no column is counted
        // twice.
        const int64_t end = ((x + xs + 0xFFFF) >> 16); // first whole column at or past x + xs
        uint64_t sum[4] = {0, 0, 0, 0};
        auto add = [&sum](uint32_t p, uint64_t times) {
            for (int k = 0; k < 4; ++k)
                sum[k] += ((p >> (8 * k)) & 0xFFu) * times;
        };
        const int64_t w = src.width;
        if (first < 0)
            add(upper[0], static_cast<uint64_t>((end < 0 ? end : 0) - first));
        for (int64_t c = first < 0 ? 0 : first; c < end && c < w; ++c)
            add(upper[c], 1);
        // With a width of 10, first = 9 and end = 12, the loop adds column 9 once and this adds it
        // twice more for the two columns past the edge.
        if (end > w)
            add(upper[w - 1], static_cast<uint64_t>(end - (first > w ? first : w)));
        // Rounding end - x down gives end - first, exactly the number of columns added above. Each
        // channel's average thus stays within 255 and cannot spill into its neighbour when packed.
        int64_t n = ((end << 16) - x) >> 16;
        if (n < 1)
            n = 1;
        uint32_t p = 0;
        for (int k = 0; k < 4; ++k)
            p |= static_cast<uint32_t>(sum[k] / static_cast<uint64_t>(n)) << (8 * k);
        return p;
    }
    const int32_t sx = Clamp(x >> 16, 0, src.width - 1);
    // On the last row the lower row is the upper one again, so the vertical mix changes nothing
    // and no row past the map is read. The last column is handled likewise by skipping the
    // horizontal mix.
    const uint32_t* lower = sy < src.height - 1 ? Row32(src, sy + 1) : upper;
    uint32_t a = upper[sx], b = lower[sx];
    if (sx < src.width - 1) {
        const int32_t fx = static_cast<int32_t>((x & 0xFFFF) >> 8);
        a = KRLerpPixel32(upper[sx + 1], a, fx);
        b = KRLerpPixel32(lower[sx + 1], b, fx);
    }
    // Both rows are mixed along x first, then b is weighted against a: y = 0x24000 lies in row 2
    // with weight 64, a quarter of the row below.
    return KRLerpPixel32(b, a, static_cast<int32_t>((y & 0xFFFF) >> 8));
}

} // namespace

bool TKRPixelFX::TransferSmooth32(TKRPixelBufferInfo* dst, const TKRRect* d,
                                  const TKRPixelBufferInfo* src, const TKRRect* s, int32_t opacity,
                                  bool effectFlag, KRPixelRoutine routine)
{
    if (!InsideMaps(dst, d, src, s) || src->depth != 32 || dst->depth != 32)
        return false;
    const TMapping map(srcRect, dstRect, *d);
    if (!map.valid)
        return false;
    const int32_t t = Clamp(opacity, 0, 256);
    const int32_t n = Width(*d);
    // Positions in source-map columns and rows.
    const int64_t x0 = (int64_t(srcRect.left) << 16) + map.x0;
    // Position of the last pixel in the row; InsideMaps has refused empty rectangles, so n is at
    // least 1. Steps are not negative, so checking x0 and lastX covers every position between
    // them.
    const int64_t lastX = x0 + (n - 1) * map.xs;
    int64_t y = (int64_t(srcRect.top) << 16) + map.y0;

    // Enlarging opaquely without a routine: whole rows through the row resamplers, as
    // long as every column read lies in the map and the positions fit their 32 bits.
    const bool fastRows = t == 256 && !routine && map.xs < 0x10000 && map.ys < 0x10000 && x0 >= 0 &&
                          (lastX >> 16) < src->width && lastX <= INT32_MAX;
    const bool packedBlend = KRProcessorIsKind3();
    int32_t weights[256];
    BuildWeights(weights, t);

    for (int32_t j = 0; j < Height(*d); ++j, y += map.ys) {
        uint32_t* q = Row32(*dst, d->top + j) + d->left;
        if (fastRows) {
            const int32_t sy = Clamp(y >> 16, 0, src->height - 1);
            const uint32_t* upper = Row32(*src, sy);
            const uint32_t* lower = sy < src->height - 1 ? Row32(*src, sy + 1) : upper;
            const int32_t fy = static_cast<int32_t>((y & 0xFFFF) >> 8);
            // Neither conversion can lose bits: fastRows requires x0 to be at least 0, lastX to
            // fit in 32 bits and the step to stay below 0x10000.
            const int32_t start = static_cast<int32_t>(x0);
            const int32_t step = static_cast<int32_t>(map.xs);
            if (!effectFlag)
                KRScaleRowBilinear(q, upper, lower, start, src->width, n, fy, step);
            else if (packedBlend)
                KRScaleRowBilinearBlendPacked(q, upper, lower, start, src->width, n, fy, step);
            else
                KRScaleRowBilinearBlend(q, upper, lower, start, src->width, n, fy, step);
            continue;
        }
        // Each row starts again from x0, so columns line up from row to row.
        int64_t x = x0;
        for (int32_t i = 0; i < n; ++i, x += map.xs) {
            const uint32_t p = SmoothSample(*src, x, y, map.xs);
            const uint32_t base = routine ? routine(p, q[i]) : q[i];
            if (!effectFlag) {
                q[i] = t == 256 ? (routine ? base : p) : KRLerpPixel32(p, base, t);
            } else {
                const int32_t a = static_cast<int32_t>(p >> 24);
                // Source alpha here is that of the filtered sample p, not of a single source
                // pixel, so the edges of a shape fade along with its colours.
                q[i] = KRLerpPixel32(p, base, t == 256 ? a : weights[a]);
            }
        }
    }
    return true;
}

bool TKRPixelFX::Downsample2x(TKRPixelBufferInfo* dst, const TKRPixelBufferInfo* src)
{
    if (!Usable(dst) || !Usable(src))
        return false;
    if (src->width < 2 || src->height < 2)
        return false;
    if ((src->depth != 16 && src->depth != 32) || dst->depth != src->depth)
        return false;
    // A destination over half the source is filled only as far as the source reaches.
    const int32_t w = dst->width < src->width / 2 ? dst->width : src->width / 2;
    // Halving rounds down, which guarantees that rows 2y and 2y + 1 exist for every y below h. A
    // source 5 pixels wide yields 2 columns, and its last column is left out.
    const int32_t h = dst->height < src->height / 2 ? dst->height : src->height / 2;
    for (int32_t y = 0; y < h; ++y) {
        if (src->depth == 32) {
            const uint32_t* a = Row32(*src, 2 * y);
            const uint32_t* b = Row32(*src, 2 * y + 1);
            uint32_t* out = Row32(*dst, y);
            for (int32_t x = 0; x < w; ++x)
                out[x] = KRAverage4Pixels32(a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]);
        } else {
            // These are byte pointers, so one output pixel spans 4 source bytes: x = 3 reads at
            // offsets 12 and 14, which are pixels 6 and 7 of each row.
            const uint8_t* a = RowAt(*src, 2 * y);
            const uint8_t* b = RowAt(*src, 2 * y + 1);
            uint8_t* out = RowAt(*dst, y);
            for (int32_t x = 0; x < w; ++x)
                Store16(out + 2 * x, static_cast<uint16_t>(KRAverage4Pixels16(
                                         Load16(a + 4 * x), Load16(a + 4 * x + 2),
                                         Load16(b + 4 * x), Load16(b + 4 * x + 2))));
        }
    }
    return true;
}
