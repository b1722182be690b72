/*
 * Runs one pick of a file. Prepare builds a family and a private group from a folder list, gives
 * the group to the preset part and goes back to the remembered folder; GetChosenFile turns the
 * selection of an accepted dialog into a file object and records the current folder. Callers come
 * in through PresetInterface, which forwards each call to the dialog. The remembered folders are
 * one array shared by all dialogs, and fMemoryIndex is this dialog's row in it. GetChosenFile has
 * to come before Disconnect, which lets go of the preset part and so leaves it nothing to answer
 * from.
 */
#include "browser/BrowserDialog.h"

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserDialogFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderList.h"
#include "browser/BrowserGroup.h"
#include "browser/PresetPart.h"

namespace {

// One row per folder list path. The folder path is filled in by GetChosenFile, so a row made by
// Prepare alone names no folder yet.
struct RememberedFolder {
    TKRDynamicString listPath;
    TKRDynamicString folderPath;
};

// Never saved: it lives as long as the program runs.
TKRClassArray<RememberedFolder>& FolderMemory()
{
    static TKRClassArray<RememberedFolder> memory;
    return memory;
}

} // namespace

const char TBrowserDialog::kClassName[] = "TBrowserDialog";

// Key 0 and index -1 stand for "not prepared": Disconnect then restores no group key.
TBrowserDialog::TBrowserDialog() : fPresetInterface(this), fSavedGroupKey(0), fMemoryIndex(-1) {}

TBrowserDialog::~TBrowserDialog()
{
    // Fixes the order of release as group, family, preset part. Left to member destruction, which
    // runs against the order of declaration, the family would go before the group whose folders
    // use it.
    fGroup = static_cast<TBrowserGroup*>(nullptr);
    fFamily = static_cast<TBrowserDialogFamily*>(nullptr);
    fPresetPart = static_cast<TPresetPart*>(nullptr);
}

void TBrowserDialog::Create(TKRCountedPtr<TBrowserDialog>& out)
{
    TKRCountedPtrOut<TBrowserDialog>(&out).AdoptNew(new TBrowserDialog);
}

const char* TBrowserDialog::GetClassName() { return kClassName; }

uint32_t TBrowserDialog::CountRememberedLists() { return FolderMemory().GetCount(); }

// Empties the array that fMemoryIndex points into, so call it only while no prepared dialog still
// has to answer GetChosenFile.
void TBrowserDialog::ForgetRememberedFolders() { FolderMemory().SetCount(0); }

// ---- the caller's interface

KRErr TBrowserDialog::PresetInterface::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return fDialog->QueryInterface(id, slot);
}

// The interface object is a member of the dialog and has no count of its own: a reference to it
// keeps the whole dialog alive.
uint32_t TBrowserDialog::PresetInterface::AddRef() { return fDialog->AddRef(); }

uint32_t TBrowserDialog::PresetInterface::Release() { return fDialog->Release(); }

IKFDialogPart* TBrowserDialog::PresetInterface::GetDialog()
{
    return static_cast<IKFDialogPart*>(fDialog);
}

void TBrowserDialog::PresetInterface::Prepare(const TKRString& folderListPath, uint32_t familyId,
                                              int16_t iconBaseId)
{
    fDialog->Prepare(folderListPath, familyId, iconBaseId);
}

int32_t TBrowserDialog::PresetInterface::GetChosenFile(TKRCountedPtr<IKRFile>& outFile,
                                                       TKRString* outName)
{
    return fDialog->GetChosenFile(outFile, outName);
}

// ---- preparing and answering

