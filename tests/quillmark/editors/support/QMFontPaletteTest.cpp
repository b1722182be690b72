// The font palette over a scripted font list: its menu (the interface fonts, then the
// system fonts the filter takes, a repeated name once), choosing fonts, faces and sizes,
// what goes to the property drawer with and without auto-apply, showing a style, and the
// style applied to a visual editor's selection through the drawer, undoably. The font
// menu's item part: its text in its own font, its rectangle and its size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRFont.h"
#include "KRGraphicContext.h"
#include "KRMenuBar.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFAction.h"
#include "core/QMPreferences.h"
#include "editors/support/QMFontPalette.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "menus/KFMenu.h"
#include "quillmark/editors/visual/QMVisualEditorTestSupport.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedFonts.h"
#include "support/StreamTestSupport.h"

namespace qmfontpalettetest {

using namespace qmtest;
using records::Code;

// The drawer as the palette sees it: what reaches it is recorded, then passed on.
class RecordingDrawer : public TQMPartEditorWindow {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // The message carries a pointer to the style, so the style itself is copied here and a
        // test can compare it after the call has returned. The two lists grow together: senders[i]
        // sent styles[i].
        if (code == QMApplyTextStyleMessage) {
            styles.push_back(*reinterpret_cast<const TKRTextStyle*>(data));
            senders.push_back(sender);
        }
        // The base class still gets the message, since the undo test needs the real drawer to
        // restyle its target.
        return TQMPartEditorWindow::HandleMessage(code, sender, data);
    }
    std::vector<TKRTextStyle> styles;
    std::vector<TKFResponder*> senders;
};

// The list is built to try the menu's filter: a second Arial of face 1, Gill under two kinds, and
// a font of kind Other. Zapf also has face 1 but is of the alternate kind, and the menu is
// expected to keep it, so the face alone does not rule a font out.
std::vector<KRScriptedFace> Faces()
{
    KRScriptedFace gillManaged{"Gill", 0, KRFontKindAlternate, 0, ""};
    KRScriptedFace zapf{"Zapf", 1, KRFontKindAlternate, 0, ""};
    KRScriptedFace other{"Other", 0, KRFontKindOther, 0, ""};
    // The order counts. The TrueType Gill stands before the alternate one, and the menu test tells
    // by the kind which of the two was kept.
    return {{"Arial", 0, KRFontKindTrueType, 0, ""},
            {"Arial", 1, KRFontKindTrueType, 0, ""},
            {"Gill", 0, KRFontKindTrueType, 0, ""},
            gillManaged,
            zapf,
            other};
}

