// The resources the sliders load, for tests: the linear slider's rail ('Body' 10009
// background, 10012 the outer parts, 10013 the part between the thumbs) and thumb
// ('Body' 10011, 12 x 16), the knob's thumb ('Body' 13092, a disc of 12 x 12) and knob
// ('UImg' 13090, a disc of the size asked for), and the slider's strings ('STR#' 10002:
// the percent sign, the degree sign in Mac OS Roman, the separator of two values).
// Every 'Body' has a disabled look (state 0) and an enabled one (state 1), each one
// stretching slice over its image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

namespace kfslider {

struct Colour {
    uint8_t red, green, blue;
    uint32_t Pixel() const { return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue; }
};

// Enabled and disabled looks.
constexpr Colour kThumbColour = {0x20, 0x50, 0xB0};
constexpr Colour kThumbOffColour = {0xB0, 0xB0, 0xB0};
constexpr Colour kKnobThumbColour = {0xE0, 0x70, 0x10};
constexpr Colour kKnobThumbOffColour = {0xA8, 0xA8, 0xA8};
constexpr Colour kBackgroundColour = {0xD0, 0xD4, 0xDC};
constexpr Colour kOuterColour = {0x70, 0x70, 0x78};
constexpr Colour kInnerColour = {0x30, 0xA0, 0x50};
constexpr Colour kRailOffColour = {0xC8, 0xC8, 0xC8};
constexpr Colour kKnobColour = {0x50, 0x58, 0x68};

constexpr int32_t kThumbWidth = 12;
constexpr int32_t kThumbHeight = 16;
constexpr int32_t kKnobThumbSize = 12;
constexpr int32_t kBackgroundHeight = 8;
constexpr int32_t kRailHeight = 4;

constexpr int16_t kFirstImageID = 10400;

inline const std::string& PercentSign()
{
    static const std::string text = "%";
    return text;
}
inline const std::string& DegreeSign()
{
    static const std::string text = "\xC2\xB0"; // as read: UTF-8
    return text;
}
inline const std::string& Separator()
{
    static const std::string text = " - ";
    return text;
}

// A body of two looks: state 0 draws the disabled image, state 1 the enabled one.
inline std::string TwoLookBody(int16_t disabled, int16_t enabled, int32_t w, int32_t h)
{
    const std::string rect = "0,0," + std::to_string(w) + "," + std::to_string(h);
    return "Body {\r\nBImg {\r\nImag " + std::to_string(disabled) + "\r\n}\r\nAImg {\r\nImag " +
           std::to_string(enabled) + "\r\n}\r\n" + KFBodySlice(rect.c_str(), "1111", 1) + "}\r\n";
}

// A disc of the colour on a transparent ground.
inline kruimage::Bytes Disc(int32_t w, int32_t h, const Colour& c)
{
    return kruimage::RawImage(w, h, 4, [=](int plane, int x, int y) -> uint8_t {
        const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
        const double r = (w < h ? w : h) / 2.0;
        const bool inside = dx * dx + dy * dy <= r * r;
        if (plane == 3)
            return inside ? 0 : 255;
        return plane == 0 ? c.red : plane == 1 ? c.green : c.blue;
    });
}

// The rails, the thumbs, the knob of knobWidth x knobHeight and the strings.
inline void AddSliderArtwork(ResourceFileBuilder& b, int32_t knobWidth = 64,
                             int32_t knobHeight = 64, bool withStrings = true)
{
    using kruimage::FlatImage;
    int16_t id = kFirstImageID;
    auto flat = [&](int32_t w, int32_t h, const Colour& c) {
        b.Add(FourCC("UImg"), id, FlatImage(w, h, c.red, c.green, c.blue));
        return id++;
    };
    auto disc = [&](int32_t w, int32_t h, const Colour& c) {
        b.Add(FourCC("UImg"), id, Disc(w, h, c));
        return id++;
    };
    auto body = [&](int16_t bodyID, int16_t off, int16_t on, int32_t w, int32_t h) {
        b.Add(FourCC("Body"), bodyID, KFResourceText(TwoLookBody(off, on, w, h)));
    };
    const int16_t thumbOff = flat(kThumbWidth, kThumbHeight, kThumbOffColour);
    const int16_t thumbOn = flat(kThumbWidth, kThumbHeight, kThumbColour);
    body(10011, thumbOff, thumbOn, kThumbWidth, kThumbHeight);
    const int16_t knobThumbOff = disc(kKnobThumbSize, kKnobThumbSize, kKnobThumbOffColour);
    const int16_t knobThumbOn = disc(kKnobThumbSize, kKnobThumbSize, kKnobThumbColour);
    body(13092, knobThumbOff, knobThumbOn, kKnobThumbSize, kKnobThumbSize);
    const int16_t backgroundOff = flat(8, kBackgroundHeight, kRailOffColour);
    const int16_t backgroundOn = flat(8, kBackgroundHeight, kBackgroundColour);
    body(10009, backgroundOff, backgroundOn, 8, kBackgroundHeight);
    const int16_t railOff = flat(8, kRailHeight, kRailOffColour);
    const int16_t outerOn = flat(8, kRailHeight, kOuterColour);
    const int16_t innerOn = flat(8, kRailHeight, kInnerColour);
    body(10012, railOff, outerOn, 8, kRailHeight);
    body(10013, railOff, innerOn, 8, kRailHeight);
    b.Add(FourCC("UImg"), 13090, Disc(knobWidth, knobHeight, kKnobColour));
    if (withStrings)
        b.Add(FourCC("STR#"), 10002, KRStringListBytes({PercentSign(), "\xA1", Separator()}));
}

// The artwork in a file of a folder of its own, the current file from the start of the
// chain while the object lives; the shared images go with it.
class ResourceFile {
public:
    explicit ResourceFile(int32_t knobWidth = 64, int32_t knobHeight = 64)
    {
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        AddSliderArtwork(b, knobWidth, knobHeight);
        fFile = KROpenResourceImage(fFolder / "sliders.rsrc", b.Build());
        EXPECT_NE(fFile, nullptr);
    }
    ~ResourceFile()
    {
        KRReleaseAllSharedResources();
        delete fFile;
        KRStartResourceFiles();
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    bool IsOpen() const { return fFile != nullptr; }

private:
    KRTempFolder fFolder;
    TKRResourceFile* fFile = nullptr;
};

} // namespace kfslider
