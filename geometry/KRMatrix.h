// Square matrices of size 2, 3 and 4 over float and double. Stored row by row (element
// (i, j) of an N × N matrix is element i N + j, and row i is a vector of N elements);
// they act on column vectors, so the columns of a 3 × 3 matrix are its axes. Plain
// values without error reporting: a singular matrix inverts to the identity with ok
// false, dependent columns orthonormalise with ok false.
#pragma once

#include <cstdint>
#include <type_traits>

#include "KRVector.h"

namespace KRMatrixDetail {

// Maps a matrix size to the vector type of one row. Sizes 2, 3 and 4 alone are specialised, so
// another N fails to compile.
template <int32_t N, class T> struct TRowOf;
template <class T> struct TRowOf<2, T> {
    using Type = TKRVector2<T>;
};
template <class T> struct TRowOf<3, T> {
    using Type = TKRVector3<T>;
};
template <class T> struct TRowOf<4, T> {
    using Type = TKRVector4<T>;
};

// What every matrix does alike, written once. M is the matrix, which adds the
// operations of its size.
template <class M, int32_t N, class T> class TMatrixOps {
public:
    using Row = typename TRowOf<N, T>::Type;

    static constexpr int32_t RowCount() { return N; }
    static constexpr int32_t ColumnCount() { return N; }

    T* Data() { return fData; }
    const T* Data() const { return fData; }
    // Indices are not checked: i and j must lie in 0 to N - 1. In a 3 × 3 matrix (1, 2) is element
    // 1 · 3 + 2 = 5.
    T& operator()(int32_t i, int32_t j) { return fData[i * N + j]; }
    const T& operator()(int32_t i, int32_t j) const { return fData[i * N + j]; }
    T* Address(int32_t i, int32_t j) { return fData + i * N + j; }
    const T* Address(int32_t i, int32_t j) const { return fData + i * N + j; }
    // Row i in place: a row is N consecutive elements, laid out as its vector.
    Row& RowAt(int32_t i) { return *reinterpret_cast<Row*>(fData + i * N); }
    const Row& RowAt(int32_t i) const { return *reinterpret_cast<const Row*>(fData + i * N); }

    void GetRow(int32_t i, Row& out) const
    {
        for (int32_t j = 0; j < N; ++j)
            out[j] = fData[i * N + j];
    }
    void SetRow(int32_t i, const Row& v)
    {
        for (int32_t j = 0; j < N; ++j)
            fData[i * N + j] = v[j];
    }
    // (m[0][i], m[1][i], ...)
    void GetColumn(int32_t i, Row& out) const
    {
        for (int32_t j = 0; j < N; ++j)
            out[j] = fData[j * N + i];
    }
    void SetColumn(int32_t i, const Row& v)
    {
        for (int32_t j = 0; j < N; ++j)
            fData[j * N + i] = v[j];
    }

    void TransposeInPlace()
    {
        // j starts above the diagonal so that each pair is exchanged once; starting at 0 would
        // exchange it twice and leave the matrix as it was.
        for (int32_t i = 0; i < N; ++i) {
            for (int32_t j = i + 1; j < N; ++j) {
                const T e = fData[i * N + j];
                fData[i * N + j] = fData[j * N + i];
                fData[j * N + i] = e;
            }
        }
    }
    // out may be this matrix.
    void TransposeInto(M& out) const
    {
        // Reads come from a copy because, with out being this matrix, writing (0, 1) would destroy
        // the value that (1, 0) still needs.
        const M copy = Self();
        for (int32_t i = 0; i < N; ++i)
            for (int32_t j = 0; j < N; ++j)
                out.fData[i * N + j] = copy.fData[j * N + i];
    }
    M Transposed() const
    {
        M result;
        TransposeInto(result);
        return result;
    }

    // this = a × b; right also when this matrix is a or b.
    void SetProduct(const M& a, const M& b)
    {
        // An operand that is this matrix would be overwritten while later elements still read it,
        // so a copy takes its place. The inner call then finds no alias, so the recursion is one
        // level deep. If both operands are this matrix, one copy serves for both.
        if (&a == this || &b == this) {
            const M copy = Self();
            SetProduct(&a == this ? copy : a, &b == this ? copy : b);
            return;
        }
        // Element (i, j) is row i of a times column j of b. On column vectors b therefore acts
        // first and a second; for callers that use row vectors the order is the reverse.
        for (int32_t i = 0; i < N; ++i) {
            for (int32_t j = 0; j < N; ++j) {
                T sum = a.fData[i * N] * b.fData[j];
                for (int32_t k = 1; k < N; ++k)
                    sum = sum + a.fData[i * N + k] * b.fData[k * N + j];
                fData[i * N + j] = sum;
            }
        }
    }

    M& operator*=(const T& factor)
    {
        for (int32_t k = 0; k < N * N; ++k)
            fData[k] = fData[k] * factor;
        return Self();
    }
    M operator+(const M& other) const
    {
        M result = Self();
        for (int32_t k = 0; k < N * N; ++k)
            result.fData[k] = fData[k] + other.fData[k];
        return result;
    }
    M operator-(const M& other) const
    {
        M result = Self();
        for (int32_t k = 0; k < N * N; ++k)
            result.fData[k] = fData[k] - other.fData[k];
        return result;
    }
    M operator*(const M& other) const
    {
        // result starts uninitialised, which SetProduct allows since it writes each element
        // without reading the old one. As a new object it also never triggers the aliasing copy.
        M result;
        result.SetProduct(Self(), other);
        return result;
    }

protected:
    // A matrix declared without arguments has indeterminate elements; fill it, for example from
    // kIdentity, before reading it.
    TMatrixOps() = default;
    // The casts let integer arguments, as in the 3 × 3 constructor from one int32_t, fill a
    // floating-point array; the braces alone would reject that narrowing.
    template <class... A>
    constexpr explicit TMatrixOps(const A&... values) : fData{static_cast<T>(values)...}
    {
        static_assert(sizeof...(A) == N * N, "a matrix takes N × N values");
    }

    // Protected so that each size decides: 2 × 2 and 3 × 3 publish it with a using-declaration, 4
    // × 4 wraps it for double alone.
    T Trace() const
    {
        T sum = fData[0];
        for (int32_t i = 1; i < N; ++i)
            sum = sum + fData[i * N + i];
        return sum;
    }

    T fData[N * N];

private:
    // Valid because M derives from TMatrixOps<M, N, T>: a matrix class has to pass itself as M.
    // The shared operations can so return the full matrix type without virtual calls.
    M& Self() { return static_cast<M&>(*this); }
    const M& Self() const { return static_cast<const M&>(*this); }
    template <class, int32_t, class> friend class TMatrixOps;
};

// The rule of the vectors over every element: tolerance 0 compares exactly.
template <class T> bool ElementsEqual(const T* a, const T* b, int32_t count, const T& tolerance)
{
    for (int32_t k = 0; k < count; ++k) {
        // The exact branch also lets equal infinities match; their difference is NaN, which the
        // tolerance test below rejects.
        if (tolerance == 0) {
            if (!(a[k] == b[k]))
                return false;
            continue;
        }
        // The limit is inclusive: with tolerance 0.5, the values 1 and 1.5 match. The difference
        // is taken in the order that makes it non-negative, so a negative tolerance matches
        // nothing.
        const T d = a[k] - b[k];
        const bool match = d > 0 ? tolerance >= d : tolerance >= b[k] - a[k];
        if (!match)
            return false;
    }
    return true;
}

} // namespace KRMatrixDetail

