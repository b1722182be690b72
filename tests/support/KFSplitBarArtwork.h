// The split bar's artwork for tests: the rail ('Body' 13160), one slice that stretches
// over an opaque 'UImg' of one colour, and the grip ('UImg' 13161) of another colour.
#pragma once

#include <cstdint>

#include "lists/KFSplitBarPart.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

// The rail's image is 32 wide and railHeight high; the grip is gripWidth x gripHeight.
struct KFSplitBarArtwork {
    int16_t railImage = 13170;
    int32_t railHeight = 4;
    int32_t gripWidth = 10;
    int32_t gripHeight = 4;
    uint8_t rail[3] = {0x30, 0x60, 0xC0};
    uint8_t grip[3] = {0xE0, 0xA0, 0x20};
};

inline void KFAddSplitBarArtwork(ResourceFileBuilder& b,
                                 const KFSplitBarArtwork& art = KFSplitBarArtwork())
{
    using kruimage::FlatImage;
    b.Add(FourCC("UImg"), art.railImage,
          FlatImage(32, art.railHeight, art.rail[0], art.rail[1], art.rail[2]));
    const std::string slice = "0,0,32," + std::to_string(art.railHeight);
    b.Add(FourCC("Body"), KFSplitBarRailBody,
          KFResourceText(KFBodyText(art.railImage, KFBodySlice(slice.c_str(), "1111", 1))));
    b.Add(FourCC("UImg"), KFSplitBarGripImage,
          FlatImage(art.gripWidth, art.gripHeight, art.grip[0], art.grip[1], art.grip[2]));
}
