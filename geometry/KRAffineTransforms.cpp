/*
 * Edits, builds, multiplies and applies affine matrices on row vectors, and derives frames, angles
 * and cameras. The in-place rotations and the axis builder take the indexes to mix from AxisPair
 * and the values from SinCos, but place the sine with opposite signs. KROrthonormalizeAxes falls
 * back on KRMakeFrameFromDirection, which also supplies the rows of both direction matrices.
 * KRAnglesToMatrix writes the layout that KRMatrixToAngles reads back.
 */
#include "KRAffineTransforms.h"

#include <cmath>

#include "KRCurveGeometry.h"
#include "KRMatrixInverse.h"
#include "KRVectorOps.h"

using namespace KRGeometryDetail;

namespace {

constexpr float kTinyLength = 6.103515625e-05f; // 2^-14

// The sine and cosine of a float angle, evaluated in double and rounded to float.
void SinCos(const float* angle, float& s, float& c)
{
    const double a = *angle;
    s = static_cast<float>(std::sin(a));
    c = static_cast<float>(std::cos(a));
}

// The two indexes an axis rotation mixes, or false for a code that names no axis.
// The sign says which of the two gets +s in the in-place row form.
bool AxisPair(int32_t axis, int32_t& first, int32_t& second)
{
    // The pairs follow the cycle x, y, z, x, so Y gives (2, 0) and not (0, 2). This lets the
    // callers use one sign pattern for all three axes; a swapped pair would turn the other way.
    switch (axis) {
    case KRAxisX:
        first = 1;
        second = 2;
        return true;
    case KRAxisY:
        first = 2;
        second = 0;
        return true;
    case KRAxisZ:
        first = 0;
        second = 1;
        return true;
    default:
        return false;
    }
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

void KRMatrixPreScale(TKRMatrix44f& m, float sx, float sy, float sz)
{
    const float s[] = {sx, sy, sz};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t j = 0; j < 4; ++j)
            m(r, j) = m(r, j) * s[r];
}

void KRMatrixPostScale(TKRMatrix44f& m, float sx, float sy, float sz)
{
    const float s[] = {sx, sy, sz};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t j = 0; j < 3; ++j)
            m(r, j) = m(r, j) * s[j];
}

// R on the left: for X rows 1 and 2, for Y rows 2 and 0, for Z rows 0 and 1, as
// (a, b) <- (c a - s b, s a + c b).
void KRMatrixPreRotate(TKRMatrix44f& m, int32_t axis, const float* angle)
{
    int32_t a = 0, b = 0;
    if (!AxisPair(axis, a, b))
        return;
    float s = 0, c = 0;
    SinCos(angle, s, c);
    for (int32_t j = 0; j < 4; ++j) {
        // Both old entries are held first, because the second assignment still needs the one that
        // the first overwrites. Z by 90° turns rows (1, 0) and (0, 1) into (0, -1) and (1, 0).
        const float ra = m(a, j), rb = m(b, j);
        m(a, j) = c * ra - s * rb;
        m(b, j) = s * ra + c * rb;
    }
}

// R on the right: for X columns 1 and 2, for Y columns 2 and 0, for Z columns 0 and 1,
// as (a, b) <- (c a + s b, -s a + c b).
void KRMatrixPostRotate(TKRMatrix44f& m, int32_t axis, const float* angle)
{
    int32_t a = 0, b = 0;
    if (!AxisPair(axis, a, b))
        return;
    float s = 0, c = 0;
    SinCos(angle, s, c);
    for (int32_t r = 0; r < 4; ++r) {
        const float ca = m(r, a), cb = m(r, b);
        m(r, a) = c * ca + s * cb;
        m(r, b) = -s * ca + c * cb;
    }
}

void KRMatrixPreRotateBack(TKRMatrix44f& m, int32_t axis, const float* angle)
{
    // Negating the angle flips the sine and keeps the cosine, which transposes the mixed 2 × 2
    // block.
    const float negated = -*angle;
    KRMatrixPreRotate(m, axis, &negated);
}

