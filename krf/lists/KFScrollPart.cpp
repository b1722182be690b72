/*
 * Scrolls its children by shifting its own coordinate system: ParentShift takes fScrollOffset off
 * the part's position, and the conversions between local and parent coordinates go through it.
 * RecalcContentBounds measures the shown children, and SetContentBounds pulls the offset back into
 * range. Bars, wheel, reveal requests, drags and hand scrolling all end in ScrollBy, which clamps
 * the delta and moves the offset. UpdateScrollBars sends the state to the members in scroll
 * increments, and ApplyScrollInfo turns a bar's values back into an offset. The increment has to
 * stay at 1 or more, since the bar values are divided by it.
 */
#include "lists/KFScrollPart.h"

#include "KRColorScheme.h"
#include "KREvent.h"
#include "KRGlobals.h"
#include "KRIdleTimer.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

// The erase colour's role in the colour scheme.
constexpr int32_t kEraseColorRole = 13; // 'CtCl'

// Drag autoscroll: bands along the edges of a view larger than the minimum, a fixed
// step, and a pause between steps.
constexpr int32_t kAutoScrollBand = 20;
// Bands of 20 on both edges leave at least 11 free between them in a view above this size; at 50
// or less the axis does not autoscroll.
constexpr int32_t kAutoScrollMinimumView = 50;
constexpr int32_t kAutoScrollStep = 30;
constexpr uint32_t kAutoScrollPause = 10;

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// A delta along one axis, kept inside the content.
int32_t ClampDelta(int32_t delta, int32_t offset, int32_t start, int32_t end, int32_t view)
{
    // A limit on the wrong side of zero becomes 0, so the clamp never scrolls against the request.
    // Going back by 50 from offset 20, with the content starting at 0, gives -20.
    if (delta < 0) {
        delta = Max(delta, start - offset);
        if (delta > 0)
            delta = 0;
    } else if (delta > 0) {
        // With content ending at 200, a view of 100 and offset 80, a delta of 50 is cut to 20.
        // Content shorter than the view makes the limit negative, which gives 0.
        delta = Min(delta, end - offset - view);
        if (delta < 0)
            delta = 0;
    }
    return delta;
}

// The offset along one axis once the content or the view changed.
int32_t ClampOffset(int32_t offset, int32_t start, int32_t end, int32_t view)
{
    // Content from 0 to 300 in a view of 100 allows at most 200, so an offset of 250 drops to 200.
    // A view as large as the content, or larger, sends a greater offset back to 0.
    if (end - view < offset)
        offset = view < end ? end - view : 0;
    if (offset < start)
        offset = start;
    return offset;
}

// The maximum a bar may reach along one axis, in increments.
int32_t BarMaximum(bool locked, int32_t view, int32_t end, int32_t increment)
{
    if (locked || view > end)
        return 0;
    // Rounded up, so that the last partial step can be reached: 145 units beyond the view in steps
    // of 10 give (145 - 1 + 10) / 10 = 15, and ScrollBy cuts the resulting 150 to 145. Content
    // that just fits gives 0.
    return (end - view - 1 + increment) / increment;
}

// The new view start along one axis that shows [start, end), or the current one.
int32_t RevealStart(int32_t viewStart, int32_t viewEnd, int32_t start, int32_t end,
                    int32_t endPreference)
{
    const int32_t view = viewEnd - viewStart;
    const int32_t size = end - start;
    // The span starts after the view does. For a view from 0 to 100 and a span from 150 to 180 the
    // result is 80, which puts the span's end at the view's end; a span too large for the view
    // shows its start instead when the preference is 0.
    if (viewStart < start)
        return endPreference == 0 && view < size ? start : end - view;
    // The span starts at or before the view's start. It is lined up at its own start, unless it is
    // larger than the view and the caller prefers its end.
    return endPreference == 0 || size <= view ? start : end - view;
}

// The autoscroll distance for a point that far outside the view, in whole increments.
int32_t AutoScrollStep(int32_t distance, int32_t increment, int32_t limit)
{
    if (increment == 0)
        return 0;
    // Rounded to the nearest increment, but at least one: with increment 10 a distance of 26 gives
    // 30, and a distance of 3 gives 10.
    const int32_t rounded = ((increment / 2 + distance) / increment) * increment;
    if (rounded < increment)
        return increment;
    return Min(rounded, limit);
}

} // namespace

