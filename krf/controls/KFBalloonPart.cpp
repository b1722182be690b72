/*
 * Draws an etched group frame with an optional title in its top edge, and limits the extra redraw
 * when it is resized in place. DrawContent measures the title, leaves a gap for it in both frame
 * passes and then draws the text there. The tokens set the title, the indent and the flag by which
 * ReadSubParts decides whether children are read from the stream.
 */
#include "controls/KFBalloonPart.h"

#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr int32_t kTextRole = 31;  // 'TxVD'
constexpr int32_t kLightRole = 21; // 'BkVL'
constexpr int32_t kDarkRole = 23;  // 'BkCl'
constexpr int32_t kTitledTop = 8;
constexpr int32_t kTitleIndent = 10;
constexpr int32_t kCheckBoxTitleIndent = 28;
constexpr int32_t kGapStart = 8;
constexpr int32_t kTitleSlack = 2;
constexpr int32_t kTitleHeight = 16;
constexpr uint32_t kTitleAlignment = 1;
constexpr uint32_t kTitleFlags = 12;
constexpr int32_t kEdgeBand = 2;

} // namespace

const char TKFBalloonPart::kClassName[] = "TKFBallonPart";

TKFBalloonPart::TKFBalloonPart() : fCheckBoxIndent(0), fHoldsChildren(0) {}

TKFBalloonPart::~TKFBalloonPart() = default;

void TKFBalloonPart::Create(TKRCountedPtr<TKFBalloonPart>& out)
{
    TKRCountedPtrOut<TKFBalloonPart>(&out).AdoptNew(new TKFBalloonPart);
}

const char* TKFBalloonPart::GetClassName() { return kClassName; }

void TKFBalloonPart::SetTitle(const TKRString& title)
{
    fTitle = title;
    Invalidate();
}

void TKFBalloonPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    if (!context)
        return;
    TKRRect b;
    GetLocalBounds(b);
    const TKRTextStyle style = GetPartInfo().textStyle;
    // Set before GetTextWidth below, since the gap is sized from the title in this style.
    context->SetTextStyle(style);
    context->SetTextColor(KFSchemeRoleColor(kTextRole));

    const bool titled = fTitle.GetCharCount() > 0;
    // The 2 pixels kept free at the right and bottom leave room for the light pass, drawn one
    // pixel further out: bounds 0,0,100,50 with a title give 0,8,98,48 here and 1,9,99,49 for that
    // pass.
    TKRRect frame(b.left, b.top + (titled ? kTitledTop : 0), b.right - 2, b.bottom - 2);
    const int32_t indent = fCheckBoxIndent ? kCheckBoxTitleIndent : kTitleIndent;
    const int32_t width = static_cast<int32_t>(context->GetTextWidth(fTitle));
    const int32_t gapStart = b.left + kGapStart;
    // With left at 0 and no check box, a title 40 wide breaks the line from 8 to 52 (40 + 10 + 2).
    // Untitled, both ends are 8 and the two segments meet.
    const int32_t gapEnd = titled ? b.left + width + indent + kTitleSlack : gapStart;
    {
        TKRSaveColors saved(context);
        context->SetPenColor(KFSchemeRoleColor(kLightRole));
        frame.Offset(1, 1);
        for (int pass = 0; pass < 2; ++pass) {
            context->MoveTo(frame.left, frame.top);
            context->LineTo(gapStart, frame.top);
            context->MoveTo(gapEnd, frame.top);
            context->LineTo(frame.right, frame.top);
            context->LineTo(frame.right, frame.bottom);
            context->LineTo(frame.left, frame.bottom);
            context->LineTo(frame.left, frame.top);
            // Back to the unshifted frame for the second pass, which comes last so that the dark
            // lines lie over the light ones.
            frame.Offset(-1, -1);
            context->SetPenColor(KFSchemeRoleColor(kDarkRole));
        }
    }
    // Its right side is the end of the gap, and at 16 high its middle is level with the frame's
    // top line, 8 down.
    const TKRRect title(b.left + indent, b.top, b.left + indent + width + kTitleSlack,
                        b.top + kTitleHeight);
    const float transparency = context->GetTransparency();
    // Goes halfway from the current value to 1: 0 becomes 0.5, 0.4 becomes 0.7. The old value is
    // put back after the title.
    if (!IsEnabled())
        context->SetTransparency(transparency + (1.0f - transparency) * 0.5f);
    context->DrawTextInRect(title, fTitle, kTitleAlignment, kTitleFlags);
    context->SetTransparency(transparency);
}

void TKFBalloonPart::ReadSubParts(TKRiostream& stream)
{
    // Without the flag the node's step is bypassed, so no children are looked for in a stream that
    // holds none.
    if (fHoldsChildren)
        TKFNodePart::ReadSubParts(stream);
    else
        TKFLeafPart::ReadSubParts(stream);
}

void TKFBalloonPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    if (!invalidate) {
        TKFNodePart::SetBounds(bounds, invalidate, notify);
        return;
    }
    // Taken before the base call, which replaces the bounds the comparison needs.
    TKRRect before;
    GetBoundsInParent(before);
    TKFNodePart::SetBounds(bounds, invalidate, notify);
    TKRRect after;
    GetBoundsInParent(after);
    // The bands fit a resize in place; when the top-left corner has moved, none are added here.
    if (before.left == after.left && before.top == after.top)
        InvalidateEdgeStripes(before, after, kEdgeBand, kEdgeBand);
}

uint32_t TKFBalloonPart::GetSectionKey() { return KFCode("Baln"); }

void TKFBalloonPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Chck"):
        fCheckBoxIndent = KRReadTokenBool(stream);
        return;
    case KFCode("IsNd"):
        fHoldsChildren = KRReadTokenBool(stream);
        return;
    case KFCode("Titl"):
        // The localisable path; no redraw while reading.
        fTitle = KRReadTokenString(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFBalloonPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteBoolToken(stream, KFCode("Chck"), fCheckBoxIndent != 0);
    KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
    // Every balloon written holds its children.
    KRWriteBoolToken(stream, KFCode("IsNd"), true);
}
