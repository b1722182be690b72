// The pixel-effect engine: fills, tints, coverage blends, packed masks, depth-converting
// and scaling transfers and the small map utilities, all straight on pixel memory
// described by TKRPixelBufferInfo. Coordinates run x to the right and y downwards from
// a map's top-left pixel whatever its row order. Operations report by their bool and
// throw nothing: false means refused (depths not handled, rectangles that clip to
// nothing, full transparency where an operation tests it); true with nothing drawn
// means the destination lay wholly outside the clip.
#pragma once

#include <cstdint>

#include "KRPixelBufferInfo.h"
#include "KRPixelEffects.h"
#include "KRRect.h"

// (a, b) -> pixel: a the incoming value (colour or source pixel), b the destination
// pixel. It must not touch the maps.
using KRPixelRoutine = uint32_t (*)(uint32_t a, uint32_t b);

struct TKRPixelEffectParams; // KRGraphicContext.h; the effects' own blocks derive from it
struct TKRGaussInfo;         // KRGaussianBlur.h

// A packed 8-bit mask: runs of control byte c, then c + 1 literal values (c < 128) or
// one value repeated 257 - c times (c >= 128). Runs may continue from one row into the
// next. A value is inverted coverage: 0 draws the full colour, 255 leaves the pixel.
struct TKRPackedMask {
    int32_t width;
    int32_t height;
    const uint8_t* data;
    uint32_t byteCount;
};

class TKRPixelFX {
public:
    TKRRect srcRect; // the last transfer's source rectangle as passed
    TKRRect dstRect; // the last transfer's destination rectangle as passed
    TKRRect clipRect;
    KRPixelRoutine pixelRoutine;
    float transparency;     // 0 opaque .. 1 invisible
    const void* colorTable; // 256 16-bit entries (8 to 16 bits) or 65536 bytes (16 to 8)

    TKRPixelFX();
    virtual ~TKRPixelFX();

    // 256 - trunc(transparency * 256), kept to 0..256 (a NaN counts as invisible).
    int32_t GetOpacity() const;

    // Fill the rectangle (null: the whole map, the clip not consulted) with the colour,
    // through the routine and by the opacity on 32-bit maps. The second form changes
    // only red, green and blue, the third only alpha.
    bool RunOnPixelMap(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour);
    bool RunOnPixelMapColor(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour);
    bool RunOnPixelMapAlpha(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour);

    // Mix the colour into a 32-bit map weighted by an 8-bit coverage map, scaling the
    // coverage when the rectangles differ in size.
    bool BlendPixels(TKRPixelBufferInfo* dst, const TKRRect* dstRect, const TKRPixelBufferInfo* src,
                     const TKRRect* srcRect, uint32_t colour);
    bool BlendPixelsSameSize(TKRPixelBufferInfo* dst, const TKRPoint* dstPoint,
                             const TKRPixelBufferInfo* src, const TKRRect* srcRect,
                             uint32_t colour);
    // The 8-bit twin: each destination byte moves towards the value by the coverage.
    bool BlendPixels8(TKRPixelBufferInfo* dst, const TKRRect* dstRect,
                      const TKRPixelBufferInfo* src, const TKRRect* srcRect, uint32_t value);
    // Alpha of a 32-bit map into an 8-bit one.
    bool ExtractAlpha(TKRPixelBufferInfo* dst, const TKRRect* dstRect,
                      const TKRPixelBufferInfo* src, const TKRRect* srcRect);
    bool ExtractAlphaSameSize(TKRPixelBufferInfo* dst, const TKRPoint* dstPoint,
                              const TKRPixelBufferInfo* src, const TKRRect* srcRect);
    // The colour through a packed mask; the rectangles must have the same size.
    bool DrawPackedMask(TKRPixelBufferInfo* dst, const TKRRect* dstRect, const TKRPackedMask* mask,
                        const TKRRect* maskRect, uint32_t colour);

