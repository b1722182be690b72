/*
 * Tells tests which environment they run in.
 */
#include "KRExecutionMode.h"

#include <windows.h>

#include <cstring>

bool KRTestRunsEmulated()
{
    char mode[16] = {};
    const DWORD n = GetEnvironmentVariableA("KR_EXECUTION_MODE", mode, sizeof mode);
    // Unset gives 0; a value too long gives the size needed, beyond the buffer.
    return n > 0 && n < sizeof mode && std::strcmp(mode, "emulated") == 0;
}

bool KRTestRunsUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
