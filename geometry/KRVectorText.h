// Float vectors and matrices as text: plain stream text (numbers and one separator
// byte between them) and token values, where a compound value is one entry line with
// its components joined by ','. The numbers are the stream's own float text, so their
// digits follow the stream's precision.
#pragma once

#include <cstdint>

#include "KRMatrix.h"
#include "KRTokenValues.h"
#include "KRVector.h"
#include "KRiostream.h"

// ---- plain text. The readers take any one byte between two numbers (a white space
// the number reader already consumed counts as that byte) and leave failures in the
// stream's state.

TKRiostream& KRWriteVector2Text(TKRiostream& stream, const TKRVector2f& v); // x,y
TKRiostream& KRReadVector2Text(TKRiostream& stream, TKRVector2f& v);
TKRiostream& KRWriteVector3Text(TKRiostream& stream, const TKRVector3f& v); // x,y,z
TKRiostream& KRReadVector3Text(TKRiostream& stream, TKRVector3f& v);
// f1 f0 f3 f2, each followed by a space: the two pairs swapped.
TKRiostream& KRWriteQuadText(TKRiostream& stream, const float (&quad)[4]);
TKRiostream& KRReadQuadText(TKRiostream& stream, float (&quad)[4]);
float KRReadFloatText(TKRiostream& stream);

namespace KRGeometryDetail {
// The one byte between two plain numbers. When the number reader has already taken a
// white-space separator, the byte read begins the next number and goes back.
void SkipPlainSeparator(TKRiostream& stream);
} // namespace KRGeometryDetail

// ---- token values. The readers are called after the key and raise the token format
// error (KRErrBadFormat) when a separator is not ',' or a number is missing; each
// component is stored as soon as it is read.

void KRReadFloatPairToken(TKRiostream& stream, float* x, float* y);
void KRReadVector2Token(TKRiostream& stream, TKRVector2f& v);
void KRReadFloatTripleToken(TKRiostream& stream, float* x, float* y, float* z);
void KRReadVector3Token(TKRiostream& stream, TKRVector3f& v);
void KRReadFloatQuadToken(TKRiostream& stream, float* a, float* b, float* c, float* d);
// Reads nothing for a count below 1.
void KRReadFloatArrayToken(TKRiostream& stream, int32_t count, float* values);
// The nine elements row by row: eight separators.
void KRReadMatrix33Token(TKRiostream& stream, TKRMatrix33f& m);

// The writers lay out the whole entry: indentation, key, a space, the value, CR LF.
// KRWriteFloatArrayToken of the token layer is the array form.
inline void KRWriteFloatValueToken(TKRiostream& stream, uint32_t key, float value)
{
    KRWriteFloatToken(stream, key, value);
}
void KRWriteFloatPairToken(TKRiostream& stream, uint32_t key, float x, float y);
void KRWriteVector2Token(TKRiostream& stream, uint32_t key, const TKRVector2f& v);
void KRWriteFloatTripleToken(TKRiostream& stream, uint32_t key, float x, float y, float z);
void KRWriteVector3Token(TKRiostream& stream, uint32_t key, const TKRVector3f& v);
void KRWriteFloatQuadToken(TKRiostream& stream, uint32_t key, float a, float b, float c, float d);
void KRWriteMatrix33Token(TKRiostream& stream, uint32_t key, const TKRMatrix33f& m);
