// The drawing interface every drawing target implements, and the base that holds the
// drawing state and composes text measuring, truncation, hit-testing, font information
// and baseline text from the primitive operations the concrete contexts supply.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "KRTextStyle.h"

class TKRString;
class TKRRegion;
class TKRPolygon;
class TKROffscreen;
class TKRPixelFX;
struct TKRPackedMask;
struct TKRPixelBufferInfo;

// A platform drawing handle (on Windows a device context).
using KRDeviceContext = void*;

// Font information of a text style, in pixels.
struct TKRFontInfo {
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t widMax = 0;  // the widest character
    int16_t leading = 0; // external leading
};

// Pen modes and patterns.
enum : uint32_t {
    KRPenModeInvert = 3,
    KRPenModeCopy = 4,
    KRPenPatternSolid = 0,
    KRPenPatternDashed = 1,
    KRPenPatternDotted = 2,
    KRPenPatternAccumulate = 3,
};
// Where an over-long text is cut (the alignment or flags word's bits 0x70).
enum : uint32_t {
    KRTruncateMiddle = 0x10,
    KRTruncateEnd = 0x20,
    KRTruncateStart = 0x40,
    KRTruncateMask = 0x70,
};
constexpr uint32_t KRTextAlignLeft = 1;

// What an effect routine gets: the first three fields are set for each rectangle of
// the walk; effects add their own fields after them.
struct TKRPixelEffectParams {
    const TKRPixelBufferInfo* targetMap = nullptr;
    TKRRect clip = TKRRect(0, 0, 0, 0);
    TKRRect destination = TKRRect(0, 0, 0, 0);
};
using KRPixelEffectRoutine = bool (TKRPixelFX::*)(TKRPixelEffectParams* params);

