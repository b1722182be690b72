// Open resource files, the resources loaded from them, the per-thread chain of open
// files (the newest is the thread's current resource file) and the program-wide
// list of every file that was once opened.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRFile.h"
#include "KRFixedString.h"
#include "KRObject.h"
#include "KRResourceStrings.h"

class TKRProgress;
class TKRResourceFile;

// One resource in memory. A handle made by a file belongs to that file's map, starts
// unused and is deleted by the file when its last user releases it (unless the
// resource is changed). A handle made by a caller is detached: it owns its bytes,
// starts with one use and is deleted by its last release.
class TKRResourceHandle : public TKRObject {
public:
    // A null data with a size above 0 allocates size bytes; otherwise the block
    // (from the memory manager) is taken over. One use, no owner, attributes 0.
    TKRResourceHandle(void* data, uint32_t size, int16_t id, uint32_t type, bool detached,
                      const TKRString* name);
    ~TKRResourceHandle();
    TKRResourceHandle(const TKRResourceHandle&) = delete;
    TKRResourceHandle& operator=(const TKRResourceHandle&) = delete;

    // A detached copy of the bytes with the same id, type, name, attributes and
    // localized strings; one use.
    TKRResourceHandle* Clone() const;
    // Drops one use; at none a detached handle is deleted and a loaded one goes
    // back to its file, which keeps it while the resource is changed (answering 0:
    // the handle waits there for the next write). The handle must not be touched
    // after a release that deleted it.
    KRErr Release();
    KRErr MarkChanged();
    // The map forgets the handle; the handle then owns its bytes like a detached
    // one and is deleted by its last release.
    KRErr Unload();
    KRErr Remove();
    KRErr WriteData();
    KRErr GetAttributes(uint32_t& attributes);
    KRErr SetAttributes(uint32_t attributes);
    void GetInfo(int16_t& id, uint32_t& type, TKRString& name) const;
    // Keeps the id and the name (when given) even when the file refuses them.
    KRErr SetInfo(int16_t id, const TKRString* name);
    void SetLocalizedStrings(TResourceStrings* strings);
    // Takes over block (from the memory manager, or null for none) as the resource's
    // bytes; the handle is loaded from then on.
    void SetData(void* block, uint32_t size);

    TKRResourceFile* GetOwner() const { return fOwner; }
    uint32_t GetSize() const { return fSize; }
    uint8_t* GetData() const { return static_cast<uint8_t*>(fData); }
    int16_t GetId() const { return fId; }
    uint32_t GetType() const { return fType; }
    uint32_t GetUseCount() const { return fUseCount; }
    const TKRString255& GetName() const { return fName; }
    bool IsDetached() const { return fDetached; }
    // True once the handle holds the resource's bytes, also when there are none; a
    // handle looked up without its data is not loaded until a lookup loads it.
    bool IsLoaded() const { return fLoaded; }
    TResourceStrings* GetLocalizedStrings() const { return fLocalizedStrings; }
    void AddUse() { ++fUseCount; }

private:
    friend class TKRResourceFile;

    TKRResourceFile* fOwner;
    uint32_t fSize;
    void* fData;
    int16_t fId;
    uint32_t fType;
    uint32_t fAttributes;
    uint32_t fUseCount;
    TKRString255 fName;
    bool fDetached;
    bool fLoaded;
    // Where the map held the handle when it was last found (type and reference index).
    uint32_t fTypeHint = 0;
    uint32_t fRefHint = 0;
    TKRCountedPtr<TResourceStrings> fLocalizedStrings;
};

// A resource handle's use, released on every way out of a scope; null holds nothing.
class TKRHeldResource {
public:
    explicit TKRHeldResource(TKRResourceHandle* handle) : fHandle(handle) {}
    ~TKRHeldResource()
    {
        if (fHandle)
            fHandle->Release();
    }
    TKRHeldResource(const TKRHeldResource&) = delete;
    TKRHeldResource& operator=(const TKRHeldResource&) = delete;

private:
    TKRResourceHandle* fHandle;
};

