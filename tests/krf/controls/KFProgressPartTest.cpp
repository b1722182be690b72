// The progress part: its 'Prog' section golden and read in any order, its values and
// range record, the throttle of its redraws on a scripted clock, the show delay, and its
// drawing: the bar's pixels in a 32-bit offscreen, the value text as a recording context
// sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRStringUtils.h"
#include "controls/KFProgressPart.h"
#include "core/KFCode.h"
#include "parts/KFValueRecords.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFProgressResources.h"
#include "support/KRPixelCanvas.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"

namespace kfprogressparttest {

using kfprogress::kBarImageHeight;

// Replaces the first match only, and returns the text unchanged if there is none. The tests use it
// to turn "PVrs 0" into "PVrs 1", the one token that differs once a part has been read.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A default bar, 0 to 100 with the current at 0, given a size but not yet prepared. The default
// size is wider than tall, so the bar is horizontal.
TKRCountedPtr<TKFProgressPart> Bar(int32_t width = 100, int32_t height = 16)
{
    TKRCountedPtr<TKFProgressPart> bar;
    TKFProgressPart::Create(bar);
    bar->SetSize(TKRPoint(width, height), false, false);
    return bar;
}

std::vector<float> Range(TKFProgressPart* bar)
{
    // Both ends start at -1, so an end that GetValue failed to fill would show in the result.
    TKFRealRangeValue range = {KFCode("keep"), -1.0f, -1.0f};
    bar->GetValue(&range, KFValueTypeMultiReal32);
    EXPECT_EQ(range.type, KFCode("keep")) << "the first word is the caller's";
    return {range.minimum, range.maximum};
}

class ProgressPart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parts take their artwork and percent suffix from this file, so nothing after this
        // makes sense if it did not open.
        ASSERT_TRUE(fResources.IsOpen());
        // The value text is compared letter for letter, so the separator is fixed to a point
        // whatever the system's setting. The source in force before is kept and put back in
        // TearDown, as it is shared by the whole process.
        fSeparator = KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
    }
    void TearDown() override { KRSetDecimalSeparatorSource(fSeparator); }

    // The part's record around its own tokens.
    static std::string Record(TKFLeafPart* part, const std::string& own)
    {
        // The leaf tokens are taken from the given part, so expected text and part agree on size
        // and version, and only the progress tokens are spelled out by the caller.
        return KFPartRecord("TKFProgressPart", "Prog {\r\n" + KFLeafTokens(part) + own + "}\r\n");
    }

    kfprogress::ResourceFile fResources;
    KRDecimalSeparatorSource fSeparator = nullptr;
};

TEST_F(ProgressPart, ADefaultPartWritesEveryTokenInTheOrderOfItsTable)
{
    TKRCountedPtr<TKFProgressPart> bar;
    TKFProgressPart::Create(bar);
    EXPECT_STREQ(bar->GetClassName(), "TKFProgressPart");
    const std::string written = KFWrittenRecord(bar);
    // The default colours are full blue for the filled part and white for the empty one, as 16-bit
    // channels.
    EXPECT_EQ(written, Record(bar, "FilC {\r\nRedT 0\r\nGrnT 0\r\nBluT 65535\r\n}\r\n"
                                   "EmpC {\r\nRedT 65535\r\nGrnT 65535\r\nBluT 65535\r\n}\r\n"
                                   "CurT 0\r\nMinT 0\r\nMaxT 100\r\nShwV 0\r\nShwP 0\r\n"));
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    // Reading changes nothing but the version token, so all values survive the round trip.
    EXPECT_EQ(KFWrittenRecord(back), Replaced(written, "PVrs 0", "PVrs 1"));
}

