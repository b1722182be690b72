/*
 * Shows a list part's six flags and its cell height in a panel section and turns the edited values
 * into an undoable change. Values go from the part to the controls in UpdatePanelFromPart, from
 * the controls into a QMListChangeAction in BuildChangeAction, and between action and part in
 * ExchangeLevels. One index stands for the same flag in the accessor table, the control array and
 * the action's values, so the three must keep one order.
 */
#include "editors/parteditors/QMListPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFListPart.h"

namespace {

// The list's plain flag accessors, in the order of the panel's controls 1 to 6.
struct FlagAccess {
    bool (TKFListPart::*get)() const;
    void (TKFListPart::*set)(bool);
};

const FlagAccess kFlags[QMListFlagCount] = {
    {&TKFListPart::GetSingleSelection, &TKFListPart::SetSingleSelection},
    {&TKFListPart::GetMultipleSelection, &TKFListPart::SetMultipleSelection},
    {&TKFListPart::GetDisjointSelection, &TKFListPart::SetDisjointSelection},
    {&TKFListPart::GetDragCells, &TKFListPart::SetDragCells},
    {&TKFListPart::GetCustomDraw, &TKFListPart::SetCustomDraw},
    {&TKFListPart::GetDragAndDrop, &TKFListPart::SetDragAndDrop},
};

} // namespace

QMListChangeAction::QMListChangeAction(int32_t command, TKFActionResponder* target,
                                       TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMListChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* list = dynamic_cast<TKFListPart*>(GetPart());
    // A part of another class has had its common fields exchanged by now and gets nothing more.
    if (!list)
        return;
    for (int32_t i = 0; i < QMListFlagCount; ++i) {
        // Read before the setter runs, so the action can hand the old state back on the next
        // exchange.
        const uint8_t old = (list->*kFlags[i].get)() ? 1 : 0;
        (list->*kFlags[i].set)(fList.flags[i] != 0);
        fList.flags[i] = old;
    }
    // The setter lays the list out only when the height changes.
    const int32_t oldHeight = list->GetCellHeight();
    list->SetCellHeight(fList.cellHeight);
    fList.cellHeight = oldHeight;
}

QMListPEP::QMListPEP()
{
    AddSection(QMListPanelID, QMListName, [this](TKFLeafPart* panel) {
        // Control ids start at 1 and the array at 0: flag 0 is control 1 with 184, flag 5 is
        // control 6 with 199, and the cell height follows as control 7 with 202.
        for (int32_t i = 0; i < QMListFlagCount; ++i)
            QMBindControl(panel, i + 1, QMListPEPSourcePath, 184 + 3 * i, fFlags[i]);
        QMBindControl(panel, 7, QMListPEPSourcePath, 202, fCellHeight);
    });
}

QMListPEP::~QMListPEP() {}

void QMListPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMListPEP);
}

void QMListPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* list = dynamic_cast<TKFListPart*>(part);
    if (!list)
        return;
    for (int32_t i = 0; i < QMListFlagCount; ++i)
        fFlags[i]->SetChecked((list->*kFlags[i].get)(), true);
    fCellHeight->SetValueAsInt32(list->GetCellHeight(), true);
}

void QMListPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                  QMPartChangeAction*& action)
{
    // Made before the base call below: given a null action, the base would make a plain
    // QMPartChangeAction, which has no place for the list values.
    if (!action)
        action = new QMListChangeAction(QMListChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMListChangeAction*>(action)) {
        QMListValues& v = own->GetListValues();
        for (int32_t i = 0; i < QMListFlagCount; ++i)
            v.flags[i] = QMCheckedByte(fFlags[i]);
        v.cellHeight = fCellHeight->GetValueAsInt32();
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
