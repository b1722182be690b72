// One character of a glyph font: its outline as a tree of even-odd contours in glyph
// units (ems, y down), its metrics and bounds, and the coverage bitmaps cached for it
// by size and sub-pixel phase.
#pragma once

#include <cstdint>

#include "CFixedRect.h"
#include "CPixelRect.h"
#include "CQueue.h"

class CFont;
class CScaledBitmapCache;
class CShape;

constexpr int32_t KRGlyphPhaseSlots = 8;

// One glyph at one size and phase: this header, then rows of right - left coverage
// bytes. Linked into its font's bitmap list, oldest first.
class CGlyphBitmap : public CQueue {
public:
    CScaledBitmapCache* node = nullptr;
    int16_t phase = 0;
    int16_t capacity = 0; // pixel bytes the block holds
    CPixelRect rect;      // whole pixels relative to the pen

    uint8_t* Pixels() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Pixels() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    int32_t Width() const { return rect.right - rect.left; }
    int32_t Height() const { return rect.bottom - rect.top; }
};
static_assert(sizeof(CGlyphBitmap) == 36, "a bitmap's header is 36 bytes");

// The bitmaps of one glyph at one size, a slot per phase.
class CScaledBitmapCache : public CQueue {
public:
    int32_t size = 0; // 16.16, the key
    CGlyphBitmap* slots[KRGlyphPhaseSlots] = {};
};

class CGlyph {
public:
    CGlyph();
    ~CGlyph();
    CGlyph(const CGlyph&) = delete;
    CGlyph& operator=(const CGlyph&) = delete;

    // Builds the outline through the font's platform font; nothing when it is loaded
    // already. False when the reader ran out of memory: the glyph stays unloaded.
    bool Load(uint16_t code, CFont* font);
    // The node of that size loses its bitmaps (out of the font's list too) and goes.
    void FreeBitmapsOfSize(int32_t size);
    // Unloaded again: contours, nodes and bitmaps freed.
    void Clear();
    // The node of the size, or null.
    CScaledBitmapCache* FindNode(int32_t size) const;

    CFont* owner;
    uint8_t loaded;
    CQueue contours; // top-level CShapes; holes and islands below them
    int32_t metrics[4];
    CFixedRect bounds;
    CFixedRect inkBounds;
    float area;
    CQueue bitmaps; // CScaledBitmapCache nodes

private:
    void FreeContours();
    void FreeBitmaps();
};

// Puts contour into the containment tree below list at depth (0 the top level):
// inside a contour of the list it goes below that one, else it joins the list and
// takes the contours of the list that lie inside it. Orientations alternate from 0
// at the top.
void KRInsertContour(CQueue& list, CShape* contour, int depth);
