/*
 * Runs a movable bar between two sibling parts, which it finds by part ID among its parent's
 * children each time it needs them. A drag goes from HandleMouseDown to a TSplitBarSizer, which
 * feeds distances to MoveSplitBy, and Measure shifts both parts and the bar. Measure also records
 * the fixed size and the ratio, and LayoutSplit turns these back into bounds when the parent
 * changes size. Loading from a resource measures without moving, so that later layouts start from
 * the loaded positions. Wide bars draw images, tall ones a plain fill.
 */
#include "lists/KFSplitBarPart.h"

#include "KRCursor.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRTokenValues.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "parts/KFNodePart.h"

namespace {

constexpr float kDefaultRatio = 0.5f;
constexpr int32_t kDefaultFixedSize = 150;
constexpr uint32_t kDefaultMargin = 20;
constexpr int32_t kFirstPartID = KFCode("spl1");
constexpr int32_t kSecondPartID = KFCode("spl2");
// The sizer moves a split, which is not a change the history keeps.
constexpr int32_t kSizerCommand = 0;

[[noreturn]] void Raise(int32_t line)
{
    KRThrow(KRErrBadParameter, KFSplitBarPartSourcePath, line);
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

} // namespace

const char TKFSplitBarPart::kClassName[] = "TKFSplitBarPart";

// The fixed part starts out as the first part, a match that ReadToken relies on when the first
// part's ID changes.
TKFSplitBarPart::TKFSplitBarPart()
    : fRailHeight(0), fGripImageBounds(0, 0, 0, 0), fGripRect(0, 0, 0, 0),
      fFirstPartID(kFirstPartID), fSecondPartID(kSecondPartID), fStartMargin(kDefaultMargin),
      fEndMargin(kDefaultMargin), fSplitMode(KFSplitModeConstraints),
      fSplitDirection(KFSplitDirectionAutomatic), fSplitRatio(kDefaultRatio),
      fFixedSize(kDefaultFixedSize), fFixedPartID(kFirstPartID)
{
}

void TKFSplitBarPart::Create(TKRCountedPtr<TKFSplitBarPart>& out)
{
    TKRCountedPtrOut<TKFSplitBarPart>(&out).AdoptNew(new TKFSplitBarPart);
}

TKFSplitBarPart::~TKFSplitBarPart() = default;

KRErr TKFSplitBarPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFLeafPart::QueryInterface(id, slot);
}

uint32_t TKFSplitBarPart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TKFSplitBarPart::Release() { return TKFLeafPart::Release(); }

const char* TKFSplitBarPart::GetClassName() { return kClassName; }

// ---- shape and direction

bool TKFSplitBarPart::IsHorizontal()
{
    // Judged by shape alone, whatever the split direction says: 400 by 8 is horizontal, and so is
    // a square.
    TKRPoint size;
    GetSize(size);
    return size.y <= size.x;
}

// The direction is the axis the bar moves along, not the way it lies. An explicit setting wins;
// automatic goes by shape, so a bar 400 wide and 8 high moves vertically and one 8 wide and 400
// high moves horizontally. A square bar or an unknown setting gives vertical.
uint32_t TKFSplitBarPart::GetDirection()
{
    if (fSplitDirection == KFSplitDirectionVertical ||
        fSplitDirection == KFSplitDirectionHorizontal)
        return fSplitDirection;
    if (fSplitDirection != KFSplitDirectionAutomatic)
        return KFSplitDirectionVertical;
    TKRPoint size;
    GetSize(size);
    return size.x < size.y ? KFSplitDirectionHorizontal : KFSplitDirectionVertical;
}

int32_t TKFSplitBarPart::GetCursorShapeID()
{
    TKRPoint size;
    GetSize(size);
    return size.x > size.y ? KFSplitBarWideCursorID : KFSplitBarTallCursorID;
}

TKFLeafPart* TKFSplitBarPart::FindSplitPart(int32_t partID)
{
    // The node part check is needed for the cast below. When two children share an ID, the first
    // one is returned.
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent || !parent->IsNodePart())
        return nullptr;
    // Among the parent's children only, not deeper.
    const TKRCountedPtrArray<TKFLeafPart>& children =
        static_cast<TKFNodePart*>(parent)->GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] && children[i]->GetPartID() == partID)
            return children[i];
    return nullptr;
}

