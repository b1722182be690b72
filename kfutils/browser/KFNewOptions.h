// The dialog that asks how a new document starts: from scratch, from a preset or with a
// wizard, and at which size. It only records the answer; its caller reads it after the
// modal run.
#pragma once

#include <cstdint>

#include "windows/KFDialogoidPart.h"

// The dialog's resource in the program's file, and its controls.
constexpr int16_t KFNewOptionsDialog = 7780;
constexpr int32_t KFNewOptionsNewID = 0x4E657744;    // 'NewD', also the OK button
constexpr int32_t KFNewOptionsPresetID = 0x50736574; // 'Pset'
constexpr int32_t KFNewOptionsWizardID = 0x57697A64; // 'Wizd'
constexpr int32_t KFNewOptionsCancelID = 0x63616E63; // 'canc'
constexpr int32_t KFNewOptionsSizeID = 0x524F5054;   // 'ROPT'
constexpr int32_t KFNewOptionsSkipID = 0x736B6970;   // 'skip'
// The size popup's values.
constexpr int32_t KFNewOptionsLarge = 0x4F4C7267;  // 'OLrg'
constexpr int32_t KFNewOptionsMedium = 0x4F4D6564; // 'OMed'

// How the new document starts.
enum : int32_t {
    KFNewOptionsNone = 0,
    KFNewOptionsWizard = 1,
    KFNewOptionsFromPreset = 2,
    KFNewOptionsNewDocument = 3,
};

class TKFNewOptions : public TKFDialogoidPart {
public:
    static const char kClassName[];

    TKFNewOptions();
    static void Create(TKRCountedPtr<TKFNewOptions>& out);

    int32_t GetChoice() const { return fChoice; }
    // 0 another size, 1 medium, 2 large.
    int32_t GetSizeOption() const { return fSizeOption; }

    const char* GetClassName() override;
    void ReadSubParts(TKRiostream& stream) override;
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    using TKFDialogoidPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

private:
    int32_t fChoice;
    int32_t fSizeOption;
};
