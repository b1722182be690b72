// The pixel transfers of the base context: between its target offscreen, other
// offscreens, pixel maps and other contexts, through the offscreens' platform copy or
// through the pixel-effect engine.
#include <memory>

#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRRegion.h"

namespace {

TKRRect Translated(const TKRRect& rect, const TKRPoint& origin)
{
    TKRRect moved = rect;
    moved += origin;
    return moved;
}

// A rectangle of a walk that limits nothing.
bool IsInverted(const TKRRect& rect) { return rect.left > rect.right || rect.top > rect.bottom; }

constexpr TKRRect kUnlimitedWalkRect(1, 1, 0, 0);

// Blends an 8-bit mask onto 32 bits in opaque black; transfers any other pair.
void BlendOrTransfer(TKRPixelFX* engine, TKRPixelBufferInfo* target, const TKRRect& dstRect,
                     const TKRPixelBufferInfo* source, const TKRRect& srcRect, bool blitFlag,
                     bool effectFlag)
{
    if (source->depth == 8 && source->extra == KRPixelKindMask && target->depth == 32)
        engine->BlendPixels(target, &dstRect, source, &srcRect, 0xFF000000);
    else
        engine->TransferPixels(target, &dstRect, source, &srcRect, blitFlag, effectFlag);
}

// The engine's clip for one rectangle of a walk: the rectangle within the target and
// the destination, or the whole target for an inverted rectangle; false when nothing
// is left.
bool ClipForRect(const TKRRect& walked, const TKRRect& targetBounds, const TKRRect& destination,
                 TKRRect& clip)
{
    if (IsInverted(walked)) {
        clip = targetBounds;
        return true;
    }
    clip = walked;
    return clip.Intersect(targetBounds, true) && clip.Intersect(destination, true);
}

// Sets the source's blit mode for one copy and puts the old one back.
class TBlitModeScope {
public:
    TBlitModeScope(TKROffscreen* offscreen, bool blitFlag)
        : fOffscreen(offscreen), fMode(offscreen->GetBlitMode())
    {
        fOffscreen->SetBlitMode(blitFlag ? KRBlitModeVideo : KRBlitModeTransfer);
    }
    ~TBlitModeScope() { fOffscreen->SetBlitMode(fMode); }
    TBlitModeScope(const TBlitModeScope&) = delete;
    TBlitModeScope& operator=(const TBlitModeScope&) = delete;

private:
    TKROffscreen* fOffscreen;
    uint32_t fMode;
};

} // namespace

void TKRGraphicContext::CopyOffscreen(TKROffscreen* destination, const TKRRect& srcRect,
                                      const TKRRect& dstRect)
{
    if (!fTarget || !destination || srcRect.IsEmpty() || dstRect.IsEmpty())
        return;
    fTarget->CopyRectsToOffscreen(destination, dstRect, Translated(srcRect, fOrigin));
}

void TKRGraphicContext::CopyOffscreenWithMode(IKRGraphicContext* destination,
                                              const TKRRect& srcRect, const TKRRect& dstRect,
                                              TKRPixelFX* engine, bool blitFlag, bool effectFlag)
{
    if (!fTarget || !destination)
        return;
    if (effectFlag) {
        destination->DrawOffscreenBlended(fTarget, srcRect, dstRect, TKRRect(0, 0, 0, 0), engine,
                                          blitFlag, effectFlag);
        return;
    }
    if (srcRect.IsEmpty() || dstRect.IsEmpty())
        return;
    fTarget->DrawInContext(destination, dstRect, Translated(srcRect, fOrigin));
}

void TKRGraphicContext::DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect,
                                             const TKRRect& dstRect, const TKRRect& clipRect,
                                             TKRPixelFX* engine, bool blitFlag, bool effectFlag)
{
    if (!source)
        return;
    if (!engine) {
        TKRSaveOriginAndClip saved(this);
        if (!clipRect.IsEmpty())
            ClipToRect(clipRect);
        TBlitModeScope mode(source, blitFlag);
        source->DrawInContext(this, dstRect, srcRect);
        return;
    }
    if (!fTarget)
        return;
    const TKRRect destination = Translated(dstRect, fOrigin);
    const TKRRect clip = Translated(clipRect, fOrigin);
    TKRRect targetBounds(0, 0, 0, 0);
    fTarget->GetBounds(targetBounds);
    // A context that keeps no clip of its own leaves the drawable bounds at the target.
    TKRRect drawable = targetBounds;
    GetDrawableBounds(drawable);
    TKRRect limit = clip.IsEmpty() ? drawable : clip;
    if (clip.IsEmpty()) {
        limit.Intersect(targetBounds, true);
    } else if (limit.Intersect(targetBounds, true)) {
        limit.Intersect(drawable, true);
    }
    engine->clipRect = limit;
    BlendOrTransfer(engine, fTarget->GetPixelMap(), destination, source->GetPixelMapConst(),
                    srcRect, blitFlag, effectFlag);
}

