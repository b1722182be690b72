// The platform file object over the raw file layer.
#include "TWIN_KRFile.h"

#include <string>

namespace {

void Store(TKRString& out, const std::string& text)
{
    out.SetText(text.data(), static_cast<uint32_t>(text.size()));
}

// Goes through the interface, so it works for any IKRFile and not just for this class.
std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    file->GetPathName(path);
    return std::string(path.GetCString(), path.GetByteLength());
}

} // namespace

TWIN_KRFile::TWIN_KRFile() : fHandle(nullptr) {}

// KRFileClose also gets the handle of a file that was not opened, so it has to accept the null set
// by the constructor.
TWIN_KRFile::~TWIN_KRFile() { KRFileClose(fHandle); }

std::string TWIN_KRFile::PathText() const
{
    return std::string(fPath.GetCString(), fPath.GetByteLength());
}

// Keeps a relative path relative; SetFullPathName is the one that completes it. A null path is
// stored as empty text.
KRErr TWIN_KRFile::SetPathName(const char* path, bool isFolder)
{
    fInfo.isFolder = isFolder;
    Store(fPath, KRPathWithFolderFlag(path ? path : "", isFolder));
    return KRNoErr;
}

KRErr TWIN_KRFile::SetFullPathName(const char* path, bool isFolder)
{
    std::string text = path ? path : "";
    // An empty path stays empty instead of being completed. When completion fails, the return
    // comes before any member changes, so the object keeps its former path and folder flag.
    if (!text.empty() && KRPathIsRelative(text)) {
        std::string full;
        KRErr result = KRFileFullPath(text, full);
        if (result != KRNoErr)
            return result;
        text = full;
    }
    fInfo.isFolder = isFolder;
    Store(fPath, KRPathWithFolderFlag(text, isFolder));
    return KRNoErr;
}

KRErr TWIN_KRFile::SetFromFile(IKRFile* file)
{
    if (!file)
        return KRErrBadParameter;
    // Setting a file from itself changes nothing, so it succeeds at once.
    if (file == static_cast<IKRFile*>(this))
        return KRNoErr;
    TKRFileInfo info;
    file->GetInfo(info);
    std::string path = PathOf(file);
    KRErr result = SetFullPathName(path.c_str(), info.isFolder);
    if (result != KRNoErr)
        return result;
    // Starts from the present permission, so a source that reports none leaves it as it was. The
    // value is taken over without the access check that SetPermission makes.
    uint32_t permission = fPermission;
    file->GetPermission(permission);
    fPermission = permission;
    return KRNoErr;
}

// The check runs against the current path, so the path has to be set first. On success the whole
// value is stored, extra bits included, and Open masks them off again.
KRErr TWIN_KRFile::SetPermission(uint32_t permission)
{
    // Bits above read and write (a stream's "never create") are the caller's.
    KRErr result = KRFileCheckAccess(PathText(), permission & KRFilePermissionReadWrite);
    if (result == KRNoErr)
        fPermission = permission;
    return result;
}

bool TWIN_KRFile::Exists() { return !fPath.IsEmpty() && KRFileExists(PathText()); }

bool TWIN_KRFile::IsOpen() { return KRFileHandleIsOpen(fHandle); }

KRErr TWIN_KRFile::ReadInfo(TKRFileInfo& info)
{
    // Works on a copy, so a failed read leaves both fInfo and the caller's record untouched.
    TKRFileInfo fresh = fInfo;
    KRErr result = KRFileReadInfo(PathText(), fresh);
    if (result != KRNoErr)
        return result;
    fInfo = fresh;
    info = fInfo;
    return KRNoErr;
}

KRErr TWIN_KRFile::GetSize(uint32_t& size) { return KRFileGetSize(fHandle, size); }

KRErr TWIN_KRFile::GetPosition(uint32_t& position) { return KRFileGetPosition(fHandle, position); }

KRErr TWIN_KRFile::Create() { return KRFileCreate(PathText(), fInfo.isFolder); }

KRErr TWIN_KRFile::Delete()
{
    // Windows can refuse to delete a file while a handle to it is open.
    Close();
    return KRFileDelete(PathText(), fInfo.isFolder);
}

