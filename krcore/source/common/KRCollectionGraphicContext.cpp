/*
 * Makes several graphic contexts, each with the rectangle it covers, behave as one. AddContext
 * collects them and grows the common bounds, whose top left is the zero point of collection space.
 * State setters reach every sub-context, while drawing goes only to fCurrentSpecifier if
 * ClipToRect has found a sub-context that holds the whole clip, and otherwise to each in turn.
 * ResetClip ends that narrowing. Text measurement and target queries are answered by the first
 * sub-context alone, with neutral results when there is none.
 */
#include "KRCollectionGraphicContext.h"

#include "KRCoreInterfaceIDs.h"
#include "KRException.h"

using KRRectDetail::Sub;

// The iterator is tied to the list once and reused by every ForEach, so fSpecifiers must outlive
// it. The zero bounds are a placeholder that the first AddContext replaces.
TKRCollectionGraphicContext::TKRCollectionGraphicContext()
    : fWalk(fSpecifiers), fCollectionBounds(0, 0, 0, 0), fCurrentSpecifier(nullptr)
{
}

TKRCollectionGraphicContext::~TKRCollectionGraphicContext()
{
    // It points at one of the specifiers deleted next, so it is cleared first.
    fCurrentSpecifier = nullptr;
    // The list holds plain pointers and the collection owns what they point to, so each specifier
    // is deleted by hand before the count drops to 0.
    for (uint32_t i = 0; i < fSpecifiers.GetCount(); ++i)
        delete fSpecifiers[i];
    fSpecifiers.SetCount(0);
}

void KRNewCollectionGraphicContext(TKRCountedPtr<TKRCollectionGraphicContext>* context)
{
    TKRCountedPtrOut<TKRCollectionGraphicContext> out(context);
    out.AdoptNew(new TKRCollectionGraphicContext);
}

// Rectangles share one outer coordinate system. Origin, clip and pen state set earlier are not
// passed on to the newcomer. A rectangle further left or up also shifts collection space for the
// others: after 0..100, adding -50..0 moves the first one to 50..150, so an origin set before that
// has to be set again.
void TKRCollectionGraphicContext::AddContext(TKRGraphicContext* context, const TKRRect& rect)
{
    auto* specifier = new TKRGraphicContextSpecifier;
    specifier->context = context;
    specifier->rect = rect;
    bool appended = false;
    try {
        // Append can report failure by returning false or by throwing; both lead to the same
        // cleanup, which leaves the list and the bounds as they were.
        appended = fSpecifiers.Append(specifier);
    } catch (const TKRException&) {
        appended = false;
    }
    if (!appended) {
        delete specifier;
        return;
    }
    // The first rectangle replaces the bounds instead of joining them, so the initial 0, 0, 0, 0
    // never takes part in the union.
    if (fSpecifiers.GetCount() == 1)
        fCollectionBounds = rect;
    else
        fCollectionBounds.Union(rect);
}

// Shifts an outer rectangle so that the top left of the common bounds becomes 0, 0. With bounds
// starting at x = 100, a sub-context at 300..400 lies at 200..300 in collection space.
TKRRect TKRCollectionGraphicContext::ToCollectionSpace(const TKRRect& rect) const
{
    TKRRect out = rect;
    out.Offset(Sub(0, fCollectionBounds.left), Sub(0, fCollectionBounds.top));
    return out;
}

// Null for an empty collection, so each caller has to supply its own answer for that case.
TKRGraphicContext* TKRCollectionGraphicContext::First() const
{
    return fSpecifiers.GetCount() > 0 ? fSpecifiers[0]->context.Get() : nullptr;
}

// Every call restarts the same member iterator, so an operation must not start another ForEach on
// this object: the inner walk would move the outer one. The operation receives the stored
// specifier itself, not a copy, which is what lets ClipToRect keep its address.
template <class Operation> void TKRCollectionGraphicContext::ForEach(Operation operation)
{
    for (fWalk.Reset(); fWalk.NotAtEnd(); fWalk.Next())
        operation(**fWalk);
}

// Drawing arguments pass through unchanged; only calls such as SetOrigin and ClipToRect shift
// their coordinates for each sub-context. An empty collection draws nothing.
template <class Operation> void TKRCollectionGraphicContext::ForCurrentOrEach(Operation operation)
{
    if (fCurrentSpecifier)
        operation(*fCurrentSpecifier);
    else
        ForEach(operation);
}