template <class T> class TKRMatrix22 : public KRMatrixDetail::TMatrixOps<TKRMatrix22<T>, 2, T> {
    using Base = KRMatrixDetail::TMatrixOps<TKRMatrix22<T>, 2, T>;

public:
    TKRMatrix22() = default;
    constexpr TKRMatrix22(const T& m00, const T& m01, const T& m10, const T& m11)
        : Base(m00, m01, m10, m11)
    {
    }
    TKRMatrix22(const TKRMatrix22&) = default;
    TKRMatrix22& operator=(const TKRMatrix22&) = default;
    // The double matrix takes a float one, converting each element.
    template <class U = T, std::enable_if_t<std::is_same<U, double>::value, int> = 0>
    TKRMatrix22& operator=(const TKRMatrix22<float>& other)
    {
        // Goes through Data() because the float matrix is a different class, whose fData is
        // protected from this one.
        for (int32_t k = 0; k < 4; ++k)
            this->fData[k] = other.Data()[k];
        return *this;
    }

    using Base::Trace;
    T Determinant() const
    {
        const T* m = this->fData;
        return m[0] * m[3] - m[2] * m[1];
    }
    // Multiplied by the matrix this gives the determinant on the diagonal and 0 elsewhere. (2, 1,
    // 1, 1) has determinant 1, so its adjugate (1, -1, -1, 2) is already its inverse.
    TKRMatrix22 Adjugate() const
    {
        const T* m = this->fData;
        return TKRMatrix22(m[3], -m[1], -m[2], m[0]);
    }
    // The identity with ok false when the determinant is exactly 0.
    TKRMatrix22 Inverse(bool& ok) const
    {
        const T det = Determinant();
        // The test is exact, without a tolerance: a nearly singular matrix still counts as
        // invertible and is scaled by a very large factor.
        ok = det != 0;
        if (!ok)
            return kIdentity;
        TKRMatrix22 result = Adjugate();
        result *= static_cast<T>(1) / det;
        return result;
    }

    static const TKRMatrix22 kIdentity;
    static const TKRMatrix22 kZero;
};

