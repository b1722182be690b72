/*
 * Keeps a chain of three images: the source a caller sets, a display image (converted, or the
 * source itself when it already holds pixels), and a shown image that is the display image or a
 * resampled copy. Setting a source rebuilds the later two, while a new fit remakes the shown one
 * alone. Drawing fills in what is still empty, maps the update into image coordinates and paints
 * tile by tile through one 32-bit buffer. The link on the shown image turns its change notices
 * into invalidated rectangles.
 */
#include "sharedimplementation/ImagePart.h"

#include <cstring>

#include "KRCheckerboard.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRPixelFX.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImageResampler.h"
#include "sharedimplementation/PixelConversionService.h"
#include "sharedimplementation/TileStore.h"

namespace {

constexpr int32_t kRGBMode = 1;
constexpr int32_t kRGBAMode = 17;

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

// A plane or pixel description over memory the caller owns, rows top down.
TKRPixelBufferInfo Plane(void* base, int32_t rowBytes, int32_t width, int32_t height,
                         uint32_t depth)
{
    TKRPixelBufferInfo plane = {};
    plane.base = base;
    plane.rowBytes = static_cast<uint32_t>(rowBytes);
    plane.rowStep = rowBytes;
    plane.width = width;
    plane.height = height;
    plane.depth = depth;
    plane.topDown = 1;
    plane.valid = 1;
    return plane;
}

// An image of 32-bit samples holds four 8-bit components a sample: screen pixels.
bool HoldsPixels(IKRImage* image) { return image && image->GetBitsPerSample() == 32; }

} // namespace

const char TImagePart::kClassName[] = "TImagePart";

// The link only stores this part as its listener here and joins no channel until an image is set.
// The transform starts null, so drawing falls back to the default display transform.
TImagePart::TImagePart()
    : fKeepSize(0), fShownImage(this), fScale(1.0f), fThroughDisplayImage(0), fDirect(1),
      fReducingMode(1), fEnlargingMode(0)
{
    // Targetable, so the part can be its window's target.
    SetTargetMode(2);
}

// Emptying the link takes the part off the shown image's channels while the part is still whole.
TImagePart::~TImagePart()
{
    fDisplayImage = nullptr;
    fImage = nullptr;
    fShownImage.Set(nullptr);
}

void TImagePart::Create(TKRCountedPtr<TImagePart>& out)
{
    TKRCountedPtrOut<TImagePart>(&out).AdoptNew(new TImagePart);
}

// The slot is untyped and gets cast to a counted pointer of IKRImageView, so a caller using that
// id must pass exactly that type. Other ids go to the leaf part.
KRErr TImagePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IKRImageView)
        return TKFLeafPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKRImageView>(static_cast<TKRCountedPtr<IKRImageView>*>(slot)->GetCell(),
                                     this);
    return KRNoErr;
}

uint32_t TImagePart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TImagePart::Release() { return TKFLeafPart::Release(); }

const char* TImagePart::GetClassName() { return kClassName; }

// ---- the image

void TImagePart::SetImage(IKRImage* image, bool fit, const TKRRect* rect)
{
    // RebuildDisplayImage returns early while a display image exists, so it must be cleared for
    // the new source to take effect.
    fDisplayImage = nullptr;
    fImage = image;
    fThroughDisplayImage = 0;
    // FitScale measures fImage, so the new image has to be in place first. Without fit the
    // previous scale carries over.
    if (fit)
        fScale = FitScale(rect);
    RebuildDisplayImage();
}

void TImagePart::UseDefaultTransform()
{
    TKRCountedPtr<TKRColorTransform> transform;
    KRGetDefaultDisplayTransform(transform);
    fTransform = transform;
    RebuildDisplayImage();
}

float TImagePart::FitScale(const TKRRect* rect)
{
    TKRRect area;
    if (rect) {
        area = *rect;
    } else {
        TKRPoint size;
        GetSize(size);
        area = TKRRect(0, 0, size.x, size.y);
    }
    TKRRect bounds(0, 0, 0, 0);
    if (!fImage || fImage->GetBounds(bounds) != KRNoErr)
        return 1.0f;
    // An empty image fits at any scale: keep the unscaled one rather than divide by 0.
    if (Width(bounds) <= 0 || Height(bounds) <= 0)
        return 1.0f;
    // The smaller ratio keeps both sides inside: a 2000 by 1000 image in a 500 by 400 area gives
    // 0.25 across and 0.4 down, so 0.25 is used. An image smaller than the area on both sides
    // gives a scale above 1.
    const float across = static_cast<float>(Width(area)) / static_cast<float>(Width(bounds));
    const float down = static_cast<float>(Height(area)) / static_cast<float>(Height(bounds));
    return across < down ? across : down;
}

