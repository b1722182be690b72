// The renderer's pixel maps: a rectangle of 8-bit coverage, 1-5-5-5 or 32-bit pixels,
// either owned (allocated by the map) or a view onto another buffer. The fields are the
// core's pixel-buffer description (its extra word is the colour-table word, always 0
// here, and its owner the reserved word) and the owns flag. The base is the lowest row
// address in both row orders; row y (0 the top) starts rowStep x (topDown ? y : y + 1 -
// height) bytes from it.
#pragma once

#include <cstdint>

#include "CFixedPoint.h"
#include "CPixelRect.h"
#include "KRBlendMode.h"
#include "KRPixelBufferInfo.h"
#include "KRRect.h"

template <class T> class CPixelMap;

template <class T> class CPixelMapCommon : public TKRPixelBufferInfo {
public:
    uint8_t ownsPixels = 0;

    // Invalid: no pixels.
    CPixelMapCommon();
    // Owned pixels, not cleared; an inverted rectangle gives a 0 x 0 map without pixels.
    explicit CPixelMapCommon(const CPixelRect& r);
    // The pixels of a description, not owned; null or invalid gives an invalid map.
    explicit CPixelMapCommon(const TKRPixelBufferInfo* info);
    // The part of source that r covers, r given in coordinates whose origin is the
    // source's top-left corner at origin; an inverted rectangle gives 0 x 0.
    CPixelMapCommon(const CPixelMapCommon& source, const TKRPoint& origin, const CPixelRect& r);
    ~CPixelMapCommon();
    CPixelMapCommon(const CPixelMapCommon&) = delete;
    CPixelMapCommon& operator=(const CPixelMapCommon&) = delete;

    T* Row(int32_t y) const
    {
        const int32_t row = topDown ? y : y + 1 - height;
        return reinterpret_cast<T*>(static_cast<uint8_t*>(base) +
                                    static_cast<intptr_t>(rowStep) * row);
    }
    // The lowest and one past the highest pixel address; equal for an empty map.
    const uint8_t* LowestPixel() const;
    const uint8_t* PastHighestPixel() const;
    // False when the row steps differ; otherwise whether the pixel ranges overlap.
    bool Overlaps(const CPixelMapCommon& other) const;

protected:
    // dst[i] = pixel (x + i) mod width of row y mod height; later whole rows come from
    // the first whole copy in dst. Nothing for an empty map.
    void TiledRow(int32_t y, int32_t x, int32_t count, T* dst) const;
    // The view's pixels copied into dst, which has this map's size and row step; copes
    // with the two overlapping in either direction.
    void CopyPixelsTo(CPixelMapCommon& dst) const;
    void Init(void* pixels, int32_t w, int32_t h, uint32_t rowBytes, bool topDown);
};

// Pixels a blur of radius r (16.16) may spread beyond a shape: 1.25 r + 1.
int32_t KRBlurMargin(int32_t radius);
void KRMotionBlurMargins(int32_t length, int32_t angle, int32_t* horizontal, int32_t* vertical);

// The coverage mask.
template <> class CPixelMap<uint8_t> : public CPixelMapCommon<uint8_t> {
public:
    using CPixelMapCommon<uint8_t>::CPixelMapCommon;
    // Wraps a glyph bitmap of one byte per pixel, rows top-down and gapless.
    CPixelMap(int32_t height, int32_t width, uint8_t* pixels);

    void Fill(uint8_t value);
    void CopyTiledRow(int32_t y, int32_t x, int32_t count, uint8_t* dst) const;
    void DrawColorThrough(CPixelMap<uint32_t>& dst, uint32_t color, KRBlendMode mode,
                          int32_t opacity) const;
    void CompositeColorBehind(CPixelMap<uint32_t>& dst, uint32_t color, uint32_t unused,
                              int32_t opacity) const;
    void UnionWith(const CPixelMap& other);
    void StoreAsTransparency(CPixelMap<uint32_t>& dst) const;
    uint8_t SampleBilinear(float x, float y) const;
    uint8_t SampleNearest(float x, float y) const;
    uint8_t GetValue(int16_t x, int16_t y) const;
    void Blur(int32_t radius);
    void BlurPass(CPixelMap& scratch, int32_t step);
    void BlurPassPartial(CPixelMap& scratch, int32_t step, int32_t weight);
    void MotionBlur(int32_t length, int32_t angle);
    void MotionBlurPass(CPixelMap& dst, int32_t length, int32_t angle) const;
    void MotionBlurPassPartial(CPixelMap& dst, int32_t length, int32_t angle, int32_t weight) const;
    // The sum of two samples, 0 .. 510.
    int16_t MotionSample(int32_t x, int32_t y, int32_t dx, int32_t dy) const;
};

// The effects that the 32- and 16-bit maps share.
template <class T> class CPixelMapEffects : public CPixelMapCommon<T> {
public:
    using CPixelMapCommon<T>::CPixelMapCommon;

    // No bounds check: the caller keeps the coordinates inside the map.
    T SampleNearest(T& out, float x, float y) const;
    T GetValue(T& out, int16_t x, int16_t y) const;
    static double FadeCurve(uint16_t kind, double t);
    void FadeToColor(T color, int16_t direction, double far, double near, uint16_t kind);
    // The map holds exactly area; gradient gives the fade's extent.
    void FadeToColorInRect(T color, int16_t direction, double far, double near, uint16_t kind,
                           const TKRRect* area, const TKRRect* gradient);
    void BlurPass(CPixelMap<T>& scratch, int16_t gap);
    void BlurPassPartial(CPixelMap<T>& scratch, int16_t gap, int32_t weight);
    void Blur(int32_t radius);
    T MotionSample(T& out, int16_t x, int16_t y, int32_t dx, int32_t dy) const;
    void MotionBlurPass(CPixelMap<T>& second, int16_t distance, int32_t angle) const;
    void MotionBlurPassPartial(CPixelMap<T>& second, int16_t distance, int32_t angle,
                               int32_t weight) const;
    // The result ends in the map's own block, in its own row order.
    void MotionBlur(int32_t length, int32_t angle);
};

