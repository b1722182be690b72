// The folder object, its interface, its subfolders and its tree rows; the scan of its
// files and its description file are in BrowserFolderScan.cpp.
#include "browser/BrowserFolder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KRClassArray.h"
#include "KRException.h"
#include "KRFileIterator.h"
#include "KRFilePaths.h"
#include "KRFixedString.h"
#include "KRResourceFile.h"
#include "KRUnknownInterface.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserGroup.h"
#include "lists/KFHierarchicalListPart.h"
#include "parts/KFDragDrop.h"

// {7C2E5A41-9B3D-4F60-A1E8-3D5B9C07F214}
const KRInterfaceId g_BrowserFolderInterfaceID =
    KRMakeInterfaceId(0x7C2E5A41, 0x9B3D, 0x4F60, 0xA1, 0xE8, 0x3D, 0x5B, 0x9C, 0x07, 0xF2, 0x14);

namespace {

// The length is passed along, so the text does not end early at a zero byte.
std::string Std(const TKRString& text)
{
    return std::string(text.GetCString(), text.GetByteLength());
}

// The path without its trailing separator.
std::string Trimmed(const TKRString& path)
{
    // Removes every trailing separator, not just one. A path made only of separators becomes
    // empty.
    std::string text = Std(path);
    while (!text.empty() && text.back() == KRPathSeparator)
        text.pop_back();
    return text;
}

// Expects a trimmed path, since a trailing separator would give an empty name. Text with no
// separator comes back whole.
std::string LastComponent(const std::string& path)
{
    const std::size_t cut = path.rfind(KRPathSeparator);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A path with no separator has no parent and gives an empty string, which UpdateDisplayName tests
// for.
std::string ParentOf(const std::string& path)
{
    const std::size_t cut = path.rfind(KRPathSeparator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// True only if the path is accepted, the entry exists, its information can be read and it is
// marked as a folder. Any failure counts as no folder.
bool FolderExists(const std::string& path)
{
    if (path.empty())
        return false;
    TKRCountedPtr<IKRFile> folder;
    KRNewFile(&folder);
    TKRFileInfo info;
    return folder && folder->SetPathName(path.c_str(), true) == KRNoErr && folder->Exists() &&
           folder->ReadInfo(info) == KRNoErr && info.isFolder;
}

// The vector holds counted references, so no folder is lost while the array's slots are
// overwritten one by one. Folders with equal names keep their scan order, and a null entry raises
// before anything is moved.
void SortByDisplayName(TKRCountedPtrArray<TBrowserFolder>& folders)
{
    std::vector<TKRCountedPtr<TBrowserFolder>> sorted;
    for (uint32_t i = 0; i < folders.GetCount(); ++i) {
        if (!folders[i])
            KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath, KFBrowserFolderLineNullSubfolder);
        sorted.emplace_back(folders[i]);
    }
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TKRCountedPtr<TBrowserFolder>& a, const TKRCountedPtr<TBrowserFolder>& b) {
            return a->GetDisplayName() < b->GetDisplayName();
        });
    for (uint32_t i = 0; i < sorted.size(); ++i)
        folders.SetElem(i, sorted[i].Get());
}

} // namespace

// ---- TBrowserFolder

TBrowserFolder::TBrowserFolder(TBrowserGroup* group, bool onDisk)
    : fOnDisk(onDisk), fNeedsRescan(1), fHasSubfolders(0), fCollapsed(0), fUserFlag(0),
      fPreviewLayout(-1), fFamily(nullptr), fGroup(group), fPreviewsLoaded(0), fRelative(1),
      fParentFolder(nullptr)
{
}

TBrowserFolder::~TBrowserFolder() = default;

