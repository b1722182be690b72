// The hierarchical list: a leaf part that shows a tree of items, one item a row of 18
// pixels, with an expander triangle for items that have children, text columns,
// multiple selection, a double-click message and the rearranging of its items by drag
// and drop. The part owns the items; its owner builds the tree through the part and
// names items by the identifiers the part gives them, which increase strictly in
// depth-first order (the root is 0). The part keeps its height at that of its visible
// rows so that an enclosing scroll part can scroll it. Its section is 'CLst'; items,
// selection and expansion are never stored.
//
// The editor's form (KFIsEditorBuild) is richer: its owner reaches it through
// IKFHierarchicalListPart, each item may hold an item object that hears of selection
// and expansion and says whether the item has children, the root may go without a row,
// multiple selection can be switched off, rows are 17 pixels drawn as inset bars with
// tree lines and every column moves with the level, a press follows the pointer, a drag
// resting over an item selects it, and the part stays at least as large as its parent.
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

class IKFHierarchicalListPart;
class THierarchicalListDropArea;
class THierarchicalListItem;

// Answered by the editor's form with its IKFHierarchicalListPart side, and with the
// part itself; the extractor's form answers neither.
extern const KRInterfaceId g_KFHierarchicalListPartInterfaceID;
extern const KRInterfaceId g_KFHierarchicalListPartClassID;

// What an owner attaches to an item of the editor's form: the list tells it of the
// item's selection and expansion and asks whether the item has children, so that a
// branch can be filled only when it is opened. The item holds one reference.
class IKFHierarchicalListItemObject : public IKRUnknown {
public:
    // Asked while an item without child items is drawn: its triangle shows only then.
    virtual bool HasChildren() = 0;
    virtual void Selected() = 0;
    virtual void Deselected() = 0;
    // The item was just expanded by its triangle, or added expanded: children may be
    // added now.
    virtual void WillExpand(THierarchicalListItem* item, IKFHierarchicalListPart* list) = 0;
    // From NotifyExpandedStates only.
    virtual void SetExpandedState(uint8_t expanded) = 0;
    // Once, when the item is added to a list that has a root: its expanded byte.
    virtual bool StartsExpanded() = 0;

protected:
    ~IKFHierarchicalListItemObject() = default;
};

// Where the list raises its errors from.
constexpr const char* KFHierarchicalListPartSourcePath = "krf/KFHierarchicalListPart";
constexpr int32_t KFHierarchicalListLineNoEvent = 406;
constexpr int32_t KFHierarchicalListEditorLineNoEvent = 453;
constexpr int32_t KFHierarchicalListLineSelectRowNoRoot = 746;
constexpr int32_t KFHierarchicalListLineSelectItemNoRoot = 756;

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

// The editor's form: 17-pixel rows, every column counted from the indent edge
// 10 x depth + 25, the expander 3 right of the level's start.
constexpr int32_t KFHierarchicalEditorRowHeight = 17;
constexpr int32_t KFHierarchicalEditorIndentEdge = 25;
constexpr int32_t KFHierarchicalEditorDefaultColumnStart = 0;
// A drag that rests this many ticks over an unselected item selects it.
constexpr uint32_t KFHierarchicalHoverTicks = 10;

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
                          const TKRArray<int32_t>* columnStarts, TKRUIImageDisplay* const* images,
                          IKFHierarchicalListItemObject* object = nullptr);
    // The children go with the item.
    ~THierarchicalListItem();
    THierarchicalListItem(const THierarchicalListItem&) = delete;
    THierarchicalListItem& operator=(const THierarchicalListItem&) = delete;

    // The item under a point of the part, this item being on the given row at the given
    // depth; row comes back as the found item's row. Null for no item.
    THierarchicalListItem* FindItemAt(const TKRPoint& point, int32_t& row, int32_t depth,
                                      int32_t& area, int32_t& detail);
    // The same in the editor's geometry: row counts the items with a row, the one
    // before this item's given.
    THierarchicalListItem* FindItemAtEditor(const TKRPoint& point, int32_t& row, int32_t depth,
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
    // The editor's: moved with the depth, on 17-pixel rows.
    static TKRRect EditorExpanderRect(const TKRUIImageDisplay* image, int32_t row, int32_t depth);
    // The editor's indent edge at the depth, from which its columns count.
    static int32_t EditorIndentEdge(int32_t depth);
    // Child items, or an object that says there are.
    bool ShowsExpander();

    TKRCountedPtr<IKFHierarchicalListItemObject> object; // may be null
    TKRClassArray<TKRString255> texts;
    TKRArray<int32_t> textWidths; // measured at each drawing; 0 before the first
    uint32_t identifier;
    uint8_t expanded;
    uint8_t selected;
    uint8_t canHaveChildren;
    uint8_t shown; // only the root's ever clears (the editor's show root)
    TKRArray<THierarchicalListItem*> children; // owned, in display order
    THierarchicalListItem* parent;
    const TKRArray<int32_t>* columnStarts;
    TKRUIImageDisplay* images[4];
};

