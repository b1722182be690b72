/*
 * Divides one rectangle between two child elements and passes the result down the tree. Bounds
 * arrive through SetLayoutBounds and are stored; ComputeRects derives both child rectangles from
 * them, the orientation and fSplit. The split has two sources: LayoutChildren takes it from the
 * main child's preferred extent, SetSplit from a caller such as a drag or an animation. Both clamp
 * it to the stored bounds, so the bounds have to be set first.
 */
#include "kflayout/KFBinaryLayout.h"

TKFBinaryLayout::TKFBinaryLayout(TKFLayoutElement* parent)
    : TKFLayoutElement(parent), fOrientation(KFLayoutLeft), fSplit(0)
{
}

TKFBinaryLayout::~TKFBinaryLayout()
{
    // The children's parent pointer is not counted, so a child kept alive by another reference
    // would point at freed memory if its link were not cleared here.
    SetMainChild(nullptr);
    SetSlaveChild(nullptr);
}

void KFNewBinaryLayout(TKRCountedPtr<TKFLayoutElement>& out, TKFLayoutElement* parent)
{
    out = nullptr;
    TKRCountedPtrOut<TKFLayoutElement>(&out).AdoptNew(new TKFBinaryLayout(parent));
}

void TKFBinaryLayout::SetChild(TKRCountedPtr<TKFLayoutElement>& place, TKFLayoutElement* child)
{
    if (place.Get() == child)
        return;
    // Held until the link back is set or cleared.
    TKRCountedPtr<TKFLayoutElement> old(place.Get());
    place = child;
    // place already has its new value here. A child that now names another parent keeps that link,
    // and one that still sits in this layout's other place stays linked.
    if (old && old->GetParentElement() == this && old.Get() != fMainChild.Get() &&
        old.Get() != fSlaveChild.Get())
        old->SetParentElement(nullptr);
    if (child)
        child->SetParentElement(this);
}

void TKFBinaryLayout::SetMainChild(TKFLayoutElement* child) { SetChild(fMainChild, child); }

void TKFBinaryLayout::SetSlaveChild(TKFLayoutElement* child) { SetChild(fSlaveChild, child); }

void TKFBinaryLayout::BeginSizing()
{
    if (fMainChild)
        fMainChild->BeginSizing();
    if (fSlaveChild)
        fSlaveChild->BeginSizing();
}

void TKFBinaryLayout::EndSizing()
{
    if (fMainChild)
        fMainChild->EndSizing();
    if (fSlaveChild)
        fSlaveChild->EndSizing();
}

void TKFBinaryLayout::SetLayoutBounds(const TKRRect& bounds, bool relayout)
{
    StoreLayoutBounds(bounds);
    if (relayout)
        LayoutChildren();
}

int32_t TKFBinaryLayout::ClampSplit(int32_t split) const
{
    // With left 100 and right 400 the extent is 300: a split of 350 becomes 300, and -1, the
    // answer of an element without a preference, becomes 0.
    const TKRRect& b = GetLayoutBounds();
    const int32_t extent = fOrientation == KFLayoutTop || fOrientation == KFLayoutBottom
                               ? b.bottom - b.top
                               : b.right - b.left;
    if (split < 0)
        return 0;
    return split > extent ? extent : split;
}

void TKFBinaryLayout::ComputeRects(TKRRect& mainRect, TKRRect& slaveRect) const
{
    const TKRRect& b = GetLayoutBounds();
    mainRect = b;
    slaveRect = b;
    // Each case moves just the shared edge, so the two rectangles meet without a gap. For x from 0
    // to 300 and a split of 80, left gives main 0 to 80 and slave 80 to 300; right gives main 220
    // to 300 and slave 0 to 220.
    switch (fOrientation) {
    case KFLayoutLeft:
        mainRect.right = b.left + fSplit;
        slaveRect.left = mainRect.right;
        break;
    case KFLayoutTop:
        mainRect.bottom = b.top + fSplit;
        slaveRect.top = mainRect.bottom;
        break;
    case KFLayoutRight:
        mainRect.left = b.right - fSplit;
        slaveRect.right = mainRect.left;
        break;
    case KFLayoutBottom:
        mainRect.top = b.bottom - fSplit;
        slaveRect.bottom = mainRect.top;
        break;
    default:
        break;
    }
}

