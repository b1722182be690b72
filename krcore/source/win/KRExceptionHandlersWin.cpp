// Process-wide handlers that turn run-time faults into TKRException.
//
// This compiler has no per-thread structured-exception translator, and its
// table-driven unwinding cannot throw out of the system's exception dispatcher, so
// KRTranslateStructuredException stays a plain function for the callers that meet
// a system exception code. What can be installed is: the error mode, the terminate
// handler and the run time's invalid-parameter handler (looked up at run time,
// since older run-time libraries lack it).
#include <windows.h>

#include <exception>
#include <initializer_list>

#include "KRException.h"
#include "KRMemFill.h"
#include "KRPlatform.h"
#include "KRPlatformVersion.h"

namespace {

using InvalidParameterHandler = void(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*,
                                               unsigned int, uintptr_t);
using SetInvalidParameterHandler = InvalidParameterHandler(__cdecl*)(InvalidParameterHandler);

std::terminate_handler g_previousTerminate = nullptr;
InvalidParameterHandler g_previousInvalidParameter = nullptr;
bool g_installed = false;

SetInvalidParameterHandler FindSetInvalidParameterHandler()
{
    for (const char* name : {"ucrtbase.dll", "msvcrt.dll"}) {
        if (HMODULE m = GetModuleHandleA(name)) {
            FARPROC f = GetProcAddress(m, "_set_invalid_parameter_handler");
            if (f)
                return reinterpret_cast<SetInvalidParameterHandler>(reinterpret_cast<void*>(f));
        }
    }
    return nullptr;
}

void __cdecl InvalidParameter(const wchar_t* e, const wchar_t* f, const wchar_t* file,
                              unsigned int line, uintptr_t reserved)
{
    KRInvalidParameterHandler(e, f, file, line, reserved);
}

} // namespace

void KRInstallExceptionHandlers(bool install)
{
    SetInvalidParameterHandler setInvalid = FindSetInvalidParameterHandler();
    if (install) {
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        std::terminate_handler previous = std::set_terminate(KRTerminateHandler);
        InvalidParameterHandler previousInvalid =
            setInvalid ? setInvalid(InvalidParameter) : nullptr;
        if (!g_installed) {
            g_previousTerminate = previous;
            g_previousInvalidParameter = previousInvalid;
            g_installed = true;
        }
    } else if (g_installed) {
        std::set_terminate(g_previousTerminate);
        if (setInvalid)
            setInvalid(g_previousInvalidParameter);
        g_installed = false;
    }
}

void KRRecordMainThread();

void KRInitPlatform()
{
    KRRecordMainThread();
    KRRecordPlatformVersion();
    KRSetProcessorHasMMX(KRPlatformDetectMMX());
    KRInstallExceptionHandlers(true);
}

void KRShutdownPlatform() { KRInstallExceptionHandlers(false); }
