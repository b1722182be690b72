/*
 * Keeps an ordered list of child parts and passes drawing, mouse, drag, message and stream work
 * between a node and those children. List order is depth order: drawing runs from first to last,
 * so the last child ends up in front, and mouse presses run from last to first. Parent links and
 * the list are changed together in AddChild, InsertChild and RemoveChild, which also refit a node
 * that takes its size from its children. Methods that call out to code able to change the list
 * walk a counted copy of it. On reading, ReadToken collects children from the node's section and
 * ReadSubParts then handles the older layout and the final fit; KFClonePartList reuses the same
 * writing and reading to copy parts.
 */
#include "parts/KFNodePart.h"

#include <cstring>
#include <memory>

#include "KRException.h"
#include "KRRegion.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "parts/KFDropArea.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFWindow.h"

namespace {

// Handed over as the line argument next to KFNodePartSourcePath, so these values stay the same
// when code here moves.
enum : int32_t {
    kLineLegacyFirstWord = 372,
    kLineLegacyCountWord = 378,
    kLineDrawRegion = 1176,
    kLineClipRegion = 1177,
    kLineCloneList = 1522,
};

[[noreturn]] void Raise(KRErr code, int32_t line) { KRThrow(code, KFNodePartSourcePath, line); }

// Makes a default-constructed T that the caller owns. An out-of-memory TKRException is turned into
// KRErrBadParameter at the given line; other exceptions pass through unchanged.
template <class T> T* NewOrRaise(int32_t line)
{
    try {
        return new T;
    } catch (const TKRException& e) {
        if (e.GetCode() == KRErrOutOfMemory)
            Raise(KRErrBadParameter, line);
        throw;
    }
}

// The point in the child's own coordinates.
TKRPoint InChild(TKFLeafPart* child, const TKRPoint& point)
{
    // ParentToLocalPoint converts in place, so the caller's point is copied first and can be
    // reused for the next child.
    TKRPoint p = point;
    child->ParentToLocalPoint(p);
    return p;
}

// The point must be in the node's coordinates, the same ones GetBoundsInParent answers in; convert
// with InChild only after this test.
bool ChildContains(TKFLeafPart* child, const TKRPoint& point)
{
    TKRRect bounds;
    child->GetBoundsInParent(bounds);
    return bounds.Contains(point);
}

// Offers a click to the visible children under the point, front to back, until one
// takes it. The children are held while they are asked.
bool OfferClickToChildren(const TKRCountedPtrArray<TKFLeafPart>& list,
                          bool (TKFLeafPart::*click)(const TKRPoint&, TKRPlatformEvent*),
                          const TKRPoint& point, TKRPlatformEvent* event)
{
    TKRCountedPtrArray<TKFLeafPart> children;
    children = list;
    // The test comes before the decrement: a count of 3 visits 2, 1, 0, and a count of 0 visits
    // nothing, so the unsigned index is never used after wrapping.
    for (uint32_t i = children.GetCount(); i-- > 0;) {
        TKFLeafPart* child = children[i];
        if (ChildContains(child, point) && child->IsVisible() &&
            (child->*click)(InChild(child, point), event))
            return true;
    }
    return false;
}

// Raises a format error for a stream that ends where a record should start; the
// position is kept.
void RequireMoreTokens(TKRiostream& stream)
{
    const int32_t start = stream.Tell();
    char token[KRTokenBufferSize];
    const KRErr read = KRReadRawToken(stream, token, false);
    // Only the end of the stream becomes a format error; other read errors keep their own code.
    // Neither throw restores the position.
    if (read == KRErrEndOfFile)
        throw TKRException(KRErrBadFormat);
    if (read != KRNoErr)
        throw TKRException(read);
    stream.Seek(start, 0);
}

} // namespace

const char TKFNodePart::kClassName[] = "TKFNodePart";

TKFNodePart::TKFNodePart()
    : fIsTabContainer(1), fChildrenIncluded(0), fDynamicSize(0), fAnswersPartLookup(0),
      fChildrenRegionsFirst(1)
{
}

TKFNodePart::TKFNodePart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                         const TKRPoint& size)
    : TKFImagePart(partID, info, position, size, TKRUIImageDisplay(), false), fIsTabContainer(1),
      fChildrenIncluded(0), fDynamicSize(0), fAnswersPartLookup(0), fChildrenRegionsFirst(1)
{
}

