// The slider plug-ins, through the circular slider's: values in display units, the
// thumb count applied, undone and redone with the thumbs' values, the thumb boxes
// opened by the count, and a snap value the slider refuses; the linear slider's rail,
// scale, displayed range and track extent with the slider's own record.
#include <gtest/gtest.h>

#include <sstream>

#include "QMPluginTestSupport.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFLinearSliderPart.h"
#include "editors/parteditors/QMSlidersPEP.h"

namespace qmsliderpluginstest {

// The control lookups used here take signed 32-bit ids, so the four-character code is cast once,
// in this helper.
int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

std::string StateOf(TKFSlider* s)
{
    std::ostringstream out;
    out << QMText(s->GetTitle()) << "; " << s->GetMinimum() << ".." << s->GetMaximum() << ";";
    // Thumbs are counted from 1 and the images below from 0; the first thumb is GetValueAt(1) but
    // GetThumbImageID(0).
    for (int32_t i = 1; i <= s->GetThumbCount(); ++i)
        out << " " << s->GetValueAt(i);
    out << "; snap " << s->GetSnapValue() << "; type " << s->GetDisplayType() << "; texts "
        << s->GetTextLayout() << "; decimals " << s->GetDecimals() << "; images "
        << s->GetThumbImageID(0) << " " << s->GetThumbImageID(1) << " " << s->GetThumbImageID(2);
    return out.str();
}

// The value of a cluster is the id of its chosen button, the same form Press writes. A result of 0
// means the control wrote nothing or has no button chosen.
int32_t ChosenOf(QMPartEditorPlugin* plugin, const char* cluster)
{
    int32_t id = 0;
    QMControl<TKFLeafPart>(plugin, Code(cluster))->GetValue(&id, KFValueTypeInt32);
    return id;
}

// Sets only the field's value and broadcasts nothing, unlike Press; what is typed this way is
// picked up when the panel is applied.
void Type(QMPartEditorPlugin* plugin, const char* field, float value)
{
    QMField(plugin, Code(field))->SetValueAsReal32(value, true);
}

// As a click on one of the cluster's buttons.
void Press(QMPartEditorPlugin* plugin, const char* cluster, const char* button)
{
    TKFLeafPart* control = QMControl<TKFLeafPart>(plugin, Code(cluster));
    const int32_t id = Code(button);
    control->SetValue(&id, KFValueTypeInt32, true, false);
    // The broadcast comes after the value, so that a plug-in that reads the cluster on the message
    // finds the new button there.
    control->BroadcastValueChanged();
}

// Builds sliders with known settings. The tests open a panel on one with Fill, change its
// controls, and then check the slider itself after Apply, Undo and Redo.
class SliderPlugins : public QMPluginTest {
protected:
    // The number of values in the list is also the thumb count. Range and count are set before the
    // values, so the values arrive at a slider that already has their range and thumbs.
    TKFCircularSliderPart* NewSlider(int32_t displayType, float lo, float hi,
                                     std::initializer_list<float> thumbs)
    {
        TKRCountedPtr<TKFCircularSliderPart> made;
        TKFCircularSliderPart::Create(made);
        made->SetBounds(TKRRect(0, 0, 80, 30), false, false);
        made->SetDisplayType(displayType);
        made->SetRange(lo, hi, true);
        made->SetThumbCount(static_cast<int32_t>(thumbs.size()));
        std::vector<float> values(thumbs);
        // The type tells SetValue how many floats the buffer holds, so it has to follow the count:
        // {2, 5, 8} goes as a Vector3, two values as a Vector2 and one as a Real32.
        const uint32_t type = values.size() == 3   ? KFValueTypeVector3
                              : values.size() == 2 ? KFValueTypeVector2
                                                   : KFValueTypeReal32;
        made->SetValue(values.data(), type, false, false);
        // Title, snap and decimals get fixed values because the thumb count test compares with a
        // literal that starts with "Gain" and holds "snap 0" and "decimals 1".
        made->SetSliderTitle(TKRString255("Gain"));
        made->SetSnapValue(0.0f);
        made->SetDecimals(1);
        // The counted pointer ends with this function while the tests go on using the raw one, so
        // they depend on Hold keeping the part.
        return Hold(made);
    }

