/*
 * Keeps a list of records as the children of fRecords, where a child's index is its row in the
 * list part. Commands, keys and list messages end in AddRecord, DeleteSelected, MoveRecord or
 * CommitSelected. The first three call SaveStructure to copy the records into fSavedRecords before
 * they change anything, then update the records, the list and the noted change. A subclass has to
 * supply LoadData, GetData and ApplyControls, which only raise here.
 */
#include "editors/forms/QMRecordListWindow.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRMenuBar.h"
#include "lists/KFListPart.h"

namespace {

constexpr TKRColorRGB16 kSelectedRowColour(0x3535, 0x3535, 0x9B9B);
constexpr TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);
constexpr TKRColorRGB16 kBlack(0, 0, 0);
// One line, centred vertically, the background left as it is.
constexpr uint32_t kRowTextFlags = 4;
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kAlignRight = 4;

enum : int16_t {
    kEnterKey = 3,
    kBackspaceKey = 8,
    kReturnKey = 13,
    kEscapeKey = 27,
};

} // namespace

// Both roots and the records made by CreateRecord share this one kind.
TQMRecordListWindow::TQMRecordListWindow(uint32_t kind)
    : fRecords(kind), fSavedRecords(kind), fKind(kind), fStructureChanged(0)
{
}

TQMRecordListWindow::~TQMRecordListWindow() { fList = nullptr; }

void TQMRecordListWindow::LoadData(const void*, uint32_t) { KR_THROW(KRErrPureVirtualCall); }

void* TQMRecordListWindow::GetData(uint32_t& size)
{
    size = 0;
    KR_THROW(KRErrPureVirtualCall);
}

// CommitSelected takes true to mean that the record was changed, and then marks it modified and
// notes the change.
bool TQMRecordListWindow::ApplyControls(QMDatabase*) { KR_THROW(KRErrPureVirtualCall); }

// Copies the key, the name and the modified mark, and nothing else of the model. Without a model
// the record is blank. The caller owns it until it is inserted.
QMDatabase* TQMRecordListWindow::CreateRecord(QMDatabase* model)
{
    auto* record = new QMDatabase(fKind);
    if (model) {
        record->SetKey(model->GetKey());
        record->SetName(model->GetName());
        record->SetModified((model->GetFlags() & QMNodeModified) != 0);
    }
    return record;
}

// Takes the record over even on failure, when it is deleted before the raise, so callers must not
// delete it again. The index is clamped: with three records, -1 becomes 0 and 7 becomes 3.
void TQMRecordListWindow::InsertRecord(QMDatabase* record, int32_t index)
{
    const uint32_t count = fRecords.GetChildCount();
    const uint32_t at = index < 0 ? 0 : (uint32_t(index) > count ? count : uint32_t(index));
    if (!fRecords.InsertChild(record, at)) {
        delete record;
        KR_THROW(KRErrOutOfMemory);
    }
}

void TQMRecordListWindow::RemoveRecord(int32_t index)
{
    QMDatabase* record = GetRecord(index);
    if (!record)
        return;
    // Unlinked before it is deleted, so fRecords does not keep a pointer to a dead record.
    fRecords.RemoveChild(record);
    delete record;
}

// ---- the window

void TQMRecordListWindow::ReadSubParts(TKRiostream& stream)
{
    TQMEditorWindow::ReadSubParts(stream);
    ConnectList();
}

// Leaves the old list before looking up the new one, so a repeated call does not register the
// window twice. When there is no such list, fList is null, which the other methods allow for.
void TQMRecordListWindow::ConnectList()
{
    if (fList)
        fList->RemoveListener(this);
    fList = dynamic_cast<TKFListPart*>(FindPartByIDPtr(int32_t(QMRecordListID), nullptr));
    if (fList)
        fList->AddListener(this);
}

void TQMRecordListWindow::Disconnect()
{
    TQMEditorWindow::Disconnect();
    if (fList)
        fList->RemoveListener(this);
    fList = nullptr;
}

