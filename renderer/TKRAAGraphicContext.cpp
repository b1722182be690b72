/*
 * Holds the drawing state of an anti-aliased context (clip, origins, pen, colours, opacity,
 * transform) and draws rectangles, lines and single pixels from it. Rectangle and line coordinates
 * are shifted by fOrigin into map pixels and drawn once per rectangle of the clip region. LineTo
 * chooses between the direct line, a filled rectangle and a platform context made on the target
 * when first needed. Both constructors go through Init, which also makes the scan converter that
 * the contexts share until KRShutDownAARenderer deletes it.
 */
#include "TKRAAGraphicContext.h"

#include <new>

#include "CFixedMatrix.h"
#include "CFontRegistry.h"
#include "CScanConverter.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRFixedMath.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRRegion.h"
#include "KRShapeFill.h"

namespace {

CScanConverterBase* g_sharedConverter = nullptr;
CFontRegistry* g_sharedGlyphFonts = nullptr;

// The platform's factories make the measuring context through this maker.
const bool g_makerInstalled = [] {
    // Runs during static initialization, so the maker is registered as a side effect of setting
    // this constant.
    KRSetAAContextMaker([](TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context) {
        KRNewAAGraphicContext(offscreen, context);
    });
    return true;
}();

// One above the lowest int32_t, so the two bounds mirror each other. The width of an unbounded
// clip (high minus low, 4294967294) does not fit int32_t, so do not compute it in 32 bits.
constexpr int32_t kUnboundedLow = -2147483647;
constexpr int32_t kUnboundedHigh = 2147483647;

TKRRect Moved(const TKRRect& r, const TKRPoint& by)
{
    TKRRect m = r;
    m.Offset(by.x, by.y);
    return m;
}

} // namespace

CScanConverterBase* KRSharedScanConverter() { return g_sharedConverter; }

CFontRegistry*& KRSharedGlyphFontSlot() { return g_sharedGlyphFonts; }

// Each pointer is cleared after its delete, so a second call deletes null and the test in Init
// sees that a converter has to be made again.
void KRShutDownAARenderer()
{
    delete g_sharedGlyphFonts;
    g_sharedGlyphFonts = nullptr;
    delete g_sharedConverter;
    g_sharedConverter = nullptr;
    KRReleaseMeasuringContext();
}

void KRNewAAGraphicContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    // Tested before the new, so no context is built when there is no cell to own it.
    if (!context)
        return;
    TKRCountedPtrOut<TKRGraphicContext> out(context);
    out.AdoptNew(new TKRAAGraphicContext(offscreen));
}

void KRNewAAGraphicContext(TKROffscreen* offscreen, TKRCountedPtr<IKRGraphicContext>* context)
{
    if (!context)
        return;
    TKRCountedPtrOut<IKRGraphicContext> out(context);
    out.AdoptNew(new TKRAAGraphicContext(offscreen));
}

// ---- construction

TKRAAGraphicContext::TKRAAGraphicContext(TKROffscreen* offscreen)
    : fPixelMap(nullptr), fClipRect(0, 0, 0, 0), fTransform(nullptr), fOpacity(1.0f),
      fBlendMode(kBlendNormalAccumulate), fPenPosition(0, 0), fGlyphFont(nullptr),
      fDeviceOrigin(0, 0)
{
    const TKRPoint deviceOrigin =
        offscreen ? TKRPoint(offscreen->GetDrawingOriginX(), offscreen->GetDrawingOriginY())
                  : TKRPoint(0, 0);
    // The destructor does not run for an object whose constructor throws, so what Init had
    // allocated is freed here. Both pointers start as null, which makes the deletes valid
    // whichever step failed.
    try {
        Init(offscreen ? offscreen->GetPixelMapConst() : nullptr, deviceOrigin);
    } catch (...) {
        delete fTransform;
        delete fPixelMap;
        throw;
    }
    SetTargetOffscreen(offscreen);
    // The reset inside Init ran before the target was attached and left the clip unbounded; with
    // the target set, this one narrows it to the pixel map.
    ResetClip();
}

