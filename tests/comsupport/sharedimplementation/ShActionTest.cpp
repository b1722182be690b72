// The action adapters: a component action through a responder's history (do, undo,
// redo and their notices), its changing undo answer, and a tracking object that hands the
// gesture to another one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRCountedObject.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "comsupport/ShTestActions.h"
#include "sharedimplementation/ShAction.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedInput.h"

namespace {

using Log = ShTestLog;

using Action = ShTestComponentAction;

TKRCountedPtr<TKFActionResponder> MakeResponder()
{
    TKRCountedPtr<TKFActionResponder> responder;
    // The new object's first reference goes to the counted pointer, so the caller ends up as the
    // only holder.
    TKRCountedPtrOut<TKFActionResponder>(&responder).AdoptNew(new TKFActionResponder);
    return responder;
}

TEST(ShActions, UndoAndRedoThroughTheHistoryCallTheComponentAndNotifyTheirSteps)
{
    // Declared before the objects that write to it, so it is still there when they are destroyed.
    Log log;
    TKRCountedPtr<Action> component;
    TKRCountedPtrOut<Action>(&component).AdoptNew(new Action(log));
    TKRCountedPtr<TKFActionResponder> responder = MakeResponder();
    // Made with a plain new and never deleted here: performing it hands it to the responder's
    // history, which lets it go on Disconnect. The second reference to the component is the
    // action's own.
    auto* action = new ShAction(component, 4321, responder);
    EXPECT_EQ(action->GetOwner(), responder.Get());
    EXPECT_EQ(action->GetCommand(), 4321);
    EXPECT_EQ(action->GetUndoFlag(), 7);
    TKRDynamicString name;
    action->GetActionName(name);
    EXPECT_STREQ(name.GetCString(), "Tint");
    EXPECT_EQ(component->GetRefCount(), 2u);

    responder->PerformAction(action);
    ASSERT_EQ(responder->CountHistory(), 1u);
    EXPECT_EQ(responder->UndoOrRedo(KFUndoCommand), action);
    EXPECT_EQ(responder->UndoOrRedo(KFRedoCommand), action);
    // Each step calls the component first and notifies afterwards, with 0 for do, 1 for undo and 2
    // for redo.
    EXPECT_EQ(log, (Log{"do", "notify 0", "undo", "notify 1", "redo", "notify 2"}));
    // Ends the history and the action in it, so the action pointer must not be used after this.
    responder->Disconnect();
    EXPECT_EQ(component->GetRefCount(), 1u) << "the history's action released it";
}

TEST(ShActions, AnActionThatCannotUndoStaysOutOfTheHistoryAndIsAskedAgain)
{
    Log log;
    TKRCountedPtr<Action> component;
    TKRCountedPtrOut<Action>(&component).AdoptNew(new Action(log));
    // Changed on the component, not on the action, which has to fetch the answer anew each time it
    // is asked.
    component->canUndo = 0;
    TKRCountedPtr<TKFActionResponder> responder = MakeResponder();
    auto* action = new ShAction(component, 1, responder);
    EXPECT_FALSE(action->CanUndo());
    component->canUndo = 1;
    EXPECT_TRUE(action->CanUndo()) << "asked again";
    component->canUndo = 0;
    // The answer is back to 0 by now, so the action is done but not kept. The test does not touch
    // the action pointer after this call.
    responder->PerformAction(action);
    EXPECT_EQ(responder->CountHistory(), 0u);
    EXPECT_EQ(log, (Log{"do", "notify 0"}));
    responder->Disconnect();
}

TEST(ShActions, NullComponentsNameTheirLines)
{
    TKRCountedPtr<TKFActionResponder> responder = MakeResponder();
    try {
        ShAction action(nullptr, 1, responder);
        ADD_FAILURE() << "nothing raised";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        // The two constructors report different lines, 38 here and 97 below, which shows which of
        // the checks raised the exception.
        EXPECT_EQ(e.GetLine(), 38);
        EXPECT_STREQ(e.GetSourceFile(), "comsupport/sharedimplementation/ShAction");
    }
    try {
        ShTrackingAction action(nullptr, 1, responder, nullptr, 0);
        ADD_FAILURE() << "nothing raised";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetLine(), 97);
    }
    // With a null tracking object the service answers with the status 1 and lets no exception out.
    EXPECT_EQ(ShStartTrackingAction(nullptr, nullptr, 1, responder, nullptr, 0), 1);
}

