// Interface images: the pictures of the user interface, read from 'UImg' resources and
// shared through the shared-resource cache. A colour image keeps 32-bit pixels (blue,
// green, red, alpha in memory, alpha 255 opaque) ready to draw; a mask image keeps its
// packed 8-bit mask and is drawn in a colour. The resource name may ask for a tint
// index ("{T}"), a scale ("{S}") and the multiply tint ("{TChp}" 1). Loaded images of
// a tint index are re-tinted whenever the table of replaceable colours changes.
//
// 'UImg' (big-endian): flags (bit 1 packed body, bit 2 mask), width, height, channels,
// then the planar body (red, green, blue and, with a fourth channel, 255 - alpha) raw
// or as one PackBits stream, or for a mask the PackBits stream of 255 - coverage.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRCountedPtrHelper.h"
#include "KRPixelBufferInfo.h"
#include "KRPixelFX.h"
#include "KRRect.h"
#include "KRSharedResource.h"

class IKRGraphicContext;
class TKROffscreen;
class TKRResourceHandle;
class TKRString;

constexpr uint32_t KRUIImageType = 0x55496D67; // 'UImg'
constexpr uint32_t KRNoTintIndex = 0xFFFFFFFF;
// Where a drawing without a context raises.
constexpr const char* KRUIImageSourcePath = "krcore/source/common/KRUIImage";
constexpr int32_t KRUIImageNullContextLine = 818;

class TKRUIImage : public TKRSharedResource {
public:
    // Reads 'UImg' id from the recorded file (fileIndex), else through the chain, and
    // registers itself when that succeeded; loaded tells. Throws nothing.
    TKRUIImage(int16_t id, uint32_t tintIndex, uint32_t fileIndex, float scale, float brightness);
    // Over an offscreen it owns, loaded from the start, with no key; never cached.
    TKRUIImage(TKROffscreen* offscreen, bool hasAlpha, uint32_t tintIndex);
    ~TKRUIImage() override;

    // The name's parameters, then the image data; the bytes of pixel memory read.
    uint32_t ReadFromResource(TKRResourceHandle* handle);
    // A refused or failed read leaves the image as it was.
    uint32_t ReadImageData(TKRResourceHandle* handle);

    // srcRect of the image into destRect of the context; mode picks the per-pixel
    // routine, a null colour draws a mask black. A null context raises KRErrBadParameter.
    void Draw(IKRGraphicContext* context, const TKRRect& destRect, const TKRRect& srcRect,
              int32_t mode, const float* transparency, const TKRRect* clip,
              const TKRColorRGB16* colour);
    // The same straight into a pixel map, with the image's engine.
    void DrawIntoPixelMap(TKRPixelBufferInfo* map, const TKRRect& destRect, int32_t mode,
                          const float* transparency, const TKRRect* clip,
                          const TKRColorRGB16* colour);
    void DrawRectIntoPixelMap(TKRPixelBufferInfo* map, const TKRRect& destRect,
                              const TKRRect& srcRect, int32_t mode, const float* transparency,
                              const TKRRect* clip, const TKRColorRGB16* colour);
    // The pixel buffer, else the offscreen's pixel map; null for a mask or no pixels.
    TKRPixelBufferInfo* GetPixelMap();
    // For hit tests; 0 for a mask and outside the image.
    void GetOpacityAt(const TKRPoint& point, uint8_t& opacity);
    // A new offscreen (the caller's) with the image's soft shadow in the colour (null:
    // black); null for a mask or an empty image.
    TKROffscreen* MakeShadowOffscreen(int32_t radius, int32_t scale, const TKRColorRGB16* colour);
    // Tints the pixels once; an image tinted before is read again from its file, which
    // applies the table's colour of its tint index.
    void ApplyTint(const TKRColorRGB16* colour);
    // The stored scale; below 0: -1 gives 0.75, -2 a width of 29 pixels, others 1.0.
    float GetEffectiveScale() const;
    void FlushCaches();
    void ReleasePixels();

