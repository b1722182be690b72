// The list plug-in: the list's selection modes, cell dragging, custom drawing, drag and
// drop and its cell height.
#pragma once

#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMListPEPSourcePath = "quillmark/editors/parteditors/QMListPEP";
constexpr int16_t QMListPanelID = 135;
constexpr int32_t QMListChangeCommand = 23141;

// 'Sngl', 'Mult', 'Disj', 'DrgC', 'Cust', 'DDrp' in this order, each 0 or 1.
constexpr int32_t QMListFlagCount = 6;

struct QMListValues {
    uint8_t flags[QMListFlagCount] = {0, 0, 0, 0, 0, 0};
    int32_t cellHeight = 0;
};

class QMListChangeAction : public QMPartChangeAction {
public:
    QMListChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMListValues& GetListValues() { return fList; }

protected:
    void ExchangeLevels() override;

private:
    QMListValues fList;
};

class QMListPEP : public QMPartEditorPlugin {
public:
    QMListPEP();
    ~QMListPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    // Controls 1 to 6, in the order of the flags.
    TKRCountedPtr<TKFCheckboxPart> fFlags[QMListFlagCount];
    TKRCountedPtr<TKFEditTextPart> fCellHeight;
};
