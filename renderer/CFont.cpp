/*
 * Loads glyphs on first request, answers metric queries from them and draws characters, while
 * keeping the counts that decide how long the font lives. A character code leads through LoadGlyph
 * to a slot in a page or in the inline table, and CGlyph::Load fills that slot from the platform
 * font. Drawing then blends a cached coverage bitmap or fills the glyph's contours, and moves the
 * pen. References and size users are counted apart, and the font deletes itself when both have run
 * out, whichever goes last.
 */
#include "CFont.h"

#include <new>

#include "CFixedMatrix.h"
#include "CFontRegistry.h"
#include "CShape.h"
#include "KRFixedMath.h"
#include "KRShapeFill.h"
#include "KRStringUtils.h"

namespace {

// One size's users.
class CSizeUser : public CQueue {
public:
    int32_t size = 0;
    int32_t users = 0;
};

// The list is circular with its head as the sentinel, so the walk ends on returning to the head.
// AddSizeUser appends only after this search fails, which keeps one record per size.
CSizeUser* FindSizeUser(CQueue& list, int32_t size)
{
    for (CQueue* link = list.First(); link != &list; link = link->next)
        if (static_cast<CSizeUser*>(link)->size == size)
            return static_cast<CSizeUser*>(link);
    return nullptr;
}

} // namespace

CFont::CFont(IKRFont* platformFont, CScanConverterBase* sharedConverter, CFontRegistry* owner)
    : CFont(platformFont, sharedConverter, owner, !KRInitCodePageInfo())
{
}

CFont::CFont(IKRFont* platformFont, CScanConverterBase* sharedConverter, CFontRegistry* owner,
             bool isPaged)
    : font(platformFont), paged(isPaged ? 1 : 0), pages{}, registry(owner),
      converter(sharedConverter), bitmapCount(0), referenceCount(0)
{
}

CFont::~CFont()
{
    for (CGlyph*& page : pages) {
        delete[] page;
        page = nullptr;
    }
    // Their bitmaps leave the font's list while the list still exists.
    for (CGlyph& glyph : glyphs)
        glyph.Clear();
    while (!sizeUsers.IsEmpty()) {
        CQueue* record = sizeUsers.First();
        record->Unlink();
        delete static_cast<CSizeUser*>(record);
    }
}

// Walks only the layout in use and skips pages not yet asked for, so it creates no glyphs. fn also
// gets glyphs that are not loaded.
template <class Fn> void CFont::ForEachGlyph(Fn fn)
{
    if (paged) {
        for (CGlyph* page : pages)
            if (page)
                for (int32_t i = 0; i < KRGlyphCodesPerPage; ++i)
                    fn(page[i]);
    } else {
        for (CGlyph& glyph : glyphs)
            fn(glyph);
    }
}

// In the paged layout code 0x3042 is entry 0x42 of page 0x30; the inline table has no slot for
// codes from 256 up. A failed page or outline is not remembered, so the next request tries again.
CGlyph* CFont::LoadGlyph(uint16_t code)
{
    CGlyph* glyph = nullptr;
    if (paged) {
        CGlyph*& page = pages[(code >> 8) & 0xFF];
        if (!page)
            page = new (std::nothrow) CGlyph[KRGlyphCodesPerPage];
        if (!page)
            return nullptr;
        glyph = &page[code & 0xFF];
    } else {
        if (code >= KRGlyphCodesPerPage)
            return nullptr;
        glyph = &glyphs[code];
    }
    return glyph->Load(code, this) ? glyph : nullptr;
}

CGlyph* CFont::GetGlyph(uint16_t code) { return LoadGlyph(code); }

// The contours stay the glyph's property, which is why ReleaseGlyphShapes has nothing to do. The
// pointer is good only while the font lives.
CQueue* CFont::GetGlyphShapes(uint16_t code)
{
    CGlyph* glyph = GetGlyph(code);
    return glyph ? &glyph->contours : nullptr;
}

void CFont::ReleaseGlyphShapes(uint16_t) {}

void CFont::GetGlyphMetrics(uint16_t code, int32_t metrics[4])
{
    const CGlyph* glyph = GetGlyph(code);
    for (int i = 0; i < 4; ++i)
        metrics[i] = glyph ? glyph->metrics[i] : 0;
}

void CFont::GetGlyphBounds(uint16_t code, CFixedRect& bounds)
{
    if (const CGlyph* glyph = GetGlyph(code))
        bounds = glyph->bounds;
    else
        bounds.SetEmpty();
}

void CFont::GetGlyphInkBounds(uint16_t code, CFixedRect& bounds)
{
    if (const CGlyph* glyph = GetGlyph(code))
        bounds = glyph->inkBounds;
    else
        bounds.SetEmpty();
}

