/*
 * Checks helpers for 3x3 and 4x4 transforms on row vectors: a vector is multiplied from the left
 * and the translation sits in the last row. In-place operations are compared with full matrix
 * products, and concatenation with two transforms applied in turn. The rigid inverse and the
 * look-at view are multiplied back to the identity. Frames and angles are checked on hand-computed
 * cases first and then, for repair and round trips, on random input from fixed seeds. The small
 * helpers at the top decide whether a comparison is exact or has a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "KRAffineTransforms.h"
#include "KRMatrixInverse.h"

namespace {

// Degrees to radians, rounded to float, so 90 * kDegree is close to a quarter turn but not exactly
// one.
const float kDegree = 0.0174532925199433f;

// Exact comparison by value: 0 and -0 count as equal, while a NaN in either matrix makes the
// answer false, even if both hold it in the same place.
bool SameValues(const TKRMatrix44f& a, const TKRMatrix44f& b)
{
    for (int32_t k = 0; k < 16; ++k)
        if (!(a.Data()[k] == b.Data()[k]))
            return false;
    return true;
}

// The tolerance is absolute and applies to one element at a time, so it suits matrices with
// entries around 1. The printed number is the index into Data().
void ExpectNear44(const TKRMatrix44f& a, const TKRMatrix44f& b, double tolerance)
{
    for (int32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(a.Data()[k], b.Data()[k], tolerance) << "element " << k;
}

// With the default tolerance of 0 the components must match exactly, though -0 still passes for 0.
void ExpectVector(const TKRVector3f& v, float x, float y, float z, float tolerance = 0)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The last column is 0.5, 6, 1, 1 instead of 0, 0, 0, 1. An in-place operation that assumed an
// affine matrix and skipped that column would therefore differ from the full product.
TKRMatrix44f Sample()
{
    return TKRMatrix44f(1, 2, 3, 0.5f, -4, 5, 0.25f, 6, 7, -8, 9, 1, 0.1f, 0.2f, 0.3f, 1);
}

TEST(KRAffineTransforms, InPlaceOperationsAreProductsWithTheBuilders)
{
    const float angle = 0.7f;
    const TKRMatrix44f m = Sample();
    for (int32_t axis : {KRAxisX, KRAxisY, KRAxisZ}) {
        TKRMatrix44f q;
        KRMakeAxisRotationMatrix(q, axis, &angle);
        // The builder and the in-place operations turn opposite ways. The plain rotations must
        // equal products with the transpose r, and the "back" forms products with q itself.
        const TKRMatrix44f r = q.Transposed(); // the in-place form
        struct {
            const char* name;
            void (*apply)(TKRMatrix44f&, int32_t, const float*);
            TKRMatrix44f expected;
        } cases[] = {
            {"pre rotate", KRMatrixPreRotate, r * m},
            {"post rotate", KRMatrixPostRotate, m * r},
            {"pre rotate back", KRMatrixPreRotateBack, q * m},
            {"post rotate back", KRMatrixPostRotateBack, m * q},
        };
        // Pre means the rotation is the left factor and post the right one. Since m does not
        // commute with the rotations, swapping the two would show up.
        for (const auto& c : cases) {
            TKRMatrix44f changed = m;
            c.apply(changed, axis, &angle);
            EXPECT_TRUE(SameValues(changed, c.expected)) << c.name << " " << char(axis);
            // Any other code changes nothing.
            TKRMatrix44f same = m;
            c.apply(same, 'W', &angle);
            EXPECT_TRUE(SameValues(same, m)) << c.name;
        }
    }
    // The builder has to write something, so an unknown axis code gives the identity. That agrees
    // with the in-place forms, which leave their matrix as it was.
    TKRMatrix44f w;
    KRMakeAxisRotationMatrix(w, 'W', &angle);
    EXPECT_TRUE(SameValues(w, TKRMatrix44f::kIdentity));

    TKRMatrix44f s, t;
    KRMakeScaleMatrix(s, 2, -3, 0.5f);
    KRMakeTranslationMatrix(t, 4, 5, -6);
    // The column variants multiply by the transposed translation, which holds the offsets in the
    // last column instead of the last row.
    TKRMatrix44f tc = t.Transposed();
    struct {
        const char* name;
        std::function<void(TKRMatrix44f&)> apply;
        TKRMatrix44f expected;
    } moves[] = {
        {"pre scale", [](TKRMatrix44f& x) { KRMatrixPreScale(x, 2, -3, 0.5f); }, s * m},
        {"post scale", [](TKRMatrix44f& x) { KRMatrixPostScale(x, 2, -3, 0.5f); }, m * s},
        {"pre translate", [](TKRMatrix44f& x) { KRMatrixPreTranslate(x, 4, 5, -6); }, t * m},
        {"post translate", [](TKRMatrix44f& x) { KRMatrixPostTranslate(x, 4, 5, -6); }, m * t},
        {"pre translate column", [](TKRMatrix44f& x) { KRMatrixPreTranslateColumn(x, 4, 5, -6); },
         tc * m},
        {"post translate column", [](TKRMatrix44f& x) { KRMatrixPostTranslateColumn(x, 4, 5, -6); },
         m * tc},
    };
    // The numbers inside the lambdas repeat those given to the builders of s and t. Change them
    // together, or the expected products no longer belong to the calls.
    for (const auto& c : moves) {
        TKRMatrix44f changed = m;
        c.apply(changed);
        EXPECT_TRUE(SameValues(changed, c.expected)) << c.name;
    }
}

TEST(KRAffineTransforms, AxisAngleMatrices)
{
    // cos 0.7 > 0.5, so 1 - c is exact and t + c gives 1 again.
    const float angle = 0.7f;
    // A zero axis has no direction and is taken as z, so it must give the same matrix as the z
    // builder. The axis (0, 0, 5) shows that the length of the axis does not matter.
    TKRMatrix44f z, fromZero, fromLong;
    KRMakeAxisRotationMatrix(z, KRAxisZ, &angle);
    KRMakeAxisAngleMatrix(fromZero, {0, 0, 0}, &angle);
    KRMakeAxisAngleMatrix(fromLong, {0, 0, 5}, &angle);
    EXPECT_TRUE(SameValues(fromZero, z));
    EXPECT_TRUE(SameValues(fromLong, z));
    TKRMatrix44f x, aboutX;
    KRMakeAxisRotationMatrix(x, KRAxisX, &angle);
    KRMakeAxisAngleMatrix(aboutX, {2, 0, 0}, &angle);
    ExpectNear44(aboutX, x, 1e-7);
    // Any axis: the axis stays, a perpendicular turns by the angle.
    TKRVector3f axis(1, 2, 2);
    // The axis (1, 2, 2) has length 3, so it must be normalized on the way. It is transformed with
    // w = 0, which leaves out any translation.
    TKRMatrix44f m;
    KRMakeAxisAngleMatrix(m, axis, &angle);
    TKRVector3f turned;
    KRTransformVector3(axis, 0, m, turned);
    ExpectVector(turned, 1, 2, 2, 1e-6f);
    // (2, -1, 0) is perpendicular to the axis, since 2 - 2 + 0 = 0, and its squared length is 5.
    // After the turn its dot product with itself must be 5 cos 0.7, about 3.82.
    KRTransformVector3({2, -1, 0}, 0, m, turned);
    EXPECT_NEAR(turned.Dot(TKRVector3f(2, -1, 0)), 5 * std::cos(0.7), 1e-5);
}

TEST(KRAffineTransforms, PointAndDirectionTransforms)
{
    TKRMatrix44f m = Sample();
    // With a full product the 7 would end up in w. The expected results instead carry the input's
    // w through unchanged: (1, 2, 3, 0) gives (14, -12, 30.5, 0).
    m(0, 3) = 7; // column 3 is never read
    TKRVector4f out;
    KRTransformVector4({1, 2, 3, 0}, m, out);
    EXPECT_TRUE(out == TKRVector4f(1 * 1 + 2 * -4 + 3 * 7, 1 * 2 + 2 * 5 + 3 * -8,
                                   1 * 3 + 2 * 0.25f + 3 * 9, 0));
    const TKRVector4f direction = out;
    KRTransformVector4({1, 2, 3, 1}, m, out);
    EXPECT_TRUE(out == TKRVector4f(direction.x + 0.1f, direction.y + 0.2f, direction.z + 0.3f, 1));
    // w is a factor for the translation row, not a flag: w = 2 adds (0.1, 0.2, 0.3) twice.
    KRTransformVector4({1, 2, 3, 2}, m, out);
    EXPECT_TRUE(out == TKRVector4f(direction.x + 2 * 0.1f, direction.y + 2 * 0.2f,
                                   direction.z + 2 * 0.3f, 2));
    // Input and output are the same object here and in the next case. The function must read all
    // components before it writes one, or y and z would be computed from the new x.
    TKRVector4f self(1, 2, 3, 1);
    KRTransformVector4(self, m, self);
    EXPECT_TRUE(self == TKRVector4f(direction.x + 0.1f, direction.y + 0.2f, direction.z + 0.3f, 1));

    TKRVector3f v3(1, 2, 3);
    KRTransformVector3(v3, 1, m, v3);
    ExpectVector(v3, self.x, self.y, self.z);

    // The nines in the last column must not be read. For (1, 1) with w = 0.5, x is 2 + 0.5 * 10 =
    // 7 and y is 3 + 0.5 * 20 = 13, while w stays 0.5.
    const TKRMatrix33f m2(2, 0, 9, 0, 3, 9, 10, 20, 1);
    float in[3] = {1, 1, 0.5f};
    KRTransformVector2W(in, m2, in);
    EXPECT_EQ(in[0], 2 + 0.5f * 10);
    EXPECT_EQ(in[1], 3 + 0.5f * 20);
    EXPECT_EQ(in[2], 0.5f);
    TKRVector2f p(1, 1);
    KRTransformPoint2(p, 1, m2, p);
    EXPECT_TRUE(p.IsEqual(TKRVector2f(12, 23), 0));
    KRTransformPoint2({1, 1}, 0, m2, p);
    EXPECT_TRUE(p.IsEqual(TKRVector2f(2, 3), 0));

    // The transpose undoes a pure rotation.
    const float angle = 0.3f;
    // The matrix has no scale or translation, so its transpose is its inverse. With either of them
    // the vector would not come back.
    TKRMatrix44f r;
    KRMakeAxisAngleMatrix(r, {1, 1, 0}, &angle);
    TKRVector3f rotated, back;
    KRTransformVector3({3, -1, 2}, 0, r, rotated);
    KRTransformByTranspose(r, rotated, back);
    ExpectVector(back, 3, -1, 2, 1e-6f);
}

TEST(KRAffineTransforms, ConcatenationIsNestedApplication)
{
    const float a1 = 0.4f, a2 = -1.1f;
    TKRMatrix44f a, b;
    KRMakeAxisAngleMatrix(a, {1, 2, 3}, &a1);
    a(3, 0) = 1;
    a(3, 1) = -2;
    a(3, 2) = 0.5f;
    KRMakeAxisRotationMatrix(b, KRAxisY, &a2);
    // Scaling from the left multiplies the first three rows, so it does not reach the translation
    // row. The uniform 2 makes b more than a rigid motion.
    KRMatrixPreScale(b, 2, 2, 2);
    b(3, 2) = 4;
    TKRMatrix44f ab;
    // The left factor acts first: transforming by ab must equal transforming by a and then by b.
    KRConcatAffine44(a, b, ab);
    const TKRVector3f p(0.3f, -0.7f, 2);
    TKRVector3f first, nested, direct;
    KRTransformVector3(p, 1, a, first);
    KRTransformVector3(first, 1, b, nested);
    KRTransformVector3(p, 1, ab, direct);
    ExpectVector(direct, nested.x, nested.y, nested.z, 1e-5f);
    // The last column has to come out as exactly 0 and 1, because the transforms do not read it
    // and would not reveal a wrong value.
    EXPECT_EQ(ab(0, 3), 0.0f);
    EXPECT_EQ(ab(3, 3), 1.0f);
    // The output may be the left operand, and below the right one. Writing rows straight into the
    // output would spoil values still needed for later elements.
    TKRMatrix44f alias = a;
    KRConcatAffine44(alias, b, alias);
    EXPECT_TRUE(SameValues(alias, ab));
    alias = b;
    KRConcatAffine44(a, alias, alias);
    EXPECT_TRUE(SameValues(alias, ab));

    // Small whole numbers keep this exact: c takes (1, 2) to (3, 7) and d takes that to (7, 15),
    // so a tolerance of 0 is enough.
    const TKRMatrix33f c(0, 1, 0, -1, 0, 0, 5, 6, 1);
    const TKRMatrix33f d(2, 0, 0, 0, 2, 0, 1, 1, 1);
    TKRMatrix33f cd = c;
    KRConcatAffine33(cd, d, cd);
    TKRVector2f q, q1, q2;
    KRTransformPoint2({1, 2}, 1, c, q1);
    KRTransformPoint2(q1, 1, d, q2);
    KRTransformPoint2({1, 2}, 1, cd, q);
    EXPECT_TRUE(q.IsEqual(q2, 0));

    // The rigid inverse undoes 90° about z with a translation.
    const float quarter = 90 * kDegree;
    TKRMatrix44f rigid;
    KRMakeAxisRotationMatrix(rigid, KRAxisZ, &quarter);
    rigid(3, 0) = 1;
    rigid(3, 1) = 2;
    rigid(3, 2) = 3;
    TKRMatrix44f inverse, product;
    ASSERT_TRUE(KRInverseRigid44(rigid, inverse));
    KRConcatAffine44(rigid, inverse, product);
    ExpectNear44(product, TKRMatrix44f::kIdentity, 1e-6);
}

// Unit lengths together with x × y = z make the frame right-handed and its axes perpendicular. A
// left-handed frame would give -z.
void ExpectRightHandedFrame(const TKRVector3f& x, const TKRVector3f& y, const TKRVector3f& z)
{
    EXPECT_NEAR(x.Length(), 1, 1e-6);
    EXPECT_NEAR(y.Length(), 1, 1e-6);
    EXPECT_NEAR(z.Length(), 1, 1e-6);
    TKRVector3f xy;
    KRCross(xy, x, y);
    EXPECT_TRUE(xy.IsEqual(z, 1e-6f));
}

TEST(KRAffineTransforms, FramesFromOneDirection)
{
    TKRVector3f x, y, z;
    // A direction along z does not give the identity: x and y both point the negative way, which
    // is still right-handed. These exact values fix the choice of the free rotation about z.
    KRMakeFrameFromDirection({0, 0, 1}, x, y, z);
    ExpectVector(x, -1, 0, 0);
    ExpectVector(y, 0, -1, 0);
    ExpectVector(z, 0, 0, 1);
    KRMakeFrameFromDirection({5, 0, 0}, x, y, z);
    ExpectVector(x, 0, -1, 0);
    ExpectVector(y, 0, 0, -1);
    ExpectVector(z, 1, 0, 0);
    // Below some small length the direction is ignored and the identity frame is returned. The
    // second vector is about 7e-6 long, so the fallback covers more than the exact zero.
    for (const TKRVector3f& shortOne : {TKRVector3f(0, 0, 0), TKRVector3f(5e-6f, 0, 5e-6f)}) {
        KRMakeFrameFromDirection(shortOne, x, y, z);
        ExpectVector(x, 1, 0, 0);
        ExpectVector(y, 0, 1, 0);
        ExpectVector(z, 0, 0, 1);
    }
    KRMakeFrameFromDirection({1, -2, 0.5f}, x, y, z);
    ExpectRightHandedFrame(x, y, z);

    TKRMatrix33f m3;
    // The frame's x, y and z become the rows of the matrix. The 4x4 form adds a zero translation
    // and a last column of 0, 0, 0, 1.
    KRMatrix33FromDirection({0, 0, 1}, m3);
    EXPECT_TRUE(m3 == TKRMatrix33f(-1, 0, 0, 0, -1, 0, 0, 0, 1));
    TKRMatrix44f m4;
    KRMatrix44FromDirection({5, 0, 0}, m4);
    EXPECT_TRUE(SameValues(m4, TKRMatrix44f(0, -1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 1)));
}

TEST(KRAffineTransforms, RepairOfThreeAxes)
{
    // Three parallel axes span no plane, so x and y are of no use. The result is the frame that
    // KRMakeFrameFromDirection gives for (5, 0, 0).
    TKRVector3f x(2, 0, 0), y(1, 0, 0), z(3, 0, 0);
    KROrthonormalizeAxes(x, y, z);
    ExpectVector(x, 0, -1, 0);
    ExpectVector(y, 0, 0, -1);
    ExpectVector(z, 1, 0, 0);

    x = TKRVector3f::kUnitX;
    y = TKRVector3f::kUnitY;
    z = TKRVector3f::kUnitZ;
    KROrthonormalizeAxes(x, y, z);
    ExpectVector(x, 1, 0, 0);
    ExpectVector(y, 0, 1, 0);
    ExpectVector(z, 0, 0, 1);

    // Disturbed frames come back orthonormal and right-handed, z keeping its direction.
    std::mt19937 gen(5000);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (int32_t round = 0; round < 30; ++round) {
        x.Set(1 + noise(gen), noise(gen), noise(gen));
        y.Set(noise(gen), 2 + noise(gen), noise(gen));
        z.Set(noise(gen), noise(gen), 0.5f + noise(gen));
        // Taken before the repair, because KROrthonormalizeAxes overwrites its arguments.
        TKRVector3f zDirection;
        z.GetNormalized(zDirection);
        KROrthonormalizeAxes(x, y, z);
        ExpectRightHandedFrame(x, y, z);
        // The frame check alone is weak on perpendicularity: near 90° the length of x × y hardly
        // changes with the angle, whereas the dot product changes in proportion.
        EXPECT_NEAR(x.Dot(y), 0, 1e-6);
        EXPECT_TRUE(z.IsEqual(zDirection, 1e-6f));
    }
    // A zero z: only x × y is left, and the frame is built around it.
    x.Set(2, 0, 0);
    y.Set(0, 3, 0);
    // x × y is (0, 0, 6), so z becomes (0, 0, 1). x keeps its own direction, unlike in a frame
    // made from that z alone, where x would be (-1, 0, 0).
    z.Set(0, 0, 0);
    KROrthonormalizeAxes(x, y, z);
    ExpectVector(x, 1, 0, 0);
    ExpectVector(y, 0, 1, 0);
    ExpectVector(z, 0, 0, 1);
}

TEST(KRAffineTransforms, AnglesRoundTrip)
{
    // The nines are no possible result for the identity, so an angle left unwritten is noticed.
    float ax = 9, ay = 9, az = 9;
    KRMatrixToAngles(TKRMatrix44f::kIdentity, &ax, &ay, &az);
    EXPECT_EQ(ax, 0.0f);
    EXPECT_EQ(ay, 0.0f);
    EXPECT_EQ(az, 0.0f);

    std::mt19937 gen(500);
    // The ranges stay clear of the special cases tested below: the half turn for x and z, and y =
    // 90°, where x and z can no longer be told apart.
    std::uniform_real_distribution<float> wide(-179.9f * kDegree, 179.9f * kDegree);
    std::uniform_real_distribution<float> narrow(-89 * kDegree, 89 * kDegree);
    for (int32_t round = 0; round < 100; ++round) {
        const float a = wide(gen), b = narrow(gen), g = wide(gen);
        TKRMatrix44f m;
        KRAnglesToMatrix(m, &a, &b, &g);
        // The angles are about the fixed axes, x first.
        TKRMatrix44f built, step;
        KRMakeAxisRotationMatrix(built, KRAxisX, &a);
        KRMakeAxisRotationMatrix(step, KRAxisY, &b);
        built = built * step;
        KRMakeAxisRotationMatrix(step, KRAxisZ, &g);
        built = built * step;
        ExpectNear44(m, built, 1e-6);
        KRMatrixToAngles(m, &ax, &ay, &az);
        EXPECT_NEAR(ax, a, 1e-4);
        EXPECT_NEAR(ay, b, 1e-4);
        EXPECT_NEAR(az, g, 1e-4);
    }

    // Gimbal position: y is 90°, z is 0 and x takes the rest.
    const float a = 0.3f, b = 90 * kDegree, g = 0.2f;
    TKRMatrix44f m;
    KRAnglesToMatrix(m, &a, &b, &g);
    KRMatrixToAngles(m, &ax, &ay, &az);
    EXPECT_NEAR(ay, 90 * kDegree, 1e-6);
    EXPECT_EQ(az, 0.0f);
    EXPECT_NEAR(ax, 0.1, 1e-5);

    // Near a half turn: both within 0.01° of it end positive; one alone stays.
    const float nearHalf = 179.995f * kDegree, zero = 0, ten = 10 * kDegree;
    const float minusNearHalf = -nearHalf;
    KRAnglesToMatrix(m, &nearHalf, &zero, &minusNearHalf);
    KRMatrixToAngles(m, &ax, &ay, &az);
    EXPECT_NEAR(ax, nearHalf, 1e-5);
    EXPECT_NEAR(ay, 0, 1e-6);
    // The z angle went in as -179.995° and comes back as +179.995°. Its sign is flipped, not a
    // whole turn added, which would give 180.005° and miss the tolerance.
    EXPECT_NEAR(az, nearHalf, 1e-5);
    KRAnglesToMatrix(m, &nearHalf, &zero, &ten);
    KRMatrixToAngles(m, &ax, &ay, &az);
    EXPECT_NEAR(ax, nearHalf, 1e-5);
    EXPECT_NEAR(az, ten, 1e-5);
}

// Looks at the upper 3x3 part and takes each pair of rows once. It does not test handedness.
void ExpectOrthonormalRows(const TKRMatrix44f& camera)
{
    for (int32_t i = 0; i < 3; ++i) {
        TKRVector3f a(camera(i, 0), camera(i, 1), camera(i, 2));
        EXPECT_NEAR(a.Length(), 1, 1e-6) << i;
        for (int32_t j = i + 1; j < 3; ++j)
            EXPECT_NEAR(a.Dot(TKRVector3f(camera(j, 0), camera(j, 1), camera(j, 2))), 0, 1e-6);
    }
}

TEST(KRAffineTransforms, LookAt)
{
    TKRMatrix44f camera, view;
    ASSERT_TRUE(KRMakeLookAtMatrices({0, 0, 5}, {0, 0, 0}, {0, 1, 0}, camera, view));
    // The camera's z row points from the target back to the eye and its last row is the eye
    // itself. The view is the inverse, hence -5 in its translation.
    EXPECT_TRUE(SameValues(camera, TKRMatrix44f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)));
    EXPECT_EQ(view(3, 0), 0.0f);
    EXPECT_EQ(view(3, 1), 0.0f);
    EXPECT_EQ(view(3, 2), -5.0f);
    EXPECT_EQ(view(3, 3), 1.0f);

    // Eye on the target: looking along -z.
    ASSERT_TRUE(KRMakeLookAtMatrices({1, 1, 1}, {1, 1, 1}, {0, 1, 0}, camera, view));
    ExpectVector({camera(2, 0), camera(2, 1), camera(2, 2)}, 0, 0, 1);
    // Up along the view: the camera's x axis is the world x.
    ASSERT_TRUE(KRMakeLookAtMatrices({0, 0, 0}, {0, 3, 0}, {0, 1, 0}, camera, view));
    ExpectVector({camera(0, 0), camera(0, 1), camera(0, 2)}, 1, 0, 0);
    ExpectOrthonormalRows(camera);

    // Along ±x with no usable up: the rows stay orthonormal and the view inverts.
    const TKRVector3f targets[] = {{5, 0, 0}, {-5, 0, 0}, {3, 0, 4}};
    for (const TKRVector3f& target : targets) {
        // An up vector equal to the target is parallel to the view, and a zero one has no
        // direction. In both cases the camera has to choose its own x axis.
        for (const TKRVector3f& up : {target, TKRVector3f(0, 0, 0)}) {
            ASSERT_TRUE(KRMakeLookAtMatrices({0, 0, 0}, target, up, camera, view));
            ExpectOrthonormalRows(camera);
            TKRMatrix44f product;
            KRConcatAffine44(camera, view, product);
            ExpectNear44(product, TKRMatrix44f::kIdentity, 1e-6);
            // The camera looks along its negative z row. For the target (3, 0, 4), of length 5,
            // that must be (0.6, 0, 0.8).
            TKRVector3f forward(-camera(2, 0), -camera(2, 1), -camera(2, 2));
            TKRVector3f expected;
            target.GetNormalized(expected);
            EXPECT_TRUE(forward.IsEqual(expected, 1e-6f));
        }
    }
}

} // namespace
