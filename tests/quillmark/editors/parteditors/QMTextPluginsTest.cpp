// The text and button plug-ins: filled from a part, changed in their panels, applied,
// undone and redone on the part; 'Just' through its two pop-ups, the dialog button's two
// levels in one action, and the text pop-up's menu title, title field and text style.
#include <gtest/gtest.h>

#include <functional>

#include "QMPluginTestSupport.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFRadioPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "controls/KFTextPopupPart.h"
#include "editors/parteditors/QMCheckboxPEP.h"
#include "editors/parteditors/QMDialogButtonPEP.h"
#include "editors/parteditors/QMRadioPEP.h"
#include "editors/parteditors/QMStaticTextPEP.h"
#include "editors/parteditors/QMTextButtonPEP.h"
#include "editors/parteditors/QMTextPopupPEP.h"

namespace qmtextpluginstest {

// Adds a static text maker and a pop-up lookup to the common plug-in fixture; the text pop-up
// tests derive from it in turn.
class TextPlugins : public QMPluginTest {
protected:
    // The justification is a parameter because the tests on 'Just' need particular bit patterns on
    // the part before the panel is filled.
    TKFStaticTextPart* NewStaticText(uint32_t just)
    {
        TKRCountedPtr<TKFStaticTextPart> made;
        TKFStaticTextPart::Create(made);
        made->SetBounds(TKRRect(10, 10, 90, 26), false, false);
        made->SetTitle(TKRString255("Label"));
        made->SetJustification(just);
        return Hold(made);
    }
    // Looks the control up in the current plug-in at each call, so it gives the right one after
    // every new Fill.
    TKFLeafPart* Popup(const char* id) { return QMControl<TKFLeafPart>(plugin, KFCode4(id)); }
    static int32_t KFCode4(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }
};

// A copy of the part's settings that a test can alter one field at a time to say what it expects.
// A field added here must also go into operator== and StateOf, or differences in it pass
// unnoticed.
struct TextState {
    std::string title;
    uint32_t just;
    bool wrap;
    bool upward;
    bool downward;
    uint16_t red;
    bool operator==(const TextState& o) const
    {
        return title == o.title && just == o.just && wrap == o.wrap && upward == o.upward &&
               downward == o.downward && red == o.red;
    }
};

TextState StateOf(TKFStaticTextPart* text)
{
    TextState s;
    s.title = QMText(text->GetTitle());
    s.just = text->GetJustification();
    s.wrap = text->GetWrap();
    // Fills both orientation flags at once through its reference parameters.
    text->GetOrientation(s.upward, s.downward);
    // Red alone stands for the colour, so the colour row below has to change red to be noticed.
    s.red = text->GetTextColor().red;
    return s;
}

// What the two pop-ups show for the part's bits and what applying them unchanged gives.
TEST_F(TextPlugins, JustShowsTheFirstBitOfEachGroupAndAppliesWhatIsShown)
{
    // The word holds two groups, and the first bit found in each decides. In the low group 0x01,
    // 0x02, 0x04 and 0x08 are items 2 to 5, and item 1 is no bit. In the cut group 0x40 is 'CtLf',
    // 0x10 'CtCn' and 0x20 'CtRt'. So 0x0C shows item 4 and applies as 0x04, 0x30 gives 0x10, and
    // 0x70 gives 0x40.
    const struct {
        uint32_t just;
        int32_t justItem;
        const char* cutItem;
        uint32_t applied;
    } rows[] = {
        {0x22, 3, "CtRt", 0x22}, {0x50, 1, "CtLf", 0x40}, {0x01, 2, "CtNo", 0x01},
        {0x0C, 4, "CtNo", 0x04}, {0x18, 5, "CtCn", 0x18}, {0x30, 1, "CtCn", 0x10},
        {0x70, 1, "CtLf", 0x40}, {0x00, 1, "CtNo", 0x00},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.just);
        TKFStaticTextPart* text = NewStaticText(row.just);
        Fill(&QMStaticTextPEP::Create, text);
        EXPECT_EQ(QMGetPopupValue(Popup("TJst")), row.justItem);
        EXPECT_EQ(QMGetPopupValue(Popup("TCut")), int32_t(QMCodeOf(row.cutItem)));
        Apply(text);
        EXPECT_EQ(text->GetJustification(), row.applied);
        Undo();
        // Undo must give back the whole old word, with bits the pop-ups cannot show: a part that
        // had 0x50 has it again, though applying left 0x40. The action therefore cannot rebuild
        // the old value from the items.
        EXPECT_EQ(text->GetJustification(), row.just);
    }
}

