/*
 * Checks scaling by powers of two, angle functions in degrees, Catmull-Rom interpolation, and an
 * angle type that holds a cosine, a sine and a count of whole turns. Many expectations are exact:
 * the test repeats the expected arithmetic in the same order and precision, so reordering a
 * formula on either side can break it. The tests for the angle type follow its turn count through
 * composition, difference and the derived forms, which differ in whether they keep, change or drop
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KRAngle.h"

namespace {

// Runs during static initialisation, maybe before the library's own initialiser.
const float g_scaledAtStartUp = KRScaleByPowerOfTwo(3.0f, 4);

TEST(KRScaleByPowerOfTwo, TableAndPowerFunction)
{
    // 3 * 2^4 = 48, computed before main. The function must not depend on another file's
    // initialiser having run first.
    EXPECT_EQ(g_scaledAtStartUp, 48.0f);
    EXPECT_EQ(KRScaleByPowerOfTwo(3.0f, 4), 48.0f);
    EXPECT_EQ(KRScaleByPowerOfTwo(1.0f, -32), 0x1p-32f);
    EXPECT_EQ(KRScaleByPowerOfTwo(1.0f, 32), 0x1p32f);
    // 33 and -33 lie just outside the range of the loop below, so the result must stay right
    // across that border.
    EXPECT_EQ(KRScaleByPowerOfTwo(1.0f, 33), 0x1p33f);
    EXPECT_EQ(KRScaleByPowerOfTwo(1.0f, -33), 0x1p-33f);
    EXPECT_EQ(KRScaleByPowerOfTwo(-1.5f, 0), -1.5f);
    // 2^-140 is below the smallest normal float. The expected value is formed in double and
    // rounded once, while the next case exceeds the float range and becomes infinity.
    EXPECT_EQ(KRScaleByPowerOfTwo(3.0f, -140), static_cast<float>(std::pow(2.0, -140) * 3.0));
    EXPECT_EQ(KRScaleByPowerOfTwo(1.0f, 200), std::numeric_limits<float>::infinity());
    // Building the table again must do no harm: it still answers 1, and the loop then checks the
    // values from -32 to 32.
    EXPECT_EQ(KRBuildPowerOfTwoTable(), 1);
    for (int16_t n = -32; n <= 32; ++n)
        EXPECT_EQ(KRScaleByPowerOfTwo(1.0f, n), static_cast<float>(std::pow(2.0, n))) << n;
}

TEST(KRAngleFunctions, DegreeArcTangentAndSineCosine)
{
    struct {
        float y, x, degrees;
    } cases[] = {{1, 0, 90.0f}, {0, -1, 180.0f}, {0, 1, 0.0f}, {-1, 0, -90.0f}};
    for (const auto& c : cases) {
        // 7 is none of the expected angles, so an output left unwritten fails.
        float out = 7;
        KRAtan2Degrees(c.y, c.x, &out);
        EXPECT_EQ(out, c.degrees) << c.y << "," << c.x;
        // Rounded to float, then scaled in float.
        EXPECT_EQ(out, static_cast<float>(std::atan2(static_cast<double>(c.y), c.x)) * 57.29578f);
    }
    float sine = 0, cosine = 0;
    KRSinCosDegrees(90, &sine, &cosine);
    EXPECT_EQ(sine, 1.0f);
    // 90 * 0.017453292f rounds to slightly more than a quarter turn, so the cosine is about
    // -4.4e-8. A result of exactly 0 would mean that the conversion had changed.
    EXPECT_NE(cosine, 0.0f);
    EXPECT_NEAR(cosine, -4.4e-8, 1e-9);
    const float r = 90.0f * 0.017453292f;
    EXPECT_EQ(cosine, static_cast<float>(std::cos(static_cast<double>(r))));
}

TEST(KRAngleFunctions, CatmullRom)
{
    // With three values there is no full set of four to interpolate. The parameter itself comes
    // back, unclamped, and the array is not touched, so null is accepted.
    EXPECT_EQ(KRCatmullRomCurve(0.7f, 3, nullptr), 0.7f);
    EXPECT_EQ(KRCatmullRomCurve(-5.0f, 3, nullptr), -5.0f);
    const float values[] = {0, 1, 2, 3, 4};
    // The curve runs from the second value to the last but one: 0 gives 1 and 1 gives 3. The outer
    // values only shape the ends.
    EXPECT_EQ(KRCatmullRomCurve(0.0f, 5, values), 1.0f);
    EXPECT_EQ(KRCatmullRomCurve(0.5f, 5, values), 2.0f);
    EXPECT_EQ(KRCatmullRomCurve(1.0f, 5, values), 3.0f);
    // The parameter is clamped, so the ends never read past the array.
    EXPECT_EQ(KRCatmullRomCurve(-2.0f, 5, values), 1.0f);
    EXPECT_EQ(KRCatmullRomCurve(9.0f, 5, values), 3.0f);
    const float four[] = {5, -1, 2, 8};
    // Four values form a single span, so the parameter reaches KRCatmullRom4 unchanged.
    EXPECT_EQ(KRCatmullRomCurve(0.25f, 4, four), KRCatmullRom4(0.25f, 5, -1, 2, 8));

    // The four weights add up to 1 for any u, also outside 0 to 1, so equal values must come back.
    // 0.3 has no exact binary form and gets a tolerance.
    for (float u : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, -0.5f}) {
        EXPECT_EQ(KRCatmullRom4(u, 2.5f, 2.5f, 2.5f, 2.5f), 2.5f) << u;
        EXPECT_EQ(KRCatmullRom4(u, -7, -7, -7, -7), -7.0f) << u;
        EXPECT_NEAR(KRCatmullRom4(u, 0.3f, 0.3f, 0.3f, 0.3f), 0.3f, 1e-7) << u;
    }
    EXPECT_EQ(KRCatmullRom4(0, 9, 1, 2, 9), 1.0f);
    EXPECT_EQ(KRCatmullRom4(1, 9, 1, 2, 9), 2.0f);
    // Evaluated as ((a u + b) u + c) u + d.
    const float p0 = 0.1f, p1 = 0.7f, p2 = -0.3f, p3 = 1.9f, u = 0.3f;
    // Term order and factors matter here, because the comparison below is exact and float sums
    // depend on their order.
    const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
    const float b = 1.0f * p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c = -0.5f * p0 + 0.5f * p2;
    EXPECT_EQ(KRCatmullRom4(u, p0, p1, p2, p3), ((a * u + b) * u + c) * u + p1);
}

TKRAngle Degrees(float degrees)
{
    TKRAngle a;
    a.SetDegrees(degrees);
    return a;
}

TEST(KRAngle, TurnsCountedWhenCompositionPassesAHalfTurn)
{
    TKRAngle a = Degrees(170);
    // 170° and 20° compose to a pair that reads as -170°. The sum passed the half turn, so one
    // turn is counted: -170 + 360 = 190.
    a *= Degrees(20);
    EXPECT_EQ(a.Turns(), 1);
    EXPECT_NEAR(a.GetDegrees(), 190, 1e-4);
    // Exactly: the composed pair's degrees plus one turn.
    const TKRAngle x = Degrees(170), y = Degrees(20);
    const float nc = x.Cosine() * y.Cosine() - x.Sine() * y.Sine();
    const float ns = x.Cosine() * y.Sine() + x.Sine() * y.Cosine();
    float within = 0;
    KRAtan2Degrees(ns, nc, &within);
    EXPECT_EQ(a.GetDegrees(), within + 360.0f);

    TKRAngle b = Degrees(-170);
    b *= Degrees(-20);
    EXPECT_EQ(b.Turns(), -1);
    EXPECT_NEAR(b.GetDegrees(), -190, 1e-4);

    // Other's turns are not added; a product within the half plane adds none.
    TKRAngle c = Degrees(10);
    // 10° plus 0.5 radians is about 38.6°, well inside the half turn. The 5 turns of the right
    // operand are ignored.
    c *= TKRAngle(std::cos(0.5f), std::sin(0.5f), 5);
    EXPECT_EQ(c.Turns(), 0);

    // The product forms start from no turns, and TimesInto keeps the target's.
    EXPECT_EQ((a * Degrees(20)).Turns(), 0);
    TKRAngle into(1, 0, 4);
    // The product also passes the half turn here, yet the target keeps its 4 turns. Only the
    // cosine and sine are replaced, with the same pair as in a.
    Degrees(170).TimesInto(Degrees(20), into);
    EXPECT_EQ(into.Turns(), 4);
    EXPECT_EQ(into.Sine(), a.Sine());
    EXPECT_EQ(into.Cosine(), a.Cosine());
}

TEST(KRAngle, WholeTurnsDoNotWrap)
{
    // 92 turns are 33120 degrees; a 16-bit product would have given -32416.
    EXPECT_EQ(TKRAngle(1, 0, 92).GetDegrees(), 33120.0f);
    EXPECT_EQ(TKRAngle(1, 0, -92).GetDegrees(), -33120.0f);
    EXPECT_EQ(TKRAngle(1, 0, 91).GetDegrees(), 32760.0f);
    EXPECT_EQ(TKRAngle(0, 1, 100000).GetDegrees(), 90.0f + 36000000.0f);
    // 5965232 * 360 = 2147483520, the largest float below 2^31. One more turn would no longer fit
    // a signed 32-bit product.
    EXPECT_EQ(TKRAngle(1, 0, 5965232).GetDegrees(), 2147483520.0f);
}

TEST(KRAngle, DifferenceHalvesAndOtherForms)
{
    const TKRAngle ten(std::cos(10 * 0.017453292f), std::sin(10 * 0.017453292f), 1);
    // The left operand's turn is kept: 10° - 30° is -20°, plus one turn is 340°.
    const TKRAngle d = ten - Degrees(30);
    EXPECT_EQ(d.Turns(), 1);
    EXPECT_NEAR(d.GetDegrees(), 340, 1e-4);

    // The arguments are cosine, sine, turns, so this is -90°. Its half is -45°, and the sine must
    // keep the negative sign that a bare root would lose.
    const TKRAngle quarter = TKRAngle(0, -1, 0).Halved();
    EXPECT_EQ(quarter.Cosine(), std::sqrt(0.5f));
    EXPECT_EQ(quarter.Sine(), -std::sqrt(0.5f));
    const TKRAngle half = TKRAngle(-1, 0, 3).Halved();
    EXPECT_EQ(half.Cosine(), 0.0f);
    EXPECT_EQ(half.Sine(), 1.0f);
    EXPECT_EQ(half.Turns(), 0);
    // A cosine a little beyond 1 is clamped before the roots.
    const TKRAngle over = TKRAngle(1.0000001f, 0, 0).Halved();
    EXPECT_EQ(over.Cosine(), 1.0f);
    EXPECT_EQ(over.Sine(), 0.0f);

    const TKRAngle n = TKRAngle(3, 4, 2).Normalized();
    EXPECT_EQ(n.Cosine(), 3.0f / 5.0f);
    EXPECT_EQ(n.Sine(), 4.0f / 5.0f);
    EXPECT_EQ(n.Turns(), 0);
    // A zero pair has no direction and becomes the angle 0 instead of a division by zero.
    const TKRAngle zero = TKRAngle(0, 0, 1).Normalized();
    EXPECT_EQ(zero.Cosine(), 1.0f);
    EXPECT_EQ(zero.Sine(), 0.0f);
    // The square of 1e-30 underflows to 0 in float, but the pair still has a direction and must
    // not be taken for the zero pair.
    const TKRAngle tiny = TKRAngle(-1e-30f, 0, 0).Normalized();
    EXPECT_EQ(tiny.Cosine(), -1.0f);
    EXPECT_EQ(tiny.Sine(), 0.0f);

    const TKRAngle neg = TKRAngle(0.6f, 0.8f, 7).Negated();
    EXPECT_EQ(neg.Sine(), -0.8f);
    EXPECT_EQ(neg.Turns(), 0);
    const TKRAngle twice = TKRAngle(0.6f, 0.8f, 7).Doubled();
    EXPECT_EQ(twice.Cosine(), 0.6f * 0.6f - 0.8f * 0.8f);
    EXPECT_EQ(twice.Sine(), 2 * 0.8f * 0.6f);
    EXPECT_EQ(twice.Turns(), 0);

    TKRAngle def;
    float s = 9, c = 9;
    def.GetSinCos(&s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(def.Turns(), 0);
    // The sine comes first here, while the constructor takes the cosine first. Swapped, this would
    // be 0° instead of 90°.
    def.SetSinCos(1, 0);
    EXPECT_EQ(def.GetDegrees(), 90.0f);
}

} // namespace