    // One thumb only, so the value is a plain Real32. Snap value and decimals stay at the slider's
    // defaults; a test that compares the whole state must read the decimals from the slider, as
    // the linear field test does.
    TKFLinearSliderPart* NewLinear(int32_t displayType, float lo, float hi, float thumb)
    {
        TKRCountedPtr<TKFLinearSliderPart> made;
        TKFLinearSliderPart::Create(made);
        made->SetBounds(TKRRect(0, 0, 140, 35), false, false);
        made->SetDisplayType(displayType);
        made->SetRange(lo, hi, true);
        made->SetValue(&thumb, KFValueTypeReal32, false, false);
        made->SetSliderTitle(TKRString255("Level"));
        return Hold(made);
    }
};

// Extends StateOf with the linear slider's own record. Rail images count from 1 to 3 and the two
// ends of the track extent from 0, and the flags print as 0 or 1.
std::string LinearStateOf(TKFLinearSliderPart* s)
{
    float lo = 0.0f;
    float hi = 0.0f;
    s->GetDisplayRange(lo, hi);
    std::ostringstream out;
    out << StateOf(s) << "; rail " << s->GetRailImageID(1) << " " << s->GetRailImageID(2) << " "
        << s->GetRailImageID(3) << "; scale " << s->GetScale() << "; custom " << s->HasCustomRange()
        << "; shown " << lo << ".." << hi << "; extent " << s->IsTrackExtentGiven() << " "
        << s->GetTrackExtent(0) << " " << s->GetTrackExtent(1);
    return out.str();
}

TEST_F(SliderPlugins, AnUntouchedApplyChangesNothing)
{
    for (int32_t count = 1; count <= 3; ++count) {
        SCOPED_TRACE(count);
        std::vector<float> thumbs = {0.2f, 0.4f, 0.6f};
        // Keeps the first count values, so two thumbs stand at 0.2 and 0.4.
        thumbs.resize(size_t(count));
        TKFCircularSliderPart* s = NewSlider(0, 0.0f, 1.0f, {});
        s->SetThumbCount(count);
        s->SetValue(thumbs.data(),
                    count == 3   ? KFValueTypeVector3
                    : count == 2 ? KFValueTypeVector2
                                 : KFValueTypeReal32,
                    false, false);
        // Taken before the panel is filled, so a change made by filling alone would show as well
        // as one made by applying.
        const std::string before = StateOf(s);
        Fill(&QMCircularSliderPEP::Create, s);
        // An action comes back even though no control was touched; its command is the one the
        // linear slider's panel is expected to give too.
        EXPECT_EQ(Apply(s)->GetCommand(), 23191);
        EXPECT_EQ(StateOf(s), before);
    }
}

// With display type 1 the panel shows a hundred times the slider's value: the range 0..1 reads 0
// and 100, and the thumb at 0.25 reads 25. Typing 50 must be divided again and arrive as 0.5.
TEST_F(SliderPlugins, ValuesAreShownAndReadInDisplayUnits)
{
    TKFCircularSliderPart* s = NewSlider(1, 0.0f, 1.0f, {0.25f});
    Fill(&QMCircularSliderPEP::Create, s);
    EXPECT_FLOAT_EQ(QMField(plugin, Code("SMin"))->GetValueAsReal32(), 0.0f);
    EXPECT_FLOAT_EQ(QMField(plugin, Code("SMax"))->GetValueAsReal32(), 100.0f);
    EXPECT_FLOAT_EQ(QMField(plugin, Code("SVa1"))->GetValueAsReal32(), 25.0f);
    Type(plugin, "SVa1", 50.0f);
    Apply(s);
    EXPECT_FLOAT_EQ(s->GetValueAt(1), 0.5f);
    EXPECT_EQ(s->GetDisplayType(), 1);
}

TEST_F(SliderPlugins, TheThumbCountIsAppliedUndoneAndRedoneWithTheValues)
{
    TKFCircularSliderPart* s = NewSlider(0, 0.0f, 10.0f, {3.0f});
    const std::string one = StateOf(s);
    Fill(&QMCircularSliderPEP::Create, s);
    // The count is pressed before the values are typed, in the order a user needs, since 'SVa2'
    // and 'SVa3' are closed while one thumb is chosen.
    Press(plugin, "SNbT", "RTh3");
    Type(plugin, "SVa1", 2.0f);
    Type(plugin, "SVa2", 5.0f);
    Type(plugin, "SVa3", 8.0f);
    Apply(s);
    const std::string three = StateOf(s);
    EXPECT_EQ(s->GetThumbCount(), 3);
    // The image ids are read from the slider because the test never sets them; everything else in
    // the line is fixed by NewSlider or typed above.
    EXPECT_EQ(three, "Gain; 0..10; 2 5 8; snap 0; type 0; texts 0; decimals 1; images " +
                         std::to_string(s->GetThumbImageID(0)) + " " +
                         std::to_string(s->GetThumbImageID(1)) + " " +
                         std::to_string(s->GetThumbImageID(2)));
    // Undo has to bring back the count and the value together: one thumb at 3, not one thumb at
    // the 2 typed for it.
    Undo();
    EXPECT_EQ(StateOf(s), one);
    Redo();
    EXPECT_EQ(StateOf(s), three);

    // Back to one: undo gives the three thumbs and their values again.
    Fill(&QMCircularSliderPEP::Create, s);
    // Only the count changes here. The first field still holds the 2 it was filled with, so that
    // is the thumb that stays.
    Press(plugin, "SNbT", "RTh1");
    Apply(s);
    EXPECT_EQ(s->GetThumbCount(), 1);
    EXPECT_FLOAT_EQ(s->GetValueAt(1), 2.0f);
    // A slider with one thumb no longer has the 5 and the 8, so they can come back only from what
    // the action kept.
    Undo();
    EXPECT_EQ(StateOf(s), three);
}

// Nothing is applied in this test: the boxes must open on the press itself, through the message it
// broadcasts. From one thumb the second press opens 'SVa2' and the third also 'SVa3'.
TEST_F(SliderPlugins, TheCountOpensTheSecondAndThirdThumbBoxes)
{
    const struct {
        const char* button;
        bool second, third;
    } rows[] = {{"RTh1", false, false}, {"RTh2", true, false}, {"RTh3", true, true}};
    TKFCircularSliderPart* s = NewSlider(0, 0.0f, 10.0f, {3.0f});
    Fill(&QMCircularSliderPEP::Create, s);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        Press(plugin, "SNbT", row.button);
        // Compares the field's own enabled flag from its part info, turned into a bool to match
        // the row.
        EXPECT_EQ(QMField(plugin, Code("SVa2"))->GetPartInfo().enabled != 0, row.second);
        EXPECT_EQ(QMField(plugin, Code("SVa3"))->GetPartInfo().enabled != 0, row.third);
    }
}

