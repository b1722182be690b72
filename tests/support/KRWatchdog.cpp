/*
 * Hands a heap-held callable to a new thread and waits a bounded time for that thread to end.
 */
#include "KRWatchdog.h"

#include <windows.h>

namespace {

DWORD WINAPI RunWork(void* parameter)
{
    std::function<void()>* work = static_cast<std::function<void()>*>(parameter);
    (*work)();
    return 0;
}

} // namespace

bool KRRunWithTimeout(std::function<void()> work, uint32_t milliseconds)
{
    // Heap-held: a late work still needs its function object.
    std::function<void()>* held = new std::function<void()>(std::move(work));
    HANDLE thread = CreateThread(nullptr, 0, RunWork, held, 0, nullptr);
    // Here false means the work never ran, not that it was late.
    if (!thread) {
        delete held;
        return false;
    }
    bool finished = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    // This only drops the handle; a late thread runs on.
    CloseHandle(thread);
    if (finished)
        delete held;
    return finished;
}
