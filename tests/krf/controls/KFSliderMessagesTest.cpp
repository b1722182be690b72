// What reaches a slider as messages (its own value notice and a child's, bound values
// and ranges, the number field's commit) and its keys, the linear slider's keys over a
// custom display range among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFSliderTestSupport.h"

namespace kfslidermessagestest {

using namespace kfslider;
using V = std::vector<float>;

// A slider of the base under a log, 200 x 20 so that its regions are laid out.
struct Chain {
    // The log is the slider's next responder, so it hears what the slider sends and what it passes
    // on.
    Chain()
    {
        slider->SetNextResponder(log.Get());
        slider->SetBounds(TKRRect(0, 0, 200, 20), false, false);
    }
    // The slider is closed while both members still exist.
    ~Chain() { slider->Close(); }
    // Declared before the slider and therefore destroyed after it, since the slider was given its
    // bare pointer.
    TKRCountedPtr<Log> log = Log::Make();
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
};

TEST(SliderMessages, TheSlidersOwnValueNoticeAndAChildsCarryNoValueAndGoOnUnread)
{
    Chain c;
    // The values are listed from the first thumb to the last. Index 1, the 40 here, is the current
    // thumb that the tests below move.
    SetAll(c.slider, {0, 40, 100});
    // The notice of the slider itself: no data, and a record it might carry is not its
    // value to take.
    c.slider->BroadcastValueChanged();
    // As a bound value this record would move the thumb from 40 to 75. It is ignored because the
    // slider itself is the sender.
    TKFRealValue record = {KFValueTypeReal32, 75.0f};
    EXPECT_EQ(c.slider->HandleMessage(KFPartMessageValueChanged, c.slider->AsResponder(),
                                      reinterpret_cast<intptr_t>(&record)),
              0);
    EXPECT_EQ(Values(c.slider), V({0, 40, 100}));
    // A child's notice: no data either.
    TKRCountedPtr<TKFLeafPart> child;
    TKFLeafPart::Create(child);
    c.slider->AddChild(child);
    child->BroadcastValueChanged();
    EXPECT_EQ(Values(c.slider), V({0, 40, 100}));
    // Two entries for the two broadcasts, each with its first sender. The direct call of
    // HandleMessage adds none.
    EXPECT_EQ(c.log->Codes(), std::vector<uint32_t>({5, 5}));
    EXPECT_EQ(c.log->senders[0], c.slider->AsResponder());
    EXPECT_EQ(c.log->senders[1], child->AsResponder());
    // Message 15 without a record changes nothing either.
    EXPECT_EQ(c.slider->HandleMessage(KFPartMessageAutoUpdateValue, nullptr, 0), 0);
    EXPECT_EQ(Values(c.slider), V({0, 40, 100}));
}

TEST(SliderMessages, ABoundIntegerOrRealSetsTheCurrentThumbTimesTheDataScale)
{
    // The value is multiplied by the data scale, then snapped and kept in the range: 3 * 2.5 =
    // 7.5, -4 becomes 0, and 12.4 with a snap of 5 goes to the nearest multiple, 10. Codes 15 and
    // 5 have the same effect here.
    const struct {
        uint32_t code;
        uint32_t type;
        float value;
        float scale;
        float snap;
        float thumb;
    } cases[] = {
        {15, KFValueTypeInt32, 10, 1, 0, 10},       {15, KFValueTypeInt32, 10, 1, 1, 10},
        {5, KFValueTypeInt32, 10, 1, 0, 10},        {15, KFValueTypeInt32, 3, 2.5f, 0, 7.5f},
        {15, KFValueTypeInt32, -4, 1, 0, 0},        {15, KFValueTypeReal32, 2.5f, 2, 0, 5},
        {5, KFValueTypeReal32, 33.3f, 1, 0, 33.3f}, {15, KFValueTypeReal32, 12.4f, 1, 5, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "message " << k.code << " value " << k.value << " scale "
                                        << k.scale << " snap " << k.snap);
        Chain c;
        TKRCountedPtr<TKFLeafPart> sender;
        // The sender is neither the slider nor one of its children. That is why message 5 is read
        // as a value here, unlike in the test before.
        TKFLeafPart::Create(sender);
        c.slider->GetPartInfo().dataScale = k.scale;
        c.slider->SetSnapValue(k.snap);
        uint8_t answer;
        if (k.type == KFValueTypeInt32) {
            // The record must fit the type it names: an integer travels in one struct and a real
            // in the other.
            TKFTypedValue record = {k.type, static_cast<int32_t>(k.value)};
            answer = c.slider->HandleMessage(k.code, sender->AsResponder(),
                                             reinterpret_cast<intptr_t>(&record));
        } else {
            TKFRealValue record = {k.type, k.value};
            answer = c.slider->HandleMessage(k.code, sender->AsResponder(),
                                             reinterpret_cast<intptr_t>(&record));
        }
        EXPECT_EQ(answer, 0) << "the message goes on";
        EXPECT_FLOAT_EQ(c.slider->GetValueAt(1), k.thumb);
        EXPECT_TRUE(c.log->heard.empty()) << "nothing is notified";
    }
}

TEST(SliderMessages, ABoundRangeKeepsTheThumbsButBringsEveryOneIntoIt)
{
    for (uint32_t type : {KFValueTypeCurvePointsReal, KFValueTypeCurvePointsInt}) {
        SCOPED_TRACE(type == KFValueTypeCurvePointsReal ? "mcpr" : "mcpi");
        Chain c;
        // Five thumbs with the second one current, so three lie behind it. The range 20 to 60
        // moves 0 and 10 up to 20, leaves 50 alone and brings 90 and 100 down to 60.
        SetAll(c.slider, {0, 10, 50, 90, 100});
        c.slider->SelectThumb(1);
        TKFRealRangeValue real = {type, 20, 60};
        // The integer record has four more numbers before its range. The 7s make a reader that
        // takes the range from the wrong place fail.
        TKFBoundIntegerRangeValue whole = {type, {7, 7, 7, 7}, 20, 60};
        const intptr_t data = type == KFValueTypeCurvePointsReal
                                  ? reinterpret_cast<intptr_t>(&real)
                                  : reinterpret_cast<intptr_t>(&whole);
        EXPECT_EQ(c.slider->HandleMessage(KFPartMessageAutoUpdateValue, nullptr, data), 0);
        // The later thumbs too, not only those up to the current one.
        EXPECT_EQ(Values(c.slider), V({20, 20, 50, 60, 60}));
    }
    // A record of another type changes nothing.
    Chain c;
    SetAll(c.slider, {0, 10, 100});
    TKFTypedValue other = {KFValueTypeBool, 1};
    c.slider->HandleMessage(KFPartMessageAutoUpdateValue, nullptr,
                            reinterpret_cast<intptr_t>(&other));
    EXPECT_EQ(Values(c.slider), V({0, 10, 100}));
}

TEST(SliderMessages, TheFieldsCommitSetsTheCurrentThumbAndGoesUpAsTheSlidersNotice)
{
    for (int32_t type : {KFSliderDisplayFactor, KFSliderDisplayHundredths}) {
        SCOPED_TRACE(type);
        Chain c;
        c.slider->SetDisplayType(type);
        // The range fits the display: 0 to 100 as a factor, 0 to 1 in hundredths.
        c.slider->SetRange(0.0f, type == KFSliderDisplayFactor ? 100.0f : 1.0f, true);
        TKRCountedPtr<Member> member = Member::Make();
        c.slider->AddProceduralMember(member);
        c.slider->RequestBringToFront(true);
        TSliderEditText* field = c.slider->GetField();
        // An ASSERT, because the field is used through this pointer right below.
        ASSERT_NE(field, nullptr);
        c.log->Clear();
        // The text is set without a notice first, so that the broadcast in the next step is the
        // one commit the slider sees.
        field->SetValueAsReal32(42.0f, false);
        field->BroadcastValueChanged();
        // The field shows 42 in both rounds. In hundredths that stands for 42 / 100 = 0.42 on the
        // slider.
        EXPECT_FLOAT_EQ(c.slider->GetValueAt(1), type == KFSliderDisplayFactor ? 42.0f : 0.42f);
        // The field's own notice ends at the slider. The one that gets to the log has the slider
        // as its sender.
        EXPECT_EQ(c.log->Codes(), std::vector<uint32_t>({5})) << "once, taken by the slider";
        EXPECT_EQ(c.log->senders[0], c.slider->AsResponder());
        EXPECT_TRUE(member->values.empty()) << "the commit does not update the binding";
    }
}

TEST(SliderMessages, KeysStepTheCurrentThumbBySnapOrOneShownUnitTenTimesWithShift)
{
    // Keys 1 and 4 jump to the ends, 11 and 12 move by ten units, and 28 and 29 by one, or by ten
    // with shift. A unit is 1 for type 0 and 0.01 for type 1, unless a snap value replaces it:
    // with snap 5 and shift, 50 + 10 * 5 = 100. Results are kept in the range, so 95 + 10 gives
    // 100 and 0.5 - 1 gives 0.
    const struct {
        int16_t key;
        bool shift;
        int32_t type;
        float snap;
        float start;
        float expected;
    } cases[] = {
        {1, false, 0, 0, 50, 0},        {4, false, 0, 0, 50, 100},
        {11, false, 0, 0, 50, 60},      {12, false, 0, 0, 50, 40},
        {28, false, 0, 0, 50, 49},      {29, false, 0, 0, 50, 51},
        {29, true, 0, 0, 50, 60},       {28, true, 0, 0, 50, 40},
        {29, false, 0, 5, 50, 55},      {29, true, 0, 5, 50, 100},
        {28, false, 0, 0, 0.5f, 0},     {11, false, 0, 0, 95, 100},
        {29, false, 1, 0, 0.5f, 0.51f}, {29, true, 1, 0, 0.5f, 0.6f},
        {28, false, 1, 0, 0.5f, 0.49f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "key " << k.key << (k.shift ? " shift" : "") << " type "
                                        << k.type << " snap " << k.snap);
        Chain c;
        c.slider->SetDisplayType(k.type);
        c.slider->SetRange(0.0f, k.type == 1 ? 1.0f : 100.0f, true);
        float start = k.start;
        c.slider->SetThumbValues(1, &start, 1, false, false, false);
        c.slider->SetSnapValue(k.snap);
        TKRCountedPtr<Member> member = Member::Make();
        c.slider->AddProceduralMember(member);
        // Setting up the slider may have been logged too. After this the single "5" can come only
        // from the key.
        c.log->Clear();
        EXPECT_TRUE(Press(c.slider, k.key, k.shift));
        // Values such as 0.51 have no exact form as a float, hence the tolerance.
        EXPECT_NEAR(c.slider->GetValueAt(1), k.expected, 1e-6);
        EXPECT_EQ(c.log->Codes(), std::vector<uint32_t>({5}));
        ASSERT_EQ(member->values.size(), 1u);
        // Unlike the field's commit, a key press does update the bound member, once and with the
        // new value.
        EXPECT_NEAR(member->values[0], k.expected, 1e-6);
    }
    // Other keys go to the next responder.
    Chain c;
    // Press answers true here as well, so it is the log's list of keys that shows the slider
    // passed this one on.
    EXPECT_TRUE(Press(c.slider, 'a'));
    EXPECT_EQ(c.log->keys, std::vector<int16_t>({'a'}));
    EXPECT_EQ(Values(c.slider), V({0, 100, 100}));
}

TEST(SliderMessages, TheLinearSlidersKeysOverACustomRangeKeepToItWithoutShift)
{
    // Within the custom range of 20 to 40, keys 1 and 4 go to its ends, and 11 and 12 move by a
    // tenth of its width, 2, without a notice. With shift, 1 and 4 go to 0 and 100, the ends of
    // the full range, and do notify. Key 29 takes its usual step of 1 and notifies too.
    const struct {
        int16_t key;
        bool shift;
        float expected;
        bool notified;
    } cases[] = {
        {1, false, 20, false},  {4, false, 40, false}, {11, false, 32, false},
        {12, false, 28, false}, {4, true, 100, true},  {1, true, 0, true},
        {29, false, 31, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "key " << k.key << (k.shift ? " shift" : ""));
        TKRCountedPtr<Log> log = Log::Make();
        TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
        slider->SetNextResponder(log.Get());
        // The display range is narrower than the full one and counts for the keys once the custom
        // range is switched on.
        slider->SetDisplayRange(20.0f, 40.0f);
        slider->SetCustomRange(true);
        float thirty = 30.0f;
        slider->SetThumbValues(1, &thirty, 1, false, false, false);
        EXPECT_TRUE(Press(slider, k.key, k.shift));
        EXPECT_FLOAT_EQ(slider->GetValueAt(1), k.expected);
        EXPECT_EQ(log->heard.size(), k.notified ? 1u : 0u);
        // Log and slider are made anew for each case, so the slider is closed before both go out
        // of scope.
        slider->Close();
    }
}

} // namespace kfslidermessagestest