// Where sub-contexts overlap, the one added first wins. Null means that the point lies in none of
// them, for example in a gap inside the common bounds.
TKRGraphicContextSpecifier* TKRCollectionGraphicContext::SpecifierAt(int32_t x, int32_t y)
{
    // A walk of its own: the kept one may be in use by a caller's walk.
    for (TKRArrayIterator<TKRGraphicContextSpecifier*> it(fSpecifiers); it.NotAtEnd(); it.Next())
        if (ToCollectionSpace((*it)->rect).Contains(TKRPoint(x, y)))
            return *it;
    return nullptr;
}

// ---- the counted object and the owners' interface

KRErr TKRCollectionGraphicContext::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Only the collection's own interface is handled here; every other id, the base's included, is
    // left to the base class.
    if (id != g_KRCollectionContextInterfaceID)
        return TKRGraphicContext::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot arrives untyped, so the id is the only sign of what it is: a caller asking for this
    // interface must pass a TKRCountedPtr to exactly this interface.
    KRAssignCountedRef<IKRCollectionGraphicContext>(
        static_cast<TKRCountedPtr<IKRCollectionGraphicContext>*>(slot)->GetCell(), this);
    return KRNoErr;
}

// Both counting calls go to the graphic context base, so references taken through either interface
// share one count.
uint32_t TKRCollectionGraphicContext::AddRef() { return TKRGraphicContext::AddRef(); }

uint32_t TKRCollectionGraphicContext::Release() { return TKRGraphicContext::Release(); }

void TKRCollectionGraphicContext::GetPlatformHandles(
    TKRValueArray<TKRPlatformContextSpecifier>& out)
{
    // Lists all sub-contexts even when one is current, with the rectangles as given to AddContext,
    // not in collection space. Entries are added to what the array already holds, and those added
    // before a failure stay there.
    ForEach([&](TKRGraphicContextSpecifier& s) {
        TKRPlatformContextSpecifier entry;
        entry.handle = s.context->GetPlatformHandle();
        entry.rect = s.rect;
        if (!out.Append(entry))
            KR_THROW(KRErrOutOfMemory);
    });
}

void TKRCollectionGraphicContext::GetContexts(TKRCountedPtrArray<IKRGraphicContext>& out)
{
    // Unlike GetPlatformHandles, this follows the current specifier: after a clip that fits in one
    // sub-context, only that one is returned.
    ForCurrentOrEach([&](TKRGraphicContextSpecifier& s) {
        if (!out.Append(s.context.Get()))
            KR_THROW(KRErrOutOfMemory);
    });
}

// ---- origin, clip, scrolling and pixels

void TKRCollectionGraphicContext::SetOrigin(const TKRPoint& origin)
{
    // The base keeps the origin for the whole collection, while each sub-context gets it less its
    // own position. Origin 10, 10 becomes -190, 10 for a sub-context at 200, 0.
    TKRGraphicContext::SetOrigin(origin);
    ForEach([&](TKRGraphicContextSpecifier& s) {
        const TKRRect own = ToCollectionSpace(s.rect);
        s.context->SetOrigin(TKRPoint(Sub(origin.x, own.left), Sub(origin.y, own.top)));
    });
}

void TKRCollectionGraphicContext::ResetClip()
{
    // Without this, drawing after the reset would still reach only the sub-context that held the
    // last clip.
    fCurrentSpecifier = nullptr;
    ForEach([](TKRGraphicContextSpecifier& s) { s.context->ResetClip(); });
}

void TKRCollectionGraphicContext::ClipToRect(const TKRRect& rect)
{
    ForEach([&](TKRGraphicContextSpecifier& s) {
        const TKRRect own = ToCollectionSpace(s.rect);
        TKRRect local = rect;
        // From collection space to the sub-context's own: a clip at 250..300 becomes 50..100 for a
        // sub-context that starts at 200.
        local.Offset(Sub(0, own.left), Sub(0, own.top));
        s.context->ClipToRect(local);
        // A sub-context that holds the whole clip can take all the drawing, so the others are left
        // out from here on. If several hold it, the last one in the list is chosen. When none
        // does, an earlier choice stays until ResetClip.
        if (own.ContainsRect(rect))
            fCurrentSpecifier = &s;
    });
}

void TKRCollectionGraphicContext::ClipOutRect(const TKRRect& rect)
{
    ForEach([&](TKRGraphicContextSpecifier& s) { s.context->ClipOutRect(rect); });
}