// Items chosen in the panel: values outside the known ones add no bit.
TEST_F(TextPlugins, JustTakesTheChosenItemsAndNothingForOthers)
{
    // Each result is the bit of one item joined with the bit of the other: item 5 with 'CtRt' is
    // 0x08 and 0x20, so 0x28; item 2 with 'CtLf' is 0x01 and 0x40, so 0x41. Item 7 is unknown and
    // adds nothing.
    const struct {
        int32_t justItem;
        const char* cutItem;
        uint32_t applied;
    } rows[] = {
        {5, "CtRt", 0x28}, {2, "CtLf", 0x41}, {7, "CtNo", 0x00}, {4, "CtCn", 0x14}, {1, "CtNo", 0},
    };
    for (const auto& row : rows) {
        // Starts with a bit set in each group, so a result such as 0x41 also shows that the old
        // bits are replaced and not added to.
        TKFStaticTextPart* text = NewStaticText(0x22);
        Fill(&QMStaticTextPEP::Create, text);
        QMSetPopupValue(Popup("TJst"), row.justItem, true);
        QMSetPopupValue(Popup("TCut"), int32_t(QMCodeOf(row.cutItem)), true);
        Apply(text);
        EXPECT_EQ(text->GetJustification(), row.applied) << row.justItem << " " << row.cutItem;
    }
    // Asks the conversion directly as well, so the answer for item 7 does not depend on what the
    // pop-up does with such an item.
    EXPECT_EQ(QMJustFromItems(7, int32_t(QMCodeOf("CtNo"))), 0u);
}

