/*
 * Edits the strings a record resource carries, one text field per string, with the mapper doing
 * all reading and writing of the record's format. CreateEditorWindow must give the window its
 * mapper before LoadData runs, since loading does nothing without one. LoadData fills fStrings and
 * builds one row per string; the row's part ID ties a field to its index in fStrings. An edit
 * arrives in HandleMessage, which posts an undoable action and updates fStrings, and undo or redo
 * comes back through SetString. GetData writes from fStrings and does not look at the fields, so
 * CanClose first makes a field still being edited report its text.
 */
#include "editors/forms/MappedStringResEditor.h"

#include "KRException.h"
#include "controls/KFEditTextInfo.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMStringMapper.h"
#include "parts/KFNodePart.h"
#include "parts/KFValueRecords.h"

namespace {

// The row a part belongs to: the nearest ancestor with a row's part ID.
TKFLeafPart* RowOf(TKFLeafPart* part, TKFLeafPart* list)
{
    // The test is on the parent, not on a part ID: the result is the direct child of the list that
    // holds the part, or the part itself when it is that child. Reaching the top without meeting
    // the list gives null.
    for (TKFLeafPart* at = part; at && at != list; at = at->GetParentLeafPtr())
        if (at->GetParentLeafPtr() == list)
            return at;
    return nullptr;
}

} // namespace

// ---- the editor

MappedStringResEditor::MappedStringResEditor(QMDocument* document, QMResourceDatabase* node,
                                             const TKRString& title, QMStringMapper* mapper)
    : QMEditor(document, node, title), fMapper(mapper)
{
}

MappedStringResEditor::~MappedStringResEditor() { fMapper = nullptr; }

void MappedStringResEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    out = nullptr;
    TKRCountedPtr<TMappedStringResWindow> window;
    LoadTitledWindow(MappedStringWindowID, MappedStringResEditorSourcePath,
                     MappedStringResEditorLineNoWindow, window);
    // Has to come before any LoadData, which returns at once when the window has no mapper.
    window->SetMapper(fMapper);
    out = window.Get();
}

// ---- the window

const char TMappedStringResWindow::kClassName[] = "TMappedStringResWindow";

TMappedStringResWindow::TMappedStringResWindow()
    : fNextRowID(MappedStringFirstRowID), fCommitting(0)
{
}

TMappedStringResWindow::~TMappedStringResWindow()
{
    fList = nullptr;
    fMapper = nullptr;
}

void TMappedStringResWindow::Create(TKRCountedPtr<TMappedStringResWindow>& out)
{
    TKRCountedPtrOut<TMappedStringResWindow>(&out).AdoptNew(new TMappedStringResWindow);
}

const char* TMappedStringResWindow::GetClassName() { return kClassName; }

void TMappedStringResWindow::ReadSubParts(TKRiostream& stream)
{
    TQMEditorWindow::ReadSubParts(stream);
    fList = FindPartByIDPtr(int32_t(MappedStringListID), nullptr);
}

void TMappedStringResWindow::Disconnect()
{
    // The history's actions hold the window: they go with the windoid's own step.
    TQMEditorWindow::Disconnect();
    fList = nullptr;
}

void TMappedStringResWindow::SetMapper(QMStringMapper* mapper)
{
    if (fMapper.Get() != mapper)
        fMapper = mapper;
}

TKFLeafPart* TMappedStringResWindow::GetRow(int32_t index) const
{
    return fList ? fList->FindPartByIDPtr(MappedStringFirstRowID + index, nullptr) : nullptr;
}

void TMappedStringResWindow::RemoveAllRows()
{
    auto* list = dynamic_cast<TKFNodePart*>(fList.Get());
    while (list && list->GetChildCount() > 0) {
        // The counted pointer keeps the row alive between its removal from the list and its Close.
        // Rows go from the last to the first, so the index stays valid while the count shrinks.
        TKRCountedPtr<TKFLeafPart> row(
            list->GetChildrenConst()[uint32_t(list->GetChildCount() - 1)]);
        list->RemoveChild(row);
        row->AsPart()->Close();
    }
}