class IKRGraphicContext : public IKRUnknown {
public:
    virtual void SetOrigin(const TKRPoint& origin) = 0;
    virtual void GetOrigin(TKRPoint& origin) = 0;
    virtual void ResetClip() = 0;
    virtual void ClipToRect(const TKRRect& rect) = 0;
    virtual void ClipOutRect(const TKRRect& rect) = 0;
    virtual void GetClipBounds(TKRRect& bounds) = 0;
    // The context keeps a copy; null clears.
    virtual void SetClipRegion(const TKRRegion* region) = 0;
    // The stored region (still the context's), or a new copy of it for the caller.
    virtual TKRRegion* GetClipRegion(bool copy) = 0;
    virtual void ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy, TKRRect& first,
                            TKRRect& second) = 0;
    virtual bool GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y) = 0;
    virtual void SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour) = 0;
    virtual void SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                        const TKRColorRGB16& colour) = 0;
    virtual void GetPen(uint32_t& mode, uint32_t& pattern, uint32_t& width,
                        TKRColorRGB16& colour) = 0;
    virtual void SetDefaultPen() = 0;
    virtual void GetFillColor(TKRColorRGB16& colour) = 0;
    virtual void GetBackColor(TKRColorRGB16& colour) = 0;
    virtual void GetPenColor(TKRColorRGB16& colour) = 0;
    virtual void SetFillColor(const TKRColorRGB16& colour) = 0;
    virtual void SetBackColor(const TKRColorRGB16& colour) = 0;
    virtual void SetPenColor(const TKRColorRGB16& colour) = 0;
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void MoveBy(int32_t dx, int32_t dy) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineBy(int32_t dx, int32_t dy) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void EraseRect(const TKRRect& rect) = 0;
    virtual void InvertRect(const TKRRect& rect) = 0;
    virtual void HighlightRect(const TKRRect& rect) = 0;
    virtual void FrameRect(const TKRRect& rect) = 0;
    virtual void FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour) = 0;
    virtual void PaintRect(const TKRRect& rect) = 0;
    virtual void ShadeRect(const TKRRect& rect) = 0;
    virtual void FrameRoundRect(const TKRRect& rect, int32_t radius) = 0;
    virtual void FillRoundRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour,
                                        int32_t radius) = 0;
    virtual void PaintRoundRect(const TKRRect& rect, int32_t radius) = 0;
    virtual void FrameOval(const TKRRect& rect) = 0;
    virtual void FillOvalWithColor(const TKRRect& rect, const TKRColorRGB16& colour) = 0;
    virtual void PaintOval(const TKRRect& rect) = 0;
    virtual void FrameArc(const TKRRect& rect, float start, float arc) = 0;
    virtual void PaintArc(const TKRRect& rect, float start, float arc) = 0;
    virtual void FillArcWithColor(const TKRRect& rect, float start, float arc,
                                  const TKRColorRGB16& colour) = 0;
    virtual void FramePolygon(const TKRPolygon& polygon) = 0;
    virtual void FillPolygonWithColor(const TKRPolygon& polygon, const TKRColorRGB16& colour) = 0;
    virtual void PaintPolygon(const TKRPolygon& polygon) = 0;
    virtual void DrawTextInRect(const TKRRect& rect, const TKRString& text, uint32_t alignment,
                                uint32_t flags) = 0;
    virtual void TruncateTextWithStyle(TKRString& text, int16_t maxWidth, uint32_t flags,
                                       const TKRTextStyle& style) = 0;
    virtual void TruncateText(TKRString& text, int16_t maxWidth, uint32_t flags) = 0;
    virtual uint32_t GetTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style) = 0;
    virtual uint32_t GetTextWidth(const TKRString& text) = 0;
    virtual float GetTextWidthWithStyleF(const TKRString& text, const TKRTextStyle& style) = 0;
    virtual float GetTextWidthF(const TKRString& text) = 0;
    virtual int32_t GetCharIndexAtOffset(int32_t offset, const TKRString& text) = 0;
    virtual int32_t GetCharIndexAtOffsetWithStyle(int32_t offset, const TKRString& text,
                                                  const TKRTextStyle& style) = 0;
    virtual void SetTextStyle(const TKRTextStyle& style) = 0;
    virtual void SetTextColor(const TKRColorRGB16& colour) = 0;
    virtual void GetTextStyle(TKRTextStyle& style) = 0;
    virtual void GetTextColor(TKRColorRGB16& colour) = 0;
    virtual void GetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info) = 0;
    virtual void GetFontInfo(TKRFontInfo& info) = 0;
    // Pixel transfers between the target offscreen, other offscreens, pixel maps and
    // contexts.
    virtual void CopyOffscreen(TKROffscreen* destination, const TKRRect& srcRect,
                               const TKRRect& dstRect) = 0;
    virtual void CopyOffscreenWithMode(IKRGraphicContext* destination, const TKRRect& srcRect,
                                       const TKRRect& dstRect, TKRPixelFX* engine, bool blitFlag,
                                       bool effectFlag) = 0;
    virtual void DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect,
                                      const TKRRect& dstRect, const TKRRect& clipRect,
                                      TKRPixelFX* engine, bool blitFlag, bool effectFlag) = 0;
    virtual void DrawOffscreenMasked(const TKRPixelBufferInfo* source, const TKRRect& srcRect,
                                     const TKRRect& dstRect, const TKRRect& clipRect,
                                     TKRPixelFX* engine, bool blitFlag, bool effectFlag) = 0;
    virtual void DrawPixelMapWithColor(const TKRPackedMask* source, const TKRRect& srcRect,
                                       const TKRRect& dstRect, const TKRColorRGB16& colour,
                                       TKRPixelFX* engine, const TKRRect& clipRect) = 0;
    virtual void ApplyPixelEffect(TKRPixelFX* engine, const TKRRect& clipRect,
                                  const TKRRect& dstRect, KRPixelEffectRoutine routine,
                                  TKRPixelEffectParams* params) = 0;
    virtual void ReservedAfterPixelEffect(uint32_t first, uint32_t second) = 0;
    virtual void SetTransparency(float transparency) = 0;
    // 0.0 is opaque.
    virtual float GetTransparency() = 0;
    virtual void FillRectWithTransparency(const TKRRect& rect, const TKRColorRGB16& colour,
                                          float transparency) = 0;
    virtual KRDeviceContext GetPlatformHandle() = 0;
    // The target offscreen's pixel map, or null; no reference is taken.
    virtual void GetTargetPixelMap(const TKRPixelBufferInfo*& map) = 0;
    // Releases the object and clears the pointer; 0.
    virtual int32_t ReleaseTargetOffscreenRef(uint32_t first, uint32_t second,
                                              IKRUnknown*& object) = 0;
    virtual void ReservedBeforeAdoptClip(uint32_t word) = 0;
    // The context takes the region itself (null: none).
    virtual void AdoptClipRegion(TKRRegion* region) = 0;

