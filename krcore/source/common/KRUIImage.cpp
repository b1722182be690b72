/*
 * Turns image resources, stored as separate colour planes or as a packed mask, into pixels that
 * can be drawn, and hands them out as shared images. A read goes from ReadFromResource to
 * ReadImageData, which decodes and scales into a temporary TStorage and passes the result to the
 * image only on success, then tints it. The loaders at the end look for a registered image first
 * and construct one when none fits. Images and loaders share the list of registered images and the
 * colour table g_KRUIImageColors; setting a colour there repaints the registered images that use
 * its index.
 */
#include "KRUIImage.h"

#include <cstring>
#include <vector>

#include "KRByteSwapStream.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "KRPackedBytes.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"

namespace {

constexpr uint32_t kPackedBody = 0x2;
constexpr uint32_t kMaskImage = 0x4;
constexpr uint32_t kPurgeableAttribute = 0x20;
// The largest count an int32_t can carry. Sizes are compared with it in wider types before they
// are narrowed for the stream and the pixel map.
constexpr int64_t kLargestBlock = 0x7FFFFFFF;

// Gives back an offscreen only if its map is valid, 32 bits deep and has memory behind it, so
// callers write through the map without testing again. The caller owns the result; null means no
// factory or no usable map.
TKROffscreen* NewOffscreen(int32_t width, int32_t height)
{
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    if (!factories.newOffscreen)
        return nullptr;
    TKROffscreen* offscreen = factories.newOffscreen(width, height, 32, 0, 0, true, true);
    const TKRPixelBufferInfo* map = offscreen ? offscreen->GetPixelMapConst() : nullptr;
    if (offscreen && (!map || !map->valid || map->depth != 32 || !map->base)) {
        delete offscreen;
        return nullptr;
    }
    return offscreen;
}

// Row 0 is the top row of the image. In a map stored bottom up with height 10, y 0 is found at
// stored row 9. The product is formed as ptrdiff_t so that large maps do not overflow 32 bits.
uint8_t* RowAt(const TKRPixelBufferInfo& map, int32_t y)
{
    const int32_t stored = map.topDown ? y : map.height - 1 - y;
    return static_cast<uint8_t*>(map.base) + static_cast<ptrdiff_t>(stored) * map.rowBytes;
}

// Whether a PackBits stream of n bytes holds whole runs for at least wanted bytes.
bool PackedStreamCovers(const uint8_t* data, uint32_t n, int64_t wanted)
{
    uint32_t at = 0;
    int64_t decoded = 0;
    // The last run may decode to more than wanted; it still has to lie wholly inside the data.
    while (decoded < wanted) {
        if (at >= n)
            return false;
        const uint32_t header = data[at];
        // A header of 128 or more repeats the one byte after it 257 - header times: 255 gives 2
        // bytes, 128 gives 129. A lower header is followed by header + 1 literal bytes.
        const uint32_t bytes = header >= 128 ? 1 : header + 1;
        // Since at is below n here, the subtraction cannot wrap. A header of 2 at position 0 needs
        // three more bytes, so n must be at least 4.
        if (n - at - 1 < bytes)
            return false;
        at += 1 + bytes;
        decoded += header >= 128 ? 257 - header : header + 1;
    }
    return true;
}

// The fraction is cut off and the top is held at 255: 101 at brightness 0.5 gives 50, and 200 at
// 1.5 would be 300 and gives 255.
uint8_t Scaled(uint8_t value, float brightness)
{
    const float v = static_cast<float>(value) * brightness;
    return v > 255.0f ? 255 : static_cast<uint8_t>(v);
}

} // namespace

// Storage being read: replaces the image's only once the read succeeded.
struct TKRUIImage::TStorage {
    TKROffscreen* offscreen = nullptr;
    TKRPackedMask* mask = nullptr;
    // Holds pixels in plain memory from KRAllocate. A storage has either this or an offscreen,
    // never both, and neither when it holds a mask.
    TKRPixelBufferInfo* buffer = nullptr;
    TKRRect bounds = TKRRect(0, 0, 0, 0);
    bool hasAlpha = true;
    uint32_t size = 0;

