// The token stream's single values, blocks, keys and binary text. Its lists, arrays and
// counted value lists are in ShTokenStreamLists.cpp.
#include "sharedimplementation/ShTokenStream.h"

#include <cstring>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRUnknownInterface.h"
#include "KRiostream.h"
#include "componentserver/ComponentInterfaces.h"

namespace {

// Four ASCII blanks as a key: what TryReadKey leaves in the caller's variable when it could not
// read one.
constexpr uint32_t kFourSpaces = 0x20202020;
// ReadKey's answer when the token could not be read; it has no separate status to return.
constexpr uint32_t kUnreadableKey = 0xFFFFFFFF;

void EndLine(TKRiostream& stream) { stream.ApplyOutputManipulator(KRStreamEndLine); }

// A separator read with the stream's character read, which passes over white space.
bool ReadCommaAfterBlanks(TKRiostream& stream)
{
    // Starts at 0 so that a read which stores nothing is not taken for a comma. The character read
    // is consumed even when it is something else.
    char c = 0;
    stream.ReadChar(c);
    return c == ',';
}

// Three floats with ',' between them; a missing ',' is a token format error.
void ReadThreeFloats(TKRiostream& stream, float* values)
{
    // The separator is asked for before the second and the third value only, so nothing is read
    // past the last float. Values read before a format error stay in the caller's array.
    for (int32_t i = 0; i < 3; ++i) {
        if (i > 0 && !ReadCommaAfterBlanks(stream))
            KRThrowTokenFormatError();
        stream.ReadFloat(values[i]);
    }
}

// Leaves the line open: the callers end it themselves.
void WriteThreeFloats(TKRiostream& stream, float x, float y, float z)
{
    stream.WriteFloat(x);
    stream.Write(",", 1);
    stream.WriteFloat(y);
    stream.Write(",", 1);
    stream.WriteFloat(z);
}

} // namespace

ShTokenStream::ShTokenStream(TKRiostream* stream, bool borrowed)
    : fBorrowed(borrowed ? 1 : 0), fStream(stream)
{
}

ShTokenStream::~ShTokenStream()
{
    // A borrowed stream stays with whoever lent it; otherwise this object was its owner and
    // deletes it with the last release.
    if (!fBorrowed && fStream)
        delete fStream;
    fStream = nullptr;
}

void ShMakeTokenStream(TKRCountedPtr<IShTokenStream>& out, TKRiostream* stream, bool borrowed)
{
    TKRCountedPtrOut<IShTokenStream> cell(&out);
    cell.AdoptNew(new ShTokenStream(stream, borrowed));
}

// Used by the operations that raise when there is no stream. Each passes its own line constant, so
// the error names the operation's place and not this shared helper.
TKRiostream& ShTokenStream::Stream(int32_t line)
{
    if (!fStream)
        KRThrow(KRErrBadParameter, ShTokenStreamSourceFile, line);
    return *fStream;
}

// The same test and error code as Stream, for operations that have no line constant of their own.
TKRiostream& ShTokenStream::RequiredStream()
{
    if (!fStream)
        KR_THROW(KRErrBadParameter);
    return *fStream;
}

// ---- the counted object

KRErr ShTokenStream::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // This identifier asks for the stream itself, not for an interface of this object. The caller
    // must not call Release on what it gets, and must not use it after this object has deleted an
    // owned stream.
    if (id == IID_ShRawTokenStream) {
        if (!slot)
            return KRErrBadParameter;
        // A plain pointer: it is neither released nor counted, also when there is no
        // stream to give.
        *static_cast<TKRiostream**>(slot) = fStream;
        return fStream ? KRNoErr : KRErrNoInterface;
    }
    if (id == IID_IShTokenStream)
        return KRAnswerInterface<IShTokenStream>(slot, this);
    // The identity goes through the counted base, so it is one and the same pointer however the
    // object was reached.
    if (id == IID_IUnknown)
        return KRAnswerInterface<IKRUnknown>(slot, static_cast<TKRCountedObject*>(this));
    return KRRefuseInterface(slot);
}

