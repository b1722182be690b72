// The visual editor's drag item, drop target and drop actions.
#include "editors/visual/QMPartDragDrop.h"

#include "KRException.h"
#include "editors/visual/QMPartTreeActions.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"

namespace {

// Gives null for a null part as well as for one that can't hold children, so callers test only the
// result.
TKFNodePart* AsNode(TKFLeafPart* part)
{
    return part && part->IsNodePart() ? static_cast<TKFNodePart*>(part) : nullptr;
}

bool SameObject(IKRUnknown* a, TKFResponder* b)
{
    // Casting to void* gives the address of the whole object, so two pointers to different bases
    // of one object compare equal.
    return a && b && dynamic_cast<void*>(a) == dynamic_cast<void*>(b);
}

// The target's own coordinates of the part's place on the screen.
TKRRect InTarget(TKFLeafPart* part, TKFLeafPart* target)
{
    TKRRect r = QMScreenBounds(part);
    target->ScreenToLocalRect(r);
    return r;
}

// The parts a drag took into itself, back where it found them (as its own end of a drag
// that was not dropped does), so that what follows starts from the tree as it was.
void PutBack(TKFPartDropCandidate* drag)
{
    const TKRCountedPtrArray<TKFLeafPart>& parts = drag->GetParts();
    // Without a recorded parent a part has no way back, so only as many parts as there are parents
    // are handled.
    uint32_t count = parts.GetCount();
    if (drag->GetParents().GetCount() < count)
        count = drag->GetParents().GetCount();
    // From last to first, as each recorded place may be a sibling that a later part's return
    // doesn't depend on but an earlier state of the tree does.
    for (uint32_t i = count; i-- > 0;) {
        TKFLeafPart* part = parts[i];
        TKFNodePart* parent = AsNode(drag->GetParents()[i]);
        if (!part || !parent)
            continue;
        parent->InsertChild(part, drag->GetPlaces()[i]);
        // Set after the insertion, since root coordinates have their meaning only once the part is
        // in its tree again.
        part->SetBoundsInRoot(drag->GetBounds()[i], true, false);
        part->Invalidate();
    }
}

bool Inside(TKFLeafPart* part, const TKRCountedPtrArray<TKFLeafPart>& parts)
{
    // The climb starts at the part itself, so a listed part counts as inside the list.
    for (TKFLeafPart* p = part; p; p = p->GetParentLeafPtr())
        for (uint32_t i = 0; i < parts.GetCount(); ++i)
            if (parts[i] == p)
                return true;
    return false;
}

} // namespace

TKRRect QMScreenBounds(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

void QMPlaceOnScreen(TKFLeafPart* part, const TKRRect& screen)
{
    TKRRect r = screen;
    // The rectangle is turned into the coordinates of the present parent, so callers that move a
    // part must insert it first. A part without a parent gets the screen rectangle as it is.
    if (TKFLeafPart* parent = part->GetParentLeafPtr())
        parent->ScreenToLocalRect(r);
    part->SetBounds(r, true, false);
}

// ---- the drag item

namespace {

void TopParts(const QMPartSelection& selection, TKRCountedPtrArray<TKFLeafPart>& parts)
{
    parts.Clear();
    // Keeps entry order, so the k-th part is the k-th entry without the ancestor flag.
    // DropSelection and QMMovePartsAction match their lists by this.
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        if (!selection[i].ancestorSelected && selection[i].part)
            if (!parts.Append(selection[i].part.Get()))
                KR_THROW(KRErrOutOfMemory);
}

} // namespace

QMSelectionDragItem::QMSelectionDragItem(TQMWindowPartEditorInterface* window,
                                         const QMPartSelection& selection)
    : TKFPartDropCandidate(nullptr, window ? static_cast<IKFPart*>(window) : nullptr),
      fWindow(window), fDropped(0)
{
    QMCopyEntries(selection, fEntries);
    // Only entries with a part: the records the drag keeps follow the part list.
    for (uint32_t i = fEntries.GetCount(); i-- > 0;)
        if (!fEntries[i].part)
            fEntries.RemoveAt(i);
    TopParts(fEntries, GetParts());
    if (!AddFlavor(QMFlavorSelection))
        KR_THROW(KRErrOutOfMemory);
}

QMSelectionDragItem::~QMSelectionDragItem() { fWindow = nullptr; }

int32_t QMSelectionDragItem::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    if (flavor == QMFlavorSelection) {
        // Hands out the item itself, as a pointer of exactly this class; DropAreaAccept casts it
        // back to the same class. The pointer is good only while the item lives.
        data = this;
        return 0;
    }
    return TKFPartDropCandidate::GetFlavorData(flavor, reserved, data);
}

