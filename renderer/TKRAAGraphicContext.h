// The anti-aliased graphic context: draws into the pixels of a 32-bit offscreen (or bare
// pixels) itself. Rectangles and one-pixel lines go straight into the pixels through the
// pixel-effect engine, shapes through the shared scan converter and the span blenders,
// and other lines through a platform context made on the same offscreen on demand.
#pragma once

#include <cstdint>

#include "CFixedPoint.h"
#include "CFixedRect.h"
#include "CPixelMap.h"
#include "KRBlendMode.h"
#include "KRGraphicContext.h"

class CFont;
class CFontRegistry;
class CScanConverterBase;
class CShape;
struct CFixedMatrix;

class TKRAAGraphicContext : public TKRGraphicContext {
public:
    explicit TKRAAGraphicContext(TKROffscreen* offscreen);
    // Bare pixels: no offscreen, so the clip stays unbounded.
    explicit TKRAAGraphicContext(const TKRPixelBufferInfo* pixels);
    ~TKRAAGraphicContext() override;

    void SetOrigin(const TKRPoint& origin) override;
    void GetOrigin(TKRPoint& origin) override;
    void ResetClip() override;
    void ClipToRect(const TKRRect& rect) override;
    void ClipOutRect(const TKRRect& rect) override;
    void GetClipBounds(TKRRect& bounds) override;
    void ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy, TKRRect& first,
                    TKRRect& second) override;
    bool GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y) override;
    void SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour) override;
    void SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                const TKRColorRGB16& colour) override;
    void SetFillColor(const TKRColorRGB16& colour) override;
    void SetBackColor(const TKRColorRGB16& colour) override;
    void SetPenColor(const TKRColorRGB16& colour) override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineBy(int32_t dx, int32_t dy) override;
    void LineTo(int32_t x, int32_t y) override;
    void EraseRect(const TKRRect& rect) override;
    void InvertRect(const TKRRect& rect) override;
    void FrameRect(const TKRRect& rect) override;
    void FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour) override;
    void PaintRect(const TKRRect& rect) override;
    void ShadeRect(const TKRRect& rect) override;
    void FrameRoundRect(const TKRRect& rect, int32_t radius) override;
    void FillRoundRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour,
                                int32_t radius) override;
    void PaintRoundRect(const TKRRect& rect, int32_t radius) override;
    void FrameOval(const TKRRect& rect) override;
    void FillOvalWithColor(const TKRRect& rect, const TKRColorRGB16& colour) override;
    void PaintOval(const TKRRect& rect) override;
    void FrameArc(const TKRRect& rect, float start, float arc) override;
    void PaintArc(const TKRRect& rect, float start, float arc) override;
    void FramePolygon(const TKRPolygon& polygon) override;
    void FillPolygonWithColor(const TKRPolygon& polygon, const TKRColorRGB16& colour) override;
    void PaintPolygon(const TKRPolygon& polygon) override;
    void SetTextColor(const TKRColorRGB16& colour) override;
    // An equal style keeps the cached glyph font; another drops it and the font
    // information.
    void SetTextStyle(const TKRTextStyle& style) override;
    // Rounded up to whole pixels in single precision.
    uint32_t GetTextWidth(const TKRString& text) override;
    // The glyph advances times the size, in 16.16 pixels.
    float GetTextWidthF(const TKRString& text) override;
    void DrawTextInRect(const TKRRect& rect, const TKRString& text, uint32_t alignment,
                        uint32_t flags) override;
    void DrawTextAt(float x, float y, const TKRString& text, uint32_t flags) override;
    // The height of the text wrapped to the width, measured in the style.
    uint32_t GetTextBounds(const TKRString& text, const TKRTextStyle& style, uint32_t maxWidth,
                           uint32_t flags) override;
    void SetTransparency(float transparency) override;
    float GetTransparency() override;
    // Null when no platform context can be made on the target.
    KRDeviceContext GetPlatformHandle() override;
    void ReservedAfterTextBounds(uint32_t word) override;
    void DetachTargetOffscreen() override;
    void GetDrawableBounds(TKRRect& bounds) override;

    virtual void ReservedFirst(uint32_t word);
    virtual void ReservedSecond(uint32_t first, uint32_t second);
    virtual void SetDeviceOrigin(const TKRPoint& origin);
    virtual const TKRPoint* GetDeviceOrigin();

    void SetTransform(float a, float b, float c, float d, float tx, float ty);
    // The glyph font of the text style, else of "Arial", else of the default font; null
    // only when the font list has no fonts.
    CFont* GetGlyphFont();
    // Points, one pixel per em.
    uint16_t GetTextSize() const { return fTextStyle.GetSize(); }
    // The shape road's preparation: false when the rectangle misses the clip.
    bool PrepareRectShape(CShape& shape, const TKRRect& rect, const TKRColorRGB16& colour,
                          TKRRect& item, CFixedRect& fixed, bool stroke, TKRRect& work);

    KRBlendMode GetBlendMode() const { return fBlendMode; }
    const TKRRect& GetClipRect() const { return fClipRect; }
    bool HasPlatformContext() const { return fPlatform.Get() != nullptr; }

