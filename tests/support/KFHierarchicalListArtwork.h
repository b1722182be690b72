// The hierarchical list's expanders for tests: 'UImg' 12100 to 12103 as triangles
// (pointing right while collapsed, down while expanded) on a transparent ground, the
// pressed ones in a colour of their own. Each of the four has a size of its own, so
// that a recorded drawing tells which one was drawn and where.
#pragma once

#include <algorithm>
#include <cstdint>

#include "lists/KFHierarchicalListPart.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

struct KFHierarchicalExpander {
    int16_t id;
    int32_t width;
    int32_t height;
    bool pointsDown;
    uint8_t rgb[3];
};

// In the order of the part's images: collapsed, collapsed pressed, expanded, expanded
// pressed.
constexpr KFHierarchicalExpander KFHierarchicalExpanders[4] = {
    {KFHierarchicalCollapsedImageID, 6, 10, false, {0x30, 0x30, 0x30}},
    {KFHierarchicalCollapsedPressedImageID, 6, 8, false, {0x20, 0x60, 0xE0}},
    {KFHierarchicalExpandedImageID, 10, 6, true, {0x30, 0x30, 0x30}},
    {KFHierarchicalExpandedPressedImageID, 8, 6, true, {0x20, 0x60, 0xE0}},
};

// A triangle's pixel: right-pointing ones fill x <= min(y, h - 1 - y), down-pointing
// ones y <= min(x, w - 1 - x).
inline bool KFHierarchicalExpanderCovers(const KFHierarchicalExpander& e, int x, int y)
{
    if (e.pointsDown)
        return y <= std::min(x, e.width - 1 - x);
    return x <= std::min(y, e.height - 1 - y);
}

inline void KFAddHierarchicalListArtwork(ResourceFileBuilder& b)
{
    for (const KFHierarchicalExpander& e : KFHierarchicalExpanders)
        b.Add(FourCC("UImg"), e.id,
              kruimage::RawImage(e.width, e.height, 4, [&](int plane, int x, int y) {
                  // The fourth plane holds 255 - alpha.
                  if (plane == 3)
                      return static_cast<uint8_t>(KFHierarchicalExpanderCovers(e, x, y) ? 0 : 255);
                  return e.rgb[plane];
              }));
}