// Asked for a resource that no file of the calling thread's chain has.
class TKRLostResourceHandler {
public:
    virtual ~TKRLostResourceHandler() {}
    virtual KRErr FindLostResource(uint32_t type, int16_t id, TKRResourceHandle*& handle,
                                   bool loadData);
};
// The installed handler; null (none) by default.
extern TKRLostResourceHandler* gKRLostResourceHandler;

class TKRResourceFile {
public:
    // Opens the file read-write or read-only and reads its map, loading the resources
    // marked for preloading when asked. Never throws for a failed open: the object
    // then has no map, is in no chain and no record (see GetOpenError).
    TKRResourceFile(IKRFile* file, bool readWrite, bool preload);
    // Writes pending changes (a failed write is ignored; nothing leaves the destructor)
    // unless that was turned off, leaves the chain and the record, frees the map with
    // every handle still in it and closes the file.
    virtual ~TKRResourceFile();
    TKRResourceFile(const TKRResourceFile&) = delete;
    TKRResourceFile& operator=(const TKRResourceFile&) = delete;

    // Writes the 286-byte empty file on the file object (created when missing) and
    // gives it the creator and type codes; the first write error or 0.
    static KRErr CreateEmpty(IKRFile* file, uint32_t creator, uint32_t fileType);

    bool HasMap() const { return fMap != nullptr; }
    // Off: deleting the object leaves the file as it is on the disk, whatever the map
    // holds (an editor's document writes only when it is saved).
    void SetWriteOnClose(bool write) { fWriteOnClose = write; }
    bool WritesOnClose() const { return fWriteOnClose; }
    // Why the constructor's open failed; 0 after a successful open.
    KRErr GetOpenError() const { return fOpenError; }
    IKRFile* GetFile() const { return fFile; }
    TKRResourceFile* GetNext() const { return fNext; }
    uint32_t GetRecordIndex() const { return fRecordIndex; }
    bool IsMapChanged() const { return fMapChanged; }
    // The host-order map block (tests and the writer look at it); null without map.
    const uint8_t* GetMap() const { return fMap; }

    // Lookups. Each success adds one use to the handle and joins the resource's
    // localized strings to it; loadData false makes the handle without its bytes.
    KRErr GetResource(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData);
    KRErr GetResourceHere(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData);
    KRErr GetIndexedResource(uint32_t type, uint32_t index, TKRResourceHandle*& handle,
                             bool loadData); // index from 1
    KRErr GetNamedResource(uint32_t type, const TKRString& name, TKRResourceHandle*& handle,
                           bool loadData);

    uint32_t CountTypes();
    KRErr GetIndexedType(uint32_t& type, uint32_t index); // index from 1
    uint32_t CountResources(uint32_t type);
    int32_t GetUniqueID(uint32_t type);

    // Changes to the map.
    KRErr AddResource(TKRResourceHandle* handle);
    KRErr RemoveResource(TKRResourceHandle* handle);
    KRErr UpdateReference(TKRResourceHandle* handle);
    KRErr MarkChanged(TKRResourceHandle* handle);
    KRErr UnloadResource(TKRResourceHandle* handle, bool deleteHandle);
    KRErr Unload(TKRResourceHandle* handle) { return UnloadResource(handle, false); }
    KRErr GetAttributes(TKRResourceHandle* handle, uint32_t& attributes);
    KRErr SetAttributes(TKRResourceHandle* handle, uint32_t attributes);
    KRErr GetDataSize(TKRResourceHandle* handle, uint32_t& length);
    // The sizes of the type's first count resources in index order (index 1 in
    // sizes[0]), as GetDataSize gives them, read in few large reads.
    KRErr GetDataSizes(uint32_t type, uint32_t* sizes, uint32_t count);
    KRErr WriteResourceData(TKRResourceHandle* handle);
    KRErr Purge(uint32_t bytesWanted, uint32_t& bytesFreed);

