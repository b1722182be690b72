// The windoid: a window the framework draws itself, a part in one of the desktop
// window's layers rather than a window of the operating system. Its own children are
// a controller part (the background artwork, id 31), a content part (id 30) that holds
// the windoid's parts, and the adornments around them; seen from outside, its children
// are the content's. Its kind chooses the adornments and the desktop layer.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "parts/KFPartGlobals.h"
#include "windows/KFBaseWindow.h"

class TKFFrameAdornment;
class TKFLayoutLeaf;
class TKFMouseAction;
class TKFResizerAdornment;
class TKFScalableImage;
class TKFShadowAdornment;
class TKFSideBarAdornment;
class TKFTitleBarAdornment;
class TKFWindowControllerPart;
class TKROffscreen;
class TKRRegion;

// Where the windoid's errors are raised from, and the lines they name.
constexpr const char* KFWindoidPartSourcePath = "krf/KFWindoidPart";
enum : int32_t {
    KFWindoidLineNoDesktop = 408,
    KFWindoidLineNoController = 509,
    KFWindoidLineNoContent = 512,
    KFWindoidLineContentWithoutController = 889,
    KFWindoidLineNoBackground = 1394,
    KFWindoidLineNoDocumentLayer = 1891,
    KFWindoidLineNullInDocumentLayer = 1898,
    KFWindoidLineMaximizeWithoutDesktop = 2677,
    KFWindoidLineAttach = 2784,
    KFWindoidLineDetach = 2805,
    KFWindoidLineNoOffscreen = 2994,
    KFWindoidLineOffscreenInvalid = 2995,
    KFWindoidLineNoOffscreenContext = 3007,
};

// The kinds of windoid; the kind chooses the desktop layer.
enum : int32_t {
    KFWindoidKindNone = -1,
    KFWindoidKindDecoration = 0,
    KFWindoidKindTool = 1,
    KFWindoidKindDocument = 2,
    KFWindoidKindDocked = 3,
    KFWindoidKindFloating = 4,
    KFWindoidKindDialog = 5,
    KFWindoidKindMenu = 6,
};

// The stream code of a kind: '****' for a number outside the kinds.
uint32_t KFWindoidKindToCode(int32_t kind);
// The kind of a code: 2 for a code that names none.
int32_t KFWindoidCodeToKind(uint32_t code);

// The part ids of the default content and controller.
constexpr int32_t KFWindoidContentID = 30;
constexpr int32_t KFWindoidControllerID = 31;

// The display states.
enum : int32_t {
    KFWindoidStateNone = -1,
    KFWindoidStateNormal = 0,
    KFWindoidStateMaximized = 1,
    KFWindoidStateMinimized = 2,
    KFWindoidStateDocked = 3,
};

// What a windoid tells its listeners while it is sized or moved (sender: the windoid).
constexpr uint32_t KFWindoidResizeStartedMessage = 100;
constexpr uint32_t KFWindoidResizedMessage = 101;
constexpr uint32_t KFWindoidMoveStartedMessage = 102;
constexpr uint32_t KFWindoidMovedMessage = 103;

// Part message 10: an adornment asks its windoid to change (data: KFWindoidRequest).
constexpr uint32_t KFWindoidRequestMessage = 10;
enum : int32_t {
    KFWindoidRequestResize = 0,
    KFWindoidRequestMinimize = 1,
    KFWindoidRequestMaximize = 2,
    KFWindoidRequestNormal = 3,
    KFWindoidRequestClose = 4,
    KFWindoidRequestDrag = 5,
};
// The edges of a resize request.
enum : uint32_t {
    KFWindoidEdgeTop = 1,
    KFWindoidEdgeBottom = 2,
    KFWindoidEdgeLeft = 4,
    KFWindoidEdgeRight = 8,
};
class TKRPlatformEvent;
struct KFWindoidRequest {
    int32_t request;
    uint32_t edges;
    TKRPoint screenPoint;
    TKRPlatformEvent* mouseDown;
};

class TKFWindoidPart;

