// The pane layout divides the desktop window's area among docked windoids as a binary
// tree of rectangles: binary layouts split their rectangle in two, leaves place one
// windoid each. An element is found by its four-character layout id, and the element
// whose split moves the edge of another is found by asking up the tree.
//
// TKFLayoutElement is the base of both kinds: it answers every question as an element
// that neither splits nor places anything would.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"

class TKFWindoidPart;

// Where the element's errors are raised from.
constexpr const char* KFLayoutElementSourcePath = "krf/kflayout/KFLayoutElement";
constexpr int32_t KFLayoutElementLineAnimateSplit = 61;

// The side of its rectangle a binary layout's main child sits on.
enum : int32_t {
    KFLayoutLeft = 0,
    KFLayoutTop = 1,
    KFLayoutRight = 2,
    KFLayoutBottom = 3,
};

class TKFLayoutElement : public TKRCountedObject {
public:
    // The parent is not counted: the parent holds its children.
    explicit TKFLayoutElement(TKFLayoutElement* parent);
    ~TKFLayoutElement() override;

    virtual void BeginSizing();
    virtual void EndSizing();
    // Moves the split next to this element through each value in turn, redrawing the
    // desktop after each; a series of more than one value is framed by Begin- and
    // EndSizing. Needs the desktop window.
    virtual void AnimateSplit(const TKRValueArray<int32_t>& splits);
    virtual void SetLayoutBounds(const TKRRect& bounds, bool relayout);
    virtual void LayoutChildren();
    // This element when its id matches, else null.
    virtual TKFLayoutElement* FindByID(uint32_t id);
    virtual void AttachWindow(TKFWindoidPart* window);
    virtual TKFWindoidPart* GetWindow();
    // The empty rectangle.
    virtual void GetBandRect(TKFLayoutElement* child, int32_t distance, TKRRect& out);
    // -1: no preference.
    virtual int32_t GetPreferredExtent(int32_t orientation);
    virtual void ConstrainSplit(int32_t orientation, int32_t& split);
    virtual int32_t GetSplit(int32_t childIndex);
    virtual void SetSplit(int32_t childIndex, int32_t value);
    // The layout whose split borders the element, with the element's child index there
    // and the layout's orientation: asked of the parent; at the root, out is emptied.
    virtual void FindSplitFor(TKFLayoutElement* element, TKRCountedPtr<TKFLayoutElement>& out,
                              int32_t& childIndex, int32_t& orientation);

    // The drawers' name for AnimateSplit.
    void SetExtents(const TKRValueArray<int32_t>& extents) { AnimateSplit(extents); }

    TKFLayoutElement* GetParentElement() const { return fParentElement; }
    // Set by the binary layout that takes the element as a child and cleared when it
    // lets go of it.
    void SetParentElement(TKFLayoutElement* parent) { fParentElement = parent; }
    const TKRRect& GetLayoutBounds() const { return fLayoutBounds; }
    uint32_t GetLayoutID() const { return fLayoutID; }
    void SetLayoutID(uint32_t id) { fLayoutID = id; }

protected:
    void StoreLayoutBounds(const TKRRect& bounds) { fLayoutBounds = bounds; }

private:
    TKFLayoutElement* fParentElement;
    TKRRect fLayoutBounds;
    uint32_t fLayoutID;
};
