// Writing a resource file: every resource's bytes and a compacted map go to a
// temporary file beside it, which then takes the resource file's place in one step.
// Until that step the resource file is not touched; on any failure the map in
// memory is given back as it was.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "KRFixedString.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRProgress.h"
#include "KRResourceFileInternal.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"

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
    explicit TOutput(IKRFile* file) : fFile(file), fBuffer(static_cast<uint8_t*>(KRAllocate(kSize)))
    {
    }
    ~TOutput() { KRFree(fBuffer); }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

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
            std::memcpy(fBuffer + fUsed, p, n);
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
        return n ? WriteOut(fBuffer, n) : KRNoErr;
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
    uint8_t* fBuffer;
    uint32_t fUsed = 0;
};

// Reads of the resource file through a window of 1 MB, so that copying thousands of
// records not in memory costs a few large reads (records mostly lie in map order).
class TWindow {
public:
    explicit TWindow(TKRResourceFile& file) : fFile(file) { fFile.GetFile()->GetSize(fFileSize); }
    ~TWindow() { KRFree(fBuffer); }
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    uint32_t FileSize() const { return fFileSize; }

    // count bytes at position, which the caller has checked lie inside the file.
    KRErr Read(uint32_t position, uint32_t count, uint8_t* out)
    {
        while (count > 0) {
            KRErr err = Cover(position);
            if (err != KRNoErr)
                return err;
            const uint32_t n = Available(position, count);
            std::memcpy(out, fBuffer + (position - fStart), n);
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
                err = out.Put(fBuffer + (position - fStart), n);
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
        if (!fBuffer)
            fBuffer = static_cast<uint8_t*>(KRAllocate(kSize));
        const uint32_t rest = fFileSize - position;
        fLength = 0;
        KRErr err = fFile.ReadAt(position, rest < kSize ? rest : kSize, fBuffer);
        if (err != KRNoErr)
            return err;
        fStart = position;
        fLength = rest < kSize ? rest : kSize;
        return KRNoErr;
    }

    TKRResourceFile& fFile;
    uint32_t fFileSize = 0;
    uint8_t* fBuffer = nullptr;
    uint32_t fStart = 0;
    uint32_t fLength = 0;
};

// The length of a record the map does not hold in memory, checked against the file.
KRErr RecordLength(TWindow& window, uint32_t dataOffset, uint32_t offset, uint32_t& length)
{
    const uint64_t at = uint64_t(dataOffset) + offset;
    if (at + 4 > window.FileSize())
        return KRErrBadFormat;
    uint8_t word[4];
    KRErr err = window.Read(static_cast<uint32_t>(at), 4, word);
    if (err != KRNoErr)
        return err;
    length = KRResReadBE32(word);
    return at + 4 + length > window.FileSize() ? KRErrBadFormat : KRNoErr;
}

// True when the record's bytes come from the file, not from a handle.
bool FromFile(const uint8_t* ref)
{
    const TKRResourceHandle* handle = KRResHandleOf(ref);
    return KRResDataOffsetOf(ref) != KRResourceNoData && (!handle || !handle->GetData());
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
        return exact ? KRErrBadFormat : CheckWriteLayout(map, window, true);
    return KRNoErr;
}

} // namespace

void TKRResourceWriterFiles::NewFile(TKRCountedPtr<IKRFile>* file) { KRNewFile(file); }

KRErr TKRResourceWriterFiles::Replace(IKRFile* target, IKRFile* replacement)
{
    TKRDynamicString targetPath, replacementPath;
    KRErr err = target->GetPathName(targetPath);
    if (err == KRNoErr)
        err = replacement->GetPathName(replacementPath);
    if (err == KRNoErr)
        err = KRPlatformReplaceFile(targetPath.GetCString(), replacementPath.GetCString());
    return err;
}

