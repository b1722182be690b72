// The glyph cache on scripted outlines: glyphs built from the outline routines into a
// containment tree, drawn from their outlines, the bitmap path's phases and
// recycling, references and size users, and the registry's one font per platform font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CFont.h"
#include "CFontRegistry.h"
#include "CScanConverter.h"
#include "CShape.h"
#include "KRErrors.h"
#include "KRTextStyle.h"
#include "support/KRScriptedFonts.h"
#include "support/KRScriptedOutlines.h"

namespace {

constexpr uint32_t kBack = 0xFF000000u;
constexpr uint32_t kInk = 0xFF20C040u;

int32_t Fixed(double v) { return static_cast<int32_t>(v * 65536.0); }

struct GlyphCache : ::testing::Test {
    KRFakeFonts fonts;
    KRScriptedOutlines outlines{{{'A', KRScriptedGlyph::Square(0.0f, 0.0f, 0.5f, 0.6f)},
                                 {' ', KRScriptedGlyph::Square(0.125f, 0.125f, 0.25f, 0.25f)},
                                 {13, KRScriptedGlyph::Square(0.1f, 0.1f, 0.2f, 0.5f)}}};
    std::unique_ptr<CScanConverterBase> converter{KRNewScanConverter()};
    CFontRegistry registry{KRGetFontList(), converter.get()};
    CPixelMap<uint32_t> target{CPixelRect(0, 0, 50, 60)};