    // Copies between maps of 8, 16 and 32 bits, converting depth; 32-bit pairs take
    // opacity, the routine, source alpha (effectFlag) and scaling, smooth with blitFlag.
    bool TransferPixels(TKRPixelBufferInfo* dst, const TKRRect* dstRect,
                        const TKRPixelBufferInfo* src, const TKRRect* srcRect, bool blitFlag,
                        bool effectFlag);
    // The scalers and the same-size 32-bit transfer on rectangles already clipped; the
    // scalers map through srcRect and dstRect as the last transfer stored them.
    bool TransferSameSize32(TKRPixelBufferInfo* dst, const TKRRect* d,
                            const TKRPixelBufferInfo* src, const TKRRect* s, int32_t opacity,
                            bool effectFlag, KRPixelRoutine routine);
    bool TransferScaled32(TKRPixelBufferInfo* dst, const TKRRect* d, const TKRPixelBufferInfo* src,
                          const TKRRect* s, int32_t opacity, bool effectFlag,
                          KRPixelRoutine routine);
    bool TransferBilinear32(TKRPixelBufferInfo* dst, const TKRRect* d,
                            const TKRPixelBufferInfo* src, const TKRRect* s);
    bool TransferSmooth32(TKRPixelBufferInfo* dst, const TKRRect* d, const TKRPixelBufferInfo* src,
                          const TKRRect* s, int32_t opacity, bool effectFlag,
                          KRPixelRoutine routine);
    // Halves a 16- or 32-bit map into one of the same depth (2 x 2 means).
    bool Downsample2x(TKRPixelBufferInfo* dst, const TKRPixelBufferInfo* src);

    // Clips a source and a destination rectangle to their bounds together, keeping
    // the mapping between them; false when nothing remains.
    static bool ClipRectPair(const TKRRect* srcBounds, const TKRRect* dstBounds, TKRRect* src,
                             TKRRect* dst);

    // Each source pixel mixed into its destination by its own alpha (an opaque one
    // copied), or by the weight table entry of its alpha (the mix formula throughout).
    static void BlendRowBySourceAlpha(uint32_t* dst, const uint32_t* src, int32_t count);
    static void BlendRowBySourceAlphaTable(uint32_t* dst, const uint32_t* src, int32_t count,
                                           const int32_t* weights);

    // 255 - x on an 8-bit map; on a 32-bit map on alpha (alphaFlag), on the colour
    // channels (colourFlag) or on both.
    bool InvertPixels(TKRPixelBufferInfo* map, const TKRRect* rect, bool colourFlag,
                      bool alphaFlag);
    // Moves a rectangle inside its map by (dx, dy); overlapping rows are safe.
    bool ScrollPixels(TKRPixelBufferInfo* map, const TKRRect* rect, int32_t dx, int32_t dy);
    static bool HaveSameFormat(const TKRPixelBufferInfo* a, const TKRPixelBufferInfo* b);
    static bool HaveSameLayout(const TKRPixelBufferInfo* a, const TKRPixelBufferInfo* b);
    // A rectangle in visual rows turned into storage rows (bottom-up maps mirror it).
    static void ToStorageRect(const TKRPixelBufferInfo* map, TKRRect* rect);

    // Writes count pixels interpolated between the upper and the lower row at the 16.16
    // positions position, position + step, ...; the last column stands in for its
    // right neighbour.
    static void StretchRowBilinear(uint32_t* output, const uint32_t* upper, const uint32_t* lower,
                                   int32_t position, int32_t sourceWidth, int32_t count,
                                   int32_t verticalFraction, int32_t step);
    // The same, each result r blended over the output pixel by KRBlendPixel with r's alpha.
    static void StretchRowBilinearOver(uint32_t* output, const uint32_t* upper,
                                       const uint32_t* lower, int32_t position, int32_t sourceWidth,
                                       int32_t count, int32_t verticalFraction, int32_t step);

    // Gradients (KRGradientEffects.h). Weights are the existing pixel's share in 256ths
    // (0 paints the colour, 256 keeps the pixel), colours 0x00RRGGBB; the steppers run
    // over the whole rectangle, only its pixels inside the map are written. False for a
    // map that is not 32-bit (the ramp: either map), else true.
    bool VerticalGradientEffect(TKRPixelEffectParams* params);
    bool HorizontalGradientEffect(TKRPixelEffectParams* params);
    bool AlphaRampEffect(TKRPixelEffectParams* params);
    bool DrawVerticalGradient(TKRPixelBufferInfo* map, const TKRRect* rect, int32_t topWeight,
                              int32_t bottomWeight, uint32_t topColour, uint32_t bottomColour);
    bool DrawHorizontalGradient(TKRPixelBufferInfo* map, const TKRRect* rect, int32_t leftWeight,
                                int32_t rightWeight, uint32_t leftColour, uint32_t rightColour);
    // Each pixel of dstRect takes the source pixel at the same offset in srcRect mixed
    // towards the colour, the source's share stepping from start to end down the rows.
    bool DrawAlphaRamp(TKRPixelBufferInfo* dst, const TKRRect* dstRect,
                       const TKRPixelBufferInfo* src, const TKRRect* srcRect, int32_t start,
                       int32_t end, uint32_t colour);

