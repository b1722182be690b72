// The core's pop-up menus: the item list, its text and icon handlers, the hold tracker
// and the pop-up's event handling.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KREvent.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRMenuItem.h"
#include "KRMouseHoldTracker.h"
#include "KRPlatformWindow.h"
#include "KRPopupItemList.h"
#include "KRPopupMenuHandler.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedFonts.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"

namespace {

using Rec = KRRecordingContext;

TKRCountedPtr<KRRecordingContext> NewContext()
{
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    return context;
}

// A command of -1 means the item has none, and GetItemCommand then answers the item's index. An
// icon of 0 means no icon.
void Append(TKRPopupItemList& list, const char* text, bool enabled = true, int16_t icon = 0,
            int32_t command = -1)
{
    list.AppendItem(new TKRMenuItem(TKRString255(text), false, enabled, icon, command));
}

// The measuring context of these tests: a recording one, on fonts whose ascent and
// descent make items 16 pixels high.
void NewMeasuringContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
}

// Ascent 8 plus descent 3 gives 11 pixels of text. With the 5 pixels the handler adds, an item is
// 16 high, the number behind the rectangles in the text handler tests.
KRFontMetrics ElevenHigh()
{
    KRFontMetrics metrics;
    metrics.ascent = 8;
    metrics.descent = 3;
    metrics.widest = 7;
    return metrics;
}

const KRGraphicsFactories kMeasuring = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                        NewMeasuringContext};

// Runs the text handler on recording contexts and scripted font metrics, so that heights and
// widths are the same on any machine. The graphics factories are global, so each test puts back
// the ones it found.
class PopupTextHandler : public testing::Test {
protected:
    void SetUp() override
    {
        // A measuring context left from earlier must go before the factories change. Otherwise it
        // could still be used for measuring, and the item height would not come from the scripted
        // metrics.
        KRReleaseMeasuringContext();
        fBefore = KRSetGraphicsFactories(&kMeasuring);
    }
    void TearDown() override
    {
        // Released while the recording factories are still installed, so that no later test
        // measures with a context made here.
        KRReleaseMeasuringContext();
        KRSetGraphicsFactories(fBefore);
    }

    // Built on first use, because the fixture's members are constructed before SetUp has installed
    // the factories that the handler measures with.
    TKRPopupTextMenuHandler& Handler()
    {
        if (!fHandler)
            fHandler.reset(new TKRPopupTextMenuHandler(fStyle));
        return *fHandler;
    }

    KRFakeFonts fFonts;
    KRScriptedFontMetrics fMetrics{ElevenHigh()};
    const TKRTextStyle fStyle{TKRString63("Fake Sans"), 12, 0};
    const KRGraphicsFactories* fBefore = nullptr;
    std::unique_ptr<TKRPopupTextMenuHandler> fHandler;
    // The id 65535 asks for no menu resource: the list starts empty and still counts as loaded.
    TKRPopupItemList fList{65535, nullptr};
    TKRCountedPtr<KRRecordingContext> fContext = NewContext();
};

TEST_F(PopupTextHandler, ItemsAreRowsOfTheStyleHeightPlusFive)
{
    // The rows follow from the height alone; the list is empty here. For y 131 in a menu whose top
    // is 100, 31 / 16 gives row 1, and y 148 is the first pixel of row 3. The starting value -7
    // shows that the index is really written.
    ASSERT_EQ(Handler().GetItemHeight(), 16);
    const TKRRect menu(10, 100, 90, 164);
    int32_t index = -7;
    Handler().GetItemAt(fList, fContext, menu, TKRPoint(20, 131), index);
    EXPECT_EQ(index, 1);
    Handler().GetItemAt(fList, fContext, menu, TKRPoint(20, 100), index);
    EXPECT_EQ(index, 0);
    Handler().GetItemAt(fList, fContext, menu, TKRPoint(20, 148), index);
    EXPECT_EQ(index, 3);
    TKRPoint point(40, 200);
    // Aligning moves the point up by the rows above the item, so that item 3 lands where the point
    // was: 200 - 3 * 16 = 152.
    Handler().AlignToItem(fList, fContext, 3, point);
    EXPECT_EQ(point, TKRPoint(40, 152));
    EXPECT_EQ(Handler().GetItemRect(menu, 2), TKRRect(10, 132, 90, 148));
}

