/*
 * Holds what the browser views share, namely the current group, folder and selected file, and
 * carries out the commands on them. Changes of selection go through SelectFile, SelectFolder and
 * SetGroup, which store the new state, send a part message and invalidate the view; HandleMessage
 * lets other parts ask for the same by message. Most commands that touch files or folders post an
 * action holding the objects it needs, while resaving and writing a description run in place.
 * Rebuilding and layout are empty here and left to derived views.
 */
#include "browser/CommonBrowserPart.h"

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRResourceFile.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "core/KFApplication.h"
#include "windows/KFAlert.h"

namespace {

TBrowserFile* const kNoFile = nullptr;
TBrowserFolder* const kNoFolder = nullptr;

// The string of the browser's list, empty when it cannot be read.
TKRDynamicString BrowserString(int32_t index)
{
    TKRDynamicString text;
    if (KRGetIndexedStringCurrent(text, KFBrowserStrings, index) != KRNoErr)
        text.SetCString("");
    return text;
}

// True only for a folder that exists: a path that cannot be set, a missing one and a plain file
// all give false.
bool IsExistingFolder(const TKRString& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetPathName(path.GetCString(), true) != KRNoErr)
        return false;
    return file->Exists() && file->IsFolder();
}

// The Libraries folder the chosen one names: itself, the one inside it when it is a
// Runtime folder, else the one inside its Runtime folder.
TKRDynamicString LibrariesFolderOf(const TKRString& chosen)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    TKRDynamicString name;
    if (file && file->SetPathName(chosen.GetCString(), true) == KRNoErr)
        file->GetName(name);
    TKRDynamicString path(chosen);
    if (name.EqualsIgnoreCase(TKRDynamicString("Libraries")))
        return path;
    if (!name.EqualsIgnoreCase(TKRDynamicString("Runtime")))
        path.Append(TKRDynamicString("Runtime\\"));
    path.Append(TKRDynamicString("Libraries"));
    return path;
}

} // namespace

const char TCommonBrowserPart::kClassName[] = "TCommonBrowserPart";

TCommonBrowserPart::TCommonBrowserPart() : fLayoutBusy(0), fGroupKey(0), fGroup(nullptr) {}

TCommonBrowserPart::~TCommonBrowserPart()
{
    fCurrentFolder = kNoFolder;
    fSelectedFile = kNoFile;
}

void TCommonBrowserPart::Create(TKRCountedPtr<TCommonBrowserPart>& out)
{
    TKRCountedPtrOut<TCommonBrowserPart>(&out).AdoptNew(new TCommonBrowserPart);
}

KRErr TCommonBrowserPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_ICommonBrowserPart)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // For this id the slot must be a TKRCountedPtr of TCommonBrowserPart itself; the cast cannot
    // check that.
    KRAssignCountedRef<TCommonBrowserPart>(
        static_cast<TKRCountedPtr<TCommonBrowserPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TCommonBrowserPart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TCommonBrowserPart::Release() { return TKFNodePart::Release(); }

const char* TCommonBrowserPart::GetClassName() { return kClassName; }

// ---- the empty operations of the views

void TCommonBrowserPart::RebuildView() {}

void TCommonBrowserPart::LayoutView(bool) {}

void TCommonBrowserPart::SetSectionsCollapsed(bool) {}

bool TCommonBrowserPart::HasSections() { return false; }

// ---- bounds

void TCommonBrowserPart::SetBoundsLocal(const TKRRect& bounds, bool invalidate, bool notify)
{
    // Layout comes before the base call here but after it in SetBounds, so an override of
    // LayoutView has to cope with both orders.
    LayoutView(true);
    TKFNodePart::SetBoundsLocal(bounds, invalidate, notify);
}

void TCommonBrowserPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKFNodePart::SetBounds(bounds, invalidate, notify);
    LayoutView(true);
}

// ---- selection and group

void TCommonBrowserPart::SelectFile(TBrowserFile* file)
{
    if (file != fSelectedFile.Get())
        fSelectedFile = file;
    SendPartMessage(KFBrowserMsgFileSelected, reinterpret_cast<intptr_t>(fSelectedFile.Get()));
    Invalidate();
    if (fSelectedFile)
        SelectFolder(fSelectedFile->GetFolder());
}

// Leaves the selected file alone; a caller that wants no file selected has to clear it separately.
void TCommonBrowserPart::SelectFolder(TBrowserFolder* folder)
{
    if (folder != fCurrentFolder.Get())
        fCurrentFolder = folder;
    SendPartMessage(KFBrowserMsgFolderSelected, reinterpret_cast<intptr_t>(fCurrentFolder.Get()));
    Invalidate();
}