TEST_F(ProgressPart, ARecordReadInAnyOrderSetsTheFieldsOnlyAndWritesBackInTableOrder)
{
    // No token stands where the writer would put it. The list is reversed after the first pass,
    // which puts every pair of tokens in the opposite order for the second.
    std::vector<std::string> lines = {
        "ShwP 1\r\n",    "MaxT 250\r\n",
        "CurT 12.5\r\n", "FilC {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n",
        "MinT -50\r\n",  "EmpC {\r\nRedT 4\r\nGrnT 5\r\nBluT 6\r\n}\r\n",
        "ShwV 1\r\n"};
    const std::string own = "FilC {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n"
                            "EmpC {\r\nRedT 4\r\nGrnT 5\r\nBluT 6\r\n}\r\n"
                            "CurT 12.5\r\nMinT -50\r\nMaxT 250\r\nShwV 1\r\nShwP 1\r\n";
    TKRCountedPtr<TKFProgressPart> model = Bar();
    for (int pass = 0; pass < 2; ++pass) {
        std::string tokens;
        for (const std::string& line : lines)
            tokens += line;
        // The model lends its leaf tokens, so the part read has the model's size of 100 x 16.
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(Record(model, tokens));
        ASSERT_TRUE(part);
        auto* bar = static_cast<TKFProgressPart*>(part.Get());
        EXPECT_EQ(bar->GetMinimum(), -50.0f);
        EXPECT_EQ(bar->GetMaximum(), 250.0f);
        EXPECT_EQ(bar->GetCurrent(), 12.5f);
        EXPECT_TRUE(bar->ShowsValueText());
        EXPECT_TRUE(bar->ShowsPercentage());
        EXPECT_EQ(bar->GetFillColor(), TKRColorRGB16(1, 2, 3));
        EXPECT_EQ(bar->GetEmptyColor(), TKRColorRGB16(4, 5, 6));
        EXPECT_EQ(KFWrittenRecord(bar), Replaced(Record(bar, own), "PVrs 0", "PVrs 1"));
        // Reading neither computes the scale nor prepares; the first draw does both.
        EXPECT_EQ(bar->GetScale(), 0.0f);
        EXPECT_FALSE(bar->IsPrepared());
        bar->SetSize(TKRPoint(100, 16), false, false);
        KRPixelCanvas canvas(100, 16);
        bar->DrawContent(canvas.Context(), TKRRect(0, 0, 100, 16));
        EXPECT_TRUE(bar->IsPrepared());
        // The scale is one over the length of the range: 250 - (-50) = 300.
        EXPECT_FLOAT_EQ(bar->GetScale(), 1.0f / 300.0f);
        // Done at the end of the pass, so the next one builds its record from the reversed list.
        std::reverse(lines.begin(), lines.end());
    }
}

TEST_F(ProgressPart, TheValueIsTheCurrentAndTheRangeRecordKeepsTheCurrentInside)
{
    TKRCountedPtr<TKFProgressPart> bar = Bar();
    float current = 7.5f;
    bar->SetValue(&current, KFValueTypeReal32, false, false);
    float read = -1.0f;
    bar->GetValue(&read, KFValueTypeReal32);
    EXPECT_EQ(read, 7.5f);
    EXPECT_EQ(Range(bar), std::vector<float>({0.0f, 100.0f}));

    // The cases run on one bar, each starting from the current the one before left. 7.5 is raised
    // to 10 by 10..40, lowered to 5 by 0..5, kept at 5 by -10..10 and raised to 20 by 20..80.
    // Changing their order changes the expected values.
    const struct {
        float minimum, maximum;
        float current; // after
    } cases[] = {
        {10.0f, 40.0f, 10.0f}, {0.0f, 5.0f, 5.0f}, {-10.0f, 10.0f, 5.0f}, {20.0f, 80.0f, 20.0f}};
    for (const auto& c : cases) {
        const TKFRealRangeValue range = {KFValueTypeMultiReal32, c.minimum, c.maximum};
        bar->SetValue(&range, KFValueTypeMultiReal32, false, false);
        EXPECT_EQ(Range(bar), std::vector<float>({c.minimum, c.maximum}));
        EXPECT_EQ(bar->GetCurrent(), c.current) << c.minimum << ".." << c.maximum;
        EXPECT_FLOAT_EQ(bar->GetScale(), 1.0f / (c.maximum - c.minimum));
    }
    // An empty range has no scale.
    bar->SetRange(3.0f, 3.0f, 3.0f);
    // One over the length would divide by zero here, so the scale is 0 instead, and the bar then
    // draws as empty.
    EXPECT_EQ(bar->GetScale(), 0.0f);
}

