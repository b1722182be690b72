// The library's own image resampler, over the renderer's row resampler: mode 1 smooth
// (cubic), every other mode not (bilinear, or box when reducing); its images hold one
// channel of 32-bit pixels in tiles of 128 x 128. A program installs it with
// KRSetImageResampler.
#pragma once

#include "sharedimplementation/ImageResampler.h"

class TKRLibraryResampler final : public IKRImageResampler {
public:
    void GetTileFormat(TKRTileFormat& out) override;
    // A 32-bit channel's pixels as they are; a 16-bit channel's 2.14 samples (an 8-bit
    // channel's samples) as opaque greys. Sizes past 32767 or empty rectangles, a
    // source outside the channel's bounds: KRErrBadParameter.
    KRErr ResampleChannel(IKRImageChannel* channel, const TKRRect& source,
                          const TKRRect& destination, int32_t mode, int32_t argument, bool reducing,
                          TKRCountedPtr<IKRImage>* out) override;
    // One listed channel as above; three as red, green and blue of opaque pixels.
    KRErr ResampleChannels(IKRImage* image, const uint16_t* indices, uint32_t count,
                           const TKRRect& source, const TKRRect& destination, int32_t mode,
                           int32_t argument, bool reducing, TKRCountedPtr<IKRImage>* out) override;
};

// The one the library keeps for the program's life.
TKRLibraryResampler* KRGetLibraryResampler();
