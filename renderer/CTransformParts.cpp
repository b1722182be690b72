/*
 * Takes a fixed-point matrix apart into flips, scales, shear, angle and translation, and puts such
 * parts together again. FromMatrix reads the angle and uniform scale off the first column and the
 * rest off the second, while Linear is the inverse that ToMatrix and the two transform methods
 * share. Work is done in doubles; 16.16 is met only on the way in and out.
 */
#include "CTransformParts.h"

#include <cmath>

namespace {

constexpr double kUnit = 1.0 / 65536.0;
constexpr double kShearEpsilon = 1e-6;

} // namespace

CTransformParts::CTransformParts() { Set(false, false, 1.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0); }

void CTransformParts::Set(bool nflipX, bool nflipY, double nsx, double nsy, double nshear,
                          double nscale, double nangle, double ntx, double nty)
{
    flipX = nflipX ? 1 : 0;
    flipY = nflipY ? 1 : 0;
    sx = nsx;
    sy = nsy;
    shear = nshear;
    scale = nscale;
    angle = nangle;
    tx = ntx;
    ty = nty;
}

void CTransformParts::FromMatrix(const CFixedMatrix& m)
{
    // Set first, so that both early returns leave defined parts and the translation.
    Set(false, false, 1.0, 1.0, 0.0, 1.0, 0.0, m.tx * kUnit, m.ty * kUnit);
    const double a = m.a * kUnit;
    const double b = m.b * kUnit;
    const double c = m.c * kUnit;
    const double d = m.d * kUnit;
    scale = std::sqrt(a * a + b * b);
    if (scale == 0.0)
        return;
    const double cosine = a / scale;
    // b holds -sin times scale, hence the sign. A mirror in x (a = -1, d = 1) comes out as half a
    // turn with flipY.
    const double sine = -b / scale;
    angle = std::atan2(sine, cosine);
    // The shear terms cancel in this sum, leaving scale times sy, negative when the matrix
    // mirrors. For a = 2, b = 0, c = 1, d = 4 it is 4, so sy is 2 and the shear 0.25.
    const double e = c * sine + d * cosine;
    // A singular matrix has no second axis: it keeps sy 0 and no shear.
    if (e == 0.0) {
        sy = 0.0;
        return;
    }
    sy = e / scale;
    if (sy < 0.0) {
        sy = -sy;
        flipY = 1;
    }
    // Both forms are the shear; dividing by the larger of cos and sin keeps the
    // rounding of the 16.16 entries from growing near a quarter turn.
    if (std::fabs(cosine) >= std::fabs(sine))
        shear = (c / e - sine) / cosine;
    else
        shear = -(d / e - cosine) / sine;
    // Clears rounding noise, because IsSimilarity tests the shear against exactly 0.
    if (std::fabs(shear) <= kShearEpsilon)
        shear = 0.0;
}

void CTransformParts::Linear(double& a, double& b, double& c, double& d) const
{
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    a = cosine * scale * sx;
    b = -sine * scale * sx;
    c = (cosine * shear + sine) * scale * sy;
    d = (cosine - sine * shear) * scale * sy;
    if (flipX) {
        a = -a;
        b = -b;
    }
    if (flipY) {
        c = -c;
        d = -d;
    }
}

void CTransformParts::ToMatrix(CFixedMatrix& m) const
{
    double a, b, c, d;
    Linear(a, b, c, d);
    m.Set(KRRoundToFixed(a), KRRoundToFixed(b), KRRoundToFixed(c), KRRoundToFixed(d),
          KRRoundToFixed(tx), KRRoundToFixed(ty));
}

void CTransformParts::TransformVector(double& x, double& y) const
{
    double a, b, c, d;
    Linear(a, b, c, d);
    // y still needs the old x, so the new one waits in nx.
    const double nx = a * x + c * y;
    y = b * x + d * y;
    x = nx;
}

void CTransformParts::TransformPoint(double& x, double& y) const
{
    TransformVector(x, y);
    x += tx;
    y += ty;
}

bool CTransformParts::IsSimilarity() const
{
    return !flipX && !flipY && sx == 1.0 && sy == 1.0 && shear == 0.0;
}

bool CTransformParts::IsTranslation() const
{
    return IsSimilarity() && scale == 1.0 && angle == 0.0;
}