    ~TStorage() { Free(); }
    // Clears each pointer after freeing it, so Rescale can free the source early and the
    // destructor can run later on whatever is held by then.
    void Free()
    {
        if (buffer) {
            KRFree(buffer->base);
            delete buffer;
            buffer = nullptr;
        }
        delete offscreen;
        offscreen = nullptr;
        if (mask) {
            delete[] mask->data;
            delete mask;
            mask = nullptr;
        }
    }
    // Null when the storage holds only a mask, which has no pixel map.
    TKRPixelBufferInfo* Map() const
    {
        return buffer ? buffer : offscreen ? offscreen->GetPixelMap() : nullptr;
    }
};

// Tries the recorded file first if one is given, then falls back to KRGetResource. The scale and
// brightness asked for are also kept in the fRequested fields, because the resource's name may
// replace fScale and FindCached must still match what the caller asked for.
TKRUIImage::TKRUIImage(int16_t id, uint32_t tintIndex, uint32_t fileIndex, float scale,
                       float brightness)
    : TKRSharedResource(id, KRUIImageType, false), fOffscreen(nullptr), fPackedMask(nullptr),
      fPixelBuffer(nullptr), fOwnsPixelBuffer(false), fBounds(0, 0, 0, 0), fSmoothScaling(false),
      fHasAlpha(true), fTinted(false), fTintIndex(tintIndex), fScale(scale),
      fBrightness(brightness), fTintFunction(KRTintByLuminance), fRequestedScale(scale),
      fRequestedBrightness(brightness)
{
    TKRResourceFile* reopened = nullptr;
    bool wasOpen = true;
    TKRResourceHandle* handle = nullptr;
    // Out of memory or a refused resource leaves the image unloaded; nothing escapes.
    try {
        if (fileIndex != KRNoRecordIndex) {
            reopened = KRReopenRecordedFile(fileIndex, wasOpen);
            if (reopened && reopened->GetResourceHere(KRUIImageType, id, handle, true) != KRNoErr)
                handle = nullptr;
        }
        if (!handle && KRGetResource(KRUIImageType, id, handle, true) != KRNoErr)
            handle = nullptr;
        if (handle) {
            const uint32_t size = ReadFromResource(handle);
            handle->Release();
            // Cleared at once so that an exception from Register does not make the handler below
            // release the handle a second time.
            handle = nullptr;
            // An image that failed to read is not registered here, so the loaders do not find it
            // in the list.
            if (IsLoaded())
                Register(size);
        }
    } catch (const TKRException&) {
        if (handle)
            handle->Release();
        SetLoaded(false);
    }
    // The file goes last, after the handle taken from it has been released, and only if it was
    // opened for this read.
    if (reopened && !wasOpen)
        delete reopened;
}

// Takes over the offscreen, which ReleasePixels later deletes. The bounds stay empty when there is
// no offscreen or its map is not valid.
TKRUIImage::TKRUIImage(TKROffscreen* offscreen, bool hasAlpha, uint32_t tintIndex)
    : fOffscreen(offscreen), fPackedMask(nullptr), fPixelBuffer(nullptr), fOwnsPixelBuffer(false),
      fBounds(0, 0, 0, 0), fSmoothScaling(false), fHasAlpha(hasAlpha), fTinted(false),
      fTintIndex(tintIndex), fScale(1.0f), fBrightness(1.0f), fTintFunction(KRTintByLuminance),
      fRequestedScale(1.0f), fRequestedBrightness(1.0f)
{
    const TKRPixelBufferInfo* map = offscreen ? offscreen->GetPixelMapConst() : nullptr;
    if (map && map->valid)
        offscreen->GetBounds(fBounds);
    ApplyTableTint();
}

TKRUIImage::~TKRUIImage() { ReleasePixels(); }

// A pixel buffer the image does not own is only forgotten, not freed. All pointers end up null, so
// repeated calls do no harm; reading, adopting and destruction each come through here.
void TKRUIImage::ReleasePixels()
{
    if (fPixelBuffer && fOwnsPixelBuffer) {
        KRFree(fPixelBuffer->base);
        delete fPixelBuffer;
    }
    fPixelBuffer = nullptr;
    fOwnsPixelBuffer = false;
    delete fOffscreen;
    fOffscreen = nullptr;
    if (fPackedMask) {
        delete[] fPackedMask->data;
        delete fPackedMask;
        fPackedMask = nullptr;
    }
}

void TKRUIImage::FlushCaches() {}

