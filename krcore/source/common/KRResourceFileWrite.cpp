// Writing a resource file: every resource's bytes and a compacted map go to a
// temporary file beside it, which is flushed to the disk and then takes the resource
// file's place in one step. The map in memory is replaced only once the new file is
// in place, and from then on it describes that file; a failure before that (a file
// error, memory running out) leaves the map, the handles and the file on disk as
// they were, and no temporary file behind.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "KRException.h"
#include "KRFixedString.h"
#include "KRPlatform.h"
#include "KRProgress.h"
#include "KRResourceFileInternal.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"
#include "KRScopedBlock.h"

namespace {

TKRResourceWriterFiles gDefaultWriterFiles;
TKRResourceWriterFiles* gWriterFiles = &gDefaultWriterFiles;

// Names tried when "Tmp" and the tick count already exist (another write in the
// same tick, or a left-over file): the following numbers.
constexpr int32_t KRTemporaryNameTries = 1000;

// Sequential output to the temporary file through a buffer, so that thousands of
// small records do not cost a system call each.
class TOutput {
public:
    explicit TOutput(IKRFile* file) : fFile(file), fBuffer(kSize) {}

    KRErr Put(const void* bytes, uint32_t count)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        while (count > 0) {
            if (fUsed == kSize) {
                KRErr err = Flush();
                if (err != KRNoErr)
                    return err;
            }
            // Large blocks go straight to the file, not through the buffer.
            if (count >= kSize / 4) {
                KRErr err = Flush();
                return err != KRNoErr ? err : WriteOut(p, count);
            }
            const uint32_t n = count < kSize - fUsed ? count : kSize - fUsed;
            std::memcpy(fBuffer.Bytes() + fUsed, p, n);
            fUsed += n;
            p += n;
            count -= n;
        }
        return KRNoErr;
    }
    KRErr Flush()
    {
        const uint32_t n = fUsed;
        fUsed = 0;
        return n ? WriteOut(fBuffer.Get(), n) : KRNoErr;
    }
    KRErr PutAt(uint32_t position, const void* bytes, uint32_t count)
    {
        KRErr err = Flush();
        if (err == KRNoErr)
            err = fFile->SetPosition(static_cast<int32_t>(position), 0);
        if (err == KRNoErr)
            err = WriteOut(bytes, count);
        return err;
    }

private:
    static constexpr uint32_t kSize = 1u << 20;

    KRErr WriteOut(const void* bytes, uint32_t count)
    {
        uint32_t written = 0;
        KRErr err = fFile->Write(bytes, count, &written);
        if (err == KRNoErr && written != count)
            err = KRErrDiskFull;
        return err;
    }

    IKRFile* fFile;
    TKRScopedBlock fBuffer;
    uint32_t fUsed = 0;
};

// Reads of the resource file through a window of 1 MB, so that copying thousands of
// records not in memory costs a few large reads (records mostly lie in map order).
class TWindow : public IKRResourceSource {
public:
    explicit TWindow(TKRResourceFile& file) : fFile(file) {}

    KRErr Start() { return fFile.GetFile()->GetSize(fFileSize); }
    uint32_t FileSize() const { return fFileSize; }

    KRErr GetSourceSize(uint32_t& size) override
    {
        size = fFileSize;
        return KRNoErr;
    }
    // count bytes at position, which the caller has checked lie inside the file.
    KRErr ReadAt(uint32_t position, uint32_t count, void* buffer) override
    {
        uint8_t* out = static_cast<uint8_t*>(buffer);
        while (count > 0) {
            KRErr err = Cover(position);
            if (err != KRNoErr)
                return err;
            const uint32_t n = Available(position, count);
            std::memcpy(out, fBuffer.Bytes() + (position - fStart), n);
            out += n;
            position += n;
            count -= n;
        }
        return KRNoErr;
    }
    KRErr CopyTo(uint32_t position, uint32_t count, TOutput& out)
    {
        while (count > 0) {
            KRErr err = Cover(position);
            if (err == KRNoErr) {
                const uint32_t n = Available(position, count);
                err = out.Put(fBuffer.Bytes() + (position - fStart), n);
                position += n;
                count -= n;
            }
            if (err != KRNoErr)
                return err;
        }
        return KRNoErr;
    }

private:
    static constexpr uint32_t kSize = 1u << 20;

