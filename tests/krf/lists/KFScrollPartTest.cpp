// The scroll part: content bounds and the offset's range, what the bars are sent and
// how their answers map back, coordinates under the offset, reveals, the wheel, drag
// autoscroll, hand scrolling, the uncovered strips and the 'Scrl' section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRTokenHandlers.h"
#include "core/KFApplication.h"
#include "lists/KFScrollPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedInput.h"

namespace kfscrollparttest {

// Rectangles are compared as text so that a failed check prints their coordinates.
std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// A bound part that keeps every 'sinf' record it is sent, with its sender.
class InfoRecorder : public TKFLeafPart {
public:
    // The message code is tested before the data is touched, since data means something else for
    // other codes, and the record's type before it is kept. The record is copied, so it stays
    // readable after the sender's own is gone.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        const auto* info = reinterpret_cast<const KFScrollInfo*>(data);
        if (code == KFPartMessageScrollInfo && info && info->type == KFScrollInfoType) {
            infos.push_back(*info);
            senders.push_back(sender);
        }
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
    std::vector<KFScrollInfo> infos;
    std::vector<TKFResponder*> senders;
};

// A child that takes every click it is offered.
class ClickTaker : public TKFLeafPart {
public:
    // Takes the click without looking at the point, so a count that does not rise means the click
    // never came here.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*) override
    {
        ++clicks;
        result = TKFFlagPair(true, true);
    }
    int clicks = 0;
};

// The window at (100, 50) on the screen, 400 x 300; the scroll part at (10, 20) in it,
// 100 x 80, with a recording bar bound to it.
class ScrollPart : public ApplicationTest {
protected:
    // The last flag of SetBounds is on for the scroll part, which makes the change known. The bar
    // is bound as a member and not added as a child, so it gets the scroll records without
    // counting as content.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        // The client rectangle gives the window its place on the screen: a window point plus (100,
        // 50) is the screen point.
        window->Adopted()->client = TKRRect(100, 50, 500, 350);
        TKFScrollPart::Create(scroll);
        window->AddChild(scroll);
        scroll->SetBounds(TKRRect(10, 20, 110, 100), false, true);
        TKRCountedPtrOut<InfoRecorder>(&bar).AdoptNew(new InfoRecorder);
        scroll->AddProceduralMember(bar);
    }
    void TearDown() override
    {
        // Clicks in these tests post drag actions that refer to the scroll part, so the queue is
        // emptied before the part is released.
        app->DropQueued();
        bar = nullptr;
        scroll = nullptr;
        window->Close();
        window = nullptr;
        ApplicationTest::TearDown();
    }

    // The bounds are set silently before the child is added, so the part first meets the child at
    // its final size.
    template <class T = TKFLeafPart> TKRCountedPtr<T> Child(const TKRRect& bounds)
    {
        TKRCountedPtr<T> part;
        TKRCountedPtrOut<T>(&part).AdoptNew(new T);
        part->SetBounds(bounds, false, false);
        scroll->AddChild(part);
        return part;
    }
    // Reports an empty log as a failure but still returns a zeroed record, as back() on an empty
    // vector is undefined.
    KFScrollInfo LastInfo()
    {
        EXPECT_FALSE(bar->infos.empty());
        return bar->infos.empty() ? KFScrollInfo{} : bar->infos.back();
    }
    // Returns whether the part took the message, which is a different thing from whether it moved.
    bool Wheel(int32_t amount)
    {
        TKFTypedValue value = {KFValueTypeInt32, amount};
        return scroll->HandleMessage(KFPartMessageWheel, nullptr,
                                     reinterpret_cast<intptr_t>(&value)) == 1;
    }
    // The request carries root coordinates, so the local rectangle is converted first, with the
    // current offset. At offset (0, 100) the local y 200 becomes 200 - 100 + 20 = 120. The
    // conversion works in place, hence the copy.
    bool Reveal(const TKRRect& local, int32_t horizontalEnd, int32_t verticalEnd)
    {
        TKRRect root = local;
        scroll->LocalToRootRect(root);
        KFRevealRequest request = {&root, horizontalEnd, verticalEnd};
        return scroll->HandleMessage(KFPartMessageRevealRect, nullptr,
                                     reinterpret_cast<intptr_t>(&request)) == 1;
    }

    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TKFScrollPart> scroll;
    TKRCountedPtr<InfoRecorder> bar;
};

