// The resources the text pop-ups load, for tests: the menu area's face ('Body' 10027,
// its disabled and normal looks in two flat colours) and shadow ('Body' 10026), both
// 240 x 30, cut to the area, the arrow ('UImg' 10029, 8 x 6), an icon for
// one-space items ('UImg' 120, 12 x 12), and three menus: 'CMNU' 200 "Colours" with
// commands, a divider and an icon item, 'CMNU' 201 "More" to hang below it as a submenu
// (a 'CMNU' record names no submenus of its own), and 'CMNU' 202 "Sizes", two items
// without commands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "controls/KFTextPopupPart.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

namespace kfpopup {

struct Colour {
    uint8_t red, green, blue;
    uint32_t Pixel() const { return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue; }
};

constexpr int32_t kImageWidth = 240;
constexpr int32_t kImageHeight = 30;
constexpr Colour kFaceDisabled = {0xC8, 0xC8, 0xC8};
constexpr Colour kFaceNormal = {0xE8, 0xF0, 0xFF};
constexpr Colour kShadow = {0x50, 0x58, 0x70};
constexpr Colour kArrow = {0x20, 0x30, 0x60};
constexpr Colour kIcon = {0x20, 0xA0, 0x40};
constexpr int32_t kArrowWidth = 8;
constexpr int32_t kArrowHeight = 6;
constexpr int32_t kIconSize = 12;

// A 'CMNU' item's icon is a signed byte.
constexpr int16_t kIconID = 120;
constexpr int16_t kFirstImageID = 10600;

constexpr int16_t kColoursMenu = 200;
constexpr int16_t kMoreMenu = 201;
constexpr int16_t kSizesMenu = 202;

// The items of "Colours" and their commands; the divider and the icon item have none.
constexpr int32_t kRed = 2001;
constexpr int32_t kGreen = 2002;
constexpr int32_t kBlue = 2003;
constexpr int32_t kLong = 2004;
constexpr int32_t kCyan = 2011;
constexpr int32_t kMagenta = 2012;
const char* const kLongName = "Ultramarine of the deep sea";
enum : int16_t { kRedAt, kGreenAt, kDividerAt, kIconAt, kBlueAt, kLongAt, kColoursCount };

inline std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 'Body' of the four state images (0 for none) and one slice over the whole image
// that stretches with every edge.
inline std::string BodyText(const int16_t (&images)[4])
{
    const char* keys[4] = {"BImg", "AImg", "OImg", "CImg"};
    std::string text = "Body {\r\n";
    for (int i = 0; i < 4; ++i)
        text += std::string(keys[i]) + " {\r\nImag " + std::to_string(images[i]) + "\r\n}\r\n";
    text += "Slce {\r\nRect 0,0," + std::to_string(kImageWidth) + "," +
            std::to_string(kImageHeight) +
            "\r\nCstr {\r\nSLft 1\r\nSRig 1\r\nSTop 1\r\nSBot 1\r\n}\r\nFunc 1\r\n}\r\n}\r\n";
    return text;
}

inline void AddPopupResources(ResourceFileBuilder& b)
{
    using kruimage::FlatImage;
    const int16_t disabled = kFirstImageID, normal = kFirstImageID + 1, shadow = kFirstImageID + 2;
    b.Add(FourCC("UImg"), disabled,
          FlatImage(kImageWidth, kImageHeight, kFaceDisabled.red, kFaceDisabled.green,
                    kFaceDisabled.blue));
    b.Add(
        FourCC("UImg"), normal,
        FlatImage(kImageWidth, kImageHeight, kFaceNormal.red, kFaceNormal.green, kFaceNormal.blue));
    b.Add(FourCC("UImg"), shadow,
          FlatImage(kImageWidth, kImageHeight, kShadow.red, kShadow.green, kShadow.blue));
    const int16_t face[4] = {disabled, normal, normal, normal};
    b.Add(FourCC("Body"), KFTextPopupFaceImageID, TextBytes(BodyText(face)));
    const int16_t shade[4] = {shadow, shadow, shadow, shadow};
    b.Add(FourCC("Body"), KFTextPopupShadowImageID, TextBytes(BodyText(shade)));
    b.Add(FourCC("UImg"), KFTextPopupArrowImageID,
          FlatImage(kArrowWidth, kArrowHeight, kArrow.red, kArrow.green, kArrow.blue));
    b.Add(FourCC("UImg"), kIconID,
          FlatImage(kIconSize, kIconSize, kIcon.red, kIcon.green, kIcon.blue));

    b.Add(FourCC("CMNU"), kColoursMenu,
          records::MenuRecord(kColoursMenu, "Colours",
                              {{"Red", 0, 0, kRed},
                               {"Green", 0, 0, kGreen},
                               {"-", 0, 0, 0},
                               {" ", 0, 0, 0, uint8_t(kIconID)},
                               {"Blue", 0, 0, kBlue},
                               {kLongName, 0, 0, kLong}},
                              0xFFFFFFFF));
    b.Add(FourCC("CMNU"), kMoreMenu,
          records::MenuRecord(kMoreMenu, "More",
                              {{"Cyan", 0, 0, kCyan}, {"Magenta", 0, 0, kMagenta}}, 0xFFFFFFFF));
    b.Add(FourCC("CMNU"), kSizesMenu,
          records::MenuRecord(kSizesMenu, "Sizes", {{"Small", 0, 0, 0}, {"Large", 0, 0, 0}},
                              0xFFFFFFFF));
}

// The resources above in a file of a folder of its own, the current file from the start
// of the chain while the object lives; the images it shared are let go at both ends.
class ResourceFile {
public:
    ResourceFile()
    {
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        AddPopupResources(b);
        fFile = KROpenResourceImage(fFolder / "popups.rsrc", b.Build());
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
    TKRResourceFile* Get() const { return fFile; }

private:
    KRTempFolder fFolder;
    TKRResourceFile* fFile = nullptr;
};

} // namespace kfpopup
