// The walk over every resource of a file that the listing and the extraction share.
#pragma once

#include "KRResourceFile.h"

// Every resource of the file in type order, then index order within its type:
// visit(type, index, handle) is given a use of each handle and gives it up. Types and
// resources that cannot be fetched are passed over.
template <class F> void SiftonForEachResource(TKRResourceFile& file, F visit)
{
    const uint32_t typeCount = file.CountTypes();
    for (uint32_t t = 1; t <= typeCount; ++t) {
        uint32_t type = 0;
        if (file.GetIndexedType(type, t) != KRNoErr)
            continue;
        const uint32_t count = file.CountResources(type);
        for (uint32_t r = 1; r <= count; ++r) {
            TKRResourceHandle* handle = nullptr;
            if (file.GetIndexedResource(type, r, handle, true) != KRNoErr || !handle)
                continue;
            visit(type, r, handle);
        }
    }
}