    const TKRRect& GetBounds() const { return fBounds; }
    uint32_t GetTintIndex() const { return fTintIndex; }
    float GetScale() const { return fScale; }
    float GetBrightness() const { return fBrightness; }
    // What the loader asked for, which finds the image in the cache again.
    float GetRequestedScale() const { return fRequestedScale; }
    float GetRequestedBrightness() const { return fRequestedBrightness; }
    bool HasAlpha() const { return fHasAlpha; }
    bool IsTinted() const { return fTinted; }
    bool IsMask() const { return fPackedMask != nullptr; }
    TKROffscreen* GetOffscreen() const { return fOffscreen; }
    const TKRPackedMask* GetPackedMask() const { return fPackedMask; }
    KRPixelRoutine GetTintFunction() const { return fTintFunction; }

private:
    struct TStorage;
    void Adopt(TStorage& storage);
    bool ReadInto(TKRResourceHandle* handle, TStorage& storage);
    bool Rescale(TStorage& storage);
    void DrawInto(TKRPixelBufferInfo* map, const TKRRect& destRect, const TKRRect& srcRect,
                  int32_t mode, const float* transparency, const TKRRect* clip,
                  const TKRColorRGB16* colour);
    void ApplyTableTint();

    TKROffscreen* fOffscreen;
    TKRPackedMask* fPackedMask;
    TKRPixelBufferInfo* fPixelBuffer;
    bool fOwnsPixelBuffer;
    TKRRect fBounds;
    bool fSmoothScaling;
    bool fHasAlpha;
    bool fTinted;
    TKRPixelFX fPixelEffect;
    uint32_t fTintIndex;
    float fScale;
    float fBrightness;
    KRPixelRoutine fTintFunction;
    float fRequestedScale;
    float fRequestedBrightness;
};

// The image of the id, shared when one of the same scale and brightness is cached:
// the chain's files from the current one, each first in the cache, then by reading.
// out (null: nothing happens) is emptied and stays null when no image could be loaded.
void KRGetUIImageByID(int16_t id, TKRCountedPtr<TKRUIImage>* out, float scale, float brightness,
                      uint32_t tintIndex);
// The image from one recorded resource file (reopened for the read when closed), else
// KRGetUIImageByID at scale and brightness 1.0 with no tint.
void KRLoadUIImageFromFile(int16_t id, uint32_t fileIndex, TKRCountedPtr<TKRUIImage>* out);
// An uncached image over a copy of the offscreen, tinted as after a read.
void KRNewUIImageFromDescription(TKROffscreen* description, bool hasAlpha,
                                 TKRCountedPtr<TKRUIImage>* out, uint32_t tintIndex);

// The 'UImg' form of a colour image, the reader's format written back: the header
// (flags: bit 1 when packed; width, height, channels) and the planes as given (red,
// green, blue and, with a fourth channel, 255 - alpha, each width x height bytes), raw
// or as one PackBits stream. Sizes outside 1 to 32767 or channels other than 3 and 4
// raise KRErrBadParameter before anything is written. The stream is big-endian.
class TKRByteSwapStream;
void KRWriteUIImage(TKRByteSwapStream& stream, int32_t width, int32_t height, int32_t channels,
                    const uint8_t* planes, bool packed);

// The value after keyword in a resource name: the run of non-space characters after
// it, leading spaces skipped; false when the keyword is missing or the value empty.
bool KRFindNameParameter(const TKRString& name, const TKRString& keyword, TKRString& value);

// The tint routines: (0xFFRRGGBB colour, pixel) -> the pixel's grey level (its blue
// byte) in the colour, alpha kept.
uint32_t KRTintByLuminance(uint32_t colour, uint32_t pixel);
uint32_t KRTintByMultiply(uint32_t colour, uint32_t pixel);

// The opacity a map of any depth answers at a point inside it; reads nothing outside
// the pixel memory (rowBytes x height from the base).
uint8_t KRGetPixelMapOpacity(const TKRPixelBufferInfo& map, const TKRPoint& point);

// Entry index of the table of replaceable colours takes the colour (null: nothing),
// the table growing to hold it, and the loaded images of that tint index are re-tinted.
// Index KRNoTintIndex or a table that cannot grow changes nothing.
void KRSetUIImageColor(uint32_t index, const TKRColorRGB16* colour);
// The colour of an entry that was set, else null.
const TKRColorRGB16* KRGetUIImageColor(uint32_t index);
