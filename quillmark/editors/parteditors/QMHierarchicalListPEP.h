// The hierarchical-list plug-in: the list's column widths, one row of its own class per
// column stacked in the panel's 'CSts', and its draw-lines flag and drag flavour.
#pragma once

#include "KRArray.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "parts/KFNodePart.h"

constexpr const char* QMHierarchicalListPEPSourcePath =
    "quillmark/editors/parteditors/QMHierarchicalListPEP";
constexpr int16_t QMHierarchicalListPanelID = 141;
constexpr int16_t QMColumnInfoRowID = 201;
constexpr int32_t QMHierarchicalListChangeCommand = 23171;
// Row i has the part ID 1000 + i.
constexpr int32_t QMFirstColumnRowID = 1000;

// One column's row: its number 'ColN' and its width 'CSta'.
class TQMColumnInfoNode : public TKFNodePart {
public:
    static const char kClassName[];

    TQMColumnInfoNode();
    ~TQMColumnInfoNode() override;
    static void Create(TKRCountedPtr<TQMColumnInfoNode>& out);
    const char* GetClassName() override;

    // The node's children, then 'CSta' kept; null when the row has none.
    void ReadSubParts(TKRiostream& stream) override;
    TKFEditTextPart* GetWidthControl() const { return fWidth.Get(); }

private:
    TKRCountedPtr<TKFEditTextPart> fWidth;
};

struct QMHierarchicalListValues {
    TKRArray<int32_t> widths;
    uint8_t drawsLines = 0;
    int32_t dragFlavor = 0;
};

class QMHierarchicalListChangeAction : public QMPartChangeAction {
public:
    QMHierarchicalListChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMHierarchicalListValues& GetListValues() { return fList; }

protected:
    void ExchangeLevels() override;

private:
    QMHierarchicalListValues fList;
};

class QMHierarchicalListPEP : public QMPartEditorPlugin {
public:
    QMHierarchicalListPEP();
    ~QMHierarchicalListPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    // The rows of an earlier filling go first: each filling shows one set of rows.
    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // The widths of the rows 1000 to 1000 + 'NumC' - 1 that exist.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;
    // Message 5 from 'NumC' removes rows past the count or adds rows of width 0 up to it;
    // a count of 0 or below changes nothing.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

private:
    // A row for the column, placed at the position in 'CSts'; its height.
    int32_t AddRow(int32_t index, int32_t width, int32_t partID, const TKRPoint& position);
    void RemoveRowsFrom(int32_t first);
    void AdjustRows(int32_t count);

    TKRCountedPtr<TKFEditTextPart> fColumnCount;
    TKRCountedPtr<TKFNodePart> fRows;
    TKRCountedPtr<TKFCheckboxPart> fDrawsLines;
    TKRCountedPtr<TKFEditTextPart> fDragFlavor;
};
