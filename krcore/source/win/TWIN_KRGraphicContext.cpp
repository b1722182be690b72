/*
 * Draws shapes, pixels and text through GDI into a device context that the caller supplies and
 * that is not released here. Setters such as SetPen, SetFillColor and SetTextStyle create GDI
 * objects and leave them selected; the Frame and Paint calls then use what is selected, while the
 * WithColor calls bring a temporary brush of their own. The constructor and the first SetPen keep
 * the device's original objects, and the destructor selects them back before it deletes the
 * context's own. Shapes arrive in context coordinates and are shifted by fOrigin on their way to
 * GDI. Without a device context the drawing calls do nothing.
 */
#include "TWIN_KRGraphicContext.h"

#include <cmath>
#include <vector>

#include "KRFixedString.h"
#include "KRPolygon.h"
#include "KRString.h"

namespace {

constexpr double kRadiansPerDegree = 0.0174532925199433;
// Used as a coordinate that means no limit: GetClipBounds reports it when no clip region is set,
// and ScrollRect builds a clip rectangle from it that is far larger than an ordinary scroll area.
constexpr int32_t kUnlimited = 32767;

static_assert(sizeof(TKRPoint) == sizeof(POINT), "polygon points go to GDI as they are");

// An object selected into a device context while it lives.
class TSelection {
public:
    // A null object selects nothing, so the device keeps its current object and the destructor has
    // nothing to undo. Drawing then goes on with whatever was selected before.
    TSelection(HDC dc, HGDIOBJ object)
        : fDC(dc), fPrevious(object ? SelectObject(dc, object) : nullptr)
    {
    }
    ~TSelection()
    {
        if (fPrevious)
            SelectObject(fDC, fPrevious);
    }
    // A copy would select the previous object a second time, possibly over something selected in
    // the meantime.
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC fDC;
    HGDIOBJ fPrevious;
};

// A GDI object made for one call and deleted at its end (after any selection of it
// declared later has been undone).
class TTemporary {
public:
    explicit TTemporary(HGDIOBJ object) : fObject(object) {}
    ~TTemporary()
    {
        if (fObject)
            DeleteObject(fObject);
    }
    // A copy would delete the same handle twice.
    TTemporary(const TTemporary&) = delete;
    TTemporary& operator=(const TTemporary&) = delete;
    HGDIOBJ Get() const { return fObject; }

private:
    HGDIOBJ fObject;
};

// The text as UTF-16 with its terminating zero.
std::vector<wchar_t> Wide(const TKRString& text)
{
    // The extra unit is the terminator, and the zero fill makes the buffer end properly even if
    // the copy writes fewer units than there is room for.
    std::vector<wchar_t> units(text.GetCharCount() + 1, 0);
    text.CopyToUTF16(reinterpret_cast<uint16_t*>(units.data()),
                     static_cast<uint32_t>(units.size()));
    return units;
}

// Counts the units before the first zero and never reads past the vector. GDI text calls take this
// length, so the terminator is neither measured nor drawn.
int WideLength(const std::vector<wchar_t>& units)
{
    int n = 0;
    while (static_cast<size_t>(n) < units.size() && units[n])
        ++n;
    return n;
}

} // namespace

TWIN_KRGraphicContext::TWIN_KRGraphicContext(HDC dc, HWND window)
    : fPaintBrush(nullptr), fDC(dc), fWindow(window), fDCCopy(dc), fBaseClipRegion(nullptr),
      fFontOwned(0), fFont(KRGetDialogFont()), fPreviousBrush(nullptr), fPreviousFont(nullptr),
      fPreviousPen(nullptr), fPen(nullptr)
{
    fPenPattern = KRPenPatternSolid;
    fPenWidth = 1;
    fPenMode = KRPenModeCopy;
    // The original font and brush are remembered only here. Later setters discard what
    // SelectObject returns, because by then it is an object of this context and not the device's.
    if (fDC) {
        if (fFont)
            fPreviousFont = SelectObject(fDC, fFont);
        // Text is drawn over what is already there, without filling the cell behind each
        // character.
        SetBkMode(fDC, TRANSPARENT);
    }
    fPaintBrush = CreateSolidBrush(RGB(0, 0, 0));
    if (fDC && fPaintBrush)
        fPreviousBrush = SelectObject(fDC, fPaintBrush);
}

