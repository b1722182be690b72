// The multiple-value state of a part: the marker and its ancestor search, the mode, the
// mixed value, the passes and the gate of SetValue, on a part whose value is one number
// and whose steps write what they do into a log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/KFLeafPart.h"
#include "parts/KFNodePart.h"

namespace kfleafpartmultiplevaluestest {

// A value part of one 32-bit number: the store step takes it (changed when it differs),
// the value-changed step and ApplyValue note their calls.
class NumberPart : public TKFLeafPart {
public:
    // The flags go in as raw state bits, so a test can start from any combination, even one that
    // the mode and pass calls would not produce.
    static TKRCountedPtr<NumberPart> Make(uint8_t flags)
    {
        TKRCountedPtr<NumberPart> part;
        TKRCountedPtrOut<NumberPart>(&part).AdoptNew(new NumberPart);
        part->SetMultipleValueFlag(flags, true);
        return part;
    }
    // The path for values outside the mode. It takes the number without comparing it and does not
    // call the base class; value must point to an int32_t.
    void ApplyValue(const void* value, uint32_t, bool invalidate, bool notify) override
    {
        number = *static_cast<const int32_t*>(value);
        log.push_back("apply " + std::to_string(number) + Flags(invalidate, notify));
    }
    // The path for values inside a pass. The result tells the caller whether the number changed,
    // which decides whether the flags given with the value count at the end of the pass.
    bool StoreValue(const void* value, uint32_t) override
    {
        const int32_t before = number;
        number = *static_cast<const int32_t*>(value);
        log.push_back("store " + std::to_string(number));
        return number != before;
    }
    // Notes the type and both flags, so the log shows what a pass collected as well as that the
    // step ran.
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override
    {
        log.push_back("changed " + std::to_string(type) + Flags(invalidate, notify));
    }
    // Sends a value through SetValue, as a component would. It passes the address of a parameter,
    // valid only during the call, which is enough because both steps above copy the number out.
    void Give(int32_t value, bool invalidate = true, bool notify = true)
    {
        SetValue(&value, KFValueTypeInt32, invalidate, notify);
    }
    // Returns the log and leaves it empty, so each check sees only the steps since the last one.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    int32_t number = 0;
    std::vector<std::string> log;

private:
    // Adds nothing for a flag that is false; "apply 2 notify" therefore also states that no
    // invalidation was asked for.
    static std::string Flags(bool invalidate, bool notify)
    {
        return std::string(invalidate ? " invalidate" : "") + (notify ? " notify" : "");
    }
};

using Log = std::vector<std::string>;

const std::string kIn32 = std::to_string(KFValueTypeInt32);

TEST(MultipleValueState, ANewPartIsUnmarkedNotMixedAndOutOfTheMode)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    EXPECT_EQ(part->GetMultipleValueState(), 0);
    EXPECT_EQ(part->IsMarked(), 0);
    EXPECT_FALSE(part->IsMixedValue());
    EXPECT_FALSE(part->IsMultipleValueMode());
    part->SetMarked(7);
    EXPECT_EQ(part->IsMarked(), 7) << "the marker as stored";
}

