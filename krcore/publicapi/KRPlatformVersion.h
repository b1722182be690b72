// The platform-version flags the platform layer records at start-up, for components
// that ask the host which system they run on.
#pragma once

#include <cstdint>

enum : uint32_t {
    KRPlatformFlagNTFamily = 0, // the NT family
    KRPlatformFlagNT5,          // Windows 2000 or later (NT 5.0)
    KRPlatformFlagNT51,         // XP or later (NT 5.1)
    KRPlatformFlagNT6,          // Vista or later (NT 6.0)
    KRPlatformFlagCount,
};

// Reads the system's version once and records the four flags (KRInitPlatform calls
// it); a failed question leaves them false and is asked again at the next call.
void KRRecordPlatformVersion();
// One recorded flag (recorded first when nothing is yet); false past the last.
bool KRGetPlatformVersionFlag(uint32_t flag);