void TKRCollectionGraphicContext::GetClipBounds(TKRRect& bounds)
{
    // Each sub-context's bounds back in collection space.
    auto boundsOf = [this](TKRGraphicContextSpecifier& s) {
        TKRRect own(0, 0, 0, 0);
        s.context->GetClipBounds(own);
        const TKRRect space = ToCollectionSpace(s.rect);
        // The reverse of the shift in ClipToRect: 50..100 in a sub-context that starts at 200
        // comes back as 250..300.
        own.Offset(space.left, space.top);
        return own;
    };
    if (fCurrentSpecifier) {
        bounds = boundsOf(*fCurrentSpecifier);
        return;
    }
    // Sets up the rectangle for a running union, so the caller's old contents do not count. With
    // no sub-contexts it keeps this start value.
    bounds.SetUnionStart();
    ForEach([&](TKRGraphicContextSpecifier& s) { bounds.Union(boundsOf(s)); });
}

void TKRCollectionGraphicContext::ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy,
                                             TKRRect& first, TKRRect& second)
{
    if (fCurrentSpecifier) {
        fCurrentSpecifier->context->ScrollRect(rect, dx, dy, first, second);
        return;
    }
    // The caller's rectangles may hold old values, so they are emptied before strips are added.
    // The result is one rectangle around all first strips and one around all second strips, which
    // can cover more than was uncovered.
    first.SetEmpty();
    second.SetEmpty();
    ForEach([&](TKRGraphicContextSpecifier& s) {
        // Fresh empty rectangles for each sub-context keep one's strips from being counted again
        // for the next.
        TKRRect h(0, 0, 0, 0);
        TKRRect v(0, 0, 0, 0);
        s.context->ScrollRect(rect, dx, dy, h, v);
        // An empty strip adds nothing, wherever it lies.
        first.UnionIgnoringEmpty(h);
        second.UnionIgnoringEmpty(v);
    });
}

// Looks the point up by position and ignores the current specifier. Outside all sub-contexts it
// returns false and leaves the colour untouched.
bool TKRCollectionGraphicContext::GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y)
{
    TKRGraphicContextSpecifier* s = SpecifierAt(x, y);
    if (!s)
        return false;
    const TKRRect own = ToCollectionSpace(s->rect);
    return s->context->GetPixelColor(colour, Sub(x, own.left), Sub(y, own.top));
}

// Only the first sub-context holding the point is written, even where several overlap; a point in
// none is ignored.
void TKRCollectionGraphicContext::SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour)
{
    TKRGraphicContextSpecifier* s = SpecifierAt(x, y);
    if (!s)
        return;
    const TKRRect own = ToCollectionSpace(s->rect);
    s->context->SetPixelColor(Sub(x, own.left), Sub(y, own.top), colour);
}

// ---- state

void TKRCollectionGraphicContext::SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                                         const TKRColorRGB16& colour)
{
    // The collection keeps its own copy of the pen. The walk then covers all sub-contexts, even
    // when one is current: otherwise the rest would draw with an outdated pen after ResetClip. The
    // other state setters do the same.
    StorePenState(mode, pattern, width, colour.red, colour.green, colour.blue);
    ForEach(
        [&](TKRGraphicContextSpecifier& s) { s.context->SetPen(mode, pattern, width, colour); });
}

void TKRCollectionGraphicContext::SetDefaultPen()
{
    // Stored as the base's default pen would set it, without its calls reaching the
    // sub-contexts a second time.
    fTextColor = TKRColorRGB16(0, 0, 0);
    StorePenState(KRPenModeCopy, KRPenPatternSolid, 1, 0, 0, 0);
    ForEach([](TKRGraphicContextSpecifier& s) { s.context->SetDefaultPen(); });
}

void TKRCollectionGraphicContext::SetFillColor(const TKRColorRGB16& colour)
{
    fFillColor = colour;
    ForEach([&](TKRGraphicContextSpecifier& s) { s.context->SetFillColor(colour); });
}

void TKRCollectionGraphicContext::SetBackColor(const TKRColorRGB16& colour)
{
    fBackColor = colour;
    ForEach([&](TKRGraphicContextSpecifier& s) { s.context->SetBackColor(colour); });
}

void TKRCollectionGraphicContext::SetPenColor(const TKRColorRGB16& colour)
{
    fPenColor = colour;
    ForEach([&](TKRGraphicContextSpecifier& s) { s.context->SetPenColor(colour); });
}

