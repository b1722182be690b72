// The flush and the one-step replacement the resource-file writer ends with.
#include <windows.h>

#include <string>

#include "KRPlatform.h"

namespace {

std::wstring Wide(const char* text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &w[0], n);
    return w;
}

} // namespace

KRErr KRPlatformReplaceFile(const char* targetPath, const char* replacementPath)
{
    if (!targetPath || !replacementPath)
        return KRErrBadParameter;
    const std::wstring target = Wide(targetPath), replacement = Wide(replacementPath);
    // Without MOVEFILE_COPY_ALLOWED the system never falls back to a copy and a
    // delete: it renames or fails. MOVEFILE_WRITE_THROUGH returns only once the
    // rename is on the disk.
    if (MoveFileExW(replacement.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return KRNoErr;
    return KRMapWindowsError(GetLastError());
}

KRErr KRPlatformFlushFile(void* platformHandle)
{
    if (!platformHandle || platformHandle == INVALID_HANDLE_VALUE)
        return KRErrBadParameter;
    if (FlushFileBuffers(static_cast<HANDLE>(platformHandle)))
        return KRNoErr;
    return KRMapWindowsError(GetLastError());
}
