// One graphic context standing for several: each sub-context covers a rectangle of one
// shared coordinate space (collection space, whose origin is the top-left corner of the
// union of the rectangles), and drawing through the collection reaches every
// sub-context, or only the one the clip selected, in its own local coordinates. The
// desktop window spans its monitors with one.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRArrayIterator.h"
#include "KRGraphicContext.h"

// A sub-context and its rectangle, as added.
struct TKRGraphicContextSpecifier {
    KR_CLASS_ALLOCATION

    TKRCountedPtr<TKRGraphicContext> context;
    TKRRect rect;
};

// What owners get of a sub-context: its platform handle and its rectangle.
struct TKRPlatformContextSpecifier {
    KRDeviceContext handle;
    TKRRect rect;
};

class IKRCollectionGraphicContext : public IKRUnknown {
public:
    // Appends each sub-context's handle and rectangle, in order of addition.
    virtual void GetPlatformHandles(TKRValueArray<TKRPlatformContextSpecifier>& out) = 0;
    // Appends the selected sub-context, or every one when none is selected.
    virtual void GetContexts(TKRCountedPtrArray<IKRGraphicContext>& out) = 0;

protected:
    ~IKRCollectionGraphicContext() = default;
};

class TKRCollectionGraphicContext : public TKRGraphicContext, public IKRCollectionGraphicContext {
public:
    TKRCollectionGraphicContext();
    // Releases the sub-contexts.
    ~TKRCollectionGraphicContext() override;

    // The context joins with a reference of its own; when it cannot be appended it is
    // left out.
    void AddContext(TKRGraphicContext* context, const TKRRect& rect);
    const TKRRect& GetCollectionBounds() const { return fCollectionBounds; }
    // The rectangle offset into collection space. A collection point minus the
    // top-left corner of a sub-context's rectangle so offset is its local point.
    TKRRect ToCollectionSpace(const TKRRect& rect) const;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    void GetPlatformHandles(TKRValueArray<TKRPlatformContextSpecifier>& out) override;
    void GetContexts(TKRCountedPtrArray<IKRGraphicContext>& out) override;

    // Clip and origin, translated into each sub-context's local space.
    void SetOrigin(const TKRPoint& origin) override;
    void ResetClip() override;
    // Selects the last sub-context whose rectangle holds the whole rect; a rect that
    // none holds keeps the selection.
    void ClipToRect(const TKRRect& rect) override;
    void ClipOutRect(const TKRRect& rect) override;
    void GetClipBounds(TKRRect& bounds) override;
    void ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy, TKRRect& first,
                    TKRRect& second) override;
    // The first sub-context whose rectangle contains the point.
    bool GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y) override;
    void SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour) override;

    // State: stored here and set on every sub-context.
    void SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                const TKRColorRGB16& colour) override;
    void SetDefaultPen() override;
    void SetFillColor(const TKRColorRGB16& colour) override;
    void SetBackColor(const TKRColorRGB16& colour) override;
    void SetPenColor(const TKRColorRGB16& colour) override;
    void SetTextStyle(const TKRTextStyle& style) override;
    void SetTextColor(const TKRColorRGB16& colour) override;
    void SetTransparency(float transparency) override;

    // Drawing: the selected sub-context, or every one.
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
    void DrawTextAt(float x, float y, const TKRString& text, uint32_t flags) override;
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
    void FillRectWithTransparency(const TKRRect& rect, const TKRColorRGB16& colour,
                                  float transparency) override;

    // Copies out of every sub-context.
    void CopyOffscreen(TKROffscreen* destination, const TKRRect& srcRect,
                       const TKRRect& dstRect) override;
    void CopyOffscreenWithMode(IKRGraphicContext* destination, const TKRRect& srcRect,
                               const TKRRect& dstRect, TKRPixelFX* engine, bool blitFlag,
                               bool effectFlag) override;

    // Questions the first sub-context answers (zero, empty or null without one).
    void TruncateTextWithStyle(TKRString& text, int16_t maxWidth, uint32_t flags,
                               const TKRTextStyle& style) override;
    void TruncateText(TKRString& text, int16_t maxWidth, uint32_t flags) override;
    uint32_t GetTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style) override;
    uint32_t GetTextWidth(const TKRString& text) override;
    // The first's integer width.
    float GetTextWidthWithStyleF(const TKRString& text, const TKRTextStyle& style) override;
    float GetTextWidthF(const TKRString& text) override;
    int32_t GetCharIndexAtOffset(int32_t offset, const TKRString& text) override;
    int32_t GetCharIndexAtOffsetWithStyle(int32_t offset, const TKRString& text,
                                          const TKRTextStyle& style) override;
    void GetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info) override;
    void GetFontInfo(TKRFontInfo& info) override;
    float GetTransparency() override;
    KRDeviceContext GetPlatformHandle() override;
    void GetTargetPixelMap(const TKRPixelBufferInfo*& map) override;
    TKROffscreen* GetTargetOffscreen() override;

    // Forgets its own target and lets every sub-context forget its.
    void DetachTargetOffscreen() override;
    // Does nothing: the collection is a concrete context.
    void ReservedAfterTextBounds(uint32_t word) override;

private:
    using Specifiers = TKRArray<TKRGraphicContextSpecifier*>;

    // The first specifier whose collection rectangle holds the point, or null.
    TKRGraphicContextSpecifier* SpecifierAt(int32_t x, int32_t y);
    TKRGraphicContext* First() const;
    // The walks of the forwarding operations, through the kept walk position.
    template <class Operation> void ForEach(Operation operation);
    template <class Operation> void ForCurrentOrEach(Operation operation);

    Specifiers fSpecifiers;
    TKRArrayIterator<TKRGraphicContextSpecifier*> fWalk;
    TKRRect fCollectionBounds;
    TKRGraphicContextSpecifier* fCurrentSpecifier;
};

// A new, empty collection into the cell.
void KRNewCollectionGraphicContext(TKRCountedPtr<TKRCollectionGraphicContext>* context);