// Both bases declare the three reference-counting methods, so the class overrides them and
// forwards to the counted object; one count then serves references taken through either side. What
// it is asked to do goes to the log under its name, so a test can see which of two trackers was
// called.
class Tracker : public TKRCountedObject, public IShTrackingObject {
public:
    Tracker(Log& log, const std::string& name) : fLog(log), fName(name) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void Do() override { fLog.push_back(fName + " do"); }
    void Undo() override { fLog.push_back(fName + " undo"); }
    void Redo() override {}
    uint8_t CausesChange() override { return causesChange; }
    uint8_t CanUndo() override { return 1; }
    void GetName(TKRString& name) override { name = TKRString31(fName.c_str()); }
    void Track(IKRGraphicContext*, TShTrackingStep& step,
               TKRCountedPtr<IShTrackingObject>* replacement) override
    {
        fLog.push_back(fName + " track " + std::to_string(step.phase));
        // A visible change to the step, to check that the adapter copies the point back to its
        // caller: 5 becomes 105.
        step.current.x += 100;
        // Hands over its successor once. Clearing next gives up this object's own reference, so
        // afterwards the second tracker is held by whoever took the replacement.
        if (next) {
            *replacement = next;
            next = nullptr;
        }
    }
    void TrackHook(IKRGraphicContext*, int32_t kind, const TShTrackingStep&) override
    {
        fLog.push_back(fName + " hook " + std::to_string(kind));
    }
    void GetChangeNotifier(TKRCountedPtr<IShChangeNotifier>*, int32_t) override {}
    void Feedback(IKRGraphicContext*, TShTrackingStep& step) override
    {
        fLog.push_back(fName + " feedback");
        // As in Track, a change the caller can recognise, this time in y.
        step.current.y = 0;
    }
    uint8_t GetUndoFlag() override { return 3; }
    uint8_t GetBaseValue() override { return 0; }
    uint8_t GetFlagA() override { return 1; }
    uint8_t GetFlagB() override { return 0; }
    uint8_t GetFlagC() override { return perpetual; }
    uint8_t UsesMouseUpTest() override { return 0; }

    TKRCountedPtr<IShTrackingObject> next;
    uint8_t perpetual = 1;
    uint8_t causesChange = 1;

private:
    Log& fLog;
    std::string fName;
};

TEST(ShTrackingActions, ATrackingObjectReturnedByTrackTakesOverTheRestOfTheGesture)
{
    Log log;
    TKRCountedPtr<Tracker> first, second;
    TKRCountedPtrOut<Tracker>(&first).AdoptNew(new Tracker(log, "first"));
    TKRCountedPtrOut<Tracker>(&second).AdoptNew(new Tracker(log, "second"));
    first->next = second.Get();
    TKRCountedPtr<TKFActionResponder> responder = MakeResponder();
    {
        // Lives on the stack in a block of its own, so its end can be seen in the second tracker's
        // count after the block.
        ShTrackingAction action(first, 9, responder, nullptr, 55);
        EXPECT_EQ(action.GetValue(), 55);
        EXPECT_EQ(action.GetUndoFlag(), 3);
        EXPECT_FALSE(action.HidesCursor());
        EXPECT_TRUE(action.UsesPerpetualMouse());
        EXPECT_TRUE(action.IsMouseUp()) << "no mouse-up test: up at once";
        TKRPoint a(1, 2), b(3, 4), c(5, 6);
        // The call returns the same action: the gesture stays with it and only the tracker inside
        // is exchanged.
        EXPECT_EQ(action.TrackMouse(TKFMouseAction::kBegin, a, b, c, false), &action);
        EXPECT_EQ(c.x, 105) << "the component's point comes back";
        EXPECT_EQ(action.GetTracker(), static_cast<IShTrackingObject*>(second.Get()));
        EXPECT_EQ(first->GetRefCount(), 1u) << "the old one released once";
        // One reference is the test's, the other the action's; the one in next moved over with the
        // replacement.
        EXPECT_EQ(second->GetRefCount(), 2u);
        action.TrackMouse(TKFMouseAction::kContinue, a, b, c, true);
        // Constraining reaches the component as Feedback, which sets y from 6 to 0, and
        // TrackFeedback reaches it as TrackHook. The log below shows this crossing of names.
        action.TrackConstrain(TKFMouseAction::kContinue, a, b, c, true);
        EXPECT_EQ(c.y, 0);
        action.TrackFeedback(TKFMouseAction::kEnd, a, b, c, true, true);
        action.DoIt();
        EXPECT_EQ(log, (Log{"first track 0", "second track 1", "second feedback", "second hook 1",
                            "second do"}));
    }
    EXPECT_EQ(second->GetRefCount(), 1u);
}

