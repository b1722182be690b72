/*
 * Holds the state and shared logic of graphic contexts, the factories that create them, one hidden
 * context for measuring text, and savers that restore state at the end of a scope. Many drawing
 * calls do nothing at this level, while text truncation, hit testing and font metrics are built
 * here on the context's own SetTextStyle and GetTextWidth. A context made on an offscreen borrows
 * its device and gives it back in the destructor. The free measuring functions share one lazily
 * made context, which lasts until KRReleaseMeasuringContext.
 */
#include "KRGraphicContext.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFont.h"
#include "KRGlobals.h"
#include "KROffscreen.h"
#include "KRRegion.h"

// Shared by all contexts: metrics of a standard style read through one of them serve the others.
TKRStandardFontInfoCache g_KRStandardFontInfoCache = {};

TKRGraphicContext::TKRGraphicContext()
    : fFillColor(g_KRLightGrayColor), fBackColor(g_KRLightGrayColor),
      fPenPattern(KRPenPatternSolid), fPenMode(KRPenModeCopy), fPenWidth(1),
      fPenColor(g_KRBlackColor), fTextStyle(), fFontInfo(), fFontInfoValid(0),
      fTextColor(g_KRBlackColor), fOrigin(g_KRZeroPoint), fTarget(nullptr), fClipRegion(nullptr)
{
}

TKRGraphicContext::~TKRGraphicContext()
{
    // The device was borrowed from the offscreen when the context was made on it.
    if (fTarget)
        fTarget->EndDrawing();
    // Owned here, whether it was cloned by SetClipRegion or handed over through AdoptClipRegion.
    delete fClipRegion;
}