    void SetUp() override { target.Fill(kBack); }
    CFont* Font()
    {
        return registry.FindOrCreateFont(TKRTextStyle(TKRString63("Fake Sans"), 12, 0));
    }
    uint32_t At(int32_t x, int32_t y) const { return target.Row(y)[x]; }
    // Pixels unlike the background inside r, and in all.
    int Changed(const CPixelRect& r) const
    {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += At(x, y) != kBack;
        return n;
    }
    int Changed() const { return Changed(CPixelRect(0, 0, 50, 60)); }
};

TEST_F(GlyphCache, ASquareGlyphFillsExactlyItsBlockAndAdvances)
{
    CFont* font = Font();
    ASSERT_NE(font, nullptr);
    CFixedPoint pen(Fixed(10), Fixed(30));
    font->DrawChar(target, 'A', Fixed(20), pen, kInk, 0x10000, kBlendNormalAccumulate, nullptr);
    for (int32_t y = 20; y < 30; ++y)
        for (int32_t x = 10; x < 20; ++x)
            ASSERT_EQ(At(x, y) & 0xFFFFFFu, kInk & 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(Changed(), 100);
    // 0.6 em at 20 pixels: 12 pixels on (the advance is 0.6 rounded to 16.16).
    EXPECT_EQ(pen.x >> 16, 22);
    EXPECT_LT(pen.x - Fixed(22), 16);
    EXPECT_EQ(pen.y, Fixed(30));

    // Space and return only advance, whatever their outline; a missing glyph stays.
    for (uint16_t code : {uint16_t(' '), uint16_t(13)}) {
        const CFixedPoint before = pen;
        font->DrawChar(target, code, Fixed(20), pen, kInk, 0x10000, kBlendNormalAccumulate,
                       nullptr);
        EXPECT_GT(pen.x, before.x) << code;
    }
    EXPECT_EQ(Changed(), 100);
    outlines.SetAnswer(static_cast<int32_t>(KRErrOutOfMemory));
    const CFixedPoint before = pen;
    font->DrawChar(target, 'B', Fixed(20), pen, kInk, 0x10000, kBlendNormalAccumulate, nullptr);
    EXPECT_EQ(pen.x, before.x);
    EXPECT_EQ(Changed(), 100);
}

TEST_F(GlyphCache, AClipLimitsTheGlyph)
{
    CFixedPoint pen(Fixed(10), Fixed(30));
    const CPixelRect clip(25, 15, 50, 60); // top, left, bottom, right
    Font()->DrawChar(target, 'A', Fixed(20), pen, kInk, 0x10000, kBlendNormalAccumulate, &clip);
    EXPECT_EQ(Changed(), 25);
    EXPECT_EQ(Changed(CPixelRect(25, 15, 30, 20)), 25);
}

TEST_F(GlyphCache, MissingAndFailedGlyphs)
{
    CFont* font = Font();
    int32_t metrics[4] = {1, 2, 3, 4};
    outlines.SetAnswer(static_cast<int32_t>(KRErrOutOfMemory));
    font->GetGlyphMetrics('A', metrics);
    EXPECT_EQ(std::vector<int32_t>(metrics, metrics + 4), std::vector<int32_t>(4, 0));
    CFixedRect bounds(1, 1, 2, 2);
    font->GetGlyphBounds('A', bounds);
    EXPECT_TRUE(bounds.IsEmpty());
    EXPECT_TRUE(font->IsGlyphEmpty('A'));
    EXPECT_EQ(font->GetGlyphArea('A'), 0.0f);
    // Unloaded after the failure: the next use reads the outline again.
    outlines.SetAnswer(0);
    font->GetGlyphMetrics('A', metrics);
    EXPECT_EQ(metrics[2], 39322); // 0.6 em
    EXPECT_EQ(metrics[3], 0);
    font->GetGlyphBounds('A', bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, -Fixed(0.5));
    EXPECT_EQ(bounds.right, Fixed(0.5));
    EXPECT_EQ(bounds.bottom, 0);
    EXPECT_NEAR(font->GetGlyphArea('A'), 0.25f, 1e-4f);
    // A character the outline has nothing for is a glyph without contours.
    EXPECT_NE(font->GetGlyph('Z'), nullptr);
    EXPECT_TRUE(font->IsGlyphEmpty('Z'));
    EXPECT_EQ(font->GetKerning('A', 'A'), 0);
}

TEST_F(GlyphCache, InkBoundsHoldTheOutlinesArea)
{
    // A right triangle fills half its box: the ink bounds are the box scaled by the
    // square root of a half about its centre.
    KRScriptedGlyph triangle;
    triangle.contours.push_back({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
    triangle.advance = 1.0f;
    outlines.Set('V', triangle);
    CFont* font = Font();
    EXPECT_NEAR(font->GetGlyphArea('V'), 0.5f, 1e-4f);
    CFixedRect ink;
    font->GetGlyphInkBounds('V', ink);
    const double half = 0.5 * std::sqrt(0.5);
    EXPECT_NEAR(ink.left / 65536.0, 0.5 - half, 1e-3);
    EXPECT_NEAR(ink.right / 65536.0, 0.5 + half, 1e-3);
    EXPECT_NEAR(ink.top / 65536.0, -0.5 - half, 1e-3);
    EXPECT_NEAR(ink.bottom / 65536.0, -0.5 + half, 1e-3);
    // A square's ink is its box; a glyph without contours has none.
    CFixedRect square, box;
    font->GetGlyphInkBounds('A', square);
    font->GetGlyphBounds('A', box);
    EXPECT_EQ(square.left, box.left);
    EXPECT_EQ(square.bottom, box.bottom);
    font->GetGlyphInkBounds('Z', square);
    EXPECT_TRUE(square.IsEmpty());
}

TEST_F(GlyphCache, AContourLeftOpenWhenTheWalkEndsIsDropped)
{
    KRScriptedGlyph two = KRScriptedGlyph::Square(0.0f, 0.0f, 0.3f, 0.5f);
    two.contours.push_back({{0.5f, 0.0f}, {0.8f, 0.0f}, {0.8f, 0.3f}});
    two.leaveLastOpen = true;
    outlines.Set('T', two);
    CGlyph* glyph = Font()->GetGlyph('T');
    ASSERT_NE(glyph, nullptr);
    int n = 0;
    for (CQueue* c = glyph->contours.First(); c != &glyph->contours; c = c->next)
        ++n;
    EXPECT_EQ(n, 1);
}

// ---- containment

std::vector<TKRFloatPoint> Box(float l, float b, float r, float t, bool clockwise)
{
    std::vector<TKRFloatPoint> p{{l, b}, {r, b}, {r, t}, {l, t}};
    if (clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

int ChildCount(CShape* s)
{
    int n = 0;
    for (CQueue* c = s->children.First(); c != &s->children; c = c->next)
        ++n;
    return n;
}

TEST_F(GlyphCache, HolesAndAnIslandInEveryOrderAndDirection)
{
    const std::vector<std::vector<TKRFloatPoint>> base[2] = {
        {Box(0.0f, 0.0f, 1.0f, 1.0f, false), Box(0.1f, 0.1f, 0.4f, 0.9f, false),
         Box(0.6f, 0.1f, 0.9f, 0.9f, false), Box(0.2f, 0.3f, 0.3f, 0.7f, false)},
        {Box(0.0f, 0.0f, 1.0f, 1.0f, true), Box(0.1f, 0.1f, 0.4f, 0.9f, true),
         Box(0.6f, 0.1f, 0.9f, 0.9f, true), Box(0.2f, 0.3f, 0.3f, 0.7f, true)}};
    std::vector<uint32_t> first;
    int cases = 0;
    for (int directions = 0; directions < 3; ++directions) {
        std::vector<int> order{0, 1, 2, 3};
        do {
            KRScriptedGlyph g;
            for (int i : order)
                // 0: all one way, 1: all the other, 2: alternating by contour.
                g.contours.push_back(base[directions == 2 ? i % 2 : directions][i]);
            g.advance = 1.0f;
            outlines.Set('O', g);
            // A font of its own each time, so the glyph is built again.
            CFont font(Font()->GetPlatformFont(), converter.get(), &registry);
            CGlyph* glyph = font.GetGlyph('O');
            ASSERT_NE(glyph, nullptr);
            ASSERT_EQ(glyph->contours.First()->next, &glyph->contours) << "one top-level contour";
            CShape* outer = CShape::FromLink(glyph->contours.First());
            EXPECT_EQ(outer->GetOrientation(), 0);
            ASSERT_EQ(ChildCount(outer), 2);
            int islands = 0;
            for (CQueue* c = outer->children.First(); c != &outer->children; c = c->next) {
                CShape* hole = CShape::FromLink(c);
                EXPECT_EQ(hole->GetOrientation(), 1);
                if (ChildCount(hole) == 1) {
                    ++islands;
                    EXPECT_EQ(CShape::FromLink(hole->children.First())->GetOrientation(), 0);
                }
            }
            EXPECT_EQ(islands, 1);
            target.Fill(kBack);
            CFixedPoint pen(Fixed(5), Fixed(45));
            font.DrawChar(target, 'O', Fixed(40), pen, kInk, 0x10000, kBlendNormalAccumulate,
                          nullptr);
            std::vector<uint32_t> pixels;
            for (int32_t y = 0; y < 50; ++y)
                pixels.insert(pixels.end(), target.Row(y), target.Row(y) + 60);
            if (first.empty()) {
                first = pixels;
                // The band, a hole, the island.
                EXPECT_NE(At(6, 44), kBack);
                EXPECT_EQ(At(5 + 30, 45 - 20), kBack);
                EXPECT_NE(At(5 + 10, 45 - 20), kBack);
                EXPECT_EQ(At(5 + 6, 45 - 20), kBack);
            } else {
                ASSERT_EQ(pixels, first) << "case " << cases;
            }
            ++cases;
        } while (std::next_permutation(order.begin(), order.end()));
    }
    EXPECT_EQ(cases, 72);
}

// ---- the bitmap path

struct BitmapPath : GlyphCache {
    std::unique_ptr<CFont> font;
    void SetUp() override
    {
        GlyphCache::SetUp();
        font.reset(new CFont(Font()->GetPlatformFont(), converter.get(), &registry, false));
    }
};

TEST_F(BitmapPath, PenPositionsGivePixelAndPhase)
{
    int32_t x = -1;
    CGlyphBitmap* bitmap = font->GetScaledBitmap('A', Fixed(10), CFixedPoint(Fixed(5.3), 0), x);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(bitmap->phase, 2);
    // The same place finds the same bitmap.
    EXPECT_EQ(font->GetScaledBitmap('A', Fixed(10), CFixedPoint(Fixed(5.3), 0), x), bitmap);
    // 0.5 em at 10 pixels, shifted by a quarter pixel: six columns, five rows.
    EXPECT_EQ(bitmap->Width(), 6);
    EXPECT_EQ(bitmap->Height(), 5);
    EXPECT_EQ(bitmap->capacity, 32);
}

TEST_F(BitmapPath, PhaseCountsBySize)
{
    const struct {
        double size;
        int phases;
    } cases[] = {{10.0, 8}, {16.0, 4}, {22.0, 2}, {23.0, 1}};
    for (const auto& c : cases) {
        std::vector<CGlyphBitmap*> seen;
        for (int i = 0; i < 16; ++i) {
            int32_t x = 0;
            CGlyphBitmap* b =
                font->GetScaledBitmap('A', Fixed(c.size), CFixedPoint(Fixed(3 + i / 16.0), 0), x);
            ASSERT_NE(b, nullptr);
            if (std::find(seen.begin(), seen.end(), b) == seen.end())
                seen.push_back(b);
        }
        EXPECT_EQ(int(seen.size()), c.phases) << c.size;
    }
}

TEST_F(BitmapPath, DrawingBlendsTheBitmapAtTheRoundedPen)
{
    CFixedPoint pen(Fixed(10), Fixed(30));
    font->DrawChar(target, 'A', Fixed(20), pen, kInk, 0x10000, kBlendNormalAccumulate, nullptr);
    EXPECT_EQ(Changed(), 100);
    EXPECT_EQ(Changed(CPixelRect(20, 10, 30, 20)), 100);
    EXPECT_EQ(pen.x >> 16, 22);
}

TEST_F(BitmapPath, AtTheLimitOldBitmapsAreReusedOrTheOldestFreed)
{
    for (uint16_t code = 1; code < 256; ++code)
        outlines.Set(code, KRScriptedGlyph::Square(0.0f, 0.0f, code == 'B' ? 1.0f : 0.1f, 1.0f));
    int32_t x = 0;
    const CFixedPoint pen(0, 0);
    CGlyphBitmap* big = font->GetScaledBitmap('B', Fixed(60), pen, x);
    ASSERT_NE(big, nullptr);
    CScaledBitmapCache* bigNode = big->node;
    CGlyphBitmap* firstSmall = nullptr;
    for (int32_t size = 23; font->GetBitmapCount() < KRSingleByteBitmapLimit; ++size)
        for (uint16_t code = 1; code < 256 && font->GetBitmapCount() < KRSingleByteBitmapLimit;
             ++code) {
            if (code == 'B')
                continue;
            CGlyphBitmap* b = font->GetScaledBitmap(code, Fixed(size), pen, x);
            ASSERT_NE(b, nullptr);
            if (!firstSmall)
                firstSmall = b;
        }
    CScaledBitmapCache* firstSmallNode = firstSmall->node;
    // The first old bitmap large enough is the big one: taken over, its slot emptied.
    CGlyphBitmap* reused = font->GetScaledBitmap(1, Fixed(40), pen, x);
    EXPECT_EQ(reused, big);
    EXPECT_EQ(bigNode->slots[0], nullptr);
    EXPECT_EQ(font->GetBitmapCount(), KRSingleByteBitmapLimit);
    EXPECT_EQ(static_cast<CGlyphBitmap*>(font->GetBitmapList().Last()), reused);
    // Nothing holds 61 x 61 pixels: the oldest goes and a new block comes.
    CGlyphBitmap* fresh = font->GetScaledBitmap('B', Fixed(61), pen, x);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(firstSmallNode->slots[0], nullptr);
    EXPECT_EQ(font->GetBitmapCount(), KRSingleByteBitmapLimit);
    EXPECT_GE(fresh->capacity, 61 * 61);
}

TEST_F(BitmapPath, ASizesLastUserFreesItsBitmapsAndStatisticsCountThem)
{
    font->AddRef();
    EXPECT_EQ(font->AddSizeUser(Fixed(30)), 1);
    EXPECT_EQ(font->AddSizeUser(Fixed(30)), 2);
    int32_t x = 0;
    ASSERT_NE(font->GetScaledBitmap('A', Fixed(30), CFixedPoint(0, 0), x), nullptr);
    ASSERT_NE(font->GetScaledBitmap(' ', Fixed(30), CFixedPoint(0, 0), x), nullptr);
    ASSERT_NE(font->GetScaledBitmap('A', Fixed(12), CFixedPoint(0, 0), x), nullptr);
    CFontStatistics s;
    font->GetStatistics(s);
    EXPECT_EQ(s.references, 1);
    EXPECT_EQ(s.sizeUsers, 1);
    EXPECT_EQ(s.glyphs, 2);
    EXPECT_EQ(s.nodes, 3);
    EXPECT_EQ(s.bitmaps, 3);
    // 15 x 15, 9 x 9 (3.75 to 11.25 rounded out) and 6 x 6 pixels, each rounded up to
    // 16 bytes, plus the headers.
    EXPECT_EQ(s.bytes, 240 + 96 + 48 + 3 * 36);
    font->RemoveSizeUser(Fixed(30));
    EXPECT_EQ(font->GetBitmapCount(), 3);
    font->RemoveSizeUser(Fixed(30));
    EXPECT_EQ(font->GetBitmapCount(), 1);
    font->GetStatistics(s);
    EXPECT_EQ(s.sizeUsers, 0);
    EXPECT_EQ(s.nodes, 1);
    EXPECT_EQ(font->Release(), 0); // deletes it
    font.release();
}

// ---- the paged layout's cached bitmaps

// Forwards to a real converter and counts the shapes it renders.
struct KRCountingConverter : CScanConverterBase {
    std::unique_ptr<CScanConverterBase> real{KRNewScanConverter()};
    int renders = 0;
    bool Begin(uint8_t rule, uint16_t w, uint16_t h) override { return real->Begin(rule, w, h); }
    bool AddLine(float x1, float y1, float x2, float y2) override
    {
        return real->AddLine(x1, y1, x2, y2);
    }
    bool AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        return real->AddEdge(x1, y1, x2, y2);
    }
    bool Render(void* user, KRSpanCallback callback) override
    {
        ++renders;
        return real->Render(user, callback);
    }
};

struct PagedBitmaps : GlyphCache {
    KRCountingConverter counting;
    std::unique_ptr<CFont> font;
    void SetUp() override
    {
        GlyphCache::SetUp();
        outlines.Set('B', KRScriptedGlyph::Square(0.1f, 0.0f, 0.3f, 0.4f));
        font.reset(new CFont(Font()->GetPlatformFont(), &counting, &registry, true));
        ASSERT_TRUE(font->IsPaged());
    }
    // "ABA B" from the pen at size (pixels) into the target; the pen where it ended.
    CFixedPoint DrawLine(CFixedPoint pen, double size)
    {
        for (uint16_t code :
             {uint16_t('A'), uint16_t('B'), uint16_t('A'), uint16_t(' '), uint16_t('B')})
            font->DrawChar(target, code, Fixed(size), pen, kInk, 0x10000, kBlendNormal, nullptr);
        return pen;
    }
};

TEST_F(PagedBitmaps, ASecondDrawOfTheSameTextConvertsNoGlyphAgain)
{
    // At 7 pixels (eight phases) 'A' advances 4.2, 'B' 2.8 and ' ' 1.75: 'A' lands on
    // phase 2 twice, 'B' on phases 4 and 2; each of the three is converted once.
    const CFixedPoint start(Fixed(2.25), Fixed(20));
    const CFixedPoint end = DrawLine(start, 7);
    const int first = counting.renders;
    EXPECT_EQ(first, 3);
    const std::vector<uint32_t> once(target.Row(0), target.Row(0) + 50 * 60);
    target.Fill(kBack);
    EXPECT_EQ(DrawLine(start, 7).x, end.x);
    EXPECT_EQ(counting.renders, first);
    EXPECT_EQ(std::vector<uint32_t>(target.Row(0), target.Row(0) + 50 * 60), once);
    EXPECT_GT(Changed(), 20);
    // Another size has bitmaps of its own.
    DrawLine(CFixedPoint(Fixed(2.25), Fixed(40)), 9);
    EXPECT_GT(counting.renders, first);
}

TEST_F(PagedBitmaps, TheBitmapIsTheOutlinesCoverageAtThePensPhase)
{
    // 'A' at 12 pixels (four phases) with the pen a quarter pixel in: its left and right
    // columns three quarters and a quarter covered, drawn alike both ways.
    CFixedPoint pen(Fixed(10.25), Fixed(30));
    font->DrawChar(target, 'A', Fixed(12), pen, kInk, 0x10000, kBlendNormal, nullptr);
    EXPECT_EQ(counting.renders, 1);
    CPixelMap<uint32_t> outline(CPixelRect(0, 0, 50, 60));
    outline.Fill(kBack);
    CFixedPoint off(Fixed(10.25), Fixed(30.5)); // off a whole row: the outline is filled
    font->DrawChar(outline, 'A', Fixed(12), off, kInk, 0x10000, kBlendNormal, nullptr);
    EXPECT_EQ(counting.renders, 2);
    const int32_t columns[] = {10, 13, 16};
    for (int32_t x : columns) {
        const uint32_t cached = At(x, 27), drawn = outline.Row(27)[x];
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(cached >> shift & 0xFF), int(drawn >> shift & 0xFF), 1)
                << x << std::hex << " " << cached << " " << drawn;
    }
    EXPECT_EQ(At(13, 27), kInk);
    EXPECT_EQ(At(10, 27) & 0xFF00, 0x9000u); // 0xC0 x 3/4
    // At 20 pixels there are two phases: the quarter pixel is drawn as a half.
    target.Fill(kBack);
    CFixedPoint wide(Fixed(10.25), Fixed(30));
    font->DrawChar(target, 'A', Fixed(20), wide, kInk, 0x10000, kBlendNormal, nullptr);
    EXPECT_EQ(At(10, 25) & 0xFF00, 0x6000u);
    EXPECT_EQ(At(20, 25) & 0xFF00, 0x6000u);
}

TEST_F(PagedBitmaps, OffAWholeRowOrTooLargeToCacheTheOutlineIsFilledEveryTime)
{
    for (int k = 0; k < 2; ++k) {
        CFixedPoint pen(Fixed(4), Fixed(30.5));
        font->DrawChar(target, 'A', Fixed(20), pen, kInk, 0x10000, kBlendNormal, nullptr);
    }
    EXPECT_EQ(counting.renders, 2);
    EXPECT_EQ(font->GetBitmapCount(), 0);
    // 0.5 em at 400 pixels is 200 x 200: more than a bitmap records.
    CPixelMap<uint32_t> large(CPixelRect(0, 0, 260, 260));
    large.Fill(kBack);
    for (int k = 0; k < 2; ++k) {
        CFixedPoint pen(Fixed(10), Fixed(230));
        font->DrawChar(large, 'A', Fixed(400), pen, kInk, 0x10000, kBlendNormal, nullptr);
        EXPECT_EQ(pen.x, Fixed(10) + 400 * 39322) << k; // 0.6 em in 16.16
    }
    EXPECT_EQ(counting.renders, 4);
    EXPECT_EQ(large.Row(100)[150], kInk);
    EXPECT_EQ(large.Row(100)[215], kBack);
}

// ---- the registry

TEST_F(GlyphCache, ReleasingTheLastReferenceDeletesTheFontOutOfItsRegistry)
{
    CFont* font = Font();
    ASSERT_EQ(registry.GetFonts().First(), font);
    font->AddRef();
    font->AddSizeUser(Fixed(9));
    EXPECT_EQ(font->Release(), 0);
    EXPECT_EQ(registry.GetFonts().First(), font); // a size still has a user
    font->RemoveSizeUser(Fixed(9));
    EXPECT_TRUE(registry.GetFonts().IsEmpty());
}

TEST_F(GlyphCache, OneFontPerPlatformFont)
{
    KRScriptedFace alternate;
    alternate.name = "Real Face";
    alternate.kind = KRFontKindAlternate;
    alternate.alternateName = "Other Face";
    KRAddScriptedFaces(fonts.List(), {alternate}, "");
    CFont* plain = Font();
    // Face bits the search ignores find the same font, and so does another case.
    CFont* ignoredBits =
        registry.FindOrCreateFont(TKRTextStyle(TKRString63("fake sans"), 30, 0x0004));
    EXPECT_EQ(ignoredBits, plain);
    // A substitute found under its alternate name shares the font made for it.
    CFont* byAlternate = registry.FindOrCreateFont(TKRTextStyle(TKRString63("Other Face"), 12, 0));
    ASSERT_NE(byAlternate, nullptr);
    EXPECT_NE(byAlternate, plain);
    const int findsBefore = fonts.FindCalls();
    EXPECT_EQ(registry.FindOrCreateFont(TKRTextStyle(TKRString63("Other Face"), 12, 0)),
              byAlternate);
    EXPECT_EQ(registry.FindOrCreateFont(TKRTextStyle(TKRString63("Real Face"), 12, 0)),
              byAlternate);
    EXPECT_EQ(fonts.FindCalls(), findsBefore + 1);
    int n = 0;
    for (CQueue* f = registry.GetFonts().First(); f != &registry.GetFonts(); f = f->next)
        ++n;
    EXPECT_EQ(n, 2);
    // A family the list does not have gives none; null gives none.
    EXPECT_EQ(registry.FindOrCreateFont(TKRTextStyle(TKRString63("Nowhere"), 12, 0)), nullptr);
    EXPECT_EQ(registry.GetFont(nullptr), nullptr);
}

TEST_F(GlyphCache, AGlyphFontKeepsItsPlatformFont)
{
    TKRCountedPtr<TKRFont> platform;
    KRNewFont(&platform);
    platform->SetNames(TKRString63("Loose Face"));
    platform->SetKind(KRFontKindTrueType);
    CFont font(platform.Get(), converter.get(), &registry);
    // The last other reference goes, as when the font list is replaced.
    platform = nullptr;
    CGlyph* glyph = font.GetGlyph('A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_FALSE(glyph->contours.IsEmpty());
    EXPECT_EQ(outlines.GetFamilies().count("Loose Face"), 1u);
}

} // namespace
