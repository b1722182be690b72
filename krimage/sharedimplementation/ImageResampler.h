// The image resampler: the hosting application installs one (the image part's scaled
// images, a channel turned into an image); without one the library does not resample.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRRect.h"
#include "sharedimplementation/ImageTypes.h"

class IKRImage;
class IKRImageChannel;

class IKRImageResampler {
public:
    // The tile format of the images it makes.
    virtual void GetTileFormat(TKRTileFormat& out) = 0;
    // The source rectangle of the channel into a new image of the destination rectangle,
    // with the interpolation mode; reducing tells a scale below 1. 0 on success.
    virtual KRErr ResampleChannel(IKRImageChannel* channel, const TKRRect& source,
                                  const TKRRect& destination, int32_t mode, int32_t argument,
                                  bool reducing, TKRCountedPtr<IKRImage>* out) = 0;
    // The same for the listed channels of an image, into one image.
    virtual KRErr ResampleChannels(IKRImage* image, const uint16_t* indices, uint32_t count,
                                   const TKRRect& source, const TKRRect& destination, int32_t mode,
                                   int32_t argument, bool reducing,
                                   TKRCountedPtr<IKRImage>* out) = 0;

protected:
    ~IKRImageResampler() = default;
};

// Null until one is installed; the installer keeps it alive. Answers the one before.
IKRImageResampler* KRGetImageResampler();
IKRImageResampler* KRSetImageResampler(IKRImageResampler* resampler);
