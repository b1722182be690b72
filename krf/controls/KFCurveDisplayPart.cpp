/*
 * Draws a function curve over a grid and edits it in place from mouse clicks. Layout derives the
 * inner size and the handle scale from the part's size, and the conversions between values and
 * pixels rest on them, so drawing and mouse handling both run it first. A click is tested against
 * the points and the selected point's handle tips, then given to the tool bar's current tool. The
 * move tool posts a tracker; the other tools edit the curve at once, prepare its segments again,
 * invalidate the part and broadcast the change. The selected index links the steps: a hit or an
 * insertion sets it, and drawing, deleting and converting read it.
 */
#include "controls/KFCurveDisplayPart.h"

#include <cmath>

#include "KRException.h"
#include "KRGraphicContext.h"
#include "controls/KFCurveAction.h"
#include "controls/KFCurvePart.h"
#include "parts/KFSchemeColor.h"
#include "toolbars/KFToolbarPart.h"

const KRInterfaceId g_KFCurveDisplayPartInterfaceID =
    KRMakeInterfaceId(0x03D3F6AF, 0x2F30, 0x44B2, 0xB9, 0xB8, 0x56, 0xBA, 0xF0, 0xF3, 0x4E, 0x09);

namespace {

// Length of a drawn handle as a share of the value range, for a direction of length 1.
constexpr float kHandleScale = 0.1f;
// Compared with a strict less-than, so a click counts up to 3 pixels away on each axis, which
// matches the reach of Dot.
constexpr int32_t kHitDistance = 4;
// Pixels far beyond any screen; a value of a wild curve stops there instead of
// overflowing the conversion.
constexpr float kPixelLimit = 1073741824.0f;

// Conversion towards zero, saturated (not a number gives 0).
int32_t Trunc(float value)
{
    // Only a NaN differs from itself. It has to be caught first: both limit tests are false for
    // it, and converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // The limit is 2^30, which a float holds exactly, and it leaves room in 32 bits for the small
    // offsets added later, such as those in Dot.
    if (value >= kPixelLimit)
        return static_cast<int32_t>(kPixelLimit);
    if (value <= -kPixelLimit)
        return -static_cast<int32_t>(kPixelLimit);
    return static_cast<int32_t>(value);
}

// A span of pixels to divide by: an area smaller than its margins has none.
float Span(int32_t pixels) { return static_cast<float>(pixels > 0 ? pixels : 1); }

// The two axes are tested separately, so the target is a square and not a circle.
bool Near(const TKRPoint& click, const TKRPoint& at)
{
    return std::abs(click.x - at.x) < kHitDistance && std::abs(click.y - at.y) < kHitDistance;
}

TKRRect Dot(const TKRPoint& p) { return TKRRect(p.x - 3, p.y - 3, p.x + 4, p.y + 4); }

// Where the line from q to p crosses the row limit, in integers.
int32_t CrossingX(const TKRPoint& q, const TKRPoint& p, int32_t limit)
{
    // Widened to 64 bits because the product below can exceed 32 bits when a position sits near
    // the pixel limit.
    const int64_t dx = static_cast<int64_t>(q.x) - p.x;
    const int64_t dy = static_cast<int64_t>(q.y) - p.y;
    // Multiplying before dividing keeps the fraction. From q (10, 50) to p (20, 0) with limit 20:
    // -10 * 20 / 50 + 20 = 16. The two rows must differ, or this divides by zero.
    return static_cast<int32_t>(dx * (static_cast<int64_t>(limit) - p.y) / dy + p.x);
}

} // namespace

const char TKFCurveDisplayPart::kClassName[] = "TKFCurveDisplayPart";

// The sizes stay zero until Layout runs. The first point starts out selected, so its outgoing
// handle shows before any click.
TKFCurveDisplayPart::TKFCurveDisplayPart()
    : fCurve(nullptr), fSize(0, 0), fMinimum(0, 0), fMaximum(1, 1), fMargin(20, 20),
      fInnerSize(0, 0), fHandleScale(0, 0), fSelected(0)
{
}

