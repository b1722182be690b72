// The per-thread chain of open resource files, the program-wide list of every file
// that was once opened, and the functions on the calling thread's current file.
#include <cstring>

#include "KRPlatform.h"
#include "KRResourceFileInternal.h"
#include "KRThreadLocal.h"

namespace {

// Head of each thread's chain of open files.
TKRLocalStorageKey* gCurrentFileKey = nullptr;
// Also tells whether resource files are started: it is non-null only between KRStartResourceFiles
// and KRStopResourceFiles, so functions test it before they build a TRecordLock.
KRCriticalSection* gRecordLock = nullptr;
// Owns its records. Entries are only appended until KRStopResourceFiles empties the list, so an
// index handed out stays valid for the whole run, also after its file is closed.
TKRArray<TKRRecordedResourceFile*> gRecords;

TKRResourceFile* CurrentFile()
{
    return static_cast<TKRResourceFile*>(KRGetLocalStorageValue(gCurrentFileKey));
}

void SetCurrentFile(TKRResourceFile* file) { KRSetLocalStorageValue(gCurrentFileKey, file); }

// The same thread takes this lock again while holding it: KRFindRecordedFilesWithType calls
// KRReopenRecordedFile, and the constructor called there reaches LinkIntoChainAndRecord. The
// critical section must therefore be re-entrant.
class TRecordLock {
public:
    TRecordLock() { KREnterCriticalSection(gRecordLock); }
    ~TRecordLock() { KRLeaveCriticalSection(gRecordLock); }
    TRecordLock(const TRecordLock&) = delete;
    TRecordLock& operator=(const TRecordLock&) = delete;
};

// Exact comparison: paths that differ only in letter case count as two files and get two records.
bool SameBytes(const TKRString& a, const TKRString& b)
{
    return a.GetByteLength() == b.GetByteLength() &&
           std::memcmp(a.GetCString(), b.GetCString(), a.GetByteLength()) == 0;
}

} // namespace

bool KRResourceFilesStarted() { return gRecordLock != nullptr; }

void TKRResourceFile::LinkIntoChainAndRecord()
{
    // The newest file goes to the front, so opening a file makes it the thread's current one.
    fNext = CurrentFile();
    SetCurrentFile(this);
    fInChain = true;

    TKRDynamicString path;
    fFile->GetPathName(path);
    TRecordLock lock;
    for (uint32_t i = 0; i < gRecords.GetCount(); ++i) {
        if (SameBytes(gRecords[i]->path, path)) {
            fRecordIndex = i;
            // With one path opened twice, both objects share the index but the record keeps
            // pointing to the first.
            if (!gRecords[i]->file)
                gRecords[i]->file = this;
            return;
        }
    }
    TKRRecordedResourceFile* record = new TKRRecordedResourceFile;
    record->path = path;
    record->file = this;
    // Without a record the file stays open and in the chain; fRecordIndex keeps KRNoRecordIndex,
    // which LeaveRecord checks.
    if (!gRecords.Append(record)) {
        delete record;
        return;
    }
    fRecordIndex = gRecords.GetCount() - 1;
}

// Closing the current file makes the next one current. Elsewhere the predecessor is joined to the
// successor: in A, B, C, removing B leaves A followed by C.
void TKRResourceFile::UnlinkFromChain()
{
    TKRResourceFile* current = CurrentFile();
    if (current == this) {
        SetCurrentFile(fNext);
    } else {
        for (TKRResourceFile* p = current; p; p = p->fNext) {
            if (p->fNext == this) {
                p->fNext = fNext;
                break;
            }
        }
    }
    fNext = nullptr;
    fInChain = false;
}

void TKRResourceFile::LeaveRecord()
{
    if (fRecordIndex == KRNoRecordIndex || !gRecordLock)
        return;
    TRecordLock lock;
    // A second object on the same path must not clear the pointer to the first. The record itself
    // stays, so the path can be reopened by index.
    if (fRecordIndex < gRecords.GetCount() && gRecords[fRecordIndex]->file == this)
        gRecords[fRecordIndex]->file = nullptr;
}

void KRStartResourceFiles()
{
    if (gRecordLock)
        return;
    gCurrentFileKey = KRNewLocalStorageKey();
    gRecordLock = KRNewCriticalSection();
}

