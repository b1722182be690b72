// The progress window on a stand-in desktop at (100, 50), 800 by 600 on the screen: rows
// laid out under the widest title and centred at the top, a middle row removed, the
// three animation steps (with and without the application's option, and with no
// application), the window hidden with its last row, bars that never appear, a bar that
// appears late, and calls from a worker thread that do nothing.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "controls/KFProgressPart.h"
#include "controls/KFStaticTextPart.h"
#include "parts/KFScalableImagePart.h"
#include "parts/KFValueRecords.h"
#include "support/KFPartTestSupport.h"
#include "support/KFProgressResources.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRJoinThread.h"
#include "support/KRScriptedInput.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFProgressWindow.h"
#include "windows/KFWindoidAdornments.h"

namespace {

// Left, top, right, bottom. The origin is not zero, so a rectangle worked out without the
// desktop's offset fails the comparisons. The middle lies at x = 500.
const TKRRect kDesktopOnScreen(100, 50, 900, 650);

// Notes every rectangle the window is moved to.
class RecordingWindow : public TKFProgressWindow {
public:
    static TKRCountedPtr<RecordingWindow> Make()
    {
        TKRCountedPtr<RecordingWindow> window;
        TKRCountedPtrOut<RecordingWindow>(&window).AdoptNew(new RecordingWindow);
        return window;
    }
    void SetPlatformBounds(const TKRRect& rect, bool redraw, bool move) override
    {
        // The rectangle is noted before the base class acts on it, so the list holds what was
        // asked for, in call order.
        moves.push_back(rect);
        TKFProgressWindow::SetPlatformBounds(rect, redraw, move);
    }
    // Grows from the window's creation on. A test that looks at one later change clears it first.
    std::vector<TKRRect> moves;
};

TKRRect BoundsInParent(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return r;
}

int32_t TitleWidth(const char* text, const TKRTextStyle& style)
{
    // The cast drops any fraction of the measured width. Expected rectangles are built from this
    // whole number, so it has to agree with the window's own rounding to the pixel.
    return static_cast<int32_t>(KRMeasureTextWidthWithStyle(TKRDynamicString(text), style));
}

// Each animation step of a growing window from its top: the same sides and top, the
// bottom a third further each step, then the end.
void ExpectGrowingSteps(const std::vector<TKRRect>& moves, const TKRRect& end)
{
    // Four moves for three steps: the first puts the window at its starting height, the others are
    // the steps themselves.
    ASSERT_EQ(moves.size(), 4u);
    const float third = static_cast<float>(end.bottom - end.top) / 3.0f;
    // The start is one pixel high, not empty. Fractions are kept while adding and dropped only in
    // the cast: for one row from 50 to 76 a third is 8.67, so the bottoms are 51, 58, 67 and 76.
    const int32_t bottoms[4] = {end.top + 1, static_cast<int32_t>(end.top + third),
                                static_cast<int32_t>(end.top + third + third), end.bottom};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(moves[i], TKRRect(end.left, end.top, end.right, bottoms[i])) << "step " << i;
}

// Each test gets a new window with no rows, on a clock that moves only when the test adds to
// input.now. Delays are therefore exact and nothing waits.
class ProgressWindow : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ASSERT_TRUE(fResources.IsOpen());
        input.now = 1000;
        window = RecordingWindow::Make();
    }
    void TearDown() override
    {
        // The window is closed and let go while the application still stands. The window list is
        // cleared last, so the next test starts with none.
        window->Close();
        window = nullptr;
        ApplicationTest::TearDown();
        KFClearWindowList();
    }
    // A row added now and made to appear: its delay runs out and it takes a value.
    TKRCountedPtr<IKFPart> ShownRow(const char* title, float maximum, float value)
    {
        TKRCountedPtr<IKFPart> bar;
        window->AddProgress(TKRDynamicString(title), bar, maximum);
        EXPECT_TRUE(bar);
        // 16 is just past the show delay: the tests below find a bar still unprepared 15 after it
        // was added and prepared at 16.
        input.now += 16;
        // The row appears inside this call, so the moves of its layout are already recorded when
        // the helper returns.
        window->SetProgressValue(value, bar);
        return bar;
    }
    // Read from the first row's title and used to measure the others too. At least one row must
    // exist.
    const TKRTextStyle& TitleStyle() { return window->GetTitlePart(0)->GetPartInfo().textStyle; }
    // The window's rectangle on the screen for rows under the widest title.
    TKRRect Expected(int32_t widest, int32_t rows)
    {
        // 215 is a margin of 5, a gap of 5 after the title, the bar's 200 and a margin of 5 at the
        // right. With a widest title of 85 the window is 300 wide and runs from x = 350 to 650.
        const int32_t width = widest + 215;
        const int32_t left = kDesktopOnScreen.left + 800 / 2 - width / 2;
        // A row takes 16 for its parts and 5 below them, under a top margin of 5. Three rows end
        // at 50 + 5 + 63 = 118.
        return TKRRect(left, kDesktopOnScreen.top, left + width,
                       kDesktopOnScreen.top + 5 + 21 * rows);
    }
    TKRRect Client()
    {
        TKRRect r;
        window->GetClientRect(r);
        return r;
    }

    kfprogress::ResourceFile fResources;
    KRScriptedInput input;
    // Built with the fixture, so it is there before SetUp makes the window.
    KFStandInDesktop desktop{kDesktopOnScreen};
    TKRCountedPtr<RecordingWindow> window;
};

