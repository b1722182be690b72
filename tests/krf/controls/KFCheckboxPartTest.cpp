// The check box: its defaults and focus option, its record (the leaf part's tokens and
// the title only, its own images whatever the record says), the 'bool' table, the hit
// area before and after the first draw, the space bar and the focus, and each step of
// its drawing as a recording context sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KFCheckboxTestSupport.h"
#include "KRInterfaceDefaults.h"
#include "controls/KFCheckboxPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFTestApplication.h"
#include "support/StreamTestSupport.h"

namespace kfcheckboxparttest {

using namespace kfcheckboxtest;

// Each state's image id and transparency once the defaults are applied.
struct Look {
    int16_t image;
    float transparency;
};
// Indexed by state. State 5 shows the same image as the checked states 1 and 4, although its value
// reads as unchecked, so the image alone does not tell the value. State 6 is the one entry with a
// transparency of its own.
constexpr Look kBoxLooks[KFImageStateCount] = {
    {10000, 0.0f}, {10001, 0.0f}, {10000, 0.0f}, {10000, 0.0f},
    {10001, 0.0f}, {10001, 0.0f}, {10000, 0.5f},
};

// Compares state by state with EXPECT, so one wrong entry doesn't hide the others, and the printed
// number tells which state failed.
void ExpectLooks(TKFImageControlPart* control, const Look (&looks)[KFImageStateCount])
{
    for (int32_t s = 0; s < KFImageStateCount; ++s) {
        EXPECT_EQ(control->GetStateImageID(s), looks[s].image) << s;
        EXPECT_EQ(control->GetStateTransparency(s), looks[s].transparency) << s;
    }
}

TEST(CheckboxDefaults, ANewBoxTakesTheFocusAsTheOptionSays)
{
    // The option is a global shared by the whole test process, so it is put back below. The loop
    // uses EXPECT and no ASSERT, so a failed check can't return early and skip that.
    const uint8_t saved = g_KRCheckboxTakesFocus;
    for (uint8_t option : {uint8_t(1), uint8_t(0)}) {
        // Set before the box is created, since the test is about what a new box takes from the
        // option.
        g_KRCheckboxTakesFocus = option;
        TKRCountedPtr<TKFCheckboxPart> box;
        TKFCheckboxPart::Create(box);
        EXPECT_EQ(box->AcceptsFirstResponder(), option == 1);
        EXPECT_TRUE(box->IsSticky());
        EXPECT_TRUE(box->Toggles());
        EXPECT_EQ(box->GetTitleWidth(), 0);
        // Creating a box leaves its images unset; they are filled in when the image bounds are
        // first asked for or the box is drawn.
        EXPECT_FALSE(box->AreDefaultImagesApplied());
        EXPECT_STREQ(box->GetClassName(), "TKFCheckboxPart");
        EXPECT_EQ(box->GetSectionKey(), KFCode("Chkb"));
    }
    g_KRCheckboxTakesFocus = saved;
    // Looks at the value found on entry, so this also fails if an earlier test in the process left
    // the option off.
    EXPECT_EQ(g_KRCheckboxTakesFocus, 1) << "the defaults switched it on";
}

// ---- the record

TEST(CheckboxRecord, ADefaultBoxWritesTheLeafTokensAndAnEmptyTitle)
{
    TKRCountedPtr<TKFCheckboxPart> box;
    TKFCheckboxPart::Create(box);
    const std::string expected =
        "PCls {\r\nClsN \"TKFCheckboxPart\"\r\nPExt ''''\r\nRClN "
        "\"TKFCheckboxPart\"\r\nChkb {\r\nPInT {\r\nCrID -1\r\n}\r\n"
        "PPsT 0,0\r\nPSzT 0,0\r\nTarg 1\r\nPVrs 0\r\nTitl \"\"\r\n}\r\n}\r\n";
    // The whole text is compared, so a change in token order, line endings or an added token shows
    // here, even when reading would still accept it.
    EXPECT_EQ(KFWrittenRecord(box), expected);
}

TEST(CheckboxRecord, OnlyTheLeafTokensAndTheTitleComeBack)
{
    struct Case {
        const char* name;
        std::string section;
        std::string title;
    };
    // The second row gives the image control's tokens values that differ from the box's defaults,
    // so any token that was read after all would show in the flags checked below or in the record
    // written back.
    const Case cases[] = {
        {"a title", "Chkb {\r\nPIDT 7\r\nPSzT 80,16\r\nTitl \"Keep\"\r\n}\r\n", "Keep"},
        {"the image control's tokens are not the box's",
         "Chkb {\r\nTitl \"Mine\"\r\nStik 0\r\nTogl 0\r\nSDCM 1\r\nUnpr {\r\nImag 20\r\n}\r\n"
         "Prsd {\r\nImag 21\r\n}\r\nImgT {\r\nImag 22\r\n}\r\ntile 1\r\n}\r\n",
         "Mine"},
        {"quotes and backslashes", "Chkb {\r\nTitl \"a\\\"b\\\\c\"\r\n}\r\n", "a\"b\\c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFCheckboxPart> box = ReadAs<TKFCheckboxPart>("TKFCheckboxPart", c.section);
        ASSERT_TRUE(box);
        EXPECT_EQ(KFText(box->GetTitle()), c.title);
        EXPECT_TRUE(box->IsSticky()) << "'Stik' is not read";
        EXPECT_TRUE(box->Toggles());
        EXPECT_FALSE(box->SendsDoubleClick());
        EXPECT_FALSE(box->IsTiled());
        const std::string written = KFWrittenRecord(box);
        // Repeats the writer's escaping by hand: a quote or backslash gets a backslash in front,
        // so the five characters a"b\c are written as a\"b\\c.
        std::string escaped;
        for (char ch : c.title) {
            if (ch == '"' || ch == '\\')
                escaped += '\\';
            escaped += ch;
        }
        EXPECT_EQ(written,
                  KFPartRecord("TKFCheckboxPart", "Chkb {\r\n" + KFLeafTokens(box) + "Titl \"" +
                                                      escaped + "\"\r\n}\r\n"));
        // Reading the written text and writing it again must give the same bytes, which shows that
        // the escaping is undone once on reading and not doubled.
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written) << "byte for byte";
    }
}

TEST(CheckboxRecord, ATitleBeyond255BytesIsCutToWholeCharacters)
{
    struct Case {
        std::string title;
        std::string kept;
    };
    // One character of two bytes in UTF-8, used to put the limit before, inside or after a
    // character.
    const std::string e = "\xC3\xA9";
    // With 253 bytes in front, the two-byte character ends exactly at 255 and stays. With 254 it
    // would end at 256, so it is dropped whole and 254 bytes remain, not 255 with half a
    // character.
    const Case cases[] = {
        {std::string(300, 'k'), std::string(255, 'k')},
        {std::string(253, 'k') + e + "tail", std::string(253, 'k') + e},
        {std::string(254, 'k') + e + "tail", std::string(254, 'k')},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFCheckboxPart> box = ReadAs<TKFCheckboxPart>(
            "TKFCheckboxPart", "Chkb {\r\nTitl \"" + c.title + "\"\r\n}\r\n");
        ASSERT_TRUE(box);
        EXPECT_EQ(KFText(box->GetTitle()), c.kept) << c.title.size();
    }
}

// ---- the images, the value and the hit area

class Checkbox : public ControlWindow {
protected:
    void SetUp() override
    {
        ControlWindow::SetUp();
        // The box is 100 wide and 20 high. The image rectangles and hit points in the tests count
        // from its own top left corner, not from (30, 20).
        fBox = Add<TKFCheckboxPart>(TKRRect(30, 20, 130, 40));
        fBox->SetTitle(TKRString15("Keep"));
    }
    void TearDown() override
    {
        // The box is let go before the base class takes down the window it was added to, the
        // reverse of the order in SetUp.
        fBox = nullptr;
        ControlWindow::TearDown();
    }
    TKRCountedPtr<TKFCheckboxPart> fBox;
};

TEST_F(Checkbox, ItsOwnImagesAreShownWhateverTheRecordSays)
{
    TKRCountedPtr<TKFCheckboxPart> read = ReadAs<TKFCheckboxPart>(
        "TKFCheckboxPart", "Chkb {\r\nUnpr {\r\nImag 20\r\n}\r\nDisa {\r\nImag 22\r\n}\r\n}\r\n");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->AreDefaultImagesApplied()) << "not before it is asked";
    // Called for its side effect: asking for the bounds applies the default images, which replace
    // the 20 and 22 named in the record.
    read->GetImageBounds();
    EXPECT_TRUE(read->AreDefaultImagesApplied());
    ExpectLooks(read, kBoxLooks);
    // Once: an image set later stays.
    read->SetStateImage(0, 10002);
    read->GetImageBounds();
    EXPECT_EQ(read->GetStateImageID(0), 10002);
}