TEST_F(ScrollPart, ANewPartHasItsDefaultsAndAnswersAsItsOwnScroller)
{
    TKRCountedPtr<TKFScrollPart> part;
    TKFScrollPart::Create(part);
    EXPECT_STREQ(part->GetClassName(), "TKFScrollPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("Scrl"));
    TKRPoint increment;
    // Both start as true so that the false results must have been written by the call.
    bool lockH = true, lockV = true;
    part->GetScrollIncrement(increment, lockH, lockV);
    EXPECT_EQ(increment, TKRPoint(1, 1));
    EXPECT_FALSE(lockH);
    EXPECT_FALSE(lockV);
    EXPECT_TRUE(part->GetEraseUncovered());
    EXPECT_EQ(part->GetEraseColor(),
              g_KRColorScheme.GetRoleColor(KRColorRoleFromCode(KFCode("CtCl"))));
    EXPECT_FALSE(part->ComputesChildrenRegionsFirst());

    // A child asks its enclosing scroller and gets the part.
    TKRCountedPtr<TKFLeafPart> child;
    TKFLeafPart::Create(child);
    part->AddChild(child);
    TKRCountedPtr<TKFLeafPart> found;
    // The search begins at the child and goes up, and its direct parent already answers.
    child->GetEnclosingScroller(found, true);
    EXPECT_EQ(found.Get(), part.Get());

    // The scroller interface counts on the part and leads back to it.
    IKFScrollPart* side = part;
    // Read before the interface is used, so the checks need not know how many references exist.
    const uint32_t count = part->GetRefCount();
    EXPECT_EQ(side->AddRef(), count + 1);
    EXPECT_EQ(side->Release(), count);
    EXPECT_EQ(side->GetPart(), part->AsPart());

    // Increments below 1 become 1.
    part->SetScrollIncrement(TKRPoint(0, -4), true, false);
    // 0 and -4 both come back as 1. The increments are divisors for the bar values, so they must
    // not be 0.
    part->GetScrollIncrement(increment, lockH, lockV);
    EXPECT_EQ(increment, TKRPoint(1, 1));
    EXPECT_TRUE(lockH);

    // Registered: a default part of the name is one.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFScrollPart"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TKFScrollPart");
}

// One layout of children and what the part must make of it. The minimum and maximum are the range
// the bars are given, which here equals the range of the offset, as the increments are 1.
struct ContentCase {
    const char* name;
    std::vector<TKRRect> children;
    std::vector<bool> shown;
    TKRPoint scrollAfter; // asked of the part once the children are in
    TKRRect content;
    TKRPoint offset;
    int32_t minimumH, minimumV, maximumH, maximumV;
};

TEST_F(ScrollPart, TheContentIsTheZeroRectangleUnitedWithTheShownChildren)
{
    // The view is 100 x 80. The maximum is the content's end less the view, and never below 0
    // here: with two children 250 - 100 = 150 and 300 - 80 = 220. A child at negative coordinates
    // moves the minimum below 0, as the content then starts at (-30, -20), while its maximum stays
    // 0.
    const ContentCase cases[] = {
        {"smaller than the view",
         {TKRRect(5, 5, 60, 40)},
         {true},
         TKRPoint(0, 0),
         TKRRect(0, 0, 60, 40),
         TKRPoint(0, 0),
         0,
         0,
         0,
         0},
        {"exactly the view",
         {TKRRect(0, 0, 100, 80)},
         {true},
         TKRPoint(0, 0),
         TKRRect(0, 0, 100, 80),
         TKRPoint(0, 0),
         0,
         0,
         0,
         0},
        {"one pixel larger",
         {TKRRect(0, 0, 101, 81)},
         {true},
         TKRPoint(0, 0),
         TKRRect(0, 0, 101, 81),
         TKRPoint(0, 0),
         0,
         0,
         1,
         1},
        {"two children",
         {TKRRect(0, 0, 50, 300), TKRRect(40, 10, 250, 20)},
         {true, true},
         TKRPoint(0, 0),
         TKRRect(0, 0, 250, 300),
         TKRPoint(0, 0),
         0,
         0,
         150,
         220},
        {"a hidden child is no content",
         {TKRRect(0, 0, 50, 50), TKRRect(0, 0, 500, 500)},
         {true, false},
         TKRPoint(0, 0),
         TKRRect(0, 0, 50, 50),
         TKRPoint(0, 0),
         0,
         0,
         0,
         0},
        // The offset may go down to the content's start.
        {"at negative coordinates",
         {TKRRect(-30, -20, 50, 50)},
         {true},
         TKRPoint(-100, -100),
         TKRRect(-30, -20, 50, 50),
         TKRPoint(-30, -20),
         -30,
         -20,
         0,
         0},
        {"scrolled to the end",
         {TKRRect(0, 0, 400, 400)},
         {true},
         TKRPoint(900, 900),
         TKRRect(0, 0, 400, 400),
         TKRPoint(300, 320),
         0,
         0,
         300,
         320},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for two children, the most a case has; a case with more needs a larger array.
        TKRCountedPtr<TKFLeafPart> children[2];
        for (size_t i = 0; i < c.children.size(); ++i) {
            TKRCountedPtr<TKFLeafPart> child;
            TKFLeafPart::Create(child);
            child->SetBounds(c.children[i], false, false);
            // Set before the child is added, so a hidden child never counts as content, not even
            // for a moment.
            child->SetShown(c.shown[i], false);
            scroll->AddChild(child);
            children[i] = child;
        }
        // The bar flag is off, so the record checked below comes from measuring the children and
        // not from this scroll.
        scroll->ScrollBy(c.scrollAfter, false, false);
        EXPECT_EQ(R(scroll->GetContentBounds()), R(c.content));
        EXPECT_EQ(scroll->GetScrollOffset(), c.offset);
        // The page is the view's size in increments of 1, so it is 100 and 80 in every case
        // whatever the content.
        const KFScrollInfo info = LastInfo();
        EXPECT_TRUE(info.horizontalPresent && info.verticalPresent);
        EXPECT_EQ(info.minimumH, c.minimumH);
        EXPECT_EQ(info.minimumV, c.minimumV);
        EXPECT_EQ(info.maximumH, c.maximumH);
        EXPECT_EQ(info.maximumV, c.maximumV);
        EXPECT_EQ(info.pageH, 100);
        EXPECT_EQ(info.pageV, 80);
        EXPECT_EQ(bar->senders.back(), scroll->AsResponder());
        for (TKRCountedPtr<TKFLeafPart>& child : children)
            if (child)
                scroll->RemoveChild(child);
        // Without children the content is the zero rectangle and the offset (0, 0).
        EXPECT_EQ(R(scroll->GetContentBounds()), R(TKRRect(0, 0, 0, 0)));
        EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 0));
        // One part serves all cases, so the log is emptied for LastInfo() to see only records of
        // the next case.
        bar->infos.clear();
        bar->senders.clear();
    }
}