TEST_F(PopupTextHandler, WithoutAMeasuringContextItemsAreFiveHigh)
{
    const KRGraphicsFactories none = {nullptr, nullptr, nullptr};
    // The context goes before the empty factories come in, so nothing is left to measure with. The
    // text then counts as 0 high and only the added 5 remain. The handler is made directly, after
    // the change, and TearDown restores the factories.
    KRReleaseMeasuringContext();
    KRSetGraphicsFactories(&none);
    EXPECT_EQ(TKRPopupTextMenuHandler(fStyle).GetItemHeight(), 5);
}

TEST_F(PopupTextHandler, TheMenuIsTheWidestTextPlusSixOrTheStartingWidth)
{
    // At 10 pixels a character, "abcdefg" is 70 wide, and 70 + 6 = 76 beats the starting 50 but
    // not the starting 90. The height is two rows of 16 whatever y was passed in.
    fContext->charWidth = 10;
    Append(fList, "abcd");
    Append(fList, "abcdefg");
    TKRPoint size(50, 3);
    Handler().MeasureMenu(fList, fContext, size);
    EXPECT_EQ(size, TKRPoint(76, 32));
    size = TKRPoint(90, 0);
    Handler().MeasureMenu(fList, fContext, size);
    EXPECT_EQ(size, TKRPoint(90, 32));
}

// HighlightRect inverts, so a second call on the same rectangle takes the highlight back. The
// tracker therefore has to pair its calls exactly: one for the item left, one for the item
// entered, and none while the pointer stays within an item or reaches a disabled one.
TEST_F(PopupTextHandler, TrackingHighlightsEnabledItemsAndTakesTheHighlightBack)
{
    for (const char* text : {"a", "b", "c"})
        Append(fList, text);
    Append(fList, "d", false);
    const TKRRect menu(0, 100, 80, 164);
    const TKRPoint unused(0, 0);
    int32_t index = 0;

    // Onto item 1 from nothing: only item 1 is inverted.
    Handler().TrackMouse(fList, fContext, menu, unused, TKRPoint(5, 120), -1, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(
        fContext->CallsNamed("HighlightRect"),
        std::vector<std::string>{"HighlightRect(" + Rec::Text(TKRRect(0, 116, 80, 132)) + ")"});

    // Within the same item nothing changes.
    fContext->ClearCalls();
    Handler().TrackMouse(fList, fContext, menu, unused, TKRPoint(70, 131), 1, index);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(fContext->Calls().empty());

    // From item 2 onto the disabled item 3: item 2 is inverted back, 3 is not touched.
    fContext->ClearCalls();
    // y 150 lies in row 3, since 50 / 16 = 3, but a disabled item is reported as -1, just like a
    // point outside the menu.
    Handler().TrackMouse(fList, fContext, menu, unused, TKRPoint(5, 150), 2, index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(
        fContext->CallsNamed("HighlightRect"),
        std::vector<std::string>{"HighlightRect(" + Rec::Text(TKRRect(0, 132, 80, 148)) + ")"});

    // Right and bottom edges lie outside.
    for (const TKRPoint& outside : {TKRPoint(80, 110), TKRPoint(5, 164), TKRPoint(5, 99)}) {
        Handler().TrackMouse(fList, fContext, menu, unused, outside, -1, index);
        EXPECT_EQ(index, -1) << outside.x << "," << outside.y;
    }
}

TEST_F(PopupTextHandler, DrawingErasesAndDrawsSeparatorsTextsAndTheSelection)
{
    Append(fList, "Open");
    Append(fList, "-");
    Append(fList, "Quit", false);
    // The handler is told that the menu is shown before it draws, as in a real pop-up. Clearing
    // the calls afterwards leaves only what DrawMenu does.
    Handler().OnPopupShown(fList, fContext);
    fContext->ClearCalls();
    const TKRRect menu(0, 0, 60, 48);
    Handler().DrawMenu(fList, fContext, menu, 0);

    const TKRRect first(0, 0, 60, 16), third(0, 32, 60, 48);
    const std::vector<std::string> calls = fContext->Calls();
    ASSERT_FALSE(calls.empty());
    // The erase has to come first, since it covers the whole menu and would wipe out items already
    // drawn.
    EXPECT_EQ(calls.front(), "EraseRect(" + Rec::Text(menu) + ")");
    const auto has = [&](const std::string& call) {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    };
    EXPECT_TRUE(has("DrawTextInRect(" + Rec::Text(first) + ", \"Open\", 8, 12)"));
    EXPECT_TRUE(has("HighlightRect(" + Rec::Text(first) + ")")) << "the selected item";
    EXPECT_TRUE(has("SetPenColor(" + Rec::Text(g_KRColorScheme.GetRoleColor(21)) + ")"));
    // The separator is the second row, 16 to 32, and its line runs across the full width at the
    // middle, 16 + 8 = 24.
    EXPECT_TRUE(has("MoveTo(0, 24)"));
    EXPECT_TRUE(has("LineTo(60, 24)"));
    EXPECT_TRUE(has("SetTextColor(" + Rec::Text(g_KRColorScheme.GetRoleColor(30)) + ")"));
    EXPECT_TRUE(has("DrawTextInRect(" + Rec::Text(third) + ", \"Quit\", 8, 12)"));
    EXPECT_EQ(fContext->Count("HighlightRect"), 1);
    EXPECT_EQ(fContext->Count("DrawTextInRect"), 2) << "a separator draws no text";
    TKRTextStyle style;
    fContext->GetTextStyle(style);
    EXPECT_TRUE(style.Equals(fStyle)) << "the font comes back after each item";
}

// ---- icons

class PopupIconHandler : public testing::Test {
protected:
    // Icons are found by id in an open resource file. The three sizes differ so that the widest
    // and the tallest icon need not be the same one: 200 is 16 by 16, 201 is 24 by 16 and 202 is
    // 10 by 30.
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 200, kruimage::GreyImage(16, 16, 90));
        b.Add(FourCC("UImg"), 201, kruimage::GreyImage(24, 16, 40));
        b.Add(FourCC("UImg"), 202, kruimage::GreyImage(10, 30, 40));
        ASSERT_NE(fImages.Open(b), nullptr);
    }

    KRUIImageFile fImages;
    TKRPopupItemList fList{65535, nullptr};
    TKRCountedPtr<KRRecordingContext> fContext = NewContext();
};