// Each test gets a freshly opened palette over the scripted fonts and a recording drawer in the
// place of the program's property drawer. The helpers act as the user would: they set a control's
// value and then broadcast the change the palette listens for.
class FontPalette : public VisualEditorFixture {
protected:
    void SetUp() override
    {
        VisualEditorFixture::SetUp();
        // The scripted fonts must be there before the palette opens, as its menu is compared with
        // them right after opening.
        fonts = std::make_unique<KRScriptedFontList>(Faces(), "Arial");
        // The palette writes this preference when its checkbox changes, so it is reset before
        // opening; otherwise a test that switched auto-apply on could affect the next one.
        QMGetPreferences()->fontPaletteAutoApply = 0;
        palette = QMOpenFontPalette();
        ASSERT_NE(palette, nullptr);
        // The recorder is made after the palette is open, so the tests begin with empty lists
        // whatever opening does.
        TKRCountedPtrOut<RecordingDrawer>(&drawer).AdoptNew(new RecordingDrawer);
        g_QMPropertyDrawer = drawer.Get();
    }
    void TearDown() override
    {
        // The panels close first, while the drawer and the scripted fonts still exist. The base
        // fixture, set up first, is taken down last.
        QMCloseVisualEditorPanels();
        drawer = nullptr;
        fonts.reset();
        VisualEditorFixture::TearDown();
    }
    // The result is not tested for null by the helpers below, so the id must be that of a control
    // in the palette.
    TKFLeafPart* Control(uint32_t id) { return palette->FindPartByIDPtr(int32_t(id), nullptr); }
    void Changed(uint32_t id) { Control(id)->BroadcastValueChanged(); }
    void Choose(int32_t tag)
    {
        // Selection and broadcast together make one change. The auto-apply test counts on that:
        // each Choose or Check adds one sent style.
        palette->GetFontMenu()->SetSelectedAction(tag, false);
        Changed(QMFontMenuID);
    }
    void Check(uint32_t id, bool on)
    {
        // The cast is unchecked, so this helper takes only the ids of checkboxes.
        static_cast<TKFCheckboxPart*>(Control(id))->SetChecked(on, false);
        Changed(id);
    }
    bool Enabled(uint32_t id) { return Control(id)->GetPartInfo().enabled != 0; }
    std::string Sample() { return KFText(palette->GetSample()->GetTitle()); }
    // The menu's items: text and tag.
    std::vector<std::pair<std::string, int32_t>> Items()
    {
        std::vector<std::pair<std::string, int32_t>> out;
        TKFMenu* menu = palette->GetFontMenu()->GetMenu();
        // A popup without a menu gives an empty list, which the size assertion in the menu test
        // then reports. The text is asked of the popup and the tag of the item's own record.
        for (int16_t i = 0; menu && i < menu->CountItems(); ++i) {
            TKRCountedPtr<TKFMenu> item;
            menu->GetItem(i, item);
            TKRDynamicString text;
            palette->GetFontMenu()->GetItemText(i, text);
            out.emplace_back(KFText(text), item->GetCommand());
        }
        return out;
    }
    int32_t TagOf(const std::string& name)
    {
        // The menu is read anew at each call and the first match wins. Zero means not found, the
        // same answer FindFontTag gives for a name it does not hold.
        for (const auto& item : Items())
            if (item.first == name)
                return item.second;
        return 0;
    }

    std::unique_ptr<KRScriptedFontList> fonts;
    // A plain pointer to the palette that g_QMFontPalette holds; it is not to be used once
    // TearDown has closed the panels.
    TQMFontPalette* palette = nullptr;
    TKRCountedPtr<RecordingDrawer> drawer;
};