void TKFNodePart::Create(TKRCountedPtr<TKFNodePart>& out)
{
    TKRCountedPtrOut<TKFNodePart>(&out).AdoptNew(new TKFNodePart);
}

// Drops the references to the children in the body, while the list and the base class are still
// whole.
TKFNodePart::~TKFNodePart() { fChildren.SetCount(0); }

// Answers its own interface only and leaves other ids to the base. The slot must really be a
// TKRCountedPtr<TKFNodePart>, since the cast from void* can't check it; a null slot gives
// KRErrBadParameter.
KRErr TKFNodePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFNodePartInterfaceID)
        return TKFImagePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<TKFNodePart>(static_cast<TKRCountedPtr<TKFNodePart>*>(slot)->GetCell(),
                                    this);
    return KRNoErr;
}

const char* TKFNodePart::GetClassName() { return kClassName; }

// ---- the child list

int32_t TKFNodePart::GetChildCount() { return static_cast<int32_t>(fChildren.GetCount()); }

// Compares pointers, not part ids, and answers -1 for a part that is not a direct child.
int32_t TKFNodePart::IndexOf(TKFLeafPart* part)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        if (fChildren[i] == part)
            return static_cast<int32_t>(i);
    return -1;
}

TKRCountedPtrArray<TKFLeafPart>& TKFNodePart::GetChildren() { return fChildren; }

const TKRCountedPtrArray<TKFLeafPart>& TKFNodePart::GetChildrenConst() { return fChildren; }

// The last child is the frontmost one. The pointer is borrowed from the list, so hold a reference
// before doing anything that may remove the child.
TKFLeafPart* TKFNodePart::GetLastChildPtr()
{
    const uint32_t count = fChildren.GetCount();
    return count ? fChildren[count - 1] : nullptr;
}

// With no children, out is left as it was and not cleared.
void TKFNodePart::GetLastChild(TKRCountedPtr<TKFLeafPart>& out)
{
    if (TKFLeafPart* last = GetLastChildPtr())
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(last);
}

// Puts the part in front of the other children. A null part, or one that is already a child here,
// changes nothing, not even the order; use MoveChildToFront for that.
void TKFNodePart::AddChild(TKFLeafPart* part)
{
    if (!part)
        return;
    TKRCountedPtr<TKFLeafPart> keep(part);
    TKRCountedPtr<TKFLeafPart> oldParent(part->GetParentLeafPtr());
    if (oldParent.Get() == this)
        return;
    // Appended before it leaves the old parent, so when the append fails the part still belongs
    // where it was.
    if (!fChildren.Append(part))
        KR_THROW(KRErrOutOfMemory);
    if (oldParent)
        part->RemoveFromParent();
    // Must follow the removal from the old parent, because RemoveChild sets the parent link to
    // null.
    part->SetParent(this);
    part->ResetVisibleRect();
    if (FollowsChildrenSize())
        FitToChildren();
}

// Places part directly in front of afterPart in depth. Passing the node itself as afterPart means
// the very back, index 0; an afterPart that is not a child puts part at the front.
void TKFNodePart::InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart)
{
    if (!part)
        return;
    TKRCountedPtr<TKFLeafPart> keep(part);
    part->RemoveFromParent();
    bool added = false;
    if (afterPart == this) {
        added = fChildren.InsertAt(0, part);
    } else {
        // Looked up after part has left its old parent, so the index fits the shortened list.
        // Moving C after A in A, B, C: the list is A, B, A is at 0, C goes in at 1, giving A, C,
        // B.
        const int32_t at = IndexOf(afterPart);
        added = at >= 0 ? fChildren.InsertAt(static_cast<uint32_t>(at) + 1, part)
                        : fChildren.Append(part);
    }
    if (!added)
        KR_THROW(KRErrOutOfMemory);
    part->SetParent(this);
    if (FollowsChildrenSize())
        FitToChildren();
}

