// Fonts through the system's mapper. Which face the mapper picks for a name is its
// own business, so real fonts are checked by relations between their metrics.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KRKerning.h"
#include "KRPlatformFont.h"
#include "KRPlatformFontWin.h"
#include "support/KRSystemFace.h"

namespace {

KRFontDescription Font(const char* name, float size, uint16_t face = 0)
{
    KRFontDescription font;
    font.name.SetCString(name);
    font.size = size;
    font.face = face;
    return font;
}

// The logical font the system keeps for a font handle; the handle is deleted.
LOGFONTW Logical(HFONT font)
{
    LOGFONTW logical = {};
    EXPECT_NE(font, nullptr);
    if (font) {
        EXPECT_EQ(GetObjectW(font, sizeof logical, &logical), int(sizeof logical));
        DeleteObject(font);
    }
    return logical;
}

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += char(*text < 0x80 ? *text : '?');
    return out;
}

TEST(FontWeights, FaceBitsInTableOrderTheLaterWins)
{
    const struct {
        uint16_t face;
        int32_t weight;
    } cases[] = {
        {0, 400},
        {KRFaceItalic, 400},
        {KRFaceOtherWeight, 400},
        {0x4000, 100},
        {0x0100, 200},
        {0x0400, 500},
        {0x0800, 600},
        {0x0001, 700},
        {0x1000, 800},
        {0x2000, 900},
        {0x0001 | 0x2000, 900},
        {0x4000 | 0x0001, 700},
        {0x0100 | 0x0800, 600},
        {0x1000 | 0x0400, 800},
        {0xFFFF, 900},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRWeightFromFace(c.face), c.weight) << std::hex << c.face;
}

TEST(FontWeights, TheEmFontKnowsOnlyBoldAndItsOwnWeight)
{
    const struct {
        uint16_t face;
        uint32_t own;
        int32_t weight;
    } cases[] = {{0, 300, 400},
                 {KRFaceBold, 300, 700},
                 {KRFaceWeight900, 300, 400},
                 {KRFaceBold | KRFaceWeight900, 300, 700},
                 {KRFaceOtherWeight, 300, 300},
                 {KRFaceOtherWeight | KRFaceBold, 350, 350}};
    for (const auto& c : cases) {
        KRFontDescription font = Font("x", 12, c.face);
        font.weight = c.own;
        EXPECT_EQ(KREmFontWeight(font), c.weight) << std::hex << c.face;
    }
}

TEST(PlatformFonts, MadeFromTheDescription)
{
    const struct {
        float size;
        uint16_t face;
        LONG height, weight;
        bool italic;
    } cases[] = {
        {12.9f, 0, -12, 400, false},
        {12.0f, KRFaceBold | KRFaceWeight900, -12, 900, false},
        {9.99f, KRFaceWeight100 | KRFaceBold, -9, 700, false},
        {0.5f, KRFaceItalic, 0, 400, true},
        {-3.7f, 0, 3, 400, false},
        {NAN, 0, 0, 400, false},
    };
    for (const auto& c : cases) {
        HFONT handle = nullptr;
        KRCreatePlatformFont(Font("Liberation Sans", c.size, c.face), handle);
        const LOGFONTW logical = Logical(handle);
        EXPECT_EQ(logical.lfHeight, c.height) << c.size;
        EXPECT_EQ(logical.lfWidth, 0) << c.size;
        EXPECT_EQ(logical.lfWeight, c.weight) << c.size;
        EXPECT_EQ(logical.lfItalic != 0, c.italic) << c.size;
        EXPECT_EQ(logical.lfCharSet, KRFontCharacterSet) << c.size;
        EXPECT_EQ(logical.lfPitchAndFamily, 0) << c.size;
        EXPECT_EQ(Narrow(logical.lfFaceName), "Liberation Sans") << c.size;
    }
}

TEST(PlatformFonts, TheEmSizedFontIs2048UnitsHigh)
{
    KRFontDescription font = Font("Liberation Serif", 30.0f, KRFaceBold | KRFaceItalic);
    font.pitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    const LOGFONTW logical = Logical(KRCreateEmFont(font));
    EXPECT_EQ(logical.lfHeight, -2048);
    EXPECT_EQ(logical.lfWeight, 700);
    EXPECT_TRUE(logical.lfItalic);
    EXPECT_EQ(logical.lfCharSet, KRFontCharacterSet);
    EXPECT_EQ(logical.lfPitchAndFamily, FF_ROMAN | VARIABLE_PITCH);
    EXPECT_EQ(Narrow(logical.lfFaceName), "Liberation Serif");
}

