// Dialogs for framework tests: installed for their lifetime, the dialog calls make a
// fake window for each resource id the test lists, record what was created, run and
// closed, answer the run from the script (the person confirms or not) and find the
// parts the test gave, so no test ever waits for a person.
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
    static void Close(TKFBaseWindow* dialog) { closed.push_back(dialog); }
    static TKFLeafPart* FindPart(TKFBaseWindow*, int32_t id)
    {
        auto found = parts.find(id);
        return found == parts.end() ? nullptr : found->second.Get();
    }

    static constexpr KFDialogCalls kCalls = {Create, Run, Close, FindPart};
    const KFDialogCalls* fBefore;
};
