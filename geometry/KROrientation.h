// A rotation with a handedness flag, so that left-handed axes (a rotation with z
// mirrored) can be stored, interpolated and given back, and a cache of the axes it was
// last set from. Text form: the quaternion's w, x, y, z and the flag, separated by
// commas.
#pragma once

#include "KRQuaternion.h"
#include "KRVector.h"
#include "KRiostream.h"

class TKROrientation {
public:
    TKROrientation() = default;

    // Keeps the axes; a negative determinant stores the rotation of the axes with their
    // z components negated, and the flag. A determinant of 0 is right-handed.
    void SetAxes(const TKRVector3f& i, const TKRVector3f& j, const TKRVector3f& k);
    // The cached axes, or those of the rotation (z negated when mirrored).
    void GetAxes(TKRVector3f& i, TKRVector3f& j, TKRVector3f& k) const;

    const TKRQuaternionf& GetRotation() const { return fRotation; }
    void SetRotation(const TKRQuaternionf& rotation);
    bool IsMirrored() const { return fMirrored != 0; }
    void SetMirrored(bool mirrored);
    bool HasCachedAxes() const { return fAxesValid != 0; }

    // The flags and the quaternions exactly; the cache is not compared.
    bool operator==(const TKROrientation& other) const;
    bool operator!=(const TKROrientation& other) const { return !(*this == other); }

    // Along the great arc from a to b; a's flag.
    void Interpolate(float t, const TKROrientation& a, const TKROrientation& b);
    // (a - b) t component by component, not normalised; a's flag.
    void SetScaledDifference(float t, const TKROrientation& a, const TKROrientation& b);

private:
    TKRQuaternionf fRotation{0, 0, 0, 1};
    uint8_t fMirrored = 0;
    uint8_t fAxesValid = 0;
    TKRVector3f fI, fJ, fK;
};

// The determinant of the matrix with rows i, j, k.
float KRAxesDeterminant(const TKRVector3f& i, const TKRVector3f& j, const TKRVector3f& k);

// w,x,y,z. The reader takes any one byte between two numbers.
TKRiostream& KRWriteQuaternionText(TKRiostream& stream, const TKRQuaternionf& q);
TKRiostream& KRReadQuaternionText(TKRiostream& stream, TKRQuaternionf& q);
// The quaternion, then ",1" when mirrored or ",0". Without the comma the byte read goes
// back and the flag stays; the cached axes no longer count.
TKRiostream& KRWriteOrientation(TKRiostream& stream, const TKROrientation& orientation);
TKRiostream& KRReadOrientation(TKRiostream& stream, TKROrientation& orientation);
