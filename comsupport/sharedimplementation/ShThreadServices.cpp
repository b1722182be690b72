/*
 * Wraps the threading layer's platform objects in counted interfaces for components, and runs a
 * component's runnable on a system thread, on a cooperative thread or as remote instructions. Each
 * service that makes an object goes through Made to a ShMake factory, which builds the object and
 * hands it to the caller's pointer. A runnable stays alive by one reference taken before the
 * start; the thread's body gives it back, or the starting call does when no thread came about. A
 * system thread drops what Run raises, while a cooperative thread passes it on.
 */
#include "sharedimplementation/ShThreadServices.h"

#include "KRException.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"
#include "KRThreadLocal.h"
#include "KRThreads.h"
#include "KRUnknownInterface.h"

// ---- the synchronisation objects

template <class I> KRErr TShSyncObject<I>::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // This body is visible in this .cpp only, so a new interface type for the template has to be
    // instantiated here as well.
    if (id == fId)
        return KRAnswerInterface<I>(slot, this);
    // The object reaches IKRUnknown through two bases. The cast picks the counted one each time,
    // so that two askers for the identity get the same pointer and can compare it.
    if (id == IID_IUnknown)
        return KRAnswerInterface<IKRUnknown>(slot, static_cast<TKRSMPCountedObject*>(this));
    return KRRefuseInterface(slot);
}

namespace {

// The platform object must exist for the object to be made.
template <class T> T* Required(T* made)
{
    // Raising inside a member initialiser means the destructor of the unfinished object never
    // runs, so the destructors below can free their platform object without a null test.
    if (!made)
        KR_THROW(KRErrOutOfMemory);
    return made;
}

// What a releasing key's thread left in it goes with the thread's values.
void ReleaseStoredInterface(TKRLocalStorageData* slot)
{
    // The slot holds a bare void pointer, so whatever is stored under a releasing key must have
    // been stored as an IKRUnknown pointer. The value is cleared after the release so that the
    // slot doesn't keep a pointer to an object that may be gone.
    static_cast<IKRUnknown*>(slot->value)->Release();
    slot->value = nullptr;
}

} // namespace

TShCriticalSection::TShCriticalSection()
    : TShSyncObject(IID_IShCriticalSection), fSection(Required(KRNewCriticalSection()))
{
}

TShCriticalSection::~TShCriticalSection() { KRFreeCriticalSection(fSection); }
void TShCriticalSection::Enter() { KREnterCriticalSection(fSection); }
void TShCriticalSection::Leave() { KRLeaveCriticalSection(fSection); }

// The kind of key is fixed here for its whole life: only a releasing key gets the destructor
// callback, while values under a plain key remain the caller's to clean up.
TShThreadLocalKey::TShThreadLocalKey(bool releasing)
    : TShSyncObject(IID_IShThreadLocalKey),
      fKey(Required(releasing ? KRNewLocalStorageKeyWithDestructor(ReleaseStoredInterface)
                              : KRNewLocalStorageKey()))
{
}

TShThreadLocalKey::~TShThreadLocalKey() { KRFreeLocalStorageKey(fKey); }
void* TShThreadLocalKey::GetValue() { return KRGetLocalStorageValue(fKey); }
// No reference is taken on the new value and none is given back for the one it replaces. With a
// releasing key the caller therefore hands over a reference of its own.
void TShThreadLocalKey::SetValue(void* value) { KRSetLocalStorageValue(fKey, value); }

TShSemaphore::TShSemaphore(int32_t maximum, int32_t initialCount)
    : TShSyncObject(IID_IShSemaphore), fSemaphore(Required(KRNewSemaphore(maximum, initialCount)))
{
}

TShSemaphore::~TShSemaphore() { KRFreeSemaphore(fSemaphore); }
void TShSemaphore::Signal() { KRReleaseSemaphore(fSemaphore); }

bool TShSemaphore::Wait(bool wait)
{
    // A limit of 0 makes this a single try: false then means that the semaphore was not free at
    // that moment.
    return KRWaitForSemaphore(fSemaphore, wait ? KRWaitForever : 0);
}

TShCounter::TShCounter() : TShSyncObject(IID_IShCounter), fValue(0) {}

// The returned pointer is this same object with no reference added, so a caller that chains on it
// must not release it.
IShCounter* TShCounter::SetValue(int32_t value)
{
    fValue = value;
    return this;
}

int32_t TShCounter::GetValue() { return fValue; }
// The answer comes from the interlocked step itself, not from a second read, so two threads
// counting up from 2 get 3 and 4, not 4 twice.
int32_t TShCounter::Increment() { return KRInterlockedIncrement(&fValue); }
int32_t TShCounter::Decrement() { return KRInterlockedDecrement(&fValue); }

