// The button part's clicks through the application's event loop, the mouse read from a
// script: the pressed look per crossing, the sticky outcomes, the activation messages,
// the flash that a click by another part makes, and a tracking action without a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFButtonPart.h"
#include "KFIconButtonPart.h"
#include "KFTestApplication.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFScriptedPump.h"

namespace {

using Log = std::vector<std::string>;

// Records every message the responders it listens to send: the code, and the id a
// dialog button sends with message 51.
class MessageLog : public TKFResponder {
public:
    static void Create(TKRCountedPtr<MessageLog>& out)
    {
        TKRCountedPtrOut<MessageLog>(&out).AdoptNew(new MessageLog);
    }
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<uint32_t> codes;
};

// A button of the class that logs the look it is drawn in and its value when on, with
// the scripted tick.
template <class Base> class LookButton : public Base {
public:
    LookButton(Log& log, const uint32_t& now) : fLog(log), fNow(now) {}
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        Base::DrawContent(context, update);
        uint8_t on = 0;
        this->GetValue(&on, KFValueTypeBool);
        fLog.push_back(std::string(this->IsPressed() ? "pressed" : "normal") + (on ? " on" : ""));
        ticks.push_back(fNow);
    }
    std::vector<uint32_t> ticks;

private:
    Log& fLog;
    const uint32_t& fNow;
};

// A window at (100, 50) on the screen with a button at (30, 20), 100 x 80: a screen point
// (130 + x, 70 + y) is the button's (x, y).
class ButtonClicks : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        fWindow->Adopted()->client = TKRRect(100, 50, 400, 250);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        // The application's redraws draw the pending area into the same context.
        fWindow->Adopted()->screen = fContext;
        MessageLog::Create(fListener);
    }
    void TearDown() override
    {
        fWindow->Close();
        fWindow = nullptr;
        ApplicationTest::TearDown();
    }

    template <class Base> TKRCountedPtr<LookButton<Base>> Button()
    {
        TKRCountedPtr<LookButton<Base>> button;
        TKRCountedPtrOut<LookButton<Base>>(&button).AdoptNew(
            new LookButton<Base>(fLog, fPump.input.now));
        fWindow->AddChild(button);
        button->SetBounds(TKRRect(30, 20, 130, 100), false, false);
        button->AddListener(fListener);
        fWindow->passOrder = {button.Get()};
        fWindow->MarkVisibilityStale();
        return button;
    }

    // Presses at (10, 10) of the part, moves through the screen points with the button
    // held and lets go after the last; the loop runs the tracking the click posted. What
    // is still invalid afterwards is drawn, as the next pass of the loop would.
    void Click(TKFLeafPart* part, const std::vector<TKRPoint>& screenPoints)
    {
        fPump.input.buttons.assign(screenPoints.size(), true);
        fPump.input.buttonReads = 0;
        fPump.input.positions = screenPoints;
        TKFFlagPair result;
        part->DispatchMouseDown(result, TKRPoint(10, 10), nullptr);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond()) << "consumed";
        EXPECT_EQ(app->CountDeferredActions(), 1u) << "the tracking is posted";
        app->RunEventLoop();
        EXPECT_EQ(app->CountDeferredActions(), 0u);
        EXPECT_EQ(fPump.input.buttonReads, int(screenPoints.size()) + 1);
        fWindow->RedrawPendingRegion(true, false, g_KRInvertedRect);
    }
    Log TakeLog()
    {
        Log taken = fLog;
        fLog.clear();
        return taken;
    }
    int Count(uint32_t code) const
    {
        int n = 0;
        for (uint32_t c : fListener->codes)
            n += c == code;
        return n;
    }

    KFScriptedPump fPump;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<MessageLog> fListener;
    Log fLog;
};

const TKRPoint kInside(140, 80);
const TKRPoint kInsideToo(150, 90);
const TKRPoint kOutside(400, 80);

TEST_F(ButtonClicks, EachCrossingRedrawsOnceAndAReleaseInsideActivatesOnce)
{
    TKRCountedPtr<LookButton<TKFButtonPart>> button = Button<TKFButtonPart>();
    Click(button, {kInside, kOutside, kOutside, kInsideToo});
    EXPECT_EQ(TakeLog(), Log({"pressed", "normal", "pressed", "normal"}));
    EXPECT_EQ(fListener->codes, std::vector<uint32_t>({KFPartMessageValueChanged}));
    EXPECT_FALSE(button->IsPressed()) << "the flag holds only while drawing";
    // Each look is drawn at once through the unset rectangle.
    ASSERT_FALSE(fWindow->updateRects.empty());
    EXPECT_EQ(fWindow->updateRects.back(), g_KRInvertedRect);
}

