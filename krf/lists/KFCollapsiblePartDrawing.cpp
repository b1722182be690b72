// The collapsible part's header on screen: the band or the rules by style, the split
// line, the title and the arrow.
#include "KRGradientFill.h"
#include "KRGraphicContext.h"
#include "KRUIImageDisplay.h"
#include "core/KFCode.h"
#include "lists/KFCollapsiblePart.h"
#include "parts/KFSchemeColor.h"

namespace {

// The band's level rises to its end value here and stays there.
constexpr int32_t kBandRamp = 256;
constexpr float kBandEnd = 0.9f;
// The rules of a ruled header run to this x.
constexpr int32_t kRuleEnd = 1000;
// The title: left-aligned, on one line.
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kTitleFlags = 4;
// The split line is drawn translucent: the scheme's major accent beside light grey.
constexpr float kSplitLineTransparency = 0.7f;
// The value is a role for KFSchemeColor, not a colour, so the line follows the scheme in use.
constexpr uint32_t kSplitLineRole = KFCode("MjAc");
constexpr uint16_t kSplitLineGrey = 0xDDDD;
// The arrow image is centred this far inside the arrow rectangle.
constexpr int32_t kArrowInset = 2;

// Maps a header x to the band's level: 0 up to x = 0, a straight rise to kBandEnd at 256, then
// flat. At x = 128 it gives 0.9 * 128 / 256 = 0.45. The level depends on x alone, so two updates
// that share an edge compute the same level there.
float BandLevel(int32_t x)
{
    if (x <= 0)
        return 0.0f;
    if (x >= kBandRamp)
        return kBandEnd;
    return kBandEnd * static_cast<float>(x) / static_cast<float>(kBandRamp);
}

// Halves towards minus infinity, where plain division rounds towards 0: -3 gives -2, not -1. A
// centred image therefore keeps its rounding when its coordinates fall below 0.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// A fill that names a scheme role takes its colour from the scheme; role 0 means that the fill's
// own colour counts.
TKRColorRGB16 Resolved(const KFFillAttributes& fill)
{
    return fill.role != 0 ? KFSchemeRoleColor(fill.role) : fill.GetColor();
}

} // namespace

TKRColorRGB16 TKFCollapsiblePart::HandleColor() const { return Resolved(fHandleFill); }

TKRColorRGB16 TKFCollapsiblePart::TextColor() const { return Resolved(fTextFill); }

void TKFCollapsiblePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    DrawHeader(context, update);
    // A split position that could not be had earlier may be known by now, so a pending placement
    // is tried at each drawing. Once placed, the call returns at once.
    PlaceCollapsedPart();
}

void TKFCollapsiblePart::DrawHeader(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    // Lives to the end of the method, so it spans the text style that DrawTitle sets.
    TKRSaveFont savedFont(context);
    switch (fHeaderStyle) {
    case KFHeaderStylePlain:
        DrawSplitLine(context, update);
        ComputeBodyBounds();
        break;
    case KFHeaderStyleRuled:
    case KFHeaderStyleRuledBelow:
        // Both ruled styles draw alike; they part in PlaceContentPart, which puts a Ruled header's
        // content at the split position level with the header's top, and a RuledBelow header's
        // content under the header.
        DrawSplitLine(context, update);
        ComputeBodyBounds();
        context->SetPenColor(HandleColor());
        for (int32_t row = 0; row < 2; ++row) {
            context->MoveTo(fTitleRect.left, fHeaderRect.top + row);
            context->LineTo(kRuleEnd, fHeaderRect.top + row);
        }
        break;
    default:
        ComputeBodyBounds();
        DrawGradientBand(context, update);
        break;
    }
    DrawTitle(context);
    DrawArrow(context, update);
}

void TKFCollapsiblePart::DrawTitle(IKRGraphicContext* context)
{
    context->SetTextStyle(fTextStyle);
    context->SetTextColor(TextColor());
    context->DrawTextInRect(fTitleRect, fTitle, kAlignLeft, kTitleFlags);
}

