/*
 * Reserves a temporary file at construction, then either moves it over the target in PutInPlace or
 * deletes it in the destructor. fInPlace decides between the two and is set only after the
 * replacement succeeded.
 */
#include "TSiftonOutputFile.h"

#include <cstdio>

#include "KRException.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"

namespace {

// Names tried before giving up: another file may hold one of them.
constexpr int32_t kTemporaryNameTries = 100;

} // namespace

TSiftonOutputFile::TSiftonOutputFile(IKRFile* target) : fTarget(target)
{
    KRNewFile(&fTemporary);
    if (!fTemporary)
        KR_THROW(KRErrOutOfMemory);
    KRErr err = fTemporary->SetFromFile(fTarget);
    if (err != KRNoErr)
        KR_THROW(err);
    const uint32_t ticks = KRGetTickCount();
    for (int32_t k = 0; k < kTemporaryNameTries; ++k) {
        char name[64];
        // With a tick count of 5000 the names run SiftonTmp5000, SiftonTmp5001 and so on.
        std::snprintf(name, sizeof name, "SiftonTmp%lu", static_cast<unsigned long>(ticks + k));
        // The platform's file keeps the target's extension.
        err = fTemporary->SetBaseName(name);
        if (err != KRNoErr)
            KR_THROW(err);
        if (fTemporary->Exists())
            continue;
        err = fTemporary->Create();
        if (err == KRNoErr) {
            fTemporary->Close();
            return;
        }
        // A failed Create whose name now exists counts as a name taken meanwhile, so the next one
        // is tried; without such a file the error is raised.
        if (!fTemporary->Exists())
            KR_THROW(err);
    }
    KR_THROW(KRErrCannotCreate);
}

TSiftonOutputFile::~TSiftonOutputFile()
{
    if (fInPlace)
        return;
    fTemporary->Close();
    fTemporary->Delete();
}

void TSiftonOutputFile::PutInPlace()
{
    fTemporary->Close();
    const KRErr err = KRGetResourceWriterFiles().Replace(fTarget, fTemporary);
    if (err != KRNoErr)
        KR_THROW(err);
    fInPlace = true;
}
