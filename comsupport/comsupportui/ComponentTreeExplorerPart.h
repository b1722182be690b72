// The component tree explorer: a compact tree of rows with previews on the left (the
// tree pane), the selected component's own interface with a row per slot on the right
// (the area pane), a split bar between them. Unlike the tree part it keeps nodes for
// collapsed components too and only marks them invisible, and it may hide the rows of
// leaf components, which are then edited in the area.
#pragma once

#include <cstdint>
#include <vector>

#include "comsupportui/ComponentPreviewQueue.h"
#include "comsupportui/ComponentTreePartCommon.h"

class IKFSplitBarPart;
class TKFTabPart;
class TKFScalableImage;
class TComponentTreeExplorerTreePart;
class TComponentTreeExplorerAreaPart;

constexpr const char* KRComponentTreeExplorerSourceFile =
    "comsupport/comsupportui/ComponentTreeExplorerPart";
enum : int32_t {
    KRExplorerLineNoFrame = 64,
    KRExplorerLineNoFrameOver = 70,
    KRExplorerLineNoPopup = 460,
    KRExplorerLineNoDropTarget = 884,
    KRExplorerLineNoHeader = 1010,
    KRExplorerLineNoComponentName = 1013,
    KRExplorerLineNoLabel = 1016,
    KRExplorerLineNoEditButton = 1019,
    KRExplorerLineNoPreview = 1022,
    KRExplorerLineNoArrow = 1077,
    KRExplorerLineNoParentButton = 1092,
    KRExplorerLineNoAreaPopup = 1880,
    KRExplorerLineNoAreaDropTarget = 1946,
    KRExplorerLineNoEditedComponent = 2155,
    KRExplorerLineNoLargePending = 2187,
    KRExplorerLineNoLargeNone = 2191,
    KRExplorerLineNoTreePane = 2206,
    KRExplorerLineNoTreePaneKind = 2208,
    KRExplorerLineNoAreaPane = 2211,
    KRExplorerLineNoAreaPaneKind = 2213,
    KRExplorerLineNoSplitBar = 2216,
    KRExplorerLineNoSplitBarKind = 2218,
};

constexpr int16_t KRExplorerLargePendingImageID = 12306;
constexpr int16_t KRExplorerLargeNoneImageID = 12308;
constexpr int32_t KRExplorerLargePreviewSize = 60;
// The area's header and the parts it needs.
constexpr int16_t KRExplorerHeaderNodeID = 20000;
// How many ticks a drag rests on a collapsed row before the row expands.
constexpr uint32_t KRExplorerHoverTicks = 30;
// A link cursor over the header's class name while the class may be chosen.
constexpr int32_t KRExplorerChooseClassCursor = 10016;

// What edits a node in a program of its own: Edit answers 0 and hands out the edited
// component, or anything else to leave the node as it is.
class IComponentEditService : public IKRUnknown {
public:
    virtual int32_t Edit(const TComponentPreviewPath& path,
                         TKRCountedPtr<IComponentParameters>* out) = 0;

protected:
    ~IComponentEditService() = default;
};

class TComponentTreeExplorerPart : public TComponentTreePartCommon {
public:
    static const char kClassName[];

    TComponentTreeExplorerPart();
    ~TComponentTreeExplorerPart() override;
    static void Create(TKRCountedPtr<TComponentTreeExplorerPart>& out);
    const char* GetClassName() override { return kClassName; }

    // ---- the node part
    // The common reading, then the panes and the split bar are found and linked.
    void ReadSubParts(TKRiostream& stream) override;
    void Close() override;
    void RedrawNodePreview(TComponentTreeNode* node) override;
    // The area shows the first selected node, then the tree pane lays out.
    void Relayout() override;

    // ---- IComponentTree
    void SetAutoFitLabels(bool on) override;
    void SetHideLeafRows(bool on) override;
    void Rebuild() override;
    void InvalidateNode(TComponentTreeNode* node, bool now) override;

