// The body-part editor's view of the image: the image zoomed, each slice's rectangle
// framed over it and numbered, the selected one in red. A press chooses a slice and
// drags it: its body moves it, a corner within 5 pixels moves that corner. A drag is
// undoable; adding, deleting and moving slices renumber them, so the window clears the
// drags' history at each such change.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRRect.h"
#include "parts/KFImagePart.h"
#include "parts/KFMouseAction.h"

// The messages the display sends up the chain.
enum : uint32_t {
    // data: a pointer to the new selected index (int32_t)
    QMBodySliceSelectedMessage = 20010,
    // data: a QMBodySliceRectMessage
    QMBodySliceRectMessage = 20011,
};

struct QMBodySliceRectRecord {
    int32_t index;
    const TKRRect* rect;
    uint8_t notify;
};

constexpr int32_t QMBodySliceDragCommand = 23200;
// The distance from an edge that grabs a corner, and the corner squares' size.
constexpr int32_t QMBodySliceGrabDistance = 5;
constexpr int32_t QMBodySliceCornerSize = 5;

// What a press grabs of the selected slice.
enum : int32_t {
    QMBodyGrabMove = 0,
    QMBodyGrabTopLeft = 1,
    QMBodyGrabTopRight = 2,
    QMBodyGrabBottomLeft = 3,
    QMBodyGrabBottomRight = 4,
};

class TQMBodyPartImageDisplay : public TKFImagePart {
public:
    static const char kClassName[];

    TQMBodyPartImageDisplay();
    ~TQMBodyPartImageDisplay() override;
    static void Create(TKRCountedPtr<TQMBodyPartImageDisplay>& out);
    const char* GetClassName() override;

    // ---- the slices
    void AddSlice(const TKRRect& rect, int32_t index);
    // A selection below the index moves up with its slice.
    void RemoveSlice(int32_t index);
    // Nothing past the end; with notify message 20011 goes up the chain.
    void SetSliceRect(int32_t index, const TKRRect& rect, bool notify);
    // False past the end.
    bool GetSliceRect(int32_t index, TKRRect& rect) const;
    // With notify message 20010 goes up the chain when it changed.
    void SetSelectedSlice(int32_t index, bool notify);
    int32_t GetSelectedSlice() const { return fSelected; }
    uint32_t CountSlices() const { return fSlices.GetCount(); }

    // ---- the zoom: the part's size follows the image's
    void ZoomIn();
    void ZoomOut();
    float GetZoom() const { return fZoom; }
    // The part as large as the image at the zoom, then the image part's own.
    void SetImageDisplay(const TKRUIImageDisplay& display) override;

    // ---- mapping
    // The slice's rectangle in part pixels.
    TKRRect Zoomed(const TKRRect& rect) const;
    // A part point in image pixels (rounded half up), pinned into the image.
    TKRPoint ToImage(const TKRPoint& point);
    // The grab kind of a part point against a zoomed rectangle.
    static int32_t GrabKindAt(const TKRRect& zoomed, const TKRPoint& point);
    // The slice drags go (their indexes no longer name the same slices).
    void ClearDrags();

    // ---- the part
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The part's own, then its drags' history.
    void Disconnect() override;

private:
    void SizeToImage(const TKRRect& imageBounds);
    // The window's history when there is a window, else the part's own.
    TKFActionResponder* GetHistoryOwner();

    TKRValueArray<TKRRect> fSlices;
    int32_t fSelected;
    float fZoom;
    // The image's size in image pixels, kept from the last display set.
    TKRRect fImageBounds;
};

class TQMBodySliceDragAction : public TKFMouseAction {
public:
    TQMBodySliceDragAction(TQMBodyPartImageDisplay* display, TKFActionResponder* owner,
                           int32_t index, int32_t grab, const TKRPoint& point);
    ~TQMBodySliceDragAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    void DoIt() override;
    void Undo() override;
    void Redo() override;

    int32_t GetIndex() const { return fIndex; }
    int32_t GetGrab() const { return fGrab; }
    // The dragged rectangle until performed; then the one the slice had before.
    const TKRRect& GetKept() const { return fRect; }

    // The rectangle a drag from first to current makes of the saved one, in image pixels.
    static TKRRect Dragged(const TKRRect& saved, int32_t grab, const TKRPoint& first,
                           const TKRPoint& current);

private:
    void Exchange();

    TKRCountedPtr<TQMBodyPartImageDisplay> fDisplay;
    int32_t fIndex;
    int32_t fGrab;
    TKRRect fRect;
};
