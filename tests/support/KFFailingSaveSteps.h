// Save steps that fail the flush or the replacement on request, installed for the
// lifetime of the object.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "core/KFFileHandler.h"

class FailingSaveSteps : public TKFSaveSteps {
public:
    FailingSaveSteps() : fBefore(KFSetSaveSteps(this)) {}
    ~FailingSaveSteps() override { KFSetSaveSteps(fBefore); }
    FailingSaveSteps(const FailingSaveSteps&) = delete;
    FailingSaveSteps& operator=(const FailingSaveSteps&) = delete;

    KRErr FlushToDisk(IKRFile* file) override
    {
        ++flushes;
        return failFlush ? KRErrDiskFull : TKFSaveSteps::FlushToDisk(file);
    }
    KRErr Replace(const TKRString& target, const TKRString& temporary) override
    {
        ++replaces;
        return failReplace ? KRErrFileBusy : TKFSaveSteps::Replace(target, temporary);
    }

    bool failFlush = false;
    bool failReplace = false;
    int32_t flushes = 0;
    int32_t replaces = 0;

private:
    TKFSaveSteps* fBefore;
};
