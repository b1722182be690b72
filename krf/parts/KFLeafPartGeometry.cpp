// Bounds, coordinate conversions, bounds changes, the visible rectangle and its
// regions, and hit testing.
#include "parts/KFLeafPart.h"

#include <memory>

#include "KRException.h"
#include "KRRegion.h"
#include "parts/KFLeafPartInternal.h"
#include "windows/KFWindow.h"

using KFLeafPartInternal::IsValid;
using KFLeafPartInternal::NewOrRaise;

namespace {

// The lines the leaf part's errors name.
enum : int32_t {
    kLineVisibleRectList = 2285,
    kLineDrawRegion = 2331,
    kLineClipRegion = 2332,
};

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// The stripes uncovered or newly covered along the right and the bottom edge when the
// bounds change from o to n with the top-left corner kept.
void EdgeStripes(const TKRRect& o, const TKRRect& n, TKRRect& right, TKRRect& bottom)
{
    // Both start empty, so an edge that did not move yields a stripe callers skip. From (0, 0,
    // 100, 50) to (0, 0, 120, 40), right is (100, 0, 120, 50) and bottom is (0, 40, 120, 50). They
    // overlap at the corner, which only invalidates it twice.
    right.SetEmpty();
    bottom.SetEmpty();
    if (o.right != n.right)
        right =
            TKRRect(Min(o.right, n.right), o.top, Max(o.right, n.right), Max(o.bottom, n.bottom));
    if (o.bottom != n.bottom)
        bottom = TKRRect(o.left, Min(o.bottom, n.bottom), Max(o.right, n.right),
                         Max(o.bottom, n.bottom));
}

void AppendRect(const TKRRect* rect, void* userValue)
{
    // The caller has to pass a TKRArray of TKRRect as userValue; nothing checks the cast. A failed
    // append becomes an exception, so a list is never silently short.
    auto* list = static_cast<TKRArray<TKRRect>*>(userValue);
    if (!list->Append(*rect))
        KR_THROW(KRErrOutOfMemory);
}

} // namespace

// ---- geometry: bounds and conversions

void TKFLeafPart::GetSize(TKRPoint& size) { size = fPartSize; }

void TKFLeafPart::GetPosition(TKRPoint& position) { position = fPartPosition; }

// Converts the part's position from the parent's coordinates to its own. With the conversions
// below, that is the position minus itself, so a part at (30, 40) gets (0, 0), and GetLocalBounds
// runs from there to the size.
void TKFLeafPart::GetLocalOrigin(TKRPoint& origin)
{
    GetPosition(origin);
    ParentToLocalPoint(origin);
}

void TKFLeafPart::GetLocalBounds(TKRRect& bounds)
{
    TKRPoint origin;
    GetLocalOrigin(origin);
    bounds = TKRRect(origin.x, origin.y, origin.x + fPartSize.x, origin.y + fPartSize.y);
}

void TKFLeafPart::GetBoundsInParent(TKRRect& bounds)
{
    GetLocalBounds(bounds);
    LocalToParentRect(bounds);
}

void TKFLeafPart::GetBoundsInRoot(TKRRect& bounds)
{
    GetLocalBounds(bounds);
    LocalToRootRect(bounds);
}

void TKFLeafPart::GetBoundsInWindow(TKRRect& bounds)
{
    GetLocalBounds(bounds);
    LocalToWindowRect(bounds);
}

void TKFLeafPart::GetOriginInRoot(TKRPoint& origin)
{
    GetLocalOrigin(origin);
    LocalToRootPoint(origin);
}

// fPartPosition is in the parent's coordinates, so going up adds it and going down subtracts it.
// The rectangle and point versions must shift by the same amount and stay exact inverses, because
// the longer conversions are chains of these steps.
void TKFLeafPart::LocalToParentRect(TKRRect& rect)
{
    rect.Offset(fPartPosition.x, fPartPosition.y);
}

void TKFLeafPart::LocalToParentPoint(TKRPoint& point)
{
    point.x += fPartPosition.x;
    point.y += fPartPosition.y;
}

void TKFLeafPart::ParentToLocalRect(TKRRect& rect)
{
    rect.Offset(-fPartPosition.x, -fPartPosition.y);
}

void TKFLeafPart::ParentToLocalPoint(TKRPoint& point)
{
    point.x -= fPartPosition.x;
    point.y -= fPartPosition.y;
}

