/*
 * Stands between the code under test and a real file object, which does the work and holds the
 * path and the open state. Open, Read and Write first advance their own counters and return the
 * chosen failure when the counter meets its setting; CopyTo fails on a plain switch. Where another
 * file comes in as an argument, a proxy is replaced by the object inside it.
 */
#include "support/KRFailingFile.h"

KRFailingFile::KRFailingFile() { KRNewFile(&fInner); }

KRFailingFile::~KRFailingFile() {}

// Answers no interface for every id and leaves the slot untouched, so the inner object is not
// handed out this way.
KRErr KRFailingFile::QueryInterface(const KRInterfaceId&, void*) { return KRErrNoInterface; }

uint32_t KRFailingFile::AddRef() { return ++fRefCount; }

uint32_t KRFailingFile::Release()
{
    // The new count is kept in a local because the members are gone after the delete.
    const uint32_t n = --fRefCount;
    if (n == 0)
        delete this;
    return n;
}

KRErr KRFailingFile::SetPathName(const char* path, bool isFolder)
{
    return fInner->SetPathName(path, isFolder);
}

KRErr KRFailingFile::SetFullPathName(const char* path, bool isFolder)
{
    return fInner->SetFullPathName(path, isFolder);
}

KRErr KRFailingFile::SetFromFile(IKRFile* file)
{
    // The cast gives null for a file of another class and for a null pointer; both are then passed
    // on as they came.
    KRFailingFile* proxy = dynamic_cast<KRFailingFile*>(file);
    return fInner->SetFromFile(proxy ? proxy->Inner() : file);
}

KRErr KRFailingFile::SetPermission(uint32_t permission)
{
    return fInner->SetPermission(permission);
}

bool KRFailingFile::Exists() { return fInner->Exists(); }

bool KRFailingFile::IsOpen() { return fInner->IsOpen(); }

KRErr KRFailingFile::GetInfo(TKRFileInfo& info) { return fInner->GetInfo(info); }

bool KRFailingFile::IsFolder() { return fInner->IsFolder(); }

KRErr KRFailingFile::ReadInfo(TKRFileInfo& info) { return fInner->ReadInfo(info); }

KRErr KRFailingFile::GetFileType(uint32_t& type) { return fInner->GetFileType(type); }

KRErr KRFailingFile::GetSize(uint32_t& size) { return fInner->GetSize(size); }

KRErr KRFailingFile::GetLength(uint32_t& size) { return fInner->GetLength(size); }

KRErr KRFailingFile::GetPosition(uint32_t& position) { return fInner->GetPosition(position); }

KRErr KRFailingFile::GetPermission(uint32_t& permission)
{
    return fInner->GetPermission(permission);
}

KRErr KRFailingFile::GetVolumeFreeSpace(uint64_t& bytes)
{
    return fInner->GetVolumeFreeSpace(bytes);
}

KRErr KRFailingFile::Create() { return fInner->Create(); }

KRErr KRFailingFile::CreateWithParents() { return fInner->CreateWithParents(); }

KRErr KRFailingFile::Delete() { return fInner->Delete(); }

KRErr KRFailingFile::Open()
{
    // The counter advances before the test, so the first call is number 1 and a setting of 0 does
    // not match it. With failOpenAt at 2, the first open passes, the second fails without reaching
    // the inner file, and the third passes again. Failed calls are counted too.
    if (++opens == failOpenAt)
        return failure;
    return fInner->Open();
}

KRErr KRFailingFile::Close() { return fInner->Close(); }

KRErr KRFailingFile::ReservedA() { return fInner->ReservedA(); }

KRErr KRFailingFile::ReservedB() { return fInner->ReservedB(); }

KRErr KRFailingFile::ReservedC() { return fInner->ReservedC(); }

KRErr KRFailingFile::Rename(const char* newPath) { return fInner->Rename(newPath); }

KRErr KRFailingFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (++reads == failReadAt) {
        // The count pointer is optional. A failed read reports no bytes and leaves the buffer and
        // the inner file's position as they were.
        if (countRead)
            *countRead = 0;
        return failure;
    }
    return fInner->Read(buffer, count, countRead);
}

KRErr KRFailingFile::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    // The failing write stores nothing, not even a part: with failWriteAt at 3, the inner file has
    // been given only the first two writes.
    if (++writes == failWriteAt) {
        if (countWritten)
            *countWritten = 0;
        return failure;
    }
    return fInner->Write(buffer, count, countWritten);
}

KRErr KRFailingFile::SetPosition(int32_t position, int32_t origin)
{
    return fInner->SetPosition(position, origin);
}

// Not counted as a write, so failWriteAt has no effect on a change of length.
KRErr KRFailingFile::SetLength(uint32_t length) { return fInner->SetLength(length); }

KRErr KRFailingFile::GetName(TKRString& name) { return fInner->GetName(name); }

KRErr KRFailingFile::GetFolderPath(TKRString& path) { return fInner->GetFolderPath(path); }

KRErr KRFailingFile::GetPathName(TKRString& path) { return fInner->GetPathName(path); }

KRErr KRFailingFile::GetURL(TKRString& text) { return fInner->GetURL(text); }

KRErr KRFailingFile::ReservedD() { return fInner->ReservedD(); }

KRErr KRFailingFile::GetParentPath(TKRString& path) { return fInner->GetParentPath(path); }

KRErr KRFailingFile::GetBaseName(TKRString& name) { return fInner->GetBaseName(name); }

KRErr KRFailingFile::SetBaseName(const char* name) { return fInner->SetBaseName(name); }

KRErr KRFailingFile::GetPathRelativeTo(TKRString& path, const char* rootPath)
{
    return fInner->GetPathRelativeTo(path, rootPath);
}

KRErr KRFailingFile::SetPathRelativeTo(const char* path, const char* rootPath, bool isFolder)
{
    return fInner->SetPathRelativeTo(path, rootPath, isFolder);
}

KRErr KRFailingFile::ApplyFileType(uint32_t type) { return fInner->ApplyFileType(type); }

KRErr KRFailingFile::SetInfo(const TKRFileInfo& info) { return fInner->SetInfo(info); }

KRErr KRFailingFile::SetExtension(const char* extension) { return fInner->SetExtension(extension); }

KRErr KRFailingFile::GetExtension(TKRString& extension) { return fInner->GetExtension(extension); }

bool KRFailingFile::IsSameFile(IKRFile* file)
{
    // This side is compared through fInner, so the other side has to be unwrapped as well for two
    // proxies to be compared by their real files.
    KRFailingFile* proxy = dynamic_cast<KRFailingFile*>(file);
    return fInner->IsSameFile(proxy ? proxy->Inner() : file);
}

KRErr KRFailingFile::CopyTo(IKRFile* destination)
{
    // Stays in force until the test clears it, unlike the numbered failures, and returns before
    // the destination is touched.
    if (failCopy)
        return failure;
    // The platform copy works on paths: hand it the real object behind a proxy.
    KRFailingFile* proxy = dynamic_cast<KRFailingFile*>(destination);
    // With both ends unwrapped the copy bypasses Read and Write of the proxies, so their counters
    // stand still and failReadAt and failWriteAt cannot stop it.
    return fInner->CopyTo(proxy ? proxy->Inner() : destination);
}

void* KRFailingFile::GetPlatformHandle() { return fInner->GetPlatformHandle(); }

KRErr KRFailingFile::ReservedE() { return fInner->ReservedE(); }