// Takes the word after the first occurrence of keyword, skipping spaces and ending at the next
// space or zero byte. With keyword "K=" the name "A K= 12 B" gives "12". A keyword with nothing
// after it sets value to empty text and returns false; a missing keyword leaves value untouched.
bool KRFindNameParameter(const TKRString& name, const TKRString& keyword, TKRString& value)
{
    const int32_t at = name.FindBytes(keyword, 0);
    if (at < 0)
        return false;
    const char* text = name.GetCString();
    const uint32_t length = name.GetByteLength();
    uint32_t start = static_cast<uint32_t>(at) + keyword.GetByteLength();
    while (start < length && text[start] == ' ')
        ++start;
    uint32_t end = start;
    while (end < length && text[end] != ' ' && text[end] != 0)
        ++end;
    value.SetText(text + start, end - start);
    return end > start;
}

// Returns the bytes the image now holds, or 0 when the read failed. The old pixels are dropped
// before reading, unlike in ReadImageData, so a failure here leaves the image without any.
uint32_t TKRUIImage::ReadFromResource(TKRResourceHandle* handle)
{
    uint32_t attributes = 0;
    if (handle->GetAttributes(attributes) == KRNoErr)
        SetPurgeable((attributes & kPurgeableAttribute) != 0);
    // Records where the resource was really found, which may differ from the file asked for.
    // ApplyTint reopens this file to get untinted pixels back, and FindCached matches on it.
    SetFileIndex(handle->GetOwner() ? handle->GetOwner()->GetRecordIndex() : KRNoRecordIndex);
    ReleasePixels();
    fSmoothScaling = false;
    fHasAlpha = true;
    fTinted = false;

    const TKRString& name = handle->GetName();
    TKRString255 value;
    // What the caller passed wins over the name: the index is taken from the name only when none
    // was given, and the scale below only while it is exactly 1.
    if (fTintIndex == KRNoTintIndex && KRFindNameParameter(name, g_KRImageIntegerTag, value) &&
        value.IsNumber())
        fTintIndex = static_cast<uint32_t>(value.ToInteger());
    if (fScale == 1.0f && KRFindNameParameter(name, g_KRImageFloatTag, value) && value.IsNumber())
        fScale = value.ToFloat();
    // The tint function has no constructor argument; the name alone can switch it from luminance
    // to multiply, and only with the value 1.
    if (KRFindNameParameter(name, g_KRImageTextTag, value) && value.IsNumber() &&
        value.ToInteger() == 1)
        fTintFunction = KRTintByMultiply;
    return ReadImageData(handle);
}

// Scales of zero and above are factors and are returned as they are. Negative ones are codes, cut
// to a whole number first: -1.5 counts as -1 and gives 0.75, while -0.5 becomes 0 and gives 1.
float TKRUIImage::GetEffectiveScale() const
{
    if (!(fScale < 0.0f))
        return fScale;
    switch (static_cast<int32_t>(fScale)) {
    case -1:
        return 0.75f;
    // Chooses the factor that makes the image 29 pixels wide: a width of 58 gives 0.5. It depends
    // on fBounds, so the bounds must be those of the unscaled image when this is asked.
    case -2: {
        const int32_t width = fBounds.right - fBounds.left;
        return width > 0 ? 29.0f / static_cast<float>(width) : 1.0f;
    }
    default:
        return 1.0f;
    }
}

// Leaves the current pixels and bounds as they were when the read fails and returns 0. ApplyTint
// relies on this: a repaint that cannot read the resource keeps the old picture.
uint32_t TKRUIImage::ReadImageData(TKRResourceHandle* handle)
{
    TStorage storage;
    const TKRRect before = fBounds;
    bool read = false;
    try {
        read = ReadInto(handle, storage);
        // Masks stay at their stored size and are not rescaled.
        if (read && !storage.mask) {
            // The effective scale of -2 follows the new width.
            fBounds = storage.bounds;
            read = Rescale(storage);
        }
    } catch (const TKRException&) {
        read = false;
    }
    if (!read) {
        fBounds = before;
        return 0;
    }
    // Adopt clears fTinted, so it must come before the tint below. ApplyTint then paints the fresh
    // pixels directly; with the flag still set it would read the resource again and come back
    // here.
    Adopt(storage);
    SetLoaded(true);
    if (!fPackedMask)
        ApplyTableTint();
    return storage.size;
}

