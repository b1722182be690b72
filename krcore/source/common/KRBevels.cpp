/*
 * Draws the bevelled frames, wells and grooves of controls, and text with an optional shadow.
 * Colours come from the global colour scheme by four-character code, and each drawing function
 * holds a TKRSaveColors while it changes them. Edges are strokes of three points laid over one
 * another, so the order of the strokes decides which colour a shared corner shows. Rectangles
 * exclude their right and bottom coordinates, which is why strokes there run at right - 1 and
 * bottom - 1.
 */
#include "KRBevels.h"

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRString.h"

namespace {

// Packs the first character into the highest byte: "CtCl" gives 0x4374436C. The array bound makes
// a literal of any other length fail to compile.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

const TKRColorRGB16& Role(uint32_t code)
{
    return g_KRColorScheme.GetRoleColor(KRColorRoleFromCode(code));
}

const TKRColorRGB16& Control() { return Role(Code("CtCl")); }
const TKRColorRGB16& VeryLight() { return Role(Code("BkVL")); }
const TKRColorRGB16& Light() { return Role(Code("BkLi")); }
const TKRColorRGB16& Middle() { return Role(Code("BkCl")); }
const TKRColorRGB16& Dark() { return Role(Code("BkDa")); }
const TKRColorRGB16& TextShadow() { return Role(Code("TxVD")); }

// With false, the outer right and bottom edges of a button get the same colour as its left and
// top.
const TKRColorRGB16& Pressed(bool flag) { return flag ? Dark() : VeryLight(); }

// Pen colour, then a line through the points from the first.
void Polyline(IKRGraphicContext* c, const TKRColorRGB16& pen, TKRPoint a, TKRPoint b, TKRPoint d)
{
    c->SetPenColor(pen);
    c->MoveTo(a.x, a.y);
    c->LineTo(b.x, b.y);
    c->LineTo(d.x, d.y);
}

// Pen colour, then on from where the pen stands.
void Continue(IKRGraphicContext* c, const TKRColorRGB16& pen, TKRPoint b, TKRPoint d)
{
    // No MoveTo here: the line starts at the last point of the Polyline before it, so nothing may
    // move the pen in between.
    c->SetPenColor(pen);
    c->LineTo(b.x, b.y);
    c->LineTo(d.x, d.y);
}

// Erasing uses the back colour, so it is exchanged for the control colour and put back at once.
void EraseInControlColour(IKRGraphicContext* c, const TKRRect& rect)
{
    TKRColorRGB16 back;
    c->GetBackColor(back);
    c->SetBackColor(Control());
    c->EraseRect(rect);
    c->SetBackColor(back);
}

// For bounds 0 to 10 the outer strokes run at 0 and 9, the inner one at 8. The last stroke shares
// the bottom left and top right corners with the first and is drawn over it there.
void ButtonEdges(IKRGraphicContext* c, const TKRRect& r, bool flag)
{
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    Polyline(c, VeryLight(), {l, B}, {l, t}, {R, t});
    Polyline(c, Light(), {l + 1, B - 1}, {R - 1, B - 1}, {R - 1, t + 1});
    Polyline(c, Pressed(flag), {l, B}, {R, B}, {R, t});
}

// The reverse of a raised edge: dark on the left and top. The dark stroke comes after the very
// light one and so takes the two corners they share.
void SunkenEdges(IKRGraphicContext* c, const TKRRect& r)
{
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    Polyline(c, VeryLight(), {l, B}, {R, B}, {R, t});
    Polyline(c, Dark(), {l, B}, {l, t}, {R, t});
    Polyline(c, Light(), {l + 1, B - 1}, {l + 1, t + 1}, {R - 1, t + 1});
}

// A text whose first byte is NUL counts as empty too, whatever its length.
bool IsEmptyText(const TKRString& text) { return text.IsEmpty() || text.GetByteAt(0) == 0; }

} // namespace

// Takes a third off each component with integer division: 65535 becomes 43690, and values below 3
// stay as they are.
TKRColorRGB16 KRDarkerColour(const TKRColorRGB16& c)
{
    return TKRColorRGB16(static_cast<uint16_t>(c.red - c.red / 3),
                         static_cast<uint16_t>(c.green - c.green / 3),
                         static_cast<uint16_t>(c.blue - c.blue / 3));
}

