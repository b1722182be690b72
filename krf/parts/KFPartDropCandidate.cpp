/*
 * Carries live parts through a drag. DragStarted records each part's parent, the child before it
 * and its root bounds, then moves the part into the candidate; DragEnded uses these records to
 * undo the move when the parts were not dropped. The part list and the three record lists are
 * matched by index, so none of them may be reordered alone between the two calls.
 */
#include "parts/KFPartDropCandidate.h"

#include "KRException.h"

TKFPartDropCandidate::TKFPartDropCandidate(const TKRCountedPtrArray<TKFLeafPart>* parts,
                                           IKRUnknown* source)
    : fSource(source), fPutBackAlways(0)
{
    if (!AddFlavor(KFFlavorDraggedParts) || !AddFlavor(KFFlavorPartIDs))
        KR_THROW(KRErrOutOfMemory);
    if (parts)
        fParts = *parts;
}

TKFPartDropCandidate::~TKFPartDropCandidate()
{
    fParts.Clear();
    fParents.Clear();
    fPlaces.Clear();
    fSource = nullptr;
}

int32_t TKFPartDropCandidate::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    if (flavor == KFFlavorDraggedParts) {
        // Both flavours hand out the address of a member, so the data lasts only as long as the
        // candidate.
        data = &fParts;
        return 0;
    }
    if (flavor == KFFlavorPartIDs) {
        data = &fPartIDs;
        return 0;
    }
    return TKFDropCandidate::GetFlavorData(flavor, reserved, data);
}

IKRUnknown* TKFPartDropCandidate::GetSource(IKRUnknown*& source)
{
    source = fSource.Get();
    return source;
}

void TKFPartDropCandidate::DragStarted()
{
    for (uint32_t i = 0; i < fParts.GetCount(); ++i) {
        TKFLeafPart* part = fParts[i];
        // The four lists stay in step, so an empty entry records nothing.
        TKFLeafPart* parent = part ? part->GetParentLeafPtr() : nullptr;
        TKFLeafPart* place = nullptr;
        if (parent && parent->IsNodePart()) {
            const TKRCountedPtrArray<TKFLeafPart>& siblings =
                static_cast<TKFNodePart*>(parent)->GetChildrenConst();
            for (uint32_t at = 0; at < siblings.GetCount(); ++at) {
                if (siblings[at] == part) {
                    place = at == 0 ? parent : siblings[at - 1];
                    break;
                }
            }
        }
        TKRRect bounds(0, 0, 0, 0);
        if (part)
            part->GetBoundsInRoot(bounds);
        if (!fPlaces.Append(place) || !fParents.Append(parent) || !fBounds.Append(bounds))
            KR_THROW(KRErrOutOfMemory);
        if (!part)
            continue;
        AddChild(part);
        // Set again from the recorded rectangle, since the part now lies in another parent's
        // coordinates.
        part->SetBoundsInRoot(bounds, true, false);
    }
}

void TKFPartDropCandidate::DragEnded(bool dropped)
{
    if (dropped && !fPutBackAlways)
        return;
    uint32_t count = fParts.GetCount();
    if (fParents.GetCount() < count)
        count = fParents.GetCount();
    // Backwards, because each place was recorded after the earlier parts had left. With A and B
    // dragged out of A, B, C, both have the parent as their place; B goes back first, then A in
    // front of it.
    for (uint32_t i = count; i-- > 0;) {
        TKFLeafPart* part = fParts[i];
        if (!part)
            continue;
        TKFLeafPart* parent = fParents[i];
        if (parent && parent->IsNodePart())
            static_cast<TKFNodePart*>(parent)->InsertChild(part, fPlaces[i]);
        part->SetBoundsInRoot(fBounds[i], true, false);
        part->Invalidate();
    }
}

void KFNewPartDropCandidate(TKRCountedPtr<TKFPartDropCandidate>& out,
                            const TKRCountedPtrArray<TKFLeafPart>* parts, IKRUnknown* source)
{
    out = nullptr;
    TKRCountedPtrOut<TKFPartDropCandidate>(&out).AdoptNew(new TKFPartDropCandidate(parts, source));
}
