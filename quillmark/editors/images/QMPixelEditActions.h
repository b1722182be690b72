// The pixel editor's actions. Those that change pixels hold a copy of the pixels they
// replaced; their Undo and Redo exchange it with the image's.
#pragma once

#include <cstdint>

#include "KRRect.h"
#include "core/KFAction.h"
#include "parts/KFMouseAction.h"

class TKROffscreen;
class TQMPixelEditPart;

// Owns a copy of pixels of the image and the rectangle of the image it covers.
class TQMHeldPixels {
public:
    // A copy of the whole image; none when it cannot be had.
    explicit TQMHeldPixels(TQMPixelEditPart* part);
    ~TQMHeldPixels();
    TQMHeldPixels(const TQMHeldPixels&) = delete;
    TQMHeldPixels& operator=(const TQMHeldPixels&) = delete;

    // The copy cut down to the rectangle; when the smaller copy cannot be had the whole
    // one stays.
    void CropTo(const TKRRect& rect);
    void Swap(TQMPixelEditPart* part);
    TKROffscreen* GetPixels() const { return fPixels; }
    const TKRRect& GetRect() const { return fRect; }

private:
    TKROffscreen* fPixels;
    TKRRect fRect;
};

// A drag of the pencil or of the eraser's single click.
class TQMPixelEditStrokeAction : public TKFMouseAction {
public:
    TQMPixelEditStrokeAction(TQMPixelEditPart* part, uint32_t pixel, const TKRPoint& point);
    ~TQMPixelEditStrokeAction() override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    void Undo() override;
    void Redo() override;
    // The changed rectangle (right and bottom exclusive after the release).
    const TKRRect& GetChanged() const { return fChanged; }
    const TQMHeldPixels& GetHeld() const { return fHeld; }

private:
    TKRCountedPtr<TQMPixelEditPart> fPart;
    TQMHeldPixels fHeld;
    uint32_t fPixel;
    TKRRect fChanged;
};

// The colour picker: the pixel under the mouse becomes the ink colour, with Shift the
// eraser colour.
class TQMPixelEditPickColorAction : public TKFMouseAction {
public:
    TQMPixelEditPickColorAction(TQMPixelEditPart* part, const TKRPoint& point);
    ~TQMPixelEditPickColorAction() override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    TKRCountedPtr<TQMPixelEditPart> fPart;
};

// A posted change of the whole image to one colour: the image before it is held, and
// undoing or redoing swaps it back in.
class TQMPixelEditImageAction : public TKFAction {
public:
    TQMPixelEditImageAction(int32_t command, TQMPixelEditPart* part, uint32_t pixel);
    ~TQMPixelEditImageAction() override;
    void Undo() override;
    void Redo() override;

protected:
    TKRCountedPtr<TQMPixelEditPart> fPart;
    TQMHeldPixels fHeld;
    uint32_t fPixel;
};

// A bucket fill from a seed point.
class TQMPixelEditFillAction : public TQMPixelEditImageAction {
public:
    TQMPixelEditFillAction(TQMPixelEditPart* part, uint32_t pixel, const TKRPoint& seed);
    void DoIt() override;

private:
    TKRPoint fSeed;
};

// The eraser's double click: the whole image in one colour.
class TQMPixelEditClearAction : public TQMPixelEditImageAction {
public:
    TQMPixelEditClearAction(TQMPixelEditPart* part, uint32_t pixel);
    void DoIt() override;
};

// A selection rectangle drawn from the press to the mouse.
class TQMPixelEditSelectAction : public TKFMouseAction {
public:
    TQMPixelEditSelectAction(TQMPixelEditPart* part, const TKRPoint& point);
    ~TQMPixelEditSelectAction() override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    TKRCountedPtr<TQMPixelEditPart> fPart;
};

// The selection moved with the mouse; with copy (Alt at the press) the first move
// leaves the source pixels in place.
class TQMPixelEditMoveSelectionAction : public TKFMouseAction {
public:
    TQMPixelEditMoveSelectionAction(TQMPixelEditPart* part, const TKRPoint& point, bool copy);
    ~TQMPixelEditMoveSelectionAction() override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    TKRCountedPtr<TQMPixelEditPart> fPart;
    TKRRect fStart;
    uint8_t fCopy;
};

// A lift or a drop of the floating selection: the image before and a selection
// rectangle, exchanged with the current ones by Undo and Redo.
class TQMPixelEditFloatAction : public TKFAction {
public:
    TQMPixelEditFloatAction(TQMPixelEditPart* part, const TKRRect& selection);
    ~TQMPixelEditFloatAction() override;
    void Undo() override;
    void Redo() override;
    const TKRRect& GetSelection() const { return fSelection; }

private:
    void Exchange();

    TKRCountedPtr<TQMPixelEditPart> fPart;
    TQMHeldPixels fHeld;
    TKRRect fSelection;
};