// ---- the drop target

QMPartDropCandidate::QMPartDropCandidate(TQMWindowPartEditorInterface* window, TKFNodePart* target)
    : TKFDropArea(window), fTarget(target), fWindow(window)
{
}

QMPartDropCandidate::~QMPartDropCandidate()
{
    fTarget = nullptr;
    fWindow = nullptr;
}

bool QMPartDropCandidate::CanAccept(TKFDropCandidate* candidate, uint32_t, const TKRPoint&)
{
    if (!candidate)
        return false;
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    // Either flavor is enough. The target isn't compared with the dragged parts here; for parts
    // from the hierarchy that is left to QMReparentPartsAction::Accepts.
    return KFFlavorListContains(flavors, QMFlavorSelection) ||
           KFFlavorListContains(flavors, KFFlavorDraggedParts);
}

void QMPartDropCandidate::DropAreaHighlight(bool on)
{
    if (!fWindow)
        return;
    fWindow->SetDropHighlight(on ? fTarget.Get() : nullptr);
    fWindow->Invalidate();
}

bool QMPartDropCandidate::HasSameOwner(TKFDropArea* other)
{
    auto* same = dynamic_cast<QMPartDropCandidate*>(other);
    // Two areas count as one only when both window and target match; the same window with another
    // container is a different area.
    return same && same->fWindow == fWindow && same->fTarget == fTarget;
}

void QMPartDropCandidate::DropAreaAccept(TKFDropCandidate* candidate, uint32_t, bool move,
                                         const TKRPoint&)
{
    if (!candidate || !fTarget || !fWindow)
        return;
    void* data = nullptr;
    // Asked for first, because a selection item passes other flavors on to its base class and
    // could otherwise be handled as plain dragged parts.
    if (candidate->GetFlavorData(QMFlavorSelection, 0, data) == 0 && data) {
        DropSelection(static_cast<QMSelectionDragItem*>(data), move);
        return;
    }
    DropParts(candidate);
}

void QMPartDropCandidate::DropSelection(QMSelectionDragItem* item, bool move)
{
    item->SetDropped();
    // Parts of another window are never taken out of it.
    if (item->GetSourceWindow() != fWindow.Get())
        move = false;
    const QMPartSelection& entries = item->GetEntries();
    TKRCountedPtrArray<TKFLeafPart>& parts = item->GetParts();
    uint32_t count = parts.GetCount();
    if (item->GetParents().GetCount() < count)
        count = item->GetParents().GetCount();
    // Worked out for all parts before any is inserted, since an insertion changes the parent
    // through which a part's screen place is found.
    std::vector<TKRRect> local;
    for (uint32_t k = 0; k < count; ++k)
        local.push_back(InTarget(parts[k], fTarget.Get()));
    // A copy leaves the dragged parts out of the target: the action gets the entries and one
    // target rectangle per top part.
    if (!move) {
        item->SetCopied();
        fWindow->PostAction(
            new QMDuplicatePartsAction(fWindow.Get(), fTarget.Get(), entries, local));
        return;
    }
    bool reparented = false;
    // Back into their own container from the last to the first: each part's anchor was
    // taken once the parts before it had left, so it is there again when the part comes.
    for (uint32_t k = count; k-- > 0;) {
        if (item->GetParents()[k] != fTarget.Get())
            continue;
        fTarget->InsertChild(parts[k], item->GetPlaces()[k]);
        // The rectangles are in the target's coordinates and the target is now the parent, so
        // plain SetBounds fits here.
        parts[k]->SetBounds(local[k], true, true);
    }
    // The others last in the container, in entry order, as Redo adds them.
    for (uint32_t k = 0; k < count; ++k) {
        if (item->GetParents()[k] == fTarget.Get())
            continue;
        fTarget->AddChild(parts[k]);
        parts[k]->SetBounds(local[k], true, true);
        reparented = true;
    }
    // Old and new are compared in root coordinates. A part can change container and keep its root
    // rectangle, so a new parent is tracked apart from a move.
    bool moved = false;
    std::vector<TKRRect> newBounds, oldBounds;
    for (uint32_t k = 0; k < count; ++k) {
        TKRRect now;
        parts[k]->GetBoundsInRoot(now);
        newBounds.push_back(now);
        oldBounds.push_back(item->GetBounds()[k]);
        moved = moved || now != oldBounds.back();
    }
    // Dropped where they came from, the parts are already back in their container, and no undo
    // step is made.
    if (!moved && !reparented)
        return;
    auto* action = new QMMovePartsAction(fWindow.Get(), entries, newBounds);
    action->SetMoved(moved);
    action->SetReparented(reparented);
    // Has to come before the post: these lists follow the top parts, and Undo needs them to find
    // each part's old container.
    action->SetOldPlaces(oldBounds, fTarget.Get(), item->GetParents(), item->GetPlaces());
    // Done here because the action's DoIt only selects the entries; its Undo and Redo rebuild the
    // hierarchy themselves.
    fWindow->RebuildHierarchy();
    fWindow->PostAction(action);
}

