/*
 * Ties one windoid to its place in the tree. The leaf's fWindow and the windoid's leaf link form a
 * pair that AttachWindow sets and DetachWindow clears, and the layout calls are passed on to the
 * windoid while one is attached. StartSizing goes the other way, from the windoid's edge up to the
 * layout whose split borders this leaf.
 */
#include "kflayout/KFLayoutLeaf.h"

#include "KRException.h"
#include "kflayout/KFLayoutSizer.h"
#include "parts/KFPartGlobals.h"
#include "windows/KFWindoidPart.h"

TKFLayoutLeaf::TKFLayoutLeaf(TKFLayoutElement* parent, TKFWindoidPart* window)
    : TKFLayoutElement(parent), fWindow(nullptr)
{
    // fWindow is already null here, which AttachWindow relies on when it looks for a window to let
    // go. A window it refuses leaves the leaf empty.
    if (window)
        AttachWindow(window);
}

TKFLayoutLeaf::~TKFLayoutLeaf()
{
    if (fWindow && fWindow->GetLayoutLeaf() == this)
        fWindow->SetLayoutLeaf(nullptr);
    fWindow = nullptr;
}

void KFNewLayoutLeaf(TKRCountedPtr<TKFLayoutElement>& out, TKFLayoutElement* parent,
                     TKFWindoidPart* window)
{
    out = nullptr;
    TKRCountedPtrOut<TKFLayoutElement>(&out).AdoptNew(new TKFLayoutLeaf(parent, window));
}

KRErr TKFLayoutLeaf::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFLayoutLeafInterfaceID)
        return TKFLayoutElement::QueryInterface(id, slot);
    // The slot has to point at a TKRCountedPtr of TKFLayoutLeaf; the cast below cannot check that.
    if (!slot)
        return KRErrBadParameter;
    TKRCountedPtrOut<TKFLayoutLeaf>(static_cast<TKRCountedPtr<TKFLayoutLeaf>*>(slot)).Assign(this);
    return KRNoErr;
}

void TKFLayoutLeaf::BeginSizing()
{
    if (fWindow)
        fWindow->ResizeStarted();
}

void TKFLayoutLeaf::EndSizing()
{
    if (!fWindow)
        return;
    TKRPoint size;
    fWindow->GetSize(size);
    fWindow->Resized(size);
}

void TKFLayoutLeaf::SetLayoutBounds(const TKRRect& bounds, bool)
{
    StoreLayoutBounds(bounds);
    // The relayout flag has no use here, since a leaf has no children to lay out.
    if (fWindow)
        fWindow->SetBoundsFromLayout(bounds);
}

void TKFLayoutLeaf::AttachWindow(TKFWindoidPart* window)
{
    if (window == fWindow)
        return;
    // The current window goes before the new one is examined, so a null or refused window leaves
    // the leaf empty.
    if (fWindow)
        DetachWindow(fWindow);
    if (!window || window->GetLayoutLeaf() || window->GetLayoutBinID() == 0)
        return;
    fWindow = window;
    window->SetLayoutLeaf(this);
}

int32_t TKFLayoutLeaf::GetPreferredExtent(int32_t orientation)
{
    // As a main child, an empty leaf's -1 is clamped to a split of 0, which leaves the whole
    // rectangle to the slave child.
    return fWindow ? fWindow->GetEdgeInset(orientation) : -1;
}

void TKFLayoutLeaf::ConstrainSplit(int32_t orientation, int32_t& split)
{
    if (fWindow)
        fWindow->OnDocked(orientation, split);
}

void TKFLayoutLeaf::DetachWindow(TKFWindoidPart* window)
{
    if (!window)
        KRThrow(KRErrBadParameter, KFLayoutLeafSourcePath, KFLayoutLeafLineDetachWindow);
    // Both links must agree, so a call for a window that belongs to another leaf changes nothing.
    if (window->GetLayoutLeaf() != this || fWindow != window)
        return;
    fWindow = nullptr;
    window->SetLayoutLeaf(nullptr);
}

void TKFLayoutLeaf::StartSizing(const TKRPoint& point)
{
    if (!fWindow)
        return;
    TKRCountedPtr<TKFLayoutElement> layout;
    int32_t childIndex = 0;
    int32_t orientation = 0;
    FindSplitFor(this, layout, childIndex, orientation);
    // A leaf without a parent has no split beside it; the sizer would raise on a null layout.
    if (!layout)
        return;
    fWindow->PostAction(new TKFLayoutSizer(fWindow, layout, childIndex, orientation, point));
}
