// Semaphores and worker system threads.
#include <windows.h>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"
#include "KRSystemThreadWin.h"

void KRInstallExceptionHandlers(bool install); // KRExceptionHandlersWin.cpp

struct KRSemaphore {
    HANDLE handle;
    SECURITY_ATTRIBUTES attributes;
};

void KRInitSecurityAttributes(SECURITY_ATTRIBUTES& attributes)
{
    attributes.nLength = sizeof(SECURITY_ATTRIBUTES);
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
}

KRSemaphore* KRNewSemaphore(int32_t maximum, int32_t initialCount)
{
    KRSemaphore* s = new KRSemaphore;
    KRInitSecurityAttributes(s->attributes);
    s->handle = CreateSemaphoreW(&s->attributes, initialCount, maximum, nullptr);
    if (!s->handle) {
        delete s;
        return nullptr;
    }
    return s;
}

HANDLE KRGetSemaphoreHandle(const KRSemaphore* semaphore) { return semaphore->handle; }

void KRFreeSemaphore(KRSemaphore* semaphore)
{
    if (!semaphore)
        return;
    CloseHandle(semaphore->handle);
    delete semaphore;
}

void KRReleaseSemaphore(KRSemaphore* semaphore) { ReleaseSemaphore(semaphore->handle, 1, nullptr); }

bool KRWaitForSemaphore(KRSemaphore* semaphore, uint32_t timeout)
{
    const DWORD limit = timeout == KRWaitForever ? INFINITE : timeout;
    return WaitForSingleObject(semaphore->handle, limit) == WAIT_OBJECT_0;
}

namespace {

volatile KRSystemThreadHook gThreadStarted = nullptr;
volatile KRSystemThreadHook gThreadEnded = nullptr;

// A hook's exception stays on its thread, like the body's.
void CallHook(KRSystemThreadHook hook)
{
    if (!hook)
        return;
    try {
        hook();
    } catch (const TKRException&) {
    }
}

// The exception handlers are the process's, not the thread's: a worker that ends
// leaves them to the main thread, which removes them at its own end.
DWORD WINAPI KRThreadEntry(void* parameter)
{
    auto* start = static_cast<TKRSMPThreadStart*>(parameter);
    KRInstallExceptionHandlers(true);
    start->threadId = GetCurrentThreadId();
    CallHook(gThreadStarted);
    try {
        start->Run();
    } catch (const TKRException&) {
    }
    CallHook(gThreadEnded);
    delete start;
    return 0;
}

} // namespace

void KRSetSystemThreadHooks(KRSystemThreadHook started, KRSystemThreadHook ended)
{
    gThreadStarted = started;
    gThreadEnded = ended;
}

int32_t KRMapThreadPriority(int32_t code)
{
    return code == 1 || code == 2 ? THREAD_PRIORITY_NORMAL : THREAD_PRIORITY_LOWEST;
}

uint32_t KRCreateSystemThread(uint32_t stackSize, KRSystemThreadBody body, void* parameter,
                              TKRSMPRemoteQueue* queue, int32_t priority, uint8_t* abortFlag)
{
    // A second thread in a single-threaded allocator would corrupt its pools.
    if (!KRIsThreadSafeMemory())
        KREnableThreadSafeMemory();
    auto* start = new TKRSMPThreadStart(body, parameter, queue, abortFlag);
    SECURITY_ATTRIBUTES sa;
    KRInitSecurityAttributes(sa);
    DWORD id = 0;
    // Suspended until the priority is set, so the body never runs at the wrong one.
    HANDLE h = CreateThread(&sa, stackSize, KRThreadEntry, start, CREATE_SUSPENDED, &id);
    if (!h) {
        start->Abandon();
        delete start;
        return 0;
    }
    if (priority != 0)
        SetThreadPriority(h, KRMapThreadPriority(priority));
    ResumeThread(h);
    CloseHandle(h);
    return id;
}
