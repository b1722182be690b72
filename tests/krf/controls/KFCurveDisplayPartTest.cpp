// The curve display: its pixel conversions and layout on a 240 x 240 part, the calls it
// draws (the curve clipped to the value range, also from a first position beyond it,
// the points and the selected point's handles), and what it draws into a 32-bit memory
// offscreen (the grid, the axes, a curve running along the top edge); its section, its
// interface and the errors of a display without a curve.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "TKRAAGraphicContext.h"
#include "controls/KFCurveAction.h"
#include "controls/KFCurveDisplayPart.h"
#include "controls/KFCurvePart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFSchemeColor.h"
#include "support/KFCurveEditorResources.h"
#include "support/KFPartTestSupport.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace kfcurvedisplayparttest {

using kfcurve::MakeCurve;

const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);

// Makes a display ready for use. The size has to be set before Layout, which works out the inner
// size and the handle scale from it. The curve stays the caller's: the tests declare it before the
// display, so that it is still there when the display goes. Null gives a display without a curve.
TKRCountedPtr<TKFCurveDisplayPart> Display(TKRCurve* curve, int32_t width = 240,
                                           int32_t height = 240)
{
    TKRCountedPtr<TKFCurveDisplayPart> display;
    TKFCurveDisplayPart::Create(display);
    display->SetSize(TKRPoint(width, height), false, false);
    display->SetCurve(curve);
    display->Layout();
    return display;
}

// A code of KRNoErr after the call means that nothing was raised.
struct Raised {
    KRErr code = KRNoErr;
    std::string source;
};
// Turns a raised TKRException into values that a test can compare. Any other exception passes
// through and fails the test in the usual way.
Raised RaisedBy(const std::function<void()>& f)
{
    Raised r;
    try {
        f();
    } catch (const TKRException& e) {
        r.code = e.GetCode();
        // The source may be null, and a string must not be made from a null pointer.
        r.source = e.GetSourceFile() ? e.GetSourceFile() : "";
    }
    return r;
}

// ---- geometry

TEST(CurveDisplayGeometry, PixelConversionsOnA240By240Display)
{
    TKRCurve curve;
    TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve);
    EXPECT_EQ(display->GetMargin(), TKRPoint(20, 20));
    // A margin of 20 on each side leaves 240 - 40 = 200 pixels for the values from 0 to 1.
    EXPECT_EQ(display->GetInnerSize(), TKRPoint(200, 200));
    EXPECT_EQ(display->GetMinimum().x, 0.0f);
    EXPECT_EQ(display->GetMaximum().y, 1.0f);
    EXPECT_EQ(display->GetHandleScale().x, 0.1f);
    EXPECT_EQ(display->GetHandleScale().y, 0.1f);
    EXPECT_EQ(display->GetSelected(), 0);

    // Columns are 20 + 200 * value and rows 220 - 200 * value, as rows count downwards: 0.25 gives
    // column 70 and row 170. Values outside 0 to 1 are not held back here: 1.5 gives column 320
    // and row -80.
    const struct {
        float value;
        int32_t x, y;
    } toPixel[] = {
        {0.0f, 20, 220},
        {0.25f, 70, 170},
        {0.5f, 120, 120},
        {1.0f, 220, 20},
        {1.5f, 320, -80},
        {-0.25f, -30, 270},
        // Towards zero: -0.5 becomes 0; single precision: 0.8 lies just under row 60.
        {-0.1025f, 0, 240},
        {0.8f, 180, 59},
    };
    for (const auto& c : toPixel) {
        EXPECT_EQ(display->XToPixel(c.value), c.x) << c.value;
        EXPECT_EQ(display->YToPixel(c.value), c.y) << c.value;
    }
    // The way back: column 70 gives (70 - 20) / 200 = 0.25 and row 70 gives (220 - 70) / 200 =
    // 0.75. Pixels in the margin give values a little outside the range, such as -0.1 for column
    // 0.
    const struct {
        int32_t pixel;
        float x, y;
    } toValue[] = {
        {20, 0.0f, 1.0f},  {70, 0.25f, 0.75f}, {120, 0.5f, 0.5f},
        {220, 1.0f, 0.0f}, {0, -0.1f, 1.1f},   {240, 1.1f, -0.1f},
    };
    for (const auto& c : toValue) {
        EXPECT_FLOAT_EQ(display->PixelToX(c.pixel), c.x) << c.pixel;
        EXPECT_FLOAT_EQ(display->PixelToY(c.pixel), c.y) << c.pixel;
    }

    // Another size: the inner size and the handle scale follow it at the next layout.
    display->SetSize(TKRPoint(300, 150), false, false);
    display->Layout();
    // The margin stays 20, so 300 leaves 260 and 150 leaves 110.
    EXPECT_EQ(display->GetInnerSize(), TKRPoint(260, 110));
    EXPECT_FLOAT_EQ(display->GetHandleScale().y, 0.2f);
    // The two directions now have scales of their own: 20 + 260 = 280 for the column, and 150 - 20
    // = 130 for the row of 0.
    EXPECT_EQ(display->XToPixel(1.0f), 280);
    EXPECT_EQ(display->YToPixel(0.0f), 130);
}

