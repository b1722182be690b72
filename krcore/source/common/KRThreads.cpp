// Cooperative threads. Every switch goes through the master's stack except the
// start of a thread, which runs the new thread up to its first switch and comes
// straight back to its creator.
#include "KRThreads.h"

#include <cstring>
#include <new>
#include <vector>

#include "KRException.h"
#include "KRThreadLocal.h"

TKRMasterThread* g_KRMasterThread = nullptr;

// The lists are small and touched rarely; order matters, so a plain sequence.
class TKRThreadList : public TKRObject {
public:
    // The list does not own these threads. In the ready list the front runs next and threads that
    // gave way join at the back, which makes the turns go round.
    std::vector<TKRThread*> items;

    int32_t IndexOf(const TKRThread* t) const
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == t)
                return static_cast<int32_t>(i);
        return -1;
    }
    bool Remove(const TKRThread* t)
    {
        int32_t i = IndexOf(t);
        if (i < 0)
            return false;
        items.erase(items.begin() + i);
        return true;
    }
    TKRThread* FindId(uint32_t id) const
    {
        for (TKRThread* t : items)
            if (t->GetId() == id)
                return t;
        return nullptr;
    }
    TKRThread* FindStack(const void* stack) const
    {
        for (TKRThread* t : items)
            if (t->GetStackLimit() == stack)
                return t;
        return nullptr;
    }
};

