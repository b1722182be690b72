// A collapsible part whose header the mouse selects: a plain click leaves it the one
// selected header of its list (or none, when it was selected), a Shift-click toggles
// it alone, and an editable list may hand it a drop candidate to drag. A selectable
// section can take the keyboard focus. Selection is not stored in part records.
#pragma once

#include "lists/KFCollapsiblePart.h"

// Message 15 to the part itself and then its listeners: the header's selection changed.
constexpr uint32_t KFPartMessageHeaderSelectionChanged = 15;

class TKFSelectableCollapsiblePart : public TKFCollapsiblePart {
public:
    static const char kClassName[];

    TKFSelectableCollapsiblePart();
    static void Create(TKRCountedPtr<TKFSelectableCollapsiblePart>& out);
    ~TKFSelectableCollapsiblePart() override;

    const char* GetClassName() override;
    // The header in the selected colours while selected; the collapsed part is placed
    // only by the setters.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Kept here and in the base.
    void SetOwnerList(IKFCollapsibleListPart* list) override;
    // A click beside the arrow selects first; the collapsible part's handling follows
    // unless a drag began.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    bool IsHeaderSelected() override { return fSelected != 0; }
    // Message 15 only for a change.
    void SetHeaderSelected(bool selected) override;
    // The selectable flag.
    bool IsEditableHeader() override { return fSelectable != 0; }

    void SetSelectable(bool selectable) { fSelectable = selectable; }
    bool IsSelectable() const { return fSelectable != 0; }
    IKFCollapsibleListPart* GetSelectingList() const { return fOwnerList; }

private:
    // Starts the drag of the header when the list hands out a candidate.
    bool StartHeaderDrag(const TKRPoint& point, TKRPlatformEvent* event);

    uint8_t fSelectable;
    uint8_t fSelected;
    IKFCollapsibleListPart* fOwnerList;
};
