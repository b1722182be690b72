// The base of every framework window: the node part at the root of a part tree, a
// responder whose next responder is its owner (a document or the application), the
// keeper of the window's placement preferences and the window interface IKFWindow the
// rest of the framework shows, places, names and closes windows through. The window
// reads and writes its 'Wind' section, keeps the window-info record its platform
// window is made from, places itself before it is first shown, hands the first
// responder on when it is activated, closes once, and draws a veil over itself while
// it is highlighted and inactive. Its two branches, the window on a platform window
// and the windoid, give it a platform side; the base is never made on its own.
//
// The code is split by concern: KFBaseWindow.cpp (fields, the lists, the interface),
// KFBaseWindowSection.cpp (the 'Wind' section and the preference record),
// KFBaseWindowPlacement.cpp, KFBaseWindowResponder.cpp (the part and responder sides,
// activation and closing) and KFBaseWindowDrawing.cpp.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRFixedString.h"
#include "KRWindowInfo.h"
#include "core/KFAction.h"
#include "core/KFPrefsWriter.h"
#include "parts/KFMouseAction.h"
#include "parts/KFNodePart.h"

class TKFBaseWindow;
class TKFOwner;
class TKRMenuBar;

// Where the base window's errors are raised from, and the lines they name.
constexpr const char* KFBaseWindowSourcePath = "krf/KFBaseWindow";
constexpr int32_t KFBaseWindowLineRotateWithoutWindow = 2335;

// The messages a window answers itself. 7 and 12: the first window on the way up the
// chain (for 12 the first document window) stores itself into the data, a
// TKRCountedPtr<TKFBaseWindow>*. 8 is swallowed. A value change (5) reaches the
// window's own handling again as 9; what 9 and 30 mean is up to the receivers above.
constexpr uint32_t KFFrontWindowMessage = 7;
constexpr uint32_t KFSwallowedWindowMessage = 8;
constexpr uint32_t KFWindowValueChangedMessage = 9;
constexpr uint32_t KFFrontDocumentWindowMessage = 12;
constexpr uint32_t KFWindowToFrontMessage = 30;

// The platform event a window posts for the window behind it when it goes.
constexpr uint32_t KFBringToFrontEventKind = 16;

// The position flags of a window's preference record ('dfps'): edges of the document
// area the window sticks to, bands outside it, or exactly KFPositionFillArea to fill it.
enum : uint32_t {
    KFPositionLeft = 0x1,
    KFPositionTop = 0x2,
    KFPositionRight = 0x4,
    KFPositionBottom = 0x8,
    KFPositionOutsideLeft = 0x10,
    KFPositionAbove = 0x20,
    KFPositionOutsideRight = 0x40,
    KFPositionBelow = 0x80,
    KFPositionFillArea = 0x100,
};

// The window interface. A window part is an IKFPart, and AsPart turns it back.
class IKFWindow : public IKRUnknown {
public:
    virtual void Show(bool show, bool activate) = 0;
    virtual void BringToFront() = 0;
    // Within the screen area a window may occupy.
    virtual void Center(bool horizontally, bool vertically) = 0;
    // Windows without adornments answer KRErrInterfaceNotImplemented.
    virtual KRErr GetSideBarPart(TKRCountedPtr<IKFPart>& out) = 0;
    virtual KRErr GetTitleBarPart(TKRCountedPtr<IKFPart>& out) = 0;
    virtual KRErr AddContentPart(IKFPart* part) = 0;
    // Closes the window when it agrees to close; whether it closed.
    virtual bool TryClose() = 0;
    virtual void GetTitle(TKRString& out) = 0;
    virtual void GetName(TKRString& out) = 0;
    virtual void SetName(const TKRString& name) = 0;
    // Records which responder becomes the first responder when the window is
    // activated; null stands for the window itself.
    virtual void SetFirstResponderPart(TKFResponder* responder) = 0;
    // That responder (the window itself unless another was recorded).
    virtual TKFResponder* GetFirstResponderPart() = 0;
    virtual bool GetWindowMenuFlag() = 0;
    virtual void SetWindowMenuFlag(bool flag) = 0;
    virtual void SetClosesDocument(bool flag) = 0;
    // The window's rectangle in screen coordinates.
    virtual void GetClientRect(TKRRect& rect) = 0;
    virtual void SetPlatformBounds(const TKRRect& rect, bool redraw, bool flag) = 0;
    // Left: minimum width, top: minimum height, right: maximum width, bottom: maximum
    // height.
    virtual void SetResizeLimits(const TKRRect& limits) = 0;
    virtual IKFPart* AsPart() = 0;
    // The preference record and the placement, once before the first showing.
    virtual void PrepareFirstShow() = 0;
    virtual IKFPart* AsPartAgain() = 0;
    virtual void DetachAdornments() = 0;

protected:
    ~IKFWindow() = default;
};

