/*
 * Tracks the mouse for the pixel tools and makes their changes to the image undoable. Actions that
 * alter pixels copy the whole image while they are constructed, so they have to be built before
 * the first pixel changes. That copy is later exchanged with the image, and because an exchange
 * reverses itself, the same call serves Undo and Redo. Points reach TrackMouse in the part's
 * coordinates and pass through ToImage before they draw, pick or select. Selecting and moving hold
 * no pixels themselves: the part posts a float action when it lifts or drops some.
 */
#include "editors/images/QMPixelEditActions.h"

#include "KREvent.h"
#include "KROffscreen.h"
#include "editors/images/QMPixelEditPart.h"
#include "editors/images/QMUIImageData.h"

// ---- held pixels

TQMHeldPixels::TQMHeldPixels(TQMPixelEditPart* part) : fPixels(nullptr), fRect(0, 0, 0, 0)
{
    TKROffscreen* image = part ? part->GetPixels() : nullptr;
    if (!image)
        return;
    fRect = QMPixelBounds(image);
    fPixels = QMCopyPixelRect(image, fRect);
}

TQMHeldPixels::~TQMHeldPixels() { delete fPixels; }

// The smaller copy is taken from the held one, since the image has already changed by now. The
// rectangle is in image coordinates and is shifted by fRect's corner to address the held map. With
// fRect 0,0,16,16 and a rectangle of 3,4,6,8, a map 3 wide and 4 high remains.
void TQMHeldPixels::CropTo(const TKRRect& rect)
{
    if (!fPixels || rect == fRect)
        return;
    TKROffscreen* cropped = QMNewPixelOffscreen(rect.right - rect.left, rect.bottom - rect.top);
    if (!cropped)
        return;
    QMCopyPixels(fPixels,
                 TKRRect(rect.left - fRect.left, rect.top - fRect.top, rect.right - fRect.left,
                         rect.bottom - fRect.top),
                 cropped, TKRPoint(0, 0));
    delete fPixels;
    fPixels = cropped;
    fRect = rect;
}

// Afterwards the held map carries what the image showed a moment ago, ready for the opposite step.
// Without a copy nothing happens.
void TQMHeldPixels::Swap(TQMPixelEditPart* part)
{
    if (fPixels && part)
        part->SwapPixels(fPixels, fRect);
}

// ---- the stroke

TQMPixelEditStrokeAction::TQMPixelEditStrokeAction(TQMPixelEditPart* part, uint32_t pixel,
                                                   const TKRPoint& point)
    : TKFMouseAction(QMPixelStrokeCommand, part->GetHistoryOwner(), true, true, part, part, nullptr,
                     &point, false),
      fPart(part), fHeld(part), fPixel(pixel), fChanged(0, 0, 0, 0)
{
}

TQMPixelEditStrokeAction::~TQMPixelEditStrokeAction() = default;

TKFMouseAction* TQMPixelEditStrokeAction::TrackMouse(int32_t phase, TKRPoint& first,
                                                     TKRPoint& previous, TKRPoint& current,
                                                     bool moved)
{
    if (phase == kBegin) {
        const TKRPoint p = fPart->ToImage(first);
        // An empty rectangle at the pressed pixel; its right and bottom name the last pixel
        // touched until the release.
        fChanged = TKRRect(p.x, p.y, p.x, p.y);
        fPart->DrawSegment(p, p, fPixel);
    } else if (phase == kContinue && moved) {
        const TKRPoint a = fPart->ToImage(previous);
        const TKRPoint b = fPart->ToImage(current);
        if (a != b) {
            fPart->DrawSegment(a, b, fPixel);
            fChanged.AddPoint(b);
        }
    } else if (phase == kEnd) {
        // The copy keeps only what the stroke changed.
        fChanged.right += 1;
        fChanged.bottom += 1;
        // A stroke from 2,3 to 5,4 has become 2,3,6,5 here, so 4 by 2 pixels are kept instead of
        // the whole image.
        fHeld.CropTo(fChanged);
    }
    return this;
}

void TQMPixelEditStrokeAction::Undo() { fHeld.Swap(fPart.Get()); }

void TQMPixelEditStrokeAction::Redo() { fHeld.Swap(fPart.Get()); }