TKFCurveDisplayPart::~TKFCurveDisplayPart() = default;

void TKFCurveDisplayPart::Create(TKRCountedPtr<TKFCurveDisplayPart>& out)
{
    TKRCountedPtrOut<TKFCurveDisplayPart>(&out).AdoptNew(new TKFCurveDisplayPart);
}

KRErr TKFCurveDisplayPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFCurveDisplayPartInterfaceID)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is untyped, so the caller must pass a counted pointer to exactly this class; the
    // cast cannot check it.
    KRAssignCountedRef<TKFCurveDisplayPart>(
        static_cast<TKRCountedPtr<TKFCurveDisplayPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

const char* TKFCurveDisplayPart::GetClassName() { return kClassName; }

// Held through a counted pointer, unlike the curve, so the reference lasts until another tool bar
// is set or Disconnect drops it.
void TKFCurveDisplayPart::SetToolbar(IKFToolbarPart* toolbar) { fToolbar = toolbar; }

void TKFCurveDisplayPart::Disconnect()
{
    fToolbar = nullptr;
    // From here on a click or an editing call raises until a curve is set again.
    fCurve = nullptr;
    TKFNodePart::Disconnect();
}

TKRCurve& TKFCurveDisplayPart::CurveOrRaise(int32_t line) const
{
    // The line comes from the caller, so the error points to the method that needed the curve and
    // not to this helper.
    if (!fCurve)
        KRThrow(KRErrBadParameter, KFCurvePartSourcePath, line);
    return *fCurve;
}

// ---- geometry

void TKFCurveDisplayPart::Layout()
{
    GetSize(fSize);
    // Negative when the part is smaller than its two margins; the conversions back from pixels
    // divide through Span for that reason.
    fInnerSize = TKRPoint(fSize.x - 2 * fMargin.x, fSize.y - 2 * fMargin.y);
    // The vertical scale is corrected by width / height so that handles look about equally long in
    // every direction. At 400 by 200 the scale is (0.1, 0.2) and the inner size 360 by 160: a
    // level handle spans 36 pixels, an upright one 32.
    fHandleScale = TKRVector2f(kHandleScale, static_cast<float>(fSize.x) * kHandleScale /
                                                 static_cast<float>(fSize.y));
}

int32_t TKFCurveDisplayPart::XToPixel(float x) const
{
    // With an inner width of 360 and a margin of 20, x = 0.5 lands on pixel 0.5 * 360 + 20 = 200.
    return Trunc((x - fMinimum.x) * static_cast<float>(fInnerSize.x) / (fMaximum.x - fMinimum.x) +
                 static_cast<float>(fMargin.x));
}

int32_t TKFCurveDisplayPart::YToPixel(float y) const
{
    // Rows grow downwards, so the distance is taken from the maximum: with an inner height of 160,
    // y = 1 gives row 20 and y = 0 row 180.
    return Trunc((fMaximum.y - y) * static_cast<float>(fInnerSize.y) / (fMaximum.y - fMinimum.y) +
                 static_cast<float>(fMargin.y));
}

float TKFCurveDisplayPart::PixelToX(int32_t h) const
{
    // The inverse of XToPixel, without clamping: a pixel in the margin gives a value outside the
    // range, which the caller has to limit.
    return (fMaximum.x - fMinimum.x) * static_cast<float>(h - fMargin.x) / Span(fInnerSize.x) +
           fMinimum.x;
}

float TKFCurveDisplayPart::PixelToY(int32_t v) const
{
    // The factor is negative to undo the flip in YToPixel: row 20 gives 1 again and row 180 gives
    // 0.
    return (fMinimum.y - fMaximum.y) * static_cast<float>(v - fMargin.y) / Span(fInnerSize.y) +
           fMaximum.y;
}

TKRPoint TKFCurveDisplayPart::PixelOf(const TKRVector3f& location) const
{
    return TKRPoint(XToPixel(location.x), YToPixel(location.y));
}

TKRPoint TKFCurveDisplayPart::HandleTip(const TKRCurveData& point,
                                        const TKRVector3f& direction) const
{
    const TKRVector3f& at = point.GetLocation();
    // Only the direction is used, never the handle's length. Hit testing calls this too, so the
    // clickable tip stays where it was drawn.
    return TKRPoint(XToPixel(at.x + direction.x * fHandleScale.x),
                    YToPixel(at.y + direction.y * fHandleScale.y));
}

// ---- drawing

void TKFCurveDisplayPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    Layout();
    if (!fCurve || !context)
        return;
    const int32_t width = fSize.x, height = fSize.y;
    const int32_t left = fMargin.x, right = width - fMargin.x;
    const int32_t top = fMargin.y, bottom = height - fMargin.y;

    context->SetTransparency(0.0f);
    context->EraseRect(TKRRect(0, 0, width, height));
    context->SetPen(4, 0, 1, KFSchemeRoleColor(KFCurveGridRole));
    context->SetTransparency(0.5f);
    // Eleven lines, both edges included. Each position is computed from i and not summed up, so
    // rounding does not build up across the grid.
    for (int32_t i = 0; i <= 10; ++i) {
        const int32_t y = Trunc(static_cast<float>(fInnerSize.y) * (static_cast<float>(i) * 0.1f) +
                                static_cast<float>(fMargin.y));
        context->DrawLine(left, y, right, y);
    }
    for (int32_t i = 0; i <= 10; ++i) {
        const int32_t x = Trunc(static_cast<float>(fInnerSize.x) * (static_cast<float>(i) * 0.1f) +
                                static_cast<float>(fMargin.x));
        context->DrawLine(x, top, x, bottom);
    }
    // Two wide, one pixel left of and above the pixel of 0: the lines end on it.
    context->SetPen(4, 0, 2, KFSchemeRoleColor(KFCurveAxisRole));
    const int32_t y0 = YToPixel(0) - 1;
    context->DrawLine(left, y0, right, y0);
    const int32_t x0 = XToPixel(0) - 1;
    context->DrawLine(x0, top, x0, bottom);
    context->SetTransparency(0.0f);
    context->SetPen(4, 0, 1, KFSchemeRoleColor(KFCurveFrameRole));
    context->FrameRect(TKRRect(0, 0, width, height));

    DrawCurve(context);
    // DrawCurve leaves the context at 0.5, which would carry over to the dots and handles.
    context->SetTransparency(0.0f);
    DrawPoints(context);
}

