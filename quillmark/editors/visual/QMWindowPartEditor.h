// The visual window-part editor: a 'Wind', 'Dlog' or 'Node' resource shown as a live part
// tree inside an editor window, where its parts are selected with the mouse and the keys
// instead of answering the mouse themselves, and written back into the resource on
// save. The tree is read with QMPartReader, so every part is of a class the editor
// knows; the root keeps the class name, extension, position and shown flag of its
// record, whatever the editor does to it while it is shown, and a save writes the
// record that was read with only the person's edits in it (QMLoadedRecord).
#pragma once

#include <cstdint>
#include <memory>

#include "KRColorRGB16.h"
#include "KRDynamicString.h"
#include "KRRect.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"
#include "editors/visual/QMPartSelection.h"
#include "parts/KFMouseAction.h"

class TKFNodePart;
class QMLoadedRecord;
class TKFDropArea;
class TKFDropCandidate;
class TKRMenuBar;

// Where the window's errors are raised from, and the lines they name.
constexpr const char* QMWindowPartEditorSourcePath = "quillmark/editors/QMWindowPartEditor";
enum : int32_t {
    QMWindowPartEditorLineNoWindow = 118,
    QMWindowPartEditorLineCut = 1515,
    QMWindowPartEditorLineCopy = 1527,
};

// The program's part tree of the window, its menu bar and its cursors.
constexpr int16_t QMWindowPartEditorID = 12005;
constexpr int16_t QMWindowPartEditorMenuBarID = 1200;
constexpr int32_t QMPartCursorID = 10017;
constexpr int32_t QMHandleCursorID = 10021;
// Menu 1200's submenus of part kinds: five kinds each, titled with the group's number.
constexpr uint32_t QMPartKindsPerGroup = 5;
constexpr const char* QMPartGroupTitle = "Plugin Group#";
// The alert of a resource that does not load as a tree.
constexpr const char* QMNotVisuallyEditableText =
    "Unable to edit this resource visually, try the textual editor.";
// Where the root is shown inside the window, and the margin the window leaves round it.
constexpr int32_t QMEditedRootOffset = 10;
constexpr int32_t QMEditedRootMargin = 20;
// How far the mouse moves before a press on a part tracks.
constexpr int32_t QMTrackingSlop = 2;

// The commands and messages the window knows.
enum : int32_t {
    QMSelectAllPartsCommand = 1110,
    QMMarqueeCommand = 23011,
    QMShowPartIDsCommand = 22003,
    QMOption22004Command = 22004,
    QMOption22005Command = 22005,
    QMShowFramesCommand = 22006,
    QMShowRootCommand = 22000,
    QMOpenDrawerCommand = 22001,
    QMOpenFontPaletteCommand = 22002,
    QMFindPartByIDCommand = 22008,
    QMTestModeCommand = 22011,
    QMOpenHierarchyCommand = 22012,
    QMTogglePaletteCommand = 22013,
    QMFindHierarchyMessage = 20003,
    QMHierarchySelectionMessage = 20000,
    QMHierarchyNoticeMessage = 20001,
    QMHierarchyClosingMessage = 20004,
    QMFontPaletteStyleMessage = 23241,
};

// The overlay's colours, set by the first window made.
void QMSetOverlayColors();
// A part's ID label: IDs above 'AAAA' as their four characters, others in decimal.
TKRDynamicString QMPartIDLabel(int32_t id);
// The label's box, centred on the bounds (halves rounded down).
TKRRect QMPartIDLabelBox(const TKRRect& bounds, int32_t labelWidth, int32_t ascent,
                         int32_t descent);

class TQMWindowPartEditorInterface;
// The ID the part ID dialog gives for the window, 0 for none.
int32_t QMAskPartID(TQMWindowPartEditorInterface* window);

class QMWindowPartEditor : public QMEditor {
public:
    QMWindowPartEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMWindowPartEditor() override;

    // A new editor of the resource into out.
    static void Create(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                       TKRCountedPtr<QMEditor>* out);

    // 'Wind' 12005 of the program's resources with the window's own class switched on,
    // titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
    // The saved bytes in a new window; the old one closes as any editor window closes.
    void Revert() override;
};