KRErr TKRGraphicContext::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KRGraphicContextInterfaceID)
        return TKRSMPCountedObject::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // slot must point to a TKRCountedPtr<IKRGraphicContext>; the cast from void* checks nothing.
    KRAssignCountedRef<IKRGraphicContext>(
        static_cast<TKRCountedPtr<IKRGraphicContext>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TKRGraphicContext::AddRef() { return TKRSMPCountedObject::AddRef(); }

uint32_t TKRGraphicContext::Release() { return TKRSMPCountedObject::Release(); }

void TKRGraphicContext::SetOrigin(const TKRPoint& origin) { fOrigin = origin; }

void TKRGraphicContext::GetOrigin(TKRPoint& origin) { origin = fOrigin; }

void TKRGraphicContext::ResetClip() {}

void TKRGraphicContext::ClipToRect(const TKRRect&) {}

void TKRGraphicContext::ClipOutRect(const TKRRect&) {}

void TKRGraphicContext::GetClipBounds(TKRRect&) {}

void TKRGraphicContext::SetClipRegion(const TKRRegion* region)
{
    // Passing the region already held must do nothing: it would be deleted below and then cloned.
    if (region == fClipRegion)
        return;
    delete fClipRegion;
    fClipRegion = nullptr;
    // The caller keeps its region, unlike with AdoptClipRegion. A null region just clears the
    // clip.
    if (region)
        fClipRegion = region->Clone();
}

TKRRegion* TKRGraphicContext::GetClipRegion(bool copy)
{
    if (!fClipRegion)
        return nullptr;
    // A clone belongs to the caller. Without copy the pointer stays the context's own and dies
    // when the clip region is replaced or the context goes.
    return copy ? fClipRegion->Clone() : fClipRegion;
}

void TKRGraphicContext::ScrollRect(const TKRRect&, int32_t, int32_t, TKRRect&, TKRRect&) {}

bool TKRGraphicContext::GetPixelColor(TKRColorRGB16&, int32_t, int32_t) { return false; }

void TKRGraphicContext::SetPixelColor(int32_t, int32_t, const TKRColorRGB16&) {}

void TKRGraphicContext::SetPen(uint32_t, uint32_t, uint32_t, const TKRColorRGB16&) {}

void TKRGraphicContext::GetPen(uint32_t& mode, uint32_t& pattern, uint32_t& width,
                               TKRColorRGB16& colour)
{
    mode = fPenMode;
    pattern = fPenPattern;
    width = fPenWidth;
    colour = fPenColor;
}

void TKRGraphicContext::SetDefaultPen()
{
    // The text colour goes back to black along with the pen.
    SetTextColor(g_KRBlackColor);
    SetPen(KRPenModeCopy, KRPenPatternSolid, 1, g_KRBlackColor);
}

void TKRGraphicContext::GetFillColor(TKRColorRGB16& colour) { colour = fFillColor; }

void TKRGraphicContext::GetBackColor(TKRColorRGB16& colour) { colour = fBackColor; }

void TKRGraphicContext::GetPenColor(TKRColorRGB16& colour) { colour = fPenColor; }

void TKRGraphicContext::SetFillColor(const TKRColorRGB16&) {}

void TKRGraphicContext::SetBackColor(const TKRColorRGB16&) {}

void TKRGraphicContext::SetPenColor(const TKRColorRGB16&) {}

void TKRGraphicContext::DrawLine(int32_t, int32_t, int32_t, int32_t) {}

void TKRGraphicContext::MoveBy(int32_t, int32_t) {}

void TKRGraphicContext::MoveTo(int32_t, int32_t) {}

void TKRGraphicContext::LineBy(int32_t, int32_t) {}

void TKRGraphicContext::LineTo(int32_t, int32_t) {}

void TKRGraphicContext::EraseRect(const TKRRect&) {}

void TKRGraphicContext::InvertRect(const TKRRect&) {}

void TKRGraphicContext::HighlightRect(const TKRRect& rect) { InvertRect(rect); }

void TKRGraphicContext::FrameRect(const TKRRect&) {}

void TKRGraphicContext::FillRectWithColor(const TKRRect&, const TKRColorRGB16&) {}

void TKRGraphicContext::PaintRect(const TKRRect&) {}

void TKRGraphicContext::ShadeRect(const TKRRect&) {}

void TKRGraphicContext::FrameRoundRect(const TKRRect&, int32_t) {}

void TKRGraphicContext::FillRoundRectWithColor(const TKRRect&, const TKRColorRGB16&, int32_t) {}

void TKRGraphicContext::PaintRoundRect(const TKRRect&, int32_t) {}

void TKRGraphicContext::FrameOval(const TKRRect&) {}

void TKRGraphicContext::FillOvalWithColor(const TKRRect&, const TKRColorRGB16&) {}

void TKRGraphicContext::PaintOval(const TKRRect&) {}

void TKRGraphicContext::FrameArc(const TKRRect&, float, float) {}

void TKRGraphicContext::PaintArc(const TKRRect&, float, float) {}

void TKRGraphicContext::FillArcWithColor(const TKRRect&, float, float, const TKRColorRGB16&) {}

void TKRGraphicContext::FramePolygon(const TKRPolygon&) {}

void TKRGraphicContext::FillPolygonWithColor(const TKRPolygon&, const TKRColorRGB16&) {}

void TKRGraphicContext::PaintPolygon(const TKRPolygon&) {}

void TKRGraphicContext::DrawTextInRect(const TKRRect&, const TKRString&, uint32_t, uint32_t) {}

void TKRGraphicContext::TruncateTextWithStyle(TKRString& text, int16_t maxWidth, uint32_t flags,
                                              const TKRTextStyle& style)
{
    // Puts the style and text colour back on leaving, also when measuring throws.
    TKRSaveFont saved(this);
    SetTextStyle(style);
    TruncateText(text, maxWidth, flags);
}

void TKRGraphicContext::TruncateText(TKRString& text, int16_t maxWidth, uint32_t flags)
{
    const uint32_t where = flags & KRTruncateMask;
    if (where == 0)
        return;
    // Strictly less: a text exactly maxWidth wide is shortened too.
    if (static_cast<int16_t>(GetTextWidth(text)) < maxWidth)
        return;
    const TKRDynamicString mark((flags & KRTruncateEnd) ? "." : "\xE2\x80\xA6"); // U+2026
    const int16_t markWidth = static_cast<int16_t>(GetTextWidth(mark));
    int32_t at = 0;
    for (;;) {
        const int32_t count = static_cast<int32_t>(text.GetCharCount());
        // Recomputed each round, as the text gets shorter. In the middle, ABCDE loses index 3 and
        // then index 2, leaving ABE; the mark goes in at the last index used, giving AB, mark, E.
        if (where == KRTruncateMiddle)
            at = (count >> 1) + (count & 1);
        else if (where == KRTruncateEnd)
            at = count > 0 ? count - 1 : 0; // an empty text still takes the mark
        else if (where == KRTruncateStart)
            at = 0;
        text.Delete(at, 1);
        const int16_t width = static_cast<int16_t>(GetTextWidth(text));
        // Tested after the deletion, so one character goes even if the mark alone made the text
        // too wide. With one character or none left the loop ends whatever the width, and the
        // result may then exceed maxWidth.
        if (width + markWidth <= maxWidth || text.GetCharCount() <= 1)
            break;
    }
    text.Insert(mark, at);
}

uint32_t TKRGraphicContext::GetTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style)
{
    TKRSaveFont saved(this);
    SetTextStyle(style);
    return GetTextWidth(text);
}

