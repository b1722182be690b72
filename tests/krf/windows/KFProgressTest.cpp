// The progress window: loaded once from 'Wind' 1500, its bar and text line fed typed
// values, shown at the first display and hidden at the end without the final value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "windows/KFProgress.h"
#include "windows/KFWindow.h"

namespace {

std::vector<std::string> g_values;

// Writes every value it is given as "id type=value".
class ValuePart : public TKFLeafPart {
public:
    static constexpr const char* kClassName = "TestProgressValuePart";
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<ValuePart>& out)
    {
        TKRCountedPtrOut<ValuePart>(&out).AdoptNew(new ValuePart);
    }
    void SetValue(const void* value, uint32_t type, bool, bool) override
    {
        std::string text = Code(GetPartID()) + " " + Code(type) + "=";
        if (type == KFValueTypeMultiReal32) {
            const auto* range = static_cast<const KFProgressRange*>(value);
            text += std::to_string(static_cast<int>(range->minimum)) + ".." +
                    std::to_string(static_cast<int>(range->maximum));
        } else if (type == KFValueTypeReal32) {
            text += std::to_string(static_cast<int>(*static_cast<const float*>(value)));
        } else if (type == KFValueTypeString) {
            text += static_cast<const TKRString*>(value)->GetCString();
        }
        g_values.push_back(text);
    }
    static std::string Code(uint32_t code)
    {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8)
            s += static_cast<char>((code >> shift) & 0xFF);
        return s;
    }
};

// For the whole run: a registration that goes leaves its entry in the table.
const TClassRegister<ValuePart> g_valuePartRegistration;

class Progress : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        g_values.clear();
    }
    // A 'Wind' 1500 holding parts of the ids given.
    void InstallWindow(const std::vector<int32_t>& ids)
    {
        TKRCountedPtr<TKFWindow> window;
        TKFWindow::Create(window);
        for (int32_t id : ids) {
            TKRCountedPtr<ValuePart> part;
            ValuePart::Create(part);
            part->SetPartID(id);
            window->AddChild(part);
        }
        const std::string record = KFWrittenRecord(window);
        window->Close();
        ResourceFileBuilder b;
        b.Add(KFCode("Wind"), KFProgressWindowID,
              std::vector<uint8_t>(record.begin(), record.end()));
        OpenResources(b);
    }
};

TEST_F(Progress, TheWindowIsLoadedOnceShownAtTheFirstDisplayAndHiddenWithoutTheFinalValue)
{
    InstallWindow({KFProgressBarPartID, KFProgressTextPartID});
    {
        TKFProgress progress(false);
        EXPECT_EQ(progress.Begin(TKRDynamicString("Saving"), 10), KRNoErr);
        TKFLeafPart* window = progress.GetWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(progress.GetBarPart(), nullptr);
        ASSERT_NE(progress.GetTextPart(), nullptr);
        // Begin's own display came before the window: nothing shown yet.
        EXPECT_FALSE(window->IsShown());
        EXPECT_EQ(g_values,
                  std::vector<std::string>({"Prog mr32=0..10", "Prog re32=0", "PTxt str =Saving"}));
        g_values.clear();

        EXPECT_EQ(progress.SetValue(4), KRNoErr);
        EXPECT_TRUE(window->IsShown());
        progress.SetValue(4); // reached already: the bar is not set again
        progress.Advance(3);
        progress.SetValue(50); // clamped to the total
        EXPECT_EQ(progress.GetCurrent(), 10u);
        progress.SetValue(9);
        EXPECT_EQ(progress.Finish(), KRNoErr);
        EXPECT_EQ(progress.GetCurrent(), 10u);
        EXPECT_FALSE(window->IsShown());
        EXPECT_EQ(g_values, std::vector<std::string>(
                                {"Prog re32=4", "Prog re32=7", "Prog re32=10", "Prog re32=9"}));
        g_values.clear();

        // Begun again, the same window takes the new numbers; finished, it draws nothing.
        progress.Begin(TKRDynamicString("Again"), 5);
        EXPECT_EQ(progress.GetWindow(), window);
        progress.SetValue(2);
        EXPECT_FALSE(window->IsShown());
        EXPECT_EQ(g_values,
                  std::vector<std::string>({"Prog mr32=0..5", "Prog re32=0", "PTxt str =Again"}));
    }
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
    EXPECT_TRUE(g_values.empty());
}

TEST_F(Progress, NoWindowAskedLoadsNothing)
{
    InstallWindow({KFProgressBarPartID, KFProgressTextPartID});
    RunWithoutDisplay(true, false);
}

TEST_F(Progress, AMissingResourceLeavesNoWindow) { RunWithoutDisplay(false, false); }

TEST_F(Progress, AWindowWithoutTheTwoPartsFeedsNothing)
{
    InstallWindow({KFCode("Othr")});
    RunWithoutDisplay(false, true);
}

} // namespace