TShWorkQueue::TShWorkQueue(IKRUnknown* owner)
    : TShSyncObject(IID_IShWorkQueue), fQueue(new TKRSMPRemoteQueue), fOwner(owner)
{
}

TShWorkQueue::~TShWorkQueue() { delete fQueue; }

void TShWorkQueue::WaitUntilEmpty()
{
    // The count is read again after each yield, so items added by other threads during the slice
    // are worked off too before this returns.
    while (fQueue->GetPending() != 0) {
        try {
            fQueue->ProcessOne(true);
        } catch (...) {
            // The item's own failure; the queue goes on.
        }
        // This runs after a failed item as well, because the exception ends in the handler above.
        // Cooperative threads get their turn in either case.
        KRYieldThread(ShWorkQueueYieldSlice);
    }
}

void ShMakeCriticalSection(TKRCountedPtr<IShCriticalSection>& out)
{
    TKRCountedPtrOut<IShCriticalSection>(&out).AdoptNew(new TShCriticalSection);
}

void ShMakeThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>& out, bool releasing)
{
    TKRCountedPtrOut<IShThreadLocalKey>(&out).AdoptNew(new TShThreadLocalKey(releasing));
}

void ShMakeSemaphore(TKRCountedPtr<IShSemaphore>& out, int32_t maximum, int32_t initialCount)
{
    TKRCountedPtrOut<IShSemaphore>(&out).AdoptNew(new TShSemaphore(maximum, initialCount));
}

void ShMakeCounter(TKRCountedPtr<IShCounter>& out)
{
    TKRCountedPtrOut<IShCounter>(&out).AdoptNew(new TShCounter);
}

void ShMakeWorkQueue(TKRCountedPtr<IShWorkQueue>& out, IKRUnknown* owner)
{
    TKRCountedPtrOut<IShWorkQueue>(&out).AdoptNew(new TShWorkQueue(owner));
}

// ---- operating-system threads and work items

namespace {

// The body of a component's system thread: nothing it raises leaves the thread.
void RunOnSystemThread(uint32_t, void* parameter)
{
    auto* runnable = static_cast<IShRunnable*>(parameter);
    try {
        runnable->Run();
    } catch (...) {
    }
    // The release comes after the handler, so the reference taken in StartThread is given back
    // whether Run returned or raised.
    runnable->Release();
}

// The runnable as remote instructions: it holds a reference until it has run.
class TShRunnableInstructions final : public TKRSMPRemoteInstructions {
public:
    explicit TShRunnableInstructions(IShRunnable* runnable) : fRunnable(runnable)
    {
        fRunnable->AddRef();
    }
    ~TShRunnableInstructions() override { fRunnable->Release(); }
    uint32_t Execute() override
    {
        fRunnable->Run();
        return 0;
    }

private:
    IShRunnable* fRunnable;
};

} // namespace

KRErr ShThreadServices::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return ShServiceInterface::QueryInterface(id, slot);
}
uint32_t ShThreadServices::AddRef() { return ShServiceInterface::AddRef(); }
uint32_t ShThreadServices::Release() { return ShServiceInterface::Release(); }

int32_t ShThreadServices::GetProcessorCount() { return KRGetSMPProcessorCount(); }
bool ShThreadServices::HasThreads() { return true; }

uint32_t ShThreadServices::StartThread(IShRunnable* runnable, uint32_t stackSize,
                                       IShWorkQueue* queue, int32_t prioritySelector, uint32_t)
{
    if (!runnable)
        return 0;
    TKRSMPRemoteQueue* owner = nullptr;
    // The cast gives null both for a null queue and for an IShWorkQueue of another class; either
    // way the thread goes to the main remote queue below.
    if (auto* workQueue = dynamic_cast<TShWorkQueue*>(queue))
        owner = workQueue->GetQueue();
    if (!owner)
        owner = KRGetMainRemoteQueue();
    // Counted before the thread is created, since the new thread may run and release the runnable
    // before the creating call returns.
    runnable->AddRef();
    const uint32_t id = KRCreateSystemThread(stackSize, RunOnSystemThread, runnable, owner,
                                             prioritySelector, nullptr);
    // Without an id RunOnSystemThread never gets to release the runnable, so its reference is
    // given back here.
    if (!id)
        runnable->Release();
    return id;
}

namespace {

// The factories raise; the services answer codes.
template <class F> KRErr Made(const void* out, F make)
{
    // Only a null out becomes a code. What the factory raises, such as KRErrOutOfMemory, passes
    // through to the caller.
    if (!out)
        return KRErrInvalidArgument;
    make();
    return KRNoErr;
}

} // namespace

