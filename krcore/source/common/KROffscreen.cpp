/*
 * Holds the size, origin and layout of a drawing surface kept off screen, publishes them through a
 * pixel map and works out where copies land. Copies between offscreens narrow down to
 * CopyRectsToOffscreen, which opens the destination for drawing and hands both rectangles to
 * CopyToDevice. In this class CopyToDevice returns false and BeginDrawing returns null, so a copy
 * carried out by these bodies alone reports failure. The pixel map does not count as valid until
 * FillPixelMap has run, directly or through SyncPixelMap.
 */
#include "KROffscreen.h"

TKROffscreen::TKROffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                           int32_t originY, bool topDown, bool dibSection)
    : fHasDevice(0), fBlitMode(KRBlitModeTransfer), fPixelMap(), fOriginY(originY),
      fOriginX(originX), fWidth(width), fHeight(height), fBits(nullptr), fDepth(depth),
      fRowBytes(0), fRowSlack(0), fBytesPerPixel(depth / 8), fPixelKind(KRPixelKindOrdinary),
      fTopDown(topDown ? 1 : 0), fDIBSection(dibSection ? 1 : 0), fDrawingNest(0),
      fDrawingDevice(nullptr)
{
    // The owner is set at once, though the map is not yet valid, because TargetOf uses it to get
    // from a bare map back to its offscreen.
    fPixelMap.valid = 0;
    fPixelMap.owner = this;
}

// Takes over geometry and depth but no pixels: fBits starts null, the row size is 0 and the blit
// mode is the default. The new object is flagged as a DIB section whatever the other one was.
TKROffscreen::TKROffscreen(const TKROffscreen& other)
    : TKROffscreen(other.fWidth, other.fHeight, other.fDepth, other.fOriginX, other.fOriginY,
                   other.fTopDown != 0, true)
{
}

TKROffscreen::~TKROffscreen() = default;

bool TKROffscreen::Reset()
{
    fBlitMode = KRBlitModeTransfer;
    fPixelKind = KRPixelKindOrdinary;
    ClearPixelInfo();
    return true;
}

void TKROffscreen::SyncPixelMap()
{
    // This has to come first, so that whatever fields it refreshes are the ones FillPixelMap
    // publishes.
    ReadBitmapInfo();
    FillPixelMap();
}

void TKROffscreen::ClearPixelInfo() { ClearPixelFields(); }

bool TKROffscreen::CopyToDevice(KRDeviceContext, const TKRRect&, const TKRRect&) { return false; }

TKRPixelBufferInfo* TKROffscreen::GetPixelMap() { return &fPixelMap; }

const TKRPixelBufferInfo* TKROffscreen::GetPixelMapConst() const { return &fPixelMap; }

bool TKROffscreen::GetBounds(TKRRect& bounds) const
{
    GetRect(bounds);
    return true;
}

TKRRect& TKROffscreen::GetRect(TKRRect& rect) const
{
    rect = TKRRect(0, 0, fWidth, fHeight);
    return rect;
}

KRDeviceContext TKROffscreen::BeginDrawing() { return nullptr; }

void TKROffscreen::EndDrawing() {}

void TKROffscreen::SetDrawingOrigin(int32_t, int32_t) {}

void TKROffscreen::ReadBitmapInfo() {}

bool TKROffscreen::SetBlitMode(uint32_t mode)
{
    fBlitMode = mode;
    return true;
}

void TKROffscreen::GetPixel(int32_t, int32_t, TKRPixelColor&) {}

void TKROffscreen::SetPixel(int32_t, int32_t, const TKRPixelColor&) {}

bool TKROffscreen::CopyToOffscreenAt(TKROffscreen* destination, const TKRPoint& point,
                                     int32_t placement)
{
    TKRRect placed(0, 0, 0, 0);
    // The placement names the spot of this image that lands on the point. A null destination is
    // not tested here; CopyRectsToOffscreen refuses it.
    if (!ComputeCopyRect(point, placement, placed))
        return false;
    TKRRect whole(0, 0, 0, 0);
    return CopyRectsToOffscreen(destination, placed, GetRect(whole));
}

