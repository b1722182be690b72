// Glyph outlines: the walk over the system's native outline records (built byte by byte
// from the record layout), the system's reader on installed fonts, and the font's
// routines held only while a walk runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "KRFont.h"
#include "KRPlatformFontWin.h"
#include "support/KRSystemFace.h"

namespace {

// What the routines saw, one line per call.
struct Walk {
    std::vector<std::string> calls;
    int stopLineAt = -1; // the line call (0-based) that answers 1
    int lines = 0;
};

std::string Pt(const TKRFloatPoint& p)
{
    return std::to_string(static_cast<int>(p.x * 100)) + "," +
           std::to_string(static_cast<int>(p.y * 100));
}

int32_t Move(const TKRFloatPoint& p, int32_t zero, void* data)
{
    static_cast<Walk*>(data)->calls.push_back("M " + Pt(p) + (zero ? " !" : ""));
    return 0;
}
int32_t Line(const TKRFloatPoint& p, void* data)
{
    Walk& w = *static_cast<Walk*>(data);
    w.calls.push_back("L " + Pt(p));
    return w.lines++ == w.stopLineAt ? 1 : 0;
}
int32_t Quad(const TKRFloatPoint& c, const TKRFloatPoint& p, void* data)
{
    static_cast<Walk*>(data)->calls.push_back("Q " + Pt(c) + " " + Pt(p));
    return 1; // ignored: a quadratic record never stops
}
int32_t Close(void* data)
{
    static_cast<Walk*>(data)->calls.push_back("C");
    return 0;
}

KRGlyphOutlineProcs Procs()
{
    KRGlyphOutlineProcs procs;
    procs.move = Move;
    procs.line = Line;
    procs.quad = Quad;
    procs.close = Close;
    return procs;
}

// Native records, little-endian: a polygon header (cb, type 24, start) and curve
// records (type, count, points), each coordinate a FIXED (fraction, then whole part).
class NativeOutline {
public:
    void Polygon(int16_t x, int16_t y)
    {
        fStart = fBytes.size();
        Long(0); // cb, patched when the next polygon starts or at the end
        Long(TT_POLYGON_TYPE);
        Point(x, y);
    }
    void Curve(uint16_t type, const std::vector<std::pair<int16_t, int16_t>>& points)
    {
        Word(type);
        Word(static_cast<uint16_t>(points.size()));
        for (const auto& p : points)
            Point(p.first, p.second);
    }
    // Closes the open polygon's size; extra adds to the size it claims.
    void End(uint32_t extra = 0)
    {
        const uint32_t cb = static_cast<uint32_t>(fBytes.size() - fStart) + extra;
        for (int i = 0; i < 4; ++i)
            fBytes[fStart + i] = static_cast<uint8_t>(cb >> (8 * i));
    }
    std::vector<uint8_t>& Bytes() { return fBytes; }

private:
    void Word(uint16_t v)
    {
        fBytes.push_back(static_cast<uint8_t>(v));
        fBytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Long(uint32_t v)
    {
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    void Point(int16_t x, int16_t y)
    {
        Word(0x8000); // half a unit
        Word(static_cast<uint16_t>(x));
        Word(0x8000);
        Word(static_cast<uint16_t>(y));
    }
    std::vector<uint8_t> fBytes;
    size_t fStart = 0;
};

std::vector<std::string> WalkOf(NativeOutline& outline, float scale = 1.0f, int stopLineAt = -1,
                                uint32_t size = UINT32_MAX)
{
    Walk walk;
    walk.stopLineAt = stopLineAt;
    const uint32_t n = size == UINT32_MAX ? static_cast<uint32_t>(outline.Bytes().size()) : size;
    KRWalkNativeOutline(outline.Bytes().data(), n, scale, Procs(), &walk);
    return walk.calls;
}

using Calls = std::vector<std::string>;

TEST(NativeOutlineWalk, APolygonEndingOnItsStartIsClosedWithoutAnExtraLine)
{
    NativeOutline o;
    o.Polygon(0, 0);
    o.Curve(TT_PRIM_LINE, {{10, 0}, {10, 10}, {0, 0}});
    o.End();
    EXPECT_EQ(WalkOf(o), (Calls{"M 50,50", "L 1050,50", "L 1050,1050", "L 50,50", "C"}));
}

TEST(NativeOutlineWalk, APolygonEndingElsewhereGetsALineBackThenTheClose)
{
    NativeOutline o;
    o.Polygon(0, 0);
    o.Curve(TT_PRIM_LINE, {{10, 0}});
    o.Curve(TT_PRIM_QSPLINE, {{10, 10}, {0, 10}, {0, 4}});
    o.End();
    // The quadratic's inner end is the midpoint of its two control points.
    EXPECT_EQ(WalkOf(o, 2.0f), (Calls{"M 100,100", "L 2100,100", "Q 2100,2100 1100,2100",
                                      "Q 100,2100 100,900", "L 100,100", "C"}));
}

TEST(NativeOutlineWalk, AStoppedPolygonIsNotClosedAndTheNextOneStillWalks)
{
    NativeOutline o;
    o.Polygon(0, 0);
    o.Curve(TT_PRIM_LINE, {{10, 0}, {10, 10}});
    o.End();
    o.Polygon(20, 0);
    o.Curve(TT_PRIM_LINE, {{30, 0}});
    o.End();
    EXPECT_EQ(WalkOf(o, 1.0f, 0),
              (Calls{"M 50,50", "L 1050,50", "M 2050,50", "L 3050,50", "L 2050,50", "C"}));
}

TEST(NativeOutlineWalk, RecordsOfOtherKindsAreSkipped)
{
    NativeOutline o;
    o.Polygon(0, 0);
    o.Curve(TT_PRIM_CSPLINE, {{1, 1}, {2, 2}, {3, 3}});
    o.Curve(TT_PRIM_LINE, {{0, 0}});
    o.End();
    EXPECT_EQ(WalkOf(o), (Calls{"M 50,50", "L 50,50", "C"}));
}

// Sizes that claim more than the bytes hold end the walk there, never read past them.
TEST(NativeOutlineWalk, MalformedSizesEndTheWalkInsideTheBytes)
{
    {
        NativeOutline o;
        o.Polygon(0, 0);
        o.Curve(TT_PRIM_LINE, {{10, 0}, {0, 0}});
        o.End(8); // the polygon claims 8 bytes more than there are
        EXPECT_TRUE(WalkOf(o).empty());
    }
    {
        NativeOutline o;
        o.Polygon(0, 0);
        o.Curve(TT_PRIM_LINE, {{10, 0}, {0, 0}});
        o.End();
        o.Bytes()[16 + 2] = 3; // the record claims 3 points of 2
        EXPECT_EQ(WalkOf(o), (Calls{"M 50,50"}));
    }
    {
        NativeOutline o;
        o.Polygon(0, 0);
        o.Curve(TT_PRIM_LINE, {{10, 0}, {0, 0}});
        o.End();
        o.Bytes()[0] = 15; // smaller than its own header
        EXPECT_TRUE(WalkOf(o).empty());
    }
    {
        // Only the first polygon lies inside the size reported.
        NativeOutline o;
        o.Polygon(0, 0);
        o.Curve(TT_PRIM_LINE, {{0, 0}});
        o.End();
        const uint32_t first = static_cast<uint32_t>(o.Bytes().size());
        o.Polygon(5, 5);
        o.Curve(TT_PRIM_LINE, {{5, 5}});
        o.End();
        EXPECT_EQ(WalkOf(o, 1.0f, -1, first + 10), (Calls{"M 50,50", "L 50,50", "C"}));
    }
}

// ---- the system's reader

struct Counts {
    int moves = 0, lines = 0, quads = 0, closes = 0;
};
int32_t CountMove(const TKRFloatPoint&, int32_t, void* d)
{
    ++static_cast<Counts*>(d)->moves;
    return 0;
}
int32_t CountLine(const TKRFloatPoint&, void* d)
{
    ++static_cast<Counts*>(d)->lines;
    return 0;
}
int32_t CountQuad(const TKRFloatPoint&, const TKRFloatPoint&, void* d)
{
    ++static_cast<Counts*>(d)->quads;
    return 0;
}
int32_t CountClose(void* d)
{
    ++static_cast<Counts*>(d)->closes;
    return 0;
}

TKRCountedPtr<TKRFont> SystemFont(const char* name, float size)
{
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    font->SetNames(TKRDynamicString(name));
    font->SetKind(KRFontKindTrueType);
    font->SetSize(size);
    return font;
}

Counts Outline(TKRFont& font, uint16_t character, float* advance)
{
    KRGlyphOutlineProcs procs;
    procs.move = CountMove;
    procs.line = CountLine;
    procs.quad = CountQuad;
    procs.close = CountClose;
    Counts counts;
    EXPECT_EQ(font.GetGlyphOutline(procs, character, advance, &counts), 0);
    return counts;
}

TEST(SystemGlyphOutlines, ContoursOfLiberationSans)
{
    KR_SKIP_UNLESS_SYSTEM_FACE("Liberation Sans");
    TKRCountedPtr<TKRFont> font = SystemFont("Liberation Sans", 100.0f);
    float advance[3] = {-1, -1, -1};
    const Counts o = Outline(*font, 'O', advance);
    EXPECT_EQ(o.moves, 2);
    EXPECT_EQ(o.closes, o.moves);
    EXPECT_GT(o.quads, 4);
    EXPECT_EQ(advance[0], -1.0f);
    // An 'O' of a sans face is most of an em wide, in points of the size.
    EXPECT_GT(advance[1], 60.0f);
    EXPECT_LT(advance[1], 90.0f);
    EXPECT_EQ(advance[2], 0.0f);

    const Counts l = Outline(*font, 'l', advance);
    EXPECT_EQ(l.moves, 1);
    EXPECT_EQ(l.closes, 1);
    EXPECT_LT(advance[1], 40.0f);

    // A space has no contour but its advance.
    advance[1] = -1;
    const Counts space = Outline(*font, ' ', advance);
    EXPECT_EQ(space.moves, 0);
    EXPECT_GT(advance[1], 10.0f);
}

TEST(SystemGlyphOutlines, PointsComeInPointsOfTheSize)
{
    TKRCountedPtr<TKRFont> small = SystemFont("Liberation Sans", 10.0f);
    TKRCountedPtr<TKRFont> large = SystemFont("Liberation Sans", 40.0f);
    float a10[3] = {}, a40[3] = {};
    Outline(*small, 'H', a10);
    Outline(*large, 'H', a40);
    EXPECT_NEAR(a40[1], 4.0f * a10[1], 0.01f);
}

// ---- the font's routines

KRGlyphOutlineProcs g_seen;
int32_t ThrowingReader(uint16_t, TKRFont& font, const KRGlyphOutlineProcs&, float*, void*)
{
    g_seen = font.GetOutlineSettings();
    throw std::runtime_error("reader");
}
int32_t AnsweringReader(uint16_t character, TKRFont& font, const KRGlyphOutlineProcs& procs, float*,
                        void* data)
{
    g_seen = font.GetOutlineSettings();
    procs.close(data);
    return character;
}

TEST(FontOutlineRoutines, HeldOnlyWhileTheWalkRunsAlsoWhenItThrows)
{
    TKRCountedPtr<TKRFont> font = SystemFont("Any", 12.0f);
    KRGlyphOutlineProcs procs;
    procs.move = CountMove;
    procs.close = CountClose;
    Counts counts;
    const KRGlyphOutlineReader before = KRSetGlyphOutlineReader(AnsweringReader);
    EXPECT_EQ(font->GetGlyphOutline(procs, 77, nullptr, &counts), 77);
    EXPECT_EQ(g_seen.move, &CountMove);
    EXPECT_EQ(g_seen.close, &CountClose);
    EXPECT_EQ(counts.closes, 1);
    EXPECT_EQ(font->GetOutlineSettings().move, nullptr);
    EXPECT_EQ(font->GetOutlineSettings().close, nullptr);

    KRSetGlyphOutlineReader(ThrowingReader);
    g_seen = KRGlyphOutlineProcs();
    EXPECT_THROW(font->GetGlyphOutline(procs, 'A', nullptr, &counts), std::runtime_error);
    EXPECT_EQ(g_seen.move, &CountMove);
    EXPECT_EQ(font->GetOutlineSettings().move, nullptr);
    EXPECT_EQ(font->GetOutlineSettings().close, nullptr);

    // A font of another kind never reaches the reader.
    g_seen = KRGlyphOutlineProcs();
    font->SetKind(KRFontKindOther);
    EXPECT_EQ(font->GetGlyphOutline(procs, 'A', nullptr, &counts), 0);
    EXPECT_EQ(g_seen.move, nullptr);
    KRSetGlyphOutlineReader(before);
}

} // namespace
