/*
 * Edits a list of file-type records held as four parallel arrays (names, codes, Mac types,
 * extensions), in which one index stands for one record. LoadData fills the arrays from the bytes
 * and shows record 0; from then on the detail controls hold the working copy of record fCurrent,
 * and its array entries may lag behind them. ShowFileType stores that copy back through StoreShown
 * before it loads another record. HandleMessage turns the controls' reports into these calls, and
 * fShowing mutes the value reports sent while the controls are being filled. GetData ends the edit
 * in progress, stores the shown record and writes the arrays to a stream.
 */
#include "editors/forms/QMFileTypeEditor.h"

#include <cstring>

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "lists/KFStringListPart.h"
#include "parts/KFContainerMessages.h"

namespace {

constexpr uint32_t kReadMode = 1;
// Values below this are shown as decimal numbers.
constexpr uint32_t kFirstShownAsCode = 0x21212122;

using Strings = std::vector<TKRDynamicString>;

// Hands the list pointers to the caller's own strings; nothing is duplicated here. The const_cast
// only suits the array's element type.
void SetListStrings(TKFStringListPart* list, const Strings& strings)
{
    TKRArray<TKRDynamicString*> pointers;
    for (const TKRDynamicString& s : strings)
        if (!pointers.Append(const_cast<TKRDynamicString*>(&s)))
            KR_THROW(KRErrOutOfMemory);
    list->SetStrings(pointers, true);
}

// The list's rows as values. GetStrings fills the array with strings that this function has to
// delete, so they are copied out and released on both the normal and the failing path.
Strings ListStrings(TKFStringListPart* list)
{
    TKRArray<TKRDynamicString*> copies;
    list->GetStrings(copies);
    Strings out;
    try {
        for (uint32_t i = 0; i < copies.GetCount(); ++i)
            out.push_back(*copies[i]);
    } catch (...) {
        // A push_back that runs out of memory must not leave the list's strings behind, so they
        // are released before the exception goes on.
        for (uint32_t i = 0; i < copies.GetCount(); ++i)
            delete copies[i];
        throw;
    }
    for (uint32_t i = 0; i < copies.GetCount(); ++i)
        delete copies[i];
    return out;
}

// The first selected row, or -1.
int32_t SelectedRow(TKFStringListPart* list)
{
    // The search begins at row 0 and leaves the row it finds in the same variable.
    int32_t cell = 0;
    return list->FindNextSelected(cell) ? cell : -1;
}

// The control with this part ID. The dynamic_cast gives null for a missing part and also for one
// of another class, so both raise KRErrBadParameter with the caller's line.
template <class Part> Part* Find(TKFLeafPart* window, uint32_t id, int32_t line)
{
    auto* part = dynamic_cast<Part*>(window->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, QMFileTypeEditorSourcePath, line);
    return part;
}

// Turns any TKRException of the assignment into KRErrOutOfMemory, raised with the caller's line.
void CopyOrRaise(TKRDynamicString& to, const TKRString& from, int32_t line)
{
    try {
        to = from;
    } catch (const TKRException&) {
        KRThrow(KRErrOutOfMemory, QMFileTypeEditorSourcePath, line);
    }
}

} // namespace

