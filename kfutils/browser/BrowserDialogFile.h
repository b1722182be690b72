// A file shown by a browser dialog: its family's component answers for its preview,
// its drag flavours and data and its double click; it opens as a document.
#pragma once

#include <cstdint>

#include "browser/BrowserDialogFamily.h"
#include "browser/BrowserFile.h"

constexpr const char* KFBrowserDialogFileSourcePath = "kfutils/browser/BrowserDialogFile";
enum : int32_t {
    KFBrowserDialogFileLineFlavorsNoComponent = 129,
    KFBrowserDialogFileLineDataNoComponent = 140,
    KFBrowserDialogFileLineClickNoComponent = 153,
};

// What a dialog file is opened with.
constexpr int32_t KFBrowserDialogOpenCommand = 1020;

class TBrowserDialogFile : public TBrowserFile {
public:
    TBrowserDialogFile(TBrowserFolder* folder, TBrowserDialogFamily* family);
    ~TBrowserDialogFile() override;

    void SetFamilyComponent(IBrowserFamilyComponent* component) { fComponent = component; }
    IBrowserFamilyComponent* GetFamilyComponent() const { return fComponent.Get(); }

    TBrowserFamily* GetFamily() override;
    bool Validate() override;
    // The component's picture of the file, else the file's own preview.
    void LoadHeader() override;
    // An open-document action of command 1020 of the file's type.
    void Open() override;
    bool HandlesDoubleClick() override;
    void AddDragFlavors(TBrowserFlavorList& flavors) override;
    bool GetFlavorData(uint32_t flavor, int32_t value, TKRCountedPtr<IKRUnknown>& out) override;
    void InitInfo() override;
    bool HasData() override;
    void TakeData(IKFDropCandidate* data, uint32_t key, int32_t flags) override;

private:
    TBrowserDialogFamily* fDialogFamily; // not counted, as the family of any file
    TKRCountedPtr<IBrowserFamilyComponent> fComponent;
};
