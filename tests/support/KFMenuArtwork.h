// The framework menus' artwork for tests: the pull-down's background ('Body' 2005) and
// the highlight behind an open title of the bar ('Body' 2006), each one slice that
// stretches over an opaque 'UImg' of one colour. Without them a pull-down has nothing
// behind its items and the bar's open title no highlight.
#pragma once

#include <cstdint>

#include "menus/KFMenuPart.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

struct KFMenuArtwork {
    int16_t backgroundImage = 3100;
    int16_t highlightImage = 3101;
    uint8_t background[3] = {225, 225, 225};
    uint8_t highlight[3] = {60, 90, 170};
};

inline void KFAddMenuArtwork(ResourceFileBuilder& b, const KFMenuArtwork& art = KFMenuArtwork())
{
    using kruimage::FlatImage;
    b.Add(FourCC("UImg"), art.backgroundImage,
          FlatImage(40, 40, art.background[0], art.background[1], art.background[2]));
    b.Add(FourCC("UImg"), art.highlightImage,
          FlatImage(40, 40, art.highlight[0], art.highlight[1], art.highlight[2]));
    b.Add(FourCC("Body"), KFMenuBackgroundID,
          KFResourceText(KFBodyText(art.backgroundImage, KFBodySlice("0,0,40,40", "1111", 1))));
    b.Add(FourCC("Body"), KFMenuBarHighlightID,
          KFResourceText(KFBodyText(art.highlightImage, KFBodySlice("0,0,40,40", "1111", 1))));
}