void QMPartDropCandidate::DropParts(TKFDropCandidate* candidate)
{
    void* data = nullptr;
    if (candidate->GetFlavorData(KFFlavorDraggedParts, 0, data) != 0 || !data)
        return;
    TKRCountedPtrArray<TKFLeafPart> parts;
    parts = *static_cast<TKRCountedPtrArray<TKFLeafPart>*>(data);
    IKRUnknown* source = nullptr;
    candidate->GetSource(source);
    auto* drag = dynamic_cast<TKFPartDropCandidate*>(candidate);
    if (SameObject(source, fWindow->FindHierarchyWindow())) {
        // This tree's own parts take their new place from where they were.
        if (drag)
            PutBack(drag);
        if (QMReparentPartsAction::Accepts(parts, fTarget.Get(), true))
            fWindow->PostAction(
                new QMReparentPartsAction(fWindow.Get(), parts, fTarget.Get(), true));
        return;
    }
    QMPartSelection sources;
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        if (parts[i])
            sources.Add(QMSelectionEntry(parts[i]));
    // Finds parts lying inside other dragged parts; these travel with their container and get no
    // rectangle of their own.
    sources.UpdateAncestorFlags();
    std::vector<TKRRect> bounds;
    // Taken before the palette branch removes the parts from their parents, which their screen
    // places depend on. The order is that of the unflagged sources, the same in which added is
    // filled.
    for (uint32_t i = 0; i < sources.GetCount(); ++i)
        if (!sources[i].ancestorSelected)
            bounds.push_back(InTarget(sources[i].part.Get(), fTarget.Get()));
    if (QMIsPartPaletteSource(source)) {
        // The palette's parts are copies made for the drag: they are the new parts.
        TKRCountedPtrArray<TKFLeafPart> added;
        for (uint32_t i = 0; i < sources.GetCount(); ++i) {
            if (sources[i].ancestorSelected)
                continue;
            added.Append(sources[i].part.Get());
            sources[i].part->RemoveFromParent();
        }
        fWindow->PostAction(new QMAddPartsAction(fWindow.Get(), fTarget.Get(), added, bounds));
        return;
    }
    // Live parts of another tree, whose history still holds them: clones come here and
    // the drag puts the parts themselves back.
    fWindow->PostAction(new QMDuplicatePartsAction(fWindow.Get(), fTarget.Get(), sources, bounds));
    if (drag)
        drag->SetPutBackAlways(true);
}

// ---- moving the selection

QMMovePartsAction::QMMovePartsAction(TQMWindowPartEditorInterface* window,
                                     const QMPartSelection& entries,
                                     const std::vector<TKRRect>& newBounds)
    : QMBoundsAction(QMMovePartsCommand, window, entries, newBounds, {})
{
}

QMMovePartsAction::~QMMovePartsAction()
{
    fOldParents.Clear();
    fOldAnchors.Clear();
    fTarget = nullptr;
}

void QMMovePartsAction::SetOldPlaces(const std::vector<TKRRect>& oldBounds, TKFNodePart* target,
                                     const TKRCountedPtrArray<TKFLeafPart>& oldParents,
                                     const TKRCountedPtrArray<TKFLeafPart>& oldAnchors)
{
    // These lists have one element per entry without the ancestor flag, not per entry as the base
    // class's ApplyOldBounds expects. That is why this class sets bounds through SetBoundsOf.
    fOldBounds = oldBounds;
    fTarget = target;
    fOldParents = oldParents;
    fOldAnchors = oldAnchors;
}