// ---- rooms: per room whether documents are maximized and which is the front one
struct TKFRoomRecord {
    uint32_t room;
    TKFWindoidPart* frontDocument; // not counted; cleared when it goes
    uint8_t maximized;
};
TKFRoomRecord* KFFindRoomRecord(uint32_t room);
TKFWindoidPart* KFGetRoomFrontDocument(uint32_t room);
// For the application's current room.
bool KFAreDocumentsMaximized();
void KFSetRoomMaximized(uint32_t room, bool maximized);
void KFSetRoomFrontDocument(uint32_t room, TKFWindoidPart* windoid);
void KFClearRoomTable();
// Takes the windoid out of every record that names it.
void KFForgetRoomFrontDocument(TKFWindoidPart* windoid);
uint32_t KFGetCurrentRoom();
// Maximizes the document windoids of the current room around front (null: the
// frontmost shown one of the document layer), or restores them all.
void KFSetDocumentsMaximized(bool maximize, TKFWindoidPart* front);
// 'MxDc': the rooms whose documents are maximized, in table order (a count of 0 for
// none); reading (the key was read) marks each room read as maximized.
void KFWriteMaximizedRooms(TKRiostream& stream);
void KFReadMaximizedRooms(TKRiostream& stream);

class TKFWindoidPart : public TKFBaseWindow {
public:
    static const char kClassName[];

    // A hidden windoid of the kind.
    explicit TKFWindoidPart(int32_t kind);
    // The same with the record copied in (the part takes the record's bounds), in its
    // normal display state.
    TKFWindoidPart(const TKRWindowInfo& info, int32_t kind);
    // Leaves the layout leaf that holds it, if any: the leaf must not point at a
    // windoid that is gone.
    ~TKFWindoidPart() override;

    // A document windoid; its first reference goes to out.
    static void Create(TKRCountedPtr<TKFWindoidPart>& out);
    static void Create(TKRCountedPtr<TKFWindoidPart>& out, const TKRWindowInfo& info, int32_t kind);

    // ---- IKRUnknown
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;

    // ---- added operations, in slot order
    // Into the windoid's own list, in front of afterPart (the windoid itself: at the
    // back; not a child: at the front).
    virtual void AddContentPartAt(TKFLeafPart* part, TKFLeafPart* afterPart, bool relayout);
    virtual void AddContentPart(TKFLeafPart* part, bool relayout);
    virtual bool IsFrontInLayer();
    virtual void SetDisplayState(int32_t state);
    // Docked at the side into the desktop layout's element of its bin id.
    virtual void AttachToDesktop(int32_t side);
    // Out of the layout, a floating windoid in its normal state again.
    virtual void DetachFromDesktop();
    // Moves it between the desktop's layers; without a desktop the kind stays.
    virtual void SetKind(int32_t kind);
    // Registers the windoid with its layer again and lets its children place themselves.
    virtual void RefreshKind();
    // Dock option 1..4 (top, left, bottom, right).
    virtual bool HasOption(int32_t option);
    virtual void SetOption(int32_t option);
    virtual void ClearOption(int32_t option);
    // Whether the desktop layout has a free element for its bin id.
    virtual bool HasDesktopBin();
    // The side (1 top, 2 left, 3 bottom, 4 right) a screen rectangle is near enough
    // to dock at, 0 for none.
    virtual int32_t FindDockSide(const TKRRect& rect);
    virtual bool IsMovable();
    virtual bool KeepsOnScreen();
    virtual void SetKeepsOnScreen(bool flag);
    virtual bool KeepsWhollyInside();
    virtual void SetKeepsWhollyInside(bool flag);
    virtual void SetShadowed(bool flag);
    // The adornments and the controller that exist, appended to list.
    virtual void CollectAdornments(TKRCountedPtrArray<TKFLeafPart>& list);
    // Moves a proposed client rectangle (never resizes it) into the allowed one.
    virtual void ConstrainDragRect(TKRRect& rect, const TKRRect& allowed, bool flag);
    // The leaf's constraint on the split of its pane (in and out); drawers keep it at
    // their minimum.
    virtual void OnDocked(int32_t orientation, int32_t& split);
    // The windoid's height for sides 1 and 3, its width otherwise.
    virtual int32_t GetEdgeInset(int32_t side);
    virtual void Redraw(const TKRRect& rect);
    // The mouse action that drags the windoid from a local point.
    virtual TKFMouseAction* CreateDragger(const TKRPoint& point);
    // Takes the adornments out and puts those that apply back, then fits the windoid
    // around its children.
    virtual void LayoutAdornments();

    int32_t GetKind() const { return fKind; }
    // The kind alone, for a windoid another part holds (one being edited): it stays
    // where it is, where SetKind would move it into the desktop's layer.
    void SetKindInPlace(int32_t kind) { fKind = kind; }
    int32_t GetDisplayState() const { return fDisplayState; }

