// A folder's files: the scan (described files first, then the folder's other files of
// the family's types), adding one file, and the description file read and written.
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFileIterator.h"
#include "KRFilePaths.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "KRStreamBased.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderList.h"
#include "core/KFCode.h"
#include "windows/KFAlert.h"

namespace {

constexpr uint32_t kNameKey = KFCode("name");
constexpr uint32_t kFileKey = KFCode("file");
constexpr uint32_t kFileNameKey = KFCode("fNam");
constexpr uint32_t kDisplayNameKey = KFCode("dNam");
constexpr uint32_t kCommentKey = KFCode("comm");
constexpr uint32_t kDemoKey = KFCode("demo");

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

// Fills the entry it was given by reference, which must outlive the reader. Tokens may come in any
// order; a field whose token is missing keeps its initial value, and unknown keys go to the base
// class.
class TDescriptionEntryReader : public TKRStreamBased {
public:
    explicit TDescriptionEntryReader(TBrowserDescription& entry) : fEntry(entry) {}

    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        if (key == kFileNameKey)
            KRReadQuotedString(stream, fEntry.fileName, false);
        else if (key == kDisplayNameKey)
            KRReadQuotedString(stream, fEntry.displayName, false);
        else if (key == kCommentKey)
            KRReadQuotedString(stream, fEntry.comment, false);
        else if (key == kDemoKey)
            fEntry.demo = KRReadTokenBool(stream);
        else
            TKRStreamBased::ReadToken(key, stream);
    }

private:
    TBrowserDescription& fEntry;
};

// The folder's name and, when a list is given, its file entries. An entry whose file
// name leads out of the folder is dropped: the browser would rename, move, delete or
// save over a file that is not the folder's.
class TDescriptionFileReader : public TKRStreamBased {
public:
    // With a null list only the name is kept: 'file' blocks then go to the base class like unknown
    // tokens. ReadDescribedName uses it this way.
    explicit TDescriptionFileReader(TKRClassArray<TBrowserDescription>* entries) : fEntries(entries)
    {
    }

    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        // The first name counts; a later one goes to the base class. The flag tells a name that is
        // empty from a file that gives none.
        if (key == kNameKey && !hasName) {
            KRReadQuotedString(stream, name, false);
            hasName = true;
        } else if (key == kFileKey && fEntries) {
            TBrowserDescription entry;
            TDescriptionEntryReader reader(entry);
            // The whole block is read before the entry is judged, so the stream stands behind it
            // even when the entry is dropped. Only a failed append raises.
            reader.ReadBlock(stream);
            if (KFBrowserIsPlainFileName(entry.fileName) && !fEntries->Append(entry))
                KR_THROW(KRErrOutOfMemory);
        } else {
            TKRStreamBased::ReadToken(key, stream);
        }
    }

    TKRDynamicString name;
    bool hasName = false;

private:
    TKRClassArray<TBrowserDescription>* fEntries;
};

// Errors from opening and from parsing both reach the caller as exceptions. ReadDescribedName
// answers them with false, Rescan with an alert.
void ReadDescriptionFile(IKRFile* file, TDescriptionFileReader& reader)
{
    TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderUTF8, KRFileStreamWindowSize,
                              nullptr);
    if (stream.Failed())
        KR_THROW(KRErrBadFormat);
    reader.ReadBlock(stream);
}

// The keys are those TDescriptionEntryReader reads, so a field added to one needs its counterpart
// in the other, or it is lost at the next save.
void WriteEntry(TKRiostream& stream, const TKRString& fileName, const TKRString& displayName,
                const TKRString& comment, bool demo)
{
    KRWriteBeginBlock(stream, kFileKey, false);
    KRWriteQuotedToken(stream, kFileNameKey, fileName, false);
    KRWriteQuotedToken(stream, kDisplayNameKey, displayName, false);
    KRWriteQuotedToken(stream, kCommentKey, comment, false);
    KRWriteBoolToken(stream, kDemoKey, demo);
    KRWriteEndBlock(stream);
}