// The root's own position never enters: a part without parent converts nothing.
void TKFLeafPart::LocalToRootRect(TKRRect& rect)
{
    // For a part at (5, 5) in a parent at (10, 20) under the root, (1, 1) becomes (6, 6) and then
    // (16, 26), where the climb stops.
    if (!fParent)
        return;
    LocalToParentRect(rect);
    fParent->LocalToRootRect(rect);
}

void TKFLeafPart::LocalToRootPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    LocalToParentPoint(point);
    fParent->LocalToRootPoint(point);
}

void TKFLeafPart::LocalToWindowRect(TKRRect& rect)
{
    // The steps match those of LocalToRootRect, but each level calls the parent's window
    // conversion, so a parent with its own version of it takes effect.
    if (!fParent)
        return;
    LocalToParentRect(rect);
    fParent->LocalToWindowRect(rect);
}

void TKFLeafPart::LocalToWindowPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    LocalToParentPoint(point);
    fParent->LocalToWindowPoint(point);
}

void TKFLeafPart::LocalToScreenRect(TKRRect& rect)
{
    if (!fParent)
        return;
    LocalToParentRect(rect);
    fParent->LocalToScreenRect(rect);
}

void TKFLeafPart::LocalToScreenPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    LocalToParentPoint(point);
    fParent->LocalToScreenPoint(point);
}

void TKFLeafPart::RootToLocalRect(TKRRect& rect)
{
    // Undoes LocalToRootRect. The part's own offset is subtracted first, which gives the same
    // result as starting at the top: (16, 26) less (5, 5) and less (10, 20) is (1, 1).
    if (!fParent)
        return;
    ParentToLocalRect(rect);
    fParent->RootToLocalRect(rect);
}

void TKFLeafPart::RootToLocalPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    ParentToLocalPoint(point);
    fParent->RootToLocalPoint(point);
}

void TKFLeafPart::WindowToLocalRect(TKRRect& rect)
{
    if (!fParent)
        return;
    ParentToLocalRect(rect);
    fParent->WindowToLocalRect(rect);
}

void TKFLeafPart::WindowToLocalPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    ParentToLocalPoint(point);
    fParent->WindowToLocalPoint(point);
}

void TKFLeafPart::ScreenToLocalRect(TKRRect& rect)
{
    if (!fParent)
        return;
    ParentToLocalRect(rect);
    fParent->ScreenToLocalRect(rect);
}

void TKFLeafPart::ScreenToLocalPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    ParentToLocalPoint(point);
    fParent->ScreenToLocalPoint(point);
}

// ---- geometry: changing the bounds

void TKFLeafPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // Read before the fields change, since the delegate, the parent and the stripes all need the
    // former bounds.
    TKRRect old;
    GetBoundsInParent(old);
    bool whole = true;
    TKRRect right(0, 0, 0, 0);
    TKRRect bottom(0, 0, 0, 0);
    // Stripes are enough only when the top-left corner stays and the part does not ask for whole
    // invalidation; otherwise the old and the new area are both invalidated in full.
    if (invalidate && !fPartInfo.invalidatesWhole && bounds.left == old.left &&
        bounds.top == old.top) {
        whole = false;
        EdgeStripes(old, bounds, right, bottom);
    }
    if (whole && invalidate) {
        // The old area has to go out now: InvalidateRect converts and cuts with the current
        // position, so after the change it could no longer reach the place the part is leaving.
        TKRRect area;
        GetLocalBounds(area);
        InvalidateRect(area);
    }
    fPartPosition = TKRPoint(bounds.left, bounds.top);
    fPartSize = TKRPoint(bounds.right - bounds.left, bounds.bottom - bounds.top);
    // The cached rectangle belongs to the old bounds and must go before Invalidate below, which
    // would otherwise be cut to the former place.
    ResetVisibleRect();
    if (whole && invalidate)
        Invalidate();
    if (fDelegate)
        fDelegate->BoundsChanged(this, old, bounds, invalidate);
    // The stripes are in the parent's coordinates and go through the parent. After shrinking, a
    // stripe lies outside the part's new bounds, so the part's own InvalidateRect could cut it
    // away.
    if (!whole && invalidate && fParent) {
        if (!right.IsEmpty())
            fParent->InvalidateRect(right);
        if (!bottom.IsEmpty())
            fParent->InvalidateRect(bottom);
    }
    if (notify && fParent)
        fParent->ChildBoundsChanged(old, bounds, invalidate);
}