    // ---- the explorer's own
    TComponentTreeNode* FirstSelected();
    void SetEditService(IComponentEditService* service);
    IComponentEditService* GetEditService() const { return fEditService.Get(); }
    void SetChanged() { fChanged = 1; }
    TComponentTreeExplorerTreePart* GetTreePane() const { return fTreePane; }
    TComponentTreeExplorerAreaPart* GetAreaPane() const { return fAreaPane; }
    IKFSplitBarPart* GetSplitBar() const { return fSplitBar; }

private:
    void DropLinks();

    TComponentTreeExplorerTreePart* fTreePane;
    TComponentTreeExplorerAreaPart* fAreaPane;
    IKFSplitBarPart* fSplitBar;
    uint32_t fTreePaneID;
    uint32_t fAreaPaneID;
    TKRCountedPtr<IComponentEditService> fEditService;
};

// The tree pane: one line per visible node with expander, small preview, label and the
// slot's class popup box, all popup boxes on one left edge.
class TComponentTreeExplorerTreePart : public TKFNodePart {
public:
    static const char kClassName[];

    TComponentTreeExplorerTreePart();
    ~TComponentTreeExplorerTreePart() override;
    static void Create(TKRCountedPtr<TComponentTreeExplorerTreePart>& out);
    const char* GetClassName() override { return kClassName; }

    void SetExplorer(TComponentTreeExplorerPart* explorer) { fExplorer = explorer; }
    TComponentTreeExplorerPart* GetExplorer() const { return fExplorer; }

    // ---- the node part
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Never smaller than the rows need.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    void DragEntered(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragExited(const TKRArray<uint32_t>& flavors) override;
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;

    // ---- the pane's own
    // Places the visible rows from the root, fits the split bar when labels are fitted
    // and takes the size the rows need.
    void Layout();
    // The row band of the node with its drop line.
    void InvalidateNodeRow(TComponentTreeNode* node);
    // The node whose row holds the point; with dragging, add rows are skipped and the
    // top 3 pixels of a row, where a drop inserts, count as no row.
    TComponentTreeNode* RowAt(const TKRPoint& point, bool dragging);
    int32_t GetRowHeight() const { return fRowHeight; }
    int32_t GetIndent() const { return fIndent; }
    int16_t GetPopupWidth() const { return fPopupWidth; }
    const TKRRect& GetRemoveButtonRect() const { return fRemoveButtonRect; }
    const TKRPoint& GetContentSize() const { return fContentSize; }
    TComponentTreeNode* GetHoverNode() const { return fHoverNode; }
    uint32_t GetHoverDeadline() const { return fHoverDeadline; }

private:
    void LayoutRow(TComponentTreeNode& node, int32_t x, int32_t y);
    void PlaceNode(uint32_t index, int32_t x, int32_t& y);
    void DrawRow(IKRGraphicContext* context, TComponentTreeNode& node, const TKRRect& clip);
    void DrawImageCentred(IKRGraphicContext* context, const TKRRect& clip, const TKRRect& rect,
                          int16_t imageID);
    void SelectRow(TComponentTreeNode* row, bool shift);
    void ShowSelectedInArea();
    void Hover(const TKRPoint& point, bool entered);

    TComponentTreeExplorerPart* fExplorer;
    int32_t fRowHeight;
    int32_t fIndent;
    TKRCountedPtr<TKFScalableImage> fPopupFrame;
    TKRCountedPtr<TKFScalableImage> fPopupFrameOver;
    int16_t fPopupWidth;
    TKRRect fRemoveButtonRect;
    TKRPoint fContentSize;
    TComponentTreeNode* fHoverNode;
    uint32_t fHoverRebuild;
    uint32_t fHoverDeadline;
};

// One row of the area: the child node it shows, its row part, the separator above it
// and its 'popI' and 'prei' parts. Valid until the area shows another node.
struct TExplorerAreaRow {
    TComponentTreeNode* node = nullptr;
    TKFLeafPart* part = nullptr;
    TKFLeafPart* separator = nullptr;
    TKFLeafPart* popup = nullptr;
    TKFLeafPart* preview = nullptr;
};

// The area pane: the shown node's header ('Node' 20000 with 'cmpn', 'name', 'wizB' and
// 'prev'), below it the body built for the node.
class TComponentTreeExplorerAreaPart : public TKFNodePart {
public:
    static const char kClassName[];

