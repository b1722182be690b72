// The parts a windoid wears around its content: title bar, side bar, resize box,
// frame, drop shadow, mini drawer and button bar. They are never written with the
// windoid, each class chooses its mouse options, and a click becomes a request that
// the windoid carries out. Each places itself from the windoid's client rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KRPixelBufferInfo.h"
#include "KRUIImageDisplay.h"
#include "controls/KFFramePart.h"
#include "parts/KFMouseAction.h"
#include "parts/KFNodePart.h"

class TKRPlatformEvent;
class TKFWindoidPart;

// The windoid a part is, or null; not counted, the caller holds the part.
TKFWindoidPart* KFWindoidOf(TKFLeafPart* part);

class TKFWindoidAdornment : public TKFNodePart {
public:
    // Which of the two mouse options a class of adornment sets.
    enum : uint32_t {
        kInvalidatesWhole = 1, // 'MInv': redrawn whole as the mouse comes and goes
        kTakesMouse = 2,       // target mode 1
    };
    explicit TKFWindoidAdornment(uint32_t mouseOptions = 0);
    // Asks the windoid (the next responder) to act: the point is local and goes out in
    // screen coordinates; the event is only lent for the call.
    void SendWindoidRequest(int32_t request, uint32_t edges, const TKRPoint& localPoint,
                            TKRPlatformEvent* mouseDown);
    // The current scheme's colour of a role code such as 'BkDa'.
    static const TKRColorRGB16& SchemeColour(uint32_t roleCode);
    // An adornment of this form does not place itself: it keeps its bounds.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
};

// What a title bar lets others set: a part placed right of the title.
class IKFTitleBarAdornment : public IKRUnknown {
public:
    // Not counted: the caller keeps the part alive. Null only clears the field.
    virtual void SetAccessoryPart(IKFPart* part) = 0;

protected:
    ~IKFTitleBarAdornment() = default;
};

// The icon of a title bar that has one.
class IKFTitleBarIconAdornment : public IKRUnknown {
public:
    // A 32-bit pixel map, neither counted nor owned; null takes the icon away.
    virtual void SetIcon(const TKRPixelBufferInfo* icon) = 0;

protected:
    ~IKFTitleBarIconAdornment() = default;
};

class TKFTitleBarAdornment : public TKFWindoidAdornment, public IKFTitleBarAdornment {
public:
    static const char kClassName[];
    static constexpr int32_t kBarHeight = 23;
    static constexpr int16_t kCloseImageID = 10100;
    static constexpr int16_t kPressedCloseImageID = 10101;
    static constexpr int32_t kTitleTextStyle = 3;
    static constexpr uint32_t kTruncationFlags = 0x20;

    TKFTitleBarAdornment();
    ~TKFTitleBarAdornment() override;
    static void Create(TKRCountedPtr<TKFTitleBarAdornment>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKFNodePart::AddRef(); }
    uint32_t Release() override { return TKFNodePart::Release(); }
    const char* GetClassName() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Sits directly above the client rectangle (or the frame), as wide as it.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;

    void SetAccessoryPart(IKFPart* part) override;

    // Lays the close box and the title out in bounds; a title too wide is shortened
    // in place. The kind is handed on for subclasses.
    virtual void LayoutTitle(IKRGraphicContext* context, int32_t kind, TKRString& title,
                             const TKRRect& bounds, TKRRect& titleRect, TKRRect& closeRect);

    // Measures the title again and places the accessory part after it.
    void UpdateLayout();
    void MeasureTitle();
    // Flushing redraws the pending update area at once.
    void SetClosePressed(bool pressed, bool flush);
    void UpdateHover(const TKRPoint& point);

    bool HasCloseBox() const { return fCloseBoxShown != 0; }
    void SetHasCloseBox(bool flag) { fCloseBoxShown = flag; }
    bool IsTitleShown() const { return fTitleShown != 0; }
    void SetTitleShown(bool flag) { fTitleShown = flag; }
    bool IsClosePressed() const { return fClosePressed != 0; }
    bool IsCloseHovered() const { return fCloseHovered != 0; }
    bool IsTitleHovered() const { return fTitleHovered != 0; }
    const TKRRect& GetTitleRect() const { return fTitleRect; }
    const TKRRect& GetCloseRect() const { return fCloseRect; }
    TKRUIImageDisplay& GetCloseImage() { return *fCloseImage; }
    TKRUIImageDisplay& GetPressedCloseImage() { return *fPressedCloseImage; }
    IKFPart* GetAccessoryPart() const { return fAccessory; }