void KRMatrixPostRotateBack(TKRMatrix44f& m, int32_t axis, const float* angle)
{
    const float negated = -*angle;
    KRMatrixPostRotate(m, axis, &negated);
}

void KRMatrixPreTranslate(TKRMatrix44f& m, float tx, float ty, float tz)
{
    // The offset passes through rows 0 to 2 before it reaches row 3, so it is measured in the
    // space before m: where m scales x by 2, tx = 3 adds 6 to m(3, 0).
    for (int32_t j = 0; j < 4; ++j)
        m(3, j) = m(3, j) + (tx * m(0, j) + ty * m(1, j) + tz * m(2, j));
}

void KRMatrixPostTranslate(TKRMatrix44f& m, float tx, float ty, float tz)
{
    for (int32_t r = 0; r < 4; ++r) {
        const float w = m(r, 3);
        m(r, 0) = m(r, 0) + w * tx;
        m(r, 1) = m(r, 1) + w * ty;
        m(r, 2) = m(r, 2) + w * tz;
    }
}

void KRMatrixPreTranslateColumn(TKRMatrix44f& m, float tx, float ty, float tz)
{
    const float t[] = {tx, ty, tz};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t j = 0; j < 4; ++j)
            m(r, j) = m(r, j) + t[r] * m(3, j);
}

void KRMatrixPostTranslateColumn(TKRMatrix44f& m, float tx, float ty, float tz)
{
    for (int32_t r = 0; r < 4; ++r)
        m(r, 3) = m(r, 3) + (m(r, 0) * tx + m(r, 1) * ty + m(r, 2) * tz);
}

void KRMakeScaleMatrix(TKRMatrix44f& m, float sx, float sy, float sz)
{
    m = TKRMatrix44f::kIdentity;
    m(0, 0) = sx;
    m(1, 1) = sy;
    m(2, 2) = sz;
}

void KRMakeTranslationMatrix(TKRMatrix44f& m, float tx, float ty, float tz)
{
    m = TKRMatrix44f::kIdentity;
    m(3, 0) = tx;
    m(3, 1) = ty;
    m(3, 2) = tz;
}

void KRMakeAxisRotationMatrix(TKRMatrix44f& m, int32_t axis, const float* angle)
{
    // The identity is stored before the axis is tested, so an unknown axis code yields the
    // identity and not m's old content.
    m = TKRMatrix44f::kIdentity;
    int32_t a = 0, b = 0;
    if (!AxisPair(axis, a, b))
        return;
    float s = 0, c = 0;
    SinCos(angle, s, c);
    m(a, a) = c;
    m(a, b) = s;
    m(b, a) = -s;
    m(b, b) = c;
}

void KRMakeAxisAngleMatrix(TKRMatrix44f& m, const TKRVector3f& axis, const float* angle)
{
    TKRVector3f n = axis;
    if (!n.Normalize(0.0f))
        n = TKRVector3f::kUnitZ;
    float s = 0, c = 0;
    SinCos(angle, s, c);
    const float t = 1 - c;
    const float x = n.x, y = n.y, z = n.z;
    // The formula needs a unit axis. For (0, 0, 1) the t terms vanish from rows 0 and 1, leaving
    // (c, s) and (-s, c), the same block that KRMakeAxisRotationMatrix makes for Z.
    m = TKRMatrix44f(x * x * t + c, x * y * t + s * z, z * x * t - s * y, 0, //
                     x * y * t - s * z, y * y * t + c, y * z * t + s * x, 0, //
                     z * x * t + s * y, y * z * t - s * x, z * z * t + c, 0, //
                     0, 0, 0, 1);
}