// The positions walked, clipped to the rows of the value range. Every position kept is
// inside the rows, the first one too: a crossing is only computed between rows that
// differ.
void TKFCurveDisplayPart::DrawCurve(IKRGraphicContext* context) const
{
    // The maximum has the smaller row number, so it is the upper limit.
    const int32_t topLimit = YToPixel(fMaximum.y);
    const int32_t bottomLimit = YToPixel(fMinimum.y);
    context->SetPen(4, 0, 2, KFSchemeRoleColor(KFCurveLineRole));
    context->SetTransparency(0.5f);
    bool first = true;
    TKRPoint previous(0, 0);
    auto visit = [&](const TKRVector3f& position) {
        TKRPoint p = PixelOf(position);
        if (first) {
            // There is no earlier position to cross from, so the first one is simply moved onto
            // the limit row.
            if (p.y < topLimit)
                p.y = topLimit;
            else if (p.y > bottomLimit)
                p.y = bottomLimit;
            context->MoveTo(p.x, p.y);
            first = false;
        } else if (p.y < topLimit || p.y > bottomLimit) {
            const int32_t limit = p.y < topLimit ? topLimit : bottomLimit;
            // Draws to the crossing, then along the limit row. With the limit at 20, from (100,
            // 40) to (110, 0): the crossing is x = 105, then the line runs to (110, 20). If the
            // previous position already lies on that limit, the crossing is its own x and the line
            // just follows the row.
            context->LineTo(CrossingX(previous, p, limit), limit);
            context->LineTo(p.x, limit);
            p.y = limit;
        } else {
            context->LineTo(p.x, p.y);
        }
        // Keeps the clipped position, not the original one. This is what guarantees that the rows
        // differ at the next crossing.
        previous = p;
    };
    // A linear curve needs no sampling: its points joined by straight lines are the whole picture.
    if (fCurve->IsLinear()) {
        for (uint32_t i = 0; i < fCurve->CountPoints(); ++i)
            visit(fCurve->GetPoint(i)->GetLocation());
        return;
    }
    TKRCurveSampler sampler(*fCurve);
    if (!sampler.IsValid())
        return;
    float distance = 0;
    // The starting position comes from Current; Next only yields the ones after it.
    visit(sampler.Current(distance));
    for (;;) {
        const TKRVector3f position = sampler.Next(distance);
        // Validity is checked after each step and before the position is used, so the result of
        // the step that ran past the end is dropped.
        if (!sampler.IsValid())
            break;
        visit(position);
    }
}

