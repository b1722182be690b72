/*
 * Edits a list of short strings as a column of rows and turns it from and into record bytes.
 * LoadData decodes the bytes and LoadRows builds the rows; GetData writes fStrings back. Row i of
 * fList belongs to element i of fStrings, so both change together, and the rows' part IDs must
 * follow, because an edit is traced to its string by ID. Buttons and finished edits reach
 * HandleMessage, which posts actions that call AddString, RemoveString or SetString. fSyncing
 * marks changes the window makes itself, fCommitting the edit forced out on closing.
 */
#include "editors/strings/QMStringEditor.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/strings/QMStringActions.h"
#include "lists/KFStackingPart.h"

namespace {

// Read mode of a resource stream over a handle's bytes.
constexpr uint32_t kReadMode = 1;
// A count with its top bit set reads as no strings.
constexpr uint32_t kNoStringsFrom = 0x8000;
constexpr uint16_t kReturn = 13;

// The lines of a text: one more than its returns.
int32_t CountLines(const TKRString& text)
{
    // Starts at one, so an empty text still gets a row of one line; a return at the end counts
    // too, so "a" and a return make two.
    int32_t lines = 1;
    const char* bytes = text.GetCString();
    for (uint32_t i = 0; i < text.GetByteLength(); ++i)
        if (bytes[i] == char(kReturn))
            ++lines;
    return lines;
}

// The row part a part belongs to, or null.
TQMStringEntryNodePart* RowOf(TKFLeafPart* part)
{
    // The walk starts at the part itself, so a row passed in is its own answer.
    for (TKFLeafPart* at = part; at; at = at->GetParentLeafPtr())
        if (auto* row = dynamic_cast<TQMStringEntryNodePart*>(at))
            return row;
    return nullptr;
}

} // namespace

// Loaded, added, restored and typed texts all pass through here before they are stored, so no
// element of fStrings is too long for its length byte in the record.
void QMCutString(TKRString& text) { KRCutToMacRomanLength(text, QMLongestString); }

// ---- the editor

QMStringEditor::QMStringEditor(QMDocument* document, QMResourceDatabase* node,
                               const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMStringEditor::~QMStringEditor() = default;

void QMStringEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    // Cleared before the load, so the caller isn't left with an older window if loading raises an
    // error.
    out = nullptr;
    TKRCountedPtr<TQMStringWindow> window;
    LoadTitledWindow(QMStringWindowID, QMStringEditorSourcePath, QMStringEditorLineNoWindow,
                     window);
    out = window.Get();
}

// ---- the row

const char TQMStringEntryNodePart::kClassName[] = "TQMStringEntryNodePart";

void TQMStringEntryNodePart::Create(TKRCountedPtr<TQMStringEntryNodePart>& out)
{
    TKRCountedPtrOut<TQMStringEntryNodePart>(&out).AdoptNew(new TQMStringEntryNodePart);
}

const char* TQMStringEntryNodePart::GetClassName() { return kClassName; }

// ---- the window

const char TQMStringWindow::kClassName[] = "TQMStringWindow";

// fRowCounter only gives AddString a provisional part ID, which RenumberRows replaces. fRowHeight
// stays 0 until the first row is loaded.
TQMStringWindow::TQMStringWindow()
    : fRowCounter(QMFirstStringRowID), fSyncing(0), fCommitting(0), fRowHeight(0)
{
}

TQMStringWindow::~TQMStringWindow() { fList = nullptr; }

void TQMStringWindow::Create(TKRCountedPtr<TQMStringWindow>& out)
{
    TKRCountedPtrOut<TQMStringWindow>(&out).AdoptNew(new TQMStringWindow);
}

const char* TQMStringWindow::GetClassName() { return kClassName; }

void TQMStringWindow::ReadSubParts(TKRiostream& stream)
{
    // The base class reads the part tree first; the list and the delete button are looked up in it
    // afterwards.
    TQMEditorWindow::ReadSubParts(stream);
    fList = FindRowList(QMStringListID, QMDeleteStringID, QMStringEditorSourcePath,
                        QMStringEditorLineNoList, QMStringEditorLineNoDeleteButton);
}

void TQMStringWindow::EnableDelete(bool enabled) { EnablePartWithID(QMDeleteStringID, enabled); }

