// The question of command 22008: a part ID, typed or chosen from the IDs the edited tree
// uses. The pop-up lists them depth first, parents before children, each written as the
// edit text itself writes it; choosing one copies it into the edit text.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "windows/KFDialogoidPart.h"

class TKFEditTextPart;
class TKFTextPopupPart;
class TQMWindowPartEditorInterface;

// The dialog's resource and its controls.
constexpr int16_t QMPartIDDialogID = 12050;
enum : uint32_t {
    QMPartIDText = 0x50727449,  // 'PrtI'
    QMPartIDPopup = 0x50506F70, // 'PPop'
};

// Where its errors are raised from, and the lines they name.
enum : int32_t {
    QMPartIDLineNotLoaded = 3556,
    QMPartIDLineText = 3841,
    QMPartIDLinePopup = 3843,
};

class TQMPartIDDialog : public TKFDialogoidPart {
public:
    static const char kClassName[];
    TQMPartIDDialog();
    ~TQMPartIDDialog() override;
    static void Create(TKRCountedPtr<TQMPartIDDialog>& out);
    const char* GetClassName() override;

    // The dialogoid's, then 'PrtI' and 'PPop' (a missing one raises KRErrBadParameter).
    void ReadSubParts(TKRiostream& stream) override;
    using TKFDialogoidPart::HandleMessage;
    // A choice in 'PPop' becomes the edit text's string.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // The pop-up gets the ID of every part of the tree that has one.
    void FillFrom(TKFLeafPart* part);

    TKFEditTextPart* GetIDText() const { return fIDText.Get(); }
    TKFTextPopupPart* GetIDPopup() const { return fIDPopup.Get(); }

private:
    TKRCountedPtr<TKFEditTextPart> fIDText;
    TKRCountedPtr<TKFTextPopupPart> fIDPopup;
};
