#include "editors/hex/QMHexEditor.h"

#include <cstring>
#include <initializer_list>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMDatabase.h"

// ---- the editor

QMHexEditor::QMHexEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMHexEditor::~QMHexEditor() = default;

void QMHexEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    out = nullptr;
    TKRCountedPtr<TQMHexWindow> window;
    LoadTitledWindow(QMHexWindowID, QMHexEditorSourcePath, QMHexEditorLineNoWindow, window);
    out = window.Get();
}

// ---- the window

const char TQMHexWindow::kClassName[] = "TQMHexWindow";

TQMHexWindow::TQMHexWindow() = default;

TQMHexWindow::~TQMHexWindow()
{
    // The parts keep a pointer to the block, and may outlive the window in an action.
    for (TQMBinaryDisplayPart* part : {fHexPart.Get(), fTextPart.Get()})
        if (part)
            part->ForgetData();
    fHexPart = nullptr;
    fTextPart = nullptr;
    fSelectionText = nullptr;
    KRFree(fData.bytes);
    fData = QMBinaryData();
}

void TQMHexWindow::Create(TKRCountedPtr<TQMHexWindow>& out)
{
    TKRCountedPtrOut<TQMHexWindow>(&out).AdoptNew(new TQMHexWindow);
}

const char* TQMHexWindow::GetClassName() { return kClassName; }

void TQMHexWindow::ReadSubParts(TKRiostream& stream)
{
    TQMEditorWindow::ReadSubParts(stream);
    fHexPart = dynamic_cast<TQMBinaryDisplayPart*>(FindPartByIDPtr(QMHexPartID, nullptr));
    if (!fHexPart)
        KRThrow(KRErrBadParameter, QMHexEditorSourcePath, QMHexEditorLineNoHexPart);
    fHexPart->SetMode(QMBinaryModeHex);
    fTextPart = dynamic_cast<TQMBinaryDisplayPart*>(FindPartByIDPtr(QMTextPartID, nullptr));
    if (!fTextPart)
        KRThrow(KRErrBadParameter, QMHexEditorSourcePath, QMHexEditorLineNoTextPart);
    fTextPart->SetMode(QMBinaryModeText);
    fSelectionText = dynamic_cast<TKFStaticTextPart*>(FindPartByIDPtr(QMSelectionTextID, nullptr));
    if (!fSelectionText)
        KRThrow(KRErrBadParameter, QMHexEditorSourcePath, QMHexEditorLineNoSelectionText);
}

void TQMHexWindow::LoadData(const void* bytes, uint32_t size)
{
    // An empty resource gets room for one step, so that it can be typed into at once.
    const uint32_t capacity = size > 0 ? size : QMBinaryGrowStep;
    uint8_t* block = static_cast<uint8_t*>(KRAllocate(capacity));
    if (!block)
        KRThrow(KRErrBadParameter, QMHexEditorSourcePath, QMHexEditorLineNoBytes);
    if (size > 0)
        std::memcpy(block, bytes, size);
    // The old bytes go only once the new ones are had, and the steps that led to them:
    // undone, they would put back bytes the editor no longer counts as changed.
    ClearHistory();
    KRFree(fData.bytes);
    fData.bytes = block;
    fData.length = size;
    fData.capacity = capacity;
    ++fData.version;
    if (fHexPart)
        fHexPart->SetData(&fData);
    if (fTextPart)
        fTextPart->SetData(&fData);
    Invalidate();
}

void* TQMHexWindow::GetData(uint32_t& size)
{
    size = 0;
    // Never null: no bytes are an empty resource, not a failure.
    void* bytes = QMCopyBytes(fData.bytes, fData.length);
    size = fData.length;
    ClearHistory();
    return bytes;
}

uint8_t TQMHexWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case QMBinaryDataChangedMessage:
        NoteChange(QMHexDataChange);
        FollowSelection(sender);
        return 0;
    case QMBinaryChangeUndoneMessage:
        NoteChange(KFUndoCommand);
        return 0;
    case QMBinarySelectionMessage: {
        const uint8_t result = TQMEditorWindow::HandleMessage(code, sender, data);
        FollowSelection(sender);
        return result;
    }
    default:
        return TQMEditorWindow::HandleMessage(code, sender, data);
    }
}

void TQMHexWindow::FollowSelection(TKFResponder* sender)
{
    auto* from = dynamic_cast<TQMBinaryDisplayPart*>(sender);
    if (!from)
        return;
    TQMBinaryDisplayPart* other = nullptr;
    if (from->GetPartID() == int32_t(QMHexPartID))
        other = fTextPart.Get();
    else if (from->GetPartID() == int32_t(QMTextPartID))
        other = fHexPart.Get();
    if (other) {
        // What the sender edited shows in the other part too.
        other->DataChanged();
        other->SetSelection(from->GetSelectionStart(), from->GetSelectionEnd(), true, false);
    }
    RedrawNow();
    if (fSelectionText) {
        TKRDynamicString text;
        TKRDynamicString number;
        number.SetInteger(static_cast<int32_t>(from->GetSelectionStart()));
        text.Append(number);
        text.Append(TKRDynamicString(", "));
        number.SetInteger(static_cast<int32_t>(from->GetSelectionEnd()));
        text.Append(number);
        fSelectionText->SetTitle(text);
    }
}