uint32_t TKRGraphicContext::GetTextWidth(const TKRString&) { return 0; }

float TKRGraphicContext::GetTextWidthWithStyleF(const TKRString& text, const TKRTextStyle& style)
{
    TKRSaveFont saved(this);
    SetTextStyle(style);
    return GetTextWidthF(text);
}

float TKRGraphicContext::GetTextWidthF(const TKRString& text)
{
    // Without a finer measure at this level, the fractional width is the whole one.
    return static_cast<float>(GetTextWidth(text));
}

int32_t TKRGraphicContext::GetCharIndexAtOffset(int32_t offset, const TKRString& text)
{
    return GetCharIndexAtOffsetWithStyle(offset, text, fTextStyle);
}

int32_t TKRGraphicContext::GetCharIndexAtOffsetWithStyle(int32_t offset, const TKRString& text,
                                                         const TKRTextStyle& style)
{
    const uint32_t target = offset < 0 ? 0 : static_cast<uint32_t>(offset);
    const TKRTextStyle measured = style; // the style may be the context's own, which changes
    int32_t best = 0;
    uint32_t bestDistance = 0xFFFFFFFF;
    uint32_t lastWidth = 0;
    const uint32_t count = text.GetCharCount();
    // Measures ever longer prefixes and stops after the first one wider than the target. With
    // prefix widths 0, 10, 20, a target of 16 gives index 2, as 4 is nearer than 6, and 13 gives
    // index 1; a tie keeps the lower index. The whole text is not measured, so the result is at
    // most count - 1, and 0 for an empty text.
    for (uint32_t i = 0; i < count && lastWidth <= target; ++i) {
        TKRDynamicString prefix(text);
        prefix.TruncateChars(i);
        const uint32_t width = GetTextWidthWithStyle(prefix, measured);
        lastWidth = width;
        if (width <= target) {
            best = static_cast<int32_t>(i);
            bestDistance = target - width;
        } else if (width - target < bestDistance) {
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// Drops this context's cached metrics and leaves fTextStyle alone at this level. Code that changes
// fTextStyle must clear the flag as well, or GetFontInfo goes on returning metrics of the old
// style.
void TKRGraphicContext::SetTextStyle(const TKRTextStyle&) { fFontInfoValid = 0; }

void TKRGraphicContext::SetTextColor(const TKRColorRGB16& colour) { fTextColor = colour; }

void TKRGraphicContext::GetTextStyle(TKRTextStyle& style) { style = fTextStyle; }

void TKRGraphicContext::GetTextColor(TKRColorRGB16& colour) { colour = fTextColor; }

void TKRGraphicContext::GetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info)
{
    TKRSaveFont saved(this);
    SetTextStyle(style);
    GetFontInfo(info);
}

void TKRGraphicContext::GetFontInfo(TKRFontInfo& info)
{
    TKRStandardFontInfoCache& cache = g_KRStandardFontInfoCache;
    // The flags are cleared once per run, by whichever context asks first.
    if (!cache.cleared) {
        for (uint8_t& valid : cache.valid)
            valid = 0;
        cache.cleared = 1;
    }
    const int32_t n = fTextStyle.GetStandardStyle();
    // Standard styles use the shared cache; other styles fall through to the single entry held by
    // this context.
    if (n >= 0 && n < KRStandardTextStyleCount) {
        // Valid only once metrics were read: without fonts yet, the entry is computed
        // again when they exist instead of keeping zero metrics for the whole run.
        if (!cache.valid[n] && KRComputeFontInfo(fTextStyle, cache.info[n]))
            cache.valid[n] = 1;
        info = cache.info[n];
        return;
    }
    // On failure the flag stays 0, so the next call tries again, and the caller gets what
    // fFontInfo held before.
    if (!fFontInfoValid && KRComputeFontInfo(fTextStyle, fFontInfo))
        fFontInfoValid = 1;
    info = fFontInfo;
}

void TKRGraphicContext::ReservedAfterPixelEffect(uint32_t, uint32_t) {}

void TKRGraphicContext::SetTransparency(float) {}

float TKRGraphicContext::GetTransparency() { return 0.0f; }

void TKRGraphicContext::FillRectWithTransparency(const TKRRect& rect, const TKRColorRGB16& colour,
                                                 float transparency)
{
    const float before = GetTransparency();
    // The fill takes its transparency from the context, so it is set around the call and then put
    // back.
    SetTransparency(transparency);
    FillRectWithColor(rect, colour);
    SetTransparency(before);
}

KRDeviceContext TKRGraphicContext::GetPlatformHandle() { return nullptr; }

void TKRGraphicContext::ReservedBeforeAdoptClip(uint32_t) {}

void TKRGraphicContext::AdoptClipRegion(TKRRegion* region)
{
    // Guards against deleting the region that is about to be kept.
    if (region == fClipRegion)
        return;
    delete fClipRegion;
    // Ownership passes to the context; the caller must not delete the region afterwards.
    fClipRegion = region;
}

void TKRGraphicContext::DrawTextAt(float x, float y, const TKRString& text, uint32_t flags)
{
    TKRFontInfo info;
    GetFontInfo(info);
    TKRRect rect(0, 0, 0, 0);
    rect.left = static_cast<int32_t>(x);
    // y is the baseline, while DrawTextInRect wants a box. With y = 100, ascent 12 and descent 3
    // the box runs from 88 to 103.
    rect.top = static_cast<int32_t>(y - static_cast<float>(info.ascent));
    rect.bottom = rect.top + info.ascent + info.descent;
    rect.right = static_cast<int32_t>(x + static_cast<float>(GetTextWidth(text)));
    DrawTextInRect(rect, text, KRTextAlignLeft, flags);
}

uint32_t TKRGraphicContext::GetTextBounds(const TKRString&, const TKRTextStyle&, uint32_t, uint32_t)
{
    return 0;
}

void TKRGraphicContext::ReservedAfterTextBounds(uint32_t) { KRPureVirtualCalled(); }

TKROffscreen* TKRGraphicContext::GetTargetOffscreen() { return fTarget; }

// No EndDrawing here, and with fTarget null the destructor does not call it either.
void TKRGraphicContext::DetachTargetOffscreen() { fTarget = nullptr; }

void TKRGraphicContext::GetDrawableBounds(TKRRect& bounds) { GetClipBounds(bounds); }

void TKRGraphicContext::StorePenState(uint32_t mode, uint32_t pattern, uint32_t width, uint16_t red,
                                      uint16_t green, uint16_t blue)
{
    // Only records the values that GetPen and GetPenColor report; nothing is drawn or selected.
    fPenMode = mode;
    fPenPattern = pattern;
    fPenWidth = width;
    fPenColor = TKRColorRGB16(red, green, blue);
}

// ---- font information

bool KRComputeFontInfo(const TKRTextStyle& style, TKRFontInfo& info)
{
    TFontList* found = KRGetFontList();
    if (!found)
        return false;
    TKRCountedPtr<IKRFontList> list(found);
    TKRString255 name;
    style.GetFontName(name);
    TKRCountedPtr<IKRFont> font;
    list->FindFont(name, KRAnyFontKind, style.GetFace(), 0, &font, 0);
    if (!font)
        return false;
    // The font object comes from the list, so its size is noted here and put back below, whether
    // or not the metrics could be read.
    const float size = font->GetSize();
    font->SetSize(static_cast<float>(style.GetSize()));
    int32_t ascent = 0, descent = 0, widest = 0, leading = 0;
    const bool read = font->GetMetrics(ascent, descent, widest, leading) == KRNoErr;
    // On failure info stays as it was; GetFontInfo relies on this to keep its old entry.
    if (read) {
        info.ascent = static_cast<int16_t>(ascent);
        info.descent = static_cast<int16_t>(descent);
        info.widMax = static_cast<int16_t>(widest);
        info.leading = static_cast<int16_t>(leading);
    }
    font->SetSize(size);
    return read;
}

// ---- factories and the measuring context

namespace {

// Null stands for the platform's own factories.
const KRGraphicsFactories* g_factories = nullptr;
KRAAContextMaker g_aaContextMaker = nullptr;

TKROffscreen* g_measuringOffscreen = nullptr;
// Set and cleared together with the offscreen. As a plain pointer it is not destroyed at program
// exit; that takes KRReleaseMeasuringContext.
TKRCountedPtr<TKRGraphicContext>* g_measuringContext = nullptr;

} // namespace

const KRGraphicsFactories* KRSetGraphicsFactories(const KRGraphicsFactories* factories)
{
    // Returned so that a caller can put the earlier set back. The table is not copied and must
    // outlive its use here.
    const KRGraphicsFactories* before = g_factories;
    g_factories = factories;
    return before;
}

const KRGraphicsFactories& KRGetGraphicsFactories()
{
    return g_factories ? *g_factories : KRGetPlatformGraphicsFactories();
}

void KRSetAAContextMaker(KRAAContextMaker maker) { g_aaContextMaker = maker; }

void KRNewInstalledAAContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    // Without an installed maker the caller's pointer is left as it is.
    if (g_aaContextMaker)
        g_aaContextMaker(offscreen, context);
}

void KRMakeGraphicContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    if (!offscreen || !offscreen->HasDevice())
        return;
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    if (!factories.newDeviceContext)
        return;
    // From here on BeginDrawing needs one matching EndDrawing: in the handler if the factory
    // throws, below if it makes no context, and otherwise in the context's destructor.
    KRDeviceContext device = offscreen->BeginDrawing();
    try {
        factories.newDeviceContext(device, context);
    } catch (...) {
        offscreen->EndDrawing();
        throw;
    }
    // Whatever context holds now is taken as the factory's result, so it should come in empty.
    // Setting the target is what makes the destructor end the drawing.
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
    else
        offscreen->EndDrawing(); // no context will give the device back
}

