/*
 * Turns a platform font's outline into a tree of closed contours in ems and derives the glyph's
 * metrics, bounds and area from it. Load hands the outline procs to the platform font together
 * with an OutlineBuild, which carries the open contour from one call to the next. Each closed
 * contour goes to KRInsertContour, which nests it by containment. The glyph also owns the bitmap
 * nodes that CFont adds, and freeing them keeps the font's bitmap list and count in step.
 */
#include "CGlyph.h"

#include <cmath>
#include <new>

#include "CFont.h"
#include "CShape.h"
#include "KRErrors.h"
#include "KRFixedMath.h"

namespace {

// What the outline routines build on.
struct OutlineBuild {
    CShape* current = nullptr;
    TKRFloatPoint at = TKRFloatPoint(0, 0);
    CQueue* contours = nullptr;
    float scale = 1.0f;

    // Scales to ems and flips y, since the outline's y grows upwards and the pixel rows downwards.
    // At size 12 the point (6, 9) becomes (0.5, -0.75), or (32768, -49152).
    CFixedPoint Convert(const TKRFloatPoint& p) const
    {
        const float x = p.x * scale;
        const float y = -p.y * scale;
        return CFixedPoint(KRRoundToFixed(x), KRRoundToFixed(y));
    }
    void DropCurrent()
    {
        delete current;
        current = nullptr;
    }
};

OutlineBuild& Build(void* data) { return *static_cast<OutlineBuild*>(data); }

int32_t KRGlyphMoveTo(const TKRFloatPoint& point, int32_t, void* data)
{
    OutlineBuild& b = Build(data);
    b.DropCurrent(); // a contour the outline never closed
    b.current = new (std::nothrow) CShape;
    if (b.current) {
        b.current->BeginPath();
        b.current->flags |= KRShapeEvenOdd;
        b.current->MoveTo(b.Convert(point));
    }
    // Kept in the outline's own units, not converted, because KRGlyphConicTo computes its control
    // points from it before conversion.
    b.at = point;
    return 0;
}

int32_t KRGlyphCubicTo(const TKRFloatPoint& c1, const TKRFloatPoint& c2, const TKRFloatPoint& point,
                       void* data)
{
    OutlineBuild& b = Build(data);
    b.at = point;
    if (b.current)
        b.current->CurveTo(b.Convert(c1), b.Convert(c2), b.Convert(point));
    return 0;
}

int32_t KRGlyphLineTo(const TKRFloatPoint& point, void* data)
{
    OutlineBuild& b = Build(data);
    b.at = point;
    if (b.current)
        b.current->LineTo(b.Convert(point));
    return 0;
}

// Raises the quadratic curve to the cubic of the same shape, whose controls lie two thirds of the
// way from each end to the single control. From (0, 0) with control (3, 6) to (6, 0) they are (2,
// 4) and (4, 4).
int32_t KRGlyphConicTo(const TKRFloatPoint& control, const TKRFloatPoint& point, void* data)
{
    const TKRFloatPoint p0 = Build(data).at;
    const TKRFloatPoint c1(p0.x + 2.0f / 3.0f * (control.x - p0.x),
                           p0.y + 2.0f / 3.0f * (control.y - p0.y));
    const TKRFloatPoint c2(c1.x + (point.x - p0.x) / 3.0f, c1.y + (point.y - p0.y) / 3.0f);
    return KRGlyphCubicTo(c1, c2, point, data);
}

int32_t KRGlyphClose(void* data)
{
    OutlineBuild& b = Build(data);
    if (b.current) {
        CShape* contour = b.current;
        // From here the contour belongs to the tree, so DropCurrent must no longer see it.
        b.current = nullptr;
        contour->EndPath();
        KRInsertContour(*b.contours, contour, 0);
    }
    return 0;
}

} // namespace

// depth alternates between 0 and 1 with each level of nesting and sets the orientation: in a ring
// the outer contour gets 0 and the hole 1. A contour goes down into the first sibling that
// contains it.
void KRInsertContour(CQueue& list, CShape* contour, int depth)
{
    for (CQueue* link = list.First(); link != &list; link = link->next) {
        CShape* c = CShape::FromLink(link);
        if (contour->LiesInside(*c)) {
            KRInsertContour(c->children, contour, 1 - depth);
            c->SetOrientation(depth);
            return;
        }
    }
    list.Append(contour);
    // Contours may arrive inside first, so siblings that lie in the new one move down into its
    // children. The next link is read beforehand because unlinking changes the current one.
    for (CQueue* link = list.First(); link != &list;) {
        CQueue* next = link->next;
        CShape* c = CShape::FromLink(link);
        if (c != contour && c->LiesInside(*contour)) {
            c->Unlink();
            KRInsertContour(contour->children, c, 1 - depth);
        }
        link = next;
    }
    contour->SetOrientation(depth);
}

