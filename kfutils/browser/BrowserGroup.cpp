/*
 * Keeps an ordered list of folders and turns it into a token block and back. On reading, a folder
 * token adds or finds a folder and makes it the current one, and the collapsed, family and layout
 * tokens after it apply to that folder, so a folder's path has to come first in the block. Writing
 * keeps the same order. Relative and user paths are resolved to full ones before they reach the
 * list, which lets one comparison of paths find duplicates.
 */
#include "browser/BrowserGroup.h"

#include "KRException.h"
#include "KRFile.h"
#include "KRTokenValues.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderList.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"

namespace {

constexpr uint32_t kAbsoluteKey = KFCode("AFol");
constexpr uint32_t kRuntimeKey = KFCode("RunT");
constexpr uint32_t kRelativeKey = KFCode("XFol");
constexpr uint32_t kOldRelativeKey = KFCode("Fold");
constexpr uint32_t kUserKey = KFCode("UFol");
constexpr uint32_t kCollapsedKey = KFCode("Coll");
constexpr uint32_t kFamilyKey = KFCode("Fmly");
constexpr uint32_t kLayoutKey = KFCode("pfor");

bool EndsWithSeparator(const TKRString& path)
{
    return !path.IsEmpty() && path.GetCString()[path.GetByteLength() - 1] == KRPathSeparator;
}

// The order of the tests matters: info is looked at only after ReadInfo has succeeded in filling
// it.
bool IsFolderOnDisk(IKRFile* file)
{
    TKRFileInfo info;
    return file->Exists() && file->ReadInfo(info) == KRNoErr && info.isFolder;
}

TKRDynamicString ReadPath(TKRiostream& stream)
{
    TKRDynamicString path;
    KRReadQuotedString(stream, path, false);
    KFBrowserConvertSeparators(path);
    return path;
}

} // namespace

TBrowserGroup::TBrowserGroup(int16_t nameListId, uint32_t groupKey, bool runtimeGroup)
    : fGroupKey(groupKey), fNameListId(nameListId), fDefaultPreviewLayout(KFBrowserLayoutSquare),
      fRuntimeGroup(runtimeGroup)
{
}

TBrowserGroup::~TBrowserGroup() = default;

void TBrowserGroup::Append(TBrowserFolder* folder)
{
    if (!fFolders.Append(folder))
        KR_THROW(KRErrOutOfMemory);
}

// Separators are handled before the duplicate search, since they all share one path and would
// otherwise collapse into a single entry.
void TBrowserGroup::AddFolder(TKRCountedPtr<TBrowserFolder>& out, const TKRString& path,
                              bool relative, bool runtime)
{
    TKRCountedPtrOut<TBrowserFolder> cell(&out);
    TKRDynamicString marker(KFBrowserSeparatorMarker);
    TKRDynamicString markerPath(marker);
    markerPath.AppendChar(KRPathSeparator);
    // A separator's own path, as its group's block keeps it, is the marker too: a group
    // of several separators reads back with all of them.
    if (path == marker || path == markerPath) {
        TKRCountedPtr<TBrowserFolder> separator;
        NewBrowserFolder(this, false, separator);
        if (!separator)
            KRThrow(KRErrOutOfMemory, KFBrowserGroupSourcePath, KFBrowserGroupLineNoSeparator);
        separator->SetPath(marker);
        Append(separator);
        cell.Assign(separator.Get());
        return;
    }
    // With the closing separator added, a path given with and without it compares equal in the
    // search below.
    TKRDynamicString folderPath(path);
    if (!EndsWithSeparator(folderPath))
        folderPath.AppendChar(KRPathSeparator);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetPathName(folderPath.GetCString(), true) != KRNoErr)
        KRThrow(KRErrOutOfMemory, KFBrowserGroupSourcePath, KFBrowserGroupLineNoFileObject);
    // A folder found here is answered as it stands and the relative and runtime arguments are
    // ignored: one first added as absolute stays absolute when the same path comes again as
    // relative.
    for (uint32_t i = 0; i < fFolders.GetCount(); ++i) {
        TBrowserFolder* folder = fFolders[i];
        if (folder && folder->GetPath().EqualsIgnoreCase(folderPath)) {
            cell.Assign(folder);
            return;
        }
    }
    // A folder missing from the disk is added all the same, so its entry survives the next write
    // of the block.
    const bool onDisk = IsFolderOnDisk(file);
    TKRCountedPtr<TBrowserFolder> folder;
    if (runtime)
        NewBrowserRuntimeFolder(this, onDisk, true, folder);
    else
        NewBrowserFolder(this, onDisk, folder);
    if (!folder)
        KRThrow(KRErrOutOfMemory, KFBrowserGroupSourcePath, KFBrowserGroupLineNoFolder);
    folder->SetPath(folderPath);
    folder->SetRelative(relative);
    Append(folder);
    cell.Assign(folder.Get());
}