    // ---- the adornment options
    bool HasTitleBar() const { return fHasTitleBar != 0; }
    bool HasSideBar() const { return fHasSideBar != 0; }
    bool HasFrame() const { return fHasFrame != 0; }
    bool HasShadow() const { return fHasShadow != 0; }
    // A change lays the adornments out again, except while the windoid reads its
    // record: the read lays them out once.
    void SetHasTitleBar(bool flag);
    void SetHasSideBar(bool flag);
    void SetHasFrame(bool flag);
    void SetAdornmentLayout(bool flag) { fAdornmentLayout = flag; }
    void GetTitleBar(TKRCountedPtr<TKFTitleBarAdornment>& out);
    void GetResizer(TKRCountedPtr<TKFResizerAdornment>& out);
    void GetFrame(TKRCountedPtr<TKFFrameAdornment>& out);
    void GetShadow(TKRCountedPtr<TKFShadowAdornment>& out);
    TKFSideBarAdornment* GetSideBar() const { return fSideBar.Get(); }

    // ---- content, controller and backgrounds
    TKFNodePart* GetContent() const { return fContent.Get(); }
    TKFWindowControllerPart* GetController() const { return fController.Get(); }
    // Makes a node part without a parent the content; null lets the content go.
    void SetContentNode(TKFLeafPart* part);
    // Every child fitted again (relayoutAdornments) and the windoid made the union of
    // its children, the children staying where they are on the screen.
    void FitToChildren(bool relayoutAdornments);
    // The windoid drawn into a new 32-bit offscreen, which the caller owns; with
    // silhouette, without its shadow and with its content a solid block. Null when it
    // could not be drawn; the windoid is left as it was either way.
    TKROffscreen* RenderToOffscreen(bool silhouette);
    // Loads the state's background and lets the controller and content take it.
    void ApplyStateBackground(int32_t state);
    // 'NorB', 'MaxB', 'MinB', 'DokB' by display state.
    uint16_t GetBackgroundID(int32_t state) const { return fBackgroundIDs[state]; }
    void SetBackgroundID(int32_t state, uint16_t id) { fBackgroundIDs[state] = id; }
    TKFScalableImage* GetCurrentBackground() const { return fCurrentBackground.Get(); }
    uint32_t GetContentMoveMode() const { return fContentMoveMode; }
    void SetContentMoveMode(uint32_t mode) { fContentMoveMode = mode; }
    uint16_t GetDockOptions() const { return fDockOptions; }
    const TKRRect& GetNormalBounds() const { return fNormalBounds; }
    // The client rectangle a docked windoid takes again when it floats.
    void SetNormalBounds(const TKRRect& rect) { fNormalBounds = rect; }
    // 0 none, 1 top, 2 left, 3 bottom, 4 right.
    int32_t GetDockSide() const { return fDockSide; }
    const TKRRect& GetSavedResizeLimits() const { return fSavedResizeLimits; }

    // ---- whether it was shown in a room when another document took its place
    bool WasShownInRoom(uint32_t room);
    void SetShownInRoom(uint32_t room, bool shown);

    // ---- the desktop layer; the desktop window sets and clears it
    void SetLayerPart(TKFNodePart* layer);
    TKFNodePart* GetLayerPart() const { return fLayer.Get(); }

    // ---- the pane layout
    // The id of the layout element the windoid belongs in, 0 for none.
    uint32_t GetLayoutBinID() const { return fLayoutBinID; }
    void SetLayoutBinID(uint32_t id) { fLayoutBinID = id; }
    // The leaf that holds the windoid, null when it is in none. Only the leaf sets the
    // link, when it attaches the windoid or lets it go.
    TKFLayoutLeaf* GetLayoutLeaf() const { return fLayoutLeaf; }
    void SetLayoutLeaf(TKFLayoutLeaf* leaf) { fLayoutLeaf = leaf; }
    // The rectangle the leaf gives it, in root coordinates.
    virtual void SetBoundsFromLayout(const TKRRect& rootRect);

