/*
 * Keeps a list of slice rectangles in image pixels, draws them as numbered frames over a zoomed
 * image, and turns a mouse press into an undoable drag of one slice. Zoomed takes rectangles to
 * part pixels for drawing and hit testing, and ToImage brings pointer positions back. A press
 * settles the selection and the grab, then posts an action that previews the new rectangle without
 * messages, puts the old one back at the end, and leaves DoIt to make the change and announce it.
 * The action knows its slice only by index, so it holds good only while the list keeps its order.
 */
#include "editors/forms/QMBodyPartImageDisplay.h"

#include <cmath>

#include "KRException.h"
#include "KRGraphicContext.h"

namespace {

constexpr TKRColorRGB16 kFrameColour(0, 0, 0);
constexpr TKRColorRGB16 kSelectedColour(0xFFFF, 0, 0);
// Centred in both directions, one line.
constexpr uint32_t kAlignCentre = 2;
constexpr uint32_t kCentredFlags = 4;

int32_t Scale(int32_t value, float zoom)
{
    // Rounds half up, for negative values as well, where a plain cast would cut towards zero: 5 at
    // zoom 0.5 gives 2.5 + 0.5 = 3, and -3 gives -1.5 + 0.5 = -1.
    return static_cast<int32_t>(std::floor(static_cast<float>(value) * zoom + 0.5f));
}

int32_t Pin(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

const char TQMBodyPartImageDisplay::kClassName[] = "TQMBodyPartImageDisplay";

TQMBodyPartImageDisplay::TQMBodyPartImageDisplay()
    : fSelected(0), fZoom(1.0f), fImageBounds(0, 0, 0, 0)
{
}

TQMBodyPartImageDisplay::~TQMBodyPartImageDisplay() = default;

void TQMBodyPartImageDisplay::Create(TKRCountedPtr<TQMBodyPartImageDisplay>& out)
{
    TKRCountedPtrOut<TQMBodyPartImageDisplay>(&out).AdoptNew(new TQMBodyPartImageDisplay);
}

const char* TQMBodyPartImageDisplay::GetClassName() { return kClassName; }

// ---- the slices

void TQMBodyPartImageDisplay::AddSlice(const TKRRect& rect, int32_t index)
{
    const uint32_t count = fSlices.GetCount();
    // An index out of range is not refused: a negative one inserts at the front and one past the
    // end appends.
    const uint32_t at = index < 0 ? 0 : (uint32_t(index) > count ? count : uint32_t(index));
    if (!fSlices.InsertAt(at, rect))
        KR_THROW(KRErrOutOfMemory);
    Invalidate();
}

void TQMBodyPartImageDisplay::RemoveSlice(int32_t index)
{
    if (index < 0 || uint32_t(index) >= fSlices.GetCount())
        return;
    // Keeps the selection on the same slice when an earlier one goes: with slice 3 selected,
    // removing slice 1 makes it 2. Removing the selected slice leaves the number alone, so it then
    // names the slice that followed, or none if it was the last. No message is sent for either.
    if (index < fSelected && fSelected > 0)
        --fSelected;
    fSlices.RemoveElements(uint32_t(index), 1);
    Invalidate();
}

void TQMBodyPartImageDisplay::SetSliceRect(int32_t index, const TKRRect& rect, bool notify)
{
    if (index < 0 || uint32_t(index) >= fSlices.GetCount())
        return;
    if (!(fSlices[uint32_t(index)] == rect)) {
        fSlices[uint32_t(index)] = rect;
        Invalidate();
    }
    // The message goes out even when the rectangle was already the same. The record is a local and
    // points at the caller's rectangle, so a receiver must copy what it wants to keep before it
    // returns.
    if (notify) {
        QMBodySliceRectRecord record = {index, &rect, 1};
        ReceiveMessage(QMBodySliceRectMessage, this, reinterpret_cast<intptr_t>(&record));
    }
}

bool TQMBodyPartImageDisplay::GetSliceRect(int32_t index, TKRRect& rect) const
{
    if (index < 0 || uint32_t(index) >= fSlices.GetCount())
        return false;
    rect = fSlices[uint32_t(index)];
    return true;
}

void TQMBodyPartImageDisplay::SetSelectedSlice(int32_t index, bool notify)
{
    // Stopping here on an unchanged index also ends the round trip when a receiver of the message
    // sets the same selection again. The index is not checked against the list; code that uses
    // fSelected as a subscript has to do that.
    if (index == fSelected)
        return;
    fSelected = index;
    Invalidate();
    if (notify) {
        int32_t selected = index;
        ReceiveMessage(QMBodySliceSelectedMessage, this, reinterpret_cast<intptr_t>(&selected));
    }
}

// ---- the zoom

void TQMBodyPartImageDisplay::SizeToImage(const TKRRect& imageBounds)
{
    SetSize(TKRPoint(Scale(imageBounds.right - imageBounds.left, fZoom),
                     Scale(imageBounds.bottom - imageBounds.top, fZoom)),
            true, true);
}

void TQMBodyPartImageDisplay::SetImageDisplay(const TKRUIImageDisplay& display)
{
    // The bounds are kept because ZoomIn and ZoomOut size the part again without a display at
    // hand.
    display.GetImageBounds(fImageBounds);
    SizeToImage(fImageBounds);
    TKFImagePart::SetImageDisplay(display);
}

void TQMBodyPartImageDisplay::ZoomIn()
{
    // Doubling and halving are exact in a float, so a zoom in followed by a zoom out returns to
    // the same zoom without drift.
    fZoom *= 2.0f;
    SizeToImage(fImageBounds);
    Invalidate();
}

void TQMBodyPartImageDisplay::ZoomOut()
{
    fZoom *= 0.5f;
    SizeToImage(fImageBounds);
    Invalidate();
}

// ---- mapping

TKRRect TQMBodyPartImageDisplay::Zoomed(const TKRRect& rect) const
{
    // Each edge is scaled by itself, not as origin plus size, so two slices that share an edge in
    // the image still share it after rounding.
    return TKRRect(Scale(rect.left, fZoom), Scale(rect.top, fZoom), Scale(rect.right, fZoom),
                   Scale(rect.bottom, fZoom));
}

TKRPoint TQMBodyPartImageDisplay::ToImage(const TKRPoint& point)
{
    // The part is the image at the zoom: its size bounds the image pixels.
    TKRRect local;
    GetLocalBounds(local);
    const float zoom = fZoom > 0.0f ? fZoom : 1.0f;
    // The image size is worked back from the part's size. At zoom 2 a part 200 wide gives 100, so
    // a pointer at 250 maps to 125 and is pinned to 100. The width itself is allowed, which lets a
    // dragged right edge reach the image's edge.
    const int32_t width =
        static_cast<int32_t>(std::floor((local.right - local.left) / zoom + 0.5f));
    const int32_t height =
        static_cast<int32_t>(std::floor((local.bottom - local.top) / zoom + 0.5f));
    const int32_t x = static_cast<int32_t>(std::floor(point.x / zoom + 0.5f));
    const int32_t y = static_cast<int32_t>(std::floor(point.y / zoom + 0.5f));
    return TKRPoint(Pin(x, 0, width), Pin(y, 0, height));
}

int32_t TQMBodyPartImageDisplay::GrabKindAt(const TKRRect& zoomed, const TKRPoint& point)
{
    const bool nearTop = std::abs(point.y - zoomed.top) <= QMBodySliceGrabDistance;
    const bool nearBottom = std::abs(point.y - zoomed.bottom) <= QMBodySliceGrabDistance;
    // Right is tested before left and top before bottom, which decides small frames: in one from 0
    // to 8, x = 4 is near both sides and counts as right. Near a side but away from its corners,
    // the press moves the slice.
    if (std::abs(point.x - zoomed.right) <= QMBodySliceGrabDistance) {
        if (nearTop)
            return QMBodyGrabTopRight;
        return nearBottom ? QMBodyGrabBottomRight : QMBodyGrabMove;
    }
    if (std::abs(point.x - zoomed.left) <= QMBodySliceGrabDistance) {
        if (nearTop)
            return QMBodyGrabTopLeft;
        return nearBottom ? QMBodyGrabBottomLeft : QMBodyGrabMove;
    }
    return QMBodyGrabMove;
}

TKFActionResponder* TQMBodyPartImageDisplay::GetHistoryOwner()
{
    TKFLeafPart* window = GetBaseWindowPtr();
    return window && window != this ? static_cast<TKFActionResponder*>(window)
                                    : static_cast<TKFActionResponder*>(this);
}

void TQMBodyPartImageDisplay::ClearDrags() { GetHistoryOwner()->ClearHistory(); }

// ---- the part

void TQMBodyPartImageDisplay::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFImagePart::DrawContent(context, update);
    if (!context)
        return;
    TKRSavePen savedPen(context);
    TKRSaveColors savedColors(context);
    for (uint32_t i = 0; i < fSlices.GetCount(); ++i) {
        const TKRRect frame = Zoomed(fSlices[i]);
        if (!frame.Intersects(update))
            continue;
        // The frames are drawn in list order, so a later slice paints over an earlier one. The
        // corner squares keep their size at every zoom, and the numbers count from 1 while the
        // indexes count from 0.
        const TKRColorRGB16& colour = int32_t(i) == fSelected ? kSelectedColour : kFrameColour;
        context->SetPenColor(colour);
        context->SetTextColor(colour);
        context->FrameRect(frame);
        const int32_t s = QMBodySliceCornerSize;
        context->FillRectWithColor(TKRRect(frame.left, frame.top, frame.left + s, frame.top + s),
                                   colour);
        context->FillRectWithColor(TKRRect(frame.right - s, frame.top, frame.right, frame.top + s),
                                   colour);
        context->FillRectWithColor(
            TKRRect(frame.left, frame.bottom - s, frame.left + s, frame.bottom), colour);
        context->FillRectWithColor(
            TKRRect(frame.right - s, frame.bottom - s, frame.right, frame.bottom), colour);
        TKRDynamicString number;
        number.SetInteger(int32_t(i) + 1);
        context->DrawTextInRect(frame, number, kAlignCentre, kCentredFlags);
    }
}

void TQMBodyPartImageDisplay::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                              TKRPlatformEvent* event)
{
    TKFImagePart::HandleMouseDown(result, point, event);
    if (result.IsHandled() || fSlices.GetCount() == 0)
        return;
    // The selected slice keeps the press when others overlap it. Otherwise the last slice holding
    // the point wins, the one drawn on top. A press outside every slice leaves the selection, so
    // one just outside a corner of the selected slice can still grab it.
    const bool inSelected = fSelected >= 0 && uint32_t(fSelected) < fSlices.GetCount() &&
                            Zoomed(fSlices[uint32_t(fSelected)]).Contains(point);
    if (!inSelected) {
        int32_t chosen = fSelected;
        for (uint32_t i = 0; i < fSlices.GetCount(); ++i)
            if (Zoomed(fSlices[i]).Contains(point))
                chosen = int32_t(i);
        SetSelectedSlice(chosen, true);
    }
    // Checked again because the selection may name no slice, and the receiver of the message may
    // have changed it.
    if (fSelected < 0 || uint32_t(fSelected) >= fSlices.GetCount())
        return;
    const int32_t grab = GrabKindAt(Zoomed(fSlices[uint32_t(fSelected)]), point);
    PostAction(new TQMBodySliceDragAction(this, GetHistoryOwner(), fSelected, grab, point));
    result = TKFFlagPair(true, true);
}

