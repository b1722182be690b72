/*
 * Maps points, vectors and rectangles through a 2 x 3 matrix and back, and combines or inverts
 * such matrices. The forward maps work in integers, while the inverse ones share UnitDeterminant
 * and divide in double, rounding once at the end. Rectangles go through the point maps corner by
 * corner. Vectors ignore the translation.
 */
#include "CFixedMatrix.h"

#include <cmath>

namespace {

constexpr double kUnit = 1.0 / 65536.0;

int32_t Sum(int32_t p, int32_t q) { return KRRectDetail::Add(p, q); }

// trunc((p q + r s) / 65536), the sum taken before truncating.
int32_t MulSum(int32_t p, int32_t q, int32_t r, int32_t s)
{
    return static_cast<int32_t>((static_cast<int64_t>(p) * q + static_cast<int64_t>(r) * s) /
                                65536);
}

template <class F> void MapCorners(CFixedRect& r, F map)
{
    if (r.IsEmpty())
        return;
    // The corners are copied first because r is emptied and then rebuilt from their images. All
    // four are needed: under a rotation any of them can become an extreme.
    const CFixedPoint corners[4] = {r.TopLeft(), r.TopRight(), r.BottomRight(), r.BottomLeft()};
    r.SetEmpty();
    for (const CFixedPoint& p : corners)
        KRExtendBounds(r, map(p));
}

} // namespace

CFixedPoint CFixedMatrix::TransformPoint(const CFixedPoint& p) const
{
    if (b == 0 && c == 0) {
        if (a == KRFixedOne && d == KRFixedOne)
            return CFixedPoint(Sum(p.x, tx), Sum(p.y, ty));
        return CFixedPoint(Sum(KRFixedMul(a, p.x), tx), Sum(KRFixedMul(d, p.y), ty));
    }
    return CFixedPoint(Sum(MulSum(a, p.x, c, p.y), tx), Sum(MulSum(b, p.x, d, p.y), ty));
}

CFixedPoint CFixedMatrix::TransformVector(const CFixedPoint& v) const
{
    // Each product is truncated by itself, so the result can differ by a unit from TransformPoint:
    // with a = c = 0x8000 and x = y = 1, MulSum gives 1 and this gives 0.
    return CFixedPoint(Sum(KRFixedMul(a, v.x), KRFixedMul(c, v.y)),
                       Sum(KRFixedMul(d, v.y), KRFixedMul(b, v.x)));
}

double CFixedMatrix::UnitDeterminant() const
{
    return (a * kUnit) * (d * kUnit) - (b * kUnit) * (c * kUnit);
}

CFixedPoint CFixedMatrix::InverseTransformVector(const CFixedPoint& v) const
{
    const double det = UnitDeterminant();
    if (det == 0.0)
        return CFixedPoint(0, 0);
    const double x = v.x * kUnit;
    const double y = v.y * kUnit;
    // The adjugate over the determinant: a scale of 2.0 on both axes takes x = 1.0 to 2 x 1 / 4 =
    // 0.5.
    return CFixedPoint(KRRoundToFixed((d * kUnit * x - c * kUnit * y) / det),
                       KRRoundToFixed((a * kUnit * y - b * kUnit * x) / det));
}

CFixedPoint CFixedMatrix::InverseTransformPoint(const CFixedPoint& p) const
{
    if (UnitDeterminant() == 0.0)
        return CFixedPoint(0, 0);
    return InverseTransformVector(
        CFixedPoint(KRRectDetail::Sub(p.x, tx), KRRectDetail::Sub(p.y, ty)));
}

void CFixedMatrix::TransformRect(CFixedRect& r) const
{
    MapCorners(r, [this](const CFixedPoint& p) { return TransformPoint(p); });
}

void CFixedMatrix::InverseTransformRect(CFixedRect& r) const
{
    MapCorners(r, [this](const CFixedPoint& p) { return InverseTransformPoint(p); });
}

void CFixedMatrix::Invert()
{
    const double det = UnitDeterminant();
    if (det == 0.0) {
        Set(0, 0, 0, 0, 0, 0);
        return;
    }
    const double ia = d * kUnit / det;
    const double ib = -b * kUnit / det;
    const double ic = -c * kUnit / det;
    const double id = a * kUnit / det;
    const double x = tx * kUnit;
    const double y = ty * kUnit;
    // The new translation is the old one sent through the unrounded inverse and negated. A scale
    // of 2.0 with tx = 3.0 gives a scale of 0.5 and tx = -1.5.
    Set(KRRoundToFixed(ia), KRRoundToFixed(ib), KRRoundToFixed(ic), KRRoundToFixed(id),
        KRRoundToFixed(-(ia * x + ic * y)), KRRoundToFixed(-(ib * x + id * y)));
}

float CFixedMatrix::GetDeterminant() const
{
    // Truncating the products can give 0 where UnitDeterminant does not: a = d = 0xFF makes 65025
    // / 65536, which is cut to 0.
    const int32_t det = KRRectDetail::Sub(KRFixedMul(a, d), KRFixedMul(c, b));
    return static_cast<float>(std::fabs(det * kUnit));
}

int32_t CFixedMatrix::GetScale() const
{
    // Scales of 2.0 and 8.0 along the axes give sqrt(16) = 4.0; a mirrored matrix gives the same,
    // the determinant being absolute.
    return KRRoundToFixed(std::sqrt(static_cast<double>(GetDeterminant())));
}

void CFixedMatrix::ScaleAbout(int32_t f, const CFixedPoint& centre)
{
    a = KRFixedMul(a, f);
    b = KRFixedMul(b, f);
    c = KRFixedMul(c, f);
    d = KRFixedMul(d, f);
    const int32_t rest = KRRectDetail::Sub(KRFixedOne, f);
    // Equals centre + f (tx - centre). With f = 2.0, centre 10 and tx 4, it is 4 - 1 x 6 = -2.
    tx = Sum(tx, KRFixedMul(rest, KRRectDetail::Sub(centre.x, tx)));
    ty = Sum(ty, KRFixedMul(rest, KRRectDetail::Sub(centre.y, ty)));
}

void CFixedMatrix::Concat(const CFixedMatrix& m)
{
    // The old entries are needed throughout, as a is overwritten before c is computed from it.
    const CFixedMatrix t = *this;
    a = Sum(KRFixedMul(t.a, m.a), KRFixedMul(t.c, m.b));
    b = Sum(KRFixedMul(t.b, m.a), KRFixedMul(t.d, m.b));
    c = Sum(KRFixedMul(t.a, m.c), KRFixedMul(t.c, m.d));
    d = Sum(KRFixedMul(t.b, m.c), KRFixedMul(t.d, m.d));
    // The translation of m passes through the old linear part before the old translation is added:
    // scale 2.0 and tx 5 with m.tx 3 give 11.
    tx = Sum(Sum(KRFixedMul(t.a, m.tx), KRFixedMul(t.c, m.ty)), t.tx);
    ty = Sum(Sum(KRFixedMul(t.b, m.tx), KRFixedMul(t.d, m.ty)), t.ty);
}