bool KRGetMeasuringContext()
{
    if (g_measuringContext)
        return true;
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    if (!factories.newOffscreen || !factories.newAAContext)
        return false;
    TKROffscreen* offscreen = factories.newOffscreen(5, 5, 32, 0, 0, true, true);
    if (!offscreen)
        return false;
    auto* context = new TKRCountedPtr<TKRGraphicContext>;
    try {
        factories.newAAContext(offscreen, context);
    } catch (...) {
        delete context;
        delete offscreen;
        throw;
    }
    if (!context->Get()) {
        // Context before offscreen here too, the same order as in KRReleaseMeasuringContext.
        delete context;
        delete offscreen;
        return false;
    }
    // Stored only once both exist, so a failed attempt leaves the globals null and a later call
    // starts afresh.
    g_measuringOffscreen = offscreen;
    g_measuringContext = context;
    return true;
}

void KRReleaseMeasuringContext()
{
    // The context first: it gives the offscreen's device back.
    delete g_measuringContext;
    // Cleared so that the next measuring call builds a new pair.
    g_measuringContext = nullptr;
    delete g_measuringOffscreen;
    g_measuringOffscreen = nullptr;
}

uint32_t KRMeasureTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style)
{
    if (!KRGetMeasuringContext())
        return 0;
    TKRGraphicContext* context = g_measuringContext->Get();
    // Not restored afterwards: the context is shared, and the measuring functions here each bring
    // their own style.
    context->SetTextStyle(style);
    return context->GetTextWidth(text);
}

