// The static text part: setters that redraw only on a change, the drawing as a
// recording context sees it (style, colour, flags, the transparency of a disabled
// label), the parameter substitution and the title as a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KRStringUtils.h"
#include "controls/KFStaticTextPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFSchemeColor.h"
#include "support/KRRecordingContext.h"

namespace {

// Counts its invalidations.
class CountedLabel : public TKFStaticTextPart {
public:
    static void Create(TKRCountedPtr<CountedLabel>& out)
    {
        TKRCountedPtrOut<CountedLabel>(&out).AdoptNew(new CountedLabel);
    }
    void InvalidateRect(const TKRRect& rect) override
    {
        // Counted before the call goes on to the base class, so a redraw is recorded and still
        // handled as in an ordinary label.
        ++invalidations;
        TKFStaticTextPart::InvalidateRect(rect);
    }
    int invalidations = 0;
};

// Goes by the byte length, so the two-byte accents of the parameter test come through whole.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// Searching with rfind from position 0 matches a call by its beginning alone. With no text drawn
// the result is empty, which fails the comparison in the caller.
std::string TextCall(const std::vector<std::string>& calls)
{
    for (const std::string& call : calls)
        if (call.rfind("DrawTextInRect", 0) == 0)
            return call;
    return "";
}

class StaticText : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountedLabel::Create(fLabel);
        // The flag test expects this size, 120 by 20, as the rectangle of the text call.
        fLabel->SetSize(TKRPoint(120, 20), false, false);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
    }
    // Clears the log first, so a test sees the calls of one drawing. The context itself is kept,
    // and with it the colour or transparency set beforehand, which the tests read again afterwards
    // to see that it was put back.
    std::vector<std::string> Drawn()
    {
        fContext->ClearCalls();
        // The update rectangle is one unit wide and high, so text laid out by it instead of by the
        // label's size would show up in the flag test.
        fLabel->DrawContent(fContext, TKRRect(5, 5, 6, 6));
        return fContext->Calls();
    }
    std::string Title() { return Text(fLabel->GetTitle()); }

    TKRCountedPtr<CountedLabel> fLabel;
    TKRCountedPtr<KRRecordingContext> fContext;
};

TEST_F(StaticText, SettersRedrawOnlyWhenTheValueChanges)
{
    fLabel->SetTitle(TKRString15("7"));
    fLabel->SetTitle(TKRString15("7"));
    EXPECT_EQ(fLabel->invalidations, 1);
    const int32_t seven = 7;
    // The number becomes text before it is compared: 7 gives "7", which the title already is, so
    // nothing is redrawn even with both flags true.
    fLabel->SetValue(&seven, KFValueTypeInt32, true, true);
    EXPECT_EQ(fLabel->invalidations, 1) << "the same text";

    // A new label already holds these values, so the five setters leave the count at 1. If a
    // default of the part changes, these arguments have to follow it.
    fLabel->SetJustification(8);
    fLabel->SetWrap(false);
    fLabel->SetTextColor(TKRColorRGB16(0, 0, 0));
    fLabel->SetTextColorRole(0);
    fLabel->SetOrientation(false, false);
    EXPECT_EQ(fLabel->invalidations, 1) << "all defaults";

    // Four setters with four new values take the count from 1 to 5; the channels and the role of
    // the colour count separately.
    fLabel->SetJustification(2);
    fLabel->SetWrap(true);
    fLabel->SetTextColor(TKRColorRGB16(1, 0, 0));
    fLabel->SetTextColorRole(27);
    EXPECT_EQ(fLabel->invalidations, 5);
    fLabel->SetOrientation(true, true);
    EXPECT_EQ(fLabel->invalidations, 7) << "one for each flag that changed";
    bool up = false, down = false;
    fLabel->GetOrientation(up, down);
    EXPECT_TRUE(up && down);
    // The channels change alone; the role stays.
    EXPECT_EQ(fLabel->GetTextColor().role, 27);
    // Red was set before the role, so this also shows that setting a role leaves the channels as
    // they were.
    EXPECT_EQ(fLabel->GetTextColor().red, 1);
}

// One row of settings and the last argument expected in the text call. From 14 with nothing set,
// wrapping takes off 6, upward adds 16 and downward adds 32: wrap with downward is 14 - 6 + 32 =
// 40. With both directions set upward wins, so the row gives 14 + 16 = 30 and not 46 or 62.
struct FlagCase {
    bool wrap, upward, downward;
    uint32_t flags;
};

