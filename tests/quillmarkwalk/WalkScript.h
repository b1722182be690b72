// The walk's script: steps run one after the other from the program's own event loop.
// A pump wrapping the platform's (so that the X server maps and paints as for a person)
// looks at every idle tick whether the last stage's result shows, then starts the next
// stage; a step whose result shows is photographed once the screen has settled. An
// alert, or a result that does not show within the step's time, ends the walk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KREventLoop.h"
#include "WalkInput.h"
#include "core/KFEventPump.h"
#include "support/KFRecordingAlertPresenter.h"

struct WalkStage {
    // Posts the stage's input (may be empty: the stage only waits).
    std::function<void(TWalkInput&)> act;
    // Whether the stage's result shows; when not, why not.
    std::function<bool(std::string& why)> reached;
};

struct WalkStep {
    std::string name;
    std::vector<WalkStage> stages;
    uint32_t timeoutMs = 30000;
};

class TWalkScript {
public:
    explicit TWalkScript(std::vector<WalkStep> steps);
    ~TWalkScript();
    TWalkScript(const TWalkScript&) = delete;
    TWalkScript& operator=(const TWalkScript&) = delete;

    // The step that runs (or ran last), counted from 1, and its name.
    size_t CurrentNumber() const { return fStep + 1; }
    const std::string& CurrentName() const;
    bool Finished() const { return fStep >= fSteps.size(); }
    // Whether the current step's input has been posted.
    bool CurrentActed() const { return fStage > 0 || fActed; }

    // The step's picture, the whole screen: quillmark-walk-NN-<name>.bmp.
    std::wstring Photograph(size_t number, const std::string& name);
    // Ends the process: the step's name, why, a non-zero exit; the file is left as it is.
    [[noreturn]] void Fail(const std::string& why);
    // The step passed: printed, photographed, the next one's turn.
    void Pass();

    KFRecordingAlertPresenter alerts;
    // The preferences file of the program's run, once it is known.
    std::string preferencesPath;

private:
    static void Pump(KREventCallback handler, void* userData, const bool* done, bool* running,
                     TKRPlatformWindow* modalWindow);
    static void Handle(TKREvent* event, void* userData);
    void Tick();

    std::vector<WalkStep> fSteps;
    size_t fStep = 0;
    size_t fStage = 0;
    bool fActed = false;
    uint32_t fStepStart = 0;
    uint32_t fSettleUntil = 0;
    bool fSettling = false;
    std::string fWhy;
    std::unique_ptr<TWalkInput> fInput;
    KFEventPump fBeforePump;
};