TEST_F(FontPalette, TheMenuHoldsTheInterfaceFontsThenTheFontsTheFilterTakes)
{
    EXPECT_EQ(g_QMFontPalette.Get(), palette);
    EXPECT_TRUE(palette->IsShown());
    EXPECT_EQ(palette->GetSystemFontCount(), KRGetFontList()->GetCount());
    const auto items = Items();
    // Twelve interface fonts and three system fonts. This is an assertion because the checks below
    // index up to item 14.
    ASSERT_EQ(items.size(), 15u);
    // The position in this table is the offset from QMInterfaceFontTag and also the standard
    // style's number: entry 3, "UIFont Large", has the tag QMInterfaceFontTag + 3 and sets style
    // 3. The two Medium Large fonts therefore stand at 10 and 11, after the alternates, and not
    // beside Medium.
    const char* const interfaceNames[] = {
        "UIFont Very Small",      "UIFont Small",
        "UIFont Medium",          "UIFont Large",
        "UIFont Very Large",      "UIFont Very Small Alternate",
        "UIFont Small Alternate", "UIFont Medium Alternate",
        "UIFont Large Alternate", "UIFont Very Large Alternate",
        "UIFont Medium Large",    "UIFont Medium Large Alternate"};
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(items[size_t(i)].first, interfaceNames[i]);
        EXPECT_EQ(items[size_t(i)].second, QMInterfaceFontTag + i);
    }
    // The bold face, the font of another kind and the repeated name stay out.
    EXPECT_EQ(items[12].first, "Arial");
    EXPECT_EQ(items[13].first, "Gill");
    EXPECT_EQ(items[14].first, "Zapf");
    // The way back from tag to name is checked as well, because the palette gets only a tag from a
    // chosen item.
    for (size_t i = 12; i < 15; ++i) {
        TKRDynamicString name;
        palette->GetSystemFontName(items[i].second, name);
        EXPECT_EQ(KFText(name), items[i].first) << "the tag names its font";
    }
    TKRCountedPtr<IKRFont> gill;
    // A system font's tag less QMSystemFontTag is an index into the whole font list, including the
    // fonts the menu leaves out, so it is not the item's position in the menu.
    KRGetFontList()->GetFontAt(uint32_t(TagOf("Gill") - QMSystemFontTag), &gill);
    EXPECT_EQ(gill->GetKind(), KRFontKindTrueType) << "the first Gill of the list";
    // Each name is found as the menu holds it; an unknown one not at all.
    for (const char* name : {"Arial", "Gill", "Zapf"})
        EXPECT_EQ(palette->FindFontTag(TKRDynamicString(name)), TagOf(name)) << name;
    // "Other" is in the font list but filtered from the menu, while "None" is in neither; both
    // give 0.
    EXPECT_EQ(palette->FindFontTag(TKRDynamicString("Other")), 0);
    EXPECT_EQ(palette->FindFontTag(TKRDynamicString("None")), 0);
    TKRDynamicString none;
    // The valid indexes end at count - 1, so this is the first tag past the list. It must leave
    // the name empty.
    palette->GetSystemFontName(QMSystemFontTag + int32_t(palette->GetSystemFontCount()), none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(FontPalette, AnInterfaceFontFixesSizeAndFaceAndShowsItsName)
{
    Choose(TagOf("Arial"));
    // -1 stands for no standard style: the working style names a font of its own.
    EXPECT_EQ(palette->GetWorkingStyle().GetStandardStyle(), -1);
    EXPECT_EQ(Sample(), "Arial");
    EXPECT_TRUE(Enabled(QMFontBoldID));
    EXPECT_TRUE(Enabled(QMFontItalicID));
    EXPECT_TRUE(Enabled(QMFontSizeID));
    // Starting from Arial, with the three controls enabled, shows that this choice is what
    // disables them.
    Choose(QMInterfaceFontTag + 3);
    EXPECT_EQ(palette->GetWorkingStyle().GetStandardStyle(), 3);
    EXPECT_EQ(Sample(), "UIFont Large");
    EXPECT_FALSE(Enabled(QMFontBoldID));
    EXPECT_FALSE(Enabled(QMFontItalicID));
    EXPECT_FALSE(Enabled(QMFontSizeID));
    // The sample's text and its style are set separately, so the title checked above would not
    // show a sample drawn in the wrong font.
    EXPECT_TRUE(palette->GetWorkingStyle().Equals(palette->GetSample()->GetPartInfo().textStyle))
        << "the sample is drawn in the working style";
}

TEST_F(FontPalette, FacesAndSizeChangeTheWorkingStyle)
{
    Choose(TagOf("Gill"));
    palette->GetSize()->SetValueAsInt32(14, false);
    Changed(QMFontSizeID);
    // The face is a sum of bits, bold 1 and italic 2. Both together give 3, and taking bold away
    // again leaves 2.
    Check(QMFontBoldID, true);
    Check(QMFontItalicID, true);
    const TKRTextStyle& style = palette->GetWorkingStyle();
    TKRDynamicString name;
    style.GetFontName(name);
    EXPECT_EQ(KFText(name), "Gill");
    EXPECT_EQ(style.GetSize(), 14);
    EXPECT_EQ(style.GetFace(), 3);
    Check(QMFontBoldID, false);
    // Clearing one face must leave the other face and the size of 14 alone; a style rebuilt from
    // defaults would fail here.
    EXPECT_EQ(palette->GetWorkingStyle().GetFace(), 2);
    EXPECT_EQ(palette->GetWorkingStyle().GetSize(), 14) << "the size stays";
}

TEST_F(FontPalette, WithoutAutoApplyOnlyTheApplyButtonSends)
{
    EXPECT_FALSE(palette->IsAutoApply());
    Choose(TagOf("Arial"));
    Check(QMFontBoldID, true);
    // Two changes were made and neither was sent, so the single style counted after Apply comes
    // from the button.
    EXPECT_TRUE(drawer->styles.empty());
    Changed(QMFontApplyID);
    ASSERT_EQ(drawer->styles.size(), 1u);
    EXPECT_TRUE(drawer->styles[0].Equals(palette->GetWorkingStyle()));
    // The sender is the palette itself and not the button that was pressed.
    EXPECT_EQ(drawer->senders[0], palette->AsResponder());
    // Auto-apply on: every change goes, and the preference follows.
    Check(QMFontAutoApplyID, true);
    EXPECT_TRUE(palette->IsAutoApply());
    EXPECT_EQ(QMGetPreferences()->fontPaletteAutoApply, 1);
    // The count is still the one from the Apply button above.
    EXPECT_EQ(drawer->styles.size(), 1u) << "the switch itself sends nothing";
    Check(QMFontItalicID, true);
    Choose(QMInterfaceFontTag + 1);
    // One style from Apply, one from italic and one from the menu. The last, at index 2, carries
    // standard style 1 from the tag QMInterfaceFontTag + 1.
    ASSERT_EQ(drawer->styles.size(), 3u);
    EXPECT_EQ(drawer->styles[2].GetStandardStyle(), 1);
}

TEST_F(FontPalette, ShowingAStyleSendsNothingAndFindsItsFont)
{
    // Auto-apply is on so that a change broadcast while the controls are being filled would reach
    // the drawer and be recorded.
    Check(QMFontAutoApplyID, true);
    TKRTextStyle style(TKRDynamicString("Gill"), 18, 2);
    palette->SetFromTextStyle(style);
    EXPECT_TRUE(drawer->styles.empty()) << "a style being shown is not sent back";
    EXPECT_TRUE(palette->GetWorkingStyle().Equals(style));
    EXPECT_EQ(palette->GetWorkingStyle().GetSize(), 18) << "the size is the style's";
    EXPECT_EQ(palette->GetFontMenu()->GetSelectedAction(), TagOf("Gill"));
    EXPECT_EQ(Sample(), "Gill");
    EXPECT_EQ(palette->GetSize()->GetValueAsInt32(), 18);
    // Both start at the opposite of what is expected, so a GetValue that wrote nothing would fail
    // the checks. Face 2 is italic without bold.
    uint8_t italic = 0, bold = 1;
    palette->GetItalic()->GetValue(&italic, KFValueTypeBool);
    palette->GetBold()->GetValue(&bold, KFValueTypeBool);
    EXPECT_EQ(italic, 1);
    EXPECT_EQ(bold, 0);
    // The same style again changes nothing.
    palette->GetSize()->SetValueAsInt32(30, false);
    // The 30 was put in the field without a broadcast, so the working style still has size 18 and
    // equals the style given. The palette then leaves its controls untouched, and the 30 stays as
    // proof.
    palette->SetFromTextStyle(style);
    EXPECT_EQ(palette->GetSize()->GetValueAsInt32(), 30);
    // A standard style.
    TKRTextStyle standard;
    standard.SetStandardStyle(4);
    palette->SetFromTextStyle(standard);
    EXPECT_EQ(palette->GetFontMenu()->GetSelectedAction(), QMInterfaceFontTag + 4);
    EXPECT_EQ(Sample(), "UIFont Very Large");
    EXPECT_FALSE(Enabled(QMFontSizeID));
    // Nothing was sent for the named font, the repeated style or the standard style, even with
    // auto-apply on.
    EXPECT_TRUE(drawer->styles.empty());
}

TEST_F(FontPalette, ThroughTheDrawerApplyRestylesTheSelectionUndoably)
{
    window->SetActiveState(true);
    Select({11});
    // The drawer needs a target before it can apply anything, so it is shown the selected part.
    drawer->ShowPart(Part(11), window.Get());
    // A copy and not a reference, since the part's own style changes below and the undo is
    // compared with this one.
    const TKRTextStyle before = Part(11)->GetPartInfo().textStyle;
    Choose(TagOf("Zapf"));
    palette->GetSize()->SetValueAsInt32(21, false);
    Changed(QMFontSizeID);
    // Pending work gets its turn before the count, so a change that was merely queued would be
    // seen too.
    Perform();
    EXPECT_EQ(window->CountHistory(), 0u) << "nothing applied before Apply";
    Changed(QMFontApplyID);
    Perform();
    // Font and size were chosen in two steps but are applied as one style, so a single undo takes
    // both back.
    ASSERT_EQ(window->CountHistory(), 1u);
    TKRDynamicString name;
    Part(11)->GetPartInfo().textStyle.GetFontName(name);
    EXPECT_EQ(KFText(name), "Zapf");
    EXPECT_EQ(Part(11)->GetPartInfo().textStyle.GetSize(), 21);
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_TRUE(Part(11)->GetPartInfo().textStyle.Equals(before));
    // Without a target the style goes nowhere.
    drawer->Clear();
    Changed(QMFontApplyID);
    Perform();
    // The entry undone above still counts, so 1 means that this Apply added nothing.
    EXPECT_EQ(window->CountHistory(), 1u);
}

TEST_F(FontPalette, OpeningAgainShowsTheSamePalette)
{
    // The palette is hidden here and not closed, so the pointer stays good and opening again must
    // show the same object instead of building a second one.
    palette->Show(false, false);
    EXPECT_FALSE(palette->IsShown());
    EXPECT_EQ(QMOpenFontPalette(), palette);
    EXPECT_TRUE(palette->IsShown());
}

// ---- the palette's part tree

class FontPaletteTree : public ApplicationTest {
protected:
    void ExpectRefusedWithout(uint32_t id, int32_t line)
    {
        // The palette's own window record is used with one change: the control's id becomes id +
        // 1. The control is still in the tree, but the palette's search for it by id fails, and
        // everything else loads as usual.
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(Code("Wind"), QMFontPaletteWindowID,
                                               QMPartIDToken(id), QMPartIDToken(id + 1));
        ASSERT_FALSE(record.empty());
        // The altered record keeps its type and id, so the ordinary opening path finds it.
        b.Add(Code("Wind"), QMFontPaletteWindowID, record);
        OpenResources(b);
        const RaisedError raised = Raised([&] { QMOpenFontPalette(); });
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, QMFontPaletteSourcePath);
        // The line tells which check refused the tree, so the expected numbers have to follow when
        // the raising lines in the palette's source move.
        EXPECT_EQ(raised.line, line);
        // A refused palette must not stay behind in the global, where the next opening would find
        // it.
        EXPECT_EQ(g_QMFontPalette, nullptr);
    }
};

