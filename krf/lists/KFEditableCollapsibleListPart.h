// The editable collapsible list: a collapsible list with the selection operations its
// selectable headers use and the operation that hands a dragged header its drop
// candidate (none here, so no header drag starts).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "lists/KFCollapsibleListPart.h"

class TKFDropCandidate;

class TKFEditableCollapsibleListPart : public TKFCollapsibleListPart {
public:
    static const char kClassName[];

    TKFEditableCollapsibleListPart();
    static void Create(TKRCountedPtr<TKFEditableCollapsibleListPart>& out);
    ~TKFEditableCollapsibleListPart() override;

    const char* GetClassName() override;

    // ---- appended to the list's table
    // A new candidate whose one reference goes to the caller, or null for no drag.
    virtual TKFDropCandidate* CreateDropCandidate();

    // ---- plain members
    // Every header deselected, then the list invalidated (also when it is empty).
    void DeselectAll();
    // The selected sections in list order; the array is emptied first.
    void GetSelectedParts(TKRArray<IKFCollapsiblePart*>& out);
    // The first section whose bottom lies below the point: its index and its top - 3;
    // 0 and 0 when there is none.
    void FindInsertionPoint(const TKRPoint& point, int32_t& index, int32_t& y);
};

// The steps of DeselectAll on any collapsible list: a selectable header whose list is a
// plain one deselects that list's sections the same way.
void KFDeselectCollapsibleSections(TKFCollapsibleListPart* list);