void QMMovePartsAction::SetBoundsOf(const std::vector<TKRRect>& bounds)
{
    // k advances only for entries that are set. With entries A, B inside A, and C, bounds[0] goes
    // to A and bounds[1] to C.
    uint32_t k = 0;
    for (uint32_t i = 0; i < fEntries.GetCount() && k < bounds.size(); ++i) {
        if (fEntries[i].ancestorSelected)
            continue;
        TKFLeafPart* part = fEntries[i].part.Get();
        const bool whole = part->GetPartInfo().invalidatesWhole != 0;
        part->SetInvalidatesWhole(true);
        part->SetBoundsInRoot(bounds[k++], true, true);
        part->SetInvalidatesWhole(whole);
    }
}

void QMMovePartsAction::SelectEntries()
{
    QMPartSelection back;
    QMCopyEntries(fEntries, back);
    fWindow->SetSelection(back);
}

// DropSelection has already inserted the parts and set their bounds, so the first run only selects
// them.
void QMMovePartsAction::DoIt() { SelectEntries(); }

void QMMovePartsAction::Undo()
{
    if (fReparented) {
        // Collects the top parts again so that k matches the index in the old parents and anchors.
        std::vector<TKFLeafPart*> moved;
        for (uint32_t i = 0; i < fEntries.GetCount(); ++i)
            if (!fEntries[i].ancestorSelected)
                moved.push_back(fEntries[i].part.Get());
        // Last to first, so a part whose anchor is an earlier sibling finds the tree as it was
        // when that anchor was recorded.
        for (size_t k = moved.size(); k-- > 0;) {
            TKFLeafPart* part = moved[k];
            TKFNodePart* oldParent = k < fOldParents.GetCount() ? AsNode(fOldParents[k]) : nullptr;
            if (!oldParent)
                continue;
            // Redraws the container being left, which must be asked for while it is still the
            // parent.
            if (TKFLeafPart* parent = part->GetParentLeafPtr())
                parent->Invalidate();
            // Without a recorded anchor the parent itself is passed, as RecordPlaces does for a
            // part with no remaining sibling before it.
            oldParent->InsertChild(part, k < fOldAnchors.GetCount() ? fOldAnchors[k] : oldParent);
            part->SetShown(true, false);
        }
        if (fTarget)
            fTarget->Invalidate();
    }
    // A part back in its old container has its new container's coordinates until its
    // old bounds are set again, moved or not.
    if (fMoved || fReparented)
        SetBoundsOf(fOldBounds);
    SelectEntries();
    if (fWindow)
        fWindow->RebuildHierarchy();
}

void QMMovePartsAction::Redo()
{
    if (fReparented && fTarget) {
        for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
            TKFLeafPart* part = fEntries[i].part.Get();
            // Parts already in the target keep their place among its children and only get new
            // bounds below. The others are added in entry order, as in the drop.
            if (fEntries[i].ancestorSelected || part->GetParentLeafPtr() == fTarget.Get())
                continue;
            if (TKFLeafPart* parent = part->GetParentLeafPtr())
                parent->Invalidate();
            fTarget->AddChild(part);
            part->SetShown(true, false);
        }
        fTarget->Invalidate();
    }
    // Follows the change of parent, because root bounds are turned into the coordinates of
    // whatever container the part is in.
    if (fMoved || fReparented)
        SetBoundsOf(fNewBounds);
    SelectEntries();
    if (fWindow)
        fWindow->RebuildHierarchy();
}

// ---- parts given a new place in the tree

QMReparentPartsAction::QMReparentPartsAction(TQMWindowPartEditorInterface* window,
                                             const TKRCountedPtrArray<TKFLeafPart>& parts,
                                             TKFLeafPart* target, bool into)
    : TKFAction(QMReparentPartsCommand, window, true, true, window), fWindow(window),
      fTarget(target), fInto(into)
{
    // Null parts are dropped here, so the other methods use fParts without checking.
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        if (parts[i])
            fParts.Append(parts[i]);
}