uint32_t KRMeasureTextBounds(const TKRString& text, const TKRTextStyle& style, uint32_t maxWidth,
                             uint32_t flags)
{
    if (!KRGetMeasuringContext())
        return 0;
    return g_measuringContext->Get()->GetTextBounds(text, style, maxWidth, flags);
}

void KRGetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info)
{
    // Without a measuring context info is left untouched, so the caller should give it values
    // beforehand.
    if (!KRGetMeasuringContext())
        return;
    g_measuringContext->Get()->GetFontInfoWithStyle(style, info);
}

uint32_t KRGetTextHeightWithStyle(const TKRTextStyle& style)
{
    if (!KRGetMeasuringContext())
        return 0;
    TKRGraphicContext* context = g_measuringContext->Get();
    context->SetTextStyle(style);
    TKRFontInfo info;
    context->GetFontInfo(info);
    // Leading is not included: ascent 12 and descent 3 make 15 whatever the leading is.
    return static_cast<uint32_t>(info.ascent + info.descent);
}

// ---- savers

TKRSaveFont::TKRSaveFont(IKRGraphicContext* context) : fContext(context), fColour(0, 0, 0)
{
    // The savers read the state on construction and write it back in the destructor, so early
    // returns and exceptions restore it as well.
    fContext->GetTextStyle(fStyle);
    fContext->GetTextColor(fColour);
}