void TImagePart::RebuildDisplayImage()
{
    if (fDisplayImage)
        return;
    // UpdateShownImage does nothing while a shown image is set, so the one made from the old
    // display image goes first.
    fShownImage.Set(nullptr);
    if (HoldsPixels(fImage)) {
        // Already pixels for the screen (a resampled copy): shown as they are.
        fDisplayImage = fImage;
    } else if (fImage && fTransform) {
        TKRCountedPtr<TKRConvertedImage> converted;
        TKRConvertedImage::Create(converted, fTransform, fImage);
        fDisplayImage = converted.Get();
    }
    UpdateShownImage();
}

void TImagePart::UpdateShownImage()
{
    if (fShownImage.Get())
        return;
    if (fScale == 1.0f) {
        fShownImage.Set(fDisplayImage);
        // Pixels have no colours to convert: they are drawn from the shown image.
        if (!fThroughDisplayImage)
            fDirect = HoldsPixels(fImage) ? 0 : 1;
    } else if (fDisplayImage) {
        // Only channel 0 is resampled; with 32-bit samples it carries whole pixels. A failure from
        // here on leaves the shown image empty, and DrawContent then puts the unscaled display
        // image there.
        TKRCountedPtr<IKRImageChannel> channel;
        if (fDisplayImage->GetChannel(0, &channel) != KRNoErr || !channel)
            return;
        IKRImageResampler* resampler = KRGetImageResampler();
        if (!resampler)
            return;
        TKRRect source;
        fDisplayImage->GetBounds(source);
        // Sizes are truncated and the copy starts at 0, 0 whatever the source's corner: 1001 by
        // 500 at 0.25 becomes 250 by 125.
        const TKRRect destination(
            0, 0, static_cast<int32_t>(static_cast<float>(Width(source)) * fScale),
            static_cast<int32_t>(static_cast<float>(Height(source)) * fScale));
        const bool reducing = fScale < 1.0f;
        TKRCountedPtr<IKRImage> scaled;
        if (resampler->ResampleChannel(channel, source, destination,
                                       reducing ? fReducingMode : fEnlargingMode, 0, reducing,
                                       &scaled) != KRNoErr)
            return;
        fShownImage.Set(scaled);
        // The source itself is not at this scale, so drawing must read the shown copy.
        fDirect = 0;
    }
    if (!fKeepSize)
        ResizeToShownImage();
}

void TImagePart::RefitTo(const TKRRect& area)
{
    fScale = FitScale(&area);
    // A changed scale triggers nothing by itself; the link has to be empty for UpdateShownImage to
    // resample. The display image is kept, so no new conversion is set up.
    fShownImage.Set(nullptr);
    UpdateShownImage();
}

void TImagePart::ResizeToShownImage()
{
    IKRImage* shown = fShownImage.Get();
    if (!shown || fKeepSize)
        return;
    TKRRect bounds;
    if (shown->GetBounds(bounds) != KRNoErr)
        return;
    SetSize(TKRPoint(Width(bounds), Height(bounds)), true, true);
}

void TImagePart::RefreshEnclosingScroller()
{
    TKRCountedPtr<TKFLeafPart> scroller;
    GetEnclosingScroller(scroller, false);
    if (!scroller)
        return;
    scroller->Invalidate();
    scroller->RedrawNow();
}

void TImagePart::ChannelChanged(IChangeChannel*, uint32_t kind, IKRUnknown* data)
{
    // The link listens on two channels; notices of another kind are dropped without a repaint.
    if (kind != KFCode("Cont"))
        return;
    TKRCountedPtr<IKRChangeRecord> record;
    if (data && data->QueryInterface(IID_IKRChangeRecord, &record) == KRNoErr && record) {
        TKRRect changed;
        record->GetRect(changed);
        InvalidateRect(changed);
        return;
    }
    TKRRect bounds;
    GetLocalBounds(bounds);
    InvalidateRect(bounds);
}

// ---- drawing

void TImagePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    if (!fImage) {
        const TKRPixelBufferInfo* target = nullptr;
        context->GetTargetPixelMap(target);
        if (!target)
            return;
        // The squares stay anchored at the part's local origin.
        TKRPoint origin;
        context->GetOrigin(origin);
        // The pixel map is addressed in the target's coordinates, so the update moves by the local
        // origin before filling.
        TKRRect filled = update;
        filled += origin;
        KRFillCheckerboard(*target, filled, origin, false);
        return;
    }
    if (!fShownImage.Get()) {
        // Fills in what the setters left empty, for instance when no transform was set. The
        // default transform stays in this local, so fTransform remains null.
        TKRCountedPtr<TKRColorTransform> transform(fTransform.Get());
        if (!transform)
            KRGetDefaultDisplayTransform(transform);
        if (!fDisplayImage && HoldsPixels(fImage)) {
            fDisplayImage = fImage;
            fDirect = 0;
        } else if (!fDisplayImage && transform) {
            TKRCountedPtr<TKRConvertedImage> converted;
            TKRConvertedImage::Create(converted, transform, fImage);
            fDisplayImage = converted.Get();
        }
        fShownImage.Set(fDisplayImage);
    }
    IKRImage* shown = fShownImage.Get();
    if (!shown)
        return;
    TKRRect bounds;
    if (shown->GetBounds(bounds) != KRNoErr)
        return;
    const int32_t width = Width(bounds), height = Height(bounds);
    TKRPoint size;
    GetSize(size);
    // Half the spare room, or 0 on an axis the image fills or exceeds: a 60 wide image in a 100
    // wide part gets 20.
    const TKRPoint offset(width < size.x ? (size.x - width) / 2 : 0,
                          height < size.y ? (size.y - height) / 2 : 0);
    // The update met in the part's coordinates, where the image stands centred, so a
    // partial update of a centred image finds the tiles under it.
    TKRRect drawn(offset.x, offset.y, offset.x + width, offset.y + height);
    if (!drawn.Intersect(update, true))
        return;
    // From the part to the image: the image's own origin and the centring taken off.
    const TKRPoint shift(offset.x - bounds.left, offset.y - bounds.top);
    // If that 60 wide image starts at 10, shift is 20 - 10 = 10: an update of 50 to 100 is cut to
    // 50 to 80 and becomes 40 to 70 in the image. Adding shift later takes tile rectangles back to
    // the part.
    TKRRect inImage = drawn;
    inImage += TKRPoint(-shift.x, -shift.y);
    // Made at the first draw that needs it and then reused; the drawing methods clamp each tile to
    // its size.
    if (!fTileBuffer) {
        TKRRect tile;
        if (shown->GetTileSize(tile) != KRNoErr || Width(tile) <= 0 || Height(tile) <= 0)
            return;
        const KRGraphicsFactories& factories = KRGetGraphicsFactories();
        if (!factories.newOffscreen)
            return;
        fTileBuffer = factories.newOffscreen(Width(tile), Height(tile), 32, 0, 0, true, true);
        if (!fTileBuffer)
            return;
    }
    // The direct path reads fImage with the same inImage rectangle, which fits only while the
    // shown image is unscaled.
    if (!fDirect || fThroughDisplayImage)
        DrawThroughShownImage(context, shown, inImage, shift, update);
    else
        DrawDirect(context, inImage, shift, update);
}

void TImagePart::DrawBuffer(IKRGraphicContext* context, const TKRRect& at, const TKRRect& update)
{
    TKRPixelFX engine;
    // The tile sits in the buffer's top left corner, so the source rectangle starts at 0, 0. A
    // tile can reach beyond the update, so that is passed along too.
    context->DrawOffscreenBlended(fTileBuffer.Get(), TKRRect(0, 0, Width(at), Height(at)), at,
                                  update, &engine, false, false);
}

void TImagePart::DrawThroughShownImage(IKRGraphicContext* context, IKRImage* shown,
                                       const TKRRect& inImage, const TKRPoint& shift,
                                       const TKRRect& update)
{
    const TKRPixelBufferInfo* buffer = fTileBuffer->GetPixelMapConst();
    if (!buffer || !buffer->valid || buffer->depth != 32)
        return;
    const uint16_t first = 0;
    TKRCountedPtr<IKRTileIterator> tiles;
    if (shown->NewTileSetIterator(inImage, &first, 1, &tiles) != KRNoErr || !tiles)
        return;
    const int16_t bits = shown->GetBitsPerSample();
    for (tiles->Begin(); tiles->HasCurrent(); tiles->Next()) {
        TKRTileHandle* tile = nullptr;
        TKRRect rect;
        // A tile that can't be locked is skipped and its area stays undrawn, while the walk goes
        // on.
        if (shown->LockTileSet(tiles->GetIndex(), &tile, &first, 1, KRTileLockRead, &rect) < 0 ||
            !tile)
            continue;
        const int32_t w = Width(rect) < buffer->width ? Width(rect) : buffer->width;
        const int32_t h = Height(rect) < buffer->height ? Height(rect) : buffer->height;
        // Samples of another size are not drawn, but the tile still goes on to its release below.
        bool filled = bits == 16 || bits == 32;
        for (int32_t y = 0; filled && y < h; ++y) {
            const auto* row = static_cast<const uint8_t*>(tile->data) +
                              static_cast<ptrdiff_t>(tile->rowBytes) * y;
            uint32_t* out = buffer->GetPixelAddress32(0, y);
            if (bits == 32) {
                std::memcpy(out, row, static_cast<size_t>(w) * 4);
                continue;
            }
            // The sample's high byte as a grey.
            const auto* samples = reinterpret_cast<const uint16_t*>(row);
            for (int32_t x = 0; x < w; ++x) {
                // A sample of 0xABCD gives level 0xAB and the opaque grey 0xFFABABAB.
                const uint32_t level = samples[x] >> 8;
                out[x] = 0xFF000000u | level << 16 | level << 8 | level;
            }
        }
        if (filled) {
            TKRRect at(rect.left, rect.top, rect.left + w, rect.top + h);
            at += shift;
            DrawBuffer(context, at, update);
        }
        // Pairs with the lock above whether or not anything was drawn; a path that skipped this
        // would leave the tile locked.
        shown->ReleaseTiles(&tile, 1, false);
    }
}

