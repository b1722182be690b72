// The undoable changes of the selected parts' bounds in the visual editor: a resize by a
// corner handle (tracked with the mouse, then recorded), and the arrow keys' nudges and
// grows, joined into one step while the keys follow one another closely.
#pragma once

#include <cstdint>
#include <vector>

#include "KRRect.h"
#include "core/KFAction.h"
#include "editors/visual/QMPartSelection.h"
#include "parts/KFMouseAction.h"

class TQMWindowPartEditorInterface;
class TKFBaseWindow;

enum : int32_t {
    QMMovePartsCommand = 23000,
    QMNudgePartsCommand = 23001,
    QMResizePartsCommand = 23002,
    QMGrowPartsCommand = 23003,
};
// How long after a key the next one joins its nudge or grow: 240 ticks of 16 ms.
constexpr uint32_t QMKeyStepJoinTicks = 240;
// The least width and height a resize leaves a window root.
constexpr int32_t QMSmallestWindowSide = 6;

// The names the Undo and Redo items give the edits: the program's 'STR#' 12005, one entry
// per command from 23000 on; empty when there is none.
constexpr int16_t QMVisualEditNamesID = 12005;
constexpr int32_t QMFirstVisualEditCommand = 23000;
void QMVisualEditName(int32_t command, TKRString& name);

// The entries copied without any kept sticky edges.
void QMCopyEntries(const QMPartSelection& from, QMPartSelection& to);
// While they are changed, the entries' parts stick to no edge: each part with a sticky
// edge keeps its constraints in its entry and gets none; restoring gives them back.
void QMSuspendStickyEdges(QMPartSelection& entries);
void QMRestoreStickyEdges(QMPartSelection& entries);
// The edited window root that holds the part (the part itself when it is one), not the
// editor's own window; null when the part is in no such window.
TKFBaseWindow* QMHoldingWindow(TKFLeafPart* part, TQMWindowPartEditorInterface* editor);

// New and old bounds of the entries, in root coordinates and entry order.
class QMBoundsAction : public TKFAction {
public:
    QMBoundsAction(int32_t command, TQMWindowPartEditorInterface* window,
                   const QMPartSelection& entries, const std::vector<TKRRect>& newBounds,
                   const std::vector<TKRRect>& oldBounds);
    ~QMBoundsAction() override;

    void DoIt() override;
    void Undo() override;
    void Redo() override;
    void GetActionName(TKRString& name) override { QMVisualEditName(GetCommand(), name); }

    const QMPartSelection& GetEntries() const { return fEntries; }
    const std::vector<TKRRect>& GetNewBounds() const { return fNewBounds; }
    const std::vector<TKRRect>& GetOldBounds() const { return fOldBounds; }

protected:
    // Parts whose ancestor is selected move with it and are left alone.
    void ApplyNewBounds();
    // Every part, as it was.
    void ApplyOldBounds();

    TQMWindowPartEditorInterface* fWindow;
    QMPartSelection fEntries;
    std::vector<TKRRect> fNewBounds;
    std::vector<TKRRect> fOldBounds;
};

// The bounds the tracking already set: DoIt leaves them, Undo and Redo set them with the
// sticky edges suspended.
class QMResizePartsAction : public QMBoundsAction {
public:
    QMResizePartsAction(TQMWindowPartEditorInterface* window, const QMPartSelection& entries,
                        const std::vector<TKRRect>& newBounds,
                        const std::vector<TKRRect>& oldBounds);
    void DoIt() override;
    void Undo() override;
    void Redo() override;
};

// A nudge (positions) or a grow (sizes) by a delta, with the time stamp of its last key.
class QMKeyStepAction : public TKFAction {
public:
    QMKeyStepAction(int32_t command, TQMWindowPartEditorInterface* window,
                    const QMPartSelection& entries, const TKRPoint& delta, uint32_t stamp);
    ~QMKeyStepAction() override;

    void DoIt() override { Apply(fDelta, 1); }
    void Undo() override { Apply(fDelta, -1); }
    void Redo() override { DoIt(); }
    void GetActionName(TKRString& name) override { QMVisualEditName(GetCommand(), name); }

    // The key of this stamp joins the action when it comes within the join time after
    // the action's last key and the selection is the action's.
    bool Joins(uint32_t stamp, const QMPartSelection& selection) const;
    // The delta added and the parts moved or resized by it at once.
    void Join(const TKRPoint& delta, uint32_t stamp);

    const TKRPoint& GetDelta() const { return fDelta; }
    uint32_t GetStamp() const { return fStamp; }
    const QMPartSelection& GetEntries() const { return fEntries; }

private:
    void Apply(const TKRPoint& delta, int32_t sign);

    TQMWindowPartEditorInterface* fWindow;
    QMPartSelection fEntries;
    TKRPoint fDelta;
    uint32_t fStamp;
};

class QMNudgePartsAction : public QMKeyStepAction {
public:
    QMNudgePartsAction(TQMWindowPartEditorInterface* window, const QMPartSelection& entries,
                       const TKRPoint& delta, uint32_t stamp)
        : QMKeyStepAction(QMNudgePartsCommand, window, entries, delta, stamp)
    {
    }
};

class QMGrowPartsAction : public QMKeyStepAction {
public:
    QMGrowPartsAction(TQMWindowPartEditorInterface* window, const QMPartSelection& entries,
                      const TKRPoint& delta, uint32_t stamp)
        : QMKeyStepAction(QMGrowPartsCommand, window, entries, delta, stamp)
    {
    }
};

// Follows a corner handle of the selection with the mouse (window coordinates): every
// selected part's rectangle changes at that corner by what the clicked part's does; a
// step that would leave the holding window root under 6 x 6 is refused. The release
// posts a QMResizePartsAction, changed or not.
class QMResizeTracker : public TKFMouseAction {
public:
    QMResizeTracker(TQMWindowPartEditorInterface* window, const QMPartSelection& selection,
                    TKFLeafPart* clicked, int32_t handle, const TKRPoint& pressPoint);
    ~QMResizeTracker() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    const std::vector<TKRRect>& GetWorkingBounds() const { return fNewBounds; }

private:
    void Step(const TKRPoint& current);
    void InvalidateFrames();

    TQMWindowPartEditorInterface* fWindow;
    QMPartSelection fEntries;
    // The anchor is the clicked part's bounds in its own tree's root coordinates (a
    // window root's parts are in the window root's), and the mouse is taken there.
    TKRCountedPtr<TKFLeafPart> fClicked;
    int32_t fHandle;
    TKRRect fAnchor;
    TKRRect fPreviousAnchor;
    std::vector<TKRRect> fOldBounds;
    std::vector<TKRRect> fNewBounds;
};