const char TKFScrollPart::kClassName[] = "TKFScrollPart";

TKFScrollPart::TKFScrollPart()
    : fScrollIncrement(1, 1), fLockHorizontal(0), fLockVertical(0), fEraseUncovered(1),
      fEraseColor(g_KRColorScheme.GetRoleColor(kEraseColorRole)), fNextAutoScrollTime(0),
      fContentBounds(0, 0, 0, 0), fScrollOffset(0, 0)
{
    // The part's own region is computed before its children's.
    SetChildrenRegionsFirst(false);
}

void TKFScrollPart::Create(TKRCountedPtr<TKFScrollPart>& out)
{
    TKRCountedPtrOut<TKFScrollPart>(&out).AdoptNew(new TKFScrollPart);
}

TKFScrollPart::~TKFScrollPart() = default;

KRErr TKFScrollPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

uint32_t TKFScrollPart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFScrollPart::Release() { return TKFNodePart::Release(); }

const char* TKFScrollPart::GetClassName() { return kClassName; }

void TKFScrollPart::GetEnclosingScroller(TKRCountedPtr<TKFLeafPart>& out, bool)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
}

// ---- coordinates: the offset shifts the part's own system

TKRPoint TKFScrollPart::ParentShift()
{
    TKRPoint position;
    GetPosition(position);
    // At position 10 and offset 30 the shift is -20: local 30, the first visible row or column,
    // lands on 10 in the parent, the part's own edge.
    return TKRPoint(position.x - fScrollOffset.x, position.y - fScrollOffset.y);
}

void TKFScrollPart::LocalToParentRect(TKRRect& rect)
{
    const TKRPoint shift = ParentShift();
    rect.Offset(shift.x, shift.y);
}

void TKFScrollPart::LocalToParentPoint(TKRPoint& point)
{
    const TKRPoint shift = ParentShift();
    point = TKRPoint(point.x + shift.x, point.y + shift.y);
}

void TKFScrollPart::ParentToLocalRect(TKRRect& rect)
{
    const TKRPoint shift = ParentShift();
    rect.Offset(-shift.x, -shift.y);
}

void TKFScrollPart::ParentToLocalPoint(TKRPoint& point)
{
    const TKRPoint shift = ParentShift();
    point = TKRPoint(point.x - shift.x, point.y - shift.y);
}

void TKFScrollPart::GetVisibleRectInRoot(TKRRect& rect)
{
    // With the offset at 0 ParentShift is the bare position, so conversions made inside the base
    // call measure the part's frame and not its scrolled content. The offset has to be back before
    // anything else converts.
    const TKRPoint offset = fScrollOffset;
    fScrollOffset = TKRPoint(0, 0);
    TKFNodePart::GetVisibleRectInRoot(rect);
    fScrollOffset = offset;
}

void TKFScrollPart::InvalidateUnshifted()
{
    const TKRPoint offset = fScrollOffset;
    fScrollOffset = TKRPoint(0, 0);
    Invalidate();
    ResetVisibleRect();
    fScrollOffset = offset;
}

// ---- the content and the offset

bool TKFScrollPart::ScrollBy(const TKRPoint& delta, bool reportUpdate, bool updateBars)
{
    TKRPoint size;
    GetSize(size);
    const TKRRect& c = fContentBounds;
    const TKRPoint clamped(ClampDelta(delta.x, fScrollOffset.x, c.left, c.right, size.x),
                           ClampDelta(delta.y, fScrollOffset.y, c.top, c.bottom, size.y));
    if (clamped == TKRPoint(0, 0))
        return false;
    // The view is invalidated before the offset changes; the bars come after it, because
    // UpdateScrollBars reads the new offset.
    InvalidateUnshifted();
    fScrollOffset.x += clamped.x;
    fScrollOffset.y += clamped.y;
    if (updateBars)
        UpdateScrollBars();
    if (reportUpdate)
        AddUpdateRect(g_KRInvertedRect);
    return true;
}

