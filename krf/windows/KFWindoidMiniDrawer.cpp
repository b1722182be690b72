// The mini drawer: a tab out of one side of a windoid's content with a handle that
// straddles its outer edge, folded in by a double click on the handle.
#include <algorithm>

#include "KREvent.h"
#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// (a + b) / 2 - size / 2, truncating toward zero.
int32_t CentredStart(int32_t a, int32_t b, int32_t size) { return (a + b) / 2 - size / 2; }

bool RunsAlongWidth(int32_t side)
{
    return side == TKFMiniDrawerAdornment::kSideTop || side == TKFMiniDrawerAdornment::kSideBottom;
}

} // namespace

const char TKFMiniDrawerAdornment::kClassName[] = "TKFMiniDrawerAdornment";

TKFMiniDrawerAdornment::TKFMiniDrawerAdornment() : TKFWindoidAdornment(kInvalidatesWhole)
{
    // Goes through the setter, so that the handle image matches the starting side.
    SetSide(kDefaultSide);
}

void TKFMiniDrawerAdornment::Create(TKRCountedPtr<TKFMiniDrawerAdornment>& out)
{
    TKRCountedPtrOut<TKFMiniDrawerAdornment>(&out).AdoptNew(new TKFMiniDrawerAdornment);
}

const char* TKFMiniDrawerAdornment::GetClassName() { return kClassName; }

void TKFMiniDrawerAdornment::SetSide(int32_t side)
{
    // A side out of range is stored as it is but keeps the previous handle image; Layout then
    // leaves the rectangles alone.
    fSide = side;
    if (side < kSideTop || side > kSideRight)
        return;
    fHandleImage.SetImageID(RunsAlongWidth(side) ? kHorizontalHandleID : kUprightHandleID, 0, 1.0f,
                            1.0f);
}

void TKFMiniDrawerAdornment::SetOffset(int32_t offset)
{
    // The setter just marks the layout stale; the next draw or change of the parent's bounds
    // computes it, so several changes in a row cost one layout.
    fOffset = offset;
    fLayoutValid = 0;
}

void TKFMiniDrawerAdornment::SetWidth(int32_t width)
{
    fWidth = width;
    fLayoutValid = 0;
}

void TKFMiniDrawerAdornment::SetDepth(int32_t depth)
{
    fDepth = depth;
    fLayoutValid = 0;
}

void TKFMiniDrawerAdornment::SetAtFarEnd(bool flag)
{
    fAtFarEnd = flag;
    fLayoutValid = 0;
}

void TKFMiniDrawerAdornment::SetCollapsed(bool flag)
{
    fCollapsed = flag;
    fLayoutValid = 0;
}

void TKFMiniDrawerAdornment::Layout()
{
    if (fLayoutValid)
        return;
    // Without a windoid or a parent the flag stays 0, so a later call tries again. The results are
    // in the parent's coordinates.
    TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!windoid || !parent)
        return;
    if (fSide < kSideTop || fSide > kSideRight) {
        fLayoutValid = 1;
        return;
    }
    TKRRect c;
    windoid->GetClientRect(c);
    parent->ScreenToLocalRect(c);
    TKRRect image;
    fHandleImage.GetImageBounds(image);
    const int32_t w = image.right - image.left;
    const int32_t h = image.bottom - image.top;
    const int32_t d = fCollapsed ? 0 : fDepth;

    const bool horizontal = RunsAlongWidth(fSide);
    const int32_t start = horizontal ? c.left : c.top;
    const int32_t end = horizontal ? c.right : c.bottom;
    // With the content from 100 to 500, an offset of 10 and a width of 80, the tab runs from 110
    // to 190, or from 410 to 490 at the far end.
    const int32_t along = fAtFarEnd ? end - fOffset - fWidth : start + fOffset;
    const int32_t alongEnd = along + fWidth;

    // Open, the handle straddles the tab's outer edge; folded, it lies just inside the
    // content's edge on every side.
    TKRRect tab;
    int32_t handleLeft = 0, handleTop = 0;
    switch (fSide) {
    case kSideTop:
        tab = TKRRect(along, c.top - d, alongEnd, c.top);
        // With the content's top at 100, a depth of 30 and a handle 9 high, the open tab spans 70
        // to 100 and the handle 66 to 75, so 4 rows stick out. Folded, the tab is empty at 100 and
        // the handle lies at 100 to 109.
        handleTop = tab.top - (fCollapsed ? 0 : h / 2);
        handleLeft = CentredStart(tab.left, tab.right, w);
        break;
    case kSideLeft:
        tab = TKRRect(c.left - d, along, c.left, alongEnd);
        handleLeft = tab.left - (fCollapsed ? 0 : w / 2);
        handleTop = CentredStart(tab.top, tab.bottom, h);
        break;
    case kSideBottom:
        tab = TKRRect(along, c.bottom, alongEnd, c.bottom + d);
        handleTop = tab.bottom - (fCollapsed ? h : h / 2);
        handleLeft = CentredStart(tab.left, tab.right, w);
        break;
    default:
        tab = TKRRect(c.right, along, c.right + d, alongEnd);
        handleLeft = tab.right - (fCollapsed ? w : w / 2);
        handleTop = CentredStart(tab.top, tab.bottom, h);
        break;
    }
    fTabRect = tab;
    fHandleRect = TKRRect(handleLeft, handleTop, handleLeft + w, handleTop + h);
    // The bounds cover tab and handle together, so that the overhanging half of the handle belongs
    // to the part too.
    TKRRect bounds(std::min(tab.left, fHandleRect.left), std::min(tab.top, fHandleRect.top),
                   std::max(tab.right, fHandleRect.right),
                   std::max(tab.bottom, fHandleRect.bottom));
    SetBounds(bounds, true, false);
    fLayoutValid = 1;
}