    // The glow's alpha made stronger: above 5, a + (250 - a) * 0.7; colour kept.
    static uint32_t StrengthenGlowPixel(uint32_t pixel);

protected:
    // The windoid that encloses the bar, or null; another window is a bad state
    // raised with the line given.
    TKFWindoidPart* EnclosingWindoid(int32_t line);
    // The bar's own drawing, before a subclass adds to it.
    void DrawBar(IKRGraphicContext* context, const TKRRect& update);
    void HandleBarMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent* event);

private:
    void DrawTitle(IKRGraphicContext* context, const TKRRect& update, const TKRString& title,
                   int32_t kind);

    uint8_t fTitleShown;
    TKRRect fTitleRect;
    int32_t fBarHeight;
    uint8_t fCloseBoxShown;
    TKRRect fCloseRect;
    uint8_t fClosePressed;
    TKRUIImageDisplay* fCloseImage;
    TKRUIImageDisplay* fPressedCloseImage;
    uint8_t fCloseHovered;
    uint8_t fTitleHovered;
    IKFPart* fAccessory;
};

class TKFTitleBarIconAdornment : public IKFTitleBarIconAdornment, public TKFTitleBarAdornment {
public:
    static const char kClassName[];
    static constexpr int32_t kIconDrop = 3; // the icon hangs this far below the bar's top

    TKFTitleBarIconAdornment();
    static void Create(TKRCountedPtr<TKFTitleBarIconAdornment>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKFTitleBarAdornment::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKFTitleBarAdornment::AddRef(); }
    uint32_t Release() override { return TKFTitleBarAdornment::Release(); }
    const char* GetClassName() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void LayoutTitle(IKRGraphicContext* context, int32_t kind, TKRString& title,
                     const TKRRect& bounds, TKRRect& titleRect, TKRRect& closeRect) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    void SetIcon(const TKRPixelBufferInfo* icon) override;
    const TKRPixelBufferInfo* GetIcon() const { return fIcon; }

private:
    TKRRect IconRect() const;

    const TKRPixelBufferInfo* fIcon;
};

// Follows a press on the close box: pressed while the mouse is inside, a close
// request when it is let go there.
class TKFWindowCloseTracker : public TKFMouseAction {
public:
    static constexpr int32_t kCommand = 3201;
    TKFWindowCloseTracker(TKFTitleBarAdornment* bar, const TKRPoint& point);
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    bool IsInside() const { return fInside != 0; }

private:
    TKFTitleBarAdornment* fBar;
    uint8_t fInside;
    TKRRect fCloseRect;
};

// A strip along the left of the content with a rounded tab.
class TKFSideBarAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    static constexpr int32_t kWidth = 15;
    static constexpr int32_t kTabRadius = 14;
    TKFSideBarAdornment();
    static void Create(TKRCountedPtr<TKFSideBarAdornment>& out);
    const char* GetClassName() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Left of the client rectangle, as high as it; the windoid's layout of the bar.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    // The tab reaches past the bar, so only it counts as covered.
    void AddCoverage(TKRRegion& opaque, TKRRegion& covered) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // Local; reaching half the bar's height until the first layout.
    TKRRect GetTabRect();

private:
    int32_t fLaidOutHeight = 0;
};

// The round grip over the content's lower right corner.
class TKFResizerAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    static constexpr int32_t kSize = 20;
    static constexpr int32_t kCursorID = 10021;
    TKFResizerAdornment();
    static void Create(TKRCountedPtr<TKFResizerAdornment>& out);
    const char* GetClassName() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Over the client's corner, or the button bar's where the window has one.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;
};

