// An action that writes what happens to it into the test log and can fail on purpose.
#pragma once

#include <string>

#include "KFTestChain.h"
#include "KRException.h"
#include "KRFixedString.h"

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
