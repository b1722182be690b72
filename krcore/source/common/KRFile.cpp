// The common file object: path arithmetic over the stored path, and the
// operations built from the platform's own (creating parents, copying, moving).
#include "KRFile.h"

#include <memory>
#include <string>

#include "KRFileIterator.h"
#include "KRFileOps.h"
#include "KRFileTypeList.h"
#include "KRGlobals.h"
#include "KRRecursiveFileIterator.h"
#include "KRVolume.h"

namespace {

// Copying goes through one block of this many bytes, so memory use does not grow with the file.
constexpr uint32_t kCopyBufferSize = 16384;

// Copies by length instead of stopping at a NUL. Being a copy, the result also stays valid while
// Store writes back into the same fPath.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

void Store(TKRString& out, const std::string& text)
{
    out.SetText(text.data(), static_cast<uint32_t>(text.size()));
}

// Asks through the interface, so it works for IKRFile objects that are not a TKRFile.
std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    file->GetPathName(path);
    return Text(path);
}

} // namespace

TKRFile::TKRFile() : fPermission(KRFilePermissionReadWrite) {}

TKRFile::~TKRFile() = default;

KRErr TKRFile::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KRFileInterfaceID)
        return TKRCountedObject::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // slot has to point to a TKRCountedPtr<IKRFile>, not to a bare pointer, because the cast
    // relies on it. Other ids were passed to the base class above, which answers KRErrNoInterface.
    KRAssignCountedRef<IKRFile>(static_cast<TKRCountedPtr<IKRFile>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TKRFile::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKRFile::Release() { return TKRCountedObject::Release(); }

KRErr TKRFile::GetInfo(TKRFileInfo& info)
{
    // Answers from the cached fInfo without reading the file again.
    info = fInfo;
    return KRNoErr;
}

bool TKRFile::IsFolder()
{
    TKRFileInfo info;
    GetInfo(info);
    return info.isFolder;
}

KRErr TKRFile::GetFileType(uint32_t& type)
{
    // Cleared first, so a caller that ignores KRErrBadFormat sees 0 and not an old value.
    type = 0;
    // The registry is made empty on first use: before any types are loaded, every
    // file is of no registered type.
    TKRDynamicString extension;
    GetExtension(extension);
    const TKRFileTypeRecord* record =
        KRGetFileTypeRegistry()->FindByExtensionOrCode(extension, fInfo.type);
    if (!record)
        return KRErrBadFormat;
    type = record->firstCode;
    return KRNoErr;
}

KRErr TKRFile::ApplyFileType(uint32_t type)
{
    const TKRFileTypeRecord* record = KRGetFileTypeRegistry()->Find(type);
    if (!record)
        return KRErrBadFormat;
    TKRDynamicString extension;
    GetExtension(extension);
    // The first string is the default extension, used only when the present one is not in the
    // record. If a record lists jpg and jpeg, a jpeg file keeps its name and a txt file gets jpg.
    if (record->strings.GetCount() > 0 && !record->HasExtension(extension))
        SetExtension(record->strings[0].GetCString());
    // The code is only cached here; SetInfo is what writes it to the file.
    if (record->values.GetCount() > 0 && !record->HasFileTypeCode(fInfo.type))
        fInfo.type = record->values[0];
    return KRNoErr;
}

KRErr TKRFile::GetLength(uint32_t& size)
{
    GetSize(size);
    return KRNoErr;
}

KRErr TKRFile::GetPermission(uint32_t& permission)
{
    permission = fPermission;
    return KRNoErr;
}

KRErr TKRFile::GetVolumeFreeSpace(uint64_t& bytes)
{
    std::unique_ptr<TKRVolume> volume(KRNewVolume());
    if (!volume)
        return KRErrOutOfMemory;
    // bytes is written only after a match; on an error the caller's value stays as it was.
    KRErr result = volume->MatchFilePath(Text(fPath));
    if (result == KRNoErr)
        bytes = volume->freeBytes;
    return result;
}

// Calls itself on the parent until it meets something that exists, then creates on the way back.
// For a/b/c.txt with only a present, b is made first and c.txt after it. Folders already made stay
// if a later step fails.
KRErr TKRFile::CreateWithParents()
{
    if (fPath.IsEmpty())
        return KRErrFileNotFound;
    if (Exists())
        return KRNoErr;
    TKRDynamicString parent;
    GetParentPath(parent);
    // Nothing is left to climb to, so the recursion ends here with an error.
    if (parent.IsEmpty())
        return KRErrFileNotFound;
    TKRCountedPtr<IKRFile> folder;
    KRNewFile(&folder);
    folder->SetPathName(parent.GetCString(), true);
    KRErr result = folder->CreateWithParents();
    if (result != KRNoErr)
        return result;
    return Create();
}

KRErr TKRFile::GetName(TKRString& name)
{
    Store(name, KRPathGetName(Text(fPath), fInfo.isFolder));
    return KRNoErr;
}

KRErr TKRFile::GetFolderPath(TKRString& path)
{
    Store(path, KRPathGetFolderPath(Text(fPath)));
    return KRNoErr;
}

KRErr TKRFile::GetPathName(TKRString& path)
{
    Store(path, KRPathGetPathName(Text(fPath)));
    return KRNoErr;
}

KRErr TKRFile::GetURL(TKRString& text)
{
    Store(text, KRPathGetURL(Text(fPath)));
    return KRNoErr;
}

KRErr TKRFile::ReservedD() { return KRNoErr; }

KRErr TKRFile::ReservedF() { return KRNoErr; }

KRErr TKRFile::GetParentPath(TKRString& path)
{
    Store(path, KRPathGetParentPath(Text(fPath)));
    return KRNoErr;
}

KRErr TKRFile::GetBaseName(TKRString& name)
{
    Store(name, KRPathGetBaseName(Text(fPath), fInfo.isFolder));
    return KRNoErr;
}

KRErr TKRFile::SetBaseName(const char* name)
{
    // Only the stored path changes; nothing is renamed on disk. A null name is taken as an empty
    // one.
    Store(fPath, KRPathSetBaseName(Text(fPath), name ? name : ""));
    return KRNoErr;
}

KRErr TKRFile::GetPathRelativeTo(TKRString& path, const char* rootPath)
{
    Store(path, KRPathGetRelativeTo(Text(fPath), rootPath ? rootPath : ""));
    return KRNoErr;
}

KRErr TKRFile::SetPathRelativeTo(const char* path, const char* rootPath, bool isFolder)
{
    // Null for either part counts as empty. The joined path goes through SetFullPathName, not
    // straight into fPath.
    std::string joined = KRPathJoinRelative(path ? path : "", rootPath ? rootPath : "");
    return SetFullPathName(joined.c_str(), isFolder);
}

KRErr TKRFile::SetExtension(const char* extension)
{
    Store(fPath, KRPathSetExtension(Text(fPath), extension ? extension : ""));
    return KRNoErr;
}

KRErr TKRFile::GetExtension(TKRString& extension)
{
    Store(extension, KRPathGetExtension(Text(fPath)));
    return KRNoErr;
}

bool TKRFile::IsSameFile(IKRFile* file)
{
    if (!file)
        return false;
    // Compares paths, not contents: two files with equal bytes in different places are not the
    // same.
    return KRPathIsSame(Text(fPath), PathOf(file));
}

KRErr TKRFile::CopyTo(IKRFile* destination)
{
    if (!destination)
        return KRErrBadParameter;
    // Both permissions are remembered because the copy needs this file for reading and the
    // destination for writing. They are put back below whether the copy worked or failed.
    uint32_t sourcePermission = fPermission, destinationPermission = 0;
    destination->GetPermission(destinationPermission);
    destination->SetPermission(KRFilePermissionWrite);
    SetPermission(KRFilePermissionRead);

    KRErr result = KRNoErr;
    if (!destination->Exists())
        result = destination->Create();
    // These note which files were opened here. A file the caller already had open is used as it is
    // and left open.
    bool openedDestination = false, openedSource = false;
    if (result == KRNoErr && !destination->IsOpen()) {
        result = destination->Open();
        openedDestination = result == KRNoErr;
    }
    if (result == KRNoErr && !IsOpen()) {
        result = Open();
        openedSource = result == KRNoErr;
    }
    if (result == KRNoErr) {
        std::unique_ptr<char[]> buffer(new char[kCopyBufferSize]);
        uint32_t size = 0;
        GetSize(size);
        // A file that was already open may stand anywhere, so both are rewound before the first
        // block.
        SetPosition(0, 0);
        destination->SetPosition(0, 0);
        uint32_t remaining = size;
        while (remaining > 0) {
            // A source of 40000 bytes goes in blocks of 16384, 16384 and 7232.
            uint32_t want = remaining < kCopyBufferSize ? remaining : kCopyBufferSize;
            uint32_t got = 0;
            KRErr read = Read(buffer.get(), want, &got);
            // An end of file that still brought bytes counts as the last block; one that brought
            // none is an error, since bytes were still expected.
            if (read != KRNoErr && !(read == KRErrEndOfFile && got > 0)) {
                result = read;
                break;
            }
            uint32_t written = 0;
            KRErr write = destination->Write(buffer.get(), got, &written);
            if (write != KRNoErr) {
                result = write;
                break;
            }
            // This also gives the final length: if a 40000-byte source ends after 20000, remaining
            // is 20000 and size - remaining sets the destination to 20000.
            remaining -= got;
            // The source ended early: what it had is copied.
            if (read == KRErrEndOfFile)
                break;
        }
        // A copy over a longer old file must not keep its tail.
        if (result == KRNoErr)
            destination->SetLength(size - remaining);
    }
    // Files are closed before their old permissions return, and only if they were opened above.
    if (openedSource)
        Close();
    if (openedDestination)
        destination->Close();
    destination->SetPermission(destinationPermission);
    SetPermission(sourcePermission);

    if (result == KRNoErr) {
        TKRDynamicString extension;
        destination->GetExtension(extension);
        if (extension.IsEmpty()) {
            // A source of no registered type leaves the destination's name alone.
            uint32_t type = 0;
            if (GetFileType(type) == KRNoErr)
                destination->ApplyFileType(type);
        }
    }
    return result;
}

KRErr TKRFile::MoveTo(IKRFile* destination)
{
    KRErr result = CopyTo(destination);
    // The source is deleted only after a complete copy. If the delete fails, both files exist and
    // its error is returned.
    if (result == KRNoErr)
        result = Delete();
    return result;
}

void KRGetApplicationFolderPath(TKRString& path)
{
    std::string program;
    // Without a program path the result is an empty string, so callers should test for that.
    if (KRGetApplicationPath(program) != KRNoErr || program.empty()) {
        path.SetText("", 0);
        return;
    }
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(program.c_str(), false);
    file->GetFolderPath(path);
}

bool KRCopyFile(const char* path, IKRFile* destination)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path, false);
    return file->CopyTo(destination) == KRNoErr;
}

KRErr TKRFile::DeleteFolderContents(bool recursive, const TKRFileTypeRecord* filter)
{
    // The information is read afresh instead of taken from fInfo. A path that is missing,
    // unreadable or no folder has nothing to empty and counts as success.
    TKRFileInfo info;
    if (!Exists() || ReadInfo(info) != KRNoErr || !info.isFolder)
        return KRNoErr;
    // The string is a local declared before the deletor, so the characters passed to it stay valid
    // throughout Run.
    std::string folder = KRPathWithFolderFlag(KRPathGetPathName(Text(fPath)), true);
    TFolderFilesDeletor deletor(folder.c_str(), recursive, filter);
    deletor.Run();
    return KRNoErr;
}
