// The token stream that components read and write their data through: an object over a
// core stream whose every operation forwards to one core token function or stream
// operation. The component sees only IShTokenStream; the host keeps its own stream,
// which the object borrows (or owns, when it was made over a new stream).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRRect.h"

class TKRiostream;
class IShTokenStream;

constexpr const char* ShTokenStreamSourceFile = "comsupport/sharedimplementation/ShTokenStream";

constexpr KRInterfaceId IID_IShTokenStream =
    KRMakeInterfaceId(0x5C9601A8, 0x7CC3, 0x101C, 0x88, 0x5F, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02);
// Asked of a token stream, it answers the core stream it wraps: the slot is a plain
// TKRiostream* that gets the stream with no reference.
constexpr KRInterfaceId IID_ShRawTokenStream =
    KRMakeInterfaceId(0x5C9601AE, 0x7CC3, 0x101C, 0x88, 0x5F, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02);

// The lines the operations raise 0x80010005 from when they have no stream.
enum : int32_t {
    ShTokenLineReadBeginBlock = 76,
    ShTokenLineReadEndBlock = 82,
    ShTokenLineReadRawToken = 88,
    ShTokenLineKeyFromString = 94,
    ShTokenLineSkipBlock = 110,
    ShTokenLineSkipValue = 116,
    ShTokenLineReadChar = 122,
    ShTokenLineReadShort = 128,
    ShTokenLineReadLong = 134,
    ShTokenLineReadUChar = 140,
    ShTokenLineReadUShort = 146,
    ShTokenLineReadULong = 152,
    ShTokenLineReadFloat = 158,
    ShTokenLineReadDouble = 164,
    ShTokenLineReadKeyValue = 170,
    ShTokenLineReadUInt = 176,
    ShTokenLineReadBool = 182,
    ShTokenLineReadPoint = 188,
    ShTokenLineReadRect = 194,
    ShTokenLineReadShortList = 200,
    ShTokenLineReadLongList = 206,
    ShTokenLineReadFloatList = 212,
    ShTokenLineReadString = 218,
    ShTokenLineReadArray = 225,
    ShTokenLineReadList = 264,
    ShTokenLineWriteBeginBlock = 293,
    ShTokenLineWriteEndBlock = 303,
    ShTokenLineWriteKeyToken = 309,
    ShTokenLineWriteCharToken = 315,
    ShTokenLineWriteShortToken = 321,
    ShTokenLineWriteLongToken = 327,
    ShTokenLineWriteUCharToken = 333,
    ShTokenLineWriteUShortToken = 339,
    ShTokenLineWriteULongToken = 345,
    ShTokenLineWriteFloatToken = 351,
    ShTokenLineWriteDoubleToken = 357,
    ShTokenLineWriteUIntToken = 363,
    ShTokenLineWriteBoolToken = 369,
    ShTokenLineWritePointToken = 375,
    ShTokenLineWriteRectToken = 381,
    ShTokenLineWriteLongListToken = 387,
    ShTokenLineWriteShortListToken = 393,
    ShTokenLineWriteFloatListToken = 399,
    ShTokenLineWriteStringToken = 405,
    ShTokenLineWriteArray = 412,
    ShTokenLineWriteList = 463,
};

// A vector of the vector arrays: 12 bytes, x, y, z.
struct TShVector {
    float x;
    float y;
    float z;
};

// The caller's list that ReadList fills; not a counted object.
class IShTokenListReader {
public:
    // Prepares the list for count elements.
    virtual KRErr SetCount(int32_t count) = 0;
    // Reads element index through the stream.
    virtual KRErr ReadElement(IShTokenStream* stream, int32_t index) = 0;

protected:
    ~IShTokenListReader() = default;
};

// The caller's list that WriteList writes; not a counted object.
class IShTokenListWriter {
public:
    virtual int32_t GetCount() = 0;
    virtual void WriteElement(IShTokenStream* stream, int32_t index) = 0;

protected:
    ~IShTokenListWriter() = default;
};

