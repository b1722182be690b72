/*
 * Builds rectangles of 8-, 16- or 32-bit pixels, in memory of their own or as views of memory held
 * elsewhere, and does the work that does not depend on what a pixel means: address ranges,
 * overlapping copies and tiled rows. The constructors start from an empty state, fill in the
 * fields and have the row layout worked out last, since row access relies on it. Only the
 * allocating constructor marks its pixels as owned, so a view must not outlive its memory.
 */
#include "CPixelMap.h"

#include <cmath>

#include "KRMemFill.h"
#include "KRPixelFX.h"
#include "KRRendererMemory.h"

template <class T> CPixelMapCommon<T>::CPixelMapCommon()
{
    base = nullptr;
    rowBytes = 0;
    width = height = 0;
    depth = format = 8 * sizeof(T);
    bytesPerPixel = sizeof(T);
    topDown = 1;
    rowSlack = usedRowBytes = rowStep = nextRowSkip = 0;
    extra = 0;
    valid = 0;
    owner = nullptr;
}

template <class T>
void CPixelMapCommon<T>::Init(void* pixels, int32_t w, int32_t h, uint32_t bytesPerRow, bool down)
{
    base = pixels;
    rowBytes = bytesPerRow;
    width = w;
    height = h < 0 ? -h : h;
    depth = format = 8 * sizeof(T);
    bytesPerPixel = sizeof(T);
    topDown = down ? 1 : 0;
    extra = 0;
    valid = 1;
    owner = nullptr;
    UpdateLayout();
}

template <class T> CPixelMapCommon<T>::CPixelMapCommon(const CPixelRect& r) : CPixelMapCommon()
{
    int32_t w = 0, h = 0;
    if (!r.IsInverted()) {
        w = static_cast<int16_t>(r.right - r.left);
        h = static_cast<int16_t>(r.bottom - r.top);
        h = h < 0 ? -h : h;
        w = w < 0 ? 0 : w;
    }
    void* pixels = nullptr;
    if (w > 0 && h > 0)
        pixels = KRRendererAlloc(w * h * static_cast<int32_t>(sizeof(T)));
    // When the allocation returns null the map still gets its width, height and valid flag, so
    // base has to be tested before a row is touched.
    Init(pixels, w, h, static_cast<uint32_t>(w * sizeof(T)), true);
    ownsPixels = pixels != nullptr;
}

template <class T>
CPixelMapCommon<T>::CPixelMapCommon(const TKRPixelBufferInfo* info) : CPixelMapCommon()
{
    if (!info || !info->valid)
        return;
    base = info->base;
    rowBytes = info->rowBytes;
    width = info->width;
    height = info->height < 0 ? -info->height : info->height;
    depth = info->depth;
    format = info->format;
    bytesPerPixel = info->bytesPerPixel;
    topDown = info->topDown;
    extra = info->extra;
    owner = info->owner;
    valid = 1;
    UpdateLayout();
}