TKRAAGraphicContext::TKRAAGraphicContext(const TKRPixelBufferInfo* pixels)
    : fPixelMap(nullptr), fClipRect(0, 0, 0, 0), fTransform(nullptr), fOpacity(1.0f),
      fBlendMode(kBlendNormalAccumulate), fPenPosition(0, 0), fGlyphFont(nullptr),
      fDeviceOrigin(0, 0)
{
    try {
        Init(pixels, TKRPoint(0, 0));
    } catch (...) {
        delete fTransform;
        delete fPixelMap;
        throw;
    }
}

// Allocation failures surface as KRErrOutOfMemory, and the calling constructor frees what was made
// so far. The pixel map comes before ResetClip because ResetClip reads its size.
void TKRAAGraphicContext::Init(const TKRPixelBufferInfo* pixels, const TKRPoint& deviceOrigin)
{
    if (!g_sharedConverter) {
        g_sharedConverter = KRNewScanConverter();
        if (!g_sharedConverter)
            KR_THROW(KRErrOutOfMemory);
    }
    fPixelMap = new (std::nothrow) CPixelMap<uint32_t>(pixels);
    if (!fPixelMap)
        KR_THROW(KRErrOutOfMemory);
    ResetClip();
    fTransform = new (std::nothrow) CFixedMatrix;
    if (!fTransform)
        KR_THROW(KRErrOutOfMemory);
    fTransform->SetIdentity();
    fOpacity = 1.0f;
    fBlendMode = kBlendNormalAccumulate;
    fPenPosition = TKRPoint(0, 0);
    fDeviceOrigin = deviceOrigin;
    fGlyphFont = nullptr;
}

TKRAAGraphicContext::~TKRAAGraphicContext()
{
    delete fTransform;
    fTransform = nullptr;
    delete fPixelMap;
    fPixelMap = nullptr;
    SetTargetOffscreen(nullptr);
    // The platform context gives the offscreen's device back itself.
    fPlatform = nullptr;
}

void TKRAAGraphicContext::SetTransform(float a, float b, float c, float d, float tx, float ty)
{
    if (!fTransform) {
        fTransform = new (std::nothrow) CFixedMatrix;
        if (!fTransform)
            KR_THROW(KRErrOutOfMemory);
    }
    // The translation is cut towards zero to whole pixels, then shifted: 2.75 becomes 2, stored as
    // 0x20000, and -2.75 becomes -2. The shift is done unsigned because shifting a negative signed
    // value was undefined before C++20. Whole values outside -32768 to 32767 lose their upper
    // bits.
    auto whole = [](float v) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) << 16);
    };
    fTransform->Set(KRRoundToFixed(a), KRRoundToFixed(b), KRRoundToFixed(c), KRRoundToFixed(d),
                    whole(tx), whole(ty));
}

// ---- coordinates and clip

void TKRAAGraphicContext::SetOrigin(const TKRPoint& origin)
{
    // Stored relative to the device origin, so that adding fOrigin gives map pixels directly. With
    // a device origin of (100, 50), an origin of (110, 70) is kept as (10, 20), and GetOrigin adds
    // the difference back.
    fOrigin = TKRPoint(origin.x - fDeviceOrigin.x, origin.y - fDeviceOrigin.y);
}

void TKRAAGraphicContext::GetOrigin(TKRPoint& origin)
{
    origin = TKRPoint(fOrigin.x + fDeviceOrigin.x, fOrigin.y + fDeviceOrigin.y);
}

// Drops the clip region as well as the rectangle. Without a target the rectangle is unbounded, and
// MapClip is what then keeps drawing within the map.
void TKRAAGraphicContext::ResetClip()
{
    if (fTarget && fPixelMap)
        fClipRect = TKRRect(0, 0, fPixelMap->width, fPixelMap->height);
    else
        fClipRect = TKRRect(kUnboundedLow, kUnboundedLow, kUnboundedHigh, kUnboundedHigh);
    SetClipRegion(nullptr);
}

void TKRAAGraphicContext::ClipToRect(const TKRRect& rect)
{
    if (fClipRegion)
        fClipRegion->IntersectRect(rect);
    // fClipRect is kept in map pixels, so the device origin is taken off first: with origin (100,
    // 50), left 110 and top 60 become 10 and 10. The clip can only shrink here; ResetClip widens
    // it again.
    const TKRRect device(rect.left - fDeviceOrigin.x, rect.top - fDeviceOrigin.y,
                         rect.right - fDeviceOrigin.x, rect.bottom - fDeviceOrigin.y);
    fClipRect.Intersect(device, true);
}