void TMappedStringResWindow::LoadData(const void* bytes, uint32_t size)
{
    if (!fMapper)
        return;
    // Numbering starts over with each load, because GetRow and HandleMessage turn an index into a
    // part ID and back by adding or subtracting MappedStringFirstRowID.
    fNextRowID = MappedStringFirstRowID;
    fMapper->ReadResource(bytes, size);
    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    fMapper->GetStringLabels(labels, lengths);
    fStrings.SetCount(0);
    fMapper->GetStrings(fStrings);
    // Recorded actions name strings by index, and those indexes now belong to the newly read
    // record.
    ClearHistory();
    RemoveAllRows();
    auto* list = dynamic_cast<TKFNodePart*>(fList.Get());
    // The counts are checked after the old rows are gone, so a mismatch leaves an empty list.
    // fStrings keeps what the mapper returned, and GetData still hands it back.
    if (!list || labels.GetCount() != lengths.GetCount() ||
        labels.GetCount() != fStrings.GetCount())
        return;
    for (uint32_t i = 0; i < fStrings.GetCount(); ++i) {
        TKRCountedPtr<TKFLeafPart> row;
        try {
            QMLoadProgramPart(TKRDynamicString(), KFCode("Node"), MappedStringRowID, row);
        } catch (const TKRException&) {
            row = nullptr;
        }
        // Loading stops at the first row that cannot be made instead of skipping it. The rows
        // already added keep their match with fStrings, and the strings without a row are still
        // written by GetData.
        if (!row)
            return;
        // String 0 gets ID 2000 and string 2 gets 2002; HandleMessage subtracts 2000 to find the
        // string again.
        row->SetPartID(fNextRowID++);
        TKFLeafPart* label = row->FindPartByIDPtr(int32_t(MappedStringLabelID), nullptr);
        auto* entry = dynamic_cast<TKFEditTextPart*>(
            row->FindPartByIDPtr(int32_t(MappedStringEntryID), nullptr));
        if (label && entry) {
            label->AsPart()->SetValue(&labels[i], KFValueTypeString, true, false);
            // Set without notifying, so that filling the field is not taken for an edit by
            // HandleMessage.
            entry->AsPart()->SetValue(&fStrings[i], KFValueTypeString, true, false);
            TEditTextInfo info;
            entry->GetTextInfo(info);
            info.maxLength = int32_t(lengths[i]);
            entry->SetTextInfo(info);
        }
        list->AddChild(row);
    }
}

void* TMappedStringResWindow::GetData(uint32_t& size)
{
    size = 0;
    if (!fMapper)
        return nullptr;
    // WriteResource takes no strings of its own, so the mapper must be given the edited ones
    // first.
    fMapper->SetStrings(fStrings);
    return fMapper->WriteResource(size);
}

bool TMappedStringResWindow::CanClose()
{
    auto* target = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr());
    // Only a responder inside this window matters; focus elsewhere has no pending text here.
    if (target && target != this && IsAncestorOf(target)) {
        // The field ends its editing and reports its text.
        fCommitting = 1;
        BecomeFirstResponder();
        fCommitting = 0;
    }
    return TQMEditorWindow::CanClose();
}

uint8_t TMappedStringResWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    auto* part = dynamic_cast<TKFLeafPart*>(sender);
    if (code != KFPartMessageValueChanged || !part ||
        uint32_t(part->GetPartID()) != MappedStringEntryID)
        return TQMEditorWindow::HandleMessage(code, sender, data);
    TKRDynamicString text;
    if (auto* entry = dynamic_cast<TKFEditTextPart*>(part))
        entry->GetValueAsString(text);
    TKFLeafPart* row = RowOf(part, fList.Get());
    if (!row)
        return 1;
    const int32_t index = row->GetPartID() - MappedStringFirstRowID;
    if (index >= 0 && uint32_t(index) < fStrings.GetCount()) {
        // The action is built from the old element, so it must be made before SetElem overwrites
        // it. While CanClose is committing, the change is only noted and no action enters the
        // history.
        if (fCommitting)
            NoteChange(MappedStringChangeCommand);
        else
            PostAction(new TMappedStringChangeAction(this, index, fStrings[uint32_t(index)], text));
        fStrings.SetElem(uint32_t(index), text);
    }
    return 1;
}

void TMappedStringResWindow::SetString(int32_t index, const TKRString& text)
{
    TKFLeafPart* row = GetRow(index);
    TKFLeafPart* entry =
        row ? row->FindPartByIDPtr(int32_t(MappedStringEntryID), nullptr) : nullptr;
    if (!entry || index < 0 || uint32_t(index) >= fStrings.GetCount())
        return;
    // Both the stored string and its field change, or GetData would write something other than
    // what is shown. The field is set without notifying, so an undo does not come back through
    // HandleMessage and post another action.
    fStrings.SetElem(uint32_t(index), TKRDynamicString(text));
    entry->AsPart()->SetValue(&text, KFValueTypeString, true, false);
}

// ---- a changed string

TMappedStringChangeAction::TMappedStringChangeAction(TMappedStringResWindow* window, int32_t index,
                                                     const TKRString& oldText,
                                                     const TKRString& newText)
    : TKFAction(MappedStringChangeCommand, window, true, true, window), fWindow(window),
      fIndex(index), fOldText(oldText), fNewText(newText)
{
}

TMappedStringChangeAction::~TMappedStringChangeAction() = default;

void TMappedStringChangeAction::Undo() { fWindow->SetString(fIndex, fOldText); }

void TMappedStringChangeAction::Redo() { fWindow->SetString(fIndex, fNewText); }
