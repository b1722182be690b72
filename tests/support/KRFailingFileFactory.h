// Installs a file factory for KRNewFile for its lifetime: every new file object is a
// KRFailingFile with the factory's settings, and the factory keeps a reference to each,
// so that a test can fail what the code under test does with the files it makes and
// count what it did with them.
#pragma once

#include <cstdint>
#include <vector>

#include "support/KRFailingFile.h"

class KRFailingFileFactory {
public:
    KRFailingFileFactory() : fBefore(KRSetNewFileFactory(Make)), fOuter(sCurrent)
    {
        sCurrent = this;
    }
    ~KRFailingFileFactory()
    {
        sCurrent = fOuter;
        KRSetNewFileFactory(fBefore);
        for (KRFailingFile* file : made)
            file->Release();
    }
    KRFailingFileFactory(const KRFailingFileFactory&) = delete;
    KRFailingFileFactory& operator=(const KRFailingFileFactory&) = delete;

    // Given to every file made from now on.
    uint32_t failWriteAt = 0;
    uint32_t failOpenAt = 0;
    bool claimExists = false;
    KRErr failure = KRErrDiskFull;

    // Every file made, oldest first.
    std::vector<KRFailingFile*> made;

    uint32_t MostWrites() const
    {
        uint32_t most = 0;
        for (const KRFailingFile* file : made)
            most = file->writes > most ? file->writes : most;
        return most;
    }
    uint32_t MostOpens() const
    {
        uint32_t most = 0;
        for (const KRFailingFile* file : made)
            most = file->opens > most ? file->opens : most;
        return most;
    }
    uint32_t InfoWrites() const
    {
        uint32_t sum = 0;
        for (const KRFailingFile* file : made)
            sum += file->infoWrites;
        return sum;
    }

private:
    static void Make(TKRCountedPtr<IKRFile>* out)
    {
        KRFailingFile* file = new KRFailingFile;
        file->failWriteAt = sCurrent->failWriteAt;
        file->failOpenAt = sCurrent->failOpenAt;
        file->claimExists = sCurrent->claimExists;
        file->failure = sCurrent->failure;
        file->AddRef();
        sCurrent->made.push_back(file);
        TKRCountedPtrOut<IKRFile>(out).AdoptNew(file);
    }

    KRNewFileFactory fBefore;
    KRFailingFileFactory* fOuter;
    static inline KRFailingFileFactory* sCurrent = nullptr;
};