void TKRAAGraphicContext::ClipOutRect(const TKRRect&) {}

void TKRAAGraphicContext::GetClipBounds(TKRRect& bounds)
{
    bounds = Moved(fClipRect, fDeviceOrigin);
}

// In map pixels, unlike GetClipBounds, which adds the device origin.
void TKRAAGraphicContext::GetDrawableBounds(TKRRect& bounds) { bounds = fClipRect; }

void TKRAAGraphicContext::ScrollRect(const TKRRect&, int32_t, int32_t, TKRRect&, TKRRect&) {}

// Keeps the pixel loops inside the map even when the clip is unbounded: on a 640 by 480 map that
// clip yields (0, 0, 640, 480). With no map or no overlap the result is emptied explicitly, so
// callers find nothing to draw.
TKRRect TKRAAGraphicContext::MapClip() const
{
    TKRRect limit = fClipRect;
    if (!fPixelMap || !limit.Intersect(TKRRect(0, 0, fPixelMap->width, fPixelMap->height), true))
        limit.SetEmpty();
    return limit;
}

// ---- state

void TKRAAGraphicContext::SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                                 const TKRColorRGB16& colour)
{
    StorePenState(mode, pattern, width, colour.red, colour.green, colour.blue);
    // The blend mode follows the pattern alone, and the shape drawing reads it from here.
    // Rectangle fills test fPenPattern themselves, so a change to this rule has to be made in both
    // places.
    fBlendMode =
        pattern == KRPenPatternAccumulate ? kBlendAccumulateCoverage : kBlendNormalAccumulate;
}

void TKRAAGraphicContext::SetFillColor(const TKRColorRGB16& colour) { fFillColor = colour; }

void TKRAAGraphicContext::SetBackColor(const TKRColorRGB16& colour) { fBackColor = colour; }

void TKRAAGraphicContext::SetPenColor(const TKRColorRGB16& colour)
{
    // Goes through SetPen so that the stored pen and the blend mode derived from it stay in step.
    SetPen(fPenMode, fPenPattern, fPenWidth, colour);
}

void TKRAAGraphicContext::SetTextColor(const TKRColorRGB16& colour) { fTextColor = colour; }

// Kept as opacity, without clamping: a transparency of 0.25 is stored as 0.75. Shapes take it as
// 16.16 (49152), the direct line as a value up to 255 (191), and rectangle fills turn it back into
// transparency.
void TKRAAGraphicContext::SetTransparency(float transparency) { fOpacity = 1.0f - transparency; }

float TKRAAGraphicContext::GetTransparency() { return 1.0f - fOpacity; }

int32_t TKRAAGraphicContext::FixedOpacity() const { return KRRoundToFixed(fOpacity); }

void TKRAAGraphicContext::ReservedAfterTextBounds(uint32_t) {}

void TKRAAGraphicContext::ReservedFirst(uint32_t) {}

void TKRAAGraphicContext::ReservedSecond(uint32_t, uint32_t) {}

// Leaves fOrigin and fClipRect as they are in map pixels, so drawing does not move, but GetOrigin
// and GetClipBounds report shifted values afterwards.
void TKRAAGraphicContext::SetDeviceOrigin(const TKRPoint& origin) { fDeviceOrigin = origin; }

const TKRPoint* TKRAAGraphicContext::GetDeviceOrigin() { return &fDeviceOrigin; }

void TKRAAGraphicContext::DetachTargetOffscreen()
{
    // The platform context was made on this target, so it is released before the base class
    // detaches.
    fPlatform = nullptr;
    TKRGraphicContext::DetachTargetOffscreen();
}

// ---- pixels

