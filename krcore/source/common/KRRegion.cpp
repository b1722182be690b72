/*
 * Does set arithmetic on areas stored as rectangles sorted into horizontal bands: those of one
 * band share top and bottom, run left to right and do not touch, and the bands run downward.
 * Union, intersection and subtraction settle the simple cases first, then give RegionOp the
 * callbacks that decide what each horizontal slice contributes. The callbacks store rectangles
 * through Append, and CoalesceBands joins matching neighbour bands. The queries rely on the same
 * order. TKRRegion owns one record and often passes it as both operand and destination;
 * TKRRegionIterator walks a region it does not own.
 */
#include "KRRegion.h"

#include <cstring>

#include "KRMemMgr.h"

namespace {

// Receives one whole band of each operand and the slice y1 to y2 that both cover. It must append
// its rectangles from left to right, all with that top and bottom, or the band order of the result
// breaks.
typedef void (*KROverlapFunc)(KRRegionRecord* dest, const TKRRect* r1, const TKRRect* r1End,
                              const TKRRect* r2, const TKRRect* r2End, int32_t y1, int32_t y2);
// Receives a band over a slice the other operand does not cover. RegionOp accepts null here, which
// means such slices are left out of the result.
typedef void (*KRNonOverlapFunc)(KRRegionRecord* dest, const TKRRect* r, const TKRRect* rEnd,
                                 int32_t y1, int32_t y2);

inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Keeps one slot free: grows by doubling before the array would fill.
bool Append(KRRegionRecord* dest, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (dest->count >= dest->capacity - 1) {
        const int32_t grown = dest->capacity > 0 ? dest->capacity * 2 : 2;
        // If growing fails, the old array and its count stay in dest; the band functions see false
        // and stop adding.
        auto* rects = static_cast<TKRRect*>(KRReallocate(dest->rects, sizeof(TKRRect) * grown));
        if (!rects)
            return false;
        dest->rects = rects;
        dest->capacity = grown;
    }
    dest->rects[dest->count++] = TKRRect(left, top, right, bottom);
    return true;
}

const TKRRect* BandEnd(const TKRRect* r, const TKRRect* end)
{
    const TKRRect* e = r;
    while (e != end && e->top == r->top)
        ++e;
    return e;
}

// Merges the band starting at curStart into the band before it when both have the same
// spans and touch. Returns the start of the band later calls treat as the previous one.
int32_t CoalesceBands(KRRegionRecord* dest, int32_t prevStart, int32_t curStart)
{
    // Only the final call from RegionOp, which follows the loops over leftover bands, can find
    // several new bands after prevStart. Calls inside its main loop find just one.
    TKRRect* rects = dest->rects;
    const int32_t count = dest->count;
    const int32_t prevCount = curStart - prevStart;
    int32_t i = curStart;
    const int32_t bandTop = rects[curStart].top;
    while (i < count && rects[i].top == bandTop)
        ++i;
    const int32_t curCount = i - curStart;
    int32_t result = curStart;
    if (i != count) {
        int32_t last = count - 1;
        while (last > 0 && rects[last - 1].top == rects[last].top)
            --last;
        result = last;
    }
    if (curCount != prevCount || curCount == 0)
        return result;
    // Bands with a gap between them must stay apart even when their spans are equal, since joining
    // them would fill the gap.
    if (rects[prevStart].bottom != rects[curStart].top)
        return result;
    for (int32_t k = 0; k < curCount; ++k) {
        const TKRRect& p = rects[prevStart + k];
        const TKRRect& c = rects[curStart + k];
        if (p.left != c.left || p.right != c.right)
            return result;
    }
    // The earlier band is stretched down over the later one. Spans 0 to 10 at heights 0 to 5 and
    // again at 5 to 9 become one rectangle from 0 to 9.
    for (int32_t k = 0; k < curCount; ++k)
        rects[prevStart + k].bottom = rects[curStart + k].bottom;
    dest->count = count - curCount;
    const int32_t after = curStart + curCount;
    if (after == count)
        return prevStart;
    std::memmove(rects + curStart, rects + after, sizeof(TKRRect) * (count - after));
    return result;
}

// Sweeps both operands from top to bottom, cutting them into slices where the set of covering
// bands is constant. For the union of (0,0,10,10) and (5,5,15,15), given as left, top, right,
// bottom, the first slice 0 to 5 copies the first operand, slice 5 to 10 merges both into 0 to 15,
// and the leftover 10 to 15 copies the second. It does not touch dest->bounds, so callers set that
// afterwards.
void RegionOp(KRRegionRecord* dest, const KRRegionRecord* first, const KRRegionRecord* second,
              KROverlapFunc overlap, KRNonOverlapFunc nonOverlap1, KRNonOverlapFunc nonOverlap2)
{
    const TKRRect* r1 = first->rects;
    const TKRRect* r1End = r1 + first->count;
    const TKRRect* r2 = second->rects;
    const TKRRect* r2End = r2 + second->count;
    const int32_t firstTop = first->bounds.top;
    const int32_t secondTop = second->bounds.top;
    // The destination may be an operand: its old array is read until the end.
    TKRRect* oldRects = dest->rects;

    dest->count = 0;
    // The callers handle empty operands themselves, so both counts are at least 1 here and the
    // capacity is at least 2.
    dest->capacity = 2 * Max(first->count, second->count);
    dest->rects = static_cast<TKRRect*>(KRAllocate(sizeof(TKRRect) * dest->capacity));
    if (!dest->rects) {
        dest->capacity = 0;
        KRFree(oldRects);
        return;
    }

    // Holds the bottom of the last slice dealt with. A band can outlast a slice, and taking the
    // larger of its top and ybot keeps its finished upper part from being added twice.
    int32_t ybot = Min(firstTop, secondTop);
    int32_t prevBand = 0;
    while (r1 != r1End && r2 != r2End) {
        int32_t curBand = dest->count;
        const TKRRect* r1BandEnd = BandEnd(r1, r1End);
        const TKRRect* r2BandEnd = BandEnd(r2, r2End);
        int32_t ytop;
        if (r1->top < r2->top) {
            const int32_t top = Max(r1->top, ybot);
            const int32_t bot = Min(r1->bottom, r2->top);
            if (top != bot && nonOverlap1)
                nonOverlap1(dest, r1, r1BandEnd, top, bot);
            ytop = r2->top;
        } else if (r2->top < r1->top) {
            const int32_t top = Max(r2->top, ybot);
            const int32_t bot = Min(r2->bottom, r1->top);
            if (top != bot && nonOverlap2)
                nonOverlap2(dest, r2, r2BandEnd, top, bot);
            ytop = r1->top;
        } else {
            ytop = r1->top;
        }
        if (dest->count != curBand)
            prevBand = CoalesceBands(dest, prevBand, curBand);

        // When the bands do not meet vertically, ybot is not below ytop and nothing overlaps.
        // Bands 0 to 5 and 8 to 12 give ytop 8 and ybot 5.
        ybot = Min(r1->bottom, r2->bottom);
        curBand = dest->count;
        if (ybot > ytop)
            overlap(dest, r1, r1BandEnd, r2, r2BandEnd, ytop, ybot);
        if (dest->count != curBand)
            prevBand = CoalesceBands(dest, prevBand, curBand);

        // Only a band that ends at ybot is finished. The other stays current, and its remainder is
        // compared with the next band of this operand.
        if (r1->bottom == ybot)
            r1 = r1BandEnd;
        if (r2->bottom == ybot)
            r2 = r2BandEnd;
    }

    const int32_t curBand = dest->count;
    if (r1 != r1End) {
        if (nonOverlap1) {
            while (r1 != r1End) {
                const TKRRect* bandEnd = BandEnd(r1, r1End);
                nonOverlap1(dest, r1, bandEnd, Max(r1->top, ybot), r1->bottom);
                r1 = bandEnd;
            }
        }
    } else if (r2 != r2End && nonOverlap2) {
        while (r2 != r2End) {
            const TKRRect* bandEnd = BandEnd(r2, r2End);
            nonOverlap2(dest, r2, bandEnd, Max(r2->top, ybot), r2->bottom);
            r2 = bandEnd;
        }
    }
    if (dest->count != curBand)
        CoalesceBands(dest, prevBand, curBand);

    if (dest->count < dest->capacity / 2) {
        if (dest->count > 0) {
            auto* rects =
                static_cast<TKRRect*>(KRReallocate(dest->rects, sizeof(TKRRect) * dest->count));
            // If shrinking fails, the larger array is still valid and is kept.
            if (rects) {
                dest->rects = rects;
                dest->capacity = dest->count;
            }
        } else {
            // An empty result still gets an array of one slot, as KRCreateRegion gives a new
            // region.
            KRFree(dest->rects);
            dest->capacity = 1;
            dest->rects = static_cast<TKRRect*>(KRAllocate(sizeof(TKRRect)));
        }
    }
    // Freed last because r1 or r2 may have been reading this array when dest is also an operand.
    KRFree(oldRects);
}

void CopyBand(KRRegionRecord* dest, const TKRRect* r, const TKRRect* rEnd, int32_t y1, int32_t y2)
{
    for (; r != rEnd; ++r)
        if (!Append(dest, r->left, y1, r->right, y2))
            return;
}

// Joins the rectangle to the last one of the band when they touch or overlap.
bool MergeRect(KRRegionRecord* dest, const TKRRect* r, int32_t y1, int32_t y2)
{
    if (dest->count > 0) {
        TKRRect& last = dest->rects[dest->count - 1];
        // Comparing top and bottom keeps the first rectangle of a new band from joining the last
        // one of the band above. Spans that only touch are joined too, so 0 to 5 and 5 to 9 become
        // 0 to 9.
        if (last.top == y1 && last.bottom == y2 && last.right >= r->left) {
            if (last.right < r->right)
                last.right = r->right;
            return true;
        }
    }
    return Append(dest, r->left, y1, r->right, y2);
}

void UnionBands(KRRegionRecord* dest, const TKRRect* r1, const TKRRect* r1End, const TKRRect* r2,
                const TKRRect* r2End, int32_t y1, int32_t y2)
{
    while (r1 != r1End && r2 != r2End) {
        // Taking the span with the smaller left edge first means MergeRect has to look only at the
        // last rectangle stored.
        const TKRRect* taken = r1->left < r2->left ? r1++ : r2++;
        if (!MergeRect(dest, taken, y1, y2))
            return;
    }
    for (; r1 != r1End; ++r1)
        if (!MergeRect(dest, r1, y1, y2))
            return;
    for (; r2 != r2End; ++r2)
        if (!MergeRect(dest, r2, y1, y2))
            return;
}

void IntersectBands(KRRegionRecord* dest, const TKRRect* r1, const TKRRect* r1End,
                    const TKRRect* r2, const TKRRect* r2End, int32_t y1, int32_t y2)
{
    while (r1 != r1End && r2 != r2End) {
        const int32_t x1 = Max(r1->left, r2->left);
        const int32_t x2 = Min(r1->right, r2->right);
        if (x1 < x2 && !Append(dest, x1, y1, x2, y2))
            return;
        // The span that ends first cannot meet anything further right, so it is the one to leave.
        // With 0 to 10 against 5 to 7 and 8 to 12, the output is 5 to 7 and then 8 to 10.
        if (r1->right < r2->right)
            ++r1;
        else if (r2->right < r1->right)
            ++r2;
        else {
            ++r1;
            ++r2;
        }
    }
}

void SubtractBands(KRRegionRecord* dest, const TKRRect* r1, const TKRRect* r1End, const TKRRect* r2,
                   const TKRRect* r2End, int32_t y1, int32_t y2)
{
    // Marks where the uncut rest of the current minuend span begins. Taking 5 to 8 and 12 to 25
    // from 0 to 20 stores 0 to 5, moves x1 to 8, stores 8 to 12, and then x1 reaches 25 and the
    // span is used up.
    int32_t x1 = r1->left;
    auto nextMinuend = [&]() {
        ++r1;
        if (r1 != r1End)
            x1 = r1->left;
    };
    while (r1 != r1End && r2 != r2End) {
        if (r2->right <= x1) {
            ++r2;
        } else if (r2->left <= x1) {
            x1 = r2->right;
            // The subtrahend span is not advanced when the minuend runs out, because it may also
            // cover part of the next minuend span.
            if (x1 >= r1->right)
                nextMinuend();
            else
                ++r2;
        } else if (r2->left < r1->right) {
            if (!Append(dest, x1, y1, r2->left, y2))
                return;
            x1 = r2->right;
            if (x1 >= r1->right)
                nextMinuend();
            else
                ++r2;
        } else {
            if (r1->right > x1 && !Append(dest, x1, y1, r1->right, y2))
                return;
            nextMinuend();
        }
    }
    // No subtrahend is left, so the rest of the current span, from x1, and all later spans survive
    // whole.
    while (r1 != r1End) {
        if (!Append(dest, x1, y1, r1->right, y2))
            return;
        nextMinuend();
    }
}

bool BoundsOverlap(const TKRRect& a, const TKRRect& b)
{
    // The comparisons are strict: rectangles that share only an edge do not overlap.
    return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

bool BoundsContain(const TKRRect& outer, const TKRRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Erodes (or, growing, dilates) r along one axis: r becomes the combination of r shifted
// by 0 .. -amount, built from doubling shifts of the scratch copy s.
void CompressRegion(KRRegionRecord* r, KRRegionRecord* s, KRRegionRecord* t, uint32_t amount,
                    bool horizontal, bool grow)
{
    auto combine = [grow](KRRegionRecord* a, KRRegionRecord* b, KRRegionRecord* d) {
        if (grow)
            KRUnionRegion(a, b, d);
        else
            KRIntersectRegion(a, b, d);
    };
    auto shift = [horizontal](KRRegionRecord* a, int32_t k) {
        if (horizontal)
            KROffsetRegion(a, -k, 0);
        else
            KROffsetRegion(a, 0, -k);
    };
    // Uniting r with itself is a plain copy into s. From here on s combines the shifts 0 to -(bit
    // - 1) of the original, and t is scratch space for doubling it.
    KRUnionRegion(r, r, s);
    // Wider than 16 bits: an amount of 65536 (a grow by 32768) must still end.
    uint32_t bit = 1;
    while (amount != 0) {
        // Each set bit of amount extends the range already gathered in r. For amount 2 and a span
        // 0 to 10 being eroded, s becomes 0 to 9, r is shifted to -2 to 8, and their intersection
        // is 0 to 8.
        if (amount & bit) {
            shift(r, static_cast<int32_t>(bit));
            combine(r, s, r);
            amount -= bit;
            if (amount == 0)
                break;
        }
        KRUnionRegion(s, s, t);
        shift(s, static_cast<int32_t>(bit));
        combine(s, t, s);
        bit <<= 1;
    }
}

} // namespace

KRRegionRecord* KRCreateRegion()
{
    auto* region = static_cast<KRRegionRecord*>(KRAllocate(sizeof(KRRegionRecord)));
    if (!region)
        return nullptr;
    // Even an empty region owns one slot, which lets KRRegionFromRect store its rectangle without
    // growing the array.
    region->rects = static_cast<TKRRect*>(KRAllocate(sizeof(TKRRect)));
    if (!region->rects) {
        KRFree(region);
        return nullptr;
    }
    region->capacity = 1;
    region->count = 0;
    region->bounds.SetEmpty();
    return region;
}

void KRDestroyRegion(KRRegionRecord* region)
{
    if (!region)
        return;
    KRFree(region->rects);
    KRFree(region);
}

KRRegionRecord* KRRegionFromRect(const TKRRect& rect)
{
    KRRegionRecord* region = KRCreateRegion();
    if (!region)
        return nullptr;
    region->rects[0] = rect;
    region->count = 1;
    KRSetRegionExtents(region);
    return region;
}

void KRCopyRegion(KRRegionRecord* dest, const KRRegionRecord* source)
{
    if (dest == source)
        return;
    // The array grows when it is too small but is not cut down here, so capacity may stay above
    // count.
    if (dest->capacity < source->count) {
        auto* rects =
            static_cast<TKRRect*>(KRReallocate(dest->rects, sizeof(TKRRect) * source->count));
        if (!rects) {
            dest->rects = nullptr;
            dest->capacity = 0;
            dest->count = 0;
            return;
        }
        dest->rects = rects;
        dest->capacity = source->count;
    }
    dest->count = source->count;
    dest->bounds = source->bounds;
    if (source->count > 0)
        std::memcpy(dest->rects, source->rects, sizeof(TKRRect) * source->count);
}

void KRUnionRegion(const KRRegionRecord* first, const KRRegionRecord* second, KRRegionRecord* dest)
{
    if (first == second || first->count == 0) {
        if (dest != second)
            KRCopyRegion(dest, second);
        return;
    }
    if (second->count == 0) {
        if (dest != first)
            KRCopyRegion(dest, first);
        return;
    }
    // A region of one rectangle fills its bounds completely, so if those contain the other
    // region's bounds, the union is that rectangle and no sweep is needed.
    if (first->count == 1 && BoundsContain(first->bounds, second->bounds)) {
        if (dest != first)
            KRCopyRegion(dest, first);
        return;
    }
    if (second->count == 1 && BoundsContain(second->bounds, first->bounds)) {
        if (dest != second)
            KRCopyRegion(dest, second);
        return;
    }
    // The extents of a union follow from the operands' bounds, so the new rectangles need not be
    // scanned.
    TKRRect bounds = first->bounds;
    bounds.Union(second->bounds);
    RegionOp(dest, first, second, UnionBands, CopyBand, CopyBand);
    dest->bounds = bounds;
}

void KRIntersectRegion(const KRRegionRecord* first, const KRRegionRecord* second,
                       KRRegionRecord* dest)
{
    if (first->count == 0 || second->count == 0 || !BoundsOverlap(first->bounds, second->bounds))
        dest->count = 0;
    else
        RegionOp(dest, first, second, IntersectBands, nullptr, nullptr);
    KRSetRegionExtents(dest);
}

void KRSubtractRegion(const KRRegionRecord* minuend, const KRRegionRecord* subtrahend,
                      KRRegionRecord* dest)
{
    // With nothing to take away, the result is the minuend itself. An empty minuend takes this
    // path too and gives an empty copy.
    if (minuend->count == 0 || subtrahend->count == 0 ||
        !BoundsOverlap(minuend->bounds, subtrahend->bounds)) {
        KRCopyRegion(dest, minuend);
        return;
    }
    RegionOp(dest, minuend, subtrahend, SubtractBands, CopyBand, nullptr);
    KRSetRegionExtents(dest);
}

void KRXorRegion(const KRRegionRecord* first, const KRRegionRecord* second, KRRegionRecord* dest)
{
    // The two differences go into temporaries because dest may be one of the operands, and both
    // must be read before it is written.
    KRRegionRecord* a = KRCreateRegion();
    KRRegionRecord* b = KRCreateRegion();
    KRSubtractRegion(first, second, a);
    KRSubtractRegion(second, first, b);
    KRUnionRegion(a, b, dest);
    KRDestroyRegion(a);
    KRDestroyRegion(b);
}

void KRUnionRectWithRegion(const TKRRect& rect, const KRRegionRecord* source, KRRegionRecord* dest)
{
    const KRRegionRecord single(rect);
    KRUnionRegion(&single, source, dest);
}

void KROffsetRegion(KRRegionRecord* region, int32_t dx, int32_t dy)
{
    // Moving every rectangle by the same distance keeps bands and order intact, so nothing has to
    // be sorted or joined again.
    for (int32_t i = 0; i < region->count; ++i)
        region->rects[i].Offset(dx, dy);
    region->bounds.Offset(dx, dy);
}

// Positive distances shrink and negative ones grow, separately for each axis. CompressRegion works
// towards the left or top only, so it gets twice the distance and the result is moved back by
// half. With dx 1, the span 0 to 10 is first cut to 0 to 8 and then moved to 1 to 9; with dx -1 it
// ends as -1 to 11.
void KRShrinkRegion(KRRegionRecord* region, int16_t dx, int16_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    KRRegionRecord* s = KRCreateRegion();
    KRRegionRecord* t = KRCreateRegion();
    // Widened to 32 bits before negating, so -32768 becomes 32768 instead of overflowing.
    const int32_t ax = dx < 0 ? -dx : dx;
    const int32_t ay = dy < 0 ? -dy : dy;
    if (dx != 0)
        CompressRegion(region, s, t, 2u * ax, true, dx < 0);
    if (dy != 0)
        CompressRegion(region, s, t, 2u * ay, false, dy < 0);
    KROffsetRegion(region, ax, ay);
    KRDestroyRegion(s);
    KRDestroyRegion(t);
}

void KRSetRegionExtents(KRRegionRecord* region)
{
    if (region->count == 0) {
        region->bounds.SetEmpty();
        return;
    }
    const TKRRect* r = region->rects;
    // The band order gives top from the first rectangle and bottom from the last. Left and right
    // can come from any band, so those need the scan.
    TKRRect b(r[0].left, r[0].top, r[0].right, r[region->count - 1].bottom);
    for (int32_t i = 1; i < region->count; ++i) {
        if (r[i].left < b.left)
            b.left = r[i].left;
        if (r[i].right > b.right)
            b.right = r[i].right;
    }
    region->bounds = b;
}

bool KRIsRegionEmpty(const KRRegionRecord* region) { return region->count == 0; }

bool KREqualRegion(const KRRegionRecord* first, const KRRegionRecord* second)
{
    if (first->count != second->count)
        return false;
    if (first->count == 0)
        return true;
    const TKRRect& a = first->bounds;
    const TKRRect& b = second->bounds;
    if (a.left != b.left || a.right != b.right || a.top != b.top || a.bottom != b.bottom)
        return false;
    // Compares the stored lists in order, not the covered areas: the same area cut into different
    // rectangles counts as unequal.
    for (int32_t i = 0; i < first->count; ++i)
        if (first->rects[i] != second->rects[i])
            return false;
    return true;
}

bool KRPointInRegion(const KRRegionRecord* region, int32_t x, int32_t y)
{
    if (region->count == 0)
        return false;
    const TKRRect& b = region->bounds;
    if (x < b.left || x > b.right || y < b.top || y > b.bottom)
        return false;
    for (int32_t i = 0; i < region->count; ++i) {
        const TKRRect& r = region->rects[i];
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom)
            return true;
    }
    return false;
}

KRRegionRectResult KRTestRectInRegion(const KRRegionRecord* region, int32_t x, int32_t y,
                                      int32_t width, int32_t height)
{
    const TKRRect rect(x, y, x + width, y + height);
    if (region->count == 0 || !BoundsOverlap(region->bounds, rect))
        return KRRegionRectOut;
    bool partOut = false;
    bool partIn = false;
    // The point rx, ry is the first spot of the tested rectangle, going row by row, not yet known
    // to be covered. For a region of (0,0,10,5) and (0,5,6,10) tested with (0,0,10,10), the first
    // rectangle moves ry to 5, the second ends at 6, and the result is KRRegionRectPart.
    int32_t rx = x;
    int32_t ry = y;
    for (int32_t i = 0; i < region->count; ++i) {
        const TKRRect& b = region->rects[i];
        if (b.bottom <= ry)
            continue;
        if (b.top > ry) {
            partOut = true;
            if (partIn || b.top >= rect.bottom)
                break;
            ry = b.top;
        }
        if (b.right <= rx)
            continue;
        if (b.left > rx) {
            partOut = true;
            if (partIn)
                break;
        }
        if (b.left < rect.right) {
            partIn = true;
            if (partOut)
                break;
        }
        if (b.right >= rect.right) {
            ry = b.bottom;
            if (ry >= rect.bottom)
                break;
            rx = rect.left;
        } else {
            // Spans of one band do not touch, so a gap follows b.right inside the tested
            // rectangle. It cannot be wholly covered, and ry stays above its bottom, which gives
            // the partial result.
            break;
        }
    }
    if (!partIn)
        return KRRegionRectOut;
    return ry < rect.bottom ? KRRegionRectPart : KRRegionRectIn;
}

void KRForEachRegionRect(const KRRegionRecord* region, KRRegionRectCallback callback,
                         void* userValue)
{
    for (int32_t i = 0; i < region->count; ++i)
        callback(&region->rects[i], userValue);
}

bool KRPopRegionRect(KRRegionRecord* region, TKRRect& out)
{
    if (region->count <= 0) {
        out.SetEmpty();
        return false;
    }
    // Taking from the end leaves the remaining rectangles in band order, but the bounds may shrink
    // and are worked out again.
    out = region->rects[--region->count];
    KRSetRegionExtents(region);
    return true;
}

// ---- TKRRegion

TKRRegion::TKRRegion() : fRecord(KRCreateRegion()) {}

TKRRegion::~TKRRegion()
{
    KRDestroyRegion(fRecord);
    fRecord = nullptr;
}

void TKRRegion::UnionRect(const TKRRect& rect)
{
    // An empty rectangle adds no area, yet it would enter the record as an entry and make count
    // nonzero.
    if (rect.IsEmpty())
        return;
    KRUnionRectWithRegion(rect, fRecord, fRecord);
}

void TKRRegion::SetRect(const TKRRect& rect)
{
    KRDestroyRegion(fRecord);
    fRecord = nullptr;
    fRecord = rect.IsEmpty() ? KRCreateRegion() : KRRegionFromRect(rect);
}

void TKRRegion::MakeEmpty()
{
    KRDestroyRegion(fRecord);
    fRecord = nullptr;
    fRecord = KRCreateRegion();
}

bool TKRRegion::IsEmpty() const { return KRIsRegionEmpty(fRecord); }

KRRegionRectResult TKRRegion::TestRect(const TKRRect& rect) const
{
    return KRTestRectInRegion(fRecord, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top);
}

void TKRRegion::Union(const TKRRegion& other) { KRUnionRegion(fRecord, other.fRecord, fRecord); }

void TKRRegion::Subtract(const TKRRegion& other)
{
    KRSubtractRegion(fRecord, other.fRecord, fRecord);
}

void TKRRegion::Intersect(const TKRRegion& other)
{
    KRIntersectRegion(fRecord, other.fRecord, fRecord);
}

void TKRRegion::IntersectRect(const TKRRect& rect)
{
    KRRegionRecord* single = KRRegionFromRect(rect);
    KRIntersectRegion(fRecord, single, fRecord);
    KRDestroyRegion(single);
}

TKRRect TKRRegion::PopLastRect()
{
    // An empty region yields an empty rectangle, the only sign the caller gets here that nothing
    // was left.
    TKRRect r;
    KRPopRegionRect(fRecord, r);
    return r;
}

void TKRRegion::GetBounds(TKRRect& out) const { out = fRecord->bounds; }

void TKRRegion::ForEachRect(KRRegionRectCallback callback, void* userValue) const
{
    KRForEachRegionRect(fRecord, callback, userValue);
}

void TKRRegion::Offset(const TKRPoint& delta) { KROffsetRegion(fRecord, delta.x, delta.y); }

TKRRegion* TKRRegion::Clone() const
{
    // The caller owns the new object. Uniting with its empty record comes down to a copy of the
    // rectangles and bounds.
    TKRRegion* copy = new TKRRegion;
    KRUnionRegion(fRecord, copy->fRecord, copy->fRecord);
    return copy;
}

// ---- TKRRegionIterator

TKRRegionIterator::TKRRegionIterator(const TKRRegion* region, TKRRect* fallbackRect)
    : fRegion(region), fIndex(0), fRectPointer(nullptr), fCurrent(0, 0, 0, 0),
      fFallbackRect(fallbackRect), fConsumed(nullptr), fConsumedCount(0)
{
    Reset();
}

TKRRegionIterator::~TKRRegionIterator() { KRFree(fConsumed); }

// Sets up a pass and must run again before First starts another one, since Next moves
// fRectPointer. The flags in fConsumed match the rectangle count at this moment, so the region
// must not change during the pass.
void TKRRegionIterator::Reset()
{
    fIndex = 0;
    KRFree(fConsumed);
    fConsumed = nullptr;
    fRectPointer = nullptr;
    if (fRegion && fRegion->GetRecord()) {
        const KRRegionRecord* record = fRegion->GetRecord();
        fRectPointer = record->rects;
        if (record->count > 0)
            fConsumed = static_cast<uint8_t*>(KRAllocateZeroed(record->count, 1));
    }
    // Counts the rectangles used up, including the current one, and so starts at 1. An empty
    // region then makes More return false at once.
    fConsumedCount = 1;
}

const TKRRect* TKRRegionIterator::First()
{
    if (!fRegion || !fRectPointer)
        return fFallbackRect;
    // An empty region's one slot holds nothing worth handing out.
    if (fRegion->GetRecord()->count == 0) {
        fCurrent.SetEmpty();
        return &fCurrent;
    }
    fCurrent = *fRectPointer;
    MergeDown();
    return &fCurrent;
}

bool TKRRegionIterator::More()
{
    // Call it after First or Next: it tells whether the rectangle just returned counts, not
    // whether another follows. Next pushes fConsumedCount past the count when nothing is left.
    if (fRegion && fRegion->GetRecord())
        return fConsumedCount <= fRegion->GetRecord()->count;
    if (fFallbackRect) {
        // Without a region the fallback rectangle is good for one round. First has to fetch it
        // before this call clears it.
        fFallbackRect = nullptr;
        return true;
    }
    return false;
}

const TKRRect* TKRRegionIterator::Next()
{
    if (!fRegion || !fRegion->GetRecord())
        return nullptr;
    const KRRegionRecord* record = fRegion->GetRecord();
    ++fConsumedCount;
    if (fConsumedCount > record->count)
        return nullptr;
    // Skips rectangles that MergeDown already added to an earlier result.
    do
        ++fIndex;
    while (fIndex < record->count && fConsumed[fIndex]);
    if (fIndex >= record->count)
        return nullptr;
    fRectPointer = &record->rects[fIndex];
    fCurrent = *fRectPointer;
    MergeDown();
    return &fCurrent;
}

// Extends fCurrent over later rectangles with the same left and right that continue it downward,
// even if their bands differ elsewhere. From (0,0,10,5), (20,0,30,5) and (0,5,10,9), First returns
// (0,0,10,9) and Next returns (20,0,30,5).
void TKRRegionIterator::MergeDown()
{
    const KRRegionRecord* record = fRegion->GetRecord();
    if (fConsumedCount >= record->count)
        return;
    for (int32_t i = fIndex + 1; i < record->count; ++i) {
        const TKRRect& r = record->rects[i];
        // Tops never decrease along the list, so once one lies below the current bottom, no later
        // rectangle can touch it.
        if (r.top > fCurrent.bottom)
            break;
        if (!fConsumed[i] && r.top == fCurrent.bottom && r.left == fCurrent.left &&
            r.right == fCurrent.right) {
            fCurrent.bottom = r.bottom;
            fConsumed[i] = 1;
            ++fConsumedCount;
        }
    }
}