// Shifts the image rectangle so that its named spot falls on the point. With a 101 by 50 image,
// placement 4 and point (200, 100), column and row are both 1, dx is 50 and dy is 25, so the
// result runs from (150, 75) to (251, 125).
bool TKROffscreen::ComputeCopyRect(const TKRPoint& point, int32_t placement, TKRRect& rect)
{
    const int32_t w = fWidth, h = fHeight;
    rect = TKRRect(0, 0, w, h);
    // A placement outside the range still succeeds: the rectangle stays at 0, 0 and the point is
    // not used.
    if (placement < 0 || placement > KRPlaceBottomRight)
        return true;
    // Column and row of the named point: 0 the left or top edge, 1 the centre, 2 the
    // right or bottom edge; the halves truncate.
    const int32_t column = placement % 3, row = placement / 3;
    const int32_t dx = column == 0 ? 0 : column == 1 ? w / 2 : w;
    const int32_t dy = row == 0 ? 0 : row == 1 ? h / 2 : h;
    rect.Offset(point.x - dx, point.y - dy);
    return true;
}

bool TKROffscreen::CopyToOffscreen(TKROffscreen* destination)
{
    // Tested here as well as in CopyRectsToOffscreen, because the destination's own rectangle is
    // read before that call.
    if (!destination)
        return false;
    TKRRect whole(0, 0, 0, 0);
    return CopyToOffscreenRect(destination, destination->GetRect(whole));
}

bool TKROffscreen::CopyToOffscreenRect(TKROffscreen* destination, const TKRRect& dstRect)
{
    TKRRect whole(0, 0, 0, 0);
    return CopyRectsToOffscreen(destination, dstRect, GetRect(whole));
}

bool TKROffscreen::CopyRectsToOffscreen(TKROffscreen* destination, const TKRRect& dstRect,
                                        const TKRRect& srcRect)
{
    if (!destination)
        return false;
    KRDeviceContext device = destination->BeginDrawing();
    if (!device)
        return false;
    // The result is held back so that EndDrawing runs even when the copy fails; each BeginDrawing
    // that gave a device is matched by one EndDrawing.
    const bool copied = CopyToDevice(device, dstRect, srcRect);
    destination->EndDrawing();
    return copied;
}

namespace {

// The context's target offscreen, through its pixel map's owner.
TKROffscreen* TargetOf(IKRGraphicContext* context)
{
    // Starts as null, so a context that leaves it unset yields no target.
    const TKRPixelBufferInfo* map = nullptr;
    context->GetTargetPixelMap(map);
    return map ? map->owner : nullptr;
}

} // namespace

bool TKROffscreen::DrawInContext(IKRGraphicContext* context, const TKRRect& dstRect,
                                 const TKRRect& srcRect)
{
    if (!context)
        return false;
    TKRPoint origin(0, 0);
    context->GetOrigin(origin);
    TKRRect placed = dstRect;
    placed += origin;
    // A platform handle is drawn to directly. Without one, the copy goes through the offscreen
    // behind the context's pixel map, which brings in its BeginDrawing and EndDrawing.
    if (KRDeviceContext handle = context->GetPlatformHandle())
        return CopyToDevice(handle, placed, srcRect);
    if (TKROffscreen* target = TargetOf(context))
        return CopyRectsToOffscreen(target, placed, srcRect);
    return false;
}

bool TKROffscreen::DrawToContext(IKRGraphicContext* context, const TKRRect& dstRect)
{
    if (!context)
        return false;
    TKRPoint origin(0, 0);
    context->GetOrigin(origin);
    TKRRect placed = dstRect;
    placed += origin;
    TKRRect whole(0, 0, 0, 0);
    // The source is the whole image, and unlike DrawInContext this path uses the platform handle
    // alone.
    return CopyToDevice(context->GetPlatformHandle(), placed, GetRect(whole));
}

