// A graphic context for tests: it records every call of the drawing interface (and of
// the base's own operations) as a line of text, in the order made, then behaves as a
// plain concrete context: setters store, the base composes and moves pixels, text is
// charWidth pixels a character. The recorded line of a call is its name and its arguments:
//   FrameRect([1 2 3 4])  SetPen(4, 0, 1, rgb(0000,0000,0000))  DrawTextInRect([..], "ab", 1, 0)
// Rectangles are [left top right bottom], points (x y), colours rgb(red,green,blue) in
// hexadecimal, texts quoted, styles style{base "name" size face} with the effective
// values, pointers ptr or null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRGraphicContext.h"

class KRRecordingContext : public TKRGraphicContext {
public:
    KRRecordingContext();
    ~KRRecordingContext() override;

    const std::vector<std::string>& Calls() const { return fCalls; }
    void ClearCalls() { fCalls.clear(); }
    // The calls with this name.
    std::vector<std::string> CallsNamed(const std::string& name) const;
    int Count(const std::string& name) const;
    // The names of the calls, in order, joined by blanks.
    std::string Names() const;

    // Answers of the primitive operations.
    int32_t charWidth = 7;
    KRDeviceContext platformHandle = nullptr;
    uint32_t textBoundsAnswer = 0;
    // The two uncovered strips ScrollRect hands back.
    TKRRect scrollFirstAnswer = TKRRect(0, 0, 0, 0);
    TKRRect scrollSecondAnswer = TKRRect(0, 0, 0, 0);
    // GetPixelColor answers false, or with pixelsAnswer true and pixelColour.
    bool pixelsAnswer = false;
    TKRColorRGB16 pixelColour = TKRColorRGB16(0, 0, 0);
    // Called (with the context) when the context is destroyed.
    void (*onDestroy)(KRRecordingContext* context) = nullptr;

