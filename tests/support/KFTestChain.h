// Responders and behaviours that write what reaches them into one shared log, and a
// fixture that leaves the process-wide chain anchors and the tick source as it found
// them.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KRIdleTimer.h"
#include "core/KFAction.h"
#include "core/KFBehavior.h"
#include "core/KFResponder.h"

using TestLog = std::vector<std::string>;

// Takes the bytes from the highest down, so 0x54657374 gives "Test". The result has four
// characters even for a small code: 41 gives three zero bytes and then ")", so an expected log
// entry for such a message must contain those zero bytes too.
inline std::string Code4(uint32_t code)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((code >> shift) & 0xFF);
    return s;
}

// Each override writes its entry before it decides on an answer, so a call that is then passed on
// to the base class still shows, ahead of whatever entries the passing on causes. The log is held
// by reference and must outlive the responder.
class LoggingResponder : public TKFActionResponder {
public:
    LoggingResponder(const std::string& name, TestLog& log) : fName(name), fLog(log) {}

    static TKRCountedPtr<LoggingResponder> Make(const std::string& name, TestLog& log)
    {
        TKRCountedPtr<LoggingResponder> r;
        TKRCountedPtrOut<LoggingResponder>(&r).AdoptNew(new LoggingResponder(name, log));
        return r;
    }

    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        fLog.push_back(fName + " message " + Code4(code) + " from " + NameOf(sender) + " data " +
                       std::to_string(data));
        if (handledMessages.count(code))
            return 1;
        return TKFActionResponder::HandleMessage(code, sender, data);
    }
    bool DoCommand(int32_t command) override
    {
        fLog.push_back(fName + " command " + std::to_string(command));
        if (handledCommands.count(command))
            return true;
        return TKFActionResponder::DoCommand(command);
    }
    bool HandleKeyDown(TKRPlatformEvent* event) override
    {
        fLog.push_back(fName + " key down");
        // With handlesKeys set the base class is not called, so the key goes no further than this
        // responder.
        return handlesKeys || TKFActionResponder::HandleKeyDown(event);
    }
    bool HandleIdle(int32_t phase) override
    {
        fLog.push_back(fName + " idle " + std::to_string(phase));
        // The answer is the test's alone; the base class is not asked, unlike for commands and
        // messages.
        return idleAnswer;
    }
    void RequestBringToFront(bool flag) override
    {
        fLog.push_back(fName + " bring to front " + (flag ? "true" : "false"));
        TKFActionResponder::RequestBringToFront(flag);
    }
    int32_t GetResignObstacle() override { return resignObstacle; }
    void ReportResignObstacle(int32_t obstacle) override
    {
        fLog.push_back(fName + " obstacle " + std::to_string(obstacle));
    }
    void NoteChange(int32_t command) override
    {
        fLog.push_back(fName + " change " + std::to_string(command));
    }
    void PostAction(TKFAction* action) override
    {
        // While queuesActions is false, the action goes straight to the base class and leaves no
        // "queued" entry. Otherwise only the bare pointer is kept, so the action must stay alive
        // until PerformQueued.
        if (!queuesActions) {
            TKFActionResponder::PostAction(action);
            return;
        }
        fLog.push_back(fName + " queued " + std::to_string(action->GetCommand()));
        queued.push_back(action);
    }
    // Performs the queued actions as the deferred pass does.
    void PerformQueued()
    {
        // The queue is emptied into a local list before anything runs. An action posted during a
        // Dispatch therefore waits for the next call and cannot disturb this loop.
        std::vector<TKFAction*> actions;
        actions.swap(queued);
        for (TKFAction* a : actions)
            a->Dispatch();
    }

    static std::string NameOf(TKFResponder* r);

    std::string fName;
    TestLog& fLog;
    std::set<uint32_t> handledMessages;
    std::set<int32_t> handledCommands;
    bool handlesKeys = false;
    bool idleAnswer = false;
    bool queuesActions = false;
    int32_t resignObstacle = 0;
    std::vector<TKFAction*> queued;
};

inline std::string LoggingResponder::NameOf(TKFResponder* r)
{
    if (!r)
        return "null";
    // The sender may be a responder of another class, which has no fName to read; the cast then
    // gives null and the log shows "?".
    LoggingResponder* named = dynamic_cast<LoggingResponder*>(r);
    return named ? named->fName : "?";
}

class LoggingBehavior : public TKFBehavior {
public:
    LoggingBehavior(const std::string& name, TestLog& log, uint32_t kind = KFBlankTag)
        : TKFBehavior(kind), fName(name), fLog(log)
    {
    }
    // The entry lets a test check when the behaviour goes, in order with the other entries. The
    // log must still exist at that moment.
    ~LoggingBehavior() override { fLog.push_back(fName + " deleted"); }

    bool DoCommand(int32_t command) override
    {
        fLog.push_back(fName + " command " + std::to_string(command));
        return handledCommands.count(command) ? true : TKFBehavior::DoCommand(command);
    }
    bool HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        fLog.push_back(fName + " message " + Code4(code) + " from " +
                       LoggingResponder::NameOf(sender) + " data " + std::to_string(data));
        // A code outside handledMessages is answered with false directly, without asking
        // TKFBehavior as DoCommand does.
        return handledMessages.count(code) != 0;
    }
    bool HandleKeyDown(TKRPlatformEvent* event) override
    {
        fLog.push_back(fName + " key down");
        return TKFBehavior::HandleKeyDown(event);
    }
    void UpdateCommands() override
    {
        fLog.push_back(fName + " update");
        TKFBehavior::UpdateCommands();
    }
    bool HandleIdle(int32_t phase) override
    {
        fLog.push_back(fName + " idle " + std::to_string(phase));
        return idleAnswer;
    }

    std::string fName;
    TestLog& fLog;
    std::set<int32_t> handledCommands;
    std::set<uint32_t> handledMessages;
    bool idleAnswer = false;
};

// A tick source the test moves by hand.
inline uint32_t& ScriptedTick()
{
    // One variable serves the whole process and keeps its value between tests, which is why SetUp
    // sets it again.
    static uint32_t tick = 0;
    return tick;
}

class ChainTest : public testing::Test {
public:
    void SetUp() override
    {
        ScriptedTick() = 1000;
        // The source reads the variable at each call, so a new value assigned to ScriptedTick()
        // counts at once. A derived fixture with its own SetUp must call this one, or TearDown
        // would install the null fSavedTicks.
        fSavedTicks = KRSetTickSource([]() { return ScriptedTick(); });
    }
    void TearDown() override
    {
        // The anchors outlast the fixture, but the log its responders write to does not, so none
        // may stay anchored for the next test.
        KFSetRootResponder(nullptr);
        KFSetFirstResponder(nullptr);
        KRSetTickSource(fSavedTicks);
    }

    TKRCountedPtr<LoggingResponder> Make(const std::string& name)
    {
        return LoggingResponder::Make(name, log);
    }
    // The log since the last call.
    TestLog Take()
    {
        TestLog taken;
        // Swapping with an empty list also clears the log, so a second Take with nothing logged in
        // between returns an empty list.
        taken.swap(log);
        return taken;
    }

    TestLog log;

private:
    KRTickSource fSavedTicks = nullptr;
};