// Moves ownership by copying the pointers and then clearing them in storage, whose destructor
// would otherwise free the pixels the image has just taken.
void TKRUIImage::Adopt(TStorage& storage)
{
    ReleasePixels();
    fOffscreen = storage.offscreen;
    fPackedMask = storage.mask;
    fPixelBuffer = storage.buffer;
    fOwnsPixelBuffer = storage.buffer != nullptr;
    fBounds = storage.bounds;
    fHasAlpha = storage.hasAlpha;
    fTinted = false;
    storage.offscreen = nullptr;
    storage.mask = nullptr;
    storage.buffer = nullptr;
}

// The data starts with four 32-bit values: flags, width, height and channels. The body after them
// is either a packed mask or whole planes, one channel after another. False means the resource is
// refused; whatever storage holds by then is freed by its destructor.
bool TKRUIImage::ReadInto(TKRResourceHandle* handle, TStorage& storage)
{
    // A handle without data counts as length 0 and is refused with those too short for the 16-byte
    // header, so position below cannot exceed length.
    const uint32_t length = handle->GetData() ? handle->GetSize() : 0;
    if (length < 16)
        return false;
    TKRResourceStream stream(handle, 1);
    uint32_t flags = 0;
    int32_t width = 0, height = 0, channels = 0;
    stream.ReadULong(flags);
    stream.ReadLong(width);
    stream.ReadLong(height);
    stream.ReadLong(channels);
    if (width <= 0 || height <= 0 || 4 * int64_t(width) * height > kLargestBlock)
        return false;
    storage.bounds = TKRRect(0, 0, width, height);
    const int64_t pixels = int64_t(width) * height;
    const uint32_t position = static_cast<uint32_t>(stream.Tell());
    const uint32_t bodyBytes = length - position;
    const uint8_t* body = handle->GetData() + position;

    if (flags & kMaskImage) {
        // Checked whole once, so that every drawing decodes inside the data.
        if (!PackedStreamCovers(body, bodyBytes, pixels))
            return false;
        // The mask stays packed in memory. The array is freed with delete[] in both TStorage and
        // the image, so it must come from new[].
        auto* data = new uint8_t[bodyBytes];
        stream.Read(data, static_cast<int32_t>(bodyBytes));
        if (stream.GetLastCount() != static_cast<int32_t>(bodyBytes)) {
            // Storage does not own the array yet, so it has to be freed here.
            delete[] data;
            return false;
        }
        storage.mask = new TKRPackedMask{width, height, data, bodyBytes};
        storage.size = bodyBytes;
        return true;
    }

    // Channels beyond the fourth are accepted and read, but take no part in the pixels.
    if (channels < 3 || pixels * channels > kLargestBlock)
        return false;
    const int64_t dataSize = pixels * channels;
    if (flags & kPackedBody) {
        // Two packed bytes yield at most 129, so a body of 100 bytes can give no more than 6450.
        // This turns away impossible sizes before memory is taken for them.
        if (dataSize > int64_t(bodyBytes / 2) * 129)
            return false;
    } else if (dataSize > bodyBytes) {
        return false;
    }
    storage.hasAlpha = channels > 3;

    const std::size_t pixelBytes = static_cast<std::size_t>(4 * pixels);
    // Memory that runs out is not the end: the pixels can live in an offscreen.
    void* memory = nullptr;
    try {
        memory = KRAllocate(pixelBytes);
    } catch (const TKRException&) {
        memory = nullptr;
    }
    if (memory) {
        storage.buffer = new TKRPixelBufferInfo(memory, static_cast<uint32_t>(4 * width), width,
                                                height, 32, 32, 4, true, 0);
        storage.size = static_cast<uint32_t>(pixelBytes);
    } else {
        storage.offscreen = NewOffscreen(width, height);
        if (!storage.offscreen)
            return false;
        // Counts the offscreen's own rowBytes, which need not equal 4 * width. NewOffscreen has
        // already made sure the map exists.
        storage.size =
            storage.offscreen->GetPixelMapConst()->rowBytes * static_cast<uint32_t>(height);
    }

    std::vector<uint8_t> planes(static_cast<std::size_t>(dataSize));
    if (flags & kPackedBody) {
        KRReadBytesPacked(planes.data(), stream, static_cast<int32_t>(dataSize), 1, KRByteModeRaw);
    } else {
        stream.Read(planes.data(), static_cast<int32_t>(dataSize));
        if (stream.GetLastCount() != static_cast<int32_t>(dataSize))
            return false;
    }
    // The packed read has no byte count to compare, so the state of the stream tells whether it
    // failed.
    if (!stream.IsClear())
        return false;

    // Planes are gathered into pixels here. In a 2 by 2 image with four channels each plane has 4
    // bytes, so the pixel at x 1, y 0 takes red from byte 1, green from 5, blue from 9 and
    // transparency from 13.
    const TKRPixelBufferInfo& map = *storage.Map();
    const uint8_t* red = planes.data();
    const uint8_t* green = red + pixels;
    const uint8_t* blue = green + pixels;
    const uint8_t* transparency = storage.hasAlpha ? blue + pixels : nullptr;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = RowAt(map, y);
        for (int32_t x = 0; x < width; ++x) {
            const int64_t i = int64_t(y) * width + x;
            // The bytes of a pixel lie in the order blue, green, red, opacity. Brightness touches
            // the colours only.
            row[4 * x + 0] = Scaled(blue[i], fBrightness);
            row[4 * x + 1] = Scaled(green[i], fBrightness);
            row[4 * x + 2] = Scaled(red[i], fBrightness);
            // The file stores transparency while the pixel holds opacity: 0 becomes 255 and 200
            // becomes 55. With three channels every pixel is opaque.
            row[4 * x + 3] = transparency ? static_cast<uint8_t>(255 - transparency[i]) : 255;
        }
    }
    return true;
}

