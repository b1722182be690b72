/*
 * Starts workers on the main thread's remote queue and keeps a system handle for each so that
 * their real end can be awaited. A test starts workers, serves the queue until they finish, and
 * joins them before starting more. The constructor saves the memory mode and wait limit that the
 * destructor restores.
 */
#include "comsupport/ShTestWorkers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "KRMemMgr.h"
#include "KRMultiprocessing.h"
#include "KRThreads.h"
#include "support/KRJoinThread.h"

ShTestWorkers::ShTestWorkers()
{
    fWasThreadSafe = KRIsThreadSafeMemory();
    if (!fWasThreadSafe)
        KREnableThreadSafeMemory();
    KRInitThreads();
    fOldLimit = KRSetRemoteWaitLimit(20000);
}

ShTestWorkers::~ShTestWorkers()
{
    KRSetRemoteWaitLimit(fOldLimit);
    // Comes before the join, so workers are told to stop before being waited for.
    KRShutdownThreads();
    EXPECT_TRUE(JoinAll());
    // The workers' last steps end before the allocator leaves its thread-safe mode.
    if (!fWasThreadSafe)
        KRLeaveThreadSafeMemory();
}

bool ShTestWorkers::Start(KRSystemThreadBody body, void* parameter)
{
    const uint32_t id =
        KRCreateSystemThread(0, body, parameter, KRGetMainRemoteQueue(), 1, &fAbort);
    if (!id)
        return false;
    if (HANDLE h = OpenThread(SYNCHRONIZE, FALSE, id))
        fThreads.push_back(h);
    return true;
}

void ShTestWorkers::Track(uint32_t threadId)
{
    // A thread that has already gone needs no joining.
    if (HANDLE h = OpenThread(SYNCHRONIZE, FALSE, threadId))
        fThreads.push_back(h);
}

bool ShTestWorkers::ServeUntilDone(uint32_t milliseconds)
{
    const DWORD until = GetTickCount() + milliseconds;
    while (KRPeekMainRemoteQueue()) {
        // The signed difference survives the tick counter's wrap: at tick 0x10 with a limit of
        // 0xFFFFFFF0 it is 32, so time is up.
        if (static_cast<int32_t>(GetTickCount() - until) > 0)
            return false;
        KRRunReadyThreads();
        Sleep(0);
    }
    return true;
}

bool ShTestWorkers::JoinAll()
{
    bool all = true;
    for (void* thread : fThreads)
        all = KRJoinThread(static_cast<HANDLE>(thread)) && all;
    fThreads.clear();
    return all;
}

uint32_t ShTestThreadId() { return GetCurrentThreadId(); }

int32_t ShTestThreadPriority() { return GetThreadPriority(GetCurrentThread()); }

void ShTestYield() { Sleep(0); }
