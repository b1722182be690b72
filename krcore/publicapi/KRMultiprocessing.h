// Work on further system threads (workers) while everything that touches shared data
// stays on the main thread: a worker hands an item to the main thread through a remote
// queue and may wait for its result; any thread may post items that the application
// runs at its next deferred-actions pass through an asynchronous queue.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRObject.h"
#include "KRPlatform.h"

class TKRSMPRemoteQueue;

// A unit of work run on the main thread.
class TKRSMPRemoteInstructions {
public:
    TKRSMPRemoteInstructions();
    virtual ~TKRSMPRemoteInstructions();
    virtual uint32_t Execute() = 0;

    // Through the queue when there is one and useQueue is set, else here and now
    // (deleted afterwards when deleteAfterRun is set).
    uint32_t Run(bool useQueue, bool async, TKRSMPRemoteQueue* queue);

    uint8_t deleteAfterRun;
};

// Sent by a worker at its end; its execution lowers the queue's pending count.
class TKRSMPRemoteThreadFinished : public TKRSMPRemoteInstructions {
public:
    TKRSMPRemoteThreadFinished(uint32_t threadId, TKRSMPRemoteQueue* queue);
    uint32_t Execute() override;

    uint32_t threadId;
    TKRSMPRemoteQueue* queue;
};

// How long one wait between threads may take before it is given up and reported as
// an error; a lost release then fails the call instead of hanging the program.
constexpr uint32_t KRDefaultRemoteWaitLimit = 120000; // milliseconds
// Answers the limit before; 0 restores the default.
uint32_t KRSetRemoteWaitLimit(uint32_t milliseconds);

// A single-slot rendezvous between senders on workers and one receiver on the main
// thread.
class TKRSMPRemoteQueue : public TKRObject {
public:
    TKRSMPRemoteQueue();
    ~TKRSMPRemoteQueue();
    TKRSMPRemoteQueue(const TKRSMPRemoteQueue&) = delete;
    TKRSMPRemoteQueue& operator=(const TKRSMPRemoteQueue&) = delete;

    // On a worker: hands the item over and, unless async, waits for its result. A
    // wait that runs out, or the worker's abort flag, raises; see the .cpp.
    uint32_t Send(TKRSMPRemoteInstructions* item, bool async);
    // On the main thread: waits 20 ms for an item when wait is set, else not at all.
    bool TakeItem(TKRSMPRemoteInstructions** item, bool wait);
    void Finish(uint32_t result);
    void ProcessOne(bool wait);
    void Drain();

    void AddPending();
    void RemovePending();
    void ThreadFinished(uint32_t threadId);
    int32_t GetPending() const { return fPending; }
    // True while some sender is inside Send (the queue must then stay alive).
    bool HasSendersInside() const { return fSendersInside != 0; }

private:
    // Waits for the semaphore within the wait limit; on a worker also watches its
    // abort flag. Raises on either.
    void Wait(KRSemaphore* semaphore);

    KRSemaphore* fItemReady;
    KRSemaphore* fSlotFree;
    KRSemaphore* fResultReady;
    KRSemaphore* fResultTaken;
    volatile int32_t fPending;
    TKRSMPRemoteInstructions* fItem;
    uint32_t fResult;
    uint8_t fAsync;
    KRCriticalSection* fLock;
    volatile int32_t fSendersInside;
};

// Tries the semaphore without waiting: true when it was not free (a successful try
// keeps it taken).
bool KRSemaphoreBusy(KRSemaphore* semaphore);

// The start record of a worker, made before its thread starts and deleted after Run.
class TKRSMPThreadStart {
public:
    // Adds the worker to the queue's pending count.
    TKRSMPThreadStart(KRSystemThreadBody body, void* parameter, TKRSMPRemoteQueue* queue,
                      uint8_t* abortFlag);
    // The worker's life on its own thread; answers 0.
    uint32_t Run();
    // The thread could not be started: takes the worker off the pending count again.
    void Abandon();

    KRSystemThreadBody body;
    uint32_t threadId;
    TKRSMPRemoteQueue* queue;
    void* parameter;
    uint8_t* abortFlag;
};

// The calling thread's remote queue, null on a thread that is no worker.
TKRSMPRemoteQueue* KRGetRemoteQueue();
// The main thread's remote queue, made with its server thread on first use.
TKRSMPRemoteQueue* KRGetMainRemoteQueue();
// The main queue if it exists, without making one.
TKRSMPRemoteQueue* KRPeekMainRemoteQueue();

// A unit of work posted to an asynchronous queue.
class TKRAsyncInstructions {
public:
    TKRAsyncInstructions();
    virtual ~TKRAsyncInstructions();
    virtual void Execute() = 0;
    // To the given queue, else to the global one; nothing when neither exists.
    void Post(class TKRAsyncQueue* queue);

    uint8_t deleteAfterRun;
};

struct KRAsyncItemHolder {
    TKRAsyncInstructions* item = nullptr;
};

class TKRAsyncQueue : public TKRObject {
public:
    TKRAsyncQueue();
    ~TKRAsyncQueue();
    TKRAsyncQueue(const TKRAsyncQueue&) = delete;
    TKRAsyncQueue& operator=(const TKRAsyncQueue&) = delete;

    // From any thread.
    void Post(TKRAsyncInstructions* instructions);
    // On the main thread: runs what was posted before the call, in posting order.
    void RunAll();
    uint32_t GetCount() const { return fItems.GetCount(); }

private:
    TKRClassArray<KRAsyncItemHolder> fItems;
    KRCriticalSection* fLock;
};

void KRSetAsyncQueue(TKRAsyncQueue* queue);
TKRAsyncQueue* KRGetAsyncQueue();
