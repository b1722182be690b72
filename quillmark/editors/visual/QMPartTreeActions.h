// The undoable structural edits of the visual editor: parts added or duplicated into a
// container, and the selected parts deleted and put back where they were.
#pragma once

#include <cstdint>
#include <vector>

#include "KRRect.h"
#include "KRTextStyle.h"
#include "core/KFAction.h"
#include "editors/visual/QMPartBoundsActions.h"
#include "editors/visual/QMPartSelection.h"

class TKFNodePart;
class TQMWindowPartEditorInterface;

enum : int32_t {
    QMAddPartsCommand = 23005,
    QMDeletePartsCommand = 23005,
    QMDuplicatePartsCommand = 23009,
    QMTextStylePartsCommand = 23010,
};

// A new part read back from the part's record through the editor's part reader, or
// null when none reads; the part itself is left alone.
void QMClonePart(TKFLeafPart* part, TKRCountedPtr<TKFLeafPart>& out);

// The parts become the target's last children (with the bounds, when given, one each)
// and the selection; undone, they leave it and the selection is empty.
class QMAddPartsAction : public TKFAction {
public:
    QMAddPartsAction(TQMWindowPartEditorInterface* window, TKFNodePart* target,
                     const TKRCountedPtrArray<TKFLeafPart>& parts,
                     const std::vector<TKRRect>& bounds);
    ~QMAddPartsAction() override;

    void DoIt() override;
    void Undo() override;
    void Redo() override { DoIt(); }
    void GetActionName(TKRString& name) override { QMVisualEditName(GetCommand(), name); }

    const TKRCountedPtrArray<TKFLeafPart>& GetParts() const { return fParts; }

protected:
    // For the duplicate: its parts are made after the base.
    QMAddPartsAction(int32_t command, TQMWindowPartEditorInterface* window, TKFNodePart* target,
                     const std::vector<TKRRect>& bounds);

    TQMWindowPartEditorInterface* fWindow;
    TKRCountedPtr<TKFNodePart> fTarget;
    TKRCountedPtrArray<TKFLeafPart> fParts;
    std::vector<TKRRect> fBounds;
};

// Clones of the entries whose ancestors are not selected, made at once; the sources
// are not touched.
class QMDuplicatePartsAction : public QMAddPartsAction {
public:
    QMDuplicatePartsAction(TQMWindowPartEditorInterface* window, TKFNodePart* target,
                           const QMPartSelection& sources, const std::vector<TKRRect>& bounds);
};

// The entries whose ancestors are not selected leave their parents; each goes back
// after its previous sibling (first when it had none).
class QMDeletePartsAction : public TKFAction {
public:
    QMDeletePartsAction(TQMWindowPartEditorInterface* window, const QMPartSelection& entries);
    ~QMDeletePartsAction() override;

    void DoIt() override;
    void Undo() override;
    void Redo() override;
    void GetActionName(TKRString& name) override { QMVisualEditName(GetCommand(), name); }

private:
    struct Place {
        TKRCountedPtr<TKFLeafPart> part;
        TKRCountedPtr<TKFNodePart> parent;
        // The previous sibling, or the parent when the part was the first child.
        TKRCountedPtr<TKFLeafPart> anchor;
    };

    TQMWindowPartEditorInterface* fWindow;
    QMPartSelection fEntries;
    std::vector<Place> fPlaces;
    bool fRecorded = false;
};

// The entries' parts take the text style; undone, each its own again.
class QMTextStyleAction : public TKFAction {
public:
    QMTextStyleAction(TQMWindowPartEditorInterface* window, const QMPartSelection& entries,
                      const TKRTextStyle& style);
    ~QMTextStyleAction() override;

    void DoIt() override;
    void Undo() override;
    void Redo() override { DoIt(); }
    void GetActionName(TKRString& name) override { QMVisualEditName(GetCommand(), name); }

private:
    TQMWindowPartEditorInterface* fWindow;
    QMPartSelection fEntries;
    TKRTextStyle fStyle;
    std::vector<TKRTextStyle> fOldStyles;
};