uint8_t TQMRecordListWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The data is read as a list record only once the code says that it is one.
    if (code != KFPartMessageList || !data)
        return TQMEditorWindow::HandleMessage(code, sender, data);
    const auto& record = *reinterpret_cast<const KFListMessageRecord*>(data);
    if (!fList || record.list != fList.Get())
        return TQMEditorWindow::HandleMessage(code, sender, data);
    // A row that cannot be drawn or moved leaves the list as it is.
    try {
        switch (record.kind) {
        case KFListCellMoved:
            MoveRecord(record.cell, record.argument.position);
            break;
        case KFListCellDoubleClicked:
            CommitSelected();
            break;
        case KFListDrawCell:
        case KFListDrawSelection:
            DrawRow(record, record.argument.selected != 0);
            break;
        default:
            break;
        }
    } catch (const TKRException&) {
    }
    return 1;
}

bool TQMRecordListWindow::DoCommand(int32_t command)
{
    switch (command) {
    case QMRecordDeleteCommand:
        DeleteSelected();
        return true;
    case QMRecordAddCommand:
        AddRecord();
        return true;
    default:
        return TQMEditorWindow::DoCommand(command);
    }
}

void TQMRecordListWindow::DoUpdateCommands()
{
    KREnableCommand(QMRecordDeleteCommand, GetRecord(GetSelectedRow()) != nullptr);
    KREnableCommand(QMRecordAddCommand, true);
    TQMEditorWindow::DoUpdateCommands();
}

// A missing event counts as character 0 and goes to the base.
bool TQMRecordListWindow::HandleCommandKey(TKRPlatformEvent* event)
{
    switch (event ? event->character : 0) {
    case kEnterKey:
    case kReturnKey:
        CommitSelected();
        return true;
    case kBackspaceKey:
    case kEscapeKey:
        DeleteSelected();
        return true;
    default:
        return TQMEditorWindow::HandleCommandKey(event);
    }
}

// ---- the rows

int32_t TQMRecordListWindow::GetSelectedRow()
{
    int32_t cell = 0;
    return fList && fList->FindNextSelected(cell) ? cell : -1;
}

QMDatabase* TQMRecordListWindow::GetRecord(int32_t row)
{
    return row < 0 ? nullptr : fRecords.GetChild(uint32_t(row));
}

// Replaces the earlier snapshot, so just one step is kept. The records are copied rather than
// shared because RemoveRecord deletes the originals.
void TQMRecordListWindow::SaveStructure()
{
    fSavedRecords.DeleteChildren();
    for (uint32_t i = 0; i < fRecords.GetChildCount(); ++i) {
        QMDatabase* copy = CreateRecord(fRecords.GetChild(i));
        if (!fSavedRecords.AddChild(copy)) {
            delete copy;
            KR_THROW(KRErrOutOfMemory);
        }
    }
    fStructureChanged = 1;
}

// Removes from the end, one at a time through RemoveRecord, so the remaining rows keep their
// indexes.
void TQMRecordListWindow::RemoveAllRecords()
{
    while (fRecords.GetChildCount() > 0)
        RemoveRecord(int32_t(fRecords.GetChildCount()) - 1);
    if (fList)
        fList->RemoveCells(0, -1, true);
}

// The list's cursor line decides the position when it is shown, otherwise the row after the
// selected one does. With four records and row 1 selected that is 2; with neither, or with a
// position out of range, it is 4, the end.
void TQMRecordListWindow::AddRecord()
{
    SaveStructure();
    QMDatabase* record = CreateRecord(nullptr);
    const int32_t count = int32_t(fRecords.GetChildCount());
    int32_t position = count;
    const int32_t selected = GetSelectedRow();
    if (fList && fList->GetShowsCursorLine())
        position = fList->GetCursorPosition();
    else if (selected != -1)
        position = selected + 1;
    if (position < 0 || position > count)
        position = count;
    InsertRecord(record, position);
    record->SetModified(true);
    NoteChange(QMRecordAddChange);
    if (fList) {
        if (fList->InsertCells(position, 1, false) != KRNoErr)
            KR_THROW(KRErrOutOfMemory);
        fList->SetAllSelected(false, false);
        fList->SelectCell(position, true, false);
        fList->MakeCellVisible(position, false);
        fList->Invalidate();
    }
    // The new row is now the selected one, so this applies the controls' values to the new record.
    CommitSelected();
}

