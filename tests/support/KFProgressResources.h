// The resources of progress bars, progress windows and spin controls, for tests: the
// bar's empty and filled artwork ('Body' 10050 and 10051, each one stretching slice of a
// flat 'UImg' 8 wide and 10 high), the progress window's background ('Body' 2005), the
// percent suffix ('STR#' 10002, item 1) and the spin control's arrows ('UImg' 11102:
// 11 x 21, ten rows of the up colour, a grey middle row, ten rows of the down colour).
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

namespace kfprogress {

struct Colour {
    uint8_t red, green, blue;
    uint32_t Pixel() const { return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue; }
};

constexpr Colour kEmptyColour = {0xC0, 0xC0, 0xC0};
constexpr Colour kFillColour = {0x20, 0x60, 0xE0};
constexpr Colour kWindowColour = {0xF0, 0xE0, 0xB0};
constexpr Colour kUpColour = {0x30, 0xA0, 0x30};
constexpr Colour kDownColour = {0xA0, 0x30, 0x30};

// The images under the bodies.
constexpr int16_t kEmptyImageID = 30;
constexpr int16_t kFillImageID = 31;
constexpr int16_t kWindowImageID = 32;
constexpr int32_t kBarImageWidth = 8;
constexpr int32_t kBarImageHeight = 10;

constexpr int16_t kArrowImageID = 11102;
constexpr int32_t kArrowWidth = 11;
constexpr int32_t kArrowHeight = 21;

inline const std::string& PercentSuffix()
{
    static const std::string suffix = "%";
    return suffix;
}

inline kruimage::Bytes Arrows()
{
    return kruimage::RawImage(kArrowWidth, kArrowHeight, 3, [](int plane, int, int y) -> uint8_t {
        const int half = kArrowHeight / 2;
        const Colour c = y < half ? kUpColour : y > half ? kDownColour : Colour{0x80, 0x80, 0x80};
        return plane == 0 ? c.red : plane == 1 ? c.green : c.blue;
    });
}

inline void AddProgressResources(ResourceFileBuilder& b)
{
    auto flat = [&](int16_t id, const Colour& c, int32_t w, int32_t h) {
        b.Add(FourCC("UImg"), id, kruimage::FlatImage(w, h, c.red, c.green, c.blue));
    };
    flat(kEmptyImageID, kEmptyColour, kBarImageWidth, kBarImageHeight);
    flat(kFillImageID, kFillColour, kBarImageWidth, kBarImageHeight);
    flat(kWindowImageID, kWindowColour, 16, 16);
    const std::string bar =
        "0,0," + std::to_string(kBarImageWidth) + "," + std::to_string(kBarImageHeight);
    b.Add(FourCC("Body"), 10050,
          KFResourceText(KFBodyText(kEmptyImageID, KFBodySlice(bar.c_str(), "1111", 1))));
    b.Add(FourCC("Body"), 10051,
          KFResourceText(KFBodyText(kFillImageID, KFBodySlice(bar.c_str(), "1111", 1))));
    b.Add(FourCC("Body"), 2005,
          KFResourceText(KFBodyText(kWindowImageID, KFBodySlice("0,0,16,16", "1111", 1))));
    b.Add(FourCC("STR#"), 10002, KRStringListBytes({PercentSuffix()}));
    b.Add(FourCC("UImg"), kArrowImageID, Arrows());
}

// The resources in a file of a folder of its own, the current file from the start of the
// chain while the object lives; the shared images go with it.
class ResourceFile {
public:
    ResourceFile()
    {
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        AddProgressResources(b);
        fFile = KROpenResourceImage(fFolder / "progress.rsrc", b.Build());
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

} // namespace kfprogress
