#include "lists/KFStackingPart.h"

#include <algorithm>

#include "KRColorRGB16.h"
#include "KRException.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "lists/KFCollapsiblePart.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr int32_t kDefaultSpacing = 2;
// The tree lines: the context's origin is lifted by the part's position and this, the
// ticks stand this much further below a child's top, and the indentation goes this far
// past the first header's left edge.
constexpr int32_t kTreeLift = 8;
constexpr int32_t kTreeTickDrop = 4;
constexpr int32_t kTreeIndent = 5;
// A child of this record extension gets the line but no tick.
constexpr int32_t kNoTickExtension = KFCode("splt");
// The union of the sections' title rectangles is handed on moved by this.
constexpr TKRPoint kSecondHeaderShift(5, -4);

// The child's collapsible side when it answers one (the editor's form only), else null.
TKFCollapsiblePart* CollapsibleChild(TKFLeafPart* child)
{
    TKRCountedPtr<IKFCollapsiblePart> collapsible;
    if (!child || child->QueryInterface(g_KFCollapsiblePartInterfaceID, &collapsible) != KRNoErr)
        return nullptr;
    return TKFCollapsiblePart::FromInterface(collapsible.Get());
}

int32_t ReadMargin(TKRiostream& stream)
{
    const int32_t value = KRReadTokenLong(stream);
    if (!KFIsHeldPartCoordinate(value))
        KR_THROW(KRErrBadFormat);
    return value;
}

// Clears the flag however the restack ends, so that a failure does not stop the
// column for good.
class TRestackScope {
public:
    explicit TRestackScope(int32_t& flag) : fFlag(flag) { fFlag = 1; }
    ~TRestackScope() { fFlag = 0; }
    TRestackScope(const TRestackScope&) = delete;
    TRestackScope& operator=(const TRestackScope&) = delete;

private:
    int32_t& fFlag;
};

// A column asked to restack while it restacks does it again, a few rounds at most.
constexpr int32_t kRestackRounds = 3;

// The parent whose width a column that fits it fills: none when the parent's size is
// made from its children (a windoid round its content), which the column would widen by
// its place and margin at every layout.
TKFLeafPart* ParentToFill(TKFLeafPart* parent)
{
    if (parent && parent->IsNodePart() &&
        static_cast<TKFNodePart*>(parent)->TakesSizeFromChildren())
        return nullptr;
    return parent;
}

// The width a column that fills its parent takes: a windoid's is what its adornments
// leave the content (its whole width, the column beside its side bar or under its
// resizer would widen it by them at every layout).
int32_t WidthToFill(TKFLeafPart* parent, TKFLeafPart* column)
{
    if (auto* windoid = dynamic_cast<TKFWindoidPart*>(parent))
        return windoid->GetSizeToFill(column).x;
    TKRRect bounds;
    parent->GetLocalBounds(bounds);
    return bounds.right - bounds.left;
}

} // namespace

const char TKFStackingPart::kClassName[] = "TKFStackingPart";

TKFStackingPart::TKFStackingPart()
    : fRestacking(0), fLeftMargin(0), fVerticalSpacing(kDefaultSpacing),
      fFitToParentWidth(1), fHeaderRects{TKRRect(0, 0, 0, 0), TKRRect(0, 0, 0, 0)}, fTreeLines(0),
      fSpaceBeforeFirstPart(0)
{
    // Its size follows its content.
    SetDynamicSize(true);
}

void TKFStackingPart::Create(TKRCountedPtr<TKFStackingPart>& out)
{
    TKRCountedPtrOut<TKFStackingPart>(&out).AdoptNew(new TKFStackingPart);
}

TKFStackingPart::~TKFStackingPart() = default;

const char* TKFStackingPart::GetClassName() { return kClassName; }

// ---- what restacks

void TKFStackingPart::SetParent(TKFLeafPart* parent)
{
    TKFNodePart::SetParent(parent);
    if (parent)
        Restack();
}

bool TKFStackingPart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                          const TKRRect& newParentBounds, bool invalidate)
{
    // A column over it passes its own bounds as both (it never stretches its children):
    // one that fills it restacks when the width it would fill is another.
    TKFLeafPart* parent = ParentToFill(GetParentLeafPtr());
    if (oldParentBounds != newParentBounds ||
        (fFitToParentWidth && parent && WidthToFill(parent, this) != fFilledWidth))
        Restack();
    return TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFStackingPart::ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                                     bool invalidate)
{
    if (oldBounds != newBounds && !fRestacking)
        Restack();
    // The column places its children and never sizes them: through their constraints
    // a stretching child would grow with the column, and the column with it, at every
    // change. The children still hear of the change (their visible rectangles).
    TKFNodePart::ResizeChildren(newBounds, newBounds, invalidate);
}

