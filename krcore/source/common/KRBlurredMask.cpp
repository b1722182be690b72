/*
 * Softens 8-bit masks and 32-bit pixel maps with a recursive filter that runs forward and then
 * backward along rows and columns, and builds glows and drop shadows from the result. Both blur
 * entry points go through Blur, which works in the destination's own pixels. KRCreateBlurredMask
 * places a source inside a border and blurs it; KRCreateGlow and KRCreateDropShadow start from
 * that mask and delete it when they are done. Functions that create an offscreen return null on
 * failure, and otherwise the caller owns the result.
 */
#include "KRBlurredMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "KRGraphicContext.h"
#include "KRMemFill.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"

// Gives the filter's weight as a fraction of 32768, chosen so that a tenth of a step is left after
// 2 * radius pixels. For radius 1 the power is 0.1^0.5 = 0.3162, the weight 0.6838 and the result
// 22405; for radius 2 it is 14341.
int32_t KRBlurCoefficient(float radius)
{
    // Radius 0 weighs the new value fully; a negative one or a NaN would give a
    // weight beyond 1 that lets the accumulator run away.
    if (!(radius > 0.0f))
        return 32768;
    const double power = std::pow(0.1, 1.0 / (2.0 * static_cast<double>(radius)));
    const float weight = static_cast<float>(1.0 - power);
    return static_cast<int32_t>(weight * 32768.0f);
}

