/*
 * Turns the messages of the dialog's controls into a recorded choice and size. Value changes are
 * sorted by the sender's tag: a start button confirms the dialog and sets the choice, the size
 * popup and the skip box are read for their value, and unknown tags go to the dialogoid.
 * Cancelling leaves the choice untouched.
 */
#include "browser/KFNewOptions.h"

#include "KRErrors.h"
#include "KREvent.h"
#include "KRException.h"
#include "core/KFApplication.h"

namespace {

constexpr const char* kSourcePath = "kfutils/browser/PresetPart";
constexpr int16_t kEscapeCharacter = 27;

} // namespace

const char TKFNewOptions::kClassName[] = "TKFNewOptions";

// Size 1 is medium, the value ReadSubParts puts in the popup. A dialog without the popup keeps it.
TKFNewOptions::TKFNewOptions() : fChoice(KFNewOptionsNone), fSizeOption(1) {}

void TKFNewOptions::Create(TKRCountedPtr<TKFNewOptions>& out)
{
    TKRCountedPtrOut<TKFNewOptions>(&out).AdoptNew(new TKFNewOptions);
}

const char* TKFNewOptions::GetClassName() { return kClassName; }

void TKFNewOptions::ReadSubParts(TKRiostream& stream)
{
    TKFDialogoidPart::ReadSubParts(stream);
    SetOKID(KFNewOptionsNewID);
    if (TKFLeafPart* size = FindPartByIDPtr(KFNewOptionsSizeID, nullptr)) {
        const int32_t medium = KFNewOptionsMedium;
        size->SetValue(&medium, KFValueTypeInt32, true, false);
    }
}

bool TKFNewOptions::HandleCommandKey(TKRPlatformEvent* event)
{
    if (event && event->character == kEscapeCharacter) {
        HandleCancel();
        // As the dialogoid answers the keys it takes.
        return false;
    }
    return TKFDialogoidPart::HandleCommandKey(event);
}

uint8_t TKFNewOptions::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageValueChanged)
        return TKFDialogoidPart::HandleMessage(code, sender, data);
    if (!sender)
        KRThrow(KRErrBadParameter, kSourcePath, __LINE__);
    // A part's tag is its part id; the two values are read from parts only.
    auto* control = dynamic_cast<TKFLeafPart*>(sender);
    const int32_t id = static_cast<int32_t>(sender->GetTag());
    // The size and skip cases dereference control, so a sender that is not a leaf part must leave
    // here. The buttons need only the tag.
    if (!control && (id == KFNewOptionsSizeID || id == KFNewOptionsSkipID))
        return TKFDialogoidPart::HandleMessage(code, sender, data);
    switch (id) {
    case KFNewOptionsNewID:
        // HandleOK runs before the choice is stored, so code called from within it still sees the
        // old one.
        HandleOK();
        fChoice = KFNewOptionsNewDocument;
        return 1;
    case KFNewOptionsPresetID:
        HandleOK();
        fChoice = KFNewOptionsFromPreset;
        return 1;
    case KFNewOptionsWizardID:
        HandleOK();
        fChoice = KFNewOptionsWizard;
        return 1;
    case KFNewOptionsSizeID: {
        int32_t size = 0;
        control->GetValue(&size, KFValueTypeInt32);
        // A value that is neither large nor medium gives 0, as does a GetValue that writes
        // nothing.
        fSizeOption = size == KFNewOptionsLarge ? 2 : size == KFNewOptionsMedium ? 1 : 0;
        return 1;
    }
    case KFNewOptionsCancelID:
        HandleCancel();
        return 1;
    case KFNewOptionsSkipID: {
        uint8_t skip = 0;
        control->GetValue(&skip, KFValueTypeBool);
        if (TKFApplication* application = KFGetApplication())
            application->SkipNewOptions(skip != 0);
        return 1;
    }
    default:
        return TKFDialogoidPart::HandleMessage(code, sender, data);
    }
}
