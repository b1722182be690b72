// The Windows side of fonts: system fonts made from a font description, their
// metrics on a given device context, and the kerning table over the system's pairs.
#pragma once

#include <windows.h>

#include "KRFont.h"
#include "KRKerning.h"
#include "KRPlatformFont.h"

// A system font for the description at its size (height -trunc(size), the weight of
// the face bits, italic from 0x0002), or null; the caller deletes it.
void KRCreatePlatformFont(const KRFontDescription& font, HFONT& handle);
// The description's font 2048 units high (or height units), with its pitch-and-family
// value, or null.
HFONT KRCreateEmFont(const KRFontDescription& font, int32_t height = KRFontEmUnits);

// Walks an outline in the system's native form (polygon headers, line and quadratic
// records) through the routines, each point times scale; nothing past size bytes is
// read, and a polygon or record that claims more ends the walk there. Every polygon
// the walk finishes gets a line back to its start when it ends elsewhere, then the
// close routine; a non-zero answer of the line routine stops only its polygon.
void KRWalkNativeOutline(const uint8_t* bytes, uint32_t size, float scale,
                         const KRGlyphOutlineProcs& procs, void* data);

// As KRGetFontMetrics and KRGetFontScaledMetrics, on the given device context.
KRErr KRReadFontMetrics(HDC dc, const KRFontDescription& font, KRFontMetrics& metrics);
KRErr KRReadFontScaledMetrics(HDC dc, const KRFontDescription& font, KRFontMetrics& metrics);

// Keeps a copy of the description and reads the pairs once, on the first request for
// a pair other than (0, 0).
class WinKerning : public TKRKerning {
public:
    explicit WinKerning(const KRFontDescription& font);
    ~WinKerning() override;

    float GetKerning(uint16_t first, uint16_t second) override;

    bool IsLoaded() const { return fLoaded; }
    int32_t GetPairCount() const { return static_cast<int32_t>(fPairs.GetCount()); }

private:
    bool fLoaded;
    KRFontDescription fFont;
    float fBaseAmount;
    TKRValueArray<KRKerningPair> fPairs;
};
