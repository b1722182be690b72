/*
 * Tests an orientation made of a rotation quaternion, a mirrored flag and an optional cache of the
 * axes it was set from. SetAxes derives rotation and flag and fills the cache; interpolating,
 * taking a scaled difference and reading text leave the cache empty, so GetAxes must then rebuild
 * the axes. The last test covers the text form, in which w comes first and the mirrored flag last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KROrientation.h"
#include "support/StreamTestSupport.h"

namespace {

bool OrientationSameBits(const TKRVector3f& a, const TKRVector3f& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(KROrientation, StandardAndMirroredAxes)
{
    TKROrientation o;
    EXPECT_TRUE(o.GetRotation() == TKRQuaternionf::kIdentity);
    EXPECT_FALSE(o.IsMirrored());
    EXPECT_FALSE(o.HasCachedAxes());

    const TKRVector3f i(1, 0, 0), j(0, 1, 0), k(0, 0, 1);
    o.SetAxes(i, j, k);
    EXPECT_TRUE(o.GetRotation() == TKRQuaternionf::kIdentity);
    EXPECT_FALSE(o.IsMirrored());
    TKRVector3f a, b, c;
    o.GetAxes(a, b, c);
    EXPECT_TRUE(OrientationSameBits(a, i) && OrientationSameBits(b, j) &&
                OrientationSameBits(c, k));

    // Slightly off axes come back from the cache bit for bit.
    const TKRVector3f ti(0.99999994f, 1e-4f, 0), tj(-1e-4f, 1, 3e-8f), tk(0, 0, 1);
    o.SetAxes(ti, tj, tk);
    o.GetAxes(a, b, c);
    EXPECT_TRUE(OrientationSameBits(a, ti) && OrientationSameBits(b, tj) &&
                OrientationSameBits(c, tk));

    TKROrientation m;
    // The determinant is -1. The flag takes up the reflection, and the quaternion describes the
    // axes with the third one flipped back, here the identity.
    m.SetAxes(i, j, {0, 0, -1});
    EXPECT_TRUE(m.IsMirrored());
    EXPECT_TRUE(m.GetRotation() == TKRQuaternionf::kIdentity);
    TKROrientation mid;
    mid.Interpolate(0.5f, m, m);
    EXPECT_FALSE(mid.HasCachedAxes());
    EXPECT_TRUE(mid.IsMirrored());
    // Without a cache the axes come from the quaternion, and the flag has to negate the third one.
    mid.GetAxes(a, b, c);
    EXPECT_TRUE(a.IsEqual(i, 0) && b.IsEqual(j, 0) && c.IsEqual({0, 0, -1}, 0));

    // A determinant of exactly 0 counts as right-handed.
    EXPECT_EQ(KRAxesDeterminant(i, i, k), 0.0f);
    TKROrientation flat;
    flat.SetAxes(i, i, k);
    EXPECT_FALSE(flat.IsMirrored());
    EXPECT_EQ(KRAxesDeterminant({2, 0, 0}, {0, 3, 0}, {0, 0, -1}), -6.0f);
    // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
    EXPECT_EQ(KRAxesDeterminant({1, 2, 3}, {4, 5, 6}, {7, 8, 10}), -3.0f);
}

TEST(KROrientation, ComparisonInterpolationAndDifference)
{
    const TKRVector3f i(1, 0, 0), j(0, 1, 0), k(0, 0, 1);
    TKROrientation a, b;
    a.SetAxes(i, j, k);
    EXPECT_TRUE(a == b); // the cache does not count
    b.SetAxes(i, j, {0, 0, -1});
    EXPECT_FALSE(a == b); // the flag does
    TKROrientation turned;
    turned.SetAxes(j, {-1, 0, 0}, k); // a quarter turn about z
    TKROrientation half;
    half.Interpolate(0.5f, a, turned);
    TKRVector3f x, y, z;
    half.GetAxes(x, y, z);
    // Halfway to a quarter turn is 45°, so x has two components of about 0.7071.
    EXPECT_TRUE(x.IsEqual({std::sqrt(0.5f), std::sqrt(0.5f), 0}, 1e-6f));
    EXPECT_FALSE(half.IsMirrored());
    half.Interpolate(0.5f, b, a);
    EXPECT_TRUE(half.IsMirrored());

    TKROrientation d;
    // The difference is taken component by component and then scaled, so the result is in general
    // not a unit quaternion. Since a is the identity, 1 is subtracted from w and 0 from z.
    d.SetScaledDifference(2, turned, a);
    const TKRQuaternionf& q = d.GetRotation();
    const TKRQuaternionf& t = turned.GetRotation();
    EXPECT_EQ(q.w, (t.w - 1) * 2);
    EXPECT_EQ(q.z, (t.z - 0) * 2);
    EXPECT_FALSE(d.HasCachedAxes());
}

TEST(KROrientation, TextForm)
{
    TKROrientation identity;
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteOrientation(out, identity);
    EXPECT_EQ("1,0,0,0,0", WrittenText(out));
    TextInput in(WrittenText(out));
    TKROrientation back;
    // Preset to true so that the 0 at the end of the text has to clear it.
    back.SetMirrored(true);
    KRReadOrientation(*in, back);
    EXPECT_TRUE(back == identity);

    TKROrientation mirrored;
    mirrored.SetAxes({1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    TKRstrstream out2(KRTranscoderUTF8);
    KRWriteOrientation(out2, mirrored);
    EXPECT_EQ("1,0,0,0,1", WrittenText(out2));
    TextInput in2(WrittenText(out2));
    KRReadOrientation(*in2, back);
    EXPECT_TRUE(back == mirrored);
    EXPECT_FALSE(back.HasCachedAxes());

    // Without ",flag" the flag stays and the byte read goes back.
    TextInput bare("0.5;0.5 0.5/0.5x");
    KRReadOrientation(*bare, back);
    EXPECT_TRUE(back.IsMirrored());
    EXPECT_TRUE(back.GetRotation() == TKRQuaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ("x", bare.Rest());

    TKRQuaternionf q;
    TextInput spaced("0.25 -1 2;3");
    KRReadQuaternionText(*spaced, q);
    // The text gives w first, while the constructor takes it last: 0.25 is w. Spaces and
    // semicolons are accepted as separators, but writing uses commas.
    EXPECT_TRUE(q == TKRQuaternionf(-1, 2, 3, 0.25f));
    TKRstrstream out3(KRTranscoderUTF8);
    KRWriteQuaternionText(out3, q);
    EXPECT_EQ("0.25,-1,2,3", WrittenText(out3));
}

} // namespace
