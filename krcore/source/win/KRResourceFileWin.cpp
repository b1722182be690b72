// The one-step replacement the resource-file writer ends with.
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
    // A rename over the target: the target is either the old file or the new one,
    // never a partial copy, and nothing deletes it first.
    if (MoveFileExW(Wide(replacementPath).c_str(), Wide(targetPath).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return KRNoErr;
    return KRMapWindowsError(GetLastError());
}