void TKFCurveDisplayPart::DrawPoints(IKRGraphicContext* context) const
{
    const uint32_t count = fCurve->CountPoints();
    const TKRColorRGB16& dot = KFSchemeRoleColor(KFCurveLineRole);
    for (uint32_t i = 0; i < count; ++i) {
        const TKRCurveData& point = *fCurve->GetPoint(i);
        const TKRPoint p = PixelOf(point.GetLocation());
        context->FillOvalWithColor(Dot(p), dot);
        if (static_cast<int32_t>(i) != fSelected || fCurve->IsLinear())
            continue;
        // Drawn at the fixed handle scale, not at the handles' real lengths.
        context->SetPen(4, 0, 2, KFSchemeRoleColor(KFCurveHandleRole));
        // The first point has no incoming side and the last no outgoing one. HandleMouseDown
        // repeats these conditions, so change both together.
        if (i > 0) {
            const TKRPoint tip = HandleTip(point, point.GetPrevDirection());
            context->MoveTo(p.x, p.y);
            context->LineTo(tip.x, tip.y);
            context->FillOvalWithColor(Dot(tip), dot);
        }
        if (i + 1 < count) {
            const TKRPoint tip = HandleTip(point, point.GetNextDirection());
            context->MoveTo(p.x, p.y);
            context->LineTo(tip.x, tip.y);
            context->FillOvalWithColor(Dot(tip), dot);
        }
    }
}

// ---- the mouse

void TKFCurveDisplayPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& click,
                                          TKRPlatformEvent*)
{
    TKRCurve& curve = CurveOrRaise(__LINE__);
    // Repeated here because the size may have changed since the last drawing, and the hit test
    // must use current pixels.
    Layout();
    result = TKFFlagPair(true, true);

    // The earlier point wins; the selected point's handle tips after the point itself.
    bool hit = false;
    KFCurveHitPart part = KFCurveHitPoint;
    const uint32_t count = curve.CountPoints();
    for (uint32_t i = 0; i < count && !hit; ++i) {
        const TKRCurveData& point = *curve.GetPoint(i);
        if (Near(click, PixelOf(point.GetLocation()))) {
            hit = true;
            part = KFCurveHitPoint;
        } else if (static_cast<int32_t>(i) == fSelected && !curve.IsLinear()) {
            // Only the tips that are drawn can be hit.
            if (i > 0 && Near(click, HandleTip(point, point.GetPrevDirection()))) {
                hit = true;
                part = KFCurveHitIncoming;
            } else if (i + 1 < count && Near(click, HandleTip(point, point.GetNextDirection()))) {
                hit = true;
                part = KFCurveHitOutgoing;
            }
        }
        // A miss keeps the old selection. The loop ends on a hit, so the handle test above always
        // compares with the selection from before the click.
        if (hit)
            fSelected = static_cast<int32_t>(i);
    }

    // Without a tool bar the tool is 0, which matches no case: the click then only selects.
    const int32_t tool = fToolbar ? fToolbar->GetSelectedCommand() : 0;
    switch (tool) {
    case KFCurveToolMove:
        if (hit) {
            const uint32_t at = static_cast<uint32_t>(fSelected);
            // The index is unsigned, so at - 1 would wrap around at the first point. At the last
            // point at + 1 equals the count, and the tracker expects null for a missing neighbour.
            TKRCurveData* previous = at > 0 ? curve.GetPoint(at - 1) : nullptr;
            PostAction(new TKFCurveTracker(click, previous, curve.GetPoint(at),
                                           curve.GetPoint(at + 1), part, &curve, this));
        }
        break;
    case KFCurveToolAdd:
        if (!hit) {
            // Only the column of the click matters. A click in the margin is pulled to the edge:
            // pixel 10 gives about -0.03, which becomes 0.
            float x = PixelToX(click.x);
            if (x < fMinimum.x)
                x = fMinimum.x;
            if (x > fMaximum.x)
                x = fMaximum.x;
            const float y = curve.ValueAtX(x);
            // Refuses a point that would lie outside the visible rows. Written this way round, it
            // also refuses a NaN.
            if (fMinimum.y <= y && y <= fMaximum.y)
                AddPointAtX(x);
        }
        break;
    case KFCurveToolDelete:
        // A hit on a handle tip does not delete its point, whereas the convert tool accepts any
        // hit.
        if (hit && part == KFCurveHitPoint)
            DeleteSelectedPoint();
        break;
    case KFCurveToolConvert:
        if (hit)
            ToggleSelectedCorner();
        break;
    default:
        break;
    }
}

// ---- editing

void TKFCurveDisplayPart::AddPointAtX(float x)
{
    TKRCurve& curve = CurveOrRaise(__LINE__);
    // Outside the points' x range nothing is inserted.
    const int32_t index = curve.InsertPointAtX(x);
    if (index < 0)
        return;
    fSelected = index;
    const uint32_t at = static_cast<uint32_t>(index);
    TKRCurveData* point = curve.GetPoint(at);
    point->MakeSmooth();
    // Balancing reads the handle directions, so it comes after MakeSmooth. It also changes the
    // neighbours' lengths, so the segments are prepared only after it.
    KFBalanceCurveHandles(point, at > 0 ? curve.GetPoint(at - 1) : nullptr, curve.GetPoint(at + 1));
    curve.PrepareSegments();
    Invalidate();
    BroadcastValueChanged();
}

void TKFCurveDisplayPart::DeleteSelectedPoint()
{
    TKRCurve& curve = CurveOrRaise(__LINE__);
    const int32_t count = static_cast<int32_t>(curve.CountPoints());
    // Signed on purpose: with no points, count - 1 is -1 and the test still returns. With three
    // points only index 1 gets through.
    if (fSelected <= 0 || fSelected >= count - 1)
        return;
    const uint32_t at = static_cast<uint32_t>(fSelected);
    curve.RemovePointAt(at);
    // After the removal, index at holds the former follower, which exists because the last point
    // was excluded. Its gap to at - 1 has grown, so the lengths on both sides are derived again.
    KFBalanceCurveHandles(curve.GetPoint(at), curve.GetPoint(at - 1), curve.GetPoint(at + 1));
    curve.PrepareSegments();
    Invalidate();
    BroadcastValueChanged();
}

void TKFCurveDisplayPart::ToggleSelectedCorner()
{
    TKRCurve& curve = CurveOrRaise(__LINE__);
    const int32_t count = static_cast<int32_t>(curve.CountPoints());
    // An end point has a curve on one side only, so there is no corner to toggle.
    if (fSelected <= 0 || fSelected >= count - 1)
        return;
    curve.GetPoint(static_cast<uint32_t>(fSelected))->ToggleCorner();
    // No balancing is done here: the points, and so the gaps between them, stay where they are.
    curve.PrepareSegments();
    Invalidate();
    BroadcastValueChanged();
}