void TBrowserDialog::Prepare(const TKRString& folderListPath, uint32_t familyId, int16_t iconBaseId)
{
    // The order matters: Init throws unless ConnectComponent has stored the component.
    NewBrowserDialogFamily(familyId, iconBaseId, fFamily);
    fFamily->ConnectComponent();
    fFamily->Init();
    TKRCountedPtrOut<TBrowserGroup>(&fGroup).AdoptNew(new TBrowserGroup(0, 0, false));

    TBrowserFolderList list;
    KFBrowserReadFolderList(folderListPath, list);
    fGroup->SetDefaultPreviewLayout(list.defaultPreviewLayout);

    TKRClassArray<RememberedFolder>& memory = FolderMemory();
    fMemoryIndex = -1;
    for (uint32_t i = 0; i < memory.GetCount() && fMemoryIndex < 0; ++i)
        if (memory[i].listPath == folderListPath)
            fMemoryIndex = static_cast<int32_t>(i);
    // A list seen for the first time gets a row at the end: with two rows already there, the new
    // one has index 2.
    if (fMemoryIndex < 0) {
        RememberedFolder entry;
        entry.listPath = folderListPath;
        if (!memory.Append(entry))
            KR_THROW(KRErrOutOfMemory);
        fMemoryIndex = static_cast<int32_t>(memory.GetCount()) - 1;
    }

    TKRCountedPtr<TBrowserFolder> initial;
    for (uint32_t i = 0; i < list.entries.GetCount(); ++i) {
        TKRCountedPtr<TBrowserFolder> folder;
        fGroup->AddFolder(folder, TKRDynamicString(list.entries[i].path), true, false);
        if (!folder)
            continue;
        // The list's layout goes to the folder itself, and the dialog's family only to a folder
        // that came without one.
        folder->SetPreviewLayout(list.entries[i].previewLayout);
        if (!folder->GetFamily())
            folder->SetFamilyObject(fFamily);
        if (folder->GetPath() == memory[static_cast<uint32_t>(fMemoryIndex)].folderPath)
            initial = folder;
    }

    // Read before the preset part is given the private group, so that Disconnect can put back the
    // key that was current outside the dialog.
    fSavedGroupKey = GetBrowserDB()->GetCurrentGroupKey();
    auto* preset = dynamic_cast<TPresetPart*>(FindPartByIDPtr(KFBrowserDialogPresetID, nullptr));
    if (!preset)
        KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
    fPresetPart = preset;
    fPresetPart->SetInDialog(true);
    fPresetPart->SetGroup(fGroup);
    if (initial) {
        fPresetPart->SelectFolder(initial);
        fPresetPart->RebuildView();
        fPresetPart->ReleaseSelectedFile();
        fPresetPart->Invalidate();
    }
}

int32_t TBrowserDialog::GetChosenFile(TKRCountedPtr<IKRFile>& outFile, TKRString* outName)
{
    outFile = static_cast<IKRFile*>(nullptr);
    if (!WasAccepted() || !fPresetPart)
        return 1;
    TBrowserFolder* folder = fPresetPart->GetCurrentFolderPtr();
    // Done before the selection is looked at: an accepted dialog with no file selected still
    // updates the remembered folder, then answers 1.
    if (folder && fMemoryIndex >= 0)
        FolderMemory()[static_cast<uint32_t>(fMemoryIndex)].folderPath = folder->GetPath();
    TBrowserFile* chosen = fPresetPart->GetSelectedFilePtr();
    if (!chosen)
        return 1;
    TKRDynamicString path;
    chosen->GetPath(path);
    if (outName)
        *outName = chosen->GetDisplayName();
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
    file->SetPathName(path.GetCString(), false);
    outFile = file;
    return 0;
}

// ---- the responder

uint8_t TBrowserDialog::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case KFBrowserMsgPresetOpened:
        // Opening a preset counts as confirming the dialog. The three messages below are answered
        // here and don't reach the base class.
        HandleOK();
        return 1;
    case KFBrowserMsgFileSelected:
    case KFBrowserMsgFolderSelected:
    case KFBrowserMsgLayoutDone:
        return 1;
    default:
        return TKFDialogoidPart::HandleMessage(code, sender, data);
    }
}

void TBrowserDialog::Disconnect()
{
    fPresetPart = static_cast<TPresetPart*>(nullptr);
    if (fSavedGroupKey != 0)
        GetBrowserDB()->SetCurrentGroupKey(fSavedGroupKey);
    TKFDialogoidPart::Disconnect();
}