class TKFBaseWindow : public TKFNodePart, public TKFPrefsWriter, public IKFWindow {
public:
    // The current owner becomes the owner; the window enters the list of base windows.
    TKFBaseWindow();
    // The same with the record copied in; the owner is also the next responder, and
    // the window part takes its position and size from the record's bounds.
    explicit TKFBaseWindow(const TKRWindowInfo& info);
    // Leaves the list of base windows, also when the window was never closed.
    ~TKFBaseWindow() override;

    // ---- IKRUnknown: the part's, shared by every side. The window side answers
    // g_KFWindowInterfaceID and the host's window identifier, once one is set.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // The identifier under which the program that hosts components hands its windows
    // to them (null: none, as in a program without components).
    static void SetHostWindowInterfaceID(const KRInterfaceId* id);

    // ---- added operations
    virtual int32_t GetContentOriginH() = 0;
    virtual int32_t GetContentOriginV() = 0;
    // The window-info bounds moved to (0, 0).
    virtual void GetLocalContentBounds(TKRRect& out);
    virtual void GetContentBounds(TKRRect& out);
    // A 32-bit value of the window's own (0 until set).
    virtual uint32_t GetWindowFlag();
    virtual void SetWindowFlag(uint32_t flag);
    virtual void GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out) = 0;
    virtual TKFLeafPart* GetContentPartRaw() = 0;
    // Of GetClientRect.
    virtual TKRPoint GetPlatformSize();
    virtual TKRPoint GetPlatformOrigin();
    // Both keep the other half of GetClientRect and go through SetPlatformBounds.
    virtual void SetPlatformSize(const TKRPoint& size);
    virtual void MovePlatformTo(const TKRPoint& point);
    // A change invalidates the whole window.
    virtual void SetHighlighted(bool highlighted);
    // The window-info record's title field holds the name ('Titl'), its name field
    // the second string answered as the title.
    virtual TKRDynamicString GetName();
    virtual void CopyName(TKRString& out);
    virtual TKRDynamicString GetTitle();
    virtual void CopyTitle(TKRString& out);
    virtual uint32_t GetSizeState();
    virtual bool GetHideOnSuspend();
    // Right and bottom of the resize limits.
    virtual TKRPoint GetMaximumSize();
    virtual bool HasMenuBar();
    virtual int16_t GetMenuBarID();
    virtual bool HasFirstResponderID();
    virtual uint32_t GetFirstResponderID();
    virtual bool HidesOnClose();
    virtual bool IsHighlighted();
    virtual TKFOwner* GetOwner();
    virtual void GetOwnerRef(TKRCountedPtr<TKFOwner>& out);
    // Window kind 3.
    virtual bool IsDocumentWindow();
    virtual bool ActsAsDocumentWindow();
    // A 32-bit value kept for the platform side (0 until set).
    virtual void SetPlatformAttribute(uint32_t attribute);
    virtual void SetGrowState(uint32_t state);
    // Keeps a proposed rectangle within the resize limits; the edge that was not
    // dragged stays where it was in the old rectangle.
    virtual void ConstrainRect(const TKRRect& oldRect, TKRRect& newRect);
    virtual void SetWindowInfoFlag(bool flag);
    void SetName(const TKRString& name) override;
    virtual void SetWindowKind(uint32_t kind);
    virtual void SetHideOnSuspend(bool flag);
    // With invalidate, the whole window is drawn again at once.
    virtual void SetSizeState(uint32_t state, bool invalidate);
    virtual void SetWindowInfo(const TKRWindowInfo& info);
    virtual void SetHasMenuBar(bool flag);
    virtual void SetMenuBarID(int16_t id);
    virtual void SetHasFirstResponderID(bool flag);
    virtual void SetFirstResponderID(uint32_t id);
    // Counted; null leaves the window without owner.
    virtual void SetOwner(TKFOwner* owner);
    virtual void SetHidesOnClose(bool flag);
    virtual bool IsWindowVisible();
    // To the next stagger point, its top-left corner on it.
    virtual void StaggerWindow();
    virtual bool CanBeActivated();
    // Shows and activates a hidden window, hides a shown one.
    virtual void ToggleShown();
    // The window's own menus from its 'MBAR' ('MnuI') when it has a menu bar; whether
    // it has one.
    virtual bool InstallMenuBar(TKRMenuBar* bar);
    // Posts the platform event that brings the window behind to the front, when this
    // one is at the front of the list of base windows.
    virtual void ActivateNextWindow();
    // A close action posted through the responder chain, or the window hidden when it
    // hides on close or has no owner.
    virtual void PostCloseAction();
    // Runs once: writes the preference record and closes.
    void Close() override;
    // The first responder must resign; a window that closes its document asks its
    // owner (which may ask about saving).
    virtual bool CanClose();
    virtual bool MayClose();
    virtual bool ClosesDocument();
    virtual bool IsDocumentKind();
    // Hooks of resizing and moving, empty here.
    virtual void ResizeStarted();
    virtual void Resized(const TKRPoint& newSize);
    virtual void MoveStarted();
    virtual void Moved(const TKRPoint& newPosition);
    // Moves (and with fit, shrinks) the window into the revealed part of its screen
    // area.
    virtual void PlaceWindow(bool wholeWindow, bool fit, bool documentArea);
    // 1 zooms to the area, 0 goes back to the size and position before; others do
    // nothing.
    virtual void ZoomWindow(int32_t state);
    // Hooks of the windoids' display states, empty here.
    virtual void EnterNormalState();
    virtual void EnterMaximizedState();
    virtual void EnterMinimizedState();
    virtual void MaximizeInDesktop(TKFBaseWindow* front);
    // Null: only dialogoids have a button bar.
    virtual TKFLeafPart* GetButtonBarPart();
    virtual void GetClientRectOf(TKRRect& rect);
    // The rectangle a window may occupy: without a desktop window the platform's
    // screen area, the whole screen for window kind 1.
    virtual void GetAvailableScreenArea(TKRRect& area);
    // Places the window by its active position flags within the document area.
    virtual void ApplyDefaultPosition();
    // The closing work of Close.
    virtual void DoClose();
    // Shows, when its document opens, a window whose record says it starts visible.
    virtual void OpenWindow() = 0;

    // ---- IKFWindow
    void Center(bool horizontally, bool vertically) override;
    KRErr GetSideBarPart(TKRCountedPtr<IKFPart>& out) override;
    KRErr GetTitleBarPart(TKRCountedPtr<IKFPart>& out) override;
    KRErr AddContentPart(IKFPart* part) override;
    bool TryClose() override;
    void GetTitle(TKRString& out) override;
    void GetName(TKRString& out) override;
    void SetFirstResponderPart(TKFResponder* responder) override;
    TKFResponder* GetFirstResponderPart() override;
    bool GetWindowMenuFlag() override;
    void SetWindowMenuFlag(bool flag) override;
    void SetClosesDocument(bool flag) override;
    void SetResizeLimits(const TKRRect& limits) override;
    IKFPart* AsPart() override;
    void PrepareFirstShow() override;
    void DetachAdornments() override;

    // ---- the part side
    // The window's own enabled option; no parent is asked.
    bool IsEnabled() override;
    TKFLeafPart* GetBaseWindowPtr() override;
    TKFLeafPart* GetTopBaseWindowPtr() override;
    using TKFNodePart::GetBaseWindow;
    void GetBaseWindow(TKRCountedPtr<TKFLeafPart>& out) override;
    IKFWindow* GetWindowInterface() override;
    void SetActiveState(bool active) override;
    // Inside the window's rectangle the cursor is the window's.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    // Brought to the front first.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    // With Control down on a window that may swap its orientation ('SwpO'), a rotate
    // action is posted and the click is taken; otherwise it is not.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // Without a menu, whether the point lies inside the window's rectangle.
    bool ShowContextualMenu(const TKRPoint& point, TKRPlatformEvent* event) override;
    void DrawInContext(IKRGraphicContext* context, const TKRRect& update) override;
    // After the children: listed again and the 'FRsp' part made the first responder.
    void ReadSubParts(TKRiostream& stream) override;
    // A first responder inside the child's subtree gives the role back to the window.
    void ChildWillBeRemoved(TKFLeafPart* part) override;
    // The active flag.
    bool CanBeTarget() override;
    // Within the resize limits; the window-info bounds follow in screen coordinates.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    // The window stays where it was.
    void SwapOrientation() override;
    // The tree hears of it.
    void SetShown(bool shown, bool deep) override;
    // A window at the root is visible while it is shown.
    bool IsVisible() override;
    // No cursor outside the window's rectangle.
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;
    // A window's own coordinates are its window coordinates.
    void LocalToWindowRect(TKRRect& rect) override;
    void LocalToWindowPoint(TKRPoint& point) override;
    void WindowToLocalRect(TKRRect& rect) override;
    void WindowToLocalPoint(TKRPoint& point) override;

    // ---- the responder side
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The part's disconnection, then the owner and the first responder go and the
    // window leaves the list of base windows.
    void Disconnect() override;
    // 1031 closes the window when it may close.
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    // To the owner: a document marks itself changed.
    void NoteChange(int32_t command) override;
    void RequestBringToFront(bool flag) override;

    // ---- the stream side: the 'Wind' section
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- the preference record: 'bnds', 'dfps', 'dpof'
    // The application while the preferences are kept there, else the owner.
    TKFOwner* GetPrefsOwner() override;
    void ReadPrefToken(uint32_t key, TKRiostream& stream) override;
    void WritePrefTokens(TKRiostream& stream) override;

    // ---- the earlier entries to the same operations
    // OpenWindow; its flag is the record's initially-visible flag.
    void ShowAtOpen() { OpenWindow(); }
    bool GetShowAtOpenFlag() const { return fWindowInfo.initiallyVisible != 0; }
    void SetShowAtOpenFlag(bool flag) { fWindowInfo.initiallyVisible = flag; }
    // Brought to the front and shown active.
    virtual void Activate();
    // The platform window the window's queued events name.
    void* GetOwnerPtr() { return GetPlatformWindowPtr(); }
    // The index of the window's item in the windows menu, -1 for none.
    int16_t GetWindowMenuIndex() const { return fWindowMenuIndex; }
    void SetWindowMenuIndex(int16_t index) { fWindowMenuIndex = index; }
    // The shortcut character of its item, 0 for none.
    uint16_t GetWindowMenuShortcut() const { return fWindowMenuShortcut; }
    void SetWindowMenuShortcut(uint16_t character) { fWindowMenuShortcut = character; }

    // ---- plain members
    const TKRWindowInfo& GetWindowInfo() const { return fWindowInfo; }
    bool IsActive() const { return fActive != 0; }
    bool IsClosing() const { return fClosing != 0; }
    bool ArePrefsKeptByApplication() const { return fPrefsKeptByApplication != 0; }
    void SetPrefsKeptByApplication(bool flag) { fPrefsKeptByApplication = flag; }
    bool IsFirstShowPrepared() const { return fFirstShowPrepared != 0; }
    void SetFirstShowPrepared(bool flag) { fFirstShowPrepared = flag; }
    bool AreBoundsRestored() const { return fBoundsRestored != 0; }
    uint32_t GetActivePositionFlags() const { return fActivePositionFlags; }
    void SetActivePositionFlags(uint32_t flags) { fActivePositionFlags = flags; }
    uint32_t GetDefaultPositionFlags() const { return fDefaultPositionFlags; }
    void SetDefaultPositionFlags(uint32_t flags) { fDefaultPositionFlags = flags; }
    const TKRPoint& GetPositionOffset() const { return fPositionOffset; }
    void SetPositionOffset(const TKRPoint& offset) { fPositionOffset = offset; }
    bool GetCentersHorizontally() const { return fCenterH != 0; }
    bool GetCentersVertically() const { return fCenterV != 0; }
    void SetCenters(bool horizontally, bool vertically)
    {
        fCenterH = horizontally;
        fCenterV = vertically;
    }
    bool GetForcesPlacement() const { return fForcePlacement != 0; }
    void SetForcesPlacement(bool flag) { fForcePlacement = flag; }
    bool GetFitsWindow() const { return fFitWindow != 0; }
    void SetFitsWindow(bool flag) { fFitWindow = flag; }
    bool GetStaggers() const { return fStagger != 0; }
    void SetStaggers(bool flag) { fStagger = flag; }
    const TKRPoint& GetUserSize() const { return fUserSize; }
    const TKRPoint& GetUserPosition() const { return fUserPosition; }
    const TKRPoint& GetZoomedSize() const { return fZoomedSize; }
    const TKRPoint& GetZoomedPosition() const { return fZoomedPosition; }
    void SetUserPlacement(const TKRPoint& size, const TKRPoint& position)
    {
        fUserSize = size;
        fUserPosition = position;
    }
    void SetZoomedPlacement(const TKRPoint& size, const TKRPoint& position)
    {
        fZoomedSize = size;
        fZoomedPosition = position;
    }
    int32_t GetDrawingErrorCount() const { return fDrawingErrorCount; }
    uint32_t GetPlatformAttribute() const { return fPlatformAttribute; }

    // An operation of windoids being shown: unless the window is being activated it
    // becomes inactive; a window of the windows menu marks the menus dirty.
    void NoteShownAsWindoid(bool activating);

    // ---- the process-wide list of base windows, front (index 0) to back
    // Enters a window that is not listed yet, at the back.
    static void EnterWindowList(TKFBaseWindow* window);
    static void RemoveFromWindowList(TKFBaseWindow* window);
    static void MoveToFrontOfWindowList(TKFBaseWindow* window);
    static uint32_t CountWindowList();
    // Null past the end.
    static TKFBaseWindow* GetWindowListEntry(uint32_t index);

    // ---- the stagger state, in the desktop window's coordinates (screen coordinates
    // while there is none)
    // The current point (in screen coordinates), which then advances by the step.
    static TKRPoint TakeNextStaggerPoint();
    // A new column one step right of the last column's origin; its first point.
    static TKRPoint StartNewStaggerColumn();
    // The origin and the current point in screen coordinates.
    static void SetStaggerState(const TKRPoint& origin, const TKRPoint& current,
                                const TKRPoint& step);