void TKFLeafPart::SetSize(const TKRPoint& size, bool invalidate, bool notify)
{
    // Keeps the top-left corner, so SetBounds can get by with the edge stripes.
    SetBounds(TKRRect(fPartPosition.x, fPartPosition.y, fPartPosition.x + size.x,
                      fPartPosition.y + size.y),
              invalidate, notify);
}

void TKFLeafPart::SetPosition(const TKRPoint& position, bool invalidate, bool notify)
{
    SetBounds(TKRRect(position.x, position.y, position.x + fPartSize.x, position.y + fPartSize.y),
              invalidate, notify);
}

void TKFLeafPart::SetBoundsLocal(const TKRRect& bounds, bool invalidate, bool notify)
{
    // The conversion uses the position the part has before the change, so it has to be done before
    // SetBounds.
    TKRRect inParent = bounds;
    LocalToParentRect(inParent);
    SetBounds(inParent, invalidate, notify);
}

void TKFLeafPart::SetBoundsInRoot(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect local = bounds;
    RootToLocalRect(local);
    SetBoundsLocal(local, invalidate, notify);
}

void TKFLeafPart::MoveBy(const TKRPoint& delta, bool invalidate, bool notify)
{
    // Local coordinates begin at the part's own corner, so a rectangle starting at delta is a
    // relative move: at position (10, 10), a delta of (5, 0) gives a left edge of 15 in the
    // parent.
    SetBoundsLocal(TKRRect(delta.x, delta.y, delta.x + fPartSize.x, delta.y + fPartSize.y),
                   invalidate, notify);
}

void TKFLeafPart::MoveToInRoot(const TKRPoint& point, bool invalidate, bool notify)
{
    SetBoundsInRoot(TKRRect(point.x, point.y, point.x + fPartSize.x, point.y + fPartSize.y),
                    invalidate, notify);
}

void TKFLeafPart::SwapOrientation()
{
    if (!fPartInfo.swapsOrientation)
        return;
    // Without a stored alternate, the axes are exchanged: 100 by 20 becomes 20 by 100. With one,
    // the current and the stored value trade places, so a second call brings the first back. The
    // fields are set directly: nothing is invalidated, and neither delegate nor parent is told.
    TKRPoint size(fPartSize.y, fPartSize.x);
    if (fAltSize) {
        size = *fAltSize;
        *fAltSize = fPartSize;
    }
    TKRPoint position(fPartPosition.y, fPartPosition.x);
    if (fAltPosition) {
        position = *fAltPosition;
        *fAltPosition = fPartPosition;
    }
    fPartPosition = position;
    fPartSize = size;
}

bool TKFLeafPart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                      const TKRRect& newParentBounds, bool invalidate)
{
    bool changed = false;
    // Only a change of the parent's size can resize the part. If the parent merely moved, the work
    // is limited to resetting the visible rectangle, and false is returned.
    if (!oldParentBounds.SameSize(newParentBounds)) {
        TKRRect old;
        GetBoundsInParent(old);
        TKRRect bounds = old;
        ResizeForParentChange(bounds, oldParentBounds, newParentBounds);
        if (bounds != old) {
            SetBounds(bounds, invalidate, true);
            // The areas are found in the parent's coordinates; InvalidateRect takes the
            // part's own, so they are converted first (with the new position).
            TKRRect areas[2] = {TKRRect(0, 0, 0, 0), TKRRect(0, 0, 0, 0)};
            // A moved part affects both its old and its new area in full; with the corner kept,
            // the two slots hold the edge stripes instead.
            if (bounds.left != old.left || bounds.top != old.top) {
                areas[0] = old;
                areas[1] = bounds;
            } else {
                EdgeStripes(old, bounds, areas[0], areas[1]);
            }
            for (TKRRect& area : areas) {
                if (area.IsEmpty())
                    continue;
                ParentToLocalRect(area);
                InvalidateRect(area);
            }
            changed = true;
        }
    }
    // Done even when the part kept its bounds, because its visible rectangle is derived from the
    // parent's.
    ResetVisibleRect();
    return changed;
}

