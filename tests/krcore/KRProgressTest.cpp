// The numbers a progress object keeps, and what its display hook sees.
#include <gtest/gtest.h>

#include <vector>

#include "KRFixedString.h"
#include "KRProgress.h"

namespace {

// Records (value asked for, current at that moment) per display call.
class RecordingProgress : public TKRProgress {
public:
    // Holding both numbers shows the order inside the base: the hook runs before fCurrent takes
    // the new value, so currentThen is still the old one.
    struct Call {
        uint32_t value;
        uint32_t currentThen;
    };
    std::vector<Call> calls;
    KRErr answer = 0;
    // Leaves fCurrent alone, so the value the tests read back afterwards was stored by the base.
    KRErr ShowProgress(uint32_t value) override
    {
        calls.push_back({value, fCurrent});
        return answer;
    }
};

TEST(KRProgress, ConstructorsKeepTitleAndTotal)
{
    TKRProgress empty;
    EXPECT_EQ(0u, empty.GetTitle().GetByteLength());
    EXPECT_EQ(0u, empty.GetTotal());
    EXPECT_EQ(0u, empty.GetCurrent());

    TKRProgress given(TKRString31("Copying"), 40);
    EXPECT_STREQ("Copying", given.GetTitle().GetCString());
    EXPECT_EQ(40u, given.GetTotal());
    EXPECT_EQ(0u, given.GetCurrent());
    // The base shows nothing and answers 0 everywhere.
    EXPECT_EQ(0, given.SetValue(10));
    EXPECT_EQ(0, given.Advance(5));
    // Advance counts on from the current value: 10 + 5 = 15.
    EXPECT_EQ(15u, given.GetCurrent());
    EXPECT_EQ(0, given.Finish());
    // Finish goes to the total even though only 15 of 40 had been reached.
    EXPECT_EQ(40u, given.GetCurrent());
}

TEST(KRProgress, ValuesAreClampedAndTheHookSeesTheOldValue)
{
    struct Step {
        const char* what;
        int32_t advance; // used when set < 0
        // Wider than the uint32_t it feeds, so -1 can mark an Advance step without taking a usable
        // value away.
        int64_t set;
        uint32_t shown, after;
    };
    // The steps share one object and each starts where the last one ended, so their order matters:
    // 250 is cut to 100, then 100 - 40 = 60 and 60 + 15 = 75. From 75, advancing by -80 wraps to
    // 4294967291, which is above the total and becomes 100, not 0.
    const Step steps[] = {
        {"set inside", 0, 30, 30, 30},
        {"set above the total", 0, 250, 100, 100},
        {"advance down", -40, -1, 60, 60},
        {"advance up", 15, -1, 75, 75},
        {"set the same value again", 0, 75, 75, 75},
        {"advance below zero wraps and clamps", -80, -1, 100, 100},
        {"set zero", 0, 0, 0, 0},
    };
    RecordingProgress p;
    EXPECT_EQ(0, p.Begin(TKRString31("Working"), 100));
    ASSERT_EQ(1u, p.calls.size());
    EXPECT_EQ(0u, p.calls[0].value);
    uint32_t before = 0;
    for (const Step& s : steps) {
        p.calls.clear();
        if (s.set >= 0)
            p.SetValue(uint32_t(s.set));
        else
            p.Advance(s.advance);
        // One display call per step, also when the value stays the same.
        ASSERT_EQ(1u, p.calls.size()) << s.what;
        EXPECT_EQ(s.shown, p.calls[0].value) << s.what;
        EXPECT_EQ(before, p.calls[0].currentThen) << s.what;
        EXPECT_EQ(s.after, p.GetCurrent()) << s.what;
        before = p.GetCurrent();
    }
}

TEST(KRProgress, BeginRestartsAndFinishShowsTheTotal)
{
    RecordingProgress p;
    p.Begin(TKRString31("First"), 10);
    p.SetValue(7);
    // Drops the calls made by Begin and SetValue, so calls[0] below belongs to Finish.
    p.calls.clear();
    p.answer = 5; // the hook's answer is passed through
    EXPECT_EQ(5, p.Finish());
    ASSERT_EQ(1u, p.calls.size());
    EXPECT_EQ(10u, p.calls[0].value);
    EXPECT_EQ(7u, p.calls[0].currentThen);
    // A non-zero answer from the hook does not hold back the update: current still moves from 7 to
    // 10.
    EXPECT_EQ(10u, p.GetCurrent());

    p.answer = 0;
    p.calls.clear();
    EXPECT_EQ(0, p.Begin(TKRString31("Second"), 3));
    EXPECT_STREQ("Second", p.GetTitle().GetCString());
    EXPECT_EQ(3u, p.GetTotal());
    EXPECT_EQ(0u, p.GetCurrent());
    ASSERT_EQ(1u, p.calls.size());
    EXPECT_EQ(0u, p.calls[0].value);
    EXPECT_EQ(0u, p.calls[0].currentThen); // Begin clears current before showing 0
}

} // namespace