KRErr ShThreadServices::NewCriticalSection(TKRCountedPtr<IShCriticalSection>* out)
{
    return Made(out, [&] { ShMakeCriticalSection(*out); });
}

KRErr ShThreadServices::NewThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>* out)
{
    return Made(out, [&] { ShMakeThreadLocalKey(*out, false); });
}

KRErr ShThreadServices::NewReleasingThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>* out)
{
    return Made(out, [&] { ShMakeThreadLocalKey(*out, true); });
}

KRErr ShThreadServices::NewCounter(TKRCountedPtr<IShCounter>* out)
{
    return Made(out, [&] { ShMakeCounter(*out); });
}

KRErr ShThreadServices::NewSemaphore(TKRCountedPtr<IShSemaphore>* out, int32_t maximum,
                                     int32_t initialCount)
{
    return Made(out, [&] { ShMakeSemaphore(*out, maximum, initialCount); });
}

KRErr ShThreadServices::NewWorkQueue(TKRCountedPtr<IShWorkQueue>* out, IKRUnknown* owner)
{
    return Made(out, [&] { ShMakeWorkQueue(*out, owner); });
}

uint32_t ShThreadServices::RunWorkItem(IShRunnable* runnable, bool async, bool useQueue)
{
    if (!runnable)
        return 0;
    // The item takes its own reference on the runnable, so the caller may drop its own while an
    // asynchronous run is still to come.
    auto* item = new TShRunnableInstructions(runnable);
    return item->Run(useQueue, async, KRGetRemoteQueue());
}

KRErr ShThreadServices::GetThreadLocalTables(void** first, void** second)
{
    // Either pointer may be null; the other is still cleared.
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    return KRNoErr;
}

KRErr ShThreadServices::GetThreadLocalLocks(void** keys, void** lock)
{
    return GetThreadLocalTables(keys, lock);
}

void* ShThreadServices::GetThreadLayerState() { return nullptr; }

// ---- cooperative threads

namespace {

// The body of a component's cooperative thread: the runnable goes once Run ends, and a
// TKRException goes on to the thread's own handling after that.
void RunOnCooperativeThread(uint32_t, void* parameter)
{
    auto* runnable = static_cast<IShRunnable*>(parameter);
    try {
        runnable->Run();
    } catch (...) {
        // The release has to come before the rethrow, as nothing after it in this function would
        // run.
        runnable->Release();
        throw;
    }
    runnable->Release();
}

} // namespace

KRErr ShCooperativeThreads::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return ShServiceInterface::QueryInterface(id, slot);
}
uint32_t ShCooperativeThreads::AddRef() { return ShServiceInterface::AddRef(); }
uint32_t ShCooperativeThreads::Release() { return ShServiceInterface::Release(); }

// Sizes below the minimum, negative ones included, are raised to it. If creating the thread
// raises, the reference taken for it is given back before the exception goes on.
uint32_t ShCooperativeThreads::StartCooperativeThread(IShRunnable* runnable, int32_t stackSize)
{
    if (!runnable)
        return 0;
    // A size of 0 would describe the caller's own stack to the layer, not ask for one.
    if (stackSize < KRMinimumThreadStack)
        stackSize = KRMinimumThreadStack;
    runnable->AddRef();
    try {
        return KRCreateThread("", nullptr, stackSize, RunOnCooperativeThread, runnable, nullptr);
    } catch (...) {
        runnable->Release();
        throw;
    }
}

// The id must come from StartCooperativeThread, because the thread's parameter is cast to a
// runnable. The parameter is fetched before the kill, while the layer can still look the thread
// up.
KRErr ShCooperativeThreads::KillCooperativeThread(uint32_t id)
{
    // Only a thread the layer still knows holds its runnable: a finished one gave it
    // back already.
    auto* runnable = static_cast<IShRunnable*>(KRGetThreadParameter(id));
    // When the kill answers true nothing is released here, which leaves the reference to
    // RunOnCooperativeThread; releasing in both places would drop it twice.
    if (!KRKillThread(id, 0) && runnable)
        runnable->Release();
    return KRNoErr;
}

KRErr ShCooperativeThreads::Yield(uint32_t slice)
{
    KRYieldThread(slice);
    return KRNoErr;
}

bool ShCooperativeThreads::IsThreadAlive(uint32_t id)
{
    // Ids 0 and 1 answer false without a lookup; 0 is also what a start with a null runnable
    // returns. The layer is asked only once its master thread exists.
    return id >= 2 && g_KRMasterThread && KRThreadExists(id);
}

bool ShCooperativeThreads::IsOnMasterThread() { return KRIsPrimaryThread(); }
