// The modal dialog in which the user picks one file of a kind from the folders of a
// folder list: a private group of those folders shown in a preset part ('Brow'). It
// remembers, per folder list and for the whole run, the folder the user accepted in
// last, and opens there the next time.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRFile.h"
#include "windows/KFDialogoidPart.h"

class TBrowserDialogFamily;
class TBrowserGroup;
class TPresetPart;

// The dialog's resource in the program's file, and its preset part's id in the tree.
constexpr int16_t KFBrowserPresetDialog = 7779;
constexpr int32_t KFBrowserDialogPresetID = 0x42726F77; // 'Brow'

// What the dialog's caller asks of it.
class IBrowserDialog : public IKRUnknown {
public:
    virtual IKFDialogPart* GetDialog() = 0;
    virtual void Prepare(const TKRString& folderListPath, uint32_t familyId,
                         int16_t iconBaseId) = 0;
    // 0 with the chosen file (and its display name when asked), else 1.
    virtual int32_t GetChosenFile(TKRCountedPtr<IKRFile>& outFile, TKRString* outName) = 0;

protected:
    ~IBrowserDialog() = default;
};

class TBrowserDialog : public TKFDialogoidPart {
public:
    static const char kClassName[];

    TBrowserDialog();
    ~TBrowserDialog() override;
    static void Create(TKRCountedPtr<TBrowserDialog>& out);

    // The caller's interface; the dialog's QueryInterface stays the dialogoid's.
    IBrowserDialog* GetBrowserDialogInterface() { return &fPresetInterface; }
    TPresetPart* GetPresetPart() const { return fPresetPart.Get(); }
    TBrowserGroup* GetGroup() const { return fGroup.Get(); }

    const char* GetClassName() override;
    using TKFDialogoidPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    // The folders accepted in last, for the whole run: list path and folder path.
    static uint32_t CountRememberedLists();
    static void ForgetRememberedFolders();

private:
    class PresetInterface : public IBrowserDialog {
    public:
        explicit PresetInterface(TBrowserDialog* dialog) : fDialog(dialog) {}
        KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
        uint32_t AddRef() override;
        uint32_t Release() override;
        IKFDialogPart* GetDialog() override;
        void Prepare(const TKRString& folderListPath, uint32_t familyId,
                     int16_t iconBaseId) override;
        int32_t GetChosenFile(TKRCountedPtr<IKRFile>& outFile, TKRString* outName) override;

    private:
        TBrowserDialog* fDialog;
    };

    void Prepare(const TKRString& folderListPath, uint32_t familyId, int16_t iconBaseId);
    int32_t GetChosenFile(TKRCountedPtr<IKRFile>& outFile, TKRString* outName);

    PresetInterface fPresetInterface;
    uint32_t fSavedGroupKey;
    TKRCountedPtr<TPresetPart> fPresetPart;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TBrowserDialogFamily> fFamily;
    int32_t fMemoryIndex;
};