TEST_F(ScrollPart, AResizeMeasuresAgainAndKeepsTheOffsetInRange)
{
    // In a view of 100 x 80 this content allows offsets up to (200, 120), and the scroll below
    // goes right to that end.
    Child(TKRRect(0, 0, 300, 200));
    scroll->ScrollBy(TKRPoint(200, 120), false, false);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(200, 120));
    // Wider and taller: the view's end stays at the content's end.
    scroll->SetBounds(TKRRect(10, 20, 160, 140), false, true);
    // The view is now 150 x 120, so the largest offset is 300 - 150 = 150 and 200 - 120 = 80. The
    // old offset lies beyond both and is pulled back.
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(150, 80));
    EXPECT_EQ(LastInfo().maximumH, 150);
    EXPECT_EQ(LastInfo().pageV, 120);
}

TEST_F(ScrollPart, AChildThatGrowsOrShrinksIsMeasuredAgain)
{
    TKRCountedPtr<TKFLeafPart> child = Child(TKRRect(0, 0, 100, 80));
    bar->infos.clear();
    // The last flag lets the parent learn of the change, and the content grows without any call on
    // the scroll part. The new range is 500 - 80 = 420.
    child->SetBounds(TKRRect(0, 0, 100, 500), false, true);
    EXPECT_EQ(R(scroll->GetContentBounds()), R(TKRRect(0, 0, 100, 500)));
    EXPECT_EQ(LastInfo().maximumV, 420);
    scroll->ScrollBy(TKRPoint(0, 400), false, false);
    // Shrunk below the view, the offset comes back inside the content.
    child->SetBounds(TKRRect(0, 0, 100, 120), false, true);
    EXPECT_EQ(R(scroll->GetContentBounds()), R(TKRRect(0, 0, 100, 120)));
    // 120 - 80 = 40 is the largest offset left, so 400 comes down to it.
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 40));
    // A change the child keeps to itself is not seen.
    child->SetBounds(TKRRect(0, 0, 100, 300), false, false);
    // The last flag was off, so the content keeps the height of 120 measured before.
    EXPECT_EQ(R(scroll->GetContentBounds()), R(TKRRect(0, 0, 100, 120)));
}

TEST_F(ScrollPart, TheOffsetShiftsEveryConversion)
{
    Child(TKRRect(0, 0, 300, 200));
    ASSERT_TRUE(scroll->ScrollBy(TKRPoint(30, 40), false, false));
    TKRPoint p(35, 45);
    scroll->LocalToParentPoint(p);
    // Local to parent takes off the offset and adds the part's origin: 35 - 30 + 10 = 15 and 45 -
    // 40 + 20 = 25. The parent is the window, so the root point is the same.
    EXPECT_EQ(p, TKRPoint(15, 25));
    p = TKRPoint(35, 45);
    scroll->LocalToRootPoint(p);
    EXPECT_EQ(p, TKRPoint(15, 25));
    p = TKRPoint(35, 45);
    scroll->LocalToScreenPoint(p);
    // The window's place on the screen comes on top: 15 + 100 = 115 and 25 + 50 = 75. The way back
    // must undo all three steps.
    EXPECT_EQ(p, TKRPoint(115, 75));
    scroll->ScreenToLocalPoint(p);
    EXPECT_EQ(p, TKRPoint(35, 45));
    TKRRect r(30, 40, 40, 50);
    scroll->LocalToWindowRect(r);
    EXPECT_EQ(R(r), R(TKRRect(10, 20, 20, 30)));
    scroll->WindowToLocalRect(r);
    EXPECT_EQ(R(r), R(TKRRect(30, 40, 40, 50)));
    r = TKRRect(10, 20, 20, 30);
    scroll->ParentToLocalRect(r);
    EXPECT_EQ(R(r), R(TKRRect(30, 40, 40, 50)));
    // The visible area starts at the offset; the visible rectangle in the root does not
    // move with it.
    TKRRect local;
    scroll->GetLocalBounds(local);
    // The local bounds are the visible piece of the content: they begin at the offset (30, 40) and
    // keep the size 100 x 80.
    EXPECT_EQ(R(local), R(TKRRect(30, 40, 130, 120)));
    TKRRect visible;
    scroll->GetVisibleRectInRoot(visible);
    EXPECT_EQ(R(visible), R(TKRRect(10, 20, 110, 100)));
    // Without a parent the root, window and screen values stay as they are.
    TKRCountedPtr<TKFScrollPart> alone;
    TKFScrollPart::Create(alone);
    // A content size set directly gives this part room to scroll without any child.
    alone->SetContentSize(TKRPoint(500, 500));
    alone->ScrollBy(TKRPoint(7, 9), false, false);
    p = TKRPoint(1, 2);
    alone->LocalToScreenPoint(p);
    EXPECT_EQ(p, TKRPoint(1, 2));
    p = TKRPoint(1, 2);
    alone->LocalToParentPoint(p);
    // Converting to the parent applies the offset even without one: 1 - 7 = -6 and 2 - 9 = -7.
    EXPECT_EQ(p, TKRPoint(-6, -7));
}