void TKFNodePart::RemoveChild(TKFLeafPart* part)
{
    // The child's parent link may hold this node's last reference (never while the node
    // is being destroyed, when there is none left to take).
    TKRCountedPtr<TKFLeafPart> self(GetRefCount() > 0 ? this : nullptr);
    // Sent before the list is touched, so the ancestors still find the part in its place. It is
    // sent even when part turns out not to be a child.
    ChildWillBeRemoved(part);
    const int32_t at = part ? IndexOf(part) : -1;
    if (at >= 0) {
        // The list may hold the last reference.
        TKRCountedPtr<TKFLeafPart> keep(part);
        // The part gives up the focus while it still has its parent; only then are the link and
        // the list entry removed. If the part is a node, its ListenerMessage carries the message
        // on to its descendants.
        part->ListenerMessage(KFPartMessageResignFocus, part->AsResponder(), 0);
        part->SetParent(nullptr);
        fChildren.RemoveElements(static_cast<uint32_t>(at), 1);
    }
    if (FollowsChildrenSize())
        FitToChildren();
}

// Answers whether the order changed: false with fewer than two children, for the child already in
// front and for a part that is not a child. Moving A in A, B, C gives B, C, A. The parent link
// stays, so no removal notice or focus message is sent.
bool TKFNodePart::MoveChildToFront(TKFLeafPart* part, bool invalidate)
{
    if (fChildren.GetCount() < 2 || GetLastChildPtr() == part)
        return false;
    const int32_t at = IndexOf(part);
    if (at < 0)
        return false;
    // The list may hold the only reference, and the part is out of the list between the two steps
    // below.
    TKRCountedPtr<TKFLeafPart> keep(part);
    fChildren.RemoveElements(static_cast<uint32_t>(at), 1);
    if (!fChildren.Append(part))
        KR_THROW(KRErrOutOfMemory);
    part->ResetVisibleRect();
    if (invalidate)
        part->Invalidate();
    return true;
}

// Passes the notice up the chain of node parts and stops at the first parent that is not one.
// IsNodePart is what makes the cast valid.
void TKFNodePart::ChildWillBeRemoved(TKFLeafPart* part)
{
    TKFLeafPart* parent = GetParentLeafPtr();
    if (parent && parent->IsNodePart())
        static_cast<TKFNodePart*>(parent)->ChildWillBeRemoved(part);
}

void TKFNodePart::ChildVisibilityChanged(TKFLeafPart*) {}

void TKFNodePart::ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                                 bool invalidate)
{
    // A child's constraints may change the list (a child that leaves): walk a copy.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = fChildren;
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i])
            children[i]->ParentBoundsChanged(oldBounds, newBounds, invalidate);
}

void TKFNodePart::AddChildPart(IKFPart* part)
{
    if (part)
        AddChild(TKFLeafPart::FromPart(part));
}

// Joins the children's rectangles in this node's coordinates. Children at (10, 10, 20, 20) and
// (30, 5, 40, 15) give (10, 5, 40, 20). Without children the result stays empty.
void TKFNodePart::GetChildrenBounds(TKRRect& bounds)
{
    bounds.SetEmpty();
    bool first = true;
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i) {
        TKRRect child;
        fChildren[i]->GetBoundsInParent(child);
        // An inverted rectangle is passed over; one of zero width or height still counts.
        if (child.left > child.right || child.top > child.bottom)
            continue;
        // The first rectangle is taken as it is, so the empty starting value never enters the
        // union.
        if (first)
            bounds = child;
        else
            bounds.Union(child);
        first = false;
    }
}

// The one switch asked before a fit, whether the list changed, a child's bounds changed or a
// record was read.
bool TKFNodePart::FollowsChildrenSize() { return fDynamicSize != 0; }

bool TKFNodePart::TakesSizeFromChildren() { return FollowsChildrenSize(); }

// Left and top are set to 0 so that the size runs from the node's own origin and the space before
// the first child is kept. Children covering (10, 5, 40, 20) make the node 40 by 20, not 30 by 15.
void TKFNodePart::FitToChildren()
{
    TKRRect r;
    GetChildrenBounds(r);
    r.left = 0;
    r.top = 0;
    SetBoundsLocal(r, false, true);
}

// ---- bounds

void TKFNodePart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // Read before the base call overwrites it; ResizeChildren needs both rectangles.
    TKRRect old;
    GetBoundsInParent(old);
    TKFImagePart::SetBounds(bounds, invalidate, notify);
    if (!notify)
        return;
    // Both rectangles are converted after the base call, so they go through the same mapping and
    // differ from each other just as they did in the parent's coordinates.
    TKRRect oldLocal = old;
    TKRRect newLocal = bounds;
    ParentToLocalRect(oldLocal);
    ParentToLocalRect(newLocal);
    ResizeChildren(oldLocal, newLocal, invalidate);
}