    uint32_t Available(uint32_t position, uint32_t count) const
    {
        const uint32_t inside = fStart + fLength - position;
        return count < inside ? count : inside;
    }
    KRErr Cover(uint32_t position)
    {
        if (fLength > 0 && position >= fStart && position - fStart < fLength)
            return KRNoErr;
        if (!fBuffer.Get())
            fBuffer.Reset(KRAllocate(kSize));
        const uint32_t rest = fFileSize - position;
        fLength = 0;
        KRErr err = fFile.ReadAt(position, rest < kSize ? rest : kSize, fBuffer.Get());
        if (err != KRNoErr)
            return err;
        fStart = position;
        fLength = rest < kSize ? rest : kSize;
        return KRNoErr;
    }

    TKRResourceFile& fFile;
    uint32_t fFileSize = 0;
    TKRScopedBlock fBuffer;
    uint32_t fStart = 0;
    uint32_t fLength = 0;
};

// The length of a record the map does not hold in memory, checked against the file.
KRErr RecordLength(TWindow& window, uint32_t dataOffset, uint32_t offset, uint32_t& length)
{
    return KRReadResourceRecordLength(window, window.FileSize(), uint64_t(dataOffset) + offset,
                                      length);
}

// True when the record's bytes come from the file, not from a handle.
bool FromFile(const uint8_t* ref)
{
    const TKRResourceHandle* handle = KRResHandleOf(ref);
    return KRResDataOffsetOf(ref) != KRResourceNoData && (!handle || !handle->IsLoaded());
}

// The written layout must fit the format's fixed-width words: 16-bit signed list and
// name offsets, 24-bit data offsets. Checked before anything is written. A record in
// the file cannot be longer than the room up to the next record (records never
// share bytes), so that bound is tried first; only when the bounds do not fit are
// the records' own length words read.
KRErr CheckWriteLayout(uint8_t* map, TWindow& window, bool exact)
{
    uint64_t refs = 0, nameBytes = 0, lastNameOffset = 0, dataLength = 0, lastRecord = 0;
    KRErr err = KRNoErr;
    const uint32_t dataOffset = KRResGet32(map, KRResHeaderDataOffset);
    std::vector<uint32_t> starts;
    if (!exact) {
        KRResVisitReferences(map, [&](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
            if (KRResDataOffsetOf(ref) != KRResourceNoData)
                starts.push_back(KRResDataOffsetOf(ref));
            return false;
        });
        std::sort(starts.begin(), starts.end());
    }
    const uint64_t end = window.FileSize() > dataOffset ? window.FileSize() - dataOffset : 0;
    // The walk stops at the first record whose length cannot be read.
    KRResVisitReferences(map, [&](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        ++refs;
        const uint8_t* name = KRResNameOf(map, ref);
        if (name) {
            lastNameOffset = nameBytes;
            nameBytes += 1u + name[0];
        }
        uint64_t size = 0;
        if (FromFile(ref) && exact) {
            uint32_t length = 0;
            err = RecordLength(window, dataOffset, KRResDataOffsetOf(ref), length);
            size = length;
        } else if (FromFile(ref)) {
            const uint32_t offset = KRResDataOffsetOf(ref);
            auto next = std::upper_bound(starts.begin(), starts.end(), offset);
            const uint64_t limit = next != starts.end() ? *next : end;
            size = limit >= uint64_t(offset) + 4 ? limit - offset - 4 : 0;
        } else if (KRResHandleOf(ref)) {
            size = KRResHandleOf(ref)->GetSize();
        }
        lastRecord = dataLength;
        dataLength += 4 + size;
        return err != KRNoErr;
    });
    if (err != KRNoErr)
        return err;
    const uint64_t types = KRResTypeCount(map);
    const uint64_t nameList = 30 + 8 * types + 12 * refs;
    const uint64_t fileLength = KRResourceHeaderSize + dataLength + nameList + nameBytes;
    if (nameList > KRResMax16 || lastNameOffset > KRResMax16 || lastRecord >= KRResourceNoData ||
        fileLength > 0x7FFFFFFFu)
        return exact ? KRErrResourceLayoutLimit : CheckWriteLayout(map, window, true);
    return KRNoErr;
}

