// Idle timers that the event loop runs between events, the busy delay, and the
// replaceable tick source they read (tests script it).
#pragma once

#include <cstdint>

// The tick source: KRGetTickCount unless a test installed another. Answers the
// source that was installed before; null puts the system clock back.
using KRTickSource = uint32_t (*)();
KRTickSource KRSetTickSource(KRTickSource source);
uint32_t KRCurrentTick();

// Waits by reading the tick source until ticks have passed since the start. Nothing
// else runs meanwhile. Wrap-around of the count does not end or lengthen the wait.
void KRDelay(uint32_t ticks);

struct KRIdleTimer;
using KRIdleTimerCallback = bool (*)(KRIdleTimer* timer, void* userData);

constexpr uint32_t KRLargestIdlePeriod = 10;
constexpr uint32_t KRNoTimerDue = 0xFFFFFFFF;

// Allocated by its owner with the global allocation; registered from construction
// until Remove. A callback answering false has KRRunIdleTimers remove and delete it.
struct KRIdleTimer {
    KRIdleTimer(uint32_t period, KRIdleTimerCallback callback, void* userData);
    void Remove();
    // Calls the callback when now is past the due tick; false: remove me.
    bool Fire(uint32_t now);

    uint32_t period;
    uint32_t nextDue;
    KRIdleTimerCallback callback;
    void* userData;
};

bool KRHasIdleTimers();
void KRRunIdleTimers();
// The smallest registered period, never above 10.
uint32_t KRGetSmallestIdlePeriod();
// The earliest due tick, KRNoTimerDue when none has been computed.
uint32_t KRGetIdleTimersNextDue();
// Answers the period-changed flag and clears it.
bool KRTakeIdlePeriodChanged();

// The idle work of the event loop, for its timer and mouse-moved events: when the
// ready state of the cooperative threads changed since the last call, or the smallest
// period changed, restarts the loop's timer with 1 while threads are ready and with
// the smallest idle period otherwise; then runs the ready threads and the idle timers.
void KRRunIdleWork();

// The millisecond clock that timed work reads: KRGetMilliseconds unless a test installed
// another. Answers the source installed before; null puts the system clock back.
using KRMillisecondSource = uint32_t (*)();
KRMillisecondSource KRSetMillisecondSource(KRMillisecondSource source);
uint32_t KRCurrentMilliseconds();
