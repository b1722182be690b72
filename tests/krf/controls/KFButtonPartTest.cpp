// The button part's clicks through the application's event loop, the mouse read from a
// script: the pressed look per crossing, the sticky outcomes, the activation messages,
// the flash that a click by another part makes, and tracking actions without a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFButtonTestSupport.h"
#include "KRException.h"
#include "controls/KFButtonPart.h"
#include "controls/KFEditButtonPart.h"
#include "controls/KFIconButtonPart.h"

namespace kfbuttonparttest {

using namespace kfbuttontest;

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
    const std::vector<uint32_t> both = {KFPartMessageButtonActivating, KFPartMessageValueChanged};
    EXPECT_EQ(fListener->codes, both);
    EXPECT_EQ(fChain->codes, both) << "up the chain as well";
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

TEST(ButtonMouseActions, TrackingWithoutAButtonIsABadParameterOfTheButtonsSource)
{
    TKFButtonMouseAction button(nullptr, TKRPoint(0, 0), false, false);
    TKFEditButtonMouseAction edit(nullptr, TKRPoint(0, 0));
    const struct {
        TKFMouseAction* action;
        const char* source;
    } cases[] = {{&button, "krf/KFButtonPart"}, {&edit, "krf/KFEditButtonPart"}};
    for (const auto& c : cases) {
        TKRPoint first(0, 0), previous(0, 0), current(0, 0);
        try {
            c.action->TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
            ADD_FAILURE() << c.source << ": no exception";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            ASSERT_NE(e.GetSourceFile(), nullptr);
            EXPECT_STREQ(e.GetSourceFile(), c.source);
            EXPECT_GT(e.GetLine(), 0);
        }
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

} // namespace kfbuttonparttest