TEST_F(TextPlugins, EachStaticTextFieldIsAppliedUndoneAndRedone)
{
    // Each row pairs one change in the panel with the same change in the expected state, so every
    // field left out of a row is checked for staying as it was.
    const struct {
        const char* field;
        std::function<void(QMPartEditorPlugin*)> change;
        std::function<void(TextState&)> expect;
    } rows[] = {
        {"title",
         [](QMPartEditorPlugin* p) { QMField(p, 1)->SetValueAsString(TKRString255("New"), true); },
         [](TextState& s) { s.title = "New"; }},
        {"wrap", [](QMPartEditorPlugin* p) { QMBox(p, KFCode("Wrap"))->SetChecked(true, true); },
         [](TextState& s) { s.wrap = true; }},
        {"orientation",
         [](QMPartEditorPlugin* p) { QMBox(p, KFCode("Orie"))->SetChecked(false, true); },
         [](TextState& s) { s.upward = false; }},
        {"colour",
         [](QMPartEditorPlugin* p) {
             QMControl<TKFColorPart>(p, KFCode("TxtC"))->SetColor(TKRColorRGB16(0x8000, 1, 2));
         },
         [](TextState& s) { s.red = 0x8000; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        TKFStaticTextPart* text = NewStaticText(2);
        // The second orientation byte stays whatever the panel does.
        text->SetOrientation(true, true);
        const TextState before = StateOf(text);
        Fill(&QMStaticTextPEP::Create, text);
        row.change(plugin);
        // The expected state starts as a copy of the old one and the row alters its one field.
        TextState after = before;
        row.expect(after);
        QMPartChangeAction* action = Apply(text);
        EXPECT_EQ(action->GetCommand(), QMStaticTextChangeCommand);
        // The action that was applied must also be the newest entry of the window's history, which
        // is where undo has to find it.
        EXPECT_EQ(window->GetHistoryEntry(window->CountHistory() - 1), action);
        EXPECT_TRUE(StateOf(text) == after);
        Undo();
        EXPECT_TRUE(StateOf(text) == before);
        Redo();
        EXPECT_TRUE(StateOf(text) == after);
    }
}

// The radio button's title field has the plain id 1 and the checkbox's the code 'CTtl', so each is
// looked up in its own way. The second Fill puts the checkbox's plug-in in place of the radio
// button's.
TEST_F(TextPlugins, RadioAndCheckboxTitlesGoBothWays)
{
    TKRCountedPtr<TKFRadioPart> radio;
    TKFRadioPart::Create(radio);
    radio->SetTitle(TKRString255("One"));
    Hold(radio);
    Fill(&QMRadioPEP::Create, radio);
    EXPECT_EQ(QMFieldText(plugin, 1), "One");
    QMField(plugin, 1)->SetValueAsString(TKRString255("Two"), true);
    EXPECT_EQ(Apply(radio)->GetCommand(), QMRadioChangeCommand);
    EXPECT_EQ(QMText(radio->GetTitle()), "Two");
    Undo();
    EXPECT_EQ(QMText(radio->GetTitle()), "One");

    TKRCountedPtr<TKFCheckboxPart> box;
    TKFCheckboxPart::Create(box);
    box->SetTitle(TKRString255("Ask"));
    Hold(box);
    Fill(&QMCheckboxPEP::Create, box);
    EXPECT_EQ(QMFieldText(plugin, KFCode("CTtl")), "Ask");
    QMField(plugin, KFCode("CTtl"))->SetValueAsString(TKRString255("Tell"), true);
    EXPECT_EQ(Apply(box)->GetCommand(), QMCheckboxChangeCommand);
    EXPECT_EQ(QMText(box->GetTitle()), "Tell");
    Undo();
    EXPECT_EQ(QMText(box->GetTitle()), "Ask");
    Redo();
    EXPECT_EQ(QMText(box->GetTitle()), "Tell");
}

// One option ticked at a time; the dialog button's own id rides in the same action.
TEST_F(TextPlugins, DialogButtonOptionsAndIdInOneAction)
{
    using Get = bool (TKFTextButtonPart::*)() const;
    // Ties each option box of the panel to the getter that must report it. The getters belong to
    // the text button but can be called on the dialog button, which derives from it.
    const struct {
        int32_t control;
        Get get;
    } rows[] = {{2, &TKFTextButtonPart::HasOutline},
                {3, &TKFTextButtonPart::IsReturnKey},
                {4, &TKFTextButtonPart::IsEscapeKey},
                {5, &TKFTextButtonPart::IsFirst},
                {6, &TKFTextButtonPart::IsBold}};
    TKRCountedPtr<TKFDialogButtonPart> made;
    TKFDialogButtonPart::Create(made);
    made->SetTitle(TKRString255("OK"));
    // Starts at 1 and is set to 7 in each pass, so apply, undo and redo each have a visible effect
    // on the id.
    made->SetDialogButtonID(1);
    TKFDialogButtonPart* button = Hold(made);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        Fill(&QMDialogButtonPEP::Create, button);
        EXPECT_EQ(QMFieldText(plugin, 1), "OK");
        EXPECT_EQ(QMField(plugin, KFCode("RsID"))->GetValueAsInt32(), 1);
        // Three changes are made before one apply: an option, the button's id and the title. The
        // single Undo below must take all of them back.
        QMBox(plugin, row.control)->SetChecked(true, true);
        QMField(plugin, KFCode("RsID"))->SetValueAsInt32(7, true);
        QMField(plugin, 1)->SetValueAsString(TKRString255("Go"), true);
        QMPartChangeAction* action = Apply(button);
        // Checks the class of the action as well as its command, since it must be the dialog
        // button's own action to carry the id.
        EXPECT_NE(dynamic_cast<QMDialogButtonChangeAction*>(action), nullptr);
        EXPECT_EQ(action->GetCommand(), 23276);
        EXPECT_TRUE((button->*row.get)());
        // The other four options must still be off, so a box wired to the wrong option, or to two,
        // is caught.
        for (const auto& other : rows)
            if (other.control != row.control) {
                EXPECT_FALSE((button->*other.get)()) << other.control;
            }
        EXPECT_EQ(button->GetDialogButtonID(), 7);
        EXPECT_EQ(QMText(button->GetTitle()), "Go");
        Undo();
        EXPECT_FALSE((button->*row.get)());
        EXPECT_EQ(button->GetDialogButtonID(), 1);
        EXPECT_EQ(QMText(button->GetTitle()), "OK");
        Redo();
        EXPECT_TRUE((button->*row.get)());
        EXPECT_EQ(button->GetDialogButtonID(), 7);
        // Takes the redone change back, so that the next row again starts from id 1, title "OK"
        // and no options; otherwise this row's option would fail the check on the others.
        Undo();
    }
}

// The pop-up's menu is one of the built data's: its title is "Justification".
class TextPopupPlugin : public TextPlugins {
protected:
    // The typed title is always set, even when the menu's title is in use, so the tests can tell
    // which of the two the pop-up reports.
    TKFTextPopupPart* NewPopup(bool usesMenuTitle)
    {
        TKRCountedPtr<TKFTextPopupPart> made;
        TKFTextPopupPart::Create(made);
        made->SetBounds(TKRRect(10, 10, 150, 30), false, false);
        made->SetTitle(TKRString255("Typed"));
        made->SetMenuID(13100);
        made->SetUseMenuTitle(usesMenuTitle);
        return Hold(made);
    }
    // A lookup at each call and not a stored pointer, since every Fill makes a new plug-in with
    // new fields.
    TKFEditTextPart* Title() { return QMField(plugin, KFCode("PopT")); }
};

TEST_F(TextPopupPlugin, TheTitleFieldIsEnabledExactlyWhileMnuTIsClear)
{
    TKFTextPopupPart* popup = NewPopup(true);
    Fill(&QMTextPopupPEP::Create, popup);
    EXPECT_FALSE(Title()->IsEnabled());
    // The box is changed without an apply, and the title field has to follow straight away.
    QMBox(plugin, KFCode("MnuT"))->SetChecked(false, true);
    EXPECT_TRUE(Title()->IsEnabled()) << "at once";
    QMBox(plugin, KFCode("MnuT"))->SetChecked(true, true);
    EXPECT_FALSE(Title()->IsEnabled());
    // Fills the same panel from another pop-up while the title field is closed, so it is the
    // refill that must open it again.
    plugin->UpdatePanelFromPart(NewPopup(false));
    EXPECT_TRUE(Title()->IsEnabled());
}

// A pop-up with no menu has the id -1, and the field must show it with its sign.
TEST_F(TextPopupPlugin, NoMenuShowsMinusOne)
{
    TKFTextPopupPart* popup = NewPopup(false);
    popup->SetMenuID(-1);
    Fill(&QMTextPopupPEP::Create, popup);
    EXPECT_EQ(QMField(plugin, KFCode("MnID"))->GetValueAsInt32(), -1);
}

// With 'MnuT' ticked the typed title is not applied; undo gives back the title the
// pop-up had before, not the menu's.
TEST_F(TextPopupPlugin, WithMnuTTheMenuGivesTheTitleAndUndoGivesTheOldOneBack)
{
    TKFTextPopupPart* popup = NewPopup(false);
    // Makes sure the title starts as the typed one; without that the check after Undo would prove
    // nothing.
    ASSERT_EQ(QMText(popup->GetTitle()), "Typed");
    Fill(&QMTextPopupPEP::Create, popup);
    QMBox(plugin, KFCode("MnuT"))->SetChecked(true, true);
    // The field is closed by now but still takes a value set from code, which gives the apply a
    // typed title to ignore.
    Title()->SetValueAsString(TKRString255("Ignored"), true);
    Apply(popup);
    EXPECT_TRUE(popup->UsesMenuTitle());
    EXPECT_EQ(QMText(popup->GetTitle()), "Justification");
    Undo();
    EXPECT_FALSE(popup->UsesMenuTitle());
    EXPECT_EQ(QMText(popup->GetTitle()), "Typed");
    Redo();
    EXPECT_EQ(QMText(popup->GetTitle()), "Justification");
}

TEST_F(TextPopupPlugin, TheFieldsGoBothWaysAndTheTextStyleSurvives)
{
    TKFTextPopupPart* popup = NewPopup(false);
    TKRTextStyle style = popup->GetPopupTextStyle();
    // Size 17 makes the style differ from the one the pop-up came with, so an apply that reset the
    // style would be noticed. The test changes no style in the panel, and so the style must be the
    // same after apply, undo and redo.
    style.SetSize(17);
    popup->SetTextStyle(style);
    Fill(&QMTextPopupPEP::Create, popup);
    Title()->SetValueAsString(TKRString255("Shown"), true);
    QMField(plugin, KFCode("MnID"))->SetValueAsInt32(13101, true);
    // Turns the box to the opposite of what the pop-up does now, so the test needs no particular
    // default.
    QMBox(plugin, KFCode("DrwS"))->SetChecked(!popup->DrawsSelectedItem(), true);
    // Still the old setting, because the box has changed only the panel; it is the value that Undo
    // has to restore.
    const bool draws = popup->DrawsSelectedItem();
    EXPECT_EQ(Apply(popup)->GetCommand(), QMTextPopupChangeCommand);
    EXPECT_EQ(QMText(popup->GetTitle()), "Shown");
    EXPECT_EQ(popup->GetMenuID(), 13101);
    EXPECT_EQ(popup->DrawsSelectedItem(), !draws);
    EXPECT_TRUE(popup->GetPopupTextStyle().Equals(style));
    Undo();
    EXPECT_EQ(QMText(popup->GetTitle()), "Typed");
    EXPECT_EQ(popup->GetMenuID(), 13100);
    EXPECT_EQ(popup->DrawsSelectedItem(), draws);
    EXPECT_TRUE(popup->GetPopupTextStyle().Equals(style));
    Redo();
    EXPECT_EQ(QMText(popup->GetTitle()), "Shown");
    EXPECT_EQ(popup->GetMenuID(), 13101);
    EXPECT_TRUE(popup->GetPopupTextStyle().Equals(style));
}

// The counterpart of the dialog button test: all five options start on and each row turns one off,
// so here the other four must stay on.
TEST_F(TextPlugins, TextButtonOptionsGoOneByOneUnderTheirCommand)
{
    using Get = bool (TKFTextButtonPart::*)() const;
    const struct {
        int32_t control;
        Get get;
    } rows[] = {{2, &TKFTextButtonPart::HasOutline},
                {3, &TKFTextButtonPart::IsReturnKey},
                {4, &TKFTextButtonPart::IsEscapeKey},
                {5, &TKFTextButtonPart::IsFirst},
                {6, &TKFTextButtonPart::IsBold}};
    TKRCountedPtr<TKFTextButtonPart> made;
    TKFTextButtonPart::Create(made);
    // Turns on every option in one call and hands the button its own face image id back, so that
    // the image is not changed by the way.
    made->Setup(KFTextButtonOutline | KFTextButtonReturnKey | KFTextButtonEscapeKey |
                    KFTextButtonBold | KFTextButtonFirst,
                TKRString255("Go"), made->GetFaceImageID());
    TKFTextButtonPart* button = Hold(made);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        Fill(&QMTextButtonPEP::Create, button);
        // Stops the test if the box is not ticked, since clearing it would then change nothing and
        // the later checks would say little about it.
        ASSERT_TRUE(QMIsChecked(QMBox(plugin, row.control)));
        QMBox(plugin, row.control)->SetChecked(false, true);
        QMPartChangeAction* action = Apply(button);
        EXPECT_NE(dynamic_cast<QMTextButtonChangeAction*>(action), nullptr);
        EXPECT_EQ(action->GetCommand(), QMTextButtonChangeCommand);
        EXPECT_FALSE((button->*row.get)());
        for (const auto& other : rows)
            if (other.control != row.control) {
                EXPECT_TRUE((button->*other.get)()) << other.control;
            }
        Undo();
        EXPECT_TRUE((button->*row.get)());
        Redo();
        EXPECT_FALSE((button->*row.get)());
        // After the redo one option is off; this puts it on again, so the next row starts with all
        // five.
        Undo();
    }
}

} // namespace qmtextpluginstest