void TImagePart::DrawDirect(IKRGraphicContext* context, const TKRRect& inImage,
                            const TKRPoint& shift, const TKRRect& update)
{
    const TKRPixelBufferInfo* buffer = fTileBuffer->GetPixelMapConst();
    if (!buffer || !buffer->valid || buffer->depth != 32)
        return;
    // An RGBA image that isn't locked goes through the conversion service and needs no transform;
    // anything else is read as RGB planes and needs one.
    const bool rgba = fImage->GetMode() == kRGBAMode && !fImage->IsLocked();
    TKRCountedPtr<TKRColorTransform> transform(fTransform.Get());
    if (!rgba && !transform)
        KRGetDefaultDisplayTransform(transform);
    if (!rgba && !transform)
        return;
    TKRCountedPtr<IKRColourSetAccess> access;
    const KRErr made = rgba ? fImage->NewRGBAAccess(inImage, 0, &access)
                            : fImage->NewRGBAccess(inImage, 0, &access);
    if (made != KRNoErr || !access)
        return;
    const int16_t bits = fImage->GetBitsPerSample();
    // A negative result from Begin or Next ends the loop. The continue statements below still run
    // Next, so a step that can't be converted costs only its own area.
    for (KRErr step = access->Begin(); step >= 0 && access->HasCurrent(); step = access->Next()) {
        TKRRect rect;
        access->GetRect(rect);
        const int32_t w = Width(rect) < buffer->width ? Width(rect) : buffer->width;
        const int32_t h = Height(rect) < buffer->height ? Height(rect) : buffer->height;
        if (w <= 0 || h <= 0)
            continue;
        TKRPixelBufferInfo out =
            Plane(buffer->GetPixelAddress32(0, 0), static_cast<int32_t>(buffer->rowStep), w, h, 32);
        KRErr converted = KRNoErr;
        if (rgba) {
            // The step's samples as tiles that start at its corner.
            TKRTileHandle planes[4] = {};
            // These handles borrow the access's memory, so they serve this step alone. Entries
            // stay null for channels that are absent or give no data.
            TKRTileHandle* from[4] = {};
            const uint32_t channels = access->CountChannels() < 4 ? access->CountChannels() : 4;
            for (uint32_t c = 0; c < channels; ++c) {
                planes[c].data = access->GetData(c);
                planes[c].rowBytes = access->GetRowBytes(c);
                from[c] = planes[c].data ? &planes[c] : nullptr;
            }
            converted = KRGetPixelConversionService()->RGBAToPixels(
                from, static_cast<uint8_t>(bits), TKRRect(0, 0, w, h), out);
        } else {
            TKRColorBlockSource block;
            block.format = bits == 8 ? KRBlockFormatPlanes8 : KRBlockFormatPlanes16;
            for (uint32_t c = 0; c < 3; ++c)
                block.planes[c] = Plane(access->GetData(c), access->GetRowBytes(c), w, h,
                                        static_cast<uint32_t>(bits));
            converted = transform->ConvertBlock(block, out, TKRRect(0, 0, w, h));
        }
        if (converted < 0)
            continue;
        TKRRect at(rect.left, rect.top, rect.left + w, rect.top + h);
        at += shift;
        DrawBuffer(context, at, update);
    }
    // Runs after a complete walk and after a failed step alike, since both leave the loop rather
    // than the method.
    access->End();
}