void TKFStackingPart::ReadSubParts(TKRiostream& stream)
{
    // Not the node part's: that one would look for an older child group after the
    // block. The image part's rule still applies.
    TKFImagePart::ReadSubParts(stream);
    fRestacking = 0;
    Restack();
}

void TKFStackingPart::InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart)
{
    TKFNodePart::InsertChild(part, afterPart);
    Restack();
}

void TKFStackingPart::AddChild(TKFLeafPart* part)
{
    if (part && part->GetParentLeafPtr() == this)
        return;
    TKFNodePart::AddChild(part);
    Restack();
}

void TKFStackingPart::RemoveChild(TKFLeafPart* part)
{
    TKRCountedPtr<TKFLeafPart> self(GetRefCount() > 0 ? this : nullptr);
    TKRRect area;
    GetBoundsInParent(area);
    TKFNodePart::RemoveChild(part);
    Restack();
    // Ancestors that follow their content's size may shrink with the column: the area
    // is invalidated in the first one that does not, which keeps its own.
    TKFLeafPart* ancestor = GetParentLeafPtr();
    while (ancestor && ancestor->IsNodePart() &&
           static_cast<TKFNodePart*>(ancestor)->HasDynamicSize()) {
        ancestor->LocalToParentRect(area);
        ancestor = ancestor->GetParentLeafPtr();
    }
    if (ancestor)
        ancestor->InvalidateRect(area);
}

void TKFStackingPart::ChildVisibilityChanged(TKFLeafPart*) { Restack(); }

void TKFStackingPart::ChildBoundsChanged(const TKRRect& oldChildBounds,
                                         const TKRRect& newChildBounds, bool invalidate)
{
    TKFNodePart::ChildBoundsChanged(oldChildBounds, newChildBounds, invalidate);
    // A section that opened or closed has a new size: the column follows.
    if (!oldChildBounds.SameSize(newChildBounds))
        Restack();
}

void TKFStackingPart::SetLeftMargin(int32_t margin)
{
    if (margin == fLeftMargin)
        return;
    fLeftMargin = margin;
    Restack();
}

void TKFStackingPart::SetVerticalSpacing(int32_t spacing)
{
    if (spacing == fVerticalSpacing)
        return;
    fVerticalSpacing = spacing;
    Restack();
}

void TKFStackingPart::SetFitsParentWidth(bool fit)
{
    if (fit == (fFitToParentWidth != 0))
        return;
    fFitToParentWidth = fit;
    Restack();
}

void TKFStackingPart::RemoveAllChildren()
{
    TKRCountedPtr<TKFLeafPart> last;
    for (GetLastChild(last); last; GetLastChild(last)) {
        RemoveChild(last);
        last = nullptr;
    }
}

// ---- the column

void TKFStackingPart::DeferRestack()
{
    if (fDeferred++ > 0)
        return;
    // The node part's own fit measures every child at each change: off until the end.
    fDynamicBeforeDeferral = HasDynamicSize();
    SetDynamicSize(false);
}

void TKFStackingPart::ResumeRestack()
{
    if (fDeferred == 0 || --fDeferred > 0)
        return;
    SetDynamicSize(fDynamicBeforeDeferral);
    if (!fRestackWanted)
        return;
    fRestackWanted = false;
    if (FollowsChildrenSize())
        FitToChildren();
    Restack();
}

void TKFStackingPart::Restack()
{
    if (fDeferred > 0) {
        fRestackWanted = true;
        return;
    }
    // Asked again while it restacks (its parent, sized round it, shrank and told it so),
    // it restacks once more when done: left at the width it had, it no longer matched the
    // parent until the next load.
    if (fRestacking) {
        fRestackAgain = true;
        return;
    }
    for (int32_t round = 0; round < kRestackRounds; ++round) {
        fRestackAgain = false;
        TRestackScope scope(fRestacking);
        TKRRect bounds;
        GetBoundsInParent(bounds);
        bounds.right = bounds.left;
        bounds.bottom = bounds.top;
        int32_t y = fSpaceBeforeFirstPart ? fVerticalSpacing : 0;
        int32_t widest = 0;
        // Moving a child may reach code that changes the list: walk a copy.
        TKRCountedPtrArray<TKFLeafPart> children;
        children = GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i) {
            TKFLeafPart* child = children[i];
            if (!child || !child->IsShown())
                continue;
            TKRPoint size;
            child->GetSize(size);
            child->SetPosition(TKRPoint(fLeftMargin, y), true, false);
            y += size.y + fVerticalSpacing;
            if (size.x > widest)
                widest = size.x;
        }
        if (fSpaceBeforeFirstPart)
            y -= fVerticalSpacing;
        TKFLeafPart* parent = ParentToFill(GetParentLeafPtr());
        fFilledWidth = -1;
        if (fFitToParentWidth && parent) {
            // In a windoid the margin stays inside what its adornments leave.
            const int32_t area = WidthToFill(parent, this);
            fFilledWidth = area;
            widest =
                std::max(widest, dynamic_cast<TKFWindoidPart*>(parent) ? area - fLeftMargin : area);
        }
        bounds.right = bounds.left + widest + fLeftMargin;
        bounds.bottom = bounds.top + y;
        SetBounds(bounds, true, true);
        AlignCollapsibleHeaders();
        if (!fRestackAgain)
            break;
    }
    fRestackAgain = false;
    Invalidate();
}