void TKRCollectionGraphicContext::SetTextStyle(const TKRTextStyle& style)
{
    // The style may be a sub-context's own, which the walk changes.
    const TKRTextStyle copy = style;
    fTextStyle = copy;
    TKRGraphicContext::SetTextStyle(copy);
    ForEach([&](TKRGraphicContextSpecifier& s) { s.context->SetTextStyle(copy); });
}

void TKRCollectionGraphicContext::SetTextColor(const TKRColorRGB16& colour)
{
    TKRGraphicContext::SetTextColor(colour);
    ForEach([&](TKRGraphicContextSpecifier& s) { s.context->SetTextColor(colour); });
}

void TKRCollectionGraphicContext::SetTransparency(float transparency)
{
    // No copy is stored here, and GetTransparency asks the first sub-context, so a value set on an
    // empty collection is lost.
    ForEach([&](TKRGraphicContextSpecifier& s) { s.context->SetTransparency(transparency); });
}

// ---- drawing

// The drawing operations differ only in the call they pass on.
#define KR_CURRENT_OR_EACH(call)                                                                   \
    ForCurrentOrEach([&](TKRGraphicContextSpecifier& s) { s.context->call; })

void TKRCollectionGraphicContext::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    KR_CURRENT_OR_EACH(DrawLine(x1, y1, x2, y2));
}

// The position moves only in the sub-contexts this call reaches. A ClipToRect or ResetClip between
// a move and the line that follows can bring in sub-contexts that never saw the move.
void TKRCollectionGraphicContext::MoveBy(int32_t dx, int32_t dy)
{
    KR_CURRENT_OR_EACH(MoveBy(dx, dy));
}

void TKRCollectionGraphicContext::MoveTo(int32_t x, int32_t y) { KR_CURRENT_OR_EACH(MoveTo(x, y)); }

void TKRCollectionGraphicContext::LineBy(int32_t dx, int32_t dy)
{
    KR_CURRENT_OR_EACH(LineBy(dx, dy));
}

void TKRCollectionGraphicContext::LineTo(int32_t x, int32_t y) { KR_CURRENT_OR_EACH(LineTo(x, y)); }

void TKRCollectionGraphicContext::EraseRect(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(EraseRect(rect));
}

void TKRCollectionGraphicContext::InvertRect(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(InvertRect(rect));
}

void TKRCollectionGraphicContext::HighlightRect(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(HighlightRect(rect));
}

void TKRCollectionGraphicContext::FrameRect(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(FrameRect(rect));
}

void TKRCollectionGraphicContext::FillRectWithColor(const TKRRect& rect,
                                                    const TKRColorRGB16& colour)
{
    KR_CURRENT_OR_EACH(FillRectWithColor(rect, colour));
}

void TKRCollectionGraphicContext::PaintRect(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(PaintRect(rect));
}

void TKRCollectionGraphicContext::ShadeRect(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(ShadeRect(rect));
}

void TKRCollectionGraphicContext::FrameRoundRect(const TKRRect& rect, int32_t radius)
{
    KR_CURRENT_OR_EACH(FrameRoundRect(rect, radius));
}

void TKRCollectionGraphicContext::FillRoundRectWithColor(const TKRRect& rect,
                                                         const TKRColorRGB16& colour,
                                                         int32_t radius)
{
    KR_CURRENT_OR_EACH(FillRoundRectWithColor(rect, colour, radius));
}

void TKRCollectionGraphicContext::PaintRoundRect(const TKRRect& rect, int32_t radius)
{
    KR_CURRENT_OR_EACH(PaintRoundRect(rect, radius));
}

void TKRCollectionGraphicContext::FrameOval(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(FrameOval(rect));
}

void TKRCollectionGraphicContext::FillOvalWithColor(const TKRRect& rect,
                                                    const TKRColorRGB16& colour)
{
    KR_CURRENT_OR_EACH(FillOvalWithColor(rect, colour));
}

void TKRCollectionGraphicContext::PaintOval(const TKRRect& rect)
{
    KR_CURRENT_OR_EACH(PaintOval(rect));
}

void TKRCollectionGraphicContext::FrameArc(const TKRRect& rect, float start, float arc)
{
    KR_CURRENT_OR_EACH(FrameArc(rect, start, arc));
}

void TKRCollectionGraphicContext::PaintArc(const TKRRect& rect, float start, float arc)
{
    KR_CURRENT_OR_EACH(PaintArc(rect, start, arc));
}

