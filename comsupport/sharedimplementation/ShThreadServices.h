// Threads for components: operating-system threads and the core's cooperative threads
// running a component's runnable, work handed to the multiprocessing layer, and the
// synchronisation objects (critical sections, thread-local keys, semaphores, counters,
// work queues). The only place the editor starts operating-system threads.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "componentserver/ComponentInterfaces.h"
#include "sharedimplementation/ShKRFUtilities.h"

struct KRCriticalSection;
struct KRSemaphore;
class TKRLocalStorageKey;
class TKRSMPRemoteQueue;

constexpr KRInterfaceId IID_IShThreadServices =
    KRMakeInterfaceId(0x900B69F1, 0x701B, 0x11D0, 0xB2, 0xB5, 0x00, 0xAA, 0x00, 0x4B, 0x60, 0xE7);
constexpr KRInterfaceId IID_IShCooperativeThreads =
    KRMakeInterfaceId(0x2C3140EC, 0x3EE0, 0x11D2, 0x84, 0x8F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IShCriticalSection =
    KRMakeInterfaceId(0xC31C8180, 0x9FCF, 0x11D0, 0xAC, 0x28, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IShThreadLocalKey =
    KRMakeInterfaceId(0xC31C8181, 0x9FCF, 0x11D0, 0xAC, 0x28, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IShSemaphore =
    KRMakeInterfaceId(0xC31C8182, 0x9FCF, 0x11D0, 0xAC, 0x28, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IShCounter =
    KRMakeInterfaceId(0xC31C8183, 0x9FCF, 0x11D0, 0xAC, 0x28, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IShWorkQueue =
    KRMakeInterfaceId(0xC31C8186, 0x9FCF, 0x11D0, 0xAC, 0x28, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);

// The stack of the cooperative thread that serves the default queue.
constexpr uint32_t ShDefaultQueueServerStack = 0x20000;
// The slice WaitUntilEmpty yields between two steps, in ticks.
constexpr uint32_t ShWorkQueueYieldSlice = 15;

// A component's work: its first own operation.
class IShRunnable : public IKRUnknown {
public:
    virtual void Run() = 0;

protected:
    ~IShRunnable() = default;
};

class IShCriticalSection : public IKRUnknown {
public:
    virtual void Enter() = 0;
    virtual void Leave() = 0;

protected:
    ~IShCriticalSection() = default;
};

class IShThreadLocalKey : public IKRUnknown {
public:
    // The calling thread's value.
    virtual void* GetValue() = 0;
    virtual void SetValue(void* value) = 0;

protected:
    ~IShThreadLocalKey() = default;
};

class IShSemaphore : public IKRUnknown {
public:
    // Releases it once.
    virtual void Signal() = 0;
    // With wait set without limit, else not at all: true when taken.
    virtual bool Wait(bool wait) = 0;

protected:
    ~IShSemaphore() = default;
};

class IShCounter : public IKRUnknown {
public:
    virtual IShCounter* SetValue(int32_t value) = 0;
    virtual int32_t GetValue() = 0;
    // Interlocked; each answers the new value.
    virtual int32_t Increment() = 0;
    virtual int32_t Decrement() = 0;

protected:
    ~IShCounter() = default;
};

class IShWorkQueue : public IKRUnknown {
public:
    // While work is pending: one step of the queue, then the cooperative threads get
    // their slice. A step's exception is dropped.
    virtual void WaitUntilEmpty() = 0;

protected:
    ~IShWorkQueue() = default;
};

class IShThreadServices : public IKRUnknown {
public:
    // 0 while the multiprocessing layer is off.
    virtual int32_t GetProcessorCount() = 0;
    virtual bool HasThreads() = 0;
    // The new system thread's id, 0 for a null runnable (or when none could start).
    // The thread belongs to the queue given, else to the default queue. Selector 0 keeps
    // the priority, 1 and 2 normal, any other the lowest. The runnable's exceptions stay
    // on its thread; it is released when it has run.
    virtual uint32_t StartThread(IShRunnable* runnable, uint32_t stackSize, IShWorkQueue* queue,
                                 int32_t prioritySelector, uint32_t flags) = 0;
    virtual KRErr NewCriticalSection(TKRCountedPtr<IShCriticalSection>* out) = 0;
    virtual KRErr NewThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>* out) = 0;
    // The key releases the interface a thread stored in it when that thread's values go.
    virtual KRErr NewReleasingThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>* out) = 0;
    virtual KRErr NewCounter(TKRCountedPtr<IShCounter>* out) = 0;
    virtual KRErr NewSemaphore(TKRCountedPtr<IShSemaphore>* out, int32_t maximum,
                               int32_t initialCount) = 0;
    virtual KRErr NewWorkQueue(TKRCountedPtr<IShWorkQueue>* out, IKRUnknown* owner) = 0;
    // The runnable's Run as remote instructions: through the calling worker's queue
    // when useQueue is set, else here and now; the answer of their Run.
    virtual uint32_t RunWorkItem(IShRunnable* runnable, bool async, bool useQueue) = 0;
    // The core's thread-local store keeps no such tables apart: null.
    virtual KRErr GetThreadLocalTables(void** first, void** second) = 0;
    virtual KRErr GetThreadLocalLocks(void** keys, void** lock) = 0;
    virtual void* GetThreadLayerState() = 0;

protected:
    ~IShThreadServices() = default;
};

class IShCooperativeThreads : public IKRUnknown {
public:
    // The new thread's id, 0 for a null runnable.
    virtual uint32_t StartCooperativeThread(IShRunnable* runnable, int32_t stackSize) = 0;
    // Asks the thread to end; a thread that never ran gives its runnable back here. 0.
    virtual KRErr KillCooperativeThread(uint32_t id) = 0;
    // The slice in ticks. 0.
    virtual KRErr Yield(uint32_t slice) = 0;
    virtual bool IsThreadAlive(uint32_t id) = 0;
    // True without cooperative threads, and on the program's own line of execution.
    virtual bool IsOnMasterThread() = 0;

protected:
    ~IShCooperativeThreads() = default;
};

// ---- the synchronisation objects

// Counted by interlocked steps; answers its identifier and the identity.
template <class I> class TShSyncObject : public TKRSMPCountedObject, public I {
public:
    explicit TShSyncObject(const KRInterfaceId& id) : fId(id) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

private:
    KRInterfaceId fId;
};

class TShCriticalSection final : public TShSyncObject<IShCriticalSection> {
public:
    TShCriticalSection();
    ~TShCriticalSection() override;
    void Enter() override;
    void Leave() override;

private:
    KRCriticalSection* fSection;
};

class TShThreadLocalKey final : public TShSyncObject<IShThreadLocalKey> {
public:
    explicit TShThreadLocalKey(bool releasing);
    ~TShThreadLocalKey() override;
    void* GetValue() override;
    void SetValue(void* value) override;

private:
    TKRLocalStorageKey* fKey;
};

class TShSemaphore final : public TShSyncObject<IShSemaphore> {
public:
    TShSemaphore(int32_t maximum, int32_t initialCount);
    ~TShSemaphore() override;
    void Signal() override;
    bool Wait(bool wait) override;

private:
    KRSemaphore* fSemaphore;
};

class TShCounter final : public TShSyncObject<IShCounter> {
public:
    TShCounter();
    IShCounter* SetValue(int32_t value) override;
    int32_t GetValue() override;
    int32_t Increment() override;
    int32_t Decrement() override;

private:
    volatile int32_t fValue;
};

class TShWorkQueue final : public TShSyncObject<IShWorkQueue> {
public:
    explicit TShWorkQueue(IKRUnknown* owner);
    // Deletes the queue (which frees its semaphores and lock).
    ~TShWorkQueue() override;
    void WaitUntilEmpty() override;

    TKRSMPRemoteQueue* GetQueue() const { return fQueue; }
    IKRUnknown* GetOwner() const { return fOwner; }

private:
    TKRSMPRemoteQueue* fQueue;
    // Not counted: the owner holds the queue.
    IKRUnknown* fOwner;
};

// ---- the two services

class ShThreadServices final : public ShServiceInterface, public IShThreadServices {
public:
    explicit ShThreadServices(ShUtilities* host) : ShServiceInterface(host) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    int32_t GetProcessorCount() override;
    bool HasThreads() override;
    uint32_t StartThread(IShRunnable* runnable, uint32_t stackSize, IShWorkQueue* queue,
                         int32_t prioritySelector, uint32_t flags) override;
    KRErr NewCriticalSection(TKRCountedPtr<IShCriticalSection>* out) override;
    KRErr NewThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>* out) override;
    KRErr NewReleasingThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>* out) override;
    KRErr NewCounter(TKRCountedPtr<IShCounter>* out) override;
    KRErr NewSemaphore(TKRCountedPtr<IShSemaphore>* out, int32_t maximum,
                       int32_t initialCount) override;
    KRErr NewWorkQueue(TKRCountedPtr<IShWorkQueue>* out, IKRUnknown* owner) override;
    uint32_t RunWorkItem(IShRunnable* runnable, bool async, bool useQueue) override;
    KRErr GetThreadLocalTables(void** first, void** second) override;
    KRErr GetThreadLocalLocks(void** keys, void** lock) override;
    void* GetThreadLayerState() override;
};

class ShCooperativeThreads final : public ShServiceInterface, public IShCooperativeThreads {
public:
    explicit ShCooperativeThreads(ShUtilities* host) : ShServiceInterface(host) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    uint32_t StartCooperativeThread(IShRunnable* runnable, int32_t stackSize) override;
    KRErr KillCooperativeThread(uint32_t id) override;
    KRErr Yield(uint32_t slice) override;
    bool IsThreadAlive(uint32_t id) override;
    bool IsOnMasterThread() override;
};

// The objects' factories: what out held is released; KRErrOutOfMemory is raised when an
// object (or the platform object it owns) cannot be made.
void ShMakeCriticalSection(TKRCountedPtr<IShCriticalSection>& out);
void ShMakeThreadLocalKey(TKRCountedPtr<IShThreadLocalKey>& out, bool releasing);
void ShMakeSemaphore(TKRCountedPtr<IShSemaphore>& out, int32_t maximum, int32_t initialCount);
void ShMakeCounter(TKRCountedPtr<IShCounter>& out);
void ShMakeWorkQueue(TKRCountedPtr<IShWorkQueue>& out, IKRUnknown* owner);
