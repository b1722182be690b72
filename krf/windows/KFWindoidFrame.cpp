// The windoid's frame: the frame part drawn one pixel outside the content.
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

TKFFrameAdornment::TKFFrameAdornment()
{
    // The windoid makes its adornments again itself, so none goes into a part stream.
    SetPersistent(false);
}

void TKFFrameAdornment::Create(TKRCountedPtr<TKFFrameAdornment>& out)
{
    TKRCountedPtrOut<TKFFrameAdornment>(&out).AdoptNew(new TKFFrameAdornment);
}

const char* TKFFrameAdornment::GetClassName() { return kClassName; }

bool TKFFrameAdornment::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                            const TKRRect& newParentBounds, bool invalidate)
{
    TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
    if (!windoid)
        return false;
    TKRRect client;
    windoid->GetClientRect(client);
    windoid->ScreenToLocalRect(client);
    SetBounds(TKRRect(client.left - 1, client.top - 1, client.right + 1, client.bottom + 1),
              invalidate, false);
    return TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFFrameAdornment::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect old;
    GetBoundsInParent(old);
    const bool keepsCorner = bounds.left == old.left && bounds.top == old.top;
    // A moved frame is redrawn whole by the leaf part.
    TKFLeafPart::SetBounds(bounds, invalidate && !keepsCorner, notify);
    if (invalidate && keepsCorner)
        InvalidateEdgeStripes(old, bounds, kStripe, kStripe);
}