void TKFLeafPart::ResizeForParentChange(TKRRect& bounds, const TKRRect& oldParentBounds,
                                        const TKRRect& newParentBounds)
{
    // A part squeezed below zero size gets back what it lost before it is resized again.
    if (fConstraintDeficit.x < 0 || fConstraintDeficit.y < 0) {
        // With a recorded deficit of -15, a part held at width 0 starts again from -15; if the
        // constraints then add 20, it ends at 5 and not at 20. Shrinking and growing back thus
        // returns to the same size.
        bounds.right += fConstraintDeficit.x;
        bounds.bottom += fConstraintDeficit.y;
    }
    TKRPoint deficit(0, 0);
    fPartInfo.constraints.ResizeInParent(bounds, oldParentBounds, newParentBounds, &deficit);
    // Only negative amounts are kept; a positive one is stored as 0, so the next resize adds
    // nothing for it.
    fConstraintDeficit.x = deficit.x < 0 ? deficit.x : 0;
    fConstraintDeficit.y = deficit.y < 0 ? deficit.y : 0;
}

void TKFLeafPart::ChildBoundsChanged(const TKRRect&, const TKRRect&, bool) {}

// ---- the visible rectangle and the region pass

void TKFLeafPart::GetVisibleRectInRoot(TKRRect& rect)
{
    // Computed on demand: an invalid cache is filled with the parent's visible rectangle, then cut
    // to the part's bounds if it clips to the parent. A part without parent has nothing to derive
    // it from and returns the cache as it stands.
    if (!IsValid(fVisibleRectCache) && fParent) {
        fParent->GetVisibleRectInRoot(fVisibleRectCache);
        if (ClipsToParent()) {
            TKRRect bounds;
            GetBoundsInRoot(bounds);
            fVisibleRectCache.Intersect(bounds, true);
        }
    }
    rect = fVisibleRectCache;
}

void TKFLeafPart::GetVisibleRectLocal(TKRRect& rect)
{
    GetVisibleRectInRoot(rect);
    RootToLocalRect(rect);
}

void TKFLeafPart::GetVisibleRectInParent(TKRRect& rect)
{
    GetVisibleRectInRoot(rect);
    // The parent's own coordinates are its local ones, so its conversion from the root is the one
    // needed.
    if (fParent)
        fParent->RootToLocalRect(rect);
}

void TKFLeafPart::ResetVisibleRect()
{
    // Nothing is recomputed here. The union-start value marks the cache as invalid, and the next
    // GetVisibleRectInRoot fills it again.
    fVisibleRectCache.SetUnionStart();
    if (TKFWindow* window = GetWindowPtr())
        window->MarkVisibilityStale();
}

void TKFLeafPart::MakeRegions(const TKRRect& visible, const TKRRegion& opaque,
                              const TKRRegion& covered, const char* sourcePath, int32_t drawLine,
                              int32_t clipLine)
{
    // Running out of memory is reported as a bad parameter with the caller's source path and line;
    // other exceptions pass through unchanged.
    auto newRegion = [&](int32_t line) {
        try {
            return std::unique_ptr<TKRRegion>(new TKRRegion);
        } catch (const TKRException& e) {
            if (e.GetCode() == KRErrOutOfMemory)
                KRThrow(KRErrBadParameter, sourcePath, line);
            throw;
        }
    };
    std::unique_ptr<TKRRegion> draw = newRegion(drawLine);
    std::unique_ptr<TKRRegion> clip = newRegion(clipLine);
    // Parts that cover without being opaque are taken out of the draw region only. If such a part
    // lies over the left half, the draw region keeps the right half and the clip region keeps
    // both; an opaque one removes the left half from both.
    draw->SetRect(visible);
    draw->Subtract(covered);
    clip->SetRect(visible);
    clip->Subtract(opaque);
    // The old regions go only after the new pair is complete. An exception before this point frees
    // the new ones through their owners and leaves the part's fields intact.
    FreeRegions();
    fDrawRegion = draw.release();
    fClipRegion = clip.release();
}

void TKFLeafPart::FreeRegions()
{
    delete fDrawRegion;
    fDrawRegion = nullptr;
    delete fClipRegion;
    fClipRegion = nullptr;
}

void TKFLeafPart::ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered)
{
    // Freed before the visibility test, so a hidden part ends up without regions and not with
    // outdated ones.
    FreeRegions();
    if (!IsVisible())
        return;
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    // Regions are cut by the coverage gathered so far, and the part adds its own only afterwards,
    // or it would subtract itself. The caller therefore has to visit parts in front before those
    // behind them.
    if (fKeepsRegions)
        MakeRegions(visible, opaque, covered, KFLeafPartSourcePath, kLineDrawRegion,
                    kLineClipRegion);
    if (fCoverMode != 0 && IsShown())
        AddCoverage(opaque, covered);
}