TEST_F(Checkbox, OnlyExactlyOneChecksAndTheMouseOverLooksStay)
{
    struct Case {
        int32_t from;
        uint8_t byte;
        int32_t to;
    };
    // Each row is the state before, the byte set and the state after. States 2 and 4 form a pair
    // of their own: 1 takes 2 to 4 and 0 takes 4 back to 2. From the other states the result is 1
    // or 0, so 3, 5 and 6 are left even when the byte is 0.
    const Case cases[] = {
        {0, 1, 1}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}, {2, 1, 4}, {2, 255, 2}, {4, 0, 2},
        {4, 1, 4}, {3, 1, 1}, {5, 1, 1}, {6, 1, 1}, {6, 0, 0}, {3, 0, 0},
    };
    for (const Case& c : cases) {
        fBox->SetState(c.from);
        fBox->SetValue(&c.byte, KFValueTypeBool, false, false);
        EXPECT_EQ(fBox->GetState(), c.to) << c.from << " with " << int(c.byte);
    }
    for (int32_t state = 0; state < KFImageStateCount; ++state) {
        fBox->SetState(state);
        // Starts at 9, which is neither answer, so a GetValue that wrote nothing would fail.
        uint8_t checked = 9;
        fBox->GetValue(&checked, KFValueTypeBool);
        EXPECT_EQ(checked, (state == 1 || state == 4) ? 1 : 0) << state;
    }
}