void KRDrawTextAt(IKRGraphicContext* context, const TKRString& text, const TKRColorRGB16& colour,
                  int32_t x, int32_t y, bool shadow, uint32_t alignment, uint32_t flags)
{
    if (IsEmptyText(text))
        return;
    TKRSaveColors saved(context);
    TKRFontInfo info;
    context->GetFontInfo(info);
    const int32_t width = static_cast<int32_t>(context->GetTextWidth(text));
    // y is the baseline: with ascent 12 and descent 3, y = 100 gives a rectangle from 88 to 103.
    TKRRect rect(x, y - info.ascent, x + width, y + info.descent);
    // The bits are tested in order, so 0x1 or 0x8 wins over 0x4, and 0x4 over 0x2. For x = 100 and
    // width 31, 0x4 gives 69 to 100 and 0x2 gives 85 to 116.
    if (alignment & (0x1 | 0x8)) {
        // Left from x, as with no alignment bit at all.
    } else if (alignment & 0x4) {
        rect.left = x - width;
        rect.right = x;
    } else if (alignment & 0x2) {
        rect.left = x - width / 2;
        // Counted from the left edge, since x + width / 2 would lose a pixel for odd widths.
        rect.right = rect.left + width;
    }
    // The shadow goes first so that the text covers it; the rectangle is then moved back for the
    // text itself.
    if (shadow) {
        context->SetTextColor(Control());
        rect.Offset(1, 0);
        context->DrawTextInRect(rect, text, alignment, flags);
        rect.Offset(-1, 0);
    }
    context->SetTextColor(colour);
    context->DrawTextInRect(rect, text, alignment, flags);
}

void KRDrawTextInRectShadowed(IKRGraphicContext* context, const TKRString& text,
                              const TKRColorRGB16& colour, const TKRRect& rect, bool shadow,
                              uint32_t alignment, uint32_t flags)
{
    if (text.IsEmpty())
        return;
    TKRSaveColors saved(context);
    if (shadow) {
        // A copy is moved, because the text still needs the unmoved rectangle afterwards.
        TKRRect moved = rect;
        moved.Offset(1, 1);
        context->SetTextColor(TextShadow());
        context->DrawTextInRect(moved, text, alignment, flags);
    }
    context->SetTextColor(colour);
    context->DrawTextInRect(rect, text, alignment, flags);
}

// The second stroke goes on from the bottom left corner and ends where the first began, closing
// the frame.
void KRDrawTwoToneFrame(IKRGraphicContext* context, const TKRRect& r, const TKRColorRGB16& colour)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    Polyline(context, colour, {R, t}, {R, B}, {l, B});
    Continue(context, VeryLight(), {l, t}, {R, t});
}

void KRDrawGroove(IKRGraphicContext* context, const TKRPoint& first, const TKRPoint& second,
                  const TKRColorRGB16& firstColour, const TKRColorRGB16& secondColour)
{
    TKRSaveColors saved(context);
    context->SetPenColor(firstColour);
    context->MoveTo(first.x, first.y);
    context->LineTo(second.x, second.y);
    // The second line lies one pixel to the right of a vertical line and one pixel below any
    // other: x = 5 is followed by x = 6.
    const bool vertical = first.x == second.x;
    const int32_t dx = vertical ? 1 : 0;
    const int32_t dy = vertical ? 0 : 1;
    context->SetPenColor(secondColour);
    context->MoveTo(first.x + dx, first.y + dy);
    context->LineTo(second.x + dx, second.y + dy);
}

void KRDrawButtonFrame(IKRGraphicContext* context, const TKRRect& r, bool flag)
{
    TKRSaveColors saved(context);
    // For bounds 0 to 10 this clears pixels 1 to 7, leaving 0, 8 and 9 to the edge strokes.
    EraseInControlColour(context, TKRRect(r.left + 1, r.top + 1, r.right - 2, r.bottom - 2));
    ButtonEdges(context, r, flag);
}

// What lies inside the edges stays, so the caller paints the interior.
void KRDrawButtonFrameNoErase(IKRGraphicContext* context, const TKRRect& r, bool flag)
{
    TKRSaveColors saved(context);
    ButtonEdges(context, r, flag);
}

void KRDrawCutCornerFrame(IKRGraphicContext* context, const TKRRect& r, bool flag)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    // The erase stops short of column R and row B, so the corner pixels that the light stroke
    // skips there keep their background.
    EraseInControlColour(context, TKRRect(l, t, R, B));
    Polyline(context, VeryLight(), {l, B - 2}, {l, t}, {R - 2, t});
    Polyline(context, Light(), {l + 3, B}, {R, B}, {R, t + 3});
    Polyline(context, Pressed(flag), {l + 1, B - 1}, {R - 1, B - 1}, {R - 1, t + 1});
}