// Examples: "128" gives 128, while "1234" has four characters and gives the code 0x31323334. "012"
// has a leading zero, so it is a code too, 0x30313200. Empty text gives 0.
uint32_t QMReadMacTypeText(const TKRString& text)
{
    const char* bytes = text.GetCString();
    // A zero byte inside the text ends it here, and the byte length keeps the scan within the
    // string.
    const uint32_t length = static_cast<uint32_t>(strnlen(bytes, text.GetByteLength()));
    // The decimal form of a small value: digits, no leading zero; four characters are
    // a code in either form and read as one.
    if (length > 0 && length != 4 && length <= 9 && (bytes[0] != '0' || length == 1)) {
        uint32_t value = 0;
        bool digits = true;
        for (uint32_t i = 0; i < length && digits; ++i) {
            digits = bytes[i] >= '0' && bytes[i] <= '9';
            // At most nine digits reach this sum, so it cannot exceed 999999999 and fits 32 bits.
            // A character that is no digit spoils the value, but it also clears digits, which ends
            // the loop and discards the value.
            value = value * 10 + static_cast<uint32_t>(bytes[i] - '0');
        }
        // Nine digits can still be too large: "999999999" is above 0x21212122 (555819298), so it
        // falls through and is read as the code "9999".
        if (digits && value < kFirstShownAsCode)
            return value;
    }
    uint32_t code = 0;
    // The first character ends up in the high byte: "ab" becomes 0x61620000. The cast to uint8_t
    // keeps a character above 0x7F from being sign-extended over the bytes already shifted in.
    for (uint32_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < length ? static_cast<uint8_t>(bytes[i]) : 0);
    return code;
}

// ---- the editor

QMFileTypeEditor::QMFileTypeEditor(QMDocument* document, QMResourceDatabase* node,
                                   const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMFileTypeEditor::~QMFileTypeEditor() = default;

void QMFileTypeEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    // Cleared first, so the caller holds no old window if loading raises.
    out = nullptr;
    TKRCountedPtr<TQMFileTypeEditorWindow> window;
    LoadTitledWindow(QMFileTypeWindowID, QMFileTypeEditorSourcePath, QMFileTypeEditorLineNoWindow,
                     window);
    out = window.Get();
}

// ---- the window

const char TQMFileTypeEditorWindow::kClassName[] = "TQMFileTypeEditorWindow";

// With fCurrent at -1 no record is shown, and StoreShown does nothing until ShowFileType has set
// an index.
TQMFileTypeEditorWindow::TQMFileTypeEditorWindow() : fCurrent(-1), fChanged(0), fShowing(0) {}

TQMFileTypeEditorWindow::~TQMFileTypeEditorWindow() = default;

void TQMFileTypeEditorWindow::Create(TKRCountedPtr<TQMFileTypeEditorWindow>& out)
{
    TKRCountedPtrOut<TQMFileTypeEditorWindow>(&out).AdoptNew(new TQMFileTypeEditorWindow);
}

const char* TQMFileTypeEditorWindow::GetClassName() { return kClassName; }

// The base reads its own parts before the controls are looked up by ID. The first control not
// found raises, which leaves the fields after it unset.
void TQMFileTypeEditorWindow::ReadSubParts(TKRiostream& stream)
{
    TQMEditorWindow::ReadSubParts(stream);
    fNameList = Find<TKFStringListPart>(this, QMFileTypeNameListID, QMFileTypeEditorLineNoNameList);
    fAddType = Find<TKFLeafPart>(this, QMFileTypeAddID, QMFileTypeEditorLineNoAddType);
    fDeleteType = Find<TKFLeafPart>(this, QMFileTypeDeleteID, QMFileTypeEditorLineNoDeleteType);
    fCode = Find<TKFEditTextPart>(this, QMFileTypeCodeID, QMFileTypeEditorLineNoCode);
    fMacList = Find<TKFStringListPart>(this, QMFileTypeMacListID, QMFileTypeEditorLineNoMacList);
    fAddMac = Find<TKFLeafPart>(this, QMFileTypeAddMacID, QMFileTypeEditorLineNoAddMac);
    fDeleteMac = Find<TKFLeafPart>(this, QMFileTypeDeleteMacID, QMFileTypeEditorLineNoDeleteMac);
    fExtensionList = Find<TKFStringListPart>(this, QMFileTypeExtensionListID,
                                             QMFileTypeEditorLineNoExtensionList);
    fAddExtension =
        Find<TKFLeafPart>(this, QMFileTypeAddExtensionID, QMFileTypeEditorLineNoAddExtension);
    fDeleteExtension =
        Find<TKFLeafPart>(this, QMFileTypeDeleteExtensionID, QMFileTypeEditorLineNoDeleteExtension);
}