// Answers true whatever the base answered, and tells the delegate in both cases, with the parent's
// rectangles and not the node's own.
bool TKFNodePart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                      const TKRRect& newParentBounds, bool invalidate)
{
    if (!TKFImagePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate)) {
        // Unchanged: the descendants still refresh their visible rectangles.
        TKRRect local;
        GetLocalBounds(local);
        ResizeChildren(local, local, invalidate);
    }
    if (IKFPartDelegate* delegate = GetDelegate())
        delegate->BoundsChanged(this, oldParentBounds, newParentBounds, invalidate);
    return true;
}

void TKFNodePart::ChildBoundsChanged(const TKRRect& oldChildBounds, const TKRRect& newChildBounds,
                                     bool invalidate)
{
    // The node refits itself first and passes the change to its own parent, so a chain of nodes
    // that follow their children is refitted from the inside out. The old rectangle has to be
    // taken before SetBoundsLocal replaces it.
    if (FollowsChildrenSize()) {
        TKRRect r;
        GetChildrenBounds(r);
        r.left = 0;
        r.top = 0;
        TKRRect old;
        GetBoundsInParent(old);
        SetBoundsLocal(r, invalidate, false);
        if (TKFLeafPart* parent = GetParentLeafPtr())
            parent->ChildBoundsChanged(old, r, invalidate);
    }
    TKFImagePart::ChildBoundsChanged(oldChildBounds, newChildBounds, invalidate);
}

void TKFNodePart::SwapOrientation()
{
    // A node that does not swap stops the swap for its whole subtree, whatever the children's own
    // setting.
    if (!GetPartInfo().swapsOrientation)
        return;
    TKFImagePart::SwapOrientation();
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->SwapOrientation();
}

// ---- searches

TKFLeafPart* TKFNodePart::FindPartByIDPtr(int32_t partID, IKFPartFilter* filter)
{
    // Depth first, the node before its children and the children in list order, so of several
    // parts with the same id the first one met wins.
    if (TKFLeafPart* self = TKFImagePart::FindPartByIDPtr(partID, filter))
        return self;
    // An excluded node hides its descendants from the search as well.
    if (filter && filter->Excludes(AsPart()))
        return nullptr;
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        if (TKFLeafPart* found = fChildren[i]->FindPartByIDPtr(partID, filter))
            return found;
    return nullptr;
}

void TKFNodePart::FindPartByID(int32_t partID, TKRCountedPtr<TKFLeafPart>& out,
                               IKFPartFilter* filter)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(FindPartByIDPtr(partID, filter));
}

void TKFNodePart::FindPartAt(const TKRPoint& localPoint, TKRCountedPtr<TKFLeafPart>& out)
{
    // An out that is already filled ends the search, which is how a hit deep in the tree stops the
    // callers above it. Children are asked from the back, without a bounds test here, and the node
    // itself comes last.
    if (out)
        return;
    for (uint32_t i = 0; i < fChildren.GetCount() && !out; ++i) {
        TKFLeafPart* child = fChildren[i];
        if (child->IsShown())
            child->FindPartAt(InChild(child, localPoint), out);
    }
    if (!out)
        TKFImagePart::FindPartAt(localPoint, out);
}

bool TKFNodePart::FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                  TKRCountedPtr<TKFLeafPart>& out)
{
    // Frontmost child first, and the node only when none of them takes the point. Unlike
    // DispatchMouseDown, visibility is not tested here.
    for (uint32_t i = fChildren.GetCount(); i-- > 0;) {
        TKFLeafPart* child = fChildren[i];
        if (ChildContains(child, point) &&
            child->FindMouseTarget(InChild(child, point), event, out))
            return true;
    }
    return TKFImagePart::FindMouseTarget(point, event, out);
}

// ---- clicks

void TKFNodePart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                    TKRPlatformEvent* event)
{
    // A press may run code that adds or removes parts; the copy keeps the indexes valid and the
    // children alive until the walk is over.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = fChildren;
    for (uint32_t i = children.GetCount(); i-- > 0;) {
        TKFLeafPart* child = children[i];
        if (!ChildContains(child, point) || !child->IsVisible())
            continue;
        child->DispatchMouseDown(result, InChild(child, point), event);
        // A child that does not handle the press lets it through to the next one under the point,
        // and at last to the node itself.
        if (result.IsHandled())
            return;
    }
    TKFImagePart::DispatchMouseDown(result, point, event);
}

