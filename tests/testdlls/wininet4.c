/* Four of the five entry points the internet binding needs (InternetReadFile is
   missing). Each process attach is counted in an environment variable, so a test sees
   how often the library was really loaded. */
#include <windows.h>
#include <stdlib.h>

void* WINAPI InternetOpenA(const char* agent, DWORD access, const char* proxy, const char* bypass,
                           DWORD flags)
{
    (void)agent; (void)access; (void)proxy; (void)bypass; (void)flags;
    return (void*)1;
}

BOOL WINAPI InternetCloseHandle(void* handle)
{
    (void)handle;
    return TRUE;
}

BOOL WINAPI InternetGetConnectedState(DWORD* flags, DWORD reserved)
{
    (void)reserved;
    *flags = 0;
    return TRUE;
}

void* WINAPI InternetOpenUrlA(void* session, const char* url, const char* headers, DWORD length,
                              DWORD flags, DWORD_PTR context)
{
    (void)session; (void)url; (void)headers; (void)length; (void)flags; (void)context;
    return (void*)1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved)
{
    (void)instance; (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char text[16] = "0";
        GetEnvironmentVariableA("KRTEST_WININET_ATTACHES", text, sizeof text);
        wsprintfA(text, "%d", atoi(text) + 1);
        SetEnvironmentVariableA("KRTEST_WININET_ATTACHES", text);
    }
    return TRUE;
}