// Both adapters ask the component again and keep the answer in the action's own byte,
// which the base's change notice reads.
TEST(ShActions, TheChangeAnswerIsAskedAgainAndKept)
{
    Log log;
    TKRCountedPtr<TKFActionResponder> responder = MakeResponder();
    TKRCountedPtr<Action> component;
    TKRCountedPtrOut<Action>(&component).AdoptNew(new Action(log));
    ShAction action(component, 1, responder);
    TKRCountedPtr<Tracker> tracker;
    TKRCountedPtrOut<Tracker>(&tracker).AdoptNew(new Tracker(log, "t"));
    ShTrackingAction tracking(tracker, 1, responder, nullptr, 0);
    struct Case {
        uint8_t answer;
        bool expected;
    };
    // Goes from 0 to 1 and back to 0, so a kept answer that could only be switched on would fail
    // the last round.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{0, false}}) {
        component->causesChange = c.answer;
        tracker->causesChange = c.answer;
        // The order matters: the virtual call asks the component and stores the answer, and the
        // qualified call then goes past the override to read what was stored.
        EXPECT_EQ(action.CausesChange(), c.expected);
        EXPECT_EQ(action.TKFAction::CausesChange(), c.expected) << "kept";
        EXPECT_EQ(tracking.CausesChange(), c.expected);
        EXPECT_EQ(tracking.TKFAction::CausesChange(), c.expected) << "kept";
    }
    responder->Disconnect();
}

// Posted by the service body, the action runs through the application's drag driver.
class ShTrackingDrag : public ApplicationTest {};

TEST_F(ShTrackingDrag, ATrackingObjectReturnedByTrackIsUsedToTheEndOfTheDrag)
{
    KRScriptedInput input;
    // Pressed at (10, 10), moved twice, then released.
    input.buttons = {true, true, true, false};
    input.positions = {TKRPoint(10, 10), TKRPoint(20, 10), TKRPoint(40, 10)};
    Log log;
    TKRCountedPtr<Tracker> first, second;
    TKRCountedPtrOut<Tracker>(&first).AdoptNew(new Tracker(log, "first"));
    TKRCountedPtrOut<Tracker>(&second).AdoptNew(new Tracker(log, "second"));
    first->perpetual = second->perpetual = 0;
    // The first tracker gives this away at its first Track call, so the change-over comes at the
    // very start of the drag.
    first->next = second.Get();
    TKRCountedPtr<TKFActionResponder> responder = MakeResponder();

    // Only posts the action: the drag runs when the deferred actions do, and until then the
    // action's reference keeps the tracker alive.
    EXPECT_EQ(ShStartTrackingAction(nullptr, first, 9, responder, nullptr, 0), KRNoErr);
    EXPECT_EQ(first->GetRefCount(), 2u) << "the posted action holds it";
    app->RunDeferredActions();

    // The first object tracked the first step only; the second every later one, and it
    // was done when the owner performed the action.
    std::string whole;
    // The whole log in one line, used only as the message of a failing check.
    for (const std::string& line : log)
        whole += line + "; ";
    size_t handOver = 0;
    // rfind with position 0 tests for a prefix. The loop stops at the first entry not written by
    // the first tracker, and that index splits the log.
    while (handOver < log.size() && log[handOver].rfind("first ", 0) == 0)
        ++handOver;
    Log firstSteps, secondSteps;
    for (size_t i = 0; i < log.size(); ++i) {
        // Keeps the track and do entries alone, since the number of feedback and hook calls is not
        // what this test fixes.
        const bool step =
            log[i].find(" track ") != std::string::npos || log[i].find(" do") != std::string::npos;
        if (i >= handOver) {
            // Once the second tracker has taken over, no entry of the first may follow.
            EXPECT_EQ(log[i].rfind("second ", 0), 0u) << whole;
        }
        if (step)
            (i < handOver ? firstSteps : secondSteps).push_back(log[i]);
    }
    EXPECT_EQ(firstSteps, Log{"first track 0"}) << whole;
    // Has to stop the test when it fails: the index size() - 2 below would wrap around on a
    // shorter list.
    ASSERT_GE(secondSteps.size(), 2u) << whole;
    // The last tracking step carries phase 2, and the do comes after it, once the drag has ended.
    EXPECT_EQ(secondSteps[secondSteps.size() - 2], "second track 2") << whole;
    EXPECT_EQ(secondSteps.back(), "second do") << whole;
    EXPECT_EQ(first->GetRefCount(), 1u) << "the old one released once";
    // The test holds one reference, the action kept in the history the other.
    EXPECT_EQ(second->GetRefCount(), 2u);
    ASSERT_EQ(responder->CountHistory(), 1u);
    // Emptied so that the undo stands alone. It must go to the second tracker, as the action keeps
    // the replacement beyond the end of the drag.
    log.clear();
    responder->UndoOrRedo(KFUndoCommand);
    EXPECT_EQ(log, Log{"second undo"});
    responder->Disconnect();
    EXPECT_EQ(second->GetRefCount(), 1u) << "the history's action let it go";
}

} // namespace