void KRConcatAffine44(const TKRMatrix44f& a, const TKRMatrix44f& b, TKRMatrix44f& out)
{
    // Collecting the product in r lets out be a or b; column 3 stays as the identity has it.
    TKRMatrix44f r = TKRMatrix44f::kIdentity;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            float sum = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
            // Only row 3 carries a translation: a's goes through b's linear part, then b's is
            // added. A move by 1 along x followed by a scale by 2 and a move by 5 gives 1 · 2 + 5
            // = 7.
            if (i == 3)
                sum = sum + b(3, j);
            r(i, j) = sum;
        }
    }
    out = r;
}

void KRConcatAffine33(const TKRMatrix33f& a, const TKRMatrix33f& b, TKRMatrix33f& out)
{
    TKRMatrix33f r = TKRMatrix33f::kIdentity;
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            float sum = a(i, 0) * b(0, j) + a(i, 1) * b(1, j);
            if (i == 2)
                sum = sum + b(2, j);
            r(i, j) = sum;
        }
    }
    out = r;
}

void KRTransformVector4(const TKRVector4f& in, const TKRMatrix44f& m, TKRVector4f& out)
{
    const float x = in.x, y = in.y, z = in.z, w = in.w;
    float r[3];
    for (int32_t j = 0; j < 3; ++j) {
        float sum = x * m(0, j) + y * m(1, j) + z * m(2, j);
        // A w of zero must skip the product, since zero times an infinite translation entry would
        // be NaN. The sums wait in r, so KRTransformVector3 can pass one vector as input and
        // output.
        if (w == 1.0f)
            sum = sum + m(3, j);
        else if (w != 0.0f)
            sum = sum + w * m(3, j);
        r[j] = sum;
    }
    out.Set(r[0], r[1], r[2], w);
}

void KRTransformVector3(const TKRVector3f& in, float w, const TKRMatrix44f& m, TKRVector3f& out)
{
    TKRVector4f v(in, w);
    KRTransformVector4(v, m, v);
    out.Set(v.x, v.y, v.z);
}

void KRTransformVector2W(const float (&in)[3], const TKRMatrix33f& m, float (&out)[3])
{
    const float x = in[0], y = in[1], w = in[2];
    float r[2];
    for (int32_t j = 0; j < 2; ++j) {
        float sum = x * m(0, j) + y * m(1, j);
        if (w == 1.0f)
            sum = sum + m(2, j);
        else if (w != 0.0f)
            sum = sum + w * m(2, j);
        r[j] = sum;
    }
    out[0] = r[0];
    out[1] = r[1];
    out[2] = w;
}

void KRTransformPoint2(const TKRVector2f& in, float w, const TKRMatrix33f& m, TKRVector2f& out)
{
    const float x = in.x, y = in.y;
    float r[2];
    for (int32_t j = 0; j < 2; ++j) {
        const float sum = x * m(0, j) + y * m(1, j);
        r[j] = w == 1.0f ? sum + m(2, j) : sum + w * m(2, j);
    }
    out.Set(r[0], r[1]);
}

void KRTransformByTranspose(const TKRMatrix44f& m, const TKRVector3f& v, TKRVector3f& out)
{
    const float in[] = {v.x, v.y, v.z};
    // Dot3 reads three floats in sequence from the start of each row, so a row's entries must lie
    // side by side. The translation in row 3 takes no part.
    out.Set(Dot3(in, m.Address(0, 0)), Dot3(in, m.Address(1, 0)), Dot3(in, m.Address(2, 0)));
}