    // One-pixel anti-aliased lines into 32-bit maps (KRSmoothLines.h). The clip (null:
    // the map) takes end points on its right column and bottom row, but nothing is
    // written there nor outside the map.
    bool DrawSmoothLine(TKRPixelBufferInfo* map, const TKRPoint* first, const TKRPoint* second,
                        uint32_t colour, const TKRRect* clip);
    bool DrawSmoothLineAt(TKRPixelBufferInfo* map, const TKRPoint* first, const TKRPoint* second,
                          uint32_t colour, const TKRRect* clip);
    bool SmoothLineEffect(TKRPixelEffectParams* params);
    bool SmoothLineEffectEntry(TKRPixelEffectParams* params);
    // The line clipped to the clip and drawn at an opacity of 0..255.
    bool DrawLine(TKRPixelBufferInfo* map, const TKRPoint* first, const TKRPoint* second,
                  uint32_t colour, const TKRRect* clip, int32_t opacity);

    // Binomial approximations of a Gaussian blur, in place (KRGaussianBlur.h).
    bool GaussianBlur8(TKRPixelBufferInfo* map, const TKRRect* rect, float radius,
                       TKRGaussInfo* record);
    bool GaussianBlur32(TKRPixelBufferInfo* map, const TKRRect* rect, float radius,
                        TKRGaussInfo* record);
    static bool InitGauss(TKRGaussInfo* record, float radius, int32_t width, int32_t height);
    static void FreeGauss(TKRGaussInfo* record);
    static bool SetGaussRadius(TKRGaussInfo* record, float radius, bool horizontal, bool vertical);

private:
    enum class TChannels { all, colour, alpha };
    bool Run(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour, TChannels channels);
    bool BlendClipped(TKRPixelBufferInfo* dst, const TKRRect& d, const TKRPixelBufferInfo* src,
                      const TKRRect& s, uint32_t colour);
};

// The per-pixel routine of a drawing mode 1..10; null for any other mode.
KRPixelRoutine KRGetPixelRoutine(int32_t mode);
uint32_t KRPixelInvert(uint32_t a, uint32_t b);
uint32_t KRPixelInvertColor(uint32_t a, uint32_t b);
uint32_t KRPixelInvertAlpha(uint32_t a, uint32_t b);
uint32_t KRPixelAdd(uint32_t a, uint32_t b);
uint32_t KRPixelSubtract(uint32_t a, uint32_t b);
uint32_t KRPixelMultiply(uint32_t a, uint32_t b);
uint32_t KRPixelScreen(uint32_t a, uint32_t b);
uint32_t KRPixelTakeAlpha(uint32_t a, uint32_t b);
uint32_t KRPixelTakeColor(uint32_t a, uint32_t b);
uint32_t KRPixelOverlay(uint32_t a, uint32_t b);

// count pixels bilinear between the upper and lower row at start, start + step, ...
// (16.16), reading column (x >> 16) + 1 without a test: the caller keeps it inside.
void KRBilinearRow(const uint32_t* upper, const uint32_t* lower, int32_t fy, int32_t start,
                   int32_t step, uint32_t* out, int32_t count);

// Whole-map utilities. The copies clip both blocks to their maps and copy nothing
// when a pixel would not fit the other map's pixel step.
void KRCopyPixelRect(TKRPixelBufferInfo* dst, const TKRRect* dstRect, const TKRPixelBufferInfo* src,
                     const TKRPoint* srcPoint);
void KRCopyPixelMap(TKRPixelBufferInfo* dst, const TKRPixelBufferInfo* src);
void KRFillPixelMap(TKRPixelBufferInfo* map, uint32_t value);

// The names the graphics code uses.
inline void KRScaleRowBilinear(uint32_t* out, const uint32_t* upper, const uint32_t* lower,
                               int32_t start, int32_t width, int32_t count, int32_t fy,
                               int32_t step)
{
    TKRPixelFX::StretchRowBilinear(out, upper, lower, start, width, count, fy, step);
}
inline void KRScaleRowBilinearBlend(uint32_t* out, const uint32_t* upper, const uint32_t* lower,
                                    int32_t start, int32_t width, int32_t count, int32_t fy,
                                    int32_t step)
{
    TKRPixelFX::StretchRowBilinearOver(out, upper, lower, start, width, count, fy, step);
}
