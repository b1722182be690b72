/*
 * Converts RGB colours channel by channel between signed 2.14 and 16-bit values, and copies device
 * colours without running past their 16 channels. The round trip is exact for 0 to 16383, while
 * full intensity, 16384, comes back as 16383.
 */
#include "sharedimplementation/ColorValues.h"

namespace {

uint16_t ToValueChannel(int16_t v)
{
    // The top is 16383 because 16384 times 4 is 65536, which would wrap to 0 in 16 bits; 8192
    // gives 32768.
    const int32_t clamped = v < 0 ? 0 : (v >= kKRColorOne ? kKRColorOne - 1 : v);
    return static_cast<uint16_t>(clamped * 4);
}

bool ChannelInRange(int16_t v) { return v >= 0 && v <= kKRColorOne; }

} // namespace

TKRColorRGB16 KRColorToValue(const KRColorRGB& colour)
{
    return TKRColorRGB16(ToValueChannel(colour.red), ToValueChannel(colour.green),
                         ToValueChannel(colour.blue));
}

KRColorRGB KRColorFromValue(const TKRColorRGB16& value)
{
    KRColorRGB out;
    out.red = static_cast<int16_t>(value.red >> 2);
    out.green = static_cast<int16_t>(value.green >> 2);
    out.blue = static_cast<int16_t>(value.blue >> 2);
    return out;
}

bool KRColorIsInRange(const KRColorRGB& colour)
{
    return ChannelInRange(colour.red) && ChannelInRange(colour.green) &&
           ChannelInRange(colour.blue);
}

int32_t KRCopyDeviceColor(KRDeviceColor& destination, const KRDeviceColor& source)
{
    destination.count = source.count;
    // The count comes from a module: never past the channels.
    const int32_t n = source.count > 16 ? 16 : source.count;
    for (int32_t i = 0; i < n; ++i)
        destination.channels[i] = source.channels[i];
    return n;
}
