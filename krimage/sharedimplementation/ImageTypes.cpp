// The tile format.
#include "sharedimplementation/ImageTypes.h"

void TKRTileFormat::SetBitsPerSample(uint8_t bits)
{
    // Counts up while the next power of two still fits: for 16 bits it passes 2, 4, 8 and 16 and
    // stops at 4, giving log2Bytes 1 and 2 bytes.
    int16_t log2 = 0;
    while (log2 < 7 && (2 << log2) <= bits)
        ++log2;
    // floor(log2 bits) - 3, not below 0: 8 bits take 1 byte, 16 take 2, 32 take 4.
    log2Bytes = log2 > 3 ? static_cast<int16_t>(log2 - 3) : 0;
    bitsPerSample = bits;
    bytesPerSample = 1 << log2Bytes;
}

TKRTileFormat TKRTileFormat::Make(int16_t log2Width, int16_t log2Height, uint8_t bits)
{
    TKRTileFormat format;
    format.log2Width = log2Width;
    format.log2Height = log2Height;
    format.width = 1 << log2Width;
    format.height = 1 << log2Height;
    format.SetBitsPerSample(bits);
    return format;
}

bool TKRTileFormat::operator==(const TKRTileFormat& o) const
{
    // Compares the sizes as well as their logarithms, since the fields are public and can be set
    // apart from each other.
    return log2Width == o.log2Width && log2Height == o.log2Height && log2Bytes == o.log2Bytes &&
           bitsPerSample == o.bitsPerSample && width == o.width && height == o.height &&
           (bytesPerSample & 0xFFFF) == (o.bytesPerSample & 0xFFFF);
}
