// Vectors of two, three and four components over float and double, and vectors of a
// length chosen at run time. Plain values: the fixed vectors are their components and
// nothing else (element i is component i), so a TKRVector3f reads as three consecutive
// floats. Nothing here throws; degenerate input answers false, keeps the operand or
// gives a documented fallback.
#pragma once

#include <cmath>
#include <cstdint>

// Angles of a quarter turn and its multiples, in radians rounded to float.
constexpr double KRRadiansPerDegree = 0.0174532925199433;
constexpr float KRAngle0 = static_cast<float>(0 * KRRadiansPerDegree);
constexpr float KRAngle45 = static_cast<float>(45 * KRRadiansPerDegree);
constexpr float KRAngle90 = static_cast<float>(90 * KRRadiansPerDegree);
constexpr float KRAngle180 = static_cast<float>(180 * KRRadiansPerDegree);
constexpr float KRAngle270 = static_cast<float>(270 * KRRadiansPerDegree);
constexpr float KRAngle360 = static_cast<float>(360 * KRRadiansPerDegree);

namespace KRVectorDetail {

// What every fixed vector does alike, written once over its components. V is the
// vector, N its dimension, L the type its length is answered in. Holds nothing.
template <class V, class T, int32_t N, class L> struct TVectorOps {
    static constexpr int32_t Dimension() { return N; }

    T* Data() { return &Self().x; }
    const T* Data() const { return &Self().x; }
    T& operator[](int32_t i) { return Data()[i]; }
    const T& operator[](int32_t i) const { return Data()[i]; }
    T& operator[](uint32_t i) { return Data()[i]; }
    const T& operator[](uint32_t i) const { return Data()[i]; }

    // The sum of squares in double: a float vector rounds its length once, at the end.
    double GetSquaredLength() const
    {
        double sum = 0;
        for (int32_t i = 0; i < N; ++i) {
            const double c = Data()[i];
            sum = i == 0 ? c * c : sum + c * c;
        }
        return sum;
    }
    T LengthSquared() const { return static_cast<T>(GetSquaredLength()); }
    L Length() const { return V::LengthOf(GetSquaredLength()); }
    L Distance(const V& other) const
    {
        V d = Self();
        d -= other;
        return d.Length();
    }

    bool SetLength(const T& length)
    {
        const L current = Length();
        if (!(current > 0))
            return false;
        const T factor = length / current;
        Self() *= factor;
        return true;
    }

    void SetMidpoint(const V& a, const V& b)
    {
        const T half = static_cast<T>(0.5);
        for (int32_t i = 0; i < N; ++i)
            Data()[i] = (a.Data()[i] + b.Data()[i]) * half;
    }

    // Scales by the rounded reciprocal of the length; results depend on that order.
    bool Normalize(const T& epsilon)
    {
        const L length = Length();
        if (!(epsilon < length))
            return false;
        const T factor = static_cast<T>(1) / length;
        Self() *= factor;
        return true;
    }

    bool NormalizeOr(const V& fallback, const T& epsilon)
    {
        if (Normalize(epsilon))
            return true;
        Self() = fallback;
        return false;
    }

    // A zero vector gives an unscaled copy and 0.
    L GetNormalized(V& out) const
    {
        out = Self();
        const L length = Length();
        if (V::ScalesBy(length)) {
            const T factor = static_cast<T>(1) / length;
            out *= factor;
        }
        return length;
    }

    // Tolerance 0 compares exactly; otherwise each component within the tolerance. A
    // component that is not a number never matches.
    bool IsEqual(const V& other, const T& tolerance) const
    {
        for (int32_t i = 0; i < N; ++i) {
            const T a = Data()[i];
            const T b = other.Data()[i];
            if (tolerance == 0) {
                if (!(a == b))
                    return false;
                continue;
            }
            const T d = a - b;
            const bool match = d > 0 ? tolerance >= d : tolerance >= b - a;
            if (!match)
                return false;
        }
        return true;
    }

    // The lower bound wins where the bounds cross; a component that is not a number stays.
    void Clamp(const V& minimum, const V& maximum)
    {
        for (int32_t i = 0; i < N; ++i) {
            T& c = Data()[i];
            if (c < minimum.Data()[i])
                c = minimum.Data()[i];
            else if (c > maximum.Data()[i])
                c = maximum.Data()[i];
        }
    }

    void Negate()
    {
        for (int32_t i = 0; i < N; ++i)
            Data()[i] = -Data()[i];
    }

    void Lerp(const V& a, const V& b, const T& t)
    {
        for (int32_t i = 0; i < N; ++i)
            Data()[i] = a.Data()[i] + (b.Data()[i] - a.Data()[i]) * t;
    }

    void Swap(V& other)
    {
        for (int32_t i = 0; i < N; ++i) {
            const T c = Data()[i];
            Data()[i] = other.Data()[i];
            other.Data()[i] = c;
        }
    }

    V& operator+=(const V& other)
    {
        for (int32_t i = 0; i < N; ++i)
            Data()[i] = Data()[i] + other.Data()[i];
        return Self();
    }
    V& operator-=(const V& other)
    {
        for (int32_t i = 0; i < N; ++i)
            Data()[i] = Data()[i] - other.Data()[i];
        return Self();
    }
    V& operator*=(const T& factor)
    {
        for (int32_t i = 0; i < N; ++i)
            Data()[i] = Data()[i] * factor;
        return Self();
    }
    // By the reciprocal, rounded to the element type once.
    V& operator/=(const T& divisor)
    {
        const T factor = static_cast<T>(1) / divisor;
        return Self() *= factor;
    }
    V operator*(const T& factor) const
    {
        V result = Self();
        result *= factor;
        return result;
    }
    V operator/(const T& divisor) const
    {
        V result = Self();
        result /= divisor;
        return result;
    }

    T Dot(const V& other) const
    {
        T sum = Data()[0] * other.Data()[0];
        for (int32_t i = 1; i < N; ++i)
            sum = sum + Data()[i] * other.Data()[i];
        return sum;
    }

private:
    V& Self() { return static_cast<V&>(*this); }
    const V& Self() const { return static_cast<const V&>(*this); }
};

} // namespace KRVectorDetail

