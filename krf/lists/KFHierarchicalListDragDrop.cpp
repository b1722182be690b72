// The list's side of drag and drop: the candidate of the dragged identifiers, the drop
// area under a point, and the move of the dropped items with its message to the
// listeners.
#include "lists/KFHierarchicalListDragDrop.h"

#include "KRException.h"
#include "core/KFResponder.h"

namespace {

bool ListContains(const TKRArray<uint32_t>& list, uint32_t value)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == value)
            return true;
    return false;
}

bool ItemsContain(const TKRArray<THierarchicalListItem*>& items, const THierarchicalListItem* item)
{
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        if (items[i] == item)
            return true;
    return false;
}

// The walk starts at the parent, so an item that is itself in the list does not count as its own
// ancestor.
bool HasAncestorAmong(const THierarchicalListItem* item,
                      const TKRArray<THierarchicalListItem*>& items)
{
    for (const THierarchicalListItem* p = item->parent; p; p = p->parent)
        if (ItemsContain(items, p))
            return true;
    return false;
}

void Append(TKRArray<THierarchicalListItem*>& items, THierarchicalListItem* item)
{
    if (!items.Append(item))
        KR_THROW(KRErrOutOfMemory);
}

} // namespace

// ---- the candidate

THierarchicalListDropCandidate::THierarchicalListDropCandidate(const TKRArray<uint32_t>& selection,
                                                               TKFHierarchicalListPart* list,
                                                               uint32_t flavor)
    : fSourceList(list), fFlavor(flavor)
{
    fDraggedItems = selection;
    // The count is compared because the assignment itself reports nothing here: a copy that came
    // out short would drag fewer items than were selected.
    if (fDraggedItems.GetCount() != selection.GetCount() || !AddFlavor(flavor))
        KR_THROW(KRErrOutOfMemory);
}

void THierarchicalListDropCandidate::Create(const TKRArray<uint32_t>& selection,
                                            TKFHierarchicalListPart* list, uint32_t flavor,
                                            TKRCountedPtr<THierarchicalListDropCandidate>& out)
{
    TKRCountedPtrOut<THierarchicalListDropCandidate>(&out).AdoptNew(
        new THierarchicalListDropCandidate(selection, list, flavor));
}

int32_t THierarchicalListDropCandidate::GetFlavorData(uint32_t flavor, int32_t reserved,
                                                      void*& data)
{
    if (flavor != fFlavor)
        return TKFDropCandidate::GetFlavorData(flavor, reserved, data);
    // Hands out the address of the candidate's own array, not a copy. The receiver must cast it
    // back to an array of uint32_t, as DropAreaAccept does, and may use it only while the
    // candidate lives.
    data = &fDraggedItems;
    return 0;
}

IKRUnknown* THierarchicalListDropCandidate::GetSource(IKRUnknown*& source)
{
    source = fSourceList ? fSourceList->AsPart() : nullptr;
    return source;
}

// ---- the drop area

THierarchicalListDropArea::THierarchicalListDropArea(TKFHierarchicalListPart* list,
                                                     THierarchicalListItem* target, bool inside)
    : TKFDropArea(list), fList(list), fTarget(target), fInside(inside)
{
}

void THierarchicalListDropArea::Create(TKFHierarchicalListPart* list, THierarchicalListItem* target,
                                       bool inside, TKRCountedPtr<THierarchicalListDropArea>& out)
{
    TKRCountedPtrOut<THierarchicalListDropArea>(&out).AdoptNew(
        new THierarchicalListDropArea(list, target, inside));
}

// The other methods reach the list through this, not through fList, which may outlive the list. On
// null, AcceptsFlavors refuses and DropAreaAccept does nothing.
TKFHierarchicalListPart* THierarchicalListDropArea::GetList()
{
    // The list clears its areas' owner when it goes.
    return GetOwnerPart() == fList ? fList : nullptr;
}

// The flavor is written only on acceptance; after a refusal the caller's value stands.
bool THierarchicalListDropArea::AcceptsFlavors(const TKRArray<uint32_t>& offered, uint32_t& flavor)
{
    TKFHierarchicalListPart* list = GetList();
    if (!list || !KFFlavorListContains(offered, list->GetDragFlavor()))
        return false;
    flavor = list->GetDragFlavor();
    return true;
}