void TQMStringWindow::LoadData(const void* bytes, uint32_t size)
{
    // The whole record is read before any row changes.
    TStringListResourceRecord record;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // The count is big-endian: bytes 0x01 0x02 give 258.
    const uint32_t count = data && size >= 2 ? (uint32_t(data[0]) << 8) | data[1] : 0;
    // A readable count of 0 or from kNoStringsFrom up skips the reader and leaves the record
    // empty. Missing or too short data still goes to the reader, rather than passing for an empty
    // list here.
    if (!data || size < 2 || (count != 0 && count < kNoStringsFrom)) {
        const TKRString15 noName;
        // The handle owns a copy: the reader keeps nothing of the caller's.
        TKRResourceHandle* handle = new TKRResourceHandle(nullptr, size, 0, 0, true, &noName);
        TKRHeldResource held(handle);
        if (size > 0)
            std::memcpy(handle->GetData(), bytes, size);
        TKRResourceStream stream(handle, kReadMode);
        KRReadStringListRecord(stream, record);
    }
    // The steps that led to the rows shown go with them.
    ClearHistory();
    RemoveAllRows();
    LoadRows(record.strings);
}

void TQMStringWindow::LoadRows(const TKRClassArray<TKRDynamicString>& strings)
{
    if (!fList)
        return;
    const uint32_t count = strings.GetCount();
    {
        // Each row comes with its number and the column is built once at the end:
        // adding them as New does would renumber and restack all rows at every row.
        TKFDeferredRestack deferred(dynamic_cast<TKFStackingPart*>(fList.Get()));
        for (uint32_t i = 0; i < count; ++i) {
            TKRCountedPtr<TKFLeafPart> row;
            fRowHeight = LoadRow<TQMStringEntryNodePart>(
                QMStringRowID, QMFirstStringRowID + static_cast<int32_t>(i), fList,
                QMStringEditorSourcePath, QMStringEditorLineNoRow, row);
            // The cut is made on a copy; the same cut text then goes to fStrings and into the row.
            TKRDynamicString kept(strings[i]);
            QMCutString(kept);
            fList->AddChild(row);
            if (!fStrings.Append(kept)) {
                // The row is already in the list but its string isn't stored, so it is taken out
                // again to keep rows and strings equal in number.
                CloseRow(fList, row);
                KR_THROW(KRErrOutOfMemory);
            }
            NumberRow(row, static_cast<int32_t>(i));
            ShowInRow(row, kept);
        }
    }
    // Outside the block, so the column has been restacked before the last row takes the focus.
    // With no strings, the delete button stays disabled as RemoveAllRows left it.
    if (count > 0) {
        FocusRow(static_cast<int32_t>(count) - 1);
        EnableDelete(true);
    }
}

void* TQMStringWindow::GetData(uint32_t& size)
{
    // Zero until the block exists, so the returns with null also report no bytes.
    size = 0;
    TStringListResourceRecord record;
    for (uint32_t i = 0; i < fStrings.GetCount(); ++i)
        if (!record.strings.Append(fStrings[i]))
            KR_THROW(KRErrOutOfMemory);
    TKRResourceStream stream(nullptr);
    KRWriteStringListRecord(stream, record);
    if (stream.Failed())
        return nullptr;
    // Taken before the buffer is detached from the stream. The strings "ab" and "" give 2 + 3 + 1
    // = 6 bytes.
    const uint32_t written = static_cast<uint32_t>(stream.GetOffset());
    void* block = stream.DetachBuffer();
    if (!block)
        return nullptr;
    size = written;
    // Reached only with a finished block; a failed write leaves the undo steps in place.
    ClearHistory();
    return block;
}

bool TQMStringWindow::CanClose()
{
    // Text still being typed isn't in fStrings yet. Taking the focus makes the edit text report
    // it, and HandleMessage stores it before the base class decides about closing. Focus on the
    // window itself or outside it is left alone.
    auto* focused = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr());
    if (focused && focused != this && IsAncestorOf(focused)) {
        // The row's edit text ends its editing and reports its text.
        fCommitting = 1;
        BecomeFirstResponder();
        fCommitting = 0;
    }
    return TQMEditorWindow::CanClose();
}