// An update from -10 to 300 is cut to start at 0, then drawn as a ramp over 0 to 256 with levels 0
// to 0.9, and as a flat span over 256 to 300 at 0.9. An update from 64 to 128 stays in one span,
// with levels 0.225 to 0.45.
void TKFCollapsiblePart::DrawGradientBand(IKRGraphicContext* context, const TKRRect& update)
{
    // Drawn in spans whose levels follow from their edges, so that partial updates
    // join without a seam.
    const TKRColorRGB16 colour = HandleColor();
    float a = BandLevel(update.left);
    float b = BandLevel(update.right);
    TKRRect clip = update;
    if (clip.left < 0 && 0 < clip.right) {
        clip.left = 0;
        a = 0.0f;
    }
    // One gradient can't both rise and stay flat, so a span that crosses the ramp's end is split
    // there. A span that ends exactly at 256 needs no split, since its right level is already
    // kBandEnd.
    if (clip.left < kBandRamp && kBandRamp < clip.right) {
        TKRRect rampClip = clip;
        rampClip.right = kBandRamp;
        const TKRRect ramp(clip.left, fHeaderRect.top, kBandRamp, fHeaderRect.bottom);
        KRDrawGradient(context, rampClip, ramp, colour, colour, a, kBandEnd, false);
        clip.left = kBandRamp;
        a = kBandEnd;
        b = kBandEnd;
    }
    const TKRRect span(clip.left, fHeaderRect.top, clip.right, fHeaderRect.bottom);
    KRDrawGradient(context, clip, span, colour, colour, a, b, false);
}

void TKFCollapsiblePart::DrawSplitLine(IKRGraphicContext* context, const TKRRect& update)
{
    int32_t x = 0;
    // Without an answer there is no line at all, and the pen and transparency stay as they were.
    if (!context || !AskSplitPosition(x))
        return;
    context->SetTransparency(kSplitLineTransparency);
    context->SetPenColor(KFSchemeColor(kSplitLineRole));
    // The two lines lie side by side around the split: for x = 120 the accent is drawn at 119 and
    // the grey at 120. They run the height of the update, not just of the header.
    context->DrawLine(x - 1, update.top, x - 1, update.bottom);
    context->SetPenColor(TKRColorRGB16(kSplitLineGrey, kSplitLineGrey, kSplitLineGrey));
    context->DrawLine(x, update.top, x, update.bottom);
    // The rules, title and arrow are drawn after this with the same context and would otherwise
    // come out translucent.
    context->SetTransparency(0.0f);
    context->SetDefaultPen();
}

void TKFCollapsiblePart::DrawArrow(IKRGraphicContext* context, const TKRRect& clip)
{
    TKRRect area = fArrowRect;
    area.Inset(kArrowInset, kArrowInset);
    // The neutral image stays unless the part has content, is collapsible and is in one of the two
    // states below.
    int16_t id = KFCollapsibleNeutralArrowImage;
    if (fContentPart && fCollapsible && fCollapseState == KFCollapseStateCollapsed)
        id = KFCollapsibleCollapsedArrowImage;
    else if (fContentPart && fCollapsible && fCollapseState == KFCollapseStateExpanded)
        id = KFCollapsibleExpandedArrowImage;
    TKRUIImageDisplay arrow;
    arrow.SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
    if (!arrow.HasImage())
        return;
    TKRRect image;
    arrow.GetImageBounds(image);
    const int32_t width = image.right - image.left;
    const int32_t height = image.bottom - image.top;
    // Centres the image at its own size, without scaling. An area from 2 to 14 and a width of 9
    // give (16 - 9) / 2 = 3, so the image covers 3 to 12.
    const int32_t left = FloorHalf(area.left + area.right - width);
    const int32_t top = FloorHalf(area.top + area.bottom - height);
    const TKRRect destination(left, top, left + width, top + height);
    // Drawing is limited to the part of the update inside the inset area, so an image larger than
    // that area is cropped, not spilled over the title.
    TKRRect visible = clip;
    if (!visible.Intersect(area, true))
        return;
    arrow.Draw(context, destination, &visible);
}
