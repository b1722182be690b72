#include "KRUIImage.h"

#include "KRException.h"
#include "KRGlobals.h"

namespace {

IKRUIImageSource* gSource = nullptr;

} // namespace

TKRUIImage::TKRUIImage(int16_t resourceID, const TKRRect& bounds)
    : fResourceID(resourceID), fBounds(bounds)
{
}

TKRUIImage::~TKRUIImage() {}

void TKRUIImage::FlushCaches() {}

IKRUIImageSource* KRSetUIImageSource(IKRUIImageSource* source)
{
    IKRUIImageSource* before = gSource;
    gSource = source;
    return before;
}

void KRGetUIImageByID(int16_t id, TKRCountedPtr<TKRUIImage>& out, float scale, float brightness,
                      uint32_t tintIndex)
{
    out = nullptr;
    if (gSource)
        gSource->FindImage(id, scale, brightness, tintIndex, out);
}

void KRSetUIImageColor(uint32_t index, const TKRColorRGB16* colour)
{
    if (!colour || index == UINT32_MAX)
        return;
    TKRValueArray<TKRUIImageColorEntry>& table = g_KRUIImageColors;
    if (index >= table.GetCount()) {
        // The new entries read as zero: not set.
        try {
            if (!table.SetCount(index + 1))
                return;
        } catch (const TKRException&) {
            return;
        }
    }
    table[index].set = 1;
    table[index].color = *colour;
    // Loaded images of this tint are re-tinted once the images are cached.
}

const TKRColorRGB16* KRGetUIImageColor(uint32_t index)
{
    const TKRValueArray<TKRUIImageColorEntry>& table = g_KRUIImageColors;
    if (index >= table.GetCount() || !table[index].set)
        return nullptr;
    return &table[index].color;
}
