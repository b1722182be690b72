// The pixel editor: one interface image shown magnified, edited pixel by pixel with six
// tools (pencil, eraser, colour picker, bucket fill, zoom, rectangular selection). A
// selection can be lifted into a floating pixel map, moved with the mouse or the arrow
// keys and dropped back. Changes go straight into the image's offscreen; those that can
// be undone are actions holding a copy of the pixels they replaced, recorded with the
// window's history (so the window's Undo and Redo reach them), the part's own without
// a window.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRRect.h"
#include "KRUIImageDisplay.h"
#include "parts/KFLeafPart.h"

class TKROffscreen;
class TKRUIImage;

enum : int32_t {
    QMPixelToolNone = 0,
    QMPixelToolPencil = 1,
    QMPixelToolEraser = 2,
    QMPixelToolPicker = 3,
    QMPixelToolBucket = 4,
    QMPixelToolZoom = 5,
    QMPixelToolSelection = 6,
};

// The messages the part sends up the chain.
enum : uint32_t {
    QMPixelChangedMessage = 20031,
    QMPixelUndoneMessage = 20032,
    QMPixelInkColourMessage = 20033,    // data: a TKRColorRGB16*
    QMPixelEraserColourMessage = 20034, // data: a TKRColorRGB16*
    QMPixelZoomMessage = 20035,         // data: a float* (the factor)
};

// The commands of its actions.
enum : int32_t {
    QMPixelStrokeCommand = 23251,
    QMPixelPickColourCommand = 23252,
    QMPixelFillCommand = 23253,
    QMPixelClearCommand = 23254,
    QMPixelSelectCommand = 23255,
    QMPixelMoveSelectionCommand = 23256,
    QMPixelFloatCommand = 23257,
};

// How long a press of the selection tool waits for the mouse to move.
constexpr uint32_t QMPixelSelectionWaitTicks = 60;
// The ticks between two steps of the selection's pulse.
constexpr uint32_t QMPixelAnimationTicks = 5;

// The pixel of a 16-bit colour, opaque.
uint32_t QMOpaquePixel(const TKRColorRGB16& colour);
// The scan-line seed fill inside the inclusive window: the 4-connected run of pixels
// whose red, green and blue are those of the seed's takes the colour (the alpha byte is
// not compared). Nothing when the seed lies outside the window or already has the
// colour's red, green and blue. The segment stack starts with 10,000 entries and grows,
// so no area is left part filled.
void QMSeedFill(TKROffscreen* image, const TKRRect& window, const TKRPoint& seed, uint32_t pixel);

class TQMPixelEditPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TQMPixelEditPart();
    ~TQMPixelEditPart() override;
    static void Create(TKRCountedPtr<TQMPixelEditPart>& out);
    const char* GetClassName() override;

    // ---- what the window sets
    // Shown from now on; the part sized to it at the zoom; the history cleared.
    void SetImage(TKRUIImage* image);
    TKRUIImage* GetImage() const { return fImage.Get(); }
    // The image's pixels; null without an image.
    TKROffscreen* GetPixels() const;
    // A change of tool sets the selection again first (a floating one committed).
    void SetTool(int32_t tool);
    int32_t GetTool() const { return fTool; }
    // Each stored and told up the chain (20033, 20034).
    void SetInkColor(const TKRColorRGB16& colour);
    void SetEraserColor(const TKRColorRGB16& colour);
    const TKRColorRGB16& GetInkColor() const { return fInkColour; }
    const TKRColorRGB16& GetEraserColor() const { return fEraserColour; }
    void SetReadOnly(bool flag) { fReadOnly = flag; }
    bool IsReadOnly() const { return fReadOnly != 0; }
    float GetZoom() const { return fZoom; }

    // ---- coordinates
    // A part point in image pixels, pinned into the image.
    TKRPoint ToImage(const TKRPoint& point) const;
    // An image pixel in part coordinates, pinned first.
    TKRPoint ToView(const TKRPoint& point) const;
    TKRRect ToView(const TKRRect& rect) const;
    // The image rectangle scaled by the zoom, each edge rounded half up, invalidated.
    void InvalidateImageRect(const TKRRect& rect);

    // ---- the selection (image pixels, right and bottom exclusive)
    // A floating selection is committed first when asked (and posted as an undoable
    // drop), then freed; the new rectangle is stored.
    void SetSelection(const TKRRect& rect, bool commit);
    // Lifts the selection into a floating map the first time (the place it leaves takes
    // the eraser colour unless copy), commits a copy at the old place when copy and it
    // floats already, then moves the selection.
    void MoveSelectionTo(const TKRRect& rect, bool copy);
    // The floating map copied into the image at the selection; with post an undoable
    // action holding the pixels before comes first. Nothing read-only or not floating.
    void Commit(bool post);
    const TKRRect& GetSelection() const { return fSelection; }
    bool HasFloatingSelection() const { return fFloating != nullptr; }
    TKROffscreen* GetFloatingSelection() const { return fFloating; }
    void SetDragging(bool flag) { fDragging = flag; }
    bool IsDragging() const { return fDragging != 0; }
    void SetSelectionShown(bool flag) { fSelectionShown = flag; }

    // ---- the undo records' helpers
    // The rectangle's pixels of the image and the held copy exchanged.
    void SwapPixels(TKROffscreen* held, const TKRRect& rect);
    // A line from a to b, or the single pixel b, in the pixel.
    void DrawSegment(const TKRPoint& a, const TKRPoint& b, uint32_t pixel);
    // The window's history when the part lies in one, else the part's own.
    TKFActionResponder* GetHistoryOwner();
    float GetAnimationPhase() const { return fPhase; }

    // ---- the part
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The arrows move the selection, with Shift grow it.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // 1101 tells 20032 up the chain; the changing commands 20031.
    void NoteChange(int32_t command) override;
    // The base's request, then the idle interval of the pulse and its clock restarted.
    void RequestBringToFront(bool flag) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The selection's pulse.
    bool HandleIdle(int32_t phase) override;
    // The part's own, then the history.
    void Disconnect() override;

private:
    void SizeToImage();
    void FreeFloating();
    void PressSelection(const TKRPoint& point, TKRPlatformEvent* event);

    int32_t fTool;
    TKRUIImageDisplay fDisplay;
    TKRCountedPtr<TKRUIImage> fImage;
    TKRColorRGB16 fEraserColour;
    TKRColorRGB16 fInkColour;
    float fZoom;
    uint8_t fReadOnly;
    TKRRect fSelection;
    uint8_t fSelectionShown;
    uint8_t fDragging;
    TKROffscreen* fFloating;
    uint32_t fLastAnimationTick;
    float fPhase;
    float fStep;
};