TEST(CurveDisplayGeometry, ADisplaySmallerThanItsMarginsConvertsWithoutDividingByZero)
{
    TKRCurve curve;
    TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve, 40, 30);
    // The inner size is kept as it comes out, 40 - 40 = 0 and 30 - 40 = -10, so the conversions
    // have to cope with zero and with negative sizes.
    EXPECT_EQ(display->GetInnerSize(), TKRPoint(0, -10));
    const float x = display->PixelToX(25);
    // A value that is not a number is unequal even to itself, so this fails for one.
    EXPECT_TRUE(x == x) << "a number";
    // 25 - 20 = 5, as if the width of 0 had been counted as 1.
    EXPECT_FLOAT_EQ(x, 5.0f);
    // A wild value stops at a far pixel instead of overflowing.
    display = Display(&curve);
    // The limit is 2 to the 30th, well inside 32 bits. Rows run against the values, so the same
    // large value ends at the negative limit there.
    EXPECT_EQ(display->XToPixel(1e30f), 1073741824);
    EXPECT_EQ(display->YToPixel(1e30f), -1073741824);
    EXPECT_EQ(display->XToPixel(-1e30f), -1073741824);
}

// ---- the calls it draws

// The positions the curve walks: the moves and lines after the curve's pen.
std::vector<std::string> CurvePath(const KRRecordingContext& context)
{
    // The pen call marks where the curve begins, so this text must match the recorded call
    // exactly, colour included. If it does not, the path comes back empty.
    const std::string pen =
        "SetPen(4, 0, 2, " + KRRecordingContext::Text(KFSchemeRoleColor(KFCurveLineRole)) + ")";
    std::vector<std::string> path;
    bool inside = false;
    for (const std::string& call : context.Calls()) {
        if (!inside) {
            // The pen call only switches the collecting on and is not itself part of the path.
            inside = call == pen;
            continue;
        }
        // Setting the opacity between the pen and the curve does not end the path.
        if (call == "SetTransparency(0.5)")
            continue;
        // The first call that is neither a move nor a line ends the path, which keeps the handles'
        // strokes out of it.
        if (call.compare(0, 6, "MoveTo") != 0 && call.compare(0, 6, "LineTo") != 0)
            break;
        path.push_back(call);
    }
    return path;
}

// Draws the whole area of a new display into a recorder and returns the curve's part of the calls.
std::vector<std::string> Drawn(TKRCurve& curve)
{
    TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve);
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    display->DrawContent(context, TKRRect(0, 0, 240, 240));
    return CurvePath(*context);
}