void TKFLeafPart::AddCoverage(TKRRegion& opaque, TKRRegion& covered)
{
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    if (visible.IsEmpty())
        return;
    // Mode 2 counts as opaque and covering, other non-zero modes as covering only.
    if (fCoverMode == 2)
        opaque.UnionRect(visible);
    if (fCoverMode != 0)
        covered.UnionRect(visible);
}

TKRRegion* TKFLeafPart::GetDrawRegion()
{
    if (!IsVisible())
        return nullptr;
    // The refresh may replace the regions, so the field is read after it. The returned region
    // still belongs to the part: callers must neither delete it nor hold it across another
    // refresh. It is null for a hidden part or one without regions.
    if (TKFWindow* window = GetWindowPtr())
        window->RefreshVisibility();
    return fDrawRegion;
}

TKRRegion* TKFLeafPart::GetClipRegion()
{
    if (!IsVisible())
        return nullptr;
    if (TKFWindow* window = GetWindowPtr())
        window->RefreshVisibility();
    return fClipRegion;
}

// Returns a new list that the caller has to delete, or null when there is no region. Its
// rectangles are copies, so it outlives a later replacement of the regions.
TKRArray<TKRRect>* TKFLeafPart::GetVisibleRectList(bool useDrawRegion)
{
    TKRRegion* region = useDrawRegion ? GetDrawRegion() : GetClipRegion();
    if (!region)
        return nullptr;
    TKRArray<TKRRect>* list =
        NewOrRaise<TKRArray<TKRRect>>(KRErrBadParameter, kLineVisibleRectList);
    try {
        region->ForEachRect(AppendRect, list);
    } catch (...) {
        // AppendRect can throw, and nobody else owns the list yet.
        delete list;
        throw;
    }
    return list;
}

void TKFLeafPart::SetKeepsRegions(bool keeps)
{
    // An unchanged setting must not mark the window stale, since DrawNow passes true on every
    // call.
    if (keeps == (fKeepsRegions != 0))
        return;
    fKeepsRegions = keeps;
    if (TKFWindow* window = GetWindowPtr())
        window->MarkVisibilityStale();
}

// Passing false stores 0, which also drops a covering mode set earlier through SetCoverMode.
void TKFLeafPart::SetOpaque(bool opaque) { fCoverMode = opaque ? 2 : 0; }

void TKFLeafPart::SetCoverMode(int32_t mode) { fCoverMode = mode; }

// ---- hit testing

bool TKFLeafPart::ContainsPoint(const TKRPoint& localPoint)
{
    // Tests what shows and not the full bounds, so a point on a clipped-off portion misses.
    // HitTest and FindPartAt both rely on this.
    TKRRect visible;
    GetVisibleRectLocal(visible);
    return visible.Contains(localPoint);
}

bool TKFLeafPart::HitTest(const TKRPoint& rootPoint)
{
    TKRPoint local = rootPoint;
    RootToLocalPoint(local);
    return ContainsPoint(local);
}

void TKFLeafPart::FindPartAt(const TKRPoint& localPoint, TKRCountedPtr<TKFLeafPart>& out)
{
    if (ContainsPoint(localPoint))
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
}

int32_t TKFLeafPart::GetRectOverlap(const TKRRect& rect)
{
    if (!IsVisible())
        return 0;
    TKRRect mine;
    GetLocalBounds(mine);
    int32_t result = 0;
    // The comparisons are strict, so rectangles that only share an edge do not give 1. An empty
    // rectangle (0, 10, 0, 10) against (0, 0, 50, 50) fails as well, since 0 is not greater than
    // 0, and is left to the corner test, which can give 2.
    if (rect.left < mine.right && rect.right > mine.left && rect.top < mine.bottom &&
        rect.bottom > mine.top)
        result = 1;
    else if (mine.Contains(TKRPoint(rect.left, rect.top)) ||
             mine.Contains(TKRPoint(rect.right, rect.bottom)))
        result = 2;
    if (result != 0 && fParent) {
        TKRRect inParent = rect;
        LocalToParentRect(inParent);
        // The parents can overrule the result: 1 from above keeps the part's own answer, anything
        // else replaces it. A part that overlaps but whose parent reports 0 returns 0.
        const int32_t up = fParent->GetRectOverlap(inParent);
        if (up != 1)
            result = up;
    }
    return result;
}
