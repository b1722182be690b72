// Waits for a test's system thread to end, with a time-out, and closes its handle.
// The handle is signalled a moment before the thread is really gone, and the emulated
// set-up breaks when the next thread starts inside that moment, so this also lets it go.
#pragma once

#include <windows.h>

// True when the thread ended within the time-out; its exit code goes to *code.
inline bool KRJoinThread(HANDLE thread, DWORD timeout = 30000, DWORD* code = nullptr)
{
    const bool ended = WaitForSingleObject(thread, timeout) == WAIT_OBJECT_0;
    if (code && !GetExitCodeThread(thread, code))
        *code = 0xFFFFFFFF;
    CloseHandle(thread);
    Sleep(100);
    return ended;
}
