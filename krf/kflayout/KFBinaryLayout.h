// An inner node of the pane layout: its rectangle split in two along one side. The
// main child takes the split (a width for the left and right sides, a height for top
// and bottom) from the orientation's side, the slave child the rest. The split follows
// the preferred extent of the main child, normally the size of the windoid in it.
#pragma once

#include "kflayout/KFLayoutElement.h"

class TKFBinaryLayout : public TKFLayoutElement {
public:
    explicit TKFBinaryLayout(TKFLayoutElement* parent);
    // Lets go of the children; those still held elsewhere no longer point back here.
    ~TKFBinaryLayout() override;

    void BeginSizing() override;
    void EndSizing() override;
    void SetLayoutBounds(const TKRRect& bounds, bool relayout) override;
    void LayoutChildren() override;
    // This layout, else the main subtree's answer, else the slave subtree's.
    TKFLayoutElement* FindByID(uint32_t id) override;
    void GetBandRect(TKFLayoutElement* child, int32_t distance, TKRRect& out) override;
    int32_t GetSplit(int32_t childIndex) override;
    // The child index is not used: a binary layout has one split.
    void SetSplit(int32_t childIndex, int32_t value) override;
    void FindSplitFor(TKFLayoutElement* element, TKRCountedPtr<TKFLayoutElement>& out,
                      int32_t& childIndex, int32_t& orientation) override;

    // Each takes the child as this layout's (null empties the place).
    void SetMainChild(TKFLayoutElement* child);
    void SetSlaveChild(TKFLayoutElement* child);
    TKFLayoutElement* GetMainChild() const { return fMainChild.Get(); }
    TKFLayoutElement* GetSlaveChild() const { return fSlaveChild.Get(); }
    int32_t GetOrientation() const { return fOrientation; }
    void SetOrientation(int32_t orientation) { fOrientation = orientation; }
    int32_t GetStoredSplit() const { return fSplit; }

    // The two rectangles of the bounds for the split, as laid out.
    void ComputeRects(TKRRect& mainRect, TKRRect& slaveRect) const;

private:
    void SetChild(TKRCountedPtr<TKFLayoutElement>& place, TKFLayoutElement* child);
    // Within 0 and the extent of the bounds along the orientation.
    int32_t ClampSplit(int32_t split) const;

    TKRCountedPtr<TKFLayoutElement> fMainChild;
    TKRCountedPtr<TKFLayoutElement> fSlaveChild;
    int32_t fOrientation;
    int32_t fSplit;
};

// Releases what out held and stores a new binary layout (orientation 0, split 0).
void KFNewBinaryLayout(TKRCountedPtr<TKFLayoutElement>& out, TKFLayoutElement* parent);