TKRSaveFont::~TKRSaveFont()
{
    fContext->SetTextStyle(fStyle);
    fContext->SetTextColor(fColour);
}

TKRSavePen::TKRSavePen(IKRGraphicContext* context)
    : fContext(context), fMode(0), fPattern(0), fWidth(0), fColour(0, 0, 0), fTransparency(0)
{
    fContext->GetPen(fMode, fPattern, fWidth, fColour);
    // Saved with the pen, so a scope may change the transparency too.
    fTransparency = fContext->GetTransparency();
}

TKRSavePen::~TKRSavePen()
{
    fContext->SetPen(fMode, fPattern, fWidth, fColour);
    fContext->SetTransparency(fTransparency);
}

TKRSaveColors::TKRSaveColors(IKRGraphicContext* context)
    : fContext(context), fFill(0, 0, 0), fBack(0, 0, 0), fPen(0, 0, 0)
{
    fContext->GetFillColor(fFill);
    fContext->GetBackColor(fBack);
    fContext->GetPenColor(fPen);
}

TKRSaveColors::~TKRSaveColors()
{
    fContext->SetFillColor(fFill);
    fContext->SetBackColor(fBack);
    fContext->SetPenColor(fPen);
}

TKRSaveOriginAndClip::TKRSaveOriginAndClip(IKRGraphicContext* context)
    : fContext(context), fOrigin(0, 0), fClipBounds(0, 0, 0, 0), fRegion(nullptr)
{
    fContext->GetOrigin(fOrigin);
    fContext->GetClipBounds(fClipBounds);
    // A copy owned by this saver: the context may replace or delete its own region within the
    // scope.
    fRegion = fContext->GetClipRegion(true);
}

TKRSaveOriginAndClip::~TKRSaveOriginAndClip()
{
    // The origin goes back first, since the clip bounds were read while it was in force.
    fContext->SetOrigin(fOrigin);
    fContext->ResetClip();
    if (fRegion) {
        // The region is handed over, not copied. The member is cleared so that the saver no longer
        // holds what the context now owns.
        TKRRegion* region = fRegion;
        fRegion = nullptr;
        fContext->AdoptClipRegion(region);
    } else {
        // There was no region when the scope began, so the saved bounds stand in for the clip.
        fContext->ClipToRect(fClipBounds);
    }
}