uint32_t ShTokenStream::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t ShTokenStream::Release() { return TKRCountedObject::Release(); }

// ---- blocks, raw tokens and keys

void ShTokenStream::ReadBeginBlock() { KRReadBeginBlock(Stream(ShTokenLineReadBeginBlock)); }

void ShTokenStream::ReadEndBlock() { KRReadEndBlock(Stream(ShTokenLineReadEndBlock)); }

// No size is passed along, so the buffer must hold KRTokenBufferSize characters, as the local
// buffers in TryReadKey and ReadKey do. A missing stream or buffer raises, while a failed read
// comes back as the reader's code.
KRErr ShTokenStream::ReadRawToken(char* buffer)
{
    TKRiostream& stream = Stream(ShTokenLineReadRawToken);
    if (!buffer)
        KR_THROW(KRErrBadParameter);
    return KRReadRawToken(stream, buffer, false);
}

KRErr ShTokenStream::TryKeyFromString(const char* text, uint32_t* key)
{
    // On a 1 the caller's key is left as it was, unlike in TryReadKey. The stream is required
    // although the conversion itself doesn't read from it.
    if (!fStream || !text || !key)
        return 1;
    *key = KRKeyFromString(text);
    return KRNoErr;
}

uint32_t ShTokenStream::KeyFromString(const char* text)
{
    // Called for its check alone: without a stream it raises, and the reference it returns isn't
    // needed.
    Stream(ShTokenLineKeyFromString);
    return KRKeyFromString(text);
}

bool ShTokenStream::IsEndBlock(const char* token) { return KRIsEndBlock(token); }

bool ShTokenStream::IsBeginBlock(const char* token) { return KRIsBeginBlock(token); }

// The key is set to four blanks before the stream is tested, so on every failure but a null
// pointer the caller finds a defined value in it.
KRErr ShTokenStream::TryReadKey(uint32_t* key)
{
    if (!key)
        return 1;
    *key = kFourSpaces;
    if (!fStream)
        return 1;
    char token[KRTokenBufferSize];
    if (KRReadRawToken(*fStream, token, false) != KRNoErr)
        return 1;
    *key = KRKeyFromString(token);
    return KRNoErr;
}

// Two failures, two ways out: a missing stream raises, a token that can't be read gives
// 0xFFFFFFFF. Callers have to test for that value before they use the key.
uint32_t ShTokenStream::ReadKey()
{
    char token[KRTokenBufferSize];
    if (KRReadRawToken(RequiredStream(), token, false) != KRNoErr)
        return kUnreadableKey;
    return KRKeyFromString(token);
}

char ShTokenStream::SkipBlock(bool insideBlock)
{
    // The skip ends on the block's closing brace or raises.
    KRSkipTokenBlockRest(Stream(ShTokenLineSkipBlock), insideBlock);
    return '}';
}

void ShTokenStream::SkipValue() { KRSkipTokenValue(Stream(ShTokenLineSkipValue)); }

// ---- single values

int8_t ShTokenStream::ReadChar()
{
    // Plain char is signed on some platforms and unsigned on others. The cast settles it, so the
    // byte 0xFF comes back as -1 on the usual two's complement machines.
    return static_cast<int8_t>(KRReadTokenChar(Stream(ShTokenLineReadChar)));
}

// The readers from here to ReadBool follow one pattern: get the stream under the operation's own
// line, then let the core's token reader do the work. Their result is the value itself, which
// leaves no room for a status, so a missing stream raises.
int16_t ShTokenStream::ReadShort() { return KRReadTokenShort(Stream(ShTokenLineReadShort)); }

int32_t ShTokenStream::ReadLong() { return KRReadTokenLong(Stream(ShTokenLineReadLong)); }

uint8_t ShTokenStream::ReadUChar() { return KRReadTokenUChar(Stream(ShTokenLineReadUChar)); }

uint16_t ShTokenStream::ReadUShort() { return KRReadTokenUShort(Stream(ShTokenLineReadUShort)); }

