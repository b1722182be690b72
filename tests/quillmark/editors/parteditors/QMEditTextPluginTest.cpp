// The edit-text plug-in: the kind of value shown and applied through 'TxtT' and 'Four',
// 'MLin' only with text, the justification items, the value field reformatted when the
// kind is chosen, the record's other fields kept, and undo that gives back the old value
// and 'FilP' with the record.
#include <gtest/gtest.h>

#include <functional>

#include "QMPluginTestSupport.h"
#include "controls/KFEditTextPart.h"
#include "editors/parteditors/QMEditTextPEP.h"

namespace qmedittextplugintest {

// The same codes serve as part IDs, as pop-up items and as packed values, and the controls take
// all of them as int32_t, so the cast is made once here.
int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

// Each test makes a field, fills a panel from it, changes controls and applies. Kind() and Value()
// look their controls up in the plug-in on each call, so they need a Fill before them, and a
// pointer from one round is not carried into the next.
class EditTextPlugin : public QMPluginTest {
protected:
    // An edit text of the kind, right-justified, at most 40 characters.
    TKFEditTextPart* NewField(uint32_t kind)
    {
        TEditTextInfo info;
        info.textKind = kind;
        info.maxLength = 40;
        info.justification = KFEditTextJustifyRight;
        return NewField(info);
    }
    TKFEditTextPart* NewField(const TEditTextInfo& info)
    {
        // This counted pointer ends with the function. Hold takes the part over for the length of
        // the test, which is why a plain pointer can be handed back.
        TKRCountedPtr<TKFEditTextPart> made;
        TKFEditTextPart::Create(made);
        made->SetBounds(TKRRect(10, 10, 110, 30), false, false);
        made->SetTextInfo(info);
        return Hold(made);
    }
    TEditTextInfo InfoOf(TKFEditTextPart* field)
    {
        // The record is copied out and returned by value, so one taken before Apply stays a
        // picture of the old state to compare with.
        TEditTextInfo info;
        field->GetTextInfo(info);
        return info;
    }
    TKFLeafPart* Kind() { return QMControl<TKFLeafPart>(plugin, Code("TxtT")); }
    TKFEditTextPart* Value() { return QMField(plugin, Code("ETtl")); }
    // A choice in the pop-up as the user makes it: the value, then the message.
    void Choose(TKFLeafPart* popup, int32_t item)
    {
        // Both steps are needed where the reformatting of 'ETtl' is looked at, since the plug-in
        // acts on the message. Tests that only read the pop-up at Apply set its value without it.
        QMSetPopupValue(popup, item, true);
        popup->BroadcastValueChanged();
    }
};

TEST_F(EditTextPlugin, EachKindShowsItsItemAndAppliesUnchanged)
{
    // Integer and four-character kinds share the item 'TtnI'; only the 'Four' box tells them
    // apart, so the last row is the one that expects it ticked.
    const struct {
        uint32_t kind;
        const char* item;
        bool four;
    } rows[] = {{KFEditTextKindText, "TynA", false},
                {KFEditTextKindInteger, "TtnI", false},
                {KFEditTextKindReal, "TtlF", false},
                {KFEditTextKindFourChar, "TtnI", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        TKFEditTextPart* field = NewField(row.kind);
        // The value is set through the setter of its kind. A four-character value is an integer
        // whose bytes are the characters, so it goes in the same way as 42.
        if (row.kind == KFEditTextKindText)
            field->SetValueAsString(TKRString255("words"), false);
        else if (row.kind == KFEditTextKindReal)
            field->SetValueAsReal32(1.5f, false);
        else
            field->SetValueAsInt32(
                row.kind == KFEditTextKindFourChar ? int32_t(QMCodeOf("abcd")) : 42, false);
        // The text is read from the part before filling. It is the measure twice: for what 'ETtl'
        // shows, and for what the part holds after the value went through the panel and back.
        TKRDynamicString text;
        field->GetValueAsString(text);
        Fill(&QMEditTextPEP::Create, field);
        EXPECT_EQ(QMGetPopupValue(Kind()), Code(row.item));
        EXPECT_EQ(QMIsChecked(QMBox(plugin, Code("Four"))), row.four);
        EXPECT_EQ(QMFieldText(plugin, Code("ETtl")), QMText(text));
        const TEditTextInfo before = InfoOf(field);
        // Apply returns the base action, so the cast checks that the plug-in built its own class.
        // A null must stop the test here because the next check reads through it.
        auto* action = dynamic_cast<QMEditTextChangeAction*>(Apply(field));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetCommand(), QMEditTextChangeCommand);
        EXPECT_EQ(InfoOf(field).textKind, row.kind);
        EXPECT_EQ(InfoOf(field).justification, before.justification);
        EXPECT_EQ(InfoOf(field).maxLength, before.maxLength);
        TKRDynamicString after;
        field->GetValueAsString(after);
        EXPECT_EQ(QMText(after), QMText(text));
    }
}

TEST_F(EditTextPlugin, AFourTickedByHandIsClearAgainAfterRevert)
{
    TKFEditTextPart* field = NewField(KFEditTextKindInteger);
    Fill(&QMEditTextPEP::Create, field);
    QMBox(plugin, Code("Four"))->SetChecked(true, true);
    // Nothing was applied, so the part is still a plain integer. Filling again must therefore
    // clear the box as well as tick it; a filling that only ticked would leave the hand-made tick.
    plugin->UpdatePanelFromPart(field);
    EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("Four"))));
}