    // Strings of 'STR#' resources, index from 1; the chain is searched unless
    // thisFileOnly.
    KRErr GetIndexedString(TKRString& text, int16_t id, int32_t index, bool thisFileOnly);
    KRErr CountIndexedStrings(uint32_t& count, int16_t id, bool thisFileOnly);

    // Writing (see KRResourceFileWrite.cpp). Neither raises: an error, memory running
    // out included, is answered, with the map, the handles and the file as they were.
    // A file opened read-only is never written (KRErrAccessDenied when it has changes).
    KRErr Update(TKRProgress* progress);
    KRErr Write(TKRProgress* progress);
    KRErr SaveAs(IKRFile* destination, bool deleteSource, TKRProgress* progress);
    // A copy of the map without its handles (a memory-manager block; null without a
    // map), for RestoreMap.
    uint8_t* CopyMap() const;
    // Changes made to the map since copy was taken and not written are undone: the copy
    // (taken over) becomes the map again, with mapChanged as it was then. The handles of
    // the map go: unused ones are deleted, held ones are detached and live on with their
    // bytes until their last release. The file must be as it was when the copy was taken.
    void RestoreMap(uint8_t* copy, bool mapChanged);

    // The companion's strings joined to a handle: the first entry of the type and
    // id; the handle keeps what it had when there is none.
    void JoinLocalizedStrings(TKRResourceHandle* handle, uint32_t type, int16_t id);
    // Reads the companion (the file's path with the extension "txt") into a new
    // table, replacing the old one; no companion gives an empty table, and a file
    // whose own extension is "txt" has none. A block key not followed by "{" raises
    // KRErrBadFormat (what was read stays); a file ending inside a block keeps what
    // was read.
    KRErr ReadLocalizedStrings();
    // Replaces the localized-strings table (owned from then on).
    void SetLocalizedStringTable(TKRLocalizedStringTable* table);
    TKRLocalizedStringTable* GetLocalizedStringTable() const { return fLocalizedStrings; }

    // Internal steps, used by the writer and the tests.
    KRErr OpenFile(uint32_t permission);
    KRErr ReadMap();
    void FreeMap();
    void Close();
    KRErr ReadAt(uint32_t position, uint32_t length, void* buffer);
    KRErr WriteAt(uint32_t position, uint32_t length, const void* buffer);
    // reference points into the map; type is its type.
    KRErr LoadResource(uint8_t* reference, uint32_t type, bool loadData);
    KRErr FindType(uint32_t type, uint8_t*& entry);
    KRErr FindReference(TKRResourceHandle* handle, uint32_t* typeIndex, uint32_t* refIndex,
                        uint8_t** reference);

private:
    friend class TKRResourceHandle;
    friend class TKRResourceWriter;

    void LinkIntoChainAndRecord();
    void UnlinkFromChain();
    void LeaveRecord();
    // The writer's map, once the file it describes is in place.
    void TakeWrittenMap(uint8_t* map);
    // The handle of a found reference, loaded, with one use more, its place in the
    // map remembered and its localized strings joined.
    KRErr Deliver(uint8_t* entry, uint8_t* reference, TKRResourceHandle*& handle, bool loadData);
    // The handle leaves the map's reference without being deleted.
    void DropHandle(TKRResourceHandle* handle);
    // The handle belongs to no file from now on.
    static void Detach(TKRResourceHandle* handle);
    // FindReference for a change to the reference: a protected one is refused with
    // refusal.
    KRErr FindChangeable(TKRResourceHandle* handle, uint32_t* typeIndex, uint32_t* refIndex,
                         uint8_t** reference, KRErr refusal);

