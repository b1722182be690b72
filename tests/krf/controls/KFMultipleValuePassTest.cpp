// Multiple-value passes on the framework's value parts: which classes take part, and the
// passes an edit text and a check box go through: the value they keep, whether they
// end mixed (the edit text then showing its mixed text), the value-changed step the
// end of a pass runs and the messages 5 they send; and the own input of a part that is
// left in the mode.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KREvent.h"
#include "KRResourceFile.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFAction.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTable.h"
#include "support/KRStringListBytes.h"
#include "support/KRUIImageFile.h"
#include "support/ResourceFileBuilder.h"

namespace kfmultiplevaluepasstest {

using Log = std::vector<std::string>;

// Differs from every text the cases set, so a field that shows it can only be showing the mixed
// text.
const char kMixedText[] = "(several values)";

// Notes the value-changed steps of the class it extends.
template <class Base> class StepNoting : public Base {
public:
    // Creates the extending class directly and returns it by its own type, so that the test can
    // reach the noted steps.
    static TKRCountedPtr<StepNoting> Make()
    {
        TKRCountedPtr<StepNoting> part;
        TKRCountedPtrOut<StepNoting>(&part).AdoptNew(new StepNoting);
        return part;
    }
    // Notes the step first and then passes it on unchanged, so the part still does its usual work,
    // such as sending its message.
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override
    {
        // A string step with invalidate alone becomes "step str invalidate". Types other than
        // string and bool add no word.
        steps.push_back(std::string("step") + (type == KFValueTypeString ? " str" : "") +
                        (type == KFValueTypeBool ? " bool" : "") +
                        (invalidate ? " invalidate" : "") + (notify ? " notify" : ""));
        Base::ValueChanged(type, invalidate, notify);
    }
    Log steps;
};

// Counts the messages 5 that come up from the part.
class MessageCounter : public TKFActionResponder {
public:
    static TKRCountedPtr<MessageCounter> Make()
    {
        TKRCountedPtr<MessageCounter> counter;
        TKRCountedPtrOut<MessageCounter>(&counter).AdoptNew(new MessageCounter);
        return counter;
    }
    using TKFActionResponder::HandleMessage;
    // Answers 1 to every code but counts just the value-changed one.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        if (code == KFPartMessageValueChanged)
            ++changes;
        return 1;
    }
    int changes = 0;
};

// The program's string list of the mixed text as the current resource file.
class MixedText : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        // The mixed text is the first string of the list; the second is there so that taking the
        // wrong entry would show.
        b.Add(FourCC("STR#"), KFMixedValueStringList, KRStringListBytes({kMixedText, "unused"}));
        fFile.Open(b, "mixed.rsrc");
        fChain = MessageCounter::Make();
    }
    KRUIImageFile fFile;
    // One counter serves all the cases of a test, which is why the loops set its count back to 0.
    TKRCountedPtr<MessageCounter> fChain;
};

// Builds the string from the byte length, so the comparison covers the whole text and does not
// stop at a zero byte.
std::string TextOf(TKFEditTextPart* field)
{
    const TKRString& text = field->GetText();
    return std::string(text.GetCString(), text.GetByteLength());
}

// ---- which parts take part

TEST(MultipleValueParts, TheFrameworksValuePartsTakePartFromTheirConstruction)
{
    const std::set<std::string> valueParts = {
        "TKFIconButtonPart",       "TKFIconPopupPart",      "TKFLinearSliderPart",
        "TKFCircularSliderPart",   "TKFCheckboxPart",       "TKFColorPart",
        "TKFColorGradientPart",    "TKFDialPart",           "TKFRadioPart",
        "TKFRadioCluster",         "TKFEditTextPart",       "TKFImageControlPart",
        "TKFTextPopupPart",        "TKFLanguagePopupMenu",  "TKFOverlayImageControlPart",
        "TKFImageControlTextPart", "TKFMonitorChooserPart",
    };
    std::set<std::string> found;
    // Goes through the registered names but collects class names, so a class registered under
    // several names appears once in the set.
    for (const KFPartTableRow& row : KFPartTable()) {
        SCOPED_TRACE(row.registeredName);
        TKRCountedPtr<TKFLeafPart> part;
        KFCreateDefaultPart(TKRString255(row.registeredName), 0, &part, true);
        // Stops the test if a name makes no part, since the lines below use the pointer.
        ASSERT_TRUE(part);
        const uint8_t state = part->GetMultipleValueState();
        if (state & KFMultipleValueTakesPart)
            found.insert(row.className);
        // A part fresh from its construction may take part, but it must not already be in the mode
        // or mixed.
        EXPECT_EQ(state & ~KFMultipleValueTakesPart, 0) << "nothing but whether it takes part";
        EXPECT_EQ(part->IsMarked(), 0);
        part->AsPart()->Close();
    }
    // Comparing whole sets catches both a listed class that does not take part and an unlisted one
    // that does. A new value part therefore needs its class name added above.
    EXPECT_EQ(found, valueParts);
}