bool TKRAAGraphicContext::GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y)
{
    // The position is taken as map pixels, with neither the origin nor the clip applied. On
    // failure colour is left untouched.
    if (!fPixelMap || !fPixelMap->base || x < 0 || y < 0 || x >= fPixelMap->width ||
        y >= fPixelMap->height)
        return false;
    const uint32_t p = fPixelMap->Row(y)[x];
    // Each 8-bit channel goes into the high byte of its 16-bit one, with a zero low byte: 0xFF
    // reads back as 0xFF00, not 0xFFFF.
    colour = TKRColorRGB16(static_cast<uint16_t>(((p >> 16) & 0xFF) << 8),
                           static_cast<uint16_t>(((p >> 8) & 0xFF) << 8),
                           static_cast<uint16_t>((p & 0xFF) << 8));
    return true;
}

void TKRAAGraphicContext::SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour)
{
    if (!fPixelMap || !fPixelMap->base || x < 0 || y < 0 || x >= fPixelMap->width ||
        y >= fPixelMap->height)
        return;
    uint32_t& p = fPixelMap->Row(y)[x];
    // Replaces the colour and keeps the top byte already in the map: 0x80112233 painted with
    // 0x445566 becomes 0x80445566.
    p = (p & 0xFF000000u) | (KRColorToPixel32(colour) & 0x00FFFFFFu);
}

// ---- rectangles

void TKRAAGraphicContext::FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour)
{
    if (!fPixelMap)
        return;
    TKRPixelFX engine;
    const TKRRect item = Moved(rect, fOrigin);
    // This road does not use fBlendMode, so the accumulating pattern selects its pixel routine
    // here.
    if (fPenPattern == KRPenPatternAccumulate)
        engine.pixelRoutine = KRPixelTakeAlpha;
    engine.transparency = 1.0f - fOpacity;
    const TKRRect limit = MapClip();
    TKRRect fallback = fClipRect;
    TKRRegionIterator walk(fClipRegion, &fallback);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        // A copy, since Intersect changes the rectangle in place and the original belongs to the
        // walk. A clip rectangle (0, 0, 50, 50) and an item (40, 40, 90, 90) leave (40, 40, 50,
        // 50) to fill.
        TKRRect x = *r;
        if (!x.Intersect(item, true) || !x.Intersect(limit, true))
            continue;
        engine.RunOnPixelMap(fPixelMap, &x, KRColorToPixel32(colour));
    }
}

void TKRAAGraphicContext::EraseRect(const TKRRect& rect) { FillRectWithColor(rect, fBackColor); }

void TKRAAGraphicContext::PaintRect(const TKRRect& rect) { FillRectWithColor(rect, fFillColor); }

void TKRAAGraphicContext::ShadeRect(const TKRRect&) {}

// Clipped like every other road, so a highlight stays inside its part of a shared
// back buffer.
void TKRAAGraphicContext::InvertRect(const TKRRect& rect)
{
    if (!fPixelMap)
        return;
    // The engine keeps its default settings here: neither the pen pattern nor fOpacity is passed
    // on for an inversion.
    TKRPixelFX engine;
    const TKRRect item = Moved(rect, fOrigin);
    const TKRRect limit = MapClip();
    TKRRect fallback = fClipRect;
    TKRRegionIterator walk(fClipRegion, &fallback);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        TKRRect x = *r;
        if (!x.Intersect(item, true) || !x.Intersect(limit, true))
            continue;
        engine.InvertPixels(fPixelMap, &x, true, true);
    }
}

void TKRAAGraphicContext::FrameArc(const TKRRect&, float, float) {}

void TKRAAGraphicContext::PaintArc(const TKRRect&, float, float) {}

// ---- lines

void TKRAAGraphicContext::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void TKRAAGraphicContext::MoveBy(int32_t dx, int32_t dy)
{
    fPenPosition = TKRPoint(fPenPosition.x + dx, fPenPosition.y + dy);
}

void TKRAAGraphicContext::MoveTo(int32_t x, int32_t y) { fPenPosition = TKRPoint(x, y); }

void TKRAAGraphicContext::LineBy(int32_t dx, int32_t dy)
{
    LineTo(fPenPosition.x + dx, fPenPosition.y + dy);
}

// Must return true before DrawFastLine is called, because that method uses fTarget and its map
// without testing them. A context on bare pixels has no target and so does not take this road.
bool TKRAAGraphicContext::FastLineRoad()
{
    if (fPenWidth != 1 || fPenMode != KRPenModeCopy || fPenPattern != KRPenPatternSolid || !fTarget)
        return false;
    const TKRPixelBufferInfo* map = fTarget->GetPixelMapConst();
    return map && map->depth == 32;
}