void TQMBodyPartImageDisplay::Disconnect()
{
    // The history is cleared first: its drags hold this part.
    TKFActionResponder* owner = GetHistoryOwner();
    TKFImagePart::Disconnect();
    owner->ClearHistory();
}

// ---- a slice dragged

TQMBodySliceDragAction::TQMBodySliceDragAction(TQMBodyPartImageDisplay* display,
                                               TKFActionResponder* owner, int32_t index,
                                               int32_t grab, const TKRPoint& point)
    : TKFMouseAction(QMBodySliceDragCommand, owner, true, true, display, display, nullptr, &point,
                     false),
      fDisplay(display), fIndex(index), fGrab(grab), fRect(0, 0, 0, 0)
{
}

TQMBodySliceDragAction::~TQMBodySliceDragAction() = default;

TKRRect TQMBodySliceDragAction::Dragged(const TKRRect& saved, int32_t grab, const TKRPoint& first,
                                        const TKRPoint& current)
{
    // A move adds the pointer's travel, while a corner jumps to the pointer. From (10, 10, 30,
    // 30), pressed at (12, 12) and now at (17, 15), a move gives (15, 13, 35, 33) and the bottom
    // right corner gives (10, 10, 17, 15).
    TKRRect r = saved;
    switch (grab) {
    case QMBodyGrabMove: {
        const int32_t dx = current.x - first.x;
        const int32_t dy = current.y - first.y;
        r = TKRRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        break;
    }
    case QMBodyGrabTopLeft:
        r.left = current.x;
        r.top = current.y;
        break;
    case QMBodyGrabTopRight:
        r.top = current.y;
        r.right = current.x;
        break;
    case QMBodyGrabBottomLeft:
        r.left = current.x;
        r.bottom = current.y;
        break;
    case QMBodyGrabBottomRight:
        r.right = current.x;
        r.bottom = current.y;
        break;
    default:
        break;
    }
    return r;
}