// Status operations answer 0 for success and 1 for no stream, a missing argument or a
// wrong separator. The others raise 0x80010005 without a stream.
class IShTokenStream : public IKRUnknown {
public:
    virtual void ReadBeginBlock() = 0;
    virtual void ReadEndBlock() = 0;
    // A buffer of 256 bytes; 0 or the read's error (the end of the data among them).
    virtual KRErr ReadRawToken(char* buffer) = 0;
    virtual KRErr TryKeyFromString(const char* text, uint32_t* key) = 0;
    virtual uint32_t KeyFromString(const char* text) = 0;
    virtual bool IsEndBlock(const char* token) = 0;
    virtual bool IsBeginBlock(const char* token) = 0;
    // The key is four spaces when the read fails.
    virtual KRErr TryReadKey(uint32_t* key) = 0;
    // -1 when the token cannot be read.
    virtual uint32_t ReadKey() = 0;
    // The rest of the block ("{" read already when insideBlock); the last character.
    virtual char SkipBlock(bool insideBlock) = 0;
    virtual void SkipValue() = 0;
    virtual int8_t ReadChar() = 0;
    virtual int16_t ReadShort() = 0;
    virtual int32_t ReadLong() = 0;
    virtual uint8_t ReadUChar() = 0;
    virtual uint16_t ReadUShort() = 0;
    virtual uint32_t ReadULong() = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    virtual uint32_t ReadKeyValue() = 0;
    virtual uint32_t ReadUInt() = 0;
    virtual bool ReadBool() = 0;
    virtual TKRPoint& ReadPoint(TKRPoint& point) = 0;
    virtual TKRRect& ReadRect(TKRRect& rect) = 0;
    virtual void ReadShortList(int32_t count, int16_t* values) = 0;
    // The array sized from the count in the text first; see the .cpp for the forms.
    virtual bool ReadLongArray(TKRArray<int32_t>& array, bool inBlock) = 0;
    virtual void ReadLongList(int32_t count, int32_t* values) = 0;
    virtual void ReadFloatList(int32_t count, float* values) = 0;
    virtual TKRString255& ReadString(TKRString255& text) = 0;
    // x ',' y ',' z; a missing ',' raises the token format error.
    virtual void ReadVector(float* xyz) = 0;
    virtual void ReadFloatTriple(float* values) = 0;
    virtual bool ReadVectorArray(TKRArray<TShVector>& array, bool inBlock) = 0;
    virtual KRErr ReadList(IShTokenListReader* list, bool inBlock) = 0;
    // Key 0 opens an anonymous block.
    virtual void WriteBeginBlock(uint32_t key) = 0;
    virtual void WriteEndBlock() = 0;
    virtual void WriteKeyToken(uint32_t key, uint32_t value) = 0;
    virtual void WriteCharToken(uint32_t key, int8_t value) = 0;
    virtual void WriteShortToken(uint32_t key, int16_t value) = 0;
    virtual void WriteLongToken(uint32_t key, int32_t value) = 0;
    virtual void WriteUCharToken(uint32_t key, uint8_t value) = 0;
    virtual void WriteUShortToken(uint32_t key, uint16_t value) = 0;
    virtual void WriteULongToken(uint32_t key, uint32_t value) = 0;
    virtual void WriteFloatToken(uint32_t key, float value) = 0;
    virtual void WriteDoubleToken(uint32_t key, double value) = 0;
    virtual void WriteUIntToken(uint32_t key, uint32_t value) = 0;
    virtual void WriteBoolToken(uint32_t key, bool value) = 0;
    virtual void WritePointToken(uint32_t key, const TKRPoint& value) = 0;
    virtual void WriteRectToken(uint32_t key, const TKRRect& value) = 0;
    virtual void WriteLongArray(uint32_t key, const TKRArray<int32_t>& array, bool inBlock) = 0;
    virtual void WriteLongListToken(uint32_t key, int32_t count, const int32_t* values) = 0;
    virtual void WriteShortListToken(uint32_t key, int32_t count, const int16_t* values) = 0;
    // With key 0 neither indentation, key nor line end.
    virtual void WriteFloatListToken(uint32_t key, int32_t count, const float* values) = 0;
    virtual void WriteStringToken(uint32_t key, const TKRString255& value) = 0;
    virtual void WriteVectorToken(uint32_t key, float x, float y, float z) = 0;
    virtual void WriteVectorRefToken(uint32_t key, const TShVector& value) = 0;
    virtual void WriteVectorArray(uint32_t key, const TKRArray<TShVector>& array, bool inBlock) = 0;
    virtual void WriteList(uint32_t key, IShTokenListWriter* list, bool inBlock) = 0;
    virtual KRErr TryReadBeginBlock() = 0;
    virtual KRErr TryReadEndBlock() = 0;
    virtual KRErr ReadLongValue(int32_t* value) = 0;
    virtual KRErr ReadFloatValue(float* value) = 0;
    // The separators may have blanks before them.
    virtual KRErr ReadFloatPairValue(float* first, float* second) = 0;
    virtual KRErr ReadFloatTripleValue(float* first, float* second, float* third) = 0;
    // Counted value lists: the very next byte after a value must be ','.
    virtual KRErr ReadShortValues(int32_t count, int16_t* values) = 0;
    virtual KRErr ReadLongValues(int32_t count, int32_t* values) = 0;
    // A buffer of 256 bytes gets the word and its zero.
    virtual KRErr ReadStringValue(char* buffer) = 0;
    virtual KRErr ReadFloatValues(int32_t count, float* values) = 0;
    virtual KRErr ReadMatrixValue(float* nine) = 0;
    virtual float ReadFloatDirect() = 0;
    virtual KRErr TryReadVector(float* xyz) = 0;
    virtual KRErr TryReadFloatTriple(float* values) = 0;
    virtual KRErr WriteIndent() = 0;
    virtual KRErr WriteKey(uint32_t key) = 0;
    virtual KRErr TryWriteBeginBlock(uint32_t key) = 0;
    virtual KRErr TryWriteEndBlock() = 0;
    virtual KRErr WriteOpenBrace() = 0;
    virtual KRErr WriteLongValue(int32_t value) = 0;
    virtual KRErr WriteFloatValue(float value) = 0;
    virtual KRErr WriteFloatPairValue(float first, float second) = 0;
    virtual KRErr WriteFloatTripleValue(float first, float second, float third) = 0;
    virtual KRErr WriteShortValues(int32_t count, const int16_t* values) = 0;
    virtual KRErr WriteLongValues(int32_t count, const int32_t* values) = 0;
    virtual KRErr WriteQuotedText(const char* text) = 0;
    virtual KRErr WriteFloatValues(int32_t count, const float* values) = 0;
    virtual KRErr WriteMatrixValue(const float* nine) = 0;
    // Six-bit binary text; one state word per run.
    virtual void BeginBinary(uint32_t* state) = 0;
    virtual void WriteBinary(const uint8_t* bytes, int32_t count, uint32_t* state) = 0;
    virtual void ReadBinary(uint8_t* bytes, int32_t count, uint32_t* state) = 0;
    virtual void EndBinary(uint32_t* state) = 0;
    virtual TKRiostream* GetStream() = 0;
    virtual KRErr EnableIndentation() = 0;
    virtual uint32_t GetStreamAttachment() = 0;
    virtual void WriteFloatTokenDirect(uint32_t key, float value) = 0;

protected:
    ~IShTokenStream() = default;
};