// A folder that bears the file's name, or an object whose info cannot be read, does not count as a
// file.
bool IsFileOnDisk(IKRFile* file)
{
    TKRFileInfo info;
    return file->Exists() && file->ReadInfo(info) == KRNoErr && !info.isFolder;
}

} // namespace

// "Pad.prs" passes; "", ".", "..", "sub/Pad.prs" and "C:Pad.prs" do not. Only the exact one-dot
// and two-dot names are refused, so "..." and ".prs" pass.
bool KFBrowserIsPlainFileName(const TKRString& name)
{
    if (name.IsEmpty())
        return false;
    const char* text = name.GetCString();
    const uint32_t length = name.GetByteLength();
    for (uint32_t i = 0; i < length; ++i)
        if (text[i] == '\\' || text[i] == '/' || text[i] == ':')
            return false;
    const bool dots =
        (length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.');
    return !dots;
}

// False covers every way of having no file: no name in the string list, a path that is refused, or
// a file that is missing. The caller's pointer is assigned on the last step, once the file is
// known to exist.
bool KFBrowserLocateDescriptionFile(TKRCountedPtr<IKRFile>& out, const TKRString& folderPath,
                                    bool create)
{
    TKRCountedPtrOut<IKRFile> cell(&out);
    TKRDynamicString name;
    if (KRGetIndexedStringCurrent(name, KFBrowserStrings, KFBrowserDescriptionFileItem) !=
            KRNoErr ||
        name.IsEmpty())
        return false;
    TKRDynamicString path(folderPath);
    if (path.IsEmpty() || path.GetCString()[path.GetByteLength() - 1] != KRPathSeparator)
        path.AppendChar(KRPathSeparator);
    path.Append(name);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetPathName(path.GetCString(), false) != KRNoErr)
        return false;
    // The result of Create is not looked at, because the Exists test that follows decides for both
    // cases.
    if (!file->Exists() && create)
        file->Create();
    if (!file->Exists())
        return false;
    cell.Assign(file.Get());
    return true;
}

bool TBrowserFolder::ReadDescribedName(TKRString& name)
{
    TKRCountedPtr<IKRFile> file;
    if (!KFBrowserLocateDescriptionFile(file, fPath, false))
        return false;
    // A file that cannot be read names nothing: the folder keeps the name of its path.
    try {
        // No list is passed, as only the name is wanted. On false the caller's string is left as
        // it was.
        TDescriptionFileReader reader(nullptr);
        ReadDescriptionFile(file, reader);
        if (!reader.hasName)
            return false;
        name = reader.name;
        return true;
    } catch (const TKRException&) {
        return false;
    }
}

void TBrowserFolder::ReadDescriptions()
{
    // Emptied first, so a folder without a description file ends with no descriptions. Entries are
    // appended as they are read, so those before an error remain and Rescan goes on with them.
    fDescriptions.SetCount(0);
    TKRCountedPtr<IKRFile> file;
    if (!KFBrowserLocateDescriptionFile(file, fPath, false))
        return;
    TDescriptionFileReader reader(&fDescriptions);
    ReadDescriptionFile(file, reader);
}