template <class T> struct TKRVector2 : KRVectorDetail::TVectorOps<TKRVector2<T>, T, 2, float> {
    T x;
    T y;

    TKRVector2() = default;
    constexpr TKRVector2(const T& px, const T& py) : x(px), y(py) {}
    constexpr explicit TKRVector2(int32_t i) : x(static_cast<T>(i)), y(static_cast<T>(i)) {}
    void Set(const T& px, const T& py)
    {
        x = px;
        y = py;
    }

    // atan2 (y, x) in radians, rounded to float for both element types.
    float Angle() const
    {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }

    // Two-vectors answer their length in float: the sum rounded to float, then its root.
    static float LengthOf(double squared) { return std::sqrt(static_cast<float>(squared)); }
    static bool ScalesBy(float length) { return length > 0; }

    static const TKRVector2 kZero, kOne, kUnitX, kNegUnitX, kUnitY, kNegUnitY;
};

template <class T> struct TKRVector3 : KRVectorDetail::TVectorOps<TKRVector3<T>, T, 3, T> {
    T x;
    T y;
    T z;

    TKRVector3() = default;
    constexpr TKRVector3(const T& px, const T& py, const T& pz) : x(px), y(py), z(pz) {}
    constexpr TKRVector3(const TKRVector2<T>& v, const T& pz) : x(v.x), y(v.y), z(pz) {}
    constexpr explicit TKRVector3(int32_t i)
        : x(static_cast<T>(i)), y(static_cast<T>(i)), z(static_cast<T>(i))
    {
    }
    void Set(const T& px, const T& py, const T& pz)
    {
        x = px;
        y = py;
        z = pz;
    }

    // The squared length is compared, strictly.
    bool IsNormalized() const
    {
        return std::fabs(this->LengthSquared() - static_cast<T>(1)) < static_cast<T>(0.001);
    }

    // Strictly inside (-e, e) in every component.
    bool IsWithin(const T& e) const
    {
        return -e < x && x < e && -e < y && y < e && -e < z && z < e;
    }

    // u is perpendicular to this vector and normalised (a zero u stays zero); v = this
    // × u, with this vector's length.
    void GetPerpendiculars(TKRVector3& u, TKRVector3& v) const
    {
        if (x != 0)
            u.Set(y, -x, 0);
        else
            u.Set(0, z, -y);
        u.Normalize(static_cast<T>(0));
        const TKRVector3 self = *this;
        const TKRVector3 first = u;
        v.Set(self.y * first.z - self.z * first.y, self.z * first.x - self.x * first.z,
              self.x * first.y - self.y * first.x);
    }

    static T LengthOf(double squared) { return static_cast<T>(std::sqrt(squared)); }
    static bool ScalesBy(T length) { return length != 0; }

    static const TKRVector3 kZero, kOne, kUnitX, kNegUnitX, kUnitY, kNegUnitY, kUnitZ, kNegUnitZ;
};

