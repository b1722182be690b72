// Anti-aliased lines: runs, stepped lines with their partner pixels, diagonals, the
// end clipping, spans and the opacity of DrawLine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "KRSmoothLines.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPixelTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestPixelMap.h"

namespace {

using krpixeltest::Ch;
using krpixeltest::MixRule;
using Map = TKRTestPixelMap;

// The four channel bytes differ (FF, 20, 60, E0), so a routine that mixed up two channels would
// miss the expected value.
constexpr uint32_t kInk = 0xFF2060E0u;

// The value depends on both coordinates, so a mix that read its background from a neighbouring
// pixel would give a wrong result. Pattern(0, 0) is 0x2805090F and Pattern(1, 0) is 0x47180914.
// From x = 14 on, x * 19 + 5 passes 255 (271) and runs into the top byte. That does no harm,
// because the tests compare with a stored copy of the pixels.
uint32_t Pattern(int32_t x, int32_t y)
{
    return (uint32_t(x * 31 + y * 7 + 40) & 0xFF) << 24 | uint32_t(x * 19 + 5) << 16 |
           uint32_t(y * 23 + 9) << 8 | uint32_t((x + 3) * (y + 5));
}

class SmoothLines : public krpixeltest::TKRBothLoops {
protected:
    // A map holding the pattern and a copy of its pixels before drawing.
    struct TCanvas {
        Map map;
        std::vector<uint32_t> before;
        TCanvas(int32_t w, int32_t h, bool topDown = true, int32_t slack = 0)
            : map(w, h, 32, topDown, slack)
        {
            // The copy is read back from the map after the fill, so it holds what the map really
            // stored.
            map.Fill(Pattern);
            before = map.Pixels();
        }
        // The index counts row by row from the top without padding, so Pixels has to list the map
        // in that order whatever its own row order or slack is.
        uint32_t Old(int32_t x, int32_t y) const { return before[y * map.Width() + x]; }
        // Pixels that differ from before.
        std::vector<TKRPoint> Changed() const
        {
            // The points come out by row and then by column, and expected lists must be written in
            // that order. A pixel drawn with the value it already had is not reported.
            std::vector<TKRPoint> v;
            for (int32_t y = 0; y < map.Height(); ++y)
                for (int32_t x = 0; x < map.Width(); ++x)
                    if (map.Get(x, y) != Old(x, y))
                        v.push_back(TKRPoint(x, y));
            return v;
        }
    };
};
KR_BOTH_LOOPS(SmoothLines);

TEST_P(SmoothLines, ARowSetsItsPixelsUpToTheLastEnd)
{
    // The end that is left out is the one with the larger coordinate, not the second argument:
    // from (2, 5) to (6, 5) gives columns 2 to 5 in either order.
    for (const bool swapped : {false, true}) {
        TCanvas c(10, 8);
        TKRPoint a(2, 5), b(6, 5);
        if (swapped)
            std::swap(a, b);
        TKRPixelFX fx;
        ASSERT_TRUE(fx.DrawSmoothLine(c.map.Info(), &a, &b, kInk, nullptr));
        EXPECT_EQ(c.Changed(), (std::vector<TKRPoint>{{2, 5}, {3, 5}, {4, 5}, {5, 5}}));
        for (int32_t x = 2; x < 6; ++x)
            EXPECT_EQ(c.map.Get(x, 5), kInk);
        // The same down a column.
        TCanvas d(8, 10);
        // The ends are given from the bottom up, yet row 7 is still the one left out and row 4 is
        // drawn.
        const TKRPoint p(3, 7), q(3, 4);
        ASSERT_TRUE(fx.DrawSmoothLine(d.map.Info(), &p, &q, kInk, nullptr));
        EXPECT_EQ(d.Changed(), (std::vector<TKRPoint>{{3, 4}, {3, 5}, {3, 6}}));
    }
}

TEST_P(SmoothLines, AnXMajorLineSharesTheColourWithThePixelsBelow)
{
    TCanvas c(6, 4);
    const TKRPoint a(0, 0), b(4, 2);
    TKRPixelFX fx;
    ASSERT_TRUE(fx.DrawSmoothLine(c.map.Info(), &a, &b, kInk, nullptr));
    // Step (2 << 16) / 4: the fraction is 0x8000, then wraps to 0 (one row down), then
    // 0x8000 again.
    EXPECT_EQ(c.map.Get(0, 0), kInk);
    // MixRule's weight belongs to its first argument. With the fraction at 0x8000 the line's own
    // pixel keeps 0x8000 >> 8 = 128 of its old value, and the partner below takes 128 of the
    // colour, so the two shares complement each other.
    EXPECT_EQ(c.map.Get(1, 0), MixRule(c.Old(1, 0), kInk, 128));
    EXPECT_EQ(c.map.Get(1, 1), MixRule(kInk, c.Old(1, 1), 128));
    EXPECT_EQ(c.map.Get(2, 1), kInk);        // weight 0: all colour
    EXPECT_EQ(c.map.Get(2, 2), c.Old(2, 2)); // and none for its partner
    EXPECT_EQ(c.map.Get(3, 1), MixRule(c.Old(3, 1), kInk, 128));
    EXPECT_EQ(c.map.Get(3, 2), MixRule(kInk, c.Old(3, 2), 128));
    // Unlike a row, a column or a diagonal, a line with a partial step does set its far end, and
    // in full colour.
    EXPECT_EQ(c.map.Get(4, 2), kInk);
    // Four columns and the end give (0,0), (1,0), (1,1), (2,1), (3,1), (3,2) and (4,2). The
    // partner of (2,1) has no share and so does not count.
    EXPECT_EQ(c.Changed().size(), 7u);
    EXPECT_TRUE(c.map.OutsideIntact());
}

TEST_P(SmoothLines, AYMajorLineSharesWithThePixelBesideInItsDirection)
{
    TCanvas c(6, 6);
    const TKRPoint a(3, 0), b(0, 4); // left and down: three columns over four rows
    TKRPixelFX fx;
    // The lower end is passed first, but the expected weights are those of a walk from the top end
    // (3, 0) downwards, so the routine has to order the ends itself.
    ASSERT_TRUE(fx.DrawSmoothLine(c.map.Info(), &b, &a, kInk, nullptr));
    // Step (3 << 16) / 4 = 0xC000: 0xC000, 0x8000 (wrap), 0x4000 (wrap).
    EXPECT_EQ(c.map.Get(3, 0), kInk);
    // The fraction of the first step is 0xC000 without a wrap, so the column is still 3 and its
    // old value keeps 0xC0. On the next row 0xC000 + 0xC000 = 0x18000 wraps to 0x8000 and the
    // column moves to 2; then 0x8000 + 0xC000 = 0x14000 wraps to 0x4000 and it moves to 1.
    EXPECT_EQ(c.map.Get(3, 1), MixRule(c.Old(3, 1), kInk, 0xC0));
    EXPECT_EQ(c.map.Get(2, 1), MixRule(kInk, c.Old(2, 1), 0xC0));
    EXPECT_EQ(c.map.Get(2, 2), MixRule(c.Old(2, 2), kInk, 0x80));
    EXPECT_EQ(c.map.Get(1, 2), MixRule(kInk, c.Old(1, 2), 0x80));
    EXPECT_EQ(c.map.Get(1, 3), MixRule(c.Old(1, 3), kInk, 0x40));
    EXPECT_EQ(c.map.Get(0, 3), MixRule(kInk, c.Old(0, 3), 0x40));
    EXPECT_EQ(c.map.Get(0, 4), kInk);
    EXPECT_EQ(c.Changed().size(), 8u);
}

TEST_P(SmoothLines, ADiagonalLeavesItsLastPixel)
{
    TCanvas c(5, 5);
    const TKRPoint a(0, 0), b(3, 3);
    TKRPixelFX fx;
    ASSERT_TRUE(fx.DrawSmoothLine(c.map.Info(), &a, &b, kInk, nullptr));
    // An exact diagonal follows the rule of rows and columns: (3, 3) is left out, and no partner
    // pixels are touched.
    EXPECT_EQ(c.Changed(), (std::vector<TKRPoint>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(c.map.Get(1, 1), kInk);
}

TEST_P(SmoothLines, EndsOutsideTheClipAreRefusedWhileDrawLineClips)
{
    const TKRRect clip(1, 1, 9, 9);
    const TKRPoint a(-4, 0), b(8, 6);
    TKRPixelFX fx;
    TCanvas c(10, 10);
    EXPECT_FALSE(fx.DrawSmoothLine(c.map.Info(), &a, &b, kInk, &clip));
    // Without a clip the map's own bounds decide, and x = -4 lies outside them as well.
    EXPECT_FALSE(fx.DrawSmoothLine(c.map.Info(), &a, &b, kInk, nullptr));
    EXPECT_TRUE(c.Changed().empty());

    // DrawLine draws the smooth line between the clipped ends.
    ASSERT_TRUE(fx.DrawLine(c.map.Info(), &a, &b, kInk, &clip, 255));
    TKRPoint ca = a, cb = b;
    // The order matters: the first end is moved first, and the second is then clipped against the
    // end already moved. Here b lies inside the clip, so the second call leaves it alone.
    ASSERT_TRUE(KRClipLineEnd(&ca, &cb, &clip));
    ASSERT_TRUE(KRClipLineEnd(&cb, &ca, &clip));
    // The division rounds towards zero: -42 / 12 gives -3 and so row 3, where rounding down would
    // give row 2.
    EXPECT_EQ(ca, TKRPoint(1, 3)); // 6 + (-7 * 6) / 12
    TCanvas d(10, 10);
    ASSERT_TRUE(fx.DrawSmoothLine(d.map.Info(), &ca, &cb, kInk, &clip));
    EXPECT_EQ(c.map.Pixels(), d.map.Pixels());
    EXPECT_FALSE(c.Changed().empty());

    // A line that misses the clip draws nothing and is not refused.
    TCanvas e(10, 10);
    const TKRPoint f(-5, 20), g(20, 30);
    EXPECT_TRUE(fx.DrawLine(e.map.Info(), &f, &g, kInk, &clip, 255));
    EXPECT_TRUE(e.Changed().empty());
}

TEST(ClipLineEnd, MovesTheEndOntoTheEdges)
{
    const TKRRect clip(0, 0, 100, 100);
    // An end may come to rest on the right or bottom edge itself, as (100, 50) and (25, 100) show,
    // although pixels there lie outside the clip. For {110, 60} and {90, 40} the row is 40 + (10 *
    // 20) / 20 = 50. Where two edges are crossed, the second step starts from the moved point:
    // (-3, -7) first goes to row 9 + (-5 * 16) / 8 = -1, and the top edge is worked out from (0,
    // -1).
    const struct {
        TKRPoint point, other;
        bool result;
        TKRPoint moved;
    } cases[] = {
        {{-10, 0}, {10, 20}, true, {0, 10}},
        {{50, 50}, {-20, 0}, true, {50, 50}},     // inside: kept
        {{-10, 5}, {-1, 90}, false, {-10, 5}},    // both left
        {{150, 10}, {120, 40}, false, {150, 10}}, // both right
        {{110, 60}, {90, 40}, true, {100, 50}},
        {{20, -30}, {40, 10}, true, {35, 0}},
        {{40, 130}, {20, 90}, true, {25, 100}},
        // Onto the left edge at (0, -1), then the top: 5 + (-9 * 5) / 10 = 1.
        {{-3, -7}, {5, 9}, true, {1, 0}},
        {{10, -5}, {30, -1}, false, {10, -5}},
    };
    for (const auto& c : cases) {
        TKRPoint p = c.point;
        EXPECT_EQ(KRClipLineEnd(&p, &c.other, &clip), c.result) << c.point.x << "," << c.point.y;
        // For a refused line the moved column of the table is not compared, so its values there
        // are informative at most.
        if (c.result) {
            EXPECT_EQ(p, c.moved) << c.point.x << "," << c.point.y << " -> " << p.x << "," << p.y;
        }
    }
}

TEST_P(SmoothLines, SpansMixByTheirWeightAndGiveTheColourAt255)
{
    const TKRRect clip(2, 1, 8, 6);
    for (const int32_t weight : {255, 128, 1, 0}) {
        TCanvas c(10, 8);
        // Both spans reach past the clip, which leaves columns 2 to 7 of the row and rows 1 to 5
        // of the column. The vertical span is given from the bottom up.
        const TKRPoint a(0, 3), b(9, 3), p(5, 7), q(5, 0);
        ASSERT_TRUE(KRBlendHorizontalSpan(&a, &b, &clip, weight, kInk, c.map.Info()));
        ASSERT_TRUE(KRBlendVerticalSpan(&p, &q, &clip, weight, kInk, c.map.Info()));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const bool onRow = y == 3 && x >= 2 && x < 8;
                const bool onColumn = x == 5 && y >= 1 && y < 6;
                uint32_t expected = c.Old(x, y);
                if (onRow)
                    expected = MixRule(kInk, expected, weight);
                // The spans cross at (5, 3), which is mixed twice. The expectation applies the row
                // before the column, in the order of the calls above, because the second mix
                // starts from the rounded result of the first.
                if (onColumn)
                    expected = MixRule(kInk, expected, weight);
                ASSERT_EQ(c.map.Get(x, y), expected) << weight << " " << x << "," << y;
            }
        // A row on the clip's bottom edge lies outside it.
        const TKRPoint r(0, 6), s(9, 6);
        const auto drawn = c.map.Pixels();
        // A span that falls wholly outside the clip still returns true; false is kept for maps it
        // cannot draw on.
        ASSERT_TRUE(KRBlendHorizontalSpan(&r, &s, &clip, weight, kInk, c.map.Info()));
        EXPECT_EQ(c.map.Pixels(), drawn);
    }
    // DrawLine at 255 along a row is the colour itself.
    TCanvas c(10, 8);
    const TKRPoint a(1, 2), b(7, 2);
    TKRPixelFX fx;
    ASSERT_TRUE(fx.DrawLine(c.map.Info(), &a, &b, kInk, nullptr, 255));
    for (int32_t x = 1; x < 7; ++x)
        EXPECT_EQ(c.map.Get(x, 2), kInk);
}

// Random lines with both ends inside the clip.
struct TLine {
    TKRPoint a, b;
    TKRRect clip;
};
std::vector<TLine> RandomLines(uint32_t seed, int32_t w, int32_t h, int count)
{
    // The seed is fixed, so a failing line comes back on the next run of the same build.
    std::mt19937 gen(seed);
    std::vector<TLine> lines;
    for (int i = 0; i < count; ++i) {
        // The clip's edges are moved in by 0 to 3 pixels, so clips that touch the map's edges and
        // clips that do not both occur.
        TKRRect clip(int32_t(gen() % 4), int32_t(gen() % 4), w - int32_t(gen() % 4),
                     h - int32_t(gen() % 4));
        auto point = [&] {
            // The + 1 lets an end fall on the right or bottom edge, which is legal for an end
            // though no pixel there may be drawn. With left 2 and right 20 the remainder runs from
            // 0 to 18, so x runs from 2 to 20.
            return TKRPoint(clip.left + int32_t(gen() % uint32_t(clip.right - clip.left + 1)),
                            clip.top + int32_t(gen() % uint32_t(clip.bottom - clip.top + 1)));
        };
        lines.push_back({point(), point(), clip});
    }
    return lines;
}

TEST_P(SmoothLines, SwappedEndsDrawTheSamePixels)
{
    for (const TLine& l : RandomLines(5, 23, 17, 300)) {
        // These maps store their rows from the bottom up and have slack, so the stepping between
        // rows is tested in that layout too.
        TCanvas c(23, 17, false, 4), d(23, 17, false, 4);
        TKRPixelFX fx;
        ASSERT_TRUE(fx.DrawSmoothLine(c.map.Info(), &l.a, &l.b, kInk, &l.clip));
        ASSERT_TRUE(fx.DrawSmoothLine(d.map.Info(), &l.b, &l.a, kInk, &l.clip));
        ASSERT_EQ(c.map.Pixels(), d.map.Pixels())
            << l.a.x << "," << l.a.y << " " << l.b.x << "," << l.b.y;
        // The line with opacity goes over the smooth line already there. Both maps are equal at
        // this point, so a difference afterwards comes from this call, and Changed below covers
        // both drawings.
        ASSERT_TRUE(fx.DrawLine(c.map.Info(), &l.a, &l.b, kInk, &l.clip, 100));
        ASSERT_TRUE(fx.DrawLine(d.map.Info(), &l.b, &l.a, kInk, &l.clip, 100));
        ASSERT_EQ(c.map.Pixels(), d.map.Pixels());
        // Nothing on or past the clip's right column and bottom row.
        for (const TKRPoint& p : c.Changed())
            ASSERT_TRUE(l.clip.Contains(p)) << p.x << "," << p.y;
    }
}

TEST_P(SmoothLines, LinesAlongTheLastRowAndColumnStayInsideTheMap)
{
    const int32_t w = 9, h = 7;
    // The coordinates w and h are edges, not pixels: a line may end there, but column 9 and row 7
    // do not exist. A partner pixel or a last pixel written without a check would land outside the
    // map, which OutsideIntact detects.
    const struct {
        TKRPoint a, b;
    } lines[] = {
        {{0, h}, {w, h}},         // the bottom edge: outside
        {{w, 0}, {w, h}},         // the right edge: outside
        {{0, 0}, {w, h}},         // x-major to the corner
        {{0, h - 1}, {w, h}},     // along the last row, ending past it
        {{w - 1, 0}, {w, h}},     // down the last column
        {{0, 0}, {h, h}},         // a diagonal to the bottom edge
        {{w, 0}, {w - h, h}},     // and one from the right edge
        {{0, h - 1}, {w, h - 1}}, // the last row itself
    };
    for (const bool topDown : {true, false}) {
        for (const auto& l : lines) {
            TCanvas c(w, h, topDown, 8), d(w, h, topDown, 8);
            TKRPixelFX fx;
            EXPECT_TRUE(fx.DrawSmoothLine(c.map.Info(), &l.a, &l.b, kInk, nullptr));
            EXPECT_TRUE(c.map.OutsideIntact()) << l.a.x << "," << l.a.y;
            for (const int32_t t : {255, 77}) {
                EXPECT_TRUE(fx.DrawLine(d.map.Info(), &l.a, &l.b, kInk, nullptr, t));
                EXPECT_TRUE(d.map.OutsideIntact()) << l.a.x << "," << l.a.y;
            }
            // This selects the first two lines of the table. The line from (w, 0) to (w - h, h)
            // also starts on the right edge, but moves inwards and does draw.
            if (l.a.y == h || (l.a.x == w && l.b.x == w)) {
                EXPECT_TRUE(c.Changed().empty());
            }
        }
        // The last row is drawn up to the last column.
        TCanvas c(w, h, topDown, 8);
        const TKRPoint a(0, h - 1), b(w, h - 1);
        TKRPixelFX fx;
        ASSERT_TRUE(fx.DrawSmoothLine(c.map.Info(), &a, &b, kInk, nullptr));
        // With the end at x = w the left-out pixel is the one past the map, so all 9 columns are
        // drawn.
        EXPECT_EQ(c.Changed().size(), size_t(w));
        EXPECT_EQ(c.map.Get(w - 1, h - 1), kInk);
    }
}

TEST_P(SmoothLines, DrawLineScalesEveryShareByItsOpacity)
{
    for (const TLine& l : RandomLines(9, 20, 20, 200)) {
        TCanvas full(20, 20), smooth(20, 20), none(20, 20), half(20, 20);
        TKRPixelFX fx;
        ASSERT_TRUE(fx.DrawSmoothLine(smooth.map.Info(), &l.a, &l.b, kInk, &l.clip));
        ASSERT_TRUE(fx.DrawLine(full.map.Info(), &l.a, &l.b, kInk, &l.clip, 255));
        ASSERT_EQ(full.map.Pixels(), smooth.map.Pixels());
        // An opacity of zero or below counts as success and draws nothing, so both calls can share
        // one map.
        ASSERT_TRUE(fx.DrawLine(none.map.Info(), &l.a, &l.b, kInk, &l.clip, 0));
        ASSERT_TRUE(fx.DrawLine(none.map.Info(), &l.a, &l.b, kInk, &l.clip, -20));
        ASSERT_TRUE(none.Changed().empty());
        ASSERT_TRUE(fx.DrawLine(half.map.Info(), &l.a, &l.b, kInk, &l.clip, 128));
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    const int old = int(Ch(half.Old(x, y), ch));
                    // The difference is signed, because a channel of the colour may be darker than
                    // the old one.
                    const int whole = int(Ch(full.map.Get(x, y), ch)) - old;
                    const int part = int(Ch(half.map.Get(x, y), ch)) - old;
                    // Half as far within a unit; a unit and a half where the full
                    // line's share of 255 gives the colour outright.
                    ASSERT_LE(std::abs(2 * part - whole), 3)
                        << x << "," << y << " channel " << ch << ": " << whole << " " << part;
                }
    }
}

TEST_P(SmoothLines, MapsThatAreNot32BitAreRefusedAndUntouched)
{
    for (const uint32_t depth : {8u, 16u}) {
        Map map(12, 12, depth, true, 2);
        map.Fill([](int32_t x, int32_t y) { return uint32_t(x * 5 + y * 3); });
        const auto before = map.Pixels();
        TKRPixelFX fx;
        // The ends are chosen to reach different routes: a to b is stepped, c to d is a row and a
        // to c is a column.
        const TKRPoint a(1, 1), b(9, 4), c(1, 6), d(9, 6);
        EXPECT_FALSE(fx.DrawSmoothLine(map.Info(), &a, &b, kInk, nullptr));
        EXPECT_FALSE(fx.DrawSmoothLine(map.Info(), &c, &d, kInk, nullptr));
        EXPECT_FALSE(fx.DrawLine(map.Info(), &a, &b, kInk, nullptr, 200));
        EXPECT_FALSE(KRBlendHorizontalSpan(&c, &d, nullptr, 255, kInk, map.Info()));
        EXPECT_FALSE(KRBlendVerticalSpan(&a, &c, nullptr, 255, kInk, map.Info()));
        EXPECT_EQ(map.Pixels(), before);
        EXPECT_TRUE(map.OutsideIntact());
    }
}

TEST_P(SmoothLines, TheEffectDrawsTheLineInEveryClipRectangle)
{
    KRMemoryOffscreen target(20, 20);
    // The background has to equal the reference map's fill below, or the untouched pixels would
    // differ.
    target.Fill32(0xFF000000);
    TKRCountedPtr<KRRecordingContext> context;
    *context.GetCell() = new KRRecordingContext;
    context->SetTargetOffscreen(&target);
    context->SetOrigin(TKRPoint(2, 1));
    TKRSmoothLineParams params;
    params.first = TKRPoint(3, 2); // in the target's coordinates
    params.second = TKRPoint(15, 9);
    params.colour = kInk;
    TKRPixelFX fx;
    context->ApplyPixelEffect(&fx, TKRRect(0, 0, 18, 18), TKRRect(0, 0, 18, 18),
                              static_cast<KRPixelEffectRoutine>(&TKRPixelFX::SmoothLineEffectEntry),
                              &params);
    context->DetachTargetOffscreen();
    Map reference(20, 20, 32);
    reference.Fill([](int32_t, int32_t) { return 0xFF000000u; });
    // This is the effect's rectangle moved by the origin: 0 + 2, 0 + 1, 18 + 2, 18 + 1. The line's
    // ends are already in the target's coordinates and are not moved.
    const TKRRect clip(2, 1, 20, 19);
    ASSERT_TRUE(fx.DrawSmoothLineAt(reference.Info(), &params.first, &params.second, kInk, &clip));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(target.Pixel32(x, y), reference.Get(x, y)) << x << "," << y;
}

} // namespace