bool TKFMiniDrawerAdornment::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                                 const TKRRect& newParentBounds, bool invalidate)
{
    fLayoutValid = 0;
    Layout();
    return TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFMiniDrawerAdornment::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // May move the part, so it comes before the rectangles are converted to local coordinates.
    Layout();
    TKRRect tab = fTabRect;
    TKRRect handle = fHandleRect;
    ParentToLocalRect(tab);
    ParentToLocalRect(handle);
    // Reaching inwards by its depth and one more pixel, so only the outer corners are
    // round. A folded tab has no depth and nothing to fill.
    if (!tab.IsEmpty()) {
        // A bottom tab from 100 to 130 gives a shape that starts at 2 * 100 - 130 - 1 = 69: its
        // depth of 30 and one more inwards. The radius is the depth on every side, which for left
        // and right tabs is the width of the rectangle.
        TKRRect shape = tab;
        int32_t radius = tab.right - tab.left;
        switch (fSide) {
        case kSideTop:
            shape.bottom = 2 * tab.bottom + 1 - tab.top;
            radius = tab.bottom - tab.top;
            break;
        case kSideLeft:
            shape.right = 2 * tab.right + 1 - tab.left;
            break;
        case kSideBottom:
            shape.top = 2 * tab.top - tab.bottom - 1;
            radius = tab.bottom - tab.top;
            break;
        default:
            shape.left = 2 * tab.left - tab.right - 1;
            break;
        }
        context->FillRoundRectWithColor(shape, SchemeColour(KFCode("CtCl")), radius);
    }
    // Drawn in the folded state too: the handle is what a double click opens the drawer with
    // again.
    if (fHandleImage.HasImage())
        fHandleImage.Draw(context, handle, &update);
}

void TKFMiniDrawerAdornment::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                             TKRPlatformEvent* event)
{
    TKRRect handle = fHandleRect;
    ParentToLocalRect(handle);
    if (event && event->clickCount == 2 && handle.Contains(point)) {
        SetCollapsed(!fCollapsed);
        Invalidate();
    }
    // Wherever it falls, the click is reported handled with the second flag set, which is what the
    // windoid's DispatchMouseDown looks for before it comes forward.
    result = TKFFlagPair(true, true);
}

void TKFMiniDrawerAdornment::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Side"):
        SetSide(KRReadTokenShort(stream));
        break;
    case KFCode("DOff"):
        SetOffset(KRReadTokenLong(stream));
        break;
    case KFCode("DWid"):
        SetWidth(KRReadTokenLong(stream));
        break;
    case KFCode("DDep"):
        SetDepth(KRReadTokenLong(stream));
        break;
    case KFCode("SEnd"):
        SetAtFarEnd(KRReadTokenBool(stream));
        break;
    default:
        TKFNodePart::ReadToken(key, stream);
        break;
    }
}

void TKFMiniDrawerAdornment::WriteTokens(TKRiostream& stream)
{
    // The side and the end flag are written each time, but offset, width and depth just when they
    // differ from their defaults, so a reader has to start from the same defaults. The folded
    // state gets no token here.
    TKFNodePart::WriteTokens(stream);
    KRWriteShortToken(stream, KFCode("Side"), static_cast<int16_t>(fSide));
    if (fOffset != kDefaultOffset)
        KRWriteLongToken(stream, KFCode("DOff"), fOffset);
    if (fWidth != kDefaultWidth)
        KRWriteLongToken(stream, KFCode("DWid"), fWidth);
    if (fDepth != kDefaultDepth)
        KRWriteLongToken(stream, KFCode("DDep"), fDepth);
    KRWriteBoolToken(stream, KFCode("SEnd"), fAtFarEnd != 0);
}