// ---- moving the split

bool TKFSplitBarPart::Measure(int32_t delta, bool apply)
{
    // Works out the geometry after a shift by delta along the split axis and records the fixed
    // size and ratio that belong to it. With apply false nothing moves, but both values are still
    // stored. If the parent or either part is missing it returns false and changes nothing.
    TKFLeafPart* parent = GetParentLeafPtr();
    TKRCountedPtr<TKFLeafPart> first(FindSplitPart(fFirstPartID));
    TKRCountedPtr<TKFLeafPart> second(FindSplitPart(fSecondPartID));
    if (!parent || !first || !second)
        return false;
    TKRPoint firstSize;
    first->GetSize(firstSize);
    TKRPoint position;
    GetPosition(position);
    TKRRect secondBounds;
    second->GetBoundsInParent(secondBounds);
    TKRRect d;
    parent->GetLocalBounds(d);
    TKRPoint size;
    GetSize(size);
    // Any fixed part ID other than the first part's counts as the second part.
    const bool firstIsFixed = fFixedPartID == fFirstPartID;
    int32_t numerator = 0;
    int32_t denominator = 0;
    // The first part grows by delta, the bar shifts, and the second part's near edge follows while
    // its far edge stays. In a parent from 0 to 500, a bar 10 wide at 200 moved by 30 lands at
    // 230; the first part goes from 200 to 230 wide and the second now runs from 240 to 500. The
    // fixed size becomes 230 or 260, and the ratio 230 / 490.
    if (GetDirection() == KFSplitDirectionHorizontal) {
        firstSize.x += delta;
        position.x += delta;
        secondBounds.left += delta;
        numerator = position.x - d.left;
        denominator = (d.right - size.x) - d.left;
        fFixedSize = firstIsFixed ? firstSize.x : secondBounds.right - secondBounds.left;
    } else {
        firstSize.y += delta;
        position.y += delta;
        secondBounds.top += delta;
        numerator = position.y - d.top;
        denominator = (d.bottom - size.y) - d.top;
        fFixedSize = firstIsFixed ? firstSize.y : secondBounds.bottom - secondBounds.top;
    }
    if (apply) {
        first->SetSize(firstSize, true, true);
        SetPosition(position, true, false);
        second->SetBounds(secondBounds, true, true);
    }
    // The denominator is the room the bar has to travel. It is zero when the bar fills the parent
    // along the axis, and the previous ratio is then kept.
    if (denominator != 0)
        fSplitRatio = static_cast<float>(numerator) / static_cast<float>(denominator);
    return true;
}

void TKFSplitBarPart::MoveSplitBy(int32_t delta)
{
    // A missing parent is an error here, while a missing split part just makes the move do
    // nothing.
    if (!GetParentLeafPtr())
        Raise(KFSplitBarLineMove);
    if (!Measure(delta, true))
        return;
    Invalidate();
    AddUpdateRect(g_KRInvertedRect);
}

// The argument is a distance from the present place, not a position.
void TKFSplitBarPart::SetSplitPosition(int32_t delta) { MoveSplitBy(delta); }

void TKFSplitBarPart::DidLoadFromResource()
{
    // The base class finishes loading first; a measurement with delta 0 then takes the ratio and
    // fixed size from the loaded bounds. If a split part is not found, the defaults of 0.5 and 150
    // remain.
    TKFLeafPart::DidLoadFromResource();
    Measure(0, false);
}

// ---- laying the split out

void TKFSplitBarPart::UpdateSplitLayout()
{
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent)
        Raise(KFSplitBarLineLayout);
    TKRRect bounds;
    parent->GetLocalBounds(bounds);
    LayoutSplit(bounds);
}