void TKRCollectionGraphicContext::FillArcWithColor(const TKRRect& rect, float start, float arc,
                                                   const TKRColorRGB16& colour)
{
    KR_CURRENT_OR_EACH(FillArcWithColor(rect, start, arc, colour));
}

void TKRCollectionGraphicContext::FramePolygon(const TKRPolygon& polygon)
{
    KR_CURRENT_OR_EACH(FramePolygon(polygon));
}

void TKRCollectionGraphicContext::FillPolygonWithColor(const TKRPolygon& polygon,
                                                       const TKRColorRGB16& colour)
{
    KR_CURRENT_OR_EACH(FillPolygonWithColor(polygon, colour));
}

void TKRCollectionGraphicContext::PaintPolygon(const TKRPolygon& polygon)
{
    KR_CURRENT_OR_EACH(PaintPolygon(polygon));
}

// Each sub-context reached gets the whole rectangle and text, not a share cut to its own area, so
// alignment refers to the same rectangle in each.
void TKRCollectionGraphicContext::DrawTextInRect(const TKRRect& rect, const TKRString& text,
                                                 uint32_t alignment, uint32_t flags)
{
    KR_CURRENT_OR_EACH(DrawTextInRect(rect, text, alignment, flags));
}

void TKRCollectionGraphicContext::DrawTextAt(float x, float y, const TKRString& text,
                                             uint32_t flags)
{
    KR_CURRENT_OR_EACH(DrawTextAt(x, y, text, flags));
}

// Without a current specifier the same source and engine serve once per sub-context, so both must
// stay usable until the last call returns.
void TKRCollectionGraphicContext::DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect,
                                                       const TKRRect& dstRect,
                                                       const TKRRect& clipRect, TKRPixelFX* engine,
                                                       bool blitFlag, bool effectFlag)
{
    KR_CURRENT_OR_EACH(
        DrawOffscreenBlended(source, srcRect, dstRect, clipRect, engine, blitFlag, effectFlag));
}

void TKRCollectionGraphicContext::DrawOffscreenMasked(const TKRPixelBufferInfo* source,
                                                      const TKRRect& srcRect,
                                                      const TKRRect& dstRect,
                                                      const TKRRect& clipRect, TKRPixelFX* engine,
                                                      bool blitFlag, bool effectFlag)
{
    KR_CURRENT_OR_EACH(
        DrawOffscreenMasked(source, srcRect, dstRect, clipRect, engine, blitFlag, effectFlag));
}

void TKRCollectionGraphicContext::DrawPixelMapWithColor(const TKRPackedMask* source,
                                                        const TKRRect& srcRect,
                                                        const TKRRect& dstRect,
                                                        const TKRColorRGB16& colour,
                                                        TKRPixelFX* engine, const TKRRect& clipRect)
{
    KR_CURRENT_OR_EACH(DrawPixelMapWithColor(source, srcRect, dstRect, colour, engine, clipRect));
}

// One params object is handed to the sub-contexts in turn, so a routine that changes it may affect
// those that follow.
void TKRCollectionGraphicContext::ApplyPixelEffect(TKRPixelFX* engine, const TKRRect& clipRect,
                                                   const TKRRect& dstRect,
                                                   KRPixelEffectRoutine routine,
                                                   TKRPixelEffectParams* params)
{
    KR_CURRENT_OR_EACH(ApplyPixelEffect(engine, clipRect, dstRect, routine, params));
}

void TKRCollectionGraphicContext::FillRectWithTransparency(const TKRRect& rect,
                                                           const TKRColorRGB16& colour,
                                                           float transparency)
{
    KR_CURRENT_OR_EACH(FillRectWithTransparency(rect, colour, transparency));
}

#undef KR_CURRENT_OR_EACH

void TKRCollectionGraphicContext::CopyOffscreen(TKROffscreen* destination, const TKRRect& srcRect,
                                                const TKRRect& dstRect)
{
    // Copying out ignores the current specifier: all sub-contexts are asked in list order, with
    // the same rectangles and the same destination.
    ForEach([&](TKRGraphicContextSpecifier& s) {
        s.context->CopyOffscreen(destination, srcRect, dstRect);
    });
}