void TKFBinaryLayout::LayoutChildren()
{
    // Each layout overwrites a split set earlier by SetSplit with what the main child now prefers.
    // Without a main child the old split stays.
    if (fMainChild)
        fSplit = ClampSplit(fMainChild->GetPreferredExtent(fOrientation));
    TKRRect mainRect;
    TKRRect slaveRect;
    ComputeRects(mainRect, slaveRect);
    // Held: a windoid told its new bounds may change the tree.
    TKRCountedPtr<TKFLayoutElement> main(fMainChild.Get());
    TKRCountedPtr<TKFLayoutElement> slave(fSlaveChild.Get());
    if (main) {
        // The flag is false because LayoutChildren follows at once; with true a nested layout
        // would be laid out twice.
        main->SetLayoutBounds(mainRect, false);
        main->LayoutChildren();
    }
    if (slave) {
        slave->SetLayoutBounds(slaveRect, false);
        slave->LayoutChildren();
    }
}

TKFLayoutElement* TKFBinaryLayout::FindByID(uint32_t id)
{
    // The search goes from the top down, main before slave, so with duplicate ids the first
    // element in that order is the one found.
    if (TKFLayoutElement* found = TKFLayoutElement::FindByID(id))
        return found;
    if (fMainChild)
        if (TKFLayoutElement* found = fMainChild->FindByID(id))
            return found;
    return fSlaveChild ? fSlaveChild->FindByID(id) : nullptr;
}

void TKFBinaryLayout::GetBandRect(TKFLayoutElement* child, int32_t distance, TKRRect& out)
{
    if (!child || child != fMainChild.Get()) {
        out.SetEmpty();
        return;
    }
    const TKRRect& b = GetLayoutBounds();
    out = b;
    // The band is the strip between the current split and the distance, both measured from the
    // main child's side. With left at 0, a split of 80 and a distance of 100 it runs from 80 to
    // 100.
    switch (fOrientation) {
    case KFLayoutLeft:
        out.left = b.left + fSplit;
        out.right = b.left + distance;
        break;
    case KFLayoutTop:
        out.top = b.top + fSplit;
        out.bottom = b.top + distance;
        break;
    case KFLayoutRight:
        out.left = b.right - distance;
        out.right = b.right - fSplit;
        break;
    case KFLayoutBottom:
        out.top = b.bottom - distance;
        out.bottom = b.bottom - fSplit;
        break;
    default:
        break;
    }
}

int32_t TKFBinaryLayout::GetSplit(int32_t) { return fSplit; }

void TKFBinaryLayout::SetSplit(int32_t, int32_t value)
{
    int32_t split = value;
    // The main child may change the value through the reference, so the clamp comes after it and
    // has the last word.
    if (fMainChild)
        fMainChild->ConstrainSplit(fOrientation, split);
    fSplit = ClampSplit(split);
    TKRRect mainRect;
    TKRRect slaveRect;
    ComputeRects(mainRect, slaveRect);
    TKRCountedPtr<TKFLayoutElement> main(fMainChild.Get());
    TKRCountedPtr<TKFLayoutElement> slave(fSlaveChild.Get());
    // The children are placed directly, since this layout's own LayoutChildren would replace the
    // new split with the preferred extent. The true flag makes a nested layout divide its new
    // rectangle again.
    if (main)
        main->SetLayoutBounds(mainRect, true);
    if (slave)
        slave->SetLayoutBounds(slaveRect, true);
}

void TKFBinaryLayout::FindSplitFor(TKFLayoutElement* element, TKRCountedPtr<TKFLayoutElement>& out,
                                   int32_t& childIndex, int32_t& orientation)
{
    // Either child borders the one split, hence index 0 for both. A layout asked about itself is
    // not among its own children, so the question goes on to its parent.
    if (element && (element == fMainChild.Get() || element == fSlaveChild.Get())) {
        out = this;
        childIndex = 0;
        orientation = fOrientation;
        return;
    }
    TKFLayoutElement::FindSplitFor(element, out, childIndex, orientation);
}