// LoadData, StoreShown and ShowFileType test the detail controls for null, so with these
// references dropped they work on the arrays alone.
void TQMFileTypeEditorWindow::Disconnect()
{
    TQMEditorWindow::Disconnect();
    fNameList = nullptr;
    fAddType = nullptr;
    fDeleteType = nullptr;
    fCode = nullptr;
    fMacList = nullptr;
    fAddMac = nullptr;
    fDeleteMac = nullptr;
    fExtensionList = nullptr;
    fAddExtension = nullptr;
    fDeleteExtension = nullptr;
}

// The bytes are parsed into a local record before anything held is cleared, so a parse that raises
// leaves the window's records and controls as they were.
void TQMFileTypeEditorWindow::LoadData(const void* bytes, uint32_t size)
{
    TFileTypeResourceRecord record;
    {
        // The handle owns a copy: the reader keeps nothing of the caller's.
        const TKRString15 noName;
        TKRResourceHandle* handle = new TKRResourceHandle(nullptr, size, 0, 0, true, &noName);
        TKRHeldResource held(handle);
        // An empty resource may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (bytes && size > 0)
            std::memcpy(handle->GetData(), bytes, size);
        TKRResourceStream stream(handle, kReadMode);
        KRReadFileTypeRecord(stream, record);
    }
    // A second load (a revert) replaces what the first one showed.
    fNames.RemoveElements(0, fNames.GetCount());
    fCodes.RemoveElements(0, fCodes.GetCount());
    fMacTypes.clear();
    fExtensions.clear();
    // Reset before the name list is emptied, which happens outside fShowing. A report that no row
    // is selected then asks for record -1, which already is the current one, and ShowFileType
    // returns at once.
    fCurrent = -1;
    fChanged = 0;
    if (fNameList)
        fNameList->SetStrings(TKRArray<TKRDynamicString*>(), true);
    fShowing = 1;
    if (fMacList)
        fMacList->SetStrings(TKRArray<TKRDynamicString*>(), true);
    if (fExtensionList)
        fExtensionList->SetStrings(TKRArray<TKRDynamicString*>(), true);
    if (fCode)
        fCode->SetFourCharValue(0, false);
    fShowing = 0;
    const TKRFileTypeList& list = record.list;
    // Each pass appends one entry to all four arrays, which keeps their indexes in step.
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const TKRFileTypeRecord& entry = list[i];
        if (!fCodes.Append(entry.firstCode))
            KR_THROW(KRErrOutOfMemory);
        TKRDynamicString name;
        CopyOrRaise(name, entry.name, QMFileTypeEditorLineNoName);
        if (!fNames.Append(name))
            KRThrow(KRErrOutOfMemory, QMFileTypeEditorSourcePath, QMFileTypeEditorLineNoName);
        Strings macTypes;
        for (uint32_t k = 0; k < entry.values.GetCount(); ++k) {
            TKRDynamicString text;
            try {
                // The Mac type is kept as text from here on; QMReadMacTypeText turns it back into
                // a number in GetData.
                text.SetNumberOrCode(entry.values[k], false);
            } catch (const TKRException&) {
                KRThrow(KRErrOutOfMemory, QMFileTypeEditorSourcePath,
                        QMFileTypeEditorLineNoMacType);
            }
            macTypes.push_back(text);
        }
        fMacTypes.push_back(macTypes);
        Strings extensions;
        for (uint32_t k = 0; k < entry.strings.GetCount(); ++k) {
            TKRDynamicString text;
            CopyOrRaise(text, entry.strings[k], QMFileTypeEditorLineNoExtension);
            extensions.push_back(text);
        }
        fExtensions.push_back(extensions);
    }
    if (fNames.GetCount() > 0 && fNameList) {
        ShowNames();
        fNameList->SelectCell(0, true, true);
        // When the selection's report has already come through HandleMessage, fCurrent is 0 and
        // there is nothing left to do. Otherwise the record is shown here.
        if (fCurrent != 0)
            ShowFileType(0);
    }
}

