/*
 * Inverts, applies and chains affine maps, and turns end points with tangents into cubic control
 * points. Chaining rests on point application: the translation of the product is one operand's
 * translation sent through the other operand.
 */
#include "KRTransform3f.h"

#include "KRVectorOps.h"

using namespace KRGeometryDetail;

void TKRTransform3f::SetIdentity()
{
    fMatrix = TKRMatrix33f::kIdentity;
    fTranslation = TKRVector3f::kZero;
}

void TKRTransform3f::Set(const TKRVector3f& xAxis, const TKRVector3f& yAxis,
                         const TKRVector3f& zAxis, const TKRVector3f& origin)
{
    fMatrix.SetColumns(xAxis, yAxis, zAxis);
    fTranslation = origin;
}

bool TKRTransform3f::IsIdentity() const
{
    return fMatrix.IsIdentity() && fTranslation.x == 0 && fTranslation.y == 0 &&
           fTranslation.z == 0;
}

bool TKRTransform3f::operator==(const TKRTransform3f& other) const
{
    return fMatrix.IsEqual(other.fMatrix, 0) && fTranslation.IsEqual(other.fTranslation, 0);
}

TKRTransform3f& TKRTransform3f::Inverse(TKRTransform3f& out, bool* ok) const
{
    // Copied first, since out may be this object and the next line would wipe it.
    const TKRTransform3f source = *this;
    out.SetIdentity();
    out.fMatrix = source.fMatrix.Inverse(ok);
    if (ok == nullptr || *ok) {
        // Solving q = M p + t for p gives M⁻¹ q - M⁻¹ t, so the new translation is the old one
        // times the inverse, negated.
        KRMultiply(out.fTranslation, out.fMatrix, source.fTranslation);
        out.fTranslation.Negate();
    }
    return out;
}

TKRVector3f& KRApplyTransform3f(TKRVector3f& out, const TKRTransform3f& transform,
                                const TKRVector3f& p)
{
    KRMultiply(out, transform.GetMatrix(), p);
    out += transform.GetTranslation();
    return out;
}

TKRTransform3f& KRConcatTransforms3f(TKRTransform3f& out, const TKRTransform3f& a,
                                     const TKRTransform3f& b)
{
    TKRTransform3f r;
    r.GetMatrix().SetProduct(a.GetMatrix(), b.GetMatrix());
    KRApplyTransform3f(r.GetTranslation(), a, b.GetTranslation());
    out = r;
    return out;
}

TKRCubicSegment3f::TKRCubicSegment3f(const TKRVector3f& start, const TKRVector3f& startTangent,
                                     const TKRVector3f& endTangent, const TKRVector3f& end)
{
    fPoints[0] = start;
    fPoints[1] = Sum(start, startTangent);
    // The end tangent points along the direction of travel, so this handle lies behind the end:
    // end 10 with tangent 3 puts it at 7.
    fPoints[2] = Difference(end, endTangent);
    fPoints[3] = end;
}