TEST_F(Checkbox, SetCheckedRedrawsAndNotifiesAsAsked)
{
    // Drops what setting up the box invalidated, so that the check below sees the effect of
    // SetChecked alone.
    fWindow->invalidated.clear();
    fBox->SetChecked(true, false);
    EXPECT_EQ(fBox->GetState(), 1);
    EXPECT_FALSE(fWindow->invalidated.empty()) << "redrawn";
    // The second argument governs the value message, logged as "5". The enable message goes up the
    // chain either way.
    EXPECT_EQ(fChain->Take(), Log({"enable true"})) << "no value message";
    fBox->SetChecked(false, true);
    EXPECT_EQ(fChain->Take(), Log({"5", "enable false"}));
    // The box is already unchecked, so even a call that asks for notice sends neither message.
    fBox->SetChecked(false, true);
    EXPECT_TRUE(fChain->Take().empty()) << "no change, no message";
}

TEST_F(Checkbox, AStringValueSetsTheTitleWithoutARedraw)
{
    fWindow->invalidated.clear();
    const TKRString15 title("Other");
    // Both flags are true here and still nothing is invalidated or sent. Code that changes the
    // title of a visible box this way has to get it redrawn itself.
    fBox->SetValue(&title, KFValueTypeString, true, true);
    EXPECT_EQ(KFText(fBox->GetTitle()), "Other");
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_TRUE(fChain->Take().empty());
    // Other types are the image control's.
    const int32_t state = 3;
    fBox->SetValue(&state, KFValueTypeInt32, false, false);
    EXPECT_EQ(fBox->GetState(), 3);
}