TEST_F(ButtonClicks, AReleaseOutsideDoesNothing)
{
    TKRCountedPtr<LookButton<TKFButtonPart>> button = Button<TKFButtonPart>();
    Click(button, {kInside, kOutside});
    EXPECT_EQ(TakeLog(), Log({"pressed", "normal"}));
    EXPECT_TRUE(fListener->codes.empty());
}

TEST_F(ButtonClicks, AnnouncingButtonsSend126BeforeTheValueChange)
{
    TKRCountedPtr<LookButton<TKFButtonPart>> button = Button<TKFButtonPart>();
    button->SetSendsActivation(true);
    Click(button, {kInside});
    EXPECT_EQ(fListener->codes,
              std::vector<uint32_t>({KFPartMessageButtonActivating, KFPartMessageValueChanged}));
}

struct StickyCase {
    const char* name;
    bool sticky, toggleOff, valueBefore;
    bool valueAfter;
    int activations;
    Log looks;
};

// The icon button keeps a value, so every row of the table shows.
TEST_F(ButtonClicks, StickyButtonsFollowTheOutcomeTable)
{
    const StickyCase cases[] = {
        {"plain", false, false, true, true, 1, {"pressed on", "normal on"}},
        {"sticky, on, may not turn off", true, false, true, true, 0, {"pressed on", "normal on"}},
        // The new value's redraw takes the pressed look back.
        {"sticky, off", true, false, false, true, 0, {"pressed", "normal on"}},
        {"sticky, on, may turn off", true, true, true, false, 1, {"pressed on", "normal"}},
        {"sticky, off, may turn off", true, true, false, true, 1, {"pressed", "normal on"}},
    };
    for (const StickyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<LookButton<TKFIconButtonPart>> button = Button<TKFIconButtonPart>();
        button->SetSticky(c.sticky);
        button->SetToggleOff(c.toggleOff);
        const uint8_t before = c.valueBefore;
        button->SetValue(&before, KFValueTypeBool, false, false);
        fListener->codes.clear();
        Click(button, {kInside});
        EXPECT_EQ(button->IsOn(), c.valueAfter);
        EXPECT_EQ(Count(KFPartMessageValueChanged), c.activations);
        EXPECT_EQ(TakeLog(), c.looks);
        button->RemoveListener(fListener);
        button->RemoveFromParent();
    }
}

TEST_F(ButtonClicks, APlainStickyButtonActivatesOnlyWhenItMayTurnOff)
{
    // Its value always reads false: each click sets a value the base class drops.
    TKRCountedPtr<LookButton<TKFButtonPart>> button = Button<TKFButtonPart>();
    button->SetSticky(true);
    Click(button, {kInside});
    Click(button, {kInside});
    EXPECT_EQ(Count(KFPartMessageValueChanged), 0);
    button->SetToggleOff(true);
    Click(button, {kInside});
    Click(button, {kInside});
    EXPECT_EQ(Count(KFPartMessageValueChanged), 2);
}

TEST_F(ButtonClicks, AValueChangeFromAnotherPartFlashesTheButtonForTwelveTicks)
{
    TKRCountedPtr<LookButton<TKFButtonPart>> button = Button<TKFButtonPart>();
    TKRCountedPtr<TKFLeafPart> other;
    TKFLeafPart::Create(other);
    fPump.input.now = 1000;
    fPump.input.tickStep = 1;
    EXPECT_EQ(button->HandleMessage(KFPartMessageValueChanged, other->AsResponder(), 0), 0)
        << "it travels on";
    fPump.input.tickStep = 0;
    EXPECT_EQ(TakeLog(), Log({"pressed", "normal"}));
    ASSERT_EQ(button->ticks.size(), 2u);
    // The delay reads its start, then the ticks until twelve have passed.
    EXPECT_EQ(button->ticks[1] - 1 - button->ticks[0], KFButtonFlashTicks);
    EXPECT_EQ(fListener->codes, std::vector<uint32_t>({KFPartMessageValueChanged}))
        << "the button's own value change";

    // Its own message is the leaf part's: no flash.
    fListener->codes.clear();
    button->HandleMessage(KFPartMessageValueChanged, button->AsResponder(), 0);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(fListener->codes.empty());
}

TEST(ButtonMouseAction, TrackingWithoutAButtonIsABadParameterOfTheButtonSource)
{
    TKFButtonMouseAction action(nullptr, TKRPoint(0, 0), false, false);
    TKRPoint first(0, 0), previous(0, 0), current(0, 0);
    try {
        action.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        ASSERT_NE(e.GetSourceFile(), nullptr);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFButtonPart");
        EXPECT_GT(e.GetLine(), 0);
    }
}

TEST(ButtonPart, APlainButtonHasNoValueAndTheArrowCursor)
{
    TKRCountedPtr<TKFButtonPart> button;
    TKFButtonPart::Create(button);
    uint8_t value = 7;
    button->GetValue(&value, KFValueTypeBool);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(button->GetPartInfo().cursorID, -1);
}

} // namespace