template <class T> class TKRMatrix33 : public KRMatrixDetail::TMatrixOps<TKRMatrix33<T>, 3, T> {
    using Base = KRMatrixDetail::TMatrixOps<TKRMatrix33<T>, 3, T>;

public:
    TKRMatrix33() = default;
    constexpr TKRMatrix33(const T& m00, const T& m01, const T& m02, const T& m10, const T& m11,
                          const T& m12, const T& m20, const T& m21, const T& m22)
        : Base(m00, m01, m02, m10, m11, m12, m20, m21, m22)
    {
    }
    // Every element the integer's value.
    constexpr explicit TKRMatrix33(int32_t i) : Base(i, i, i, i, i, i, i, i, i) {}

    void SetColumns(const TKRVector3<T>& c0, const TKRVector3<T>& c1, const TKRVector3<T>& c2)
    {
        this->SetColumn(0, c0);
        this->SetColumn(1, c1);
        this->SetColumn(2, c2);
    }
    void GetColumns(TKRVector3<T>& c0, TKRVector3<T>& c1, TKRVector3<T>& c2) const
    {
        this->GetColumn(0, c0);
        this->GetColumn(1, c1);
        this->GetColumn(2, c2);
    }
    void SetDiagonal(const T& a, const T& b, const T& c)
    {
        *this = kZero;
        (*this)(0, 0) = a;
        (*this)(1, 1) = b;
        (*this)(2, 2) = c;
    }
    void SetIdentity() { *this = kIdentity; }
    // The address test is a shortcut for the constant itself. Otherwise the comparison is exact,
    // so a product that misses the identity by rounding answers false.
    bool IsIdentity() const { return this == &kIdentity || IsEqual(kIdentity, 0); }

    using Base::Trace;
    // Expansion along row 0. With the axes as columns the sign gives the handedness, which
    // GetEuler relies on.
    T Determinant() const
    {
        const T* m = this->fData;
        return (m[4] * m[8] - m[7] * m[5]) * m[0] - (m[3] * m[8] - m[6] * m[5]) * m[1] +
               (m[3] * m[7] - m[6] * m[4]) * m[2];
    }
    // The transposed cofactors.
    TKRMatrix33 Adjugate() const
    {
        const T* m = this->fData;
        return TKRMatrix33(
            m[4] * m[8] - m[5] * m[7], -(m[1] * m[8] - m[7] * m[2]), m[1] * m[5] - m[4] * m[2],
            -(m[3] * m[8] - m[6] * m[5]), m[0] * m[8] - m[2] * m[6], -(m[0] * m[5] - m[3] * m[2]),
            m[3] * m[7] - m[6] * m[4], -(m[0] * m[7] - m[6] * m[1]), m[0] * m[4] - m[1] * m[3]);
    }
    // The identity with ok false when the determinant is exactly 0; ok may be absent.
    TKRMatrix33 Inverse(bool* ok = nullptr) const
    {
        const T det = Determinant();
        if (ok != nullptr)
            *ok = det != 0;
        if (det == 0)
            return kIdentity;
        TKRMatrix33 result = Adjugate();
        result *= static_cast<T>(1) / det;
        return result;
    }

    TKRMatrix33& operator+=(const TKRMatrix33& other)
    {
        for (int32_t k = 0; k < 9; ++k)
            this->fData[k] = this->fData[k] + other.fData[k];
        return *this;
    }
    TKRMatrix33& operator-=(const TKRMatrix33& other)
    {
        for (int32_t k = 0; k < 9; ++k)
            this->fData[k] = this->fData[k] - other.fData[k];
        return *this;
    }
    using Base::operator-;
    // Declaring this unary minus hides the base's binary one by name; the using-declaration above
    // is what keeps a - b compiling.
    TKRMatrix33 operator-() const
    {
        TKRMatrix33 result;
        for (int32_t k = 0; k < 9; ++k)
            result.fData[k] = -this->fData[k];
        return result;
    }
    bool IsEqual(const TKRMatrix33& other, const T& tolerance) const
    {
        return KRMatrixDetail::ElementsEqual(this->fData, other.fData, 9, tolerance);
    }
    bool operator==(const TKRMatrix33& other) const { return IsEqual(other, 0); }
    bool operator!=(const TKRMatrix33& other) const { return !IsEqual(other, 0); }

    // Gram-Schmidt on the columns, starting with column `first`, which keeps its
    // direction. A column that becomes zero stays zero and makes ok false.
    TKRMatrix33 Orthonormalized(bool* ok = nullptr, int32_t first = 0) const
    {
        TKRVector3<T> c[3];
        GetColumns(c[0], c[1], c[2]);
        bool allGood = true;
        // A C++ remainder keeps the sign of the dividend, so the second step is needed to bring a
        // negative first into 0 to 2: -1 % 3 is -1, and adding 3 gives 2.
        const int32_t start = ((first % 3) + 3) % 3;
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t k = (start + i) % 3;
            // The columns already done, the most recent first.
            for (int32_t j = 0; j < i; ++j) {
                // Steps back cyclically from k. With start 1 the columns are done in the order 1,
                // 2, 0, and for k = 0 this picks column 2, then column 1.
                const TKRVector3<T>& u = c[(k + 2 - j) % 3];
                // u already has unit length or is zero, so the projection needs no division and a
                // zero column takes nothing away. The dot product uses the already reduced c[k]
                // rather than the original column, which loses less to rounding.
                c[k] -= u * c[k].Dot(u);
            }
            const T length = c[k].Length();
            if (length != 0)
                c[k] *= static_cast<T>(1) / length;
            else
                allGood = false;
        }
        if (ok != nullptr)
            *ok = allGood;
        TKRMatrix33 result;
        result.SetColumns(c[0], c[1], c[2]);
        return result;
    }

    // Rz (phi) Ry (theta) Rx (psi) for column vectors; a left-handed frame has its third
    // row negated.
    void SetFromEuler(const T& phi, const T& theta, const T& psi, bool rightHanded)
    {
        const T s1 = std::sin(phi), c1 = std::cos(phi);
        const T s2 = std::sin(theta), c2 = std::cos(theta);
        const T s3 = std::sin(psi), c3 = std::cos(psi);
        // With phi a quarter turn and the other angles 0, column 0 becomes (0, 1, 0) and column 1
        // (-1, 0, 0): a turn from x towards y.
        this->SetColumn(0, TKRVector3<T>(c1 * c2, s1 * c2, -s2));
        this->SetColumn(1, TKRVector3<T>(c1 * s2 * s3 - s1 * c3, s1 * s2 * s3 + c1 * c3, c2 * s3));
        this->SetColumn(2, TKRVector3<T>(c1 * s2 * c3 + s1 * s3, s1 * s2 * c3 - c1 * s3, c2 * c3));
        // Negating one row turns the determinant from 1 to -1, the sign by which GetEuler
        // recognises the frame.
        if (!rightHanded) {
            for (int32_t j = 0; j < 3; ++j)
                (*this)(2, j) = -(*this)(2, j);
        }
    }

    // The inverse of SetFromEuler. Below a column length of 1/256 the frame is in gimbal
    // lock and psi comes from the combined angle.
    void GetEuler(T& phi, T& theta, T& psi, bool& rightHanded) const
    {
        const TKRMatrix33& m = *this;
        rightHanded = Determinant() > 0;
        // Undoes the row negation of a left-handed frame, so t is sin theta in both cases; e and f
        // below do the same for psi.
        const T t = rightHanded ? -m(2, 0) : m(2, 0);
        // The first two elements of column 0 are cos phi cos theta and sin phi cos theta, so r is
        // |cos theta|. As it is not negative, theta comes back within a quarter turn: angles set
        // with theta = 120 degrees return 60, with phi and psi each half a turn away, which is the
        // same rotation.
        const float r = TKRVector2<T>(m(0, 0), m(1, 0)).Length();
        // Reached about 0.22 degrees from theta = ±90, where e and f shrink with cos theta and no
        // longer fix psi reliably.
        const bool gimbal = r < 256.0f / 65536.0f;
        T combined = 0;
        // Near theta = +90 degrees these two elements are the sine and cosine of phi - psi, near
        // -90 degrees those of phi + psi. Neither lies in row 2, so handedness does not matter.
        if (gimbal)
            combined = std::atan2(-m(0, 1), m(1, 1));
        const T e = rightHanded ? m(2, 1) : -m(2, 1);
        const T f = rightHanded ? m(2, 2) : -m(2, 2);
        phi = std::atan2(m(1, 0), m(0, 0));
        theta = std::atan2(t, static_cast<T>(r));
        psi = std::atan2(e, f);
        // Solves the combined angle for psi, given whatever phi atan2 returned. Phi alone is
        // nearly arbitrary here, but the pair still reproduces the matrix. The result can lie
        // outside ±180 degrees, hence the wrapping of psi below.
        if (gimbal)
            psi = t > 0 ? phi - combined : combined - phi;
        const T pi = KRAngle180, halfPi = KRAngle90, twoPi = KRAngle360;
        while (phi < -pi)
            phi += twoPi;
        while (phi > pi)
            phi -= twoPi;
        if (theta > pi)
            theta -= twoPi;
        if (theta < -halfPi)
            theta = -halfPi;
        else if (theta > halfPi)
            theta = halfPi;
        while (psi < -pi)
            psi += twoPi;
        while (psi > pi)
            psi -= twoPi;
    }

    static const TKRMatrix33 kIdentity;
    static const TKRMatrix33 kZero;
};