protected:
    ~IKRGraphicContext() = default;
};

// The base of every concrete context: its state, the composed operations and the pixel
// transfers. The primitive operations do nothing here.
class TKRGraphicContext : public IKRGraphicContext, public TKRSMPCountedObject {
public:
    TKRGraphicContext();
    // Gives the target offscreen back its device (EndDrawing) and deletes the region.
    ~TKRGraphicContext() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    void SetOrigin(const TKRPoint& origin) override;
    void GetOrigin(TKRPoint& origin) override;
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
    // Stores nothing: a context's own SetPen stores the pen with StorePenState first.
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
    // InvertRect.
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
    // With flags & 0x70, a text at least maxWidth wide loses characters (from the
    // middle, the end or the start) until it fits with the mark: "." for 0x20, else
    // U+2026; at least one character stays.
    void TruncateText(TKRString& text, int16_t maxWidth, uint32_t flags) override;
    uint32_t GetTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style) override;
    uint32_t GetTextWidth(const TKRString& text) override;
    float GetTextWidthWithStyleF(const TKRString& text, const TKRTextStyle& style) override;
    float GetTextWidthF(const TKRString& text) override;
    int32_t GetCharIndexAtOffset(int32_t offset, const TKRString& text) override;
    // The number of leading characters whose width lies nearest the offset (0 for a
    // negative offset, at most the character count - 1).
    int32_t GetCharIndexAtOffsetWithStyle(int32_t offset, const TKRString& text,
                                          const TKRTextStyle& style) override;
    // Marks the context's own font information stale; a context's own SetTextStyle
    // stores the style too.
    void SetTextStyle(const TKRTextStyle& style) override;
    void SetTextColor(const TKRColorRGB16& colour) override;
    void GetTextStyle(TKRTextStyle& style) override;
    void GetTextColor(TKRColorRGB16& colour) override;
    void GetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info) override;
    // A standard style's information is computed once for the whole run (shared by
    // every context), a style of its own once after each SetTextStyle; neither counts
    // as computed until metrics could be read.
    void GetFontInfo(TKRFontInfo& info) override;
    // The pixel transfers: without an engine through the offscreens' platform copy,
    // with one straight in the target's pixel map, limited to the engine's clip.
    // From the target offscreen (srcRect at the origin) into dstRect of the destination.
    void CopyOffscreen(TKROffscreen* destination, const TKRRect& srcRect,
                       const TKRRect& dstRect) override;
    // effectFlag: the destination blends the target in (DrawOffscreenBlended); else
    // the target's srcRect (at the origin) goes into the destination's dstRect.
    void CopyOffscreenWithMode(IKRGraphicContext* destination, const TKRRect& srcRect,
                               const TKRRect& dstRect, TKRPixelFX* engine, bool blitFlag,
                               bool effectFlag) override;
    // An empty clip rectangle clips nothing. An 8-bit mask source on a 32-bit target
    // is blended in opaque black, any other pair transferred.
    void DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect, const TKRRect& dstRect,
                              const TKRRect& clipRect, TKRPixelFX* engine, bool blitFlag,
                              bool effectFlag) override;
    // Once for each rectangle of the clip region (or the clip rectangle), limited to
    // it; a rectangle with left > right or top > bottom limits nothing.
    void DrawOffscreenMasked(const TKRPixelBufferInfo* source, const TKRRect& srcRect,
                             const TKRRect& dstRect, const TKRRect& clipRect, TKRPixelFX* engine,
                             bool blitFlag, bool effectFlag) override;
    void DrawPixelMapWithColor(const TKRPackedMask* source, const TKRRect& srcRect,
                               const TKRRect& dstRect, const TKRColorRGB16& colour,
                               TKRPixelFX* engine, const TKRRect& clipRect) override;
    // The routine runs on the engine once for each rectangle of the walk that leaves
    // something of the target, with the target map, the engine's clip and the
    // destination at the origin in the first three fields of the parameters.
    void ApplyPixelEffect(TKRPixelFX* engine, const TKRRect& clipRect, const TKRRect& dstRect,
                          KRPixelEffectRoutine routine, TKRPixelEffectParams* params) override;
    void ReservedAfterPixelEffect(uint32_t first, uint32_t second) override;
    void SetTransparency(float transparency) override;
    float GetTransparency() override;
    void FillRectWithTransparency(const TKRRect& rect, const TKRColorRGB16& colour,
                                  float transparency) override;
    KRDeviceContext GetPlatformHandle() override;
    void GetTargetPixelMap(const TKRPixelBufferInfo*& map) override;
    int32_t ReleaseTargetOffscreenRef(uint32_t first, uint32_t second,
                                      IKRUnknown*& object) override;
    void ReservedBeforeAdoptClip(uint32_t word) override;
    void AdoptClipRegion(TKRRegion* region) override;

    // The text's rectangle from its baseline point, through DrawTextInRect (left
    // aligned); every conversion truncates.
    virtual void DrawTextAt(float x, float y, const TKRString& text, uint32_t flags);
    // The height of the text wrapped to the width; 0 here.
    virtual uint32_t GetTextBounds(const TKRString& text, const TKRTextStyle& style,
                                   uint32_t maxWidth, uint32_t flags);
    // Every concrete context replaces it; here it raises KRErrPureVirtualCall.
    virtual void ReservedAfterTextBounds(uint32_t word);
    virtual TKROffscreen* GetTargetOffscreen();
    // Forgets the target without giving its device back.
    virtual void DetachTargetOffscreen();
    // GetClipBounds.
    virtual void GetDrawableBounds(TKRRect& bounds);

    // Every replacement of SetPen calls this first.
    void StorePenState(uint32_t mode, uint32_t pattern, uint32_t width, uint16_t red,
                       uint16_t green, uint16_t blue);
    // The offscreen the context draws into; not counted, it must outlive the context.
    void SetTargetOffscreen(TKROffscreen* offscreen) { fTarget = offscreen; }

