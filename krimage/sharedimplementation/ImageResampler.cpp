// The process-wide image resampler slot.
#include "sharedimplementation/ImageResampler.h"

namespace {

IKRImageResampler* gResampler = nullptr;

} // namespace

IKRImageResampler* KRGetImageResampler() { return gResampler; }

IKRImageResampler* KRSetImageResampler(IKRImageResampler* resampler)
{
    // Kept before the slot is overwritten, so that a caller can put the earlier resampler back.
    // Passing null empties the slot.
    IKRImageResampler* before = gResampler;
    gResampler = resampler;
    return before;
}