template <class T> class TKRMatrix44 : public KRMatrixDetail::TMatrixOps<TKRMatrix44<T>, 4, T> {
    using Base = KRMatrixDetail::TMatrixOps<TKRMatrix44<T>, 4, T>;

public:
    TKRMatrix44() = default;
    constexpr TKRMatrix44(const T& m00, const T& m01, const T& m02, const T& m03, const T& m10,
                          const T& m11, const T& m12, const T& m13, const T& m20, const T& m21,
                          const T& m22, const T& m23, const T& m30, const T& m31, const T& m32,
                          const T& m33)
        : Base(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33)
    {
    }

    // Only the double matrix has a trace and a determinant.
    template <class U = T, std::enable_if_t<std::is_same<U, double>::value, int> = 0>
    T Trace() const
    {
        return Base::Trace();
    }
    // Cofactor expansion along the last column.
    template <class U = T, std::enable_if_t<std::is_same<U, double>::value, int> = 0>
    T Determinant() const
    {
        T det = 0;
        for (int32_t i = 0; i < 4; ++i) {
            T minor[9];
            int32_t n = 0;
            // Collects the 3 × 3 matrix left without row i and column 3, row by row.
            for (int32_t r = 0; r < 4; ++r) {
                if (r == i)
                    continue;
                for (int32_t c = 0; c < 3; ++c)
                    minor[n++] = (*this)(r, c);
            }
            const TKRMatrix33<T> sub(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5],
                                     minor[6], minor[7], minor[8]);
            const T term = (*this)(i, 3) * sub.Determinant();
            // The signs for i = 0 to 3 are minus, plus, minus, plus. If column 3 is (0, 0, 0, 1),
            // only i = 3 contributes and the result is the determinant of the upper left 3 × 3
            // part.
            det = (i + 3) % 2 == 0 ? det + term : det - term;
        }
        return det;
    }

    static const TKRMatrix44 kIdentity;
    static const TKRMatrix44 kZero;
};