TEST_F(FontPaletteTree, AMissingFontMenuIsRefused) { ExpectRefusedWithout(QMFontMenuID, 134); }

TEST_F(FontPaletteTree, AMissingSampleIsRefused) { ExpectRefusedWithout(QMFontSampleID, 142); }

// ---- the font menu's item

void NewMeasuringContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    // The context is given its target only if the factory made one.
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
}
// The table lives at namespace scope because SetUp installs its address and it has to last until
// TearDown puts the old table back.
const KRGraphicsFactories kMeasuring = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                        NewMeasuringContext};

class FontItem : public testing::Test {
protected:
    void SetUp() override
    {
        // A measuring context left from earlier would still be in use after the switch, so it is
        // released before the new factories go in. TearDown does the same before it restores the
        // old ones.
        KRReleaseMeasuringContext();
        fBefore = KRSetGraphicsFactories(&kMeasuring);
    }
    void TearDown() override
    {
        KRReleaseMeasuringContext();
        KRSetGraphicsFactories(fBefore);
    }
    TKRCountedPtr<TKFFontMenuItemPart> Item(const char* text)
    {
        TKRMenuItemInfo description;
        description.name.SetCString(text);
        description.command = QMSystemFontTag;
        // The record is kept in the fixture, so it lives on while the test uses the returned part.
        TKFMenuBar::CreateFromItem(description, fRecord);
        fRecord->SetEnabled(true);
        TKRCountedPtr<TKFFontMenuItemPart> part;
        TKFFontMenuItemPart::Create(part);
        part->SetMenu(fRecord);
        return part;
    }

