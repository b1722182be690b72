// A component's undoable action for the adapter and service tests: every step and every
// change notice goes to a log ("do", "undo", "redo", "notify <step>").
#pragma once

#include <string>
#include <vector>

#include "KRCountedObject.h"
#include "sharedimplementation/ShAction.h"

using ShTestLog = std::vector<std::string>;

// Logs its Notify; a call of a reserved slot is logged as "wrong slot".
class ShTestNotifier : public TKRCountedObject, public IShChangeNotifier {
public:
    ShTestNotifier(ShTestLog& log, int32_t step) : fLog(log), fStep(step) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void ReservedNotifier1() override { fLog.push_back("wrong slot"); }
    void ReservedNotifier2() override { fLog.push_back("wrong slot"); }
    void ReservedNotifier3() override { fLog.push_back("wrong slot"); }
    void ReservedNotifier4() override { fLog.push_back("wrong slot"); }
    void ReservedNotifier5() override { fLog.push_back("wrong slot"); }
    void Notify() override { fLog.push_back("notify " + std::to_string(fStep)); }

private:
    ShTestLog& fLog;
    int32_t fStep;
};

// Named "Tint", second undo byte 7; canUndo and causesChange as the test sets them.
class ShTestComponentAction : public TKRCountedObject, public IShComponentAction {
public:
    explicit ShTestComponentAction(ShTestLog& log) : fLog(log) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void Do() override { fLog.push_back("do"); }
    void Undo() override { fLog.push_back("undo"); }
    void Redo() override { fLog.push_back("redo"); }
    uint8_t CausesChange() override { return causesChange; }
    uint8_t CanUndo() override { return canUndo; }
    void GetChangeNotifier(TKRCountedPtr<IShChangeNotifier>* out, int32_t step) override
    {
        TKRCountedPtrOut<IShChangeNotifier>(out).AdoptNew(new ShTestNotifier(fLog, step));
    }
    void GetName(TKRString& name) override { name = TKRString31("Tint"); }
    uint8_t GetUndoFlag() override { return 7; }

    uint8_t canUndo = 1;
    uint8_t causesChange = 1;

private:
    ShTestLog& fLog;
};
