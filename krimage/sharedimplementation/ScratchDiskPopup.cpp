/*
 * Extends a text pop-up's items with drive names by asking for drive 1, 2 and so on until the
 * query reports the end.
 */
#include "sharedimplementation/ScratchDiskPopup.h"

#include "KRDynamicString.h"
#include "KRVolume.h"

const char TKFScratchDiskPopup::kClassName[] = "TKFScratchDiskPopup";

TKFScratchDiskPopup::TKFScratchDiskPopup() = default;

TKFScratchDiskPopup::~TKFScratchDiskPopup() = default;

void TKFScratchDiskPopup::Create(TKRCountedPtr<TKFScratchDiskPopup>& out)
{
    TKRCountedPtrOut<TKFScratchDiskPopup>(&out).AdoptNew(new TKFScratchDiskPopup);
}

const char* TKFScratchDiskPopup::GetClassName() { return kClassName; }

void TKFScratchDiskPopup::ReadSubParts(TKRiostream& stream)
{
    // The base's step first, so nothing it does to the menu drops the disks.
    TKFTextPopupPart::ReadSubParts(stream);
    // Kind 1 ends the walk and kind 2 adds the name just filled in. Other kinds are passed over,
    // so a gap does not hide later drives.
    for (int32_t index = 1;; ++index) {
        std::string name;
        const int32_t kind = KRGetDriveKind(index, name);
        if (kind == 1)
            break;
        if (kind == 2)
            AppendItem(TKRDynamicString(name.c_str()));
    }
}
