// A shell launcher for framework tests: installed for its lifetime, it records every
// request the framework hands to the shell and answers from a script (0 once the script
// has run out), so no test ever starts a program or opens a page.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/KFShellLaunch.h"

class KFRecordingShell {
public:
    struct Request {
        KFShellRequest kind;
        std::string text;
    };

    KFRecordingShell() : fBefore(KFSetShellLauncher(Launch))
    {
        sRequests.clear();
        sAnswers.clear();
    }
    ~KFRecordingShell()
    {
        KFSetShellLauncher(fBefore);
        sRequests.clear();
        sAnswers.clear();
    }
    KFRecordingShell(const KFRecordingShell&) = delete;
    KFRecordingShell& operator=(const KFRecordingShell&) = delete;

    void Script(std::initializer_list<KRErr> answers)
    {
        sAnswers.insert(sAnswers.end(), answers.begin(), answers.end());
    }
    const std::vector<Request>& Requests() const { return sRequests; }
    void Clear() { sRequests.clear(); }

private:
    static KRErr Launch(KFShellRequest kind, const char* text)
    {
        sRequests.push_back({kind, text ? text : "(null)"});
        if (sAnswers.empty())
            return KRNoErr;
        const KRErr answer = sAnswers.front();
        sAnswers.pop_front();
        return answer;
    }

    static inline std::vector<Request> sRequests;
    static inline std::deque<KRErr> sAnswers;
    KFShellLauncher fBefore;
};
