// The progress reporter over a 'Wind' 1500 of the real parts: loaded once, its progress
// part fed its range 0 to the total and its values, its static text the title, shown at
// the first display and hidden at the end without the final value. Parts of the two IDs
// but of other classes are left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KFProgressPart.h"
#include "controls/KFStaticTextPart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFValueRecords.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "windows/KFProgress.h"
#include "windows/KFWindow.h"

namespace {

// The bar's range as it answers it: {minimum, maximum}.
std::vector<float> Range(TKFProgressPart* bar)
{
    TKFRealRangeValue range = {KFValueTypeMultiReal32, -1.0f, -1.0f};
    bar->GetValue(&range, KFValueTypeMultiReal32);
    return {range.minimum, range.maximum};
}

std::string Title(TKFStaticTextPart* text) { return KFText(text->GetTitle()); }

enum class Kind { Bar, Text, Plain };

class Progress : public ApplicationTest {
protected:
    // A 'Wind' 1500 holding parts of the kinds and ids given.
    void InstallWindow(const std::vector<std::pair<Kind, int32_t>>& parts)
    {
        TKRCountedPtr<TKFWindow> window;
        TKFWindow::Create(window);
        for (const auto& p : parts) {
            TKRCountedPtr<TKFLeafPart> part;
            if (p.first == Kind::Bar) {
                TKRCountedPtr<TKFProgressPart> bar;
                TKFProgressPart::Create(bar);
                part = bar.Get();
            } else if (p.first == Kind::Text) {
                TKRCountedPtr<TKFStaticTextPart> text;
                TKFStaticTextPart::Create(text);
                text->SetTitle(TKRDynamicString("Before"));
                part = text.Get();
            } else {
                TKFLeafPart::Create(part);
            }
            part->SetPartID(p.second);
            window->AddChild(part);
        }
        const std::string record = KFWrittenRecord(window);
        window->Close();
        ResourceFileBuilder b;
        b.Add(KFCode("Wind"), KFProgressWindowID,
              std::vector<uint8_t>(record.begin(), record.end()));
        OpenResources(b);
    }
    void InstallBothParts()
    {
        InstallWindow({{Kind::Bar, KFProgressBarPartID}, {Kind::Text, KFProgressTextPartID}});
    }
};

TEST_F(Progress, TheBarTakesTheRangeAndTheValuesAndTheTextTheTitle)
{
    InstallBothParts();
    TKFProgress progress(false);
    EXPECT_EQ(progress.Begin(TKRDynamicString("Saving"), 10), KRNoErr);
    TKFLeafPart* window = progress.GetWindow();
    ASSERT_NE(window, nullptr);
    TKFProgressPart* bar = progress.GetBarPart();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(progress.GetTextPart(), nullptr);
    // The range in the bar's own order: a two-float record read as its range record would
    // have made the total the minimum.
    EXPECT_EQ(Range(bar), std::vector<float>({0.0f, 10.0f}));
    EXPECT_EQ(bar->GetCurrent(), 0.0f);
    EXPECT_EQ(Title(progress.GetTextPart()), "Saving");
    // Begin's own display came before the window: nothing shown yet.
    EXPECT_FALSE(window->IsShown());

    EXPECT_EQ(progress.SetValue(4), KRNoErr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(bar->GetCurrent(), 4.0f);
    // The value reached already is not set again.
    bar->SetRange(0.0f, 10.0f, 2.0f);
    progress.SetValue(4);
    EXPECT_EQ(bar->GetCurrent(), 2.0f);
    progress.Advance(3);
    EXPECT_EQ(bar->GetCurrent(), 7.0f);
    progress.SetValue(50); // clamped to the total
    EXPECT_EQ(progress.GetCurrent(), 10u);
    EXPECT_EQ(bar->GetCurrent(), 10.0f);
    progress.SetValue(9);
    EXPECT_EQ(bar->GetCurrent(), 9.0f);
}

TEST_F(Progress, FinishHidesTheWindowWithoutDrawingTheFinalValue)
{
    InstallBothParts();
    TKFProgress progress(false);
    progress.Begin(TKRDynamicString("Saving"), 10);
    TKFLeafPart* window = progress.GetWindow();
    ASSERT_NE(window, nullptr);
    TKFProgressPart* bar = progress.GetBarPart();
    ASSERT_NE(bar, nullptr);
    progress.SetValue(9);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(progress.Finish(), KRNoErr);
    EXPECT_EQ(progress.GetCurrent(), 10u);
    EXPECT_EQ(bar->GetCurrent(), 9.0f) << "the final value is never drawn";
    EXPECT_FALSE(window->IsShown());

    // Begun again, the same window takes the new numbers; finished, it draws nothing.
    progress.Begin(TKRDynamicString("Again"), 5);
    EXPECT_EQ(progress.GetWindow(), window);
    EXPECT_EQ(Range(bar), std::vector<float>({0.0f, 5.0f}));
    EXPECT_EQ(bar->GetCurrent(), 0.0f);
    EXPECT_EQ(Title(progress.GetTextPart()), "Again");
    progress.SetValue(2);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(bar->GetCurrent(), 0.0f);
}

// Without a display the numbers are still kept.
void RunWithoutDisplay(bool noWindow, bool loaded)
{
    TKFProgress progress(TKRDynamicString("Title"), 3, noWindow);
    EXPECT_EQ(progress.Begin(TKRDynamicString("Work"), 8), KRNoErr);
    EXPECT_EQ(progress.SetValue(5), KRNoErr);
    EXPECT_EQ(progress.GetCurrent(), 5u);
    EXPECT_EQ(progress.Finish(), KRNoErr);
    EXPECT_EQ(progress.GetCurrent(), 8u);
    EXPECT_STREQ(progress.GetTitle().GetCString(), "Work");
    EXPECT_EQ(progress.GetWindow() != nullptr, loaded);
    EXPECT_EQ(progress.GetBarPart(), nullptr);
    EXPECT_EQ(progress.GetTextPart(), nullptr);
}

TEST_F(Progress, NoWindowAskedLoadsNothing)
{
    InstallBothParts();
    RunWithoutDisplay(true, false);
}

TEST_F(Progress, AMissingResourceLeavesNoWindow) { RunWithoutDisplay(false, false); }

TEST_F(Progress, AWindowWithoutTheTwoPartsFeedsNothing)
{
    InstallWindow({{Kind::Bar, KFCode("Othr")}});
    RunWithoutDisplay(false, true);
}

TEST_F(Progress, PartsOfTheTwoIDsButOtherClassesAreLeftAlone)
{
    // A label where the bar belongs and a plain part where the text belongs.
    InstallWindow({{Kind::Text, KFProgressBarPartID}, {Kind::Plain, KFProgressTextPartID}});
    RunWithoutDisplay(false, true);
}

} // namespace
