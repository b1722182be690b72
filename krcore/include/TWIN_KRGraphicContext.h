// The graphic context that draws with GDI on a device context: a window's own, the
// screen's, a printer's or one borrowed from an offscreen. Coordinates are offset by
// the context's origin, except those of the clip operations (device coordinates) and
// of polygons (drawn through a viewport at the origin). The fonts of text styles and
// the cached dialog fonts live here too.
#pragma once

#include <windows.h>

#include "KRGraphicContext.h"

// The GDI colour value of a 16-bit colour: the high byte of each channel.
inline COLORREF KRGDIColor(const TKRColorRGB16& colour)
{
    return (colour.red >> 8) | (colour.green & 0xFF00u) |
           (static_cast<COLORREF>(colour.blue >> 8) << 16);
}
// Pens are made palette-relative.
constexpr COLORREF KRPenColorFlag = 0x02000000;

// Style fonts are asked for in one character set, dialog fonts in another.
constexpr BYTE KRStyleFontCharacterSet = 129;
constexpr BYTE KRDialogFontCharacterSet = 128;

class TWIN_KRGraphicContext : public TKRGraphicContext {
public:
    // With a device: the plain dialog font selected, a transparent background and a
    // solid black paint brush. window (or null) is where ScrollRect invalidates.
    TWIN_KRGraphicContext(HDC dc, HWND window);
    // Puts the device's brush, font and pen back and deletes what it made.
    ~TWIN_KRGraphicContext() override;

    // Device coordinates: the base clip region (none: no clipping), then intersected
    // or excluded rectangles.
    void ResetClip() override;
    void ClipToRect(const TKRRect& rect) override;
    void ClipOutRect(const TKRRect& rect) override;
    // The clip box; (-32767, -32767, 32767, 32767) when nothing clips.
    void GetClipBounds(TKRRect& bounds) override;
    // Scrolls the pixels and answers the uncovered horizontal and vertical strips; the
    // window, when there is one, is invalidated there.
    void ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy, TKRRect& first,
                    TKRRect& second) override;
    bool GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y) override;
    void SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour) override;
    // Pattern 0 solid (inside the frame from width 2), 1 dashed, 2 dotted; width 0 is
    // 1; mode 3 inverts (not-xor), any other copies.
    void SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                const TKRColorRGB16& colour) override;
    // The paint brush of the Paint operations takes the colour.
    void SetFillColor(const TKRColorRGB16& colour) override;
    // Only the background colour of EraseRect and erased text.
    void SetBackColor(const TKRColorRGB16& colour) override;
    void SetPenColor(const TKRColorRGB16& colour) override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    // From the device's current position, without the origin.
    void MoveBy(int32_t dx, int32_t dy) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineBy(int32_t dx, int32_t dy) override;
    void LineTo(int32_t x, int32_t y) override;
    void EraseRect(const TKRRect& rect) override;
    void InvertRect(const TKRRect& rect) override;
    void HighlightRect(const TKRRect& rect) override;
    // Pattern 2 at width 1: the focus rectangle, whatever the colour and mode.
    void FrameRect(const TKRRect& rect) override;
    void FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour) override;
    // Exactly the rectangle, with the paint brush.
    void PaintRect(const TKRRect& rect) override;
    void ShadeRect(const TKRRect& rect) override;
    void FrameRoundRect(const TKRRect& rect, int32_t radius) override;
    void FillRoundRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour,
                                int32_t radius) override;
    void PaintRoundRect(const TKRRect& rect, int32_t radius) override;
    void FrameOval(const TKRRect& rect) override;
    void FillOvalWithColor(const TKRRect& rect, const TKRColorRGB16& colour) override;
    void PaintOval(const TKRRect& rect) override;
    // Angles in degrees, 0 to the right, growing clockwise on the screen; GDI runs the
    // arc counterclockwise from the start point to the end point.
    void FrameArc(const TKRRect& rect, float start, float arc) override;
    void PaintArc(const TKRRect& rect, float start, float arc) override;
    void FramePolygon(const TKRPolygon& polygon) override;
    void FillPolygonWithColor(const TKRPolygon& polygon, const TKRColorRGB16& colour) override;
    void PaintPolygon(const TKRPolygon& polygon) override;
    // Alignment: low four bits 1 or 8 left, 2 centred, 4 right; bits 0x70 cut an
    // over-long text. Flags: 0x1 erases first, 0x4 one line centred vertically, 0x2 one
    // line, else word-wrapped; 0x8 honours mnemonic ampersands.
    void DrawTextInRect(const TKRRect& rect, const TKRString& text, uint32_t alignment,
                        uint32_t flags) override;
    uint32_t GetTextWidth(const TKRString& text) override;
    void SetTextStyle(const TKRTextStyle& style) override;
    void SetTextColor(const TKRColorRGB16& colour) override;
    KRDeviceContext GetPlatformHandle() override;
    void ReservedAfterTextBounds(uint32_t word) override;

    // The device's text background colour; the context's state stays.
    virtual void SetTextBackColor(const TKRColorRGB16& colour);
    // rect of the other context's device (at its origin) into rect here (at this
    // context's origin).
    virtual void CopyBitsFromContext(TWIN_KRGraphicContext* other, const TKRRect& rect);

    // The region ResetClip selects: a window's update region while it paints. Not
    // owned: the window deletes it at the end of the paint.
    void SetBaseClipRegion(HRGN region) { fBaseClipRegion = region; }
    HRGN GetBaseClipRegion() const { return fBaseClipRegion; }
    HDC GetHDC() const { return fDC; }
    HWND GetWindow() const { return fWindow; }
    HFONT GetFont() const { return fFont; }
    bool OwnsFont() const { return fFontOwned != 0; }
    HBRUSH GetPaintBrush() const { return fPaintBrush; }

private:
    RECT DeviceRect(const TKRRect& rect) const;
    // The arc's start and end points on the rectangle's ellipse.
    void ArcPoints(const RECT& r, float start, float arc, POINT& from, POINT& to) const;

    HBRUSH fPaintBrush;
    HDC fDC;
    HWND fWindow;
    HDC fDCCopy;
    HRGN fBaseClipRegion;
    uint8_t fFontOwned;
    HFONT fFont;
    HGDIOBJ fPreviousBrush;
    // What the device had selected before this context, put back at the end.
    HGDIOBJ fPreviousFont;
    HGDIOBJ fPreviousPen;
    HPEN fPen; // the pen SetPen made, owned
};

// As KRNewWindowsGraphicContext, for a window's own device context.
void KRNewWindowGraphicContext(TKRCountedPtr<TKRGraphicContext>* context, HDC dc, HWND window);

// The font of a text style; true when the caller owns it. Styles following standard
// style 2 take the cached dialog fonts.
bool KRCreateFontForStyle(const TKRTextStyle& style, HFONT& font);
// The stock interface font, bold or italic as asked; null when it cannot be had.
HFONT KRCreateDialogFont(uint32_t ignored, bool bold, bool italic);
// Made on first use and kept until KRReleaseDialogFonts.
HFONT KRGetDialogFont();
HFONT KRGetBoldDialogFont();
HFONT KRGetItalicDialogFont();
HFONT KRGetPlainDialogFont();
void KRReleaseDialogFonts();
// Ascent + descent + external leading of the style's font on the screen; 0 when it
// cannot be measured.
int32_t KRGetFontLineHeight(const TKRTextStyle& style);
