// An alert presenter for framework tests: installed for its lifetime, it records every
// alert it is given and answers from a script (0, the first button, once the script
// has run out), so no test ever waits for a person.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "KRString.h"
#include "windows/KFAlert.h"

class KFRecordingAlertPresenter : public IKFAlertPresenter {
public:
    struct Alert {
        std::string message;
        int32_t layoutKind = 0;
        bool hasSeverity = false;
        int32_t severity = 0;
        std::vector<std::string> titles;
        std::vector<uint32_t> ids;
        uint8_t* suppress = nullptr;
    };

    KFRecordingAlertPresenter() : fPrevious(KFSetAlertPresenter(this)) {}
    ~KFRecordingAlertPresenter() { KFSetAlertPresenter(fPrevious); }
    KFRecordingAlertPresenter(const KFRecordingAlertPresenter&) = delete;
    KFRecordingAlertPresenter& operator=(const KFRecordingAlertPresenter&) = delete;

    // The answers of the next alerts, in order.
    void Script(std::initializer_list<int32_t> answers)
    {
        fAnswers.insert(fAnswers.end(), answers.begin(), answers.end());
    }

    int32_t PresentAlert(const TKFAlertRequest& request) override
    {
        Alert alert;
        if (request.message)
            alert.message = Text(*request.message);
        alert.layoutKind = request.layoutKind;
        alert.hasSeverity = request.hasSeverity;
        alert.severity = request.severity;
        if (request.buttonTitles)
            for (uint32_t i = 0; i < request.buttonTitles->GetCount(); ++i)
                alert.titles.push_back((*request.buttonTitles)[i]
                                           ? Text(*(*request.buttonTitles)[i])
                                           : std::string("(null)"));
        if (request.buttonIds)
            for (uint32_t i = 0; i < request.buttonIds->GetCount(); ++i)
                alert.ids.push_back((*request.buttonIds)[i]);
        alert.suppress = request.suppress;
        alerts.push_back(alert);
        if (fAnswers.empty())
            return 0;
        const int32_t answer = fAnswers.front();
        fAnswers.pop_front();
        return answer;
    }

    static std::string Text(const TKRString& s)
    {
        return std::string(s.GetCString(), s.GetByteLength());
    }

    std::vector<Alert> alerts;

private:
    IKFAlertPresenter* fPrevious;
    std::deque<int32_t> fAnswers;
};
