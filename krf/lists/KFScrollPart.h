// The scroll part: a node part whose children are the scrolled content. It shifts its
// own coordinates by a scroll offset, keeps the bounds of its shown children and holds
// the offset inside them, and keeps its scroll bars in step through its binding (15
// with a 'sinf' record). It reveals rectangles on request (8), scrolls by the wheel,
// scrolls while something is dragged near its edges, lets the content be dragged by
// the mouse on its background or anywhere while space is held, and fills what the
// content leaves uncovered. Bars are parts of the tree of their own, never made here.
// Its section is 'Scrl'.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRRect.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFMouseAction.h"
#include "parts/KFNodePart.h"

// The cursor over the part's background.
constexpr int32_t KFScrollPartCursorID = 10017;
// Hand scrolling is this command.
constexpr int32_t KFScrollPartMouseCommand = 1122;
// Space held makes a click drag the content.
constexpr uint16_t KFHandScrollKey = 32;

class IKFScrollPart : public IKRUnknown {
public:
    virtual IKFPart* GetPart() = 0;
    // Scrolls the content by delta, clamped to it; whether the offset changed. A change
    // reports the whole part to the parent when reportUpdate is set and sends the bars
    // the new state when updateBars is.
    virtual bool ScrollBy(const TKRPoint& delta, bool reportUpdate, bool updateBars) = 0;

protected:
    ~IKFScrollPart() = default;
};

class TKFScrollPart : public TKFNodePart, public TKFAutoUpdate, public IKFScrollPart {
public:
    static const char kClassName[];

    TKFScrollPart();
    static void Create(TKRCountedPtr<TKFScrollPart>& out);
    ~TKFScrollPart() override;

    // ---- the added operations
    // Content bounds from the shown children; whether anything changed (with notify
    // and nothing changed, what UpdateScrollBars answers).
    virtual bool RecalcContentBounds(bool notify);
    // The state to the bound parts: true when it was sent.
    virtual bool UpdateScrollBars();
    // How far to scroll for a tracked point (local) outside the visible area.
    virtual void GetAutoScrollDelta(const TKRPoint& point, TKRPoint& delta);

    // ---- the main table
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The part itself.
    void GetEnclosingScroller(TKRCountedPtr<TKFLeafPart>& out, bool directParentOnly) override;
    // The content is measured before the children are laid out.
    void ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                        bool invalidate) override;
    // While space is held the part takes the mouse itself, its children unasked.
    bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                         TKRCountedPtr<TKFLeafPart>& out) override;
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    void InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart) override;
    void AddChild(TKFLeafPart* part) override;
    void RemoveChild(TKFLeafPart* part) override;
    // Content that grows or shrinks (a list given cells) is measured again.
    void ChildBoundsChanged(const TKRRect& oldChildBounds, const TKRRect& newChildBounds,
                            bool invalidate) override;

    // ---- IKFPart
    // A click no child took starts hand scrolling.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // Computed as if the offset were (0, 0).
    void GetVisibleRectInRoot(TKRRect& rect) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    // Scrolls by 30 pixels while the point is in a 20-pixel band along an edge.
    void DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    // The offset enters these; the root, window and screen conversions go through them.
    void LocalToParentRect(TKRRect& rect) override;
    void LocalToParentPoint(TKRPoint& point) override;
    void ParentToLocalRect(TKRRect& rect) override;
    void ParentToLocalPoint(TKRPoint& point) override;
    // The leaf part's answer, else the background cursor.
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;

    // ---- IKFScrollPart
    IKFPart* GetPart() override { return AsPart(); }
    bool ScrollBy(const TKRPoint& delta, bool reportUpdate, bool updateBars) override;

    // ---- the responder side: 8, 15 and 61
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The binding is located again at its next use.
    void Disconnect() override;

    // ---- the stream side: 'SInc', 'CHrz', 'CVrt', 'ErUn', 'EClr', 'AUMb'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- plain members
    // Whether the content bounds or the offset changed.
    bool SetContentBounds(const TKRRect& bounds);
    bool SetContentSize(const TKRPoint& size);
    const TKRRect& GetContentBounds() const { return fContentBounds; }
    const TKRPoint& GetScrollOffset() const { return fScrollOffset; }
    // Each component at least 1.
    void SetScrollIncrement(const TKRPoint& increment, bool lockHorizontal, bool lockVertical);
    void GetScrollIncrement(TKRPoint& increment, bool& lockHorizontal, bool& lockVertical) const;
    void SetEraseUncovered(bool erase) { fEraseUncovered = erase; }
    bool GetEraseUncovered() const { return fEraseUncovered != 0; }
    void SetEraseColor(const TKRColorRGB16& color) { fEraseColor = color; }
    const TKRColorRGB16& GetEraseColor() const { return fEraseColor; }
    // Scrolls the least that shows the rectangle.
    void RevealRect(const KFRevealRequest& request);
    // Centres content that starts at the origin.
    void CenterContent(bool reportUpdate);

private:
    // The whole part invalidated and its visible rectangle reset, with the offset taken
    // as (0, 0) meanwhile.
    void InvalidateUnshifted();
    void ApplyScrollInfo(const KFScrollInfo& info);
    // Position less offset: what takes a local point to the parent.
    TKRPoint ParentShift();
    bool HandScrolling() const;

    TKRPoint fScrollIncrement;
    uint8_t fLockHorizontal;
    uint8_t fLockVertical;
    uint8_t fEraseUncovered;
    TKRColorRGB16 fEraseColor;
    uint32_t fNextAutoScrollTime;
    TKRRect fContentBounds;
    TKRPoint fScrollOffset;
};

// Drags the content with the pointer; it keeps its scroll part alive.
class TKFScrollPartMouseAction : public TKFMouseAction {
public:
    TKFScrollPartMouseAction(TKFScrollPart* part, const TKRPoint& point);
    ~TKFScrollPartMouseAction() override;

    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;

private:
    TKRCountedPtr<TKFScrollPart> fPart;
};
