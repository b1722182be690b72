// A matrix taken apart: optional flips, the axis scales sx and sy, a shear, a uniform
// scale, a rotation angle in radians and a translation in pixels. It stands for
//   a = cos scale sx,                   b = -sin scale sx,
//   c = (cos shear + sin) scale sy,     d = (cos - sin shear) scale sy,
// with a and b negated under flipX and c and d under flipY.
#pragma once

#include <cstdint>

#include "CFixedMatrix.h"

struct CTransformParts {
    uint8_t flipX;
    uint8_t flipY;
    double sx;
    double sy;
    double shear;
    double scale;
    double angle;
    double tx;
    double ty;

    // The identity parts.
    CTransformParts();
    void Set(bool nflipX, bool nflipY, double nsx, double nsy, double nshear, double nscale,
             double nangle, double ntx, double nty);

    // Never sets flipX; a negative y scale comes back as flipY. A matrix whose first
    // column is zero gives scale 0 with the other linear parts left at the identity.
    void FromMatrix(const CFixedMatrix& m);
    // Each entry rounded to 16.16.
    void ToMatrix(CFixedMatrix& m) const;
    void TransformPoint(double& x, double& y) const;
    void TransformVector(double& x, double& y) const;

    bool IsSimilarity() const;
    bool IsTranslation() const;

private:
    // The four linear entries in units.
    void Linear(double& a, double& b, double& c, double& d) const;
};
