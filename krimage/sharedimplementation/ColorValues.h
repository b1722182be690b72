// The image library's colour values: an RGB colour of three signed 2.14 channels
// (16384 is full intensity; the float colour of the core is another type), a colour in
// an output device's space and what a colour model reports, the last two laid out as
// the component modules share them; the conversions to and from the framework's 'RGBc'
// value; and the colour models' interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KRColorRGB16.h"
#include "KRCountedObject.h"
#include "sharedimplementation/ColorConstants.h"

struct KRColorRGB {
    int16_t red = 0;
    int16_t green = 0;
    int16_t blue = 0;
};

// 16 channel values, how many of them hold the colour, one spare byte: 34 bytes.
struct KRDeviceColor {
    uint16_t channels[16] = {};
    uint8_t count = 0;
    uint8_t spare = 0;
};

// The RGB colour, two bytes of alignment, the device colour: 42 bytes.
struct KRColorModelColor {
    KRColorRGB rgb;
    uint16_t pad = 0;
    KRDeviceColor device;
};

static_assert(sizeof(KRColorRGB) == 6, "three 16-bit channels");
static_assert(sizeof(KRDeviceColor) == 34, "the layout the component modules share");
static_assert(offsetof(KRDeviceColor, count) == 32, "the count follows the channels");
static_assert(sizeof(KRColorModelColor) == 42, "the layout the component modules share");
static_assert(offsetof(KRColorModelColor, device) == 8, "the device colour after the pad");

// Each channel clamped to 0..16383, times 4: full intensity becomes 65532.
TKRColorRGB16 KRColorToValue(const KRColorRGB& colour);
// Each channel shifted right by 2 (0..16383).
KRColorRGB KRColorFromValue(const TKRColorRGB16& value);
// All three channels within 0..16384.
bool KRColorIsInRange(const KRColorRGB& colour);
// The count, then that many channel values (a count above 16 copies 16); the rest of
// the destination is left alone. Answers how many values were copied.
int32_t KRCopyDeviceColor(KRDeviceColor& destination, const KRDeviceColor& source);

// The kind of a model that works on device colours.
constexpr uint32_t kKRColorModelKindCMYK = 0x434D594B; // 'CMYK'

// A colour model of the family 'pick', reached by QueryInterface from its component.
constexpr KRInterfaceId IID_IColorPickerModel =
    KRMakeInterfaceId(0x27FD52D2, 0x0F06, 0x11D3, 0x83, 0x58, 0x00, 0x10, 0x4B, 0x2D, 0x8E, 0x67);
class IColorPickerModel : public IKRUnknown {
public:
    // Negative: the model has no colour.
    virtual int32_t GetColor(KRColorModelColor& colour) = 0;
    virtual KRErr SetRGB(const KRColorRGB& colour) = 0;
    // Zero: outside the output gamut.
    virtual int32_t IsInGamut(const KRDeviceColor& colour) = 0;
    virtual KRErr SetDeviceColor(const KRDeviceColor& colour) = 0;
    virtual uint32_t GetKind() = 0;

protected:
    ~IColorPickerModel() = default;
};
