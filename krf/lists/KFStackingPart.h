// The stacking part: a node part that puts its shown children in one column, top to
// bottom, at one left margin and a fixed spacing apart, and then takes the bounds that
// enclose the column (at least as wide as its parent). It never resizes a child. The
// column is rebuilt whenever a child is added, inserted or removed, the part gets a
// parent or new bounds or a child a new size, and in the editor's form whenever a
// child is shown or hidden.
// It can draw tree lines in its margin. Its tokens follow the node part's in 'Node'.
#pragma once

#include <cstdint>

#include "KRException.h"
#include "KRRect.h"
#include "parts/KFNodePart.h"

class TKFStackingPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFStackingPart();
    static void Create(TKRCountedPtr<TKFStackingPart>& out);
    ~TKFStackingPart() override;

    // ---- overrides of the main table
    const char* GetClassName() override;
    // A parent restacks.
    void SetParent(TKFLeafPart* parent) override;
    // Both restack first when the two rectangles differ.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    void ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                        bool invalidate) override;
    // The node part's drawing, then the tree lines.
    void DrawInContext(IKRGraphicContext* context, const TKRRect& update) override;
    // One restack once the block is read; the children travel inside the block, so no
    // older child group after it is read.
    void ReadSubParts(TKRiostream& stream) override;
    void InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart) override;
    // A part that is a child already changes nothing.
    void AddChild(TKFLeafPart* part) override;
    // The area the part covered before is invalidated in the nearest ancestor that does
    // not follow its content's size.
    void RemoveChild(TKFLeafPart* part) override;
    void ChildVisibilityChanged(TKFLeafPart* child) override;
    // The node part's fit, then a restack when the child's size changed.
    void ChildBoundsChanged(const TKRRect& oldChildBounds, const TKRRect& newChildBounds,
                            bool invalidate) override;

    // ---- the stacking part's own
    // Rebuilds the column and the part's bounds; a request while the tokens are read
    // or another restack runs is dropped, one while restacks are deferred waits.
    virtual void Restack();
    // Between these (they nest) children come and go and change size without the
    // column being rebuilt or fitted each time; the last Resume fits and restacks once
    // when anything asked for it. Many children added one by one then cost one pass.
    void DeferRestack();
    void ResumeRestack();

    // ---- the stream side: 'LMar', 'VSpc', 'Tree', 'SBFP' (the editor's form)
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // ---- plain members
    // Each stores and restacks only for a new value.
    void SetLeftMargin(int32_t margin);
    void SetVerticalSpacing(int32_t spacing);
    // Off lets the column be narrower than the parent; no token, restacks on a change.
    void SetFitsParentWidth(bool fit);
    // The last child out, one after the other, each with the stacking part's removal.
    void RemoveAllChildren();
    // The step that ends every restack. Both header rectangles start empty; the
    // editor's form unites its collapsible children's header and title rectangles,
    // moves the second, widens the first to the parent and lines every header up
    // with them.
    void AlignCollapsibleHeaders();

    int32_t GetLeftMargin() const { return fLeftMargin; }
    int32_t GetVerticalSpacing() const { return fVerticalSpacing; }
    bool DrawsTreeLines() const { return fTreeLines != 0; }
    bool HasSpaceBeforeFirstPart() const { return fSpaceBeforeFirstPart != 0; }
    bool FitsParentWidth() const { return fFitToParentWidth != 0; }
    bool IsRestacking() const { return fRestacking != 0; }
    const TKRRect& GetFirstHeaderRect() const { return fHeaderRects[0]; }
    const TKRRect& GetSecondHeaderRect() const { return fHeaderRects[1]; }

private:
    void DrawTreeLines(IKRGraphicContext* context);

    int32_t fRestacking;
    int32_t fLeftMargin;
    int32_t fVerticalSpacing;
    uint8_t fFitToParentWidth;
    TKRRect fHeaderRects[2];
    uint8_t fTreeLines;
    uint8_t fSpaceBeforeFirstPart;
    int32_t fDeferred = 0;
    bool fRestackWanted = false;
    bool fRestackAgain = false;
    // The parent's width the last restack filled, -1 when it filled none.
    int32_t fFilledWidth = -1;
    bool fDynamicBeforeDeferral = false;
};

// Restacks deferred on a stacking part for the scope's lifetime; nothing on a null part.
class TKFDeferredRestack {
public:
    explicit TKFDeferredRestack(TKFStackingPart* part) : fPart(part)
    {
        if (fPart)
            fPart->DeferRestack();
    }
    // Nothing leaves it: a rebuild that fails leaves the column as it stands, and the
    // next change rebuilds it.
    ~TKFDeferredRestack()
    {
        if (!fPart)
            return;
        try {
            fPart->ResumeRestack();
        } catch (const TKRException&) {
        }
    }
    TKFDeferredRestack(const TKFDeferredRestack&) = delete;
    TKFDeferredRestack& operator=(const TKFDeferredRestack&) = delete;

private:
    TKFStackingPart* fPart;
};
