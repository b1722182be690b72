/*
 * Edits a dialog's buttons, its OK and Cancel ids and whether it uses the default buttons. The
 * button rows live in two parallel vectors, fTitles and fIDs, and the list part only holds a
 * matching number of cells, which DrawRow paints from the vectors. Messages from the panel's
 * controls change the vectors and the cells together. BuildChangeAction copies the whole state
 * into an action, and the action swaps it with the dialog's.
 */
#include "editors/parteditors/QMDialogPEP.h"

#include <string>

#include "KRArray.h"
#include "KRGraphicContext.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFListPart.h"
#include "parts/KFContainerMessages.h"
#include "windows/KFDialogoidPart.h"

namespace {

// The largest id the list shows as a number: "!!!!" and below are not readable codes.
constexpr int32_t kLargestNumericID = 0x21212121;
constexpr uint32_t kTitleAlignment = 1;
constexpr uint32_t kIDAlignment = 4;
constexpr uint32_t kRowFlags = 4;

} // namespace

// Gives the text a row shows for its id. Small and negative ids come out in decimal, so 12 gives
// "12"; larger ones are read as four characters, so 0x4F6B7574 gives "Okut".
TKRString255 QMButtonIDText(int32_t id)
{
    if (id <= kLargestNumericID) {
        const std::string digits = std::to_string(id);
        TKRString255 text;
        text.SetText(digits.c_str(), static_cast<uint32_t>(digits.size()));
        return text;
    }
    // The highest byte comes first, whatever the machine's byte order.
    const char code[4] = {static_cast<char>((id >> 24) & 0xFF),
                          static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                          static_cast<char>(id & 0xFF)};
    TKRString255 text;
    text.SetText(code, 4);
    return text;
}

// ---- the action

QMDialogChangeAction::QMDialogChangeAction(int32_t command, TKFActionResponder* target,
                                           TKFLeafPart* part)
    : QMWindowChangeAction(command, target, part)
{
}

void QMDialogChangeAction::ExchangeLevels()
{
    QMWindowChangeAction::ExchangeLevels();
    auto* dialog = dynamic_cast<TKFDialogoidPart*>(GetPart());
    if (!dialog)
        return;
    QMDialogValues& v = fDialog;
    // The dialog's whole state is gathered before the first setter runs, since SetButtons replaces
    // the titles and ids being saved.
    QMDialogValues old;
    old.okID = dialog->GetOKID();
    old.cancelID = dialog->GetCancelID();
    old.usesDefaultButtons = dialog->UsesDefaultButtons() ? 1 : 0;
    for (uint32_t i = 0; i < dialog->CountButtonTitles(); ++i)
        old.titles.push_back(dialog->GetButtonTitle(i));
    const TKRValueArray<int32_t>& ids = dialog->GetButtonIDs();
    for (uint32_t i = 0; i < ids.GetCount(); ++i)
        old.ids.push_back(ids[i]);

    dialog->SetUseDefaultButtons(v.usesDefaultButtons != 0);
    // The array holds pointers into v.titles, not copies, so v must stay unchanged until
    // SetButtons has used them. That is why the old state is moved into v only at the end.
    TKRArray<TKRString*> titles;
    for (TKRString255& title : v.titles)
        titles.Append(&title);
    TKRArray<uint32_t> newIDs;
    for (int32_t id : v.ids)
        newIDs.Append(static_cast<uint32_t>(id));
    dialog->SetButtons(titles, newIDs);
    // Making the buttons clears the OK and Cancel ids, so they go in afterwards.
    dialog->SetOKID(v.okID);
    dialog->SetCancelID(v.cancelID);
    v = old;
}

// ---- the plug-in

QMDialogPEP::QMDialogPEP()
{
    AddSection(QMDialogPanelID, QMDialogName, [this](TKFLeafPart* panel) {
        const char* source = QMDialogPEPSourcePath;
        QMBindControl(panel, KFCode("OkID"), source, 210, fOKID);
        QMBindControl(panel, KFCode("CnID"), source, 213, fCancelID);
        QMBindControl(panel, KFCode("DefB"), source, 216, fDefaultButtons);
        QMBindControl(panel, KFCode("BtnL"), source, 219, fList);
        QMBindControl(panel, KFCode("BTtl"), source, 222, fButtonTitle);
        QMBindControl(panel, KFCode("BtID"), source, 225, fButtonID);
        QMBindControl(panel, KFCode("AddB"), source, 228, fAdd);
        QMBindControl(panel, KFCode("Chng"), source, 231, fChange);
        QMBindControl(panel, KFCode("DelB"), source, 234, fDelete);
    });
}

