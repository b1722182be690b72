// Semaphores and worker system threads.
#include <windows.h>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"

void KRInstallExceptionHandlers(bool install); // KRExceptionHandlersWin.cpp

struct KRSemaphore {
    HANDLE handle;
};

KRSemaphore* KRNewSemaphore(int32_t maximum, int32_t initialCount)
{
    HANDLE h = CreateSemaphoreW(nullptr, initialCount, maximum, nullptr);
    if (!h)
        return nullptr;
    KRSemaphore* s = new KRSemaphore;
    s->handle = h;
    return s;
}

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

// The exception handlers are the process's, not the thread's: a worker that ends
// leaves them to the main thread, which removes them at its own end.
DWORD WINAPI KRThreadEntry(void* parameter)
{
    auto* start = static_cast<TKRSMPThreadStart*>(parameter);
    KRInstallExceptionHandlers(true);
    start->threadId = GetCurrentThreadId();
    try {
        start->Run();
    } catch (const TKRException&) {
    }
    delete start;
    return 0;
}

} // namespace

uint32_t KRCreateSystemThread(uint32_t stackSize, KRSystemThreadBody body, void* parameter,
                              TKRSMPRemoteQueue* queue, int32_t priority, uint8_t* abortFlag)
{
    // A second thread in a single-threaded allocator would corrupt its pools.
    if (!KRIsThreadSafeMemory())
        KREnableThreadSafeMemory();
    auto* start = new TKRSMPThreadStart(body, parameter, queue, abortFlag);
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    DWORD id = 0;
    // Suspended until the priority is set, so the body never runs at the wrong one.
    HANDLE h = CreateThread(&sa, stackSize, KRThreadEntry, start, CREATE_SUSPENDED, &id);
    if (!h) {
        start->Abandon();
        delete start;
        return 0;
    }
    if (priority != 0)
        SetThreadPriority(h, priority == 1 || priority == 2 ? THREAD_PRIORITY_NORMAL
                                                            : THREAD_PRIORITY_LOWEST);
    ResumeThread(h);
    CloseHandle(h);
    return id;
}