// The cell takes the largest width and the largest height among the icons, here 24 by 16, and two
// cells side by side make 48 by 16. Item 1 starts at 100 + 24 = 124, so x 130 hits it, and
// aligning to it moves the point left by one cell, from 300 to 276.
TEST_F(PopupIconHandler, SideBySideTheMenuIsOneCellOfTheLargestIconPerItem)
{
    Append(fList, "a", true, 200);
    Append(fList, "b", true, 201);
    TKRPopupIconMenuHandler handler(true);
    TKRPoint size(5, 5);
    handler.MeasureMenu(fList, fContext, size);
    EXPECT_EQ(handler.GetCellWidth(), 24);
    EXPECT_EQ(handler.GetCellHeight(), 16);
    EXPECT_EQ(size, TKRPoint(48, 16)) << "each icon's own width would leave the last cell out";

    const TKRRect menu(100, 50, 148, 66);
    EXPECT_EQ(handler.GetCellRect(menu, 1), TKRRect(124, 50, 148, 66));
    EXPECT_TRUE(menu.ContainsRect(handler.GetCellRect(menu, 1)));
    int32_t index = -1;
    handler.GetItemAt(fList, fContext, menu, TKRPoint(130, 55), index);
    EXPECT_EQ(index, 1);
    TKRPoint point(300, 40);
    handler.AlignToItem(fList, fContext, 1, point);
    EXPECT_EQ(point, TKRPoint(276, 40));
    handler.HiliteItem(fList, fContext, menu, 1, true);
    EXPECT_EQ(
        fContext->CallsNamed("HighlightRect"),
        std::vector<std::string>{"HighlightRect(" + Rec::Text(TKRRect(124, 50, 148, 66)) + ")"});
}

// The width 16 comes from icon 200 and the height 30 from icon 202. Id 999 is not in the file and
// adds nothing to the cell size, yet its item keeps a cell of its own, so the menu is 3 * 30 = 90
// high.
TEST_F(PopupIconHandler, StackedTheCellsGoDownAndMissingIconsCountNothing)
{
    Append(fList, "a", true, 200);
    Append(fList, "b", true, 202);
    Append(fList, "c", true, 999);
    TKRPopupIconMenuHandler handler(false);
    TKRPoint size(0, 0);
    handler.MeasureMenu(fList, fContext, size);
    EXPECT_EQ(handler.GetCellWidth(), 16);
    EXPECT_EQ(handler.GetCellHeight(), 30);
    EXPECT_EQ(size, TKRPoint(16, 90));
    const TKRRect menu(0, 0, 16, 90);
    EXPECT_EQ(handler.GetCellRect(menu, 2), TKRRect(0, 60, 16, 90));
    TKRPoint point(0, 100);
    handler.AlignToItem(fList, fContext, 2, point);
    EXPECT_EQ(point, TKRPoint(0, 40));
    fContext->ClearCalls();
    handler.DrawItem(fList, fContext, menu, 2, false);
    EXPECT_TRUE(fContext->Calls().empty()) << "an icon that cannot be loaded draws nothing";
}