// A name longer than a face name holds is cut to 31 characters, never written past.
TEST(PlatformFonts, ALongNameIsCutToAFaceName)
{
    const std::string name(40, 'n');
    HFONT handle = nullptr;
    KRCreatePlatformFont(Font(name.c_str(), 10), handle);
    EXPECT_EQ(Narrow(Logical(handle).lfFaceName), std::string(31, 'n'));
    EXPECT_EQ(Narrow(Logical(KRCreateEmFont(Font(name.c_str(), 10))).lfFaceName),
              std::string(31, 'n'));
}

// The face the mapper took, as the real-font tests ask for it before they measure.
TEST(PlatformFonts, TheFaceTheMapperTookIsReadBack)
{
    const std::string liberation = KRSystemFaceFor("Liberation Sans");
    EXPECT_FALSE(liberation.empty());
    // A family the machine lacks is answered with the face taken in its place.
    const std::string missing = KRSystemFaceFor("Kr No Such Family");
    EXPECT_FALSE(missing.empty());
    EXPECT_NE(missing, "Kr No Such Family");
    std::printf("[ FONTS    ] the mapper takes \"%s\" for Liberation Sans\n", liberation.c_str());
}

// ---- metrics

TEST(FontMetrics, ARealFontMeasuresOnTheScreen)
{
    KRFontMetrics small, large;
    ASSERT_EQ(KRGetFontMetrics(Font("Liberation Sans", 12), small), KRNoErr);
    ASSERT_EQ(KRGetFontMetrics(Font("Liberation Sans", 24), large), KRNoErr);
    EXPECT_GT(small.ascent, 0);
    EXPECT_GT(small.descent, 0);
    EXPECT_GE(small.ascent + small.descent, 12); // the em and the internal leading
    EXPECT_LE(small.ascent + small.descent, 24);
    EXPECT_GT(small.widest, 0);
    EXPECT_GE(small.leading, 0);
    EXPECT_GT(large.ascent, small.ascent);
    EXPECT_GT(large.ascent + large.descent, small.ascent + small.descent);
}

// The em-sized font's ascent and descent less its internal leading are the em, so
// scaled by the size they come to the size, less what the three truncations drop.
TEST(FontMetrics, ScaledMetricsComeInUnitsOfTheSize)
{
    KR_SKIP_UNLESS_SYSTEM_FACE("Liberation Sans");
    for (float size : {12.0f, 12.7f, 48.0f}) {
        KRFontMetrics m;
        m.widest = -77;
        ASSERT_EQ(KRGetFontScaledMetrics(Font("Liberation Sans", size), m), KRNoErr) << size;
        const int32_t whole = int32_t(size);
        EXPECT_GT(m.ascent, 0) << size;
        EXPECT_GT(m.descent, 0) << size;
        EXPECT_GE(m.leading, 0) << size;
        EXPECT_LE(m.ascent, whole) << size;
        const int32_t em = m.ascent + m.descent - m.leading;
        EXPECT_GE(em, whole - 2) << size;
        EXPECT_LE(em, whole + 1) << size;
        EXPECT_EQ(m.widest, -77) << size;
    }
    // The size is cut to 16 bits before the products.
    KRFontMetrics twelve, wrapped;
    ASSERT_EQ(KRGetFontScaledMetrics(Font("Liberation Sans", 12), twelve), KRNoErr);
    ASSERT_EQ(KRGetFontScaledMetrics(Font("Liberation Sans", 65536 + 12), wrapped), KRNoErr);
    EXPECT_EQ(wrapped.ascent, twelve.ascent);
    EXPECT_EQ(wrapped.descent, twelve.descent);
}

// No metrics must not look like metrics: a failure is answered and the values stay.
TEST(FontMetrics, NoDeviceContextAnswersAFailureAndKeepsTheValues)
{
    KRFontMetrics m;
    m.ascent = 11;
    m.descent = 22;
    m.widest = 33;
    m.leading = 44;
    EXPECT_EQ(KRReadFontMetrics(nullptr, Font("Liberation Sans", 12), m), KRErrBadFormat);
    EXPECT_EQ(KRReadFontScaledMetrics(nullptr, Font("Liberation Sans", 12), m), KRErrBadFormat);
    EXPECT_EQ(m.ascent, 11);
    EXPECT_EQ(m.descent, 22);
    EXPECT_EQ(m.widest, 33);
    EXPECT_EQ(m.leading, 44);

    // On a memory context the same font measures.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(KRReadFontMetrics(dc, Font("Liberation Sans", 12), m), KRNoErr);
    EXPECT_GT(m.ascent, 0);
    DeleteDC(dc);
}

