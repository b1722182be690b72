// The dialogoid's messages, keys, clicks and closing, its modal run, and the functions
// that wrap a part tree in a dialogoid.
#include "KRException.h"
#include "core/KFApplication.h"
#include "core/KFBehavior.h"
#include "core/KFCode.h"
#include "core/KFEventPump.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidAdornments.h"

namespace {

constexpr int16_t kEnterCharacter = 3;
constexpr int16_t kTabCharacter = 9;
constexpr int16_t kReturnCharacter = 13;
constexpr int16_t kEscapeCharacter = 27;
constexpr int16_t kFullStopCharacter = 46;
constexpr uint32_t kSkipBoxID = KFCode("skip");

} // namespace

// ---- messages

uint8_t TKFDialogoidPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFDialogoidSwallowedMessage)
        return 1;
    // A button's tag is its part id.
    const int32_t id = sender ? static_cast<int32_t>(sender->GetTag()) : 0;
    // Id 0 means no sender or an untagged one; it is kept out so that it cannot match a button id
    // left at 0.
    if (code == KFPartMessageValueChanged && id != 0) {
        // The first match only: a listed button may also be the OK or Cancel button, and
        // must not end a run that OK's validation refused.
        if (id == fOKID) {
            HandleOK();
            return 1;
        }
        if (id == fCancelID) {
            HandleCancel();
            return 1;
        }
        for (uint32_t i = 0; i < fButtonIDs.GetCount(); ++i)
            if (fButtonIDs[i] == id) {
                HandleButton(id);
                return 1;
            }
    }
    return TKFWindoidPart::HandleMessage(code, sender, data);
}

// ---- keys and commands

void TKFDialogoidPart::PressButton(int32_t partID) { KFPressButtonPart(this, partID); }

// Enter and Return press OK and Escape presses Cancel, and the windoid does not see those keys. A
// null event counts as character 0 and takes the default path.
bool TKFDialogoidPart::HandleCommandKey(TKRPlatformEvent* event)
{
    switch (event ? event->character : 0) {
    case kEnterCharacter:
    case kReturnCharacter:
        PressButton(fOKID);
        return false;
    case kEscapeCharacter:
        PressButton(fCancelID);
        return false;
    default:
        // A modal dialogoid keeps every other key from the menus.
        TKFWindoidPart::HandleCommandKey(event);
        return true;
    }
}

bool TKFDialogoidPart::HandleKeyDown(TKRPlatformEvent* event)
{
    if (event && event->character == kFullStopCharacter) {
        PressButton(fCancelID);
        return false;
    }
    return TKFWindoidPart::HandleKeyDown(event);
}

void TKFDialogoidPart::DoUpdateCommands()
{
    if (TKFApplication* application = KFGetApplication())
        application->UpdateCommands();
}

// ---- clicks, activation and closing

void TKFDialogoidPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                         TKRPlatformEvent* event)
{
    TKRRect local;
    GetLocalBounds(local);
    // A click outside the dialogoid ends here with only the first flag set, so the windoid never
    // passes it on to a part.
    if (!local.Contains(point)) {
        result = TKFFlagPair(true, false);
        return;
    }
    TKFWindoidPart::DispatchMouseDown(result, point, event);
}

void TKFDialogoidPart::SetActiveState(bool active)
{
    // Only the first activation of a run saves the focus. A later one could find a part of the
    // dialogoid itself focused, and FinishRun would then give the focus back to that instead of
    // the part that had it before.
    if (active && !fSavedFirstResponder)
        KFGetFirstResponder(fSavedFirstResponder);
    TKFWindoidPart::SetActiveState(active);
}

// Asking has an effect: fDone is the flag RunModal hands to the event pump, so a yes here also
// ends the run. fCloseRequested keeps CloseDialog from starting a second close.
bool TKFDialogoidPart::CanClose()
{
    fDone = true;
    fCloseRequested = 1;
    return true;
}

void TKFDialogoidPart::CloseDialog()
{
    if (!fCloseRequested)
        Close();
}

// ---- the modal run

bool TKFDialogoidPart::Run()
{
    int32_t resultID = 0;
    return RunModal(resultID);
}

// The caller's flag goes in as the box's first value and comes back as the user left it, whether
// or not the dialogoid was accepted. If no box is found, skip keeps the value it came with.
bool TKFDialogoidPart::RunModalWithSuppressFlag(int32_t& resultID, uint8_t& skip)
{
    fOfferSkipBox = 1;
    fSkipValue = skip != 0;
    const bool accepted = RunModal(resultID);
    if (TKFLeafPart* box = FindPartByIDPtr(kSkipBoxID, nullptr)) {
        uint8_t value = 0;
        box->GetValue(&value, KFValueTypeBool);
        skip = value != 0;
    }
    return accepted;
}