class ShTokenStream : public IShTokenStream, public TKRCountedObject {
public:
    // Borrowed: the stream stays the caller's. Null is allowed: every operation then
    // fails as its kind does.
    ShTokenStream(TKRiostream* stream, bool borrowed);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    void ReadBeginBlock() override;
    void ReadEndBlock() override;
    KRErr ReadRawToken(char* buffer) override;
    KRErr TryKeyFromString(const char* text, uint32_t* key) override;
    uint32_t KeyFromString(const char* text) override;
    bool IsEndBlock(const char* token) override;
    bool IsBeginBlock(const char* token) override;
    KRErr TryReadKey(uint32_t* key) override;
    uint32_t ReadKey() override;
    char SkipBlock(bool insideBlock) override;
    void SkipValue() override;
    int8_t ReadChar() override;
    int16_t ReadShort() override;
    int32_t ReadLong() override;
    uint8_t ReadUChar() override;
    uint16_t ReadUShort() override;
    uint32_t ReadULong() override;
    float ReadFloat() override;
    double ReadDouble() override;
    uint32_t ReadKeyValue() override;
    uint32_t ReadUInt() override;
    bool ReadBool() override;
    TKRPoint& ReadPoint(TKRPoint& point) override;
    TKRRect& ReadRect(TKRRect& rect) override;
    void ReadShortList(int32_t count, int16_t* values) override;
    bool ReadLongArray(TKRArray<int32_t>& array, bool inBlock) override;
    void ReadLongList(int32_t count, int32_t* values) override;
    void ReadFloatList(int32_t count, float* values) override;
    TKRString255& ReadString(TKRString255& text) override;
    void ReadVector(float* xyz) override;
    void ReadFloatTriple(float* values) override;
    bool ReadVectorArray(TKRArray<TShVector>& array, bool inBlock) override;
    KRErr ReadList(IShTokenListReader* list, bool inBlock) override;
    void WriteBeginBlock(uint32_t key) override;
    void WriteEndBlock() override;
    void WriteKeyToken(uint32_t key, uint32_t value) override;
    void WriteCharToken(uint32_t key, int8_t value) override;
    void WriteShortToken(uint32_t key, int16_t value) override;
    void WriteLongToken(uint32_t key, int32_t value) override;
    void WriteUCharToken(uint32_t key, uint8_t value) override;
    void WriteUShortToken(uint32_t key, uint16_t value) override;
    void WriteULongToken(uint32_t key, uint32_t value) override;
    void WriteFloatToken(uint32_t key, float value) override;
    void WriteDoubleToken(uint32_t key, double value) override;
    void WriteUIntToken(uint32_t key, uint32_t value) override;
    void WriteBoolToken(uint32_t key, bool value) override;
    void WritePointToken(uint32_t key, const TKRPoint& value) override;
    void WriteRectToken(uint32_t key, const TKRRect& value) override;
    void WriteLongArray(uint32_t key, const TKRArray<int32_t>& array, bool inBlock) override;
    void WriteLongListToken(uint32_t key, int32_t count, const int32_t* values) override;
    void WriteShortListToken(uint32_t key, int32_t count, const int16_t* values) override;
    void WriteFloatListToken(uint32_t key, int32_t count, const float* values) override;
    void WriteStringToken(uint32_t key, const TKRString255& value) override;
    void WriteVectorToken(uint32_t key, float x, float y, float z) override;
    void WriteVectorRefToken(uint32_t key, const TShVector& value) override;
    void WriteVectorArray(uint32_t key, const TKRArray<TShVector>& array, bool inBlock) override;
    void WriteList(uint32_t key, IShTokenListWriter* list, bool inBlock) override;
    KRErr TryReadBeginBlock() override;
    KRErr TryReadEndBlock() override;
    KRErr ReadLongValue(int32_t* value) override;
    KRErr ReadFloatValue(float* value) override;
    KRErr ReadFloatPairValue(float* first, float* second) override;
    KRErr ReadFloatTripleValue(float* first, float* second, float* third) override;
    KRErr ReadShortValues(int32_t count, int16_t* values) override;
    KRErr ReadLongValues(int32_t count, int32_t* values) override;
    KRErr ReadStringValue(char* buffer) override;
    KRErr ReadFloatValues(int32_t count, float* values) override;
    KRErr ReadMatrixValue(float* nine) override;
    float ReadFloatDirect() override;
    KRErr TryReadVector(float* xyz) override;
    KRErr TryReadFloatTriple(float* values) override;
    KRErr WriteIndent() override;
    KRErr WriteKey(uint32_t key) override;
    KRErr TryWriteBeginBlock(uint32_t key) override;
    KRErr TryWriteEndBlock() override;
    KRErr WriteOpenBrace() override;
    KRErr WriteLongValue(int32_t value) override;
    KRErr WriteFloatValue(float value) override;
    KRErr WriteFloatPairValue(float first, float second) override;
    KRErr WriteFloatTripleValue(float first, float second, float third) override;
    KRErr WriteShortValues(int32_t count, const int16_t* values) override;
    KRErr WriteLongValues(int32_t count, const int32_t* values) override;
    KRErr WriteQuotedText(const char* text) override;
    KRErr WriteFloatValues(int32_t count, const float* values) override;
    KRErr WriteMatrixValue(const float* nine) override;
    void BeginBinary(uint32_t* state) override;
    void WriteBinary(const uint8_t* bytes, int32_t count, uint32_t* state) override;
    void ReadBinary(uint8_t* bytes, int32_t count, uint32_t* state) override;
    void EndBinary(uint32_t* state) override;
    TKRiostream* GetStream() override;
    KRErr EnableIndentation() override;
    uint32_t GetStreamAttachment() override;
    void WriteFloatTokenDirect(uint32_t key, float value) override;

    bool IsBorrowed() const { return fBorrowed != 0; }

protected:
    // Deletes the stream unless it is borrowed.
    ~ShTokenStream() override;

private:
    // The stream, or 0x80010005 from this file at the line.
    TKRiostream& Stream(int32_t line);
    // The stream for the operations that have no line of their own.
    TKRiostream& RequiredStream();
    // A count read from the text, refused below 0 before anything is sized; with
    // elementsTakeBytes also when the data left cannot hold that many.
    int32_t ReadCount(TKRiostream& stream, bool elementsTakeBytes);
    void WriteListStart(TKRiostream& stream, uint32_t key, int32_t count, bool inBlock);
    void WriteListSeparator(TKRiostream& stream, bool inBlock);
    void WriteListEnd(TKRiostream& stream, bool inBlock);

    int32_t fBorrowed;
    TKRiostream* fStream;
};

// A new token stream on the stream into out (what out held is released).
void ShMakeTokenStream(TKRCountedPtr<IShTokenStream>& out, TKRiostream* stream, bool borrowed);