TEST_F(SliderPlugins, ClustersAndNumbersGoToTheirFields)
{
    TKFCircularSliderPart* s = NewSlider(0, 0.0f, 10.0f, {3.0f});
    Fill(&QMCircularSliderPEP::Create, s);
    // The third button of each cluster gives 2, so the buttons stand for values counted from 0.
    // The snap typed below still arrives as 2, which shows that the newly chosen display type does
    // not rescale numbers in the same apply.
    Press(plugin, "DOpt", "RDO3");
    Press(plugin, "RDPO", "RDP3");
    QMField(plugin, Code("NBDC"))->SetValueAsInt32(3, true);
    // The panel numbers the image fields from 1 and the slider from 0, so 'ST2I' ends up in
    // GetThumbImageID(1).
    QMField(plugin, Code("ST2I"))->SetValueAsInt32(1300, true);
    QMField(plugin, Code("SlTi"))->SetValueAsString(TKRString255("Pan"), true);
    Type(plugin, "SSpV", 2.0f);
    Apply(s);
    EXPECT_EQ(s->GetDisplayType(), 2);
    EXPECT_EQ(s->GetTextLayout(), 2);
    EXPECT_EQ(s->GetDecimals(), 3);
    EXPECT_EQ(s->GetThumbImageID(1), 1300);
    EXPECT_EQ(QMText(s->GetTitle()), "Pan");
    EXPECT_FLOAT_EQ(s->GetSnapValue(), 2.0f);

    // A snap outside 0 to 100 is held by the action but refused by the slider.
    Fill(&QMCircularSliderPEP::Create, s);
    // The slider now has display type 2, whose shown values are 57.29578 times its own, the
    // degrees in a radian. The roughly 8594.37 typed here comes down to 150, which is above 100
    // and so refused, leaving the 2 from the first apply.
    Type(plugin, "SSpV", 150.0f * 57.29578f);
    Apply(s);
    EXPECT_FLOAT_EQ(s->GetSnapValue(), 2.0f);
}

