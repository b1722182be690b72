/*
 * Converts float vectors, quads and 3x3 matrices to and from text in two forms. The plain form
 * passes numbers straight to the stream and leaves errors in its state. The token form reads
 * through one loop that throws at the first bad number or separator, and writes through one
 * routine over a contiguous array.
 */
#include "KRVectorText.h"

#include "KRToken.h"

namespace {

// Bytes taken as the start of a number, which SkipPlainSeparator therefore returns to the stream.
bool BeginsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// A number must be there: a failed read leaves garbage the caller would keep.
float ReadTokenNumber(TKRiostream& stream)
{
    float value = 0;
    stream.ReadFloat(value);
    if (stream.Failed())
        KRThrowTokenFormatError();
    return value;
}

void ReadTokenComma(TKRiostream& stream)
{
    char c = 0;
    stream.Read(&c, 1);
    // The count catches the end of the input, where no byte arrives to compare.
    if (stream.GetLastCount() != 1 || c != ',')
        KRThrowTokenFormatError();
}

// count numbers with a ',' between each two; store (i, value) keeps each one as soon
// as it is read.
template <class Store> void ReadTokenFloats(TKRiostream& stream, int32_t count, Store store)
{
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            ReadTokenComma(stream);
        // With three wanted, 1,2;3 stores 1 and 2 and then throws at the semicolon, so a caller
        // catching the error holds a half-updated value.
        store(i, ReadTokenNumber(stream));
    }
}

// N comes from the pointer array itself, so the count read cannot disagree with the number of
// targets.
template <int32_t N> void ReadTokenFloatsInto(TKRiostream& stream, float* const (&targets)[N])
{
    ReadTokenFloats(stream, N, [&](int32_t i, float value) { *targets[i] = value; });
}

void WriteTokenFloats(TKRiostream& stream, uint32_t key, int32_t count, const float* values)
{
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    stream.Write(" ", 1);
    for (int32_t i = 0; i < count; ++i) {
        // The comma goes before each value but the first, as ReadTokenFloats expects: three values
        // get two commas.
        if (i > 0)
            stream.Write(",", 1);
        stream.WriteFloat(values[i]);
    }
    stream.ApplyOutputManipulator(KRStreamEndLine);
}

} // namespace

void KRGeometryDetail::SkipPlainSeparator(TKRiostream& stream)
{
    char c = 0;
    stream.Read(&c, 1);
    // For 1,2 the byte is the comma and is dropped. For 1 2 with the space already consumed it is
    // the 2, which must go back or the next number would lose its first digit.
    if (stream.GetLastCount() == 1 && BeginsNumber(c))
        stream.PutBack(c);
}

using KRGeometryDetail::SkipPlainSeparator;

TKRiostream& KRWriteVector2Text(TKRiostream& stream, const TKRVector2f& v)
{
    stream.WriteFloat(v.x);
    stream.WriteChar(',');
    return stream.WriteFloat(v.y);
}

TKRiostream& KRReadVector2Text(TKRiostream& stream, TKRVector2f& v)
{
    stream.ReadFloat(v.x);
    SkipPlainSeparator(stream);
    return stream.ReadFloat(v.y);
}

TKRiostream& KRWriteVector3Text(TKRiostream& stream, const TKRVector3f& v)
{
    stream.WriteFloat(v.x);
    stream.WriteChar(',');
    stream.WriteFloat(v.y);
    stream.WriteChar(',');
    return stream.WriteFloat(v.z);
}

TKRiostream& KRReadVector3Text(TKRiostream& stream, TKRVector3f& v)
{
    stream.ReadFloat(v.x);
    SkipPlainSeparator(stream);
    stream.ReadFloat(v.y);
    SkipPlainSeparator(stream);
    return stream.ReadFloat(v.z);
}

TKRiostream& KRWriteQuadText(TKRiostream& stream, const float (&quad)[4])
{
    // The swap is its own inverse: {10, 20, 30, 40} is written as 20 10 40 30, and KRReadQuadText
    // fills slots 1, 0, 3, 2 to restore it.
    static const int32_t order[] = {1, 0, 3, 2};
    for (int32_t i : order) {
        stream.WriteFloat(quad[i]);
        stream.WriteChar(' ');
    }
    return stream;
}

TKRiostream& KRReadQuadText(TKRiostream& stream, float (&quad)[4])
{
    stream.ReadFloat(quad[1]);
    stream.ReadFloat(quad[0]);
    stream.ReadFloat(quad[3]);
    return stream.ReadFloat(quad[2]);
}

float KRReadFloatText(TKRiostream& stream)
{
    float value = 0;
    // A failure is not reported by the return value, so callers must check the stream's state.
    stream.ReadFloat(value);
    return value;
}

void KRReadFloatPairToken(TKRiostream& stream, float* x, float* y)
{
    float* const targets[] = {x, y};
    ReadTokenFloatsInto(stream, targets);
}

void KRReadVector2Token(TKRiostream& stream, TKRVector2f& v)
{
    KRReadFloatPairToken(stream, &v.x, &v.y);
}

void KRReadFloatTripleToken(TKRiostream& stream, float* x, float* y, float* z)
{
    float* const targets[] = {x, y, z};
    ReadTokenFloatsInto(stream, targets);
}

void KRReadVector3Token(TKRiostream& stream, TKRVector3f& v)
{
    KRReadFloatTripleToken(stream, &v.x, &v.y, &v.z);
}

void KRReadFloatQuadToken(TKRiostream& stream, float* a, float* b, float* c, float* d)
{
    float* const targets[] = {a, b, c, d};
    ReadTokenFloatsInto(stream, targets);
}

void KRReadFloatArrayToken(TKRiostream& stream, int32_t count, float* values)
{
    // The caller provides room for count floats in values.
    ReadTokenFloats(stream, count, [&](int32_t i, float value) { values[i] = value; });
}

void KRReadMatrix33Token(TKRiostream& stream, TKRMatrix33f& m)
{
    KRReadFloatArrayToken(stream, 9, m.Data());
}

void KRWriteFloatPairToken(TKRiostream& stream, uint32_t key, float x, float y)
{
    const float values[] = {x, y};
    WriteTokenFloats(stream, key, 2, values);
}

void KRWriteVector2Token(TKRiostream& stream, uint32_t key, const TKRVector2f& v)
{
    KRWriteFloatPairToken(stream, key, v.x, v.y);
}

void KRWriteFloatTripleToken(TKRiostream& stream, uint32_t key, float x, float y, float z)
{
    const float values[] = {x, y, z};
    WriteTokenFloats(stream, key, 3, values);
}

void KRWriteVector3Token(TKRiostream& stream, uint32_t key, const TKRVector3f& v)
{
    KRWriteFloatTripleToken(stream, key, v.x, v.y, v.z);
}

void KRWriteFloatQuadToken(TKRiostream& stream, uint32_t key, float a, float b, float c, float d)
{
    const float values[] = {a, b, c, d};
    WriteTokenFloats(stream, key, 4, values);
}

void KRWriteMatrix33Token(TKRiostream& stream, uint32_t key, const TKRMatrix33f& m)
{
    // Takes the elements in Data() order, the order KRReadMatrix33Token stores them in, so each
    // returns to its own place.
    WriteTokenFloats(stream, key, 9, m.Data());
}