// Replaces the pixels in storage with a scaled copy. A factor that is 1, not above zero or not a
// number leaves them alone and counts as success; any failure makes ReadImageData reject the whole
// read.
bool TKRUIImage::Rescale(TStorage& storage)
{
    const float s = GetEffectiveScale();
    if (!(s > 0.0f) || s == 1.0f)
        return true;
    // Adding a half rounds to the nearest pixel: a side of 101 at 0.75 gives 76.25 and is cut to
    // 76. The right and bottom edges serve as sizes because the bounds start at 0, 0.
    const float w = static_cast<float>(storage.bounds.right) * s + 0.5f;
    const float h = static_cast<float>(storage.bounds.bottom) * s + 0.5f;
    // Below a pixel there is no image; beyond what pixel memory may hold, no offscreen.
    if (!(w >= 1.0f && h >= 1.0f) ||
        !(4.0 * static_cast<double>(w) * static_cast<double>(h) <= double(kLargestBlock)))
        return false;
    // Converted only after the limits above, which also refuse infinite values that no int32_t
    // could hold.
    const int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
    TKROffscreen* scaled = NewOffscreen(width, height);
    if (!scaled)
        return false;
    // Points into storage, so storage may be freed only once the transfer is done.
    TKRPixelBufferInfo* source = storage.Map();
    TKRPixelFX engine;
    const TKRRect target(0, 0, width, height);
    engine.clipRect = target;
    // The smooth scaler itself (TransferPixels' road with smoothing), whole maps on
    // both sides: TransferPixels answers true for every 32-bit scaling, and the
    // scaler's refusal of a side beyond 2^20 pixels would leave the image blank.
    engine.srcRect = storage.bounds;
    engine.dstRect = target;
    if (!engine.TransferSmooth32(scaled->GetPixelMap(), &target, source, &storage.bounds,
                                 engine.GetOpacity(), false, nullptr)) {
        delete scaled;
        return false;
    }
    storage.Free();
    // The scaled image lives in an offscreen even if the source was a plain buffer.
    storage.offscreen = scaled;
    storage.bounds = target;
    // The cache counts what the image holds now, not what was read.
    storage.size = scaled->GetPixelMapConst()->rowBytes * static_cast<uint32_t>(height);
    return true;
}

// An index without a set colour in the table leaves the image in its own colours.
void TKRUIImage::ApplyTableTint()
{
    const TKRColorRGB16* colour = KRGetUIImageColor(fTintIndex);
    if (colour)
        ApplyTint(colour);
}