TWIN_KRGraphicContext::~TWIN_KRGraphicContext()
{
    // What the device had goes back in before anything of ours is deleted: GDI keeps
    // an object that is still selected.
    if (fDC) {
        if (fPreviousBrush)
            SelectObject(fDC, fPreviousBrush);
        if (fPreviousFont)
            SelectObject(fDC, fPreviousFont);
        // Stays null until SetPen has selected a pen for the first time, so a context that never
        // changed its pen has nothing to put back.
        if (fPreviousPen)
            SelectObject(fDC, fPreviousPen);
    }
    if (fPaintBrush)
        DeleteObject(fPaintBrush);
    // The dialog font from the constructor is not owned and must survive this context; only a font
    // that SetTextStyle marked as owned is deleted.
    if (fFontOwned && fFont)
        DeleteObject(fFont);
    if (fPen)
        DeleteObject(fPen);
}

// Moves a rectangle from context to device coordinates; its size stays the same. With the origin
// at (10, 20), left 0, top 0, right 5, bottom 5 becomes 10, 20, 15, 25.
RECT TWIN_KRGraphicContext::DeviceRect(const TKRRect& rect) const
{
    return RECT{rect.left + fOrigin.x, rect.top + fOrigin.y, rect.right + fOrigin.x,
                rect.bottom + fOrigin.y};
}

// ---- clipping

void TWIN_KRGraphicContext::ResetClip()
{
    // Selecting a null region removes clipping altogether, so without a base region this lifts
    // every limit set by ClipToRect and ClipOutRect.
    if (fDC)
        SelectClipRgn(fDC, fBaseClipRegion);
}

void TWIN_KRGraphicContext::ClipToRect(const TKRRect& rect)
{
    // Intersecting can only shrink the clip. To move to a different or larger area, ResetClip has
    // to come first.
    if (fDC)
        IntersectClipRect(fDC, rect.left, rect.top, rect.right, rect.bottom);
}

void TWIN_KRGraphicContext::ClipOutRect(const TKRRect& rect)
{
    if (fDC)
        ExcludeClipRect(fDC, rect.left, rect.top, rect.right, rect.bottom);
}

void TWIN_KRGraphicContext::GetClipBounds(TKRRect& bounds)
{
    if (!fDC)
        return;
    // The region serves only to ask whether a clip region is set at all: GetClipRgn answers 1 if
    // so and 0 if not, and needs a valid region to copy into. The bounds themselves come from
    // GetClipBox.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    const int clipped = probe ? GetClipRgn(fDC, probe) : 0;
    if (probe)
        DeleteObject(probe);
    RECT box = {0, 0, 0, 0};
    const int kind = GetClipBox(fDC, &box);
    if (clipped != 1 || kind == NULLREGION || kind == ERROR)
        bounds = TKRRect(-kUnlimited, -kUnlimited, kUnlimited, kUnlimited);
    else
        bounds = TKRRect(box.left, box.top, box.right, box.bottom);
}