template <class T> struct TKRVector4 : KRVectorDetail::TVectorOps<TKRVector4<T>, T, 4, T> {
    T x;
    T y;
    T z;
    T w;

    TKRVector4() = default;
    constexpr TKRVector4(const T& px, const T& py, const T& pz, const T& pw)
        : x(px), y(py), z(pz), w(pw)
    {
    }
    constexpr TKRVector4(const TKRVector3<T>& v, const T& pw) : x(v.x), y(v.y), z(v.z), w(pw) {}
    void Set(const T& px, const T& py, const T& pz, const T& pw)
    {
        x = px;
        y = py;
        z = pz;
        w = pw;
    }

    TKRVector4 operator-() const { return TKRVector4(-x, -y, -z, -w); }
    TKRVector4 operator+(const TKRVector4& other) const
    {
        TKRVector4 result = *this;
        result += other;
        return result;
    }
    TKRVector4 operator-(const TKRVector4& other) const
    {
        TKRVector4 result = *this;
        result -= other;
        return result;
    }
    // Component by component.
    TKRVector4 operator*(const TKRVector4& other) const
    {
        return TKRVector4(x * other.x, y * other.y, z * other.z, w * other.w);
    }
    using KRVectorDetail::TVectorOps<TKRVector4<T>, T, 4, T>::operator*;
    bool operator==(const TKRVector4& other) const
    {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    bool operator!=(const TKRVector4& other) const { return !(*this == other); }

    static T LengthOf(double squared) { return static_cast<T>(std::sqrt(squared)); }
    static bool ScalesBy(T length) { return length != 0; }

    static const TKRVector4 kZero, kOne, kUnitX, kNegUnitX, kUnitY, kNegUnitY, kUnitZ, kNegUnitZ,
        kUnitW, kNegUnitW;
};

using TKRVector2f = TKRVector2<float>;
using TKRVector2d = TKRVector2<double>;
using TKRVector3f = TKRVector3<float>;
using TKRVector3d = TKRVector3<double>;
using TKRVector4f = TKRVector4<float>;
using TKRVector4d = TKRVector4<double>;

static_assert(sizeof(TKRVector3f) == 3 * sizeof(float), "a vector is its components");
static_assert(sizeof(TKRVector4d) == 4 * sizeof(double), "a vector is its components");

// Constant expressions: ready before any static initialiser reads them.
template <class T> const TKRVector2<T> TKRVector2<T>::kZero(0, 0);
template <class T> const TKRVector2<T> TKRVector2<T>::kOne(1, 1);
template <class T> const TKRVector2<T> TKRVector2<T>::kUnitX(1, 0);
template <class T> const TKRVector2<T> TKRVector2<T>::kNegUnitX(-1, 0);
template <class T> const TKRVector2<T> TKRVector2<T>::kUnitY(0, 1);
template <class T> const TKRVector2<T> TKRVector2<T>::kNegUnitY(0, -1);

template <class T> const TKRVector3<T> TKRVector3<T>::kZero(0, 0, 0);
template <class T> const TKRVector3<T> TKRVector3<T>::kOne(1, 1, 1);
template <class T> const TKRVector3<T> TKRVector3<T>::kUnitX(1, 0, 0);
template <class T> const TKRVector3<T> TKRVector3<T>::kNegUnitX(-1, 0, 0);
template <class T> const TKRVector3<T> TKRVector3<T>::kUnitY(0, 1, 0);
template <class T> const TKRVector3<T> TKRVector3<T>::kNegUnitY(0, -1, 0);
template <class T> const TKRVector3<T> TKRVector3<T>::kUnitZ(0, 0, 1);
template <class T> const TKRVector3<T> TKRVector3<T>::kNegUnitZ(0, 0, -1);

template <class T> const TKRVector4<T> TKRVector4<T>::kZero(0, 0, 0, 0);
template <class T> const TKRVector4<T> TKRVector4<T>::kOne(1, 1, 1, 1);
template <class T> const TKRVector4<T> TKRVector4<T>::kUnitX(1, 0, 0, 0);
template <class T> const TKRVector4<T> TKRVector4<T>::kNegUnitX(-1, 0, 0, 0);
template <class T> const TKRVector4<T> TKRVector4<T>::kUnitY(0, 1, 0, 0);
template <class T> const TKRVector4<T> TKRVector4<T>::kNegUnitY(0, -1, 0, 0);
template <class T> const TKRVector4<T> TKRVector4<T>::kUnitZ(0, 0, 1, 0);
template <class T> const TKRVector4<T> TKRVector4<T>::kNegUnitZ(0, 0, -1, 0);
template <class T> const TKRVector4<T> TKRVector4<T>::kUnitW(0, 0, 0, 1);
template <class T> const TKRVector4<T> TKRVector4<T>::kNegUnitW(0, 0, 0, -1);

// out = a × b (right-handed). Read completely before out is written.
template <class T>
TKRVector3<T>& KRCross(TKRVector3<T>& out, const TKRVector3<T>& a, const TKRVector3<T>& b)
{
    const T x = a.y * b.z - a.z * b.y;
    const T y = a.z * b.x - a.x * b.z;
    const T z = a.x * b.y - a.y * b.x;
    out.Set(x, y, z);
    return out;
}

// out = a (1 - t) + b t: the interpolation of the curve code (the member Lerp is the
// form a + (b - a) t, which rounds differently).
inline TKRVector3f& KRLerp(TKRVector3f& out, const TKRVector3f& a, const TKRVector3f& b,
                           const float& t)
{
    const float s = 1.0f - t;
    out.Set(a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t);
    return out;
}

// A vector of a length chosen at run time. The elements come from the global array
// allocation; a default vector owns none. count <= capacity always.
template <class T> class TKRVectorN {
public:
    TKRVectorN() = default;
    explicit TKRVectorN(uint32_t count) { Resize(count); }
    TKRVectorN(const TKRVectorN& other)
    {
        Resize(other.fCount);
        CopyFrom(other);
    }
    ~TKRVectorN() { Free(); }

    TKRVectorN& operator=(const TKRVectorN& other)
    {
        if (&other == this)
            return *this;
        Resize(other.fCount);
        CopyFrom(other);
        return *this;
    }

    // Growing past the capacity gives a new, unset array (the old elements are not
    // kept); otherwise only the count changes.
    void Resize(uint32_t count)
    {
        if (fCapacity < count) {
            Free();
            fElements = new T[count];
            fCapacity = count;
        }
        fCount = count;
    }

    void Free()
    {
        delete[] fElements;
        fElements = nullptr;
        fCapacity = 0;
        fCount = 0;
    }

    uint32_t Count() const { return fCount; }
    uint32_t Capacity() const { return fCapacity; }
    T* Element(uint32_t i) { return fElements + i; }
    const T* Element(uint32_t i) const { return fElements + i; }
    T& operator[](uint32_t i) { return fElements[i]; }
    const T& operator[](uint32_t i) const { return fElements[i]; }

    void SetZero()
    {
        for (uint32_t i = 0; i < fCount; ++i)
            fElements[i] = 0;
    }

    // Accumulated in the element type.
    T LengthSquared() const
    {
        T sum = 0;
        for (uint32_t i = 0; i < fCount; ++i)
            sum = sum + fElements[i] * fElements[i];
        return sum;
    }
    T Length() const { return std::sqrt(LengthSquared()); }

    bool Normalize(float epsilon)
    {
        const T length = Length();
        if (!(epsilon < length))
            return false;
        *this *= static_cast<T>(1) / length;
        return true;
    }

    bool IsEqual(const TKRVectorN& other, float tolerance) const
    {
        if (&other == this)
            return true;
        if (other.fCount != fCount)
            return false;
        for (uint32_t i = 0; i < fCount; ++i) {
            const T a = fElements[i];
            const T b = other.fElements[i];
            if (tolerance == 0) {
                if (!(a == b))
                    return false;
                continue;
            }
            const T d = a - b;
            const bool match = d > 0 ? tolerance >= d : tolerance >= b - a;
            if (!match)
                return false;
        }
        return true;
    }

    void Negate()
    {
        for (uint32_t i = 0; i < fCount; ++i)
            fElements[i] = -fElements[i];
    }

    // Over this vector's count: the other must hold at least as many elements.
    TKRVectorN& operator+=(const TKRVectorN& other)
    {
        for (uint32_t i = 0; i < fCount; ++i)
            fElements[i] = fElements[i] + other.fElements[i];
        return *this;
    }
    TKRVectorN& operator-=(const TKRVectorN& other)
    {
        for (uint32_t i = 0; i < fCount; ++i)
            fElements[i] = fElements[i] - other.fElements[i];
        return *this;
    }
    TKRVectorN& operator*=(T factor)
    {
        for (uint32_t i = 0; i < fCount; ++i)
            fElements[i] = fElements[i] * factor;
        return *this;
    }
    TKRVectorN& operator/=(T divisor) { return *this *= static_cast<T>(1) / divisor; }

private:
    void CopyFrom(const TKRVectorN& other)
    {
        for (uint32_t i = 0; i < fCount; ++i)
            fElements[i] = other.fElements[i];
    }

    uint32_t fCapacity = 0;
    uint32_t fCount = 0;
    T* fElements = nullptr;
};

using TKRVectorNf = TKRVectorN<float>;
using TKRVectorNd = TKRVectorN<double>;

// Sum over a's count of a_i b_i, accumulated in a float for both element types.
template <class T> float KRDot(const TKRVectorN<T>& a, const TKRVectorN<T>& b)
{
    float sum = 0;
    for (uint32_t i = 0; i < a.Count(); ++i)
        sum += a[i] * b[i];
    return sum;
}