// The picture; its top byte is read as transparency (0 opaque) by the compositing.
template <> class CPixelMap<uint32_t> : public CPixelMapEffects<uint32_t> {
public:
    using CPixelMapEffects<uint32_t>::CPixelMapEffects;

    void Fill(uint32_t color);
    void FillGray();
    void InvertColors();
    void SetTopBytes(uint8_t top);
    void TintToward(uint32_t color, int32_t weight);
    void CompositeColorBehindAll(uint32_t color, int32_t opacity);
    void CopyTiledRow(int32_t y, int32_t x, int32_t count, uint32_t* dst) const;
    void CopyTo(CPixelMap& dst) const;
    void DrawIntoMasked(const CPixelMap<uint8_t>& mask, CPixelMap& dst, KRBlendMode mode,
                        int32_t opacity) const;
    void DrawInto(CPixelMap& dst, KRBlendMode mode, int32_t opacity) const;
    void DrawColorInto(CPixelMap& dst, KRBlendMode mode, int32_t opacity, uint32_t color) const;
    void CompositeBehindThroughMask(const CPixelMap<uint8_t>& mask, CPixelMap& dst, uint32_t unused,
                                    int32_t opacity) const;
    void CompositeBehind(CPixelMap& dst, uint32_t unused, int32_t opacity) const;
    void CompositeMasked(const CPixelMap& source, const CPixelMap<uint8_t>& mask, int32_t opacity);
    void TransparencyToMask(CPixelMap<uint8_t>& mask) const;
    bool ScaleToSmooth(CPixelMap& dst) const;
    bool ScaleTo(CPixelMap& dst) const;
    bool DrawScaled(const CPixelRect& dstRect, const CPixelRect& clip, CPixelMap& dst,
                    bool transparent, bool dim, float factor) const;
    // Wraps around: the right of the last column is column 0, below the last row row 0.
    uint32_t SampleBilinear(uint32_t& out, float x, float y) const;
    uint32_t SampleClampedCoarse(uint32_t& out, const CFixedPoint& p) const;
    uint32_t SampleClamped(uint32_t& out, const CFixedPoint& p) const;
};

// 1-5-5-5 pixels whose top bit says the pixel holds something.
template <> class CPixelMap<uint16_t> : public CPixelMapEffects<uint16_t> {
public:
    using CPixelMapEffects<uint16_t>::CPixelMapEffects;

    void Fill(uint16_t value);
    void TintToward(uint16_t color, int32_t weight);
    void SetTopBits(uint16_t bit);
    void CopyTiledRow(int16_t y, int16_t x, int16_t count, uint16_t* dst) const;
    void CopyTo(CPixelMap& dst) const;
    void DrawIntoMasked(const CPixelMap<uint8_t>& mask, CPixelMap& dst, uint16_t mode,
                        int32_t opacity) const;
    void DrawInto(CPixelMap& dst, uint16_t mode, int32_t opacity) const;
    void DrawColorInto(CPixelMap& dst, uint16_t mode, int32_t opacity, uint16_t color) const;
    void CompositeMasked(const CPixelMap& source, const CPixelMap<uint8_t>& mask, int32_t opacity);
    // Walks the mask's size.
    void FillMasked(const CPixelMap<uint8_t>& mask, int32_t opacity, uint16_t color);
    void ExtractTopBitMask(CPixelMap<uint8_t>& mask) const;
    // Wraps around like the 32-bit sampler; the caller keeps x and y inside the map.
    uint16_t SampleBilinear(uint16_t& out, float x, float y) const;
};

// The 32-bit mix without clamping; the result's top byte is d's.
uint32_t KRMixPixel32Fast(uint32_t d, uint32_t s, uint16_t w);
// The 16-bit colour mix; the result's top bit is clear.
uint16_t KRMixColor16(uint16_t a, uint16_t b, uint16_t w);

// Compositing behind: the new colour goes under what is there (top byte transparency).
void KRCompositeBehindSpan32ImageMask8(int32_t opacity, uint32_t* dst, const uint32_t* src,
                                       const uint8_t* mask, int32_t count);
void KRCompositeBehindSpan32ImageTransparency(int32_t opacity, uint32_t* dst, const uint32_t* src,
                                              int32_t count);
void KRCompositeBehindSpan32ColorMask8(int32_t opacity, uint32_t* dst, uint32_t color,
                                       const uint8_t* mask, int32_t count);
void KRCompositeBehindSpan32Color(int32_t opacity, uint32_t* dst, uint32_t color, int32_t count);
void KRBlitRowTransparent(uint32_t* dst, const uint32_t* src, int32_t count);
// Opaque pixels arrive with their red scaled by 1 - factor.
void KRBlitRowTransparentDimmed(uint32_t* dst, const uint32_t* src, int32_t count, float factor);
