/*
 * Keeps the selected parts in one vector and finds which corner handle of a part a point falls on.
 * Add, Contains, EntryOf and the ancestor pass all rest on Find, a linear search by part pointer.
 * Adding and removing leave the ancestor flags alone, so UpdateAncestorFlags has to run after the
 * last change and before the flags are read.
 */
#include "editors/visual/QMPartSelection.h"

#include "parts/KFLeafPart.h"

QMSelectionEntry::QMSelectionEntry(const QMSelectionEntry& other)
    : part(other.part),
      savedStickyEdges(other.savedStickyEdges ? new TKFConstraints(*other.savedStickyEdges)
                                              : nullptr),
      ancestorSelected(other.ancestorSelected)
{
}

QMSelectionEntry& QMSelectionEntry::operator=(const QMSelectionEntry& other)
{
    if (this == &other)
        return *this;
    part = other.part;
    // The entry owns its constraints, so a copy gets its own and either entry can be dropped
    // without the other.
    savedStickyEdges.reset(other.savedStickyEdges ? new TKFConstraints(*other.savedStickyEdges)
                                                  : nullptr);
    ancestorSelected = other.ancestorSelected;
    return *this;
}

TKRRect QMHandleRect(const TKRRect& b, int32_t handle)
{
    const int32_t s = QMHandleSide;
    switch (handle) {
    case QMHandleTopLeft:
        return TKRRect(b.left, b.top, b.left + s, b.top + s);
    case QMHandleTopRight:
        return TKRRect(b.right - s, b.top, b.right, b.top + s);
    case QMHandleBottomLeft:
        return TKRRect(b.left, b.bottom - s, b.left + s, b.bottom);
    case QMHandleBottomRight:
        return TKRRect(b.right - s, b.bottom - s, b.right, b.bottom);
    default:
        return TKRRect(0, 0, 0, 0);
    }
}

int32_t QMSelectionEntry::HitHandle(const TKRPoint& rootPoint) const
{
    if (!part)
        return QMHandleNone;
    TKRRect bounds;
    part->GetBoundsInRoot(bounds);
    // Right and bottom edges are outside: with bounds starting at x 10 and a side of 4, x 13 hits
    // and 14 misses. On a part too small for separate handles the lower number wins.
    for (int32_t handle = QMHandleTopLeft; handle <= QMHandleBottomRight; ++handle) {
        const TKRRect r = QMHandleRect(bounds, handle);
        if (rootPoint.x >= r.left && rootPoint.x < r.right && rootPoint.y >= r.top &&
            rootPoint.y < r.bottom)
            return handle;
    }
    return QMHandleNone;
}

int32_t QMPartSelection::Find(const TKFLeafPart* part) const
{
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (fEntries[i].part.Get() == part)
            return static_cast<int32_t>(i);
    return -1;
}

// The pointer goes into the vector, so adding or removing entries can make it invalid.
QMSelectionEntry* QMPartSelection::EntryOf(const TKFLeafPart* part)
{
    const int32_t at = Find(part);
    return at < 0 ? nullptr : &fEntries[size_t(at)];
}

void QMPartSelection::Add(const QMSelectionEntry& entry)
{
    if (!entry.part || Contains(entry.part.Get()))
        return;
    fEntries.push_back(entry);
}

void QMPartSelection::RemoveAt(uint32_t index)
{
    if (index < fEntries.size())
        fEntries.erase(fEntries.begin() + index);
}

void QMPartSelection::UpdateAncestorFlags()
{
    for (QMSelectionEntry& entry : fEntries) {
        entry.ancestorSelected = 0;
        // The climb starts at the parent, so a part is not its own ancestor.
        for (TKFLeafPart* up = entry.part->GetParentLeafPtr(); up; up = up->GetParentLeafPtr()) {
            if (Contains(up)) {
                entry.ancestorSelected = 1;
                break;
            }
        }
    }
}