    // ---- the node part's child list, passed to the content while there is one
    void AddChild(TKFLeafPart* part) override;
    void InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart) override;
    void RemoveChild(TKFLeafPart* part) override;
    TKRCountedPtrArray<TKFLeafPart>& GetChildren() override;
    // The windoid's own list: controller, content and adornments.
    TKRCountedPtrArray<TKFLeafPart>& GetOwnChildren() { return TKFNodePart::GetChildren(); }

    // ---- other node and part operations
    bool ContainsPoint(const TKRPoint& localPoint) override;
    // Brought to the front before the click with 'ClkS', else when a part took and
    // tracked it.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    // On the content background: a drag, as the content-move mode ('ACMv') allows.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                        bool invalidate) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void SwapOrientation() override;
    // While it renders itself offscreen it covers nothing.
    void ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered) override;
    void ReadSubParts(TKRiostream& stream) override;
    // The windoid is the union of its content and adornments (FitToChildren); a 'DynS'
    // read is kept and written, but measuring the children from the windoid's origin
    // would move it by an adornment's height at every layout.
    bool FollowsChildrenSize() override;

    // ---- the base window's operations
    int32_t GetContentOriginH() override;
    int32_t GetContentOriginV() override;
    void GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out) override;
    TKFLeafPart* GetContentPartRaw() override;
    bool IsDocumentWindow() override;
    bool ActsAsDocumentWindow() override;
    bool IsDocumentKind() override;
    bool MayClose() override;
    void SetName(const TKRString& name) override;
    void SetWindowInfo(const TKRWindowInfo& info) override;
    // Without a parent a windoid's place on the screen is its position.
    void Center(bool horizontally, bool vertically) override;
    void GetClientRectOf(TKRRect& rect) override;
    // Tell the listeners; the pane layout calls them around a drag of its split.
    void ResizeStarted() override;
    void Resized(const TKRPoint& newSize) override;
    void MoveStarted() override;
    void Moved(const TKRPoint& newPosition) override;
    void ToggleShown() override;
    // A windoid shows itself when it is read, not when its document opens.
    void OpenWindow() override;
    void EnterNormalState() override;
    void EnterMaximizedState() override;
    void EnterMinimizedState() override;
    // The front fills the desktop's 'DocL' element; every other document hides.
    void MaximizeInDesktop(TKFBaseWindow* front) override;
    // Leaves its layer; a closed front document hands its place on to the next.
    void DoClose() override;

    // ---- IKFWindow
    void Show(bool show, bool activate) override;
    // To the front of its layer, unless it is closing.
    void BringToFront() override;
    // The base window's placement, then the shadow and the adornments fitted to it.
    void PrepareFirstShow() override;
    // The background takes the active look; a document made active may have the
    // application rebuild its menus.
    void SetActiveState(bool active) override;
    // The content's bounds in screen coordinates (the windoid's without a content).
    void GetClientRect(TKRRect& rect) override;
    // The size a child that fills the windoid takes: for the content, the windoid's own
    // less what the adornments take round it, so that filling leaves the windoid as large.
    TKRPoint GetSizeToFill(TKFLeafPart* part);
    // In screen coordinates, for the content: the adornments land around it. A
    // rectangle whose right or bottom lies before its left or top is first made
    // well-formed.
    void SetPlatformBounds(const TKRRect& rect, bool invalidate, bool notify) override;
    KRErr AddContentPart(IKFPart* part) override;
    KRErr GetSideBarPart(TKRCountedPtr<IKFPart>& out) override;
    KRErr GetTitleBarPart(TKRCountedPtr<IKFPart>& out) override;
    IKFPart* AsPartAgain() override;
    void DetachAdornments() override;

    // ---- the responder side: 7, 10, 12
    using TKFBaseWindow::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The leaf lets go of the windoid; the layer, the background and the adornments go.
    void Disconnect() override;

    // ---- the stream side: the windoid's tokens join the 'Wind' section
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

protected:
    // The kind field alone: no layer change and no adornment options (a dialogoid
    // takes its kind so; the desktop learns it when the tree is read).
    void SetKindField(int32_t kind) { fKind = kind; }
    // The limits the normal state takes again when the windoid enters it.
    void SetSavedResizeLimits(const TKRRect& limits) { fSavedResizeLimits = limits; }