// Refills the name list from fNames. The list must be connected, since it is used without a test.
void TQMFileTypeEditorWindow::ShowNames()
{
    TKRArray<TKRDynamicString*> pointers;
    for (uint32_t i = 0; i < fNames.GetCount(); ++i)
        if (!pointers.Append(const_cast<TKRDynamicString*>(&fNames[i])))
            KR_THROW(KRErrOutOfMemory);
    fNameList->SetStrings(pointers, true);
}

// Copies the controls into the arrays at fCurrent, and does nothing when no record is shown or the
// index is past the end. Anything that shifts the arrays must call this first, while fCurrent
// still matches them.
void TQMFileTypeEditorWindow::StoreShown()
{
    if (fCurrent < 0 || uint32_t(fCurrent) >= fNames.GetCount())
        return;
    const uint32_t at = static_cast<uint32_t>(fCurrent);
    if (fMacList)
        fMacTypes[at] = ListStrings(fMacList.Get());
    if (fExtensionList)
        fExtensions[at] = ListStrings(fExtensionList.Get());
    if (fCode)
        fCodes[at] = static_cast<uint32_t>(fCode->GetFourCharValue());
}

// Asking for the record already shown returns early, so the controls are not refilled over edits
// that have not been stored yet.
void TQMFileTypeEditorWindow::ShowFileType(int32_t index)
{
    if (index == fCurrent)
        return;
    // Must run while fCurrent still names the old record, because the controls still hold that
    // record's details.
    StoreShown();
    // An index past the end counts as none: with three records, 3 becomes -1 and the controls are
    // emptied.
    if (index >= 0 && uint32_t(index) >= fNames.GetCount())
        index = -1;
    uint32_t code = 0;
    fShowing = 1;
    try {
        if (index < 0) {
            if (fMacList)
                fMacList->SetStrings(TKRArray<TKRDynamicString*>(), true);
            if (fExtensionList)
                fExtensionList->SetStrings(TKRArray<TKRDynamicString*>(), true);
        } else {
            const uint32_t at = static_cast<uint32_t>(index);
            if (fMacList)
                SetListStrings(fMacList.Get(), fMacTypes[at]);
            if (fExtensionList)
                SetListStrings(fExtensionList.Get(), fExtensions[at]);
            code = fCodes[at];
        }
        // The controls' reports while a record is shown are no edits.
        if (fCode)
            fCode->SetFourCharValue(static_cast<int32_t>(code), true);
    } catch (...) {
        // Left set, the flag would make HandleMessage swallow later value reports, button presses
        // included.
        fShowing = 0;
        throw;
    }
    fShowing = 0;
    fCurrent = index;
}

// Moves the focus to the window itself, but only when it sits in one of the window's own parts; a
// focus elsewhere is left alone.
void TQMFileTypeEditorWindow::FinishEditing()
{
    auto* focused = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr());
    // A cell or the code still being typed into hands its text in first.
    if (focused && focused != this && IsAncestorOf(focused))
        BecomeFirstResponder();
}

// The order matters: the text being typed has to reach its control before ShowFileType(-1) stores
// the controls and empties them.
bool TQMFileTypeEditorWindow::CanClose()
{
    FinishEditing();
    ShowFileType(-1);
    return TQMEditorWindow::CanClose();
}