private:
    void InitFields();
    // The window's rectangle (GetClientRect) in its own coordinates.
    TKRRect LocalWindowRect();
    // The area PlaceWindow keeps the window in (screen coordinates); false when, with a
    // desktop, both corners already lie on its monitors.
    bool ChoosePlacementArea(bool documentArea, TKRRect& area);
    // The part's parent coordinates for a point of the screen.
    TKRPoint ScreenToParent(const TKRPoint& screenPoint);
    // The responder the first responder role goes to: the recorded one or the window.
    TKFResponder* EffectiveFirstResponder();
    // The highlighted veil over the update rectangle of an inactive window.
    void DrawVeil(IKRGraphicContext* context, const TKRRect& update);
    void HandleBringToFrontRequest(TKFResponder* sender);

    uint8_t fActive;
    TKRWindowInfo fWindowInfo;
    uint8_t fHideOnSuspend;
    uint8_t fHasMenuBar;
    int16_t fMenuBarID;
    uint32_t fFirstResponderID;
    int32_t fDrawingErrorCount;
    uint8_t fWindowMenuFlag;
    TKRPoint fUserSize;
    TKRPoint fUserPosition;
    TKRPoint fZoomedSize;
    TKRPoint fZoomedPosition;
    uint8_t fCenterH;
    uint8_t fCenterV;
    uint8_t fForcePlacement;
    uint8_t fFitWindow;
    uint8_t fStagger;
    uint8_t fClosesDocument;
    uint8_t fHighlighted;
    uint8_t fFirstShowPrepared;
    uint8_t fClosing;
    uint8_t fHideOnClose;
    uint8_t fPrefsKeptByApplication;
    uint8_t fBoundsRestored;
    uint32_t fActivePositionFlags;
    uint32_t fDefaultPositionFlags;
    TKRPoint fPositionOffset;
    TKRCountedPtr<TKFOwner> fOwner;
    // Null while the window itself plays the part: a counted reference to itself would
    // keep the window alive for ever.
    TKRCountedPtr<TKFResponder> fFirstResponder;
    uint8_t fHasFirstResponderID;
    int16_t fWindowMenuIndex;
    uint16_t fWindowMenuShortcut;
    uint32_t fWindowFlag;
    uint32_t fPlatformAttribute;
};