void KRSetResourceWriterFiles(TKRResourceWriterFiles* files)
{
    gWriterFiles = files ? files : &gDefaultWriterFiles;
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
    TWindow source(*this);
    KRErr err = CheckWriteLayout(fMap, source, false);
    if (err != KRNoErr)
        return err;

    // The temporary file, in the resource file's folder with its extension.
    TKRCountedPtr<IKRFile> temp;
    gWriterFiles->NewFile(&temp);
    if (!temp)
        return KRErrOutOfMemory;
    err = temp->SetFromFile(fFile);
    const int32_t ticks = static_cast<int32_t>(KRGetTickCount());
    bool created = false;
    for (int32_t k = 0; err == KRNoErr && k < KRTemporaryNameTries && !created; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "Tmp%ld", static_cast<long>(ticks + k));
        err = temp->SetBaseName(name);
        if (err != KRNoErr || temp->Exists())
            continue;
        err = temp->Create();
        if (err == KRNoErr)
            created = true;
        else if (temp->Exists())
            err = KRNoErr; // made by someone else in between: try the next name
    }
    if (err == KRNoErr && !created)
        err = KRErrCannotCreate;
    if (err != KRNoErr)
        return err;
    err = temp->Open();
    if (err != KRNoErr) {
        temp->Delete();
        return err;
    }
    err = temp->SetPermission(KRFilePermissionWrite);
    if (err != KRNoErr) {
        temp->Close();
        temp->Delete();
        return err;
    }

    if (progress)
        progress->Begin(TKRString63("Writing resource file"), 100);

    // All changes of the attempt happen in a copy of the map.
    uint8_t* const kept = fMap;
    const uint32_t mapBlockLength = KRResMapLength(kept);
    fMap = static_cast<uint8_t*>(KRAllocate(mapBlockLength));
    std::memcpy(fMap, kept, mapBlockLength);

    const uint32_t typeCount = KRResTypeCount(fMap);
    uint32_t refCount = 0, nameBytes = 0, dataLength = 0;
    bool dataBegun = false;
    {
        TOutput out(temp);
        uint8_t header[KRResourceHeaderSize] = {};
        KRResWriteBE32(header + 0, KRResourceHeaderSize);
        KRResWriteBE32(header + 4, KRResourceHeaderSize);
        KRResWriteBE32(header + 12, KRResourceMinMapLength);
        err = out.Put(header, sizeof header);
        dataBegun = err == KRNoErr;

        // Data area, in map order.
        for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
            uint8_t* entry = KRResTypeEntry(fMap, t);
            const uint32_t count = KRResReferenceCount(entry);
            for (uint32_t r = 0; r < count && err == KRNoErr; ++r) {
                uint8_t* ref = KRResReference(fMap, entry, r);
                ++refCount;
                // Records not in memory are copied from the file as they are.
                uint32_t size = 0;
                uint8_t word[4];
                if (FromFile(ref)) {
                    const uint32_t dataOffset = KRResGet32(fMap, KRResHeaderDataOffset);
                    err = RecordLength(source, dataOffset, KRResDataOffsetOf(ref), size);
                    KRResWriteBE32(word, size);
                    if (err == KRNoErr)
                        err = out.Put(word, 4);
                    if (err == KRNoErr)
                        err = source.CopyTo(dataOffset + KRResDataOffsetOf(ref) + 4, size, out);
                } else {
                    const TKRResourceHandle* handle = KRResHandleOf(ref);
                    size = handle ? handle->GetSize() : 0;
                    KRResWriteBE32(word, size);
                    err = out.Put(word, 4);
                    if (err == KRNoErr && size)
                        err = out.Put(handle->GetData(), size);
                }
                // A file changed under the map could hold longer records than the
                // check allowed for: never let an offset wrap.
                if (err == KRNoErr && dataLength >= KRResourceNoData)
                    err = KRErrBadFormat;
                if (err != KRNoErr)
                    break;
                const uint8_t* name = KRResNameOf(fMap, ref);
                if (name)
                    nameBytes += 1u + name[0];
                KRResSetDataOffset(ref, dataLength);
                dataLength += 4 + size;
            }
        }
        if (err == KRNoErr)
            err = out.Flush();

        // Header and map header, then the type list.
        const uint32_t nameList = KRResourceMinMapLength + typeCount * KRResourceTypeEntrySize +
                                  refCount * KRResourceReferenceSize;
        const uint32_t mapOffset = KRResourceHeaderSize + dataLength;
        const uint32_t mapLength = nameList + nameBytes;
        uint8_t mapHeader[KRResourceMinMapLength + 8] = {};
        KRResWriteBE32(mapHeader + 0, KRResourceHeaderSize);
        KRResWriteBE32(mapHeader + 4, mapOffset);
        KRResWriteBE32(mapHeader + 8, dataLength);
        KRResWriteBE32(mapHeader + 12, mapLength);
        if (err == KRNoErr)
            err = out.PutAt(0, mapHeader, 16);
        KRResWriteBE32(mapHeader + 16, KRResGet32(fMap, KRResMapReserved));
        KRResWriteBE16(mapHeader + 20, KRResGet16(fMap, KRResMapFileReference));
        KRResWriteBE16(mapHeader + 22, KRResGet16(fMap, KRResMapAttributes));
        KRResWriteBE16(mapHeader + 24, KRResourceMapHeaderSize);
        KRResWriteBE16(mapHeader + 26, static_cast<uint16_t>(nameList));
        if (err == KRNoErr)
            err = out.PutAt(mapOffset, mapHeader, KRResourceMapHeaderSize);
        if (dataBegun && progress)
            progress->SetValue(25);

        if (err == KRNoErr) {
            uint8_t word[8];
            KRResWriteBE16(word, static_cast<uint16_t>(typeCount - 1));
            err = out.Put(word, 2);
            uint32_t refListOffset = 2 + typeCount * KRResourceTypeEntrySize;
            for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
                const uint8_t* entry = KRResTypeEntry(fMap, t);
                KRResWriteBE32(word, KRResTypeOf(entry));
                KRResWriteBE16(word + 4, KRResGet16(entry, KRResTypeCountMinusOne));
                KRResWriteBE16(word + 6, static_cast<uint16_t>(refListOffset));
                err = out.Put(word, 8);
                refListOffset += KRResReferenceCount(entry) * KRResourceReferenceSize;
            }
            if (err == KRNoErr && progress)
                progress->SetValue(50);
        }

        // Reference lists, then the names; the step is held in single precision.
        const float step = typeCount ? 25.0f / float(typeCount) : 0.0f;
        float value = 50.0f;
        uint32_t nameOffset = 0;
        for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
            uint8_t* entry = KRResTypeEntry(fMap, t);
            const uint32_t count = KRResReferenceCount(entry);
            for (uint32_t r = 0; r < count && err == KRNoErr; ++r) {
                uint8_t* ref = KRResReference(fMap, entry, r);
                KRResSetAttributes(ref, KRResAttributesOf(ref) & ~KRResAttrChanged);
                const uint8_t* name = KRResNameOf(fMap, ref);
                uint8_t word[12] = {};
                KRResWriteBE16(word, KRResGet16(ref, KRResRefId));
                KRResWriteBE16(word + 2, name ? static_cast<uint16_t>(nameOffset) : 0xFFFF);
                KRResWriteBE32(word + 4, KRResGet32(ref, KRResRefAttributesAndOffset));
                if (name)
                    nameOffset += 1u + name[0];
                err = out.Put(word, 12);
            }
            value += step;
            if (err == KRNoErr)
                err = out.Flush();
            if (err == KRNoErr && progress)
                progress->SetValue(static_cast<uint32_t>(value));
        }
        for (uint32_t t = 0; t < typeCount && err == KRNoErr; ++t) {
            uint8_t* entry = KRResTypeEntry(fMap, t);
            const uint32_t count = KRResReferenceCount(entry);
            for (uint32_t r = 0; r < count && err == KRNoErr; ++r) {
                const uint8_t* name = KRResNameOf(fMap, KRResReference(fMap, entry, r));
                if (name)
                    err = out.Put(name, 1u + name[0]);
            }
            value += step;
            if (err == KRNoErr)
                err = out.Flush();
            if (err == KRNoErr && progress)
                progress->SetValue(static_cast<uint32_t>(value));
        }
        if (err == KRNoErr)
            err = out.Flush();
    }

    // The temporary file takes the resource file's place; the resource file is
    // closed for that and opened again, whatever the outcome.
    if (err == KRNoErr) {
        temp->Close();
        const bool wasOpen = fFile->IsOpen();
        fFile->Close();
        err = gWriterFiles->Replace(fFile, temp);
        if (wasOpen) {
            const KRErr reopen = fFile->Open();
            if (err == KRNoErr)
                err = reopen;
        }
        if (err == KRNoErr) {
            KRFree(kept);
            fMapChanged = false;
            // Later loads find the records where this write put them.
            KRResSet32(fMap, KRResHeaderDataOffset, KRResourceHeaderSize);
            KRResSet32(fMap, KRResHeaderMapOffset, KRResourceHeaderSize + dataLength);
            KRResSet32(fMap, KRResHeaderDataLength, dataLength);
            return KRNoErr;
        }
    }
    KRFree(fMap); // the attempt made no handles: the copy holds only the kept ones
    fMap = kept;
    temp->Close();
    if (temp->Exists())
        temp->Delete();
    return err;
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