// The temporary file: "Tmp" and the tick count (the following numbers when that name
// is taken), with the resource file's extension, in its folder. Until it has taken the
// resource file's place it is closed and deleted on every way out.
class TTemporaryFile {
public:
    TTemporaryFile() = default;
    ~TTemporaryFile() { Discard(); }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    IKRFile* Get() const { return fFile; }

    // Created beside target, open for writing.
    KRErr Create(IKRFile* target)
    {
        gWriterFiles->NewFile(&fFile);
        if (!fFile)
            return KRErrOutOfMemory;
        KRErr err = fFile->SetFromFile(target);
        const int32_t ticks = static_cast<int32_t>(KRGetTickCount());
        for (int32_t k = 0; err == KRNoErr && k < KRTemporaryNameTries && !fCreated; ++k) {
            char name[24];
            std::snprintf(name, sizeof name, "Tmp%ld", static_cast<long>(ticks + k));
            err = fFile->SetBaseName(name);
            if (err != KRNoErr || fFile->Exists())
                continue;
            err = fFile->Create();
            if (err == KRNoErr)
                fCreated = true;
            else if (fFile->Exists())
                err = KRNoErr; // made by someone else in between: try the next name
        }
        if (err == KRNoErr && !fCreated)
            err = KRErrCannotCreate;
        if (err == KRNoErr)
            err = fFile->Open();
        if (err == KRNoErr)
            err = fFile->SetPermission(KRFilePermissionWrite);
        return err;
    }

    // The written bytes on the disk, not only in the system's cache: a power loss after
    // the replacement must not leave the resource file's name on unwritten data.
    KRErr Flush() { return gWriterFiles->Flush(fFile); }

    // Closed, then in target's place; target is closed too.
    KRErr ReplaceInto(IKRFile* target)
    {
        fFile->Close();
        target->Close();
        const KRErr err = gWriterFiles->Replace(target, fFile);
        if (err == KRNoErr)
            fPlaced = true;
        return err;
    }

private:
    // Runs in a destructor: nothing may leave it, not even memory running out inside
    // the file layer.
    void Discard()
    {
        if (!fCreated || fPlaced)
            return;
        try {
            fFile->Close();
            if (fFile->Exists())
                fFile->Delete();
        } catch (...) {
        }
    }

    TKRCountedPtr<IKRFile> fFile;
    bool fCreated = false;
    bool fPlaced = false;
};

} // namespace

// The write as a sequence of steps. The steps work on the temporary file and on a
// copy of the map that describes it; only PutInPlace, once the file is in place,
// hands that copy to the resource file.
class TKRResourceWriter {
public:
    TKRResourceWriter(TKRResourceFile& file, TKRProgress* progress)
        : fFile(file), fProgress(progress), fSource(file)
    {
    }

    KRErr Run()
    {
        KRErr err = CheckLayout();
        if (err == KRNoErr)
            err = fTemp.Create(fFile.fFile);
        if (err == KRNoErr)
            err = WriteData();
        if (err == KRNoErr)
            err = WriteMap();
        if (err == KRNoErr)
            err = fTemp.Flush();
        if (err == KRNoErr)
            err = PutInPlace();
        return err;
    }

private:
    KRErr CheckLayout()
    {
        KRErr err = fSource.Start();
        return err != KRNoErr ? err : CheckWriteLayout(fFile.fMap, fSource, false);
    }

    // The header (its four words placeholders until the map is written) and every record
    // in map order; the new map's data offsets follow them.
    KRErr WriteData()
    {
        if (fProgress)
            fProgress->Begin(TKRString63("Writing resource file"), 100);
        const uint32_t mapBlockLength = KRResMapLength(fFile.fMap);
        fNewMap.Reset(KRAllocate(mapBlockLength));
        std::memcpy(fNewMap.Get(), fFile.fMap, mapBlockLength);
        uint8_t* map = fNewMap.Bytes();
        fOutput.reset(new TOutput(fTemp.Get()));

        // Bytes 16 to 255 belong to the file's own program: they stay as they were.
        uint8_t header[KRResourceHeaderSize] = {};
        if (fSource.FileSize() >= KRResourceHeaderSize) {
            const KRErr read = fSource.ReadAt(16, KRResourceHeaderSize - 16, header + 16);
            if (read != KRNoErr)
                return read;
        }
        KRResWriteBE32(header + KRResHeaderDataOffset, KRResourceHeaderSize);
        KRResWriteBE32(header + KRResHeaderMapOffset, KRResourceHeaderSize);
        KRResWriteBE32(header + KRResHeaderMapLength, KRResourceMinMapLength);
        KRErr err = fOutput->Put(header, sizeof header);
        if (err != KRNoErr)
            return err;
        // From here on the data area counts as begun, also for a write that fails.
        err = WriteRecords(map);
        if (fProgress)
            fProgress->SetValue(25);
        return err;
    }

