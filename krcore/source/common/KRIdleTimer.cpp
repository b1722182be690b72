// Idle timers. Due ticks are compared by their signed difference, so that the
// wrap-around of the tick count does not make a timer due forever or never.
#include "KRIdleTimer.h"

#include <algorithm>
#include <vector>

#include "KRPlatform.h"
#include "KRThreads.h"

namespace {

KRTickSource g_tickSource = nullptr;

// Created by the first timer's constructor and deleted by Remove once empty, so null means that no
// timer is registered.
std::vector<KRIdleTimer*>* g_timers = nullptr;
uint32_t g_smallestPeriod = KRLargestIdlePeriod;
bool g_haveNextDue = false; // false: the next due is KRNoTimerDue
uint32_t g_nextDue = KRNoTimerDue;
bool g_periodChanged = false;
bool g_threadsWereReady = false;

// a is after b.
bool After(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

void LowerNextDue(uint32_t due)
{
    // Keeps the earlier of the two ticks; while no due tick is known, the given one is taken as it
    // is.
    if (!g_haveNextDue || After(g_nextDue, due)) {
        g_nextDue = due;
        g_haveNextDue = true;
    }
}

} // namespace

KRTickSource KRSetTickSource(KRTickSource source)
{
    KRTickSource old = g_tickSource;
    g_tickSource = source;
    return old;
}

uint32_t KRCurrentTick() { return g_tickSource ? g_tickSource() : KRGetTickCount(); }

namespace {

KRMillisecondSource g_millisecondSource = nullptr;

} // namespace

KRMillisecondSource KRSetMillisecondSource(KRMillisecondSource source)
{
    KRMillisecondSource old = g_millisecondSource;
    g_millisecondSource = source;
    return old;
}

uint32_t KRCurrentMilliseconds()
{
    return g_millisecondSource ? g_millisecondSource() : KRGetMilliseconds();
}

void KRDelay(uint32_t ticks)
{
    uint32_t start = KRCurrentTick();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFE to 3 it gives
    // 5. The loop keeps the calling thread busy until the time is up.
    while (KRCurrentTick() - start < ticks) {
    }
}

KRIdleTimer::KRIdleTimer(uint32_t p, KRIdleTimerCallback c, void* data)
    : period(p), nextDue(KRCurrentTick() + p), callback(c), userData(data)
{
    if (!g_timers)
        g_timers = new std::vector<KRIdleTimer*>;
    // The list holds the bare pointer, and KRRunIdleTimers deletes a timer whose callback returns
    // false, so such a timer must come from new.
    g_timers->push_back(this);
    LowerNextDue(nextDue);
    if (period < g_smallestPeriod) {
        g_smallestPeriod = period;
        g_periodChanged = true;
    }
}

void KRIdleTimer::Remove()
{
    if (!g_timers)
        return;
    // A timer that is not in the list is tolerated; the smallest period is then worked out again
    // from those that are.
    auto it = std::find(g_timers->begin(), g_timers->end(), this);
    if (it != g_timers->end())
        g_timers->erase(it);
    uint32_t smallest = KRLargestIdlePeriod;
    for (KRIdleTimer* t : *g_timers)
        smallest = std::min(smallest, t->period);
    if (smallest != g_smallestPeriod) {
        g_smallestPeriod = smallest;
        g_periodChanged = true;
    }
    if (g_timers->empty()) {
        delete g_timers;
        g_timers = nullptr;
        // No timer is left to be due: a later first timer must not meet this one's tick.
        g_haveNextDue = false;
        g_nextDue = KRNoTimerDue;
        return;
    }
    // Only a timer that held the earliest due tick can change it, so the search over the remaining
    // timers is skipped otherwise.
    if (g_haveNextDue && nextDue == g_nextDue) {
        g_haveNextDue = false;
        g_nextDue = KRNoTimerDue;
        for (KRIdleTimer* t : *g_timers)
            LowerNextDue(t->nextDue);
    }
}

bool KRIdleTimer::Fire(uint32_t now)
{
    bool keep = true;
    // The comparison is strict: a timer due at tick 100 fires at 101 at the earliest.
    if (After(now, nextDue)) {
        if (callback)
            keep = callback(this, userData);
        // Counted from now and not from the old due tick, so periods missed during a long gap are
        // not made up by a burst of calls.
        nextDue = now + period;
    }
    // KRRunIdleTimers has cleared the next due tick, and each timer puts its own back here, fired
    // or not. A finished timer does so too; Remove then takes it out again.
    LowerNextDue(nextDue);
    return keep;
}

bool KRHasIdleTimers() { return g_timers && !g_timers->empty(); }

void KRRunIdleTimers()
{
    uint32_t now = KRCurrentTick();
    if (!g_timers || (g_haveNextDue && !After(now, g_nextDue)))
        return;
    // Cleared before any callback runs, so that a timer constructed in a callback enters its due
    // tick into the new minimum.
    g_haveNextDue = false;
    g_nextDue = KRNoTimerDue;
    std::vector<KRIdleTimer*> pass(*g_timers); // a callback may add timers
    std::vector<KRIdleTimer*> removals;
    for (KRIdleTimer* t : pass)
        if (!t->Fire(now))
            removals.push_back(t);
    // Finished timers are removed only after the pass, and each leaves the list before its memory
    // is freed.
    for (KRIdleTimer* t : removals) {
        t->Remove();
        delete t;
    }
}

uint32_t KRGetSmallestIdlePeriod() { return g_smallestPeriod; }

uint32_t KRGetIdleTimersNextDue() { return g_haveNextDue ? g_nextDue : KRNoTimerDue; }

bool KRTakeIdlePeriodChanged()
{
    // Reading the flag clears it, so one change of period is reported once.
    bool changed = g_periodChanged;
    g_periodChanged = false;
    return changed;
}

void KRRunIdleWork()
{
    const bool timers = KRHasIdleTimers();
    const bool ready = KRHasReadyThreads();
    const bool periodChanged = KRTakeIdlePeriodChanged();
    // The event timer is restarted only when its interval may differ: 1 while threads are ready,
    // otherwise the smallest timer period.
    if (ready != g_threadsWereReady || periodChanged) {
        g_threadsWereReady = ready;
        KRStartEventTimer(ready ? 1 : g_smallestPeriod);
    }
    if (ready)
        KRRunReadyThreads();
    if (timers)
        KRRunIdleTimers();
}
