/*
 * Turns folder paths from token files into absolute ones, reads lists of folders, and names and
 * sets up new folders. KFBrowserReadFolderList opens either a folder, whose subfolders become the
 * entries, or a token file, whose tokens append to the caller's list in file order; a layout token
 * acts on the entry appended last, so order carries meaning. Relative paths there start from
 * KFBrowserGetProgramFolder. Creating a folder through KFBrowserResolveFolderPath runs on into
 * KFBrowserSetUpNewFolder, which writes its files with KFBrowserWriteFolderNameFile. Failures are
 * raised as exceptions, except in the template lists, where reading simply stops.
 */
#include "browser/BrowserFolderList.h"

#include <string>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFileIterator.h"
#include "KRFilePaths.h"
#include "KRFileTypeList.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "KRStreamBased.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "core/KFApplication.h"

namespace {

constexpr uint32_t kFamilyKey = KFCode("bfid");
constexpr uint32_t kDefaultLayoutKey = KFCode("dpfo");
constexpr uint32_t kFolderKey = KFCode("fold");
constexpr uint32_t kLayoutKey = KFCode("pfor");
constexpr uint32_t kSeparatorKey = KFCode("sepa");
constexpr uint32_t kNameKey = KFCode("name");
constexpr uint32_t kTextType = KFCode("TEXT");

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

// A null result becomes an out-of-memory exception here, so callers use the file object without
// testing it.
void NewFileObject(TKRCountedPtr<IKRFile>& file)
{
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
}

// The object must exist and its info must say folder; a plain file of that name, a path that is
// refused or info that cannot be read all answer false.
bool FolderExists(const TKRString& path)
{
    TKRCountedPtr<IKRFile> folder;
    NewFileObject(folder);
    TKRFileInfo info;
    return folder->SetPathName(path.GetCString(), true) == KRNoErr && folder->Exists() &&
           folder->ReadInfo(info) == KRNoErr && info.isFolder;
}

bool ReadString(int16_t list, int32_t item, TKRString& text)
{
    return KRGetIndexedStringCurrent(text, list, item) == KRNoErr;
}

// Compares without regard to case, because two spellings of one folder path should not give two
// entries. It is a linear search, run for each folder of a family.
bool AlreadyListed(const TBrowserFolderList& list, const TKRString& path)
{
    for (uint32_t i = 0; i < list.entries.GetCount(); ++i)
        if (list.entries[i].path.EqualsIgnoreCase(path))
            return true;
    return false;
}

void AppendEntry(TBrowserFolderList& list, const TKRString& path, int32_t layout)
{
    TBrowserFolderListEntry* entry = list.entries.AppendNew();
    entry->path = path;
    entry->previewLayout = layout;
}

// Takes the direct subfolders in the iterator's order. Their layout stays unset, as a bare folder
// on the disk says nothing about previews.
void ListSubfolders(IKRFile* folder, TBrowserFolderList& list)
{
    TKRDynamicString folderPath;
    folder->GetPathName(folderPath);
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, folderPath.GetCString(), nullptr, true);
    if (!iterator)
        KR_THROW(KRErrOutOfMemory);
    TKRCountedPtr<IKRFile> entry;
    NewFileObject(entry);
    // One file object is refilled on each step, so the path has to be copied into the list before
    // Next moves it on.
    for (iterator->First(entry); iterator->HasEntry(); iterator->Next(entry)) {
        if (!entry->IsFolder())
            continue;
        TKRDynamicString path;
        entry->GetPathName(path);
        AppendEntry(list, path, KFBrowserLayoutNotSet);
    }
}

// The folder's own layout wins, then the default of its group, then square. A family's entries
// therefore get a definite layout, while those from 'fold' tokens start out unset.
int32_t FolderLayout(TBrowserFolder* folder)
{
    if (folder->GetPreviewLayout() != KFBrowserLayoutNotSet)
        return folder->GetPreviewLayout();
    if (TBrowserGroup* group = folder->GetGroup())
        if (group->GetDefaultPreviewLayout() != KFBrowserLayoutNotSet)
            return group->GetDefaultPreviewLayout();
    return KFBrowserLayoutSquare;
}