// Empties the list of base windows (framework shutdown).
void KFClearWindowList();

// ---- the drawing errors that windows record while they draw
void KFAppendDrawingError(KRErr code);
// The window redraw reads and empties it.
TKRArray<KRErr>& KFGetDrawingErrors();
void KFCompactDrawingErrors();

// The document area: the document layer inset by 74 on the left, 70 at the top, 21 on
// the right and 86 at the bottom, at most 1024 by 1024, in screen coordinates.
void KFGetDocumentArea(TKRRect& area, uint32_t windowKind);
// The document layer's bounds in screen coordinates; without a desktop window, the
// platform's screen area for a window of the kind (the whole screen for kind 1).
// Answers whether a desktop window gave them.
bool KFGetDocumentLayerBounds(TKRRect& bounds, uint32_t windowKind);

// The context mouse tracking draws its feedback in: the screen's while there is no
// desktop window.
void KFGetDesktopDrawingContext(TKRCountedPtr<IKRGraphicContext>& out);

// An action about one window, performed by the application; it keeps the window while
// it is pending.
class TKFWindowAction : public TKFAction {
public:
    TKFWindowAction(int32_t command, TKFBaseWindow* window);
    ~TKFWindowAction() override;

    TKFBaseWindow* GetWindow() const { return fWindow.Get(); }

protected:
    void ReleaseWindow() { fWindow = nullptr; }

private:
    TKRCountedPtr<TKFBaseWindow> fWindow;
};

// Command 1031: closes the window.
class TKFCloseWindowAction : public TKFWindowAction {
public:
    explicit TKFCloseWindowAction(TKFBaseWindow* window);
    void DoIt() override;
};

// Turns a window between its wide and its tall shape while the mouse is dragged: a
// point below and right of the window's origin that is wider than high asks for the
// wide shape, any other such point for the tall one. Points in the window's own
// coordinates.
class TKFBaseWindowRotateAction : public TKFMouseAction {
public:
    TKFBaseWindowRotateAction(TKFBaseWindow* window, const TKRPoint& point);

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    void ForgetPart(TKFLeafPart* part) override;

    TKFBaseWindow* GetWindow() const { return fWindow; }

private:
    // Not counted: the tracking driver tells the action when the window goes.
    TKFBaseWindow* fWindow;
};