TEST_F(ProgressWindow, AFreshWindowIsAHiddenMenuWindoidWithoutAdornmentsOverItsArtwork)
{
    EXPECT_STREQ(window->GetClassName(), "TKFProgressWindow");
    EXPECT_EQ(window->GetKind(), KFWindoidKindMenu);
    EXPECT_EQ(desktop->FindWindoidLayer(window), KFLayerMenu);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetRememberedBounds(), g_KRInvertedRect);
    // With no rows there is nothing to lay out, and the answer is the same unset rectangle as the
    // remembered bounds above.
    EXPECT_EQ(window->ComputeLayout(), g_KRInvertedRect) << "no rows";
    // Null stands for the first bar, but here there is none to stand for.
    EXPECT_EQ(window->FindProgressIndex(nullptr), -1);
    EXPECT_EQ(window->GetPartInfo().invalidatesWhole, 1);
    TKRCountedPtr<TKFTitleBarAdornment> titleBar;
    window->GetTitleBar(titleBar);
    // Passes both when there is no title bar and when there is one that was never given a parent.
    EXPECT_FALSE(titleBar && titleBar->GetParentLeafPtr()) << "no title bar laid out";
    // The background sticks to all four sides of the content.
    ASSERT_EQ(window->GetContent()->GetChildren().GetCount(), 1u);
    auto* background = dynamic_cast<TKFScalableImagePart*>(window->GetContent()->GetChildren()[0]);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetImageID(), KFProgressWindowBody);
    const TKFConstraints& c = background->GetPartInfo().constraints;
    EXPECT_TRUE(c.stickLeft && c.stickTop && c.stickRight && c.stickBottom);
}

// The background is the window's own: written with its tree, it came back beside the one
// the next window makes, one more at every load.
TEST_F(ProgressWindow, ItsBackgroundIsNotWrittenSoALoadAddsNoOther)
{
    // The window is written and read back twice. A background added at each load would show as a
    // second child after the first reading and a third after the next.
    const std::string first = KFWrittenRecord(window);
    EXPECT_EQ(first.find("TKFScalableImagePart"), std::string::npos) << first;
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    ASSERT_TRUE(read);
    auto* again = dynamic_cast<TKFProgressWindow*>(read.Get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetContent()->GetChildren().GetCount(), 1u);
    const std::string second = KFWrittenRecord(again);
    TKRCountedPtr<TKFLeafPart> third = KFReadPartRecord(second);
    ASSERT_TRUE(third);
    // Stability is checked from the second record on: what is read from it writes the same text
    // again. The first and second records are not compared with each other.
    EXPECT_EQ(KFWrittenRecord(third), second);
    EXPECT_EQ(static_cast<TKFProgressWindow*>(third.Get())->GetContent()->GetChildren().GetCount(),
              1u);
    // The two windows read back are not the fixture's, so TearDown would not close them.
    again->Close();
    third->AsPart()->Close();
}