using TKRMatrix22f = TKRMatrix22<float>;
using TKRMatrix22d = TKRMatrix22<double>;
using TKRMatrix33f = TKRMatrix33<float>;
using TKRMatrix33d = TKRMatrix33<double>;
using TKRMatrix44f = TKRMatrix44<float>;
using TKRMatrix44d = TKRMatrix44<double>;

// A virtual function or an extra member in a matrix class would break this, and with it code that
// treats a matrix as a plain array of its elements.
static_assert(sizeof(TKRMatrix33f) == 9 * sizeof(float), "a matrix is its elements");
static_assert(sizeof(TKRMatrix44d) == 16 * sizeof(double), "a matrix is its elements");

// The constexpr constructors let these constants be initialised statically, so constructors of
// other globals can already use them.
template <class T> const TKRMatrix22<T> TKRMatrix22<T>::kIdentity(1, 0, 0, 1);
template <class T> const TKRMatrix22<T> TKRMatrix22<T>::kZero(0, 0, 0, 0);
template <class T> const TKRMatrix33<T> TKRMatrix33<T>::kIdentity(1, 0, 0, 0, 1, 0, 0, 0, 1);
template <class T> const TKRMatrix33<T> TKRMatrix33<T>::kZero(0, 0, 0, 0, 0, 0, 0, 0, 0);
template <class T>
const TKRMatrix44<T> TKRMatrix44<T>::kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
template <class T>
const TKRMatrix44<T> TKRMatrix44<T>::kZero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

// out_i = row_i · v; out may be v.
inline TKRVector3f& KRMultiply(TKRVector3f& out, const TKRMatrix33f& m, const TKRVector3f& v)
{
    const TKRVector3f in = v;
    // For v = (1, 0, 0) this yields column 0 of m, the image of the x axis.
    out.Set(m.RowAt(0).Dot(in), m.RowAt(1).Dot(in), m.RowAt(2).Dot(in));
    return out;
}
