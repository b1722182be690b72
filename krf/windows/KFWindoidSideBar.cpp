// The windoid's side bar: a strip left of the content whose tab reaches over it.
#include <algorithm>

#include "KRGraphicContext.h"
#include "KRRegion.h"
#include "core/KFCode.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

// Lays a narrow bar along the left of the client rectangle and draws a tab that starts above it
// and is twice as wide. ParentBoundsChanged places the bar and stores its height, from which
// GetTabRect derives the tab for both drawing and coverage. As the tab leaves the bar's own
// bounds, AddCoverage reports it separately.
TKFSideBarAdornment::TKFSideBarAdornment() : TKFWindoidAdornment(kInvalidatesWhole | kTakesMouse) {}

void TKFSideBarAdornment::Create(TKRCountedPtr<TKFSideBarAdornment>& out)
{
    TKRCountedPtrOut<TKFSideBarAdornment>(&out).AdoptNew(new TKFSideBarAdornment);
}

const char* TKFSideBarAdornment::GetClassName() { return kClassName; }

TKRRect TKFSideBarAdornment::GetTabRect()
{
    TKRRect tab;
    GetLocalBounds(tab);
    const int32_t height = tab.bottom - tab.top;
    // Until a first layout has stored a height, half the bar is used. A bar 20 wide and 300 high
    // then has a tab that ends at 40 across and 150 down.
    tab.bottom = fLaidOutHeight ? std::min(fLaidOutHeight, height) : height / 2;
    tab.right += tab.right - tab.left;
    tab.top -= kWidth;
    return tab;
}

bool TKFSideBarAdornment::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                              const TKRRect& newParentBounds, bool invalidate)
{
    // Without a windoid around it the bar keeps its bounds.
    TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
    if (!windoid)
        return false;
    TKRRect client;
    windoid->GetClientRect(client);
    windoid->ScreenToLocalRect(client);
    const TKRRect bounds(client.left - kWidth, client.top, client.left, client.bottom);
    // Set before the height is stored and the base class is called, so both go by the new bounds.
    SetBounds(bounds, invalidate, false);
    fLaidOutHeight = bounds.bottom - bounds.top;
    Invalidate();
    return TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFSideBarAdornment::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    const TKRRect tab = GetTabRect();
    const TKRColorRGB16& fill =
        CanBeTarget() ? SchemeColour(KFCode("MjAc")) : SchemeColour(KFCode("MALi"));
    context->SetPen(4, 0, 1, SchemeColour(KFCode("MADa")));
    context->FillRoundRectWithColor(tab, fill, kTabRadius);
    context->FrameRoundRect(tab, kTabRadius);
    TKRRect local;
    GetLocalBounds(local);
    context->MoveTo(local.right - 1, local.top);
    context->LineTo(local.right - 1, local.bottom);
    context->SetDefaultPen();
}

void TKFSideBarAdornment::AddCoverage(TKRRegion&, TKRRegion& covered)
{
    TKRRect tab = GetTabRect();
    LocalToRootRect(tab);
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    // Only the visible part of the tab is added, and a tab wholly out of sight adds nothing.
    if (tab.Intersect(visible, true) && !tab.IsEmpty())
        covered.UnionRect(tab);
}

void TKFSideBarAdornment::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    // Reports the click as handled without starting any action.
    result = TKFFlagPair(true, true);
}
