// The tab area: the order and the looks in which it draws named and icon tabs, clicks,
// the hover state with the name part, drags that rest on a tab, and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFTabTestSupport.h"
#include "KRColorScheme.h"
#include "KREvent.h"
#include "KRTextStyle.h"
#include "lists/KFTabArea.h"
#include "lists/KFTabPart.h"
#include "parts/KFSchemeColor.h"

namespace kftabareatest {

using namespace kftabs;

using Rec = KRRecordingContext;

const TKRRect kEverything(-1000, -1000, 1000, 1000);

std::string Colour(const char (&role)[5]) { return Rec::Text(KFSchemeColor(KFCode(role))); }

// Per text drawn, the text colour set last before it and the call itself.
std::vector<std::string> ColouredTexts(const KRRecordingContext& context)
{
    std::vector<std::string> out;
    std::string colour = "none";
    for (const std::string& call : context.Calls()) {
        // The prefix "SetTextColor(" is 13 characters long, and taking 14 off the whole length
        // also drops the closing bracket, which leaves the bare colour. A text drawn before any
        // colour is set is listed with "none".
        if (call.rfind("SetTextColor(", 0) == 0)
            colour = call.substr(13, call.size() - 14);
        else if (call.rfind("DrawTextInRect(", 0) == 0)
            out.push_back(colour + " " + call);
    }
    return out;
}

// The calls of the names, in order; the pen that SetDefaultPen sets next is the
// context's own business and left out.
std::vector<std::string> Only(const KRRecordingContext& context,
                              const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    bool afterDefault = false;
    for (const std::string& call : context.Calls()) {
        // The flag stays up until the next SetPen, whatever other calls come between, and drops
        // just that one. A later SetPen, such as the frame pen of an icon tab, is kept.
        if (afterDefault && call.rfind("SetPen(", 0) == 0) {
            afterDefault = false;
            continue;
        }
        if (call == "SetDefaultPen()")
            afterDefault = true;
        for (const std::string& name : names)
            if (call.rfind(name + "(", 0) == 0)
                out.push_back(call);
    }
    return out;
}

// Drives the tabs, area, window, owner and input of TabTest. A failed colour check in SetUp keeps
// the test body from running, since GoogleTest skips it after a fatal failure there.
class TabArea : public TabTest {
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        // The looks differ only if the roles' colours do.
        const std::vector<std::string> roles = {Colour("TxVD"), Colour("HlCl"), Colour("TxVL")};
        ASSERT_NE(roles[0], roles[1]);
        ASSERT_NE(roles[0], roles[2]);
        ASSERT_NE(roles[1], roles[2]);
        ASSERT_NE(Colour("CtCl"), Colour("CtDa"));
    }
    TKFFlagPair Click(const TKRPoint& point)
    {
        TKFFlagPair result(true, true);
        Area()->HandleMouseDown(result, point, nullptr);
        return result;
    }
    static std::string Text(const TKRRect& rect, const char* text, uint32_t flags)
    {
        return "DrawTextInRect(" + Rec::Text(rect) + ", \"" + text + "\", 33, " +
               std::to_string(flags) + ")";
    }
    TKRArray<uint32_t> flavours;
};

// ---- drawing