uint8_t TQMStringWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    auto* part = dynamic_cast<TKFLeafPart*>(sender);
    if (code != KFPartMessageValueChanged || !part)
        return TQMEditorWindow::HandleMessage(code, sender, data);
    switch (static_cast<uint32_t>(part->GetPartID())) {
    case QMDeleteStringID: {
        // The row must be found before the action is made, since the action keeps its position and
        // a copy of its text for Undo. With an empty list nothing is posted.
        const int32_t row = CurrentRow();
        if (row != -1)
            PostAction(new TQMStringDeleteAction(this, row, fStrings[uint32_t(row)]));
        return 1;
    }
    case QMNewStringID: {
        // An empty list passes position 0 together with the flag, so that Undo removes row 0
        // instead of row 1.
        const int32_t row = CurrentRow();
        PostAction(new TQMStringNewAction(this, row == -1 ? 0 : row, row == -1));
        return 1;
    }
    case QMStringEntryID: {
        // Reports raised while ShowInRow fills a row or TakeFocusFrom takes its focus stop here;
        // otherwise undoing a change would post a fresh one.
        if (fSyncing)
            return 1;
        TQMStringEntryNodePart* row = RowOf(part);
        auto* entry = dynamic_cast<TKFEditTextPart*>(part);
        if (!row || !entry)
            return 1;
        // The position comes from the part ID: 2003 is string 3. This is why rows must be
        // renumbered after each insertion or removal.
        const int32_t d = row->GetPartID() - QMFirstStringRowID;
        if (d < 0 || uint32_t(d) >= fStrings.GetCount())
            return 1;
        TKRDynamicString text;
        entry->GetValueAsString(text);
        QMCutString(text);
        // On closing, the change is only noted; otherwise an action is posted, built with the old
        // string still held in fStrings.
        if (fCommitting)
            NoteChange(QMStringChangeCommand);
        else
            PostAction(new TQMStringChangeAction(this, d, fStrings[uint32_t(d)], text));
        // Must follow the posting, because it overwrites the old text the action copies. The
        // change action has no DoIt of its own, so the new text is stored here.
        fStrings.SetElem(uint32_t(d), text);
        return 1;
    }
    default:
        return TQMEditorWindow::HandleMessage(code, sender, data);
    }
}

// ---- the rows

TKFNodePart* TQMStringWindow::GetRow(int32_t position) const { return RowAt(fList, position); }

TKFEditTextPart* TQMStringWindow::GetRowEntry(int32_t position) const
{
    TKFNodePart* row = GetRow(position);
    return row ? dynamic_cast<TKFEditTextPart*>(row->FindPartByIDPtr(QMStringEntryID, nullptr))
               : nullptr;
}

void TQMStringWindow::ShowInRow(TKFLeafPart* row, const TKRString& text)
{
    // Setting the text may make the edit text report a change; the flag has HandleMessage ignore
    // it.
    fSyncing = 1;
    if (auto* entry =
            dynamic_cast<TKFEditTextPart*>(row->FindPartByIDPtr(QMStringEntryID, nullptr)))
        entry->SetValueAsString(text, false);
    TKRPoint size;
    row->GetSize(size);
    // The width stays and the height follows the returns: three lines at a row height of 20 make
    // 60. fRowHeight must therefore be set from LoadRow before this is called.
    row->SetSize(TKRPoint(size.x, CountLines(text) * fRowHeight), true, true);
    fSyncing = 0;
}

void TQMStringWindow::AddString(int32_t after, const TKRString& text)
{
    if (!fList)
        return;
    TKRCountedPtr<TKFLeafPart> row;
    fRowHeight =
        LoadRow<TQMStringEntryNodePart>(QMStringRowID, fRowCounter++, fList,
                                        QMStringEditorSourcePath, QMStringEditorLineNoRow, row);

    TKRDynamicString kept(text);
    QMCutString(kept);
    // Counted before the new row goes in. With 3 rows, after = 1 inserts at position 2, while
    // after = 2 fails the test 3 < 3 and appends.
    const int32_t rows = fList->GetChildCount();
    bool stored = false;
    if (after == -1) {
        // The list itself, given in place of a row, stands for the place before the first row.
        fList->InsertChild(row, fList);
        stored = fStrings.InsertAt(0, kept);
    } else if (after + 1 < rows) {
        fList->InsertChild(row, GetRow(after));
        stored = fStrings.InsertAt(uint32_t(after + 1), kept);
    } else {
        fList->AddChild(row);
        stored = fStrings.Append(kept);
    }
    if (!stored) {
        // Without its string the row would shift the pairing of rows and strings, so it is closed
        // before the error goes out.
        CloseRow(fList, row);
        KR_THROW(KRErrOutOfMemory);
    }
    ShowInRow(row, kept);
    // Must come before FocusRow, which looks rows up by part ID; until now the new row carries its
    // provisional one.
    RenumberRows();
    // For the first row of an empty list, after is 0 and this asks for row 1; FocusRow then falls
    // back to row 0.
    FocusRow(after + 1);
    EnableDelete(true);
}

