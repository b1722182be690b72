// The visual editor's selection: the selected parts in the order they were added, each
// at most once, each knowing whether one of its ancestors is selected too (edits act
// only on the parts whose ancestors are not, so a selected container takes its
// selected descendants along once).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "parts/KFConstraints.h"

class TKFLeafPart;

// The four corner handles of a selected part and their side.
enum : int32_t {
    QMHandleNone = -1,
    QMHandleTopLeft = 0,
    QMHandleTopRight = 1,
    QMHandleBottomLeft = 2,
    QMHandleBottomRight = 3,
};
constexpr int32_t QMHandleSide = 4;

struct QMSelectionEntry {
    QMSelectionEntry() = default;
    explicit QMSelectionEntry(TKFLeafPart* selected) : part(selected) {}
    QMSelectionEntry(const QMSelectionEntry& other);
    QMSelectionEntry& operator=(const QMSelectionEntry& other);

    // The handle of the part's bounds (root coordinates) that holds the root point, in
    // the handles' order, or QMHandleNone.
    int32_t HitHandle(const TKRPoint& rootPoint) const;

    TKRCountedPtr<TKFLeafPart> part;
    // A copy of the part's constraints while an edit has cleared its sticky edges.
    std::unique_ptr<TKFConstraints> savedStickyEdges;
    uint8_t ancestorSelected = 0;
};

// The handle rectangle of the bounds (root coordinates).
TKRRect QMHandleRect(const TKRRect& bounds, int32_t handle);

// The entries; the window invalidates frames as entries come and go.
class QMPartSelection {
public:
    uint32_t GetCount() const { return static_cast<uint32_t>(fEntries.size()); }
    QMSelectionEntry& operator[](uint32_t index) { return fEntries[index]; }
    const QMSelectionEntry& operator[](uint32_t index) const { return fEntries[index]; }
    // The entry's index, or -1.
    int32_t Find(const TKFLeafPart* part) const;
    bool Contains(const TKFLeafPart* part) const { return Find(part) >= 0; }
    QMSelectionEntry* EntryOf(const TKFLeafPart* part);
    // Nothing when the part is there already.
    void Add(const QMSelectionEntry& entry);
    void RemoveAt(uint32_t index);
    void Clear() { fEntries.clear(); }
    // Each entry's flag from its part's parent chain.
    void UpdateAncestorFlags();
    TKFLeafPart* First() const { return fEntries.empty() ? nullptr : fEntries.front().part.Get(); }
    TKFLeafPart* Last() const { return fEntries.empty() ? nullptr : fEntries.back().part.Get(); }

private:
    std::vector<QMSelectionEntry> fEntries;
};