// ReadToken relies on the current folder being set here and does not set it itself for the
// relative keys.
void TBrowserGroup::AddRelativeFolder(TKRCountedPtr<TBrowserFolder>& out, const TKRString& path)
{
    TKRDynamicString resolved;
    KFBrowserResolveFolderPath(resolved, path, true, false);
    AddFolder(out, resolved, true, false);
    fCurrentFolder = out.Get();
}

// The list may hold the last reference, so a caller that goes on using the folder needs its own,
// as MoveFolder has.
void TBrowserGroup::RemoveFolder(TBrowserFolder* folder)
{
    for (uint32_t i = 0; i < fFolders.GetCount(); ++i)
        if (fFolders[i] == folder) {
            fFolders.RemoveElements(i, 1);
            return;
        }
}

void TBrowserGroup::InsertFolder(uint32_t index, TBrowserFolder* folder)
{
    // In a list of 3, index 7 becomes 3 and the folder goes to the end.
    if (index > fFolders.GetCount())
        index = fFolders.GetCount();
    if (!fFolders.InsertAt(index, folder))
        KR_THROW(KRErrOutOfMemory);
}

// The current folder is cleared before reading, so that attributes ahead of the first folder token
// find none, and again on both ways out, so that the group keeps no extra reference. The list is
// not emptied here: the folders read join those already in it.
void TBrowserGroup::ReadBlock(TKRiostream& stream)
{
    fCurrentFolder = nullptr;
    try {
        TKRStreamBased::ReadBlock(stream);
    } catch (...) {
        fCurrentFolder = nullptr;
        throw;
    }
    fCurrentFolder = nullptr;
}

void TBrowserGroup::ReadToken(uint32_t key, TKRiostream& stream)
{
    TKRCountedPtr<TBrowserFolder> added;
    if (key == kAbsoluteKey || key == kRuntimeKey) {
        AddFolder(added, ReadPath(stream), false, key == kRuntimeKey);
        fCurrentFolder = added.Get();
    } else if (key == kRelativeKey || key == kOldRelativeKey) {
        AddRelativeFolder(added, ReadPath(stream));
    } else if (key == kUserKey) {
        // The folder is added as not relative, so a newly added one is written back under its full
        // path and not under this key.
        TKRDynamicString resolved;
        KFBrowserResolveFolderPath(resolved, ReadPath(stream), false, true);
        AddFolder(added, resolved, false, false);
        fCurrentFolder = added.Get();
    } else if (key == kCollapsedKey) {
        // The value is read even without a current folder, because the stream must move on to the
        // next token; the family and layout branches do the same.
        const bool collapsed = KRReadTokenBool(stream);
        if (fCurrentFolder)
            fCurrentFolder->SetCollapsed(collapsed);
    } else if (key == kFamilyKey) {
        const uint32_t family = KRReadTokenKey(stream);
        if (fCurrentFolder)
            fCurrentFolder->SetFamily(family);
    } else if (key == kLayoutKey) {
        const int32_t layout = KFBrowserPreviewLayoutFromKey(KRReadTokenKey(stream));
        if (fCurrentFolder)
            fCurrentFolder->SetPreviewLayout(layout);
    } else {
        TKRStreamBased::ReadToken(key, stream);
    }
}

void TBrowserGroup::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    TKRDynamicString programFolder;
    for (uint32_t i = 0; i < fFolders.GetCount(); ++i) {
        TBrowserFolder* folder = fFolders[i];
        if (!folder)
            continue;
        if (folder->IsRelative()) {
            // The program folder is looked up when the first relative folder turns up and then
            // reused for the others.
            if (programFolder.IsEmpty())
                KFBrowserGetProgramFolder(programFolder);
            TKRCountedPtr<IKRFile> file;
            KRNewFile(&file);
            if (!file)
                KR_THROW(KRErrOutOfMemory);
            file->SetPathName(folder->GetPath().GetCString(), true);
            TKRDynamicString relative;
            file->GetPathRelativeTo(relative, programFolder.GetCString());
            KRWriteQuotedToken(stream, kRelativeKey, relative, false);
        } else {
            KRWriteQuotedToken(stream, folder->IsRuntime() ? kRuntimeKey : kAbsoluteKey,
                               folder->GetPath(), false);
        }
        KRWriteBoolToken(stream, kCollapsedKey, folder->IsCollapsed());
        if (TBrowserFamily* family = folder->GetFamily())
            KRWriteKeyToken(stream, kFamilyKey, family->GetFamilyId());
        // A layout that is not set leaves no token, and neither does a missing family, while the
        // collapsed state is written for each folder.
        if (folder->GetPreviewLayout() != KFBrowserLayoutNotSet)
            KRWriteKeyToken(stream, kLayoutKey,
                            KFBrowserPreviewLayoutKey(folder->GetPreviewLayout()));
    }
}

uint32_t TBrowserGroup::GetSectionKey() { return fGroupKey; }
