// The collapsible part's geometry: the header's arrow, title and band, the header lined
// up with a column's, where the content and the collapsed part stand, the body and the
// part's own size.
#include "KRGraphicContext.h"
#include "KRUIImageDisplay.h"
#include "core/KFEditorBuild.h"
#include "lists/KFCollapsiblePart.h"
#include "windows/KFWindoidAdornments.h"

namespace {

// A header band is this high.
constexpr int32_t kHeaderHeight = 16;
// The title starts this far after the arrow.
constexpr int32_t kTitleGap = 2;
// An aligned header's inner area lies this far inside the rectangle it is given; its
// title reaches this much further once the arrow moved before it.
constexpr TKRPoint kHeaderInset(2, 3);
constexpr int32_t kAlignedTitleSlack = 12;
// The collapsed part stands this far after the header's end.
constexpr TKRPoint kCollapsedOffset(5, 0);
// A header part stands this far after the title.
constexpr int32_t kHeaderPartGap = 5;
// Ruled and plain headers reach this far: their parts are at least as wide.
constexpr int32_t kRuledWidth = 1000;
// A size that lays the body out anew is applied again at most this often in all.
constexpr int32_t kSizingRounds = 4;

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

bool IsRuledOrPlain(int32_t style)
{
    return style == KFHeaderStyleRuled || style == KFHeaderStyleRuledBelow ||
           style == KFHeaderStylePlain;
}

// The neutral arrow's bounds, all 0 when it cannot be loaded.
TKRRect NeutralArrowBounds()
{
    TKRUIImageDisplay arrow;
    arrow.SetImageID(KFCollapsibleNeutralArrowImage, KRNoTintIndex, 1.0f, 1.0f);
    TKRRect bounds;
    arrow.GetImageBounds(bounds);
    return bounds;
}

int32_t TextHeight(const TKRTextStyle& style)
{
    TKRFontInfo info;
    KRGetFontInfoWithStyle(style, info);
    return info.ascent + info.descent;
}

// Exception-safe: the flag falls again however the size is applied.
class TSizingScope {
public:
    explicit TSizingScope(uint8_t& flag) : fFlag(flag) { fFlag = 1; }
    ~TSizingScope() { fFlag = 0; }
    TSizingScope(const TSizingScope&) = delete;
    TSizingScope& operator=(const TSizingScope&) = delete;

private:
    uint8_t& fFlag;
};

} // namespace

int32_t TKFCollapsiblePart::GetHeaderHeight()
{
    const TKRRect arrow = NeutralArrowBounds();
    return Max(TextHeight(fTextStyle), arrow.bottom - arrow.top);
}

void TKFCollapsiblePart::ComputeHeaderLayout()
{
    const int32_t h = GetHeaderHeight();
    const TKRRect arrow = NeutralArrowBounds();
    const int32_t iw = arrow.right - arrow.left;
    const int32_t ih = arrow.bottom - arrow.top;
    const int32_t tw = static_cast<int32_t>(KRMeasureTextWidthWithStyle(fTitle, fTextStyle));
    const int32_t th = TextHeight(fTextStyle);
    const int32_t offset = ArrowOffset();

    fArrowRect.left = offset;
    fArrowRect.right = fArrowRect.left + iw;
    fArrowRect.top = h / 2 - ih / 2;
    fArrowRect.bottom = fArrowRect.top + ih;

    fTitleRect.left = fArrowRect.right + kTitleGap;
    fTitleRect.right = fTitleRect.left + tw;
    fTitleRect.top = h / 2 - th / 2;
    fTitleRect.bottom = fTitleRect.top + th;

    if (KFIsEditorBuild()) {
        // The editor's form measures its header from the origin, offset included.
        fHeaderRect = TKRRect(0, 0, tw + offset + kTitleGap + iw, th + kTitleGap);
    } else {
        fHeaderRect = fTitleRect;
        fHeaderRect.Union(fArrowRect);
        fHeaderRect.bottom = fHeaderRect.top + kHeaderHeight;
    }
    PlaceHeaderPart();
}

void TKFCollapsiblePart::PlaceHeaderPart()
{
    if (!fHeaderPart)
        return;
    fHeaderPart->SetPosition(TKRPoint(fTitleRect.right + kHeaderPartGap, fHeaderRect.top), false,
                             false);
    TKRRect bounds;
    fHeaderPart->GetBoundsInParent(bounds);
    fHeaderRect.Union(bounds);
}

void TKFCollapsiblePart::GetHeaderRects(TKRRect& header, TKRRect& title)
{
    header = fHeaderRect;
    title = fTitleRect;
}