void KRMakeFrameFromDirection(const TKRVector3f& direction, TKRVector3f& x, TKRVector3f& y,
                              TKRVector3f& z)
{
    TKRVector3f frameZ = direction;
    if (!frameZ.Normalize(1e-5f)) {
        x = TKRVector3f::kUnitX;
        y = TKRVector3f::kUnitY;
        z = TKRVector3f::kUnitZ;
        return;
    }
    // Crossing world x with z gives a y perpendicular to both. The direction (0, 0, 1) yields y =
    // (0, -1, 0) and x = (-1, 0, 0), not the standard axes.
    TKRVector3f frameY = Cross(TKRVector3f::kUnitX, frameZ);
    // Along ±x the product with world x vanishes. World y is then nearly perpendicular to the
    // direction, so the second product has a length near 1.
    if (!frameY.Normalize(1e-5f)) {
        frameY = Cross(TKRVector3f::kUnitY, frameZ);
        frameY.Normalize(0.0f);
    }
    x = Cross(frameY, frameZ);
    y = frameY;
    z = frameZ;
}

void KROrthonormalizeAxes(TKRVector3f& x, TKRVector3f& y, TKRVector3f& z)
{
    const float tolerance = 1e-6f;
    // All three products are taken from the unchanged inputs; the first that can be normalised
    // decides which two axes span the frame.
    TKRVector3f yz = Cross(y, z), zx = Cross(z, x), xy = Cross(x, y);
    TKRVector3f nx, ny, nz;
    if (yz.Normalize(tolerance)) {
        // Here z keeps its direction, x is rebuilt and y follows. From (1, 0, 0), (1, 1, 0), (0,
        // 0, 1) come x = (0.707, -0.707, 0) and y = (0.707, 0.707, 0).
        nx = yz;
        nz = z;
        nz.Normalize(tolerance);
        ny = Cross(nz, nx);
        nz = Cross(nx, ny);
    } else if (zx.Normalize(tolerance)) {
        ny = zx;
        nz = z;
        nz.Normalize(tolerance);
        nx = Cross(ny, nz);
        nz = Cross(nx, ny);
    } else if (xy.Normalize(tolerance)) {
        // This case serves a zero z, for example: z is rebuilt from x and y, and y keeps its
        // direction.
        nz = xy;
        ny = y;
        ny.Normalize(tolerance);
        nx = Cross(ny, nz);
        ny = Cross(nz, nx);
    } else {
        // All three parallel or zero: a frame around the longest (ties: z, then y).
        const float lx = x.Length(), ly = y.Length(), lz = z.Length();
        const TKRVector3f& longest = lx <= lz && ly <= lz ? z : (lx <= ly ? y : x);
        KRMakeFrameFromDirection(TKRVector3f(longest), nx, ny, nz);
    }
    x = nx;
    y = ny;
    z = nz;
}

void KRMatrix33FromDirection(const TKRVector3f& direction, TKRMatrix33f& m)
{
    TKRVector3f x, y, z;
    KRMakeFrameFromDirection(direction, x, y, z);
    m.SetRow(0, x);
    m.SetRow(1, y);
    m.SetRow(2, z);
}

void KRMatrix44FromDirection(const TKRVector3f& direction, TKRMatrix44f& m)
{
    TKRVector3f x, y, z;
    KRMakeFrameFromDirection(direction, x, y, z);
    m.SetRow(0, TKRVector4f(x, 0));
    m.SetRow(1, TKRVector4f(y, 0));
    m.SetRow(2, TKRVector4f(z, 0));
    m.SetRow(3, TKRVector4f::kUnitW);
}

