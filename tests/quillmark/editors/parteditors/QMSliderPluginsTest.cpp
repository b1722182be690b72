// The slider plug-ins, through the circular slider's: values in display units, the
// thumb count applied, undone and redone with the thumbs' values, the thumb boxes
// opened by the count, and a snap value the slider refuses.
#include <gtest/gtest.h>

#include <sstream>

#include "QMPluginTestSupport.h"
#include "controls/KFCircularSliderPart.h"
#include "editors/parteditors/QMSlidersPEP.h"

namespace {

int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

std::string StateOf(TKFSlider* s)
{
    std::ostringstream out;
    out << QMText(s->GetTitle()) << "; " << s->GetMinimum() << ".." << s->GetMaximum() << ";";
    for (int32_t i = 1; i <= s->GetThumbCount(); ++i)
        out << " " << s->GetValueAt(i);
    out << "; snap " << s->GetSnapValue() << "; type " << s->GetDisplayType() << "; texts "
        << s->GetTextLayout() << "; decimals " << s->GetDecimals() << "; images "
        << s->GetThumbImageID(0) << " " << s->GetThumbImageID(1) << " " << s->GetThumbImageID(2);
    return out.str();
}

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
    control->BroadcastValueChanged();
}

class SliderPlugins : public QMPluginTest {
protected:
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
        const uint32_t type = values.size() == 3   ? KFValueTypeVector3
                              : values.size() == 2 ? KFValueTypeVector2
                                                   : KFValueTypeReal32;
        made->SetValue(values.data(), type, false, false);
        made->SetSliderTitle(TKRString255("Gain"));
        made->SetSnapValue(0.0f);
        made->SetDecimals(1);
        return Hold(made);
    }
};

} // namespace

TEST_F(SliderPlugins, AnUntouchedApplyChangesNothing)
{
    for (int32_t count = 1; count <= 3; ++count) {
        SCOPED_TRACE(count);
        std::vector<float> thumbs = {0.2f, 0.4f, 0.6f};
        thumbs.resize(size_t(count));
        TKFCircularSliderPart* s = NewSlider(0, 0.0f, 1.0f, {});
        s->SetThumbCount(count);
        s->SetValue(thumbs.data(),
                    count == 3   ? KFValueTypeVector3
                    : count == 2 ? KFValueTypeVector2
                                 : KFValueTypeReal32,
                    false, false);
        const std::string before = StateOf(s);
        Fill(&QMCircularSliderPEP::Create, s);
        EXPECT_EQ(Apply(s)->GetCommand(), 23191);
        EXPECT_EQ(StateOf(s), before);
    }
}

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
    Press(plugin, "SNbT", "RTh3");
    Type(plugin, "SVa1", 2.0f);
    Type(plugin, "SVa2", 5.0f);
    Type(plugin, "SVa3", 8.0f);
    Apply(s);
    const std::string three = StateOf(s);
    EXPECT_EQ(s->GetThumbCount(), 3);
    EXPECT_EQ(three, "Gain; 0..10; 2 5 8; snap 0; type 0; texts 0; decimals 1; images " +
                         std::to_string(s->GetThumbImageID(0)) + " " +
                         std::to_string(s->GetThumbImageID(1)) + " " +
                         std::to_string(s->GetThumbImageID(2)));
    Undo();
    EXPECT_EQ(StateOf(s), one);
    Redo();
    EXPECT_EQ(StateOf(s), three);

    // Back to one: undo gives the three thumbs and their values again.
    Fill(&QMCircularSliderPEP::Create, s);
    Press(plugin, "SNbT", "RTh1");
    Apply(s);
    EXPECT_EQ(s->GetThumbCount(), 1);
    EXPECT_FLOAT_EQ(s->GetValueAt(1), 2.0f);
    Undo();
    EXPECT_EQ(StateOf(s), three);
}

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
        EXPECT_EQ(QMField(plugin, Code("SVa2"))->GetPartInfo().enabled != 0, row.second);
        EXPECT_EQ(QMField(plugin, Code("SVa3"))->GetPartInfo().enabled != 0, row.third);
    }
}

TEST_F(SliderPlugins, ClustersAndNumbersGoToTheirFields)
{
    TKFCircularSliderPart* s = NewSlider(0, 0.0f, 10.0f, {3.0f});
    Fill(&QMCircularSliderPEP::Create, s);
    Press(plugin, "DOpt", "RDO3");
    Press(plugin, "RDPO", "RDP3");
    QMField(plugin, Code("NBDC"))->SetValueAsInt32(3, true);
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
    Type(plugin, "SSpV", 150.0f * 57.29578f);
    Apply(s);
    EXPECT_FLOAT_EQ(s->GetSnapValue(), 2.0f);
}
