// The mouse actions that move a part, move some of its edges, or resize a windoid by
// one of its resize boxes. Each lives for one drag; the part moves at every step,
// or, for a windoid sized without live dragging, an inverted frame follows the mouse
// while the windoid is hidden.
#pragma once

#include <climits>
#include <cstdint>

#include "KRRect.h"
#include "parts/KFMouseAction.h"

class TKFWindoidPart;

constexpr int32_t KFPartDraggerCommand = 1501;

// The rectangle every part passes up unchanged and the window takes as the request to
// draw its pending updates at once; as an outline frame it means that none is drawn.
constexpr TKRRect KFUpdateNowRect(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);
// The outline's pen: inverting, dashed, two pixels wide (black).
constexpr uint32_t KFOutlinePenMode = 3;
constexpr uint32_t KFOutlinePenPattern = 1;
constexpr uint32_t KFOutlinePenWidth = 2;

class TKFPartDragger : public TKFMouseAction {
public:
    // The start point is in the part's own coordinates; with windowCoordinates the
    // points are tracked in the part's window, else in its parent, and the drag starts
    // from the start point converted there. A null part raises KRErrBadParameter.
    TKFPartDragger(TKFLeafPart* part, const TKRPoint& startPoint, bool windowCoordinates);
    // In outline mode the part is shown again.
    ~TKFPartDragger() override;

    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    virtual void ComputeNewBounds();
    virtual void ApplyNewBounds();

    TKFLeafPart* GetDraggedPart() const { return fPart.Get(); }
    const TKRRect& GetNewBounds() const { return fNewBounds; }
    const TKRRect& GetStartBounds() const { return fStartBounds; }
    bool IsOutlineMode() const { return fOutlineMode != 0; }
    const TKRRect& GetOutlineFrame() const { return fOutlineFrame; }

protected:
    TKRRect fNewBounds;
    TKRRect fStartBounds;
    TKRPoint fCurrentPoint;
    TKRPoint fAnchorPoint;
    uint8_t fOutlineMode;
    TKRRect fOutlineFrame;

private:
    struct CheckedPart {};
    TKFPartDragger(TKFLeafPart* part, const TKRPoint& trackedStart, bool windowCoordinates,
                   CheckedPart);

    TKRCountedPtr<TKFLeafPart> fPart;
};

class TKFPartSizer : public TKFPartDragger {
public:
    // Edges: 1 top, 2 bottom, 4 left, 8 right. The limits hold only while the minimum
    // is at most the maximum; a maximum of (0, 0) is none.
    TKFPartSizer(TKFLeafPart* part, const TKRPoint& startPoint, uint16_t edges,
                 bool windowCoordinates, const TKRPoint& minimum, const TKRPoint& maximum);

    void ComputeNewBounds() override;

protected:
    uint16_t fEdges;
    TKRPoint fMinimum;
    TKRPoint fMaximum;
};

class TKFWindoidSizer : public TKFPartSizer {
public:
    // The limits are the windoid's resize limits ('RLim').
    TKFWindoidSizer(TKFWindoidPart* windoid, const TKRPoint& startPoint, uint16_t edges,
                    bool windowCoordinates);

    void MarkFinished() override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    void ComputeNewBounds() override;

private:
    TKRCountedPtr<TKFWindoidPart> fWindoid;
    TKRRect fContentRect;
    TKRRect fClientAtStart;
    int32_t fLeftInset;
    int32_t fTopInset;
    int32_t fRightInset;
    int32_t fBottomInset;
};