void ReadFamilyFolders(uint32_t familyId, TBrowserFolderList& list)
{
    TKRCountedPtrArray<TBrowserFolder> folders;
    GetBrowserDB()->CollectFoldersOfFamily(familyId, folders);
    for (uint32_t i = 0; i < folders.GetCount(); ++i) {
        TKRDynamicString resolved;
        KFBrowserResolveFolderPath(resolved, folders[i]->GetPath(), true, false);
        // The duplicate test looks at the whole list, so a folder that an earlier token added is
        // not repeated by its family. It comes first because it needs no disk access.
        if (AlreadyListed(list, resolved) || !FolderExists(resolved))
            continue;
        AppendEntry(list, resolved, FolderLayout(folders[i]));
    }
}

// Raw tokens up to the closing brace; a reader error raises its own code.
void ReadFolderListTokens(TKRiostream& stream, TBrowserFolderList& list)
{
    // The opening brace is consumed before the loop, so the first closing brace met is taken as
    // the end of the list.
    KRReadBeginBlock(stream);
    char token[KRTokenBufferSize];
    for (;;) {
        RaiseIf(KRReadRawToken(stream, token, false));
        if (KRIsEndBlock(token))
            return;
        const uint32_t key = KRKeyFromString(token);
        if (key == kFamilyKey) {
            // The value must be read from the stream in each branch even if it turns out to be of
            // no use; left unread, it would be taken for the next key.
            ReadFamilyFolders(KRReadTokenKey(stream), list);
        } else if (key == kDefaultLayoutKey) {
            const int32_t layout = KFBrowserPreviewLayoutFromKey(KRReadTokenKey(stream));
            // A key that stands for no layout falls back to square, so a default read from the
            // file is never left unset.
            list.defaultPreviewLayout =
                layout == KFBrowserLayoutNotSet ? KFBrowserLayoutSquare : layout;
        } else if (key == kFolderKey) {
            TKRDynamicString path;
            KRReadQuotedString(stream, path, false);
            TKRDynamicString resolved;
            KFBrowserResolveFolderPath(resolved, path, true, false);
            if (FolderExists(resolved))
                AppendEntry(list, resolved, KFBrowserLayoutNotSet);
        } else if (key == kLayoutKey) {
            const int32_t layout = KFBrowserPreviewLayoutFromKey(KRReadTokenKey(stream));
            const uint32_t count = list.entries.GetCount();
            // A layout that comes before the first entry has nothing to apply to and is dropped,
            // though its value has been read. The test also keeps count - 1 from wrapping round,
            // as the count is unsigned.
            if (count > 0)
                list.entries[count - 1].previewLayout = layout;
        } else if (key == kSeparatorKey) {
            AppendEntry(list, TKRDynamicString(KFBrowserSeparatorMarker), KFBrowserLayoutNotSet);
        }
        // Any other token is passed over by itself.
    }
}

// The 'fold' strings of a template list; any read error ends the list quietly.
void ReadTemplateList(IKRFile* file, TKRClassArray<TKRDynamicString>& names)
{
    // Names gathered before an error stay in the array. Stopping there, and not skipping the bad
    // one, matters: KFBrowserSetUpNewFolder pairs lists by position, so a skipped name would shift
    // those after it.
    try {
        TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderUTF8,
                                  KRFileStreamWindowSize, nullptr);
        if (stream.Failed())
            return;
        char token[KRTokenBufferSize];
        for (;;) {
            if (KRReadRawToken(stream, token, false) != KRNoErr || KRIsEndBlock(token))
                return;
            // The opening brace gets no step of its own: it is read as a token, is not 'fold', and
            // is passed over here.
            if (KRKeyFromString(token) != kFolderKey)
                continue;
            TKRDynamicString name;
            KRReadQuotedString(stream, name, false);
            if (!names.Append(name))
                return;
        }
    } catch (const TKRException&) {
    }
}

std::string Std(const TKRString& text)
{
    return std::string(text.GetCString(), text.GetByteLength());
}

} // namespace

void KFBrowserConvertSeparators(TKRString& path)
{
    std::string text = Std(path);
    KRNormalizeSeparators(text);
    path.SetText(text.data(), static_cast<uint32_t>(text.size()));
}