TEST_F(TabArea, NamedTabsDrawTheCurrentOneLastEachInTheColourOfItsState)
{
    // Tabs of 50, 50 and 61 pixels: 67 wide each at 0, 61 and 122.
    AddNamed({"one", "two", "three"});
    // Tab 2 spans 61 to 128 and shares six pixels with each neighbour, 61 to 67 and 122 to 128.
    // Drawn last, it lies over both; the others go from the last to the first.
    tabs->SetCurrentTab(2);
    Area()->MouseMoved(TKRPoint(150, 10), nullptr);
    ASSERT_TRUE(tabs->GetTabAt(2)->IsHovered());
    KFTestContext context;
    Area()->DrawContent(&context, kEverything);
    // Each text box is its tab's rectangle less 7 at the left and top and 4 at the right: the
    // third tab, 122 to 189, gives 129 to 185. The hovered tab takes one colour, the current one
    // another and a resting one the third.
    EXPECT_EQ(
        ColouredTexts(context),
        (std::vector<std::string>{Colour("HlCl") + " " + Text(TKRRect(129, 7, 185, 20), "three", 2),
                                  Colour("TxVL") + " " + Text(TKRRect(7, 7, 63, 20), "one", 2),
                                  Colour("TxVD") + " " + Text(TKRRect(68, 7, 124, 20), "two", 2)}));
    EXPECT_EQ(context.CallsNamed("SetTextStyle")[0],
              "SetTextStyle(" + Rec::Text(*KRGetStandardTextStyle(2)) + ")");

    // Along a side the text turns and stands off the other edges.
    tabs->SetTabSide(2);
    // On side 2 the second tab is (0, 61, 20, 128). Its text box keeps 7 at the left but now 4 at
    // the top and 7 at the bottom, so it runs from 65 to 121. The earlier calls have to be
    // cleared, or the list would hold six texts instead of three.
    context.ClearCalls();
    Area()->DrawContent(&context, kEverything);
    const std::vector<std::string> texts = ColouredTexts(context);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], Colour("TxVD") + " " + Text(TKRRect(7, 65, 20, 121), "two", 0x12));
}