void TKRGraphicContext::DrawOffscreenMasked(const TKRPixelBufferInfo* source,
                                            const TKRRect& srcRect, const TKRRect& dstRect,
                                            const TKRRect& clipRect, TKRPixelFX* engine,
                                            bool blitFlag, bool effectFlag)
{
    if (!source)
        return;
    // The all-zero clip rectangle is no clip: without a region the walk's one rectangle
    // is then an inverted one, which limits nothing.
    TKRRect clip =
        clipRect == TKRRect(0, 0, 0, 0) ? kUnlimitedWalkRect : Translated(clipRect, fOrigin);
    // The walk runs over a copy: the saver of the platform copy gives the context a
    // new region each time, deleting the one it had.
    const std::unique_ptr<TKRRegion> region(fClipRegion ? fClipRegion->Clone() : nullptr);
    TKRRegionIterator walk(region.get(), &clip);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        const TKRRect walked = *r;
        if (!engine) {
            TKROffscreen* owner = source->owner;
            if (!owner)
                continue;
            // The platform copy takes no clip of its own: the context is clipped to
            // the rectangle for the one copy.
            TKRSaveOriginAndClip saved(this);
            if (!IsInverted(walked))
                ClipToRect(walked);
            TBlitModeScope mode(owner, blitFlag);
            owner->DrawInContext(this, dstRect, srcRect);
            continue;
        }
        if (!fTarget)
            continue;
        const TKRRect destination = Translated(dstRect, fOrigin);
        TKRRect targetBounds(0, 0, 0, 0);
        fTarget->GetBounds(targetBounds);
        TKRRect limit(0, 0, 0, 0);
        if (!ClipForRect(walked, targetBounds, destination, limit))
            continue;
        engine->clipRect = limit;
        BlendOrTransfer(engine, fTarget->GetPixelMap(), destination, source, srcRect, blitFlag,
                        effectFlag);
    }
}

void TKRGraphicContext::DrawPixelMapWithColor(const TKRPackedMask* source, const TKRRect& srcRect,
                                              const TKRRect& dstRect, const TKRColorRGB16& colour,
                                              TKRPixelFX* engine, const TKRRect& clipRect)
{
    if (!fTarget || !engine || !source)
        return;
    const TKRRect destination = Translated(dstRect, fOrigin);
    const TKRRect clip = Translated(clipRect, fOrigin);
    TKRRect targetBounds(0, 0, 0, 0);
    fTarget->GetBounds(targetBounds);
    TKRRect limit = targetBounds;
    if (!clip.IsEmpty()) {
        limit = clip;
        limit.Intersect(targetBounds, true);
    }
    engine->clipRect = limit;
    const uint32_t packed = (static_cast<uint32_t>(colour.red >> 8) << 16) |
                            (static_cast<uint32_t>(colour.green >> 8) << 8) |
                            static_cast<uint32_t>(colour.blue >> 8);
    engine->DrawPackedMask(fTarget->GetPixelMap(), &destination, source, &srcRect, packed);
}

void TKRGraphicContext::ApplyPixelEffect(TKRPixelFX* engine, const TKRRect& clipRect,
                                         const TKRRect& dstRect, KRPixelEffectRoutine routine,
                                         TKRPixelEffectParams* params)
{
    if (!fTarget || !engine || !routine || !params)
        return;
    TKRRect targetBounds(0, 0, 0, 0);
    fTarget->GetBounds(targetBounds);
    // The stored origin, as the other transfers use: a context's GetOrigin may add a
    // device origin the target's pixels do not have.
    const TKRPoint origin = fOrigin;
    TKRRect clip = Translated(clipRect, origin);
    TKRPixelBufferInfo* map = fTarget->GetPixelMap();
    TKRRegionIterator walk(GetClipRegion(false), &clip);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        const TKRRect destination = Translated(dstRect, origin);
        TKRRect limit(0, 0, 0, 0);
        if (!ClipForRect(*r, targetBounds, destination, limit))
            continue;
        TKRRect total(0, 0, map->width, map->height);
        if (!total.Intersect(limit, true))
            continue;
        engine->clipRect = limit;
        params->targetMap = map;
        params->clip = limit;
        params->destination = destination;
        (engine->*routine)(params);
    }
}

void TKRGraphicContext::GetTargetPixelMap(const TKRPixelBufferInfo*& map)
{
    map = fTarget ? fTarget->GetPixelMapConst() : nullptr;
}

int32_t TKRGraphicContext::ReleaseTargetOffscreenRef(uint32_t, uint32_t, IKRUnknown*& object)
{
    if (object) {
        IKRUnknown* held = object;
        object = nullptr;
        held->Release();
    }
    return 0;
}
