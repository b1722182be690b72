// The resources the button parts load, for tests: the text button's face ('Body' 10005)
// and focus ring ('Body' 10004) over flat-colour 'UImg' images, and five 'CICN' icons.
// Both faces are 60 x 20 at their natural size and stretch with the part. The face's
// one slice leaves a border of 2 pixels, where the focus ring, drawn first, shows; the
// ring's "off" image is wholly transparent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "support/KRColorIconBytes.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

namespace kfbutton {

struct Colour {
    uint8_t red, green, blue;
    uint32_t Pixel() const { return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue; }
};

// The face's states: 0 disabled, 1 normal, 2 not used by the buttons, 3 pressed.
constexpr Colour kFaceColours[4] = {
    {0xA0, 0xA0, 0xA0}, {0x40, 0x80, 0xE0}, {0x80, 0x40, 0x40}, {0x10, 0x30, 0x90}};
constexpr Colour kFocusColour = {0xF0, 0xC0, 0x20};

// The icons: on, off, pressed on, pressed off, 16 x 16.
constexpr int16_t kIconIDs[4] = {128, 129, 130, 131};
constexpr Colour kIconColours[4] = {
    {0x20, 0xC0, 0x40}, {0xC0, 0x20, 0x20}, {0x10, 0x60, 0x20}, {0x60, 0x10, 0x10}};
constexpr int32_t kIconSize = 16;
// One more icon, for tests that keep its cache entry for the rest of the program.
constexpr int16_t kKeptIconID = 132;

constexpr int16_t kFaceID = 10005;
constexpr int16_t kFocusID = 10004;
constexpr int16_t kFirstImageID = 10300;

inline std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 'Body' of the four state images (0 for none) and one slice that stretches with
// every edge.
inline std::string BodyText(const int16_t (&images)[4], const char* sliceRect)
{
    const char* keys[4] = {"BImg", "AImg", "OImg", "CImg"};
    std::string text = "Body {\r\n";
    for (int i = 0; i < 4; ++i)
        text += std::string(keys[i]) + " {\r\nImag " + std::to_string(images[i]) + "\r\n}\r\n";
    text += std::string("Slce {\r\nRect ") + sliceRect +
            "\r\nCstr {\r\nSLft 1\r\nSRig 1\r\nSTop 1\r\nSBot 1\r\n}\r\nFunc 1\r\n}\r\n}\r\n";
    return text;
}

inline void AddButtonResources(ResourceFileBuilder& b)
{
    using namespace kruimage;
    int16_t face[4];
    for (int i = 0; i < 4; ++i) {
        face[i] = static_cast<int16_t>(kFirstImageID + i);
        const Colour& c = kFaceColours[i];
        b.Add(FourCC("UImg"), face[i], FlatImage(60, 20, c.red, c.green, c.blue));
    }
    const int16_t clear = kFirstImageID + 4;
    const int16_t ring = kFirstImageID + 5;
    b.Add(FourCC("UImg"), clear,
          RawImage(60, 20, 4, [](int plane, int, int) { return uint8_t(plane == 3 ? 255 : 0); }));
    b.Add(FourCC("UImg"), ring,
          FlatImage(60, 20, kFocusColour.red, kFocusColour.green, kFocusColour.blue));
    b.Add(FourCC("Body"), kFaceID, TextBytes(BodyText(face, "2,2,58,18")));
    const int16_t focus[4] = {clear, ring, clear, clear};
    b.Add(FourCC("Body"), kFocusID, TextBytes(BodyText(focus, "0,0,60,20")));
    for (int i = 0; i < 4; ++i) {
        const Colour& c = kIconColours[i];
        b.Add(FourCC("CICN"), kIconIDs[i],
              FlatIconBytes(kIconSize, kIconSize, c.red, c.green, c.blue));
    }
    b.Add(FourCC("CICN"), kKeptIconID, FlatIconBytes(kIconSize, kIconSize, 0x80, 0x80, 0x80));
}

// The resources above in a file of a folder of its own, the current file from the
// start of the chain while the object lives.
class ResourceFile {
public:
    ResourceFile()
    {
        KRStartResourceFiles();
        ResourceFileBuilder b;
        AddButtonResources(b);
        fFile = KROpenResourceImage(fFolder / "buttons.rsrc", b.Build());
        EXPECT_NE(fFile, nullptr);
    }
    ~ResourceFile()
    {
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

} // namespace kfbutton