void KFBrowserGetProgramFolder(TKRString& path)
{
    // Without a running application object the folder comes from the library, so path resolving
    // does not depend on one.
    if (TKFApplication* application = KFGetApplication())
        application->GetApplicationFolderPath(path);
    else
        KRGetApplicationFolderPath(path);
}

TKRString& KFBrowserResolveFolderPath(TKRString& out, const TKRString& path, bool relativeToProgram,
                                      bool create)
{
    // The path is copied before anything is written to out, so both arguments may be the same
    // string. Separators are converted first because the test for a relative path looks for one
    // kind only.
    TKRDynamicString converted(path);
    KFBrowserConvertSeparators(converted);
    TKRCountedPtr<IKRFile> folder;
    NewFileObject(folder);
    const char* text = converted.GetCString();
    // Exactly one leading separator means relative. "/Looks/Dark" is joined to the base folder,
    // and a lone "/" counts as relative too; "//host/share" starts with two and "C:/Looks" with a
    // letter, so both are taken as absolute. An empty path is not relative either.
    const bool relative = converted.GetByteLength() >= 1 && text[0] == KRPathSeparator &&
                          (converted.GetByteLength() < 2 || text[1] != KRPathSeparator);
    if (relative) {
        TKRDynamicString base;
        if (relativeToProgram) {
            KFBrowserGetProgramFolder(base);
        } else {
            TKFApplication* application = KFGetApplication();
            // The standard folder exists only through the application, so a missing application
            // and a missing folder end in the same error.
            IKRFile* standard = application ? application->GetDefaultFolder(0) : nullptr;
            if (!standard)
                KRThrow(KRErrBadParameter, KFBrowserFamilySourcePath,
                        KFBrowserFamilyLineNoStandardFolder);
            standard->GetPathName(base);
        }
        RaiseIf(folder->SetPathRelativeTo(text, base.GetCString(), true));
        TKRDynamicString full;
        folder->GetPathName(full);
        out = full;
    } else {
        RaiseIf(folder->SetPathName(text, true));
        out = converted;
    }
    // Set-up runs just for a folder made in this call; one already there keeps its name files. By
    // now out is filled, even if creating or setting up then raises.
    if (create && !folder->Exists()) {
        RaiseIf(folder->Create());
        KFBrowserSetUpNewFolder(folder);
    }
    return out;
}

void KFBrowserReadFolderList(const TKRString& path, TBrowserFolderList& list)
{
    TKRDynamicString base;
    KFBrowserGetProgramFolder(base);
    TKRCountedPtr<IKRFile> file;
    NewFileObject(file);
    // Whether the path names a file or a folder is not known yet. It is set as a file first, and
    // set again as a folder once the info says so. Entries are added to those the list already
    // holds.
    RaiseIf(file->SetPathRelativeTo(path.GetCString(), base.GetCString(), false));
    if (!file->Exists())
        return;
    TKRFileInfo info;
    if (file->ReadInfo(info) == KRNoErr && info.isFolder) {
        TKRDynamicString folderPath;
        file->GetPathName(folderPath);
        RaiseIf(file->SetPathName(folderPath.GetCString(), true));
        ListSubfolders(file, list);
        return;
    }
    TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderUTF8, KRFileStreamWindowSize,
                              nullptr);
    if (stream.Failed())
        KR_THROW(KRErrBadFormat);
    ReadFolderListTokens(stream, list);
}

void KFBrowserWriteFolderNameFile(const TKRString& folderPath, const TKRString& suffix,
                                  const TKRString& name)
{
    // With a name item of "Name" and the suffix "de", the file is "Namede.txt" in the folder; an
    // empty suffix gives the default "Name.txt".
    TKRDynamicString path(folderPath);
    if (path.IsEmpty() || path.GetCString()[path.GetByteLength() - 1] != KRPathSeparator)
        path.AppendChar(KRPathSeparator);
    TKRDynamicString baseName;
    ReadString(KFBrowserFolderFiles, KFBrowserNameFileItem, baseName);
    path.Append(baseName);
    path.Append(suffix);
    TKRCountedPtr<IKRFile> file;
    NewFileObject(file);
    RaiseIf(file->SetPathName(path.GetCString(), false));
    RaiseIf(file->SetExtension("txt"));
    if (!file->Exists())
        RaiseIf(file->Create());
    // The name file already there stays whole until the new one is complete.
    TKRReplacingFile target(file);
    {
        // The inner scope ends the stream's life before the new file takes the old one's place.
        // Close is called and checked by hand, because a write error may show up only when
        // buffered text goes out.
        TKRfstreamFromFile stream(target.GetTemporary(), KRFilePermissionWrite, KRTranscoderUTF8,
                                  KRFileStreamWindowSize, nullptr);
        if (stream.Failed())
            KR_THROW(KRErrCannotCreate);
        KRAttachTokenState(stream);
        KRWriteAnonymousBeginBlock(stream);
        KRWriteQuotedToken(stream, kNameKey, name, false);
        KRWriteEndBlock(stream);
        RaiseIf(stream.Close());
    }
    target.PutInPlace();
}

