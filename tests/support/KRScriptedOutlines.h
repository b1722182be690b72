// Glyph outlines answered for the system: per character its contours (polygons in ems,
// y up, as the system gives them) and its advance in ems. The outline reader hands
// them to a font's routines in points of the font's size.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KRFont.h"

struct KRScriptedGlyph {
    std::vector<std::vector<TKRFloatPoint>> contours;
    float advance = 0.0f;
    bool leaveLastOpen = false; // the last contour gets no close

    // A square of side s with its lower left corner at (x, y), counter-clockwise.
    static KRScriptedGlyph Square(float x, float y, float s, float advance);
};

class KRScriptedOutlines {
public:
    explicit KRScriptedOutlines(std::map<uint16_t, KRScriptedGlyph> glyphs);
    ~KRScriptedOutlines();
    KRScriptedOutlines(const KRScriptedOutlines&) = delete;
    KRScriptedOutlines& operator=(const KRScriptedOutlines&) = delete;

    void Set(uint16_t code, const KRScriptedGlyph& glyph);
    // What every read answers (0, or KRErrOutOfMemory with nothing walked).
    void SetAnswer(int32_t answer);
    int GetReadCount() const;
    // The families outlines were read of.
    const std::set<std::string>& GetFamilies() const;

private:
    KRGlyphOutlineReader fBefore;
};
