/*
 * Edits an image control's two flags and the image shown for each of its visual states. One table
 * drives everything: it gives the order, ID and label of the rows and says which state each row
 * edits. Building the panel loads the rows, filling and building the change walk the same table,
 * and the action swaps flags and images with the control so that it can be undone.
 */
#include "editors/parteditors/QMImageControlPEP.h"

#include "KRDynamicString.h"
#include "controls/KFCheckboxPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFScrollPart.h"

namespace {

// One row of the panel: its part ID, its label, the state it edits and the line a row
// that does not load is refused at. The rows stand in this order, the pressed states
// after the unpressed ones.
struct StateRow {
    uint32_t partID;
    const char* label;
    // Indexes the control's images and the action's displays, while fRows is indexed by position
    // in this table. The two numbers need not agree, so go through this field to get from one to
    // the other.
    int32_t state;
    int32_t line;
};

// The table needs one entry per state. If the count grew without a new entry, the language would
// zero the last one, leaving it a null label and state 0.
const StateRow kStateRows[KFImageStateCount] = {
    {KFCode("UPrs"), "Unpressed", KFImageStateUnpressed, 192},
    {KFCode("UPMO"), "Unpressed Mouse Over", KFImageStateUnpressedOver, 200},
    {KFCode("UPHi"), "Unpressed Hilite", KFImageStateUnpressedHilite, 209},
    {KFCode("Prsd"), "Pressed", KFImageStatePressed, 218},
    {KFCode("PRMO"), "Pressed Mouse Over", KFImageStatePressedOver, 227},
    {KFCode("PRHi"), "Pressed Hilite", KFImageStatePressedHilite, 236},
    {KFCode("Disa"), "Disabled", KFImageStateDisabled, 245},
};

} // namespace

// ---- the action

QMImageControlChangeAction::QMImageControlChangeAction(int32_t command, TKFActionResponder* target,
                                                       TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMImageControlChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* control = dynamic_cast<TKFImageControlPart*>(GetPart());
    if (!control)
        return;
    const uint8_t oldSticky = control->IsSticky() ? 1 : 0;
    control->SetSticky(fControl.sticky != 0);
    fControl.sticky = oldSticky;
    const uint8_t oldToggles = control->Toggles() ? 1 : 0;
    control->SetToggles(fControl.toggles != 0);
    fControl.toggles = oldToggles;
    for (const StateRow& row : kStateRows) {
        // The old record is held by value, so setting the new one cannot alter it before it is
        // stored in the action.
        const TKRUIImageDisplay old = control->GetStateImageDisplay(row.state);
        control->SetStateImageDisplay(row.state, fControl.displays[row.state]);
        fControl.displays[row.state] = old;
    }
}

// ---- the plug-in

QMImageControlPEP::QMImageControlPEP()
{
    AddSection(QMImageControlPanelID, QMImageControlName, [this](TKFLeafPart* panel) {
        const char* source = QMImageControlPEPSourcePath;
        QMBindControl(panel, KFCode("Stik"), source, 181, fSticky);
        QMBindControl(panel, KFCode("Tggl"), source, 183, fToggles);
        // Not kept: filling finds it again.
        TKRCountedPtr<TKFScrollPart> list;
        QMBindControl(panel, KFCode("ImgL"), source, 186, list);
        // Rows can only be added once 'ImgL' is bound, so this comes last.
        AddRows(list);
    });
}

QMImageControlPEP::~QMImageControlPEP()
{
    for (int32_t i = KFImageStateCount - 1; i >= 0; --i)
        fRows[i] = nullptr;
    fToggles = nullptr;
    fSticky = nullptr;
}

void QMImageControlPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMImageControlPEP);
}

TQMImageInfoNode* QMImageControlPEP::GetRow(int32_t index) const
{
    // The index is a table position, not a state: 3 is the 'Prsd' row. Out of range gives null.
    return index >= 0 && index < KFImageStateCount ? fRows[index].Get() : nullptr;
}

void QMImageControlPEP::AddRows(TKFScrollPart* list)
{
    // Sums the heights of the rows already added. With rows 50 high, the second stands at 50 and
    // the third at 100; an offset of the first row is not counted.
    int32_t below = 0;
    for (int32_t i = 0; i < KFImageStateCount; ++i) {
        const StateRow& entry = kStateRows[i];
        TKRCountedPtr<TKFLeafPart> loaded;
        QMLoadWithOwnClass(TKRDynamicString(TQMImageInfoNode::kClassName), KFCode("Node"),
                           QMImageInfoNodeID, loaded);
        TKRCountedPtr<TQMImageInfoNode> row(dynamic_cast<TQMImageInfoNode*>(loaded.Get()));
        // Null when nothing loaded or when the part has another class; in the second case the part
        // still has to be closed.
        if (!row) {
            if (loaded)
                loaded->AsPart()->Close();
            KRThrow(KRErrBadParameter, QMImageControlPEPSourcePath, entry.line);
        }
        // All rows come from the same resource, so each gets its own ID here to be told apart.
        row->SetPartID(static_cast<int32_t>(entry.partID));
        try {
            row->SetPanelTitle(TKRString255(entry.label));
        } catch (...) {
            // Not yet in the panel: closing the panel would not reach it.
            row->AsPart()->Close();
            throw;
        }
        list->AddChild(row);
        // Kept so that filling and building reach the row directly, without a lookup.
        fRows[i] = row;
        if (i > 0)
            row->SetPosition(TKRPoint(0, below), false, false);
        TKRPoint size;
        row->GetSize(size);
        below += size.y;
    }
}

void QMImageControlPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* control = dynamic_cast<TKFImageControlPart*>(part);
    if (!control)
        return;
    fSticky->SetChecked(control->IsSticky(), true);
    fToggles->SetChecked(control->Toggles(), true);
    // The rows are used without a null test: AddRows either stores every one or throws.
    for (int32_t i = 0; i < KFImageStateCount; ++i)
        fRows[i]->FillFrom(control->GetStateImageDisplay(kStateRows[i].state));
    // Binding held the list only in a local pointer, so it is looked up again, and a failure
    // carries its own line number.
    auto* list = dynamic_cast<TKFScrollPart*>(FindPartByIDPtr(KFCode("ImgL"), nullptr));
    if (!list)
        KRThrow(KRErrBadParameter, QMImageControlPEPSourcePath, QMImageControlLineNoList);
    list->RecalcContentBounds(true);
}

void QMImageControlPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                          QMPartChangeAction*& action)
{
    if (!action)
        action = new QMImageControlChangeAction(QMImageControlChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMImageControlChangeAction*>(action)) {
        QMImageControlValues& v = own->GetImageControlValues();
        v.sticky = QMCheckedByte(fSticky);
        v.toggles = QMCheckedByte(fToggles);
        // In a new action each record starts out default-built, not copied from the control, so it
        // holds only what ReadInto puts there.
        for (int32_t i = 0; i < KFImageStateCount; ++i)
            fRows[i]->ReadInto(v.displays[kStateRows[i].state]);
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