TEST_F(Checkbox, TheImageSitsAtTheLeftCentredByHalvesTowardZero)
{
    struct Case {
        TKRRect bounds;
        TKRRect image;
    };
    const int32_t n = kfcheckbox::kImageSize;
    // The height and the image size are halved separately. The last row tells this apart from
    // halving the difference: (5 - 12) / 2 would give -3, not -4. A negative top means that the
    // image sticks out above a low box.
    const Case cases[] = {
        {TKRRect(30, 20, 130, 40), TKRRect(0, 4, n, 4 + n)},
        // 21 / 2 - 6 = 4; 13 / 2 - 6 = 0; 5 / 2 - 6 = -4.
        {TKRRect(30, 20, 130, 41), TKRRect(0, 4, n, 4 + n)},
        {TKRRect(30, 20, 130, 33), TKRRect(0, 0, n, n)},
        {TKRRect(30, 20, 130, 25), TKRRect(0, -4, n, -4 + n)},
    };
    for (const Case& c : cases) {
        fBox->SetBounds(c.bounds, false, false);
        EXPECT_EQ(Rect(fBox->GetImageBounds()), Rect(c.image)) << Rect(c.bounds);
    }
}

TEST_F(Checkbox, BeforeTheFirstDrawItIsHitAnywhereAfterwardsOnImageAndTitle)
{
    // The image is (0, 4, 12, 16); "Keep" is 4 characters of 7 pixels.
    const int32_t titleEnd = kfcheckbox::kImageSize + 2 + 4 * fContext.charWidth + 3;
    struct Case {
        TKRPoint point;
        bool before;
        bool after;
    };
    // The title ends at 12 + 2 + 28 + 3 = 45, so x = 44 is the last hit and 45 the first miss.
    // Once drawn, rows 4 to 15 count, as for the image; before that the whole 100 x 20 area does,
    // with its right edge at 100 already outside.
    const Case cases[] = {
        {TKRPoint(5, 10), true, true},         {TKRPoint(titleEnd - 1, 10), true, true},
        {TKRPoint(titleEnd, 10), true, false}, {TKRPoint(99, 19), true, false},
        {TKRPoint(5, 3), true, false},         {TKRPoint(5, 15), true, true},
        {TKRPoint(5, 16), true, false},        {TKRPoint(100, 10), false, false},
        {TKRPoint(-1, 10), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fBox->HitTestImage(c.point), c.before) << KRRecordingContext::Text(c.point);
    // Drawing measures the title, and from then on the narrower hit area applies. The first loop
    // therefore has to run before this line.
    Drawn(fBox);
    EXPECT_EQ(fBox->GetTitleWidth(), 4 * fContext.charWidth);
    for (const Case& c : cases)
        EXPECT_EQ(fBox->HitTestImage(c.point), c.after) << KRRecordingContext::Text(c.point);

    // The width stays as measured when the title changes.
    fBox->SetTitle(TKRString15("A longer title"));
    // A second draw does not measure again: the new title's 14 characters would give 98, but the
    // width stays 28.
    Drawn(fBox);
    EXPECT_EQ(fBox->GetTitleWidth(), 4 * fContext.charWidth);
}

TEST_F(Checkbox, SpaceTogglesWithNoticeAndEveryKeyGoesOn)
{
    // The box acts on the space but returns false, so the key still travels up the chain. It is
    // logged last, after the value and enable messages.
    EXPECT_FALSE(Key(fBox, ' '));
    EXPECT_EQ(fBox->GetState(), 1);
    EXPECT_EQ(fChain->Take(), Log({"5", "enable true", "key 32"}));
    EXPECT_FALSE(Key(fBox, ' '));
    EXPECT_EQ(fBox->GetState(), 0);
    EXPECT_EQ(fChain->Take(), Log({"5", "enable false", "key 32"}));
    EXPECT_FALSE(Key(fBox, 'a'));
    EXPECT_EQ(fBox->GetState(), 0);
    EXPECT_EQ(fChain->Take(), Log({"key 97"}));
}

TEST_F(Checkbox, AFocusChangeRedrawsTheBox)
{
    fWindow->invalidated.clear();
    KFSetFirstResponder(fBox->AsResponder());
    ASSERT_FALSE(fWindow->invalidated.empty());
    // The whole box is invalidated, not just the small focus background inside the image.
    EXPECT_EQ(Rect(fWindow->invalidated.front()), Rect(TKRRect(30, 20, 130, 40)));
    fWindow->invalidated.clear();
    KFSetFirstResponder(nullptr);
    EXPECT_FALSE(fWindow->invalidated.empty()) << "and when it goes";
}

// ---- drawing

TEST_F(Checkbox, DrawingFollowsItsNineSteps)
{
    struct Case {
        const char* name;
        bool enabled;
        bool focused;
        int32_t state;
        std::string background;
        float transparency; // while drawing, from 0.2
    };
    // The focus background: the image (0, 4, 12, 16) inset by 2, then by 1 at the left
    // and top.
    const std::string focus = "[3 7 10 14]";
    // The background depends on the focus alone: a disabled box that has the focus is still filled
    // with the colour. Disabling moves the transparency half of the way from 0.2 to 1: 0.8 * 0.5 +
    // 0.2 = 0.6.
    const Case cases[] = {
        {"unchecked", true, false, 0, "EraseRect(" + focus + ")", 0.2f},
        {"checked and focused", true, true, 1,
         "FillRectWithColor(" + focus + ", " + Colour(18) + ")", 0.2f},
        {"disabled", false, false, 0, "EraseRect(" + focus + ")", (1.0f - 0.2f) * 0.5f + 0.2f},
        {"disabled and focused", false, true, 4,
         "FillRectWithColor(" + focus + ", " + Colour(18) + ")", (1.0f - 0.2f) * 0.5f + 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one box, so each sets the enabled flag, the state and the focus anew and
        // takes nothing over from the row before.
        fBox->SetEnabled(c.enabled);
        fBox->SetState(c.state);
        KFSetFirstResponder(c.focused ? fBox->AsResponder() : nullptr);
        const Log calls = Drawn(fBox, 0.2f);
        // The context's transparency, raised for a disabled box, is given back.
        const Log transparencies = Only(calls, {"SetTransparency"});
        ASSERT_FALSE(transparencies.empty());
        char text[64];
        std::snprintf(text, sizeof text, "SetTransparency(%g)", double(c.transparency));
        EXPECT_EQ(transparencies.front(), text);
        EXPECT_EQ(transparencies.back(), "SetTransparency(0.2)");
        // An enabled box sets the transparency once, so the first and last entries are the same
        // call. A disabled one sets it twice: raised, then back to 0.2.
        EXPECT_EQ(transparencies.size(), c.enabled ? 1u : 2u);
        const Log steps = Only(calls, {"EraseRect", "FillRectWithColor", "DrawOffscreenMasked",
                                       "SetTextColor", "DrawTextInRect"});
        // Four drawing steps and the call that restores the text colour. This must be an ASSERT,
        // as the lines below index up to steps[4].
        ASSERT_EQ(steps.size(), 4u + 1u);
        EXPECT_EQ(steps[0], c.background);
        EXPECT_EQ(ImageTargets(calls), Log({"[0 4 12 16]"}));
        EXPECT_TRUE(Is(steps[1], "DrawOffscreenMasked"));
        // The style and colour of the title are given back by the end.
        EXPECT_EQ(steps[2], "SetTextColor(" + Colour(31) + ")");
        // The title starts 2 pixels right of the 12 pixel image, hence 14, and its rectangle runs
        // to the right and bottom edges of the box.
        EXPECT_EQ(steps[3], "DrawTextInRect([14 3 100 20], \"Keep\", 8, 12)");
        EXPECT_TRUE(Is(steps[4], "SetTextColor")) << "restored";
    }
}

TEST_F(Checkbox, AHiddenBoxDrawsNothingButTakesItsImages)
{
    fBox->SetShown(false, false);
    const Log calls = Drawn(fBox);
    EXPECT_TRUE(Only(calls, {"DrawOffscreenMasked", "DrawTextInRect"}).empty());
    EXPECT_TRUE(fBox->AreDefaultImagesApplied());
    // Drawing while hidden applies the images but does not measure the title, so the width keeps
    // its initial 0.
    EXPECT_EQ(fBox->GetTitleWidth(), 0);
}

TEST(CheckboxRegistry, IsRegisteredUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateDefaultPart(TKRString255("TKFCheckboxPart"), 0, &part, true);
    ASSERT_TRUE(part);
    // The cast shows that the name leads to the check box class itself and not merely to some leaf
    // part.
    EXPECT_NE(dynamic_cast<TKFCheckboxPart*>(part.Get()), nullptr);
}

} // namespace kfcheckboxparttest
