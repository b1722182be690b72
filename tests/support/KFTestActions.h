// An action that writes what happens to it into the test log and can fail on purpose.
#pragma once

#include <map>
#include <set>
#include <string>

#include "KFTestChain.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRMenuBar.h"

class LoggingAction : public TKFAction {
public:
    LoggingAction(const std::string& name, TestLog& log, int32_t command, TKFActionResponder* owner,
                  bool canUndo, bool causesChange = false, TKFResponder* target = nullptr)
        : TKFAction(command, owner, canUndo, causesChange, target), fName(name), fLog(log)
    {
    }
    ~LoggingAction() override { fLog.push_back(fName + " deleted"); }

    void DoIt() override
    {
        fLog.push_back(fName + " do");
        if (givesUpUndo)
            SetCanUndo(false);
        if (fails)
            throw TKRException(failure);
    }
    void Undo() override
    {
        fLog.push_back(fName + " undo");
        if (fails)
            throw TKRException(failure);
    }
    void Redo() override
    {
        fLog.push_back(fName + " redo");
        TKFAction::Redo();
    }
    void GetActionName(TKRString& name) override { name.SetCString(actionName.c_str()); }

    std::string fName;
    TestLog& fLog;
    std::string actionName;
    bool givesUpUndo = false;
    bool fails = false;
    TKRException failure{0};
};

// A registered menu bar that records the commands enabled in it and names the
// commands it is given texts for.
class RecordingMenuBar : public TKRMenuBar {
public:
    RecordingMenuBar() { KRRegisterMenuBar(this, true); }

    void EnableCommand(int32_t command, bool enabled) override
    {
        if (enabled)
            this->enabled.insert(command);
        else
            this->enabled.erase(command);
    }
    bool GetCommandText(int32_t command, TKRString& text) override
    {
        auto found = texts.find(command);
        if (found == texts.end())
            return false;
        text.SetCString(found->second.c_str());
        return true;
    }

    std::set<int32_t> enabled;
    std::map<int32_t, std::string> texts;
};
