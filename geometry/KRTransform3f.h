// An affine transform on column vectors, p -> M p + t (the columns of M are the images
// of the axes), and the cubic segment built from end points and end tangents.
#pragma once

#include "KRMatrix.h"
#include "KRVector.h"

class TKRTransform3f {
public:
    TKRTransform3f() { SetIdentity(); }

    void SetIdentity();
    // The axes become the matrix's columns.
    void Set(const TKRVector3f& xAxis, const TKRVector3f& yAxis, const TKRVector3f& zAxis,
             const TKRVector3f& origin);

    const TKRMatrix33f& GetMatrix() const { return fMatrix; }
    TKRMatrix33f& GetMatrix() { return fMatrix; }
    const TKRVector3f& GetTranslation() const { return fTranslation; }
    TKRVector3f& GetTranslation() { return fTranslation; }

    // Exactly the identity matrix and no translation.
    bool IsIdentity() const;
    bool operator==(const TKRTransform3f& other) const;
    bool operator!=(const TKRTransform3f& other) const { return !(*this == other); }

    // The matrix inverted by its adjugate (the identity when singular, with *ok false)
    // and the translation undone; with ok given and false the translation stays 0.
    TKRTransform3f& Inverse(TKRTransform3f& out, bool* ok) const;

private:
    TKRMatrix33f fMatrix;
    TKRVector3f fTranslation;
};

// out = M p + t; out may be p.
TKRVector3f& KRApplyTransform3f(TKRVector3f& out, const TKRTransform3f& transform,
                                const TKRVector3f& p);
// b first, then a; out may be a or b.
TKRTransform3f& KRConcatTransforms3f(TKRTransform3f& out, const TKRTransform3f& a,
                                     const TKRTransform3f& b);

// A cubic Bezier segment from its end points and the handle vectors at them (not
// scaled by a third).
class TKRCubicSegment3f {
public:
    TKRCubicSegment3f(const TKRVector3f& start, const TKRVector3f& startTangent,
                      const TKRVector3f& endTangent, const TKRVector3f& end);

    const TKRVector3f& GetPoint(int32_t i) const { return fPoints[i & 3]; }

private:
    TKRVector3f fPoints[4];
};