// ---- the colour picker

TQMPixelEditPickColorAction::TQMPixelEditPickColorAction(TQMPixelEditPart* part,
                                                         const TKRPoint& point)
    : TKFMouseAction(QMPixelPickColourCommand, part->GetHistoryOwner(), false, false, part, part,
                     nullptr, &point, false),
      fPart(part)
{
}

TQMPixelEditPickColorAction::~TQMPixelEditPickColorAction() = default;

TKFMouseAction* TQMPixelEditPickColorAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                                        TKRPoint& current, bool moved)
{
    // The press picks too: a click without a move takes the pixel under it.
    if (phase == kEnd || (phase == kContinue && !moved))
        return this;
    TKROffscreen* image = fPart->GetPixels();
    const TKRPoint p = fPart->ToImage(current);
    const uint32_t* row = QMPixelRow(image, p.y);
    // The row is tested first, so the width is read only when there is a row to pick from.
    if (!row || p.x < 0 || p.x >= image->GetWidth())
        return this;
    const uint32_t pixel = row[p.x];
    // Multiplying by 0x101 repeats the byte in both halves of the 16-bit component: 0x80 becomes
    // 0x8080 and 0xFF becomes 0xFFFF, so full intensity stays full.
    const TKRColorRGB16 colour(uint16_t(((pixel >> 16) & 0xFF) * 0x101),
                               uint16_t(((pixel >> 8) & 0xFF) * 0x101),
                               uint16_t((pixel & 0xFF) * 0x101));
    // Shift is read afresh at each sample, so pressing it during the drag sends the following
    // picks to the eraser colour.
    if (KRInputModifierState().shift)
        fPart->SetEraserColor(colour);
    else
        fPart->SetInkColor(colour);
    return this;
}

// ---- the changes of the whole image: the bucket fill and the clear

TQMPixelEditImageAction::TQMPixelEditImageAction(int32_t command, TQMPixelEditPart* part,
                                                 uint32_t pixel)
    : TKFAction(command, part->GetHistoryOwner(), true, true, part), fPart(part), fHeld(part),
      fPixel(pixel)
{
}

TQMPixelEditImageAction::~TQMPixelEditImageAction() = default;

void TQMPixelEditImageAction::Undo() { fHeld.Swap(fPart.Get()); }

void TQMPixelEditImageAction::Redo() { fHeld.Swap(fPart.Get()); }

TQMPixelEditFillAction::TQMPixelEditFillAction(TQMPixelEditPart* part, uint32_t pixel,
                                               const TKRPoint& seed)
    : TQMPixelEditImageAction(QMPixelFillCommand, part, pixel), fSeed(seed)
{
}

// The fill runs on a second copy and is then written over the image. The held pixels stay as they
// were for Undo, and if the second copy cannot be had the image is left alone.
void TQMPixelEditFillAction::DoIt()
{
    TKROffscreen* held = fHeld.GetPixels();
    TKROffscreen* image = fPart->GetPixels();
    if (!held || !image)
        return;
    TKROffscreen* filled = QMCopyPixelRect(held, QMPixelBounds(held));
    if (!filled)
        return;
    // QMSeedFill takes an inclusive window, hence the 1 taken off width and height.
    QMSeedFill(filled, TKRRect(0, 0, filled->GetWidth() - 1, filled->GetHeight() - 1), fSeed,
               fPixel);
    QMCopyPixels(filled, QMPixelBounds(filled), image, TKRPoint(0, 0));
    delete filled;
    fPart->InvalidateImageRect(QMPixelBounds(image));
}

TQMPixelEditClearAction::TQMPixelEditClearAction(TQMPixelEditPart* part, uint32_t pixel)
    : TQMPixelEditImageAction(QMPixelClearCommand, part, pixel)
{
}

void TQMPixelEditClearAction::DoIt()
{
    TKROffscreen* image = fPart->GetPixels();
    // Without held pixels the clear could not be undone, so it is not done.
    if (!image || !fHeld.GetPixels())
        return;
    QMFillPixels(image, fPixel);
    fPart->InvalidateImageRect(QMPixelBounds(image));
}

// ---- drawing a selection