TKFMouseAction* TQMBodySliceDragAction::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint&,
                                                   TKRPoint& current, bool moved)
{
    if (phase == kBegin) {
        fDisplay->GetSliceRect(fIndex, fRect);
    } else if (phase == kContinue && moved) {
        // Worked out from the rectangle saved at the start, not from the last step, so rounding
        // does not add up over the drag. A result without width or height is passed over and the
        // slice keeps its last good shape.
        const TKRRect r =
            Dragged(fRect, fGrab, fDisplay->ToImage(first), fDisplay->ToImage(current));
        if (r.right > r.left && r.bottom > r.top) {
            fDisplay->SetSliceRect(fIndex, r, false);
            fDisplay->RedrawNow();
        }
    } else if (phase == kEnd) {
        // The slice shows the drag until it is performed, which makes it the change.
        TKRRect dragged;
        if (fDisplay->GetSliceRect(fIndex, dragged)) {
            fDisplay->SetSliceRect(fIndex, fRect, false);
            fRect = dragged;
        }
    }
    return this;
}

// Swaps the slice's rectangle with the kept one, which serves all three commands. For a drag from
// A to B, tracking ends with the slice at A and B kept; DoIt shows B and keeps A, Undo shows A and
// keeps B, and Redo is DoIt again. Nothing happens if the index is past the end.
void TQMBodySliceDragAction::Exchange()
{
    TKRRect current;
    if (!fDisplay->GetSliceRect(fIndex, current))
        return;
    fDisplay->SetSliceRect(fIndex, fRect, true);
    // Set only after SetSliceRect returns, because the message sent there points at fRect itself.
    fRect = current;
}

// Performed, the slice takes the dragged rectangle and the action keeps the one before,
// so that Undo has it to give back.
void TQMBodySliceDragAction::DoIt() { Exchange(); }

void TQMBodySliceDragAction::Undo() { Exchange(); }

void TQMBodySliceDragAction::Redo() { Exchange(); }