TEST(CurveDisplayDrawing, TheCurveIsClippedToTheRowsOfTheValueRange)
{
    using V = TKRVector3f;
    // On the way out the line is cut where it meets the edge: from row 120 to row -80 it crosses
    // row 20 halfway, at column 70. On the way back it starts from the point moved onto the edge,
    // so no crossing is worked out and the line runs from (120, 20) straight to (220, 120). From
    // above to below it starts at (20, 20) and heads for (220, 320). Row 220 lies 100 of those 300
    // rows before the end, which is 66 whole columns, and 220 - 66 = 154.
    const struct {
        const char* name;
        // An initializer_list only refers to its values. They live as long as the table they are
        // written in, so a copy of a case must not outlive it.
        std::initializer_list<TKRVector3f> points;
        std::vector<std::string> path;
    } cases[] = {
        {"inside",
         {V(0, 0.5f, 0), V(0.5f, 0.75f, 0), V(1, 0.25f, 0)},
         {"MoveTo(20, 120)", "LineTo(120, 70)", "LineTo(220, 170)"}},
        {"above between the points: along the top edge",
         {V(0, 0.5f, 0), V(0.5f, 1.5f, 0), V(1, 0.5f, 0)},
         {"MoveTo(20, 120)", "LineTo(70, 20)", "LineTo(120, 20)", "LineTo(220, 120)"}},
        {"the first two above",
         {V(0, 1.5f, 0), V(0.5f, 1.5f, 0), V(1, 0.5f, 0)},
         {"MoveTo(20, 20)", "LineTo(20, 20)", "LineTo(120, 20)", "LineTo(220, 120)"}},
        {"below between the points: along the bottom edge",
         {V(0, 0.5f, 0), V(0.5f, -0.5f, 0), V(1, 0.5f, 0)},
         {"MoveTo(20, 120)", "LineTo(70, 220)", "LineTo(120, 220)", "LineTo(220, 120)"}},
        {"the first two below",
         {V(0, -0.5f, 0), V(0.5f, -0.5f, 0), V(1, 0.5f, 0)},
         {"MoveTo(20, 220)", "LineTo(20, 220)", "LineTo(120, 220)", "LineTo(220, 120)"}},
        // The crossing is integer arithmetic: 20000 / -300 is -66.
        {"from above to below",
         {V(0, 1.5f, 0), V(1, -0.5f, 0)},
         {"MoveTo(20, 20)", "LineTo(154, 220)", "LineTo(220, 220)"}},
    };
    for (const auto& c : cases) {
        TKRCurve curve;
        MakeCurve(curve, c.points);
        // Straight segments make the path depend on the points alone and not on the samples of a
        // smooth curve.
        curve.SetLinear(true);
        EXPECT_EQ(Drawn(curve), c.path) << c.name;
    }
}

TEST(CurveDisplayDrawing, ASmoothCurveWalksItsSamplesAndStaysInsideTheRows)
{
    TKRCurve curve;
    // The first segment lies wholly above the range: its first two samples share a row.
    MakeCurve(curve, {TKRVector3f(0, 1.5f, 0), TKRVector3f(0.5f, 1.5f, 0), TKRVector3f(1, 0, 0)});
    const std::vector<std::string> path = Drawn(curve);
    // Every sample and the last point; a position beyond the rows adds a line along them.
    ASSERT_GE(path.size(), curve.CountSamples() + 1);
    // The first point, at 1.5, is moved down from row -80 to row 20 before the pen is set down.
    EXPECT_EQ(path.front(), "MoveTo(20, 20)");
    EXPECT_EQ(path.back(), "LineTo(220, 220)");
    for (const std::string& call : path) {
        int x = 0, y = 0;
        // 'MoveTo(' and 'LineTo(' are both seven characters long, so the numbers start at the same
        // place in either call.
        ASSERT_EQ(std::sscanf(call.c_str() + 7, "%d, %d", &x, &y), 2) << call;
        // Rows 20 and 220 are those of the values 1 and 0, and both belong to the range.
        EXPECT_GE(y, 20) << call;
        EXPECT_LE(y, 220) << call;
    }
}

