// The hierarchical list: a leaf part that shows a tree of items, one item a row of 18
// pixels, with an expander triangle for items that have children, text columns,
// multiple selection, a double-click message and the rearranging of its items by drag
// and drop. The part owns the items; its owner builds the tree through the part and
// names items by the identifiers the part gives them, which increase strictly in
// depth-first order (the root is 0). The part keeps its height at that of its visible
// rows so that an enclosing scroll part can scroll it. Its section is 'CLst'; items,
// selection and expansion are never stored.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRFixedString.h"
#include "KRRect.h"
#include "KRUIImageDisplay.h"
#include "core/KFCode.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFLeafPart.h"

class THierarchicalListDropArea;

// Where the list raises its errors from.
constexpr const char* KFHierarchicalListPartSourcePath = "krf/KFHierarchicalListPart";
constexpr int32_t KFHierarchicalListLineNoEvent = 406;

// The expander images, interface images of the program.
constexpr int16_t KFHierarchicalCollapsedImageID = 12100;
constexpr int16_t KFHierarchicalCollapsedPressedImageID = 12101;
constexpr int16_t KFHierarchicalExpandedImageID = 12102;
constexpr int16_t KFHierarchicalExpandedPressedImageID = 12103;

// The geometry of the rows: their height, the indent of column 0 per level, the x of
// the expander, and the width of the indent zone at depth 0.
constexpr int32_t KFHierarchicalRowHeight = 18;
constexpr int32_t KFHierarchicalIndentStep = 10;
constexpr int32_t KFHierarchicalExpanderX = 3;
constexpr int32_t KFHierarchicalIndentZone = 25;
constexpr int32_t KFHierarchicalDefaultColumnStart = 25;

constexpr uint32_t KFHierarchicalDefaultFlavor = KFCode("CLst");
// The identifier that names no item (and the end of the tree for InsertItem).
constexpr uint32_t KFHierarchicalNoItem = 0xFFFFFFFFu;

// Where on a row a point lies.
enum : int32_t {
    KFHierarchicalAreaExpander = 0,
    KFHierarchicalAreaText = 1,   // detail: the column
    KFHierarchicalAreaIndent = 2, // detail: the levels left of the item's own
    KFHierarchicalAreaRow = 3,
};

// The four expander images, in the order the items keep them.
enum : int32_t {
    KFHierarchicalCollapsed = 0,
    KFHierarchicalCollapsedPressed = 1,
    KFHierarchicalExpanded = 2,
    KFHierarchicalExpandedPressed = 3,
};

// One item of the tree, owned by its parent (the root by the part). The column starts
// and the images are the part's, shared.
class THierarchicalListItem {
public:
    THierarchicalListItem(const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                          const TKRArray<int32_t>* columnStarts, TKRUIImageDisplay* const* images);
    // The children go with the item.
    ~THierarchicalListItem();
    THierarchicalListItem(const THierarchicalListItem&) = delete;
    THierarchicalListItem& operator=(const THierarchicalListItem&) = delete;

    // The item under a point of the part, this item being on the given row at the given
    // depth; row comes back as the found item's row. Null for no item.
    THierarchicalListItem* FindItemAt(const TKRPoint& point, int32_t& row, int32_t depth,
                                      int32_t& area, int32_t& detail);

    bool HasChildren() const { return children.GetCount() != 0; }
    uint32_t CountChildren() const { return children.GetCount(); }
    THierarchicalListItem* GetChild(uint32_t index) const { return children[index]; }
    // The last item of the subtree in depth-first order (the item itself when it has no
    // children).
    THierarchicalListItem* LastInSubtree();
    // -1 for the root.
    int32_t IndexInParent() const;
    int32_t GetDepth() const;
    // Every ancestor expanded.
    bool IsVisible() const;
    // This item or one of its ancestors.
    bool IsInBranchOf(const THierarchicalListItem* ancestor) const;

    // The left edge of a column's text at the depth.
    int32_t TextLeft(uint32_t column, int32_t depth) const;
    // An image's rectangle at the expander position of the row.
    static TKRRect ExpanderRect(const TKRUIImageDisplay* image, int32_t row);

    TKRClassArray<TKRString255> texts;
    TKRArray<int32_t> textWidths; // measured at each drawing; 0 before the first
    uint32_t identifier;
    uint8_t expanded;
    uint8_t selected;
    uint8_t canHaveChildren;
    TKRArray<THierarchicalListItem*> children; // owned, in display order
    THierarchicalListItem* parent;
    const TKRArray<int32_t>* columnStarts;
    TKRUIImageDisplay* images[4];
};

class TKFHierarchicalListPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFHierarchicalListPart();
    static void Create(TKRCountedPtr<TKFHierarchicalListPart>& out);
    // The tree goes with the part.
    ~TKFHierarchicalListPart() override;

    // ---- the main table
    const char* GetClassName() override;
    // Every visible row; the update rectangle is not consulted.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The drop area under the point when the candidate offers the list's flavour.
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                       TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

    // ---- IKFPart
    // Handled (both flags) on a row, not handled elsewhere.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // ---- the responder side
    // No event raises KRErrBadParameter; no key is handled or passed on.
    bool HandleCommandKey(TKRPlatformEvent* event) override;

    // ---- the stream side: the 'CLst' section
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- the owner's operations
    // After the last item of the tree; the first item becomes the root. The new item's
    // identifier.
    uint32_t AppendItem(const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                        bool asChild);
    // Into the target (as its first child) or after it (as its next sibling); a target
    // of KFHierarchicalNoItem appends. 0 when the target names no item.
    uint32_t InsertItem(const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                        bool asChild, uint32_t target);
    // The item with its subtree; 0 removes the whole tree.
    void RemoveItem(uint32_t identifier);
    // The selection in the order it was made: KFHierarchicalNoItem starts, and ends it.
    uint32_t GetNextSelectedItem(uint32_t previous) const;
    // The expanded items whose ancestors are all expanded, depth-first.
    void GetExpandedItems(TKRArray<uint32_t>& out) const;
    // Collapses every item with children, then expands the named ones.
    void SetExpandedItems(const TKRArray<uint32_t>& identifiers);
    void SetDragFlavor(uint32_t flavor) { fDragFlavor = flavor; }
    void SetDrawColumnLines(bool draw);
    void SetColumnStarts(const TKRArray<int32_t>& starts);
    void SetSelfDrop(bool selfDrop) { fSelfDrop = selfDrop; }
    // Its row, when it is visible.
    void InvalidateItem(uint32_t identifier);

    // ---- selection
    // A click on the item with the modifiers; true when the selection changed.
    bool ClickSelect(THierarchicalListItem* item, bool shift, bool control);
    void SelectItem(THierarchicalListItem* item);
    void DeselectItem(THierarchicalListItem* item);
    void DeselectAll();

    // ---- mouse
    // Follows a press on the item's expander until the button goes up; true (and the
    // item toggled) when it was released over the expander.
    bool TrackExpanderClick(THierarchicalListItem* item, const TKRPoint& point, int32_t row,
                            IKRGraphicContext* context);
    // 18 pixels a visible item, the width kept.
    void UpdateSize();

    // ---- drag and drop
    // The dragged identifiers go to the drop area's place.
    void MoveItems(const TKRArray<uint32_t>& dragged, THierarchicalListDropArea* area);
    // A copy changes nothing.
    void CopyItems(const TKRArray<uint32_t>& dragged, THierarchicalListDropArea* area);

    // ---- the tree
    THierarchicalListItem* GetRoot() const { return fRoot; }
    // Null when no item has the identifier.
    THierarchicalListItem* FindItem(uint32_t identifier) const;
    // The visible row of the item; false when it is hidden or absent.
    bool GetItemRow(uint32_t identifier, int32_t& row) const;
    int32_t CountVisibleItems() const;
    // The hit test from the root (row 0, depth 0); null for no item.
    THierarchicalListItem* FindItemAt(const TKRPoint& point, int32_t& row, int32_t& area,
                                      int32_t& detail) const;
    // The whole row across the part.
    TKRRect GetRowRect(int32_t row);
    // The item is in this list's tree.
    bool OwnsItem(const THierarchicalListItem* item) const;

    const TKRArray<uint32_t>& GetSelection() const { return fSelection; }
    const TKRArray<int32_t>& GetColumnStarts() const { return fColumnStarts; }
    bool GetDrawColumnLines() const { return fDrawColumnLines != 0; }
    bool GetSelfDrop() const { return fSelfDrop != 0; }
    uint32_t GetDragFlavor() const { return fDragFlavor; }
    TKRUIImageDisplay& GetImage(int32_t which) { return fImages[which]; }

private:
    THierarchicalListItem* NewItem(const TKRClassArray<TKRString255>& texts, bool canHaveChildren);
    // The item goes after the last item of the tree; its identifier.
    uint32_t AppendToTree(THierarchicalListItem* item, bool asChild);
    // The item goes in at index of parent's children with the identifier, and the
    // items after it and the selection move up by one.
    void PlaceItem(THierarchicalListItem* item, THierarchicalListItem* parent, uint32_t index,
                   uint32_t identifier);
    // Takes the item out of the tree without deleting it: the items after its subtree
    // move down by one, and the selection keeps naming the same items.
    void TakeOutItem(THierarchicalListItem* item);
    // Every identifier after the item's subtree in depth-first order changes by delta.
    static void ShiftFollowing(THierarchicalListItem* item, int32_t delta);
    // From the item (keeping its identifier) to the end of the tree, without gaps.
    void RenumberFrom(THierarchicalListItem* start);
    // Identifier entries of the selection above from (or from and above) change by delta.
    void ShiftSelection(uint32_t from, int32_t delta);
    // Removes the entries of the subtree's identifiers.
    void ForgetSelectionOf(THierarchicalListItem* item);
    void ToggleItem(THierarchicalListItem* item);
    void DrawItem(IKRGraphicContext* context, THierarchicalListItem* item, int32_t& row,
                  int32_t depth, int32_t right);
    void DrawRow(IKRGraphicContext* context, THierarchicalListItem* item, int32_t row,
                 int32_t depth, int32_t right);
    void HandleTextClick(THierarchicalListItem* item, const TKRPoint& point, int32_t row,
                         TKRPlatformEvent* event);
    void HandleExpanderClick(THierarchicalListItem* item, const TKRPoint& point, int32_t row,
                             TKRPlatformEvent* event);
    void StartDrag(const TKRPoint& point, const TKRPoint& screenPoint, int32_t row,
                   TKRPlatformEvent* event);
    void SendItemMessage(uint32_t identifier);

    THierarchicalListItem* fRoot;
    TKRArray<uint32_t> fSelection;
    TKRUIImageDisplay fImages[4];
    TKRArray<int32_t> fColumnStarts;
    uint8_t fDrawColumnLines;
    uint8_t fSelfDrop;
    uint32_t fDragFlavor;
};