TEST_F(ProgressWindow, RowsLieUnderTheWidestTitleAndTheWindowIsCentredAtTheTop)
{
    const char* titles[3] = {"Copying", "Reading the files", "Go"};
    const float maxima[3] = {100.0f, 50.0f, 10.0f};
    std::vector<TKRCountedPtr<IKFPart>> bars;
    // Each call moves the clock on by 16 and lays the window out again, so the earlier rows must
    // follow when a wider title comes in.
    for (int i = 0; i < 3; ++i)
        bars.push_back(ShownRow(titles[i], maxima[i], 1.0f));
    ASSERT_EQ(window->CountRows(), 3u);
    EXPECT_TRUE(window->IsShown());
    int32_t widest = 0;
    // The widest title is measured, not assumed, so the test does not depend on the font.
    for (const char* title : titles)
        widest = std::max(widest, TitleWidth(title, TitleStyle()));
    ASSERT_GT(widest, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i]);
        // The rows start at 5, 26 and 47.
        const int32_t y = 5 + 21 * static_cast<int32_t>(i);
        TKFProgressPart* bar = window->GetProgressPart(i);
        // The part AddProgress hands out is the bar itself, which is why it can name its row in
        // later calls.
        EXPECT_EQ(bar->AsPart(), bars[i].Get());
        EXPECT_EQ(window->FindProgressIndex(bars[i]), static_cast<int32_t>(i));
        // The bars share one left edge, set by the widest title and not by their own. Each is 200
        // wide and 16 high.
        EXPECT_EQ(BoundsInParent(bar), TKRRect(widest + 10, y, widest + 210, y + 16));
        TKFStaticTextPart* title = window->GetTitlePart(i);
        EXPECT_EQ(BoundsInParent(title), TKRRect(5, y, widest + 5, y + 16));
        EXPECT_EQ(KFText(title->GetTitle()), titles[i]);
        EXPECT_EQ(title->GetJustification(), 4u);
        EXPECT_TRUE(bar->ShowsValueText() && bar->ShowsPercentage());
        EXPECT_EQ(bar->GetShowDelay(), KFProgressWindowShowDelay);
        EXPECT_EQ(bar->GetMaximum(), maxima[i]);
    }
    const TKRRect expected = Expected(widest, 3);
    // A layout computed anew, the window's real place and the place it remembers must agree, since
    // later animations start from the remembered one.
    EXPECT_EQ(window->ComputeLayout(), expected);
    EXPECT_EQ(Client(), expected);
    EXPECT_EQ(window->GetRememberedBounds(), expected);
    EXPECT_EQ(window->FindProgressIndex(nullptr), 0) << "null names the first bar";
}