    KRErr WriteRecords(uint8_t* map)
    {
        const uint32_t dataOffset = KRResGet32(map, KRResHeaderDataOffset);
        const uint32_t typeCount = KRResTypeCount(map);
        KRErr err = KRNoErr;
        for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
            uint8_t* entry = KRResTypeEntry(map, t);
            const uint32_t count = KRResReferenceCount(entry);
            for (uint32_t r = 0; r < count && err == KRNoErr; ++r) {
                uint8_t* ref = KRResReference(map, entry, r);
                ++fRefCount;
                // Records not in memory are copied from the file as they are.
                uint32_t size = 0;
                uint8_t word[4];
                if (FromFile(ref)) {
                    err = RecordLength(fSource, dataOffset, KRResDataOffsetOf(ref), size);
                    KRResWriteBE32(word, size);
                    if (err == KRNoErr)
                        err = fOutput->Put(word, 4);
                    if (err == KRNoErr)
                        err =
                            fSource.CopyTo(dataOffset + KRResDataOffsetOf(ref) + 4, size, *fOutput);
                } else {
                    const TKRResourceHandle* handle = KRResHandleOf(ref);
                    size = handle ? handle->GetSize() : 0;
                    KRResWriteBE32(word, size);
                    err = fOutput->Put(word, 4);
                    if (err == KRNoErr && size)
                        err = fOutput->Put(handle->GetData(), size);
                }
                // A file changed under the map could hold longer records than the
                // check allowed for: never let an offset wrap.
                if (err == KRNoErr && fDataLength >= KRResourceNoData)
                    err = KRErrBadFormat;
                if (err != KRNoErr)
                    break;
                if (const uint8_t* name = KRResNameOf(map, ref))
                    fNameBytes += 1u + name[0];
                KRResSetDataOffset(ref, fDataLength);
                fDataLength += 4 + size;
            }
        }
        if (err == KRNoErr)
            err = fOutput->Flush();
        return err;
    }

    // The header, the map header, the type list, the reference lists and the names.
    KRErr WriteMap()
    {
        uint8_t* map = fNewMap.Bytes();
        const uint32_t typeCount = KRResTypeCount(map);
        const uint32_t nameList = KRResourceMinMapLength + typeCount * KRResourceTypeEntrySize +
                                  fRefCount * KRResourceReferenceSize;
        const uint32_t mapOffset = KRResourceHeaderSize + fDataLength;
        const uint32_t mapLength = nameList + fNameBytes;
        uint8_t mapHeader[KRResourceMapHeaderSize] = {};
        KRResWriteBE32(mapHeader + KRResHeaderDataOffset, KRResourceHeaderSize);
        KRResWriteBE32(mapHeader + KRResHeaderMapOffset, mapOffset);
        KRResWriteBE32(mapHeader + KRResHeaderDataLength, fDataLength);
        KRResWriteBE32(mapHeader + KRResHeaderMapLength, mapLength);
        KRErr err = fOutput->PutAt(0, mapHeader, 16);
        KRResWriteBE32(mapHeader + KRResMapReserved, KRResGet32(map, KRResMapReserved));
        KRResWriteBE16(mapHeader + KRResMapFileReference, KRResGet16(map, KRResMapFileReference));
        KRResWriteBE16(mapHeader + KRResMapAttributes, KRResGet16(map, KRResMapAttributes));
        KRResWriteBE16(mapHeader + KRResMapTypeListOffset, KRResourceMapHeaderSize);
        KRResWriteBE16(mapHeader + KRResMapNameListOffset, static_cast<uint16_t>(nameList));
        if (err == KRNoErr)
            err = fOutput->PutAt(mapOffset, mapHeader, KRResourceMapHeaderSize);
        if (err != KRNoErr)
            return err;

        uint8_t word[KRResourceReferenceSize];
        KRResWriteBE16(word, static_cast<uint16_t>(typeCount - 1));
        err = fOutput->Put(word, 2);
        uint32_t refListOffset = 2 + typeCount * KRResourceTypeEntrySize;
        for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
            const uint8_t* entry = KRResTypeEntry(map, t);
            KRResWriteBE32(word, KRResTypeOf(entry));
            KRResWriteBE16(word + 4, KRResGet16(entry, KRResTypeCountMinusOne));
            KRResWriteBE16(word + 6, static_cast<uint16_t>(refListOffset));
            err = fOutput->Put(word, KRResourceTypeEntrySize);
            refListOffset += KRResReferenceCount(entry) * KRResourceReferenceSize;
        }
        if (err != KRNoErr)
            return err;
        Report(50);

        // The step is held in single precision, so the last report may fall just
        // short of 100.
        const float step = typeCount ? 25.0f / float(typeCount) : 0.0f;
        float value = 50.0f;
        uint32_t nameOffset = 0;
        for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
            uint8_t* entry = KRResTypeEntry(map, t);
            const uint32_t count = KRResReferenceCount(entry);
            for (uint32_t r = 0; r < count && err == KRNoErr; ++r) {
                uint8_t* ref = KRResReference(map, entry, r);
                KRResSetAttributes(ref, KRResAttributesOf(ref) & ~KRResAttrChanged);
                const uint8_t* name = KRResNameOf(map, ref);
                std::memset(word, 0, sizeof word);
                KRResWriteBE16(word + KRResRefId, KRResGet16(ref, KRResRefId));
                KRResWriteBE16(word + KRResRefNameOffset,
                               name ? static_cast<uint16_t>(nameOffset) : 0xFFFF);
                KRResWriteBE32(word + KRResRefAttributesAndOffset,
                               KRResGet32(ref, KRResRefAttributesAndOffset));
                if (name)
                    nameOffset += 1u + name[0];
                err = fOutput->Put(word, KRResourceReferenceSize);
            }
            value += step;
            if (err == KRNoErr)
                err = fOutput->Flush();
            if (err == KRNoErr)
                Report(static_cast<uint32_t>(value));
        }
        for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
            uint8_t* entry = KRResTypeEntry(map, t);
            const uint32_t count = KRResReferenceCount(entry);
            for (uint32_t r = 0; r < count && err == KRNoErr; ++r) {
                if (const uint8_t* name = KRResNameOf(map, KRResReference(map, entry, r)))
                    err = fOutput->Put(name, 1u + name[0]);
            }
            value += step;
            if (err == KRNoErr)
                err = fOutput->Flush();
            if (err == KRNoErr)
                Report(static_cast<uint32_t>(value));
        }
        if (err == KRNoErr)
            err = fOutput->Flush();
        // Later loads find the records where this write put them.
        KRResSet32(map, KRResHeaderDataOffset, KRResourceHeaderSize);
        KRResSet32(map, KRResHeaderMapOffset, mapOffset);
        KRResSet32(map, KRResHeaderDataLength, fDataLength);
        return err;
    }

    // The temporary file takes the resource file's place; the resource file is closed
    // for that and opened again, whatever the outcome. Once the new file is in place
    // the new map is the file's, also when the reopening fails: it describes the disk.
    KRErr PutInPlace()
    {
        IKRFile* target = fFile.fFile;
        const bool wasOpen = target->IsOpen();
        KRErr err = KRNoErr;
        try {
            err = fTemp.ReplaceInto(target);
        } catch (const TKRException& e) {
            err = e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed;
        }
        if (err == KRNoErr)
            fFile.TakeWrittenMap(static_cast<uint8_t*>(fNewMap.Release()));
        const KRErr reopen = wasOpen ? target->Open() : KRNoErr;
        return err != KRNoErr ? err : reopen;
    }

    void Report(uint32_t value)
    {
        if (fProgress)
            fProgress->SetValue(value);
    }

    TKRResourceFile& fFile;
    TKRProgress* fProgress;
    TWindow fSource;
    TTemporaryFile fTemp;
    TKRScopedBlock fNewMap;
    std::unique_ptr<TOutput> fOutput;
    uint32_t fRefCount = 0;
    uint32_t fNameBytes = 0;
    uint32_t fDataLength = 0;
};