// Replaces the result with a default-made pair, dropping whatever a child left in it.
void TKFNodePart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    result = TKFFlagPair();
}

bool TKFNodePart::HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event)
{
    return OfferClickToChildren(fChildren, &TKFLeafPart::HandleContextClick, point, event) ||
           TKFImagePart::HandleContextClick(point, event);
}

bool TKFNodePart::HandleMiddleClick(const TKRPoint& point, TKRPlatformEvent* event)
{
    return OfferClickToChildren(fChildren, &TKFLeafPart::HandleMiddleClick, point, event) ||
           TKFImagePart::HandleMiddleClick(point, event);
}

// Offers the hook frontmost child first, then to the node's own HandlePointHook; the first true
// ends it. The data is passed on untouched.
bool TKFNodePart::DispatchPointHook(const TKRPoint& point, TKRPlatformEvent* event, intptr_t data)
{
    for (uint32_t i = fChildren.GetCount(); i-- > 0;) {
        TKFLeafPart* child = fChildren[i];
        if (ChildContains(child, point) &&
            child->DispatchPointHook(InChild(child, point), event, data))
            return true;
    }
    return HandlePointHook(point, event, data);
}

bool TKFNodePart::HandlePointHook(const TKRPoint&, TKRPlatformEvent*, intptr_t) { return false; }

// ---- drag and drop, docking

void TKFNodePart::FindDropTarget(const TKRPoint& point, TKFDropArea* current,
                                 TKFDropCandidate* candidate, uint32_t& flavor,
                                 TKRCountedPtr<TKFDropArea>* out, bool& accept)
{
    if (!out)
        return;
    *out = nullptr;
    // Starts from a cleared out, so the loop ends at the first child that fills it. Children are
    // asked in list order, from the back. The node offers itself only when none did and command 0
    // is enabled.
    for (uint32_t i = 0; i < fChildren.GetCount() && !*out; ++i) {
        TKFLeafPart* child = fChildren[i];
        if (child->IsShown() && ChildContains(child, point))
            child->FindDropTarget(InChild(child, point), current, candidate, flavor, out, accept);
    }
    if (!*out && IsCommandEnabled(0))
        OfferDropArea(point, candidate, flavor, out, accept);
}

// Phase 0 is entering, 1 leaving and 2 moving. A move inside the node is translated for each child
// by comparing the two points with its bounds.
void TKFNodePart::TrackDragOver(const TKRPoint& point, const TKRPoint& previousPoint,
                                const TKRArray<uint32_t>& flavors, int32_t phase)
{
    if (!IsVisible())
        return;
    TKRRect local;
    GetLocalBounds(local);
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i) {
        TKFLeafPart* child = fChildren[i];
        TKRRect bounds;
        child->GetBoundsInParent(bounds);
        // Cut to the node's own area, so a part of the child that sticks out of the node does not
        // count as entered.
        bounds.Intersect(local, true);
        const bool inNow = bounds.Contains(point);
        const bool inBefore = bounds.Contains(previousPoint);
        const bool offered = (phase == 2 && (inNow || inBefore)) || (phase == 0 && inNow) ||
                             (phase == 1 && inBefore);
        if (!offered)
            continue;
        int32_t childPhase = phase;
        // With one child spanning x 0 to 10 and another 20 to 30, a move from x 5 to x 25 sends 1
        // (leaving) to the first and 0 (entering) to the second. A child containing both points
        // gets 2, and one containing neither was passed over above.
        if (phase == 2)
            childPhase = !inBefore ? 0 : (!inNow ? 1 : 2);
        child->TrackDragOver(InChild(child, point), InChild(child, previousPoint), flavors,
                             childPhase);
    }
    TKFImagePart::TrackDragOver(point, previousPoint, flavors, phase);
}

