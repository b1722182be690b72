// The part hierarchy list: the tree of a visual editor window as indented rows, one per
// part, depth first from the root, with a disclosure icon on every container that has
// children, the part's ID and its kind's description. Rows are selected with the mouse
// (the window passes the selection on to the editor window), containers collapse, the
// column stops are dragged, and selected rows are dragged to a new place in the tree;
// the drop goes to the window as a re-parent request.
#pragma once

#include <cstdint>
#include <vector>

#include "KRArray.h"
#include "KRColorRGB16.h"
#include "KRTextStyle.h"
#include "KRUIImageDisplay.h"
#include "parts/KFDropArea.h"
#include "parts/KFLeafPart.h"
#include "parts/KFMouseAction.h"
#include "parts/KFPartDropCandidate.h"

// The disclosure icons of the program's resources.
enum : int16_t {
    QMHierarchyCollapsedIconID = 12100,
    QMHierarchyCollapsedPressedIconID = 12101,
    QMHierarchyExpandedIconID = 12102,
    QMHierarchyExpandedPressedIconID = 12103,
};

// The list's geometry.
enum : int32_t {
    QMHierarchyRowHeight = 20,
    QMHierarchyIndent = 10,
    QMHierarchyNameLeft = 25,
    QMHierarchyIconLeft = 5,
    // The second column stop lies this far right of the first one's.
    QMHierarchyDescriptionGap = 20,
};

enum : int32_t {
    QMHierarchyColumnCommand = 23261,
    QMHierarchyDisclosureCommand = 23262,
};

// What the list asks of its window with a drop: a QMReparentRequest as data.
constexpr uint32_t QMHierarchyDropMessage = 23236;

// One visible row: the part and its depth below the root.
struct QMHierarchyRow {
    TKFLeafPart* part;
    int32_t depth;
};

class TQMPartHierarchyPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TQMPartHierarchyPart();
    ~TQMPartHierarchyPart() override;
    static void Create(TKRCountedPtr<TQMPartHierarchyPart>& out);
    const char* GetClassName() override;

    // ---- the tree
    // A new root empties the collapsed and selected lists and lays the list out.
    void SetRoot(TKFLeafPart* root);
    TKFLeafPart* GetRoot() const { return fRoot.Get(); }
    // As high as its rows; the column stops back to 0, half the width and 20 more,
    // unless they were read from the record.
    void Relayout();

    // ---- rows
    void GetRows(std::vector<QMHierarchyRow>& rows);
    // Null (and depth -1) past the rows.
    TKFLeafPart* GetPartAtRow(int32_t row, int32_t* depth = nullptr);
    // -1 for a part with no visible row.
    int32_t GetRowOfPart(TKFLeafPart* part);

    // ---- collapsed containers and selected parts
    void ToggleCollapsed(TKFLeafPart* part);
    bool IsCollapsed(TKFLeafPart* part) const;
    const TKRCountedPtrArray<TKFLeafPart>& GetCollapsed() const { return fCollapsed; }
    // The list given back after a rebuild: laid out and invalidated.
    void SetCollapsed(const TKRCountedPtrArray<TKFLeafPart>& collapsed);
    void ToggleSelected(TKFLeafPart* part);
    void AddSelected(TKFLeafPart* part);
    void ClearSelected();
    bool IsSelected(TKFLeafPart* part) const;
    const TKRCountedPtrArray<TKFLeafPart>& GetSelected() const { return fSelected; }
    // Message 5 to the listeners (the window), which passes the selection on.
    void ReportSelection();

    // ---- columns
    TKRArray<int32_t>& GetColumnStops() { return fColumnStops; }
    void SetColumnStops(const std::vector<int32_t>& stops);
    bool HasFixedColumns() const { return fFixedColumns != 0; }
    bool DrawsColumnLines() const { return fColumnLines != 0; }

    // ---- feedback of the trackers and the drop
    int32_t GetPressedRow() const { return fPressedRow; }
    void SetPressedRow(int32_t row);
    int32_t GetInsertionRow() const { return fInsertionRow; }
    int32_t GetInsertionDepth() const { return fInsertionDepth; }
    // -1 takes the line away; the old and the new line are invalidated.
    void SetInsertion(int32_t row, int32_t depth);

    // The rectangle of the part's name in its row (label height, centred), relative to
    // the part.
    TKRRect GetLabelRect(TKFLeafPart* part, int32_t row, int32_t depth);
    // The window the list lies in, or null.
    TKFLeafPart* GetOwnWindow();
    // The text shown for an ID: decimal below 'AAAA', else its four characters.
    static TKRDynamicString IDText(int32_t id);

    // ---- the framework part
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The arrow keys with the command modifier are taken and do nothing.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                       TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    void Disconnect() override;

    // ---- the 'PHry' section: 'NClm', 'CSrt', 'DrwL'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