// 'MLin' comes from 'Mult' only for text; 'Four' makes an integer kind a code.
TEST_F(EditTextPlugin, TheKindItemAndTheBoxesGiveKindAndMultiLine)
{
    // Each box counts with one item only. 'TtnI' with both ticked gives the four-character kind
    // and multiLine 0; 'TynA' with 'Four' ticked stays text; 'TtlF' ignores both boxes.
    const struct {
        const char* item;
        bool four;
        bool mult;
        uint32_t kind;
        uint8_t multiLine;
    } rows[] = {
        {"TtnI", false, true, KFEditTextKindInteger, 0},
        {"TtnI", true, true, KFEditTextKindFourChar, 0},
        {"TynA", false, true, KFEditTextKindText, 1},
        {"TynA", true, false, KFEditTextKindText, 0},
        {"TtlF", true, true, KFEditTextKindReal, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        TKFEditTextPart* field = NewField(KFEditTextKindText);
        Fill(&QMEditTextPEP::Create, field);
        QMSetPopupValue(Kind(), Code(row.item), true);
        QMBox(plugin, Code("Four"))->SetChecked(row.four, true);
        QMBox(plugin, Code("Mult"))->SetChecked(row.mult, true);
        Apply(field);
        EXPECT_EQ(InfoOf(field).textKind, row.kind);
        EXPECT_EQ(InfoOf(field).multiLine, row.multiLine);
    }
}

TEST_F(EditTextPlugin, JustificationItemsAndAnyOtherAsEight)
{
    // The applied values are single bits, 1, 2, 4 and 8. 'Xxxx' stands for any item outside the
    // first three and ends as 8, the same as 'JstD'.
    const struct {
        int32_t item;
        uint32_t applied;
    } rows[] = {{Code("JstL"), 1},
                {Code("JstC"), 2},
                {Code("JstR"), 4},
                {Code("JstD"), 8},
                {Code("Xxxx"), 8}};
    for (const auto& row : rows) {
        TKFEditTextPart* field = NewField(KFEditTextKindText);
        Fill(&QMEditTextPEP::Create, field);
        // NewField justifies right, so a fresh panel must show 'JstR'. This checks the way from
        // record to item, the apply below the way from item to record.
        EXPECT_EQ(QMGetPopupValue(QMControl<TKFLeafPart>(plugin, Code("Just"))), Code("JstR"));
        QMSetPopupValue(QMControl<TKFLeafPart>(plugin, Code("Just")), row.item, true);
        Apply(field);
        EXPECT_EQ(InfoOf(field).justification, row.applied) << row.item;
    }
}

TEST_F(EditTextPlugin, ChoosingFloatOrIntegerRewritesTheValueAtOnce)
{
    TKFEditTextPart* field = NewField(KFEditTextKindText);
    Fill(&QMEditTextPEP::Create, field);
    // The text put in must suit the next choice: "12" reads as a number in either form, and "7.6"
    // has a fraction that the integer kind has to drop.
    Value()->SetValueAsString(TKRString255("12"), true);
    Choose(Kind(), Code("TynA"));
    EXPECT_EQ(QMFieldText(plugin, Code("ETtl")), "12") << "text leaves it";
    Choose(Kind(), Code("TtlF"));
    const std::string asFloat = QMFieldText(plugin, Code("ETtl"));
    // How many decimals the float form writes is left open. It must only differ from "12" and
    // still read as 12.0.
    EXPECT_NE(asFloat, "12");
    EXPECT_FLOAT_EQ(Value()->GetValueAsReal32(), 12.0f);
    Value()->SetValueAsString(TKRString255("7.6"), true);
    Choose(Kind(), Code("TtnI"));
    // The fraction is cut, not rounded: 7.6 becomes 7, where rounding would give 8.
    EXPECT_EQ(Value()->GetValueAsInt32(), 7);
    EXPECT_EQ(QMFieldText(plugin, Code("ETtl")).find('.'), std::string::npos);
}

TEST_F(EditTextPlugin, TheRecordsOtherFieldsStayAsTheyWere)
{
    TEditTextInfo dressed;
    dressed.textKind = KFEditTextKindReal;
    dressed.displayUnit = 3;
    dressed.decimals = 1;
    dressed.spacing = 2.5f;
    dressed.multiplier = 4.0f;
    dressed.units = 1;
    TKFEditTextPart* field = NewField(dressed);
    // The record is read back from the field instead of using the one set above, so a change made
    // by the part itself when it takes a record would not be blamed on the plug-in.
    const TEditTextInfo before = InfoOf(field);
    Fill(&QMEditTextPEP::Create, field);
    QMSetPopupValue(Kind(), Code("TtnI"), true);
    QMField(plugin, Code("MaxL"))->SetValueAsInt32(9, true);
    Apply(field);
    const TEditTextInfo after = InfoOf(field);
    EXPECT_EQ(after.displayUnit, before.displayUnit);
    EXPECT_EQ(after.decimals, before.decimals);
    EXPECT_EQ(after.spacing, before.spacing);
    EXPECT_EQ(after.multiplier, before.multiplier);
    EXPECT_EQ(after.units, before.units);
    // This shows that a record really was written. Without it the equalities above would also hold
    // for an apply that did nothing.
    EXPECT_EQ(after.maxLength, 9);
}

// Each field alone: applied, undone (the old value and 'FilP' come back with the old
// record), redone.
TEST_F(EditTextPlugin, EachFieldIsAppliedUndoneAndRedoneWithValueAndFilP)
{
    struct State {
        TEditTextInfo info;
        std::string text;
        bool fill;
    };
    // The value and 'FilP' are not in the text record, so they are read from the part separately
    // and kept beside it.
    auto stateOf = [this](TKFEditTextPart* f) {
        State s{InfoOf(f), "", f->IsFillParent()};
        TKRDynamicString text;
        f->GetValueAsString(text);
        s.text = QMText(text);
        return s;
    };
    auto same = [](const State& a, const State& b) {
        // Only what the panel edits is compared, field by field. A new control in the panel needs
        // its field here too, or its row below would seem to change nothing.
        return a.info.textKind == b.info.textKind && a.info.justification == b.info.justification &&
               a.info.maxLength == b.info.maxLength && a.info.rangeCheck == b.info.rangeCheck &&
               a.info.minimum == b.info.minimum && a.info.maximum == b.info.maximum &&
               a.info.showUnit == b.info.showUnit && a.info.multiLine == b.info.multiLine &&
               a.text == b.text && a.fill == b.fill;
    };
    using P = QMPartEditorPlugin*;
    auto popup = [](P p, const char* id) { return QMControl<TKFLeafPart>(p, Code(id)); };
    // Each change must differ from what a new integer field holding 21 shows, or the check after
    // Apply fails. So 'ShUn' is unticked, while 'Rang' and 'FilP' are ticked.
    const struct {
        const char* field;
        std::function<void(P)> change;
    } rows[] = {
        {"value",
         [](P p) { QMField(p, Code("ETtl"))->SetValueAsString(TKRString255("33"), true); }},
        {"kind", [&](P p) { QMSetPopupValue(popup(p, "TxtT"), Code("TtlF"), true); }},
        {"justification", [&](P p) { QMSetPopupValue(popup(p, "Just"), Code("JstC"), true); }},
        {"max length", [](P p) { QMField(p, Code("MaxL"))->SetValueAsInt32(5, true); }},
        {"range", [](P p) { QMBox(p, Code("Rang"))->SetChecked(true, true); }},
        {"minimum", [](P p) { QMField(p, Code("MinV"))->SetValueAsReal32(-3.0f, true); }},
        {"maximum", [](P p) { QMField(p, Code("MaxV"))->SetValueAsReal32(900.0f, true); }},
        {"shows unit", [](P p) { QMBox(p, Code("ShUn"))->SetChecked(false, true); }},
        {"fills parent", [](P p) { QMBox(p, Code("FilP"))->SetChecked(true, true); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        TKFEditTextPart* field = NewField(KFEditTextKindInteger);
        field->SetValueAsInt32(21, false);
        const State before = stateOf(field);
        Fill(&QMEditTextPEP::Create, field);
        // The change comes after Fill, which writes the part's values into the controls and would
        // cover an earlier edit.
        row.change(plugin);
        Apply(field);
        const State after = stateOf(field);
        EXPECT_FALSE(same(after, before)) << "the row changes something";
        Undo();
        EXPECT_TRUE(same(stateOf(field), before));
        // The number is checked besides the text, since the "kind" row turns the field into a real
        // and undo must bring back an integer that still reads 21.
        EXPECT_EQ(field->GetValueAsInt32(), 21);
        Redo();
        EXPECT_TRUE(same(stateOf(field), after));
    }
}

} // namespace qmedittextplugintest
