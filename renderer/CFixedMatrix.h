// A 2 x 3 matrix of 16.16 entries: a point maps to (a x + c y + tx, b x + d y + ty).
// Products are truncated toward zero; the inverse forms compute in double and round.
#pragma once

#include <cstdint>

#include "CFixedPoint.h"
#include "CFixedRect.h"

struct CFixedMatrix {
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t d;
    int32_t tx;
    int32_t ty;

    void Set(int32_t na, int32_t nb, int32_t nc, int32_t nd, int32_t ntx, int32_t nty)
    {
        a = na;
        b = nb;
        c = nc;
        d = nd;
        tx = ntx;
        ty = nty;
    }
    void SetIdentity() { Set(KRFixedOne, 0, 0, KRFixedOne, 0, 0); }
    void Get(int32_t& oa, int32_t& ob, int32_t& oc, int32_t& od, int32_t& otx, int32_t& oty) const
    {
        oa = a;
        ob = b;
        oc = c;
        od = d;
        otx = tx;
        oty = ty;
    }

    // A translation applied after the matrix.
    void Translate(const CFixedPoint& v)
    {
        tx = KRRectDetail::Add(tx, v.x);
        ty = KRRectDetail::Add(ty, v.y);
    }

    CFixedPoint TransformPoint(const CFixedPoint& p) const;
    void TransformPointTo(const CFixedPoint& p, CFixedPoint& q) const { q = TransformPoint(p); }
    CFixedPoint TransformVector(const CFixedPoint& v) const;
    // (0, 0) for a singular matrix.
    CFixedPoint InverseTransformPoint(const CFixedPoint& p) const;
    CFixedPoint InverseTransformVector(const CFixedPoint& v) const;
    // The bounding box of the four mapped corners; an empty rectangle stays as it is.
    void TransformRect(CFixedRect& r) const;
    void InverseTransformRect(CFixedRect& r) const;

    // A singular matrix becomes the zero matrix.
    void Invert();
    // |a d - c b| in units, each product truncated to 16.16 first.
    float GetDeterminant() const;
    // sqrt of that determinant, rounded to 16.16: the mean scale factor.
    int32_t GetScale() const;
    // The matrix followed by a scaling by f about centre.
    void ScaleAbout(int32_t f, const CFixedPoint& centre);
    // this x m: m is applied first.
    void Concat(const CFixedMatrix& m);

private:
    // a d - b c in units (entries / 65536), computed in double.
    double UnitDeterminant() const;
};