// Only the flavour decides here. Whether the target lies in a dragged branch is checked in
// MoveItems, when the drop takes place.
bool THierarchicalListDropArea::CanAccept(TKFDropCandidate* candidate, uint32_t, const TKRPoint&)
{
    if (!candidate)
        return false;
    TKRArray<uint32_t> offered;
    candidate->GetFlavors(offered);
    uint32_t flavor = 0;
    return AcceptsFlavors(offered, flavor);
}

// Each call of OfferDropArea makes a new area, so areas are compared by list, target and inside
// rather than by address. A null or different kind of area fails the cast and counts as different.
bool THierarchicalListDropArea::HasSameOwner(TKFDropArea* other)
{
    auto* area = dynamic_cast<THierarchicalListDropArea*>(other);
    return area && area->fList == fList && area->fTarget == fTarget && area->fInside == fInside &&
           TKFDropArea::HasSameOwner(other);
}

void THierarchicalListDropArea::DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                               bool move, const TKRPoint&)
{
    TKFHierarchicalListPart* list = GetList();
    if (!list || !candidate)
        return;
    void* data = nullptr;
    if (candidate->GetFlavorData(flavor, 0, data) != 0 || !data)
        return;
    // The cast rests on the flavour: data under the list's drag flavour must be an array of
    // identifiers, as THierarchicalListDropCandidate supplies it.
    const TKRArray<uint32_t>& dragged = *static_cast<const TKRArray<uint32_t>*>(data);
    // MoveItems calls listeners, and one of them might give up the last other reference to the
    // list.
    TKRCountedPtr<TKFHierarchicalListPart> keep(list);
    if (move)
        list->MoveItems(dragged, this);
    else
        list->CopyItems(dragged, this);
}

// ---- the list

void TKFHierarchicalListPart::OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate,
                                            uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out,
                                            bool&)
{
    if (!out)
        return;
    *out = nullptr;
    int32_t row = 0;
    int32_t area = KFHierarchicalAreaRow;
    int32_t detail = 0;
    THierarchicalListItem* item = FindItemAt(point, row, area, detail);
    if (!item)
        return;
    // By default the drop goes after the item under the point. Over its text it goes inside, if
    // the item can have children. Over the indent it goes after an ancestor, detail levels up:
    // with detail 2 that is the grandparent, and the climb ends early at an item without a parent.
    THierarchicalListItem* target = item;
    bool inside = false;
    if (area == KFHierarchicalAreaText) {
        inside = item->canHaveChildren != 0;
    } else if (area == KFHierarchicalAreaIndent) {
        for (int32_t k = detail; k > 0 && target->parent; --k)
            target = target->parent;
    }
    TKRCountedPtr<THierarchicalListDropArea> made;
    THierarchicalListDropArea::Create(this, target, inside, made);
    TKRArray<uint32_t> offered;
    if (candidate)
        candidate->GetFlavors(offered);
    // Tested on a copy, so that after a refusal both flavor and the null in out tell the caller
    // that there is no area.
    uint32_t accepted = flavor;
    if (!made->AcceptsFlavors(offered, accepted))
        return;
    flavor = accepted;
    *out = made.Get();
}

void TKFHierarchicalListPart::CopyItems(const TKRArray<uint32_t>&, THierarchicalListDropArea*) {}