bool TKFScrollPart::SetContentBounds(const TKRRect& bounds)
{
    TKRPoint size;
    GetSize(size);
    const TKRPoint offset(ClampOffset(fScrollOffset.x, bounds.left, bounds.right, size.x),
                          ClampOffset(fScrollOffset.y, bounds.top, bounds.bottom, size.y));
    bool changed = false;
    if (bounds != fContentBounds) {
        fContentBounds = bounds;
        changed = true;
    }
    if (offset != fScrollOffset) {
        fScrollOffset = offset;
        // The children's visible rectangles are kept in root coordinates.
        ResetVisibleRect();
        Invalidate();
        changed = true;
    }
    if (changed)
        UpdateScrollBars();
    return changed;
}

bool TKFScrollPart::SetContentSize(const TKRPoint& size)
{
    // A size set here lasts until RecalcContentBounds next measures the children, for instance
    // after AddChild or SetBounds.
    return SetContentBounds(TKRRect(0, 0, size.x, size.y));
}

bool TKFScrollPart::RecalcContentBounds(bool notify)
{
    // Child bounds are in this part's local system, so scrolling does not change the measure.
    // Hidden children do not count, and with none shown the content is empty and the offset
    // returns to 0.
    TKRRect content(0, 0, 0, 0);
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        if (!child || !child->IsShown())
            continue;
        TKRRect bounds;
        child->GetBoundsInParent(bounds);
        content.Union(bounds);
    }
    if (SetContentBounds(content))
        return true;
    // SetContentBounds has already updated the bars when it returns true; with notify they are
    // told even when nothing changed there, since the view's size may have.
    return notify ? UpdateScrollBars() : false;
}

bool TKFScrollPart::UpdateScrollBars()
{
    TKRPoint size;
    GetSize(size);
    const int32_t ih = fScrollIncrement.x;
    const int32_t iv = fScrollIncrement.y;
    const TKRRect& c = fContentBounds;
    KFScrollInfo info = {};
    info.type = KFScrollInfoType;
    info.horizontalPresent = 1;
    info.verticalPresent = 1;
    // The bars count in increments: offset 37 with increment 10 is sent as 3, and a view of 105 as
    // a page of 10.
    info.valueH = fScrollOffset.x / ih;
    info.valueV = fScrollOffset.y / iv;
    info.minimumH = c.left / ih;
    info.minimumV = c.top / iv;
    info.maximumH = BarMaximum(fLockHorizontal != 0, size.x, c.right, ih);
    info.maximumV = BarMaximum(fLockVertical != 0, size.y, c.bottom, iv);
    info.pageH = size.x / ih;
    info.pageV = size.y / iv;
    UpdateMembers(this, &info, nullptr);
    return GetMembers().GetCount() != 0;
}

void TKFScrollPart::ApplyScrollInfo(const KFScrollInfo& info)
{
    // The inverse of what the bars are sent, on both axes.
    TKRPoint offset = fScrollOffset;
    if (info.horizontalPresent)
        offset.x = info.valueH * fScrollIncrement.x;
    if (info.verticalPresent)
        offset.y = info.valueV * fScrollIncrement.y;
    if (offset == fScrollOffset)
        return;
    ResetVisibleRect();
    ScrollBy(TKRPoint(offset.x - fScrollOffset.x, offset.y - fScrollOffset.y), false, false);
}

void TKFScrollPart::RevealRect(const KFRevealRequest& request)
{
    if (!request.rect)
        return;
    // A copy is converted, because the sender's request goes on to the node part afterwards, still
    // in root coordinates.
    TKRRect rect = *request.rect;
    RootToLocalRect(rect);
    if (rect.IsEmpty())
        return;
    TKRRect view;
    GetLocalBounds(view);
    TKRPoint offset = fScrollOffset;
    if (!fLockVertical && (rect.top < view.top || rect.bottom > view.bottom))
        offset.y = RevealStart(view.top, view.bottom, rect.top, rect.bottom, request.verticalEnd);
    if (!fLockHorizontal && (rect.left < view.left || rect.right > view.right))
        offset.x = RevealStart(view.left, view.right, rect.left, rect.right, request.horizontalEnd);
    if (offset == fScrollOffset)
        return;
    ResetVisibleRect();
    ScrollBy(TKRPoint(offset.x - fScrollOffset.x, offset.y - fScrollOffset.y), false, false);
    UpdateScrollBars();
}

