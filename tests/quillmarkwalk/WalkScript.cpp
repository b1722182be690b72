/*
 * Drives a list of steps from inside the running event loop and ends the process when one fails.
 * The constructor installs Pump as the event pump; Pump passes each event through Handle to the
 * program's own handler, and Handle calls Tick after an idle event. Tick moves a step through its
 * stages: act once, wait until the posted events are gone, check the result, and after the last
 * stage settle and Pass. gScript links the static callbacks to the live script, so two scripts
 * must not exist at once.
 */
#include "WalkScript.h"

#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <cstdio>

#include "KRDynamicString.h"
#include "KREventLoop.h"
#include "KRException.h"
#include "KRFile.h"
#include "core/KFApplication.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindow.h"

namespace {

TWalkScript* gScript = nullptr;

// The time the X server takes to map and paint what a step changed.
constexpr uint32_t kSettleMs = 600;

struct PumpFrame {
    KREventCallback handler;
    void* userData;
};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

} // namespace

TWalkScript::TWalkScript(std::vector<WalkStep> steps) : fSteps(std::move(steps))
{
    gScript = this;
    fBeforePump = KFSetEventPump(Pump);
}

TWalkScript::~TWalkScript()
{
    KFSetEventPump(fBeforePump);
    gScript = nullptr;
}

const std::string& TWalkScript::CurrentName() const
{
    static const std::string none = "(after the last step)";
    return Finished() ? none : fSteps[fStep].name;
}

std::wstring TWalkScript::Photograph(size_t number, const std::string& name)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "quillmark-walk-%02u-", unsigned(number));
    const std::wstring file = Wide(prefix + name + ".bmp");
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    GdiFlush();
    if (!KRSaveScreenRect(KRScreenshotFolder() + L"\\" + file, screen))
        std::printf("  (the picture %ls could not be written)\n", file.c_str());
    return file;
}

void TWalkScript::Fail(const std::string& why)
{
    std::printf("walk failed at step %02u %s: %s\n", unsigned(CurrentNumber()),
                CurrentName().c_str(), why.c_str());
    for (const KFRecordingAlertPresenter::Alert& alert : alerts.alerts)
        std::printf("  alert: %s\n", alert.message.c_str());
    std::fflush(stdout);
    // The program is left as it stands: no quit, so nothing asks and nothing is saved.
    TerminateProcess(GetCurrentProcess(), 2);
    // Fail must not return, whatever TerminateProcess does, so the loop holds the thread.
    for (;;)
        Sleep(1000);
}

void TWalkScript::Pass()
{
    const std::wstring picture = Photograph(CurrentNumber(), CurrentName());
    std::printf("step %02u %s: passed, %ls\n", unsigned(CurrentNumber()), CurrentName().c_str(),
                picture.c_str());
    std::fflush(stdout);
    ++fStep;
    fStage = 0;
    fActed = false;
    fSettling = false;
    fStepStart = GetTickCount();
}

void TWalkScript::Pump(KREventCallback handler, void* userData, const bool* done, bool* running,
                       TKRPlatformWindow* modalWindow)
{
    PumpFrame frame = {handler, userData};
    KRRunEventLoopUntil(Handle, &frame, done, running, modalWindow);
}

void TWalkScript::Handle(TKREvent* event, void* userData)
{
    auto* frame = static_cast<PumpFrame*>(userData);
    // Kind 0 is the idle event; a null event is passed on but gives no tick.
    const bool tick = event && event->kind == 0;
    frame->handler(event, frame->userData);
    // Read after the handler has run, so a script destroyed meanwhile is not called.
    if (tick && gScript) {
        try {
            gScript->Tick();
        } catch (const TKRException& e) {
            gScript->Fail("the step raised " + std::to_string(e.GetCode()));
        }
    }
}

void TWalkScript::Tick()
{
    if (!fInput) {
        fInput.reset(new TWalkInput);
        fStepStart = GetTickCount();
    }
    fInput->FollowClock();
    // Tried again on each tick until the application and its preferences file exist; after that
    // the path found is kept.
    if (preferencesPath.empty())
        if (TKFApplication* application = KFGetApplication())
            if (IKRFile* preferences = application->GetPreferencesFile()) {
                TKRDynamicString path;
                preferences->GetPathName(path);
                preferencesPath.assign(path.GetCString(), path.GetByteLength());
            }
    if (!alerts.alerts.empty())
        Fail("an alert was shown");
    if (Finished())
        return;
    const WalkStep& step = fSteps[fStep];
    const uint32_t now = GetTickCount();
    if (fSettling) {
        KFInvalidateAllWindows();
        // Signed, so the wait ends rightly even when the tick count wraps between the two times.
        if (int32_t(now - fSettleUntil) >= 0)
            Pass();
        return;
    }
    // Input is posted only from the outermost loop: an inner one (a dialog) would take it.
    if (!fActed) {
        if (KRGetEventLoopDepth() == 1) {
            if (step.stages[fStage].act)
                step.stages[fStage].act(*fInput);
            fActed = true;
        }
    } else if (KRCountPostedEvents() == 0) {
        // The queue is empty by now, so the check sees the state after the stage's input was taken
        // from it.
        fWhy.clear();
        const auto& reached = step.stages[fStage].reached;
        if (!reached || reached(fWhy)) {
            ++fStage;
            fActed = false;
            if (fStage == step.stages.size()) {
                // Kept on the last stage so that fStage remains a valid index while the screen
                // settles; Pass sets it back to 0.
                fStage = step.stages.size() - 1;
                fActed = true;
                fSettling = true;
                fSettleUntil = now + kSettleMs;
                KFInvalidateAllWindows();
            }
            return;
        }
    }
    // One limit covers all stages of a step, since moving to the next stage does not restart the
    // time; settling returns earlier and is not counted. A stage held back by an open dialog also
    // runs out here.
    if (now - fStepStart > step.timeoutMs)
        Fail(fWhy.empty() ? std::string("its result did not show in time") : fWhy);
}
