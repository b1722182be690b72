// Affine transforms in 4 × 4 float matrices (and 3 × 3 ones for two dimensions) on row
// vectors: v' = v M, rows 0 to 2 the images of the axes, row 3 the translation, column
// 3 (0, 0, 0, 1). Angles are radians passed by address; axes are named by their
// character codes 'X', 'Y' and 'Z', and any other code changes nothing. Two rotation
// forms occur: the builders make Q (y towards z about X, z towards x about Y, x towards
// y about Z); the in-place rotations apply R, its transpose.
#pragma once

#include <cstdint>

#include "KRMatrix.h"
#include "KRVector.h"

constexpr int32_t KRAxisX = 'X';
constexpr int32_t KRAxisY = 'Y';
constexpr int32_t KRAxisZ = 'Z';

// ---- in place: Pre multiplies on the left (M <- A M), Post on the right (M <- M A)

void KRMatrixPreScale(TKRMatrix44f& m, float sx, float sy, float sz);
void KRMatrixPostScale(TKRMatrix44f& m, float sx, float sy, float sz);
void KRMatrixPreRotate(TKRMatrix44f& m, int32_t axis, const float* angle);
void KRMatrixPostRotate(TKRMatrix44f& m, int32_t axis, const float* angle);
// With the negated angle: the builder form Q.
void KRMatrixPreRotateBack(TKRMatrix44f& m, int32_t axis, const float* angle);
void KRMatrixPostRotateBack(TKRMatrix44f& m, int32_t axis, const float* angle);
void KRMatrixPreTranslate(TKRMatrix44f& m, float tx, float ty, float tz);
void KRMatrixPostTranslate(TKRMatrix44f& m, float tx, float ty, float tz);
// The forms for matrices kept on column vectors (translation in column 3).
void KRMatrixPreTranslateColumn(TKRMatrix44f& m, float tx, float ty, float tz);
void KRMatrixPostTranslateColumn(TKRMatrix44f& m, float tx, float ty, float tz);

// ---- builders: each overwrites the whole matrix

void KRMakeScaleMatrix(TKRMatrix44f& m, float sx, float sy, float sz);
void KRMakeTranslationMatrix(TKRMatrix44f& m, float tx, float ty, float tz);
void KRMakeAxisRotationMatrix(TKRMatrix44f& m, int32_t axis, const float* angle);
// About any axis; a zero axis rotates about z.
void KRMakeAxisAngleMatrix(TKRMatrix44f& m, const TKRVector3f& axis, const float* angle);

// ---- products and transforms: every input is read before the output is written

// a then b; column 3 of either is never read.
void KRConcatAffine44(const TKRMatrix44f& a, const TKRMatrix44f& b, TKRMatrix44f& out);
void KRConcatAffine33(const TKRMatrix33f& a, const TKRMatrix33f& b, TKRMatrix33f& out);
// w exactly 1 adds the translation, exactly 0 leaves it out, any other w adds w times
// it; out.w is in.w.
void KRTransformVector4(const TKRVector4f& in, const TKRMatrix44f& m, TKRVector4f& out);
void KRTransformVector3(const TKRVector3f& in, float w, const TKRMatrix44f& m, TKRVector3f& out);
// (x, y, w) through a 3 × 3 matrix, w copied.
void KRTransformVector2W(const float (&in)[3], const TKRMatrix33f& m, float (&out)[3]);
void KRTransformPoint2(const TKRVector2f& in, float w, const TKRMatrix33f& m, TKRVector2f& out);
// (v · row 0, v · row 1, v · row 2): undoes a pure rotation.
void KRTransformByTranspose(const TKRMatrix44f& m, const TKRVector3f& v, TKRVector3f& out);

// ---- frames and angles

// A right-handed frame whose z axis is the direction; a direction shorter than 1e-5
// gives the standard axes.
void KRMakeFrameFromDirection(const TKRVector3f& direction, TKRVector3f& x, TKRVector3f& y,
                              TKRVector3f& z);
// Three axes made orthonormal and right-handed again.
void KROrthonormalizeAxes(TKRVector3f& x, TKRVector3f& y, TKRVector3f& z);
void KRMatrix33FromDirection(const TKRVector3f& direction, TKRMatrix33f& m);
void KRMatrix44FromDirection(const TKRVector3f& direction, TKRMatrix44f& m);
// The angles about x, then y, then z (fixed axes) of a rotation; in gimbal position
// (|cos y| <= 1e-4) z is 0 and x takes the rest.
void KRMatrixToAngles(const TKRMatrix44f& m, float* ax, float* ay, float* az);
void KRAnglesToMatrix(TKRMatrix44f& m, const float* ax, const float* ay, const float* az);
// The camera at eye looking at target (its x axis right, y up, looking along -z) and
// its rigid inverse, the view; always true.
bool KRMakeLookAtMatrices(const TKRVector3f& eye, const TKRVector3f& target, const TKRVector3f& up,
                          TKRMatrix44f& camera, TKRMatrix44f& view);