// Runs the linear slider's own fields together with those it shares with the circular one, in
// display type 1, where 100 shown is 1 in the slider.
TEST_F(SliderPlugins, TheLinearSlidersFieldsAreShownAppliedUndoneAndRedone)
{
    TKFLinearSliderPart* s = NewLinear(1, 0.0f, 2.0f, 0.5f);
    s->SetRailImageID(1, 300);
    s->SetScale(KFSliderScaleCentre);
    s->AsLinearSliderPart()->SetDisplayRange(0.5f, 1.5f);
    const std::string before = LinearStateOf(s);
    // No extent is given to this slider, so these are the two numbers it reports by itself. They
    // are kept from before the apply and expected unchanged after it.
    std::ostringstream extent;
    extent << s->GetTrackExtent(0) << " " << s->GetTrackExtent(1);
    Fill(&QMLinearSliderPEP::Create, s);
    EXPECT_EQ(QMField(plugin, Code("SR1I"))->GetValueAsInt32(), 300);
    EXPECT_EQ(ChosenOf(plugin, "SDSc"), Code("RDS3"));
    // Setting a displayed range does not turn the custom range on: the box is clear although
    // 0.5..1.5 was set above.
    EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("CstR"))));
    // The displayed range in the display units, as the slider's own values.
    EXPECT_FLOAT_EQ(QMField(plugin, Code("MnDp"))->GetValueAsReal32(), 50.0f);
    EXPECT_FLOAT_EQ(QMField(plugin, Code("MxDp"))->GetValueAsReal32(), 150.0f);
    EXPECT_FLOAT_EQ(QMField(plugin, Code("SVa1"))->GetValueAsReal32(), 50.0f);

    QMField(plugin, Code("SR2I"))->SetValueAsInt32(301, true);
    QMField(plugin, Code("SR3I"))->SetValueAsInt32(302, true);
    Press(plugin, "SDSc", "RDS4");
    QMBox(plugin, Code("CstR"))->SetChecked(true, true);
    Type(plugin, "MnDp", 20.0f);
    // The slider's level goes first: the new maximum holds the displayed range.
    Type(plugin, "SMax", 400.0f);
    // 300 shown is 3, beyond the old maximum of 2 and possible only under the new one of 4.
    Type(plugin, "MxDp", 300.0f);
    Type(plugin, "SVa1", 250.0f);
    Apply(s);
    const std::string after = LinearStateOf(s);
    // Each typed number comes back divided by 100: 400 as 4, 250 as 2.5, 20 and 300 as the shown
    // range 0.2..3. 'RDS4' gives scale 3, and the 0 after "extent" says that still no extent is
    // given.
    EXPECT_EQ(
        after,
        "Level; 0..4; 2.5; snap 0; type 1; texts 0; decimals " + std::to_string(s->GetDecimals()) +
            "; images " + std::to_string(s->GetThumbImageID(0)) + " " +
            std::to_string(s->GetThumbImageID(1)) + " " + std::to_string(s->GetThumbImageID(2)) +
            "; rail 300 301 302; scale 3; custom 1; shown 0.2..3; extent 0 " + extent.str());
    Undo();
    EXPECT_EQ(LinearStateOf(s), before);
    Redo();
    EXPECT_EQ(LinearStateOf(s), after);
}