// Shifts the pixels of a rectangle and reports the strips left to redraw: first for the horizontal
// move, second for the vertical one. Both are in context coordinates, without the origin, so the
// caller can draw into them directly.
void TWIN_KRGraphicContext::ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy, TKRRect& first,
                                       TKRRect& second)
{
    if (!fDC)
        return;
    const RECT scrolled = DeviceRect(rect);
    const RECT clip = {-kUnlimited, -kUnlimited, kUnlimited, kUnlimited};
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    ScrollDC(fDC, dx, dy, &scrolled, &clip, uncovered, nullptr);
    // The uncovered area is also queued for the window's next paint; FALSE keeps the background
    // from being erased for it.
    if (fWindow && uncovered)
        InvalidateRgn(fWindow, uncovered, FALSE);
    if (uncovered)
        DeleteObject(uncovered);
    first = rect;
    // Content moving left uncovers the right edge, and content moving right the left edge. For a
    // rectangle from 0 to 100, dx = -10 gives 90 to 100 and dx = 10 gives 0 to 10. With dx = 0 the
    // strip runs from 100 to 100 and is empty; dy works the same way below.
    if (dx < 1)
        first.left = first.right + dx;
    else
        first.right = first.left + dx;
    second = rect;
    if (dy < 1)
        second.top = second.bottom + dy;
    else
        second.bottom = second.top + dy;
}

// ---- pixels

bool TWIN_KRGraphicContext::GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y)
{
    if (!fDC)
        return false;
    const COLORREF value = ::GetPixel(fDC, x + fOrigin.x, y + fOrigin.y);
    // GDI reports this for a pixel outside the clip region, among other failures. The caller's
    // colour is left unchanged then.
    if (value == CLR_INVALID)
        return false;
    // Each 8-bit channel goes into the high byte of its 16-bit one, so 0xFF becomes 0xFF00, not
    // 0xFFFF.
    colour = TKRColorRGB16(static_cast<uint16_t>(GetRValue(value) << 8),
                           static_cast<uint16_t>(GetGValue(value) << 8),
                           static_cast<uint16_t>(GetBValue(value) << 8));
    return true;
}

void TWIN_KRGraphicContext::SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour)
{
    if (fDC)
        ::SetPixel(fDC, x + fOrigin.x, y + fOrigin.y, KRGDIColor(colour));
}

// ---- pen and colours

void TWIN_KRGraphicContext::SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                                   const TKRColorRGB16& colour)
{
    // Stored even without a device context, since SetPenColor builds its new pen from the stored
    // mode, pattern and width.
    StorePenState(mode, pattern, width, colour.red, colour.green, colour.blue);
    if (!fDC)
        return;
    // A wide pen would otherwise straddle the outline; the inside-frame style keeps it within the
    // bounds of the framed shape. A dashed or dotted pattern replaces this choice.
    int style = width >= 2 ? PS_INSIDEFRAME : PS_SOLID;
    if (pattern == KRPenPatternDashed)
        style = PS_DASH;
    else if (pattern == KRPenPatternDotted)
        style = PS_DOT;
    const int penWidth = width == 0 ? 1 : static_cast<int>(width);
    HPEN pen = CreatePen(style, penWidth, KRGDIColor(colour) | KRPenColorFlag);
    if (!pen)
        return;
    // In invert mode, drawing the same line twice restores the pixels below. The raster mode
    // belongs to the device, so it also affects the interiors of filled shapes and lasts until the
    // next SetPen.
    SetROP2(fDC, mode == KRPenModeInvert ? R2_NOTXORPEN : R2_COPYPEN);
    // The new pen goes in before the old one is deleted, as GDI does not properly free a pen that
    // is still selected. Only the first call sees the device's own pen here.
    HGDIOBJ previous = SelectObject(fDC, pen);
    // Only pens of this context are deleted; the device's own goes back at the end.
    if (fPen)
        DeleteObject(fPen);
    else
        fPreviousPen = previous;
    fPen = pen;
}

void TWIN_KRGraphicContext::SetFillColor(const TKRColorRGB16& colour)
{
    fFillColor = colour;
    if (!fDC)
        return;
    HBRUSH brush = CreateSolidBrush(KRGDIColor(colour));
    if (!brush)
        return;
    // Selecting the new brush first releases the old one from the device, so that it can be
    // deleted. If creation failed above, the old brush stays in use.
    SelectObject(fDC, brush);
    if (fPaintBrush)
        DeleteObject(fPaintBrush);
    fPaintBrush = brush;
}

// Only remembered: EraseRect and the background fill of DrawTextInRect make a brush from it when
// they need one. The device's own background colour is set by SetTextBackColor.
void TWIN_KRGraphicContext::SetBackColor(const TKRColorRGB16& colour) { fBackColor = colour; }

