// Remote queues between workers and the main thread, the main queue's server, the
// workers' start records and the asynchronous queue.
#include "KRMultiprocessing.h"

#include "KRCriticalSectionLock.h"
#include "KRException.h"
#include "KRThreadLocal.h"
#include "KRThreads.h"

namespace {

uint32_t g_waitLimit = KRDefaultRemoteWaitLimit;
TKRSMPRemoteQueue* g_mainQueue = nullptr;
TKRAsyncQueue* g_asyncQueue = nullptr;

// Slices of a wait between threads: short enough to notice an abort request soon.
constexpr uint32_t KRWaitSlice = 20;
constexpr int32_t KRServerStackSize = 131072;

KRSemaphore* NewBinarySemaphore()
{
    KRSemaphore* s = KRNewSemaphore(1, 0);
    if (!s)
        KR_THROW(KRErrOutOfMemory);
    return s;
}

// Takes a semaphore that a lost hand-over may have left released.
void Clear(KRSemaphore* s) { KRSemaphoreBusy(s); }

} // namespace

uint32_t KRSetRemoteWaitLimit(uint32_t milliseconds)
{
    const uint32_t old = g_waitLimit;
    g_waitLimit = milliseconds ? milliseconds : KRDefaultRemoteWaitLimit;
    return old;
}

bool KRSemaphoreBusy(KRSemaphore* semaphore) { return !KRWaitForSemaphore(semaphore, 0); }

// ---- remote instructions

TKRSMPRemoteInstructions::TKRSMPRemoteInstructions() : deleteAfterRun(1) {}
TKRSMPRemoteInstructions::~TKRSMPRemoteInstructions() {}

uint32_t TKRSMPRemoteInstructions::Run(bool useQueue, bool async, TKRSMPRemoteQueue* queue)
{
    if (queue && useQueue)
        return queue->Send(this, async);
    const uint32_t result = Execute();
    if (deleteAfterRun)
        delete this;
    return result;
}

TKRSMPRemoteThreadFinished::TKRSMPRemoteThreadFinished(uint32_t id, TKRSMPRemoteQueue* q)
    : threadId(id), queue(q)
{
}

uint32_t TKRSMPRemoteThreadFinished::Execute()
{
    queue->ThreadFinished(threadId);
    return 0;
}

// ---- the remote queue

TKRSMPRemoteQueue::TKRSMPRemoteQueue()
    : fItemReady(nullptr), fSlotFree(nullptr), fResultReady(nullptr), fResultTaken(nullptr),
      fPending(0), fItem(nullptr), fResult(0), fAsync(0), fLock(KRNewCriticalSection()),
      fSendersInside(0)
{
    try {
        fItemReady = NewBinarySemaphore();
        fSlotFree = NewBinarySemaphore();
        fResultReady = NewBinarySemaphore();
        fResultTaken = NewBinarySemaphore();
    } catch (...) {
        KRFreeSemaphore(fItemReady);
        KRFreeSemaphore(fSlotFree);
        KRFreeSemaphore(fResultReady);
        KRFreeCriticalSection(fLock);
        throw;
    }
    KRReleaseSemaphore(fSlotFree);
}

TKRSMPRemoteQueue::~TKRSMPRemoteQueue()
{
    {
        TKRCriticalSectionLock lock(fLock);
        KRFreeSemaphore(fItemReady);
        KRFreeSemaphore(fSlotFree);
        KRFreeSemaphore(fResultReady);
        KRFreeSemaphore(fResultTaken);
        fItemReady = fSlotFree = fResultReady = fResultTaken = nullptr;
        fPending = 0;
    }
    KRFreeCriticalSection(fLock);
}