// The slot must point to a counted pointer of the very interface asked for, because it is cast
// without a check. Identifiers not handled here go to the base class.
KRErr TBrowserFolder::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == g_BrowserFolderInterfaceID) {
        if (!slot)
            return KRErrBadParameter;
        KRAssignCountedRef<IBrowserFolder>(
            static_cast<TKRCountedPtr<IBrowserFolder>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    if (id == IID_IUnknown) {
        if (!slot)
            return KRErrBadParameter;
        // The cast through TKRCountedObject fixes which base supplies the pointer, so repeated
        // requests for IKRUnknown on one folder give the same one.
        KRAssignCountedRef<IKRUnknown>(static_cast<TKRCountedPtr<IKRUnknown>*>(slot)->GetCell(),
                                       static_cast<TKRCountedObject*>(this));
        return KRNoErr;
    }
    return TKRCountedObject::QueryInterface(id, slot);
}

uint32_t TBrowserFolder::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TBrowserFolder::Release() { return TKRCountedObject::Release(); }

bool TBrowserFolder::IsRuntime() { return false; }

// A separator is known only by its display name, so a folder whose name equals the marker is
// treated as one.
bool TBrowserFolder::IsSeparator() const
{
    return fDisplayName == TKRDynamicString(KFBrowserSeparatorMarker);
}

void TBrowserFolder::SetNameFromPath()
{
    const std::string name = LastComponent(Trimmed(fPath));
    fDisplayName.SetText(name.data(), static_cast<uint32_t>(name.size()));
}

// A name from the description wins, and the last part of the path is the fallback. SetPath calls
// this, so fPath is already set by then.
void TBrowserFolder::UpdateDisplayName()
{
    TKRDynamicString name;
    if (ReadDescribedName(name))
        fDisplayName = name;
    else
        SetNameFromPath();
}

// The subfolder inherits this folder's group and family. SetPath then names it and finds out
// whether it has subfolders of its own.
void TBrowserFolder::MakeSubfolder(const TKRString& path, TKRCountedPtr<TBrowserFolder>* out)
{
    if (!out)
        KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath, KFBrowserFolderLineNoOutFolder);
    NewBrowserFolder(fGroup, true, *out);
    (*out)->SetFamilyObject(fFamily);
    (*out)->SetPath(path);
}

// The flag alone can be set while the list is still empty, because a scan in mode 0 notes that
// subfolders exist without making them.
bool TBrowserFolder::HasSubfolders() { return fHasSubfolders || fSubfolders.GetCount() != 0; }

void TBrowserFolder::RescanIfNeeded()
{
    if (!fNeedsRescan)
        return;
    // The mark is cleared only after the scan, so a scan that raises leaves the folder due for
    // another.
    Rescan(false);
    fNeedsRescan = 0;
}

void TBrowserFolder::RescanIfNeededOrForced(bool force)
{
    if (!fNeedsRescan && !force)
        return;
    Rescan(false);
    fNeedsRescan = 0;
}

// The files stay in the list; only their previews go, and the flag records that they are no longer
// loaded.
void TBrowserFolder::DropPreviews()
{
    for (uint32_t i = 0; i < fFiles.GetCount(); ++i)
        if (TBrowserFile* file = fFiles[i])
            file->DropPreview();
    fPreviewsLoaded = 0;
}

// Keeps the rule that fPath ends in a separator. The scan in mode 0 empties the subfolder list and
// sets only the flag; the objects are made later, when the tree asks for them.
void TBrowserFolder::SetPath(const TKRString& path)
{
    fPath = path;
    if (fPath.IsEmpty() || fPath.GetCString()[fPath.GetByteLength() - 1] != KRPathSeparator)
        fPath.AppendChar(KRPathSeparator);
    UpdateDisplayName();
    ScanSubfolders(0);
}

// A folder that already has another family keeps it, and the call does nothing.
void TBrowserFolder::SetFamily(uint32_t familyId)
{
    if (fFamily && fFamily->GetFamilyId() != familyId)
        return;
    TKRCountedPtr<TBrowserFamily> found;
    GetBrowserDB()->FindFamily(found, familyId);
    fFamily = found.Get();
}

// Mode 0 stops at the first subfolder and only sets the flag. Mode 2 keeps the objects already
// known, and mode 1 builds the list anew. A full scan ends with the list sorted by display name.
void TBrowserFolder::ScanSubfolders(int32_t mode)
{
    fHasSubfolders = 0;
    // Mode 2 must keep the old list here, since the search below looks in it for objects to use
    // again.
    if (mode != 2)
        fSubfolders.SetCount(0);
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, fPath.GetCString(), nullptr, true);
    if (!iterator)
        KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath,
                KFBrowserFolderLineNoSubfolderIterator);
    TKRCountedPtr<IKRFile> entry;
    KRNewFile(&entry);
    if (!entry)
        KRThrow(KRErrOutOfMemory, KFBrowserFolderSourcePath, KFBrowserFolderLineNoSubfolderEntry);
    TKRCountedPtrArray<TBrowserFolder> collected;
    for (iterator->First(entry); iterator->HasEntry(); iterator->Next(entry)) {
        if (!entry->IsFolder())
            continue;
        fHasSubfolders = 1;
        if (mode == 0)
            return;
        TKRDynamicString path;
        entry->GetPathName(path);
        TKRCountedPtr<TBrowserFolder> made;
        MakeSubfolder(path, &made);
        // The runtime folder's MakeSubfolder can leave the pointer null for an entry it does not
        // want, and that entry is skipped.
        if (!made)
            continue;
        // A known subfolder with the same path is preferred to the new object, so its files, marks
        // and own subfolders survive the scan.
        TBrowserFolder* kept = nullptr;
        for (uint32_t i = 0; i < fSubfolders.GetCount() && !kept; ++i)
            if (fSubfolders[i] && fSubfolders[i]->GetPath() == made->GetPath())
                kept = fSubfolders[i];
        if (!kept) {
            kept = made.Get();
            kept->fParentFolder = this;
        }
        if (!collected.Append(kept))
            KR_THROW(KRErrOutOfMemory);
    }
    // The list is replaced only after the whole pass, which is also how subfolders that are gone
    // from the disk drop out of it.
    fSubfolders = collected;
    SortByDisplayName(fSubfolders);
}