void TKRResourceWriterFiles::NewFile(TKRCountedPtr<IKRFile>* file) { KRNewFile(file); }

KRErr TKRResourceWriterFiles::Flush(IKRFile* file)
{
    return KRPlatformFlushFile(file->GetPlatformHandle());
}

KRErr TKRResourceWriterFiles::Replace(IKRFile* target, IKRFile* replacement)
{
    try {
        TKRDynamicString targetPath, replacementPath;
        KRErr err = target->GetPathName(targetPath);
        if (err == KRNoErr)
            err = replacement->GetPathName(replacementPath);
        if (err == KRNoErr)
            err = KRPlatformReplaceFile(targetPath.GetCString(), replacementPath.GetCString());
        return err;
    } catch (const TKRException& e) {
        return e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed;
    }
}

void KRSetResourceWriterFiles(TKRResourceWriterFiles* files)
{
    gWriterFiles = files ? files : &gDefaultWriterFiles;
}

TKRResourceWriterFiles& KRGetResourceWriterFiles() { return *gWriterFiles; }

void TKRResourceFile::TakeWrittenMap(uint8_t* map)
{
    KRFree(fMap);
    fMap = map;
    fMapChanged = false;
    // The handles' cached attributes follow the map's, whose changed bits are clear.
    KRResVisitReferences(fMap, [](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        if (TKRResourceHandle* handle = KRResHandleOf(ref))
            handle->fAttributes = KRResAttributesOf(ref);
        return false;
    });
}

