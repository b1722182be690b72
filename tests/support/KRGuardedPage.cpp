/*
 * Lays out three pages in a row with the outer two closed to access, and installs a process-wide
 * handler that reports a fault and exits. The text to print is one shared global, so the newest
 * reporter's text is the one shown.
 */
#include "support/KRGuardedPage.h"

#include <windows.h>

#include <cstdio>

namespace {

const char* g_faultWhat = "";

LONG CALLBACK ReportFault(EXCEPTION_POINTERS* info)
{
    // The emulated processor reports some of these faults as illegal instructions:
    // every error code counts.
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    // Lesser codes, such as the breakpoint 0x80000003, go on to the next handler.
    if ((r->ExceptionCode & 0xC0000000u) != 0xC0000000u)
        return EXCEPTION_CONTINUE_SEARCH;
    std::printf("[  FAULT   ] %s: exception %08lx at %p\n", g_faultWhat, r->ExceptionCode,
                r->ExceptionAddress);
    std::fflush(stdout);
    ExitProcess(3);
}

} // namespace

TGuardedPage::TGuardedPage()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    fPage = info.dwPageSize;
    fBase = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 3 * fPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (fBase) {
        VirtualProtect(fBase, fPage, PAGE_NOACCESS, &old);
        VirtualProtect(fBase + 2 * fPage, fPage, PAGE_NOACCESS, &old);
    }
}

TGuardedPage::~TGuardedPage()
{
    if (fBase)
        VirtualFree(fBase, 0, MEM_RELEASE);
}

// The comma stores the text before the handler that prints it is installed.
TFaultReporter::TFaultReporter(const char* what)
    : fHandle((g_faultWhat = what, AddVectoredExceptionHandler(1, &ReportFault)))
{
}

TFaultReporter::~TFaultReporter()
{
    if (fHandle)
        RemoveVectoredExceptionHandler(fHandle);
}
