/*
 * Draws an outline along the part's local bounds in one of four styles and keeps the settings that
 * choose the style in the part's section. DrawContent tests the embossed flag of the part info
 * first, then the thick border flag, then the sunken flag, so a later flag counts only when the
 * earlier tests let it through. The thickness serves both the thick border and the bands that
 * SetBounds invalidates. Reading tokens fills the fields directly and asks for no redraw.
 */
#include "controls/KFRectPart.h"

#include "KRBevels.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

const char TKFRectPart::kClassName[] = "TKFRectPart";

// An embossed part with nothing else set comes out etched, since sunken starts on and the thick
// border off.
TKFRectPart::TKFRectPart() : fColor(0, 0, 0), fSunken(1), fThickBorder(0), fThickness(2) {}

void TKFRectPart::Create(TKRCountedPtr<TKFRectPart>& out)
{
    TKRCountedPtrOut<TKFRectPart>(&out).AdoptNew(new TKFRectPart);
}

const char* TKFRectPart::GetClassName() { return kClassName; }

void TKFRectPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    TKRSaveColors saved(context);
    TKRRect r;
    GetLocalBounds(r);
    if (!GetPartInfo().embossed) {
        context->SetPenColor(fColor);
        context->FrameRect(r);
        return;
    }
    if (fThickBorder) {
        DrawThickBorder(context, r);
        return;
    }
    if (!fSunken) {
        KRDrawTwoToneFrame(context, r, fColor);
        return;
    }
    // Etched: a light outline one pixel down and right of a darker one.
    context->SetPenColor(KFSchemeColor(KFCode("BkVL")));
    context->FrameRect(TKRRect(r.left + 1, r.top + 1, r.right, r.bottom));
    // The darker frame goes second so that it stays on top where the two cross. With bounds 0, 0,
    // 10, 10 the light frame is 1, 1, 10, 10 and the darker one 0, 0, 9, 9; they meet at column 8
    // of row 1, among others.
    context->SetPenColor(KFSchemeColor(KFCode("BkCl")));
    context->FrameRect(TKRRect(r.left, r.top, r.right - 1, r.bottom - 1));
}

void TKFRectPart::DrawThickBorder(IKRGraphicContext* context, const TKRRect& outside)
{
    const TKRColorRGB16& light = KFSchemeColor(KFCode("BkVL"));
    const TKRColorRGB16& middle = KFSchemeColor(KFCode("BkCl"));
    TKRRect inside = outside;
    inside.Inset(fThickness, fThickness);
    context->FrameRect(outside);
    context->FrameRect(inside);
    // One pixel inside the outer frame. With outside 0, 0, 20, 10 that frame covers columns 0 to
    // 19 and e is 1, 1, 18, 8, the lines right next to it.
    const TKRRect e(outside.left + 1, outside.top + 1, outside.right - 2, outside.bottom - 2);
    context->SetPenColor(light);
    context->MoveTo(e.left, e.bottom);
    context->LineTo(e.left, e.top);
    context->LineTo(e.right, e.top);
    context->SetPenColor(middle);
    context->LineTo(e.right, e.bottom);
    context->LineTo(e.left, e.bottom);
    // The inner edge runs one pixel outside the inside frame. At thickness 2 it would fall on the
    // bevel just drawn at offset 1; at 4 it lies at offset 3 and leaves a column between the two.
    if (fThickness <= 3)
        return;
    // The inner edge with the colours the other way round, so the border stands out.
    context->MoveTo(inside.left - 1, inside.bottom);
    context->LineTo(inside.left - 1, inside.top - 1);
    context->LineTo(inside.right, inside.top - 1);
    context->SetPenColor(light);
    context->LineTo(inside.right, inside.bottom);
    context->LineTo(inside.left, inside.bottom);
}

void TKFRectPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect before;
    // The old bounds have to be read before the base call replaces them.
    GetBoundsInParent(before);
    TKFLeafPart::SetBounds(bounds, invalidate, notify);
    TKRRect after;
    GetBoundsInParent(after);
    // The bands are meant for a resize with the top left corner in place; a part that moved is
    // left to the base call.
    if (invalidate && before.left == after.left && before.top == after.top)
        InvalidateEdgeStripes(before, after, fThickness, fThickness);
}

uint32_t TKFRectPart::GetSectionKey() { return KFCode("RctP"); }

void TKFRectPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Colr"):
        KRReadRGBColorToken(stream, fColor);
        return;
    case KFCode("Sunk"):
        fSunken = KRReadTokenBool(stream);
        return;
    case KFCode("ThkB"):
        fThickBorder = KRReadTokenBool(stream);
        return;
    case KFCode("Thkn"):
        fThickness = KRReadTokenLong(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFRectPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteRGBColorToken(stream, KFCode("Colr"), fColor);
    KRWriteBoolToken(stream, KFCode("Sunk"), fSunken != 0);
    KRWriteBoolToken(stream, KFCode("ThkB"), fThickBorder != 0);
    KRWriteLongToken(stream, KFCode("Thkn"), fThickness);
}