float CFont::GetGlyphArea(uint16_t code)
{
    const CGlyph* glyph = GetGlyph(code);
    return glyph ? glyph->area : 0.0f;
}

// True both for a glyph that could not be loaded and for one that has no contours, such as a
// blank.
bool CFont::IsGlyphEmpty(uint16_t code)
{
    const CGlyph* glyph = GetGlyph(code);
    return !glyph || glyph->contours.IsEmpty();
}

int32_t CFont::GetKerning(uint16_t first, uint16_t second)
{
    if (paged)
        return 0;
    auto* platform = dynamic_cast<TKRFont*>(font.Get());
    if (!platform)
        return 0;
    // Dividing by the platform font's size gives ems: a kerning of -1.5 at size 12 is -0.125, or
    // -8192 in 16.16.
    return KRRoundToFixed(platform->GetKerning(first, second) / platform->GetSize());
}

void CFont::AdvancePen(CGlyph* glyph, int32_t size, CFixedPoint& pen) const
{
    // The advance times the size needs 64 bits before it is back in 16.16.
    pen.x += static_cast<int32_t>(static_cast<int64_t>(size) * glyph->metrics[2] / 65536);
    // An advance of 0.5 em (32768) at size 12 (786432) gives 393216, which is 6 pixels. The
    // division truncates toward zero, where a shift would round negative advances down.
    pen.y += static_cast<int32_t>(static_cast<int64_t>(size) * glyph->metrics[3] / 65536);
}

void CFont::DrawChar(CPixelMap<uint32_t>& target, uint16_t code, int32_t size, CFixedPoint& pen,
                     uint32_t colour, int32_t opacity, KRBlendMode mode, const CPixelRect* clip)
{
    if (!paged) {
        DrawCharFromBitmap(target, code, size, pen, colour, opacity, mode, clip);
        return;
    }
    CGlyph* glyph = GetGlyph(code);
    if (!glyph)
        return;
    if (code != 32 && code != 13 &&
        !DrawCachedBitmap(target, code, size, pen, colour, opacity, mode, clip)) {
        CFixedMatrix matrix;
        matrix.Set(size, 0, 0, size, pen.x, pen.y);
        const CPixelRect whole(0, 0, target.height, target.width);
        for (CQueue* link = glyph->contours.First(); link != &glyph->contours; link = link->next) {
            CShape* contour = CShape::FromLink(link);
            // The contours are shared by all draws of this glyph, so colour and opacity must be
            // set again before each fill.
            contour->fillColor = colour;
            contour->fillOpacity = opacity;
            KRFillShape32(converter, contour, mode, matrix, target, clip ? *clip : whole);
        }
    }
    AdvancePen(glyph, size, pen);
}

int32_t CFont::AddRef() { return ++referenceCount; }

// With size users left the font outlives its last reference, and RemoveSizeUser deletes it later.
// The count is copied first because the member is gone after the delete.
int32_t CFont::Release()
{
    const int32_t left = --referenceCount;
    if (left <= 0 && sizeUsers.IsEmpty()) {
        Unlink();
        delete this;
    }
    return left;
}

int32_t CFont::AddSizeUser(int32_t size)
{
    CSizeUser* record = FindSizeUser(sizeUsers, size);
    if (!record) {
        record = new (std::nothrow) CSizeUser;
        if (!record)
            return 0;
        record->size = size;
        sizeUsers.Append(record);
    }
    return ++record->users;
}

void CFont::RemoveSizeUser(int32_t size)
{
    CSizeUser* record = FindSizeUser(sizeUsers, size);
    if (!record || --record->users > 0)
        return;
    record->Unlink();
    delete record;
    // The record is already gone here, but the font must still exist while its glyphs give their
    // bitmaps back, so the deletion check comes last.
    ForEachGlyph([size](CGlyph& glyph) { glyph.FreeBitmapsOfSize(size); });
    if (sizeUsers.IsEmpty() && referenceCount <= 0) {
        Unlink();
        delete this;
    }
}

void CFont::GetStatistics(CFontStatistics& s)
{
    s = CFontStatistics();
    s.references = referenceCount;
    for (CQueue* link = sizeUsers.First(); link != &sizeUsers; link = link->next)
        ++s.sizeUsers;
    ForEachGlyph([&s](CGlyph& glyph) {
        if (!glyph.loaded)
            return;
        ++s.glyphs;
        for (CQueue* link = glyph.bitmaps.First(); link != &glyph.bitmaps; link = link->next) {
            ++s.nodes;
            for (CGlyphBitmap* bitmap : static_cast<CScaledBitmapCache*>(link)->slots) {
                if (!bitmap)
                    continue;
                ++s.bitmaps;
                s.bytes += bitmap->capacity + static_cast<int32_t>(sizeof(CGlyphBitmap));
            }
        }
    });
}