void TKFNodePart::FindDockTarget(IKRUnknown* docking, const TKRRect& rect, const TKRPoint& point,
                                 TKRCountedPtr<IKRUnknown>& target)
{
    // The rectangle and point arrive in the parent's coordinates, unlike in the other searches, so
    // each level converts them itself and the children are given this node's coordinates without
    // InChild.
    TKRRect localRect = rect;
    ParentToLocalRect(localRect);
    TKRPoint localPoint = point;
    ParentToLocalPoint(localPoint);
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i) {
        TKFLeafPart* child = fChildren[i];
        if (!child->IsShown())
            continue;
        TKRRect near;
        child->GetBoundsInParent(near);
        // A negative inset grows the rectangle, so a child is asked when the docked rectangle
        // comes within the margin, before it overlaps. The walk does not stop at a found target;
        // later children get the same target variable.
        near.Inset(-KFDockTargetMargin, -KFDockTargetMargin);
        if (near.Intersects(localRect))
            child->FindDockTarget(docking, localRect, localPoint, target);
    }
}

// ---- drawing and regions

void TKFNodePart::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    if (!IsVisible())
        return;
    // The node's own image goes first and the children over it in list order; the reverse would
    // cover them.
    TKFImagePart::DrawInContext(context, update);
    TKRCountedPtrArray<TKFLeafPart> children;
    children = fChildren;
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        TKRRect clip;
        child->GetVisibleRectInParent(clip);
        // The clip and the update rectangle are both in this node's coordinates here; the clip is
        // converted to the child's only after the cut. A child outside the update area is not
        // drawn.
        if (!clip.Intersect(update, true))
            continue;
        child->ParentToLocalRect(clip);
        // A registered child is drawn through the window when there is one, otherwise directly
        // like the rest.
        TKFWindow* window = child->IsRegistered() ? GetWindowPtr() : nullptr;
        if (window)
            window->DrawAttachedPart(child, context, clip);
        else
            child->DrawInContext(context, clip);
    }
}

void TKFNodePart::ClipOutSelf(IKRGraphicContext* context)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->ClipOutSelf(context);
    TKFImagePart::ClipOutSelf(context);
}

void TKFNodePart::ResetVisibleRect()
{
    TKFImagePart::ResetVisibleRect();
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->ResetVisibleRect();
}

void TKFNodePart::ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered)
{
    // Done before the shown test, so a hidden node does not keep regions from an earlier pass.
    FreeRegions();
    if (!IsShown())
        return;
    // The two regions build up as the walk goes from front to back, so what is visited earlier
    // affects what comes later. With the flag set, as both constructors do, the children are
    // visited before the node's own regions are made; otherwise after. The node's own coverage is
    // added last in either case.
    if (fChildrenRegionsFirst)
        for (uint32_t i = fChildren.GetCount(); i-- > 0;)
            fChildren[i]->ComputeVisibleRect(opaque, covered);
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    if (KeepsRegions())
        MakeRegions(visible, opaque, covered, KFNodePartSourcePath, kLineDrawRegion,
                    kLineClipRegion);
    if (!fChildrenRegionsFirst)
        for (uint32_t i = fChildren.GetCount(); i-- > 0;)
            fChildren[i]->ComputeVisibleRect(opaque, covered);
    if (GetCoverMode() != 0)
        AddCoverage(opaque, covered);
}

void TKFNodePart::WindowShownChanged(bool shown)
{
    TKFImagePart::WindowShownChanged(shown);
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->WindowShownChanged(shown);
}

void TKFNodePart::SetWindowActive(bool active)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->SetWindowActive(active);
    TKFImagePart::SetWindowActive(active);
}

void TKFNodePart::SetShown(bool shown, bool deep)
{
    TKFImagePart::SetShown(shown, deep);
    // Without deep only the node's own state changes; with it the call goes down the whole
    // subtree.
    if (deep)
        for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
            fChildren[i]->SetShown(shown, deep);
}

void TKFNodePart::Close()
{
    // Closing a child may take it out of the list, so a copy is walked. The node disconnects
    // itself only after its children are closed.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = fChildren;
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children[i]->Close();
    Disconnect();
}

// ---- answers

bool TKFNodePart::IsTabContainer() { return fIsTabContainer != 0; }

bool TKFNodePart::HasChildren() { return GetChildCount() != 0; }

bool TKFNodePart::IsNodePart() { return true; }

// One interested descendant is enough, so a node answers true for a child even when it has no
// interest of its own.
bool TKFNodePart::WantsMouseMoved()
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        if (fChildren[i]->WantsMouseMoved())
            return true;
    return TKFImagePart::WantsMouseMoved();
}