// Cells get their size from MeasureMenu, which has to run before hit testing. Until then even a
// point inside the rectangle gives -1.
TEST_F(PopupIconHandler, BeforeMeasuringNothingIsHit)
{
    Append(fList, "a", true, 200);
    TKRPopupIconMenuHandler handler(true);
    int32_t index = 5;
    handler.GetItemAt(fList, fContext, TKRRect(0, 0, 16, 16), TKRPoint(3, 3), index);
    EXPECT_EQ(index, -1);
}

// ---- the hold tracker

class MouseHoldTracker : public testing::Test {
protected:
    // Scripts that many button reads as down. It replaces the whole script, so reads to follow,
    // such as a release, are added after this call.
    void Press(int reads) { fInput.buttons.assign(static_cast<std::size_t>(reads), true); }

    KRScriptedInput fInput;
    const TKRPoint fStart{200, 150};
};

// The constructor itself watches the button until it can tell a click from a hold. After a click,
// tracking goes on with the button up, and the next press and its release end it. It ends by a
// release and not by a pointer at rest, so HasRested stays false.
TEST_F(MouseHoldTracker, AQuickClickIsNotHeldAndTheNextPressAndReleaseEnd)
{
    fInput.positions = {fStart};
    fInput.tickStep = 1;
    // Down for 30 ticks, then up; later one press and its release.
    Press(30);
    fInput.buttons.insert(fInput.buttons.end(), {false, true, false});
    TKRMouseHoldTracker tracker(0, fStart);
    EXPECT_FALSE(tracker.IsHeld());
    EXPECT_LT(fInput.now, 40u);
    TKRPoint last = fStart;
    EXPECT_TRUE(tracker.ContinueTracking(last)) << "the second press";
    EXPECT_TRUE(tracker.IsHeld());
    EXPECT_FALSE(tracker.ContinueTracking(last)) << "its release";
    EXPECT_FALSE(tracker.HasRested());
}

TEST_F(MouseHoldTracker, APressHeldPastTheHoldTimeOrMovedBeyondTheSlopIsHeld)
{
    fInput.positions = {fStart};
    fInput.tickStep = 1;
    Press(200);
    {
        TKRMouseHoldTracker tracker(0, fStart);
        EXPECT_TRUE(tracker.IsHeld());
        // The hold limit is 60 ticks, and the clock has to pass it. The small range above it
        // allows for the clock stepping more than once between checks.
        EXPECT_GE(fInput.now, 61u);
        EXPECT_LE(fInput.now, 64u);
    }
    struct Case {
        TKRPoint to;
        bool held;
    };
    // The slop is 3 pixels on each axis, inclusive: 3 across and 3 up is still a click, while 4 on
    // one axis is a hold. The button is released after three reads, far below the hold limit, so
    // only the movement can make these presses held.
    for (const Case& c :
         {Case{{203, 147}, false}, Case{{204, 150}, true}, Case{{200, 146}, true}}) {
        KRScriptedInput input;
        input.tickStep = 1;
        input.positions = {c.to};
        input.buttons = {true, true, true, false};
        TKRMouseHoldTracker tracker(0, fStart);
        EXPECT_EQ(tracker.IsHeld(), c.held) << c.to.x << "," << c.to.y;
    }
}

TEST_F(MouseHoldTracker, APointerStillPastTheRestTimeEndsTrackingRested)
{
    fInput.positions = {fStart};
    fInput.tickStep = 1;
    Press(5000);
    TKRMouseHoldTracker tracker(0, fStart);
    ASSERT_TRUE(tracker.IsHeld());
    // Stopping the clock lets the test set each time exactly, whatever number of reads the tracker
    // makes.
    fInput.tickStep = 0;
    TKRPoint last = fStart;
    // The rest deadline is the hold limit (60) plus 600.
    fInput.now = 660;
    EXPECT_TRUE(tracker.ContinueTracking(last));
    fInput.now = 700;
    EXPECT_FALSE(tracker.ContinueTracking(last));
    EXPECT_TRUE(tracker.HasRested());
}