    TKRCountedPtr<IKRFile> fFile;
    uint8_t* fMap;
    bool fMapChanged;
    bool fPreload;
    bool fWritable;
    bool fInChain;
    bool fWriteOnClose = true;
    uint32_t fRecordIndex;
    TKRResourceFile* fNext;
    TKRLocalizedStringTable* fLocalizedStrings;
    KRErr fOpenError;
};

// The file services the writer uses besides the resource file's own object: a new
// file object for the temporary file, and putting the temporary file in the place
// of the resource file. Tests install a set that fails on purpose.
class TKRResourceWriterFiles {
public:
    virtual ~TKRResourceWriterFiles() {}
    virtual void NewFile(TKRCountedPtr<IKRFile>* file);
    // The open file's written bytes on the disk (not only in the system's cache).
    virtual KRErr Flush(IKRFile* file);
    // Both files closed; the target keeps its name and gets the replacement's bytes
    // in one step, or stays as it was. Answers a code, never raises.
    virtual KRErr Replace(IKRFile* target, IKRFile* replacement);
};
// Null puts the default set back.
void KRSetResourceWriterFiles(TKRResourceWriterFiles* files);
// The set in use; the other writers of whole files flush and replace through it too.
TKRResourceWriterFiles& KRGetResourceWriterFiles();

struct TKRRecordedResourceFile : public TKRObject {
    TKRDynamicString path;
    TKRResourceFile* file = nullptr;
};

constexpr uint32_t KRNoRecordIndex = 0xFFFFFFFF;

// Start and stop of the resource-file layer: the current-file key and the lock of
// the recorded list. Files opened before the start fail to open.
void KRStartResourceFiles();
void KRStopResourceFiles();

// The calling thread's current resource file (head of its chain), or null. A chain
// lives in the thread's local-storage table: a worker thread that opens resource
// files makes its table first (KRCreateThreadLocalTable). A file leaves the chain of
// the thread that destroys it, so it is destroyed on the thread that opened it.
TKRResourceFile* KRGetCurrentResourceFile();
// Makes an open file of the calling thread's chain (or null) its current file, so that
// lookups start there and go on to the files opened before it; files opened after it
// are passed over until one of them is made current again. Put the former current file
// back before closing any of those.
void KRSetCurrentResourceFile(TKRResourceFile* file);

// Keeps the calling thread's current resource file as the scope found it and makes it
// current again when the scope ends, also when an exception leaves it.
class TKRSaveResourceFile {
public:
    TKRSaveResourceFile() : fSaved(KRGetCurrentResourceFile()) {}
    ~TKRSaveResourceFile() { KRSetCurrentResourceFile(fSaved); }
    TKRSaveResourceFile(const TKRSaveResourceFile&) = delete;
    TKRSaveResourceFile& operator=(const TKRSaveResourceFile&) = delete;

private:
    TKRResourceFile* fSaved;
};

// Recorded files; each call holds the recorded-list lock throughout.
uint32_t KRCountRecordedFiles();
// The path of a record; false when the index is out of range.
bool KRGetRecordedPath(uint32_t index, TKRString& path);
// The open file of a record, or a new read-only one made from its path (wasOpen
// false; the caller deletes it); null when out of range or it cannot be opened.
TKRResourceFile* KRReopenRecordedFile(uint32_t index, bool& wasOpen);
// The open file of a record, or null when its file is not open (nothing is opened).
TKRResourceFile* KRFindOpenRecordedFile(uint32_t index);
KRErr KRFindRecordedFilesWithType(uint32_t type, TKRArray<uint32_t>& indexes);

// Recorded indexes of the files whose companion was read, once per reading.
TKRArray<uint32_t>& KRGetFilesWithCompanions();

// The current file of the calling thread.
KRErr KRGetResourceHere(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData);
KRErr KRGetResource(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData);
KRErr KRGetIndexedStringCurrent(TKRString& text, int16_t id, int32_t index);
KRErr KRCountIndexedStringsCurrent(uint32_t& count, int16_t id);