// Refreshes the subfolders on every level below and marks each for a rescan at its next use. The
// folder on which it is called is not marked itself.
void TBrowserFolder::MarkTree()
{
    ScanSubfolders(2);
    for (uint32_t i = 0; i < fSubfolders.GetCount(); ++i) {
        TBrowserFolder* subfolder = fSubfolders[i];
        subfolder->fNeedsRescan = 1;
        if (subfolder->HasSubfolders())
            subfolder->MarkTree();
    }
}

// Finds the file by identity and not by name. A file that is not in the list changes nothing.
void TBrowserFolder::RemoveFile(TBrowserFile* file)
{
    for (uint32_t i = 0; i < fFiles.GetCount(); ++i)
        if (fFiles[i] == file) {
            fFiles.RemoveElements(i, 1);
            // The files after the removed one shift down, so an index built on the old positions
            // no longer holds.
            fPathIndexValid = 0;
            return;
        }
}

bool TBrowserFolder::TakeFile(TBrowserFile* file, bool move)
{
    if (!file)
        return false;
    // Keeps the file alive, since RemoveFile may drop the last other reference to it.
    TKRCountedPtr<TBrowserFile> held(file);
    TBrowserFolder* oldFolder = file->GetFolder();
    const bool done = file->CopyOrMoveTo(this, move, true);
    if (done && move && oldFolder)
        oldFolder->RemoveFile(file);
    return done;
}

// A file object of this folder's own family is copied, or moved when the mode is 1. Anything else,
// including data that yields no browser file, goes to the family to make a new file from.
bool TBrowserFolder::AcceptDrop(IKFDropCandidate* data, uint32_t flavor, int32_t mode)
{
    if (!fFamily)
        return false;
    if (data && flavor == fFamily->GetFamilyId()) {
        void* object = nullptr;
        if (data->GetFlavorData(flavor, mode, object) == 0 && object) {
            TBrowserFile* file = dynamic_cast<TBrowserFile*>(static_cast<IKRUnknown*>(object));
            if (file) {
                // A drop onto the folder the file already belongs to is refused, in either mode.
                if (file->GetFolder() == this)
                    return false;
                return TakeFile(file, mode == 1);
            }
        }
    }
    return fFamily->NewFileFromData(this, data, flavor, mode);
}

// On entry context->row is the row under which the subfolders go. AddOwnRow calls back into this
// method, so the two together walk the whole tree.
void TBrowserFolder::AddRowsToTree(TBrowserTreeContext* context, TKFHierarchicalListPart* tree)
{
    if (!context || !tree)
        KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath, KFBrowserFolderLineNoTree);
    if (fSubfolders.GetCount() == 0)
        ScanSubfolders(1);
    // The parent's row is copied because each AddOwnRow overwrites context->row.
    const uint32_t parent = context->row;
    uint32_t previous = KFHierarchicalNoItem;
    for (uint32_t i = 0; i < fSubfolders.GetCount(); ++i) {
        TBrowserFolder* subfolder = fSubfolders[i];
        const bool first = previous == KFHierarchicalNoItem;
        // The first row goes in as a child of the parent, and each later one beside the row before
        // it. If the parent is row 5 and its first child gets row 6, the next subfolder is added
        // with target 6. A skipped subfolder leaves the target as it was.
        const uint32_t row = subfolder->AddOwnRow(context, tree, first ? parent : previous, first);
        if (row != KFHierarchicalNoItem)
            previous = row;
    }
}

uint32_t TBrowserFolder::AddOwnRow(TBrowserTreeContext* context, TKFHierarchicalListPart* tree,
                                   uint32_t target, bool asChild)
{
    const bool separator = IsSeparator();
    // A folder that is not on disk gets no row unless it is a separator.
    if (!fOnDisk && !separator)
        return KFHierarchicalNoItem;
    TKRClassArray<TKRString255> names;
    if (!separator && !names.Append(TKRString255(fDisplayName)))
        KR_THROW(KRErrOutOfMemory);
    const uint32_t row = tree->InsertItem(names, !separator && HasSubfolders(), asChild, target);
    // The two arrays run in step: a row's id and its folder share the same index.
    if (!context->rowIds.Append(row) || !context->rowFolders.Append(this))
        KR_THROW(KRErrOutOfMemory);
    // Must be set before the call below, which reads it as the parent for this folder's
    // subfolders.
    context->row = row;
    if (!separator)
        AddRowsToTree(context, tree);
    return row;
}