uint32_t ShTokenStream::ReadULong() { return KRReadTokenULong(Stream(ShTokenLineReadULong)); }

float ShTokenStream::ReadFloat() { return KRReadTokenFloat(Stream(ShTokenLineReadFloat)); }

double ShTokenStream::ReadDouble() { return KRReadTokenDouble(Stream(ShTokenLineReadDouble)); }

uint32_t ShTokenStream::ReadKeyValue() { return KRReadTokenKey(Stream(ShTokenLineReadKeyValue)); }

uint32_t ShTokenStream::ReadUInt() { return KRReadTokenUInt(Stream(ShTokenLineReadUInt)); }

bool ShTokenStream::ReadBool() { return KRReadTokenBool(Stream(ShTokenLineReadBool)); }

TKRPoint& ShTokenStream::ReadPoint(TKRPoint& point)
{
    // The point is assigned only after the whole value was read, so an exception leaves the
    // caller's point unchanged. ReadRect and ReadString work the same way.
    point = KRReadTokenPoint(Stream(ShTokenLineReadPoint));
    return point;
}

TKRRect& ShTokenStream::ReadRect(TKRRect& rect)
{
    rect = KRReadTokenRect(Stream(ShTokenLineReadRect));
    return rect;
}

// In the three list readers the count and the array go to the core unchecked; the array must have
// room for count values.
void ShTokenStream::ReadShortList(int32_t count, int16_t* values)
{
    KRReadTokenShortArray(Stream(ShTokenLineReadShortList), count, values);
}

void ShTokenStream::ReadLongList(int32_t count, int32_t* values)
{
    KRReadTokenLongArray(Stream(ShTokenLineReadLongList), count, values);
}

void ShTokenStream::ReadFloatList(int32_t count, float* values)
{
    KRReadTokenFloatArray(Stream(ShTokenLineReadFloatList), count, values);
}

TKRString255& ShTokenStream::ReadString(TKRString255& text)
{
    text = KRReadTokenWord(Stream(ShTokenLineReadString));
    return text;
}

// Raises for a missing stream, a null array and a missing comma alike. TryReadVector turns the
// first two into a status.
void ShTokenStream::ReadVector(float* xyz)
{
    TKRiostream& stream = RequiredStream();
    if (!xyz)
        KR_THROW(KRErrBadParameter);
    ReadThreeFloats(stream, xyz);
}

void ShTokenStream::ReadFloatTriple(float* values) { ReadVector(values); }

// ---- entries

void ShTokenStream::WriteBeginBlock(uint32_t key)
{
    TKRiostream& stream = Stream(ShTokenLineWriteBeginBlock);
    // Key 0 stands for a block without a name, which needs the anonymous writer; any other key is
    // written in front of the brace.
    if (key == 0)
        KRWriteAnonymousBeginBlock(stream);
    else
        KRWriteBeginBlock(stream, key, false);
}

void ShTokenStream::WriteEndBlock() { KRWriteEndBlock(Stream(ShTokenLineWriteEndBlock)); }

// The value is a key as well, so both arguments are 32-bit keys and swapping them would go
// unnoticed by the compiler.
void ShTokenStream::WriteKeyToken(uint32_t key, uint32_t value)
{
    KRWriteKeyToken(Stream(ShTokenLineWriteKeyToken), key, value);
}

void ShTokenStream::WriteCharToken(uint32_t key, int8_t value)
{
    KRWriteCharToken(Stream(ShTokenLineWriteCharToken), key, static_cast<char>(value));
}

void ShTokenStream::WriteShortToken(uint32_t key, int16_t value)
{
    KRWriteShortToken(Stream(ShTokenLineWriteShortToken), key, value);
}

void ShTokenStream::WriteLongToken(uint32_t key, int32_t value)
{
    KRWriteLongToken(Stream(ShTokenLineWriteLongToken), key, value);
}