private:
    void SetAdornmentFlag(uint8_t& field, bool flag);
    // The own children's bounds united into the area, but for the two parts left out.
    void UniteOwnChildren(TKRRect& area, TKFLeafPart* leftOut, TKFLeafPart* alsoLeftOut);

    struct RoomShown {
        uint32_t room;
        uint8_t shown;
    };

    void Initialise(int32_t kind);
    void LeaveLayoutLeaf();
    // The four adornment options as the kind has them.
    void ResetAdornmentOptions();
    void ClearDockedFlag();
    void RemoveAdornments();
    void HandleRequest(const KFWindoidRequest& request);
    RoomShown* FindRoomShown(uint32_t room);
    // The part of the id below the windoid (never the windoid itself), or null.
    TKFLeafPart* FindReadPart(int32_t partID);
    void TakeOverFoundController(TKFLeafPart* found);
    void TakeOverFoundContent(TKFLeafPart* found);
    // A content, and the controller, are never smaller than nothing: a record's or a
    // constraint's negative size would bend the union the windoid fits to, and what is
    // written would not read back.
    void KeepContentSizeAboveZero();
    // Takes replacement out of its parent and puts it into the windoid's own list after
    // old.
    void PlaceBeside(TKFLeafPart* old, TKFLeafPart* replacement);
    // RenderToOffscreen's drawing; the offscreen is handed out as soon as it exists.
    void DrawIntoOffscreen(bool silhouette, TKROffscreen*& offscreen);

    int32_t fKind;
    TKRCountedPtr<TKFTitleBarAdornment> fTitleBar;
    TKRCountedPtr<TKFSideBarAdornment> fSideBar;
    TKRCountedPtr<TKFResizerAdornment> fResizer;
    TKRCountedPtr<TKFFrameAdornment> fFrame;
    TKRCountedPtr<TKFShadowAdornment> fShadow;
    uint16_t fAdornmentLayout;
    uint8_t fHasTitleBar;
    uint8_t fHasSideBar;
    uint8_t fHasFrame;
    uint8_t fHasShadow;
    uint16_t fBackgroundIDs[4];
    uint16_t fDockOptions;
    uint32_t fContentMoveMode;
    uint32_t fClassContentMoveMode; // the class's own, taken when reading starts
    uint8_t fReadStarted;
    // From the record's first token until its content and controller are in place.
    uint8_t fReadingOwnParts;
    uint8_t fShownBeforeStateChange;
    uint8_t fKeepsOnScreen;
    uint8_t fKeepsWhollyInside;
    uint8_t fRenderingOffscreen;
    int32_t fDisplayState;
    TKRRect fSavedResizeLimits;
    TKRRect fNormalBounds;
    TKRValueArray<RoomShown> fRoomsShown;
    int32_t fDockSide;
    int32_t fActive;
    TKRCountedPtr<TKFScalableImage> fBackgrounds[4];
    TKRCountedPtr<TKFScalableImage> fCurrentBackground;
    TKRCountedPtr<TKFNodePart> fContent;
    TKRCountedPtr<TKFWindowControllerPart> fController;
    TKRCountedPtr<TKFNodePart> fLayer;
    uint32_t fLayoutBinID;
    TKFLayoutLeaf* fLayoutLeaf;
    int32_t fContentID;
    int32_t fControllerID;
    int32_t fStreamVersion;
};

// ---- shared windoids: the windoids of one family hand one placement on to each other

// The placement a family's windoids share. Records are appended, never removed.
struct TKFSharedWindoidState {
    uint32_t family;
    TKRPoint position;             // in the windoid's parent
    uint32_t defaultPositionFlags; // 'dfps'
    TKRPoint positionOffset;       // 'dpof'
    uint8_t classByte;             // 0 from the shared windoid; subclasses keep their own
};

// The family's record, null when it has none yet.
TKFSharedWindoidState* KFFindSharedWindoidState(uint32_t family);
uint32_t KFCountSharedWindoidStates();

// A windoid of a family (a four-character code, 0 for none): each document may open
// its own, all of them take the placement the last one hidden left, and the
// application keeps their preferences under the family.
class TKFSharedWindoidPart : public TKFWindoidPart {
public:
    static const char kClassName[];

    // Preferences kept by the application, kept wholly inside; family 0.
    explicit TKFSharedWindoidPart(int32_t kind);
    TKFSharedWindoidPart(const TKRWindowInfo& info, int32_t kind, uint32_t family);
    // A document windoid of family 0.
    static void Create(TKRCountedPtr<TKFSharedWindoidPart>& out);
    static void Create(TKRCountedPtr<TKFSharedWindoidPart>& out, const TKRWindowInfo& info,
                       int32_t kind, uint32_t family);

    const char* GetClassName() override;

    // ---- added operations, in slot order
    // Class byte 0.
    virtual void SaveSharedState(TKFSharedWindoidState& record);
    // Moves to the record's position and takes its default placement.
    virtual void RestoreSharedState(const TKFSharedWindoidState& record);