    TComponentTreeExplorerAreaPart();
    ~TComponentTreeExplorerAreaPart() override;
    static void Create(TKRCountedPtr<TComponentTreeExplorerAreaPart>& out);
    const char* GetClassName() override { return kClassName; }

    void SetExplorer(TComponentTreeExplorerPart* explorer) { fExplorer = explorer; }
    TComponentTreeExplorerPart* GetExplorer() const { return fExplorer; }

    // Shows the node, none clearing the pane; the body is built anew.
    void ShowNode(TComponentTreeNode* node);
    TComponentTreeNode* GetNode() const { return fNode; }
    // The header's state from the shown node.
    void UpdateHeader();
    // The node's header or row.
    void InvalidateNodeArea(TComponentTreeNode* node);
    // Edits the node with the explorer's edit service.
    void EditNode(TComponentTreeNode* node);

    // ---- the node part
    void ReadSubParts(TKRiostream& stream) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFNodePart::HandleMessage;
    void Close() override;

    TKFNodePart* GetHeader() const { return fHeader.Get(); }
    TKFLeafPart* GetComponentNameText() const { return fComponentNameText; }
    TKFLeafPart* GetLabelText() const { return fLabelText; }
    TKFLeafPart* GetEditButton() const { return fEditButton; }
    TKFLeafPart* GetPreviewPart() const { return fPreviewPart; }
    const TKRPoint& GetContentSize() const { return fContentSize; }
    TKFLeafPart* GetBody() const { return fBody.Get(); }
    const std::vector<TExplorerAreaRow>& GetRows() const { return fRows; }

private:
    void RemoveBody();
    void CloseRetired();
    TKFLeafPart* HeaderPart(uint32_t id, int32_t line);
    void BuildBody(IComponentParameters* component);
    void AddRow(TKFNodePart* container, TComponentTreeNode* child, int32_t index);
    // The interface part bound to the component; null when none comes out.
    void MakeInterface(IComponentParameters* component, int32_t id,
                       TKRCountedPtr<TKFLeafPart>& out);
    void Bind(IComponentParameters* component, TKFLeafPart* content,
              TKRCountedPtr<TKFLeafPart>& out);
    // The interface part itself, unbound; null when none comes out.
    void MakeContent(IComponentParameters* component, int32_t id,
                     TKRCountedPtr<TKFLeafPart>& content);
    // 'Node' 5001: the component's interface and its secondary component's as two tabs;
    // null when the tabs resource does not load.
    void MakeTabbedInterface(IComponentParameters* component, int32_t id,
                             TKRCountedPtr<TKFLeafPart>& out);
    // The two tabs into the tab part, sized to the larger interface and the strip.
    void FillTabs(IComponentParameters* component, int32_t id, TKFTabPart* tabs,
                  TKFLeafPart* strip);
    // The row whose part holds the sender; -1 for none.
    int32_t RowOfSender(TKFLeafPart* sender);
    bool ClassMayChange() const;

    TComponentTreeExplorerPart* fExplorer;
    TKRCountedPtr<TKFNodePart> fHeader;
    TKFLeafPart* fComponentNameText;
    TKFLeafPart* fLabelText;
    TKFLeafPart* fEditButton;
    TKFLeafPart* fPreviewPart;
    TKRPoint fHeaderSize;
    TKRPoint fContentSize;
    TComponentTreeNode* fNode;
    TComponentSlotSettings fSettings;
    TKRCountedPtr<TKFLeafPart> fBody;
    std::vector<TExplorerAreaRow> fRows;
    // Bodies taken away while one of their buttons was being handled: the button is
    // still running, so they are closed at the next showing outside a message.
    std::vector<TKRCountedPtr<TKFLeafPart>> fRetired;
    int32_t fInMessage;
};