// The old file and folder are cleared and announced first, so listeners are told to let go of them
// before the group changes. Setting the group that is already current still clears the selection,
// rebuilds the view and sends the message; only the database's current key is then left untouched.
void TCommonBrowserPart::SetGroup(TBrowserGroup* group)
{
    if (!group)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    fSelectedFile = kNoFile;
    SendPartMessage(KFBrowserMsgFileSelected, 0);
    Invalidate();
    fCurrentFolder = kNoFolder;
    SendPartMessage(KFBrowserMsgFolderSelected, 0);
    Invalidate();
    // Has to run while fGroup is still the old group, since that is the one whose previews are
    // dropped. A key of 0 means that no group has been set so far.
    if (fGroupKey != 0)
        DropGroupPreviews();
    fGroupKey = group->GetGroupKey();
    if (group != fGroup) {
        GetBrowserDB()->SetCurrentGroupKey(fGroupKey);
        fGroup = group;
    }
    // Rebuilt before the message, so listeners that look at the view find it built for the new
    // group.
    RebuildView();
    SendPartMessage(KFBrowserMsgGroupSet, reinterpret_cast<intptr_t>(group));
}

// Does nothing for the current key, unlike SetGroup with the same group; a key that no group has
// leaves everything as it was.
void TCommonBrowserPart::SetGroupByKey(uint32_t key)
{
    if (key == fGroupKey)
        return;
    const TKRCountedPtrArray<TBrowserGroup>& groups = GetBrowserDB()->GetGroups();
    for (uint32_t i = 0; i < groups.GetCount(); ++i) {
        TBrowserGroup* group = groups[i];
        if (group && group->GetGroupKey() == key) {
            SetGroup(group);
            return;
        }
    }
}

void TCommonBrowserPart::DropGroupPreviews()
{
    if (!fGroup)
        return;
    const TKRCountedPtrArray<TBrowserFolder>& folders = fGroup->GetFolders();
    for (uint32_t i = 0; i < folders.GetCount(); ++i) {
        TBrowserFolder* folder = folders[i];
        // Only folders on disk with loaded previews are handled; the others are passed over with
        // their flag unchanged.
        if (!folder || !folder->IsOnDisk() || !folder->ArePreviewsLoaded())
            continue;
        const TKRCountedPtrArray<TBrowserFile>& files = folder->GetFiles();
        for (uint32_t n = 0; n < files.GetCount(); ++n)
            if (files[n])
                files[n]->DropPreview();
        // Cleared with the previews, so the flag does not claim pictures that are gone.
        folder->SetPreviewsLoaded(false);
    }
}

// Has the same effect as SelectFile(nullptr): the message is still sent, with 0, and the current
// folder stays.
void TCommonBrowserPart::SelectFileQuietly()
{
    fSelectedFile = kNoFile;
    SendPartMessage(KFBrowserMsgFileSelected, 0);
    Invalidate();
}

void TCommonBrowserPart::ReloadFolder(TBrowserFolder* folder)
{
    // The selection is cleared before the refresh, so this part does not hold on to a file of the
    // folder while its contents are read anew.
    SelectFileQuietly();
    KFBrowserRefreshFolder(this, folder);
}

// ---- messages

uint8_t TCommonBrowserPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The data is a plain pointer whose type depends on the code, so a sender must match the two.
    // Null is allowed when selecting, where it clears the selection; for dropped files it means
    // there is nothing to reload, yet the message still counts as handled.
    switch (code) {
    case KFBrowserMsgSelectFile:
        SelectFile(reinterpret_cast<TBrowserFile*>(data));
        return 1;
    case KFBrowserMsgSelectFolder:
        SelectFolder(reinterpret_cast<TBrowserFolder*>(data));
        return 1;
    case KFBrowserMsgRelayout:
        LayoutView(true);
        return 1;
    case KFBrowserMsgFilesDropped:
        if (data)
            ReloadFolder(reinterpret_cast<TBrowserFolder*>(data));
        return 1;
    case KFBrowserMsgRebuild:
        RebuildView();
        return 1;
    default:
        return TKFNodePart::HandleMessage(code, sender, data);
    }
}

// Clears the state directly, without the messages that SetGroup and SelectFile send.
void TCommonBrowserPart::Disconnect()
{
    fGroup = nullptr;
    fSelectedFile = kNoFile;
    fCurrentFolder = kNoFolder;
    TKFNodePart::Disconnect();
}

// ---- the commands

void TCommonBrowserPart::ReportInvalidFile()
{
    KFShowAlert(BrowserString(KFBrowserStringFileNotValid));
}

