/*
 * Backs a dialog's family with a component found by the family id. ConnectComponent fetches it and
 * keeps its browser-family interface; Init then takes the name and icons from it, and
 * LoadFileTypes adds its file types. CreateFile hands the same component to each file it makes.
 * ConnectComponent must run first, since Init and LoadFileTypes throw without a component.
 */
#include "browser/BrowserDialogFamily.h"

#include "KRException.h"
#include "KRFileTypeList.h"
#include "browser/BrowserDialogFile.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"

namespace {

// The dialog family has no name list, no extra resource and no key of its own.
constexpr int16_t kNoResource = -1;
constexpr uint32_t kNoKey = 0xFFFFFFFF;

} // namespace

TBrowserDialogFamily::TBrowserDialogFamily(uint32_t familyId, int16_t iconBaseId)
    : TBrowserImageFamily(kNoResource, kNoResource, familyId, kNoKey, iconBaseId)
{
}

void TBrowserDialogFamily::ConnectComponent()
{
    TKRCountedPtr<TComponent> component;
    // With no server the pointer stays null and ends in the same throw as an unknown family id.
    if (TComponentServer* server = KRGetComponentServer())
        server->CreateInstance(component, KFBrowserDialogComponentFamily, fFamilyId);
    if (!component)
        KRThrow(KRErrBadParameter, KFBrowserDialogFamilySourcePath,
                KFBrowserDialogFamilyLineNoComponent);
    TKRCountedPtr<IBrowserFamilyComponent> side;
    if (component->QueryInterface(IID_IBrowserFamilyComponent, &side) != KRNoErr || !side)
        KRThrow(KRErrBadParameter, KFBrowserDialogFamilySourcePath,
                KFBrowserDialogFamilyLineNoInterface);
    // Stored only after both checks, so a failed connection leaves the earlier value of fComponent
    // alone.
    fComponent = side;
}

void TBrowserDialogFamily::Init()
{
    if (!fComponent)
        KRThrow(KRErrBadParameter, KFBrowserDialogFamilySourcePath,
                KFBrowserDialogFamilyLineInitNoComponent);
    // The component's names and images are in its module's resource file.
    TModuleResourceScope scope(KFBrowserDialogComponentFamily, fFamilyId);
    // The scope object lives to the end of the function, so both the name and the icons are read
    // while it is in force.
    TKRDynamicString name;
    fComponent->GetName(name);
    fName = name;
    LoadIcons(fComponent->GetIconBaseId());
}

void TBrowserDialogFamily::CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out)
{
    TKRCountedPtrOut<TBrowserFile> cell(&out);
    TBrowserDialogFile* file = new TBrowserDialogFile(folder, this);
    if (!file)
        KRThrow(KRErrBadParameter, KFBrowserDialogFamilySourcePath,
                KFBrowserDialogFamilyLineNoFile);
    // Set before the file is handed out, because its drag and double-click methods throw without a
    // component.
    file->SetFamilyComponent(fComponent);
    cell.AdoptNew(file);
}

void TBrowserDialogFamily::LoadFileTypes(TKRFileTypeList& list)
{
    if (!fComponent)
        KRThrow(KRErrBadParameter, KFBrowserDialogFamilySourcePath,
                KFBrowserDialogFamilyLineTypesNoComponent);
    if (fFileTypeResId != kNoResource)
        KRLoadFileTypeResource(fFileTypeResId, list);
    fComponent->AddFileTypes(list);
}

void NewBrowserDialogFamily(uint32_t familyId, int16_t iconBaseId,
                            TKRCountedPtr<TBrowserDialogFamily>& out)
{
    TKRCountedPtrOut<TBrowserDialogFamily>(&out).AdoptNew(
        new TBrowserDialogFamily(familyId, iconBaseId));
}