void TWIN_KRGraphicContext::SetPenColor(const TKRColorRGB16& colour)
{
    SetPen(fPenMode, fPenPattern, fPenWidth, colour);
}

void TWIN_KRGraphicContext::SetTextColor(const TKRColorRGB16& colour)
{
    if (!fDC)
        return;
    TKRGraphicContext::SetTextColor(colour);
    ::SetTextColor(fDC, KRGDIColor(colour));
}

void TWIN_KRGraphicContext::SetTextBackColor(const TKRColorRGB16& colour)
{
    if (fDC)
        SetBkColor(fDC, KRGDIColor(colour));
}

// ---- lines

void TWIN_KRGraphicContext::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!fDC)
        return;
    // GDI leaves out the end pixel of a line, and the current position moves to that end, where a
    // following LineBy or LineTo continues.
    MoveToEx(fDC, x1 + fOrigin.x, y1 + fOrigin.y, nullptr);
    ::LineTo(fDC, x2 + fOrigin.x, y2 + fOrigin.y);
}

void TWIN_KRGraphicContext::MoveBy(int32_t dx, int32_t dy)
{
    if (!fDC)
        return;
    POINT at = {0, 0};
    // The position read back is already in device coordinates and includes the origin, so only the
    // distance is added; adding the origin again would shift the pen twice.
    GetCurrentPositionEx(fDC, &at);
    MoveToEx(fDC, at.x + dx, at.y + dy, nullptr);
}

void TWIN_KRGraphicContext::MoveTo(int32_t x, int32_t y)
{
    if (fDC)
        MoveToEx(fDC, x + fOrigin.x, y + fOrigin.y, nullptr);
}

void TWIN_KRGraphicContext::LineBy(int32_t dx, int32_t dy)
{
    if (!fDC)
        return;
    POINT at = {0, 0};
    GetCurrentPositionEx(fDC, &at);
    ::LineTo(fDC, at.x + dx, at.y + dy);
}

void TWIN_KRGraphicContext::LineTo(int32_t x, int32_t y)
{
    if (fDC)
        ::LineTo(fDC, x + fOrigin.x, y + fOrigin.y);
}

// ---- rectangles

void TWIN_KRGraphicContext::EraseRect(const TKRRect& rect)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    TTemporary brush(CreateSolidBrush(KRGDIColor(fBackColor)));
    if (brush.Get())
        FillRect(fDC, &r, static_cast<HBRUSH>(brush.Get()));
}

void TWIN_KRGraphicContext::InvertRect(const TKRRect& rect)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    // Inverts each destination pixel, so a second call with the same rectangle restores the
    // picture. HighlightRect relies on this to switch a highlight on and off.
    PatBlt(fDC, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
}

void TWIN_KRGraphicContext::HighlightRect(const TKRRect& rect) { InvertRect(rect); }

void TWIN_KRGraphicContext::FrameRect(const TKRRect& rect)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    // A thin dotted frame is drawn as a focus rectangle, which GDI combines with the screen by
    // exclusive or. A second call on the same rectangle removes it, and the pen's colour plays no
    // part.
    if (fPenPattern == KRPenPatternDotted && fPenWidth == 1) {
        DrawFocusRect(fDC, &r);
        return;
    }
    // Rectangle fills as well as outlines; the hollow brush keeps the inside untouched.
    TSelection hollow(fDC, GetStockObject(NULL_BRUSH));
    Rectangle(fDC, r.left, r.top, r.right, r.bottom);
}

void TWIN_KRGraphicContext::FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    // Text and background colour are read before the fill and set again after it, so the device
    // leaves this call with the ones it had.
    const COLORREF text = ::GetTextColor(fDC), back = GetBkColor(fDC);
    TTemporary brush(CreateSolidBrush(KRGDIColor(colour)));
    if (brush.Get())
        FillRect(fDC, &r, static_cast<HBRUSH>(brush.Get()));
    ::SetTextColor(fDC, text);
    SetBkColor(fDC, back);
}

