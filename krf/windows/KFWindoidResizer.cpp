// The windoid's resize box: a grip that asks the windoid to follow the mouse with its
// bottom and right edges.
#include "KRGraphicContext.h"
#include "core/KFCode.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

TKFResizerAdornment::TKFResizerAdornment() : TKFWindoidAdornment(kTakesMouse) {}

void TKFResizerAdornment::Create(TKRCountedPtr<TKFResizerAdornment>& out)
{
    TKRCountedPtrOut<TKFResizerAdornment>(&out).AdoptNew(new TKFResizerAdornment);
}

const char* TKFResizerAdornment::GetClassName() { return kClassName; }

// The box takes its place from the windoid's own corner, not from the two rectangles passed in,
// which only go on to the base class. When the top window is no windoid, the bounds stay as they
// are and the base class isn't called.
bool TKFResizerAdornment::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                              const TKRRect& newParentBounds, bool invalidate)
{
    TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
    if (!windoid)
        return false;
    TKRRect reference;
    TKRPoint offset(9, 9);
    // Only a bar the windoid shows: a dialogoid of another kind keeps its bar unplaced.
    TKFLeafPart* buttonBar = windoid->GetButtonBarPart();
    // The parent test also makes the bar's bounds in its parent the windoid's own coordinates, the
    // space the other branch converts the client rectangle to.
    if (buttonBar && buttonBar->GetParentLeafPtr() == windoid) {
        buttonBar->GetBoundsInParent(reference);
        offset = TKRPoint(8, 7);
    } else {
        windoid->GetClientRect(reference);
        windoid->ScreenToLocalRect(reference);
    }
    TKRRect bounds(reference.right - kSize, reference.bottom - kSize, reference.right,
                   reference.bottom);
    // The shift pushes the box past the reference corner: with no bar and a corner at (200, 100),
    // its bottom right lands at (209, 109).
    bounds.Offset(offset.x, offset.y);
    SetBounds(bounds, invalidate, false);
    return TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFResizerAdornment::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    TKRRect grip;
    GetLocalBounds(grip);
    grip.right -= 1;
    grip.bottom -= 1;
    TKRSaveColors savedColours(context);
    const TKRColorRGB16& pen = SchemeColour(KFCode("MADa"));
    const TKRColorRGB16& light = SchemeColour(KFCode("CtVL"));
    context->SetPenColor(pen);
    // The colour and pen savers don't cover transparency here, so it is kept by hand and put back
    // before the second oval.
    const float transparency = context->GetTransparency();
    context->SetTransparency(0.5f);
    context->FrameOval(grip);
    context->SetTransparency(0.8f);
    context->FillOvalWithColor(grip, light);
    context->SetTransparency(transparency);
    // Same size, moved 5 up and left, so this oval crosses the box's top and left edges.
    grip.Offset(-5, -5);
    TKRSavePen savedPen(context);
    context->SetPen(4, 3, 1, pen);
    context->FillOvalWithColor(grip, light);
}

void TKFResizerAdornment::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                          TKRPlatformEvent* event)
{
    // No bounds change here: the windoid gets the request, and the result is set to true for both
    // flags whatever comes of it.
    SendWindoidRequest(KFWindoidRequestResize, KFWindoidEdgeBottom | KFWindoidEdgeRight, point,
                       event);
    result = TKFFlagPair(true, true);
}

int32_t TKFResizerAdornment::GetCursorAt(const TKRPoint&, int32_t& cursorID)
{
    cursorID = kCursorID;
    return 0;
}
