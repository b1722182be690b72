/*
 * Shows a resource's bytes as text in a window and turns the edited text back into bytes. LoadData
 * fills the text field and GetData reads it out, and both leave in fSavedText the text that later
 * edits are compared with. Value changes reach HandleMessage, which tracks an edit, reverts or
 * searches according to the sender. fChanged remembers that an edit has been noted, so that it is
 * noted once and can be taken back. ReadSubParts has to find the parts before any of this has a
 * field to work on.
 */
#include "editors/forms/QMTextualResourceEditor.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "controls/KFEditTextPart.h"
#include "core/KFAction.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMTextEditor.h"

// ---- the editor

QMTextualResourceEditor::QMTextualResourceEditor(QMDocument* document, QMResourceDatabase* node,
                                                 const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMTextualResourceEditor::~QMTextualResourceEditor() = default;

void QMTextualResourceEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    // Emptied first, so a load that raises leaves the caller with null and not with the window it
    // held before.
    out = nullptr;
    TKRCountedPtr<TQMTextualResourceEditorInterface> window;
    LoadTitledWindow(QMTextualEditorWindowID, QMTextualEditorSourcePath,
                     QMTextualEditorLineNoWindow, window);
    out = window.Get();
}

// ---- the window

const char TQMTextualResourceEditorInterface::kClassName[] = "TQMTextualResourceEditorInterface";

TQMTextualResourceEditorInterface::TQMTextualResourceEditorInterface() : fChanged(0) {}

TQMTextualResourceEditorInterface::~TQMTextualResourceEditorInterface() = default;

void TQMTextualResourceEditorInterface::Create(
    TKRCountedPtr<TQMTextualResourceEditorInterface>& out)
{
    TKRCountedPtrOut<TQMTextualResourceEditorInterface>(&out).AdoptNew(
        new TQMTextualResourceEditorInterface);
}

const char* TQMTextualResourceEditorInterface::GetClassName() { return kClassName; }

void TQMTextualResourceEditorInterface::ReadSubParts(TKRiostream& stream)
{
    TQMEditorWindow::ReadSubParts(stream);
    // The base call above comes first because it reads in the parts looked up here. A part with
    // the right ID but another class casts to null and raises the same error as a missing one.
    fText = dynamic_cast<TKFEditTextPart*>(FindPartByIDPtr(QMTextualTextID, nullptr));
    if (!fText)
        KRThrow(KRErrBadParameter, QMTextualEditorSourcePath, QMTextualEditorLineNoText);
    fFindField = dynamic_cast<TKFEditTextPart*>(FindPartByIDPtr(QMTextualFindTextID, nullptr));
    if (!fFindField)
        KRThrow(KRErrBadParameter, QMTextualEditorSourcePath, QMTextualEditorLineNoFindText);
    fRevert = FindPartByIDPtr(QMTextualRevertID, nullptr);
    if (!fRevert)
        KRThrow(KRErrBadParameter, QMTextualEditorSourcePath, QMTextualEditorLineNoRevert);
}

void TQMTextualResourceEditorInterface::LoadData(const void* bytes, uint32_t size)
{
    // The zero byte a save appends is not part of the text: kept, it would come back
    // with every save.
    const char* data = static_cast<const char*>(bytes);
    // Just one zero goes: the four bytes "ab", 0, 0 load as three, and GetData's own zero makes
    // them four again.
    if (data && size > 0 && data[size - 1] == 0)
        --size;
    TKRDynamicString text;
    if (data && size > 0)
        text.SetText(data, size);
    text.TransliterateIfNeeded();
    if (!fText)
        return;
    fText->SetValueAsString(text, true);
    // What the field holds is the saved text: a text it takes otherwise than given is
    // no edit.
    fSavedText = fText->GetText();
    fChanged = 0;
}

void* TQMTextualResourceEditorInterface::GetData(uint32_t& size)
{
    size = 0;
    if (fText) {
        fSavedText = fText->GetText();
        fText->SetValueAsString(fSavedText, true);
    }
    // A copy is transliterated, so fSavedText stays exactly what the field holds and
    // DiffersFromSaved does not see an edit nobody made.
    TKRDynamicString text(fSavedText);
    text.TransliterateIfNeeded();
    const uint32_t length = text.GetByteLength();
    // An empty text still gives a block: one zero byte with size 1, which LoadData reads back as
    // empty.
    auto* block = static_cast<char*>(KRAllocate(length + 1));
    if (length > 0)
        std::memcpy(block, text.GetCString(), length);
    block[length] = 0;
    size = length + 1;
    fChanged = 0;
    return block;
}

bool TQMTextualResourceEditorInterface::DiffersFromSaved() const
{
    return fText && fText->GetText() != fSavedText;
}

void TQMTextualResourceEditorInterface::TrackChange()
{
    if (const int32_t note = QMTrackTextChange(DiffersFromSaved(), fChanged, QMTextualEditChange))
        NoteChange(note);
}

bool TQMTextualResourceEditorInterface::CanClose()
{
    // Catches an edit that no value message has reported yet. Setting fChanged keeps TrackChange
    // from noting the same edit again.
    if (DiffersFromSaved() && !fChanged) {
        fChanged = 1;
        NoteChange(QMTextualEditChange);
    }
    return TQMEditorWindow::CanClose();
}

uint8_t TQMTextualResourceEditorInterface::HandleMessage(uint32_t code, TKFResponder* sender,
                                                         intptr_t data)
{
    if (code == KFPartMessageValueChanged && sender) {
        if (fText && sender == fText->AsResponder()) {
            TrackChange();
        } else if (fRevert && sender == fRevert->AsResponder()) {
            RevertText();
        } else if (auto* part = dynamic_cast<TKFLeafPart*>(sender)) {
            // The find button is not held in a field as the other parts are, so it is known by its
            // ID. Handled or not, the message still goes on to the base class.
            if (part->GetPartID() == static_cast<int32_t>(QMTextualFindID))
                FindNext();
        }
    }
    return TQMEditorWindow::HandleMessage(code, sender, data);
}

void TQMTextualResourceEditorInterface::RevertText()
{
    if (!fText)
        return;
    // A value set reports nothing: the change is taken back here.
    fText->SetValueAsString(fSavedText, true);
    // The field now matches fSavedText, so this call finds no difference and withdraws an edit
    // noted earlier.
    TrackChange();
}

void TQMTextualResourceEditorInterface::FindNext()
{
    QMSelectNextOccurrence(fText.Get(), fFindField.Get());
}