protected:
    // A drag of the selected rows from the press (part coordinates).
    virtual void StartDrag(const TKRPoint& point, int32_t pressedRow);

private:
    void CollectRows(TKFLeafPart* part, int32_t depth, std::vector<QMHierarchyRow>& rows);
    void DrawRow(IKRGraphicContext* context, const QMHierarchyRow& row, int32_t index);

    TKRCountedPtr<TKFLeafPart> fRoot;
    TKRUIImageDisplay fCollapsedIcon;
    TKRUIImageDisplay fCollapsedPressedIcon;
    TKRUIImageDisplay fExpandedIcon;
    TKRUIImageDisplay fExpandedPressedIcon;
    TKRArray<int32_t> fColumnStops;
    uint8_t fColumnLines;
    // Counted: a part deleted from the tree may still be named here until the next
    // rebuild.
    TKRCountedPtrArray<TKFLeafPart> fCollapsed;
    TKRCountedPtrArray<TKFLeafPart> fSelected;
    int32_t fRowHeight;
    int32_t fIndent;
    int32_t fNameLeft;
    int32_t fIconLeft;
    uint8_t fFixedColumns;
    TKRColorRGB16 fSelectionColor;
    int32_t fPressedRow;
    int32_t fInsertionRow;
    int32_t fInsertionDepth;
};

// The dragged rows: the parts stay in their tree while the drag runs (nothing is taken
// out or put back); 'PDrg' gives them, 'PIDs' their IDs. It draws the pressed row's
// label and frames every dragged row in red.
class QMHierarchyDragItem : public TKFPartDropCandidate {
public:
    QMHierarchyDragItem(TKFLeafPart* window, const TKRCountedPtrArray<TKFLeafPart>& parts,
                        const TKRString& label, const TKRRect& labelRect,
                        const std::vector<TKRRect>& rowRects, const TKRTextStyle& style);
    ~QMHierarchyDragItem() override;

    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    void DragStarted() override;
    void DragEnded(bool dropped) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    TKFLeafPart* GetSourceWindow() const { return fWindow.Get(); }
    const std::vector<TKRRect>& GetRowRects() const { return fRowRects; }
    const TKRRect& GetLabelRect() const { return fLabelRect; }

private:
    TKRCountedPtr<TKFLeafPart> fWindow;
    TKRDynamicString fLabel;
    TKRRect fLabelRect;
    std::vector<TKRRect> fRowRects;
    TKRTextStyle fStyle;
};

// A place in the list a drag of its own window's rows may drop on: the row, the depth
// the parts take, and whether the first goes into the row's part.
class QMHierarchyDropCandidate : public TKFDropArea {
public:
    QMHierarchyDropCandidate(TQMPartHierarchyPart* list, int32_t row, int32_t depth, bool into);
    ~QMHierarchyDropCandidate() override;

    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    void DropAreaHighlight(bool on) override;
    bool HasSameOwner(TKFDropArea* other) override;
    // The dragged parts with the target to the list's listeners as message 23236.
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;

    int32_t GetRow() const { return fRow; }
    int32_t GetDepth() const { return fDepth; }
    bool IsInto() const { return fInto != 0; }

    // The candidate for a point of the list (part coordinates) and a drag's parts, or
    // null: none over a dragged part or inside a dragged branch.
    static void Find(TQMPartHierarchyPart* list, const TKRPoint& point,
                     const TKRCountedPtrArray<TKFLeafPart>& dragged,
                     TKRCountedPtr<TKFDropArea>* out);

private:
    TKRCountedPtr<TQMPartHierarchyPart> fList;
    int32_t fRow;
    int32_t fDepth;
    uint8_t fInto;
};

// The press on a container's disclosure icon: the icon shows pressed while the mouse is
// inside it; released inside, the container collapses or opens.
class QMHierarchyDisclosureTracker : public TKFMouseAction {
public:
    QMHierarchyDisclosureTracker(TQMPartHierarchyPart* list, const TKRPoint& point,
                                 TKFLeafPart* container, const TKRRect& icon, int32_t row);
    ~QMHierarchyDisclosureTracker() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    TKRCountedPtr<TQMPartHierarchyPart> fList;
    TKRPoint fPoint;
    TKRCountedPtr<TKFLeafPart> fContainer;
    TKRRect fIcon;
    int32_t fRow;
};

// A column stop dragged: it follows the mouse, never left of the stop before it, and
// every later stop moves by as much.
class QMHierarchyColumnTracker : public TKFMouseAction {
public:
    QMHierarchyColumnTracker(TQMPartHierarchyPart* list, const TKRPoint& point, uint32_t column);
    ~QMHierarchyColumnTracker() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    TKRCountedPtr<TQMPartHierarchyPart> fList;
    std::vector<int32_t> fStops;
    uint32_t fColumn;
};
