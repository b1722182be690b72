/*
 * Carries out undo, mouse selection and a delayed relayout for the hex display, each as an action
 * holding a counted reference to the part. The actions do no editing or geometry of their own:
 * they call the part's SwapData, SetSelection, PointToOffset and SetBounds. The change action owns
 * a block of bytes and trades it with the part's at each undo or redo.
 */
#include "editors/hex/QMBinaryDisplayActions.h"

#include "KRMemMgr.h"
#include "editors/hex/QMBinaryDisplayPart.h"
#include "lists/KFScrollPart.h"

namespace {

TKFScrollPart* ScrollerOf(TKFLeafPart* part)
{
    TKRCountedPtr<TKFLeafPart> scroller;
    part->GetEnclosingScroller(scroller, false);
    // The scroller outlives the drag: it holds the part.
    return KFAsScrollPart(scroller.Get());
}

} // namespace

// ---- one run of edits

TQMBinaryDisplayChangeAction::TQMBinaryDisplayChangeAction(TQMBinaryDisplayPart* part,
                                                           TKFActionResponder* owner,
                                                           uint32_t start, uint32_t end,
                                                           uint8_t* bytes, uint32_t length)
    : TKFAction(QMBinaryChangeCommand, owner, true, true, part), fPart(part), fStart(start),
      fEnd(end), fBytes(bytes), fLength(length)
{
}

// Frees whichever block is held at the end: the one from before the run, or, after an undo, the
// one the part gave up.
TQMBinaryDisplayChangeAction::~TQMBinaryDisplayChangeAction() { KRFree(fBytes); }

void TQMBinaryDisplayChangeAction::Undo() { Swap(); }

void TQMBinaryDisplayChangeAction::Redo() { Swap(); }

void TQMBinaryDisplayChangeAction::Swap()
{
    // All four fields go by reference and come back holding the part's former state. If the run
    // turned AB into ABC, undo leaves ABC here and redo hands it back, so one routine serves both
    // ways.
    if (fPart)
        fPart->SwapData(fBytes, fLength, fStart, fEnd);
}

// ---- the mouse

TQMBinaryDisplaySelectMouseAction::TQMBinaryDisplaySelectMouseAction(TQMBinaryDisplayPart* part,
                                                                     TKFActionResponder* owner,
                                                                     const TKRPoint& point)
    : TKFMouseAction(QMBinarySelectCommand, owner, false, false, part, part, ScrollerOf(part),
                     &point, false),
      fPart(part), fAnchor(0)
{
}

TQMBinaryDisplaySelectMouseAction::~TQMBinaryDisplaySelectMouseAction() = default;

TKFMouseAction* TQMBinaryDisplaySelectMouseAction::TrackMouse(int32_t phase, TKRPoint& first,
                                                              TKRPoint& previous, TKRPoint& current,
                                                              bool moved)
{
    if (phase == kBegin) {
        // The anchor may lie outside the data, since PointToOffset does not limit it; SetSelection
        // does the clamping. A press alone gives a caret, not a selected byte.
        fAnchor = fPart->PointToOffset(first);
        fPart->SetSelection(fAnchor, fAnchor, true, true);
    } else if (phase == kContinue && moved) {
        // The anchor byte and the byte under the pointer both belong to the range.
        const int64_t at = fPart->PointToOffset(current);
        // With the anchor at 5, dragging to 8 selects 5 to 9 and dragging to 3 selects 3 to 6.
        // Coming back to 5 takes the else branch and selects 5 to 6, the anchor byte alone.
        if (at > fAnchor)
            fPart->SetSelection(fAnchor, at + 1, true, true);
        else
            fPart->SetSelection(at, fAnchor + 1, true, true);
    }
    fPart->RedrawNow();
    return phase == kEnd ? TKFMouseAction::TrackMouse(phase, first, previous, current, moved)
                         : this;
}

// ---- the relayout

TQMBinaryDisplayRelayoutAction::TQMBinaryDisplayRelayoutAction(TQMBinaryDisplayPart* part,
                                                               TKFActionResponder* owner)
    : TKFAction(0, owner, false, false, part), fPart(part)
{
}

TQMBinaryDisplayRelayoutAction::~TQMBinaryDisplayRelayoutAction() = default;

void TQMBinaryDisplayRelayoutAction::DoIt()
{
    TKRRect bounds;
    fPart->GetBoundsInParent(bounds);
    // Once the lines are measured, SetBounds works out the bottom itself for a block that has
    // bytes, so the extra pixel does not add up in the height.
    ++bounds.bottom;
    fPart->SetBounds(bounds, true, true);
}