void ShTokenStream::WriteUCharToken(uint32_t key, uint8_t value)
{
    KRWriteUCharToken(Stream(ShTokenLineWriteUCharToken), key, value);
}

void ShTokenStream::WriteUShortToken(uint32_t key, uint16_t value)
{
    KRWriteUShortToken(Stream(ShTokenLineWriteUShortToken), key, value);
}

void ShTokenStream::WriteULongToken(uint32_t key, uint32_t value)
{
    KRWriteULongToken(Stream(ShTokenLineWriteULongToken), key, value);
}

void ShTokenStream::WriteFloatToken(uint32_t key, float value)
{
    KRWriteFloatToken(Stream(ShTokenLineWriteFloatToken), key, value);
}

void ShTokenStream::WriteDoubleToken(uint32_t key, double value)
{
    KRWriteDoubleToken(Stream(ShTokenLineWriteDoubleToken), key, value);
}

void ShTokenStream::WriteUIntToken(uint32_t key, uint32_t value)
{
    // Both types are 32 bits wide here, so the unsigned long writer serves this one too; only the
    // line constant reported on a missing stream differs.
    KRWriteULongToken(Stream(ShTokenLineWriteUIntToken), key, value);
}

void ShTokenStream::WriteBoolToken(uint32_t key, bool value)
{
    KRWriteBoolToken(Stream(ShTokenLineWriteBoolToken), key, value);
}

void ShTokenStream::WritePointToken(uint32_t key, const TKRPoint& value)
{
    KRWritePointToken(Stream(ShTokenLineWritePointToken), key, value);
}

void ShTokenStream::WriteRectToken(uint32_t key, const TKRRect& value)
{
    KRWriteRectToken(Stream(ShTokenLineWriteRectToken), key, value);
}

// In the three list writers values must point to at least count elements; neither argument is
// tested here.
void ShTokenStream::WriteLongListToken(uint32_t key, int32_t count, const int32_t* values)
{
    KRWriteLongArrayToken(Stream(ShTokenLineWriteLongListToken), key, count, values);
}

void ShTokenStream::WriteShortListToken(uint32_t key, int32_t count, const int16_t* values)
{
    KRWriteShortArrayToken(Stream(ShTokenLineWriteShortListToken), key, count, values);
}

void ShTokenStream::WriteFloatListToken(uint32_t key, int32_t count, const float* values)
{
    KRWriteFloatArrayToken(Stream(ShTokenLineWriteFloatListToken), key, count, values);
}

void ShTokenStream::WriteStringToken(uint32_t key, const TKRString255& value)
{
    KRWriteQuotedStringToken(Stream(ShTokenLineWriteStringToken), key, value, true);
}

void ShTokenStream::WriteVectorToken(uint32_t key, float x, float y, float z)
{
    TKRiostream& stream = RequiredStream();
    // The key is checked before anything is written, so a refused key doesn't leave an indent or
    // half a line in the output. After that the line is built in order: indent, key, one blank,
    // the three floats with commas, end of line.
    KRRequireWritableKey(key);
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    stream.Write(" ", 1);
    WriteThreeFloats(stream, x, y, z);
    EndLine(stream);
}

void ShTokenStream::WriteVectorRefToken(uint32_t key, const TShVector& value)
{
    WriteVectorToken(key, value.x, value.y, value.z);
}

void ShTokenStream::WriteFloatTokenDirect(uint32_t key, float value)
{
    // Writes the same entry as WriteFloatToken; the two differ only in how a missing stream is
    // reported.
    KRWriteFloatToken(RequiredStream(), key, value);
}

// ---- status operations

