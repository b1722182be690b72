// Worker threads for the host's tests, started through the core's multiprocessing layer
// with the main thread's remote queue, which the test serves until they have gone. The
// system's headers stay in the .cpp: they declare identifiers of the same names as the
// component interfaces'.
#pragma once

#include <cstdint>
#include <vector>

#include "KRPlatform.h"

class ShTestWorkers {
public:
    // Thread-safe memory and the thread layer for the workers' lifetime.
    ShTestWorkers();
    // Stops the thread layer and waits for every worker's system thread to end.
    ~ShTestWorkers();
    ShTestWorkers(const ShTestWorkers&) = delete;
    ShTestWorkers& operator=(const ShTestWorkers&) = delete;

    // False when the thread could not be started.
    bool Start(KRSystemThreadBody body, void* parameter);
    // A system thread started elsewhere, joined with the workers.
    void Track(uint32_t threadId);
    // Serves the main queue on this thread until every worker has finished; false when
    // they did not within the time.
    static bool ServeUntilDone(uint32_t milliseconds = 60000);
    // Waits for the system threads of the workers started so far to end: the next one
    // must not start while one is still going away.
    bool JoinAll();

private:
    std::vector<void*> fThreads;
    uint8_t fAbort = 0;
    bool fWasThreadSafe = false;
    uint32_t fOldLimit = 0;
};

// The calling thread's system id and its system priority (0 normal, -2 the lowest).
uint32_t ShTestThreadId();
int32_t ShTestThreadPriority();
// Lets other threads run for a moment.
void ShTestYield();
