/*
 * Edits a component record as eight fields of a window and turns them back into resource bytes.
 * LoadData parses the bytes into a record and shows it; GetData collects the fields into a fresh
 * record and writes it to a new block. Between the two the fields alone hold the values, as no
 * record is kept. ReadSubParts has to find the fields first, and both directions leave them alone
 * unless all were found.
 */
#include "editors/forms/QMCOMPEditor.h"

#include <cstring>

#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"

namespace {

constexpr uint32_t kReadMode = 1;

const uint32_t kFieldIDs[QMCOMPFieldCount] = {
    QMCOMPFamilyID,  QMCOMPClassID,     QMCOMPNameID,        QMCOMPPropertiesID,
    QMCOMPVersionID, QMCOMPShortTextID, QMCOMPDescriptionID, QMCOMPRecordVersionID,
};

// Indexes into fFields, in the order of kFieldIDs. ReadSubParts pairs the two by position, so a
// field added to one needs the same place in the other.
enum : uint32_t {
    kFamily,
    kClass,
    kName,
    kProperties,
    kVersion,
    kShortText,
    kDescription,
    kRecordVersion,
};

void SetCode(TKFLeafPart* field, uint32_t code)
{
    // An edit text is set through its own integer call, and GetCode picks the same branch to read
    // it back. The cast keeps the bits: a code of 0xFFFFFFFF passes as -1 and returns unchanged.
    if (auto* edit = dynamic_cast<TKFEditTextPart*>(field))
        edit->SetValueAsInt32(static_cast<int32_t>(code), false);
    else
        field->SetValue(&code, KFValueTypeInt32, true, false);
}

uint32_t GetCode(TKFLeafPart* field)
{
    if (auto* edit = dynamic_cast<TKFEditTextPart*>(field))
        return static_cast<uint32_t>(edit->GetValueAsInt32());
    // Starts at 0 so that a field which stores nothing reads as 0 and not as a stray value.
    int32_t value = 0;
    field->GetValue(&value, KFValueTypeInt32);
    return static_cast<uint32_t>(value);
}

void SetText(TKFLeafPart* field, const TKRString& text)
{
    // SetValue takes an untyped pointer, so the text is first put into a TKRDynamicString, the
    // same type that GetText hands over for reading.
    TKRDynamicString value(text);
    field->SetValue(&value, KFValueTypeString, true, false);
}

void GetText(TKFLeafPart* field, TKRString& text)
{
    TKRDynamicString value;
    field->GetValue(&value, KFValueTypeString);
    text = value;
}

void SetNumber(TKFLeafPart* field, int32_t value)
{
    field->SetValue(&value, KFValueTypeInt32, true, false);
}

int32_t GetNumber(TKFLeafPart* field)
{
    int32_t value = 0;
    field->GetValue(&value, KFValueTypeInt32);
    return value;
}

} // namespace

// ---- the editor

QMCOMPEditor::QMCOMPEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMCOMPEditor::~QMCOMPEditor() = default;

void QMCOMPEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    // Emptied first, so that out holds no earlier window if the load raises.
    out = nullptr;
    TKRCountedPtr<TQMCOMPWindow> window;
    LoadTitledWindow(QMCOMPWindowID, QMCOMPEditorSourcePath, QMCOMPEditorLineNoWindow, window);
    out = window.Get();
}

// ---- the window

const char TQMCOMPWindow::kClassName[] = "TQMCOMPWindow";

TQMCOMPWindow::TQMCOMPWindow() : fBusy(0) {}

TQMCOMPWindow::~TQMCOMPWindow() = default;

void TQMCOMPWindow::Create(TKRCountedPtr<TQMCOMPWindow>& out)
{
    TKRCountedPtrOut<TQMCOMPWindow>(&out).AdoptNew(new TQMCOMPWindow);
}

const char* TQMCOMPWindow::GetClassName() { return kClassName; }

void TQMCOMPWindow::ReadSubParts(TKRiostream& stream)
{
    TQMEditorWindow::ReadSubParts(stream);
    // The base class reads the parts before they are looked up here. A field that is not found
    // stays null and raises nothing; HasAllFields reports it later.
    for (uint32_t i = 0; i < QMCOMPFieldCount; ++i)
        fFields[i] = FindPartByIDPtr(static_cast<int32_t>(kFieldIDs[i]), nullptr);
}