TEST_F(StaticText, TheFlagsFollowWrapAndOrientationUpwardFirst)
{
    fLabel->SetTitle(TKRString15("Name"));
    fLabel->SetJustification(4);
    const FlagCase cases[] = {
        {false, false, false, 14}, {true, false, false, 8},  {true, true, false, 24},
        {false, true, true, 30},   {false, false, true, 46}, {true, false, true, 40},
    };
    for (const FlagCase& c : cases) {
        // The same label serves all rows. Wrap and both directions are set anew in each, so no row
        // depends on the one before it.
        fLabel->SetWrap(c.wrap);
        fLabel->SetOrientation(c.upward, c.downward);
        const std::vector<std::string> calls = Drawn();
        // The whole label, whatever the update rectangle.
        EXPECT_EQ(TextCall(calls),
                  "DrawTextInRect([0 0 120 20], \"Name\", 4, " + std::to_string(c.flags) + ")")
            << c.wrap << c.upward << c.downward;
    }
}

TEST_F(StaticText, StyleAndColourAreSetAndPutBackAroundTheText)
{
    fLabel->SetTitle(TKRString15("Name"));
    const TKRTextStyle style(TKRString63("Liberation Sans"), 15, 1);
    fLabel->AssignTextStyle(style);
    fLabel->SetTextColor(TKRColorRGB16(0x1111, 0x2222, 0x3333));
    // Differs from the label's own colour, since otherwise a drawing that failed to put the colour
    // back would go unnoticed. It is set before Drawn clears the log, so this call is not among
    // those searched below.
    const TKRColorRGB16 before(0x4444, 0x5555, 0x6666);
    fContext->SetTextColor(before);
    std::vector<std::string> calls = Drawn();
    // Built from the style the label itself reports, so the check ties the drawing to what the
    // part holds.
    const std::string styleCall =
        "SetTextStyle(" + KRRecordingContext::Text(fLabel->GetPartInfo().textStyle) + ")";
    const std::string colourCall =
        "SetTextColor(" + KRRecordingContext::Text(TKRColorRGB16(0x1111, 0x2222, 0x3333)) + ")";
    EXPECT_NE(std::find(calls.begin(), calls.end(), styleCall), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), colourCall), calls.end());
    TKRColorRGB16 after;
    fContext->GetTextColor(after);
    EXPECT_EQ(after, before);

    // A role takes the scheme's colour of the role, whatever the channels say.
    fLabel->SetTextColorRole(27);
    calls = Drawn();
    const std::string roleCall =
        "SetTextColor(" + KRRecordingContext::Text(KFSchemeRoleColor(27)) + ")";
    EXPECT_NE(std::find(calls.begin(), calls.end(), roleCall), calls.end());
}

TEST_F(StaticText, ADisabledLabelDrawsHalfTransparentAndPutsTheTransparencyBack)
{
    fLabel->SetTitle(TKRString15("Name"));
    // Disabled drawing goes half of the remaining way to full transparency: 0 becomes 0.5, and 0.2
    // becomes 0.2 + 0.8 / 2 = 0.6. The second case tells this from simply setting 0.5.
    struct Case {
        float before, during;
    };
    for (const Case& c : {Case{0.0f, 0.5f}, Case{0.2f, 0.6f}}) {
        fContext->SetTransparency(c.before);
        fLabel->SetEnabled(false);
        std::vector<std::string> calls = Drawn();
        ASSERT_GE(calls.size(), 2u);
        const auto text = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("DrawTextInRect", 0) == 0;
        });
        ASSERT_NE(text, calls.end());
        char expected[64];
        // The %g format rounds to six digits, so the float 0.6f, not exact as a double, still
        // gives "0.6".
        std::snprintf(expected, sizeof expected, "SetTransparency(%g)", double(c.during));
        // The transparency has to be the very last thing set before the text; another call
        // recorded between the two fails here.
        EXPECT_EQ(*(text - 1), expected);
        EXPECT_FLOAT_EQ(fContext->GetTransparency(), c.before);

        // Enabled, nothing is made transparent.
        fLabel->SetEnabled(true);
        calls = Drawn();
        // The restoring call is made for an enabled label too, so one is expected and not none. A
        // second would mean that the text was drawn with a changed transparency.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call) {
                                    return call.rfind("SetTransparency", 0) == 0;
                                }),
                  1)
            << "only putting it back";
    }

    // A disabled parent disables the label.
    TKRCountedPtr<TKFNodePart> parent;
    TKFNodePart::Create(parent);
    parent->AddChild(fLabel);
    parent->SetEnabled(false);
    // The loop left the context at 0.2, which would give 0.6 here. The label itself was left
    // enabled, so the 0.5 can come from the parent alone.
    fContext->SetTransparency(0.0f);
    std::vector<std::string> calls = Drawn();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTransparency(0.5)"), calls.end());
}

struct ParameterCase {
    const char* title;
    const char* text;
    uint8_t parameter;
    bool answer;
    const char* after;
};