TEST_F(TabArea, IconTabsFillTheirOvalAndSetTheIconsTransparencyByState)
{
    tabs->SetIconTabs(true);
    for (const char* name : {"off", "current", "hover", "rest"})
        tabs->AddTab(nullptr, TKRString15(name), kSquareIcon, true, true, false, false);
    tabs->EnableTab(1, false);
    tabs->SetCurrentTab(2);
    // The icons are 24 wide with 5 between them and start at 6, 35, 64 and 93, so x 70 falls in
    // the third, 64 to 88. The row begins at y 17, which puts y 20 inside it.
    Area()->MouseMoved(TKRPoint(70, 20), nullptr);
    ASSERT_TRUE(tabs->GetTabAt(2)->IsHovered());

    KFTestContext context;
    Area()->DrawContent(&context, kEverything);
    // Drawn 4, 3, 1 and the current 2 last; the ovals inset by 1 from the icons.
    const std::string pen = "SetPen(4, 0, 2, " + Colour("MADa") + ")";
    // The calls of one tab, in order. A disabled tab sets its transparency before the fill; the
    // reset to 0 comes for all tabs, so the next one does not start out faded.
    auto tab = [&](const TKRRect& oval, const char(&fill)[5], bool disabled) {
        std::vector<std::string> calls;
        if (disabled)
            calls.push_back("SetTransparency(0.8)");
        calls.push_back("FillOvalWithColor(" + Rec::Text(oval) + ", " + Colour(fill) + ")");
        calls.push_back(pen);
        calls.push_back("FrameOval(" + Rec::Text(oval) + ")");
        calls.push_back("SetTransparency(0)");
        calls.push_back("SetDefaultPen()");
        return calls;
    };
    std::vector<std::string> expected;
    // The hovered third tab is filled like the resting and disabled ones; just the current tab has
    // the other fill. Hovering shows in the icon, whose transparency below is 0 instead of 0.6.
    for (const auto& part :
         {tab(TKRRect(94, 18, 116, 40), "CtDa", false), tab(TKRRect(65, 18, 87, 40), "CtDa", false),
          tab(TKRRect(7, 18, 29, 40), "CtDa", true), tab(TKRRect(36, 18, 58, 40), "CtCl", false)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(Only(context, {"SetTransparency", "FillOvalWithColor", "SetPen", "FrameOval",
                             "SetDefaultPen"}),
              expected);
    // Each icon drawn at its state's transparency: disabled 0.8, current and hovered
    // 0, resting 0.6.
    const float transparencies[] = {0.8f, 0.0f, 0.0f, 0.6f};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(tabs->GetTabAt(i)->GetIcon().GetTransparency(), transparencies[i]) << i;
    EXPECT_EQ(context.Count("DrawTextInRect"), 0) << "icon tabs draw no names";
}

TEST_F(TabArea, AnIconTabWithoutAnImageDrawsItsOvalOnly)
{
    tabs->SetIconTabs(true);
    tabs->AddTab(nullptr, TKRString15("none"), 0, true, true, false, false);
    KFTestContext context;
    Area()->DrawContent(&context, kEverything);
    EXPECT_EQ(context.Count("FillOvalWithColor"), 1);
    EXPECT_EQ(context.Count("FrameOval"), 1);
    // Drawing would set a resting tab's icon to 0.6, as for "rest" in the test above. With image 0
    // that step is left out and the icon keeps its 0.
    EXPECT_FLOAT_EQ(tabs->GetTabAt(0)->GetIcon().GetTransparency(), 0.0f) << "left as it was";
}

// ---- the mouse

TEST_F(TabArea, AClickOnAnEnabledTabChoosesItAnyOtherGoesToTheNodePart)
{
    AddNamed({"one", "two", "three"});
    tabs->EnableTab(3, false);
    const struct {
        TKRPoint point;
        bool handled;
        int32_t current;
    } cases[] = {
        {{30, 10}, true, 1},
        {{64, 10}, true, 2},   // where the first two overlap: the later one
        {{150, 10}, false, 2}, // disabled
        {{300, 10}, false, 2}, // past the tabs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Click(c.point).IsHandled(), c.handled) << c.point.x;
        EXPECT_EQ(tabs->GetCurrentTab(), c.current) << c.point.x;
    }
    EXPECT_EQ(owner->changes, (std::vector<int32_t>{1, 2}));
}

TEST_F(TabArea, TheMouseOverATabLightsItAndShowsItsName)
{
    AddNamed({"one", "two", "three"});
    tabs->EnableTab(3, false);
    tabs->SetCurrentTab(1);
    TKFStaticTextPart* name = tabs->GetNamePart();

    window->redrawn.clear();
    Area()->MouseEntered(TKRPoint(100, 10), nullptr);
    EXPECT_TRUE(tabs->GetTabAt(1)->IsHovered());
    EXPECT_STREQ(name->GetTitle().GetCString(), "two");
    EXPECT_EQ(window->redrawn, std::vector<TKFLeafPart*>{Area()});

    // Onto the disabled tab: nothing lights, the current tab's name is back.
    window->redrawn.clear();
    // The point at x 150 lies in the third tab alone, 122 to 189. Tab 1 is current, so its name
    // replaces "two", and unlike on entering an enabled tab no redraw is asked for at once.
    Area()->MouseMoved(TKRPoint(150, 10), nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(tabs->GetTabAt(i)->IsHovered()) << i;
    EXPECT_STREQ(name->GetTitle().GetCString(), "one");
    EXPECT_TRUE(window->redrawn.empty());

    Area()->MouseMoved(TKRPoint(30, 10), nullptr);
    EXPECT_TRUE(tabs->GetTabAt(0)->IsHovered());
    window->invalidated.clear();
    Area()->MouseExited(nullptr);
    EXPECT_FALSE(tabs->GetTabAt(0)->IsHovered());
    EXPECT_STREQ(name->GetTitle().GetCString(), "one");
    ASSERT_FALSE(window->invalidated.empty());
    EXPECT_EQ(Rec::Text(window->invalidated.back()), Rec::Text(TKRRect(0, 0, 400, 20)));
}

TEST_F(TabArea, TheCursorIsTheAreasUnlessControlOrAltIsHeld)
{
    const struct {
        bool control, alt, shift;
        bool answer;
    } cases[] = {{false, false, false, true},
                 {true, false, false, false},
                 {false, true, false, false},
                 {false, false, true, true}};
    for (const auto& c : cases) {
        TKRPlatformEvent event;
        event.modifiers.control = c.control;
        event.modifiers.alt = c.alt;
        event.modifiers.shift = c.shift;
        EXPECT_EQ(Area()->HasCursorAt(TKRPoint(5, 5), &event), c.answer)
            << c.control << c.alt << c.shift;
    }
    EXPECT_TRUE(Area()->HasCursorAt(TKRPoint(5, 5), nullptr));
}

// ---- drags

TEST_F(TabArea, ADragRestingOnATabForMoreThanTenTicksSwitchesToIt)
{
    AddNamed({"one", "two", "three"});
    tabs->SetCurrentTab(1);
    input.now = 100;
    Area()->DragEntered(TKRPoint(100, 10), flavours);
    EXPECT_EQ(Area()->GetDragTab(), tabs->GetTabAt(1));
    EXPECT_EQ(Area()->GetDragDeadline(), 110u);
    input.now = 110;
    // Moving inside the same tab must not start the wait again. If it did, the move at 110 would
    // push the deadline to 120 and the one at 111 could not switch.
    Area()->DragMoved(TKRPoint(101, 10), flavours);
    EXPECT_EQ(tabs->GetCurrentTab(), 1) << "ten ticks are not yet more than ten";
    input.now = 111;
    Area()->DragMoved(TKRPoint(102, 11), flavours);
    EXPECT_EQ(tabs->GetCurrentTab(), 2);
    EXPECT_EQ(owner->changes.back(), 2);
}

TEST_F(TabArea, ADragMovingBetweenTabsDoesNotSwitch)
{
    AddNamed({"one", "two", "three"});
    tabs->EnableTab(3, false);
    tabs->SetCurrentTab(1);
    owner->changes.clear();
    const struct {
        uint32_t tick;
        int32_t x;
    } path[] = {{100, 100}, {106, 150}, {112, 100}, {118, 150}, {124, 100}, {130, 300}};
    input.now = path[0].tick;
    Area()->DragEntered(TKRPoint(path[0].x, 10), flavours);
    // The path changes tabs at steps of six ticks, so no stay lasts ten. At 112 the drag is back
    // on tab 2, past the deadline of 110 from its first visit; no switch then means that a new
    // arrival sets a new deadline. The first step repeats the entry point at the same tick.
    for (const auto& step : path) {
        input.now = step.tick;
        Area()->DragMoved(TKRPoint(step.x, 10), flavours);
    }
    EXPECT_TRUE(owner->changes.empty());
    EXPECT_EQ(Area()->GetDragTab(), nullptr) << "past the tabs";

    // Resting on the disabled tab does not switch either.
    input.now = 200;
    Area()->DragMoved(TKRPoint(150, 10), flavours);
    input.now = 250;
    Area()->DragMoved(TKRPoint(150, 10), flavours);
    EXPECT_EQ(tabs->GetCurrentTab(), 1);

    // Leaving forgets the tab.
    Area()->DragExited(flavours);
    EXPECT_EQ(Area()->GetDragTab(), nullptr);
}

TEST_F(TabArea, ATabRemovedUnderADragIsForgotten)
{
    AddNamed({"one", "two", "three"});
    input.now = 100;
    Area()->DragEntered(TKRPoint(100, 10), flavours);
    ASSERT_EQ(Area()->GetDragTab(), tabs->GetTabAt(1));
    // The area remembers the tab under the drag by pointer, so the removal has to clear it; the
    // drag would otherwise go on with a tab that is no longer in the list.
    tabs->RemoveTab(2, true, true);
    EXPECT_EQ(Area()->GetDragTab(), nullptr);
    // The drag goes on over what is there now.
    input.now = 120;
    Area()->DragMoved(TKRPoint(100, 10), flavours);
    EXPECT_EQ(Area()->GetDragTab(), tabs->GetTabAt(1));
    // The tab "three" has moved up to 61 to 128 and now lies under x 100. It counts as a new
    // arrival with a deadline of 120 + 10, so the old deadline of 110 cannot switch at once.
    EXPECT_EQ(Area()->GetDragDeadline(), 130u);
}

} // namespace kftabareatest