void TQMRecordListWindow::DeleteSelected()
{
    const int32_t row = GetSelectedRow();
    if (!GetRecord(row))
        return;
    // Reached only when there is a record to delete, so a press without a selection leaves the
    // last snapshot alone.
    SaveStructure();
    RemoveRecord(row);
    if (fList)
        fList->RemoveCells(row, 1, true);
    NoteChange(QMRecordDeleteChange);
}

// The target counts rows with the moved record already taken out. Moving row 0 of four to 3 leaves
// three records, and inserting at 3 puts it last.
void TQMRecordListWindow::MoveRecord(int32_t from, int32_t to)
{
    QMDatabase* record = GetRecord(from);
    if (!record)
        return;
    SaveStructure();
    // Through the subclass's own removal and insertion, so that what it keeps beside the
    // records follows the move.
    QMDatabase* moved = CreateRecord(record);
    // This deletes the original, so the copy has to be made before it.
    RemoveRecord(from);
    const int32_t count = int32_t(fRecords.GetChildCount());
    const int32_t at = to < 0 ? 0 : (to > count ? count : to);
    InsertRecord(moved, at);
    if (fList) {
        fList->SetAllSelected(false, false);
        fList->SelectCell(at, true, false);
        fList->Invalidate();
    }
    NoteChange(QMRecordMoveChange);
}

void TQMRecordListWindow::CommitSelected()
{
    QMDatabase* record = GetRecord(GetSelectedRow());
    if (!record)
        return;
    if (ApplyControls(record)) {
        record->SetModified(true);
        NoteChange(QMRecordCommitChange);
    }
    // Redrawn even when nothing was applied; DrawRow reads the name and the modified mark afresh
    // from the record.
    if (fList)
        fList->Invalidate();
}

// Draws the row's number counted from 1, so cell 0 shows "1)", then a star for a modified record,
// then the name if it has one.
void TQMRecordListWindow::DrawRow(const KFListMessageRecord& message, bool selected)
{
    IKRGraphicContext* context = message.context;
    QMDatabase* record = GetRecord(message.cell);
    if (!context || !record)
        return;
    // These put the pen, font and colours back when the function ends, so one row's white text
    // does not carry over to the next.
    TKRSavePen savedPen(context);
    TKRSaveFont savedFont(context);
    TKRSaveColors savedColors(context);
    const TKRRect& row = message.cellRect;
    context->EraseRect(row);
    if (selected)
        context->FillRectWithColor(row, kSelectedRowColour);
    context->SetTextColor(selected ? kWhite : kBlack);

    TKRDynamicString number;
    number.SetInteger(message.cell + 1);
    number.Append(TKRDynamicString(")"));
    context->DrawTextInRect(TKRRect(row.left, row.top, row.left + QMRecordNumberWidth, row.bottom),
                            number, kAlignRight, kRowTextFlags);
    if (record->GetFlags() & QMNodeModified)
        context->DrawTextInRect(TKRRect(row.left + QMRecordChangedLeft, row.top,
                                        row.left + QMRecordNumberWidth, row.bottom),
                                TKRDynamicString("*"), kAlignLeft, kRowTextFlags);
    if (const TKRDynamicString* name = record->GetName())
        context->DrawTextInRect(
            TKRRect(row.left + QMRecordNameLeft, row.top, row.right, row.bottom), *name, kAlignLeft,
            kRowTextFlags);
}