TEST_F(StaticText, AParameterReplacesItsMarkerAndLeavesTheRest)
{
    // Just the first marker of the given number is replaced, as "^0^0" with "x" gives "x^0". A
    // title without the marker is left alone and still answers true, and an empty text removes the
    // marker.
    const ParameterCase cases[] = {
        {"Value ^0 of ^1", "12", 0, true, "Value 12 of ^1"},
        {"Value ^0 of ^1", "12", 1, true, "Value ^0 of 12"},
        {"Loading ^0", "file.txt", 0, true, "Loading file.txt"},
        {"^0^0", "x", 0, true, "x^0"},
        {"Value", "12", 0, true, "Value"},
        {"Value ^0", "12", 9, true, "Value ^0"},
        {"Value ^0", "", 0, true, "Value "},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.title);
        fLabel->SetTitle(TKRDynamicString(c.title));
        EXPECT_EQ(fLabel->ReplaceParameter(TKRDynamicString(c.text), c.parameter), c.answer);
        EXPECT_EQ(Title(), c.after);
    }

    // The length test counts characters: 255 in all is taken, 256 is refused.
    const std::string title = std::string(250, 't') + "^0";
    fLabel->SetTitle(TKRDynamicString(title.c_str()));
    // The marker's two characters do not count, as they go away: 252 - 2 + 6 = 256 is refused and
    // the title stays whole, while 252 - 2 + 5 = 255 is taken.
    EXPECT_FALSE(fLabel->ReplaceParameter(TKRDynamicString("123456"), 0));
    EXPECT_EQ(Title(), title);
    EXPECT_TRUE(fLabel->ReplaceParameter(TKRDynamicString("12345"), 0));
    EXPECT_EQ(Title(), std::string(250, 't') + "12345");
    std::string accents;
    // Each accented letter is two bytes in UTF-8, so a test of bytes would refuse this title: 400
    // bytes are well over 255, but 200 + 3 characters are not.
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";
    fLabel->SetTitle(TKRDynamicString((accents + "^0").c_str()));
    EXPECT_TRUE(fLabel->ReplaceParameter(TKRDynamicString("abc"), 0))
        << "400 bytes, 203 characters";
    EXPECT_EQ(Title(), accents + "abc");
}

TEST_F(StaticText, TheTitleIsTheValueAsTextOrNumber)
{
    // The comma is skipped when the title is read as a number, but stays when it is read as text.
    fLabel->SetTitle(TKRString15("1,234"));
    int32_t in32 = 0;
    fLabel->GetValue(&in32, KFValueTypeInt32);
    EXPECT_EQ(in32, 1234);
    int16_t in16 = 0;
    fLabel->GetValue(&in16, KFValueTypeInt16);
    EXPECT_EQ(in16, 1234);
    TKRString63 text;
    fLabel->GetValue(&text, KFValueTypeString);
    EXPECT_EQ(Text(text), "1,234");

    // The separator is asked for at run time, so the expected texts hold whether the system writes
    // a point or a comma.
    const std::string separator(1, char(KRGetDecimalSeparator()));
    fLabel->SetTitle(TKRDynamicString(("2" + separator + "25").c_str()));
    float re32 = 0;
    fLabel->GetValue(&re32, KFValueTypeReal32);
    EXPECT_FLOAT_EQ(re32, 2.25f);
    double re64 = 0;
    fLabel->GetValue(&re64, KFValueTypeReal64);
    EXPECT_DOUBLE_EQ(re64, 2.25);

    const float oneAndAHalf = 1.5f;
    // Real numbers are written with two decimals, so 1.5 comes back as "1.50"; the integer further
    // down gets none.
    fLabel->SetValue(&oneAndAHalf, KFValueTypeReal32, false, false);
    EXPECT_EQ(Title(), "1" + separator + "50");
    const double twoAndAHalf = 2.5;
    fLabel->SetValue(&twoAndAHalf, KFValueTypeReal64, false, false);
    EXPECT_EQ(Title(), "2" + separator + "50");
    const int16_t minus = -3;
    fLabel->SetValue(&minus, KFValueTypeInt16, false, false);
    EXPECT_EQ(Title(), "-3");
    const TKRString15 word("word");
    fLabel->SetValue(&word, KFValueTypeString, false, false);
    EXPECT_EQ(Title(), "word");

    // Other types are the leaf part's, which ignores them.
    uint8_t flag = 9;
    // The 9 is no value a bool would be written as, so finding it again shows that the variable
    // was not touched.
    fLabel->GetValue(&flag, KFValueTypeBool);
    EXPECT_EQ(flag, 9);
    fLabel->SetValue(&flag, KFValueTypeBool, true, true);
    EXPECT_EQ(Title(), "word");
}

} // namespace