void KRDrawFramedPanel(IKRGraphicContext* context, const TKRRect& r)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    context->SetPenColor(Dark());
    context->FrameRect(r);
    EraseInControlColour(context, TKRRect(l + 1, t + 1, rr - 1, b - 1));
    // Starts at t + 2 because the inner top right pixel belongs to the very light stroke that
    // follows.
    Polyline(context, Light(), {rr - 2, t + 2}, {rr - 2, b - 2}, {l + 1, b - 2});
    Continue(context, VeryLight(), {l + 1, t + 1}, {rr - 2, t + 1});
}

void KRDrawSunkenPanel(IKRGraphicContext* context, const TKRRect& r)
{
    TKRSaveColors saved(context);
    // Clears the whole rectangle, edges included, so it must come before the edge strokes.
    EraseInControlColour(context, r);
    SunkenEdges(context, r);
}

void KRDrawSunkenFrame(IKRGraphicContext* context, const TKRRect& r)
{
    TKRSaveColors saved(context);
    SunkenEdges(context, r);
}

void KRDrawThinSunkenFrame(IKRGraphicContext* context, const TKRRect& r)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    Polyline(context, VeryLight(), {l, B}, {R, B}, {R, t});
    Polyline(context, Middle(), {l, B}, {l, t}, {R, t});
}

void KRDrawSoftSunkenFrame(IKRGraphicContext* context, const TKRRect& r)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    Polyline(context, VeryLight(), {l, B}, {R, B}, {R, t});
    Polyline(context, Light(), {l, B}, {l, t}, {R, t});
    Polyline(context, Middle(), {l + 1, B - 1}, {l + 1, t + 1}, {R - 1, t + 1});
}

// The outlines are offset and the fill hides their overlap. For bounds 0 to 20 the very light
// outline covers 1 to 17, the light one 2 to 18 and the fill 2 to 17. What remains is very light
// at 1 on the left and top, and light at 18 on the right and bottom.
void KRDrawRoundButton(IKRGraphicContext* context, const TKRRect& r, int16_t radius, bool flag)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    context->SetPenColor(Pressed(flag));
    context->FrameRoundRect(r, radius);
    context->SetPenColor(VeryLight());
    context->FrameRoundRect(TKRRect(l + 1, t + 1, rr - 2, b - 2), radius - 1);
    context->SetPenColor(Light());
    context->FrameRoundRect(TKRRect(l + 2, t + 2, rr - 1, b - 1), radius - 1);
    context->SetFillColor(Control());
    context->PaintRoundRect(TKRRect(l + 2, t + 2, rr - 2, b - 2), radius - 1);
}

void KRDrawRoundWell(IKRGraphicContext* context, const TKRRect& r, int16_t radius)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    context->SetPenColor(Light());
    context->FrameRoundRect(TKRRect(l + 1, t + 1, rr - 1, b - 1), radius - 1);
    context->SetFillColor(Control());
    // The fill covers the right and bottom sides of the outline, leaving light only on the left
    // and top. The outermost pixel ring of r is not touched.
    context->PaintRoundRect(TKRRect(l + 2, t + 2, rr - 1, b - 1), radius - 1);
}

void KRDrawColourWell(IKRGraphicContext* context, const TKRRect& r, const TKRColorRGB16& colour,
                      bool flag)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    Polyline(context, Pressed(flag), {l, B}, {R, B}, {R, t});
    Continue(context, Light(), {l, t}, {l, B});
    Polyline(context, KRDarkerColour(colour), {l + 1, B - 1}, {R - 1, B - 1}, {R - 1, t + 1});
    Continue(context, VeryLight(), {l + 1, t + 1}, {l + 1, B - 1});
    // The flag decides the fill, but the inner edge is shaded from the given colour either way.
    context->SetFillColor(flag ? colour : VeryLight());
    context->PaintRect(TKRRect(l + 2, t + 2, R - 1, B - 1));
}

// Two closed rings, shaded dark on the left and top, around a fill that takes the given colour
// unconditionally.
void KRDrawSunkenColourWell(IKRGraphicContext* context, const TKRRect& r,
                            const TKRColorRGB16& colour)
{
    TKRSaveColors saved(context);
    const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    Polyline(context, Dark(), {l, B}, {l, t}, {R, t});
    Continue(context, Light(), {R, B}, {l, B});
    Polyline(context, VeryLight(), {l + 1, B - 1}, {R - 1, B - 1}, {R - 1, t + 1});
    Continue(context, KRDarkerColour(colour), {l + 1, t + 1}, {l + 1, B - 1});
    context->SetFillColor(colour);
    context->PaintRect(TKRRect(l + 2, t + 2, R - 1, B - 1));
}