void KRStopResourceFiles()
{
    if (!gRecordLock)
        return;
    KRFreeLocalStorageKey(gCurrentFileKey);
    gCurrentFileKey = nullptr;
    KRFreeCriticalSection(gRecordLock);
    gRecordLock = nullptr;
    for (uint32_t i = 0; i < gRecords.GetCount(); ++i)
        delete gRecords[i];
    gRecords.SetCount(0);
}

TKRResourceFile* KRGetCurrentResourceFile() { return CurrentFile(); }

void KRSetCurrentResourceFile(TKRResourceFile* file)
{
    if (gCurrentFileKey)
        SetCurrentFile(file);
}

uint32_t KRCountRecordedFiles()
{
    if (!gRecordLock)
        return 0;
    TRecordLock lock;
    return gRecords.GetCount();
}

bool KRGetRecordedPath(uint32_t index, TKRString& path)
{
    if (!gRecordLock)
        return false;
    TRecordLock lock;
    if (index >= gRecords.GetCount())
        return false;
    path = gRecords[index]->path;
    return true;
}

// When wasOpen comes back false and the result is not null, the caller owns the file and must
// delete it; otherwise it belongs to whoever opened it. A newly opened file is read-only and
// becomes the calling thread's current file.
TKRResourceFile* KRReopenRecordedFile(uint32_t index, bool& wasOpen)
{
    wasOpen = false;
    if (!gRecordLock)
        return nullptr;
    TRecordLock lock;
    if (index >= gRecords.GetCount())
        return nullptr;
    if (gRecords[index]->file) {
        wasOpen = true;
        return gRecords[index]->file;
    }
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetFullPathName(gRecords[index]->path.GetCString(), false) != KRNoErr)
        return nullptr;
    TKRResourceFile* opened = new TKRResourceFile(file, false, false);
    // A failed open was never linked or recorded, so deleting the object leaves the chain alone.
    if (!opened->HasMap()) {
        delete opened;
        return nullptr;
    }
    return opened;
}

TKRResourceFile* KRFindOpenRecordedFile(uint32_t index)
{
    if (!gRecordLock)
        return nullptr;
    TRecordLock lock;
    return index < gRecords.GetCount() ? gRecords[index]->file : nullptr;
}

KRErr KRFindRecordedFilesWithType(uint32_t type, TKRArray<uint32_t>& indexes)
{
    indexes.SetCount(0);
    if (!gRecordLock)
        return KRNoErr;
    TRecordLock lock;
    for (uint32_t i = 0; i < gRecords.GetCount(); ++i) {
        bool wasOpen = false;
        TKRResourceFile* file = KRReopenRecordedFile(i, wasOpen);
        if (!file)
            continue;
        if (file->CountResources(type) > 0)
            indexes.Append(i);
        // Deleting the file also unlinks it, which makes the previous current file current again.
        if (!wasOpen)
            delete file;
    }
    return KRNoErr;
}

KRErr KRGetResourceHere(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData)
{
    TKRResourceFile* current = CurrentFile();
    return current ? current->GetResourceHere(type, id, handle, loadData) : KRErrResourceNotFound;
}

KRErr KRGetResource(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData)
{
    TKRResourceFile* current = CurrentFile();
    KRErr err = KRErrResourceNotFound;
    if (current)
        err = current->GetResource(type, id, handle, loadData);
    else
        handle = nullptr;
    // The handler is asked only when the resource was not found, also when no file is open; other
    // errors go back unchanged.
    if (err == KRErrResourceNotFound && gKRLostResourceHandler)
        err = gKRLostResourceHandler->FindLostResource(type, id, handle, loadData);
    return err;
}

KRErr KRGetIndexedStringCurrent(TKRString& text, int16_t id, int32_t index)
{
    TKRResourceFile* current = CurrentFile();
    // Strings count from 1, so 0 and negative indexes are answered as not found.
    if (!current || index < 1)
        return KRErrResourceNotFound;
    return current->GetIndexedString(text, id, index, false);
}

KRErr KRCountIndexedStringsCurrent(uint32_t& count, int16_t id)
{
    TKRResourceFile* current = CurrentFile();
    return current ? current->CountIndexedStrings(count, id, false) : KRErrResourceNotFound;
}