// ---- the throttle, on a part prepared and shown in a window

class ProgressThrottle : public ProgressPart {
protected:
    void SetUp() override
    {
        // The base opens the resources first, since the bars are prepared from them.
        ProgressPart::SetUp();
        KFFakeWindowPart::Create(window, TKRPoint(300, 100));
    }
    void TearDown() override
    {
        // The bar's reference goes before the window is closed, and the window is closed before
        // its own reference goes. The base restores the separator last.
        bar = nullptr;
        window->Close();
        window = nullptr;
        ProgressPart::TearDown();
    }
    // A new bar of 0 to 128 made at tick 1000, prepared, in the window.
    void NewBar()
    {
        // Takes out the bar of the case before, so the window holds a single one and its list of
        // redrawn parts can be compared as a whole.
        if (bar)
            bar->RemoveFromParent();
        // Set before the bar is made, so that any tick it takes on creation is known.
        input.now = 1000;
        bar = Bar();
        window->AddChild(bar);
        // With a power of two as the range, the small steps used below, such as 0.125, are exact
        // in a float.
        bar->SetRange(0.0f, 128.0f, 0.0f);
        // Prepared by hand, because no draw happens in these tests and an unprepared bar stores
        // values without redrawing.
        bar->PrepareImages();
    }
    // Whether setting the value at the tick redrew the bar.
    bool Redrew(uint32_t now, float value)
    {
        // The clock moves and the list is cleared before the value is set, so that what follows is
        // due to SetCurrent alone.
        input.now = now;
        window->redrawn.clear();
        const float before = bar->GetShownValue();
        bar->SetCurrent(value);
        EXPECT_EQ(bar->GetCurrent(), value) << "stored whatever is drawn";
        const bool redrawn = !window->redrawn.empty();
        // The shown value moves exactly when a redraw is asked for. It is what the throttle
        // compares the next value with, so it must not follow values that were only stored.
        EXPECT_EQ(redrawn, bar->GetShownValue() != before);
        if (redrawn) {
            EXPECT_EQ(bar->GetShownValue(), value);
            // One redraw and no more, and of this bar.
            EXPECT_EQ(window->redrawn, std::vector<TKFLeafPart*>{bar.Get()});
        }
        return redrawn;
    }

    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TKFProgressPart> bar;
};

TEST_F(ProgressThrottle, ARisingBarRedrawsAfterSixteenTicksForAThousandthOfItsRange)
{
    // The range is 128: a thousandth of it is 0.128.
    const struct {
        const char* name;
        uint32_t after; // ticks since 50 was drawn
        float value;
        bool redraw;
    } cases[] = {
        {"a falling value, at once", 0, 49.875f, true},
        {"the final value, at once", 0, 127.99995f, true},
        {"short of the final margin", 0, 127.9998f, false},
        {"rising after 15 ticks", 15, 60.0f, false},
        {"rising after 16 ticks", 16, 60.0f, true},
        {"a step under a thousandth", 16, 50.125f, false},
        {"a step of two thousandths", 16, 50.25f, true},
        {"the value shown", 16, 50.0f, false},
    };
    // Against the limit of 0.128, a rise of 0.125 to 50.125 is held back and one of 0.25 to 50.25
    // is drawn. The fall to 49.875 is also just 0.125, yet is drawn with no ticks gone, as neither
    // limit holds for falling values. Close to the maximum both are waived too: 127.99995 is
    // 0.00005 short and drawn, 127.9998 is 0.0002 short and not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar for each case, because the throttle remembers the value and tick of the last
        // redraw.
        NewBar();
        // From 0 to 50 with 1000 ticks gone passes both limits, so each case starts with 50 shown
        // at tick 2000.
        ASSERT_TRUE(Redrew(2000, 50.0f));
        EXPECT_EQ(Redrew(2000 + c.after, c.value), c.redraw);
    }
}