// Moving at 650, before the first deadline of 660, sets a new one at 650 + 600 = 1250. The
// deadline itself still continues tracking; one tick later ends it. The new position is also
// handed back through the point argument.
TEST_F(MouseHoldTracker, AMovingPointerPushesTheRestDeadline)
{
    fInput.positions = {fStart};
    fInput.tickStep = 1;
    Press(5000);
    TKRMouseHoldTracker tracker(0, fStart);
    fInput.tickStep = 0;
    TKRPoint last = fStart;
    fInput.now = 650;
    fInput.positions = {TKRPoint(220, 150)};
    EXPECT_TRUE(tracker.ContinueTracking(last));
    EXPECT_EQ(last, TKRPoint(220, 150));
    fInput.now = 1250;
    EXPECT_TRUE(tracker.ContinueTracking(last));
    fInput.now = 1251;
    EXPECT_FALSE(tracker.ContinueTracking(last));
    EXPECT_TRUE(tracker.HasRested());
}

// ---- the item list

TEST(PopupItemList, ACmnuResourceFillsTheListLeavingOutHashItems)
{
    // Bit 0 enables the menu and bit n enables the nth item, counted from 1 with the "#" item
    // included. Delta is the fourth item and reads bit 4, which is off. Counting only the items
    // kept would give it bit 3, the one set for "#".
    KRUIImageFile files;
    ResourceFileBuilder b;
    // Bits: the menu, "Alpha" on, "Beta" off, the "#" item on, "Delta" off.
    b.Add(FourCC("CMNU"), 300,
          records::MenuRecord(
              300, "Tools",
              {{"Alpha", 0, 0, 1001}, {"Beta", 0, 0, 0}, {"#", 0, 0, 1003}, {"Delta", 0, 0, 1004}},
              0x1 | 0x2 | 0x8));
    ASSERT_NE(files.Open(b), nullptr);
    TKRPopupItemList list(300, nullptr);
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(std::string(list.GetTitle().GetCString()), "Tools");
    ASSERT_EQ(list.CountItems(), 3);
    EXPECT_EQ(std::string(list.GetItemText(2).GetCString()), "Delta");
    EXPECT_TRUE(list.IsItemEnabled(0));
    EXPECT_FALSE(list.IsItemEnabled(1));
    EXPECT_FALSE(list.IsItemEnabled(2)) << "Delta takes the fourth item's bit, not the third's";
    EXPECT_EQ(list.GetItemCommand(2), 1004);
    EXPECT_EQ(list.FindCommand(1004), 2);
    EXPECT_EQ(list.FindCommand(1003), -1);

    // An id that no resource has leaves an empty list that says it is not loaded, unlike 65535,
    // which asks for no resource at all.
    TKRPopupItemList missing(301, nullptr);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.CountItems(), 0);
    TKRPopupItemList none(65535, nullptr);
    EXPECT_TRUE(none.IsLoaded());
}

TEST(PopupItemList, ItemsOutOfRangeAnswerDefaultsAndChangeNothing)
{
    TKRPopupItemList list(65535, nullptr);
    Append(list, "a", true, 5, 77);
    list.AppendSeparator();
    Append(list, "c");
    EXPECT_EQ(list.GetItemCommand(2), 2) << "an item without a command answers its index";
    EXPECT_EQ(list.GetItemCommand(0), 77);
    EXPECT_EQ(std::string(list.GetItemText(1).GetCString()), "-");
    EXPECT_FALSE(list.IsItemEnabled(1)) << "a separator is disabled";
    EXPECT_EQ(list.GetItemCommand(1), 1);

    // One below the range, the count itself and a far value. Getters answer empty text, false,
    // icon 0 or command -1, and setters and RemoveItem do nothing, so callers may pass the -1 they
    // get for no item.
    for (int32_t bad : {-1, 3, 1000}) {
        EXPECT_TRUE(list.GetItemText(bad).IsEmpty());
        EXPECT_FALSE(list.IsItemChecked(bad));
        EXPECT_FALSE(list.IsItemEnabled(bad));
        EXPECT_EQ(list.GetItemIcon(bad), 0);
        EXPECT_EQ(list.GetItemCommand(bad), -1);
        list.SetItemText(bad, TKRString15("x"));
        list.CheckItem(bad, true);
        list.EnableItem(bad, true);
        list.SetItemIcon(bad, 9);
        list.SetItemCommand(bad, 9);
        list.RemoveItem(bad);
    }
    EXPECT_EQ(list.CountItems(), 3);
    list.CheckItem(2, true);
    list.SetItemIcon(2, 12);
    EXPECT_TRUE(list.IsItemChecked(2));
    EXPECT_EQ(list.GetItemIcon(2), 12);
    // Inserting at 0 moves the others up by one, so removing item 1 takes out "a" and the
    // separator ends up at index 1.
    list.InsertItem(0, new TKRMenuItem(TKRString15("first"), false, true, 0, 5));
    list.RemoveItem(1);
    EXPECT_EQ(list.CountItems(), 3);
    EXPECT_EQ(list.GetItemCommand(0), 5);
    EXPECT_EQ(std::string(list.GetItemText(1).GetCString()), "-");
}

