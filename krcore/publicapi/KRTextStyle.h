// Text styles: the family, size and face a text is drawn in. Most styles of the
// interface follow one of the twelve standard styles by index and take its values, so
// the whole interface follows when the standard styles change.
#pragma once

#include <cstdint>

#include "KRFixedString.h"

class IKRFont;

constexpr int32_t KRStandardTextStyleCount = 12;
// The standard style a default-constructed style follows.
constexpr int32_t KRDefaultStandardTextStyle = 2;
// What a following style answers while its standard entry is not filled yet.
constexpr uint16_t KRFallbackTextSize = 11;
constexpr uint16_t KRTextSizeUnset = 65535;

// A plain record: copied freely, no virtual operations. The fields keep the names the
// record and token code has always used: standardStyle is the base index (-1 for a
// style that stands alone), inherited the resolved flag (the style's own fields are
// complete and answer as they are).
struct TKRTextStyle {
    int32_t standardStyle = KRDefaultStandardTextStyle;
    uint8_t inherited = 0;
    uint16_t face = 0;
    uint16_t size = KRTextSizeUnset;
    uint16_t reserved = 0; // cleared by SetSize, copied along, read by nothing
    TKRString63 fontName;

    TKRTextStyle() = default;
    // A complete stand-alone style.
    TKRTextStyle(const TKRString& name, uint16_t size, uint16_t face);

    void Assign(const TKRTextStyle& other) { *this = other; }
    // Both follow the same standard style, or their stored face, size and name agree.
    bool Equals(const TKRTextStyle& other) const;

    // The effective values: the own fields when resolved or standing alone, else the
    // standard entry's; the fallback (empty, 11 points, plain) while that entry is not
    // resolved or the index lies outside the table.
    void GetFontName(TKRString& name) const;
    uint16_t GetSize() const;
    uint16_t GetFace() const;

    // "a" or "A" clears the own name and keeps following; an empty name clears it
    // and follows standard style 2; any other name is stored and stands alone.
    void SetFontName(const TKRString& name);
    // Both detach the style (base index -1); SetSize also clears the reserved word.
    void SetSize(uint16_t newSize);
    void SetFace(uint16_t newFace);
    // A resolved copy of the standard entry that remembers its index; -1 only
    // detaches. The index must lie in -1 to 11.
    void SetStandardStyle(int32_t index);

    int32_t GetStandardStyle() const { return standardStyle; }
    bool IsDefaultStyle() const { return standardStyle == KRDefaultStandardTextStyle; }
    bool IsPlain() const { return face == 0; }
    void SetResolved(bool resolved) { inherited = resolved ? 1 : 0; }
    bool IsResolved() const { return inherited != 0; }

private:
    // The record whose own fields answer, or null for the fallback.
    const TKRTextStyle* Effective() const;
};

// The table entry with that index; null outside 0 to 11.
TKRTextStyle* KRGetStandardTextStyle(int32_t index);
// Every entry i refers to itself, resolved, keeping its values.
void KRInitStandardTextStyles(TKRTextStyle* table);
// Group 0 (entries 0, 1, 2, 10, 3, 4) or group 1 (5, 6, 7, 11, 8, 9) takes the font's
// family name and face; then the table is initialised again (also for other groups).
void KRSetStandardTextStyleFont(int32_t group, IKRFont* font);
// Each entry whose family and face the font list does not hold takes the name and
// face of the font the list hands out instead (its default font); then the table is
// initialised again.
void KRMatchStandardTextStylesToFonts();