CGlyph::CGlyph() : owner(nullptr), loaded(0), metrics{0, 0, 0, 0}, bounds(), inkBounds(), area(0.0f)
{
    bounds.SetEmpty();
    inkBounds.SetEmpty();
}

CGlyph::~CGlyph() { Clear(); }

// Metrics, bounds and area keep their old values; with loaded at 0 the next Load writes them
// afresh.
void CGlyph::Clear()
{
    FreeBitmaps();
    FreeContours();
    loaded = 0;
}

void CGlyph::FreeContours()
{
    while (!contours.IsEmpty()) {
        CShape* c = CShape::FromLink(contours.First());
        c->Unlink();
        delete c;
    }
}

// Each pass removes the node it finds, which is what ends the loop.
void CGlyph::FreeBitmaps()
{
    while (!bitmaps.IsEmpty()) {
        auto* node = static_cast<CScaledBitmapCache*>(bitmaps.First());
        FreeBitmapsOfSize(node->size);
    }
}

CScaledBitmapCache* CGlyph::FindNode(int32_t size) const
{
    for (CQueue* link = bitmaps.First(); link != &bitmaps; link = link->next) {
        auto* node = static_cast<CScaledBitmapCache*>(link);
        if (node->size == size)
            return node;
    }
    return nullptr;
}

// Bitmaps are also linked in the font's list, so each leaves it and the count before its memory
// goes. Recycled ones have already cleared their slot here.
void CGlyph::FreeBitmapsOfSize(int32_t size)
{
    CScaledBitmapCache* node = FindNode(size);
    if (!node)
        return;
    for (CGlyphBitmap*& slot : node->slots) {
        if (!slot)
            continue;
        slot->Unlink();
        if (owner)
            --owner->bitmapCount;
        KRFreeGlyphBitmap(slot);
        slot = nullptr;
    }
    node->Unlink();
    delete node;
}

// Runs the outline walk once per glyph. On failure loaded stays 0, and the next call clears what
// is left and starts again.
bool CGlyph::Load(uint16_t code, CFont* font)
{
    if (loaded)
        return true;
    owner = font;
    FreeContours();
    IKRFont* platform = font ? font->GetPlatformFont() : nullptr;
    if (!platform)
        return false;
    OutlineBuild build;
    build.contours = &contours;
    build.scale = 1.0f / platform->GetSize();
    KRGlyphOutlineProcs procs;
    procs.move = KRGlyphMoveTo;
    procs.line = KRGlyphLineTo;
    procs.quad = KRGlyphConicTo;
    procs.cubic = KRGlyphCubicTo;
    procs.close = KRGlyphClose;
    float advance[3] = {0.0f, 0.0f, 0.0f};
    int32_t result = 0;
    // The open contour is in no list yet, so it has to be freed here before the exception travels
    // on.
    try {
        result = platform->GetGlyphOutline(procs, code, advance, &build);
    } catch (...) {
        build.DropCurrent();
        FreeContours();
        throw;
    }
    // A contour still open when the walk ends was never closed: it is no outline.
    build.DropCurrent();
    // Only this result counts as failure. With any other the glyph is loaded as it stands, even
    // without contours, and the font is not asked again.
    if (result == static_cast<int32_t>(KRErrOutOfMemory)) {
        FreeContours();
        return false;
    }
    const float ax = build.scale * advance[1];
    const float ay = build.scale * -advance[2];
    metrics[0] = metrics[1] = 0;
    metrics[2] = KRRoundToFixed(ax);
    metrics[3] = KRRoundToFixed(ay);
    bounds.SetEmpty();
    area = 0.0f;
    for (CQueue* link = contours.First(); link != &contours; link = link->next) {
        CShape* c = CShape::FromLink(link);
        bounds.Union(c->bounds);
        area += c->GetArea();
    }
    inkBounds = bounds;
    // Shrinks or grows the box about its centre until its area equals the outline's. A box of 1.0
    // by 0.8 em with an outline area of 0.2 has the ratio 0.25, so the factor is 0.5 and the
    // result 0.5 by 0.4. The tests keep a box without width or height out of the division.
    if (area != 0.0f && !bounds.IsEmpty() && bounds.Width() > 0 && bounds.Height() > 0) {
        const double w = bounds.Width() / 65536.0, h = bounds.Height() / 65536.0;
        inkBounds.ScaleAboutCentre(KRRoundToFixed(std::sqrt(area / (w * h))));
    }
    loaded = 1;
    return true;
}