// A start offset, the step asked for, whether anything moves, and where it ends.
struct ScrollCase {
    const char* name;
    TKRPoint start;
    TKRPoint delta;
    bool changed;
    TKRPoint offset;
};

TEST_F(ScrollPart, ScrollByIsClampedToTheContent)
{
    // The end of each range is the content's end less the view: 300 - 100 = 200 and 200 - 80 =
    // 120.
    Child(TKRRect(-20, 0, 300, 200)); // offsets from (-20, 0) to (200, 120)
    const ScrollCase cases[] = {
        {"inside", TKRPoint(0, 0), TKRPoint(50, 60), true, TKRPoint(50, 60)},
        {"past the end", TKRPoint(0, 0), TKRPoint(500, 500), true, TKRPoint(200, 120)},
        {"before the start", TKRPoint(10, 10), TKRPoint(-100, -100), true, TKRPoint(-20, 0)},
        {"at the start already", TKRPoint(-20, 0), TKRPoint(-5, -5), false, TKRPoint(-20, 0)},
        {"at the end already", TKRPoint(200, 120), TKRPoint(3, 3), false, TKRPoint(200, 120)},
        {"one axis only", TKRPoint(200, 0), TKRPoint(3, 3), true, TKRPoint(200, 3)},
        {"nothing", TKRPoint(5, 5), TKRPoint(0, 0), false, TKRPoint(5, 5)},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps from wherever the last case ended to this case's start. ScrollBy is relative, so
        // the current offset is taken off first, and the assertion confirms the start was
        // reachable.
        scroll->ScrollBy(TKRPoint(c.start.x - scroll->GetScrollOffset().x,
                                  c.start.y - scroll->GetScrollOffset().y),
                         false, false);
        ASSERT_EQ(scroll->GetScrollOffset(), c.start);
        // Both logs are emptied after the move to the start, so they show the tested scroll alone.
        window->invalidated.clear();
        bar->infos.clear();
        // The answer tells whether the offset really moved, not whether a step was asked for. Each
        // axis is limited by itself: from (200, 0) a step of (3, 3) leaves x at 200, moves y to 3,
        // and still counts as a change.
        EXPECT_EQ(scroll->ScrollBy(c.delta, false, true), c.changed);
        EXPECT_EQ(scroll->GetScrollOffset(), c.offset);
        // A change redraws the whole part and tells the bars; none does nothing.
        EXPECT_EQ(window->invalidated.empty(), !c.changed);
        if (c.changed) {
            // The redraw is logged in window coordinates, so it is the part's frame and does not
            // shift with the offset.
            EXPECT_EQ(R(window->invalidated[0]), R(TKRRect(10, 20, 110, 100)));
        }
        EXPECT_EQ(bar->infos.size(), c.changed ? 1u : 0u);
    }
    // Without the bar flag the bars hear nothing.
    bar->infos.clear();
    EXPECT_TRUE(scroll->ScrollBy(TKRPoint(-5, -5), false, false));
    EXPECT_TRUE(bar->infos.empty());
}

TEST_F(ScrollPart, TheBarsCountInIncrementsAndTheirValuesMapBack)
{
    // Different increments per axis, so mixing up the two would show.
    scroll->SetScrollIncrement(TKRPoint(10, 7), false, false);
    Child(TKRRect(0, 0, 305, 200));
    scroll->ScrollBy(TKRPoint(45, 30), false, true);
    KFScrollInfo info = LastInfo();
    // The value is the offset divided by the increment and rounded down: 45 / 10 = 4 and 30 / 7 =
    // 4. The remainder is lost to the bars but stays in the offset.
    EXPECT_EQ(info.valueH, 4);
    EXPECT_EQ(info.valueV, 4);
    // The maximum is rounded up so that a bar's last step can reach the end: 205 pixels in steps
    // of 10 need 21 steps, where rounding down would stop at 200.
    EXPECT_EQ(info.maximumH, 21); // (305 - 100 - 1 + 10) / 10
    EXPECT_EQ(info.maximumV, 18); // (200 - 80 - 1 + 7) / 7
    // Whole increments that fit in the view: 100 / 10 = 10 and 80 / 7 = 11.
    EXPECT_EQ(info.pageH, 10);
    EXPECT_EQ(info.pageV, 11);

    // A bar's value is value x increment; an absent axis keeps its offset.
    KFScrollInfo answer = {};
    answer.type = KFScrollInfoType;
    answer.verticalPresent = 1;
    answer.valueV = 10;
    // This value belongs to the axis not marked present. If it were used, x would become 10; it
    // has to stay 45.
    answer.valueH = 1;
    bar->infos.clear();
    EXPECT_EQ(scroll->HandleMessage(KFPartMessageScrollInfo, bar->AsResponder(),
                                    reinterpret_cast<intptr_t>(&answer)),
              0);
    // 10 x 7 = 70 for y, and x keeps an offset that is no multiple of its increment.
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(45, 70));
    EXPECT_TRUE(bar->infos.empty()) << "the bar that spoke is not told again";
    // With both axes present x becomes 3 x 10 = 30, and y gets 70 again from the value still in
    // the record.
    answer.horizontalPresent = 1;
    answer.valueH = 3;
    scroll->HandleMessage(KFPartMessageScrollInfo, bar->AsResponder(),
                          reinterpret_cast<intptr_t>(&answer));
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(30, 70));

    // Another record type and no data change nothing.
    TKFTypedValue value = {KFValueTypeInt32, 0};
    // The same message code with a record of another type. The type has to be checked before any
    // scroll field is read, as this record is not a scroll record.
    scroll->HandleMessage(KFPartMessageScrollInfo, nullptr, reinterpret_cast<intptr_t>(&value));
    scroll->HandleMessage(KFPartMessageScrollInfo, nullptr, 0);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(30, 70));
}