uint8_t* TKRResourceFile::CopyMap() const
{
    if (!fMap)
        return nullptr;
    const uint32_t length = KRResMapLength(fMap);
    uint8_t* copy = static_cast<uint8_t*>(KRAllocate(length));
    std::memcpy(copy, fMap, length);
    KRResVisitReferences(copy, [](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        KRResSet32(ref, KRResRefHandle, 0);
        return false;
    });
    return copy;
}

void TKRResourceFile::RestoreMap(uint8_t* copy, bool mapChanged)
{
    if (!copy)
        return;
    if (fMap) {
        KRResVisitReferences(fMap, [](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
            if (TKRResourceHandle* handle = KRResHandleOf(ref)) {
                KRResSet32(ref, KRResRefHandle, 0);
                // A handle somebody holds lives on with its bytes until its last release.
                Detach(handle);
                if (handle->GetUseCount() == 0)
                    delete handle;
            }
            return false;
        });
        KRFree(fMap);
    }
    fMap = copy;
    fMapChanged = mapChanged;
}

KRErr TKRResourceFile::Update(TKRProgress* progress)
{
    if (!fMap)
        return KRNoErr;
    const bool changed =
        fMapChanged || KRResVisitReferences(fMap, [](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
            return (KRResAttributesOf(ref) & KRResAttrChanged) != 0;
        });
    return changed ? Write(progress) : KRNoErr;
}

KRErr TKRResourceFile::Write(TKRProgress* progress)
{
    if (!fMap)
        return KRErrResourceNotFound;
    // A file opened read-only is never written, not even beside it.
    if (!fWritable)
        return KRErrAccessDenied;
    try {
        TKRResourceWriter writer(*this, progress);
        return writer.Run();
    } catch (const TKRException& e) {
        // Memory ran out (or a step raised): the writer's members have put everything
        // back on their way out.
        return e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed;
    }
}

KRErr TKRResourceFile::SaveAs(IKRFile* destination, bool deleteSource, TKRProgress* progress)
{
    KRErr err = Update(progress);
    if (err != KRNoErr)
        return err;
    // The map stays: after the update it describes the file byte for byte, and so
    // the copy, and the handles callers hold stay valid.
    fFile->Close();
    err = fFile->CopyTo(destination);
    if (err == KRNoErr) {
        if (deleteSource)
            err = fFile->Delete();
        fFile->SetFromFile(destination);
    }
    const KRErr reopen = OpenFile(KRFilePermissionReadWrite);
    return err != KRNoErr ? err : reopen;
}