bool TKFDialogoidPart::RunModal(int32_t& resultID)
{
    // The panel goes into the button bar once, however often the dialogoid is run, and without a
    // bar there is nowhere to put it.
    if (fOfferSkipBox && !fSkipBoxAdded) {
        if (!fButtonBar)
            KRThrow(KRErrBadParameter, KFDialogoidPartSourcePath, KFDialogoidLineNoButtonBar);
        fButtonBar->AddSkipPanel(fSkipValue != 0);
        fSkipBoxAdded = 1;
    }
    MakeButtons();
    SetHasFrame(true);

    TKRCountedPtr<TKFApplication> application;
    KFGetApplicationRef(application);
    // Closing during the run may drop the last outside reference; this one keeps the members alive
    // until the result has been read.
    TKRCountedPtr<TKFDialogoidPart> self(this);
    fDone = false;
    Show(true, true);
    if (!HasFirstResponderID())
        if (TKFBehavior* tab = FindBehavior(KFTabBehaviorKind)) {
            // From the dialogoid itself the search lands on the first part, not on the
            // one after the current focus.
            AsResponder()->BecomeFirstResponder();
            TKRPlatformEvent key;
            key.character = kTabCharacter;
            tab->HandleCommandKey(&key);
        }
    if (application)
        application->SetMenusDirty();

    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFGetDesktopWindowRef(desktop);
    // Runs can nest. If A runs B, A is held here while B is modal, and FinishRun makes A modal
    // again; with no earlier one the desktop leaves its modal state.
    TKRCountedPtr<TKFLeafPart> previous(desktop ? desktop->GetModalPart() : nullptr);
    if (desktop)
        desktop->SetModalDialogoid(this);
    Show(true, true);
    {
        TKFEventLoopContext context(application.Get());
        try {
            KFRunEventPump(KFApplicationEventCallback, application.Get(), &fDone, &context.running,
                           nullptr);
        } catch (...) {
            // The desktop must not stay modal on a dialogoid no loop serves.
            FinishRun(previous);
            throw;
        }
        FinishRun(previous);
    }
    // Set only after a run that ended normally; when the pump throws, the caller's value stays as
    // it was.
    resultID = fResultID;
    return fAccepted != 0;
}

// Both ways out of the pump come through here, so the dialogoid is hidden, the focus given back
// and the desktop's modal part restored even after an exception.
void TKFDialogoidPart::FinishRun(TKFLeafPart* previousModal)
{
    Show(false, true);
    if (fSavedFirstResponder)
        KFSetFirstResponder(fSavedFirstResponder);
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
        if (previousModal) {
            desktop->SetModalDialogoid(previousModal);
            if (IKFWindow* window = previousModal->GetWindowInterface())
                window->Show(true, true);
        } else {
            desktop->LeaveModalState();
        }
    }
    if (TKFApplication* application = KFGetApplication())
        application->SetMenusDirty();
    // Cleared so that the next run saves the focus afresh in SetActiveState.
    fSavedFirstResponder = nullptr;
}

// ---- wrapping a part tree

void KFWrapPartInDialogoid(TKFLeafPart* part, TKRCountedPtr<TKFDialogoidPart>* out)
{
    if (!part)
        KRThrow(KRErrBadParameter, KFDialogoidPartSourcePath, KFDialogoidLineNoPart);
    // With nowhere to return the dialogoid, nothing is loaded and the part is left alone.
    if (!out)
        return;
    *out = nullptr;
    TKRCountedPtr<TKFLeafPart> loaded;
    KFLoadPartFromResource(KFCode("Dlog"), KFDialogoidFrameID, &loaded, false);
    // The frame comes from resource data: none, or one of another class, is an error.
    TKRCountedPtr<TKFDialogoidPart> dialogoid(dynamic_cast<TKFDialogoidPart*>(loaded.Get()));
    if (!dialogoid)
        KRThrow(KRErrBadParameter, KFDialogoidPartSourcePath, KFDialogoidLineNoFrame);

    TKRPoint size;
    part->GetSize(size);
    dialogoid->SetPlatformSize(size);
    dialogoid->AddChild(part);
    dialogoid->Center(true, true);
    // A part with constraints can follow a change of size, so its dialogoid becomes resizable. The
    // adornments are laid out before the size is read, so that the smallest size includes them: a
    // first size of 300 by 200 gives limits of 300 and 200 below and the largest 32-bit value
    // above.
    if (part->GetPartInfo().constraints.HasConstraints()) {
        TKRWindowInfo info = dialogoid->GetWindowInfo();
        info.resizable = 1;
        dialogoid->SetWindowInfo(info);
        dialogoid->LayoutAdornments();
        dialogoid->PrepareFirstShow();
        TKRPoint first;
        dialogoid->GetSize(first);
        dialogoid->SetResizeLimits(TKRRect(first.x, first.y, 0x7FFFFFFF, 0x7FFFFFFF));
    }
    *out = dialogoid;
}

// Only loads and wraps; the caller starts the run. With a null dialogoid the caller gets just the
// loaded part, because the wrapping returns early.
void KFRunNodeDialog(int16_t resourceID, TKRCountedPtr<TKFLeafPart>* part,
                     TKRCountedPtr<TKFDialogoidPart>* dialogoid)
{
    if (!part)
        KRThrow(KRErrBadParameter, KFDialogoidPartSourcePath, KFDialogoidLineNoPartOut);
    KFLoadPartFromResource(KFCode("Node"), resourceID, part, false);
    KFWrapPartInDialogoid(part->Get(), dialogoid);
}