void TKFCollapsiblePart::AlignHeader(const TKRRect& header, const TKRRect&)
{
    const int32_t th2 = TextHeight(fTextStyle) + kTitleGap;
    const int32_t tw = static_cast<int32_t>(KRMeasureTextWidthWithStyle(fTitle, fTextStyle));
    TKRRect inner = header;
    inner.Inset(kHeaderInset.x, kHeaderInset.y);

    fHeaderRect = header;
    fHeaderRect.bottom = fHeaderRect.top + kHeaderHeight;

    // A square at the inner area's end first, then moved before the title.
    fArrowRect =
        TKRRect(inner.right - (inner.bottom - inner.top), inner.top, inner.right, inner.bottom);
    fTitleRect.left = inner.left;
    fTitleRect.right = Min(tw, fArrowRect.left - ArrowOffset());
    fTitleRect.top = FloorHalf(fHeaderRect.top + fHeaderRect.bottom - th2);
    fTitleRect.bottom = fTitleRect.top + th2;

    fArrowRect.Inset(-kHeaderInset.x, -kHeaderInset.y);
    const int32_t aw = fArrowRect.right - fArrowRect.left;
    fTitleRect.right += aw + kAlignedTitleSlack;
    const int32_t lineStart = fTitleRect.left;
    fTitleRect.left += aw;
    fArrowRect.left = lineStart;
    fArrowRect.right = lineStart + aw;

    PlaceHeaderPart();
    PlaceContentPart();
    SizeToFit();
}

void TKFCollapsiblePart::PlaceContentPart()
{
    if (!fContentPart)
        return;
    TKRPoint at(fHeaderRect.left, fHeaderRect.bottom);
    if (fHeaderStyle == KFHeaderStyleRuled) {
        int32_t x = 0;
        if (!AskSplitPosition(x))
            x = 0;
        at = TKRPoint(x, fHeaderRect.top);
    }
    fContentPart->SetPosition(at, false, false);
}

void TKFCollapsiblePart::PlaceCollapsedPart()
{
    if (!fCollapsedPart || !fCollapsedPlacementPending)
        return;
    TKRPoint at(fHeaderRect.right, fHeaderRect.top);
    if (IsRuledOrPlain(fHeaderStyle)) {
        // Without an answer the next drawing asks again.
        if (!AskSplitPosition(at.x))
            return;
    }
    fCollapsedPlacementPending = 0;
    fCollapsedPart->SetPosition(TKRPoint(at.x + kCollapsedOffset.x, at.y + kCollapsedOffset.y),
                                false, false);
}

void TKFCollapsiblePart::ComputeBodyBounds()
{
    fBodyRect = TKRRect(0, 0, 0, 0);
    if (fCollapseState == KFCollapseStateExpanded && fContentPart)
        fContentPart->GetBoundsInParent(fBodyRect);
    else if (fCollapseState == KFCollapseStateCollapsed && fCollapsedPart)
        fCollapsedPart->GetBoundsInParent(fBodyRect);
    if (IsRuledOrPlain(fHeaderStyle))
        fBodyRect.right = Max(fBodyRect.right + ArrowOffset(), kRuledWidth);
    else if (!fContentPart && !fCollapsedPart)
        fBodyRect.SetUnionStart();
}

void TKFCollapsiblePart::SizeToFit()
{
    const auto fitted = [this]() {
        ComputeBodyBounds();
        // A plain union: an empty body at the origin takes part.
        TKRRect all;
        all.SetUnionStart();
        all.Union(fHeaderRect);
        all.Union(fBodyRect);
        int32_t width = all.right - all.left;
        const int32_t height = all.bottom - all.top;
        if (fFillHeader) {
            TKFLeafPart* parent = GetParentLeafPtr();
            // Sized as it is read, not yet in its parent: the width it was written
            // with is the one its parent filled it to, so it keeps that until the
            // parent lays it out.
            if (!parent && fSizingAsRead) {
                TKRPoint size;
                GetSize(size);
                width = Max(width, size.x);
            }
            // Nor a windoid, its content framed by its adornments: filled to its right
            // edge, the part would widen it by the frame at every layout.
            if (KFWindoidOf(parent))
                parent = nullptr;
            if (parent) {
                // To the parent's right edge, not the parent's width from where the part
                // stands: a parent that holds its children at a margin and takes their
                // width would otherwise grow with each round.
                TKRRect parentBounds, own;
                parent->GetLocalBounds(parentBounds);
                GetBoundsInParent(own);
                width = Max(width, parentBounds.right - Max(own.left, parentBounds.left));
            }
        }
        return TKRPoint(width, height);
    };
    // The size applied lays the children out, and that may resize the body (a list that
    // fits its cells): sized again until the size holds, a few rounds at most.
    for (int32_t round = 0; round < kSizingRounds; ++round) {
        const TKRPoint wanted = fitted();
        TKRPoint size;
        GetSize(size);
        if (round > 0 && size == wanted)
            return;
        TSizingScope sizing(fSizing);
        SetSize(wanted, false, true);
    }
}

void TKFCollapsiblePart::GetChildrenBounds(TKRRect& bounds)
{
    TKFNodePart::GetChildrenBounds(bounds);
    bounds.Union(fHeaderRect);
    bounds.Union(fBodyRect);
}

void TKFCollapsiblePart::ChildBoundsChanged(const TKRRect& oldChildBounds,
                                            const TKRRect& newChildBounds, bool invalidate)
{
    TKFNodePart::ChildBoundsChanged(oldChildBounds, newChildBounds, invalidate);
    // A list that fits its cells after the part was sized round it would otherwise be
    // written smaller than the part that holds it.
    if (!fSizing && !oldChildBounds.SameSize(newChildBounds))
        SizeToFit();
}

void TKFCollapsiblePart::ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                                        bool invalidate)
{
    TKFNodePart::ResizeChildren(oldBounds, newBounds, invalidate);
    // The size SizeToFit applies comes back here: it is the size just computed.
    if (fSizing)
        return;
    ComputeBodyBounds();
    SizeToFit();
}
