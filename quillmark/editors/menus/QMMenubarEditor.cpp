/*
 * Edits a menubar as a list of 16-bit menu ids, with one row of controls for each. LoadData builds
 * the rows from the resource's bytes and GetData writes the bytes from fIDs, not from the edit
 * texts, so rows and ids must stay in step. The buttons and edit texts report to HandleMessage,
 * which posts undoable actions; these call back into AddMenu, RemoveMenu and SetMenuID. fSyncing
 * marks the times when an edit text's report comes from the window's own work and must not become
 * an action.
 */
#include "editors/menus/QMMenubarEditor.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMDatabase.h"
#include "editors/menus/QMMenubarActions.h"

namespace {

// A count with its top bit set reads as no menus.
constexpr uint32_t kNoMenusFrom = 0x8000;

} // namespace

// ---- the editor

QMMenubarEditor::QMMenubarEditor(QMDocument* document, QMResourceDatabase* node,
                                 const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMMenubarEditor::~QMMenubarEditor() = default;

void QMMenubarEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    // Emptied first, so the caller holds no old window if loading throws.
    out = nullptr;
    TKRCountedPtr<TQMMenubarWindow> window;
    LoadTitledWindow(QMMenubarWindowID, QMMenubarEditorSourcePath, QMMenubarEditorLineNoWindow,
                     window);
    out = window.Get();
}

// ---- the row

const char TQMMenuEntryNodePart::kClassName[] = "TQMMenuEntryNodePart";

void TQMMenuEntryNodePart::Create(TKRCountedPtr<TQMMenuEntryNodePart>& out)
{
    TKRCountedPtrOut<TQMMenuEntryNodePart>(&out).AdoptNew(new TQMMenuEntryNodePart);
}

const char* TQMMenuEntryNodePart::GetClassName() { return kClassName; }

// Reports the row to the window and still passes the message on, so the base class does its usual
// work.
uint8_t TQMMenuEntryNodePart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The row clicked last is the one New and Delete work on.
    if (code == KFBringToFrontMessage)
        KFPassMessageToNext(this, QMMenubarRowFrontMessage, this, 0);
    return TKFNodePart::HandleMessage(code, sender, data);
}

// ---- the window

const char TQMMenubarWindow::kClassName[] = "TQMMenubarWindow";

// A current row id of 0 means no row was clicked yet. Each loaded row takes the next counter
// value, so a deleted row's id is not given to a later one.
TQMMenubarWindow::TQMMenubarWindow()
    : fCurrentRowID(0), fRowCounter(QMFirstMenubarRowID), fSyncing(0)
{
}

TQMMenubarWindow::~TQMMenubarWindow() { fList = nullptr; }

void TQMMenubarWindow::Create(TKRCountedPtr<TQMMenubarWindow>& out)
{
    TKRCountedPtrOut<TQMMenubarWindow>(&out).AdoptNew(new TQMMenubarWindow);
}

const char* TQMMenubarWindow::GetClassName() { return kClassName; }

void TQMMenubarWindow::ReadSubParts(TKRiostream& stream)
{
    // Must come first: the list and the button are looked up among the parts it reads.
    TQMEditorWindow::ReadSubParts(stream);
    fList = FindRowList(QMMenubarListID, QMDeleteMenuID, QMMenubarEditorSourcePath,
                        QMMenubarEditorLineNoList, QMMenubarEditorLineNoDeleteButton);
}

void TQMMenubarWindow::EnableDelete(bool enabled) { EnablePartWithID(QMDeleteMenuID, enabled); }

// Expects a big-endian 16-bit count and then that many big-endian ids: 00 02 00 80 00 81 gives the
// menus 128 and 129. Bad data throws before the present rows are touched.
void TQMMenubarWindow::LoadData(const void* bytes, uint32_t size)
{
    // The ids are read whole before any row changes.
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (!data && size > 0)
        KR_THROW(KRErrBadParameter);
    if (size < 2)
        KR_THROW(KRErrBadFormat);
    uint32_t count = (uint32_t(data[0]) << 8) | data[1];
    if (count >= kNoMenusFrom)
        count = 0;
    // The check above ensures size is at least 2, so the subtraction can't wrap. 6 bytes leave
    // room for 2 ids; bytes beyond the count are ignored.
    if (count > (size - 2) / 2)
        KR_THROW(KRErrBadFormat);
    TKRArray<int16_t> ids;
    for (uint32_t i = 0; i < count; ++i)
        if (!ids.Append(static_cast<int16_t>((uint16_t(data[2 + 2 * i]) << 8) | data[3 + 2 * i])))
            KR_THROW(KRErrOutOfMemory);
    // The old actions hold positions in the rows about to go, so they are dropped first.
    ClearHistory();
    RemoveAllRows();
    for (uint32_t i = 0; i < ids.GetCount(); ++i)
        AddMenu(static_cast<int32_t>(i), ids[i]);
}