// Rebuilds the file list in two passes, described files first and then what else the disk holds;
// without a family or a folder on the disk it changes nothing. Unless subfolders are asked for,
// the present ones stay.
void TBrowserFolder::Rescan(bool withSubfolders)
{
    if (!fOnDisk || !fFamily)
        return;
    fFiles.SetCount(0);
    // An empty index matches the empty file list, so it is marked valid at once. AddFile then
    // extends it file by file and the second pass needs no rebuild.
    fPathIndex.clear();
    fPathIndexValid = 1;
    fPreviewsLoaded = 0;
    if (withSubfolders) {
        fHasSubfolders = 0;
        fSubfolders.SetCount(0);
    }
    // Both passes filter by the family's types, so these must be loaded before the first
    // FindForFile.
    fFamily->LoadFileTypesIfPending();
    TKRFileTypeList& types = fFamily->GetFileTypes();

    try {
        ReadDescriptions();
    } catch (const TKRException&) {
        // The file is located again just to show its path in the alert. If that fails the path
        // stays empty, and the scan carries on either way.
        TKRCountedPtr<IKRFile> described;
        TKRDynamicString path;
        if (KFBrowserLocateDescriptionFile(described, fPath, false))
            described->GetPathName(path);
        KFShowAlertFromStringList(KFBrowserStrings, KFBrowserUnreadableDescriptionItem, path);
    }
    for (uint32_t i = 0; i < fDescriptions.GetCount(); ++i) {
        TKRDynamicString path(fPath);
        path.Append(fDescriptions[i].fileName);
        KFBrowserConvertSeparators(path);
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        if (!file || file->SetPathName(path.GetCString(), false) != KRNoErr ||
            !IsFileOnDisk(file) || !types.FindForFile(file))
            continue;
        TKRCountedPtr<TBrowserFile> added;
        // No lookup and no validation here: each described file that passed the tests above gets
        // its own object, in the order of the description file, and only these are marked as
        // described.
        AddFile(path, added, false, false);
        if (added)
            added->SetDescribed(true);
    }

    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, fPath.GetCString(), nullptr, true);
    if (!iterator)
        KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath, KFBrowserFolderLineNoIterator);
    TKRCountedPtr<IKRFile> entry;
    KRNewFile(&entry);
    if (!entry)
        KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath, KFBrowserFolderLineNoEntry);
    for (iterator->First(entry); iterator->HasEntry(); iterator->Next(entry)) {
        TKRDynamicString path;
        entry->GetPathName(path);
        if (!entry->IsFolder()) {
            if (!types.FindForFile(entry))
                continue;
            TKRCountedPtr<TBrowserFile> added;
            // With reuse on, a path from the first pass is found in the index and not added twice.
            // If the disk gives A and B and only B is described, the list becomes B, A. New files
            // must also pass Validate.
            AddFile(path, added, true, true);
        } else if (withSubfolders) {
            // Set as soon as the disk shows a subfolder, even if no object can be made for it
            // below.
            fHasSubfolders = 1;
            TKRCountedPtr<TBrowserFolder> made;
            MakeSubfolder(path, &made);
            if (!made)
                continue;
            made->fParentFolder = this;
            if (!fSubfolders.Append(made))
                KR_THROW(KRErrOutOfMemory);
        }
    }
    if (withSubfolders) {
        // The same order as a rebuilt list.
        TKRCountedPtrArray<TBrowserFolder> sorted;
        // An insertion sort by display name: C, A, B grows as C, then A C, then A B C. A folder
        // goes behind those with an equal name, so ties keep the order of the disk.
        sorted = fSubfolders;
        fSubfolders.SetCount(0);
        for (uint32_t i = 0; i < sorted.GetCount(); ++i) {
            uint32_t at = 0;
            while (at < fSubfolders.GetCount() &&
                   !(sorted[i]->GetDisplayName() < fSubfolders[at]->GetDisplayName()))
                ++at;
            if (!fSubfolders.InsertAt(at, sorted[i]))
                KR_THROW(KRErrOutOfMemory);
        }
    }
}

