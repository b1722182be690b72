/*
 * Lets the windoid handle each message first, then notes a change on the window when the code lies
 * in the choosers' range.
 */
#include "browser/ComponentDocumentWindow.h"

#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

// The choosers' messages that say the edited components changed.
constexpr uint32_t kFirstComponentChange = 5100;
// Both ends count: 5100 and 5104 note a change, 5105 does not.
constexpr uint32_t kLastComponentChange = 5104;

} // namespace

const char TComponentDocumentWindow::kClassName[] = "TComponentDocumentWindow";

TComponentDocumentWindow::TComponentDocumentWindow() : TKFWindoidPart(KFWindoidKindDocument)
{
    SetStaggers(true);
}

void TComponentDocumentWindow::Create(TKRCountedPtr<TComponentDocumentWindow>& out)
{
    TKRCountedPtrOut<TComponentDocumentWindow>(&out).AdoptNew(new TComponentDocumentWindow);
}

const char* TComponentDocumentWindow::GetClassName() { return kClassName; }

uint8_t TComponentDocumentWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The base's answer is kept and returned as it is, so a change is noted whether or not the
    // base handled the message.
    const uint8_t handled = TKFWindoidPart::HandleMessage(code, sender, data);
    if (code >= kFirstComponentChange && code <= kLastComponentChange)
        NoteChange(0);
    return handled;
}

void TComponentDocumentWindow::WriteTokens(TKRiostream& stream)
{
    TKFWindoidPart::WriteTokens(stream);
    if (!GetStaggers())
        KRWriteBoolToken(stream, KFCode("Strg"), false);
}