KRErr ShTokenStream::TryReadBeginBlock()
{
    // The status operations answer 1 for a missing stream or pointer instead of raising. What the
    // core's reader or writer raises still passes through, so a caller needs to be ready for both.
    if (!fStream)
        return 1;
    KRReadBeginBlock(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::TryReadEndBlock()
{
    if (!fStream)
        return 1;
    KRReadEndBlock(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::ReadLongValue(int32_t* value)
{
    if (!fStream || !value)
        return 1;
    // Reads with the stream's own number read, not with the token reader that ReadLong uses.
    fStream->ReadLong(*value);
    return KRNoErr;
}

KRErr ShTokenStream::ReadFloatValue(float* value)
{
    if (!fStream || !value)
        return 1;
    fStream->ReadFloat(*value);
    return KRNoErr;
}

KRErr ShTokenStream::ReadFloatPairValue(float* first, float* second)
{
    if (!fStream || !first || !second)
        return 1;
    fStream->ReadFloat(*first);
    // A missing comma is a status here, not an exception. By then the first float is stored and
    // the character in the comma's place is consumed, so the caller can't simply try again from
    // the same position.
    if (!ReadCommaAfterBlanks(*fStream))
        return 1;
    fStream->ReadFloat(*second);
    return KRNoErr;
}

// Behaves like the pair on a missing comma: it returns 1 and keeps the values read so far. With
// input such as "1,2;3" first and second are set and third is untouched.
KRErr ShTokenStream::ReadFloatTripleValue(float* first, float* second, float* third)
{
    if (!fStream || !first || !second || !third)
        return 1;
    fStream->ReadFloat(*first);
    if (!ReadCommaAfterBlanks(*fStream))
        return 1;
    fStream->ReadFloat(*second);
    if (!ReadCommaAfterBlanks(*fStream))
        return 1;
    fStream->ReadFloat(*third);
    return KRNoErr;
}

KRErr ShTokenStream::ReadStringValue(char* buffer)
{
    if (!fStream || !buffer)
        return 1;
    // A token is at most 255 bytes: with its zero it fits the caller's 256.
    const TKRString255 word = KRReadTokenWord(*fStream);
    // The length is in bytes, which is what the copy needs. A word of 255 bytes fills indices 0 to
    // 254 and its zero goes to index 255, the last of the caller's 256; an empty word stores the
    // zero alone.
    const uint32_t length = word.GetByteLength();
    std::memcpy(buffer, word.GetCString(), length);
    buffer[length] = 0;
    return KRNoErr;
}

KRErr ShTokenStream::ReadMatrixValue(float* nine)
{
    if (!fStream || !nine)
        return 1;
    for (int32_t i = 0; i < 9; ++i) {
        // Unlike the pair and triple readers, this one raises on a missing comma. Nine floats need
        // eight commas, and those read before the error remain in the array.
        if (i > 0 && !ReadCommaAfterBlanks(*fStream))
            KRThrowTokenFormatError();
        fStream->ReadFloat(nine[i]);
    }
    return KRNoErr;
}

float ShTokenStream::ReadFloatDirect() { return KRReadTokenFloat(RequiredStream()); }

KRErr ShTokenStream::TryReadVector(float* xyz)
{
    if (!fStream || !xyz)
        return 1;
    // The tests above cover the stream and the pointer only; a missing comma still raises from
    // within ReadVector.
    ReadVector(xyz);
    return KRNoErr;
}

KRErr ShTokenStream::TryReadFloatTriple(float* values)
{
    if (!fStream || !values)
        return 1;
    ReadFloatTriple(values);
    return KRNoErr;
}

KRErr ShTokenStream::WriteIndent()
{
    if (!fStream)
        return 1;
    KRWriteIndent(*fStream);
    return KRNoErr;
}

// Begins an entry and leaves the line open after one blank. A value writer such as
// WriteFloatPairValue is meant to follow, since it adds the numbers and ends the line. A refused
// key is reported by the check before any output, as in WriteVectorToken.
KRErr ShTokenStream::WriteKey(uint32_t key)
{
    if (!fStream)
        return 1;
    KRRequireWritableKey(key);
    KRWriteIndent(*fStream);
    KRWriteKey(*fStream, key, true);
    fStream->Write(" ", 1);
    return KRNoErr;
}

KRErr ShTokenStream::TryWriteBeginBlock(uint32_t key)
{
    if (!fStream)
        return 1;
    // Key 0 gets no special case here, unlike in WriteBeginBlock. WriteOpenBrace is the status
    // operation for a block without a name.
    KRWriteBeginBlock(*fStream, key, false);
    return KRNoErr;
}

KRErr ShTokenStream::TryWriteEndBlock()
{
    if (!fStream)
        return 1;
    KRWriteEndBlock(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::WriteOpenBrace()
{
    if (!fStream)
        return 1;
    KRWriteAnonymousBeginBlock(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::WriteLongValue(int32_t value)
{
    if (!fStream)
        return 1;
    fStream->WriteLong(value);
    // Ending the line closes the entry that WriteKey began, so only one of these value writers can
    // follow each key.
    EndLine(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::WriteFloatValue(float value)
{
    if (!fStream)
        return 1;
    fStream->WriteFloat(value);
    EndLine(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::WriteFloatPairValue(float first, float second)
{
    if (!fStream)
        return 1;
    fStream->WriteFloat(first);
    fStream->Write(",", 1);
    fStream->WriteFloat(second);
    EndLine(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::WriteFloatTripleValue(float first, float second, float third)
{
    if (!fStream)
        return 1;
    WriteThreeFloats(*fStream, first, second, third);
    EndLine(*fStream);
    return KRNoErr;
}

KRErr ShTokenStream::WriteQuotedText(const char* text)
{
    if (!fStream || !text)
        return 1;
    // The text is taken up to its terminating zero, and no line end is added here, unlike in the
    // number writers around it.
    KRWriteQuotedText(*fStream, TKRDynamicString(text), true);
    return KRNoErr;
}

KRErr ShTokenStream::WriteMatrixValue(const float* nine)
{
    if (!fStream || !nine)
        return 1;
    for (int32_t i = 0; i < 9; ++i) {
        // The comma goes before each value but the first, giving eight for nine floats, the form
        // that ReadMatrixValue expects.
        if (i > 0)
            fStream->Write(",", 1);
        fStream->WriteFloat(nine[i]);
    }
    EndLine(*fStream);
    return KRNoErr;
}

// ---- binary text

void ShTokenStream::BeginBinary(uint32_t* state)
{
    // The state belongs to the caller and carries the conversion from one call to the next. It has
    // to be reset here before the first WriteBinary or ReadBinary, and the same variable goes to
    // each call of the run. Without a stream or state the binary operations do nothing and report
    // nothing.
    if (fStream && state)
        KRResetSixBitState(*state);
}

// May be called several times for one run of bytes. Six bits don't divide a byte evenly: 3 bytes
// make 24 bits, or four groups, but 1 byte makes one group with 2 bits over, and such a rest is
// why the state must be kept between calls.
void ShTokenStream::WriteBinary(const uint8_t* bytes, int32_t count, uint32_t* state)
{
    if (fStream && state)
        KRWriteSixBitBytes(*fStream, bytes, count, *state);
}

void ShTokenStream::ReadBinary(uint8_t* bytes, int32_t count, uint32_t* state)
{
    // When the stream or state is missing the caller's bytes stay as they were, so they shouldn't
    // be taken as read.
    if (fStream && state)
        KRReadSixBitBytes(*fStream, bytes, count, *state);
}

// Must follow the last WriteBinary, as it writes out what the state still holds; leaving it out
// could lose the end of the data.
void ShTokenStream::EndBinary(uint32_t* state)
{
    if (fStream && state)
        KRFlushSixBitState(*fStream, *state);
}

// ---- the stream

TKRiostream* ShTokenStream::GetStream() { return fStream; }

KRErr ShTokenStream::EnableIndentation()
{
    if (!fStream)
        return 1;
    // The setting is kept in the token state attached to the stream, not in this object, so it
    // also holds for others who write tokens to the same stream.
    KRAttachTokenState(*fStream)->indent = 1;
    return KRNoErr;
}

// The result is a plain value with no room for a status, so a missing stream raises.
uint32_t ShTokenStream::GetStreamAttachment() { return KRGetTokenUserValue(RequiredStream()); }