void TKFScrollPart::CenterContent(bool reportUpdate)
{
    TKRPoint size;
    GetSize(size);
    const TKRRect& c = fContentBounds;
    // Content 300 wide in a view of 100 gives a target of 100. Content smaller than the view gives
    // a negative target, but ScrollBy does not go below the content's start.
    const TKRPoint target((c.right - c.left - size.x) / 2, (c.bottom - c.top - size.y) / 2);
    ScrollBy(TKRPoint(target.x - fScrollOffset.x, target.y - fScrollOffset.y), reportUpdate, false);
}

void TKFScrollPart::GetAutoScrollDelta(const TKRPoint& point, TKRPoint& delta)
{
    delta = TKRPoint(0, 0);
    TKRRect view;
    GetLocalBounds(view);
    const TKRRect& c = fContentBounds;
    if (point.x < view.left)
        delta.x = -AutoScrollStep(view.left - point.x, fScrollIncrement.x, fScrollOffset.x);
    else if (point.x >= view.right)
        delta.x =
            AutoScrollStep(point.x - view.right, fScrollIncrement.x, c.right - fScrollOffset.x);
    if (point.y < view.top)
        delta.y = -AutoScrollStep(view.top - point.y, fScrollIncrement.y, fScrollOffset.y);
    else if (point.y >= view.bottom)
        delta.y =
            AutoScrollStep(point.y - view.bottom, fScrollIncrement.y, c.bottom - fScrollOffset.y);
}

void TKFScrollPart::SetScrollIncrement(const TKRPoint& increment, bool lockHorizontal,
                                       bool lockVertical)
{
    fScrollIncrement = TKRPoint(Max(increment.x, 1), Max(increment.y, 1));
    fLockHorizontal = lockHorizontal;
    fLockVertical = lockVertical;
}

void TKFScrollPart::GetScrollIncrement(TKRPoint& increment, bool& lockHorizontal,
                                       bool& lockVertical) const
{
    increment = fScrollIncrement;
    lockHorizontal = fLockHorizontal != 0;
    lockVertical = fLockVertical != 0;
}

// ---- the children and the bounds: the content is measured again

void TKFScrollPart::AddChild(TKFLeafPart* part)
{
    TKFNodePart::AddChild(part);
    RecalcContentBounds(true);
}

void TKFScrollPart::InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart)
{
    TKFNodePart::InsertChild(part, afterPart);
    RecalcContentBounds(true);
}

void TKFScrollPart::RemoveChild(TKFLeafPart* part)
{
    TKFNodePart::RemoveChild(part);
    RecalcContentBounds(true);
}

void TKFScrollPart::ChildBoundsChanged(const TKRRect& oldChildBounds, const TKRRect& newChildBounds,
                                       bool invalidate)
{
    TKFNodePart::ChildBoundsChanged(oldChildBounds, newChildBounds, invalidate);
    RecalcContentBounds(true);
}

void TKFScrollPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKFNodePart::SetBounds(bounds, invalidate, notify);
    // The view's size is part of the offset's clamp and of the bars' maximum and page, so the new
    // bounds must be set first.
    RecalcContentBounds(true);
}

void TKFScrollPart::ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                                   bool invalidate)
{
    RecalcContentBounds(true);
    TKFNodePart::ResizeChildren(oldBounds, newBounds, invalidate);
}

// ---- drawing: what the content leaves uncovered

void TKFScrollPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFImagePart::DrawContent(context, update);
    if (!fEraseUncovered || !context)
        return;
    TKRSaveOriginAndClip savedClip(context);
    TKRSaveColors savedColors(context);
    BindGraphicContext(context);
    // The clip is set in root coordinates, while the strips below are cut against the update in
    // local ones, so a copy is converted.
    TKRRect clip = update;
    LocalToRootRect(clip);
    context->ClipToRect(clip);
    context->SetPenColor(fEraseColor);
    TKRPoint size;
    GetSize(size);
    TKRRect view;
    GetLocalBounds(view);
    const TKRRect& c = fContentBounds;
    struct Side {
        bool uncovered;
        TKRRect strip;
        TKRPoint from, to;
    };
    // One entry for each edge of the content that may leave room in the view: with content ending
    // at 150 in a view of 200 the first strip runs from 150 to 200, and a line is drawn along the
    // content's edge. Strips can overlap in a corner; they share one colour.
    const Side sides[] = {
        {c.right < size.x, TKRRect(c.right, view.top, size.x, view.bottom),
         TKRPoint(c.right, c.top), TKRPoint(c.right, c.bottom)},
        {c.bottom < size.y, TKRRect(view.left, c.bottom, view.right, size.y),
         TKRPoint(c.left, c.bottom), TKRPoint(c.right, c.bottom)},
        {c.left > 0, TKRRect(view.left, view.top, c.left, view.bottom), TKRPoint(c.left, c.top),
         TKRPoint(c.left, c.bottom)},
        {c.top > 0, TKRRect(view.left, view.top, view.right, c.top), TKRPoint(c.left, c.top),
         TKRPoint(c.right, c.top)},
    };
    for (const Side& side : sides) {
        if (!side.uncovered)
            continue;
        TKRRect area = side.strip;
        if (!area.Intersect(update, true))
            continue;
        context->FillRectWithColor(area, fEraseColor);
        context->DrawLine(side.from.x, side.from.y, side.to.x, side.to.y);
    }
}

// ---- the mouse

bool TKFScrollPart::HandScrolling() const { return KRIsKeyDown(KFHandScrollKey); }

bool TKFScrollPart::FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                    TKRCountedPtr<TKFLeafPart>& out)
{
    // While the key is held the node part is bypassed, here and in DispatchMouseDown alike, so
    // that the press is meant for the scroller and not for a child under the pointer.
    if (HandScrolling())
        return TKFImagePart::FindMouseTarget(point, event, out);
    return TKFNodePart::FindMouseTarget(point, event, out);
}

void TKFScrollPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                      TKRPlatformEvent* event)
{
    if (HandScrolling())
        TKFImagePart::DispatchMouseDown(result, point, event);
    else
        TKFNodePart::DispatchMouseDown(result, point, event);
}

void TKFScrollPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                    TKRPlatformEvent* event)
{
    // The node part comes first, so hand scrolling starts only on a press it did not take, with or
    // without the key.
    TKFNodePart::HandleMouseDown(result, point, event);
    if (result.IsHandled())
        return;
    // The queue takes the action's first reference.
    PostAction(new TKFScrollPartMouseAction(this, point));
    result = TKFFlagPair(true, true);
}

int32_t TKFScrollPart::GetCursorAt(const TKRPoint& point, int32_t& cursorID)
{
    const int32_t answer = TKFNodePart::GetCursorAt(point, cursorID);
    if (cursorID == 0)
        cursorID = KFScrollPartCursorID;
    return answer;
}

void TKFScrollPart::DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors)
{
    const uint32_t now = KRCurrentTick();
    // Steps are spaced by the clock, not by how often the pointer moves: after one at tick 1000
    // the next comes at 1011 at the earliest.
    if (now > fNextAutoScrollTime) {
        TKRRect v;
        GetLocalBounds(v);
        TKRPoint delta(0, 0);
        if (v.bottom - v.top > kAutoScrollMinimumView) {
            if (TKRRect(v.left, v.top, v.right, v.top + kAutoScrollBand).Contains(point))
                delta.y = -kAutoScrollStep;
            else if (TKRRect(v.left, v.bottom - kAutoScrollBand, v.right, v.bottom).Contains(point))
                delta.y = kAutoScrollStep;
        }
        if (v.right - v.left > kAutoScrollMinimumView) {
            if (TKRRect(v.left, v.top, v.left + kAutoScrollBand, v.bottom).Contains(point))
                delta.x = -kAutoScrollStep;
            else if (TKRRect(v.right - kAutoScrollBand, v.top, v.right, v.bottom).Contains(point))
                delta.x = kAutoScrollStep;
        }
        ScrollBy(delta, true, true);
        fNextAutoScrollTime = now + kAutoScrollPause;
    }
    TKFNodePart::DragMoved(point, flavors);
}

