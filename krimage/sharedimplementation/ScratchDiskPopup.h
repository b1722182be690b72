// The scratch-disk pop-up: a text pop-up that offers the computer's fixed disks, in
// drive-letter order, after the items of its record. It keeps no setting: the dialog
// that holds it reads the chosen item.
#pragma once

#include <cstdint>

#include "controls/KFTextPopupPart.h"

class TKFScratchDiskPopup : public TKFTextPopupPart {
public:
    static const char kClassName[];

    TKFScratchDiskPopup();
    ~TKFScratchDiskPopup() override;
    static void Create(TKRCountedPtr<TKFScratchDiskPopup>& out);

    const char* GetClassName() override;
    // The text pop-up's step, then one item per fixed disk (KRGetDriveKind, whose
    // platform query tests replace).
    void ReadSubParts(TKRiostream& stream) override;
};