TEST_F(ProgressThrottle, ABarNotPreparedOrHiddenStoresTheValueOnly)
{
    NewBar();
    TKRCountedPtr<TKFProgressPart> waiting = Bar();
    window->AddChild(waiting);
    // With a show delay set, and never prepared, this bar is still waiting when its value arrives.
    waiting->SetShowDelay(15);
    window->redrawn.clear();
    waiting->SetCurrent(40.0f);
    EXPECT_EQ(waiting->GetCurrent(), 40.0f);
    EXPECT_EQ(waiting->GetShownValue(), 0.0f);
    EXPECT_TRUE(window->redrawn.empty());

    bar->SetShown(false, false);
    // Redrew also checks that the 30 was stored and that the shown value stayed where it was.
    EXPECT_FALSE(Redrew(5000, 30.0f));
    bar->SetShown(true, false);
    EXPECT_TRUE(Redrew(5000, 20.0f)) << "shown again, a value below the shown one";
}

TEST_F(ProgressPart, TheShowDelayPreparesOnceAndStartsTheRangeAtTheValueReached)
{
    // The range begins again at the value reached during the wait. At 100 that would leave an
    // empty range with no scale, so the minimum is held just below the maximum, at 99.999, for a
    // scale of about 1000.
    const struct {
        const char* name;
        float current;
        float minimum; // after the delay
    } cases[] = {{"partway", 30.0f, 30.0f}, {"at the end", 100.0f, 99.999f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRScriptedInput input;
        // The bar is made and its delay set at tick 500, so the wait counts from there: 515 is 15
        // ticks on and 516 is 16.
        input.now = 500;
        TKRCountedPtr<TKFProgressPart> bar = Bar();
        bar->SetShowDelay(15);
        bar->SetCurrent(c.current);
        // Waiting, it draws nothing and stays unprepared.
        KRPixelCanvas canvas(100, 16);
        bar->DrawContent(canvas.Context(), TKRRect(0, 0, 100, 16));
        EXPECT_FALSE(bar->IsPrepared());
        // White in the middle of the bar means that the draw left the canvas as it was.
        EXPECT_EQ(canvas.Pixel(50, 8), 0xFFFFFFu);
        input.now = 515;
        EXPECT_FALSE(bar->CheckShowDelay()) << "15 ticks are not more than the delay";
        input.now = 516;
        EXPECT_TRUE(bar->CheckShowDelay());
        EXPECT_TRUE(bar->IsPrepared());
        EXPECT_FLOAT_EQ(bar->GetMinimum(), c.minimum);
        EXPECT_FLOAT_EQ(bar->GetScale(), 1.0f / (100.0f - c.minimum));
        // Far beyond the delay, so a false here comes from the bar being prepared already and not
        // from the time.
        input.now = 600;
        EXPECT_FALSE(bar->CheckShowDelay()) << "once only";
    }
}

// ---- drawing

// Letters of a canvas row: filled (f), empty (e), white (.), anything else (x).
std::string Row(const KRPixelCanvas& canvas, int32_t y, int32_t from, int32_t to)
{
    // In the order of the letters "fe." passed with them, so the two lists must be changed
    // together. The column given as the end is not included.
    const uint32_t colours[3] = {kfprogress::kFillColour.Pixel(), kfprogress::kEmptyColour.Pixel(),
                                 0xFFFFFF};
    std::string row = canvas.Row(y, from, to, "fe.", colours);
    return row;
}

TEST_F(ProgressPart, TheFillIsLaidOverTheBarAndClippedToTheFilledLength)
{
    // The filled length is the share of the range times the length of the bar. From a minimum of
    // 50, a current of 100 in 50..150 is half, so 40 of 80 columns. The empty range has scale 0
    // and so fills nothing.
    const struct {
        const char* name;
        int32_t width, height;
        float minimum, maximum, current;
        int32_t filled; // columns of the middle row
    } cases[] = {
        {"a quarter", 100, 16, 0.0f, 100.0f, 25.0f, 25},
        {"empty", 100, 16, 0.0f, 100.0f, 0.0f, 0},
        {"full", 100, 16, 0.0f, 100.0f, 100.0f, 100},
        {"from a minimum", 80, 16, 50.0f, 150.0f, 100.0f, 40},
        {"an empty range draws empty", 100, 16, 50.0f, 50.0f, 50.0f, 0},
        // Taller than wide: the length is measured on the height (an eighth of 80 rows),
        // the fill laid and clipped from the left as ever.
        {"taller than wide", 16, 80, 0.0f, 64.0f, 8.0f, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFProgressPart> bar = Bar(c.width, c.height);
        bar->SetRange(c.minimum, c.maximum, c.current);
        KRPixelCanvas canvas(c.width, c.height);
        bar->DrawContent(canvas.Context(), TKRRect(0, 0, c.width, c.height));
        // A square part would not count as vertical; the height has to be the greater.
        EXPECT_EQ(bar->IsVertical(), c.width < c.height);
        // The artwork is centred on this row. It begins at centre - half and ends at centre + half
        // - 1, so these two rows must look like the middle one, and the rows just outside them
        // stay white.
        const int32_t centre = c.height / 2;
        const int32_t half = kBarImageHeight / 2;
        EXPECT_EQ(Row(canvas, centre, 0, c.width),
                  std::string(c.filled, 'f') + std::string(c.width - c.filled, 'e'));
        EXPECT_EQ(Row(canvas, centre - half, 0, c.width), Row(canvas, centre, 0, c.width));
        EXPECT_EQ(Row(canvas, centre + half - 1, 0, c.width), Row(canvas, centre, 0, c.width));
        // The artwork's own height about the centre line, nothing above or below it.
        EXPECT_EQ(Row(canvas, centre - half - 1, 0, c.width), std::string(c.width, '.'));
        EXPECT_EQ(Row(canvas, centre + half, 0, c.width), std::string(c.width, '.'));
    }
}

TEST_F(ProgressPart, TheUpdateRectangleLimitsBothImages)
{
    TKRCountedPtr<TKFProgressPart> bar = Bar();
    bar->SetRange(0.0f, 100.0f, 50.0f);
    KRPixelCanvas canvas(100, 16);
    bar->DrawContent(canvas.Context(), TKRRect(40, 0, 60, 16));
    // The fill ends at column 50, inside the update rectangle of 40 to 60. That leaves ten filled
    // and ten empty columns, and the canvas outside keeps its white.
    EXPECT_EQ(Row(canvas, 8, 0, 100), std::string(40, '.') + std::string(10, 'f') +
                                          std::string(10, 'e') + std::string(40, '.'));
}

TEST_F(ProgressPart, TheValueTextTakesTheRightEndInPercentOrWithTwoDecimals)
{
    // Percentages have one decimal up to a share of 0.998. Past it the text is a plain "100%",
    // even at 0.9985, where the share is still short of the end. An empty range has scale 0 and
    // reads "0.0%" instead of dividing by zero. Without percent the current itself is written, so
    // 12.345 becomes "12.35".
    const struct {
        const char* name;
        bool percent;
        float maximum, current;
        const char* text;
    } cases[] = {
        {"at 0.998, one decimal", true, 1000.0f, 998.0f, "99.8%"},
        {"at 0.999, 100", true, 1000.0f, 999.0f, "100%"},
        {"just past 0.998, 100", true, 10000.0f, 9985.0f, "100%"},
        {"a quarter", true, 100.0f, 25.0f, "25.0%"},
        {"the value", false, 100.0f, 12.345f, "12.35"},
        {"an empty range", true, 0.0f, 0.0f, "0.0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFProgressPart> bar = Bar(200, 16);
        bar->SetTextOptions(true, c.percent);
        bar->SetRange(0.0f, c.maximum, c.current);
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        // The first draw prepares the bar. The suffix and text width checked below are therefore
        // read after it.
        bar->DrawContent(context, TKRRect(0, 0, 200, 16));
        ASSERT_TRUE(bar->IsPrepared());
        EXPECT_EQ(std::string(bar->GetPercentSuffix().GetCString()), kfprogress::PercentSuffix());
        const int32_t width = bar->GetTextWidth();
        ASSERT_GT(width, 2) << "100.0 and the suffix, and 2";
        // The width is that of the widest text plus 2, whatever text is drawn. The strip, and with
        // it the length left for the bar, thus stays the same while the value changes.
        TKRDynamicString widest;
        widest.SetCString("100.0%");
        EXPECT_EQ(width, static_cast<int32_t>(
                             KRMeasureTextWidthWithStyle(widest, bar->GetPartInfo().textStyle)) +
                             2);
        // The strip takes the last columns of the part over its full height.
        const TKRRect strip(200 - width, 0, 200, 16);
        const std::vector<std::string>& calls = context->Calls();
        const std::string draw =
            "DrawTextInRect(" + KRRecordingContext::Text(strip) + ", \"" + c.text + "\", 4, 4)";
        EXPECT_EQ(context->CallsNamed("DrawTextInRect"), std::vector<std::string>{draw});
        const auto at = std::find(calls.begin(), calls.end(), draw);
        // The search below walks back from this call, so it must have been found.
        ASSERT_NE(at, calls.end());
        // Drawn in standard style 2 and black.
        auto last = [&](const std::string& name) {
            // Walks back from the text draw to the nearest earlier call with this name, which is
            // the setting in force when the text was drawn; later changes do not count. The
            // opening bracket in the name keeps longer names from matching. With no such call the
            // result is empty and the comparison fails.
            for (auto it = at; it != calls.begin();)
                if ((--it)->compare(0, name.size(), name) == 0)
                    return *it;
            return std::string();
        };
        EXPECT_EQ(last("SetTextColor("),
                  "SetTextColor(" + KRRecordingContext::Text(TKRColorRGB16(0, 0, 0)) + ")");
        EXPECT_EQ(last("SetTextStyle("),
                  "SetTextStyle(" + KRRecordingContext::Text(*KRGetStandardTextStyle(2)) + ")");
    }
}

TEST_F(ProgressPart, APartNarrowerThanItsTextDrawsTheTextAloneAcrossIt)
{
    // Used just for its text width, which is known once the part is prepared, without drawing and
    // without the text being turned on.
    TKRCountedPtr<TKFProgressPart> probe = Bar();
    probe->PrepareImages();
    const int32_t width = probe->GetTextWidth();
    // A part exactly as wide as the text has no column left for the bar, and one five columns
    // narrower cannot even hold the text.
    for (int32_t w : {width, width - 5}) {
        SCOPED_TRACE(w);
        TKRCountedPtr<TKFProgressPart> bar = Bar(w, 16);
        bar->SetTextOptions(true, true);
        bar->SetRange(0.0f, 100.0f, 50.0f);
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        bar->DrawContent(context, TKRRect(0, 0, w, 16));
        // The text gets the part's whole rectangle. A strip measured from the right end would
        // start at -5 in the narrower part.
        EXPECT_EQ(context->CallsNamed("DrawTextInRect"),
                  std::vector<std::string>{"DrawTextInRect(" +
                                           KRRecordingContext::Text(TKRRect(0, 0, w, 16)) +
                                           ", \"50.0%\", 4, 4)"});
        // Drawn a second time in real pixels, as the recorded text call alone does not show
        // whether a bar was drawn too.
        KRPixelCanvas canvas(w, 16);
        bar->DrawContent(canvas.Context(), TKRRect(0, 0, w, 16));
        const std::string row = Row(canvas, 8, 0, w);
        // The letters' own pixels may be of any other colour, so the row is searched for the bar's
        // two colours and not compared with white.
        EXPECT_EQ(row.find_first_of("fe"), std::string::npos) << "no bar: " << row;
    }
}

} // namespace kfprogressparttest