TQMPixelEditSelectAction::TQMPixelEditSelectAction(TQMPixelEditPart* part, const TKRPoint& point)
    : TKFMouseAction(QMPixelSelectCommand, part->GetHistoryOwner(), false, false, part, part,
                     nullptr, &point, false),
      fPart(part)
{
}

TQMPixelEditSelectAction::~TQMPixelEditSelectAction() = default;

TKFMouseAction* TQMPixelEditSelectAction::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint&,
                                                     TKRPoint& current, bool moved)
{
    const TKRPoint q = fPart->ToImage(current);
    if (phase == kBegin) {
        fPart->SetDragging(true);
        fPart->SetSelection(TKRRect(q.x, q.y, q.x + 1, q.y + 1), true);
    } else if (phase == kContinue && moved) {
        const TKRPoint a = fPart->ToImage(first);
        // The corners are sorted so the drag may run in any direction, and 1 is added because
        // right and bottom are exclusive. A press at 5,2 with the mouse at 3,6 gives 3,2,6,7,
        // which includes both end pixels.
        fPart->SetSelection(TKRRect(a.x < q.x ? a.x : q.x, a.y < q.y ? a.y : q.y,
                                    (a.x > q.x ? a.x : q.x) + 1, (a.y > q.y ? a.y : q.y) + 1),
                            true);
    } else if (phase == kEnd) {
        fPart->SetDragging(false);
    }
    return this;
}

// ---- moving the selection

TQMPixelEditMoveSelectionAction::TQMPixelEditMoveSelectionAction(TQMPixelEditPart* part,
                                                                 const TKRPoint& point, bool copy)
    : TKFMouseAction(QMPixelMoveSelectionCommand, part->GetHistoryOwner(), false, false, part, part,
                     nullptr, &point, false),
      fPart(part), fStart(part->GetSelection()), fCopy(copy)
{
}

TQMPixelEditMoveSelectionAction::~TQMPixelEditMoveSelectionAction() = default;

TKFMouseAction* TQMPixelEditMoveSelectionAction::TrackMouse(int32_t phase, TKRPoint& first,
                                                            TKRPoint&, TKRPoint& current,
                                                            bool moved)
{
    if (phase == kBegin) {
        fPart->SetDragging(true);
    } else if (phase == kContinue && moved) {
        const TKRPoint a = fPart->ToImage(first);
        const TKRPoint b = fPart->ToImage(current);
        // Each move starts again from the rectangle at the press, so steps do not add up. With
        // fStart 2,2,5,5, a press on 3,3 and the mouse on 7,4, the result is 6,3,9,6.
        TKRRect r = fStart;
        r.Offset(b.x - a.x, b.y - a.y);
        // When pixels already float, a copying move stamps them down first; a flag that stayed set
        // would leave a trail of copies along the drag.
        fPart->MoveSelectionTo(r, fCopy != 0);
        // Alt copies at the lift only.
        if (current != first)
            fCopy = 0;
    } else if (phase == kEnd) {
        fPart->SetDragging(false);
    }
    return this;
}

// ---- lifting and dropping

TQMPixelEditFloatAction::TQMPixelEditFloatAction(TQMPixelEditPart* part, const TKRRect& selection)
    : TKFAction(QMPixelFloatCommand, part->GetHistoryOwner(), true, true, part), fPart(part),
      fHeld(part), fSelection(selection)
{
}

TQMPixelEditFloatAction::~TQMPixelEditFloatAction() = default;

// Undoing a lift first puts the floating pixels into the image, then swaps in the image from
// before the lift and the old selection. The held map now has the moved pixels in place, so Redo
// brings them back as part of the image, no longer floating.
void TQMPixelEditFloatAction::Exchange()
{
    // False, because posting here would add a new action to the history in the middle of an undo
    // or redo.
    fPart->Commit(false);
    fHeld.Swap(fPart.Get());
    const TKRRect current = fPart->GetSelection();
    // False again: the floating pixels were written before the swap, and committing them now would
    // paint over the restored image.
    fPart->SetSelection(fSelection, false);
    fSelection = current;
}

void TQMPixelEditFloatAction::Undo() { Exchange(); }

void TQMPixelEditFloatAction::Redo() { Exchange(); }
