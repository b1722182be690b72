// The collapsible part: a node part of a one-line header (an arrow image and a title)
// over one child, the content part, that a click on the arrow or a double click
// anywhere shows or hides. While the content is hidden a second child, the collapsed
// part, may stand beside the header instead. The part sizes itself round header and
// body, so that an enclosing column stacks its sections again whenever one opens or
// closes. Its tokens follow the node part's in 'Node'.
#pragma once

#include <cstdint>

#include "KRFixedString.h"
#include "KRRect.h"
#include "KRTextStyle.h"
#include "parts/KFFillAttributes.h"
#include "parts/KFNodePart.h"

class IKFCollapsibleListPart;

// The editor's form answers it with the collapsible interface; the stacking part finds
// its sections by it.
extern const KRInterfaceId g_KFCollapsiblePartInterfaceID;

// The arrow: neutral (also the header's reference size), collapsed and expanded.
constexpr int16_t KFCollapsibleNeutralArrowImage = 11500;
constexpr int16_t KFCollapsibleCollapsedArrowImage = 11501;
constexpr int16_t KFCollapsibleExpandedArrowImage = 11502;

// Other states are stored but show or hide nothing.
enum : int32_t {
    KFCollapseStateExpanded = 0,
    KFCollapseStateCollapsed = 1,
};

// Any other style is drawn and placed as the gradient header.
enum : int32_t {
    KFHeaderStyleGradient = 0,
    KFHeaderStyleRuled = 1,
    KFHeaderStyleRuledBelow = 2,
    KFHeaderStylePlain = 3,
};

class IKFCollapsiblePart : public IKRUnknown {
public:
    // The title without redraw, the state with redraw, then the content.
    virtual void Configure(const TKRString& title, IKFPart* content, int32_t state) = 0;
    virtual void GetTitle(TKRString& title) = 0;
    virtual void SetTitle(const TKRString& title, bool redraw) = 0;
    // This setter and those of the fills and of the fill-header flag neither draw nor
    // lay out.
    virtual void SetCollapsibleFlag(bool collapsible) = 0;
    virtual bool GetCollapsibleFlag() = 0;
    virtual void SetCollapseState(int32_t state, bool redraw) = 0;
    // State 1 becomes 0, any other 1.
    virtual void ToggleCollapseState(bool redraw) = 0;
    virtual int32_t GetCollapseState() = 0;
    // Null for none; an old content part is invalidated, removed and closed.
    virtual void SetContentPart(IKFPart* part) = 0;
    virtual void GetContentPart(TKRCountedPtr<IKFPart>& out) = 0;
    // Null for none; an old collapsed part is only removed.
    virtual void SetCollapsedPart(IKFPart* part) = 0;
    virtual void GetCollapsedPart(TKRCountedPtr<IKFPart>& out) = 0;
    // The colours of styles 0 to 3 (channels only); another style keeps them.
    virtual void SetHeaderStyle(int32_t style) = 0;
    virtual int32_t GetHeaderStyle() = 0;
    virtual KFFillAttributes* GetHandleFill() = 0;
    virtual KFFillAttributes* GetTextFill() = 0;
    virtual void SetHandleFill(const KFFillAttributes& fill) = 0;
    virtual void SetTextFill(const KFFillAttributes& fill) = 0;
    virtual bool GetFillHeader() = 0;
    virtual void SetFillHeader(bool fill) = 0;
    // The width the header layout adds to the title area: the arrow offset ('ArOf');
    // the setter lays the header out again.
    virtual int32_t GetHeaderExtraWidth() = 0;
    virtual void SetHeaderExtraWidth(int32_t width) = 0;
    // Only a selectable header is ever selected.
    virtual bool IsHeaderSelected() = 0;
    virtual void SetHeaderSelected(bool selected) = 0;
    // The header style.
    virtual int32_t GetHeaderState() = 0;
    virtual bool IsEditableHeader() = 0;
    virtual void SpareHook(int32_t value) = 0;
    // Null for none: a part that stands in the header after the title, which the header
    // grows to hold; an old one is only removed.
    virtual void SetHeaderPart(IKFPart* part) = 0;

protected:
    ~IKFCollapsiblePart() = default;
};

