// The artwork of named tabs for tests: the 'Body' resources 13150 and 13151 along the
// top and 13154 and 13155 along the other sides, each one stretching slice over a
// 'UImg' of one grey level (normal tabs darker than the selected one).
#pragma once

#include <cstdint>

#include "lists/KFTabRecord.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

// Images firstImage to firstImage + 3: across normal and selected (40 x 20), along
// normal and selected (20 x 40).
inline void KFAddTabArtwork(ResourceFileBuilder& b, int firstImage = 20, uint8_t normalLevel = 150,
                            uint8_t selectedLevel = 235)
{
    using kruimage::GreyImage;
    b.Add(FourCC("UImg"), firstImage, GreyImage(40, 20, normalLevel));
    b.Add(FourCC("UImg"), firstImage + 1, GreyImage(40, 20, selectedLevel));
    b.Add(FourCC("UImg"), firstImage + 2, GreyImage(20, 40, normalLevel));
    b.Add(FourCC("UImg"), firstImage + 3, GreyImage(20, 40, selectedLevel));
    const std::string across = KFBodySlice("0,0,40,20", "1111", 1);
    const std::string along = KFBodySlice("0,0,20,40", "1111", 1);
    b.Add(FourCC("Body"), KFTabNormalBody, KFResourceText(KFBodyText(firstImage, across)));
    b.Add(FourCC("Body"), KFTabSelectedBody, KFResourceText(KFBodyText(firstImage + 1, across)));
    b.Add(FourCC("Body"), KFTabSideNormalBody, KFResourceText(KFBodyText(firstImage + 2, along)));
    b.Add(FourCC("Body"), KFTabSideSelectedBody, KFResourceText(KFBodyText(firstImage + 3, along)));
}