void TKRSMPRemoteQueue::Wait(KRSemaphore* semaphore)
{
    const uint8_t* abort = KRIsMainThread() ? nullptr : KRGetAbortFlag();
    const uint32_t start = KRGetMilliseconds();
    while (!KRWaitForSemaphore(semaphore, KRWaitSlice)) {
        if (abort && *abort)
            KR_THROW(KRErrThreadKilled);
        if (KRGetMilliseconds() - start >= g_waitLimit)
            KR_THROW(KRErrFailed); // the other side never answered
    }
}

uint32_t TKRSMPRemoteQueue::Send(TKRSMPRemoteInstructions* item, bool async)
{
    // Counted until after the lock is left, so the server cannot delete the queue
    // while this sender is still leaving it.
    KRInterlockedIncrement(&fSendersInside);
    struct Inside {
        volatile int32_t* count;
        ~Inside() { KRInterlockedDecrement(count); }
    } inside = {&fSendersInside};
    TKRCriticalSectionLock lock(fLock);

    Wait(fSlotFree);
    // What an abandoned hand-over may have left behind must not answer for this one.
    Clear(fResultReady);
    Clear(fResultTaken);
    fItem = item;
    fResult = 0;
    fAsync = async ? 1 : 0;
    KRReleaseSemaphore(fItemReady);
    if (async)
        return 0;
    try {
        Wait(fResultReady);
    } catch (...) {
        // Not yet taken by the receiver: take it back and free the slot.
        if (!KRSemaphoreBusy(fItemReady)) {
            fItem = nullptr;
            KRReleaseSemaphore(fSlotFree);
        }
        throw;
    }
    const uint32_t result = fResult;
    KRReleaseSemaphore(fResultTaken);
    return result;
}

bool TKRSMPRemoteQueue::TakeItem(TKRSMPRemoteInstructions** item, bool wait)
{
    if (!KRWaitForSemaphore(fItemReady, wait ? KRWaitSlice : 0))
        return false;
    *item = fItem;
    return true;
}

void TKRSMPRemoteQueue::Finish(uint32_t result)
{
    if (!fAsync) {
        fResult = result;
        KRReleaseSemaphore(fResultReady);
        try {
            Wait(fResultTaken);
        } catch (...) {
            KRReleaseSemaphore(fSlotFree);
            throw;
        }
    }
    KRReleaseSemaphore(fSlotFree);
}

void TKRSMPRemoteQueue::ProcessOne(bool wait)
{
    TKRSMPRemoteInstructions* item = nullptr;
    if (!TakeItem(&item, wait)) {
        KRRunReadyThreads();
        return;
    }
    uint32_t result = 0;
    if (item) {
        try {
            result = item->Execute();
        } catch (...) {
            if (item->deleteAfterRun)
                delete item;
            Finish(0);
            throw;
        }
        if (item->deleteAfterRun)
            delete item;
    }
    Finish(result);
}

void TKRSMPRemoteQueue::Drain()
{
    // Also until the last sender has left, so the caller may delete the queue after.
    while (fPending != 0 || fSendersInside != 0) {
        try {
            ProcessOne(true);
        } catch (...) {
        }
        KRYieldThread(15);
    }
}

void TKRSMPRemoteQueue::AddPending() { KRInterlockedIncrement(&fPending); }
void TKRSMPRemoteQueue::RemovePending() { KRInterlockedDecrement(&fPending); }
void TKRSMPRemoteQueue::ThreadFinished(uint32_t) { RemovePending(); }

// ---- workers

TKRSMPThreadStart::TKRSMPThreadStart(KRSystemThreadBody b, void* p, TKRSMPRemoteQueue* q,
                                     uint8_t* abort)
    : body(b), threadId(0), queue(q), parameter(p), abortFlag(abort)
{
    if (queue)
        queue->AddPending();
}

void TKRSMPThreadStart::Abandon()
{
    if (queue)
        queue->RemovePending();
    queue = nullptr;
}

