// The platform-version flags the platform layer records: the system's version as it
// reports it, each flag implying the one before.
#include <gtest/gtest.h>
#include <windows.h>

#include "KRPlatform.h"
#include "KRPlatformVersion.h"

// Computes the expected flags from GetVersionExW on the running system instead of fixing a
// version, so the test holds on any Windows. KRRecordPlatformVersion must run before the flags are
// read.
TEST(PlatformVersion, TheFourFlagsAreTheSystemsVersion)
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    const bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
    // Version 5.1 gives true, true, true, false. Version 6.0 has minor 0, so major > 5 is tested
    // apart from the minor number.
    const bool expected[KRPlatformFlagCount] = {
        nt, nt && major >= 5, nt && (major > 5 || (major == 5 && minor >= 1)), nt && major >= 6};
    KRRecordPlatformVersion();
    for (uint32_t flag = 0; flag < KRPlatformFlagCount; ++flag) {
        EXPECT_EQ(KRGetPlatformVersionFlag(flag), expected[flag]) << "flag " << flag;
        if (flag > 0 && KRGetPlatformVersionFlag(flag)) {
            EXPECT_TRUE(KRGetPlatformVersionFlag(flag - 1)) << "flag " << flag;
        }
    }
    EXPECT_EQ(KRGetPlatformVersionFlag(KRPlatformFlagNTFamily), KRIsWindowsNT());
    EXPECT_FALSE(KRGetPlatformVersionFlag(KRPlatformFlagCount)) << "past the last";
    EXPECT_FALSE(KRGetPlatformVersionFlag(0xFFFFFFFFu));
}