// Letter case is ignored and the first match wins. The pointer leads into the array itself, so it
// must not be kept across changes to the descriptions.
TBrowserDescription* TBrowserFolder::FindDescription(const TKRString& fileName)
{
    for (uint32_t i = 0; i < fDescriptions.GetCount(); ++i)
        if (fDescriptions[i].fileName.EqualsIgnoreCase(fileName))
            return &fDescriptions[i];
    return nullptr;
}

// When there is no entry, the three results are left untouched.
bool TBrowserFolder::GetDescription(const TKRString& fileName, TKRString& displayName,
                                    TKRString& comment, uint8_t& demo)
{
    TBrowserDescription* entry = FindDescription(fileName);
    if (!entry)
        return false;
    displayName = entry->displayName;
    comment = entry->comment;
    demo = entry->demo;
    return true;
}

// ---- TBrowserRuntimeFolder

TBrowserRuntimeFolder::TBrowserRuntimeFolder(TBrowserGroup* group, bool onDisk,
                                             bool showOnlySpecial)
    : TBrowserFolder(group, onDisk), fShowOnlySpecial(showOnlySpecial)
{
}

bool TBrowserRuntimeFolder::IsRuntime() { return true; }

void TBrowserRuntimeFolder::UpdateDisplayName()
{
    // Without the special filter the name is left alone here, so SetPath does not rename the
    // folder.
    if (!fShowOnlySpecial)
        return;
    const std::string self = Trimmed(fPath);
    const std::string up = ParentOf(self);
    const std::string upName = LastComponent(up);
    const std::string twoUp = ParentOf(up);
    if (!up.empty() && !twoUp.empty() && FolderExists(twoUp)) {
        // The name joins the two levels above the folder. For the parts a, b, c and d, with d the
        // folder itself, it becomes "b c", provided that a folder exists at the path ending in b.
        const std::string name = LastComponent(twoUp) + " " + upName;
        fDisplayName.SetText(name.data(), static_cast<uint32_t>(name.size()));
        return;
    }
    TBrowserFolder::UpdateDisplayName();
}

// With the filter on, only entries named in the KFBrowserSpecialFolders strings become folders.
// For others the result stays null, which ScanSubfolders skips.
void TBrowserRuntimeFolder::MakeSubfolder(const TKRString& path, TKRCountedPtr<TBrowserFolder>* out)
{
    if (!fShowOnlySpecial) {
        TBrowserFolder::MakeSubfolder(path, out);
        return;
    }
    if (!out)
        KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath, KFBrowserFolderLineNoOutFolder);
    *out = nullptr;
    const std::string entryName = LastComponent(Trimmed(path));
    TKRDynamicString name;
    name.SetText(entryName.data(), static_cast<uint32_t>(entryName.size()));
    // Lowered before the comparison, so the case used on disk does not matter.
    name.MakeLower();
    for (int32_t n = 1; n <= KFBrowserSpecialFolderCount; ++n) {
        TKRDynamicString special;
        if (KRGetIndexedStringCurrent(special, KFBrowserSpecialFolders, n) != KRNoErr ||
            !(special == name))
            continue;
        // The filter is off for the new folder, so everything below a special folder is listed and
        // not only special names.
        NewBrowserRuntimeFolder(fGroup, true, false, *out);
        if (!(*out)->GetFamily())
            (*out)->SetFamilyObject(fFamily);
        (*out)->SetPath(path);
        TKRDynamicString shown;
        if (KRGetIndexedStringCurrent(shown, KFBrowserSpecialFolderNames, n) == KRNoErr)
            (*out)->SetDisplayName(shown);
        return;
    }
}

// ---- factories

void NewBrowserFolder(TBrowserGroup* group, bool onDisk, TKRCountedPtr<TBrowserFolder>& out)
{
    // The new object goes straight into the caller's counted pointer, so there is no raw pointer
    // for the caller to release.
    TKRCountedPtrOut<TBrowserFolder>(&out).AdoptNew(new TBrowserFolder(group, onDisk));
}

void NewBrowserRuntimeFolder(TBrowserGroup* group, bool onDisk, bool showOnlySpecial,
                             TKRCountedPtr<TBrowserFolder>& out)
{
    TKRCountedPtrOut<TBrowserFolder>(&out).AdoptNew(
        new TBrowserRuntimeFolder(group, onDisk, showOnlySpecial));
}