// ---- the pop-up

// A text handler that logs the calls the pop-up makes and may act on tracking.
class LoggingHandler : public TKRPopupTextMenuHandler {
public:
    LoggingHandler() : TKRPopupTextMenuHandler(TKRTextStyle()) {}
    void MeasureMenu(TKRPopupItemList& list, IKRGraphicContext* context, TKRPoint& size) override
    {
        log.push_back("measure");
        TKRPopupTextMenuHandler::MeasureMenu(list, context, size);
    }
    void TrackMouse(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                    const TKRPoint& previous, const TKRPoint& point, int32_t previousIndex,
                    int32_t& index) override
    {
        // The base class runs first, so onTrack gets the index already worked out for this point.
        // Tracking is not logged, since the number of calls depends on the script and would shift
        // the log positions that the tests check.
        TKRPopupTextMenuHandler::TrackMouse(list, context, rect, previous, point, previousIndex,
                                            index);
        if (onTrack)
            onTrack(point, index);
    }
    void DrawMenu(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                  int32_t selected) override
    {
        log.push_back("draw");
        TKRPopupTextMenuHandler::DrawMenu(list, context, rect, selected);
    }
    // These two only log and leave out the base class's own work.
    void OnPopupShown(TKRPopupItemList&, IKRGraphicContext*) override { log.push_back("shown"); }
    void OnPopupHidden(TKRPopupItemList&, IKRGraphicContext*) override { log.push_back("hidden"); }

    std::vector<std::string> log;
    std::function<void(const TKRPoint&, int32_t)> onTrack;
};

// The caller has to see to the event: Deliver deletes it after the callback, while the pop-up
// tests post it to the queue. A null window stands for an event that does not belong to the
// pop-up's window.
TKRPlatformEvent* NewEvent(uint32_t kind, uint32_t time, void* window = nullptr)
{
    TKRPlatformEvent* event = new TKRPlatformEvent;
    event->kind = kind;
    event->time = time;
    event->window = window;
    return event;
}

// Calls the callback directly, without the event loop, so the times it sees are exactly those the
// test gives.
void Deliver(uint32_t kind, uint32_t time, TKRPopupState& state, void* window = nullptr)
{
    std::unique_ptr<TKRPlatformEvent> event(NewEvent(kind, time, window));
    KRPopupEventCallback(event.get(), &state);
}

class PopupEvents : public testing::Test {
protected:
    // Builds the state a running pop-up would pass to its event callback. It holds plain pointers
    // to the fixture's members, which have to outlive it. The pointer starts far outside the
    // window, and the callback notes in fPassed the kind of each event that the pop-up hands on.
    void SetUp() override
    {
        TKRWindowInfo info;
        info.kind = KRWindowKindMenu;
        info.bounds = TKRRect(100, 100, 180, 148);
        fWindow.reset(KRNewPlatformWindow(info));
        ASSERT_NE(fWindow.get(), nullptr);
        ASSERT_TRUE(fWindow->IsCreated());
        fInput.positions = {TKRPoint(400, 400)};
        for (const char* text : {"a", "b", "c"})
            Append(fList, text);
        fState.list = &fList;
        fState.context = fContext.Get();
        fState.menuBounds = TKRRect(0, 0, 80, 48);
        fState.window = fWindow.get();
        fState.callback = [](TKREvent* event, void* data) {
            static_cast<std::vector<uint32_t>*>(data)->push_back(event->kind);
        };
        fState.callbackData = &fPassed;
    }

    KRScriptedInput fInput;
    std::unique_ptr<TKRPlatformWindow> fWindow;
    // Declared before the list, which keeps a pointer to it, so that the list is destroyed first.
    LoggingHandler fHandler;
    TKRPopupItemList fList{65535, &fHandler};
    TKRCountedPtr<KRRecordingContext> fContext = NewContext();
    TKRPopupState fState;
    std::vector<uint32_t> fPassed;
};

