// The family of a browser dialog's files: its kind is not the browser's but a
// component's of family 'Bfam' whose class id is the family id. The family takes its
// name, icons and file types from that component, and its files (TBrowserDialogFile)
// ask it for previews, drag flavours, drag data and double clicks.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRPixelBufferInfo.h"
#include "browser/BrowserFamily.h"
#include "componentserver/ComponentInterfaces.h"

class IKRFile;

constexpr const char* KFBrowserDialogFamilySourcePath = "kfutils/browser/BrowserDialogFamily";
enum : int32_t {
    KFBrowserDialogFamilyLineNoComponent = 38,
    KFBrowserDialogFamilyLineNoInterface = 41,
    KFBrowserDialogFamilyLineInitNoComponent = 47,
    KFBrowserDialogFamilyLineTypesNoComponent = 60,
    KFBrowserDialogFamilyLineNoFile = 70,
};

// The component family that supplies the kinds of browser dialogs.
constexpr uint32_t KFBrowserDialogComponentFamily = KFCode("Bfam");

// {68598AE2-BFA3-4016-86ED-5EE0261A5824}
constexpr KRInterfaceId IID_IBrowserFamilyComponent =
    KRMakeInterfaceId(0x68598AE2, 0xBFA3, 0x4016, 0x86, 0xED, 0x5E, 0xE0, 0x26, 0x1A, 0x58, 0x24);

// What a 'Bfam' component answers for its kind of file, in this order.
class IBrowserFamilyComponent : public IKRUnknown {
public:
    virtual void GetName(TKRString& name) = 0;
    // Icons from this id on (large, small, wide large); none for 0 or less.
    virtual int16_t GetIconBaseId() = 0;
    virtual void AddFileTypes(TKRFileTypeList& list) = 0;
    // True when the file's own 'Prev' block is to be shown. Otherwise a picture the
    // component gives goes to map: its pixels (and the mask, a byte a pixel, when
    // given) are blocks of the host's memory manager that the caller frees.
    virtual bool GetPreview(IKRFile* file, TKRPixelBufferInfo& map, uint8_t& useMask,
                            uint8_t*& mask) = 0;
    virtual void AddDragFlavors(IKRFile* file, TBrowserFlavorList& flavors) = 0;
    // True when the component answered the flavour.
    virtual bool GetDragData(IKRFile* file, uint32_t flavor, int32_t value,
                             TKRCountedPtr<IKRUnknown>& out) = 0;
    virtual bool HandlesDoubleClick(IKRFile* file) = 0;

protected:
    ~IBrowserFamilyComponent() = default;
};

class TBrowserDialogFamily : public TBrowserImageFamily {
public:
    TBrowserDialogFamily(uint32_t familyId, int16_t iconBaseId);

    // The component of family 'Bfam' and class id familyId, as its browser-family side.
    void ConnectComponent();
    // The component's name and icons, with the component's resource file current.
    void Init() override;
    // A dialog file that shares the family's component.
    void CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out) override;
    // The family's own 'FTYP' (none for id -1), then the component's types.
    void LoadFileTypes(TKRFileTypeList& list) override;

    IBrowserFamilyComponent* GetComponent() const { return fComponent.Get(); }

private:
    TKRDynamicString fComponentText; // kept for the component
    TKRCountedPtr<IBrowserFamilyComponent> fComponent;
};

void NewBrowserDialogFamily(uint32_t familyId, int16_t iconBaseId,
                            TKRCountedPtr<TBrowserDialogFamily>& out);
