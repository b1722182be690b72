// Dialogs for framework tests: installed for their lifetime, the dialog calls make a
// fake window for each resource id the test lists, record what was created, run and
// closed, answer the run from the script (the person confirms or not, the button that
// ends a run with a skip box, what the box says then) and find the parts the test
// gave, so no test ever waits for a person.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "parts/KFLeafPart.h"
#include "support/KFFakeWindow.h"
#include "windows/KFDialogCalls.h"

class KFScriptedDialogs {
public:
    KFScriptedDialogs() : fBefore(KFSetDialogCalls(&kCalls)) { Reset(); }
    ~KFScriptedDialogs()
    {
        KFSetDialogCalls(fBefore);
        Reset();
    }
    KFScriptedDialogs(const KFScriptedDialogs&) = delete;
    KFScriptedDialogs& operator=(const KFScriptedDialogs&) = delete;

    // The ids that load; every other id loads nothing.
    static inline std::vector<int16_t> available;
    // The parts every dialog holds, by part id.
    static inline std::map<int32_t, TKRCountedPtr<TKFLeafPart>> parts;
    // The answer of every run, and what the person does meanwhile.
    static inline bool confirm = false;
    static inline std::function<void(TKFBaseWindow*)> whileRunning;
    // A run with a skip box ends with this button and leaves the box ticked (1), not
    // ticked (0) or as the caller's flag had it (-1).
    static inline int32_t resultID = 0;
    static inline int skipAfterRun = -1;
    // The flag each run with a skip box was given.
    static inline std::vector<uint8_t> skipGiven;

    static inline std::vector<int16_t> created;
    static inline std::vector<TKFBaseWindow*> ran;
    static inline std::vector<TKFBaseWindow*> closed;

private:
    static void Reset()
    {
        available.clear();
        parts.clear();
        confirm = false;
        whileRunning = nullptr;
        resultID = 0;
        skipAfterRun = -1;
        skipGiven.clear();
        created.clear();
        ran.clear();
        closed.clear();
    }
    static void Create(int16_t id, TKRCountedPtr<TKFBaseWindow>& out)
    {
        created.push_back(id);
        for (int16_t a : available)
            if (a == id) {
                TKRCountedPtr<KFFakeWindow> window;
                KFFakeWindow::Create(window);
                out = window.Get();
            }
    }
    static bool Run(TKFBaseWindow* dialog)
    {
        ran.push_back(dialog);
        if (whileRunning)
            whileRunning(dialog);
        return confirm;
    }
    static bool RunWithSkip(TKFBaseWindow* dialog, int32_t& result, uint8_t& skip)
    {
        skipGiven.push_back(skip);
        const bool answer = Run(dialog);
        result = resultID;
        if (skipAfterRun >= 0)
            skip = static_cast<uint8_t>(skipAfterRun);
        return answer;
    }
    static void Close(TKFBaseWindow* dialog) { closed.push_back(dialog); }
    static TKFLeafPart* FindPart(TKFBaseWindow*, int32_t id)
    {
        auto found = parts.find(id);
        return found == parts.end() ? nullptr : found->second.Get();
    }

    static constexpr KFDialogCalls kCalls = {Create, Run, Close, FindPart, RunWithSkip};
    const KFDialogCalls* fBefore;
};