// Tinting overwrites the pixels, so a second tint cannot start from them. The first call paints in
// place; later ones go back to the resource. Masks are left alone.
void TKRUIImage::ApplyTint(const TKRColorRGB16* colour)
{
    if (fPackedMask || !colour)
        return;
    if (!fTinted) {
        TKRPixelBufferInfo* map = GetPixelMap();
        if (!map)
            return;
        fPixelEffect.transparency = 0.0f;
        fPixelEffect.pixelRoutine = fTintFunction;
        // Takes the high byte of each 16-bit component: red 0xFFFF, green 0x8000 and blue 0x1234
        // give 0xFFFF8012.
        const uint32_t parameter = 0xFF000000u | (uint32_t(colour->red >> 8) << 16) |
                                   (uint32_t(colour->green >> 8) << 8) | (colour->blue >> 8);
        fPixelEffect.RunOnPixelMap(map, nullptr, parameter);
        fPixelEffect.pixelRoutine = nullptr;
        fTinted = true;
        return;
    }
    // Tinted before: read again, which takes the table's colour.
    if (GetFileIndex() == KRNoRecordIndex)
        return;
    // The colour passed in is not used on this path: ReadImageData paints with the table's entry.
    // The table must therefore hold the new colour before this is called, as KRSetUIImageColor
    // ensures.
    bool wasOpen = true;
    TKRResourceHandle* handle = nullptr;
    TKRResourceFile* file = nullptr;
    try {
        file = KRReopenRecordedFile(GetFileIndex(), wasOpen);
        if (file &&
            file->GetResourceHere(KRUIImageType, GetResourceID(), handle, true) == KRNoErr &&
            handle) {
            ReadImageData(handle);
            handle->Release();
        }
    } catch (const TKRException&) {
    }
    if (file && !wasOpen)
        delete file;
}

// ---- loaders

namespace {

// The first registered image of the id and file that was asked for at this scale and
// brightness.
void FindCached(int16_t id, uint32_t fileIndex, float scale, float brightness,
                TKRCountedPtr<TKRUIImage>* out)
{
    const TKRSharedResourceList* list = KRFindSharedResourceList(KRUIImageType);
    if (!list)
        return;
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        auto* image = static_cast<TKRUIImage*>(list->GetAt(i));
        // Compares the values asked for, not the effective ones, and compares them exactly. The
        // tint index is not part of the match, so an image already registered is returned whatever
        // tint the caller names.
        if (image->GetResourceID() == id && image->GetFileIndex() == fileIndex &&
            image->GetRequestedScale() == scale && image->GetRequestedBrightness() == brightness) {
            *out = image;
            return;
        }
    }
}

// A new image kept in out when it loaded.
void Construct(int16_t id, uint32_t tintIndex, uint32_t fileIndex, float scale, float brightness,
               TKRCountedPtr<TKRUIImage>* out)
{
    TKRUIImage* image = nullptr;
    try {
        image = new TKRUIImage(id, tintIndex, fileIndex, scale, brightness);
    } catch (const TKRException&) {
        return;
    }
    if (image->IsLoaded())
        *out = image;
    // Gives up the reference from new whether or not out took the image, so one that did not load
    // is not kept.
    image->Release();
}

} // namespace

// Walks the files from the current one on, and in each looks for a registered image before the
// resource. An image in an earlier file therefore wins over one already registered from a later
// file.
void KRGetUIImageByID(int16_t id, TKRCountedPtr<TKRUIImage>* out, float scale, float brightness,
                      uint32_t tintIndex)
{
    if (!out)
        return;
    TKRCountedPtrOut<TKRUIImage> cell(out);
    // Nothing raised on the way (memory running out) leaves the loader.
    try {
        for (TKRResourceFile* file = KRGetCurrentResourceFile(); file && !out->Get();
             file = file->GetNext()) {
            FindCached(id, file->GetRecordIndex(), scale, brightness, out);
            if (out->Get())
                break;
            TKRResourceHandle* handle = nullptr;
            if (file->GetResourceHere(KRUIImageType, id, handle, false) == KRNoErr && handle) {
                // The handle only shows that this file has the resource; the constructor fetches
                // its own.
                handle->Release();
                Construct(id, tintIndex, KRNoRecordIndex, scale, brightness, out);
            }
        }
    } catch (const TKRException&) {
        *out = nullptr;
    }
    // Last attempt, at scale and brightness 1 whatever was asked for. It also covers an image that
    // exists but failed to read at the requested scale.
    if (!out->Get())
        Construct(id, tintIndex, KRNoRecordIndex, 1.0f, 1.0f, out);
}

