#include "KRUIImage.h"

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
