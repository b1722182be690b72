// The token stream's lists, arrays and counted value lists. Lists and arrays share one
// layout in two forms. The block form: the key and "{", the count, then the elements
// one a line, the closing brace directly after the last. The inline form: the key, a
// space, the count and the elements, all separated by ',' on one line; readers also
// take blanks for the commas.
#include <cstdint>

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenArray.h"
#include "KRiostream.h"
#include "sharedimplementation/ShTokenStream.h"

namespace {

void EndLine(TKRiostream& stream) { stream.ApplyOutputManipulator(KRStreamEndLine); }

// Before an inline element: a ',' is taken, anything else put back.
void SkipInlineSeparator(TKRiostream& stream)
{
    char c = 0;
    stream.GetByte(c);
    if (stream.IsClear() && c != ',')
        stream.PutBack(c);
}

void ReadVectorElement(TKRiostream& stream, TShVector& vector)
{
    // Whatever the two separator bytes are.
    char separator = 0;
    stream.ReadFloat(vector.x);
    stream.GetByte(separator);
    stream.ReadFloat(vector.y);
    stream.GetByte(separator);
    stream.ReadFloat(vector.z);
}

// Between two counted values exactly one byte, a ','.
bool TakeComma(TKRiostream& stream)
{
    char c = 0;
    stream.GetByte(c);
    return stream.IsClear() && c == ',';
}

// The stream's number reads consume the blank that ends a number: after a value that
// a blank ended, the byte where the ',' must stand was a blank.
bool EndedByBlank(TKRiostream& stream)
{
    const int32_t here = stream.Tell();
    if (here <= 0)
        return false;
    stream.Seek(here - 1, 0);
    char c = 0;
    stream.GetByte(c);
    const bool blank = stream.IsClear() && stream.IsSeparator(c);
    stream.Seek(here, 0);
    return blank;
}

template <class T> using TReadOperation = TKRiostream& (TKRiostream::*)(T&);
template <class T> using TWriteOperation = TKRiostream& (TKRiostream::*)(T);

template <class T, TReadOperation<T> Read>
KRErr ReadValues(TKRiostream* stream, int32_t count, T* values)
{
    if (count <= 0)
        return KRNoErr;
    if (!stream || !values)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && !TakeComma(*stream))
            return 1;
        (stream->*Read)(values[i]);
        // The end of the data after the last value is no failure; a value that is no
        // number is.
        if (stream->Failed())
            return 1;
        if (i + 1 < count && EndedByBlank(*stream))
            return 1;
    }
    return KRNoErr;
}

template <class T, TWriteOperation<T> Write>
KRErr WriteValues(TKRiostream* stream, int32_t count, const T* values)
{
    if (count <= 0)
        return KRNoErr;
    if (!stream || !values)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            stream->Write(",", 1);
        (stream->*Write)(values[i]);
    }
    EndLine(*stream);
    return KRNoErr;
}

} // namespace

int32_t ShTokenStream::ReadCount(TKRiostream& stream, bool elementsTakeBytes)
{
    int32_t count = 0;
    stream.ReadLong(count);
    // A negative count would size the target to billions of elements.
    if (count < 0)
        KR_THROW(KRErrBadFormat);
    if (elementsTakeBytes)
        KRCheckTokenArrayCount(stream, count);
    return count;
}

void ShTokenStream::WriteListStart(TKRiostream& stream, uint32_t key, int32_t count, bool inBlock)
{
    if (inBlock) {
        KRWriteBeginBlock(stream, key, false);
        stream.WriteLong(count);
        if (count > 0)
            EndLine(stream);
        return;
    }
    KRRequireWritableKey(key);
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    stream.Write(" ", 1);
    stream.WriteLong(count);
    if (count > 0)
        stream.Write(",", 1);
}

void ShTokenStream::WriteListSeparator(TKRiostream& stream, bool inBlock)
{
    if (inBlock)
        EndLine(stream);
    else
        stream.Write(",", 1);
}

void ShTokenStream::WriteListEnd(TKRiostream& stream, bool inBlock)
{
    if (inBlock)
        KRWriteEndBlock(stream);
    else
        EndLine(stream);
}

// ---- arrays

bool ShTokenStream::ReadLongArray(TKRArray<int32_t>& array, bool inBlock)
{
    TKRiostream& stream = Stream(ShTokenLineReadArray);
    if (inBlock)
        KRReadBeginBlock(stream);
    const int32_t count = ReadCount(stream, true);
    if (!array.SetCount(static_cast<uint32_t>(count)))
        KR_THROW(KRErrOutOfMemory);
    for (int32_t i = 0; i < count; ++i) {
        if (!inBlock)
            SkipInlineSeparator(stream);
        int32_t value = 0;
        stream.ReadLong(value);
        array[static_cast<uint32_t>(i)] = value;
    }
    if (inBlock) {
        KRReadEndBlock(stream);
        return true;
    }
    return !stream.Failed();
}