protected:
    TKRColorRGB16 fFillColor;
    TKRColorRGB16 fBackColor;
    uint32_t fPenPattern;
    uint32_t fPenMode;
    uint32_t fPenWidth;
    TKRColorRGB16 fPenColor;
    TKRTextStyle fTextStyle;
    TKRFontInfo fFontInfo;
    uint8_t fFontInfoValid;
    TKRColorRGB16 fTextColor;
    TKRPoint fOrigin;
    TKROffscreen* fTarget;
    TKRRegion* fClipRegion;
};

// Font information for the twelve standard styles, shared by every context. An entry
// is valid once its metrics have been read; the valid bytes are cleared on the first
// request of the run (cleared still 0).
struct TKRStandardFontInfoCache {
    TKRFontInfo info[KRStandardTextStyleCount];
    uint8_t valid[KRStandardTextStyleCount];
    uint8_t cleared;
};
extern TKRStandardFontInfoCache g_KRStandardFontInfoCache;

// The metrics of the style's font (the font list's match, else its default font) at
// the style's size: true when they were read, else the record is left as it was.
bool KRComputeFontInfo(const TKRTextStyle& style, TKRFontInfo& info);

// The factories the common code makes offscreens and contexts with: a new offscreen
// (null when memory runs out), a context on a device and an anti-aliased context on a
// 32-bit offscreen, each stored in the cell. The platform's are the defaults; tests
// install their own. A member left null makes nothing: no context on a device, no
// measuring context.
struct KRGraphicsFactories {
    TKROffscreen* (*newOffscreen)(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                                  int32_t originY, bool topDown, bool dibSection);
    void (*newDeviceContext)(KRDeviceContext device, TKRCountedPtr<TKRGraphicContext>* context);
    void (*newAAContext)(TKROffscreen* offscreen,
                         TKRCountedPtr<TKRGraphicContext>* context) = nullptr;
};
// The anti-aliased contexts live in the renderer, which the core does not link: the
// renderer installs its maker, and the platform's factories make contexts through it
// (none before it is installed).
using KRAAContextMaker = void (*)(TKROffscreen* offscreen,
                                  TKRCountedPtr<TKRGraphicContext>* context);
