/*
 * Runs a framework window modally and turns button messages and keys into the end of that run.
 * RunModal hands the address of fDone to the event pump; handlers called from inside the loop set
 * it, and RunModal then hides the window and answers fAccepted. Keys set neither flag: they send
 * the button a value change, and HandleMessage acts when such a message names the OK or Cancel
 * button as its sender. Both button ids are read from and written to the stream after the window's
 * own tokens.
 */
#include "windows/KFDialog.h"

#include "KREvent.h"
#include "KRTokenValues.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFEventPump.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"

const char TKFDialog::kClassName[] = "TKFDialog";

namespace {

constexpr int16_t kEnterCharacter = 3;
constexpr int16_t kReturnCharacter = 13;
constexpr int16_t kEscapeCharacter = 27;
constexpr int16_t kFullStopCharacter = 46;

// The part id of a responder that is a part; false for any other responder.
bool PartIDOf(TKFResponder* responder, int32_t& id)
{
    TKRCountedPtr<IKFPart> part;
    // The query has to succeed and also fill the pointer; otherwise id keeps the value the caller
    // gave it.
    if (!responder || responder->QueryInterface(g_KFPartInterfaceID, &part) != KRNoErr || !part)
        return false;
    id = part->GetPartID();
    return true;
}

} // namespace

TKFDialog::TKFDialog() : fOKID(0), fCancelID(0), fDone(false), fAccepted(false) {}

TKFDialog::TKFDialog(const TKRWindowInfo& info)
    : TKFWindow(info), fOKID(0), fCancelID(0), fDone(false), fAccepted(false)
{
}

void TKFDialog::Create(TKRCountedPtr<TKFDialog>& out)
{
    TKRCountedPtrOut<TKFDialog>(&out).AdoptNew(new TKFDialog);
}

void TKFDialog::CreateFromResource(int16_t resourceID, TKRCountedPtr<TKFLeafPart>& out)
{
    KFLoadPartFromResource(KFCode("Dlog"), resourceID, &out, false);
}

const char* TKFDialog::GetClassName() { return kClassName; }

// ---- the modal run

bool TKFDialog::WasAccepted() { return fAccepted; }

void TKFDialog::SetAccepted(bool accepted) { fAccepted = accepted; }

void TKFDialog::SetDone(bool done) { fDone = done; }

bool TKFDialog::ValidateOK() { return true; }

void TKFDialog::EndModal() { ActivateNextWindow(); }

bool TKFDialog::RunModal()
{
    TKRCountedPtr<TKFApplication> application;
    KFGetApplicationRef(application);
    // Holds a reference for the whole run: a handler inside the loop may drop the last outside
    // one, while the pump still reads fDone and the code after it still uses this object.
    TKRCountedPtr<TKFDialog> self(this);
    Show(true, true);
    {
        // The inner scope ends the loop context before the dialog is hidden. The pump gets
        // pointers to fDone and context.running, so it sees changes made by the handlers it calls.
        TKFEventLoopContext context(application.Get());
        KFRunEventPump(KFApplicationEventCallback, application.Get(), &fDone, &context.running,
                       GetPlatformWindowPtr());
    }
    Show(false, false);
    return fAccepted;
}

bool TKFDialog::CanClose()
{
    if (!ValidateOK())
        return false;
    fDone = true;
    return true;
}

// ---- messages and keys

uint8_t TKFDialog::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    int32_t id = 0;
    if (code == KFPartMessageValueChanged && PartIDOf(sender, id)) {
        if (id == fOKID) {
            // A refused OK stops here: neither flag changes, the loop goes on and the window never
            // gets the message. Accepted and cancelled presses both fall through to the window's
            // handling below.
            if (!ValidateOK())
                return 0;
            fAccepted = true;
            fDone = true;
        } else if (id == fCancelID) {
            fDone = true;
        }
    }
    return TKFWindow::HandleMessage(code, sender, data);
}

void KFPressButtonPart(TKFLeafPart* root, int32_t partID)
{
    if (!root || partID == 0)
        return;
    // Only looks among the parts under root. The message goes to the button itself, so the
    // button's own handling runs as part of a key press.
    TKRCountedPtr<TKFLeafPart> button(root->FindPartByIDPtr(partID, nullptr));
    if (button)
        button->HandleMessage(KFPartMessageValueChanged, root->AsResponder(), 0);
}

void TKFDialog::PressButton(int32_t partID) { KFPressButtonPart(this, partID); }

bool TKFDialog::HandleCommandKey(TKRPlatformEvent* event)
{
    // A null event counts as character 0, which matches no case and goes on to the window.
    switch (event ? event->character : 0) {
    case kEnterCharacter:
    case kReturnCharacter:
        PressButton(fOKID);
        return false;
    case kEscapeCharacter:
        PressButton(fCancelID);
        return false;
    default:
        return TKFWindow::HandleCommandKey(event);
    }
}

bool TKFDialog::HandleKeyDown(TKRPlatformEvent* event)
{
    if (event && event->character == kFullStopCharacter) {
        PressButton(fCancelID);
        return false;
    }
    return TKFWindow::HandleKeyDown(event);
}

void TKFDialog::DoUpdateCommands() {}

// ---- the 'Dlog' section

uint32_t TKFDialog::GetSectionKey() { return KFCode("Dlog"); }

void TKFDialog::WriteTokens(TKRiostream& stream)
{
    TKFWindow::WriteTokens(stream);
    KRWriteLongToken(stream, KFCode("OkID"), fOKID);
    KRWriteLongToken(stream, KFCode("CnID"), fCancelID);
}

void TKFDialog::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("OkID"):
        fOKID = KRReadTokenLong(stream);
        return;
    case KFCode("CnID"):
        fCancelID = KRReadTokenLong(stream);
        return;
    default:
        TKFWindow::ReadToken(key, stream);
    }
}
