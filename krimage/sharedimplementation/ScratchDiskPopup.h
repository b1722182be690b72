// The scratch-disk pop-up: a text pop-up that offers the computer's fixed disks, in
// drive-letter order, after the items of its record. It keeps no setting: the dialog
// that holds it reads the chosen item.
#pragma once

#include <cstdint>
#include <string>

#include "controls/KFTextPopupPart.h"

// The drive query: 1 past the last drive, 2 and the name for a fixed disk, 0 for any
// other drive (the platform's KRGetDriveKind unless another is installed).
using KFDriveKindQuery = int32_t (*)(int32_t index, std::string& name);
// Answers the query installed before (null: the platform's); null puts it back.
KFDriveKindQuery KFSetDriveKindQuery(KFDriveKindQuery query);

class TKFScratchDiskPopup : public TKFTextPopupPart {
public:
    static const char kClassName[];

    TKFScratchDiskPopup();
    ~TKFScratchDiskPopup() override;
    static void Create(TKRCountedPtr<TKFScratchDiskPopup>& out);

    const char* GetClassName() override;
    // The text pop-up's step, then one item per fixed disk.
    void ReadSubParts(TKRiostream& stream) override;
};
