// Holds a critical section for one scope: entered when built (unless null), left
// when destroyed, also when an exception passes.
#pragma once

#include "KRPlatform.h"

class TKRCriticalSectionLock {
public:
    explicit TKRCriticalSectionLock(KRCriticalSection* section) : fSection(section)
    {
        if (fSection)
            KREnterCriticalSection(fSection);
    }
    ~TKRCriticalSectionLock()
    {
        KRCriticalSection* held = fSection;
        fSection = nullptr;
        if (held)
            KRLeaveCriticalSection(held);
    }
    TKRCriticalSectionLock(const TKRCriticalSectionLock&) = delete;
    TKRCriticalSectionLock& operator=(const TKRCriticalSectionLock&) = delete;

private:
    KRCriticalSection* fSection;
};