void TQMStringWindow::TakeFocusFrom(TKFLeafPart* row)
{
    // A focus outside this row stays where it is.
    auto* focused = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr());
    if (!focused || !row->IsAncestorOf(focused))
        return;
    // The row goes: what its edit text reports on leaving is not a change.
    fSyncing = 1;
    BecomeFirstResponder();
    fSyncing = 0;
}

void TQMStringWindow::RemoveString(int32_t position)
{
    // The counted pointer keeps the row alive until the method ends, though the list lets go of
    // it.
    TKRCountedPtr<TKFLeafPart> row(GetRow(position));
    if (!row)
        return;
    // Done while the row is still in the list, so the report of its edit text arrives under
    // fSyncing and is dropped.
    TakeFocusFrom(row);
    row->Invalidate();
    CloseRow(fList, row);
    fStrings.RemoveElements(uint32_t(position), 1);
    RenumberRows();
    if (fStrings.GetCount() > 0) {
        // The row that moved up takes the focus. Removing the last of three asks for 2002, which
        // is gone, and FocusRow settles for 2001.
        FocusRow(position);
    } else {
        EnableDelete(false);
        BecomeFirstResponder();
    }
}

void TQMStringWindow::SetString(int32_t position, const TKRString& text)
{
    // A position outside the rows changes neither the row nor fStrings.
    TKFNodePart* row = GetRow(position);
    if (!row)
        return;
    TKRDynamicString kept(text);
    QMCutString(kept);
    ShowInRow(row, kept);
    fStrings.SetElem(uint32_t(position), kept);
}

void TQMStringWindow::FocusRow(int32_t position)
{
    if (!fList)
        return;
    // Looks up by ID, so the rows must be numbered by now. Only one step back is tried, enough for
    // the place just after the last row.
    TKFLeafPart* row = fList->FindPartByIDPtr(QMFirstStringRowID + position, nullptr);
    if (!row && position > 0)
        row = fList->FindPartByIDPtr(QMFirstStringRowID + position - 1, nullptr);
    if (!row)
        return;
    if (TKFLeafPart* entry = row->FindPartByIDPtr(QMStringEntryID, nullptr))
        entry->BecomeFirstResponder();
}

void TQMStringWindow::RenumberRows()
{
    if (!fList)
        return;
    for (int32_t i = 0; i < fList->GetChildCount(); ++i)
        if (TKFNodePart* row = GetRow(i))
            NumberRow(row, i);
}

void TQMStringWindow::NumberRow(TKFLeafPart* row, int32_t position)
{
    row->SetPartID(QMFirstStringRowID + position);
    if (auto* index =
            dynamic_cast<TKFStaticTextPart*>(row->FindPartByIDPtr(QMStringIndexID, nullptr))) {
        TKRDynamicString shown;
        shown.SetInteger(position + 1);
        index->SetTitle(shown);
    }
}

int32_t TQMStringWindow::CurrentRow()
{
    const int32_t count = static_cast<int32_t>(fStrings.GetCount());
    if (auto* focused = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr())) {
        // In an edit text of the list, the enclosing row's ID gives the position; failing that,
        // the focused part's own ID is tried against the row range.
        if (focused->GetPartID() == int32_t(QMStringEntryID) && fList &&
            fList->IsAncestorOf(focused)) {
            if (TQMStringEntryNodePart* row = RowOf(focused)) {
                const int32_t at = row->GetPartID() - QMFirstStringRowID;
                if (at >= 0 && at < count)
                    return at;
            }
        }
        const int32_t id = focused->GetPartID();
        if (id >= QMFirstStringRowID && id < QMFirstStringRowID + count)
            return id - QMFirstStringRowID;
    }
    // Without a focused row the last one counts: 3 strings give 2, and none give -1, which
    // HandleMessage takes as an empty list.
    return count - 1;
}

void TQMStringWindow::RemoveAllRows()
{
    // The column is rebuilt once, not after each row.
    TKFDeferredRestack deferred(dynamic_cast<TKFStackingPart*>(fList.Get()));
    while (fList && fList->GetChildCount() > 0) {
        // Taken from the end, so the remaining rows keep their places and needn't be renumbered.
        TKRCountedPtr<TKFLeafPart> row(GetRow(fList->GetChildCount() - 1));
        TakeFocusFrom(row);
        CloseRow(fList, row);
    }
    // The strings go after the rows in one step, so the two lists match again only here.
    fStrings.SetCount(0);
    EnableDelete(false);
}