void TWIN_KRGraphicContext::PaintRect(const TKRRect& rect)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    // Without a pen GDI leaves out the right and bottom edges.
    TSelection noPen(fDC, GetStockObject(NULL_PEN));
    // The interior comes from the brush of SetFillColor. The added pixel makes up for the missing
    // edges: a rectangle from 0 to 10 is passed as 0 to 11 and covers pixels 0 to 9, as FillRect
    // would.
    Rectangle(fDC, r.left, r.top, r.right + 1, r.bottom + 1);
}

void TWIN_KRGraphicContext::ShadeRect(const TKRRect& rect)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    // A stock object belongs to the system and needs no deletion, so it is selected without a
    // TTemporary.
    TSelection grey(fDC, GetStockObject(LTGRAY_BRUSH));
    PatBlt(fDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xFA0089);
}

void TWIN_KRGraphicContext::FrameRoundRect(const TKRRect& rect, int32_t radius)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    // RoundRect wants the full width and height of the corner ellipse, not its radius: a radius of
    // 8 is passed as 16.
    const int corner = 2 * static_cast<int16_t>(radius);
    TSelection hollow(fDC, GetStockObject(NULL_BRUSH));
    RoundRect(fDC, r.left, r.top, r.right, r.bottom, corner, corner);
}

void TWIN_KRGraphicContext::FillRoundRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour,
                                                   int32_t radius)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    const int corner = 2 * static_cast<int16_t>(radius);
    TTemporary brush(CreateSolidBrush(KRGDIColor(colour)));
    TSelection noPen(fDC, GetStockObject(NULL_PEN));
    TSelection fill(fDC, brush.Get());
    RoundRect(fDC, r.left, r.top, r.right, r.bottom, corner, corner);
}

void TWIN_KRGraphicContext::PaintRoundRect(const TKRRect& rect, int32_t radius)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    const int corner = 2 * static_cast<int16_t>(radius);
    TSelection noPen(fDC, GetStockObject(NULL_PEN));
    RoundRect(fDC, r.left, r.top, r.right, r.bottom, corner, corner);
}

// ---- ovals and arcs

void TWIN_KRGraphicContext::FrameOval(const TKRRect& rect)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    TSelection hollow(fDC, GetStockObject(NULL_BRUSH));
    Ellipse(fDC, r.left, r.top, r.right, r.bottom);
}

void TWIN_KRGraphicContext::FillOvalWithColor(const TKRRect& rect, const TKRColorRGB16& colour)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    TTemporary brush(CreateSolidBrush(KRGDIColor(colour)));
    TSelection noPen(fDC, GetStockObject(NULL_PEN));
    TSelection fill(fDC, brush.Get());
    Ellipse(fDC, r.left, r.top, r.right, r.bottom);
}

void TWIN_KRGraphicContext::PaintOval(const TKRRect& rect)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    // A corner ellipse as large as the rectangle leaves no straight sides, so the rounded
    // rectangle becomes an oval: a 40 by 20 rectangle gets 40 by 20 corners.
    RoundRect(fDC, r.left, r.top, r.right, r.bottom, r.right - r.left, r.bottom - r.top);
}

// Turns a start angle and a sweep, both in degrees, into the two points that Arc and Pie expect.
// The angles are scaled by half the width and half the height, so in a rectangle that is not
// square 45 degrees points towards a corner. For a rectangle from (0, 0) to (100, 50), start 0 and
// arc 30 give (100, 25) and (93, 37), with fractions cut off.
void TWIN_KRGraphicContext::ArcPoints(const RECT& r, float start, float arc, POINT& from,
                                      POINT& to) const
{
    const double hw = (r.right - r.left) / 2.0, hh = (r.bottom - r.top) / 2.0;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double a = static_cast<double>(start) * kRadiansPerDegree;
    const double b = (static_cast<double>(start) + static_cast<double>(arc)) * kRadiansPerDegree;
    from =
        POINT{static_cast<LONG>(std::cos(a) * hw + cx), static_cast<LONG>(std::sin(a) * hh + cy)};
    to = POINT{static_cast<LONG>(std::cos(b) * hw + cx), static_cast<LONG>(std::sin(b) * hh + cy)};
}