// ---- messages

uint8_t TKFScrollPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case KFPartMessageRevealRect:
        if (data)
            RevealRect(*reinterpret_cast<const KFRevealRequest*>(data));
        return TKFNodePart::HandleMessage(code, sender, data);
    case KFPartMessageScrollInfo: {
        const auto* info = reinterpret_cast<const KFScrollInfo*>(data);
        if (info && info->type == KFScrollInfoType)
            ApplyScrollInfo(*info);
        return 0;
    }
    case KFPartMessageWheel: {
        if (fLockVertical || !data)
            return 0;
        const auto* wheel = reinterpret_cast<const TKFTypedValue*>(data);
        // A wheel value of 120 scrolls by -40, towards the start. Values from -2 to 2 divide to 0
        // and move nothing, yet the message counts as taken.
        ScrollBy(TKRPoint(0, -wheel->value / 3), false, true);
        return 1;
    }
    default:
        return TKFNodePart::HandleMessage(code, sender, data);
    }
}

void TKFScrollPart::Disconnect()
{
    TKFNodePart::Disconnect();
    ResetMembers();
}

// ---- the 'Scrl' section

uint32_t TKFScrollPart::GetSectionKey() { return KFCode("Scrl"); }

void TKFScrollPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("SInc"): {
        const TKRPoint increment = KRReadTokenPoint(stream);
        // The same floor of 1 as in SetScrollIncrement, so that a stored 0 does not reach the
        // divisions in UpdateScrollBars.
        fScrollIncrement = TKRPoint(Max(increment.x, 1), Max(increment.y, 1));
        return;
    }
    case KFCode("CHrz"):
        fLockHorizontal = KRReadTokenBool(stream);
        return;
    case KFCode("CVrt"):
        fLockVertical = KRReadTokenBool(stream);
        return;
    case KFCode("ErUn"):
        fEraseUncovered = KRReadTokenBool(stream);
        return;
    case KFCode("EClr"):
        KRReadRGBColorToken(stream, fEraseColor);
        return;
    case KFAutoUpdateBlockKey:
        TKFAutoUpdate::Read(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFScrollPart::WriteTokens(TKRiostream& stream)
{
    // Neither the content bounds nor the offset is among the tokens below: the bounds are measured
    // from the children again.
    TKFNodePart::WriteTokens(stream);
    KRWritePointToken(stream, KFCode("SInc"), fScrollIncrement);
    KRWriteBoolToken(stream, KFCode("CHrz"), fLockHorizontal != 0);
    KRWriteBoolToken(stream, KFCode("CVrt"), fLockVertical != 0);
    KRWriteBoolToken(stream, KFCode("ErUn"), fEraseUncovered != 0);
    KRWriteRGBColorToken(stream, KFCode("EClr"), fEraseColor);
    TKFAutoUpdate::Write(KFAutoUpdateBlockKey, stream);
}

// ---- hand scrolling

TKFScrollPartMouseAction::TKFScrollPartMouseAction(TKFScrollPart* part, const TKRPoint& point)
    : TKFMouseAction(KFScrollPartMouseCommand, nullptr, false, false, part, part, part, &point,
                     false),
      fPart(part)
{
}

TKFScrollPartMouseAction::~TKFScrollPartMouseAction() = default;

// Dragging from x 100 to 90 scrolls by 10, so the content moves 10 to the left with the pointer;
// ScrollBy stops it at the content's edges and updates the bars.
void TKFScrollPartMouseAction::TrackFeedback(int32_t phase, const TKRPoint&,
                                             const TKRPoint& previous, const TKRPoint& current,
                                             bool moved, bool on)
{
    // The content follows the pointer.
    if (phase == kContinue && moved && on && fPart)
        fPart->ScrollBy(TKRPoint(previous.x - current.x, previous.y - current.y), true, true);
}