namespace {

// Rows are numbered from the top of the picture whatever the storage order: in a bottom-up map of
// height 10, row 0 is stored row 9. The offset is computed as ptrdiff_t so that a large map does
// not overflow 32 bits.
uint8_t* RowAt(const TKRPixelBufferInfo& map, int32_t y)
{
    const int32_t stored = map.topDown ? y : map.height - 1 - y;
    return static_cast<uint8_t*>(map.base) + static_cast<ptrdiff_t>(stored) * map.rowBytes;
}

// One step of the recursion: the accumulator (8.8) moves towards the next value.
inline int32_t Toward(int32_t acc, uint32_t value, int32_t a)
{
    // The difference is at most 65280 in size, and 65280 * 32768 = 2139095040 still fits int32_t,
    // so a must not exceed 32768. The shift rounds down: a fall reaches its target, while a rise
    // can stop just below it.
    return acc + ((static_cast<int32_t>(value << 8) - acc) * a >> 15);
}

// Forward then backward along one line of n values step bytes apart, channels bytes
// of each value at their offsets; the first and last keep their input. Alpha bytes
// are cleared when alphaAt is not negative.
void BlurLine(uint8_t* line, ptrdiff_t step, int32_t n, int32_t channels, int32_t alphaAt,
              int32_t a)
{
    // A single value has no neighbour to blend with and is left as it is, its alpha byte included.
    if (n < 2)
        return;
    for (int32_t c = 0; c < channels; ++c) {
        uint8_t* p = line + c;
        int32_t acc = p[0] << 8;
        // Each value is written before the next input is read, so the pass needs no second buffer.
        // With a = 16384 (one half), the values 0, 200, 0 become 0, 100, 0 here, and the backward
        // pass turns them into 0, 50, 0.
        for (int32_t i = 0; i < n - 1; ++i) {
            p[i * step] = static_cast<uint8_t>(acc >> 8);
            acc = Toward(acc, p[(i + 1) * step], a);
        }
        // The forward pass stops before the last value, so the backward one starts from the
        // original input there. It stops before index 0 in turn, which is how both ends keep their
        // values.
        acc = p[(n - 1) * step] << 8;
        for (int32_t j = n - 1; j > 0; --j) {
            p[j * step] = static_cast<uint8_t>(acc >> 8);
            acc = Toward(acc, p[(j - 1) * step], a);
        }
    }
    if (alphaAt >= 0)
        for (int32_t i = 0; i < n; ++i)
            line[i * step + alphaAt] = 0;
}

// The columns, row after row with one accumulator per channel of every column, so
// that memory is read in its order.
void BlurColumns(TKRPixelBufferInfo& map, int32_t bytesPerPixel, int32_t channels, int32_t alphaAt,
                 int32_t a)
{
    const int32_t n = map.height;
    if (n < 2)
        return;
    const int32_t values = map.width * bytesPerPixel;
    // One accumulator per byte of a row, so the index k serves both the row and this array. The
    // alpha bytes get an entry too, but eachChannel does not visit it.
    std::vector<int32_t> acc(static_cast<size_t>(values));
    // Each pixel's first `channels` bytes, walked by pixel and channel: a channel test
    // per byte (a division) made the passes several times slower.
    auto eachChannel = [&](auto&& step) {
        for (int32_t x = 0, k = 0; x < map.width; ++x, k += bytesPerPixel)
            for (int32_t c = 0; c < channels; ++c)
                step(k + c);
    };
    auto start = [&](int32_t y) {
        const uint8_t* row = RowAt(map, y);
        for (int32_t k = 0; k < values; ++k)
            acc[k] = row[k] << 8;
    };
    start(0);
    // Same recursion as BlurLine with the loops exchanged: a whole row is written from the
    // accumulators before they take in the next row, whose pixels are still input at that point.
    for (int32_t i = 0; i < n - 1; ++i) {
        uint8_t* row = RowAt(map, i);
        const uint8_t* next = RowAt(map, i + 1);
        eachChannel([&](int32_t k) {
            row[k] = static_cast<uint8_t>(acc[k] >> 8);
            acc[k] = Toward(acc[k], next[k], a);
        });
    }
    // The accumulators are loaded afresh from the last row, which the forward pass has read but
    // not written.
    start(n - 1);
    for (int32_t j = n - 1; j > 0; --j) {
        uint8_t* row = RowAt(map, j);
        const uint8_t* previous = RowAt(map, j - 1);
        eachChannel([&](int32_t k) {
            row[k] = static_cast<uint8_t>(acc[k] >> 8);
            acc[k] = Toward(acc[k], previous[k], a);
        });
    }
    if (alphaAt >= 0)
        for (int32_t y = 0; y < n; ++y) {
            uint8_t* row = RowAt(map, y);
            for (int32_t x = 0; x < map.width; ++x)
                row[x * bytesPerPixel + alphaAt] = 0;
        }
}

// Row order and rowBytes are left out on purpose: Blur copies row by row through RowAt, so maps
// that differ in these can still be paired.
bool SameShape(const TKRPixelBufferInfo& a, const TKRPixelBufferInfo& b)
{
    return a.width == b.width && a.height == b.height && a.depth == b.depth;
}

// Blurs in place when source is null or is the destination itself. A depth other than the one
// asked for, a missing base or a source of another shape leaves the destination untouched, without
// any report.
void Blur(TKRPixelBufferInfo* destination, const TKRPixelBufferInfo* source, float radius,
          bool horizontal, bool vertical, uint32_t depth)
{
    if (!destination || destination->depth != depth || !destination->base)
        return;
    if (source && (!SameShape(*destination, *source) || !source->base))
        return;
    const int32_t bytesPerPixel = static_cast<int32_t>(depth / 8);
    // At 32 bits only the first three bytes of a pixel are blurred and the fourth is set to 0 by
    // each pass, even at radius 0, where the colours come out unchanged.
    const int32_t channels = depth == 32 ? 3 : 1;
    const int32_t alphaAt = depth == 32 ? 3 : -1;
    const int32_t a = KRBlurCoefficient(radius);
    // Blurring a copy in place gives what blurring from the source would.
    if (source && source != destination)
        for (int32_t y = 0; y < destination->height; ++y)
            std::memmove(RowAt(*destination, y), RowAt(*source, y),
                         static_cast<size_t>(destination->width) * bytesPerPixel);
    if (horizontal)
        for (int32_t y = 0; y < destination->height; ++y)
            BlurLine(RowAt(*destination, y), bytesPerPixel, destination->width, channels, alphaAt,
                     a);
    // The columns are blurred from the result of the rows, so with both flags set the softening
    // spreads in both directions.
    if (vertical)
        BlurColumns(*destination, bytesPerPixel, channels, alphaAt, a);
}

TKROffscreen* NewOffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                           int32_t originY, bool topDown, bool dibSection)
{
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    if (!factories.newOffscreen)
        return nullptr;
    return factories.newOffscreen(width, height, depth, originX, originY, topDown, dibSection);
}

// An offscreen whose pixels can be used, else null with the offscreen deleted.
TKROffscreen* Usable(TKROffscreen* offscreen, uint32_t depth)
{
    if (!offscreen)
        return nullptr;
    const TKRPixelBufferInfo* map = offscreen->GetPixelMapConst();
    if (!map || !map->valid || map->depth != depth) {
        delete offscreen;
        return nullptr;
    }
    return offscreen;
}

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

// Keeps the high byte of each 16-bit channel and sets alpha to 255: red 0xFFFF, green 0x8000 and
// blue 0 give 0xFFFF8000.
uint32_t Colour32(const TKRColorRGB16& c)
{
    return 0xFF000000u | (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) |
           uint32_t(c.blue >> 8);
}

} // namespace