// Works in stages whose order matters: check the target, tell the listeners, turn identifiers into
// items, reserve room, take the items out, insert them, renumber, and restore the selection.
// Everything that can refuse the move comes before the first item leaves the tree.
void TKFHierarchicalListPart::MoveItems(const TKRArray<uint32_t>& dragged,
                                        THierarchicalListDropArea* area)
{
    // An area made before the tree changed may name an item that has gone.
    if (!fRoot || !area || area->GetList() != this || !OwnsItem(area->GetTarget()))
        return;
    THierarchicalListItem* target = area->GetTarget();
    const bool inside = area->IsInside();
    // Nothing goes into or beside itself or its own branch.
    for (const THierarchicalListItem* p = target; p; p = p->parent)
        if (ListContains(dragged, p->identifier))
            return;
    TKRCountedPtr<TKFHierarchicalListPart> keep(this);
    // The old selection goes before the listeners run, so whatever fSelection holds afterwards was
    // selected by them and is kept below.
    DeselectAll();
    {
        // The message lives only in this block, so a listener that needs its contents later must
        // copy them, not keep the pointer.
        KFHierarchicalListDropMessage message;
        message.list = this;
        message.identifiers = dragged;
        message.target = target->identifier;
        message.inside = inside;
        KFNotifyListeners(this, KFPartMessageHierarchicalDrop, this,
                          reinterpret_cast<intptr_t>(&message));
    }
    // Without fSelfDrop the list only reports the drop and leaves its tree alone. The target is
    // looked up again because a listener may have removed it.
    if (!fSelfDrop || !OwnsItem(target))
        return;

    // The items themselves, resolved before any moves: identifiers change as items go.
    TKRArray<THierarchicalListItem*> moved;
    for (uint32_t i = 0; i < dragged.GetCount(); ++i) {
        THierarchicalListItem* item = FindItem(dragged[i]);
        // Identifiers that name no item, the root and repeats are passed over; a repeat would
        // otherwise be taken out and inserted twice.
        if (!item || item == fRoot || ItemsContain(moved, item))
            continue;
        // A listener may have rearranged the tree: still nothing into its own branch.
        if (target->IsInBranchOf(item))
            return;
        Append(moved, item);
    }
    // An item whose ancestor is dragged too goes along inside it.
    TKRArray<THierarchicalListItem*> taken;
    // If A and its child B are both dragged, only A is taken and B stays its child. Taking both
    // would flatten the branch.
    for (uint32_t i = 0; i < moved.GetCount(); ++i)
        if (!HasAncestorAmong(moved[i], moved))
            Append(taken, moved[i]);
    // A listener's selection keeps naming its items through the renumbering.
    TKRArray<THierarchicalListItem*> selected;
    for (uint32_t i = 0; i < fSelection.GetCount(); ++i)
        if (THierarchicalListItem* item = FindItem(fSelection[i]))
            Append(selected, item);

    // After the root (or into it) the items become its first children.
    THierarchicalListItem* parent = (target == fRoot || inside) ? target : target->parent;
    // Room first, so that no item is left out of the tree halfway.
    const uint32_t needed = parent->children.GetCount() + taken.GetCount();
    if (parent->children.GetCapacity() < needed && !parent->children.SetCapacity(needed))
        KR_THROW(KRErrOutOfMemory);

    // The stored identifiers go stale once items move; the list is filled again from the item
    // pointers after the renumbering.
    fSelection.SetCount(0);
    // All items leave before any is inserted, so the positions read below are those of the
    // remaining tree.
    for (uint32_t i = 0; i < taken.GetCount(); ++i)
        TakeOutItem(taken[i]);
    for (uint32_t i = 0; i < taken.GetCount(); ++i) {
        // Each after the one before it; the first at the target, whose place the
        // removals may have moved.
        uint32_t index = 0;
        // With children A, B, C, D and A and C dropped after D, the removals leave B, D. D is now
        // at 1, so A goes to 2 and C to 3, giving B, D, A, C. For a drop inside, the first item
        // goes to 0, before the existing children.
        if (i > 0)
            index = static_cast<uint32_t>(taken[i - 1]->IndexInParent()) + 1;
        else if (parent != target)
            index = static_cast<uint32_t>(target->IndexInParent()) + 1;
        parent->children.InsertAt(index, taken[i]);
        taken[i]->parent = parent;
    }
    RenumberFrom(target == fRoot ? fRoot : target->parent);

    // Reads the identifiers only now that they are renumbered, and skips any already in the
    // selection.
    for (uint32_t i = 0; i < selected.GetCount(); ++i)
        if (!ListContains(fSelection, selected[i]->identifier) &&
            !fSelection.Append(selected[i]->identifier))
            KR_THROW(KRErrOutOfMemory);
    // Goes over moved, not taken, so that items which travelled inside a dragged ancestor are
    // selected too.
    for (uint32_t i = 0; i < moved.GetCount(); ++i)
        SelectItem(moved[i]);
    UpdateSize();
    Invalidate();
}