TEST_F(ScrollPart, TheWheelScrollsAThirdOfItsAmountUpwards)
{
    Child(TKRRect(0, 0, 100, 400));
    scroll->ScrollBy(TKRPoint(0, 100), false, false);
    bar->infos.clear();
    // 120 / 3 = 40 pixels towards the start, so 100 becomes 60; a negative amount goes the other
    // way, and -60 adds 20.
    EXPECT_TRUE(Wheel(120));
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 60));
    EXPECT_EQ(bar->infos.size(), 1u);
    EXPECT_TRUE(Wheel(-60));
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 80));
    // Two thirds of a pixel are nothing, and still taken.
    bar->infos.clear();
    // 2 / 3 is cut to 0. The message still counts as taken, but nothing moves and the bars are not
    // told.
    EXPECT_TRUE(Wheel(2));
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 80));
    EXPECT_TRUE(bar->infos.empty());
    // No data, or the vertical lock: not taken.
    EXPECT_EQ(scroll->HandleMessage(KFPartMessageWheel, nullptr, 0), 0);
    // With the vertical axis locked the wheel is refused, so the answer differs from the case
    // above where a taken wheel moved nothing.
    scroll->SetScrollIncrement(TKRPoint(1, 1), false, true);
    EXPECT_FALSE(Wheel(120));
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 80));
}

// The wheel as the application gets it from the platform: a screen point over the
// content and no mouse move before it; the part under the point sends it up to the
// scroll part that holds it.
TEST_F(ScrollPart, AWheelEventOverTheContentScrollsItThroughTheApplication)
{
    Child(TKRRect(0, 0, 100, 400));
    app->fActive = 1;
    // No part is remembered as being under the mouse, so the target has to be found from the
    // event's own point.
    KFSetMouseOverPart(nullptr);
    // Sends one wheel event through the application's dispatch, with the point in screen
    // coordinates as the platform gives it.
    auto wheel = [&](const TKRPoint& screen, int16_t delta) {
        TKRPlatformEvent event;
        event.kind = 35;
        event.window = window->Adopted();
        event.globalWhere = screen;
        event.wheelDelta = delta;
        app->DispatchEvent(&event);
    };
    // The scroll part spans (110, 70) to (210, 150) on the screen.
    wheel(TKRPoint(160, 110), -120);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 40));
    // The last pixel inside, as the right and bottom edges do not belong to the part. 240 / 3 = 80
    // takes the offset from 40 to 120.
    wheel(TKRPoint(209, 149), -240);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 120));
    wheel(TKRPoint(160, 110), 120);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 80));
    wheel(TKRPoint(300, 110), -120);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 80)) << "outside the scroll part";
    // This state is global and not the fixture's, so it is cleared again before the parts go.
    KFSetMouseOverPart(nullptr);
}

// The two end fields choose which end of a rectangle larger than the view is shown: 0 for its
// start, 1 for its end.
struct RevealCase {
    const char* name;
    TKRRect rect; // local, with the offset (0, 100)
    int32_t horizontalEnd, verticalEnd;
    TKRPoint offset;
};

TEST_F(ScrollPart, ARevealScrollsTheLeastThatShowsTheRectangle)
{
    Child(TKRRect(0, 0, 500, 500));
    // At offset (0, 100) the view covers (0, 100) to (100, 180). A rectangle below is brought to
    // the bottom edge, 210 - 80 = 130, and one above to the top edge, 50. One 150 high does not
    // fit into 80, so its start gives 150 and its end 300 - 80 = 220. A rectangle without width
    // asks for nothing.
    const RevealCase cases[] = {
        {"below", TKRRect(10, 200, 20, 210), 0, 0, TKRPoint(0, 130)},
        {"above", TKRRect(10, 50, 20, 60), 0, 0, TKRPoint(0, 50)},
        {"right", TKRRect(150, 120, 160, 130), 0, 0, TKRPoint(60, 100)},
        {"tall below, by its start", TKRRect(10, 150, 20, 300), 0, 0, TKRPoint(0, 150)},
        {"tall below, by its end", TKRRect(10, 150, 20, 300), 0, 1, TKRPoint(0, 220)},
        {"tall above, by its start", TKRRect(10, 0, 20, 150), 0, 0, TKRPoint(0, 0)},
        {"tall above, by its end", TKRRect(10, 0, 20, 150), 0, 1, TKRPoint(0, 70)},
        {"wide, by its end", TKRRect(50, 110, 300, 120), 1, 0, TKRPoint(200, 100)},
        {"empty", TKRRect(10, 300, 10, 310), 0, 0, TKRPoint(0, 100)},
    };
    for (const RevealCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to (0, 100) on both axes, as some cases leave x moved as well.
        scroll->ScrollBy(TKRPoint(-scroll->GetScrollOffset().x, 100 - scroll->GetScrollOffset().y),
                         false, false);
        ASSERT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 100));
        bar->infos.clear();
        // Not taken: the reveal goes on up the chain.
        EXPECT_FALSE(Reveal(c.rect, c.horizontalEnd, c.verticalEnd));
        EXPECT_EQ(scroll->GetScrollOffset(), c.offset);
        // Moving both axes at once would still be one record, and a reveal that moves nothing
        // sends none.
        EXPECT_EQ(bar->infos.size(), c.offset == TKRPoint(0, 100) ? 0u : 1u);
    }
    // Already visible: nothing moves and the bars hear nothing.
    bar->infos.clear();
    // Lies between 100 and 180 vertically and 0 and 100 across, so it is inside the view already.
    Reveal(TKRRect(10, 110, 20, 120), 0, 0);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 100));
    EXPECT_TRUE(bar->infos.empty());
    // No request data: only the node part's answer.
    EXPECT_EQ(scroll->HandleMessage(KFPartMessageRevealRect, nullptr, 0), 0);
}