std::string Text(const TKRRect& r) { return KRRecordingContext::Text(r); }

// The dots and handle strokes: every call after the curve.
std::vector<std::string> PointCalls(TKRCurve& curve, int32_t selected)
{
    TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve);
    // Selected as a click selects it.
    if (selected > 0) {
        const TKRCurveData& p = *curve.GetPoint(static_cast<uint32_t>(selected));
        TKFFlagPair result;
        // The click goes to the pixel that the display itself computes for the point, so it lands
        // on the point at any size.
        display->HandleMouseDown(
            result,
            TKRPoint(display->XToPixel(p.GetLocation().x), display->YToPixel(p.GetLocation().y)),
            nullptr);
    }
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    display->DrawContent(context, TKRRect(0, 0, 240, 240));
    std::vector<std::string> calls;
    bool after = false;
    for (const std::string& call : context->Calls()) {
        // Dots are the first ovals drawn, so everything before the first one belongs to the
        // ground, the axes and the curve.
        if (call.compare(0, 17, "FillOvalWithColor") == 0)
            after = true;
        // Reading the pen back draws nothing and is left out of the comparison.
        if (after && call.compare(0, 6, "GetPen") != 0)
            calls.push_back(call);
    }
    return calls;
}

TEST(CurveDisplayDrawing, PointsAndOnlyTheSelectedPointsHandlesAtTheFixedScale)
{
    TKRCurve curve;
    MakeCurve(curve,
              {TKRVector3f(0, 0.5f, 0), TKRVector3f(0.5f, 0.5f, 0), TKRVector3f(1, 0.5f, 0)});
    // Long handles: the tips still lie 0.1 away.
    curve.GetPoint(1)->SetPrevLength(5);
    const std::string dot = KRRecordingContext::Text(KFSchemeRoleColor(KFCurveLineRole));
    const std::string pen =
        "SetPen(4, 0, 2, " + KRRecordingContext::Text(KFSchemeRoleColor(KFCurveHandleRole)) + ")";
    // A dot covers seven pixels each way around its point: the right and bottom edges of a rect
    // lie outside it, hence 3 before and 4 after.
    auto oval = [&](int x, int y) {
        return "FillOvalWithColor(" + Text(TKRRect(x - 3, y - 3, x + 4, y + 4)) + ", " + dot + ")";
    };
    // Each point's dot comes before its handles, and the handles before the next point's dot. The
    // tips are 0.1 of the value range away, 20 of the 200 pixels, so those of column 120 lie at
    // 100 and 140.
    const std::vector<std::string> middle = {oval(20, 120),      oval(120, 120),     pen,
                                             "MoveTo(120, 120)", "LineTo(100, 120)", oval(100, 120),
                                             "MoveTo(120, 120)", "LineTo(140, 120)", oval(140, 120),
                                             oval(220, 120)};
    // The click selects point 1 and must not move it or alter its handles, or the positions here
    // would change.
    EXPECT_EQ(PointCalls(curve, 1), middle);
    // The first point has no incoming handle.
    const std::vector<std::string> first = {oval(20, 120),     pen,           "MoveTo(20, 120)",
                                            "LineTo(40, 120)", oval(40, 120), oval(120, 120),
                                            oval(220, 120)};
    EXPECT_EQ(PointCalls(curve, 0), first);
    // The curve keeps this setting for the last check, so the smooth cases have to come first.
    curve.SetLinear(true);
    EXPECT_EQ(PointCalls(curve, 1),
              std::vector<std::string>({oval(20, 120), oval(120, 120), oval(220, 120)}))
        << "straight lines show no handles";
}

