// The 32-bit blenders whose source is a run of pixels, and the solid-colour ones that
// share their rules (transparency, inverse mask, flat).
#include "KRBlendSpan32.h"

#include "KRBlendTargets.h"
#include "KRBlendWeights.h"

using namespace KRBlend;

namespace {

// Modes 0 to 17 and 19 (as 0); 18, 20, 21 and the rest draw nothing.
bool IsNormal(int mode) { return mode == kBlendNormal || mode == kBlendNormalAccumulate; }

// Writes a pixel only where its weight is above 0. At an opacity of exactly 0x10000 a fully
// covered pixel is stored whole, the source's top byte included; at other opacities the drawn
// pixels all go through the mix.
template <class Coverage, class Source>
void BlendNormal(int32_t opacity, uint32_t* dst, const Source& src, const Coverage& cov, int count)
{
    if (opacity == kWhole) {
        for (int i = 0; i < count; ++i) {
            const int32_t w = cov.Opaque(i);
            if (w <= 0)
                continue;
            dst[i] = w >= kWhole ? src.At(i) : KRMixPixel32(dst[i], src.At(i), w);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int32_t w = cov.Weight(i, opacity);
        if (w > 0)
            dst[i] = KRMixPixel32(dst[i], src.At(i), w);
    }
}

template <class Coverage>
void BlendImage(KRBlendMode mode, int32_t opacity, uint32_t* dst, const uint32_t* src,
                const Coverage& cov, int16_t count)
{
    if (opacity == 0 || count <= 0)
        return;
    // BlendNormal skips pixels of weight 0, but the target loop passes them to BlendTarget32 as
    // well, so dissolve moves the random state on by the full count whatever the coverage.
    if (IsNormal(mode))
        BlendNormal(opacity, dst, CImageSource<uint32_t>{src}, cov, count);
    else if (IsTargetMode(mode))
        BlendTargetsOfImage(mode, opacity, dst, src, cov, count);
}

template <class Coverage>
void BlendColor(KRBlendMode mode, int32_t opacity, uint32_t* dst, uint32_t color,
                const Coverage& cov, int16_t count)
{
    if (opacity == 0 || count <= 0)
        return;
    if (IsNormal(mode))
        BlendNormal(opacity, dst, CColorSource<uint32_t>{color}, cov, count);
    else if (IsTargetMode(mode))
        BlendTargetsOfColor(mode, opacity, dst, color, cov, count);
}

} // namespace

void KRBlendSpan32Image(KRBlendMode mode, int32_t opacity, uint32_t* dst, const uint32_t* src,
                        const int32_t* coverage, int16_t count)
{
    BlendImage(mode, opacity, dst, src, CCoverage16{coverage}, count);
}

void KRBlendSpan32ImageMask8(KRBlendMode mode, int32_t opacity, uint32_t* dst, const uint32_t* src,
                             const uint8_t* coverage, int16_t count)
{
    BlendImage(mode, opacity, dst, src, CCoverage8{coverage}, count);
}

void KRBlendSpan32ImageTransparency(KRBlendMode mode, int32_t opacity, uint32_t* dst,
                                    const uint32_t* src, int16_t count)
{
    // src serves twice, as colour and as coverage. At full opacity in normal mode a top byte of 64
    // gives coverage 191 and a weight of 191 * 257 = 49087, and a top byte of 0 copies the pixel
    // whole.
    BlendImage(mode, opacity, dst, src, CTransparencyCoverage{src}, count);
}

void KRBlendSpan32ColorTransparency(KRBlendMode mode, int32_t opacity, uint32_t* dst,
                                    const uint32_t* transparency, int16_t count, uint32_t color)
{
    BlendColor(mode, opacity, dst, color, CTransparencyCoverage{transparency}, count);
}

void KRBlendSpan32ColorInverseMask8(KRBlendMode mode, int32_t opacity, uint32_t* dst,
                                    uint32_t color, const uint8_t* mask, int16_t count)
{
    // In normal mode a mask byte of 0 becomes coverage 255 and takes the colour whole at full
    // opacity, while 255 becomes 0 and leaves the pixel alone.
    BlendColor(mode, opacity, dst, color, CInverseCoverage8{mask}, count);
}

void KRBlendSpan32ColorFlat(KRBlendMode mode, int32_t opacity, uint32_t* dst, uint32_t color,
                            int16_t count)
{
    // The coverage holds no data, since its weight is the opacity itself: in normal mode 0x8000
    // mixes each pixel halfway, and 0x10000 stores the colour, top byte included.
    BlendColor(mode, opacity, dst, color, CFlatCoverage{}, count);
}