// A bar of text buttons under the content, as wide as the frame round it, with an
// optional second row (the skip panel) above the buttons.
class TKFButtonBarAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    static constexpr int32_t kRowHeight = 25;
    static constexpr int32_t kMinButtonWidth = 60;
    static constexpr int32_t kButtonPadding = 20; // added to the title's width
    static constexpr int32_t kButtonGap = 7;
    static constexpr int16_t kSkipPanelID = 10011;     // 'Node'
    static constexpr int32_t kSkipPartID = 0x736B6970; // 'skip'
    TKFButtonBarAdornment();
    static void Create(TKRCountedPtr<TKFButtonBarAdornment>& out);
    const char* GetClassName() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Under the client rectangle, one pixel wider on each side.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;

    // The node that holds the buttons, made on first use (7 x 25 at (3, 12)); the bar's
    // child list owns it.
    TKFNodePart* GetButtonNode();
    // A text button of the title and ID, left of those added before. The index is
    // accepted for callers that name a place; every button is appended.
    void AddButton(const TKRString& title, int32_t partID, int32_t index);
    // The second row, once: the part tree of 'Node' 10011 with its 'skip' part set to
    // the value. A missing tree raises KRErrBadParameter.
    void AddSkipPanel(bool value);
    // Places the bar under the client rectangle and its buttons in the lower row.
    void LayoutBar(bool invalidate);

    bool HasSkipPanel() const { return fSkipPanelAdded != 0; }
    TKFNodePart* GetButtonNodeIfMade() const { return fButtonNode; }

private:
    TKFNodePart* fButtonNode = nullptr;
    uint8_t fSkipPanelAdded = 0;
};

// A small tab sticking out of one side of the content, with a handle image on its
// outer edge; a double click on the handle folds it in and out. Only part streams
// make one, so it reads and writes its own tokens.
class TKFMiniDrawerAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    enum : int32_t { kSideTop = 1, kSideLeft = 2, kSideBottom = 3, kSideRight = 4 };
    static constexpr int32_t kDefaultSide = kSideBottom;
    static constexpr int32_t kDefaultOffset = 30;
    static constexpr int32_t kDefaultWidth = 150;
    static constexpr int32_t kDefaultDepth = 20;
    static constexpr int16_t kUprightHandleID = 11016;    // sides 2 and 4
    static constexpr int16_t kHorizontalHandleID = 11018; // sides 1 and 3
    TKFMiniDrawerAdornment();
    static void Create(TKRCountedPtr<TKFMiniDrawerAdornment>& out);
    const char* GetClassName() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Lays the tab and the handle out again from the client rectangle.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // 'Side', 'DOff', 'DWid', 'DDep', 'SEnd' after the node part's; the three sizes
    // only when they are not the defaults.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // Chooses the handle's image too; a side outside 1 to 4 keeps the image. The
    // layout stays as it is until the next placement.
    void SetSide(int32_t side);
    void SetOffset(int32_t offset);
    void SetWidth(int32_t width);
    void SetDepth(int32_t depth);
    void SetAtFarEnd(bool flag);
    void SetCollapsed(bool flag);
    int32_t GetSide() const { return fSide; }
    int32_t GetOffset() const { return fOffset; }
    int32_t GetWidth() const { return fWidth; }
    int32_t GetDepth() const { return fDepth; }
    bool IsAtFarEnd() const { return fAtFarEnd != 0; }
    bool IsCollapsed() const { return fCollapsed != 0; }
    bool IsLayoutValid() const { return fLayoutValid != 0; }

    // When the layout is not valid and the drawer is in a windoid: the tab and the
    // handle from the client rectangle, the bounds their union.
    void Layout();
    // In the parent's coordinates (the windoid's).
    const TKRRect& GetTabRect() const { return fTabRect; }
    const TKRRect& GetHandleRect() const { return fHandleRect; }
    TKRUIImageDisplay& GetHandleImage() { return fHandleImage; }

