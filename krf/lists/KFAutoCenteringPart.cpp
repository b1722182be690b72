#include "lists/KFAutoCenteringPart.h"

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "lists/KFCollapsiblePart.h"
#include "windows/KFWindoidPart.h"

namespace {

// The margin's role in the colour scheme.
constexpr int32_t kMarginColorRole = 23; // 'BkCl'

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

} // namespace

const char TKFAutoCenteringPart::kClassName[] = "TKFAutoCenteringPart";

TKFAutoCenteringPart::TKFAutoCenteringPart()
    : fInvalidateMarginsOnly(1), fMarginColor(g_KRColorScheme.GetRoleColor(kMarginColorRole)),
      fBorder(0)
{
    SetCoverMode(2);
}

void TKFAutoCenteringPart::Create(TKRCountedPtr<TKFAutoCenteringPart>& out)
{
    TKRCountedPtrOut<TKFAutoCenteringPart>(&out).AdoptNew(new TKFAutoCenteringPart);
}

TKFAutoCenteringPart::~TKFAutoCenteringPart() = default;

const char* TKFAutoCenteringPart::GetClassName() { return kClassName; }

void TKFAutoCenteringPart::GetMarginBands(TKRRect bands[4], TKRRect& outer, TKRRect& inner)
{
    GetLocalBounds(outer);
    GetChildren()[0]->GetBoundsInParent(inner);
    const TKRRect& e = outer;
    const TKRRect& f = inner;
    bands[0] = TKRRect(e.left, e.top, e.right, f.top);
    bands[1] = TKRRect(e.left, f.top, f.left, f.bottom);
    bands[2] = TKRRect(f.right, f.top, e.right, f.bottom);
    bands[3] = TKRRect(e.left, f.bottom, e.right, e.bottom);
}

void TKFAutoCenteringPart::Recentre()
{
    if (GetChildCount() == 0)
        return;
    IKFPart* parent = GetParentPtr();
    if (!parent)
        return;
    TKRCountedPtr<TKFLeafPart> child(GetChildren()[0]);
    TKRRect bounds;
    GetBoundsInParent(bounds);
    TKRPoint parentSize, childSize;
    parent->GetSize(parentSize);
    child->GetSize(childSize);
    // The border is kept unsigned and used as a pixel count.
    const int32_t b = static_cast<int32_t>(fBorder);
    const int32_t needW = childSize.x + 2 * b;
    const int32_t needH = childSize.y + 2 * b;
    // A parent whose size is made from its children (a windoid round its content) has no
    // area to fill: filled from its origin, it grew and moved round the part at every
    // load. The part keeps its place there and is as large as the child and border.
    // Nor has a section, sized round its header and body: filled from its origin, the
    // part would lie under the header and the section grow by it at every load.
    TKFLeafPart* parentLeaf = GetParentLeafPtr();
    const bool fills = !(parentLeaf && parentLeaf->IsNodePart() &&
                         (static_cast<TKFNodePart*>(parentLeaf)->TakesSizeFromChildren() ||
                          dynamic_cast<TKFCollapsiblePart*>(parentLeaf)));
    // A windoid's content fills what the adornments leave, where it stands beside them:
    // filled from the windoid's origin to its whole size, it moved and grew the windoid
    // by them at every load.
    auto* windoid = dynamic_cast<TKFWindoidPart*>(parentLeaf);
    const TKRPoint area = !fills    ? TKRPoint(needW, needH)
                          : windoid ? windoid->GetSizeToFill(this)
                                    : parentSize;
    const TKRPoint origin = !fills || windoid ? TKRPoint(bounds.left, bounds.top) : TKRPoint(0, 0);
    const TKRRect wanted(origin.x, origin.y, origin.x + Max(needW, area.x),
                         origin.y + Max(needH, area.y));
    if (wanted != bounds)
        SetBounds(wanted, true, true);
    // Centred in the parent's area, not in the part's own.
    const int32_t left = (area.x > needW ? (area.x - needW) >> 1 : 0) + b;
    const int32_t top = (area.y > needH ? (area.y - needH) >> 1 : 0) + b;
    const TKRRect place(left, top, left + childSize.x, top + childSize.y);
    TKRRect current;
    child->GetBoundsInParent(current);
    if (place != current)
        child->SetBounds(place, true, true);
    if (!fInvalidateMarginsOnly) {
        Invalidate();
        return;
    }
    TKRRect bands[4], outer, inner;
    GetMarginBands(bands, outer, inner);
    for (const TKRRect& band : bands)
        InvalidateRect(band);
}

bool TKFAutoCenteringPart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                               const TKRRect& newParentBounds, bool invalidate)
{
    Recentre();
    return TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFAutoCenteringPart::ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                                          bool invalidate)
{
    Recentre();
    TKFNodePart::ResizeChildren(oldBounds, newBounds, invalidate);
}

void TKFAutoCenteringPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    if (GetChildCount() == 0 || !context)
        return;
    TKRRect bands[4], e, f;
    GetMarginBands(bands, e, f);
    const bool painted[4] = {f.top != e.top, f.left != e.left, f.right != e.right,
                             f.bottom != e.bottom};
    for (int i = 0; i < 4; ++i)
        if (painted[i])
            context->FillRectWithColor(bands[i], fMarginColor);
}

void TKFAutoCenteringPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == KFCode("Bord"))
        fBorder = KRReadTokenULong(stream);
    else
        TKFNodePart::ReadToken(key, stream);
}

void TKFAutoCenteringPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteULongToken(stream, KFCode("Bord"), fBorder);
}