// Writes the form LoadData reads, 8 bytes for 3 ids. If no memory is had it returns null with size
// 0 and the history stays; otherwise the edits so far can no longer be undone.
void* TQMMenubarWindow::GetData(uint32_t& size)
{
    size = 0;
    const uint32_t count = fIDs.GetCount();
    const uint32_t bytes = 2 + 2 * count;
    uint8_t* block = static_cast<uint8_t*>(QMNewBytes(bytes));
    if (!block)
        return nullptr;
    block[0] = static_cast<uint8_t>(count >> 8);
    block[1] = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t id = static_cast<uint16_t>(fIDs[i]);
        block[2 + 2 * i] = static_cast<uint8_t>(id >> 8);
        block[3 + 2 * i] = static_cast<uint8_t>(id);
    }
    size = bytes;
    ClearHistory();
    return block;
}

uint8_t TQMMenubarWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    auto* part = dynamic_cast<TKFLeafPart*>(sender);
    // Here the sender is the row itself, so its part id is the one CurrentRowPosition looks for.
    if (code == QMMenubarRowFrontMessage) {
        if (part)
            fCurrentRowID = part->GetPartID();
        return 1;
    }
    if (code != KFPartMessageValueChanged || !part)
        return TQMEditorWindow::HandleMessage(code, sender, data);
    switch (static_cast<uint32_t>(part->GetPartID())) {
    case QMDeleteMenuID: {
        // The id is read now, while the row still exists, so that Undo can bring it back.
        const int32_t p = CurrentRowPosition();
        if (p != -1)
            PostAction(new TQMMenubarDeleteAction(this, p, fIDs[uint32_t(p)]));
        return 1;
    }
    case QMNewMenuID:
        // The new row goes in before the current one; an empty bar gives -1.
        PostAction(new TQMMenubarNewAction(this, CurrentRowPosition()));
        return 1;
    case QMMenuEntryID: {
        if (fSyncing)
            return 1;
        auto* entry = dynamic_cast<TKFEditTextPart*>(part);
        if (fCurrentRowID == 0 || !entry)
            return TQMEditorWindow::HandleMessage(code, sender, data);
        // The edit texts of all rows share one part id, so the row is found through fCurrentRowID.
        const int32_t p = CurrentRowPosition();
        if (p < 0)
            return 1;
        // An id typed past 16 bits keeps its low half.
        const int16_t id = static_cast<int16_t>(entry->GetValueAsInt32() & 0xFFFF);
        // The old id must be read before the next line overwrites it. Changing 128 to 130 leaves
        // an action with both, and fIDs with 130.
        PostAction(new TQMMenubarChangeAction(this, p, fIDs[uint32_t(p)], id));
        fIDs.SetElem(uint32_t(p), id);
        return 1;
    }
    default:
        return TQMEditorWindow::HandleMessage(code, sender, data);
    }
}

// ---- the rows

TKFNodePart* TQMMenubarWindow::GetRow(int32_t position) const { return RowAt(fList, position); }

TKFEditTextPart* TQMMenubarWindow::GetRowEntry(int32_t position) const
{
    TKFNodePart* row = GetRow(position);
    return row ? dynamic_cast<TKFEditTextPart*>(row->FindPartByIDPtr(QMMenuEntryID, nullptr))
               : nullptr;
}

// Ends with the flag at 0 whatever it was before, so it must not be called inside a stretch that
// still needs the flag set.
void TQMMenubarWindow::ShowInRow(TKFLeafPart* row, int16_t id)
{
    fSyncing = 1;
    if (auto* entry = dynamic_cast<TKFEditTextPart*>(row->FindPartByIDPtr(QMMenuEntryID, nullptr)))
        entry->SetValueAsInt32(id, false);
    fSyncing = 0;
}

