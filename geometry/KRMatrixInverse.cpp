#include "KRMatrixInverse.h"

#include <cmath>

namespace {

template <class M> bool GaussJordan(const M& m, M& out)
{
    constexpr int32_t n = M::RowCount();
    M a = m;
    M b = M::kIdentity;
    for (int32_t i = 0; i < n; ++i) {
        // Strictly larger only: ties keep the earlier row.
        int32_t p = i;
        for (int32_t j = i + 1; j < n; ++j) {
            if (std::fabs(a(p, i)) < std::fabs(a(j, i)))
                p = j;
        }
        a.RowAt(i).Swap(a.RowAt(p));
        b.RowAt(i).Swap(b.RowAt(p));
        if (a(i, i) == 0)
            return false;
        // The reciprocal is taken once for each matrix, both before row i of a changes,
        // so the two rows are scaled by the same value.
        b.RowAt(i) *= 1.0f / a(i, i);
        a.RowAt(i) *= 1.0f / a(i, i);
        for (int32_t j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const float f = a(j, i);
            b.RowAt(j) -= b.RowAt(i) * f;
            a.RowAt(j) -= a.RowAt(i) * f;
        }
    }
    out = b;
    return true;
}

// Row 3 becomes -t L' from the transposed (and possibly scaled) linear part in rows 0
// to 2; column 3 becomes (0, 0, 0, 1), which also clears the transposed translation.
void SetAffineInverseTranslation(const TKRMatrix44f& m, TKRMatrix44f& inv)
{
    const float tx = m(3, 0), ty = m(3, 1), tz = m(3, 2);
    for (int32_t j = 0; j < 3; ++j)
        inv(3, j) = -(tx * inv(0, j) + ty * inv(1, j) + tz * inv(2, j));
    inv(0, 3) = 0;
    inv(1, 3) = 0;
    inv(2, 3) = 0;
    inv(3, 3) = 1;
}

} // namespace

bool KRInverse22(const TKRMatrix22f& m, TKRMatrix22f& out)
{
    const float det = m.Determinant();
    if (det == 0)
        return false;
    const float a = m(0, 0), b = m(0, 1), c = m(1, 0), d = m(1, 1);
    const float k = 1.0f / det;
    out(0, 0) = d * k;
    out(1, 1) = a * k;
    out(0, 1) = -b * k;
    out(1, 0) = -c * k;
    return true;
}

bool KRInverse33(const TKRMatrix33f& m, TKRMatrix33f& out)
{
    const float det = m.Determinant();
    if (det == 0)
        return false;
    const float k = 1.0f / det;
    out = m.Adjugate();
    out *= k;
    return true;
}

bool KRInverse33GaussJordan(const TKRMatrix33f& m, TKRMatrix33f& out)
{
    return GaussJordan(m, out);
}

bool KRInverse44GaussJordan(const TKRMatrix44f& m, TKRMatrix44f& out)
{
    return GaussJordan(m, out);
}

bool KRInverseRigid44(const TKRMatrix44f& m, TKRMatrix44f& out)
{
    TKRMatrix44f inv;
    m.TransposeInto(inv);
    SetAffineInverseTranslation(m, inv);
    out = inv;
    return true;
}

bool KRInverseSimilarity44(const TKRMatrix44f& m, TKRMatrix44f& out)
{
    const float q = m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2);
    if (!(q > 0))
        return false;
    TKRMatrix44f inv;
    m.TransposeInto(inv);
    const float r = 1.0f / q;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            inv(i, j) = inv(i, j) * r;
    SetAffineInverseTranslation(m, inv);
    out = inv;
    return true;
}