TEST(CurveDisplayDrawing, WithoutACurveNothingIsDrawnAndTheMouseRaises)
{
    TKRCountedPtr<TKFCurveDisplayPart> display = Display(nullptr);
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    display->DrawContent(context, TKRRect(0, 0, 240, 240));
    // Not even the ground or the frame is drawn, and drawing does not raise, unlike the edits
    // below.
    EXPECT_TRUE(context->Calls().empty()) << context->Names();
    const auto click = [&] {
        TKFFlagPair result;
        display->HandleMouseDown(result, TKRPoint(20, 20), nullptr);
    };
    // A click and the three edits all need a curve. Each of them must raise the same error from
    // the same source and not quietly do nothing.
    const std::function<void()> raising[] = {click, [&] { display->AddPointAtX(0.5f); },
                                             [&] { display->DeleteSelectedPoint(); },
                                             [&] { display->ToggleSelectedCorner(); }};
    for (const auto& f : raising) {
        const Raised r = RaisedBy(f);
        EXPECT_EQ(r.code, KRErrBadParameter);
        EXPECT_EQ(r.source, "krf/KFCurvePart");
    }
}

// ---- into memory

// An anti-aliased context on a 32-bit memory offscreen; lines it hands to the platform
// (slanted ones two wide) are only recorded.
struct MemoryCanvas {
    MemoryCanvas(int32_t w, int32_t h) : offscreen(w, h)
    {
        // The factories are exchanged before the context is made, so that whatever it asks them
        // for comes from memory and not from the platform. The earlier ones are kept for the
        // destructor.
        before = KRSetGraphicsFactories(&kFactories);
        // A ground that differs from white, so a pixel the display fails to paint is not taken for
        // its white background.
        offscreen.Fill32(0xFF00FF);
        KRNewAAGraphicContext(&offscreen, &context);
        EXPECT_TRUE(context);
        if (context)
            context->SetBackColor(kWhite);
    }
    // The context goes first, while the offscreen it draws on and the factories it was made with
    // are still in place; only then do the earlier factories return.
    ~MemoryCanvas()
    {
        context = nullptr;
        KRSetGraphicsFactories(before);
    }
    // Drops the top byte, which the comparisons do not look at.
    uint32_t At(int32_t x, int32_t y) const { return offscreen.Pixel32(x, y) & 0xFFFFFF; }

    // Static because its address is handed out, and it must be valid as long as the factories are
    // in use.
    static inline const KRGraphicsFactories kFactories = {KRNewMemoryOffscreen,
                                                          KRNewRecordingDeviceContext};
    // Declared before the context, which is made on its address.
    KRMemoryOffscreen offscreen;
    TKRCountedPtr<TKRGraphicContext> context;
    const KRGraphicsFactories* before = nullptr;
};

uint32_t Pixel(const TKRColorRGB16& c)
{
    // Keeps the upper eight of each channel's sixteen bits: a channel of 0x1234 becomes 0x12.
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// The colour over the ground at the opacity.
uint32_t Over(uint32_t colour, uint32_t ground, double opacity)
{
    // Each channel is mixed by itself and rounded to the nearest whole: black over white at 0.5
    // gives 127.5, which becomes 128.
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double c = (colour >> shift) & 0xFF, g = (ground >> shift) & 0xFF;
        out |= uint32_t(c * opacity + g * (1 - opacity) + 0.5) << shift;
    }
    return out;
}

// Lets each channel be off by up to 3, as blending may round differently from Over. The difference
// is taken in signed numbers, so it can go below zero.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 3 || d < -3)
            return false;
    }
    return true;
}