// The owner's whole interface to the editor's form, in the order of its operations.
// Identifiers are those the list gives its items.
class IKFHierarchicalListPart : public IKRUnknown {
public:
    // The height of the rows and the widest item, at least the parent's size.
    virtual void UpdateSize() = 0;
    virtual uint32_t GetNextSelectedItem(uint32_t previous) const = 0;
    virtual const TKRArray<uint32_t>& GetSelection() const = 0;
    virtual void DeselectAll() = 0;
    // The item of the identifier, or the one that holds the object, by the selection
    // rules; nothing without such an item. A list without a root raises
    // KRErrBadParameter (lines 746 and 756).
    virtual void SelectRow(uint32_t identifier) = 0;
    virtual void SelectItem(IKFHierarchicalListItemObject* object) = 0;
    virtual void ToggleItemSelection(uint32_t identifier) = 0;
    // Every item's object hears its expanded byte, depth-first.
    virtual void NotifyExpandedStates() = 0;
    // No reference added; null for none.
    virtual IKFHierarchicalListItemObject* GetItemObject(uint32_t identifier) = 0;
    virtual uint32_t InsertItem(IKFHierarchicalListItemObject* object,
                                const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                                bool asChild, uint32_t target) = 0;
    virtual uint32_t AppendItem(IKFHierarchicalListItemObject* object,
                                const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                                bool asChild) = 0;
    // The last item depth-first; 0 without a root.
    virtual uint32_t GetLastItemID() const = 0;
    virtual void RemoveItem(uint32_t identifier) = 0;
    virtual void InvalidateItem(uint32_t identifier) = 0;
    virtual void GetExpandedItems(TKRArray<uint32_t>& out) const = 0;
    // Collapses every item with children and the root, then gives the named ones the
    // state.
    virtual void SetExpandedItems(const TKRArray<uint32_t>& identifiers, uint8_t state) = 0;
    virtual void MoveItems(const TKRArray<uint32_t>& dragged, THierarchicalListDropArea* area) = 0;
    virtual void CopyItems(const TKRArray<uint32_t>& dragged, THierarchicalListDropArea* area) = 0;
    virtual uint32_t GetDragFlavor() const = 0;
    virtual bool GetDrawColumnLines() const = 0;
    virtual const TKRArray<int32_t>& GetColumnStarts() const = 0;
    virtual void SetDragFlavor(uint32_t flavor) = 0;
    virtual void SetDrawColumnLines(bool draw) = 0;
    virtual void SetColumnStarts(const TKRArray<int32_t>& starts) = 0;
    virtual bool GetShowRoot() const = 0;
    // The root's row comes or goes; neither redrawn nor resized.
    virtual void SetShowRoot(bool show) = 0;
    virtual bool GetMultipleSelection() const = 0;
    // The selection as it is stays.
    virtual void SetMultipleSelection(bool multiple) = 0;
    // The item's texts; nothing for an identifier that names none.
    virtual void GetItemTexts(TKRClassArray<TKRString255>& out, uint32_t identifier) = 0;

protected:
    ~IKFHierarchicalListPart() = default;
};

class TKFHierarchicalListPart : public TKFLeafPart, public IKFHierarchicalListPart {
public:
    static const char kClassName[];

    TKFHierarchicalListPart();
    static void Create(TKRCountedPtr<TKFHierarchicalListPart>& out);
    // The tree goes with the part.
    ~TKFHierarchicalListPart() override;

    // ---- the main table
    // The editor's form answers its two identifiers.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    // Every visible row; the update rectangle is not consulted.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The drop area under the point when the candidate offers the list's flavour.
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                       TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

    // The editor's form stays at least as large as its parent.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;