class TKFCollapsiblePart : public TKFNodePart, public IKFCollapsiblePart {
public:
    static const char kClassName[];

    TKFCollapsiblePart();
    static void Create(TKRCountedPtr<TKFCollapsiblePart>& out);
    ~TKFCollapsiblePart() override;

    // The part behind an interface pointer (every collapsible interface is this class's).
    static TKFCollapsiblePart* FromInterface(IKFCollapsiblePart* part)
    {
        return static_cast<TKFCollapsiblePart*>(part);
    }
    IKFCollapsiblePart* AsCollapsible() { return this; }

    // ---- the main table: the interface counts as the part
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    // The header, then the collapsed part's placement when it is still due.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The node part's pass, then the body and the part's size again.
    void ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                        bool invalidate) override;
    // The header laid out for the title and offset read; with 'useC' the first child
    // becomes the content, in place, and either way the part is sized round them. The
    // children travel inside the block, so no older child group after it is read.
    void ReadSubParts(TKRiostream& stream) override;
    // A content or collapsed part that leaves is no longer designated.
    void RemoveChild(TKFLeafPart* part) override;
    // Both the leaf part's hook and the interface's: nothing.
    void SpareHook(int32_t value) override;

    // ---- the collapsible part's own
    virtual void GetHeaderRects(TKRRect& header, TKRRect& title);
    // Lays the header out in the rectangle; the second is not used.
    virtual void AlignHeader(const TKRRect& header, const TKRRect& second);
    virtual void SetOwnerList(IKFCollapsibleListPart* list);
    // Both do nothing without a content part.
    virtual void ShowCollapsedParts();
    virtual void ShowExpandedParts();
    virtual void DrawHeader(IKRGraphicContext* context, const TKRRect& update);
    virtual void DrawArrow(IKRGraphicContext* context, const TKRRect& clip);
    virtual void ComputeHeaderLayout();
    virtual void ComputeBodyBounds();
    virtual void SizeToFit();
    // SizeToFit; the part invalidates itself only outside a list, which stacks it again.
    virtual void Refresh();
    virtual void ReservedHook1();
    virtual void ReservedHook2();
    virtual void ReservedHook3();

    // ---- IKFPart
    // A double click anywhere or a click on the arrow toggles a collapsible part that
    // has content; an expanded part asks to be shown (message 8).
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The node part's, grown by the header and the body.
    void GetChildrenBounds(TKRRect& bounds) override;
    // A content or collapsed part of a new size: the part sized round it again.
    void ChildBoundsChanged(const TKRRect& oldChildBounds, const TKRRect& newChildBounds,
                            bool invalidate) override;

    // ---- the stream side: 'colp', 'FilH', 'useC', 'Hnam', 'ArOf' (the editor's form)
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // ---- IKFCollapsiblePart
    void Configure(const TKRString& title, IKFPart* content, int32_t state) override;
    void GetTitle(TKRString& title) override;
    void SetTitle(const TKRString& title, bool redraw) override;
    void SetCollapsibleFlag(bool collapsible) override { fCollapsible = collapsible; }
    bool GetCollapsibleFlag() override { return fCollapsible != 0; }
    void SetCollapseState(int32_t state, bool redraw) override;
    void ToggleCollapseState(bool redraw) override;
    int32_t GetCollapseState() override { return fCollapseState; }
    void SetContentPart(IKFPart* part) override;
    void GetContentPart(TKRCountedPtr<IKFPart>& out) override;
    void SetCollapsedPart(IKFPart* part) override;
    void GetCollapsedPart(TKRCountedPtr<IKFPart>& out) override;
    void SetHeaderStyle(int32_t style) override;
    int32_t GetHeaderStyle() override { return fHeaderStyle; }
    KFFillAttributes* GetHandleFill() override { return &fHandleFill; }
    KFFillAttributes* GetTextFill() override { return &fTextFill; }
    void SetHandleFill(const KFFillAttributes& fill) override { fHandleFill = fill; }
    void SetTextFill(const KFFillAttributes& fill) override { fTextFill = fill; }
    bool GetFillHeader() override { return fFillHeader != 0; }
    void SetFillHeader(bool fill) override { fFillHeader = fill; }
    int32_t GetHeaderExtraWidth() override { return fArrowOffset; }
    void SetHeaderExtraWidth(int32_t width) override;
    bool IsHeaderSelected() override;
    void SetHeaderSelected(bool selected) override;
    int32_t GetHeaderState() override { return fHeaderStyle; }
    bool IsEditableHeader() override;
    void SetHeaderPart(IKFPart* part) override;

    // ---- plain members
    IKFCollapsibleListPart* GetOwnerList() const { return fOwnerList; }
    bool UsesFirstChild() const { return fUseFirstChild != 0; }
    void SetUsesFirstChild(bool use) { fUseFirstChild = use; }
    TKFLeafPart* GetContentPartPtr() const { return fContentPart; }
    TKFLeafPart* GetCollapsedPartPtr() const { return fCollapsedPart; }
    TKFLeafPart* GetHeaderPartPtr() const { return fHeaderPart; }
    const TKRString255& GetTitleText() const { return fTitle; }
    const TKRRect& GetHeaderRect() const { return fHeaderRect; }
    const TKRRect& GetTitleRect() const { return fTitleRect; }
    const TKRRect& GetArrowRect() const { return fArrowRect; }
    const TKRRect& GetBodyRect() const { return fBodyRect; }
    const TKRTextStyle& GetTitleStyle() const { return fTextStyle; }
    bool IsCollapsedPlacementPending() const { return fCollapsedPlacementPending != 0; }
    // The larger of the title's text height and the neutral arrow's height.
    int32_t GetHeaderHeight();
    // The content's top-left corner by header style.
    void PlaceContentPart();
    // Beside the header once it can be placed; retried after each drawing until then.
    void PlaceCollapsedPart();
    // After the title, at the header's top; the header grows round it.
    void PlaceHeaderPart();
    // A vertical line in two colours at the split position, when one is answered.
    void DrawSplitLine(IKRGraphicContext* context, const TKRRect& update);
    // The handle fill's level rises from 0 at x 0 to 0.9 at 256 and stays there.
    void DrawGradientBand(IKRGraphicContext* context, const TKRRect& update);
    // Request 71546 up the chain; x in local coordinates when a responder answered.
    bool AskSplitPosition(int32_t& x);