template <class T>
CPixelMapCommon<T>::CPixelMapCommon(const CPixelMapCommon& source, const TKRPoint& origin,
                                    const CPixelRect& rect)
    : CPixelMapCommon()
{
    CPixelRect r = rect;
    r -= origin;
    uint8_t* pixels = static_cast<uint8_t*>(source.base);
    int32_t w = 0, h = 0;
    if (!r.IsInverted()) {
        // base has to be the view's lowest row address. In a bottom-up source 10 rows high, rows 2
        // to 4 (top 2, bottom 5) start 10 - 5 = 5 rows above the source's base, at picture row 4.
        // The rectangle is not clipped, so it must lie inside the source.
        const int32_t row = source.topDown ? r.top : source.height - r.bottom;
        pixels += static_cast<intptr_t>(source.rowBytes) * row +
                  static_cast<intptr_t>(r.left) * source.bytesPerPixel;
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    base = pixels;
    rowBytes = source.rowBytes;
    width = w;
    height = h;
    depth = format = source.depth;
    bytesPerPixel = source.bytesPerPixel;
    topDown = source.topDown;
    extra = 0;
    valid = 1;
    UpdateLayout();
}

template <class T> CPixelMapCommon<T>::~CPixelMapCommon()
{
    if (valid && ownsPixels && base)
        KRRendererFree(base);
}

template <class T> const uint8_t* CPixelMapCommon<T>::LowestPixel() const
{
    if (width <= 0 || height <= 0)
        return static_cast<const uint8_t*>(base);
    const auto* first = reinterpret_cast<const uint8_t*>(Row(0));
    const auto* last = reinterpret_cast<const uint8_t*>(Row(height - 1));
    return first < last ? first : last;
}

template <class T> const uint8_t* CPixelMapCommon<T>::PastHighestPixel() const
{
    if (width <= 0 || height <= 0)
        return static_cast<const uint8_t*>(base);
    const auto* first = reinterpret_cast<const uint8_t*>(Row(0));
    const auto* last = reinterpret_cast<const uint8_t*>(Row(height - 1));
    return (first > last ? first : last) + static_cast<intptr_t>(width) * sizeof(T);
}

template <class T> bool CPixelMapCommon<T>::Overlaps(const CPixelMapCommon& other) const
{
    if (rowStep != other.rowStep)
        return false;
    if (LowestPixel() == PastHighestPixel() || other.LowestPixel() == other.PastHighestPixel())
        return false;
    // The ranges are compared as whole spans, so two views side by side in one buffer count as
    // overlapping though they share no pixel.
    return LowestPixel() < other.PastHighestPixel() && other.LowestPixel() < PastHighestPixel();
}

template <class T> void CPixelMapCommon<T>::CopyPixelsTo(CPixelMapCommon& dst) const
{
    if (width <= 0 || height <= 0)
        return;
    if (!Overlaps(dst)) {
        KRCopyPixelMap(&dst, this);
        return;
    }
    const int32_t bytes = width * static_cast<int32_t>(sizeof(T));
    // The rows in the order of their addresses, lowest first.
    const bool rowZeroLowest = rowStep > 0;
    if (dst.LowestPixel() > LowestPixel()) {
        // The destination lies above: from the highest address down, pixel by pixel.
        for (int32_t k = 0; k < height; ++k) {
            // With equal row steps every pixel moves by the same distance, so going down in
            // address reads each source pixel before a write reaches it.
            const int32_t y = rowZeroLowest ? height - 1 - k : k;
            const T* s = Row(y);
            T* d = dst.Row(y);
            for (int32_t x = width - 1; x >= 0; --x)
                d[x] = s[x];
        }
        return;
    }
    // The destination starts at or below the source, so the lowest row goes first. A small shift
    // makes a row overlap itself, which KRMoveMemory has to cope with.
    for (int32_t k = 0; k < height; ++k) {
        const int32_t y = rowZeroLowest ? k : height - 1 - k;
        KRMoveMemory(dst.Row(y), Row(y), bytes);
    }
}

template <class T>
void CPixelMapCommon<T>::TiledRow(int32_t y, int32_t x, int32_t count, T* dst) const
{
    if (width <= 0 || height <= 0)
        return;
    auto wrap = [](int32_t v, int32_t n) {
        const int32_t r = v % n;
        return r < 0 ? r + n : r;
    };
    const T* row = Row(wrap(y, height));
    int32_t from = wrap(x, width), done = 0, firstWhole = -1;
    while (done < count) {
        // With width 4, x -1 and count 10 the pieces are 1 pixel from column 3, the whole row, the
        // whole row again (now read from dst + 1) and 1 pixel from column 0.
        const int32_t piece = width - from < count - done ? width - from : count - done;
        const bool whole = from == 0 && piece == width;
        KRCopyBytes(dst + done, whole && firstWhole >= 0 ? dst + firstWhole : row + from,
                    piece * static_cast<int32_t>(sizeof(T)));
        if (whole && firstWhole < 0)
            firstWhole = done;
        done += piece;
        from = 0;
    }
}

template class CPixelMapCommon<uint8_t>;
template class CPixelMapCommon<uint16_t>;
template class CPixelMapCommon<uint32_t>;

int32_t KRBlurMargin(int32_t radius)
{
    if (radius == 0)
        return 0;
    // A radius of 2.0 gives 2.5, cut to 2, plus 1: 3 pixels.
    return ((radius + (radius >> 2)) >> 16) + 1;
}

void KRMotionBlurMargins(int32_t length, int32_t angle, int32_t* horizontal, int32_t* vertical)
{
    if (length == 0) {
        *horizontal = *vertical = 0;
        return;
    }
    // The angle is in 16.16 radians. A length of 8.0 at angle 0 reaches 10.0 pixels, so the
    // margins are 11 across and 1 down.
    const double a = angle / 65536.0;
    const int64_t c = std::llround(std::cos(a) * 65536.0);
    const int64_t s = std::llround(std::sin(a) * 65536.0);
    // 64 bits, because the product with a 16.16 cosine or sine would overflow 32.
    const int64_t r = static_cast<int64_t>(length) + (length >> 2);
    const int64_t h = (r * c) / 65536, v = (r * s) / 65536; // truncated
    *horizontal = static_cast<int32_t>((h < 0 ? -h : h) >> 16) + 1;
    *vertical = static_cast<int32_t>((v < 0 ? -v : v) >> 16) + 1;
}