// Returns a block that passes to the caller. On failure it returns null and size stays 0, as it is
// set only once the block is in hand.
void* TQMFileTypeEditorWindow::GetData(uint32_t& size)
{
    size = 0;
    // What is only shown is saved too, and the next edit counts again.
    FinishEditing();
    // FinishEditing may itself report an edit and set fChanged, so the flag is cleared only after
    // it.
    StoreShown();
    fChanged = 0;
    TFileTypeResourceRecord record;
    for (uint32_t i = 0; i < fNames.GetCount(); ++i) {
        TKRFileTypeRecord entry(fCodes[i], 0);
        entry.name = fNames[i];
        for (const TKRDynamicString& text : fMacTypes[i])
            if (!entry.values.Append(QMReadMacTypeText(text)))
                KR_THROW(KRErrOutOfMemory);
        for (const TKRDynamicString& text : fExtensions[i])
            if (!entry.strings.Append(text))
                KR_THROW(KRErrOutOfMemory);
        record.list.Add(entry);
    }
    TKRResourceStream stream(nullptr);
    KRWriteFileTypeRecord(stream, record);
    if (stream.Failed())
        return nullptr;
    // The offset after the last write is the number of bytes, taken before the buffer leaves the
    // stream.
    const uint32_t written = static_cast<uint32_t>(stream.GetOffset());
    void* block = stream.DetachBuffer();
    if (!block)
        return nullptr;
    size = written;
    return block;
}

// Notes one change for a whole run of edits; fChanged holds back the rest until GetData or
// LoadData clears it.
void TQMFileTypeEditorWindow::Changed()
{
    if (fChanged)
        return;
    fChanged = 1;
    NoteChange(QMFileTypeChange);
}

// Inserts after the selected row, or at the end without a selection. With three records and row 1
// selected, p is 2 and a shown record 2 becomes 3.
void TQMFileTypeEditorWindow::AddFileType()
{
    const int32_t selected = SelectedRow(fNameList.Get());
    const int32_t count = static_cast<int32_t>(fNames.GetCount());
    const int32_t p = selected >= 0 ? selected + 1 : count;
    // Stored before the insertions, while fCurrent still matches the arrays.
    StoreShown();
    const uint32_t at = static_cast<uint32_t>(p);
    if (!fNames.InsertAt(at, TKRDynamicString("File Type Name")) ||
        !fCodes.InsertAt(at, KRAnyFileType))
        KR_THROW(KRErrOutOfMemory);
    // The placeholder has four characters, so left unedited it is saved as the code 0x2A2A2A2A.
    fMacTypes.insert(fMacTypes.begin() + p, Strings{TKRDynamicString("****")});
    fExtensions.insert(fExtensions.begin() + p, Strings{TKRDynamicString("***")});
    // The shown record moved along with the rows before it.
    if (fCurrent >= p)
        ++fCurrent;
    // The list is refilled only when all four arrays have the new entry, because its reports can
    // lead back into ShowFileType, which indexes them.
    ShowNames();
    fNameList->SelectCell(p, true, true);
    if (fCurrent != p)
        ShowFileType(p);
}

void TQMFileTypeEditorWindow::DeleteFileType()
{
    const int32_t s = SelectedRow(fNameList.Get());
    if (s < 0)
        return;
    // With no record shown, later reports cannot store the old details into entries that have
    // moved up.
    ShowFileType(-1);
    fNameList->RemoveCells(s, 1, true);
    // The names are read back from the list after the row is gone, while the other three arrays
    // drop their entry by index.
    const Strings names = ListStrings(fNameList.Get());
    fNames.RemoveElements(0, fNames.GetCount());
    for (const TKRDynamicString& name : names)
        if (!fNames.Append(name))
            KR_THROW(KRErrOutOfMemory);
    const uint32_t at = static_cast<uint32_t>(s);
    if (at < fCodes.GetCount())
        fCodes.RemoveElements(at, 1);
    if (at < fMacTypes.size())
        fMacTypes.erase(fMacTypes.begin() + s);
    if (at < fExtensions.size())
        fExtensions.erase(fExtensions.begin() + s);
    const int32_t rows = fNameList->GetCellCount();
    // The row that moves up is selected, or the one before when the last row went. Of three rows,
    // deleting row 0 selects 0 and deleting row 2 selects 1; deleting the only row gives -1 and
    // shows nothing.
    const int32_t next = s < rows ? s : s - 1;
    if (next >= 0) {
        fNameList->SelectCell(next, true, true);
        if (fCurrent != next)
            ShowFileType(next);
    }
}