// Switching on sets 0x04, but only when 0x01 is there. Switching off a part that is in the mode
// keeps just 0x01 and 0x02, so 0xFF becomes 0x03. A part already out of the mode is left alone,
// which is why 0x08 survives in the last case.
TEST(MultipleValueState, TheModeSwitchesOnOnlyForAPartThatTakesPartAndOffKeepsTwoBits)
{
    const struct {
        const char* what;
        uint8_t before;
        bool on;
        uint8_t after;
    } cases[] = {
        {"on without taking part", 0x00, true, 0x00},
        {"on with 0x02 alone", 0x02, true, 0x02},
        {"on taking part", 0x01, true, 0x05},
        {"on again changes nothing", 0x05 | 0x08 | 0x10, true, 0x05 | 0x08 | 0x10},
        {"off keeps 0x01 and 0x02", 0xFF, false, 0x03},
        {"off after a mixed pass", 0x01 | 0x04 | 0x08 | 0x40, false, 0x01},
        {"off when off changes nothing", 0x01 | 0x08, false, 0x01 | 0x08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKRCountedPtr<NumberPart> part = NumberPart::Make(c.before);
        part->SetMultipleValueMode(c.on);
        EXPECT_EQ(part->GetMultipleValueState(), c.after);
        EXPECT_EQ(part->IsMultipleValueMode(), (c.after & 0x04) != 0);
    }
}

// Read through the part interface as a component's code reads it: bit 2 alone counts.
TEST(MultipleValueState, StateBit2IsTheModeBitAndNoOther)
{
    // Each bit alone, then 0xFB, which is every bit except 0x04, and 0xFF, which has them all.
    for (uint8_t state : {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFB, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(state));
        TKRCountedPtr<NumberPart> part = NumberPart::Make(state);
        // Makes sure the state really is the one asked for before the bit is read from it.
        ASSERT_EQ(part->GetMultipleValueState(), state);
        IKFPart* side = part.Get();
        EXPECT_EQ(side->GetStateBit2(), (state & 0x04) != 0);
    }
    // It follows the mode as the owner switches it.
    TKRCountedPtr<NumberPart> part = NumberPart::Make(KFMultipleValueTakesPart);
    IKFPart* side = part.Get();
    EXPECT_FALSE(side->GetStateBit2());
    part->SetMultipleValueMode(true);
    EXPECT_TRUE(side->GetStateBit2());
    part->SetMultipleValueMode(false);
    EXPECT_FALSE(side->GetStateBit2());
}

TEST(MultipleValueState, SetMixedValueTurnsTheModeOnAndStaysMixedUntilANewPass)
{
    TKRCountedPtr<NumberPart> part = NumberPart::Make(KFMultipleValueTakesPart);
    part->SetMixedValue();
    EXPECT_TRUE(part->IsMultipleValueMode());
    EXPECT_TRUE(part->IsMixedValue());
    // In the mode but without a pass, so the value is ignored. The end that follows has no pass to
    // finish and leaves the mixed state alone.
    part->Give(4);
    part->EndMultipleValuePass(KFValueTypeInt32);
    EXPECT_TRUE(part->IsMixedValue()) << "no pass began";
    part->BeginMultipleValuePass();
    EXPECT_FALSE(part->IsMixedValue());

    part->SetMixedValue();
    part->SetMultipleValueMode(false);
    EXPECT_FALSE(part->IsMixedValue()) << "the mode off clears it";
    EXPECT_EQ(part->GetMultipleValueState(), KFMultipleValueTakesPart);

    // A part that takes no part stays out of the mode, mixed all the same.
    TKRCountedPtr<NumberPart> other = NumberPart::Make(0);
    other->SetMixedValue();
    EXPECT_FALSE(other->IsMultipleValueMode());
    EXPECT_TRUE(other->IsMixedValue());
    // Being mixed does not hold values back; only the mode does, and this part is not in it.
    other->Give(3);
    EXPECT_EQ(other->Take(), (Log{"apply 3 invalidate notify"})) << "outside the mode";
}

// Beginning needs both 0x01 and 0x04. It sets 0x10 and 0x20 and clears what the last pass left:
// 0xFF becomes 0x37. Ending then clears 0x10, and 0x20 stays on when no value came.
TEST(MultipleValueState, APassBeginsAndEndsOnlyInTheMode)
{
    const struct {
        const char* what;
        uint8_t before;
        uint8_t begun;
    } cases[] = {
        {"out of the mode", 0x01 | 0x08, 0x01 | 0x08},
        {"not taking part", 0x04 | 0x40, 0x04 | 0x40},
        {"in the mode", 0x01 | 0x04, 0x01 | 0x04 | 0x10 | 0x20},
        {"keeping 0x02, dropping the last pass", 0xFF, 0x07 | 0x10 | 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKRCountedPtr<NumberPart> part = NumberPart::Make(c.before);
        part->BeginMultipleValuePass();
        EXPECT_EQ(part->GetMultipleValueState(), c.begun);
        part->EndMultipleValuePass(KFValueTypeInt32);
        // Both bits must be set; either one alone leaves the state untouched by the begin and by
        // the end.
        const bool inMode = (c.before & 0x05) == 0x05;
        EXPECT_EQ(part->GetMultipleValueState(), inMode ? c.begun & ~0x10 : c.begun);
        EXPECT_TRUE(part->Take().empty()) << "a pass without values changes nothing";
    }
}

// The step runs if the pass ended mixed (0x08) or collected a flag: 0x40 becomes its invalidate
// argument and 0x80 its notify argument. Afterwards 0x10, 0x40 and 0x80 are gone and 0x08 stays,
// so 0xDD ends as 0x0D.
TEST(MultipleValueState, TheEndOfAPassRunsTheValueChangedStepOnceAsThePassAsked)
{
    const struct {
        const char* what;
        uint8_t atEnd; // besides taking part, the mode and a running pass
        Log steps;
        uint8_t after;
    } cases[] = {
        {"nothing changed", 0x00, {}, 0x05},
        {"changed, redraw asked", 0x40, {"changed " + kIn32 + " invalidate"}, 0x05},
        {"changed, notice asked", 0x80, {"changed " + kIn32 + " notify"}, 0x05},
        {"mixed without flags", 0x08, {"changed " + kIn32}, 0x0D},
        {"mixed with both", 0xC8, {"changed " + kIn32 + " invalidate notify"}, 0x0D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 0x15 is taking part (0x01), the mode (0x04) and a running pass (0x10), set directly
        // instead of through BeginMultipleValuePass.
        TKRCountedPtr<NumberPart> part = NumberPart::Make(0x15 | c.atEnd);
        part->EndMultipleValuePass(KFValueTypeInt32);
        EXPECT_EQ(part->Take(), c.steps);
        EXPECT_EQ(part->GetMultipleValueState(), c.after);
    }
}

// Flags are collected only from values that were stored and changed the number. With 5 given
// twice, the notify of the second is dropped; in the pass that turns mixed at 6, the 7 is not even
// stored and its invalidate is lost. A second value that differs makes the pass mixed even if the
// first one equalled the part's own 0.
TEST(MultipleValueState, InThePassTheGateKeepsTheFirstValueAndMarksADifferentOneMixed)
{
    struct Given {
        int32_t value;
        bool invalidate, notify;
    };
    const struct {
        const char* what;
        uint8_t flags;
        std::vector<Given> values;
        Log stored;
        bool mixed;
        int32_t shown;
        Log atEnd;
    } cases[] = {
        {"two equal values",
         KFMultipleValueTakesPart,
         {{5, true, false}, {5, true, true}},
         {"store 5", "store 5"},
         false,
         5,
         {"changed " + kIn32 + " invalidate"}},
        {"two different values",
         KFMultipleValueTakesPart,
         {{5, false, false}, {6, false, false}},
         {"store 5", "store 6"},
         true,
         6,
         {"changed " + kIn32}},
        {"a mixed pass takes no third value",
         KFMultipleValueTakesPart,
         {{5, false, false}, {6, false, true}, {7, true, true}},
         {"store 5", "store 6"},
         true,
         6,
         {"changed " + kIn32 + " notify"}},
        {"with 0x02 it keeps taking them",
         KFMultipleValueTakesPart | KFMultipleValueKeepsTaking,
         {{5, false, false}, {6, false, false}, {7, true, false}},
         {"store 5", "store 6", "store 7"},
         true,
         7,
         {"changed " + kIn32 + " invalidate"}},
        {"the first value equal to the part's",
         KFMultipleValueTakesPart,
         {{0, true, true}, {0, true, true}},
         {"store 0", "store 0"},
         false,
         0,
         {}},
        {"a second value that differs from a first equal to the part's",
         KFMultipleValueTakesPart,
         {{0, true, true}, {3, false, false}},
         {"store 0", "store 3"},
         true,
         3,
         {"changed " + kIn32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKRCountedPtr<NumberPart> part = NumberPart::Make(c.flags);
        // Must come before the pass begins, because beginning does nothing outside the mode.
        part->SetMultipleValueMode(true);
        part->BeginMultipleValuePass();
        for (const Given& g : c.values)
            part->Give(g.value, g.invalidate, g.notify);
        // The values reach StoreValue alone. ApplyValue must not run, and the value-changed step
        // waits for the end of the pass.
        EXPECT_EQ(part->Take(), c.stored) << "nothing but the store step in the pass";
        EXPECT_EQ(part->IsMixedValue(), c.mixed);
        EXPECT_EQ(part->number, c.shown);
        part->EndMultipleValuePass(KFValueTypeInt32);
        EXPECT_EQ(part->Take(), c.atEnd);
        EXPECT_EQ(part->IsMixedValue(), c.mixed) << "kept after the pass";
        EXPECT_TRUE(part->IsMultipleValueMode());
    }
}

TEST(MultipleValueState, OutsideAPassTheModeIgnoresValuesAndOutsideTheModeApplyTakesThem)
{
    TKRCountedPtr<NumberPart> part = NumberPart::Make(KFMultipleValueTakesPart);
    // The mode is still off, so this goes straight to ApplyValue with the flags as given.
    part->Give(2, false, true);
    EXPECT_EQ(part->Take(), (Log{"apply 2 notify"}));
    part->SetMultipleValueMode(true);
    part->Give(9);
    EXPECT_TRUE(part->Take().empty());
    EXPECT_EQ(part->number, 2) << "ignored without a pass";
    // An empty pass, to show that ending it closes the way for values again.
    part->BeginMultipleValuePass();
    part->EndMultipleValuePass(KFValueTypeInt32);
    part->Give(9);
    EXPECT_TRUE(part->Take().empty()) << "ignored once the pass ended";
}

// The part's own input: the scope lets one value through as outside the mode, and the
// values that value sets off meet the gate again.
class EchoingPart : public NumberPart {
public:
    // Needed beside NumberPart::Make, which would create a plain NumberPart without the echo.
    static TKRCountedPtr<EchoingPart> Make()
    {
        TKRCountedPtr<EchoingPart> part;
        TKRCountedPtrOut<EchoingPart>(&part).AdoptNew(new EchoingPart);
        part->SetMultipleValueFlag(KFMultipleValueTakesPart, true);
        return part;
    }
    // Sends a second value from within the first, as a part does whose input sets off a further
    // change.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        NumberPart::ApplyValue(value, type, invalidate, notify);
        if (echo) {
            // Cleared before the nested call. If that value were let through, it would arrive here
            // again, and with the flag still set the calls would never end.
            echo = false;
            Give(number + 100);
        }
    }
    bool echo = false;
};

TEST(MultipleValueState, ThePartsOwnInputPassesTheGateOnceAndWhatItSetsOffDoesNot)
{
    TKRCountedPtr<EchoingPart> part = EchoingPart::Make();
    part->SetMultipleValueMode(true);
    {
        // Lets one value through for as long as the object lives, and its destructor ends that.
        // The inner block is there to set the moment.
        TKFLeafPart::TOwnValueScope own(*part);
        part->echo = true;
        // The 4 uses up the scope's one pass. The echo of 104 arrives while the scope still lives
        // but meets the mode without a pass and is dropped, so the log has a single entry.
        part->Give(4, true, false);
    }
    EXPECT_EQ(part->Take(), (Log{"apply 4 invalidate"})) << "the echo was gated";
    part->Give(8);
    EXPECT_TRUE(part->Take().empty()) << "the scope ended";
    {
        // Ends without a value having been given; what it allowed must not remain for the next
        // one.
        TKFLeafPart::TOwnValueScope own(*part);
    }
    part->Give(8);
    EXPECT_TRUE(part->Take().empty()) << "an unused scope lets nothing through later";
}

// The search starts at the parent and stops at the first part whose marker is not 0. The tree is
// top, middle, part, and the markers are changed step by step to move the answer.
TEST(MultipleValueState, TheMarkedAncestorIsSoughtFromTheParentUp)
{
    TKRCountedPtr<TKFNodePart> top, middle;
    TKFNodePart::Create(top);
    TKFNodePart::Create(middle);
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    top->AddChild(middle);
    middle->AddChild(part);

    EXPECT_EQ(part->FindMarkedAncestor(), nullptr);
    part->SetMarked(1);
    EXPECT_EQ(part->FindMarkedAncestor(), nullptr) << "never the part itself";
    top->SetMarked(1);
    EXPECT_EQ(part->FindMarkedAncestor(), top->AsPart());
    // A marker of 2 counts just as 1 does, and the nearer ancestor wins over the marked top.
    middle->SetMarked(2);
    EXPECT_EQ(part->FindMarkedAncestor(), middle->AsPart()) << "the nearest";
    EXPECT_EQ(middle->FindMarkedAncestor(), top->AsPart());
    // Back at 0, the middle part is passed over and the search reaches the top again.
    middle->SetMarked(0);
    EXPECT_EQ(part->FindMarkedAncestor(), top->AsPart());
    top->AsPart()->Close();
}

} // namespace kfleafpartmultiplevaluestest