namespace {

// An edge moved by delta, scaled by the factor, the new edge truncated toward zero.
int32_t MovedEdge(int32_t edge, int32_t delta, bool scaled, float factor)
{
    // Moves without scaling stay in integers, so large coordinates are not rounded by a float.
    if (!scaled)
        return edge + delta;
    return static_cast<int32_t>(static_cast<float>(edge) + static_cast<float>(delta) * factor);
}

// other's edges follow the moves from before to after.
void FollowEdges(const TKRRect& before, const TKRRect& after, TKRRect& other, bool scaled, float fx,
                 float fy)
{
    other.left = MovedEdge(other.left, after.left - before.left, scaled, fx);
    other.right = MovedEdge(other.right, after.right - before.right, scaled, fx);
    other.top = MovedEdge(other.top, after.top - before.top, scaled, fy);
    other.bottom = MovedEdge(other.bottom, after.bottom - before.bottom, scaled, fy);
}

} // namespace

// Trims src to srcClip and lets dst follow, then trims dst to dstClip and lets src follow. With
// src 0 to 100, dst 0 to 200 and a source clip ending at 50, the right edge of dst becomes 200 +
// (50 - 100) * 2 = 100. Both rectangles are changed in place, and a false result can leave them
// partly changed.
bool TKROffscreen::ClipCopyRects(const TKRRect& srcClip, const TKRRect& dstClip, TKRRect& src,
                                 TKRRect& dst)
{
    const int32_t sw = src.right - src.left, sh = src.bottom - src.top;
    const int32_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // The sizes are taken before any clipping, so both passes use the original scale.
    const bool scaled = sw != dw || sh != dh;

    TKRRect s = src;
    if (!s.Intersect(srcClip, false))
        return false;
    if (s != src) {
        // src is not empty here, so sw and sh are not 0.
        FollowEdges(src, s, dst, scaled, static_cast<float>(dw) / static_cast<float>(sw),
                    static_cast<float>(dh) / static_cast<float>(sh));
        src = s;
    }
    TKRRect d = dst;
    if (!d.Intersect(dstClip, false))
        return false;
    if (d == dst)
        return true;
    // The factors below divide by these sizes.
    if (scaled && (dw == 0 || dh == 0))
        return false;
    FollowEdges(dst, d, src, scaled,
                scaled ? static_cast<float>(sw) / static_cast<float>(dw) : 1.0f,
                scaled ? static_cast<float>(sh) / static_cast<float>(dh) : 1.0f);
    // The test works on a copy, so src keeps its edges; a source that has lost its overlap with
    // srcClip is refused.
    TKRRect check = src;
    if (!check.Intersect(srcClip, false))
        return false;
    dst = d;
    return true;
}

void TKROffscreen::ResetFields()
{
    fBlitMode = KRBlitModeTransfer;
    fPixelKind = KRPixelKindOrdinary;
    ClearPixelFields();
}

void TKROffscreen::FillPixelMap()
{
    TKRPixelBufferInfo& map = fPixelMap;
    // The map is marked invalid while its fields change. It must be valid again before
    // UpdateLayout, which returns early on an invalid map and would leave the old row steps in
    // place.
    map.valid = 0;
    map.base = fBits;
    map.rowBytes = fRowBytes;
    map.width = fWidth;
    // The map holds a positive row count; the row direction travels separately in topDown.
    map.height = fHeight < 0 ? -fHeight : fHeight;
    map.depth = fDepth;
    map.format = fDepth;
    map.bytesPerPixel = fBytesPerPixel;
    map.topDown = fTopDown;
    map.extra = fPixelKind;
    map.owner = this;
    map.valid = 1;
    map.UpdateLayout();
}

void TKROffscreen::ClearPixelFields()
{
    // The pointers are dropped without freeing anything, and fPixelMap keeps its earlier base
    // until FillPixelMap runs again.
    fBits = nullptr;
    fDrawingDevice = nullptr;
}
