// Drag and drop inside the framework, with framework parts rather than the system's
// drag and drop. A part that lets something be dragged out of it builds a drop
// candidate, a node part that shows the drag image and hands out the dragged data by
// flavour, and starts a drag-and-drop action. The action puts the candidate on the
// desktop window, moves it with the mouse, asks the window under the mouse for a drop
// area, highlights that area while it accepts, sets the cursor, brings a window forward
// when the mouse rests over it, and at the end hands the candidate to the accepting drop
// area, zooms back to where the drag began, or reports a plain click.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRRect.h"
#include "parts/KFDropArea.h"
#include "parts/KFMouseAction.h"
#include "parts/KFNodePart.h"

class IKRGraphicContext;
class TKRPlatformEvent;
class TKRUIImageDisplay;

// Where the drag-and-drop action raises its errors from.
constexpr const char* KFDragDropSourcePath = "krf/KFDragDrop";
constexpr int32_t KFDragDropLineNoCandidate = 90;
constexpr int32_t KFDragDropLineNoDesktop = 102;

// The cursors of a drag, 'CURS' resources of the program (the arrow is the system's).
constexpr int32_t KFCursorDragCopy = 10032;        // over an accepting drop area, copy key down
constexpr int32_t KFCursorDragRefused = 10033;     // over a drop area that refuses
constexpr int32_t KFCursorDragCopyRefused = 10034; // the same, copy key down
constexpr int32_t KFCursorDragNoArea = 10025;      // over no drop area
constexpr int32_t KFCursorDragNoDrop = 10035;      // over no drop area, refused

// How long the mouse rests over an inactive window before it comes forward (ticks of
// 16 ms), and how far it may wander meanwhile.
constexpr uint32_t KFDragHoverTicks = 30;
constexpr int32_t KFDragHoverSlop = 2;

// The dragged data as the drop areas see it.
class IKFDropCandidate : public IKRUnknown {
public:
    // 0 when the flavour's data was stored in data, non-zero otherwise.
    virtual int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) = 0;
    // The object the drag came from, also stored in source; no reference is added.
    virtual IKRUnknown* GetSource(IKRUnknown*& source) = 0;
    // The flavours the candidate hands out; the list is replaced.
    virtual void GetFlavors(TKRArray<uint32_t>& flavors) = 0;

protected:
    ~IKFDropCandidate() = default;
};

// Answers for a candidate: its data and its three drag notifications.
class IKFDropCandidateDelegate : public IKRUnknown {
public:
    virtual int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) = 0;
    virtual IKRUnknown* GetSource(IKRUnknown*& source) = 0;
    virtual void GetFlavors(TKRArray<uint32_t>& flavors) = 0;
    virtual void DragStarted() = 0;
    virtual void DragEnded(bool dropped) = 0;
    virtual void ClickedWithoutDrag() = 0;

protected:
    ~IKFDropCandidateDelegate() = default;
};

// Registers no class of its own, so its records read back as node parts.
class TKFDropCandidate : public TKFNodePart, public IKFDropCandidate {
public:
    TKFDropCandidate();

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // The drag image, then a dotted frame round the part while drawFrame is set.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFDropCandidate: the delegate's answers when there is one. Without one
    // there is no flavour data (1), no source, and the flavour list.
    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    IKRUnknown* GetSource(IKRUnknown*& source) override;
    void GetFlavors(TKRArray<uint32_t>& flavors) override;

    // ---- the drag's notifications, passed to the delegate
    virtual void DragStarted();
    virtual void DragEnded(bool dropped);
    virtual void ClickedWithoutDrag();

    // Null shows no image.
    void SetDragImage(const TKRUIImageDisplay* display);

    // Not owned and not counted: the delegate outlives the drag.
    void SetDelegate(IKFDropCandidateDelegate* delegate) { fDelegate = delegate; }
    IKFDropCandidateDelegate* GetDelegate() const { return fDelegate; }
    bool AddFlavor(uint32_t flavor) { return fFlavors.Append(flavor); }
    const TKRArray<uint32_t>& GetFlavorList() const { return fFlavors; }
    bool DrawsFrame() const { return fDrawFrame != 0; }
    void SetDrawFrame(bool draw) { fDrawFrame = draw; }

private:
    TKRArray<uint32_t> fFlavors;
    uint8_t fDrawFrame;
    IKFDropCandidateDelegate* fDelegate;
};

void KFNewDropCandidate(TKRCountedPtr<TKFDropCandidate>& out);

bool KFFlavorListContains(const TKRArray<uint32_t>& flavors, uint32_t flavor);

// The zoom back from one rectangle to another: five steps of dotted frames, each drawn
// once and then drawn again to take it off, 3 ticks apart.
void KFZoomRects(IKRGraphicContext* context, const TKRRect& from, const TKRRect& to);

// Tracks in screen coordinates. Built with no owner, it is deleted by the tracking
// driver when the button goes up.
class TKFDragAndDropAction : public TKFMouseAction {
public:
    // The mouse-down event's screen point is the anchor. A null candidate, or no desktop
    // window, raises KRErrBadParameter.
    TKFDragAndDropAction(TKFDropCandidate* candidate, TKRPlatformEvent* mouseDown,
                         const TKRRect& startBounds, const TKRRect& toleranceRect,
                         bool startVisible);
    // Takes the candidate off the desktop.
    ~TKFDragAndDropAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& anchor, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    virtual void ClickWithoutDrag(const TKRPoint& point);

    // Only once the drag has started.
    void SetDropAreaHighlight(TKFDropArea* area, bool on);

    bool IsStarted() const { return fStarted != 0; }
    TKFDropCandidate* GetCandidate() const { return fCandidate.Get(); }
    TKFDropArea* GetCurrentDropArea() const { return fCurrentDropArea.Get(); }
    uint32_t GetFlavor() const { return fFlavor; }

private:
    void BeginDrag(const TKRPoint& current);
    void ContinueDrag(const TKRPoint& anchor, const TKRPoint& current, bool moved);
    void EndDrag(const TKRPoint& anchor, const TKRPoint& current);
    void Hover(TKFLeafPart* window, const TKRPoint& current);
    void MoveCandidate(const TKRPoint& anchor, const TKRPoint& current);

    TKRRect fToleranceRect;
    TKRRect fStartBounds;
    uint8_t fStarted;
    TKRCountedPtr<TKFLeafPart> fPartUnderMouse;
    TKRPoint fLastPoint;
    int8_t fCursorState;
    TKRCountedPtr<TKFDropArea> fCurrentDropArea;
    TKRCountedPtr<TKFDropCandidate> fCandidate;
    uint32_t fFlavor;
    TKRCountedPtr<TKFLeafPart> fHoverWindow;
    uint32_t fHoverDeadline;
    TKRRect fHoverRect;
};