void TKFNodePart::SetResourceID(int32_t fileReference)
{
    TKFImagePart::SetResourceID(fileReference);
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->SetResourceID(fileReference);
}

void TKFNodePart::DidLoadFromResource()
{
    // Children finish first, so the node's own step finds them already loaded.
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->DidLoadFromResource();
    TKFImagePart::DidLoadFromResource();
}

// ---- messages

uint8_t TKFNodePart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The lookup is answered here only when the 'OtoF' flag is set; otherwise even that code goes
    // to the base.
    if (!fAnswersPartLookup || code != KFPartMessageLookUpParts)
        return TKFImagePart::HandleMessage(code, sender, data);
    return AnswerPartLookup(data);
}

uint8_t TKFNodePart::AnswerPartLookup(intptr_t data)
{
    // The data is a pointer to a KFPartLookupRecord. Found parts are appended to what the list
    // already holds, and ids without a part are left out: ids 4, 9, 7 with no part 9 add two
    // parts, so positions need not match. The record is marked handled even when nothing is found.
    auto* record = reinterpret_cast<KFPartLookupRecord*>(data);
    if (!record)
        return 1;
    if (record->ids && record->found) {
        for (uint32_t i = 0; i < record->ids->GetCount(); ++i)
            if (TKFLeafPart* part = FindPartByIDPtr((*record->ids)[i], nullptr))
                if (!record->found->Append(part))
                    KR_THROW(KRErrOutOfMemory);
    }
    record->handled = 1;
    return 1;
}

void TKFNodePart::ListenerMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The node hears the message before its children, which are walked from a copy because a
    // listener may change the list.
    TKFImagePart::ListenerMessage(code, sender, data);
    TKRCountedPtrArray<TKFLeafPart> children;
    children = fChildren;
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children[i]->ListenerMessage(code, sender, data);
}

// ---- the 'Node' section

uint32_t TKFNodePart::GetSectionKey() { return KFCode("Node"); }

void TKFNodePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("DynS"):
        fDynamicSize = KRReadTokenBool(stream);
        // After the children (a record out of order), it fits them now, as their adding
        // would have: else the size read stays until the next load fits it.
        if (fDynamicSize && GetChildCount() > 0 && FollowsChildrenSize())
            FitToChildren();
        return;
    case KFCode("OtoF"):
        fAnswersPartLookup = KRReadTokenBool(stream);
        return;
    // Each 'Chld' entry holds one child, so a node with three children has three of them.
    case KFCode("Chld"):
        fChildrenIncluded = 1;
        ReadChildBlock(stream);
        return;
    case KFCode("CInN"):
        // The value is read only to move past it. The entry's presence is what counts: it tells
        // ReadSubParts that the children, even none, were in this section.
        KRReadTokenBool(stream);
        fChildrenIncluded = 1;
        return;
    default:
        TKFImagePart::ReadToken(key, stream);
        return;
    }
}

void TKFNodePart::ReadChildBlock(TKRiostream& stream)
{
    KRReadBeginBlock(stream);
    // An empty block holds no record.
    const int32_t start = stream.Tell();
    char token[KRTokenBufferSize];
    const KRErr read = KRReadRawToken(stream, token, false);
    if (read != KRNoErr)
        throw TKRException(read);
    if (KRIsEndBlock(token))
        return;
    // The token read was the start of the part's record; going back lets the part reader see it
    // from the beginning.
    stream.Seek(start, 0);
    TKRCountedPtr<TKFLeafPart> child;
    KFReadPartFromStream(stream, child);
    if (!child) {
        // Not a part record: the rest of the block is passed over.
        KRSkipTokenBlockRest(stream, true);
        return;
    }
    // A part that writes no record (an adornment) is made in code by its owner, never
    // read: kept, it would take room in the node that the record written without it
    // does not give back.
    if (!child->IsPersistent()) {
        child->Close();
        KRReadEndBlock(stream);
        return;
    }
    // A child first, so that a block that does not close leaves it to be closed with
    // its node.
    AddChild(child);
    KRReadEndBlock(stream);
}