// The range starts below zero and the custom range is on, so signs and flags have to survive being
// shown and read back. Both passes have the texts beside the rail, where the extent can be edited,
// once without a pair and once with 30 and 70.
TEST_F(SliderPlugins, AnUntouchedLinearApplyChangesNothing)
{
    for (const bool extent : {false, true}) {
        SCOPED_TRACE(extent);
        TKFLinearSliderPart* s = NewLinear(0, -1.0f, 1.0f, 0.25f);
        s->SetTextLayout(KFSliderTextsBeside);
        if (extent)
            s->SetTrackExtent(30.0f, 70.0f);
        s->SetCustomRange(true);
        s->AsLinearSliderPart()->SetDisplayRange(-0.5f, 0.5f);
        const std::string before = LinearStateOf(s);
        Fill(&QMLinearSliderPEP::Create, s);
        EXPECT_EQ(Apply(s)->GetCommand(), 23191);
        EXPECT_EQ(LinearStateOf(s), before);
    }
}

// 'UTVR' opens with texts beside the rail; 'TVRa' with that and a pair the slider keeps.
TEST_F(SliderPlugins, TheTrackExtentOpensOnlyBesideTheRailWithItsPair)
{
    // The flag box opens only in the rows with layout 2, and the pair only where that layout also
    // has a pair.
    const struct {
        int32_t layout;
        bool pair;
        bool flagOpen, pairOpen;
    } rows[] = {
        {0, false, false, false}, {0, true, false, false}, {1, true, false, false},
        {2, false, true, false},  {2, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.layout) + (row.pair ? " with" : " without"));
        TKFLinearSliderPart* s = NewLinear(0, 0.0f, 1.0f, 0.5f);
        s->SetTextLayout(row.layout);
        if (row.pair)
            s->SetTrackExtent(10.0f, 90.0f);
        Fill(&QMLinearSliderPEP::Create, s);
        EXPECT_EQ(QMBox(plugin, Code("UTVR"))->GetPartInfo().enabled != 0, row.flagOpen);
        // The tick follows the pair alone: in layouts 0 and 1 the box is closed but still ticked
        // when the slider keeps a pair.
        EXPECT_EQ(QMIsChecked(QMBox(plugin, Code("UTVR"))), row.pair);
        TKFLeafPart* pair = QMControl<TKFLeafPart>(plugin, Code("TVRa"));
        EXPECT_EQ(pair->GetPartInfo().enabled != 0, row.pairOpen);
        // Its fields follow the pair's own state.
        EXPECT_EQ(pair->FindPartByIDPtr(1, nullptr)->IsEnabled(), row.pairOpen);
    }
}

TEST_F(SliderPlugins, TheTrackExtentIsGivenAndTakenBack)
{
    TKFLinearSliderPart* s = NewLinear(0, 0.0f, 1.0f, 0.5f);
    s->SetTextLayout(KFSliderTextsBeside);
    Fill(&QMLinearSliderPEP::Create, s);
    // Ticked before the numbers are set, since the pair is closed as long as the slider has none.
    QMBox(plugin, Code("UTVR"))->SetChecked(true, true);
    TKFLeafPart* pair = QMControl<TKFLeafPart>(plugin, Code("TVRa"));
    // The two numbers are parts inside 'TVRa' with ids 1 and 2, so they are looked up through the
    // pair and not through the plug-in.
    dynamic_cast<TKFEditTextPart*>(pair->FindPartByIDPtr(1, nullptr))->SetValueAsReal32(20, true);
    dynamic_cast<TKFEditTextPart*>(pair->FindPartByIDPtr(2, nullptr))->SetValueAsReal32(60, true);
    Apply(s);
    EXPECT_TRUE(s->IsTrackExtentGiven());
    EXPECT_FLOAT_EQ(s->GetTrackExtent(0), 20.0f);
    EXPECT_FLOAT_EQ(s->GetTrackExtent(1), 60.0f);
    Undo();
    EXPECT_FALSE(s->IsTrackExtentGiven()) << "the slider lays its own track out again";

    // Unticked, the pair goes, whatever the fields hold.
    Redo();
    Fill(&QMLinearSliderPEP::Create, s);
    QMBox(plugin, Code("UTVR"))->SetChecked(false, true);
    Apply(s);
    EXPECT_FALSE(s->IsTrackExtentGiven());
}

} // namespace qmsliderpluginstest
