// The glyph font of one platform font: each character's glyph built once, on first
// use, and drawn at any size from coverage bitmaps cached per size and sub-pixel phase,
// or from its outline where no bitmap serves.
#pragma once

#include <cstdint>

#include "CFixedPoint.h"
#include "CGlyph.h"
#include "CPixelMap.h"
#include "CPixelRect.h"
#include "CQueue.h"
#include "KRBlendMode.h"
#include "KRCountedPtrHelper.h"
#include "KRFont.h"

class CFontRegistry;
class CScanConverterBase;

constexpr int32_t KRGlyphCodesPerPage = 256;
// Bitmaps a font keeps before it recycles them.
constexpr int32_t KRPagedBitmapLimit = 8000;
constexpr int32_t KRSingleByteBitmapLimit = 1000;

struct CFontStatistics {
    int32_t references = 0;
    int32_t sizeUsers = 0; // sizes with users
    int32_t glyphs = 0;
    int32_t nodes = 0;
    int32_t bitmaps = 0;
    int32_t bytes = 0; // capacity + header of every bitmap
};

class CFont : public CQueue {
public:
    // Paged unless the code-page information says the fonts are single-byte.
    CFont(IKRFont* font, CScanConverterBase* converter, CFontRegistry* registry);
    CFont(IKRFont* font, CScanConverterBase* converter, CFontRegistry* registry, bool paged);
    ~CFont() override;

    // The loaded glyph, or null (no memory for its page or its outline).
    CGlyph* GetGlyph(uint16_t code);
    CGlyph* LoadGlyph(uint16_t code);
    CQueue* GetGlyphShapes(uint16_t code);
    void ReleaseGlyphShapes(uint16_t code);
    // Zeros, the empty rectangle or 0 for a missing glyph.
    void GetGlyphMetrics(uint16_t code, int32_t metrics[4]);
    void GetGlyphBounds(uint16_t code, CFixedRect& bounds);
    void GetGlyphInkBounds(uint16_t code, CFixedRect& bounds);
    float GetGlyphArea(uint16_t code);
    bool IsGlyphEmpty(uint16_t code);
    // 0 in the paged layout, else the platform's pair kerning in ems (16.16).
    int32_t GetKerning(uint16_t first, uint16_t second);

    // Draws the character at the pen (16.16) at size (pixels per em, 16.16) and moves
    // the pen by its advance; a missing glyph draws nothing and stays put. Space and
    // return only advance. Without a clip the target's rectangle clips. A pen on a whole
    // pixel row draws from the bitmap cached for the size and the pen's phase (made from
    // the outline on first use); elsewhere, or when no bitmap can be had, the outline
    // is filled.
    void DrawChar(CPixelMap<uint32_t>& target, uint16_t code, int32_t size, CFixedPoint& pen,
                  uint32_t colour, int32_t opacity, KRBlendMode mode, const CPixelRect* clip);

    // The bitmap path: the cached bitmap of the character at the size and the pen's
    // phase, made on first use; x receives the pen's whole pixel. Null without one.
    CGlyphBitmap* GetScaledBitmap(uint16_t code, int32_t size, const CFixedPoint& pen, int32_t& x);
    CGlyphBitmap* RenderGlyphBitmap(uint16_t code, int32_t size, int32_t phase, int32_t shift);
    // Sub-pixel phases of a size as a shift: 8, 4, 2 or 1 phase.
    static int32_t PhaseShift(int32_t size);

    // The last release deletes the font (out of its registry) when no size has users.
    int32_t AddRef();
    int32_t Release();
    int32_t AddSizeUser(int32_t size);
    // The size's last user frees its bitmaps; the font goes when it then has neither
    // size users nor references.
    void RemoveSizeUser(int32_t size);
    void GetStatistics(CFontStatistics& statistics);

    IKRFont* GetPlatformFont() const { return font.Get(); }
    bool IsPaged() const { return paged != 0; }
    int32_t GetBitmapCount() const { return bitmapCount; }
    CQueue& GetBitmapList() { return bitmapList; }

private:
    // The paged layout's bitmap path: false, with nothing drawn, when the pen is not on
    // a whole row or no bitmap can be had (too large to cache, or no memory).
    bool DrawCachedBitmap(CPixelMap<uint32_t>& target, uint16_t code, int32_t size,
                          const CFixedPoint& pen, uint32_t colour, int32_t opacity,
                          KRBlendMode mode, const CPixelRect* clip);
    // The bitmap blended with its pen pixel at (x, y), within the target and the clip.
    static void BlendBitmap(CPixelMap<uint32_t>& target, const CGlyphBitmap& bitmap, int32_t x,
                            int32_t y, uint32_t colour, int32_t opacity, KRBlendMode mode,
                            const CPixelRect* clip);
    void DrawCharFromBitmap(CPixelMap<uint32_t>& target, uint16_t code, int32_t size,
                            CFixedPoint& pen, uint32_t colour, int32_t opacity, KRBlendMode mode,
                            const CPixelRect* clip);
    // A bitmap block for n pixel bytes: recycled at the limit, else new; null when none.
    CGlyphBitmap* TakeBitmapBlock(int32_t n);
    // Every glyph that exists, in the pages and the inline table.
    template <class Fn> void ForEachGlyph(Fn fn);
    void AdvancePen(CGlyph* glyph, int32_t size, CFixedPoint& pen) const;

    TKRCountedPtr<IKRFont> font; // counted: the font list may let it go meanwhile
    CGlyph glyphs[KRGlyphCodesPerPage];
    uint8_t paged;
    CGlyph* pages[KRGlyphCodesPerPage];
    CFontRegistry* registry;
    CScanConverterBase* converter;
    CQueue bitmapList;
    int32_t bitmapCount;
    int32_t referenceCount;
    CQueue sizeUsers;

    friend class CGlyph;
};

// Frees a bitmap block (placed in memory of the block's own size).
void KRFreeGlyphBitmap(CGlyphBitmap* bitmap);
