// The resources the colour part loads, for tests: its popup arrow, a flat-colour 'UImg'
// 10054 of 9 x 6, and its palette, 'Wind' 1601, a windoid of the menu kind, 96 x 32, that
// leaves its placement to the part, holding three solid colour parts side by side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "controls/KFColorPart.h"
#include "controls/KFSolidColorPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFWindoidPart.h"

namespace kfcolour {

struct Colour {
    uint8_t red, green, blue;
    uint32_t Pixel() const { return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue; }
};

constexpr int32_t kArrowWidth = 9;
constexpr int32_t kArrowHeight = 6;
constexpr Colour kArrowColour = {0x30, 0x60, 0x90};

// The palette: its size, and the colours of its three parts from the left, 32 wide each.
constexpr int32_t kPaletteWidth = 96;
constexpr int32_t kPaletteHeight = 32;
constexpr Colour kPaletteColours[3] = {{0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0xFF}};

inline void AddArrowImage(ResourceFileBuilder& b)
{
    b.Add(FourCC("UImg"), KFColorPopupArrowImageID,
          kruimage::FlatImage(kArrowWidth, kArrowHeight, kArrowColour.red, kArrowColour.green,
                              kArrowColour.blue));
}

// Made while no desktop stands: the written window joins no layer.
inline std::string PaletteRecord()
{
    TKRCountedPtr<TKFWindoidPart> window;
    TKRCountedPtrOut<TKFWindoidPart>(&window).AdoptNew(new TKFWindoidPart(KFWindoidKindMenu));
    window->SetForcesPlacement(false);
    window->SetBounds(TKRRect(0, 0, kPaletteWidth, kPaletteHeight), false, false);
    for (int i = 0; i < 3; ++i) {
        TKRCountedPtr<TKFSolidColorPart> part;
        TKFSolidColorPart::Create(part);
        const Colour& c = kPaletteColours[i];
        part->SetFillColor(KFFillAttributes(uint16_t(c.red * 0x101), uint16_t(c.green * 0x101),
                                            uint16_t(c.blue * 0x101), 0));
        part->SetBounds(TKRRect(32 * i, 0, 32 * i + 32, kPaletteHeight), false, false);
        window->AddContentPart(part, false);
    }
    const std::string record = KFWrittenRecord(window);
    window->Close();
    return record;
}

inline void AddPalette(ResourceFileBuilder& b)
{
    const std::string record = PaletteRecord();
    b.Add(FourCC("Wind"), KFColorPopupWindowID, std::vector<uint8_t>(record.begin(), record.end()));
}

// The arrow (and the palette when asked) in a file of a folder of its own, the current
// file from the start of the chain while the object lives; the images it shared are let
// go at both ends.
class ResourceFile {
public:
    explicit ResourceFile(bool palette = false)
    {
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        AddArrowImage(b);
        if (palette)
            AddPalette(b);
        fFile = KROpenResourceImage(fFolder / "colour.rsrc", b.Build());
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

} // namespace kfcolour