void TWIN_KRGraphicContext::FrameArc(const TKRRect& rect, float start, float arc)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    POINT from, to;
    ArcPoints(r, start, arc, from, to);
    // GDI uses the points only for their direction from the centre, so the lost fractions hardly
    // change the angle and the curve still follows the rectangle's ellipse.
    Arc(fDC, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y);
}

void TWIN_KRGraphicContext::PaintArc(const TKRRect& rect, float start, float arc)
{
    if (!fDC)
        return;
    const RECT r = DeviceRect(rect);
    POINT from, to;
    ArcPoints(r, start, arc, from, to);
    TSelection noPen(fDC, GetStockObject(NULL_PEN));
    // Pie joins both ends of the curve to the centre and fills the wedge with the current brush;
    // without a pen it gets no outline.
    Pie(fDC, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y);
}

// ---- polygons: drawn through a viewport at the context's origin

namespace {

// Lets GDI add the origin to polygon points, which are passed on in place and so cannot be shifted
// one by one. The earlier viewport origin comes back when the object goes out of scope; otherwise
// later calls, which add fOrigin themselves, would be shifted twice.
class TViewportAt {
public:
    TViewportAt(HDC dc, const TKRPoint& origin) : fDC(dc)
    {
        SetViewportOrgEx(fDC, origin.x, origin.y, &fPrevious);
    }
    ~TViewportAt() { SetViewportOrgEx(fDC, fPrevious.x, fPrevious.y, nullptr); }
    TViewportAt(const TViewportAt&) = delete;
    TViewportAt& operator=(const TViewportAt&) = delete;

private:
    HDC fDC;
    POINT fPrevious = {0, 0};
};

// Reads the polygon's own points without a copy, which relies on the size check at the top. The
// pointer belongs to the polygon and is meant for the call at hand.
const POINT* PointsOf(const TKRPolygon& polygon)
{
    return reinterpret_cast<const POINT*>(polygon.GetPoints());
}

} // namespace

void TWIN_KRGraphicContext::FramePolygon(const TKRPolygon& polygon)
{
    if (!fDC || polygon.GetPointCount() < 1)
        return;
    TViewportAt viewport(fDC, fOrigin);
    // Polyline does not join the last point to the first, so an outline is closed only if the
    // polygon repeats its first point at the end. Polygon, used for the fills, closes the shape
    // itself.
    Polyline(fDC, PointsOf(polygon), polygon.GetPointCount());
}

void TWIN_KRGraphicContext::FillPolygonWithColor(const TKRPolygon& polygon,
                                                 const TKRColorRGB16& colour)
{
    if (!fDC || polygon.GetPointCount() < 1)
        return;
    // The outline has the colour of the fill, so the edge pixels that a bare interior fill leaves
    // out are covered too.
    TTemporary pen(CreatePen(PS_SOLID, 1, KRGDIColor(colour) | KRPenColorFlag));
    TTemporary brush(CreateSolidBrush(KRGDIColor(colour)));
    TSelection outline(fDC, pen.Get());
    TSelection fill(fDC, brush.Get());
    TViewportAt viewport(fDC, fOrigin);
    Polygon(fDC, PointsOf(polygon), polygon.GetPointCount());
}

void TWIN_KRGraphicContext::PaintPolygon(const TKRPolygon& polygon)
{
    if (!fDC || polygon.GetPointCount() < 1)
        return;
    TSelection noPen(fDC, GetStockObject(NULL_PEN));
    TViewportAt viewport(fDC, fOrigin);
    Polygon(fDC, PointsOf(polygon), polygon.GetPointCount());
}

// ---- text