// Pixels as letters: the letter of the first colour within 3 of it, '.' for none.
class Key {
public:
    Key()
    {
        // The letters are tried in this order and the first match wins. Capitals stand for a
        // half-opaque line that crosses a grid line: it is mixed with the grid's colour, itself
        // already mixed with white, so the order in which the display draws them shows in the
        // result.
        const uint32_t white = 0xFFFFFF;
        const uint32_t grid = Over(Pixel(KFSchemeRoleColor(KFCurveGridRole)), white, 0.5);
        const uint32_t axis = Pixel(KFSchemeRoleColor(KFCurveAxisRole));
        const uint32_t line = Pixel(KFSchemeRoleColor(KFCurveLineRole));
        fColours = {{'w', white},
                    {'f', Pixel(KFSchemeRoleColor(KFCurveFrameRole))},
                    {'g', grid},
                    {'a', Over(axis, white, 0.5)},
                    {'A', Over(axis, grid, 0.5)},
                    {'c', Over(line, white, 0.5)},
                    {'C', Over(line, grid, 0.5)}};
    }
    char Of(uint32_t pixel) const
    {
        for (const auto& c : fColours)
            if (Near(pixel, c.second))
                return c.first;
        return '.';
    }
    // One letter for each column, from the first up to but not including the last.
    std::string Row(const MemoryCanvas& m, int32_t y, int32_t from, int32_t to) const
    {
        std::string out;
        for (int32_t x = from; x < to; ++x)
            out += Of(m.At(x, y));
        return out;
    }
    // The same downwards, again without the last row.
    std::string Column(const MemoryCanvas& m, int32_t x, int32_t from, int32_t to) const
    {
        std::string out;
        for (int32_t y = from; y < to; ++y)
            out += Of(m.At(x, y));
        return out;
    }

private:
    std::vector<std::pair<char, uint32_t>> fColours;
};

std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(CurveDisplayPixels, ElevenGridLinesEachWayAndTheAxesLeftOfAndAboveZero)
{
    // 220 - 0.2475 * 200 = 170.5, which is why the curve lands on row 170, between the grid rows
    // 160 and 180.
    TKRCurve curve;
    // Flat at row 170 (170.5 before truncation), away from every grid row.
    MakeCurve(curve, {TKRVector3f(0, 0.2475f, 0), TKRVector3f(1, 0.2475f, 0)});
    TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve);
    MemoryCanvas m(240, 240);
    display->DrawContent(m.context, TKRRect(0, 0, 240, 240));
    // Grid, axes and curve are drawn half transparent; afterwards the context must be opaque again
    // for whoever draws next.
    EXPECT_EQ(m.context->GetTransparency(), 0.0f);
    const Key key;

    // Down column 50: the frame, the eleven rows of the grid 20 apart (the last under
    // the axis, whose two rows end on the row of 0), the curve two rows wide.
    const std::string w19 = std::string(19, 'w');
    // Row by row: the frame at 0, grid rows from 20 to 140 in the repeated part, 160, the curve at
    // 170 and 171, grid rows 180 and 200, the axis at 219 and 220, the frame at 239. The second
    // axis row is a capital because the last grid row lies under it.
    const std::string column = "f" + w19 + Repeat("g" + w19, 7) + "g" + std::string(9, 'w') + "cc" +
                               std::string(8, 'w') + "g" + w19 + "g" + std::string(18, 'w') + "aA" +
                               std::string(18, 'w') + "f";
    EXPECT_EQ(key.Column(m, 50, 0, 240), column);
    // Across row 30: the axis one column left of x = 0 over the first grid column, then
    // ten more grid columns.
    const std::string row = "f" + std::string(18, 'w') + "aA" + w19 + Repeat("g" + w19, 9) + "g" +
                            std::string(18, 'w') + "f";
    EXPECT_EQ(key.Row(m, 30, 0, 240), row);
    // Above the horizontal axis and left of the vertical one nothing of them shows.
    EXPECT_EQ(key.Row(m, 218, 61, 80), std::string(19, 'w'));
    // Row 60 is a grid row and still white here, so the grid does not reach into the margin left
    // of column 20.
    EXPECT_EQ(key.Column(m, 18, 60, 70), std::string(10, 'w'));
}