bool ShTokenStream::ReadVectorArray(TKRArray<TShVector>& array, bool inBlock)
{
    TKRiostream& stream = Stream(ShTokenLineReadArray);
    if (inBlock)
        KRReadBeginBlock(stream);
    const int32_t count = ReadCount(stream, true);
    if (!array.SetCount(static_cast<uint32_t>(count)))
        KR_THROW(KRErrOutOfMemory);
    for (int32_t i = 0; i < count; ++i) {
        if (!inBlock)
            SkipInlineSeparator(stream);
        TShVector vector = {0.0f, 0.0f, 0.0f};
        ReadVectorElement(stream, vector);
        array[static_cast<uint32_t>(i)] = vector;
    }
    if (inBlock) {
        KRReadEndBlock(stream);
        return true;
    }
    return !stream.Failed();
}

void ShTokenStream::WriteLongArray(uint32_t key, const TKRArray<int32_t>& array, bool inBlock)
{
    TKRiostream& stream = Stream(ShTokenLineWriteArray);
    const int32_t count = static_cast<int32_t>(array.GetCount());
    WriteListStart(stream, key, count, inBlock);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            WriteListSeparator(stream, inBlock);
        stream.WriteLong(array[static_cast<uint32_t>(i)]);
    }
    WriteListEnd(stream, inBlock);
}

void ShTokenStream::WriteVectorArray(uint32_t key, const TKRArray<TShVector>& array, bool inBlock)
{
    TKRiostream& stream = Stream(ShTokenLineWriteArray);
    const int32_t count = static_cast<int32_t>(array.GetCount());
    WriteListStart(stream, key, count, inBlock);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            WriteListSeparator(stream, inBlock);
        const TShVector& vector = array[static_cast<uint32_t>(i)];
        stream.WriteFloat(vector.x);
        stream.Write(",", 1);
        stream.WriteFloat(vector.y);
        stream.Write(",", 1);
        stream.WriteFloat(vector.z);
    }
    WriteListEnd(stream, inBlock);
}

// ---- lists through the caller's call-backs

KRErr ShTokenStream::ReadList(IShTokenListReader* list, bool inBlock)
{
    TKRiostream& stream = Stream(ShTokenLineReadList);
    if (!list)
        KR_THROW(KRErrBadParameter);
    if (inBlock)
        KRReadBeginBlock(stream);
    // The elements are the caller's: only a negative count is known to be wrong.
    const int32_t count = ReadCount(stream, false);
    KRErr result = list->SetCount(count);
    for (int32_t i = 0; i < count; ++i) {
        if (!inBlock)
            SkipInlineSeparator(stream);
        result = list->ReadElement(this, i);
    }
    if (inBlock) {
        KRReadEndBlock(stream);
        return KRNoErr;
    }
    return result;
}

void ShTokenStream::WriteList(uint32_t key, IShTokenListWriter* list, bool inBlock)
{
    TKRiostream& stream = Stream(ShTokenLineWriteList);
    if (!list)
        KR_THROW(KRErrBadParameter);
    int32_t count = list->GetCount();
    if (count < 0)
        count = 0;
    WriteListStart(stream, key, count, inBlock);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            WriteListSeparator(stream, inBlock);
        list->WriteElement(this, i);
    }
    WriteListEnd(stream, inBlock);
}

// ---- counted value lists

KRErr ShTokenStream::ReadShortValues(int32_t count, int16_t* values)
{
    return ReadValues<int16_t, &TKRiostream::ReadShort>(fStream, count, values);
}

KRErr ShTokenStream::ReadLongValues(int32_t count, int32_t* values)
{
    return ReadValues<int32_t, &TKRiostream::ReadLong>(fStream, count, values);
}

KRErr ShTokenStream::ReadFloatValues(int32_t count, float* values)
{
    return ReadValues<float, &TKRiostream::ReadFloat>(fStream, count, values);
}

KRErr ShTokenStream::WriteShortValues(int32_t count, const int16_t* values)
{
    return WriteValues<int16_t, &TKRiostream::WriteShort>(fStream, count, values);
}

KRErr ShTokenStream::WriteLongValues(int32_t count, const int32_t* values)
{
    return WriteValues<int32_t, &TKRiostream::WriteLong>(fStream, count, values);
}

KRErr ShTokenStream::WriteFloatValues(int32_t count, const float* values)
{
    return WriteValues<float, &TKRiostream::WriteFloat>(fStream, count, values);
}