TEST_F(ProgressWindow, AMiddleRowRemovedMovesTheLaterRowsUpWithTheirTitles)
{
    TKRCountedPtr<IKFPart> first = ShownRow("First", 10.0f, 1.0f);
    TKRCountedPtr<IKFPart> middle = ShownRow("Middle row", 10.0f, 1.0f);
    TKRCountedPtr<IKFPart> last = ShownRow("Last", 10.0f, 1.0f);
    TKFStaticTextPart* lastTitle = window->GetTitlePart(2);
    TKFStaticTextPart* middleTitle = window->GetTitlePart(1);
    // Removal takes the title out of the window. This reference keeps it alive so that its parent
    // and visibility can still be asked for afterwards.
    TKRCountedPtr<TKFStaticTextPart> keep(middleTitle);
    // Measured while the three rows stand. It gives the starting width of the shrinking, which
    // differs from the width after it.
    const int32_t widestBefore = TitleWidth("Middle row", TitleStyle());
    window->moves.clear();
    window->RemoveProgress(middle);
    ASSERT_EQ(window->CountRows(), 2u);
    EXPECT_EQ(window->FindProgressIndex(middle), -1);
    EXPECT_EQ(window->FindProgressIndex(last), 1);
    // The last row keeps its own title object: the rows close up, and nothing is made anew.
    EXPECT_EQ(window->GetTitlePart(1), lastTitle);
    EXPECT_EQ(TKFLeafPart::FromPart(middle)->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(keep->GetParentLeafPtr(), nullptr);
    EXPECT_FALSE(keep->IsShown());

    const int32_t widest =
        std::max(TitleWidth("First", TitleStyle()), TitleWidth("Last", TitleStyle()));
    // The last row now has index 1, so its top is 5 + 21 = 26. The titles narrow as well, because
    // the widest one has gone.
    EXPECT_EQ(BoundsInParent(window->GetProgressPart(1)),
              TKRRect(widest + 10, 26, widest + 210, 42));
    EXPECT_EQ(BoundsInParent(lastTitle), TKRRect(5, 26, widest + 5, 42));
    // It shrank to two rows, in steps from three.
    const TKRRect two = Expected(widest, 2);
    EXPECT_EQ(Client(), two);
    ASSERT_EQ(window->moves.size(), 4u);
    // The first move is to the old rectangle, three rows high and as wide as the removed title
    // required.
    EXPECT_EQ(window->moves[0], Expected(widestBefore, 3));
    EXPECT_EQ(window->moves.back(), two);
    // Removing a part that is not a row changes nothing.
    window->moves.clear();
    window->RemoveProgress(middle);
    EXPECT_EQ(window->CountRows(), 2u);
    EXPECT_TRUE(window->moves.empty());
}

TEST_F(ProgressWindow, TheFirstLayoutGrowsFromTheTopInThreeStepsWhenWindowsAnimate)
{
    for (const bool animate : {true, false}) {
        SCOPED_TRACE(animate ? "animating" : "not animating");
        // Set before the row appears, because the first layout is where the option takes effect.
        app->GetDisplayOptions().interfaceAnimation = animate;
        // The window of the round before, or of SetUp, is closed before its pointer is replaced.
        // The new one has no remembered place, so both rounds begin alike.
        window->Close();
        window = RecordingWindow::Make();
        TKRCountedPtr<IKFPart> bar = ShownRow("Saving", 100.0f, 10.0f);
        const TKRRect end = Expected(TitleWidth("Saving", TitleStyle()), 1);
        if (animate)
            ExpectGrowingSteps(window->moves, end);
        else
            EXPECT_EQ(window->moves, std::vector<TKRRect>{end});
        // The layout is the same again: no steps.
        window->moves.clear();
        // The window is still moved once, straight to its end, whichever way the option is set.
        window->AnimateToLayout();
        EXPECT_EQ(window->moves, std::vector<TKRRect>{end});
    }
}

TEST_F(ProgressWindow, TheLastRowRemovedCollapsesAndHidesTheWindow)
{
    TKRCountedPtr<IKFPart> bar = ShownRow("Saving", 100.0f, 10.0f);
    const TKRRect shown = Client();
    window->moves.clear();
    window->RemoveProgress(bar);
    EXPECT_EQ(window->CountRows(), 0u);
    EXPECT_FALSE(window->IsShown());
    // Up into its top edge, a pixel high at the end.
    ASSERT_EQ(window->moves.size(), 4u);
    EXPECT_EQ(window->moves[0], shown);
    // The sides and the top stay where they were. Hiding does not reset the place, and the next
    // row starts from this strip.
    EXPECT_EQ(window->moves.back(), TKRRect(shown.left, shown.top, shown.right, shown.top + 1));

    // A new row grows again from there.
    window->moves.clear();
    // The same title gives the same width, so the window must end exactly at the rectangle it had
    // before.
    TKRCountedPtr<IKFPart> again = ShownRow("Saving", 100.0f, 10.0f);
    EXPECT_TRUE(window->IsShown());
    ExpectGrowingSteps(window->moves, shown);
}

TEST_F(ProgressWindow, WithoutAnimationTheWindowStillCollapsesWhereItWas)
{
    // The window remembers where it was laid out whether it animated or not: with
    // nothing remembered it would have been moved to the unset rectangle.
    app->GetDisplayOptions().interfaceAnimation = 0;
    TKRCountedPtr<IKFPart> bar = ShownRow("Saving", 100.0f, 10.0f);
    const TKRRect shown = Client();
    EXPECT_EQ(window->GetRememberedBounds(), shown);
    window->moves.clear();
    window->RemoveProgress(bar);
    EXPECT_FALSE(window->IsShown());
    // A single move to the one-pixel strip, with no steps on the way.
    EXPECT_EQ(window->moves,
              std::vector<TKRRect>{TKRRect(shown.left, shown.top, shown.right, shown.top + 1)});
}

TEST_F(ProgressWindow, ABarRemovedWithinItsDelayNeverDrawsNorLaysOut)
{
    TKRCountedPtr<IKFPart> bar;
    window->AddProgress(TKRDynamicString("Quick"), bar, 10.0f);
    // The clock reaches 10 here and 15 below, both still within the delay.
    input.now += 10;
    window->SetProgressValue(4.0f, bar);
    window->AdvanceProgress(1.0f, bar);
    input.now += 5;
    window->SetProgressFraction(0.9f, bar);
    TKFProgressPart* part = window->GetProgressPart(0);
    EXPECT_FALSE(part->IsPrepared());
    // 4 is set, 1 is added to make 5, then the fraction 0.9 of the range 0 to 10 gives 9.
    EXPECT_EQ(part->GetCurrent(), 9.0f) << "the values are kept meanwhile";
    window->RemoveProgress(bar);
    // A row that never appeared leaves nothing to collapse, so its removal moves nothing either.
    EXPECT_TRUE(window->moves.empty());
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(TKFLeafPart::FromPart(bar)->GetParentLeafPtr());
}

TEST_F(ProgressWindow, ABarThatAppearsLateStartsEmptyAtTheValueItReached)
{
    TKRCountedPtr<IKFPart> bar;
    window->AddProgress(TKRDynamicString("Late"), bar, 100.0f);
    TKFProgressPart* part = window->GetProgressPart(0);
    input.now += 5;
    // Only 5 have passed: the value is kept, but nothing is shown.
    window->SetProgressValue(30.0f, bar);
    EXPECT_FALSE(window->IsShown());
    // 5 + 11 = 16, so the next value finds the delay over.
    input.now += 11;
    window->SetProgressValue(40.0f, bar);
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(part->IsPrepared());
    TKFRealRangeValue range = {KFValueTypeMultiReal32, 0.0f, 0.0f};
    part->GetValue(&range, KFValueTypeMultiReal32);
    // The value reached before the bar appeared becomes its minimum. It shows the way from 30 to
    // 100, and work done unseen does not fill it.
    EXPECT_EQ(range.minimum, 30.0f);
    EXPECT_EQ(range.maximum, 100.0f);
    EXPECT_EQ(part->GetCurrent(), 40.0f);
    // A fraction is one of the range the bar shows; a null part names the first bar.
    window->SetProgressFraction(0.5f, nullptr);
    // Half of the 70 between 30 and 100, counted from the minimum: 30 + 35 = 65. Taken from a
    // range starting at 0 it would be 50.
    EXPECT_EQ(part->GetCurrent(), 65.0f);
    window->AdvanceProgress(5.0f, bar);
    EXPECT_EQ(part->GetCurrent(), 70.0f);
    window->SetProgressTitle(TKRDynamicString("Later"), bar);
    EXPECT_EQ(KFText(window->GetTitlePart(0)->GetTitle()), "Later");
}

// What the worker is given and what it brings back. The plain pointers own nothing: the test's
// counted pointers must hold the window and the bar until the thread has ended.
struct WorkerCalls {
    TKFProgressWindow* window;
    IKFPart* bar;
    const TKRString* title;
    TKRCountedPtr<IKFPart> added;
    // Neither a row index nor -1, so a -1 afterwards proves that the worker's call came back with
    // it.
    int32_t found = 99;
};

// Makes the calls and checks nothing itself. Its results go into the record, and the test compares
// them on its own thread.
DWORD WINAPI CallFromWorker(LPVOID data)
{
    auto* calls = static_cast<WorkerCalls*>(data);
    calls->window->AddProgress(*calls->title, calls->added, 10.0f);
    calls->window->SetProgressValue(7.0f, calls->bar);
    calls->window->AdvanceProgress(1.0f, calls->bar);
    calls->window->SetProgressFraction(1.0f, calls->bar);
    calls->window->SetProgressTitle(*calls->title, calls->bar);
    calls->window->RemoveProgress(calls->bar);
    calls->window->AnimateToLayout();
    calls->found = calls->window->FindProgressIndex(calls->bar);
    return 0;
}

TEST_F(ProgressWindow, CallsFromAnotherThreadDoNothing)
{
    TKRCountedPtr<IKFPart> bar = ShownRow("Main", 10.0f, 2.0f);
    const TKRRect shown = Client();
    window->moves.clear();
    const TKRDynamicString title("Worker");
    WorkerCalls calls{window.Get(), bar.Get(), &title, {}, 99};
    HANDLE thread = CreateThread(nullptr, 0, CallFromWorker, &calls, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The record and the title are locals of this test, so the thread must have ended before they
    // are read or go out of scope.
    ASSERT_TRUE(KRJoinThread(thread));
    EXPECT_FALSE(calls.added);
    // The bar still has its row, yet a search from the other thread answers that it has none.
    EXPECT_EQ(calls.found, -1);
    EXPECT_EQ(window->CountRows(), 1u);
    EXPECT_EQ(window->GetProgressPart(0)->GetCurrent(), 2.0f);
    EXPECT_EQ(KFText(window->GetTitlePart(0)->GetTitle()), "Main");
    EXPECT_TRUE(window->moves.empty());
    EXPECT_EQ(Client(), shown);
}

// Without an application windows animate.
TEST(ProgressWindowAlone, WithoutAnApplicationTheLayoutAnimates)
{
    kfprogress::ResourceFile resources;
    ASSERT_TRUE(resources.IsOpen());
    // This test uses no fixture. It means something only if earlier tests have taken their
    // application down again.
    ASSERT_EQ(KFGetApplication(), nullptr);
    KRScriptedInput input;
    input.now = 1000;
    // Declared outside the block, so the results outlive the window and the desktop and are
    // compared after both have gone.
    TKRRect end;
    std::vector<TKRRect> moves;
    {
        KFStandInDesktop desktop{kDesktopOnScreen};
        TKRCountedPtr<RecordingWindow> window = RecordingWindow::Make();
        TKRCountedPtr<IKFPart> bar;
        window->AddProgress(TKRDynamicString("Alone"), bar, 10.0f);
        input.now += 16;
        window->SetProgressValue(1.0f, bar);
        // The end is read from the window and not worked out, so this test judges the steps and
        // not the placement.
        window->GetClientRect(end);
        moves = window->moves;
        window->Close();
    }
    ExpectGrowingSteps(moves, end);
    KFClearWindowList();
}

} // namespace