    // ---- IKFPart
    // Handled (both flags) on a row, not handled elsewhere.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The editor's form: a drag resting over an unselected item selects it alone.
    void DragEntered(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragExited(const TKRArray<uint32_t>& flavors) override;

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
    uint32_t AppendItem(IKFHierarchicalListItemObject* object,
                        const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                        bool asChild) override;
    // Into the target (as its first child) or after it (as its next sibling); a target
    // of KFHierarchicalNoItem appends. 0 when the target names no item.
    uint32_t InsertItem(const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                        bool asChild, uint32_t target);
    uint32_t InsertItem(IKFHierarchicalListItemObject* object,
                        const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                        bool asChild, uint32_t target) override;
    // The item with its subtree; 0 removes the whole tree.
    void RemoveItem(uint32_t identifier) override;
    // The selection in the order it was made: KFHierarchicalNoItem starts, and ends it.
    uint32_t GetNextSelectedItem(uint32_t previous) const override;
    // The expanded items whose ancestors are all expanded, depth-first.
    void GetExpandedItems(TKRArray<uint32_t>& out) const override;
    // Collapses every item with children, then expands the named ones.
    void SetExpandedItems(const TKRArray<uint32_t>& identifiers);
    void SetExpandedItems(const TKRArray<uint32_t>& identifiers, uint8_t state) override;
    void SetDragFlavor(uint32_t flavor) override { fDragFlavor = flavor; }
    void SetDrawColumnLines(bool draw) override;
    void SetColumnStarts(const TKRArray<int32_t>& starts) override;
    void SetSelfDrop(bool selfDrop) { fSelfDrop = selfDrop; }
    // Its row, when it is visible.
    void InvalidateItem(uint32_t identifier) override;

    // ---- the rest of the editor's interface
    void SelectRow(uint32_t identifier) override;
    void SelectItem(IKFHierarchicalListItemObject* object) override;
    void ToggleItemSelection(uint32_t identifier) override;
    void NotifyExpandedStates() override;
    IKFHierarchicalListItemObject* GetItemObject(uint32_t identifier) override;
    uint32_t GetLastItemID() const override;
    bool GetShowRoot() const override { return fShowRoot != 0; }
    void SetShowRoot(bool show) override;
    bool GetMultipleSelection() const override { return fMultipleSelection != 0; }
    void SetMultipleSelection(bool multiple) override { fMultipleSelection = multiple; }
    void GetItemTexts(TKRClassArray<TKRString255>& out, uint32_t identifier) override;
    // The item that holds the object; null for none.
    THierarchicalListItem* FindItemWithObject(const IKFHierarchicalListItemObject* object) const;
    THierarchicalListItem* GetHoverItem() const { return fHoverItem; }

    // ---- selection
    // A click on the item with the modifiers; true when the selection changed.
    bool ClickSelect(THierarchicalListItem* item, bool shift, bool control);
    void SelectItem(THierarchicalListItem* item);
    void DeselectItem(THierarchicalListItem* item);
    void DeselectAll() override;

    // ---- mouse
    // Follows a press on the item's expander until the button goes up; true (and the
    // item toggled) when it was released over the expander.
    bool TrackExpanderClick(THierarchicalListItem* item, const TKRPoint& point, int32_t row,
                            IKRGraphicContext* context);
    // 18 pixels a visible item, the width kept (the editor's form: see the interface).
    void UpdateSize() override;

    // ---- drag and drop
    // The dragged identifiers go to the drop area's place.
    void MoveItems(const TKRArray<uint32_t>& dragged, THierarchicalListDropArea* area) override;
    // A copy changes nothing.
    void CopyItems(const TKRArray<uint32_t>& dragged, THierarchicalListDropArea* area) override;

    // ---- the tree
    THierarchicalListItem* GetRoot() const { return fRoot; }
    // Null when no item has the identifier.
    THierarchicalListItem* FindItem(uint32_t identifier) const;
    // The visible row of the item; false when it is hidden or absent.
    bool GetItemRow(uint32_t identifier, int32_t& row) const;
    int32_t CountVisibleItems() const;
    // The hit test from the root (row 0, depth 0; the editor's from row -1); null for no
    // item.
    THierarchicalListItem* FindItemAt(const TKRPoint& point, int32_t& row, int32_t& area,
                                      int32_t& detail) const;
    // The whole row across the part (17 pixels high in the editor's form).
    TKRRect GetRowRect(int32_t row);
    int32_t GetRowHeight() const;
    // The item is in this list's tree.
    bool OwnsItem(const THierarchicalListItem* item) const;

    const TKRArray<uint32_t>& GetSelection() const override { return fSelection; }
    const TKRArray<int32_t>& GetColumnStarts() const override { return fColumnStarts; }
    bool GetDrawColumnLines() const override { return fDrawColumnLines != 0; }
    bool GetSelfDrop() const { return fSelfDrop != 0; }
    uint32_t GetDragFlavor() const override { return fDragFlavor; }
    TKRUIImageDisplay& GetImage(int32_t which) { return fImages[which]; }

private:
    THierarchicalListItem* NewItem(const TKRClassArray<TKRString255>& texts, bool canHaveChildren,
                                   IKFHierarchicalListItemObject* object = nullptr);
    // Both forms' adding; the new item comes back in added (null when none went in).
    uint32_t AddItem(IKFHierarchicalListItemObject* object,
                     const TKRClassArray<TKRString255>& texts, bool canHaveChildren, bool asChild,
                     uint32_t target, bool insert);
    // The editor's: the object of a placed item says whether it starts expanded.
    void ItemAdded(THierarchicalListItem* item);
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
    // The editor's form.
    void DrawContentEditor(IKRGraphicContext* context);
    void DrawItemEditor(IKRGraphicContext* context, THierarchicalListItem* item, int32_t& row,
                        int32_t depth, int32_t right);
    void DrawRowEditor(IKRGraphicContext* context, THierarchicalListItem* item, int32_t row,
                       int32_t depth, int32_t right);
    void HandleMouseDownEditor(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent* event);
    void UpdateSizeEditor();
    // The editor's form: the selection changed by a press, shown at once and told.
    void ShowSelectionChange(uint32_t identifier);

    THierarchicalListItem* fRoot;
    TKRArray<uint32_t> fSelection;
    TKRUIImageDisplay fImages[4];
    TKRArray<int32_t> fColumnStarts;
    uint8_t fDrawColumnLines;
    uint8_t fSelfDrop;
    uint8_t fShowRoot;
    uint8_t fMultipleSelection;
    uint32_t fDragFlavor;
    uint32_t fHoverDeadline;           // in ticks
    THierarchicalListItem* fHoverItem; // under a drag passing over; not owned
};
