/*
 * Converts signed 2.14 colours to 16-bit device and monitor channels and back, and answers gamut
 * questions through the transform that a manager holds. The shared transform and manager sit in
 * function-local statics behind the free functions at the end. A manager made by KRGetColorManager
 * takes the default transform of that moment, so a later KRSetDefaultDisplayTransform changes the
 * static but not a manager already made.
 */
#include "sharedimplementation/ColorManager.h"

#include "sharedimplementation/ICCProfile.h"

namespace {

// Released at exit in the reverse order of their making.
TKRCountedPtr<TKRColorTransform>& DefaultTransform()
{
    static TKRCountedPtr<TKRColorTransform> transform;
    return transform;
}

TKRCountedPtr<TKRColorManager>& Manager()
{
    static TKRCountedPtr<TKRColorManager> manager;
    return manager;
}

uint16_t DeviceChannel(int16_t v)
{
    // The cap is 16383, not full intensity 16384, because 16384 * 4 = 65536 would wrap to 0 in 16
    // bits. So 8192 gives 32768, 16384 gives 65532 and a negative sample gives 0.
    const int32_t clamped = v < 0 ? 0 : (v > 16383 ? 16383 : v);
    return static_cast<uint16_t>(clamped * 4);
}

} // namespace

TKRColorManager::TKRColorManager(TKRColorTransform* transform) : fTransform(transform) {}

TKRColorManager::~TKRColorManager() = default;

void TKRColorManager::ToDeviceColor(const KRColorRGB& colour, KRDeviceColor& out)
{
    out = KRDeviceColor();
    out.channels[0] = DeviceChannel(colour.red);
    out.channels[1] = DeviceChannel(colour.green);
    out.channels[2] = DeviceChannel(colour.blue);
    out.count = 3;
}

void TKRColorManager::FromDeviceColor(const KRDeviceColor& colour, KRColorRGB& out)
{
    // Full intensity does not survive the round trip: 16384 goes out as 65532 and comes back as
    // 16383.
    out.red = static_cast<int16_t>(colour.channels[0] >> 2);
    out.green = static_cast<int16_t>(colour.channels[1] >> 2);
    out.blue = static_cast<int16_t>(colour.channels[2] >> 2);
}

TKRColorRGB16 TKRColorManager::ToMonitorColor(const KRColorRGB& colour)
{
    if (!fTransform)
        return TKRColorRGB16(DeviceChannel(colour.red), DeviceChannel(colour.green),
                             DeviceChannel(colour.blue));
    const uint32_t pixel = fTransform->DisplayPixel(colour);
    // Times 257 spreads 8 bits over 16 so that both ends are met: 0xFF becomes 65535 and 0x80
    // becomes 32896. Red sits in bits 16 to 23, blue in the lowest eight.
    return TKRColorRGB16(static_cast<uint16_t>(((pixel >> 16) & 0xFF) * 257),
                         static_cast<uint16_t>(((pixel >> 8) & 0xFF) * 257),
                         static_cast<uint16_t>((pixel & 0xFF) * 257));
}

bool TKRColorManager::IsInGamut(const KRColorRGB& colour) const
{
    return !fTransform || fTransform->IsInGamut(colour);
}

bool TKRColorManager::IsDeviceColourInGamut(const KRDeviceColor& colour)
{
    return !fTransform || fTransform->IsDeviceColourInGamut(colour);
}

int32_t TKRColorManager::ColourSpaceChannels(uint32_t colorSpace)
{
    return TKRICCProfile::ICCChannelCount(colorSpace);
}

void KRGetDefaultDisplayTransform(TKRCountedPtr<TKRColorTransform>& out)
{
    TKRCountedPtr<TKRColorTransform>& held = DefaultTransform();
    if (!held)
        TKRColorTransform::Create(held);
    out = held;
}

void KRSetDefaultDisplayTransform(TKRColorTransform* transform) { DefaultTransform() = transform; }

void KRGetColorManager(TKRCountedPtr<TKRColorManager>& out)
{
    TKRCountedPtr<TKRColorManager>& held = Manager();
    if (!held) {
        TKRCountedPtr<TKRColorTransform> transform;
        KRGetDefaultDisplayTransform(transform);
        TKRCountedPtrOut<TKRColorManager>(&held).AdoptNew(new TKRColorManager(transform));
    }
    out = held;
}

void KRSetColorManager(TKRColorManager* manager) { Manager() = manager; }