class TQMWindowPartEditorInterface : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMWindowPartEditorInterface();
    ~TQMWindowPartEditorInterface() override;
    static void Create(TKRCountedPtr<TQMWindowPartEditorInterface>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // The record read as the edited root (see the .cpp for the order); a record that
    // does not read closes the window and shows the alert, nothing raised.
    void LoadData(const void* bytes, uint32_t size) override;
    // The record that was loaded with the edits made since (the root's own position and
    // shown flag, the window's own class, every untouched entry as it was read); null
    // without a root or when writing failed. The history is cleared.
    void* GetData(uint32_t& size) override;

    // ---- its own
    // True when the bytes hold a readable part record; false (and the flag cleared) for
    // any error. Nothing is created.
    virtual bool IsLoadablePartResource(const void* bytes, uint32_t size, uint8_t& flag);
    virtual bool IsEditing();
    // The window information of an editor window with the title.
    virtual void NewWindowDescription(const TKRString& title);

    // ---- the selection
    // The deepest part under the point (start part's coordinates), or null.
    static void FindPartAt(TKFLeafPart* start, const TKRPoint& point, bool frontFirst,
                           const TKRArray<TKFLeafPart*>* excluded, bool stopAtFirstHit,
                           TKRCountedPtr<TKFLeafPart>& out);
    // Adds the part, or with replace clear removes it when it is selected: true when the
    // call removed it.
    bool SelectPart(TKFLeafPart* part, bool replace);
    void SetSelection(const QMPartSelection& entries);
    void SelectAll();
    void UpdateAncestorFlags();
    void RefreshPropertyDrawer();
    void RefreshFontPalette();
    void SyncHierarchySelection();
    // The marquee in window coordinates (empty when none); invalidated as it changes.
    void SetMarquee(const TKRRect& marquee);
    const TKRRect& GetMarquee() const { return fMarquee; }
    // The container a drag would drop into, shown framed; null for none.
    void SetDropHighlight(TKFLeafPart* part);
    TKFLeafPart* GetDropHighlight() const { return fDropHighlight.Get(); }
    // The four strips of the rectangle's border (window coordinates), a wide at the
    // sides and b high at the top and bottom.
    void InvalidateBorder(const TKRRect& rect, int32_t a, int32_t b);
    bool ShowsPartIDs() const { return fShowPartIDs != 0; }
    bool ShowsFrames() const { return fShowFrames != 0; }
    QMPartSelection& GetSelection() { return *fSelection; }

    // ---- moving, resizing and structural edits
    // A QMResizeTracker of the selection from the press (window coordinates).
    virtual void StartResizeTracking(TKFLeafPart* part, int32_t handle, const TKRPoint& point);
    // An arrow key's nudge or grow: joined into the last one of its kind while the keys
    // follow closely, else a new action.
    virtual void NudgeSelection(const TKRPoint& delta, bool grow, TKRPlatformEvent* event);
    // A QMDeletePartsAction of the selection, when there is one.
    virtual void DeleteSelection();
    // Clones of the selected parts whose ancestors are not selected, each with its
    // part's bounds in this window; nothing (the list kept) without a selection.
    void CopySelectionParts(TKRCountedPtrArray<TKFLeafPart>& list);
    // A drag of the selection from the press on the part (window coordinates): the
    // selection goes into a QMSelectionDragItem and is emptied here. Nothing without a
    // desktop window to drag over.
    virtual void StartSelectionDrag(TKFLeafPart* part, const TKRPoint& point);
    // The drop target under the point (window coordinates) for the drag: a container of
    // the edited tree, none outside the root or for a drag of neither 'PSel' nor 'PDrg'.
    // The flavour becomes the one the target takes.
    void OfferPartDropTarget(const TKRPoint& point, TKFDropCandidate* drag, uint32_t& flavor,
                             TKRCountedPtr<TKFDropArea>* out);
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                       TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    // The part hierarchy window of this window, asked of the listeners with 20003 (the
    // data is a TKFResponder** the hierarchy window fills with itself); null for none.
    TKFResponder* FindHierarchyWindow();
    // The hierarchy window this window opened, held while it is open.
    void SetHierarchyWindow(TKFLeafPart* window) { fHierarchyWindow = window; }
    // The hierarchy shows the edited root again, its collapsed containers kept.
    void RebuildHierarchy();
    // The entry's frame and handles: the four squares and the four edges between them.
    virtual void InvalidateSelectionFrame(const QMSelectionEntry& entry);
    // The entry's frame in blue with green handles; without draw, its bounds
    // invalidated. Nothing when the update (window coordinates) misses the part.
    void DrawSelectionFrame(const QMSelectionEntry& entry, IKRGraphicContext* context, bool draw,
                            const TKRRect* update);
    // Frames and ID labels of the part and the descendants the update (part
    // coordinates) meets, as the options ask.
    void DrawPartOverlay(TKFLeafPart* part, IKRGraphicContext* context, const TKRRect& update);

    // ---- state
    TKFLeafPart* GetEditedRoot() const { return fEditedRoot.Get(); }
    const TKRPoint& GetSavedRootPosition() const { return fSavedRootPosition; }
    bool GetSavedRootShown() const { return fSavedRootShown != 0; }
    // What the edited window gets back when editing ends; the window's property panel
    // edits these, not the windoid's own.
    void SetSavedRootPosition(const TKRPoint& position) { fSavedRootPosition = position; }
    void SetSavedRootShown(bool shown) { fSavedRootShown = shown ? 1 : 0; }
    bool RootWasDesktopWindow() const { return fRootWasDesktopWindow != 0; }
    void SetEditing(bool editing) { fEditing = editing; }
    const TKRColorRGB16& GetBackgroundColor() const { return fBackgroundColor; }

    // ---- the framework window
    // The windoid's, then the content's part of the update filled with the background
    // colour (window coordinates).
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The framework's drawing, then the editing overlay.
    void DrawInContext(IKRGraphicContext* context, const TKRRect& update) override;
    // After the windoid's: the description of an editor window with its title.
    void ReadSubParts(TKRiostream& stream) override;
    void SetActiveState(bool active) override;
    // The edited parts stay inactive while the window edits.
    void SetWindowActive(bool active) override;
    // A press inside the edited root goes to the window itself while it edits.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The cursor over the selection's parts and handles (window coordinates).
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;
    bool HandleKeyDown(TKRPlatformEvent* event) override;
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    // The window's menus, then in menu 1200 one submenu of up to five part kinds per
    // group ("Plugin Group#2" on, ids 1201 on), each kind's item giving 22100 + index.
    bool InstallMenuBar(TKRMenuBar* bar) override;
    // The hierarchy window's selection (20000), its notice (20001), its drop (20002, a
    // QMReparentRequest) and its going away (20004); the font palette's style for the
    // selection (23241).
    using TQMEditorWindow::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // Editing and test mode exchanged; the tree activated in test mode.
    void ToggleTestMode();
    // The part of the ID the part ID dialog gives, selected alone.
    void FindPartByIDCommand();
    void NoteChange(int32_t command) override;
    // The windoid's disconnection, the history cleared, the drawer told.
    void Disconnect() override;

private:
    // The selection's clones as a part clipping on the clipboard; a clipping that
    // cannot be made raises KRErrOutOfMemory with the line.
    void CopyToClipboard(int32_t line);
    // The clipboard's parts duplicated into the root.
    void Paste();
    void AddNewPartOfKind(uint32_t index);
    // The press on a part that was selected: a resize, a drag or nothing once the mouse
    // moved past the slop.
    void TrackClickedPart(TKFLeafPart* part, const TKRPoint& screenPoint,
                          const TKRPoint& rootPoint);
    // The root's content part when the root is a window, else null.
    TKFLeafPart* RootContentPart() const;
    // The root's size as its record's window bounds follow it: a window's content's
    // (the frame round it is the shown windoid's), else the root's own.
    TKRPoint RecordedRootSize() const;
    // Sizes the frame so that the part showing the root is the given size.
    void SizeFrameToHold(const TKRPoint& inner);
    void ClearSelection();
    void AddEntry(const QMSelectionEntry& entry);

    TKRCountedPtr<TKFLeafPart> fEditedRoot;
    TKRPoint fSavedRootPosition;
    uint8_t fSavedRootShown;
    std::unique_ptr<QMPartSelection> fSelection;
    TKRCountedPtr<TKFLeafPart> fDropHighlight;
    TKRRect fMarquee;
    uint8_t fEditing;
    uint8_t fShowPartIDs;
    uint8_t fOption22004;
    uint8_t fOption22005;
    uint8_t fShowFrames;
    uint8_t fRootWasDesktopWindow;
    TKRColorRGB16 fBackgroundColor;
    // A window root's content bounds as read (screen coordinates): shown inside the
    // editor window they follow the editor's place, and are written back as they were
    // but for the person's moves and resizes of the window.
    TKRRect fSavedRootWindowBounds;
    // The root's place and size when it was loaded: the bounds written back move and
    // grow by what the person changed of them.
    TKRRect fLoadedRootFrame;
    // The record as it was loaded, which a save writes back with the edits in it; null
    // when the tree and its record could not be matched (a save then writes the tree).
    std::unique_ptr<QMLoadedRecord> fLoadedRecord;
    TKRCountedPtr<TKFLeafPart> fHierarchyWindow;
};

// The marquee: the parts of the container that a rectangle from the press point
// touches, each container after the parts inside it, become the selection (with Shift
// toggled against the selection at the start).
class QMMarqueeTracker : public TKFMouseAction {
public:
    QMMarqueeTracker(TQMWindowPartEditorInterface* window, TKFLeafPart* container, bool shift,
                     const TKRPoint& pressPoint);
    ~QMMarqueeTracker() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    // The parts of the container the rectangle (container coordinates) touches.
    static void Collect(TKFLeafPart* container, const TKRRect& rect, QMPartSelection& out);

private:
    TQMWindowPartEditorInterface* fWindow;
    TKRCountedPtr<TKFLeafPart> fContainer;
    bool fShift;
    QMPartSelection fStart;
    QMPartSelection fWorking;
};