QMDialogPEP::~QMDialogPEP() {}

void QMDialogPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMDialogPEP);
}

void QMDialogPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMWindowPEP::UpdatePanelFromPart(part);
    auto* dialog = dynamic_cast<TKFDialogoidPart*>(part);
    if (!dialog)
        return;
    fOKID->SetFourCharValue(dialog->GetOKID(), true);
    fCancelID->SetFourCharValue(dialog->GetCancelID(), true);
    GetKindControl()->SetEnabled(false);
    // The vectors are filled before the cells are inserted, because drawing a cell looks its row
    // up in them.
    fTitles.clear();
    fIDs.clear();
    for (uint32_t i = 0; i < dialog->CountButtonTitles(); ++i)
        fTitles.push_back(dialog->GetButtonTitle(i));
    const TKRValueArray<int32_t>& ids = dialog->GetButtonIDs();
    for (uint32_t i = 0; i < ids.GetCount(); ++i)
        fIDs.push_back(ids[i]);
    // A list longer than its titles would draw rows without one.
    fIDs.resize(fTitles.size(), 0);
    fList->RemoveCells(0, fList->GetCellCount(), false);
    fList->InsertCells(0, static_cast<int32_t>(fTitles.size()), true);
    const bool standard = dialog->UsesDefaultButtons();
    // Set before the rule below is applied, as the rule reads the check box and not the dialog.
    fDefaultButtons->SetChecked(standard, true);
    ApplyDefaultButtonRule();
    fAdd->SetEnabled(!standard);
    fChange->SetEnabled(!standard);
    fDelete->SetEnabled(!standard);
}

void QMDialogPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                    QMPartChangeAction*& action)
{
    if (!action)
        action = new QMDialogChangeAction(QMDialogChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMDialogChangeAction*>(action)) {
        // The rows are copied even when the default buttons are checked, so the action carries
        // them along with the flag.
        QMDialogValues& v = own->GetDialogValues();
        v.okID = fOKID->GetFourCharValue();
        v.cancelID = fCancelID->GetFourCharValue();
        v.usesDefaultButtons = QMCheckedByte(fDefaultButtons);
        v.titles = fTitles;
        v.ids = fIDs;
    }
    QMWindowPEP::BuildChangeAction(part, target, action);
}

// Brings the id fields into line with the check box and the number of rows. Default buttons force
// 'Okut' and 'Cant'. Otherwise a Cancel id needs at least two rows and an OK id at least one: with
// one row Cancel becomes 0 and OK stays, with none both become 0. Run it after each change to the
// rows or the check box.
void QMDialogPEP::ApplyDefaultButtonRule()
{
    const bool standard = QMIsChecked(fDefaultButtons);
    if (standard) {
        fOKID->SetFourCharValue(KFCode("Okut"), true);
        fCancelID->SetFourCharValue(KFCode("Cant"), true);
    } else {
        if (fTitles.size() <= 1)
            fCancelID->SetFourCharValue(0, true);
        if (fTitles.empty())
            fOKID->SetFourCharValue(0, true);
    }
    // Add, Change and Delete aren't in this loop; the callers that alter the check box set those
    // themselves.
    for (TKFLeafPart* control :
         {static_cast<TKFLeafPart*>(fOKID.Get()), static_cast<TKFLeafPart*>(fCancelID.Get()),
          static_cast<TKFLeafPart*>(fList.Get()), static_cast<TKFLeafPart*>(fButtonTitle.Get()),
          static_cast<TKFLeafPart*>(fButtonID.Get())})
        control->SetEnabled(!standard);
}

// Returns the first selected row found from row 0 on, or -1. A row past the end of fTitles also
// counts as none, so callers can index both vectors with any result that isn't negative.
int32_t QMDialogPEP::SelectedRow()
{
    int32_t row = 0;
    if (!fList->FindNextSelected(row) || row < 0 || static_cast<size_t>(row) >= fTitles.size())
        return -1;
    return row;
}