namespace {

// Raised before use, so the first id handed out is 2. The master takes one id and the primary
// thread the next.
uint32_t g_threadIdCounter = 1;
uint32_t g_timeSlice = 1;

// Hands the master and the new thread across the change of stack, and keeps the
// information-block words of the stack that is left.
struct StartRecord {
    void* stackBase;
    void* stackLimit;
    void* exceptionChain;
    TKRMasterThread* master;
    TKRThread* thread;
};
// Points to a record on the starter's stack. That stays valid because the starter's frame waits,
// unfinished, until it is resumed.
StartRecord* g_startRecord = nullptr;

class Lock {
public:
    explicit Lock(KRCriticalSection* s) : fSection(s) { KREnterCriticalSection(fSection); }
    ~Lock() { KRLeaveCriticalSection(fSection); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    KRCriticalSection* fSection;
};

// These words describe the stack in use, so they have to change together with it. The starter
// keeps them here and PutWords restores them once it runs again.
void KeepWords(StartRecord& r)
{
    r.stackBase = KRGetStackBaseWord();
    r.stackLimit = KRGetStackLimitWord();
    r.exceptionChain = KRGetExceptionChainWord();
}

void PutWords(const StartRecord& r)
{
    KRSetStackBaseWord(r.stackBase);
    KRSetStackLimitWord(r.stackLimit);
    KRSetExceptionChainWord(r.exceptionChain);
}

// Does not return, as Schedule loops without end; there is no caller on this stack to return to.
void MasterEntry(void*) { g_startRecord->master->Schedule(); }

void ThreadEntry(void*)
{
    StartRecord* r = g_startRecord;
    r->master->RunThread(r->thread);
}

} // namespace

// ---- TKRThreadBase

TKRThreadBase::TKRThreadBase(const char* name, void* stackMemory, int32_t stackSize)
    : fId(0), fOwnsStack(0), fStackLimit(nullptr), fStackBase(nullptr), fExceptionChain(nullptr),
      fStackSize(stackSize), fLastSwitch(0xFFFFFFFF), fRunTime(0), fWaitTime(0), fRunSample(0),
      fWaitSample(0)
{
    std::memset(fName, 0, sizeof(fName));
    if (name)
        std::strncpy(fName, name, sizeof(fName) - 1);
    std::memset(fRegisters, 0, sizeof(fRegisters));
    // Three cases: memory from the caller, which must be large enough; size 0, which adopts the
    // stack now in use; or a block of its own, raised to the minimum size. Only the last is freed
    // by the destructor.
    if (stackMemory) {
        if (stackSize < KRMinimumThreadStack)
            throw TKRException(KRErrStackTooSmall);
        fStackLimit = stackMemory;
    } else if (stackSize == 0) {
        fStackBase = KRGetStackBaseWord();
        fStackLimit = KRGetStackLimitWord();
        fExceptionChain = KRGetExceptionChainWord();
    } else {
        if (fStackSize < KRMinimumThreadStack)
            fStackSize = KRMinimumThreadStack;
        // The slack is extra and not counted in fStackSize, so StackTop lies below the end of the
        // block.
        fStackLimit =
            KRPlatformVirtualAllocate(static_cast<std::size_t>(fStackSize) + KRThreadStackSlack);
        if (!fStackLimit)
            KR_THROW(KRErrOutOfMemory);
        fOwnsStack = 1;
    }
    fId = ++g_threadIdCounter;
}

TKRThreadBase::~TKRThreadBase()
{
    if (fOwnsStack)
        KRPlatformVirtualFree(fStackLimit, 0);
}

// The size is rounded down to a multiple of 4, so 8195 bytes put the top 8192 above the limit.
char* TKRThreadBase::StackTop() const
{
    return static_cast<char*>(fStackLimit) + (static_cast<uint32_t>(fStackSize) & ~3u);
}

void TKRThreadBase::SwitchTo(TKRThreadBase* from, TKRThreadBase* to)
{
    from->fStackBase = KRGetStackBaseWord();
    from->fStackLimit = KRGetStackLimitWord();
    from->fExceptionChain = KRGetExceptionChainWord();
    uint32_t now = KRGetTickCount();
    // 0xFFFFFFFF marks a thread that has not switched yet and so has no start time to count from.
    if (from->fLastSwitch != 0xFFFFFFFF)
        from->fRunTime += now - from->fLastSwitch;
    if (to->fLastSwitch != 0xFFFFFFFF)
        to->fWaitTime += now - to->fLastSwitch;
    from->fLastSwitch = to->fLastSwitch = now;
    KRThreadSwitchHook();
    // KRSaveRegisters returns twice. The first return is 0 and goes on to resume the other thread;
    // the second comes when someone resumes this one with 1, and execution continues below on its
    // own stack.
    if (KRSaveRegisters(from->fRegisters) == 0)
        KRResumeRegisters(to->fRegisters, 1);
    // The words still describe the stack that was just left, so this thread's own are put back
    // before anything else runs.
    KRSetStackBaseWord(from->fStackBase);
    KRSetStackLimitWord(from->fStackLimit);
    KRSetExceptionChainWord(from->fExceptionChain);
}

// Turns the totals into the time since the previous sample. A total of 100 stays 100 at the first
// sample; if it has grown to 130 by the next, the result is 30, and 30 is what the sample after
// that subtracts.
void TKRThreadBase::SampleTimes()
{
    fRunTime -= fRunSample;
    fWaitTime -= fWaitSample;
    fRunSample = fRunTime;
    fWaitSample = fWaitTime;
}

// ---- context savers

TKRThreadContextSaver::~TKRThreadContextSaver() {}

TKRStandardThreadContextSaver::TKRStandardThreadContextSaver() {}
TKRStandardThreadContextSaver::~TKRStandardThreadContextSaver() {}

void* TKRStandardThreadContextSaver::AllocateContext() { return ::operator new(76); }

void TKRStandardThreadContextSaver::FreeContext(void* context) { ::operator delete(context); }

// ---- TKRThread

TKRThread::TKRThread(const char* name, void* stackMemory, int32_t stackSize, KRThreadBody body,
                     void* parameter, TKRThreadContextSaver* saver)
    : TKRThreadBase(name, stackMemory, stackSize), fSliceDeadline(0), fBody(body),
      fParameter(parameter), fContextSaver(saver), fSavedContext(nullptr), fKillRequested(0),
      fKillThrown(0), fExitCode(0), fNoSwitchCount(0), fStarted(0)
{
}

// The thread owns its saver, so the caller must not delete it or share it between threads.
TKRThread::~TKRThread() { delete fContextSaver; }

void TKRThread::Run()
{
    // The primary thread has no body. A thread without one ends at once and does not count as
    // started.
    if (!fBody)
        return;
    fStarted = 1;
    try {
        fBody(fId, fParameter);
    } catch (const TKRException&) {
        // Whatever the code, a kill included: the body has ended.
    }
}

void TKRThread::AllocateSavedContext()
{
    if (fContextSaver)
        fSavedContext = fContextSaver->AllocateContext();
}

void TKRThread::FreeSavedContext()
{
    if (!fContextSaver)
        return;
    fContextSaver->FreeContext(fSavedContext);
    fSavedContext = nullptr;
}

// Throws once for each kill. Cleanup code that yields while the exception unwinds must not be hit
// by a second one; a new Kill clears fKillThrown and arms it again.
void TKRThread::ThrowIfKillPending()
{
    if (fKillRequested && !fKillThrown) {
        fKillThrown = 1;
        KR_THROW(KRErrThreadKilled);
    }
}

// The saved context exists just while the thread is switched out. SwitchTo returns when the
// scheduler picks this thread again.
void TKRThread::SwitchToMaster()
{
    AllocateSavedContext();
    SwitchTo(this, g_KRMasterThread);
    FreeSavedContext();
}

// Checks for a kill on both sides of the switch, because another thread may request one while this
// one is out. A thread already being killed no longer switches, so its unwinding runs through.
void TKRThread::GiveWay()
{
    ThrowIfKillPending();
    if (fNoSwitchCount < 1 && !fKillRequested) {
        SwitchToMaster();
        ThrowIfKillPending();
    }
}

void TKRThread::YieldIfSliceUsed(uint32_t slice)
{
    ThrowIfKillPending();
    if (fNoSwitchCount > 0 || KRGetTickCount() <= fSliceDeadline)
        return;
    SwitchToMaster();
    ThrowIfKillPending();
    // The new slice is counted from the moment the thread is back, not from when it left.
    fSliceDeadline = KRGetTickCount() + slice;
}

// The master has already moved the thread to the waiting list when GiveWay switches, so it comes
// back after a Resume and not by its normal turn.
bool TKRThread::SuspendIf(KRThreadPredicate predicate, void* argument)
{
    bool suspended = g_KRMasterThread->SuspendCurrentIf(predicate, argument);
    if (suspended)
        GiveWay();
    return suspended;
}

void TKRThread::SuspendSelf()
{
    g_KRMasterThread->SuspendCurrent();
    GiveWay();
}

void TKRThread::EndNoSwitch()
{
    if (--fNoSwitchCount < 0) {
        // Held at -1 so that further surplus calls do not drive the count lower.
        fNoSwitchCount = -1;
        KR_THROW(KRErrUnbalancedNoSwitch);
    }
}

// ---- TKRMasterThread

TKRMasterThread::TKRMasterThread()
    : TKRThreadBase("main", nullptr, 8192), fReady(nullptr), fFinished(nullptr), fWaiting(nullptr),
      fNextChoice(0), fPrimaryDeadline(0), fLock(nullptr), fCurrent(nullptr), fPrimary(nullptr)
{
    // Stays null until the lists and the primary thread exist, also if one of the allocations
    // throws.
    g_KRMasterThread = nullptr;
    fLock = KRNewCriticalSection();
    fReady = new TKRThreadList;
    fFinished = new TKRThreadList;
    fWaiting = new TKRThreadList;
    // Stack size 0 adopts the stack of the code that creates the master, so the primary thread
    // stands for that code. It is not put in any list; RunPrimary reaches it directly.
    fPrimary = new TKRThread("pr", nullptr, 0, nullptr, nullptr, nullptr);
    g_KRMasterThread = this;
}

TKRMasterThread::~TKRMasterThread()
{
    delete fReady;
    delete fFinished;
    delete fWaiting;
    KRFreeCriticalSection(fLock);
}

// Starts the scheduler on the master's own stack. The ready list is empty, so the first choice is
// the primary thread, whose registers were saved here: KRSaveRegisters returns a second time, and
// the caller goes on as the primary thread.
void TKRMasterThread::Run()
{
    StartRecord record{};
    KeepWords(record);
    record.master = this;
    if (KRSaveRegisters(fPrimary->fRegisters) == 0) {
        char* top = StackTop();
        fStackBase = top;
        KRSetStackBaseWord(top);
        KRSetStackLimitWord(fStackLimit);
        KRSetExceptionChainWord(fExceptionChain);
        g_startRecord = &record;
        KRContinueOnStack(top, &MasterEntry, nullptr);
    }
    PutWords(record);
}

// Must be called from a running thread, since the creator's registers are saved through fCurrent.
// The new thread runs until its first switch in RunThread, which leads back here without passing
// the scheduler.
void TKRMasterThread::Start(TKRThread* thread)
{
    // Two threads on one stack would overwrite each other. The check comes before queuing, so a
    // refused thread is in no list and can be deleted by the caller.
    if (FindThreadByStack(thread->fStackLimit))
        throw TKRException(KRErrGeneric);
    fReady->items.push_back(thread);
    StartRecord record{};
    KeepWords(record);
    record.master = this;
    record.thread = thread;
    if (KRSaveRegisters(fCurrent->fRegisters) == 0) {
        char* top = thread->StackTop();
        thread->fStackBase = top;
        KRSetStackBaseWord(top);
        KRSetExceptionChainWord(thread->fExceptionChain);
        KRSetStackLimitWord(thread->fStackLimit);
        g_startRecord = &record;
        KRContinueOnStack(top, &ThreadEntry, nullptr);
    }
    PutWords(record);
}

void TKRMasterThread::RunThread(TKRThread* thread)
{
    // Nothing may unwind past this frame: below it there is no caller.
    try {
        thread->AllocateSavedContext();
        // Back to the creator, before the body runs. The scheduler resumes the thread here when
        // its turn comes.
        SwitchTo(thread, fCurrent);
        thread->FreeSavedContext();
        // A kill that arrived before the first turn skips the body altogether.
        if (!thread->fKillRequested)
            thread->Run();
    } catch (...) {
    }
    // Null tells RunFirstReady not to queue the thread again.
    fCurrent = nullptr;
    // The thread cannot free the stack it is standing on. DeleteFinished does it from the master's
    // stack after the switch.
    fFinished->items.push_back(thread);
    SwitchTo(thread, this);
    for (;;) // never resumed
        KRResumeRegisters(fRegisters, 1);
}

void TKRMasterThread::RunPrimary()
{
    fNextChoice = 0;
    fCurrent = fPrimary;
    SwitchTo(this, fPrimary);
    fCurrent = nullptr;
    // Counted from the end of the primary thread's turn: once this time has passed, Schedule picks
    // it again even if other threads are ready.
    fPrimaryDeadline = KRGetTickCount() + g_timeSlice;
}

// The ready list must not be empty; Schedule checks before calling.
void TKRMasterThread::RunFirstReady()
{
    fNextChoice = 0;
    TKRThread* t = fReady->items.front();
    fReady->items.erase(fReady->items.begin());
    fCurrent = t;
    SwitchTo(this, t);
    // Still set, the thread merely gave way and goes to the back of the queue. Suspending or
    // finishing has cleared it, and the thread is then in another list.
    if (fCurrent)
        fReady->items.push_back(static_cast<TKRThread*>(fCurrent));
    fCurrent = nullptr;
}

// fNextChoice 0 decides by deadline and queue, 1 forces the primary thread and 2 the front of the
// ready list. RunPrimary and RunFirstReady set it back to 0, so a forced choice holds for one
// turn.
void TKRMasterThread::Schedule()
{
    for (;;) {
        switch (fNextChoice) {
        case 0:
            if (fPrimaryDeadline < KRGetTickCount() || fReady->items.empty())
                RunPrimary();
            else
                RunFirstReady();
            break;
        case 1:
            RunPrimary();
            break;
        default:
            if (fReady->items.empty())
                RunPrimary();
            else
                RunFirstReady();
            break;
        }
        DeleteFinished();
    }
}

TKRThread* TKRMasterThread::FindThreadById(uint32_t id)
{
    Lock lock(fLock);
    // fCurrent can be the master itself while finished threads are deleted, and that must not be
    // cast to TKRThread.
    if (fCurrent && fCurrent->fId == id && fCurrent != this)
        return static_cast<TKRThread*>(fCurrent);
    if (TKRThread* t = fReady->FindId(id))
        return t;
    if (TKRThread* t = fWaiting->FindId(id))
        return t;
    return fFinished->FindId(id);
}

TKRThread* TKRMasterThread::FindThreadByStack(void* stackMemory)
{
    if (fCurrent && fCurrent != this && fCurrent->fStackLimit == stackMemory)
        return static_cast<TKRThread*>(fCurrent);
    if (TKRThread* t = fReady->FindStack(stackMemory))
        return t;
    if (TKRThread* t = fWaiting->FindStack(stackMemory))
        return t;
    return fFinished->FindStack(stackMemory);
}

// Null asks for the primary thread. Another thread has to be in the ready list, and a thread that
// is running, waiting or finished makes this throw.
void TKRMasterThread::MakeNext(TKRThread* thread)
{
    if (!thread) {
        fNextChoice = 1;
        return;
    }
    if (!fReady->Remove(thread))
        KR_THROW(KRErrThreadKilled);
    fReady->items.insert(fReady->items.begin(), thread);
    fNextChoice = 2;
}

// Returns after the target has unwound and been deleted. A thread that kills itself is not in the
// ready list, so MakeNext throws KRErrThreadKilled straight into it.
void TKRMasterThread::Kill(TKRThread* thread, uint32_t exitCode)
{
    if (!thread)
        return;
    // A waiting thread has to be ready first, or MakeNext would not find it.
    if (fWaiting->IndexOf(thread) >= 0)
        Resume(thread);
    thread->fKillRequested = 1;
    thread->fKillThrown = 0;
    thread->fExitCode = exitCode;
    MakeNext(thread);
    // Copied because DeleteFinished frees the thread during the loop, after which the pointer must
    // not be used.
    uint32_t id = thread->fId;
    while (FindThreadById(id)) {
        auto* self = static_cast<TKRThread*>(fCurrent);
        // Switches directly instead of through GiveWay, so a no-switch section of the caller does
        // not stop the target from running.
        self->SwitchToMaster();
    }
}

bool TKRMasterThread::HasReadyThreads() const { return !fReady->items.empty(); }

void TKRMasterThread::Suspend(TKRThread* thread)
{
    // A running thread has to leave its stack itself. Any other is just moved between lists, and
    // one that is not ready is left alone.
    if (thread == fCurrent) {
        thread->SuspendSelf();
        return;
    }
    Lock lock(fLock);
    if (fReady->Remove(thread))
        fWaiting->items.push_back(thread);
}

// Changes the lists only; the caller switches afterwards, when the lock has been released.
void TKRMasterThread::SuspendCurrent()
{
    Lock lock(fLock);
    fWaiting->items.push_back(static_cast<TKRThread*>(fCurrent));
    fCurrent = nullptr;
}

bool TKRMasterThread::SuspendCurrentIf(KRThreadPredicate predicate, void* argument)
{
    Lock lock(fLock);
    // Asked under the lock that Resume also takes, so the answer and the move to the waiting list
    // count as one step.
    bool answer = predicate(argument);
    if (answer) {
        fWaiting->items.push_back(static_cast<TKRThread*>(fCurrent));
        fCurrent = nullptr;
    }
    return answer;
}

bool TKRMasterThread::SuspendIf(TKRThread* thread, KRThreadPredicate predicate, void* argument)
{
    if (thread == fCurrent)
        return thread->SuspendIf(predicate, argument);
    Lock lock(fLock);
    bool answer = predicate(argument);
    if (answer && fReady->Remove(thread))
        fWaiting->items.push_back(thread);
    // True reports the predicate's answer; a thread that was not ready has not been moved.
    return answer;
}

void TKRMasterThread::Resume(TKRThread* thread)
{
    Lock lock(fLock);
    if (fWaiting->Remove(thread))
        fReady->items.push_back(thread);
}

void TKRMasterThread::BeginNoSwitch()
{
    if (fCurrent && fCurrent != this)
        static_cast<TKRThread*>(fCurrent)->BeginNoSwitch();
}

void TKRMasterThread::EndNoSwitch()
{
    if (fCurrent && fCurrent != this)
        static_cast<TKRThread*>(fCurrent)->EndNoSwitch();
}

void TKRMasterThread::DeleteFinished()
{
    for (TKRThread* t : fFinished->items) {
        TKRThreadBase* kept = fCurrent;
        // While a thread is destroyed the master counts as current, so a yield called from a
        // saver's destructor finds no thread to switch and does nothing.
        fCurrent = this;
        delete t;
        fCurrent = kept;
    }
    fFinished->items.clear();
}

int32_t TKRMasterThread::ReadyIndex(const TKRThread* thread) const
{
    return fReady->IndexOf(thread);
}

int32_t TKRMasterThread::WaitingIndex(const TKRThread* thread) const
{
    return fWaiting->IndexOf(thread);
}

// ---- global operations

namespace {

TKRThread* Find(uint32_t id)
{
    // Ids start at 2, so 0 and 1 can serve callers as no thread.
    if (id < 2 || !g_KRMasterThread)
        return nullptr;
    return g_KRMasterThread->FindThreadById(id);
}

TKRThread* CurrentThread()
{
    TKRMasterThread* m = g_KRMasterThread;
    if (!m || !m->GetCurrent() || m->GetCurrent() == m)
        return nullptr;
    return static_cast<TKRThread*>(m->GetCurrent());
}

} // namespace

// Comes back on the caller's own stack, with the caller now running as the primary thread.
void KRInitThreads()
{
    auto* master = new TKRMasterThread;
    g_KRMasterThread = master;
    master->Run();
}

void KRShutdownThreads()
{
    delete g_KRMasterThread;
    g_KRMasterThread = nullptr;
}

// Returns before the body has run, as the thread is only queued. If the start fails the thread is
// deleted, and its saver with it.
uint32_t KRCreateThread(const char* name, void* stackMemory, int32_t stackSize, KRThreadBody body,
                        void* parameter, TKRThreadContextSaver* saver)
{
    auto* thread = new TKRThread(name, stackMemory, stackSize, body, parameter, saver);
    try {
        g_KRMasterThread->Start(thread);
    } catch (...) {
        delete thread;
        throw;
    }
    return thread->GetId();
}

bool KRThreadExists(uint32_t id) { return Find(id) != nullptr; }

bool KRKillThread(uint32_t id, uint32_t exitCode)
{
    TKRThread* t = Find(id);
    if (!t)
        return false;
    // Read before the kill, which deletes the thread. The result tells whether the body had begun,
    // not whether the kill worked.
    bool started = t->IsStarted();
    g_KRMasterThread->Kill(t, exitCode);
    return started;
}

void* KRGetThreadParameter(uint32_t id)
{
    TKRThread* t = Find(id);
    return t ? t->GetParameter() : nullptr;
}

void KRSuspendThread(uint32_t id)
{
    if (TKRThread* t = Find(id))
        g_KRMasterThread->Suspend(t);
}

bool KRSuspendThreadIf(uint32_t id, KRThreadPredicate predicate, void* argument)
{
    TKRThread* t = Find(id);
    // For an unknown id the predicate is not called.
    return t ? g_KRMasterThread->SuspendIf(t, predicate, argument) : false;
}

void KRResumeThread(uint32_t id)
{
    if (TKRThread* t = Find(id))
        g_KRMasterThread->Resume(t);
}

void KRBeginNoSwitch() { g_KRMasterThread->BeginNoSwitch(); }

void KREndNoSwitch() { g_KRMasterThread->EndNoSwitch(); }

bool KRHasReadyThreads() { return g_KRMasterThread && g_KRMasterThread->HasReadyThreads(); }

void KRRunReadyThreads()
{
    if (TKRThread* t = CurrentThread())
        t->GiveWay();
}

void KRYieldThread(uint32_t slice)
{
    if (!KRIsMainThread()) {
        // A worker's safe point: its creator may have asked it to stop.
        const uint8_t* abort = KRGetAbortFlag();
        if (abort && *abort)
            KR_THROW(KRErrThreadKilled);
        return;
    }
    // On the main thread this switches only once the slice is used up, unlike KRRunReadyThreads,
    // which gives way at once.
    if (TKRThread* t = CurrentThread())
        t->YieldIfSliceUsed(slice);
}

bool KRIsPrimaryThread()
{
    TKRMasterThread* m = g_KRMasterThread;
    // Without a master there are no cooperative threads, so the caller counts as primary.
    return !m || m->GetCurrent() == m->GetPrimary();
}

// Returns the value just set, not the previous one. It takes effect when the primary thread's next
// turn ends.
uint32_t KRSetThreadTimeSlice(uint32_t slice)
{
    g_timeSlice = slice;
    return slice;
}