// The first timer event, at 100, starts the wait. At 137 only 37 ticks have passed; at 138 it is
// 38, and the pop-up closes with its item set to -1, so that closing this way chooses nothing.
TEST_F(PopupEvents, WithAutoCloseAStillPointerClosesAfter38Ticks)
{
    fState.autoClose = true;
    fState.item = 1;
    for (uint32_t t : {100u, 120u, 137u}) {
        Deliver(0, t, fState);
        EXPECT_FALSE(fList.IsDone()) << t;
    }
    Deliver(0, 138, fState);
    EXPECT_TRUE(fList.IsDone());
    EXPECT_EQ(fState.item, -1);
    EXPECT_EQ(fPassed, std::vector<uint32_t>(4, 0)) << "timers go on to the caller's handler";
}

TEST_F(PopupEvents, AMovedPointerPutsTheAutoCloseOffAndWithoutTheSettingNothingCloses)
{
    fState.autoClose = true;
    Deliver(0, 100, fState);
    // One pixel of movement is enough to start the wait again at 130. That keeps the menu open at
    // 160, 60 ticks after the first timer, and closes it at 130 + 38 = 168.
    fInput.positions = {TKRPoint(401, 400)};
    Deliver(0, 130, fState);
    Deliver(0, 160, fState);
    EXPECT_FALSE(fList.IsDone());
    Deliver(0, 168, fState);
    EXPECT_TRUE(fList.IsDone());

    fList.SetDone(false);
    // The copy still points to the same list, which is why the done flag had to be cleared first.
    // Its own started flag is reset too, so that no wait carries over from above.
    TKRPopupState quiet = fState;
    quiet.autoClose = false;
    quiet.autoCloseStarted = false;
    for (uint32_t t = 0; t < 1000; t += 50)
        Deliver(0, t, quiet);
    EXPECT_FALSE(fList.IsDone());
}

TEST_F(PopupEvents, AReleaseEndsThePopUpOnlyAfterAPress)
{
    Deliver(18, 10, fState);
    EXPECT_FALSE(fList.IsDone()) << "a release before any press";
    Deliver(1, 11, fState);
    Deliver(18, 12, fState);
    EXPECT_TRUE(fList.IsDone());

    // A button already held counts as the press once the hover time has passed.
    fList.SetDone(false);
    TKRPopupState held = fState;
    held.buttonDown = false;
    fInput.buttons = {true, true, true, true};
    // This first timer starts the hover time. At 203 the release is still ignored; at 204, after 4
    // ticks, the button read as down is taken for a press, so the next release ends the pop-up.
    Deliver(0, 200, held);
    Deliver(0, 203, held);
    Deliver(18, 203, held);
    EXPECT_FALSE(fList.IsDone()) << "3 ticks are less than 50 ms";
    Deliver(0, 204, held);
    Deliver(18, 205, held);
    EXPECT_TRUE(fList.IsDone());
}

TEST_F(PopupEvents, MovesAndPaintsOfThePopUpWindowAreItsOwn)
{
    fHandler.log.clear();
    // This fixture installs no scripted metrics, so the row height is asked for and not assumed to
    // be 16.
    const int32_t h = fHandler.GetItemHeight();
    std::unique_ptr<TKRPlatformEvent> moved(NewEvent(26, 5, fWindow.get()));
    // Set by hand because Deliver carries no position. The point is relative to the window, whose
    // menu starts at 0, so h + 1 falls in the second row.
    moved->where = TKRPoint(10, h + 1);
    KRPopupEventCallback(moved.get(), &fState);
    EXPECT_EQ(fState.item, 1) << "the item under the pointer";
    EXPECT_EQ(fState.previousItem, 1);
    Deliver(22, 6, fState, fWindow.get());
    // The move only changes the highlight; the paint event alone redraws the menu.
    EXPECT_EQ(fHandler.log, std::vector<std::string>{"draw"});
    EXPECT_TRUE(fPassed.empty());
    // The same kinds for another window, and every other kind, go to the caller.
    Deliver(26, 7, fState);
    Deliver(22, 8, fState);
    Deliver(5, 9, fState);
    EXPECT_EQ(fPassed, (std::vector<uint32_t>{26, 22, 5}));
    EXPECT_EQ(fState.item, 1);
    Deliver(32, 10, fState);
    EXPECT_TRUE(fList.IsDone()) << "a refused mouse activation";
}

class PopUp : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* text : {"a", "b", "c"})
            Append(fList, text);
        fList.SetSize(TKRPoint(60, 0));
    }

    KRScriptedInput fInput;
    LoggingHandler fHandler;
    TKRPopupItemList fList{65535, &fHandler};
};

