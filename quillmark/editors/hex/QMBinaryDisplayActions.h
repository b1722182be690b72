// The actions of the hex editor's display: the undo record of one run of edits, the
// mouse's selection and the relayout after the first drawing.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "core/KFAction.h"
#include "parts/KFMouseAction.h"

class TQMBinaryDisplayPart;

// One run of edits: the bytes and selection from before the run. Performed it does
// nothing (the edits are made already); undone and redone it swaps what it holds with
// the part's block, so it always holds what the next swap puts back.
class TQMBinaryDisplayChangeAction : public TKFAction {
public:
    // Takes over bytes (a block of the core allocator, or null for none).
    TQMBinaryDisplayChangeAction(TQMBinaryDisplayPart* part, TKFActionResponder* owner,
                                 uint32_t start, uint32_t end, uint8_t* bytes, uint32_t length);
    ~TQMBinaryDisplayChangeAction() override;

    void Undo() override;
    void Redo() override;

    uint32_t GetSavedStart() const { return fStart; }
    uint32_t GetSavedEnd() const { return fEnd; }
    uint32_t GetSavedLength() const { return fLength; }
    const uint8_t* GetSavedBytes() const { return fBytes; }

private:
    void Swap();

    TKRCountedPtr<TQMBinaryDisplayPart> fPart;
    uint32_t fStart;
    uint32_t fEnd;
    uint8_t* fBytes;
    uint32_t fLength;
};

// Follows a press: the anchor byte, then the range from it to the byte under the
// pointer, which both belong to the selection.
class TQMBinaryDisplaySelectMouseAction : public TKFMouseAction {
public:
    TQMBinaryDisplaySelectMouseAction(TQMBinaryDisplayPart* part, TKFActionResponder* owner,
                                      const TKRPoint& point);
    ~TQMBinaryDisplaySelectMouseAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    int64_t GetAnchor() const { return fAnchor; }

private:
    TKRCountedPtr<TQMBinaryDisplayPart> fPart;
    int64_t fAnchor;
};

// Posted at the first drawing: the part's bounds applied again one pixel taller, so
// that the height follows the measured lines.
class TQMBinaryDisplayRelayoutAction : public TKFAction {
public:
    TQMBinaryDisplayRelayoutAction(TQMBinaryDisplayPart* part, TKFActionResponder* owner);
    ~TQMBinaryDisplayRelayoutAction() override;

    void DoIt() override;

private:
    TKRCountedPtr<TQMBinaryDisplayPart> fPart;
};