void TWIN_KRGraphicContext::SetTextStyle(const TKRTextStyle& style)
{
    if (!fDC)
        return;
    TKRGraphicContext::SetTextStyle(style); // the own font information is stale now
    fTextStyle.Assign(style);
    HFONT font = nullptr;
    const bool owned = KRCreateFontForStyle(style, font);
    // Without a new font the previous one stays selected and keeps its owner flag, so text can
    // still be drawn.
    if (!font)
        return;
    SelectObject(fDC, font);
    // The old font is deleted only after the new one has replaced it in the device. The comparison
    // covers getting the same handle again, where deleting would destroy the font just selected.
    if (fFontOwned && fFont && fFont != font)
        DeleteObject(fFont);
    fFont = font;
    fFontOwned = owned ? 1 : 0;
}

uint32_t TWIN_KRGraphicContext::GetTextWidth(const TKRString& text)
{
    if (!fDC)
        return 0;
    const std::vector<wchar_t> units = Wide(text);
    SIZE extent = {0, 0};
    // Measures with the font now selected in the device, so SetTextStyle has to come before it. A
    // failed measurement counts as width 0.
    if (!GetTextExtentPoint32W(fDC, units.data(), WideLength(units), &extent))
        return 0;
    return static_cast<uint32_t>(extent.cx);
}

void TWIN_KRGraphicContext::DrawTextInRect(const TKRRect& rect, const TKRString& text,
                                           uint32_t alignment, uint32_t flags)
{
    if (!fDC)
        return;
    UINT format = DT_LEFT;
    // The low four bits choose the horizontal alignment: 2 is centred, 4 is right, and other
    // values fall back to left. Truncation is asked for by the KRTruncateMask bits of the same
    // argument.
    switch (alignment & 0xF) {
    case 2:
        format = DT_CENTER;
        break;
    case 4:
        format = DT_RIGHT;
        break;
    default:
        break;
    }
    RECT r = DeviceRect(rect);
    if (flags & 0x1) {
        TTemporary brush(CreateSolidBrush(KRGDIColor(fBackColor)));
        if (brush.Get())
            FillRect(fDC, &r, static_cast<HBRUSH>(brush.Get()));
    }
    // Truncation changes the string, so it works on a copy and the caller's text stays whole.
    TKRString255 copy(text);
    if (alignment & KRTruncateMask)
        TruncateText(copy, static_cast<int16_t>(rect.right - rect.left), alignment);
    // 0x4 wins over 0x2, and with neither the text wraps at words. GDI centres vertically only on
    // a single line, hence the pair. Flags of 0x5, for instance, fill the background and then draw
    // one vertically centred line.
    if (flags & 0x4)
        format |= DT_SINGLELINE | DT_VCENTER;
    else if (flags & 0x2)
        format |= DT_SINGLELINE;
    else
        format |= DT_WORDBREAK;
    // Unless 0x8 is set, an ampersand is drawn as it is instead of underlining the next character.
    if (!(flags & 0x8))
        format |= DT_NOPREFIX;
    std::vector<wchar_t> units = Wide(copy);
    DrawTextW(fDC, units.data(), WideLength(units), &r, format);
}

KRDeviceContext TWIN_KRGraphicContext::GetPlatformHandle() { return fDC; }

void TWIN_KRGraphicContext::ReservedAfterTextBounds(uint32_t) {}

void TWIN_KRGraphicContext::CopyBitsFromContext(TWIN_KRGraphicContext* other, const TKRRect& rect)
{
    if (!fDC || !other || !other->fDC)
        return;
    // The same rectangle is shifted by each context's own origin. With this origin at (10, 10) and
    // the other at (0, 0), a rectangle starting at (5, 5) is read from (5, 5) and written to (15,
    // 15).
    BitBlt(fDC, rect.left + fOrigin.x, rect.top + fOrigin.y, rect.right - rect.left,
           rect.bottom - rect.top, other->fDC, rect.left + other->fOrigin.x,
           rect.top + other->fOrigin.y, SRCCOPY);
}
