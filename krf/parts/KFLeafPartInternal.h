// What the files of the leaf part share: raising with this module's lines and the
// rectangle test.
#pragma once

#include <cstdint>

#include "KRException.h"
#include "parts/KFLeafPart.h"

namespace KFLeafPartInternal {

[[noreturn]] inline void Raise(KRErr code, int32_t line)
{
    KRThrow(code, KFLeafPartSourcePath, line);
}

// A new object; a failed allocation is raised with code and the line of this module.
template <class T, class... Args> T* NewOrRaise(KRErr code, int32_t line, Args&&... args)
{
    try {
        return new T(static_cast<Args&&>(args)...);
    } catch (const TKRException& e) {
        if (e.GetCode() == KRErrOutOfMemory)
            Raise(code, line);
        throw;
    }
}

inline bool IsValid(const TKRRect& r) { return r.left <= r.right && r.top <= r.bottom; }

} // namespace KFLeafPartInternal