void TKRAAGraphicContext::DrawFastLine(const TKRPoint& a, const TKRPoint& b)
{
    TKRPixelBufferInfo* map = fTarget->GetPixelMap();
    TKRPixelFX engine;
    const TKRRect whole(0, 0, map->width, map->height);
    // Truncated, not rounded: an opacity of 0.5 gives 127.
    const int32_t opacity = static_cast<int32_t>(fOpacity * 255.0f);
    const uint32_t colour = KRColorToPixel32(fPenColor);
    TKRRect fallback = fClipRect;
    TKRRegionIterator walk(fClipRegion, &fallback);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        TKRRect clip = *r;
        if (!clip.Intersect(fClipRect, true) || !clip.Intersect(whole, true))
            continue;
        // The end points are passed uncut with each clip rectangle, so the pieces of a line that
        // crosses several rectangles keep one slope and join up.
        engine.DrawLine(map, &a, &b, colour, &clip, opacity);
    }
}

TKRGraphicContext* TKRAAGraphicContext::PreparePlatform(TKRPoint& savedOrigin)
{
    // Called for its effects: it makes the platform context if needed and resets its clip. The
    // caller then sets the clip itself, and must put savedOrigin back once it has drawn.
    GetPlatformHandle();
    TKRGraphicContext* platform = fPlatform.Get();
    if (!platform)
        return nullptr;
    platform->SetPen(fPenMode, fPenPattern, fPenWidth, fPenColor);
    platform->GetOrigin(savedOrigin);
    platform->SetOrigin(fOrigin);
    return platform;
}

void TKRAAGraphicContext::LineTo(int32_t x, int32_t y)
{
    const TKRPoint start = fPenPosition;
    // The direct line takes map pixels, so fOrigin is added here. The other branches pass local
    // coordinates, because FillRectWithColor adds the origin itself and PreparePlatform sets it on
    // the platform context.
    if (FastLineRoad()) {
        DrawFastLine(TKRPoint(start.x + fOrigin.x, start.y + fOrigin.y),
                     TKRPoint(x + fOrigin.x, y + fOrigin.y));
    } else if (fPenPattern == KRPenPatternSolid && x == start.x) {
        // Covers both end pixels, whichever way the line runs, and widens to the right: from (5,
        // 2) to (5, 8) with width 3 it fills (5, 2, 8, 9). The horizontal case below widens
        // downwards.
        FillRectWithColor(TKRRect(x, y < start.y ? y : start.y, x + static_cast<int32_t>(fPenWidth),
                                  (y > start.y ? y : start.y) + 1),
                          fPenColor);
    } else if (fPenPattern == KRPenPatternSolid && y == start.y) {
        FillRectWithColor(TKRRect(x < start.x ? x : start.x, y, (x > start.x ? x : start.x) + 1,
                                  y + static_cast<int32_t>(fPenWidth)),
                          fPenColor);
    } else {
        TKRPoint saved(0, 0);
        if (TKRGraphicContext* platform = PreparePlatform(saved)) {
            TKRRect fallback = fClipRect;
            TKRRegionIterator walk(fClipRegion, &fallback);
            for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
                if (!r)
                    break;
                // The clip starts afresh on each pass, so the previous rectangle does not limit
                // this one, and the start point is set again because LineTo moves the pen.
                platform->ResetClip();
                platform->ClipToRect(*r);
                platform->MoveTo(start.x, start.y);
                platform->LineTo(x, y);
            }
            platform->SetOrigin(saved);
        }
    }
    // Moved even when nothing could be drawn, so that a chain of LineTo or LineBy calls continues
    // from the right point.
    fPenPosition = TKRPoint(x, y);
}

KRDeviceContext TKRAAGraphicContext::GetPlatformHandle()
{
    if (!fPlatform && fTarget)
        KRMakeGraphicContext(fTarget, &fPlatform);
    if (!fPlatform)
        return nullptr;
    // Happens on each call, so a clip set on the platform context earlier does not survive asking
    // for the handle.
    fPlatform->ResetClip();
    return fPlatform->GetPlatformHandle();
}
