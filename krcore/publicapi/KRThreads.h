// Cooperative threads: several lines of execution inside one system thread, each on
// its own stack, switching only where they give way. The master thread "main" runs
// the scheduler on its own stack; the primary thread "pr" is the program's own line
// on the system stack; created threads run a body with a parameter.
#pragma once

#include <cstdint>

#include "KRPlatform.h"

constexpr int32_t KRMinimumThreadStack = 49152;
constexpr int32_t KRThreadStackSlack = 4096; // allocated above a stack's top
constexpr int KRThreadNameCapacity = 64;

using KRThreadBody = void (*)(uint32_t id, void* parameter);
using KRThreadPredicate = bool (*)(void* argument);

class TKRThreadList;
class TKRMasterThread;

class TKRThreadBase {
public:
    // With stack memory: at least KRMinimumThreadStack bytes, or -6. Without memory
    // and a size of 0: describes the running stack (never started). Otherwise a
    // stack of at least the minimum is allocated and owned.
    TKRThreadBase(const char* name, void* stackMemory, int32_t stackSize);
    virtual ~TKRThreadBase();
    virtual void Run() = 0;

    static void SwitchTo(TKRThreadBase* from, TKRThreadBase* to);
    // Afterwards run and wait times hold what accumulated since the previous sample.
    void SampleTimes();

    uint32_t GetId() const { return fId; }
    const char* GetName() const { return fName; }
    bool OwnsStack() const { return fOwnsStack != 0; }
    void* GetStackLimit() const { return fStackLimit; }
    void* GetStackBase() const { return fStackBase; }
    int32_t GetStackSize() const { return fStackSize; }
    uint32_t GetRunTime() const { return fRunTime; }
    uint32_t GetWaitTime() const { return fWaitTime; }

protected:
    friend class TKRMasterThread;
    char* StackTop() const;

    uint32_t fId;
    uint8_t fOwnsStack;
    char fName[KRThreadNameCapacity];
    void* fStackLimit;
    void* fStackBase;
    void* fExceptionChain;
    int32_t fStackSize;
    uint32_t fRegisters[KRRegisterWords];
    uint32_t fLastSwitch;
    uint32_t fRunTime;
    uint32_t fWaitTime;
    uint32_t fRunSample;
    uint32_t fWaitSample;
};

class TKRThreadContextSaver {
public:
    virtual ~TKRThreadContextSaver();
    virtual void* AllocateContext() = 0;
    virtual void FreeContext(void* context) = 0;
};

// A 76-byte block from the global allocation for every switch away.
class TKRStandardThreadContextSaver : public TKRThreadContextSaver {
public:
    TKRStandardThreadContextSaver();
    ~TKRStandardThreadContextSaver() override;
    void* AllocateContext() override;
    void FreeContext(void* context) override;
};

class TKRThread : public TKRThreadBase {
public:
    // Takes ownership of saver.
    TKRThread(const char* name, void* stackMemory, int32_t stackSize, KRThreadBody body,
              void* parameter, TKRThreadContextSaver* saver);
    ~TKRThread() override;
    void Run() override;

    void GiveWay();
    void YieldIfSliceUsed(uint32_t slice);
    bool SuspendIf(KRThreadPredicate predicate, void* argument);
    void SuspendSelf();
    void BeginNoSwitch() { ++fNoSwitchCount; }
    void EndNoSwitch();
    void AllocateSavedContext();
    void FreeSavedContext();

    void* GetParameter() const { return fParameter; }
    bool IsStarted() const { return fStarted != 0; }
    bool IsKillRequested() const { return fKillRequested != 0; }
    uint32_t GetExitCode() const { return fExitCode; }
    int32_t GetNoSwitchCount() const { return fNoSwitchCount; }
    void* GetSavedContext() const { return fSavedContext; }

private:
    friend class TKRMasterThread;
    void SwitchToMaster();
    void ThrowIfKillPending();

    uint32_t fSliceDeadline;
    KRThreadBody fBody;
    void* fParameter;
    TKRThreadContextSaver* fContextSaver;
    void* fSavedContext;
    uint8_t fKillRequested;
    uint8_t fKillThrown;
    uint32_t fExitCode;
    int32_t fNoSwitchCount;
    uint8_t fStarted;
};

class TKRMasterThread : public TKRThreadBase {
public:
    TKRMasterThread();
    ~TKRMasterThread() override;
    // Starts scheduling; returns on the primary thread.
    void Run() override;

    void Start(TKRThread* thread);
    [[noreturn]] void RunThread(TKRThread* thread);
    [[noreturn]] void Schedule();

    TKRThread* FindThreadById(uint32_t id);
    TKRThread* FindThreadByStack(void* stackMemory);
    void MakeNext(TKRThread* thread);
    void Kill(TKRThread* thread, uint32_t exitCode);
    bool HasReadyThreads() const;
    void Suspend(TKRThread* thread);
    void SuspendCurrent();
    bool SuspendCurrentIf(KRThreadPredicate predicate, void* argument);
    bool SuspendIf(TKRThread* thread, KRThreadPredicate predicate, void* argument);
    void Resume(TKRThread* thread);
    void BeginNoSwitch();
    void EndNoSwitch();
    void DeleteFinished();

    TKRThreadBase* GetCurrent() const { return fCurrent; }
    TKRThread* GetPrimary() const { return fPrimary; }
    // Zero-based place in the ready or waiting list, -1 when not there.
    int32_t ReadyIndex(const TKRThread* thread) const;
    int32_t WaitingIndex(const TKRThread* thread) const;

private:
    friend class TKRThread;
    void RunPrimary();
    void RunFirstReady();

    TKRThreadList* fReady;
    TKRThreadList* fFinished;
    TKRThreadList* fWaiting;
    int16_t fNextChoice;
    uint32_t fPrimaryDeadline;
    KRCriticalSection* fLock;
    TKRThreadBase* fCurrent;
    TKRThread* fPrimary;
};

// The master thread between KRInitThreads and KRShutdownThreads, null otherwise.
extern TKRMasterThread* g_KRMasterThread;

void KRInitThreads();
void KRShutdownThreads();
uint32_t KRCreateThread(const char* name, void* stackMemory, int32_t stackSize, KRThreadBody body,
                        void* parameter, TKRThreadContextSaver* saver);
bool KRThreadExists(uint32_t id);
bool KRKillThread(uint32_t id, uint32_t exitCode);
void* KRGetThreadParameter(uint32_t id);
void KRSuspendThread(uint32_t id);
bool KRSuspendThreadIf(uint32_t id, KRThreadPredicate predicate, void* argument);
void KRResumeThread(uint32_t id);
void KRBeginNoSwitch();
void KREndNoSwitch();
bool KRHasReadyThreads();
void KRRunReadyThreads();
void KRYieldThread(uint32_t slice);
bool KRIsPrimaryThread();
uint32_t KRSetThreadTimeSlice(uint32_t slice);