protected:
    // The colours the header is drawn in, the fills' roles resolved now.
    TKRColorRGB16 HandleColor() const;
    TKRColorRGB16 TextColor() const;
    // What the layout uses: the editor's form's offset (the header extra width), else 0
    // whatever the part holds.
    int32_t ArrowOffset() const;
    // For subclasses whose header holds more than the title: the header area grown.
    void SetHeaderRect(const TKRRect& rect) { fHeaderRect = rect; }

private:
    void DrawTitle(IKRGraphicContext* context);

    uint8_t fUseFirstChild;
    uint8_t fFillHeader;
    TKRString255 fTitle;
    TKFLeafPart* fContentPart;
    TKFLeafPart* fCollapsedPart;
    int32_t fHeaderStyle;
    IKFCollapsibleListPart* fOwnerList;
    int32_t fCollapseState;
    TKRRect fHeaderRect;
    TKRRect fTitleRect;
    TKRRect fArrowRect;
    TKRRect fBodyRect;
    uint8_t fCollapsible;
    KFFillAttributes fHandleFill;
    KFFillAttributes fTextFill;
    TKRTextStyle fTextStyle;
    uint8_t fCollapsedPlacementPending;
    int32_t fArrowOffset;
    // Set while SizeToFit applies the size: the layout that the new size sets off in
    // the part itself does not size it again.
    uint8_t fSizing;
    // Set while the part is sized as it is read, before it stands in its parent.
    uint8_t fSizingAsRead;
    TKFLeafPart* fHeaderPart; // a child: not counted
};