// True means that a file was selected and valid, not that it has been opened; that is left to the
// action. The action is given the file but not this part, and goes to the application's queue
// rather than the part's.
bool TCommonBrowserPart::OpenSelectedFile(bool)
{
    if (!fSelectedFile)
        return false;
    if (!fSelectedFile->Validate()) {
        ReportInvalidFile();
        return false;
    }
    if (TKFApplication* application = KFGetApplication())
        application->PostAction(new TBrowserOpenFileAction(fSelectedFile));
    return true;
}

void TCommonBrowserPart::OpenFileOnDoubleClick()
{
    if (!fSelectedFile)
        return;
    if (!fSelectedFile->Validate()) {
        ReportInvalidFile();
        return;
    }
    // Asked only once the file is known to be valid; a file that deals with the double click
    // itself is not opened here as well.
    if (fSelectedFile->HandlesDoubleClick())
        return;
    OpenSelectedFile(false);
}

void TCommonBrowserPart::EditSelectedFile()
{
    if (fSelectedFile)
        PostAction(new TBrowserEditFileAction(this, fSelectedFile));
}

void TCommonBrowserPart::DeleteSelectedFile()
{
    if (!fSelectedFile)
        return;
    // Clearing the selection gives up the part's own reference, so this one keeps the file alive
    // until the action has been made. The selection goes first so that views no longer show the
    // file when it is deleted.
    TKRCountedPtr<TBrowserFile> file(fSelectedFile);
    SelectFile(nullptr);
    PostAction(new TBrowserDeleteFileAction(file, this));
}

void TCommonBrowserPart::DuplicateSelectedFile()
{
    if (fSelectedFile)
        PostAction(new TBrowserDuplicateFileAction(fSelectedFile, this));
}

void TCommonBrowserPart::RefreshCurrentFolder()
{
    PostAction(new TBrowserRefreshFolderAction(this, fCurrentFolder));
}

void TCommonBrowserPart::RemoveCurrentFolder()
{
    PostAction(new TBrowserRemoveFolderAction(this, fCurrentFolder, fGroup));
}

// With libraries false the first folder chosen is taken as it is. Otherwise the choice is mapped
// to a Libraries folder, and the user is asked again until that folder exists. Cancelling the
// folder dialog, or getting no family afterwards, ends the command with nothing posted.
void TCommonBrowserPart::AddFolder(bool libraries)
{
    TKRDynamicString path;
    for (;;) {
        TKRDynamicString chosen;
        if (!KRChooseFolder(TKRDynamicString(""), chosen))
            return;
        if (!libraries) {
            path = chosen;
            break;
        }
        path = LibrariesFolderOf(chosen);
        if (IsExistingFolder(path))
            break;
        // Answer 1 gives up; any other answer goes round to the folder dialog again.
        if (KFShowAlert(BrowserString(KFBrowserStringNoLibraries)) == 1)
            return;
    }
    TBrowserFamily* family = GetBrowserDB()->ChooseFamily(nullptr);
    if (family)
        PostAction(new TBrowserAddFolderAction(this, fGroup, family, path, libraries));
}

void TCommonBrowserPart::WriteFolderDescription()
{
    if (fCurrentFolder)
        fCurrentFolder->WriteDescriptionFile();
}

void TCommonBrowserPart::ResaveFiles(bool all)
{
    // Only the answer 0 goes on; any other leaves the files untouched.
    if (KFShowAlert(BrowserString(KFBrowserStringResaveAll)) != 0)
        return;
    auto resave = [this](TBrowserFolder* folder) {
        // The folder is used again after its files are saved and is then refreshed, so it is held
        // in case another owner lets go of it meanwhile.
        TKRCountedPtr<TBrowserFolder> held(folder);
        const TKRCountedPtrArray<TBrowserFile>& files = folder->GetFiles();
        for (uint32_t n = 0; n < files.GetCount(); ++n)
            if (files[n])
                files[n]->Resave();
        // Reloading also clears the selection, so no file is selected after a resave.
        ReloadFolder(folder);
    };
    if (!all) {
        if (fCurrentFolder)
            resave(fCurrentFolder);
        return;
    }
    if (!fGroup)
        return;
    // The group is held for the whole loop, and its folder list is asked for again on each pass,
    // because resave refreshes folders while the loop is running.
    TKRCountedPtr<TBrowserGroup> group(fGroup);
    for (uint32_t i = 0; i < group->GetFolders().GetCount(); ++i)
        if (TBrowserFolder* folder = group->GetFolders()[i])
            resave(folder);
}
