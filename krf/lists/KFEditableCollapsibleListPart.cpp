/*
 * Handles header selection in a collapsible list and finds where a dragged section would go.
 * Selection is kept in the sections' headers, not in the list, so each operation walks the
 * sections afresh.
 */
#include "lists/KFEditableCollapsibleListPart.h"

#include "KRException.h"

namespace {

// The insertion mark stands this far above the section it comes before.
constexpr int32_t kInsertionMarkLift = 3;

} // namespace

// A null list is ignored and null sections are skipped. The list is invalidated once, after the
// whole walk.
void KFDeselectCollapsibleSections(TKFCollapsibleListPart* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->CountCollapsibleParts(); ++i)
        if (IKFCollapsiblePart* part = list->GetCollapsiblePart(i))
            part->SetHeaderSelected(false);
    list->Invalidate();
}

const char TKFEditableCollapsibleListPart::kClassName[] = "TKFEditableCollapsibleListPart";

TKFEditableCollapsibleListPart::TKFEditableCollapsibleListPart() = default;

void TKFEditableCollapsibleListPart::Create(TKRCountedPtr<TKFEditableCollapsibleListPart>& out)
{
    TKRCountedPtrOut<TKFEditableCollapsibleListPart>(&out).AdoptNew(
        new TKFEditableCollapsibleListPart);
}

TKFEditableCollapsibleListPart::~TKFEditableCollapsibleListPart() = default;

const char* TKFEditableCollapsibleListPart::GetClassName() { return kClassName; }

TKFDropCandidate* TKFEditableCollapsibleListPart::CreateDropCandidate() { return nullptr; }

void TKFEditableCollapsibleListPart::DeselectAll() { KFDeselectCollapsibleSections(this); }

void TKFEditableCollapsibleListPart::GetSelectedParts(TKRArray<IKFCollapsiblePart*>& out)
{
    out.SetCount(0);
    for (int32_t i = 0; i < CountCollapsibleParts(); ++i) {
        IKFCollapsiblePart* part = GetCollapsiblePart(i);
        // Running out of memory throws, so a caller never takes a shortened selection for the full
        // one.
        if (part && part->IsHeaderSelected() && !out.Append(part))
            KR_THROW(KRErrOutOfMemory);
    }
}

void TKFEditableCollapsibleListPart::FindInsertionPoint(const TKRPoint& point, int32_t& index,
                                                        int32_t& y)
{
    index = 0;
    y = 0;
    for (int32_t i = 0; i < CountCollapsibleParts(); ++i) {
        TKRRect bounds;
        TKFCollapsiblePart::FromInterface(GetCollapsiblePart(i))->GetBoundsInParent(bounds);
        // The comparison is strict, so a point on a section's bottom edge belongs to the next one.
        // With sections at 0 to 20 and 20 to 40, y = 20 gives index 1 and a mark at 17.
        if (bounds.bottom > point.y) {
            index = i;
            y = bounds.top - kInsertionMarkLift;
            return;
        }
    }
}