// With reuse, a file already known under the path is answered and nothing is added. Otherwise the
// family makes a new one, which joins the list unless validation is asked for and fails.
void TBrowserFolder::AddFile(const TKRString& path, TKRCountedPtr<TBrowserFile>& out, bool reuse,
                             bool requireValid)
{
    TKRCountedPtrOut<TBrowserFile> cell(&out);
    if (reuse) {
        // The index is rebuilt from the file list only when a lookup needs it, so code that makes
        // it stale has just to clear the flag.
        if (!fPathIndexValid) {
            fPathIndex.clear();
            for (uint32_t i = 0; i < fFiles.GetCount(); ++i)
                IndexFile(fFiles[i]);
            fPathIndexValid = 1;
        }
        const auto found = fPathIndex.find(PathKey(path));
        if (found != fPathIndex.end()) {
            cell.Assign(found->second);
            return;
        }
    }
    TKRCountedPtr<TBrowserFile> file;
    if (fFamily)
        fFamily->CreateFile(this, file);
    if (!file)
        KRThrow(KRErrOutOfMemory, KFBrowserFolderSourcePath, KFBrowserFolderLineNoFile);
    // The new file is none of the indexed ones yet.
    const uint8_t indexed = fPathIndexValid;
    // The flag is put back after SetFile because the index still agrees with the list; the new
    // file enters both further down.
    file->SetFile(path);
    fPathIndexValid = indexed;
    // Assigned before validation, so a caller can receive a file that is not in the folder's list.
    cell.Assign(file.Get());
    if (requireValid && !file->Validate())
        return;
    file->LoadDescription();
    if (!fFiles.Append(file))
        KR_THROW(KRErrOutOfMemory);
    // A stale index is left alone, since the next lookup rebuilds it with this file included.
    if (fPathIndexValid)
        IndexFile(file);
}

// Upper case makes paths that differ only in case share a key. Storing and lookup must both go
// through here, or files would be missed and added again.
std::string TBrowserFolder::PathKey(const TKRString& path)
{
    TKRDynamicString upper(path);
    KRMakeUpperCase(&upper);
    return std::string(upper.GetCString(), upper.GetByteLength());
}

void TBrowserFolder::IndexFile(TBrowserFile* file)
{
    if (!file)
        return;
    TKRDynamicString path;
    file->GetPath(path);
    // The first file of a path is the one a lookup answers.
    fPathIndex.emplace(PathKey(path), file);
}

void TBrowserFolder::WriteDescriptionFile()
{
    TKRCountedPtr<IKRFile> file;
    if (!KFBrowserLocateDescriptionFile(file, fPath, true))
        KRThrow(KRErrBadParameter, KFBrowserFolderSourcePath, KFBrowserFolderLineNoDescriptionFile);
    // The descriptions on the disk stay whole until the new file is complete.
    TKRReplacingFile target(file);
    {
        TKRfstreamFromFile stream(target.GetTemporary(), KRFilePermissionWrite, KRTranscoderUTF8,
                                  KRFileStreamWindowSize, nullptr);
        if (stream.Failed())
            KR_THROW(KRErrCannotCreate);
        KRAttachTokenState(stream);
        KRWriteAnonymousBeginBlock(stream);
        KRWriteQuotedToken(stream, kNameKey, fDisplayName, false);
        for (uint32_t i = 0; i < fDescriptions.GetCount(); ++i) {
            const TBrowserDescription& entry = fDescriptions[i];
            TKRDynamicString path(fPath);
            path.Append(entry.fileName);
            TKRCountedPtr<IKRFile> described;
            KRNewFile(&described);
            // An entry whose file is gone is left out of the new file, but stays in the
            // descriptions held in memory.
            if (!described || described->SetPathName(path.GetCString(), false) != KRNoErr ||
                !described->Exists())
                continue;
            WriteEntry(stream, entry.fileName, entry.displayName, entry.comment, entry.demo != 0);
        }
        for (uint32_t i = 0; i < fFiles.GetCount(); ++i) {
            TBrowserFile* browserFile = fFiles[i];
            // Files that have a description were dealt with in the first loop. This one adds the
            // rest, so a file is not written once from each list.
            if (!browserFile || FindDescription(browserFile->GetFileName()))
                continue;
            WriteEntry(stream, browserFile->GetFileName(), browserFile->GetDisplayName(),
                       browserFile->GetComment(), browserFile->IsDemo());
        }
        KRWriteEndBlock(stream);
        // Closed and checked inside the scope: an error raised here skips PutInPlace, so an
        // incomplete file does not replace the old one.
        RaiseIf(stream.Close());
    }
    target.PutInPlace();
}