void TKRCollectionGraphicContext::CopyOffscreenWithMode(IKRGraphicContext* destination,
                                                        const TKRRect& srcRect,
                                                        const TKRRect& dstRect, TKRPixelFX* engine,
                                                        bool blitFlag, bool effectFlag)
{
    ForEach([&](TKRGraphicContextSpecifier& s) {
        s.context->CopyOffscreenWithMode(destination, srcRect, dstRect, engine, blitFlag,
                                         effectFlag);
    });
}

// ---- questions for the first sub-context

void TKRCollectionGraphicContext::TruncateTextWithStyle(TKRString& text, int16_t maxWidth,
                                                        uint32_t flags, const TKRTextStyle& style)
{
    // Measured by the first sub-context, even if another one is current. An empty collection
    // leaves the text as it is.
    if (TKRGraphicContext* first = First())
        first->TruncateTextWithStyle(text, maxWidth, flags, style);
}

void TKRCollectionGraphicContext::TruncateText(TKRString& text, int16_t maxWidth, uint32_t flags)
{
    if (TKRGraphicContext* first = First())
        first->TruncateText(text, maxWidth, flags);
}

uint32_t TKRCollectionGraphicContext::GetTextWidthWithStyle(const TKRString& text,
                                                            const TKRTextStyle& style)
{
    TKRGraphicContext* first = First();
    return first ? first->GetTextWidthWithStyle(text, style) : 0;
}

uint32_t TKRCollectionGraphicContext::GetTextWidth(const TKRString& text)
{
    TKRGraphicContext* first = First();
    return first ? first->GetTextWidth(text) : 0;
}

float TKRCollectionGraphicContext::GetTextWidthWithStyleF(const TKRString& text,
                                                          const TKRTextStyle& style)
{
    // Goes through the integer measurement, so the result is a whole number without a fractional
    // part.
    return static_cast<float>(GetTextWidthWithStyle(text, style));
}

float TKRCollectionGraphicContext::GetTextWidthF(const TKRString& text)
{
    return static_cast<float>(GetTextWidth(text));
}

int32_t TKRCollectionGraphicContext::GetCharIndexAtOffset(int32_t offset, const TKRString& text)
{
    TKRGraphicContext* first = First();
    // An empty collection answers index 0, which looks the same as a hit on the first character.
    return first ? first->GetCharIndexAtOffset(offset, text) : 0;
}

int32_t TKRCollectionGraphicContext::GetCharIndexAtOffsetWithStyle(int32_t offset,
                                                                   const TKRString& text,
                                                                   const TKRTextStyle& style)
{
    TKRGraphicContext* first = First();
    return first ? first->GetCharIndexAtOffsetWithStyle(offset, text, style) : 0;
}

void TKRCollectionGraphicContext::GetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info)
{
    // The else branch resets the caller's structure, so no old font values survive when there is
    // nobody to ask.
    if (TKRGraphicContext* first = First())
        first->GetFontInfoWithStyle(style, info);
    else
        info = TKRFontInfo();
}

void TKRCollectionGraphicContext::GetFontInfo(TKRFontInfo& info)
{
    if (TKRGraphicContext* first = First())
        first->GetFontInfo(info);
    else
        info = TKRFontInfo();
}

float TKRCollectionGraphicContext::GetTransparency()
{
    TKRGraphicContext* first = First();
    return first ? first->GetTransparency() : 0.0f;
}

KRDeviceContext TKRCollectionGraphicContext::GetPlatformHandle()
{
    // Stands for the first sub-context only; GetPlatformHandles gives the handles of all.
    TKRGraphicContext* first = First();
    return first ? first->GetPlatformHandle() : nullptr;
}

void TKRCollectionGraphicContext::GetTargetPixelMap(const TKRPixelBufferInfo*& map)
{
    if (TKRGraphicContext* first = First())
        first->GetTargetPixelMap(map);
    else
        map = nullptr;
}

TKROffscreen* TKRCollectionGraphicContext::GetTargetOffscreen()
{
    TKRGraphicContext* first = First();
    return first ? first->GetTargetOffscreen() : nullptr;
}

void TKRCollectionGraphicContext::DetachTargetOffscreen()
{
    // Detaches the base as well as every sub-context, whether or not one is current.
    TKRGraphicContext::DetachTargetOffscreen();
    ForEach([](TKRGraphicContextSpecifier& s) { s.context->DetachTargetOffscreen(); });
}

// The argument is ignored and nothing is passed to the sub-contexts.
void TKRCollectionGraphicContext::ReservedAfterTextBounds(uint32_t) {}