// Prefers the given file and falls back to the search by id when that file cannot be reopened or
// yields no image. Images come at scale and brightness 1.
void KRLoadUIImageFromFile(int16_t id, uint32_t fileIndex, TKRCountedPtr<TKRUIImage>* out)
{
    if (!out)
        return;
    TKRCountedPtrOut<TKRUIImage> cell(out);
    if (fileIndex != KRNoRecordIndex) {
        bool wasOpen = true;
        TKRResourceFile* file = nullptr;
        try {
            file = KRReopenRecordedFile(fileIndex, wasOpen);
            if (file) {
                FindCached(id, fileIndex, 1.0f, 1.0f, out);
                if (!out->Get())
                    Construct(id, KRNoTintIndex, fileIndex, 1.0f, 1.0f, out);
            }
        } catch (const TKRException&) {
            *out = nullptr;
        }
        if (file && !wasOpen)
            delete file;
    }
    if (!out->Get())
        KRGetUIImageByID(id, out, 1.0f, 1.0f, KRNoTintIndex);
}

// A null description still makes an image, one without pixels and with empty bounds.
void KRNewUIImageFromDescription(TKROffscreen* description, bool hasAlpha,
                                 TKRCountedPtr<TKRUIImage>* out, uint32_t tintIndex)
{
    if (!out)
        return;
    TKRCountedPtrOut<TKRUIImage> cell(out);
    TKROffscreen* offscreen = description ? KRNewOffscreenFromDescription(description) : nullptr;
    try {
        cell.AdoptNew(new TKRUIImage(offscreen, hasAlpha, tintIndex));
    } catch (const TKRException&) {
        // When the constructor throws, the image's destructor does not run, so the offscreen still
        // has to be deleted here.
        delete offscreen;
    }
}

// ---- the table of replaceable colours

void KRSetUIImageColor(uint32_t index, const TKRColorRGB16* colour)
{
    if (!colour || index == KRNoTintIndex)
        return;
    TKRValueArray<TKRUIImageColorEntry>& table = g_KRUIImageColors;
    // Setting index 5 in a table of two entries grows it to six; entries 2 to 4 stay unset and
    // tint nothing.
    if (index >= table.GetCount()) {
        // The new entries read as zero: not set.
        try {
            if (!table.SetCount(index + 1))
                return;
        } catch (const TKRException&) {
            return;
        }
    }
    // Stored before the images are visited, since those already tinted read the colour back from
    // the table.
    table[index].set = 1;
    table[index].color = *colour;
    TKRSharedResourceList* list = KRFindSharedResourceList(KRUIImageType);
    if (!list)
        return;
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        auto* image = static_cast<TKRUIImage*>(list->GetAt(i));
        if (image->GetTintIndex() == index)
            image->ApplyTint(colour);
    }
}

// Null for an index beyond the table or never set. The pointer leads into the table itself, so use
// it before the table grows again.
const TKRColorRGB16* KRGetUIImageColor(uint32_t index)
{
    const TKRValueArray<TKRUIImageColorEntry>& table = g_KRUIImageColors;
    if (index >= table.GetCount() || !table[index].set)
        return nullptr;
    return &table[index].color;
}

// Writes the layout ReadInto expects: the four header values, then the planes in the order red,
// green, blue and, with four channels, transparency. Masks are not written here.
void KRWriteUIImage(TKRByteSwapStream& stream, int32_t width, int32_t height, int32_t channels,
                    const uint8_t* planes, bool packed)
{
    if (!planes || width < 1 || height < 1 || width > 32767 || height > 32767 ||
        (channels != 3 && channels != 4))
        KR_THROW(KRErrBadParameter);
    const int32_t count = width * height * channels;
    stream.WriteULong(packed ? 0x2u : 0u);
    stream.WriteLong(width);
    stream.WriteLong(height);
    stream.WriteLong(channels);
    if (packed)
        KRWriteBytesPacked(planes, stream, count, 1, KRByteModeRaw, false);
    else
        stream.Write(planes, count);
}