private:
    uint8_t fLayoutValid = 0;
    int32_t fSide = kDefaultSide;
    int32_t fOffset = kDefaultOffset;
    uint8_t fAtFarEnd = 0;
    int32_t fWidth = kDefaultWidth;
    int32_t fDepth = kDefaultDepth;
    TKRUIImageDisplay fHandleImage;
    TKRRect fHandleRect = TKRRect(0, 0, 0, 0);
    TKRRect fTabRect = TKRRect(0, 0, 0, 0);
    uint8_t fCollapsed = 0;
};

// A one-pixel frame round the content, with the frame part's defaults.
class TKFFrameAdornment : public TKFFramePart {
public:
    static const char kClassName[];
    static constexpr int32_t kStripe = 3; // what a change of the right or bottom edge redraws
    TKFFrameAdornment();
    static void Create(TKRCountedPtr<TKFFrameAdornment>& out);
    const char* GetClassName() override;

    // One pixel outside the client rectangle all round.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    // The children are not laid out again; a frame that keeps its corner redraws only
    // the strips its right and bottom edges left or took.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
};

// A blurred drop shadow of the windoid that doubles as a resize border: the band of
// seven pixels round the client rectangle takes the mouse. The blurred picture is kept
// in pieces outside the client rectangle until the shadow changes size.
class TKFShadowAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    static constexpr int32_t kDefaultOffset = 7;
    static constexpr int32_t kDefaultBlurRadius = 8;
    static constexpr float kDefaultTransparency = 0.6f;
    static constexpr int32_t kResizeBand = 7;
    static constexpr int32_t kVerticalCursorID = 10022;   // top or bottom edge
    static constexpr int32_t kHorizontalCursorID = 10023; // left or right edge
    static constexpr int32_t kFallingCursorID = 10021;    // top left, bottom right
    static constexpr int32_t kRisingCursorID = 10031;     // top right, bottom left

    // A rectangle of the shadow (local) with its 8-bit coverage, owned.
    struct Piece {
        TKRRect bounds;
        TKRPixelBufferInfo pixels;
        std::unique_ptr<uint8_t[]> bytes;
    };

    TKFShadowAdornment();
    // The offset the shadow is moved by, its blur radius and its transparency (0 opaque).
    TKFShadowAdornment(const TKRPoint& offset, int32_t blurRadius, float transparency);
    ~TKFShadowAdornment() override;
    static void Create(TKRCountedPtr<TKFShadowAdornment>& out);
    static void Create(TKRCountedPtr<TKFShadowAdornment>& out, const TKRPoint& offset,
                       int32_t blurRadius, float transparency);
    const char* GetClassName() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Only the resize band belongs to the shadow.
    bool ContainsPoint(const TKRPoint& localPoint) override;
    // Round everything of the windoid but itself, moved by the offset, grown by twice
    // the radius.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    // A change of size drops the cache.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;

    // 'OptB' of the windoid's section; without it the whole shadow is one piece and
    // never takes the mouse. A change drops the cache.
    virtual bool GetOptimizedBlur();
    virtual void SetOptimizedBlur(bool flag);
    void InvalidateCache() { fCacheValid = false; }
    bool IsCacheValid() const { return fCacheValid != 0; }

    const TKRPoint& GetOffset() const { return fOffset; }
    void SetOffset(const TKRPoint& offset) { fOffset = offset; }
    int32_t GetBlurRadius() const { return fBlurRadius; }
    void SetBlurRadius(int32_t radius) { fBlurRadius = radius; }
    float GetTransparency() const { return fTransparency; }
    void SetTransparency(float transparency) { fTransparency = transparency; }

    // The windoid's edges a local point would resize (KFWindoidEdge bits), 0 outside the
    // band, inside the client, on a windoid that is not resizable or without 'OptB'.
    uint32_t GetEdgeMask(const TKRPoint& localPoint);
    // The pieces as last built; empty before the first drawing.
    const std::vector<Piece>& GetPieces() const { return fPieces; }
    // Builds the pieces again when the cache is not valid.
    void UpdateCache();

private:
    // Throws with the line of what could not be had; the pieces made so far stay.
    void BuildPieces();

    TKRPoint fOffset;
    uint8_t fOptimizedBlur;
    int32_t fBlurRadius;
    float fTransparency;
    uint8_t fCacheValid;
    std::vector<Piece> fPieces;
};