QMReparentPartsAction::~QMReparentPartsAction()
{
    fParts.Clear();
    fRecords.clear();
    fTarget = nullptr;
}

void QMReparentPartsAction::RecordPlaces()
{
    // Each anchor as if the parts before it had already left, so that going back from
    // the last to the first every part finds its anchor in place.
    for (uint32_t i = 0; i < fParts.GetCount(); ++i) {
        struct Record record;
        TKFNodePart* parent = AsNode(fParts[i]->GetParentLeafPtr());
        // The parent as its own anchor stands for a part with no remaining sibling before it. A
        // part without a parent keeps a null record, which Undo skips.
        record.parent = parent;
        record.anchor = parent;
        record.anchorIsParent = true;
        if (parent) {
            const TKRCountedPtrArray<TKFLeafPart>& children = parent->GetChildren();
            int32_t at = -1;
            for (uint32_t k = 0; k < children.GetCount() && at < 0; ++k)
                if (children[k] == fParts[i])
                    at = int32_t(k);
            // Looks back for the nearest sibling not moved earlier in the list. With children A,
            // B, C and B, C moving, both get A as anchor; Undo puts C after A, then B after A,
            // which gives A, B, C again.
            for (int32_t k = at - 1; k >= 0; --k) {
                TKFLeafPart* before = children[uint32_t(k)];
                bool left = false;
                for (uint32_t j = 0; j < i && !left; ++j)
                    left = fParts[j] == before;
                if (!left) {
                    record.anchor = before;
                    record.anchorIsParent = false;
                    break;
                }
            }
        }
        fRecords.push_back(record);
    }
}

bool QMReparentPartsAction::Accepts(const TKRCountedPtrArray<TKFLeafPart>& parts,
                                    TKFLeafPart* target, bool into)
{
    if (!target || parts.GetCount() == 0)
        return false;
    TKFNodePart* targetNode = AsNode(target);
    // Going beside the target needs a container around it, while going into it needs the target to
    // be one itself.
    TKFNodePart* targetParent = AsNode(target->GetParentLeafPtr());
    // A part never goes into itself or its own branch.
    return (into ? targetNode != nullptr : targetParent != nullptr) && !Inside(target, parts);
}

void QMReparentPartsAction::DoIt()
{
    TKFNodePart* targetNode = AsNode(fTarget.Get());
    if (!Accepts(fParts, fTarget.Get(), fInto)) {
        // Nothing moved: the history keeps no step and the resource stays as it was.
        fRefused = true;
        SetCanUndo(false);
        return;
    }
    // Recorded on the first run only, while the parts are still in their old places; a later run
    // keeps these records.
    if (fRecords.empty())
        RecordPlaces();
    TKFLeafPart* reference = fTarget.Get();
    for (uint32_t i = 0; i < fParts.GetCount(); ++i) {
        TKFLeafPart* part = fParts[i];
        // Read before the insertion, since the new parent's coordinates would give another place
        // on the screen.
        const TKRRect screen = QMScreenBounds(part);
        part->Invalidate();
        // Only the first part can go into the target, ahead of its children. Each later one
        // follows the part before it, so X and Y dropped into a container holding A give X, Y, A.
        if (i == 0 && fInto) {
            targetNode->InsertChild(part, targetNode);
        } else if (TKFNodePart* parent = AsNode(reference->GetParentLeafPtr())) {
            parent->InsertChild(part, reference);
        }
        QMPlaceOnScreen(part, screen);
        part->Invalidate();
        reference = part;
    }
    if (fWindow)
        fWindow->RebuildHierarchy();
}

void QMReparentPartsAction::Undo()
{
    // Last to first, as the anchors require. Each part keeps its present place on the screen while
    // its parent changes back; no old bounds are recorded.
    for (size_t i = fRecords.size(); i-- > 0;) {
        TKFLeafPart* part = fParts[uint32_t(i)];
        const struct Record& record = fRecords[i];
        if (!record.parent)
            continue;
        const TKRRect screen = QMScreenBounds(part);
        part->Invalidate();
        record.parent->InsertChild(part, record.anchorIsParent
                                             ? static_cast<TKFLeafPart*>(record.parent.Get())
                                             : record.anchor.Get());
        QMPlaceOnScreen(part, screen);
        part->Invalidate();
    }
    if (fWindow)
        fWindow->RebuildHierarchy();
}