TEST(CurveDisplayPixels, ACurveAboveOneRunsAlongTheTopEdge)
{
    using V = TKRVector3f;
    const struct {
        const char* name;
        std::initializer_list<TKRVector3f> points;
        // The second bound lies one past the run's last column, so 121 includes column 120.
        int32_t from, to; // the columns of the edge run
    } cases[] = {
        {"between two points", {V(0, 0.5f, 0), V(0.5f, 1.5f, 0), V(1, 0.5f, 0)}, 70, 121},
        // From x = 0 on; column 20 also holds the axis.
        {"from the first point on", {V(0, 1.5f, 0), V(0.5f, 1.5f, 0), V(1, 0.5f, 0)}, 21, 121},
    };
    const Key key;
    for (const auto& c : cases) {
        TKRCurve curve;
        MakeCurve(curve, c.points);
        // Level edge runs are painted into memory, and straight segments put their ends at columns
        // known beforehand.
        curve.SetLinear(true);
        TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve);
        MemoryCanvas m(240, 240);
        display->DrawContent(m.context, TKRRect(0, 0, 240, 240));
        // The run covers the rows of the top edge, 20 and 21; the second row is crossed
        // only by the grid's columns.
        std::string run;
        // Each grid column, a multiple of 20, shows through the half-opaque curve as a capital.
        for (int32_t x = c.from; x < c.to; ++x)
            run += x % 20 == 0 ? 'C' : 'c';
        // Row 21 is read because row 20 is itself a grid row, where the whole run would cross the
        // grid.
        EXPECT_EQ(key.Row(m, 21, c.from, c.to), run) << c.name;
        // The curve leaves the edge at column 120 on a slant. Slanted lines are only recorded and
        // leave no pixels, so white is expected up to the grid column at 140.
        EXPECT_EQ(key.Row(m, 21, 122, 139), std::string(17, 'w')) << c.name << ": beyond it";
        // Nothing of the curve above the plotting area.
        for (int32_t y = 1; y < 19; ++y)
            EXPECT_EQ(key.Row(m, y, 21, 239).find_first_not_of('w'), std::string::npos)
                << c.name << ", row " << y;
    }
}

// ---- its section and interface

TEST(CurveDisplayPart, TheNodePartsSectionAndItsOwnInterface)
{
    // Both classes are made by name, as a record would make them, and must add no tokens of their
    // own to the node part's.
    for (const char* name : {"TKFCurveDisplayPart", "TKFCurveEditorPart"}) {
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString255(name), 0, &made, true);
        ASSERT_TRUE(made) << name;
        EXPECT_STREQ(made->GetClassName(), name);
        made->SetBounds(TKRRect(3, 4, 50, 60), false, false);
        made->SetPartID(KFCode("disp"));
        // A plain node part with the same bounds and id serves as the model; once its class name
        // is exchanged, its record must be the one expected.
        TKRCountedPtr<TKFNodePart> plain;
        TKFNodePart::Create(plain);
        plain->SetBounds(TKRRect(3, 4, 50, 60), false, false);
        plain->SetPartID(KFCode("disp"));
        std::string expected = KFWrittenRecord(plain);
        // The search starts again at the place just replaced. It still comes to an end, because
        // neither new name contains the old one; 11 is the old name's length.
        for (size_t at = expected.find("TKFNodePart"); at != std::string::npos;
             at = expected.find("TKFNodePart", at))
            expected.replace(at, 11, name);
        const std::string written = KFWrittenRecord(made);
        EXPECT_EQ(written, expected) << name;
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
        ASSERT_TRUE(back) << name;
        EXPECT_STREQ(back->GetClassName(), name);
        // A part read back is of version 1.
        const size_t version = written.find("PVrs 0");
        ASSERT_NE(version, std::string::npos);
        // Works on a copy and changes only the first version, which is enough for a part without
        // children.
        EXPECT_EQ(KFWrittenRecord(back), std::string(written).replace(version, 6, "PVrs 1"))
            << name;
    }

    TKRCurve curve;
    TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve);
    // Taken before the queries, so that both the reference each one adds and its return can be
    // checked.
    const uint32_t count = display->GetRefCount();
    {
        TKRCountedPtr<TKFCurveDisplayPart> self;
        // This id yields the display class itself and not an abstract interface, so the result can
        // be compared with the display directly.
        EXPECT_EQ(display->QueryInterface(g_KFCurveDisplayPartInterfaceID, &self), KRNoErr);
        EXPECT_EQ(self.Get(), display.Get());
        EXPECT_EQ(display->GetRefCount(), count + 1) << "counted";
        TKRCountedPtr<IKRUnknown> node;
        EXPECT_EQ(display->QueryInterface(g_KFNodePartInterfaceID, &node), KRNoErr);
    }
    // Both pointers of the block have let go by now, so the count must be back where it began.
    EXPECT_EQ(display->GetRefCount(), count);
    // Other parts do not answer it.
    TKRCountedPtr<TKFNodePart> plain;
    TKFNodePart::Create(plain);
    TKRCountedPtr<TKFCurveDisplayPart> none;
    EXPECT_NE(plain->QueryInterface(g_KFCurveDisplayPartInterfaceID, &none), KRNoErr);
    // A refused query has to leave the caller's pointer empty.
    EXPECT_FALSE(none);

    // Disconnecting drops the display's links to its curve and its toolbar; the curve itself
    // belongs to the test and lives on.
    display->Disconnect();
    EXPECT_EQ(display->GetCurve(), nullptr);
    EXPECT_EQ(display->GetToolbar(), nullptr);
}