TEST(FontMetrics, TheSystemFontNameIsReadOnceAndKept)
{
    const TKRString255& name = KRGetSystemFontName();
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(&KRGetSystemFontName(), &name);
    LOGFONTW logical = {};
    ASSERT_TRUE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logical, &logical));
    EXPECT_EQ(std::string(name.GetCString()), Narrow(logical.lfFaceName));
}

// ---- kerning, with the pairs fed through the reader

std::vector<KRKerningPair> g_pairs;
int g_reads = 0;
bool g_readAnswer = true;
std::string g_readName;

bool ScriptedPairs(const KRFontDescription& font, TKRValueArray<KRKerningPair>& pairs)
{
    ++g_reads;
    g_readName = font.name.GetCString();
    pairs.SetCount(0);
    for (const KRKerningPair& p : g_pairs)
        pairs.Append(p);
    return g_readAnswer;
}

class Kerning : public testing::Test {
protected:
    void SetUp() override
    {
        g_pairs = {{'A', 'V', -205}, {'T', 'o', -150}, {'A', 'V', -1}, {'f', 'f', 40}};
        g_reads = 0;
        g_readAnswer = true;
        fBefore = KRSetKerningPairReader(ScriptedPairs);
    }
    void TearDown() override { KRSetKerningPairReader(fBefore); }

    KRKerningPairReader fBefore = nullptr;
};

TEST_F(Kerning, PairsAreReadOnceAndAnsweredInEms)
{
    std::unique_ptr<TKRKerning> table(KRNewKerning(Font("Liberation Sans", 12)));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetKerning(0, 0), 0.0f);
    EXPECT_EQ(g_reads, 0); // the offset needs no pairs

    const float av = table->GetKerning('A', 'V'); // the first of two pairs with these
    EXPECT_FLOAT_EQ(av, -0.10009766f);
    EXPECT_EQ(av, -205.0f / 2048.0f);
    EXPECT_NEAR(av * 12, -1.2f, 0.002f); // in points at size 12
    EXPECT_EQ(g_reads, 1);
    EXPECT_EQ(g_readName, "Liberation Sans");
    EXPECT_EQ(table->GetKerning('T', 'o'), -150.0f / 2048.0f);
    EXPECT_EQ(table->GetKerning('f', 'f'), 40.0f / 2048.0f);
    EXPECT_EQ(table->GetKerning('V', 'A'), 0.0f);
    EXPECT_EQ(table->GetKerning('A', 0), 0.0f);
    EXPECT_EQ(g_reads, 1);
}

TEST_F(Kerning, TheFontsOffsetIsAddedToEveryAnswer)
{
    KRFontDescription font = Font("Liberation Sans", 12);
    font.kerningOffset = 0.25f;
    std::unique_ptr<TKRKerning> table(KRNewKerning(font));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetKerning(0, 0), 0.25f);
    EXPECT_EQ(table->GetKerning('A', 'V'), -205.0f / 2048.0f + 0.25f);
    EXPECT_EQ(table->GetKerning('x', 'y'), 0.25f);
}

// A font whose pairs cannot be read answers its offset and does not ask again.
TEST_F(Kerning, UnreadablePairsAreNotAskedForAgain)
{
    g_readAnswer = false;
    KRFontDescription font = Font("Liberation Sans", 12);
    font.kerningOffset = -0.5f;
    std::unique_ptr<TKRKerning> table(KRNewKerning(font));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetKerning('A', 'V'), -0.5f);
    EXPECT_EQ(table->GetKerning('T', 'o'), -0.5f);
    EXPECT_EQ(g_reads, 1);
}

// The system's pairs of a real font come back in the same units the table answers in.
TEST(SystemKerning, PairsOfARealFont)
{
    KR_SKIP_UNLESS_SYSTEM_FACE("Liberation Sans");
    const KRFontDescription font = Font("Liberation Sans", 12);
    TKRValueArray<KRKerningPair> pairs;
    ASSERT_TRUE(KRReadSystemKerningPairs(font, pairs));
    WinKerning table(font);
    EXPECT_FALSE(table.IsLoaded());
    for (uint32_t i = 0; i < pairs.GetCount() && i < 50; ++i) {
        // The first pair of a character pair decides.
        uint32_t first = 0;
        while (pairs[first].first != pairs[i].first || pairs[first].second != pairs[i].second)
            ++first;
        EXPECT_EQ(table.GetKerning(pairs[i].first, pairs[i].second),
                  float(pairs[first].amount) / 2048.0f)
            << i;
        EXPECT_LT(std::abs(pairs[i].amount), 2048) << i; // less than an em
    }
    EXPECT_EQ(table.GetKerning(1, 1), 0.0f); // control characters are not kerned
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetPairCount(), int32_t(pairs.GetCount()));
}

} // namespace
