// Rotations as quaternions over float and double. The real part is stored first,
// although the component constructor takes (x, y, z, w). The conventions fit
// together: a × b matches ToMatrix (a) · ToMatrix (b), and ToMatrix of (cos a/2,
// n sin a/2) is the transpose of the column-vector rotation by a about n. Plain values;
// degenerate input meets the thresholds of each operation instead of an error.
#pragma once

#include <cmath>

#include "KRAngle.h"
#include "KRMatrix.h"
#include "KRVector.h"

namespace KRQuaternionDetail {

template <class T> T Clamped(T v, T low, T high)
{
    if (v < low)
        return low;
    if (v > high)
        return high;
    return v;
}

// 0 at or below 0, 1 at or above 1, the square root between.
template <class T> T Root(T v)
{
    if (v <= 0)
        return 0;
    if (v >= 1)
        return 1;
    return std::sqrt(v);
}

// 1/512, below which a half angle counts as a half turn.
constexpr float kHalfTurnLimit = 128.0f / 65536.0f;
constexpr float kTinyLength = 6.103515625e-05f; // 2^-14

} // namespace KRQuaternionDetail

template <class T> class TKRQuaternion {
public:
    using Vector = TKRVector3<T>;
    using Matrix = TKRMatrix33<T>;

    T w;
    T x;
    T y;
    T z;

    TKRQuaternion() = default;
    constexpr TKRQuaternion(const T& px, const T& py, const T& pz, const T& pw)
        : w(pw), x(px), y(py), z(pz)
    {
    }

    void SetIdentity() { Set(0, 0, 0, 1); }
    void Set(const T& px, const T& py, const T& pz, const T& pw)
    {
        w = pw;
        x = px;
        y = py;
        z = pz;
    }

    // this = a, argument = b: w = a.w b.w - a.v · b.v, v = a.w b.v + b.w a.v + b.v × a.v.
    TKRQuaternion operator*(const TKRQuaternion& b) const
    {
        const TKRQuaternion& a = *this;
        TKRQuaternion r;
        r.w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
        r.x = a.w * b.x + b.w * a.x + (b.y * a.z - b.z * a.y);
        r.y = a.w * b.y + b.w * a.y + (b.z * a.x - b.x * a.z);
        r.z = a.w * b.z + b.w * a.z + (b.x * a.y - b.y * a.x);
        return r;
    }
    TKRQuaternion& operator*=(const T& factor)
    {
        w = w * factor;
        x = x * factor;
        y = y * factor;
        z = z * factor;
        return *this;
    }
    TKRQuaternion& operator+=(const TKRQuaternion& o)
    {
        w = w + o.w;
        x = x + o.x;
        y = y + o.y;
        z = z + o.z;
        return *this;
    }
    TKRQuaternion& operator-=(const TKRQuaternion& o)
    {
        w = w - o.w;
        x = x - o.x;
        y = y - o.y;
        z = z - o.z;
        return *this;
    }
    TKRQuaternion operator+(const TKRQuaternion& o) const
    {
        TKRQuaternion r = *this;
        r += o;
        return r;
    }
    TKRQuaternion operator-(const TKRQuaternion& o) const
    {
        TKRQuaternion r = *this;
        r -= o;
        return r;
    }
    bool operator==(const TKRQuaternion& o) const
    {
        return w == o.w && x == o.x && y == o.y && z == o.z;
    }
    bool operator!=(const TKRQuaternion& o) const { return !(*this == o); }

    // Component by component, like the vectors: tolerance 0 compares exactly and a
    // component that is not a number never matches.
    bool IsEqual(const TKRQuaternion& o, const T& tolerance) const
    {
        const T a[] = {w, x, y, z};
        const T b[] = {o.w, o.x, o.y, o.z};
        for (int32_t i = 0; i < 4; ++i) {
            if (tolerance == 0) {
                if (!(a[i] == b[i]))
                    return false;
                continue;
            }
            const T d = a[i] - b[i];
            const bool match = d > 0 ? tolerance >= d : tolerance >= b[i] - a[i];
            if (!match)
                return false;
        }
        return true;
    }

    TKRQuaternion Conjugate() const { return TKRQuaternion(-x, -y, -z, w); }
    TKRQuaternion Square() const
    {
        return TKRQuaternion(2 * w * x, 2 * w * y, 2 * w * z, w * w - x * x - y * y - z * z);
    }

    // The half rotation; near a full turn the half turn about -z.
    TKRQuaternion Sqrt() const
    {
        using namespace KRQuaternionDetail;
        const T c = Clamped<T>(w, -1, 1);
        const T half = std::sqrt((c + 1) * static_cast<T>(0.5));
        if (half <= static_cast<T>(kHalfTurnLimit))
            return TKRQuaternion(0, 0, -1, 0);
        const T twice = 2 * half;
        return TKRQuaternion(Clamped<T>(x / twice, -1, 1), Clamped<T>(y / twice, -1, 1),
                             Clamped<T>(z / twice, -1, 1), Clamped<T>(half, -1, 1));
    }

    // A zero vector part gives (e^w, 0, 0, 0).
    TKRQuaternion Exp() const
    {
        const T r = VectorLength();
        const T e = std::exp(w);
        if (r == 0)
            return TKRQuaternion(0, 0, 0, e);
        const T factor = e * std::sin(r) / r;
        return TKRQuaternion(x * factor, y * factor, z * factor, e * std::cos(r));
    }

    // Only the vector part is computed; the real part is 1.
    TKRQuaternion Log() const
    {
        const T r = VectorLength();
        if (r <= static_cast<T>(1e-5))
            return TKRQuaternion(0, 0, 0, 1);
        const T factor = std::atan(r / w) / r;
        return TKRQuaternion(x * factor, y * factor, z * factor, 1);
    }

    // Length 0 becomes the identity.
    void Normalize()
    {
        const T length = std::sqrt(w * w + x * x + y * y + z * z);
        if (length == 0) {
            SetIdentity();
            return;
        }
        *this *= static_cast<T>(1) / length;
    }

    void GetVector(Vector& out) const { out.Set(x, y, z); }

    // The rotation angle in [0°, 180°].
    TKRAngle GetAngle() const
    {
        const float cosine = static_cast<float>(2 * w * w - 1);
        return TKRAngle(cosine, std::sqrt(1 - cosine * cosine), 0);
    }

    void ToMatrix(Matrix& m) const
    {
        Vector i, j, k;
        ToAxes(i, j, k);
        m.SetColumns(i, j, k);
    }

    void ToAxes(Vector& i, Vector& j, Vector& k) const
    {
        i.Set(1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y));
        j.Set(2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x));
        k.Set(2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y));
    }

    void FromMatrix(const Matrix& m)
    {
        Vector i, j, k;
        m.GetColumns(i, j, k);
        FromAxes(i, j, k);
    }

    // The inverse of ToAxes; w is never negative, so q and -q give one result.
    void FromAxes(const Vector& i, const Vector& j, const Vector& k)
    {
        using KRQuaternionDetail::Root;
        const T half = static_cast<T>(0.5);
        const T t2 = (1 + i.x + j.y + k.z) * static_cast<T>(0.25);
        const T x2 = t2 - (j.y + k.z) * half;
        const T y2 = t2 - (i.x + k.z) * half;
        const T z2 = t2 - (j.y + i.x) * half;
        const bool negX = k.y - j.z < 0;
        bool negY, negZ;
        if (x2 < t2)
            negY = i.z - k.x < 0;
        else
            negY = (j.x + i.y < 0) != negX;
        if (x2 < t2 && y2 < t2)
            negZ = j.x - i.y < 0;
        else if (y2 < x2)
            negZ = (i.z + k.x < 0) != negX;
        else
            negZ = (k.y + j.z < 0) != negY;
        w = Root(t2);
        x = negX ? -Root(x2) : Root(x2);
        y = negY ? -Root(y2) : Root(y2);
        z = negZ ? -Root(z2) : Root(z2);
    }

    // The axis is not normalised.
    void FromAxisAngle(const Vector& axis, const TKRAngle& angle)
    {
        const TKRAngle half = angle.Halved();
        const T s = half.Sine();
        Set(axis.x * s, axis.y * s, axis.z * s, half.Cosine());
    }

    // The rotation whose matrix turns the unit vector a into the unit vector b; for
    // opposite vectors a half turn about an axis perpendicular to a.
    void FromTwoVectors(const Vector& a, const Vector& b)
    {
        using namespace KRQuaternionDetail;
        Vector c;
        KRCross(c, b, a);
        const TKRQuaternion q(c.x, c.y, c.z, a.Dot(b));
        const T half = std::sqrt((q.w + 1) * static_cast<T>(0.5));
        if (half <= static_cast<T>(kHalfTurnLimit)) {
            Vector axis;
            KRCross(axis, Vector::kUnitX, a);
            if (!axis.Normalize(static_cast<T>(kTinyLength)))
                axis = Vector::kUnitY;
            Set(axis.x, axis.y, axis.z, 0);
            return;
        }
        *this = q.Sqrt();
    }

    void FromTwoVectorsAxis(const Vector& pp, const Vector& qq, const Vector& axis)
    {
        using namespace KRQuaternionDetail;
        Vector p = pp, q = qq, n = axis;
        p.Normalize(0);
        q.Normalize(0);
        n.Normalize(0);
        Vector c;
        KRCross(c, q, p);
        const T cosine = Clamped<T>(p.Dot(q), -1, 1);
        const T half = std::sqrt((cosine + 1) * static_cast<T>(0.5));
        if (half <= static_cast<T>(kHalfTurnLimit)) {
            Set(n.x, n.y, n.z, 0);
        } else {
            const T twice = 2 * half;
            Set(c.x / twice, c.y / twice, c.z / twice, half);
        }
        Set(Clamped<T>(x, -1, 1), Clamped<T>(y, -1, 1), Clamped<T>(z, -1, 1), Clamped<T>(w, -1, 1));
    }

    // The virtual trackball: each point lifted onto the unit sphere's negative z half,
    // or onto its equator from outside the unit circle.
    void FromArcball(const TKRVector2<T>& p1, const TKRVector2<T>& p2)
    {
        FromTwoVectors(Lifted(p1), Lifted(p2));
    }

    // Along the great arc from q1 (t = 0) to q2 (t = 1), through the nearer of q2 and
    // -q2.
    void Slerp(const T& t, const TKRQuaternion& first, const TKRQuaternion& second)
    {
        const TKRQuaternion q1 = first, q2 = second;
        T c = q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z;
        const bool negated = c < 0;
        if (negated)
            c = -c;
        if (c >= 1) {
            *this = q1;
            return;
        }
        const T s = std::sqrt(1 - c * c);
        const T theta = std::atan2(s, c);
        const T a = std::sin((1 - t) * theta) / s;
        const T b = std::sin(t * theta) / s;
        const T bs = negated ? -b : b;
        Set(a * q1.x + bs * q2.x, a * q1.y + bs * q2.y, a * q1.z + bs * q2.z, a * q1.w + bs * q2.w);
    }

    // Multiplies the rotation angle; within 2^-14 of no turn or of a half turn the
    // quaternion stays as it is.
    void ScaleAngle(const T& factor)
    {
        using KRQuaternionDetail::kTinyLength;
        const T c = 2 * w * w - 1;
        if (c < -1 + static_cast<T>(kTinyLength) || c > 1 - static_cast<T>(kTinyLength))
            return;
        TKRAngle angle(static_cast<float>(c), static_cast<float>(std::sqrt(1 - c * c)), 0);
        angle.SetDegrees(static_cast<float>(angle.GetDegrees() * factor));
        const TKRAngle half = angle.Halved();
        const T scale = half.Sine() / std::sqrt(1 - w * w);
        x = x * scale;
        y = y * scale;
        z = z * scale;
        w = half.Cosine();
    }

    static const TKRQuaternion kIdentity;

private:
    T VectorLength() const { return std::sqrt(x * x + y * y + z * z); }

    static Vector Lifted(const TKRVector2<T>& p)
    {
        const T d = 1 - p.x * p.x - p.y * p.y;
        if (d <= 0) {
            TKRVector2<T> n;
            p.GetNormalized(n);
            return Vector(n.x, n.y, 0);
        }
        return Vector(p.x, p.y, -std::sqrt(d));
    }
};

template <class T> const TKRQuaternion<T> TKRQuaternion<T>::kIdentity(0, 0, 0, 1);

using TKRQuaternionf = TKRQuaternion<float>;
using TKRQuaterniond = TKRQuaternion<double>;

static_assert(sizeof(TKRQuaternionf) == 4 * sizeof(float), "a quaternion is its components");
