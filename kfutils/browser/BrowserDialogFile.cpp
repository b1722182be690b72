/*
 * Lets a family's component speak for a file in a browser dialog. Each question gets a file object
 * from GetFile and passes it to the component. Drags and double clicks throw when no component was
 * set, while LoadHeader then falls back to the file's own preview. Open asks the component nothing
 * and posts an action to the application.
 */
#include "browser/BrowserDialogFile.h"

#include <new>

#include "KRException.h"
#include "KRMemMgr.h"
#include "browser/BrowserPreview.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"

namespace {

// The caller passes its own line constant, so the error tells which method lacked the component.
void RequireComponent(IBrowserFamilyComponent* component, int32_t line)
{
    if (!component)
        KRThrow(KRErrBadParameter, KFBrowserDialogFileSourcePath, line);
}

} // namespace

TBrowserDialogFile::TBrowserDialogFile(TBrowserFolder* folder, TBrowserDialogFamily* family)
    : TBrowserFile(folder, family), fDialogFamily(family)
{
}

TBrowserDialogFile::~TBrowserDialogFile() = default;

TBrowserFamily* TBrowserDialogFile::GetFamily() { return fDialogFamily; }

bool TBrowserDialogFile::Validate()
{
    // Marks the file valid without looking at its contents.
    fValid = 1;
    return true;
}

void TBrowserDialogFile::LoadHeader()
{
    TKRPixelBufferInfo map{};
    map.valid = 0;
    uint8_t useMask = 0;
    uint8_t* mask = nullptr;
    // Stays true when there is no component, which leads to the base class's preview.
    bool ownPreview = true;
    if (fComponent) {
        TKRCountedPtr<IKRFile> file;
        GetFile(file);
        ownPreview = fComponent->GetPreview(file, map, useMask, mask);
    }
    if (ownPreview) {
        KRFree(mask);
        TBrowserFile::LoadHeader();
        return;
    }
    // The old preview goes first, so a component that gives no pixels leaves the file with none.
    DropPreview();
    if (map.base) {
        // The component's pixels go whatever the preview makes of them.
        try {
            fPreview = new TBrowserPreview;
            fPreview->SetFromPixelMap(map, mask, useMask != 0);
        } catch (const TKRException&) {
            // A picture that can't be used costs only the preview: the half-made one is dropped,
            // the exception ends here, and the pixels and mask are still freed.
            DropPreview();
        }
        KRFree(map.base);
    }
    KRFree(mask);
}

void TBrowserDialogFile::Open()
{
    TKFApplication* application = KFGetApplication();
    if (!application)
        return;
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    uint32_t type = 0;
    file->GetFileType(type);
    application->PostAction(
        new TKFOpenDocAction(KFBrowserDialogOpenCommand, file, type, false, false, true));
}

bool TBrowserDialogFile::HandlesDoubleClick()
{
    RequireComponent(fComponent, KFBrowserDialogFileLineClickNoComponent);
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    return fComponent->HandlesDoubleClick(file);
}

void TBrowserDialogFile::AddDragFlavors(TBrowserFlavorList& flavors)
{
    RequireComponent(fComponent, KFBrowserDialogFileLineFlavorsNoComponent);
    // The family id is put first, ahead of whatever the component adds; without a family the
    // flavour is 0.
    if (!flavors.Append(TBrowserFlavor{fDialogFamily ? fDialogFamily->GetFamilyId() : 0, 0}))
        KR_THROW(KRErrOutOfMemory);
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    fComponent->AddDragFlavors(file, flavors);
}

bool TBrowserDialogFile::GetFlavorData(uint32_t flavor, int32_t value,
                                       TKRCountedPtr<IKRUnknown>& out)
{
    RequireComponent(fComponent, KFBrowserDialogFileLineDataNoComponent);
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    if (fComponent->GetDragData(file, flavor, value, out))
        return true;
    // What the component doesn't answer goes straight to TBrowserItem, past TBrowserFile.
    return TBrowserItem::GetFlavorData(flavor, value, out);
}

void TBrowserDialogFile::InitInfo() {}

bool TBrowserDialogFile::HasData() { return true; }

void TBrowserDialogFile::TakeData(IKFDropCandidate*, uint32_t, int32_t) {}