void KRMatrixToAngles(const TKRMatrix44f& m, float* ax, float* ay, float* az)
{
    // 179.99 degrees, made once.
    static const float limit = static_cast<float>(179.99 * 0.0174532925199433);
    const float p = m(0, 0), q = m(0, 1);
    // Row 0 is (cos y cos z, cos y sin z, -sin y), so k is sin y and cy below is |cos y|, which
    // keeps y within ±90°. The zero test turns a negative zero into a positive one.
    float k = -m(0, 2);
    if (k == 0)
        k = 0;
    const float cy = std::sqrt(p * p + q * q);
    if (cy > 1e-4f) {
        float x = KRAngleFromSlope(m(1, 2), m(2, 2));
        const float y = KRAngleFromSlope(k, cy);
        float z = KRAngleFromSlope(m(0, 1), m(0, 0));
        // Both within 0.01° of a half turn end positive.
        if (x > limit) {
            if (z < -limit)
                z = -z;
        } else if (x < -limit) {
            // Near a half turn either sign means almost the same rotation: x = -179.995° with z =
            // 179.995° becomes x = 179.995°, a shift of 0.01°. A negative x without such a z keeps
            // its sign.
            if (z > limit) {
                x = -x;
            } else if (z < -limit) {
                x = -x;
                z = -z;
            }
        }
        *ax = x;
        *ay = y;
        *az = z;
        return;
    }
    // With z taken as 0, m(2, 1) is -sin x and m(1, 1) is cos x, and neither shrinks with cos y.
    float n = -m(2, 1);
    if (n == 0)
        n = 0;
    *ax = KRAngleFromSlope(n, m(1, 1));
    *ay = KRAngleFromSlope(k, cy);
    *az = 0;
}

void KRAnglesToMatrix(TKRMatrix44f& m, const float* ax, const float* ay, const float* az)
{
    float sa = 0, ca = 0, sb = 0, cb = 0, sg = 0, cg = 0;
    SinCos(ax, sa, ca);
    SinCos(ay, sb, cb);
    SinCos(az, sg, cg);
    // This equals the product of the builder matrices for x, y and z in that order.
    m = TKRMatrix44f(cb * cg, cb * sg, -sb, 0,                                   //
                     sa * sb * cg - ca * sg, sa * sb * sg + ca * cg, sa * cb, 0, //
                     ca * sb * cg + sa * sg, ca * sb * sg - sa * cg, ca * cb, 0, //
                     0, 0, 0, 1);
}

// With an up vector that gives no right direction, the world x made perpendicular to
// the view is taken, and for a view along ±x the right direction of a camera whose up
// is the world y: the rows stay orthonormal.
bool KRMakeLookAtMatrices(const TKRVector3f& eye, const TKRVector3f& target, const TKRVector3f& up,
                          TKRMatrix44f& camera, TKRMatrix44f& view)
{
    TKRVector3f forward = Difference(target, eye);
    float length = forward.Length();
    // An eye placed on its target gives no direction; the substitute already has length 1, so the
    // division below stays defined.
    if (length <= 0) {
        forward = TKRVector3f::kNegUnitZ;
        length = 1;
    }
    const TKRVector3f viewDirection = forward / length;
    TKRVector3f normal = Cross(viewDirection, up);
    float normalLength = normal.Length();
    // A zero product means a zero up vector or one parallel to the view. Removing the view's share
    // from world x leaves a perpendicular: a view along +y gets right +x and up +z.
    if (normalLength <= 0) {
        normal =
            Difference(TKRVector3f::kUnitX, viewDirection * viewDirection.Dot(TKRVector3f::kUnitX));
        normalLength = normal.Length();
        // For a view near ±x, what remains of world x is mostly rounding error, so its direction
        // means nothing. A view along +x gets right (0, 0, 1) and up (0, 1, 0) instead.
        if (normalLength <= kTinyLength) {
            normal = Cross(viewDirection, TKRVector3f::kUnitY);
            normalLength = normal.Length();
        }
    }
    const TKRVector3f normalDirection = normal / normalLength;
    const TKRVector3f upDirection = Cross(normalDirection, viewDirection);
    // Row 2 is the negated view direction because the camera looks along its own -z. An eye at the
    // origin facing -z with up +y gives the identity.
    camera = TKRMatrix44f(normalDirection.x, normalDirection.y, normalDirection.z, 0, //
                          upDirection.x, upDirection.y, upDirection.z, 0,             //
                          -viewDirection.x, -viewDirection.y, -viewDirection.z, 0,    //
                          eye.x, eye.y, eye.z, 1);
    return KRInverseRigid44(camera, view);
}
