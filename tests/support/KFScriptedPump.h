// A scripted event pump for framework tests, installed for its lifetime in place of
// the platform's loop: it delivers the events posted with KRPostEvent in order and
// deletes them, as the platform loop does, then one timer event (kind 0) per idle step
// with the scripted tick advanced. It returns when the done flag is set, when nothing
// is posted and the application's deferred queue is empty after an idle step (while
// untilIdle is set), or at the step limit, which fails the test instead of hanging.
// No display, window or timer is involved; loops nest as the platform's do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "KREvent.h"
#include "core/KFApplication.h"
#include "core/KFEventPump.h"
#include "support/KRScriptedInput.h"

class KFScriptedPump {
public:
    KFScriptedPump() : fOuter(sCurrent), fBefore(KFSetEventPump(Pump)) { sCurrent = this; }
    ~KFScriptedPump()
    {
        KFSetEventPump(fBefore);
        sCurrent = fOuter;
        // Events a test left posted must not reach the next one.
        while (TKREvent* event = KRTakePostedEvent())
            delete event;
    }
    KFScriptedPump(const KFScriptedPump&) = delete;
    KFScriptedPump& operator=(const KFScriptedPump&) = delete;

    // The clock the pump advances by ticksPerIdleStep at each idle step.
    KRScriptedInput input;
    uint32_t ticksPerIdleStep = 1;
    bool untilIdle = true;
    uint32_t stepLimit = 500;

    int loopsRun = 0;
    int eventsDelivered = 0;
    int idleSteps = 0;
    int deepestNesting = 0;

private:
    static void Pump(KREventCallback handler, void* userData, const bool* done, bool* running,
                     TKRPlatformWindow*)
    {
        KFScriptedPump& self = *sCurrent;
        ++self.loopsRun;
        ++self.fNesting;
        if (self.fNesting > self.deepestNesting)
            self.deepestNesting = self.fNesting;
        if (running)
            *running = true;
        for (uint32_t steps = 0; !*done; ++steps) {
            if (steps >= self.stepLimit) {
                ADD_FAILURE() << "the scripted pump ran " << steps << " steps without ending";
                break;
            }
            if (TKREvent* posted = KRTakePostedEvent()) {
                ++self.eventsDelivered;
                handler(posted, userData);
                delete posted;
                continue;
            }
            self.input.now += self.ticksPerIdleStep;
            TKRPlatformEvent timer;
            timer.kind = 0;
            ++self.idleSteps;
            handler(&timer, userData);
            TKFApplication* application = KFGetApplication();
            if (self.untilIdle && !*done && KRCountPostedEvents() == 0 &&
                (!application || application->CountDeferredActions() == 0))
                break;
        }
        if (running)
            *running = false;
        --self.fNesting;
    }

    static inline KFScriptedPump* sCurrent = nullptr;
    KFScriptedPump* fOuter;
    KFEventPump fBefore;
    int fNesting = 0;
};

// An action that runs a function when the loop performs it: a test's next step, taken
// from inside a running loop.
class KFScriptedStep : public TKFAction {
public:
    explicit KFScriptedStep(std::function<void()> f)
        : TKFAction(5000, KFGetApplication(), false, false, nullptr), fRun(std::move(f))
    {
    }
    void DoIt() override { fRun(); }

private:
    std::function<void()> fRun;
};
