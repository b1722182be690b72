// The platform large file over a wrapped file object and its handle.
#include "KRException.h"
#include "KRFileOps.h"
#include "KRLargeFile.h"

namespace {

// Opening, reading and writing pass straight to the wrapped file; 64-bit sizes and positions go
// through its platform handle to the KRFile functions.
class TWIN_KRLargeFile : public TKRLargeFile {
public:
    TWIN_KRLargeFile()
    {
        // A TKRException from KRNewFile is swallowed so that a failed creation and an empty result
        // both end in the check below, as KRErrBadParameter. The other methods use fFile without a
        // null check and rely on this.
        try {
            KRNewFile(&fFile);
        } catch (const TKRException&) {
        }
        if (!fFile)
            KRThrow(KRErrBadParameter, "krcore/source/win/WIN_KRLargeFile", 27);
    }
    // Owners close first; a file still open is closed with its object.
    ~TWIN_KRLargeFile() override = default;

    KRErr SetFile(IKRFile* file) override
    {
        if (!file)
            return KRErrBadParameter;
        KRErr result = fFile->SetFromFile(file);
        if (result != KRNoErr)
            return result;
        // The permission is carried over in a step of its own, once SetFromFile has succeeded.
        uint32_t permission = 0;
        file->GetPermission(permission);
        return fFile->SetPermission(permission);
    }

    KRErr GetFile(TKRCountedPtr<IKRFile>* file) override
    {
        if (!file)
            return KRErrBadParameter;
        TKRCountedPtrOut<IKRFile> out(file);
        // The caller gets a new file object set from the wrapped one, not fFile itself, and gets
        // it only after SetFromFile has succeeded.
        TKRCountedPtr<IKRFile> copy;
        KRNewFile(&copy);
        KRErr result = copy->SetFromFile(fFile);
        if (result != KRNoErr)
            return result;
        out.Assign(copy);
        return KRNoErr;
    }

    KRErr GetSize(uint64_t& size) override
    {
        return KRFileGetSize64(fFile->GetPlatformHandle(), size);
    }

    KRErr GetPosition(uint64_t& position) override
    {
        return KRFileGetPosition64(fFile->GetPlatformHandle(), position);
    }

    KRErr Open() override { return fFile->Open(); }
    KRErr Close() override { return fFile->Close(); }
    KRErr ReservedC() override { return fFile->ReservedC(); }

    KRErr Read(void* buffer, uint32_t count, uint32_t* countRead) override
    {
        return fFile->Read(buffer, count, countRead);
    }

    KRErr Write(const void* buffer, uint32_t count, uint32_t* countWritten) override
    {
        return fFile->Write(buffer, count, countWritten);
    }

    KRErr SetPosition(int64_t position, int32_t origin) override
    {
        // Moving the position needs an open file: a closed one is answered with KRErrBadFormat
        // before its handle is used.
        if (!fFile->IsOpen())
            return KRErrBadFormat;
        return KRFileSetPosition64(fFile->GetPlatformHandle(), position, origin);
    }

    KRErr SetLength(uint64_t length) override
    {
        if (!fFile->IsOpen())
            return KRErrBadFormat;
        return KRFileSetLength64(fFile->GetPlatformHandle(), length);
    }

private:
    TKRCountedPtr<IKRFile> fFile;
};

} // namespace

void KRNewLargeFile(TKRCountedPtr<IKRLargeFile>* file)
{
    TKRCountedPtrOut<IKRLargeFile> out(file);
    out.AdoptNew(new TWIN_KRLargeFile);
}