TEST_F(PopUp, WithoutAHandlerNothingShows)
{
    // PopUp gives up before it writes the result, so the 9 set beforehand stays.
    fList.SetHandler(nullptr);
    int32_t chosen = 9;
    EXPECT_FALSE(fList.PopUp(0, TKRPoint(0, 0), TKRPoint(0, 0), 0, chosen, nullptr, nullptr));
    EXPECT_EQ(chosen, 9);
}

// Passing an event handler makes PopUp run on queued events. The call returns only when the pop-up
// is done, so the events are posted beforehand, and the press goes first because a release counts
// only after one.
TEST_F(PopUp, EventDrivenAPressAndReleaseChooseTheCurrentItem)
{
    int32_t chosen = 9;
    std::vector<uint32_t> passed;
    const KRPopupEventHandler record = [](TKREvent* event, void* data) {
        static_cast<std::vector<uint32_t>*>(data)->push_back(event->kind);
    };
    ASSERT_TRUE(KRPostEvent(NewEvent(1, 0)));
    ASSERT_TRUE(KRPostEvent(NewEvent(18, 0)));
    EXPECT_TRUE(fList.PopUp(0, TKRPoint(50, 50), TKRPoint(50, 50), 1, chosen, record, &passed));
    EXPECT_EQ(chosen, 1);
    ASSERT_GE(fHandler.log.size(), 3u);
    EXPECT_EQ(fHandler.log[0], "shown");
    EXPECT_EQ(fHandler.log[1], "measure");
    EXPECT_EQ(fHandler.log.back(), "hidden");

    // No item (-1) is no choice, and chosen stays.
    ASSERT_TRUE(KRPostEvent(NewEvent(1, 0)));
    ASSERT_TRUE(KRPostEvent(NewEvent(18, 0)));
    chosen = 9;
    EXPECT_FALSE(fList.PopUp(0, TKRPoint(50, 50), TKRPoint(50, 50), -1, chosen, record, &passed));
    EXPECT_EQ(chosen, 9);
    // Nor is an initial item beyond the list.
    ASSERT_TRUE(KRPostEvent(NewEvent(1, 0)));
    ASSERT_TRUE(KRPostEvent(NewEvent(18, 0)));
    // Index 3 is one past the last of three items, so it is treated as no choice.
    EXPECT_FALSE(fList.PopUp(0, TKRPoint(50, 50), TKRPoint(50, 50), 3, chosen, record, &passed));
    EXPECT_EQ(chosen, 9);
}

// With no event handler, PopUp follows the mouse itself. The opening point is 2 pixels below the
// menu's top, so tracking starts on item 0. The first tracking call then moves the pointer 2 * h +
// 1 below the top, into item 2, where the release finds it.
TEST_F(PopUp, TrackedAHeldPressReleasedOverAnItemChoosesIt)
{
    const int32_t h = fHandler.GetItemHeight();
    ASSERT_GT(h, 0);
    const TKRPoint location(200, 300);
    const TKRPoint start(210, 302);
    fInput.tickStep = 1;
    fInput.positions = {start};
    // Held past the hold time, then released once the pointer is over item 2.
    fInput.buttons.assign(100, true);
    std::vector<int32_t> items;
    // The callback refers to this test's local variables, so nothing may track through the handler
    // after the test body ends.
    fHandler.onTrack = [&](const TKRPoint&, int32_t index) {
        items.push_back(index);
        fInput.positions = {TKRPoint(start.x, location.y + 2 * h + 1)};
    };
    int32_t chosen = -1;
    EXPECT_TRUE(fList.PopUp(0, start, location, 0, chosen, nullptr, nullptr));
    EXPECT_EQ(chosen, 2);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), 0) << "tracking starts over the item under the opening point";
    EXPECT_EQ(fHandler.log[2], "draw") << "the menu is drawn before tracking";
}

// The button stays down for more reads than the rest time needs, so tracking ends by resting. The
// pointer lies over item 2 all along, which shows that the result 1 is the initial item and not
// the one under the pointer.
TEST_F(PopUp, TrackedAPointerThatRestsGivesTheInitialItem)
{
    const int32_t h = fHandler.GetItemHeight();
    const TKRPoint location(200, 300);
    fInput.tickStep = 1;
    fInput.positions = {TKRPoint(210, location.y + 2 * h + 1)};
    fInput.buttons.assign(5000, true);
    int32_t chosen = -1;
    EXPECT_TRUE(fList.PopUp(0, TKRPoint(210, 302), location, 1, chosen, nullptr, nullptr));
    EXPECT_EQ(chosen, 1);
}

} // namespace
