// Gradient stops and gradients: evaluation, blending, the stop operations.
#include <gtest/gtest.h>

#include <vector>

#include "KRGradient.h"

namespace krgradienttest {

const TKRFloatColor kRed = {1, 0, 0, 1}, kGreen = {0, 1, 0, 1}, kBlue = {0, 0, 1, 1},
                    kWhite = {1, 1, 1, 1}, kBlack = {0, 0, 0, 1};

::testing::AssertionResult SameColour(const TKRFloatColor& a, const TKRFloatColor& b)
{
    // A tolerance of 0 asks for exact equality, so expected colours must be computed with the same
    // float operations as the code under test.
    if (a.Equals(b, 0.0f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.red << ", " << a.green << ", " << a.blue << ", " << a.alpha << ") is not ("
           << b.red << ", " << b.green << ", " << b.blue << ", " << b.alpha << ")";
}

TKRFloatColor At(const TKRGradient& g, float x)
{
    // No stop uses 9 in a channel, so an Evaluate that left the colour unwritten would show up as
    // a mismatch.
    TKRFloatColor c = {9, 9, 9, 9};
    g.Evaluate(x, c);
    return c;
}

float PositionOf(const TKRGradient& g, uint32_t i)
{
    TKRGradientStop s;
    // ASSERT_TRUE cannot be used in a function that returns a value. On failure the test is marked
    // failed and the default stop's position is returned.
    EXPECT_TRUE(g.GetStop(i, s));
    return s.position;
}

TKRFloatColor ColourOf(const TKRGradient& g, uint32_t i)
{
    TKRGradientStop s;
    EXPECT_TRUE(g.GetStop(i, s));
    return s.colour;
}

TEST(GradientStop, EqualsLerpAndBilerp)
{
    // Red and position both differ by 0.005, which is inside a tolerance of 0.01 and outside 0.
    const TKRGradientStop a(kRed, 0.5f), near(TKRFloatColor{0.995f, 0, 0, 1}, 0.505f);
    EXPECT_TRUE(a.Equals(near, 0.01f));
    EXPECT_FALSE(a.Equals(near, 0.0f));
    EXPECT_TRUE(a.Equals(TKRGradientStop(kRed, 0.5f), 0.0f));
    EXPECT_FALSE(a.Equals(TKRGradientStop(kRed, 0.52f), 0.01f)) << "the position counts";
    EXPECT_FALSE(a.Equals(TKRGradientStop(kBlue, 0.5f), 0.01f)) << "the colour counts";

    TKRGradientStop s;
    s.Lerp(TKRGradientStop(kRed, 0.2f), TKRGradientStop(kBlue, 0.6f), 0.5f);
    EXPECT_TRUE(SameColour(s.colour, {0.5f, 0, 0.5f, 1}));
    // Writing the formula out instead of 0.4f keeps the comparison exact, since both sides then
    // round alike.
    EXPECT_EQ(s.position, 0.2f + (0.6f - 0.2f) * 0.5f);
    // The position is kept to 0..1, the colour is not.
    s.Lerp(TKRGradientStop(kRed, 0.2f), TKRGradientStop(kBlue, 0.6f), 3.0f);
    // 0.2 + 0.4 * 3 = 1.4 is held at 1, while red runs on to 1 - 1 * 3 = -2. With a weight of -1
    // below, 0.2 - 0.4 = -0.2 is held at 0.
    EXPECT_EQ(s.position, 1.0f);
    EXPECT_EQ(s.colour.red, -2.0f);
    s.Lerp(TKRGradientStop(kRed, 0.2f), TKRGradientStop(kBlue, 0.6f), -1.0f);
    EXPECT_EQ(s.position, 0.0f);

    const float weights[2] = {0.5f, 0.5f};
    // The first pair gives grey 0.5 at 0.25 and the second gives (0.5, 0, 0) at 0.75. Halfway
    // between those lies (0.5, 0.25, 0.25) at 0.5.
    s.Bilerp(weights, TKRGradientStop(kBlack, 0.0f), TKRGradientStop(kWhite, 0.5f),
             TKRGradientStop(kBlack, 0.5f), TKRGradientStop(kRed, 1.0f));
    EXPECT_TRUE(SameColour(s.colour, {0.5f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(s.position, 0.5f);
}

TEST(Gradient, EvaluateBetweenAndBeyondTheStops)
{
    TKRGradient g(true);
    EXPECT_TRUE(SameColour(At(g, 0.5f), kBlack)) << "empty: opaque black";
    ASSERT_EQ(g.AddStop(kRed, 0.2f), 0);
    ASSERT_EQ(g.AddStop(kBlue, 0.8f), 1);
    EXPECT_TRUE(SameColour(At(g, 0.1f), kRed));
    EXPECT_TRUE(SameColour(At(g, 0.9f), kBlue));
    // The share of the way from the lower stop to the upper one, about 0.5 here, is left as an
    // expression so that it rounds as Evaluate's own does.
    const float f = (0.5f - 0.2f) / (0.8f - 0.2f);
    EXPECT_TRUE(SameColour(At(g, 0.5f), {1.0f + (0.0f - 1.0f) * f, 0, 0 + (1.0f - 0) * f, 1}));
    // Exactly on a stop the answer is that stop's colour, with no rounding left over from the
    // blend.
    EXPECT_TRUE(SameColour(At(g, 0.2f), kRed));
    EXPECT_TRUE(SameColour(At(g, 0.8f), kBlue));

    TKRGradient one(true);
    one.AddStop(kGreen, 0.4f);
    for (float x : {0.0f, 0.4f, 1.0f})
        EXPECT_TRUE(SameColour(At(one, x), kGreen)) << x;
}

TEST(Gradient, EvaluateFindsTheNeighboursOfUnsortedStops)
{
    // By index the stops stand at 0.8, 0.2 and 0.5, so neighbours in the array are not neighbours
    // in position and Evaluate must search by position.
    TKRGradient g(true);
    g.AddStop(kBlue, 0.8f);
    g.AddStop(kRed, 0.2f);
    g.AddStop(kGreen, 0.5f);
    // 0.4 lies between red at 0.2 and green at 0.5, two thirds of the way, so the result is about
    // (0.33, 0.67, 0). The next case, 0.6, lies a third of the way from green to blue.
    const float f = (0.4f - 0.2f) / (0.5f - 0.2f);
    EXPECT_TRUE(SameColour(At(g, 0.4f), {1.0f + (0.0f - 1.0f) * f, 0.0f + 1.0f * f, 0, 1}));
    const float h = (0.6f - 0.5f) / (0.8f - 0.5f);
    EXPECT_TRUE(SameColour(At(g, 0.6f), {0, 1.0f + (0.0f - 1.0f) * h, 0.0f + 1.0f * h, 1}));
    EXPECT_TRUE(SameColour(At(g, 0.1f), kRed));
    EXPECT_TRUE(SameColour(At(g, 0.95f), kBlue));
}

// Equal positions can only come from the array itself: AddStop refuses them.
TEST(Gradient, EvaluatePicksAmongEqualPositions)
{
    // The two colours differ in red alone, which is enough to tell which of the equal stops was
    // picked.
    const TKRFloatColor first = {0.1f, 0, 0, 1}, second = {0.2f, 0, 0, 1};
    struct {
        const char* name;
        float x;
        TKRFloatColor expected;
    } const cases[] = {
        // Every stop above x: the first of the lowest (lower), the colour of the lower.
        {"below", 0.1f, first},
        // At them and above them: the last of the equals below.
        {"at", 0.3f, second},
        {"above", 0.9f, second},
    };
    TKRGradient g(true);
    // Appending to the array directly goes round the check in AddStop, which would return -1 for
    // the second stop.
    g.GetStops().Append(TKRGradientStop(first, 0.3f));
    g.GetStops().Append(TKRGradientStop(second, 0.3f));
    for (const auto& c : cases)
        EXPECT_TRUE(SameColour(At(g, c.x), c.expected)) << c.name;

    // With a stop above: the upper stop is the last of the equals at or above x, so a
    // point below them still takes the first one's colour.
    g.AddStop(kBlue, 0.8f);
    EXPECT_TRUE(SameColour(At(g, 0.1f), first));
    // The lower stop is the second of the equals, so halfway to blue the red is about 0.1, half of
    // 0.2, and the blue about 0.5.
    const float f = (0.55f - 0.3f) / (0.8f - 0.3f);
    EXPECT_TRUE(SameColour(At(g, 0.55f), {0.2f + (0.0f - 0.2f) * f, 0, 0 + 1.0f * f, 1}));
}

TEST(Gradient, AddRemoveAndRecolourStops)
{
    TKRGradient g(true);
    // AddStop returns the index of the new stop, which goes to the end of the array whatever its
    // position.
    EXPECT_EQ(g.AddStop(TKRGradientStop(kRed, 0.0f)), 0);
    EXPECT_EQ(g.AddStop(kGreen, 0.5f), 1);
    // This form takes red, green, blue and alpha first and the position last, so 0.5 is the alpha
    // and 1.0 the position.
    EXPECT_EQ(g.AddStop(0.0f, 0.0f, 1.0f, 0.5f, 1.0f), 2);
    EXPECT_TRUE(SameColour(ColourOf(g, 2), {0, 0, 1, 0.5f}));
    // A taken position is refused, whatever the colour.
    EXPECT_EQ(g.AddStop(kWhite, 0.5f), -1);
    EXPECT_EQ(g.GetStopCount(), 3u);
    EXPECT_TRUE(SameColour(ColourOf(g, 1), kGreen));

    g.SetStopColor(1, kWhite);
    EXPECT_TRUE(SameColour(ColourOf(g, 1), kWhite));
    // Index 3 is one past the end: the call changes nothing and does not append a stop.
    g.SetStopColor(3, kBlack);
    EXPECT_EQ(g.GetStopCount(), 3u);

    EXPECT_FALSE(g.RemoveStop(3));
    EXPECT_TRUE(g.RemoveStop(0));
    ASSERT_EQ(g.GetStopCount(), 2u);
    EXPECT_EQ(PositionOf(g, 0), 0.5f) << "later stops move down";
    EXPECT_TRUE(g.RemoveStop(1));
    // A gradient that has stops can't be emptied by RemoveStop, so one colour is left for Evaluate
    // to return.
    EXPECT_FALSE(g.RemoveStop(0)) << "the last stop stays";
    EXPECT_EQ(g.GetStopCount(), 1u);
}

TEST(Gradient, FindStopNearAndMatchingStop)
{
    TKRGradient g(true);
    g.AddStop(kRed, 0.25f);
    g.AddStop(kBlue, 0.75f);
    g.AddStop(kGreen, 0.0f);
    // The stops at 0.25 and 0.75 are both 0.25 away. Only a strictly nearer stop replaces the one
    // found first.
    EXPECT_EQ(g.FindStopNear(0.5f, 0.3f), 0) << "a tie keeps the earlier stop";
    EXPECT_EQ(g.FindStopNear(0.7f, 0.3f), 1);
    EXPECT_EQ(g.FindStopNear(0.5f, 0.2f), -1);
    // The allowed distance is inclusive: a stop exactly at the position is found with a distance
    // of 0.
    EXPECT_EQ(g.FindStopNear(0.75f, 0.0f), 1);
    EXPECT_EQ(g.FindStopNear(1.0f, 5.0f), 1);
    TKRGradient far(true);
    far.AddStop(kRed, 0.0f);
    EXPECT_EQ(far.FindStopNear(1.0f, 5.0f), -1) << "a distance of 1 is never found";

    EXPECT_EQ(g.FindMatchingStop(TKRGradientStop(kBlue, 0.75f), 0.0f), 1);
    EXPECT_EQ(g.FindMatchingStop(TKRGradientStop(kBlue, 0.76f), 0.0f), -1);
    EXPECT_EQ(g.FindMatchingStop(TKRGradientStop(kBlue, 0.76f), 0.02f), 1);
    // Position and colour must match on the same stop. Red exists, but at 0.25, and the stop at
    // 0.75 is blue.
    EXPECT_EQ(g.FindMatchingStop(TKRGradientStop(kRed, 0.75f), 0.02f), -1);
}

TEST(Gradient, EqualsMatchesEachStopOfTheOther)
{
    TKRGradient a(true), b(true), c(true);
    a.AddStop(kRed, 0.0f);
    a.AddStop(kBlue, 1.0f);
    b.AddStop(kBlue, 1.0f);
    b.AddStop(kRed, 0.0f);
    EXPECT_TRUE(a.Equals(b, 0.0f)) << "order does not count";
    c.AddStop(kRed, 0.0f);
    EXPECT_FALSE(a.Equals(c, 0.0f)) << "counts differ";
    // AddStop refuses only an equal position, so a stop 0.001 away is accepted, and now both
    // gradients have two stops.
    c.AddStop(kRed, 0.001f);
    EXPECT_FALSE(a.Equals(c, 0.0f));
    // One stop of a serves both of c's.
    EXPECT_TRUE(a.Equals(c, 0.01f));
    // After the counts, each stop of the argument is looked up in the gradient asked. The matches
    // need not be one to one, so with a tolerance the answer can depend on which side is asked.
    EXPECT_FALSE(c.Equals(a, 0.01f)) << "a's blue stop has no match in c";
}

TEST(Gradient, MoveStopStepsBackOffTakenPositions)
{
    // A stop moved onto a taken position steps back by 0.001 toward the side it came from and
    // turns round at 0 or 1. In "two taken below the top" it tries 1.0, then 0.999, then rests at
    // 0.998. The expected values repeat the same subtractions so that they compare exactly.
    struct {
        const char* name;
        float from, to;
        std::vector<float> others;
        float expected;
    } const cases[] = {
        {"free", 0.3f, 0.6f, {0.5f}, 0.6f},
        {"up onto a stop", 0.3f, 0.5f, {0.5f}, 0.5f - 0.001f},
        {"down onto a stop", 0.7f, 0.5f, {0.5f}, 0.5f + 0.001f},
        {"two taken below the top", 0.9f, 1.0f, {1.0f, 1.0f - 0.001f}, (1.0f - 0.001f) - 0.001f},
        // Turned at 0: 0.001, 0, then up again past 0.001.
        {"turned at zero", 0.0005f, 0.001f, {0.001f, 0.0f}, 0.001f + 0.001f},
        {"turned at one", 0.9995f, 0.999f, {0.999f, 1.0f}, 0.999f - 0.001f},
    };
    for (const auto& c : cases) {
        TKRGradient g(true);
        // The moved stop has index 0 and the others follow in order, which is why others[i] is
        // looked up at i + 1 below.
        ASSERT_EQ(g.AddStop(kRed, c.from), 0) << c.name;
        for (float p : c.others)
            ASSERT_GE(g.AddStop(kBlue, p), 0) << c.name;
        g.MoveStop(0, c.to);
        EXPECT_EQ(PositionOf(g, 0), c.expected) << c.name;
        for (uint32_t i = 0; i < c.others.size(); ++i)
            EXPECT_EQ(PositionOf(g, i + 1), c.others[i]) << c.name;
    }
}

// The positions a walk of 0.001 steps from start passes before it leaves [0, 1], then
// the end it is held at: the positions a stop moved onto taken ones tries, leg by leg.
std::vector<float> Leg(float start, float step)
{
    std::vector<float> positions;
    float p = start;
    // Adding the step again and again builds up the same rounding as the walk does. Positions
    // computed as start + i * step would differ in the last bits and leave gaps for the stop to
    // settle in.
    for (; p >= 0.0f && p <= 1.0f; p = p + step)
        positions.push_back(p);
    // The end itself is added because the walk is held there: a value that has run just below 0
    // becomes exactly 0.
    positions.push_back(p < 0.0f ? 0.0f : 1.0f);
    return positions;
}

TEST(Gradient, MoveStopOverAFullRangeKeepsItsPlace)
{
    // A stop at 0.3 moved up to 0.6: the walk runs down to 0, up to 1 and down again.
    // With every one of those positions taken it stays where it was; a free end is
    // still found on the way.
    struct {
        const char* name;
        float freed; // a position left free, or -1
        float expected;
    } const cases[] = {
        {"every position taken", -1.0f, 0.3f},
        {"only the top free", 1.0f, 1.0f},
        {"only the bottom free", 0.0f, 0.0f},
    };
    std::vector<float> taken;
    for (const std::vector<float>& leg :
         {Leg(0.6f, -0.001f), Leg(0.0f, 0.001f), Leg(1.0f, -0.001f)})
        taken.insert(taken.end(), leg.begin(), leg.end());
    for (const auto& c : cases) {
        TKRGradient g(true);
        ASSERT_EQ(g.AddStop(kRed, 0.3f), 0) << c.name;
        for (float p : taken)
            if (p != c.freed)
                g.AddStop(kBlue, p); // positions met twice are added once
        const uint32_t count = g.GetStopCount();
        // A clean grid of 0.001 has just 1001 positions. The three legs round differently, so most
        // of their roughly 2600 values are distinct, and all of them have to be taken to block the
        // walk.
        ASSERT_GT(count, 2000u) << c.name;
        g.MoveStop(0, 0.6f);
        EXPECT_EQ(PositionOf(g, 0), c.expected) << c.name;
        EXPECT_EQ(g.GetStopCount(), count) << c.name;
    }
}

TEST(Gradient, MoveStopIgnoresItsOwnPlaceAndIndexesOutside)
{
    TKRGradient g(true);
    g.AddStop(kRed, 0.3f);
    g.AddStop(kBlue, 0.7f);
    // The stop's own position does not count as taken. If it did, the stop would step away from
    // where it already is.
    g.MoveStop(0, 0.3f);
    EXPECT_EQ(PositionOf(g, 0), 0.3f);
    // Index 2 is one past the end and must leave both stops alone.
    g.MoveStop(2, 0.5f);
    EXPECT_EQ(PositionOf(g, 0), 0.3f);
    EXPECT_EQ(PositionOf(g, 1), 0.7f);
    EXPECT_EQ(g.GetStopCount(), 2u);
}

TKRGradient RedToBlue()
{
    TKRGradient g(true);
    g.AddStop(kRed, 0.0f);
    g.AddStop(kBlue, 1.0f);
    return g;
}

TKRGradient GreenWithWhiteMiddle()
{
    TKRGradient g(true);
    // The stops run from 1.0 down to 0.0, so a blend that paired stops by index instead of by
    // position would give the wrong colours.
    g.AddStop(kGreen, 1.0f);
    g.AddStop(kWhite, 0.5f);
    g.AddStop(kGreen, 0.0f);
    return g;
}

TEST(Gradient, BlendTakesAsStopsThenBsNewPositions)
{
    const TKRGradient a = RedToBlue(), b = GreenWithWhiteMiddle();
    TKRGradient r(false);
    // At weight 0 the colours are all a's, yet b's middle position is still added, so the result
    // has a stop wherever either input has one that matters.
    r.Blend(a, b, 0.0f);
    ASSERT_EQ(r.GetStopCount(), 3u);
    EXPECT_EQ(PositionOf(r, 0), 0.0f);
    EXPECT_TRUE(SameColour(ColourOf(r, 0), kRed));
    EXPECT_EQ(PositionOf(r, 1), 1.0f);
    EXPECT_TRUE(SameColour(ColourOf(r, 1), kBlue));
    // b's middle, which a lacks, with a's colour there.
    EXPECT_EQ(PositionOf(r, 2), 0.5f);
    EXPECT_TRUE(SameColour(ColourOf(r, 2), {0.5f, 0, 0.5f, 1}));

    // Blending again into r replaces what the first blend left: there are still three stops, now
    // with b's colours.
    r.Blend(a, b, 1.0f);
    ASSERT_EQ(r.GetStopCount(), 3u);
    EXPECT_TRUE(SameColour(ColourOf(r, 0), kGreen));
    EXPECT_TRUE(SameColour(ColourOf(r, 1), kGreen));
    EXPECT_TRUE(SameColour(ColourOf(r, 2), kWhite));

    // A stop of b whose colour a already has there adds nothing.
    TKRGradient same = RedToBlue();
    same.AddStop(TKRFloatColor{0.5f, 0, 0.5f, 1}, 0.5f);
    r.Blend(a, same, 0.5f);
    EXPECT_EQ(r.GetStopCount(), 2u);
}

TEST(Gradient, BlendIntoOneOfItsOwnInputs)
{
    const TKRGradient b = GreenWithWhiteMiddle();
    TKRGradient expected(true);
    // Blending into a separate object gives the reference result, with neither input touched.
    expected.Blend(RedToBlue(), b, 0.25f);
    ASSERT_EQ(expected.GetStopCount(), 3u);

    TKRGradient a = RedToBlue();
    // The output is also the first input here. Clearing the output's stops before reading the
    // inputs would lose a's colours.
    a.Blend(a, b, 0.25f);
    EXPECT_TRUE(a.Equals(expected, 0.0f));
    EXPECT_EQ(a.GetStopCount(), 3u);

    TKRGradient intoB = GreenWithWhiteMiddle();
    // The same demand for the second input, whose positions and colours are needed while the
    // result is being built.
    intoB.Blend(RedToBlue(), intoB, 0.25f);
    EXPECT_TRUE(intoB.Equals(expected, 0.0f));
}

TEST(Gradient, BilerpBlendsThePairsThenTheResults)
{
    // With one colour at both ends, each gradient evaluates to that colour everywhere, so the
    // expected result is the same at both stops.
    auto flat = [](const TKRFloatColor& c) {
        TKRGradient g(true);
        g.AddStop(c, 0.0f);
        g.AddStop(c, 1.0f);
        return g;
    };
    const float weights[2] = {0.5f, 0.5f};
    TKRGradient r(true);
    // Black with white gives (0.5, 0.5, 0.5) and black with red gives (0.5, 0, 0); those two give
    // (0.5, 0.25, 0.25). All four share the positions 0 and 1, so no stops are added.
    r.Bilerp(weights, flat(kBlack), flat(kWhite), flat(kBlack), flat(kRed));
    ASSERT_EQ(r.GetStopCount(), 2u);
    EXPECT_TRUE(SameColour(ColourOf(r, 0), {0.5f, 0.25f, 0.25f, 1}));
    EXPECT_TRUE(SameColour(ColourOf(r, 1), {0.5f, 0.25f, 0.25f, 1}));
}

} // namespace krgradienttest
