#include "KRReplacingFile.h"

#include <cstdio>

#include "KRException.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"

namespace {

// Names tried before giving up: another file may hold one of them.
constexpr int32_t kTemporaryNameTries = 100;

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

} // namespace

TKRReplacingFile::TKRReplacingFile(IKRFile* target) : fTarget(target)
{
    if (!target)
        KR_THROW(KRErrBadParameter);
    KRNewFile(&fTemporary);
    if (!fTemporary)
        KR_THROW(KRErrOutOfMemory);
    RaiseIf(fTemporary->SetFromFile(fTarget));
    const uint32_t ticks = KRGetTickCount();
    for (int32_t k = 0; k < kTemporaryNameTries; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "Tmp%lu", static_cast<unsigned long>(ticks + k));
        // The platform's file keeps the target's extension.
        RaiseIf(fTemporary->SetBaseName(name));
        if (fTemporary->Exists())
            continue;
        const KRErr err = fTemporary->Create();
        if (err == KRNoErr) {
            fTemporary->Close();
            return;
        }
        if (!fTemporary->Exists())
            KR_THROW(err);
    }
    KR_THROW(KRErrCannotCreate);
}

TKRReplacingFile::~TKRReplacingFile()
{
    if (fInPlace)
        return;
    fTemporary->Close();
    fTemporary->Delete();
}

void TKRReplacingFile::PutInPlace()
{
    TKRResourceWriterFiles& files = KRGetResourceWriterFiles();
    // What the system still holds of the bytes goes to the disk first: a rename that
    // reached the disk before them would put an empty file in the target's place.
    fTemporary->Close();
    RaiseIf(fTemporary->SetPermission(KRFilePermissionReadWrite));
    RaiseIf(fTemporary->Open());
    const KRErr flushed = files.Flush(fTemporary);
    fTemporary->Close();
    RaiseIf(flushed);
    RaiseIf(files.Replace(fTarget, fTemporary));
    fInPlace = true;
}