uint32_t TKRSMPThreadStart::Run()
{
    KRCreateThreadLocalTable();
    KRSetLocalStorageValue(KRGetRemoteQueueKey(), queue);
    KRSetLocalStorageValue(KRGetAbortFlagKey(), abortFlag);
    try {
        body(threadId, parameter);
    } catch (const TKRException&) {
    }
    try {
        KRDeleteThreadLocalTable();
        if (queue) {
            auto* finished = new TKRSMPRemoteThreadFinished(threadId, queue);
            finished->Run(true, false, queue);
        }
    } catch (const TKRException&) {
    }
    return 0;
}

TKRSMPRemoteQueue* KRGetRemoteQueue()
{
    TKRLocalStorageKey* key = KRGetRemoteQueueKey();
    return key ? static_cast<TKRSMPRemoteQueue*>(KRGetLocalStorageValue(key)) : nullptr;
}

namespace {

// A cooperative thread on the main thread: serves the main queue until no worker
// uses it, then deletes it.
void ServeMainQueue(uint32_t, void*)
{
    TKRSMPRemoteQueue* queue = g_mainQueue;
    if (!queue)
        return;
    while (queue->GetPending() != 0 || queue->HasSendersInside()) {
        try {
            queue->ProcessOne(false);
        } catch (...) {
        }
    }
    g_mainQueue = nullptr;
    delete queue;
}

} // namespace

TKRSMPRemoteQueue* KRGetMainRemoteQueue()
{
    if (!g_mainQueue) {
        if (!g_KRMasterThread)
            KR_THROW(KRErrWrongState); // the server needs the cooperative threads
        // The server first runs when the caller gives way, by when the queue exists
        // and the caller's workers are registered.
        KRCreateThread("", nullptr, KRServerStackSize, ServeMainQueue, nullptr, nullptr);
        g_mainQueue = new TKRSMPRemoteQueue;
    }
    return g_mainQueue;
}

TKRSMPRemoteQueue* KRPeekMainRemoteQueue() { return g_mainQueue; }

// ---- the asynchronous queue

TKRAsyncInstructions::TKRAsyncInstructions() : deleteAfterRun(1) {}
TKRAsyncInstructions::~TKRAsyncInstructions() {}

void TKRAsyncInstructions::Post(TKRAsyncQueue* queue)
{
    if (!queue)
        queue = g_asyncQueue;
    if (queue)
        queue->Post(this);
}

TKRAsyncQueue::TKRAsyncQueue() : fLock(KRNewCriticalSection()) {}

TKRAsyncQueue::~TKRAsyncQueue() { KRFreeCriticalSection(fLock); }

void TKRAsyncQueue::Post(TKRAsyncInstructions* instructions)
{
    TKRCriticalSectionLock lock(fLock);
    KRAsyncItemHolder holder;
    holder.item = instructions;
    if (!fItems.Append(holder))
        KR_THROW(KRErrOutOfMemory);
}

void TKRAsyncQueue::RunAll()
{
    if (fItems.GetCount() == 0)
        return;
    TKRClassArray<KRAsyncItemHolder> taken;
    {
        TKRCriticalSectionLock lock(fLock);
        if (fItems.GetCount() > 0)
            fItems.Swap(taken);
    }
    const uint32_t n = taken.GetCount();
    for (uint32_t i = 0; i < n; ++i) {
        TKRAsyncInstructions* item = taken[i].item;
        if (!item)
            continue;
        try {
            item->Execute();
        } catch (...) {
            if (item->deleteAfterRun)
                delete item;
            taken[i].item = nullptr;
            // The rest are not run; those the queue owned would otherwise be lost
            // without being freed.
            for (uint32_t j = i + 1; j < n; ++j)
                if (taken[j].item && taken[j].item->deleteAfterRun)
                    delete taken[j].item;
            throw;
        }
        if (item->deleteAfterRun) {
            delete item;
            taken[i].item = nullptr;
        }
    }
}

void KRSetAsyncQueue(TKRAsyncQueue* queue) { g_asyncQueue = queue; }
TKRAsyncQueue* KRGetAsyncQueue() { return g_asyncQueue; }