void TKFStackingPart::AlignCollapsibleHeaders()
{
    fHeaderRects[0] = TKRRect(0, 0, 0, 0);
    fHeaderRects[1] = TKRRect(0, 0, 0, 0);
    // Only the editor's form lines its sections' headers up.
    if (!KFIsEditorBuild())
        return;
    // Aligning a header resizes its section: walk a copy.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        if (TKFCollapsiblePart* section = CollapsibleChild(children[i])) {
            TKRRect header, title;
            section->GetHeaderRects(header, title);
            // A plain union: the starting rectangle at the origin takes part.
            fHeaderRects[0].Union(header);
            fHeaderRects[1].Union(title);
        }
    }
    fHeaderRects[1].Offset(kSecondHeaderShift.x, kSecondHeaderShift.y);
    TKFLeafPart* parent = ParentToFill(GetParentLeafPtr());
    if (fFitToParentWidth && parent)
        fHeaderRects[0].right = WidthToFill(parent, this);
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (TKFCollapsiblePart* section = CollapsibleChild(children[i]))
            section->AlignHeader(fHeaderRects[0], fHeaderRects[1]);
}

// ---- drawing

void TKFStackingPart::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    TKFNodePart::DrawInContext(context, update);
    if (IsVisible() && fTreeLines)
        DrawTreeLines(context);
}

void TKFStackingPart::DrawTreeLines(IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held(context);
    if (!held)
        GetDrawingContext(held);
    if (!held)
        return;
    BindGraphicContext(held);
    TKRPoint position;
    GetPosition(position);
    TKRPoint origin;
    held->GetOrigin(origin);
    held->SetOrigin(TKRPoint(origin.x, origin.y - (position.y + kTreeLift)));
    int32_t indent = fHeaderRects[0].left + kTreeIndent;
    if (indent < 1)
        indent = 1;
    const TKRColorRGB16 white(0xFFFF, 0xFFFF, 0xFFFF);
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        if (!child)
            continue;
        TKRRect childBounds;
        child->GetBoundsInParent(childBounds);
        const int32_t t = childBounds.top + position.y + kTreeLift + kTreeTickDrop;
        held->SetPenColor(white);
        held->DrawLine(1, 1, 1, t + 1);
        if (child->GetExtensionCode() != kNoTickExtension)
            held->DrawLine(1, t + 1, indent, t + 1);
    }
}

// ---- the tokens, after the node part's in 'Node'

void TKFStackingPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    // Children read meanwhile are stacked once, when the block is done.
    fRestacking = 1;
    switch (key) {
    // Both go into the stack's geometry: refused beyond what a part's may be.
    case KFCode("LMar"):
        fLeftMargin = ReadMargin(stream);
        return;
    case KFCode("VSpc"):
        fVerticalSpacing = ReadMargin(stream);
        return;
    case KFCode("Tree"):
        fTreeLines = KRReadTokenBool(stream);
        return;
    case KFCode("SBFP"):
        if (KFIsEditorBuild()) {
            fSpaceBeforeFirstPart = KRReadTokenBool(stream);
            return;
        }
        break;
    default:
        break;
    }
    TKFNodePart::ReadToken(key, stream);
}

void TKFStackingPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteLongToken(stream, KFCode("LMar"), fLeftMargin);
    KRWriteLongToken(stream, KFCode("VSpc"), fVerticalSpacing);
    // Written only when set, so that a default part's text stays as it was.
    if (fTreeLines)
        KRWriteBoolToken(stream, KFCode("Tree"), true);
    if (KFIsEditorBuild())
        KRWriteBoolToken(stream, KFCode("SBFP"), fSpaceBeforeFirstPart != 0);
}
