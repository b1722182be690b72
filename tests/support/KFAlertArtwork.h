// The alerts' artwork for tests: the four severity icons ('UImg' 10830 to 10833, 32 x 32
// with a transparent surround: a blue disc with an upright bar, an amber triangle with
// an exclamation mark, a red disc with a cross bar, a grey disc with a dot) and a light
// background for an alert layout's 'NorB' ('Body' kAlertBackgroundBody, one slice that
// stretches over an opaque 'UImg').
#pragma once

#include <cstdint>
#include <cstdlib>

#include "support/KFScrollbarArtwork.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFAlert.h"

constexpr int16_t kAlertBackgroundBody = 10900;
constexpr int16_t kAlertBackgroundImage = 10901;
constexpr uint8_t kAlertBackground[3] = {0xE8, 0xE4, 0xDC};

namespace kfalertart {

constexpr int kIconSize = 32;

struct Rgba {
    uint8_t r, g, b, a;
};

inline bool InDisc(int x, int y)
{
    const int dx = 2 * x + 1 - kIconSize, dy = 2 * y + 1 - kIconSize;
    return dx * dx + dy * dy <= (kIconSize - 2) * (kIconSize - 2);
}

// Apex at the top middle, base along row 29.
inline bool InTriangle(int x, int y)
{
    if (y < 2 || y > 29)
        return false;
    return std::abs(2 * x + 1 - kIconSize) <= (y - 2) * 30 / 27;
}

inline bool InRect(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

inline Rgba IconPixel(int severity, int x, int y)
{
    const Rgba clear = {0, 0, 0, 0}, white = {0xFF, 0xFF, 0xFF, 0xFF}, black = {0, 0, 0, 0xFF};
    switch (severity) {
    case 0:
        if (!InDisc(x, y))
            return clear;
        return InRect(x, y, 14, 7, 18, 10) || InRect(x, y, 14, 13, 18, 25)
                   ? white
                   : Rgba{0x30, 0x60, 0xD0, 0xFF};
    case 1:
        if (!InTriangle(x, y))
            return clear;
        return InRect(x, y, 15, 10, 17, 22) || InRect(x, y, 15, 24, 17, 27)
                   ? black
                   : Rgba{0xF0, 0xB0, 0x20, 0xFF};
    case 2:
        if (!InDisc(x, y))
            return clear;
        return InRect(x, y, 7, 14, 25, 18) ? white : Rgba{0xD0, 0x30, 0x30, 0xFF};
    default:
        if (!InDisc(x, y))
            return clear;
        return InRect(x, y, 14, 14, 18, 18) ? white : Rgba{0x80, 0x80, 0x80, 0xFF};
    }
}

inline kruimage::Bytes Icon(int severity)
{
    return kruimage::RawImage(kIconSize, kIconSize, 4, [severity](int plane, int x, int y) {
        const Rgba p = IconPixel(severity, x, y);
        // The fourth plane holds 255 - alpha.
        return plane == 0 ? p.r : plane == 1 ? p.g : plane == 2 ? p.b : uint8_t(255 - p.a);
    });
}

} // namespace kfalertart

inline void KFAddAlertArtwork(ResourceFileBuilder& b)
{
    for (int severity = 0; severity < 4; ++severity)
        b.Add(FourCC("UImg"), KFAlertSeverityImageIDs[severity], kfalertart::Icon(severity));
    b.Add(
        FourCC("UImg"), kAlertBackgroundImage,
        kruimage::FlatImage(32, 32, kAlertBackground[0], kAlertBackground[1], kAlertBackground[2]));
    b.Add(FourCC("Body"), kAlertBackgroundBody,
          KFResourceText(KFBodyText(kAlertBackgroundImage, KFBodySlice("0,0,32,32", "1111", 1))));
}
