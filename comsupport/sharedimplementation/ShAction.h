// Framework actions around a component's undoable command (ShAction) and its mouse
// gesture (ShTrackingAction): every step goes to the component, which then announces the
// change through its change notifier.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRRect.h"
#include "componentserver/ComponentInterfaces.h"
#include "core/KFAction.h"
#include "parts/KFMouseAction.h"

class IKFPart;
class IKRGraphicContext;

constexpr const char* ShActionSourceFile = "comsupport/sharedimplementation/ShAction";
enum : int32_t {
    ShActionLineNoAction = 38,
    ShActionLineNoTrackingObject = 97,
};

// The steps a change notifier is asked for.
enum : int32_t { ShStepDone = 0, ShStepUndone = 1, ShStepRedone = 2 };

// Its sixth own operation announces the change.
class IShChangeNotifier : public IKRUnknown {
public:
    virtual void ReservedNotifier1() = 0;
    virtual void ReservedNotifier2() = 0;
    virtual void ReservedNotifier3() = 0;
    virtual void ReservedNotifier4() = 0;
    virtual void ReservedNotifier5() = 0;
    virtual void Notify() = 0;

protected:
    ~IShChangeNotifier() = default;
};

class IShComponentAction : public IKRUnknown {
public:
    virtual void Do() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual uint8_t CausesChange() = 0;
    virtual uint8_t CanUndo() = 0;
    // The notifier for the step into out; out may stay empty.
    virtual void GetChangeNotifier(TKRCountedPtr<IShChangeNotifier>* out, int32_t step) = 0;
    virtual void GetName(TKRString& name) = 0;
    virtual uint8_t GetUndoFlag() = 0;

protected:
    ~IShComponentAction() = default;
};

// The five values of one tracking step.
struct TShTrackingStep {
    int32_t phase;
    TKRPoint first;
    TKRPoint previous;
    TKRPoint current;
    uint8_t moved;
};

class IShTrackingObject : public IKRUnknown {
public:
    virtual void Do() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual uint8_t CausesChange() = 0;
    virtual uint8_t CanUndo() = 0;
    virtual void GetName(TKRString& name) = 0;
    // A new tracking object into replacement takes over the rest of the gesture; the
    // step's current point may be changed.
    virtual void Track(IKRGraphicContext* context, TShTrackingStep& step,
                       TKRCountedPtr<IShTrackingObject>* replacement) = 0;
    // kind: whether the feedback goes on (1) or off (0).
    virtual void TrackHook(IKRGraphicContext* context, int32_t kind,
                           const TShTrackingStep& step) = 0;
    virtual void GetChangeNotifier(TKRCountedPtr<IShChangeNotifier>* out, int32_t step) = 0;
    // May constrain the step's current point.
    virtual void Feedback(IKRGraphicContext* context, TShTrackingStep& step) = 0;
    virtual uint8_t GetUndoFlag() = 0;
    // The mouse action's pin-to-part argument.
    virtual uint8_t GetBaseValue() = 0;
    // Constrain (lets Feedback run), hide the cursor, use the perpetual mouse.
    virtual uint8_t GetFlagA() = 0;
    virtual uint8_t GetFlagB() = 0;
    virtual uint8_t GetFlagC() = 0;
    // Whether the mouse action's own mouse-up test applies; otherwise the mouse counts as
    // up at once.
    virtual uint8_t UsesMouseUpTest() = 0;

protected:
    ~IShTrackingObject() = default;
};

class ShAction : public TKFAction {
public:
    // The owner is the target's action responder; a null action raises 0x80010005.
    ShAction(IShComponentAction* action, int32_t command, TKFActionResponder* target);
    ~ShAction() override;

    bool CanUndo() override;
    bool CausesChange() override;
    void GetActionName(TKRString& name) override;
    void DoIt() override;
    void Undo() override;
    void Redo() override;

    uint8_t GetUndoFlag() const { return fUndoFlag; }
    IShComponentAction* GetComponentAction() const { return fAction; }

private:
    void NotifyChange(int32_t step);

    IShComponentAction* fAction;
    TKRString31 fName;
    // The framework action has one undo byte; the component's second one is kept here.
    uint8_t fUndoFlag;
};

class ShTrackingAction : public TKFMouseAction {
public:
    // A null tracking object raises 0x80010005. The optional part becomes the tracked
    // part; value is kept for the component's side.
    ShTrackingAction(IShTrackingObject* tracker, int32_t command, TKFActionResponder* target,
                     IKFPart* part, int32_t value);
    ~ShTrackingAction() override;

    bool CanUndo() override;
    bool CausesChange() override;
    void GetActionName(TKRString& name) override;
    void DoIt() override;
    void Undo() override;
    void Redo() override;
    bool IsMouseUp() override;
    void TrackConstrain(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                        TKRPoint& current, bool moved) override;
    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    IShTrackingObject* GetTracker() const { return fTracker; }
    uint8_t GetUndoFlag() const { return fUndoFlag; }
    int32_t GetValue() const { return fValue; }

private:
    void NotifyChange(int32_t step);

    IShTrackingObject* fTracker;
    TKRString31 fName;
    uint8_t fUndoFlag;
    int32_t fValue;
};

// Makes a tracking action of the values and posts it to the application; 1 and nothing
// made without tracking object.
KRErr ShStartTrackingAction(IKRUnknown* self, IShTrackingObject* tracker, int32_t command,
                            TKFActionResponder* target, IKFPart* part, int32_t value);