TEST_F(ScrollPart, TheHorizontalLockKeepsRevealsAndTheBarsOffThatAxisButNotScrollBy)
{
    scroll->SetScrollIncrement(TKRPoint(1, 1), true, false);
    Child(TKRRect(0, 0, 500, 500));
    // The content is 500 wide, but a locked axis is reported with no range at all.
    EXPECT_EQ(LastInfo().maximumH, 0);
    EXPECT_EQ(LastInfo().maximumV, 420);
    Reveal(TKRRect(300, 300, 310, 310), 0, 0);
    // Only y follows the rectangle, 310 - 80 = 230; x stays at 0 although the rectangle lies far
    // to the right.
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 230));
    // The lock does not bind a direct call, so code that scrolls by itself must look at the lock
    // if it wants to respect it.
    EXPECT_TRUE(scroll->ScrollBy(TKRPoint(40, 0), false, false));
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(40, 230));
}

TEST_F(ScrollPart, CenteringPutsTheMiddleOfTheContentInTheMiddleOfTheView)
{
    Child(TKRRect(0, 0, 301, 200));
    scroll->CenterContent(false);
    // Half of what does not fit, in whole pixels: (301 - 100) / 2 = 100 and (200 - 80) / 2 = 60.
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(100, 60));
}

struct AutoScrollCase {
    const char* name;
    TKRPoint point; // local, with the offset (100, 100)
    TKRPoint delta;
};

TEST_F(ScrollPart, TheAutoScrollDeltaGrowsInWholeIncrementsUpToTheContent)
{
    // Increments of 10 and 4 make the rounding visible on both axes.
    scroll->SetScrollIncrement(TKRPoint(10, 4), false, false);
    Child(TKRRect(0, 0, 400, 300));
    scroll->ScrollBy(TKRPoint(100, 100), false, false);
    // The view covers (100, 100) to (200, 180). A point outside gives its distance rounded up to
    // whole increments: 1 pixel left becomes -10, and 16 pixels past the right edge become 20. The
    // limits come from the content: to the left at most the offset of 100, to the right 400 - 100
    // = 300.
    const AutoScrollCase cases[] = {
        {"inside", TKRPoint(150, 150), TKRPoint(0, 0)},
        {"just left", TKRPoint(99, 150), TKRPoint(-10, 0)},
        {"far left, up to the offset", TKRPoint(-200, 150), TKRPoint(-100, 0)},
        {"right, rounded to increments", TKRPoint(216, 150), TKRPoint(20, 0)},
        {"far right, up to the content", TKRPoint(2000, 150), TKRPoint(300, 0)},
        {"below and left", TKRPoint(90, 187), TKRPoint(-10, 8)},
        {"just above", TKRPoint(150, 99), TKRPoint(0, -4)},
    };
    for (const AutoScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a value no case expects, so a zero result must have been written by the
        // call.
        TKRPoint delta(7, 7);
        scroll->GetAutoScrollDelta(c.point, delta);
        EXPECT_EQ(delta, c.delta);
    }
}

struct DragCase {
    const char* name;
    TKRPoint size;
    TKRPoint point; // local; the offset starts at (100, 100)
    TKRPoint offset;
};

TEST_F(ScrollPart, ADragNearAnEdgeScrollsOnceEveryTenTicks)
{
    Child(TKRRect(0, 0, 1000, 1000));
    const TKRArray<uint32_t> flavors;
    // A step is 30 pixels, and the two axes are judged apart, so a corner moves both. The point y
    // 119 is 19 below the top of the view at 100, and y 160 is 20 above its bottom at 180; both
    // scroll, while 140 in the middle does not. The size decides as well: at 50 there are no
    // bands, at 51 there are.
    const DragCase cases[] = {
        {"top band", TKRPoint(100, 80), TKRPoint(150, 119), TKRPoint(100, 70)},
        {"bottom band", TKRPoint(100, 80), TKRPoint(150, 160), TKRPoint(100, 130)},
        {"left and top", TKRPoint(100, 80), TKRPoint(101, 101), TKRPoint(70, 70)},
        {"right band", TKRPoint(100, 80), TKRPoint(180, 140), TKRPoint(130, 100)},
        {"middle", TKRPoint(100, 80), TKRPoint(150, 140), TKRPoint(100, 100)},
        {"a view of 50 has no bands", TKRPoint(50, 50), TKRPoint(101, 101), TKRPoint(100, 100)},
        {"51 has them", TKRPoint(51, 51), TKRPoint(101, 101), TKRPoint(70, 70)},
    };
    uint32_t now = 100;
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->SetBounds(TKRRect(10, 20, 10 + c.size.x, 20 + c.size.y), false, true);
        scroll->ScrollBy(
            TKRPoint(100 - scroll->GetScrollOffset().x, 100 - scroll->GetScrollOffset().y), false,
            false);
        // Each case moves the clock on by 20 ticks, more than the pause of 10, so the scroll of
        // the case before cannot hold this one back.
        now += 20;
        input.now = now;
        scroll->DragMoved(c.point, flavors);
        EXPECT_EQ(scroll->GetScrollOffset(), c.offset);
    }
    // Within the pause nothing moves; after it, once more.
    scroll->SetBounds(TKRRect(10, 20, 110, 100), false, true);
    scroll->ScrollBy(TKRPoint(0, 100 - scroll->GetScrollOffset().y), false, false);
    // 5 pixels below the top of the view, well inside the top band.
    const TKRPoint top(150, scroll->GetScrollOffset().y + 5);
    input.now = now + 30;
    scroll->DragMoved(top, flavors);
    const int32_t first = scroll->GetScrollOffset().y;
    // Exactly 10 ticks after the last scroll is still within the pause; the next one needs 11.
    input.now = now + 40;
    // The point is local and the content has moved, so first + 5 is the same place in the view as
    // before.
    scroll->DragMoved(TKRPoint(150, first + 5), flavors);
    EXPECT_EQ(scroll->GetScrollOffset().y, first);
    input.now = now + 41;
    scroll->DragMoved(TKRPoint(150, first + 5), flavors);
    // One more step of 30, although the clock ran 11 ticks; the length of the wait does not change
    // the step.
    EXPECT_EQ(scroll->GetScrollOffset().y, first - 30);
}

