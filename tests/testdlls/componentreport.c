/* The test component module's one call into its host: the report export of the program
   that loaded it, looked up each time (a program without it hears nothing). */
#include <windows.h>

typedef void (*ReportFunction)(const char* event);

/* The system's error mode while the loader brought the module in. */
static UINT gErrorModeAtLoad = 0xFFFFFFFF;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        gErrorModeAtLoad = GetErrorMode();
    return TRUE;
}

UINT KRTestErrorModeAtLoad(void) { return gErrorModeAtLoad; }

void KRTestModuleReport(const char* event)
{
    /* Through a plain pointer: the system hands out every export as one function type. */
    void* address = (void*)GetProcAddress(GetModuleHandleW(NULL), "KRTestComponentReport");
    ReportFunction report = (ReportFunction)address;
    if (report)
        report(event);
}