    // Takes the family's placement (restore) or leaves its own there; a family without
    // a record gets one only with addWhenMissing, from a windoid shown before.
    void SyncWithFamily(bool restore, bool addWhenMissing);
    uint32_t GetFamily() const { return fFamily; }
    void SetFamily(uint32_t family) { fFamily = family; }

    // A change of visibility syncs with the family.
    void Show(bool show, bool activate) override;

    // ---- the preference record: the application's, under the family
    TKFOwner* GetPrefsOwner() override;
    uint32_t GetPrefsKey() override;
    // The family's latest placement first.
    void WritePrefTokens(TKRiostream& stream) override;

    // ---- 'Faml' joins the windoid's tokens; '****' reads as 0
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    uint32_t fFamily = 0;
};

// ---- the dragger that moves a windoid by its title bar
// Besides moving it, it shows the windoid during the drag live, as a translucent
// picture or as an inverted outline, keeps it on the screen (a document windoid in the
// document area), docks a windoid whose 'Dock' flag is set at a side of the desktop
// when Control is held near one (and lets it go the same way), and hands a windoid
// whose content is dockable to a dock area under the mouse. Points are in the desktop
// window's coordinates. The code is in KFWindoidDocker.cpp.
#include "parts/KFPartDragger.h"

class IKFDockablePart;
class TKFWindow;
class IKRGraphicContext;

// The 'STR#' list of the undocking warning (string 1).
constexpr int16_t KFUndockWarningStringList = 10007;

class TKFWindoidDraggerAnDocker : public TKFPartDragger {
public:
    // The start point is in the windoid's coordinates; a null windoid raises
    // KRErrBadParameter.
    TKFWindoidDraggerAnDocker(TKFWindoidPart* windoid, const TKRPoint& startPoint);
    ~TKFWindoidDraggerAnDocker() override;

    bool IsMouseUp() override;
    void TrackConstrain(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                        TKRPoint& current, bool moved) override;
    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    void ComputeNewBounds() override;

    // ---- the docker's own, in slot order
    // The desktop's back buffer made to hold the desktop without the windoid, while the
    // screen still shows it.
    virtual void PrepareUnderlay();
    // On: the windoid's picture is made (once); a picture that cannot be made turns the
    // outline on instead.
    virtual void SetTranslucent(bool on);
    virtual void RestoreSavedArea();
    virtual void SaveArea();
    virtual void DrawImage();
    virtual void WarnBeforeUndocking();
    virtual void DockIntoArea(const TKRPoint& current, bool changed);

    TKFWindoidPart* GetWindoid() const { return fWindoid.Get(); }
    bool IsTranslucent() const { return fTranslucent != 0; }
    bool IsOutlining() const { return fOutline != 0; }
    bool IsRestorePending() const { return fRestorePending != 0; }
    bool IsDockedIntoArea() const { return fDockedIntoArea != 0; }
    const TKRRect& GetLastImageRect() const { return fLastImageRect; }
    const TKRRect& GetTargetClientRect() const { return fTargetClient; }
    const TKRPoint& GetGrabPoint() const { return fGrabPoint; }
    const TKRPoint* GetSavedPoint() const { return fSavedPoint; }
    TKROffscreen* GetDragImage() const { return fDragImage; }

protected:
    // The desktop window's drawing context when it draws through a back buffer, else
    // null.
    static void GetBackBufferContext(TKFWindow* window, TKRCountedPtr<IKRGraphicContext>& out);

private:
    void BeginFeedback();
    void StepFeedback(const TKRPoint& current, bool changed);
    void EndFeedback(const TKRPoint& current);
    // Side docking in one step; false when the step ends there.
    bool DockAtSide(const TKRPoint& current);
    void DrawTranslucentStep();
    void DrawOutlineStep();
    void DropSavedArea();

    TKRCountedPtr<TKFWindoidPart> fWindoid;
    TKROffscreen* fDragImage;
    TKROffscreen* fSavedArea;
    uint8_t fTranslucent;
    uint8_t fOutline;
    uint8_t fRestorePending;
    uint8_t fDockedIntoArea;
    TKRRect fStartScreenRect;
    TKRRect fLastImageRect;
    TKRRect fClientAtStart;
    TKRRect fTargetClient;
    TKRCountedPtr<IKFDockablePart> fDockable;
    TKRPoint fGrabPoint;
    TKRPoint* fSavedPoint;
};