    KRFakeFonts fFonts;
    const KRGraphicsFactories* fBefore = nullptr;
    TKRCountedPtr<TKFMenu> fRecord;
};

TEST_F(FontItem, TheTextIsDrawnInItsOwnFontInsideTheInsets)
{
    TKRCountedPtr<TKFFontMenuItemPart> part = Item("Fake Sans");
    TKRPoint size;
    part->GetPreferredSize(size);
    // The arrow column's width is asked of the part, so the expected sizes hold whatever that
    // width is.
    const int32_t mark = part->GetArrowColumnWidth();
    // Every character 7 wide; ascent 12 and descent 3.
    EXPECT_EQ(size, TKRPoint(mark + 9 * 7 + 18, 12 + 3 + 4));
    // The height is the preferred one, 12 + 3 + 4 = 19. The text box from 2 to 17 is then exactly
    // the 15 the font needs, with 2 above and 2 below.
    part->SetBounds(TKRRect(0, 0, 120, 19), false, false);
    KRMemoryOffscreen target(120, 19);
    TKRCountedPtr<TKRGraphicContext> made;
    KRMakeGraphicContext(&target, &made);
    // The fixture's factories make recording contexts, which is what allows this unchecked cast.
    auto* recording = static_cast<KRRecordingContext*>(made.Get());
    ASSERT_NE(recording, nullptr);
    part->DrawContent(recording, TKRRect(0, 0, 120, 19));
    // The box begins 10 from the left and ends 8 before the arrow column; these two insets are the
    // 18 in the preferred width.
    EXPECT_EQ(recording->CallsNamed("DrawTextInRect"),
              std::vector<std::string>{
                  "DrawTextInRect(" + KRRecordingContext::Text(TKRRect(10, 2, 120 - mark - 8, 17)) +
                  ", \"Fake Sans\", 1, 6)"});
    const TKRTextStyle own(TKRDynamicString("Fake Sans"), 9, 0);
    const std::vector<std::string> styles = recording->CallsNamed("SetTextStyle");
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.front(), "SetTextStyle(" + KRRecordingContext::Text(own) + ")")
        << "then the context's own again";
}

TEST_F(FontItem, AnEmptyItemHasNoSizeAndDrawsNothing)
{
    TKRCountedPtr<TKFFontMenuItemPart> part = Item("");
    // The start value is impossible as a size, so the zeros must have been written by the call.
    TKRPoint size(-1, -1);
    part->GetPreferredSize(size);
    EXPECT_EQ(size, TKRPoint(0, 0));
    // The bounds are not empty, so it is the empty text that stops the drawing.
    part->SetBounds(TKRRect(0, 0, 50, 19), false, false);
    KRMemoryOffscreen target(50, 19);
    TKRCountedPtr<TKRGraphicContext> made;
    KRMakeGraphicContext(&target, &made);
    auto* recording = static_cast<KRRecordingContext*>(made.Get());
    ASSERT_NE(recording, nullptr);
    part->DrawContent(recording, TKRRect(0, 0, 50, 19));
    EXPECT_TRUE(recording->Calls().empty());
}

} // namespace qmfontpalettetest