TEST_F(ScrollPart, SpaceHeldMakesAClickOverAChildDragTheContent)
{
    // Covers the whole view, so every click here lies over a child and none on the background.
    TKRCountedPtr<ClickTaker> child = Child<ClickTaker>(TKRRect(0, 0, 300, 200));
    // A cursor of the child's own, which must give way while space is held.
    child->SetCursorID(5);
    TKFFlagPair result;
    TKRCountedPtr<TKFLeafPart> target;

    // Without space the child is the target and takes the click.
    EXPECT_TRUE(scroll->FindMouseTarget(TKRPoint(50, 40), nullptr, target));
    EXPECT_EQ(target.Get(), child.Get());
    scroll->DispatchMouseDown(result, TKRPoint(50, 40), nullptr);
    EXPECT_EQ(child->clicks, 1);
    EXPECT_EQ(app->fDeferredActions.GetCount(), 0u);

    // With it the part takes the mouse, shows its cursor and posts the drag.
    input.keysDown = {32};
    // Cleared so that the result of the first search cannot pass for that of the second.
    target = nullptr;
    EXPECT_TRUE(scroll->FindMouseTarget(TKRPoint(50, 40), nullptr, target));
    EXPECT_EQ(target.Get(), scroll.Get());
    int32_t cursor = 0;
    scroll->GetCursorAt(TKRPoint(50, 40), cursor);
    EXPECT_EQ(cursor, KFScrollPartCursorID);
    scroll->DispatchMouseDown(result, TKRPoint(50, 40), nullptr);
    // Still 1, so the click with space held never reached the child.
    EXPECT_EQ(child->clicks, 1);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond());
    ASSERT_EQ(app->fDeferredActions.GetCount(), 1u);
    // Taken out of the queue by hand, so that the test can look at the drag and run it itself with
    // scripted input.
    TKREvent* event = app->fDeferredActions[0];
    app->fDeferredActions.RemoveElements(0, 1);
    auto* drag = static_cast<TKFMouseAction*>(static_cast<TKFAction*>(event));
    EXPECT_EQ(drag->GetCommand(), KFScrollPartMouseCommand);
    // The part is both the one that scrolls and the one whose mouse is tracked, and the start
    // point is kept in its local coordinates.
    EXPECT_EQ(drag->GetScroller(), scroll.Get());
    EXPECT_EQ(drag->GetTrackedPart(), scroll.Get());
    EXPECT_EQ(drag->GetInitialPoint(), TKRPoint(50, 40));

    // The content follows the pointer: the press at screen (160, 110), then two moves of
    // (-10, -10) and a rest.
    input.keysDown.clear();
    // The space key is already up at this point, so the drag does not depend on it once it has
    // begun.
    input.buttons = {true, true, true};
    input.positions = {TKRPoint(150, 100), TKRPoint(140, 90)};
    bar->infos.clear();
    drag->Dispatch();
    // The pointer went from (160, 110) to (140, 90). The offset moves the opposite way, by +20 on
    // both axes, which keeps the same spot of the content under the pointer.
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(20, 20));
    // One record for each move that changed the offset, and none for the rest at the end.
    EXPECT_EQ(bar->infos.size(), 2u);
}