// Takes the title and id fields as a new row or as the new content of the selected one. An empty
// title or an id of 0 is refused, and the focus moves to the field that needs filling. With rows A
// and B and B selected, adding C gives A, C, B, while changing gives A, C.
void QMDialogPEP::AddOrChange(bool add)
{
    TKRString255 title;
    fButtonTitle->GetValueAsString(title);
    const int32_t id = fButtonID->GetValueAsInt32();
    if (title.GetByteLength() == 0) {
        fButtonTitle->BecomeFirstResponder();
    } else if (id == 0) {
        fButtonID->BecomeFirstResponder();
    } else {
        const int32_t row = SelectedRow();
        // Without a selection there is nothing to insert before or replace, so Change appends a
        // row just as Add does.
        if (row < 0) {
            fTitles.push_back(title);
            fIDs.push_back(id);
            fList->InsertCells(fList->GetCellCount(), 1, true);
        } else if (add) {
            fTitles.insert(fTitles.begin() + row, title);
            fIDs.insert(fIDs.begin() + row, id);
            fList->InsertCells(row, 1, true);
        } else {
            fTitles[static_cast<size_t>(row)] = title;
            fIDs[static_cast<size_t>(row)] = id;
            // The number of cells stays the same, so a redraw is enough to show the new text.
            fList->Invalidate();
        }
    }
    ApplyDefaultButtonRule();
}

// Deletes the selected row, or the last one when none is selected: with three rows and no
// selection, row 2 goes. An empty list is left alone.
void QMDialogPEP::DeleteRow()
{
    if (fTitles.empty())
        return;
    int32_t row = SelectedRow();
    if (row < 0)
        row = static_cast<int32_t>(fTitles.size()) - 1;
    // Both vectors and the list must lose the same row, or later titles would be paired with the
    // wrong ids.
    fTitles.erase(fTitles.begin() + row);
    fIDs.erase(fIDs.begin() + row);
    fList->RemoveCells(row, 1, true);
    // Dropping from two rows to one clears the Cancel id, and dropping to none clears the OK id
    // too.
    ApplyDefaultButtonRule();
}

// Paints the title and the id into the same cell rectangle with different alignments. A missing
// context or a cell without a row in the vectors draws nothing.
void QMDialogPEP::DrawRow(const KFListMessageRecord& record)
{
    if (!record.context || record.cell < 0 || static_cast<size_t>(record.cell) >= fTitles.size())
        return;
    const size_t row = static_cast<size_t>(record.cell);
    record.context->DrawTextInRect(record.cellRect, fTitles[row], kTitleAlignment, kRowFlags);
    record.context->DrawTextInRect(record.cellRect, QMButtonIDText(fIDs[row]), kIDAlignment,
                                   kRowFlags);
}

uint8_t QMDialogPEP::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The data is read as a list record only for this message code. Drawing is answered here for
    // this panel's own list; other list messages go on to the window plug-in.
    if (code == KFPartMessageList && data && fList) {
        const auto& record = *reinterpret_cast<const KFListMessageRecord*>(data);
        if (record.list == fList.Get() && record.kind == KFListDrawCell) {
            DrawRow(record);
            return 1;
        }
        return QMWindowPEP::HandleMessage(code, sender, data);
    }
    // Until the section has bound its list, value changes too are left to the window plug-in.
    if (code != KFPartMessageValueChanged || !sender || !fList)
        return QMWindowPEP::HandleMessage(code, sender, data);
    if (sender == fAdd->AsResponder() || sender == fChange->AsResponder()) {
        AddOrChange(sender == fAdd->AsResponder());
        return 1;
    }
    // Typing in these fields changes no row yet; they are read when Add or Change is used. The
    // message is taken here and not passed on.
    if (sender == fButtonTitle->AsResponder() || sender == fButtonID->AsResponder())
        return 1;
    if (sender == fList->AsResponder()) {
        const int32_t row = SelectedRow();
        // Losing the selection leaves the two fields as they are, so their text can still be added
        // as a new row.
        if (row >= 0) {
            fButtonTitle->SetValueAsString(fTitles[static_cast<size_t>(row)], true);
            fButtonID->SetValueAsInt32(fIDs[static_cast<size_t>(row)], true);
        }
        return 1;
    }
    if (sender == fDefaultButtons->AsResponder()) {
        const bool standard = QMIsChecked(fDefaultButtons);
        fAdd->SetEnabled(!standard);
        fChange->SetEnabled(!standard);
        fDelete->SetEnabled(!standard);
        if (!standard) {
            fOKID->SetEnabled(true);
            fCancelID->SetEnabled(true);
        }
        // Unchecking the box with two or more rows keeps 'Okut' and 'Cant' in the fields as
        // starting values; with fewer rows the rule clears what no longer applies.
        ApplyDefaultButtonRule();
        return 1;
    }
    if (sender == fDelete->AsResponder()) {
        DeleteRow();
        return 1;
    }
    return QMWindowPEP::HandleMessage(code, sender, data);
}