// The reverse of Measure: places both parts and the bar in the given area from the stored ratio or
// fixed size. The bar keeps its thickness and is stretched across the other axis. The constraints
// mode gets here through UpdateSplitLayout and is then laid out by the fixed size.
void TKFSplitBarPart::LayoutSplit(const TKRRect& d)
{
    TKRCountedPtr<TKFLeafPart> first(FindSplitPart(fFirstPartID));
    TKRCountedPtr<TKFLeafPart> second(FindSplitPart(fSecondPartID));
    TKRPoint size;
    GetSize(size);
    const bool proportional = fSplitMode == KFSplitModeProportional;
    const bool firstIsFixed = fFixedPartID == fFirstPartID;
    TKRRect bar, firstBounds, secondBounds;
    if (GetDirection() == KFSplitDirectionVertical) {
        const int32_t h = size.y;
        int32_t top = 0;
        // For an area from 0 to 500 and a bar 10 high, a ratio of 0.5 puts the top at 245, the
        // fraction being cut off. A fixed first part of 150 puts it at 150, and a fixed second
        // part of 150 at 340, leaving 350 to 500 below. A fixed size of 600 is held back to 490 or
        // 0, so the bar stays in view.
        if (proportional)
            top = static_cast<int32_t>(d.top + static_cast<double>(d.bottom - h - d.top) *
                                                   static_cast<double>(fSplitRatio));
        else if (firstIsFixed)
            top = Min(d.bottom - h, d.top + fFixedSize);
        else
            top = Max(d.top + h, d.bottom - fFixedSize) - h;
        const int32_t bottom = top + h;
        bar = TKRRect(d.left, top, d.right, bottom);
        // Max and Min matter when the area is smaller than the bar. With an area of 0 to 6 and a
        // bar 10 high, a fixed first part gives a top of -4, and both parts come out empty instead
        // of inverted.
        firstBounds = TKRRect(d.left, d.top, d.right, Max(d.top, top));
        secondBounds = TKRRect(d.left, Min(bottom, d.bottom), d.right, d.bottom);
    } else {
        const int32_t w = size.x;
        int32_t left = 0;
        // The same three choices as in the vertical case, along x.
        if (proportional)
            left = static_cast<int32_t>(d.left + static_cast<double>(d.right - w - d.left) *
                                                     static_cast<double>(fSplitRatio));
        else if (firstIsFixed)
            left = Min(d.right - w, d.left + fFixedSize);
        else
            left = Max(d.left + w, d.right - fFixedSize) - w;
        const int32_t right = left + w;
        bar = TKRRect(left, d.top, right, d.bottom);
        firstBounds = TKRRect(d.left, d.top, Max(d.left, left), d.bottom);
        secondBounds = TKRRect(Min(right, d.right), d.top, d.right, d.bottom);
    }
    // A missing part is skipped; the bar and the other part are still placed.
    if (first)
        first->SetBounds(firstBounds, true, true);
    SetBounds(bar, true, true);
    if (second)
        second->SetBounds(secondBounds, true, true);
}

bool TKFSplitBarPart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                          const TKRRect& newParentBounds, bool invalidate)
{
    if (fSplitMode == KFSplitModeConstraints)
        return TKFLeafPart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
    // A parent that merely moved leaves the split as it is.
    if (oldParentBounds.SameSize(newParentBounds))
        return false;
    LayoutSplit(newParentBounds);
    return true;
}

// ---- bounds and artwork

void TKFSplitBarPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect current;
    GetBoundsInParent(current);
    // Equal bounds skip the base class but not the artwork below, so images that are not loaded
    // yet are still fetched. The shape test has to follow this call, because it reads the size
    // just set.
    if (bounds != current)
        TKFLeafPart::SetBounds(bounds, invalidate, notify);
    if (IsHorizontal()) {
        LoadImages();
        LayOutImages();
    } else {
        ReleaseImages();
    }
}

// Loads just what is missing, so repeated calls from SetBounds are cheap. A rail image that cannot
// be created is an error; a missing grip is tolerated and tried again at the next call.
void TKFSplitBarPart::LoadImages()
{
    if (!fRailImage) {
        TKFScalableImage::Create(fRailImage);
        if (!fRailImage)
            Raise(KFSplitBarLineRailImage);
        fRailImage->LoadFromResource(KFSplitBarRailBody);
        TKRRect natural;
        fRailImage->GetNaturalBounds(natural);
        fRailHeight = natural.bottom - natural.top;
    }
    if (!fGripImage) {
        KRGetUIImageByID(KFSplitBarGripImage, &fGripImage, 1.0f, 1.0f, KRNoTintIndex);
        if (fGripImage)
            fGripImageBounds = fGripImage->GetBounds();
    }
}