TEST_F(ScrollPart, AClickOnTheBackgroundDragsTheContent)
{
    // Small enough that the point (60, 50) misses it. The content also fits the view, and the drag
    // is posted all the same.
    Child(TKRRect(0, 0, 30, 30));
    TKFFlagPair result;
    scroll->DispatchMouseDown(result, TKRPoint(60, 50), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(app->fDeferredActions.GetCount(), 1u);
    int32_t cursor = 0;
    scroll->GetCursorAt(TKRPoint(60, 50), cursor);
    EXPECT_EQ(cursor, KFScrollPartCursorID);
    // A cursor set on the part itself takes the place of the drag cursor.
    scroll->SetCursorID(12);
    scroll->GetCursorAt(TKRPoint(60, 50), cursor);
    EXPECT_EQ(cursor, 12);
}

TEST_F(ScrollPart, TheStripsTheContentLeavesAreErased)
{
    // Leaves 40 pixels free at the right and 30 at the bottom of a view of 100 x 80.
    Child(TKRRect(0, 0, 60, 50));
    scroll->SetEraseColor(TKRColorRGB16(0x1111, 0x2222, 0x3333));
    KFTestContext context;
    scroll->DrawContent(&context, TKRRect(0, 0, 100, 80));
    // Both strips run the full length of the view, so they overlap in the corner from (60, 50) to
    // (100, 80).
    EXPECT_EQ(context.CallsNamed("FillRectWithColor"),
              std::vector<std::string>({"FillRectWithColor([60 0 100 80], rgb(1111,2222,3333))",
                                        "FillRectWithColor([0 50 100 80], rgb(1111,2222,3333))"}));
    // The lines run along the content's right and bottom edges and end where the content ends.
    EXPECT_EQ(context.CallsNamed("DrawLine"),
              std::vector<std::string>({"DrawLine(60, 0, 60, 50)", "DrawLine(0, 50, 60, 50)"}));
    // Clipped to the update; a strip outside it is left alone.
    context.ClearCalls();
    // The right strip from 60 to 100 is cut to begin at 70. The bottom strip begins at y 50, below
    // this update, so one fill is left.
    scroll->DrawContent(&context, TKRRect(70, 0, 100, 40));
    EXPECT_EQ(context.CallsNamed("FillRectWithColor"),
              std::vector<std::string>({"FillRectWithColor([70 0 100 40], rgb(1111,2222,3333))"}));
    // Content that covers the view, or the option off: nothing.
    context.ClearCalls();
    Child(TKRRect(0, 0, 300, 300));
    scroll->DrawContent(&context, TKRRect(0, 0, 100, 80));
    EXPECT_EQ(context.Count("FillRectWithColor"), 0);
    // Takes the covering child away again, so the strips are free once more and the zero below is
    // due to the option alone.
    scroll->RemoveChild(scroll->GetLastChildPtr());
    scroll->SetEraseUncovered(false);
    scroll->DrawContent(&context, TKRRect(0, 0, 100, 80));
    EXPECT_EQ(context.Count("FillRectWithColor"), 0);
}

TEST_F(ScrollPart, TheSectionIsWrittenInItsOrderAndReadBack)
{
    TKRCountedPtr<TKFScrollPart> part;
    TKFScrollPart::Create(part);
    part->SetScrollIncrement(TKRPoint(10, 5), true, false);
    part->SetEraseUncovered(false);
    part->SetEraseColor(TKRColorRGB16(1, 2, 3));
    part->AddMemberID(KFCode("vbar"));
    part->AddMemberID(KFCode("hbar"));
    TKRstrstream nodeTokens(KRTranscoderUTF8);
    // The node part's share of the section is produced by its own code, so the text spelled out
    // below fixes only the scroll part's keys and their order after it.
    part->TKFNodePart::WriteTokens(nodeTokens);
    const std::string section = "Scrl {\r\n" + WrittenText(nodeTokens) +
                                "SInc 10,5\r\nCHrz 1\r\nCVrt 0\r\nErUn 0\r\n"
                                "EClr {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n"
                                "AUMb {\r\nUMID vbar\r\nUMID hbar\r\n}\r\n}\r\n";
    const std::string record = KFPartRecord("TKFScrollPart", section);
    EXPECT_EQ(KFWrittenRecord(part), record);

    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
    ASSERT_TRUE(back);
    // The name is asserted before the unchecked cast below relies on it.
    ASSERT_STREQ(back->GetClassName(), "TKFScrollPart");
    auto* read = static_cast<TKFScrollPart*>(back.Get());
    TKRPoint increment;
    // Each starts as the opposite of what is expected, so a value that was not read would fail.
    bool lockH = false, lockV = true;
    read->GetScrollIncrement(increment, lockH, lockV);
    EXPECT_EQ(increment, TKRPoint(10, 5));
    EXPECT_TRUE(lockH);
    EXPECT_FALSE(lockV);
    EXPECT_FALSE(read->GetEraseUncovered());
    EXPECT_EQ(read->GetEraseColor(), TKRColorRGB16(1, 2, 3));
    EXPECT_EQ(read->GetMemberIDs().GetCount(), 2u);
    // Read back, the part is of version 1.
    std::string again = record;
    // The version is the only difference between the record read and the record written again; the
    // replacement has the same length of 6 characters.
    again.replace(again.find("PVrs 0"), 6, "PVrs 1");
    EXPECT_EQ(KFWrittenRecord(read), again);

    // No members, no 'AUMb'; increments below 1 read as 1.
    TKRCountedPtr<TKFLeafPart> plain =
        KFReadPartRecord(KFPartRecord("TKFScrollPart", "Scrl {\r\nSInc 0,-3\r\nCInN 1\r\n}\r\n"));
    ASSERT_TRUE(plain);
    static_cast<TKFScrollPart*>(plain.Get())->GetScrollIncrement(increment, lockH, lockV);
    // The lower limit of 1 holds on reading too, not only in SetScrollIncrement, so a record
    // cannot bring in a divisor of 0.
    EXPECT_EQ(increment, TKRPoint(1, 1));
    // The member block is left out entirely when there are no members, not written empty.
    EXPECT_EQ(KFWrittenRecord(plain).find("AUMb"), std::string::npos);
}

} // namespace kfscrollparttest