void KRSetAAContextMaker(KRAAContextMaker maker);
// Through the installed maker; the cell stays as it was without one.
void KRNewInstalledAAContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context);
// Installs factories (null: the platform's again) and answers those installed before
// (null when they were the platform's).
const KRGraphicsFactories* KRSetGraphicsFactories(const KRGraphicsFactories* factories);
const KRGraphicsFactories& KRGetGraphicsFactories();
// The platform layer's: its offscreens and its contexts on device contexts.
const KRGraphicsFactories& KRGetPlatformGraphicsFactories();

// A platform context on the device (a window's, the screen's, a printer's or an
// offscreen's), stored in the cell with its one reference; what the cell held is
// released first. Raises KRErrOutOfMemory when it cannot be made.
void KRNewWindowsGraphicContext(KRDeviceContext device, TKRCountedPtr<TKRGraphicContext>* context);
// One context on the screen's device, made on first use and kept for the run; the
// cell gets a reference of its own. A null cell changes nothing.
void KRGetScreenGraphicContext(TKRCountedPtr<TKRGraphicContext>* context);
void KRGetScreenGraphicContext(TKRCountedPtr<IKRGraphicContext>* context);

// A platform context drawing into the offscreen: nothing, and the cell as it was,
// when the offscreen has no device; else the context on the device BeginDrawing gives,
// targeting the offscreen.
void KRMakeGraphicContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context);

// The shared measuring context, an anti-aliased context (the factories') on their 5 x 5
// 32-bit offscreen, made on first use and kept; false when it cannot be made.
bool KRGetMeasuringContext();
// Gives the measuring context and its offscreen back (at shutdown).
void KRReleaseMeasuringContext();
// Measuring without a context of the caller's own; 0 (or the record unchanged) when
// there is no measuring context. The style set stays on the measuring context.
uint32_t KRMeasureTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style);
uint32_t KRMeasureTextBounds(const TKRString& text, const TKRTextStyle& style, uint32_t maxWidth,
                             uint32_t flags);
void KRGetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info);
// Ascent + descent.
uint32_t KRGetTextHeightWithStyle(const TKRTextStyle& style);

// Scoped savers of a context's state, restored when the scope ends.
// Text style and text colour.
class TKRSaveFont {
public:
    explicit TKRSaveFont(IKRGraphicContext* context);
    ~TKRSaveFont();
    TKRSaveFont(const TKRSaveFont&) = delete;
    TKRSaveFont& operator=(const TKRSaveFont&) = delete;

private:
    IKRGraphicContext* fContext;
    TKRTextStyle fStyle;
    TKRColorRGB16 fColour;
};

// The pen and the transparency.
class TKRSavePen {
public:
    explicit TKRSavePen(IKRGraphicContext* context);
    ~TKRSavePen();
    TKRSavePen(const TKRSavePen&) = delete;
    TKRSavePen& operator=(const TKRSavePen&) = delete;

private:
    IKRGraphicContext* fContext;
    uint32_t fMode;
    uint32_t fPattern;
    uint32_t fWidth;
    TKRColorRGB16 fColour;
    float fTransparency;
};

// Fill, background and pen colours.
class TKRSaveColors {
public:
    explicit TKRSaveColors(IKRGraphicContext* context);
    ~TKRSaveColors();
    TKRSaveColors(const TKRSaveColors&) = delete;
    TKRSaveColors& operator=(const TKRSaveColors&) = delete;

private:
    IKRGraphicContext* fContext;
    TKRColorRGB16 fFill;
    TKRColorRGB16 fBack;
    TKRColorRGB16 fPen;
};

// The origin and the clip: a copy of the clip region goes back to the context, or,
// without one, the clip bounds.
class TKRSaveOriginAndClip {
public:
    explicit TKRSaveOriginAndClip(IKRGraphicContext* context);
    ~TKRSaveOriginAndClip();
    TKRSaveOriginAndClip(const TKRSaveOriginAndClip&) = delete;
    TKRSaveOriginAndClip& operator=(const TKRSaveOriginAndClip&) = delete;

private:
    IKRGraphicContext* fContext;
    TKRPoint fOrigin;
    TKRRect fClipBounds;
    TKRRegion* fRegion; // owned until handed back
};
