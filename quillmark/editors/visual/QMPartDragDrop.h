// Drag and drop in the visual editor: the selection dragged as a drag item that also
// offers itself as 'PSel', the drop target the window offers for a container of its
// tree, and the undoable actions that record a drop (a move of the selection, and parts
// given a new place in the tree from the part hierarchy).
#pragma once

#include <cstdint>
#include <vector>

#include "KRRect.h"
#include "editors/visual/QMPartBoundsActions.h"
#include "editors/visual/QMPartSelection.h"
#include "parts/KFDropArea.h"
#include "parts/KFPartDropCandidate.h"

class TKFNodePart;
class TQMWindowPartEditorInterface;

constexpr uint32_t QMFlavorSelection = 0x5053656C; // 'PSel'

enum : int32_t {
    QMReparentPartsCommand = 23004,
    // The hierarchy window's drop: a QMReparentRequest as data.
    QMHierarchyReparentMessage = 20002,
};

// What the hierarchy window asks for with 20002: the parts, the part they go to, and
// whether the first becomes its first child (else it goes right after it).
struct QMReparentRequest {
    TKRCountedPtrArray<TKFLeafPart> parts;
    TKFLeafPart* target = nullptr;
    uint8_t into = 0;
};

// The selection of a window in a drag: its parts are the entries whose ancestors are not
// selected, in entry order, so the framework's records of each dragged part follow them.
class QMSelectionDragItem : public TKFPartDropCandidate {
public:
    QMSelectionDragItem(TQMWindowPartEditorInterface* window, const QMPartSelection& selection);
    ~QMSelectionDragItem() override;

    // 'PSel' gives the item itself.
    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;

    TQMWindowPartEditorInterface* GetSourceWindow() const { return fWindow.Get(); }
    const QMPartSelection& GetEntries() const { return fEntries; }
    bool IsDropped() const { return fDropped != 0; }
    void SetDropped() { fDropped = 1; }
    // A copied drag puts its own parts back where they came from when it ends.
    bool IsCopied() const { return PutsBackAlways(); }
    void SetCopied() { SetPutBackAlways(true); }

private:
    TKRCountedPtr<TQMWindowPartEditorInterface> fWindow;
    QMPartSelection fEntries;
    uint8_t fDropped;
};

// A container of a window's tree as the place a drag may drop into.
class QMPartDropCandidate : public TKFDropArea {
public:
    QMPartDropCandidate(TQMWindowPartEditorInterface* window, TKFNodePart* target);
    ~QMPartDropCandidate() override;

    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    void DropAreaHighlight(bool on) override;
    // Another container of the same window is another target: the drag must let go of
    // this one's highlight and drop into the new one.
    bool HasSameOwner(TKFDropArea* other) override;
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;

    TKFNodePart* GetTarget() const { return fTarget.Get(); }
    TQMWindowPartEditorInterface* GetWindow() const { return fWindow.Get(); }

private:
    void DropSelection(QMSelectionDragItem* item, bool move);
    void DropParts(TKFDropCandidate* candidate);

    TKRCountedPtr<TKFNodePart> fTarget;
    TKRCountedPtr<TQMWindowPartEditorInterface> fWindow;
};

// The drop already moved the parts; DoIt only selects them. Its lists hold one element
// per entry whose ancestors are not selected, in entry order; bounds are in root
// coordinates.
class QMMovePartsAction : public QMBoundsAction {
public:
    QMMovePartsAction(TQMWindowPartEditorInterface* window, const QMPartSelection& entries,
                      const std::vector<TKRRect>& newBounds);
    ~QMMovePartsAction() override;

    void SetMoved(bool moved) { fMoved = moved; }
    void SetReparented(bool reparented) { fReparented = reparented; }
    void SetOldPlaces(const std::vector<TKRRect>& oldBounds, TKFNodePart* target,
                      const TKRCountedPtrArray<TKFLeafPart>& oldParents,
                      const TKRCountedPtrArray<TKFLeafPart>& oldAnchors);

    void DoIt() override;
    void Undo() override;
    void Redo() override;

    bool IsMoved() const { return fMoved; }
    bool IsReparented() const { return fReparented; }

private:
    void SetBoundsOf(const std::vector<TKRRect>& bounds);
    void SelectEntries();

    TKRCountedPtr<TKFNodePart> fTarget;
    TKRCountedPtrArray<TKFLeafPart> fOldParents;
    TKRCountedPtrArray<TKFLeafPart> fOldAnchors;
    bool fMoved = false;
    bool fReparented = false;
};

// Parts given a new place: the first as the target's first child (into) or right after
// the target, each next one right after the one before; each keeps its place on the
// screen. Undone, each goes back after its old anchor.
class QMReparentPartsAction : public TKFAction {
public:
    QMReparentPartsAction(TQMWindowPartEditorInterface* window,
                          const TKRCountedPtrArray<TKFLeafPart>& parts, TKFLeafPart* target,
                          bool into);
    ~QMReparentPartsAction() override;

    // Whether the parts can take that place: the target (or, not into it, its parent)
    // holds parts, and it is not one of the parts or inside them.
    static bool Accepts(const TKRCountedPtrArray<TKFLeafPart>& parts, TKFLeafPart* target,
                        bool into);

    void DoIt() override;
    void Undo() override;
    void Redo() override { DoIt(); }
    // A refused place changes nothing, so there is nothing to undo.
    bool CausesChange() override { return !fRefused && TKFAction::CausesChange(); }
    void GetActionName(TKRString& name) override { QMVisualEditName(GetCommand(), name); }

private:
    struct Record {
        TKRCountedPtr<TKFLeafPart> anchor;
        TKRCountedPtr<TKFNodePart> parent;
        bool anchorIsParent = false;
    };
    void RecordPlaces();

    TQMWindowPartEditorInterface* fWindow;
    TKRCountedPtrArray<TKFLeafPart> fParts;
    TKRCountedPtr<TKFLeafPart> fTarget;
    bool fInto;
    bool fRefused = false;
    std::vector<struct Record> fRecords;
};

// The part's bounds on the screen, and the part given a screen rectangle in its
// parent's coordinates (redrawn, no notification).
TKRRect QMScreenBounds(TKFLeafPart* part);
void QMPlaceOnScreen(TKFLeafPart* part, const TKRRect& screen);