private:
    void Init(const TKRPixelBufferInfo* pixels, const TKRPoint& deviceOrigin);
    int32_t FixedOpacity() const;
    // The clip rectangle met with the pixel map's own rectangle.
    TKRRect MapClip() const;
    // A one-pixel line in the plain pen on a 32-bit target: the fast road applies.
    bool FastLineRoad();
    // The fast road's line between target points, per clip rectangle.
    void DrawFastLine(const TKRPoint& a, const TKRPoint& b);
    // The platform context prepared with the pen and the stored origin; null when none.
    TKRGraphicContext* PreparePlatform(TKRPoint& savedOrigin);
    // The map clip grown by more than the pen's stroke reaches, within what 16.16
    // holds: paths are cut there before they become 16.16.
    TKRRect PathLimit() const;
    bool PolygonBounds(const TKRPolygon& polygon, TKRRect& bounds) const;
    void StrokeShapeInClip(CShape& shape, const TKRRect& work);
    void FillShapeInClip(CShape& shape, const TKRRect& work);
    using KRShapeRoutine32 = void (*)(CScanConverterBase*, CShape*, KRBlendMode,
                                      const CFixedMatrix&, CPixelMap<uint32_t>&, const CPixelRect&);
    void DrawShapeInClip(CShape& shape, const TKRRect& work, KRShapeRoutine32 routine);
    // PrepareRectShape, build (shape, 16.16 rectangle) and the clip loop of the stroke
    // or the fill.
    template <class Build>
    void DrawPreparedShape(const TKRRect& rect, const TKRColorRGB16& colour, bool stroke,
                           Build build);
    // A character turned a quarter turn (32 clockwise, else the other way) at the pen,
    // which moves along the turned advance.
    void DrawTurnedChar(CFont* font, uint16_t code, int32_t size16, CFixedPoint& pen, bool turn32,
                        const CPixelRect& clip, uint32_t colour);
    // Each clip rectangle met with the map and, when given, with within.
    template <class Fn> void ForEachTextClip(const TKRRect* within, Fn fn);

    CPixelMap<uint32_t>* fPixelMap;
    TKRRect fClipRect;
    CFixedMatrix* fTransform;
    float fOpacity;
    KRBlendMode fBlendMode;
    TKRPoint fPenPosition;
    TKRCountedPtr<TKRGraphicContext> fPlatform;
    CFont* fGlyphFont; // the registry's
    TKRPoint fDeviceOrigin;
};

// A new context on the offscreen into the cell; a null cell does nothing.
void KRNewAAGraphicContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context);
void KRNewAAGraphicContext(TKROffscreen* offscreen, TKRCountedPtr<IKRGraphicContext>* context);
// The scan converter every context shares; null before the first context.
CScanConverterBase* KRSharedScanConverter();
// The slot of the shared glyph font registry, made by the first text operation.
CFontRegistry*& KRSharedGlyphFontSlot();
// Deletes the shared glyph font registry and scan converter and releases the measuring
// context; the next context makes a new converter.
void KRShutDownAARenderer();

// Path builders on 16.16 rectangles whose edges lie on pixel centres.
void KRAddRectPath(CShape& shape, const CFixedRect& r);
void KRAddRoundRectPath(CShape& shape, const CFixedRect& r, int32_t radius);
void KRAddOvalPath(CShape& shape, const CFixedRect& r);
// The points moved by offset, the outline cut at limit (target pixels) before it becomes
// 16.16; clockwise whatever the order of the points.
void KRAddPolygonPath(const TKRPolygon& polygon, CShape& shape, const TKRPoint& offset,
                      const TKRRect& limit);
void KRAddLinePath(CShape& shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