void TKFSplitBarPart::LayOutImages()
{
    TKRRect local;
    GetLocalBounds(local);
    const int32_t height = local.bottom - local.top;
    // Centres the rail in the bar's height: a rail of 8 in a bar of 20 starts 6 down. A bar
    // thinner than the rail gets no inset, and the rail then reaches past its lower edge.
    const int32_t inset = fRailHeight < height ? (height - fRailHeight) / 2 : 0;
    if (fRailImage)
        fRailImage->SetBounds(
            TKRRect(local.left, local.top + inset, local.right, local.top + inset + fRailHeight));
    // The grip keeps its natural size; fGripImageBounds stays untouched as the source rectangle
    // for drawing.
    fGripRect = fGripImageBounds;
    fGripRect.CenterOn(local);
}

void TKFSplitBarPart::ReleaseImages()
{
    fRailImage = nullptr;
    fGripImage = nullptr;
}

void TKFSplitBarPart::Disconnect()
{
    ReleaseImages();
    TKFLeafPart::Disconnect();
}

// ---- drawing and the cursor

void TKFSplitBarPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    if (!IsHorizontal()) {
        context->FillRectWithColor(update, TKRColorRGB16(0, 0, 0));
        return;
    }
    // Without both images a wide bar draws nothing. The rail goes first so that the grip lies over
    // it.
    if (!fRailImage || !fGripImage)
        return;
    fRailImage->Draw(context, update);
    fGripImage->Draw(context, fGripRect, fGripImageBounds, 0, nullptr, &update, nullptr);
}

bool TKFSplitBarPart::HasCursorAt(const TKRPoint&, TKRPlatformEvent*) { return true; }

void TKFSplitBarPart::MouseEntered(const TKRPoint&, TKRPlatformEvent*)
{
    KRSetCursorShape(GetCursorShapeID());
}

void TKFSplitBarPart::MouseMoved(const TKRPoint& point, TKRPlatformEvent* event)
{
    MouseEntered(point, event);
}

// ---- the mouse

void TKFSplitBarPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*)
{
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent)
        Raise(KFSplitBarLineMouseDown);
    // Set before the parts are looked up, so a bar without both parts gives the same answer but
    // starts no drag.
    result = TKFFlagPair(true, true);
    if (!FindSplitPart(fFirstPartID) || !FindSplitPart(fSecondPartID))
        return;
    TKRPoint position;
    GetPosition(position);
    // The point is local to the bar. The drag is tracked in the parent's coordinates, because the
    // bar itself moves under the pointer.
    const TKRPoint start(point.x + position.x, point.y + position.y);
    TKRRect d;
    parent->GetLocalBounds(d);
    TKRPoint size;
    GetSize(size);
    // Signed copies, so that the limits below can go under zero.
    const int32_t startMargin = static_cast<int32_t>(fStartMargin);
    const int32_t endMargin = static_cast<int32_t>(fEndMargin);
    const uint32_t direction = GetDirection();
    int32_t lower = 0;
    int32_t upper = 0;
    // The limits apply to the pointer, so the spot where the bar was grabbed is added to each.
    // With a parent from 0 to 500, margins of 20, a bar 10 wide and a grab 4 in, the pointer may
    // go from 24 to 474, which lets the bar's left edge go from 20 to 470.
    if (direction == KFSplitDirectionHorizontal) {
        lower = d.left + startMargin + point.x;
        upper = d.right - endMargin + point.x - size.x;
    } else {
        lower = d.top + startMargin + point.y;
        upper = d.bottom - endMargin + point.y - size.y;
    }
    auto* sizer = new TSplitBarSizer(this, parent, start, direction, lower, upper);
    // The application takes the sizer over; without one it has to be deleted here.
    if (TKFApplication* application = KFGetApplication())
        application->PostAction(sizer);
    else
        delete sizer;
}

// ---- the keys, in the 'Part' block

void TKFSplitBarPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("spl1"): {
        // The fixed part is the first one unless told: a record that names its first
        // part otherwise keeps that part's size, not the second's.
        const bool followsFirst = fFixedPartID == fFirstPartID;
        fFirstPartID = static_cast<int32_t>(KRReadTokenKey(stream));
        if (followsFirst)
            fFixedPartID = fFirstPartID;
        return;
    }
    case KFCode("spl2"):
        fSecondPartID = static_cast<int32_t>(KRReadTokenKey(stream));
        return;
    case KFCode("minS"):
        fStartMargin = KRReadTokenULong(stream);
        return;
    case KFCode("maxS"):
        fEndMargin = KRReadTokenULong(stream);
        return;
    // The number is kept as read. A mode that is neither constraints nor proportional lays out by
    // the fixed size.
    case KFCode("SptM"):
        fSplitMode = KRReadTokenULong(stream);
        return;
    case KFCode("SptD"):
        fSplitDirection = KRReadTokenULong(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

// The ratio and fixed size are not written, since DidLoadFromResource measures them again from the
// bounds. The fixed part's ID is not written either; on reading it follows 'spl1'.
void TKFSplitBarPart::WriteTokens(TKRiostream& stream)
{
    KRWriteKeyToken(stream, KFCode("spl1"), static_cast<uint32_t>(fFirstPartID));
    KRWriteKeyToken(stream, KFCode("spl2"), static_cast<uint32_t>(fSecondPartID));
    KRWriteULongToken(stream, KFCode("minS"), fStartMargin);
    KRWriteULongToken(stream, KFCode("maxS"), fEndMargin);
    KRWriteULongToken(stream, KFCode("SptM"), fSplitMode);
    KRWriteULongToken(stream, KFCode("SptD"), fSplitDirection);
    TKFLeafPart::WriteTokens(stream);
}

// ---- the drag

TSplitBarSizer::TSplitBarSizer(TKFSplitBarPart* bar, TKFLeafPart* parent, const TKRPoint& start,
                               uint32_t direction, int32_t lowerLimit, int32_t upperLimit)
    : TKFMouseAction(kSizerCommand, parent ? parent->GetActionResponderPtr() : nullptr, false,
                     false, nullptr, parent, nullptr, &start, false),
      fBar(bar), fPreviousPosition(0), fCurrentPosition(0), fLowerLimit(lowerLimit),
      fUpperLimit(upperLimit), fDirection(direction)
{
    // Two limits of 0 mean an unconstrained drag as far as TrackConstrain goes.
    SetConstrain(lowerLimit != 0 || upperLimit != 0);
    // Both positions start equal and clamped, so the first step is measured from a point inside
    // the limits.
    fPreviousPosition = fCurrentPosition = Clamp(Along(start));
}

TSplitBarSizer::~TSplitBarSizer() = default;

int32_t TSplitBarSizer::Along(const TKRPoint& point) const
{
    return fDirection == KFSplitDirectionHorizontal ? point.x : point.y;
}

int32_t TSplitBarSizer::Clamp(int32_t position) const
{
    // The upper limit is applied last and wins when the limits cross in a small parent: with a
    // lower limit of 20 and an upper of 0, any position becomes 0.
    if (position < fLowerLimit)
        position = fLowerLimit;
    if (position > fUpperLimit)
        position = fUpperLimit;
    return position;
}

void TSplitBarSizer::TrackConstrain(int32_t, const TKRPoint&, const TKRPoint&, TKRPoint& current,
                                    bool)
{
    // The other coordinate is left alone, as tracking ignores it.
    if (fDirection == KFSplitDirectionHorizontal)
        current.x = Clamp(current.x);
    else
        current.y = Clamp(current.y);
}

TKFMouseAction* TSplitBarSizer::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&, TKRPoint& current,
                                           bool moved)
{
    if (!fBar)
        Raise(KFSplitBarLineTrackWithoutBar);
    TKFLeafPart* parent = fBar->GetParentLeafPtr();
    if (!parent)
        Raise(KFSplitBarLineTrackWithoutParent);
    // The parent's listeners hear the start and the end of the drag; in between, each pass in
    // which the pointer moved shifts the split at once.
    if (phase == kBegin) {
        parent->ListenerMessage(KFPartMessageSplitDragBegin, parent->AsResponder(), 0);
    } else if (phase == kContinue) {
        if (moved) {
            fCurrentPosition = Along(current);
            DoIt();
        }
    } else {
        parent->ListenerMessage(KFPartMessageSplitDragEnd, parent->AsResponder(), 0);
    }
    return this;
}

void TSplitBarSizer::DoIt()
{
    // Moves by the difference from the last applied position, so positions of 200, 230 and 225
    // give steps of 30 and -5. A repeated call without new tracking does nothing, because the two
    // positions are equal again.
    if (!fBar || fCurrentPosition == fPreviousPosition)
        return;
    fBar->MoveSplitBy(fCurrentPosition - fPreviousPosition);
    fPreviousPosition = fCurrentPosition;
}
