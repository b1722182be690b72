// The collapsible header's arrows for tests: 'UImg' 11500 (neutral), 11501 (collapsed)
// and 11502 (expanded), opaque images of one colour each and of sizes of their own, so
// that a drawing shows which one was drawn.
#pragma once

#include <cstdint>

#include "lists/KFCollapsiblePart.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

struct KFCollapsibleArrow {
    int32_t width;
    int32_t height;
    uint8_t rgb[3];
};

struct KFCollapsibleArtwork {
    KFCollapsibleArrow neutral = {9, 11, {0x40, 0x40, 0x40}};
    KFCollapsibleArrow collapsed = {7, 7, {0xE0, 0x80, 0x20}};
    KFCollapsibleArrow expanded = {5, 5, {0x20, 0xC0, 0x60}};
};

inline void KFAddCollapsibleArtwork(ResourceFileBuilder& b,
                                    const KFCollapsibleArtwork& art = KFCollapsibleArtwork())
{
    using kruimage::FlatImage;
    const struct {
        int16_t id;
        const KFCollapsibleArrow& arrow;
    } arrows[] = {{KFCollapsibleNeutralArrowImage, art.neutral},
                  {KFCollapsibleCollapsedArrowImage, art.collapsed},
                  {KFCollapsibleExpandedArrowImage, art.expanded}};
    for (const auto& a : arrows)
        b.Add(FourCC("UImg"), a.id,
              FlatImage(a.arrow.width, a.arrow.height, a.arrow.rgb[0], a.arrow.rgb[1],
                        a.arrow.rgb[2]));
}