void TKFNodePart::ReadSubParts(TKRiostream& stream)
{
    TKFImagePart::ReadSubParts(stream);
    // The older layout is tried only for version 0 and only when neither 'Chld' nor 'CInN' was
    // met, since otherwise it would take the following data for children.
    if (!fChildrenIncluded && GetPartVersion() == 0)
        ReadLegacyChildren(stream);
    // 'DynS' read after the children fitted none of them: fit once they are all read,
    // so that the record gives the same node whatever the order of its entries.
    if (FollowsChildrenSize() && fChildren.GetCount() > 0)
        FitToChildren();
}

// Reads the older layout: the word Chld, one block for all the children, the word CCnt, a count,
// and then the records one after another without blocks of their own. A count of zero or less
// reads none.
void TKFNodePart::ReadLegacyChildren(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    KRErr read = KRReadRawToken(stream, token, false);
    if (read != KRNoErr)
        Raise(read, kLineLegacyFirstWord);
    if (std::strcmp(token, "Chld") != 0)
        throw TKRException(KRErrBadFormat);
    KRReadBeginBlock(stream);
    read = KRReadRawToken(stream, token, false);
    if (read != KRNoErr)
        Raise(read, kLineLegacyCountWord);
    if (std::strcmp(token, "CCnt") != 0)
        return;
    const int32_t count = KRReadTokenLong(stream);
    for (int32_t i = 0; i < count; ++i) {
        // A count above the records present must not read on past the stream's end.
        RequireMoreTokens(stream);
        TKRCountedPtr<TKFLeafPart> child;
        KFReadPartFromStream(stream, child);
        // As in ReadChildBlock, a part that is not persistent is closed and not added, and a
        // record that gives no part is passed over.
        if (child && child->IsPersistent())
            AddChild(child);
        else if (child)
            child->Close();
    }
    KRReadEndBlock(stream);
}

void TKFNodePart::WriteSubParts(TKRiostream& stream) { TKFImagePart::WriteSubParts(stream); }

void TKFNodePart::WriteTokens(TKRiostream& stream)
{
    TKFImagePart::WriteTokens(stream);
    // The flags go before the children, so on reading 'DynS' is known when the children are added.
    // The tab container and region order flags are not written; a node that is read keeps the
    // constructor's values.
    KRWriteBoolToken(stream, KFCode("DynS"), fDynamicSize != 0);
    KRWriteBoolToken(stream, KFCode("OtoF"), fAnswersPartLookup != 0);
    WriteChildren(stream);
}

void TKFNodePart::WriteChildren(TKRiostream& stream)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i) {
        TKFLeafPart* child = fChildren[i];
        if (!child || !child->IsPersistent())
            continue;
        KRWriteBeginBlock(stream, KFCode("Chld"), false);
        KFWritePartToStream(stream, child);
        KRWriteEndBlock(stream);
    }
    // Written even without children: it keeps a node with no 'Chld' entry from being read in the
    // older layout.
    KRWriteBoolToken(stream, KFCode("CInN"), true);
}

// ---- copies of parts

TKRCountedPtrArray<TKFLeafPart>* KFClonePartList(const TKRCountedPtrArray<TKFLeafPart>& parts)
{
    // Copies parts by writing and reading them back, so a copy holds only what the records carry.
    // The smart pointer frees a half-filled list when a step throws; on success the caller owns
    // the returned list.
    std::unique_ptr<TKRCountedPtrArray<TKFLeafPart>> copies(
        NewOrRaise<TKRCountedPtrArray<TKFLeafPart>>(kLineCloneList));
    for (uint32_t i = 0; i < parts.GetCount(); ++i) {
        TKRCountedPtr<TKFLeafPart> copy;
        TKFLeafPart* part = parts[i];
        // A stream of its own per part: a part that writes no record (not persistent)
        // must not read back the record of the part before it.
        TKRstrstream stream(KRTranscoderUTF8);
        if (part)
            KFWritePartToStream(stream, part);
        // Nothing written means there is no record to read, and the copy stays null.
        if (stream.GetOffset() > 0) {
            stream.Seek(0, 0);
            KFReadPartFromStream(stream, copy);
        }
        // Null copies are appended too, so copies[i] belongs to parts[i]: A, a part without a
        // record, C gives a copy of A, null, a copy of C. Callers must check entries for null.
        if (!copies->Append(copy))
            KR_THROW(KRErrOutOfMemory);
    }
    return copies.release();
}