// ---- passes on an edit text and a check box

struct Given {
    // The text and the checked value of one entry belong together: both tests use the same rows
    // and the same 'mixed', so where two texts differ the checked values have to differ too, and
    // where they match both must match.
    const char* text; // the edit text's value
    uint8_t checked;  // the check box's
    bool invalidate, notify;
};

struct PassCase {
    const char* what;
    bool keepsTaking; // 0x02
    // When false, the values are set with the mode on but no pass open, and are expected to be
    // ignored.
    bool pass;        // a pass runs around the values
    std::vector<Given> values;
    bool mixed;
    // What each part shows afterwards (the edit text's text, the check box's value).
    std::string text;
    uint8_t checked;
    // The value-changed steps of the end of the pass (without the type), and the
    // messages 5 of the check box; the edit text never sends one for a value.
    Log steps;
    int messages;
};

// The step at the end carries the flags of the last value that was taken as new. In the first case
// the second "red" asks for a notice, but it equals the first and does not replace its flags, so
// the step is "invalidate" alone. After "red" and "blue" the pass is mixed and "green" is dropped
// with its flags; with keepsTaking set it is taken, and its flags reach the step.
const std::vector<PassCase>& PassCases()
{
    static const std::vector<PassCase> cases = {
        {"two equal values",
         false,
         true,
         {{"red", 1, true, false}, {"red", 1, true, true}},
         false,
         "red",
         1,
         {"step invalidate"},
         0},
        {"two equal values with a notice",
         false,
         true,
         {{"red", 1, false, true}, {"red", 1, false, false}},
         false,
         "red",
         1,
         {"step notify"},
         1},
        {"two different values",
         false,
         true,
         {{"red", 1, false, false}, {"blue", 0, false, false}},
         true,
         kMixedText,
         0,
         {"step"},
         0},
        {"a mixed pass takes no third value",
         false,
         true,
         {{"red", 1, false, false}, {"blue", 0, false, false}, {"green", 1, true, true}},
         true,
         kMixedText,
         0,
         {"step"},
         0},
        {"unless it keeps taking values",
         true,
         true,
         {{"red", 1, false, false}, {"blue", 0, false, false}, {"green", 1, true, true}},
         true,
         kMixedText,
         1,
         {"step invalidate notify"},
         1},
        {"a value outside a pass", false, false, {{"red", 1, true, true}}, false, "", 0, {}, 0},
    };
    return cases;
}

// The step as the type of the values names it.
Log Typed(const Log& steps, const char* type)
{
    // Puts the type word after "step", the first four characters: "step notify" with "str" becomes
    // "step str notify", and a bare "step" becomes "step str".
    Log typed;
    for (const std::string& step : steps)
        typed.push_back("step " + std::string(type) + step.substr(4));
    return typed;
}

TEST_F(MixedText, APassOnAnEditTextKeepsOneTextOrShowsTheMixedText)
{
    for (const PassCase& c : PassCases()) {
        SCOPED_TRACE(c.what);
        // A new part for each case, because the mode, the mixed state and the noted steps would
        // carry over into the next one.
        TKRCountedPtr<StepNoting<TKFEditTextPart>> field = StepNoting<TKFEditTextPart>::Make();
        field->SetNextResponder(fChain);
        field->SetMultipleValueFlag(KFMultipleValueKeepsTaking, c.keepsTaking);
        // The mode has to be on before the values arrive. It is what holds them back from taking
        // effect at once, both inside a pass and in the case without one.
        field->SetMultipleValueMode(true);
        fChain->changes = 0;
        if (c.pass)
            field->BeginMultipleValuePass();
        for (const Given& g : c.values) {
            // This string lives for one round of the loop, while the field's text is read after
            // the pass has ended, so the part must hold the value itself by then.
            const TKRDynamicString text(g.text);
            field->SetValue(&text, KFValueTypeString, g.invalidate, g.notify);
        }
        // Checked before the pass is closed, since closing it runs the one step the case expects.
        EXPECT_TRUE(field->steps.empty()) << "no step inside the pass";
        if (c.pass)
            field->EndMultipleValuePass(KFValueTypeString);
        EXPECT_EQ(field->IsMixedValue(), c.mixed);
        EXPECT_EQ(TextOf(field), c.text);
        EXPECT_EQ(field->steps, Typed(c.steps, "str"));
        EXPECT_EQ(fChain->changes, 0);
        field->AsPart()->Close();
    }
}