// Adds a row and its id at the same place. A negative position means the front, and one at or past
// the row count means the end.
void TQMMenubarWindow::AddMenu(int32_t position, int16_t id)
{
    if (!fList)
        return;
    TKRCountedPtr<TKFLeafPart> row;
    LoadRow<TQMMenuEntryNodePart>(QMMenubarRowID, fRowCounter++, fList, QMMenubarEditorSourcePath,
                                  QMMenubarEditorLineNoRow, row);
    // Filled in before the row joins the list.
    ShowInRow(row, id);

    const int32_t rows = fList->GetChildCount();
    const int32_t at = position < 0 ? 0 : position;
    bool stored = false;
    if (at < rows) {
        // The node part puts a child after the one named, first after itself.
        if (at == 0)
            fList->InsertChild(row, fList);
        else
            fList->InsertChild(row, GetRow(at - 1));
        // The row is in the list already; if the id can't be stored, the row is closed again so
        // that both counts still match.
        stored = fIDs.InsertAt(uint32_t(at), id);
    } else {
        fList->AddChild(row);
        stored = fIDs.Append(id);
    }
    if (!stored) {
        CloseRow(fList, row);
        KR_THROW(KRErrOutOfMemory);
    }
    RenumberMenuRows();
    EnableDelete(true);
}

// Does nothing for a position outside the rows or the ids; cast to unsigned, -1 is too large to
// pass the check.
void TQMMenubarWindow::RemoveMenu(int32_t position)
{
    TKRCountedPtr<TKFLeafPart> row(GetRow(position));
    if (!row || uint32_t(position) >= fIDs.GetCount())
        return;
    // If the focus is inside the row, the window takes it over before the row is closed.
    auto* focused = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr());
    if (focused && row->IsAncestorOf(focused)) {
        // The row goes: what its edit text reports on leaving is not a change.
        fSyncing = 1;
        BecomeFirstResponder();
        fSyncing = 0;
    }
    // Asked for while the row is still in the list and has a place to redraw.
    row->Invalidate();
    CloseRow(fList, row);
    fIDs.RemoveElements(uint32_t(position), 1);
    RenumberMenuRows();
    if (fIDs.GetCount() == 0)
        EnableDelete(false);
}

// Serves Undo and Redo of a changed id. The edit text is set under fSyncing, so no new action
// comes of it.
void TQMMenubarWindow::SetMenuID(int32_t position, int16_t id)
{
    TKFNodePart* row = GetRow(position);
    if (!row || uint32_t(position) >= fIDs.GetCount())
        return;
    ShowInRow(row, id);
    fIDs.SetElem(uint32_t(position), id);
}

// Gives -1 for an empty bar, the last row if none was clicked yet, and row 0 if the clicked row
// has since been deleted.
int32_t TQMMenubarWindow::CurrentRowPosition()
{
    const int32_t rows = fList ? fList->GetChildCount() : 0;
    if (rows == 0)
        return -1;
    if (fCurrentRowID == 0)
        return rows - 1;
    for (int32_t i = 0; i < rows; ++i)
        if (TKFNodePart* row = GetRow(i))
            if (row->GetPartID() == fCurrentRowID)
                return i;
    return 0;
}

// Shows each row's position, counted from 0. AddMenu and RemoveMenu both call it, as either shifts
// the rows behind the place they change.
void TQMMenubarWindow::RenumberMenuRows()
{
    if (!fList)
        return;
    for (int32_t i = 0; i < fList->GetChildCount(); ++i) {
        TKFNodePart* row = GetRow(i);
        if (!row)
            continue;
        if (auto* index =
                dynamic_cast<TKFStaticTextPart*>(row->FindPartByIDPtr(QMMenuIndexID, nullptr))) {
            TKRDynamicString shown;
            shown.SetInteger(i);
            index->SetTitle(shown);
        }
    }
}

// Closes rows from the last to the first, then empties fIDs to match. The row counter runs on, so
// rows loaded next get new part ids.
void TQMMenubarWindow::RemoveAllRows()
{
    while (fList && fList->GetChildCount() > 0) {
        TKRCountedPtr<TKFLeafPart> row(GetRow(fList->GetChildCount() - 1));
        CloseRow(fList, row);
    }
    fIDs.SetCount(0);
    fCurrentRowID = 0;
    EnableDelete(false);
}