void KRBlurMask8(TKRPixelBufferInfo* destination, const TKRPixelBufferInfo* source, float radius,
                 bool horizontal, bool vertical)
{
    Blur(destination, source, radius, horizontal, vertical, 8);
}

void KRBlurPixelMap32(TKRPixelBufferInfo* destination, const TKRPixelBufferInfo* source,
                      float radius, bool horizontal, bool vertical)
{
    Blur(destination, source, radius, horizontal, vertical, 32);
}

// The mask is larger than the rect by radius * scale on every side. A 100 pixel wide rect with
// radius 5 and scale 2 has a border of 10 and gives a mask 120 wide, with the source at 10 to 110.
// A null rect means the whole source.
TKROffscreen* KRCreateBlurredMask(const TKRPixelBufferInfo* source, const TKRRect* rect,
                                  int32_t radius, int32_t scale)
{
    if (radius <= 0 || !source || !source->valid || (source->depth != 32 && source->depth != 8))
        return nullptr;
    const TKRRect sourceRect = rect ? *rect : TKRRect(0, 0, source->width, source->height);
    // In 64 bits: radius * scale and the sizes with their borders may not fit 32.
    const int64_t border = int64_t(radius) * scale;
    // The radius is positive here, so only a negative scale ends in this return; a scale of 0
    // gives a mask without a border.
    if (border < 0)
        return nullptr;
    const int64_t width = int64_t(Width(sourceRect)) + 2 * border;
    const int64_t height = int64_t(Height(sourceRect)) + 2 * border;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return nullptr;
    TKROffscreen* mask =
        Usable(NewOffscreen(static_cast<int32_t>(width), static_cast<int32_t>(height), 8, 0, 0,
                            source->topDown != 0, false),
               8);
    if (!mask)
        return nullptr;
    TKRPixelBufferInfo* map = mask->GetPixelMap();
    TKRPixelFX engine;
    // Must come before the blur: the border receives no source pixels, yet the blur reads it along
    // with the rest.
    engine.RunOnPixelMap(map, nullptr, 0);
    mask->SetPixelKind(KRPixelKindMask);
    map->extra = KRPixelKindMask;
    map->UpdateLayout();
    const int32_t b = static_cast<int32_t>(border);
    const TKRRect inner(b, b, map->width - b, map->height - b);
    if (source->depth == 32)
        engine.ExtractAlpha(map, &inner, source, &sourceRect);
    else
        engine.BlendPixels8(map, &inner, source, &sourceRect, 255);
    // The blur gets the radius, not the border. With scale 2 the border is 2 * radius wide, the
    // distance over which one pass brings an edge down to about a tenth.
    KRBlurMask8(map, nullptr, static_cast<float>(radius), true, true);
    return mask;
}

// The glow has the mask's size and is top-down whatever the mask's row order. The mask stays with
// the caller.
TKROffscreen* KRNewGlowFromMask(const TKROffscreen* mask, uint32_t colour)
{
    const TKRPixelBufferInfo* maskMap = mask ? mask->GetPixelMapConst() : nullptr;
    if (!maskMap)
        return nullptr;
    TKROffscreen* glow =
        Usable(NewOffscreen(maskMap->width, maskMap->height, 32, 0, 0, true, true), 32);
    if (!glow)
        return nullptr;
    TKRPixelBufferInfo* map = glow->GetPixelMap();
    TKRPixelFX engine;
    engine.RunOnPixelMap(map, nullptr, 0x00FFFFFF);
    const TKRRect maskRect(0, 0, maskMap->width, maskMap->height);
    engine.BlendPixels(map, &maskRect, maskMap, nullptr, colour);
    engine.RunOnPixelMapColor(map, nullptr, colour);
    return glow;
}

// The glow extends 2 * radius beyond the rect on every side, so the rect's top left corner lies at
// (2 * radius, 2 * radius) in it; with radius 4 it is 16 pixels wider and higher.
TKROffscreen* KRCreateGlow(TKROffscreen* source, const TKRRect* rect, int32_t radius,
                           const TKRColorRGB16* colour)
{
    if (!source || !colour)
        return nullptr;
    TKROffscreen* mask = KRCreateBlurredMask(source->GetPixelMap(), rect, radius, 2);
    if (!mask)
        return nullptr;
    TKROffscreen* glow = KRNewGlowFromMask(mask, Colour32(*colour));
    delete mask;
    return glow;
}

