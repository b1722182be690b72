// The desktop's artwork for tests: the tile its gradient background lies over
// ('UImg' 13101, a blue grey with a lighter diagonal every fourth pixel) and the strips
// along its left and right edges ('UImg' 13102 and 13103). A desktop whose options ask
// for the gradient draws it over this tile; without the tile it is the gradient over
// nothing, black.
#pragma once

#include <cstdint>

#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"

struct KFDesktopArtwork {
    int32_t tileSize = 16;
    uint8_t tile[3] = {0x70, 0x80, 0x98};
    uint8_t diagonal[3] = {0x80, 0x90, 0xA8};
    int32_t stripWidth = 12;
    uint8_t stripLevel = 120;
};

inline void KFAddDesktopArtwork(ResourceFileBuilder& b,
                                const KFDesktopArtwork& art = KFDesktopArtwork())
{
    using kruimage::GreyImage;
    using kruimage::RawImage;
    b.Add(FourCC("UImg"), KFDesktopTiledImage,
          RawImage(art.tileSize, art.tileSize, 3, [&](int plane, int x, int y) {
              return (x + y) % 4 == 0 ? art.diagonal[plane] : art.tile[plane];
          }));
    b.Add(FourCC("UImg"), KFDesktopLeftStripImage,
          GreyImage(art.stripWidth, art.tileSize, art.stripLevel));
    b.Add(FourCC("UImg"), KFDesktopRightStripImage,
          GreyImage(art.stripWidth, art.tileSize, art.stripLevel));
}