TKFLeafPart* TQMCOMPWindow::GetField(uint32_t index) const
{
    return index < QMCOMPFieldCount ? fFields[index].Get() : nullptr;
}

bool TQMCOMPWindow::HasAllFields() const
{
    // All or nothing, because ShowRecord and ReadRecord use every field without testing it for
    // null.
    for (const auto& field : fFields)
        if (!field)
            return false;
    return true;
}

void TQMCOMPWindow::ShowRecord(const TCOMPRecord& record)
{
    SetCode(fFields[kFamily].Get(), record.familyId);
    SetCode(fFields[kClass].Get(), record.classId);
    SetText(fFields[kName].Get(), record.name);
    SetText(fFields[kProperties].Get(), record.properties);
    SetNumber(fFields[kVersion].Get(), record.classVersion);
    SetText(fFields[kShortText].Get(), record.shortText);
    SetText(fFields[kDescription].Get(), record.description);
    SetNumber(fFields[kRecordVersion].Get(), record.recordVersion);
}

void TQMCOMPWindow::ReadRecord(TCOMPRecord& record)
{
    record.familyId = GetCode(fFields[kFamily].Get());
    record.classId = GetCode(fFields[kClass].Get());
    GetText(fFields[kName].Get(), record.name);
    GetText(fFields[kProperties].Get(), record.properties);
    record.classVersion = GetNumber(fFields[kVersion].Get());
    GetText(fFields[kShortText].Get(), record.shortText);
    GetText(fFields[kDescription].Get(), record.description);
    record.recordVersion = GetNumber(fFields[kRecordVersion].Get());
}

void TQMCOMPWindow::LoadData(const void* bytes, uint32_t size)
{
    TCOMPRecord record;
    {
        // The handle frees what it holds when it goes, and the caller frees its bytes
        // itself: the handle gets a copy.
        const TKRString15 noName;
        TKRResourceHandle* handle =
            new TKRResourceHandle(nullptr, size, 0, KFCode("comp"), true, &noName);
        TKRHeldResource held(handle);
        // Without bytes the copy is skipped, but the record is still read from the handle.
        if (bytes && size > 0)
            std::memcpy(handle->GetData(), bytes, size);
        TKRResourceStream stream(handle, kReadMode);
        TCOMPRecord::Read(stream, record);
    }
    if (HasAllFields())
        ShowRecord(record);
}

void* TQMCOMPWindow::GetData(uint32_t& size)
{
    // Set before anything can fail, so that a null result always comes with a size of 0.
    size = 0;
    TCOMPRecord record;
    if (HasAllFields())
        ReadRecord(record);
    ClearHistory();
    TKRResourceStream stream(nullptr);
    TCOMPRecord::Write(stream, record);
    if (stream.Failed())
        return nullptr;
    // The stream began empty, so its offset after the write is the length of the block. It is read
    // before DetachBuffer takes the buffer from the stream; the block then passes to the caller.
    const uint32_t written = static_cast<uint32_t>(stream.GetOffset());
    void* block = stream.DetachBuffer();
    if (!block)
        return nullptr;
    size = written;
    return block;
}

bool TQMCOMPWindow::CanClose()
{
    // Taking the focus comes before the base class's answer, so that a value reported now reaches
    // HandleMessage and is noted as a change before closing is decided.
    TKFResponder* focused = KFGetFirstResponderPtr();
    if (focused && focused != AsResponder()) {
        // The field still being edited ends its editing and reports its value.
        fBusy = 1;
        BecomeFirstResponder();
        fBusy = 0;
    }
    return TQMEditorWindow::CanClose();
}

void TQMCOMPWindow::Disconnect()
{
    TQMEditorWindow::Disconnect();
    // With the fields dropped HasAllFields is false, so a later LoadData or GetData does not touch
    // the parts.
    for (auto& field : fFields)
        field = nullptr;
}

uint8_t TQMCOMPWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Only a leaf part's new value counts as an edit. The message goes on to the base class either
    // way.
    if (code == KFPartMessageValueChanged && dynamic_cast<TKFLeafPart*>(sender))
        NoteChange(0);
    return TQMEditorWindow::HandleMessage(code, sender, data);
}