// The copy is needed because KRCreateGlow reads pixels from an offscreen; it is deleted whether or
// not a glow came out.
TKROffscreen* KRCreateGlowFromContext(IKRGraphicContext* context, const TKRRect* rect,
                                      int32_t radius, const TKRColorRGB16* colour)
{
    if (!context || !rect || rect->IsEmpty())
        return nullptr;
    const int32_t w = Width(*rect), h = Height(*rect);
    TKROffscreen* copy = Usable(NewOffscreen(w, h, 32, 0, 0, true, true), 32);
    if (!copy)
        return nullptr;
    // The context's rect lands at the copy's origin.
    const TKRRect whole(0, 0, w, h);
    context->CopyOffscreen(copy, *rect, whole);
    TKROffscreen* glow = KRCreateGlow(copy, &whole, radius, colour);
    delete copy;
    return glow;
}

TKROffscreen* KRCreateDropShadow(const TKRPixelBufferInfo* source, const TKRRect* rect,
                                 int32_t radius, int32_t dx, int32_t dy, uint32_t colour)
{
    if (!source || source->depth != 32 || radius <= 0)
        return nullptr;
    // The shadow's colour is made opaque, so an alpha passed in by the caller has no effect.
    colour |= 0xFF000000u;
    TKROffscreen* mask = KRCreateBlurredMask(source, nullptr, radius, 2);
    if (!mask)
        return nullptr;
    const TKRRect place = rect ? *rect : TKRRect(0, 0, source->width, source->height);
    const int64_t b = 2 * int64_t(radius);
    // e is the shadow's extent and c its union with the picture's place. Place (0, 0, 100, 50),
    // radius 5, dx 3 and dy 4 give e = c = (-7, -6, 113, 64), an image of 120 by 70. With dx 20
    // the shadow starts at 10, and c keeps the picture's left edge at 0. The 64-bit b makes every
    // sum 64-bit.
    const int64_t e[4] = {place.left - b + dx, place.top - b + dy, place.right + b + dx,
                          place.bottom + b + dy};
    const int64_t c[4] = {std::min<int64_t>(e[0], place.left), std::min<int64_t>(e[1], place.top),
                          std::max<int64_t>(e[2], place.right),
                          std::max<int64_t>(e[3], place.bottom)};
    const int64_t cw = c[2] - c[0], ch = c[3] - c[1];
    TKROffscreen* image = nullptr;
    if (cw > 0 && ch > 0 && cw <= INT32_MAX && ch <= INT32_MAX)
        image = Usable(
            NewOffscreen(static_cast<int32_t>(cw), static_cast<int32_t>(ch), 32, 1, 1, true, true),
            32);
    if (!image) {
        delete mask;
        return nullptr;
    }
    // Both rects are moved so that the union's corner becomes the image's origin: in the first
    // case above the shadow fills (0, 0, 120, 70) and the picture goes to (7, 6, 107, 56).
    const TKRRect extent(static_cast<int32_t>(e[0] - c[0]), static_cast<int32_t>(e[1] - c[1]),
                         static_cast<int32_t>(e[2] - c[0]), static_cast<int32_t>(e[3] - c[1]));
    const TKRRect at(
        static_cast<int32_t>(place.left - c[0]), static_cast<int32_t>(place.top - c[1]),
        static_cast<int32_t>(place.right - c[0]), static_cast<int32_t>(place.bottom - c[1]));
    TKRPixelFX engine;
    // The shadow goes in before the picture, because the two rects usually overlap and the later
    // call works on top of the earlier one.
    engine.BlendPixels(image->GetPixelMap(), &extent, mask->GetPixelMapConst(), nullptr, colour);
    engine.TransferPixels(image->GetPixelMap(), &at, source, nullptr, false, true);
    delete mask;
    return image;
}

TKROffscreen* KRCreateBlurredRectMask(int32_t width, int32_t height, int32_t radius)
{
    TKROffscreen* solid = Usable(NewOffscreen(width, height, 8, 0, 0, true, true), 8);
    if (!solid)
        return nullptr;
    const TKRPixelBufferInfo* map = solid->GetPixelMapConst();
    // The fill covers whole rows with their padding, so the row order does not matter. Its length
    // is passed as int32_t, hence the limit.
    const int64_t bytes = int64_t(map->rowBytes) * map->height;
    if (!map->base || bytes > INT32_MAX) {
        delete solid;
        return nullptr;
    }
    KRFillMemory32(0xFFFFFFFFu, map->base, static_cast<int32_t>(bytes));
    // A radius of 0 or less is refused in this call, so the result is null then, and the solid
    // offscreen is still deleted.
    TKROffscreen* mask = KRCreateBlurredMask(map, nullptr, radius, 2);
    delete solid;
    return mask;
}
