// The registered component tree: one scrolling area of rows (expander, label, a popup
// box with the slot's class) left of a divider, and right of it the user interfaces of
// the expanded components, embedded. Collapsed components get no rows.
#pragma once

#include <cstdint>

#include "comsupportui/ComponentTreePartCommon.h"
#include "parts/KFMouseAction.h"

class TKFScalableImage;
class TPopupFamilyID;

constexpr const char* KRComponentTreePartSourceFile = "comsupport/comsupportui/ComponentTreePart";
enum : int32_t {
    KRComponentTreePartLineNoFrame = 238,
    KRComponentTreePartLineNoFrameOver = 244,
    KRComponentTreePartLineNoInterfaceNode = 871,
    KRComponentTreePartLineNoInterfaceComponent = 874,
    KRComponentTreePartLineNoSecondaryTab = 913,
    KRComponentTreePartLineNoMainTab = 914,
    KRComponentTreePartLineNoInterfacePart = 964,
    KRComponentTreePartLineNoPopup = 1422,
};

constexpr int16_t KRComponentTreePopupFrameID = 10026;
constexpr int16_t KRComponentTreePopupFrameOverID = 10027;
constexpr int16_t KRComponentTreePopupWidthID = 1000;
constexpr uint32_t KRComponentTreePopupWidthType = 0x63747077; // 'ctpw'
constexpr int32_t KRComponentTreeDividerCursor = 10023;
// The tab part that holds a tabbed interface: 'TbsX' with its tab area 'TabA'.
constexpr int16_t KRComponentTreeTabsNodeID = 5001;
enum : int16_t {
    KRComponentTreeRemoveImage = 12300,
    KRComponentTreeExpandedImage = 12301,
    KRComponentTreeCollapsedImage = 12302,
    KRComponentTreeLeafImage = 12303,
    KRComponentTreeAddImage = 12304,
    KRComponentTreePopupArrowImage = 10029,
};
constexpr int32_t KRComponentTreeDividerMin = 100;
constexpr int32_t KRComponentTreeDividerMax = 500;
// The message selection changes send up the chain.
constexpr uint32_t KRComponentTreeMessageSelectionChanged = 5122;

class TComponentTreePart : public TComponentTreePartCommon {
public:
    static const char kClassName[];

    TComponentTreePart();
    ~TComponentTreePart() override;
    static void Create(TKRCountedPtr<TComponentTreePart>& out);
    // Its own name, so that a written tree reads back as a tree, not a plain node.
    const char* GetClassName() override { return kClassName; }

    // ---- the node part
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    void DrawInContext(IKRGraphicContext* context, const TKRRect& update) override;
    void SetSize(const TKRPoint& size, bool invalidate, bool notify) override;
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TComponentTreePartCommon::HandleMessage;
    void Close() override;
    void RedrawNodePreview(TComponentTreeNode*) override {}
    void Relayout() override;

    // ---- IComponentTree
    void SetAutoFitLabels(bool on) override;
    void SetHideLeafRows(bool) override { fHideLeafRows = 0; }
    void InvalidateNode(TComponentTreeNode* node, bool now) override;

    // ---- added to the table
    virtual void DrawRow(IKRGraphicContext* context, TComponentTreeNode* node, const TKRRect& clip);
    virtual void DrawImageCentred(IKRGraphicContext* context, const TKRRect& clip,
                                  const TKRRect& rect, int16_t imageID);
    virtual void DrawTreeAndRows(IKRGraphicContext* context, const TKRRect& clip);
    virtual void DrawRowBackgrounds(IKRGraphicContext* context, const TKRRect& clip);
    virtual void DrawDivider(IKRGraphicContext* context, const TKRRect& clip);
    virtual void DrawDropMarks(IKRGraphicContext* context, const TKRRect& clip);

    // ---- the divider
    // Moves the divider and the interfaces with it; the part's width follows.
    void MoveDivider(int32_t x, bool redraw);
    void FitDivider();
    // Every embedded interface at the divider, redrawn.
    void PlaceInterfaces();
    int32_t GetDivider() const { return fDivider; }
    int32_t GetRowHeight() const { return fRowHeight; }
    int16_t GetPopupWidth() const { return fPopupWidth; }
    const TKRRect& GetRemoveButtonRect() const { return fRemoveButtonRect; }
    TKFLeafPart* GetCover() const { return fCover.Get(); }
    // The node whose row holds the point; with rowsOnly the add rows are skipped and
    // only the row rectangle counts.
    TComponentTreeNode* RowAt(const TKRPoint& point, bool rowsOnly);
    // Opens the class popup for the node, in insert mode at its add button.
    void OpenClassPopup(TComponentTreeNode* node, bool insert, bool unfiltered,
                        const TKRPoint& point, const TKRRect& rect, TKRPlatformEvent* event);

private:
    void LayoutRow(TComponentTreeNode& node, int32_t x, int32_t y);
    void PlaceNode(uint32_t index, int32_t x, int32_t& y, int32_t& widest);
    void EmbedInterface(TComponentTreeNode& node);
    // The component's and its secondary component's interfaces as two tabs; null
    // without the tab part's resource.
    void MakeTabbedInterface(IComponentParameters* component, TKRCountedPtr<TKFLeafPart>& out);
    int32_t InterfacesRight();
    void FitWidth();

    int32_t fIndent;
    int32_t fInterfaceGap;
    int32_t fDivider;
    int32_t fRowHeight;
    TKRRect fRemoveButtonRect;
    TKRCountedPtr<TKFNodePart> fCover;
    TKRCountedPtr<TKFScalableImage> fPopupFrame;
    TKRCountedPtr<TKFScalableImage> fPopupFrameOver;
    int16_t fPopupWidth;
    uint8_t fInLayout;
};

// Drags the divider: x clamped into 100 to 500, the tree redrawn at each step until a
// step takes longer than 250 milliseconds, the interfaces laid out once more at the end.
class TComponentTreeDividerAction : public TKFMouseAction {
public:
    TComponentTreeDividerAction(TComponentTreePart* tree, const TKRPoint& start);
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    bool RedrawsAtOnce() const { return fRedraw != 0; }

private:
    TComponentTreePart* fTree;
    int32_t fLastX;
    uint8_t fRedraw;
};