TEST(CurveTracker, ADisplayPartThatIsNoCurveDisplayOrNoPointRaises)
{
    TKRCurve curve;
    MakeCurve(curve, {TKRVector3f(0, 0, 0), TKRVector3f(1, 1, 0)});
    TKRCountedPtr<TKFNodePart> plain;
    TKFNodePart::Create(plain);
    const Raised r = RaisedBy([&] {
        // The constructor raises, so no tracker comes into being. The curve and both points are
        // valid here, which leaves the plain node part as the only cause.
        TKFCurveTracker tracker(TKRPoint(0, 0), nullptr, curve.GetPoint(0), curve.GetPoint(1),
                                KFCurveHitPoint, &curve, plain);
    });
    EXPECT_EQ(r.code, KRErrBadParameter);
    EXPECT_EQ(r.source, "krf/KFCurveAction");

    TKRCountedPtr<TKFCurveDisplayPart> display = Display(&curve);
    // Now the display is right and the point to move is null; the other arguments stay as they
    // were.
    const Raised noPoint = RaisedBy([&] {
        TKFCurveTracker tracker(TKRPoint(0, 0), nullptr, nullptr, curve.GetPoint(1),
                                KFCurveHitPoint, &curve, display);
    });
    EXPECT_EQ(noPoint.code, KRErrBadParameter) << "no point to move";
    EXPECT_EQ(noPoint.source, "krf/KFCurveAction");
    // With both in order the tracker is built. The press at (20, 220) is the pixel of the first
    // point, (0, 0), on a display of this size.
    TKFCurveTracker tracker(TKRPoint(20, 220), nullptr, curve.GetPoint(0), curve.GetPoint(1),
                            KFCurveHitPoint, &curve, display);
    EXPECT_EQ(tracker.GetDisplay(), display.Get());
    EXPECT_EQ(tracker.GetDisplaySize(), TKRPoint(240, 240));
    // A tolerance of 0 asks for the point's exact location and not one worked back from the pixel
    // of the press.
    EXPECT_TRUE(tracker.GetStartLocation().IsEqual(TKRVector3f(0, 0, 0), 0));
    EXPECT_EQ(tracker.GetTrackedPart(), display.Get());
    EXPECT_EQ(tracker.GetInitialPoint(), TKRPoint(20, 220));
}

} // namespace kfcurvedisplayparttest