KRErr TWIN_KRFile::Open()
{
    return KRFileOpen(PathText(), fPermission & KRFilePermissionReadWrite, fHandle);
}

KRErr TWIN_KRFile::Close() { return KRFileClose(fHandle); }

KRErr TWIN_KRFile::ReservedA() { return KRNoErr; }
KRErr TWIN_KRFile::ReservedB() { return KRNoErr; }
KRErr TWIN_KRFile::ReservedC() { return KRNoErr; }
KRErr TWIN_KRFile::ReservedE() { return KRNoErr; }

KRErr TWIN_KRFile::Rename(const char* newPath)
{
    if (!newPath)
        return KRErrBadParameter;
    // The file is closed even if the rename then fails; in that case the object keeps its old
    // path. It is not reopened in either case.
    Close();
    KRErr result = KRFileRename(PathText(), newPath);
    if (result != KRNoErr)
        return result;
    // After a rename the object always names a plain file.
    return SetFullPathName(newPath, false);
}

KRErr TWIN_KRFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    return KRFileRead(fHandle, buffer, count, countRead);
}

KRErr TWIN_KRFile::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    return KRFileWrite(fHandle, buffer, count, countWritten);
}

KRErr TWIN_KRFile::SetPosition(int32_t position, int32_t origin)
{
    return KRFileSetPosition(fHandle, position, origin);
}

KRErr TWIN_KRFile::SetLength(uint32_t length) { return KRFileSetLength(fHandle, length); }

KRErr TWIN_KRFile::SetBaseName(const char* name)
{
    Store(fPath, KRPathSetBaseNameKeepExtension(PathText(), name ? name : ""));
    return KRNoErr;
}

KRErr TWIN_KRFile::SetInfo(const TKRFileInfo& info)
{
    // Dates, type and creator are remembered whatever the result, but the hidden and read-only
    // flags just when the write succeeded, so those two do not claim a state the disk refused.
    KRErr result = KRFileWriteInfo(PathText(), info, fHandle);
    fInfo.created = info.created;
    fInfo.modified = info.modified;
    fInfo.type = info.type;
    fInfo.creator = info.creator;
    if (result == KRNoErr) {
        fInfo.isHidden = info.isHidden;
        fInfo.isReadOnly = info.isReadOnly;
    }
    return result;
}

KRErr TWIN_KRFile::CopyTo(IKRFile* destination)
{
    if (!destination)
        return KRErrBadParameter;
    // Both states are read before closing, since afterwards they would be lost. Whichever file was
    // open is opened again even after a failed copy, and the value returned is the copy's alone.
    bool wasOpen = IsOpen(), destinationWasOpen = destination->IsOpen();
    std::string destinationPath = PathOf(destination);
    Close();
    destination->Close();
    KRErr result = KRFileCopy(KRPathGetPathName(PathText()), destinationPath);
    if (wasOpen)
        Open();
    if (destinationWasOpen)
        destination->Open();
    return result;
}

void* TWIN_KRFile::GetPlatformHandle() { return fHandle; }

// Works from the two paths alone; this object goes on holding the path it had.
KRErr TWIN_KRFile::MoveTo(IKRFile* destination)
{
    if (!destination)
        return KRErrBadParameter;
    return KRFileMove(KRPathGetPathName(PathText()), PathOf(destination));
}

namespace {

// Null means that KRNewFile makes the platform's own file object.
KRNewFileFactory gNewFileFactory = nullptr;

} // namespace

void KRNewPlatformFile(TKRCountedPtr<IKRFile>* file)
{
    TKRCountedPtrOut<IKRFile> out(file);
    out.AdoptNew(new TWIN_KRFile);
}

void KRNewFile(TKRCountedPtr<IKRFile>* file)
{
    if (gNewFileFactory)
        gNewFileFactory(file);
    else
        KRNewPlatformFile(file);
}

KRNewFileFactory KRSetNewFileFactory(KRNewFileFactory factory)
{
    // Returning the former factory lets a caller put it back later.
    const KRNewFileFactory before = gNewFileFactory;
    gNewFileFactory = factory;
    return before;
}