TEST_F(MixedText, APassOnACheckBoxKeepsOneValueOrEndsMixed)
{
    for (const PassCase& c : PassCases()) {
        SCOPED_TRACE(c.what);
        TKRCountedPtr<StepNoting<TKFCheckboxPart>> box = StepNoting<TKFCheckboxPart>::Make();
        box->SetNextResponder(fChain);
        box->SetMultipleValueFlag(KFMultipleValueKeepsTaking, c.keepsTaking);
        box->SetMultipleValueMode(true);
        fChain->changes = 0;
        if (c.pass)
            box->BeginMultipleValuePass();
        // The flags go in with every value, yet a notice asked for here may reach the chain no
        // earlier than the end of the pass.
        for (const Given& g : c.values)
            box->SetValue(&g.checked, KFValueTypeBool, g.invalidate, g.notify);
        EXPECT_TRUE(box->steps.empty()) << "no step inside the pass";
        EXPECT_EQ(fChain->changes, 0) << "no message inside the pass";
        if (c.pass)
            box->EndMultipleValuePass(KFValueTypeBool);
        EXPECT_EQ(box->IsMixedValue(), c.mixed);
        // 9 is neither of the check box's values, so a GetValue that wrote nothing would fail the
        // comparison.
        uint8_t checked = 9;
        box->GetValue(&checked, KFValueTypeBool);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(box->steps, Typed(c.steps, "bool"));
        // Agrees with the step above: one message where it says notify, none where it does not,
        // even if some value of the pass asked for one.
        EXPECT_EQ(fChain->changes, c.messages);
        box->AsPart()->Close();
    }
}

TEST_F(MixedText, AnEditTextSetMixedShowsTheTextOfTheListAndANewPassReplacesIt)
{
    TKRCountedPtr<TKFEditTextPart> field;
    TKFEditTextPart::Create(field);
    const TKRDynamicString before("12");
    // The field is not in the mode yet, so this value is taken at once, without a pass.
    field->SetValue(&before, KFValueTypeString, false, false);
    // Also turns the mode on by itself, as the next check shows; no SetMultipleValueMode call is
    // needed.
    field->SetMixedValue();
    EXPECT_TRUE(field->IsMultipleValueMode());
    EXPECT_TRUE(field->IsMixedValue());
    EXPECT_EQ(TextOf(field), kMixedText);

    field->BeginMultipleValuePass();
    // The same text as before the field was set mixed. A new pass starts with nothing to compare
    // against, so its single value ends it unmixed and replaces the shown text.
    const TKRDynamicString after("12");
    field->SetValue(&after, KFValueTypeString, true, false);
    field->EndMultipleValuePass(KFValueTypeString);
    EXPECT_FALSE(field->IsMixedValue());
    EXPECT_EQ(TextOf(field), "12") << "the mixed text is no value the pass compares with";
    field->AsPart()->Close();
}

TEST(MultipleValueParts, WithoutTheListTheMixedFieldShowsNoText)
{
    // Opens a resource file with no string list in it. The test does without the MixedText
    // fixture, whose file would supply the list.
    KRUIImageFile none;
    ResourceFileBuilder b;
    none.Open(b, "empty.rsrc");
    TKRCountedPtr<TKFEditTextPart> field;
    TKFEditTextPart::Create(field);
    const TKRDynamicString text("7");
    field->SetValue(&text, KFValueTypeString, false, false);
    field->SetMixedValue();
    // The earlier "7" must not stay visible either, as it would pass for a value all the owners
    // share.
    EXPECT_EQ(TextOf(field), "");
    field->AsPart()->Close();
}

// ---- own input in the mode

TEST_F(MixedText, AMixedCheckBoxStillTogglesFromItsKeyAndTellsTheChain)
{
    TKRCountedPtr<TKFCheckboxPart> box;
    TKFCheckboxPart::Create(box);
    box->SetNextResponder(fChain);
    // Puts the box into the mode with no pass open, so the value set next is ignored together with
    // its notice.
    box->SetMixedValue();
    const uint8_t on = 1;
    box->SetValue(&on, KFValueTypeBool, true, true);
    uint8_t checked = 9;
    box->GetValue(&checked, KFValueTypeBool);
    EXPECT_EQ(checked, 0) << "an owner's value outside a pass";
    EXPECT_EQ(fChain->changes, 0);

    TKRPlatformEvent space;
    space.character = 32;
    // Character 32 is the space, which toggles the box from 0 to 1. Input of the part's own takes
    // effect in spite of the mode and sends its message straight away.
    box->HandleCommandKey(&space);
    box->GetValue(&checked, KFValueTypeBool);
    EXPECT_EQ(checked, 1) << "the user's key";
    EXPECT_EQ(fChain->changes, 1);
    // The toggle does not clear the mixed state, so code that reacts to the message has to end it,
    // for example with a new pass.
    EXPECT_TRUE(box->IsMixedValue()) << "the owner decides what the user's value means";
    box->AsPart()->Close();
}

} // namespace kfmultiplevaluepasstest
