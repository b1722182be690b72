// What the hierarchical list adds to the framework's drag and drop: the candidate that
// carries the identifiers of the dragged items under the list's flavour, and the drop
// area that names the item next to or into which they go.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "lists/KFHierarchicalListPart.h"
#include "parts/KFDragDrop.h"

// Registers no class of its own, so its records read back as node parts.
class THierarchicalListDropCandidate : public TKFDropCandidate {
public:
    // A copy of the selection; the flavour joins the offered ones.
    THierarchicalListDropCandidate(const TKRArray<uint32_t>& selection,
                                   TKFHierarchicalListPart* list, uint32_t flavor);
    static void Create(const TKRArray<uint32_t>& selection, TKFHierarchicalListPart* list,
                       uint32_t flavor, TKRCountedPtr<THierarchicalListDropCandidate>& out);

    // For its own flavour the address of its identifier array, answering 0.
    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    // The list the drag began in; no reference is added.
    IKRUnknown* GetSource(IKRUnknown*& source) override;

    TKFHierarchicalListPart* GetSourceList() const { return fSourceList.Get(); }
    const TKRArray<uint32_t>& GetDraggedItems() const { return fDraggedItems; }
    uint32_t GetFlavor() const { return fFlavor; }

private:
    TKRCountedPtr<TKFHierarchicalListPart> fSourceList;
    TKRArray<uint32_t> fDraggedItems;
    uint32_t fFlavor;
};

class THierarchicalListDropArea : public TKFDropArea {
public:
    THierarchicalListDropArea(TKFHierarchicalListPart* list, THierarchicalListItem* target,
                              bool inside);
    static void Create(TKFHierarchicalListPart* list, THierarchicalListItem* target, bool inside,
                       TKRCountedPtr<THierarchicalListDropArea>& out);

    // True, with the list's flavour in flavor, when the offered flavours hold it.
    bool AcceptsFlavors(const TKRArray<uint32_t>& offered, uint32_t& flavor);
    // The candidate's flavours hold the list's.
    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    // The same list, target and inside flag, and the same owner.
    bool HasSameOwner(TKFDropArea* other) override;
    // A move goes to the list's MoveItems, anything else to its CopyItems.
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;

    // Null once the list has gone.
    TKFHierarchicalListPart* GetList();
    THierarchicalListItem* GetTarget() const { return fTarget; }
    bool IsInside() const { return fInside != 0; }

private:
    TKFHierarchicalListPart* fList; // not counted: the list is the owner part
    THierarchicalListItem* fTarget;
    uint8_t fInside;
};