    void SetOrigin(const TKRPoint& origin) override;
    void GetOrigin(TKRPoint& origin) override;
    // The clip is kept as a rectangle: ResetClip makes it unlimited, ClipToRect
    // intersects it.
    void ResetClip() override;
    void ClipToRect(const TKRRect& rect) override;
    void ClipOutRect(const TKRRect& rect) override;
    void GetClipBounds(TKRRect& bounds) override;
    void SetClipRegion(const TKRRegion* region) override;
    TKRRegion* GetClipRegion(bool copy) override;
    void ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy, TKRRect& first,
                    TKRRect& second) override;
    bool GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y) override;
    void SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour) override;
    void SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                const TKRColorRGB16& colour) override;
    void GetPen(uint32_t& mode, uint32_t& pattern, uint32_t& width, TKRColorRGB16& colour) override;
    void SetDefaultPen() override;
    void GetFillColor(TKRColorRGB16& colour) override;
    void GetBackColor(TKRColorRGB16& colour) override;
    void GetPenColor(TKRColorRGB16& colour) override;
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
    void HighlightRect(const TKRRect& rect) override;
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
    void FillArcWithColor(const TKRRect& rect, float start, float arc,
                          const TKRColorRGB16& colour) override;
    void FramePolygon(const TKRPolygon& polygon) override;
    void FillPolygonWithColor(const TKRPolygon& polygon, const TKRColorRGB16& colour) override;
    void PaintPolygon(const TKRPolygon& polygon) override;
    void DrawTextInRect(const TKRRect& rect, const TKRString& text, uint32_t alignment,
                        uint32_t flags) override;
    void TruncateTextWithStyle(TKRString& text, int16_t maxWidth, uint32_t flags,
                               const TKRTextStyle& style) override;
    void TruncateText(TKRString& text, int16_t maxWidth, uint32_t flags) override;
    uint32_t GetTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style) override;
    // charWidth for every character.
    uint32_t GetTextWidth(const TKRString& text) override;
    float GetTextWidthWithStyleF(const TKRString& text, const TKRTextStyle& style) override;
    float GetTextWidthF(const TKRString& text) override;
    int32_t GetCharIndexAtOffset(int32_t offset, const TKRString& text) override;
    int32_t GetCharIndexAtOffsetWithStyle(int32_t offset, const TKRString& text,
                                          const TKRTextStyle& style) override;
    void SetTextStyle(const TKRTextStyle& style) override;
    void SetTextColor(const TKRColorRGB16& colour) override;
    void GetTextStyle(TKRTextStyle& style) override;
    void GetTextColor(TKRColorRGB16& colour) override;
    void GetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info) override;
    void GetFontInfo(TKRFontInfo& info) override;
    void CopyOffscreen(TKROffscreen* destination, const TKRRect& srcRect,
                       const TKRRect& dstRect) override;
    void CopyOffscreenWithMode(IKRGraphicContext* destination, const TKRRect& srcRect,
                               const TKRRect& dstRect, TKRPixelFX* engine, bool blitFlag,
                               bool effectFlag) override;
    void DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect, const TKRRect& dstRect,
                              const TKRRect& clipRect, TKRPixelFX* engine, bool blitFlag,
                              bool effectFlag) override;
    void DrawOffscreenMasked(const TKRPixelBufferInfo* source, const TKRRect& srcRect,
                             const TKRRect& dstRect, const TKRRect& clipRect, TKRPixelFX* engine,
                             bool blitFlag, bool effectFlag) override;
    void DrawPixelMapWithColor(const TKRPackedMask* source, const TKRRect& srcRect,
                               const TKRRect& dstRect, const TKRColorRGB16& colour,
                               TKRPixelFX* engine, const TKRRect& clipRect) override;
    void ApplyPixelEffect(TKRPixelFX* engine, const TKRRect& clipRect, const TKRRect& dstRect,
                          KRPixelEffectRoutine routine, TKRPixelEffectParams* params) override;
    void ReservedAfterPixelEffect(uint32_t first, uint32_t second) override;
    void SetTransparency(float transparency) override;
    float GetTransparency() override;
    void FillRectWithTransparency(const TKRRect& rect, const TKRColorRGB16& colour,
                                  float transparency) override;
    KRDeviceContext GetPlatformHandle() override;
    // The target offscreen's pixel map, or null.
    void GetTargetPixelMap(const TKRPixelBufferInfo*& map) override;
    int32_t ReleaseTargetOffscreenRef(uint32_t first, uint32_t second,
                                      IKRUnknown*& object) override;
    void ReservedBeforeAdoptClip(uint32_t word) override;
    void AdoptClipRegion(TKRRegion* region) override;
    void DrawTextAt(float x, float y, const TKRString& text, uint32_t flags) override;
    uint32_t GetTextBounds(const TKRString& text, const TKRTextStyle& style, uint32_t maxWidth,
                           uint32_t flags) override;
    // Empty, as in every concrete context.
    void ReservedAfterTextBounds(uint32_t word) override;
    TKROffscreen* GetTargetOffscreen() override;
    void DetachTargetOffscreen() override;
    void GetDrawableBounds(TKRRect& bounds) override;

    // The recorded forms, for tests that build the lines they expect.
    static std::string Text(const TKRRect& rect);
    static std::string Text(const TKRPoint& point);
    static std::string Text(const TKRColorRGB16& colour);
    static std::string Text(const TKRString& text);
    static std::string Text(const TKRTextStyle& style);

private:
    template <class... A> void Record(const char* name, const A&... args);

    std::vector<std::string> fCalls;
    TKRRect fClip;
    float fTransparency;
};

// A context (a recording one) made on a device, for KRGraphicsFactories: its platform
// handle is the device. The last one made is remembered.
void KRNewRecordingDeviceContext(KRDeviceContext device, TKRCountedPtr<TKRGraphicContext>* context);
KRRecordingContext* KRLastRecordingDeviceContext();
