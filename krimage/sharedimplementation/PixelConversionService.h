// The pixel-conversion service: the conversions between sample buffers, tiles and 32-bit
// pixels that images and colour transforms hand on. The library has its own; the hosting
// application may put another in its place.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRPixelBufferInfo.h"
#include "KRRect.h"
#include "sharedimplementation/ImageTypes.h"

struct TKRColorBlockSource;
struct TKRTileHandle;

class IKRPixelConversionService {
public:
    // Three rows of 8- or 16-bit samples into count pixels 0xFF000000 | r << 16 | g << 8 | b.
    virtual void InterleaveRGB(const void* const planes[3], uint8_t bits, uint32_t count,
                               uint32_t* pixels) = 0;
    // The pixels' red, green and blue into three rows of such samples.
    virtual void SplitRGB(const uint32_t* pixels, uint32_t count, uint8_t bits,
                          void* const planes[3]) = 0;
    // The buffer's samples outside the inside rectangle (both in the channel's
    // coordinates, inside within the buffer's) from the nearest inside sample.
    virtual void CompleteEdges(TKRChannelData& data, const TKRRect& inside) = 0;
    // The tile-local rectangle of one channel's tile into the same place of three tiles.
    virtual void ChannelToRGB(const TKRTileHandle& source, uint8_t sourceBits,
                              TKRTileHandle* const targets[3], uint8_t targetBits,
                              const TKRRect& rect) = 0;
    // The tile-local rectangle of red, green, blue and alpha tiles (a null alpha is
    // opaque) into 32-bit pixels alpha << 24 | r << 16 | g << 8 | b.
    virtual KRErr RGBAToPixels(TKRTileHandle* const tiles[4], uint8_t bits, const TKRRect& rect,
                               TKRPixelBufferInfo& out) = 0;
    // A colour transform's block without its display model.
    virtual KRErr ConvertBlock(const TKRColorBlockSource& source, TKRPixelBufferInfo& out,
                               const TKRRect& rect) = 0;

protected:
    ~IKRPixelConversionService() = default;
};

// Never null: the library's own while none is installed. The installer keeps its
// service alive; null puts the library's back. Answers the one installed before.
IKRPixelConversionService* KRGetPixelConversionService();
IKRPixelConversionService* KRSetPixelConversionService(IKRPixelConversionService* service);
// The library's own service.
IKRPixelConversionService* KRGetLibraryPixelConversion();