void TQMFileTypeEditorWindow::AddRow(TKFStringListPart* list)
{
    const int32_t selected = SelectedRow(list);
    list->InsertCells(selected >= 0 ? selected + 1 : list->GetCellCount(), 1, true);
}

// The answer tells HandleMessage whether to note a change, so a press without a selection is no
// edit.
bool TQMFileTypeEditorWindow::DeleteRow(TKFStringListPart* list)
{
    const int32_t s = SelectedRow(list);
    if (s < 0)
        return false;
    list->RemoveCells(s, 1, true);
    const int32_t rows = list->GetCellCount();
    const int32_t next = s < rows ? s : s - 1;
    if (next >= 0)
        list->SelectCell(next, true, true);
    return true;
}

// Handles value and string changes sent by parts; other messages, and part IDs not known here, go
// to the base. A return of 1 means the message was dealt with.
uint8_t TQMFileTypeEditorWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    auto* part = dynamic_cast<TKFLeafPart*>(sender);
    if (!part || (code != KFPartMessageValueChanged && code != KFPartMessageStringChanged))
        return TQMEditorWindow::HandleMessage(code, sender, data);
    const uint32_t id = static_cast<uint32_t>(part->GetPartID());
    if (code == KFPartMessageStringChanged) {
        switch (id) {
        case QMFileTypeNameListID: {
            // The whole name column is read again, since the message is not used to find out which
            // row was edited.
            const Strings names = ListStrings(fNameList.Get());
            fNames.RemoveElements(0, fNames.GetCount());
            for (const TKRDynamicString& name : names)
                if (!fNames.Append(name))
                    KR_THROW(KRErrOutOfMemory);
            Changed();
            return 1;
        }
        case QMFileTypeMacListID:
        case QMFileTypeExtensionListID:
            Changed();
            return 1;
        default:
            return TQMEditorWindow::HandleMessage(code, sender, data);
        }
    }
    // Only value changes are muted, as string changes have been answered above.
    if (fShowing)
        return 1;
    switch (id) {
    case QMFileTypeNameListID:
        // Without a selected row this passes -1, which stores the details and empties the
        // controls.
        ShowFileType(SelectedRow(fNameList.Get()));
        return 1;
    case QMFileTypeMacListID:
    case QMFileTypeExtensionListID:
        return 1;
    case QMFileTypeAddID:
        AddFileType();
        Changed();
        return 1;
    case QMFileTypeDeleteID:
        // Tested here as well because DeleteFileType does not tell whether it removed anything,
        // and Changed must not run for nothing.
        if (SelectedRow(fNameList.Get()) < 0)
            return 1;
        DeleteFileType();
        Changed();
        return 1;
    case QMFileTypeAddMacID:
        AddRow(fMacList.Get());
        Changed();
        return 1;
    case QMFileTypeDeleteMacID:
        if (DeleteRow(fMacList.Get()))
            Changed();
        return 1;
    case QMFileTypeAddExtensionID:
        AddRow(fExtensionList.Get());
        Changed();
        return 1;
    case QMFileTypeDeleteExtensionID:
        if (DeleteRow(fExtensionList.Get()))
            Changed();
        return 1;
    case QMFileTypeCodeID:
        // The code goes straight into its array, so GetCode is up to date before the next store.
        // With no record shown the report is ignored.
        if (fCurrent >= 0 && uint32_t(fCurrent) < fCodes.GetCount()) {
            fCodes[uint32_t(fCurrent)] = static_cast<uint32_t>(fCode->GetFourCharValue());
            Changed();
        }
        return 1;
    default:
        return TQMEditorWindow::HandleMessage(code, sender, data);
    }
}
