// What the system's font mapper makes of a font description: its metrics on the
// screen, its metrics in units of the em, and the name of the system's interface font.
// Font objects keep a description and ask these.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRFixedString.h"

// Face bits, shared with text styles.
enum : uint16_t {
    KRFaceBold = 0x0001, // weight 700
    KRFaceItalic = 0x0002,
    KRFaceWeight200 = 0x0100,
    KRFaceWeight500 = 0x0400,
    KRFaceWeight600 = 0x0800,
    KRFaceWeight800 = 0x1000,
    KRFaceWeight900 = 0x2000,
    KRFaceWeight100 = 0x4000,
    KRFaceOtherWeight = 0x8000, // the description's own weight
};

// The fields of a font that the system's font is made from.
struct KRFontDescription {
    TKRDynamicString name; // face name, UTF-8
    uint16_t face = 0;
    float size = 72.0f; // points
    uint32_t weight = 400;
    uint32_t pitchAndFamily = 0; // passed to the mapper unchanged for the em-sized font
    float kerningOffset = 0.0f;  // added to every kerning amount
};

// Pixels, or units of 1/2048 em scaled by the size (KRGetFontScaledMetrics).
struct KRFontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t widest = 0;  // widest character
    int32_t leading = 0; // external leading; internal leading in the scaled metrics
};

// The character set every font of the platform layer is made with.
constexpr uint32_t KRFontCharacterSet = 128;
// The height of the em-sized font: its metrics and kerning come in 1/2048 em.
constexpr int32_t KRFontEmUnits = 2048;

// 400, changed by the face bits 0x4000, 0x0100, 0x0400, 0x0800, 0x0001, 0x1000 and
// 0x2000 in this order (100 to 900; a later bit wins).
int32_t KRWeightFromFace(uint16_t face);
// The face bits of a weight the system reports: 700 bold, 100, 200, 500, 600, 800 and
// 900 their own bits, 400 none, any other weight 0x8000.
uint16_t KRFaceFromWeight(uint32_t weight);
// The em-sized font's weight: 700 for bold, else 400; the own weight with 0x8000.
int32_t KREmFontWeight(const KRFontDescription& font);
// The size truncated toward zero (a NaN gives 0, sizes beyond the 32-bit range the
// nearest end).
int32_t KRTruncateFontSize(float size);

// The font at its size on the screen: ascent, descent, widest character and external
// leading. KRErrBadFormat, with the metrics as they were, when the system gave no
// font or no metrics.
KRErr KRGetFontMetrics(const KRFontDescription& font, KRFontMetrics& metrics);
// Ascent, descent and internal leading of the em-sized font times the size (cut to 16
// bits) / 2048, into ascent, descent and leading; widest stays as it was. KRErrBadFormat,
// with the metrics as they were, when the system gave no font or no metrics.
KRErr KRGetFontScaledMetrics(const KRFontDescription& font, KRFontMetrics& metrics);

// The face name of the system's default interface font, read once and kept.
const TKRString255& KRGetSystemFontName();
