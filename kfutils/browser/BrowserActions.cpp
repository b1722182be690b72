/*
 * Carries out the edits that browser parts post as actions. Each constructor only stores counted
 * references to the objects the action will need, and the work waits for DoIt, which checks them
 * again before use. File edits end by laying the part out again, while changes to a group's
 * folders end by rebuilding it. Adding and refreshing a folder share KFBrowserRefreshFolder for
 * that last step.
 */
#include "browser/BrowserActions.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "core/KFApplication.h"

namespace {

TKFActionResponder* ApplicationOwner() { return KFGetApplication(); }

} // namespace

// Used by both the add and the refresh actions, so it checks its own arguments. The part is
// rebuilt last because its rows should show the files the rescan found.
void KFBrowserRefreshFolder(IBrowserEditPart* part, TBrowserFolder* folder)
{
    if (!part || !folder)
        return;
    folder->MarkTree();
    folder->Rescan(false);
    // Cleared after the marking and the rescan, so this folder is not left flagged whatever those
    // two calls did to its flag.
    folder->SetNeedsRescan(false);
    part->RebuildBrowser();
}

// ---- the file actions

TBrowserOpenFileAction::TBrowserOpenFileAction(TBrowserFile* file)
    : TKFAction(KFBrowserOpenCommand, ApplicationOwner(), false, false, nullptr), fFile(file)
{
}

TBrowserOpenFileAction::~TBrowserOpenFileAction() = default;

void TBrowserOpenFileAction::DoIt()
{
    if (fFile)
        fFile->Open();
}

TBrowserEditFileAction::TBrowserEditFileAction(IBrowserEditPart* part, TBrowserFile* file)
    : TKFAction(KFBrowserEditCommand, ApplicationOwner(), false, false, nullptr), fPart(part),
      fFile(file)
{
}

TBrowserEditFileAction::~TBrowserEditFileAction() = default;

void TBrowserEditFileAction::DoIt()
{
    if (!fPart || !fFile || !fFile->GetFolder())
        return;
    // False ends the action here, so an edit that was not carried through costs neither a rescan
    // nor a layout.
    if (!fFile->EditNameAndComment())
        return;
    fFile->GetFolder()->RescanIfNeededOrForced(true);
    fPart->RelayoutBrowser();
}

TBrowserDeleteFileAction::TBrowserDeleteFileAction(TBrowserFile* file, IBrowserEditPart* part)
    : TKFAction(KFBrowserDeleteCommand, ApplicationOwner(), false, false, nullptr), fFile(file),
      fPart(part)
{
}

TBrowserDeleteFileAction::~TBrowserDeleteFileAction() = default;

void TBrowserDeleteFileAction::DoIt()
{
    if (!fFile || !fPart || !fFile->GetFolder())
        return;
    // The file leaves its folder only once the deletion reports success; otherwise the entry
    // stays. fFile is counted, so the object outlives its removal from the folder until this
    // action goes.
    if (fFile->DeleteFile(true))
        fFile->GetFolder()->RemoveFile(fFile);
    fPart->RelayoutBrowser();
}

TBrowserDuplicateFileAction::TBrowserDuplicateFileAction(TBrowserFile* file, IBrowserEditPart* part)
    : TKFAction(KFBrowserDuplicateCommand, ApplicationOwner(), false, false, nullptr), fFile(file),
      fPart(part)
{
}

TBrowserDuplicateFileAction::~TBrowserDuplicateFileAction() = default;

void TBrowserDuplicateFileAction::DoIt()
{
    if (!fFile || !fPart || !fFile->GetFolder())
        return;
    TKRDynamicString path;
    if (fFile->Duplicate(path, true)) {
        // AddFile fills this in for the new path. It can stay null, and then there is no header to
        // load, but the layout below still runs.
        TKRCountedPtr<TBrowserFile> copy;
        fFile->GetFolder()->AddFile(path, copy, false, false);
        if (copy)
            copy->LoadHeader();
    }
    fPart->RelayoutBrowser();
}

// ---- the folder actions

TBrowserAddFolderAction::TBrowserAddFolderAction(IBrowserEditPart* part, TBrowserGroup* group,
                                                 TBrowserFamily* family, const TKRString& path,
                                                 bool runtime)
    : TKFAction(KFBrowserFolderCommand, ApplicationOwner(), false, false, nullptr), fPart(part),
      fGroup(group), fFamily(family), fPath(path), fRuntime(runtime)
{
}

TBrowserAddFolderAction::~TBrowserAddFolderAction() = default;

void TBrowserAddFolderAction::DoIt()
{
    if (!fPart || !fGroup)
        return;
    TKRCountedPtr<TBrowserFolder> folder;
    fGroup->AddFolder(folder, fPath, false, fRuntime != 0);
    if (!folder)
        return;
    // A family the folder already has wins over the one given to the action.
    if (!folder->GetFamily())
        folder->SetFamilyObject(fFamily);
    KFBrowserRefreshFolder(fPart, folder);
}

TBrowserRemoveFolderAction::TBrowserRemoveFolderAction(IBrowserEditPart* part,
                                                       TBrowserFolder* folder, TBrowserGroup* group)
    : TKFAction(KFBrowserFolderCommand, ApplicationOwner(), false, false, nullptr), fPart(part),
      fFolder(folder), fGroup(group)
{
}

TBrowserRemoveFolderAction::~TBrowserRemoveFolderAction() = default;

void TBrowserRemoveFolderAction::DoIt()
{
    if (!fPart || !fFolder || !fGroup)
        return;
    // The group's list changes first, so that the rebuild no longer meets the folder.
    fGroup->RemoveFolder(fFolder);
    fPart->RebuildBrowser();
}

TBrowserRefreshFolderAction::TBrowserRefreshFolderAction(IBrowserEditPart* part,
                                                         TBrowserFolder* folder)
    : TKFAction(KFBrowserFolderCommand, ApplicationOwner(), false, false, nullptr), fPart(part),
      fFolder(folder)
{
}

TBrowserRefreshFolderAction::~TBrowserRefreshFolderAction() = default;

void TBrowserRefreshFolderAction::DoIt() { KFBrowserRefreshFolder(fPart, fFolder); }