void KFBrowserSetUpNewFolder(IKRFile* folder)
{
    if (!folder)
        KR_THROW(KRErrBadParameter);
    TKRDynamicString folderPath;
    folder->GetPathName(folderPath);
    TKRDynamicString folderName;
    folder->GetName(folderName);

    TKRDynamicString base;
    KFBrowserGetProgramFolder(base);
    TKRDynamicString templatePath;
    ReadString(KFBrowserFolderFiles, KFBrowserTemplateFolderItem, templatePath);
    TKRCountedPtr<IKRFile> templateFolder;
    NewFileObject(templateFolder);
    RaiseIf(templateFolder->SetPathRelativeTo(templatePath.GetCString(), base.GetCString(), true));
    TKRDynamicString templateFolderPath;
    templateFolder->GetPathName(templateFolderPath);

    TKRDynamicString stemItem;
    ReadString(KFBrowserFolderFiles, KFBrowserTemplateStemItem, stemItem);
    // No separator is added here, so the join counts on the template folder's path ending in one.
    TKRDynamicString listPath(templateFolderPath);
    listPath.Append(stemItem);
    TKRCountedPtr<IKRFile> listFile;
    NewFileObject(listFile);
    RaiseIf(listFile->SetPathName(listPath.GetCString(), false));
    TKRDynamicString stem;
    listFile->GetBaseName(stem);

    TKRClassArray<TKRDynamicString> templateList;
    if (listFile->Exists())
        ReadTemplateList(listFile, templateList);

    // The default name file is written before the template tests, so a folder the templates do not
    // know still gets its own name.
    KFBrowserWriteFolderNameFile(folderPath, TKRDynamicString(), folderName);

    uint32_t index = 0;
    bool listed = false;
    // The position in the default list is what counts: the first match gives the index used in
    // each translated list.
    for (; index < templateList.GetCount(); ++index)
        if (templateList[index] == folderName) {
            listed = true;
            break;
        }
    if (!listed || !templateFolder->Exists())
        return;

    TKRFileTypeList types;
    KRLoadFileTypeResource(KFBrowserTemplateFileTypes, types);
    const TKRFileTypeRecord* text = types.Find(kTextType);
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, templateFolderPath.GetCString(), text, true);
    if (!iterator)
        KR_THROW(KRErrOutOfMemory);
    TKRCountedPtr<IKRFile> entry;
    NewFileObject(entry);
    for (iterator->First(entry); iterator->HasEntry(); iterator->Next(entry)) {
        if (entry->IsFolder())
            continue;
        TKRDynamicString entryName;
        entry->GetBaseName(entryName);
        // Wanted are names made of the stem plus two bytes. With the stem "Names", "Namesde"
        // passes and gives the suffix "de", while "Names" itself, the default list, is too short.
        // Testing the length first keeps the comparison and the suffix within the name.
        if (entryName.GetByteLength() != stem.GetByteLength() + 2 ||
            std::string(entryName.GetCString(), stem.GetByteLength()) != Std(stem))
            continue;
        TKRDynamicString suffix(entryName.GetCString() + stem.GetByteLength(), 2);
        TKRClassArray<TKRDynamicString> translated;
        ReadTemplateList(entry, translated);
        // If the folder is third in the default list, index 2 picks the third name here. A
        // translated list that is too short, or broke off early, writes no file for its suffix.
        if (index < translated.GetCount())
            KFBrowserWriteFolderNameFile(folderPath, suffix, translated[index]);
    }
}
