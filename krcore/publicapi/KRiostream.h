// The abstract byte stream: concrete streams give the byte operations, the base gives
// the typed text forms, the state flags, the transcoder and per-stream context data.
// Every typed operation is virtual so that a binary stream can replace the text forms.
#pragma once

#include <cstdint>

#include "KRObject.h"
#include "KRTranscoder.h"

class IKRUnknown;
class TKRString;

// State bits.
constexpr uint32_t KRStreamEnd = 1;
constexpr uint32_t KRStreamFail = 2;

// Failure reasons given to SetFail (not stored).
enum : int32_t {
    KRStreamNumberExpected = 17001,
    KRStreamOutOfRange = 17002,
    KRStreamPastLastWindow = 17003,
    KRStreamNotAllowed = 17004,
    KRStreamNullBuffer = 17005,
};

class TKRiostream;
class TKRiostreamContext;
using KRStreamManipulator = TKRiostream& (*)(TKRiostream&);

class TKRiostream : public TKRObject {
public:
    TKRiostream();
    TKRiostream(const TKRiostream&) = delete;
    TKRiostream& operator=(const TKRiostream&) = delete;
    virtual ~TKRiostream();

    virtual int32_t Tell() = 0;
    virtual void Seek(int32_t offset, int32_t origin) = 0;
    virtual void Read(void* buffer, int32_t count) = 0;
    virtual TKRiostream& GetByte(char& byte);
    virtual void PutBack(char byte) = 0;
    virtual void Write(const void* buffer, int32_t count) = 0;

    virtual TKRiostream& ApplyInputManipulator(KRStreamManipulator manipulator);
    virtual TKRiostream& ReadText(TKRString& text);
    virtual TKRiostream& ReadDouble(double& value);
    virtual TKRiostream& ReadFloat(float& value);
    virtual TKRiostream& ReadUInt(uint32_t& value);
    virtual TKRiostream& ReadInt(int32_t& value);
    virtual TKRiostream& ReadUShort(uint16_t& value);
    virtual TKRiostream& ReadShort(int16_t& value);
    virtual TKRiostream& ReadULong(uint32_t& value);
    virtual TKRiostream& ReadLong(int32_t& value);
    virtual TKRiostream& ReadUChar(uint8_t& value);
    virtual TKRiostream& ReadChar(char& value);
    // The destination's size bounds the word: a longer word is cut to size - 1 bytes,
    // the rest of it is consumed and the failure bit is set.
    virtual TKRiostream& ReadWord(uint8_t* buffer, int32_t size);
    virtual TKRiostream& ReadWord(char* buffer, int32_t size);

    virtual TKRiostream& ApplyOutputManipulator(KRStreamManipulator manipulator);
    virtual TKRiostream& WriteText(const TKRString& text);
    virtual TKRiostream& WriteDouble(double value);
    virtual TKRiostream& WriteFloat(float value);
    virtual TKRiostream& WriteUInt(uint32_t value);
    virtual TKRiostream& WriteInt(int32_t value);
    virtual TKRiostream& WriteUShort(uint16_t value);
    virtual TKRiostream& WriteShort(int16_t value);
    virtual TKRiostream& WriteULong(uint32_t value);
    virtual TKRiostream& WriteLong(int32_t value);
    virtual TKRiostream& WriteChar(char value);
    virtual TKRiostream& WriteUChar(uint8_t value);
    virtual TKRiostream& WriteCString(const char* text);
    virtual TKRiostream& WriteCString(const uint8_t* text);
    // A reference read as quoted text; the path, NUL included, is cut to fit the
    // caller's buffer of pathSize bytes.
    virtual void ReadFileRef(char* path, uint32_t pathSize);
    virtual void WriteFileRef(const char* path);

    // The caller owns the context; null when the stream cannot be reopened.
    virtual TKRiostreamContext* GetContext();
    // The attached object, without a new reference; the stream keeps one of its own.
    virtual IKRUnknown* GetAttachment();
    virtual void SetAttachment(IKRUnknown* object);
    // Hooks through which a stream may keep string values elsewhere.
    virtual TKRiostream& WriteStringValue(const TKRString& text);
    // One token through the token reader (its error raised); always true.
    virtual bool ReadStringValue(TKRString& text);
    // A quoted string of any length (KRReadQuotedString).
    virtual TKRString& ReadStringValueInto(TKRString& text);

    // State.
    uint32_t GetState() const { return fState; }
    bool IsClear() const { return fState == 0; }
    bool AtEnd() const { return (fState & KRStreamEnd) != 0; }
    bool Failed() const { return (fState & KRStreamFail) != 0; }
    void ClearState() { fState = 0; }
    void SetEnd() { fState |= KRStreamEnd; }
    TKRiostream& SetFail(int32_t reason);

    uint32_t GetMode() const { return fMode; }
    int32_t GetLastCount() const { return fLastCount; }
    bool IsSeparator(char byte) const;

    int32_t SetPrecision(int32_t precision);
    int32_t GetPrecision() const { return fPrecision; }
    int32_t SetWidth(int32_t width);
    uint32_t SetFlags(uint32_t bits, uint32_t mask);
    uint32_t SetFlagBits(uint32_t bits);
    uint32_t ClearFlagBits(uint32_t bits);
    uint32_t GetFlags() const { return fFlags; }
    int32_t MeasureLength();

    // Text number forms.
    void ReadSigned(int32_t& value);
    void ReadUnsigned(uint32_t& value);
    void ReadDoubleText(double& value);
    void WriteSigned(int32_t value);
    void WriteUnsigned(uint32_t value);
    void WriteDoubleText(double value);

    // Keeps at most size - 1 bytes; false when size < 1 or the word was cut.
    bool ReadWordMax(char* buffer, int32_t size);
    // Line reads into a caller's buffer of count + 1 bytes (see ReadUntil).
    char ReadUntil(char* buffer, int32_t count, char delimiter);
    TKRiostream& GetLine(char* buffer, int32_t count, char delimiter);
    TKRiostream& Get(char* buffer, int32_t count, char delimiter);

    // Quoted or unquoted text of at most 256 bytes. Longer text is cut there, the
    // rest of it is consumed and the failure bit is set.
    void ReadQuotedText(TKRString& text);
    // Text that must start with a double quote and end with one on the same line,
    // holding at most maxLength bytes; false (and an empty string) otherwise.
    bool ReadQuotedLine(TKRString& text, int32_t maxLength);
    // A line of any length, line ends as in ReadUntil.
    TKRiostream& ReadLine(TKRString& text, char delimiter);
    // A double-quoted form that ReadQuotedText and the token readers read back: each
    // encoded quote, backslash and byte 0x01 gets a backslash before it.
    void WriteEscapedText(const TKRString& text);

    // Context data: private copies keyed by four-character codes.
    void* SetContextData(uint32_t key, const void* data, uint32_t size);
    void* GetContextData(uint32_t key) const;

    // Encoding.
    void SetTranscoder(int32_t kind);
    ITranscoder* GetTranscoder() const { return fTranscoder.Get(); }
    void WriteSignature();
    void ReadSignature();
    uint8_t GetSignatureLength() const { return fSignatureLength; }

protected:
    uint32_t fFlags = 0;
    uint32_t fState = 0;
    uint32_t fMode = 0;
    int32_t fPrecision = 8;
    int32_t fWidth = 12;
    int32_t fLastCount = 0;
    const char* fSeparators = " \n\r\t";
    uint8_t fSignatureLength = 0;

private:
    struct ContextEntry {
        uint32_t key;
        void* data;
    };
    bool ReadWordInto(char* buffer, int32_t size, bool consumeRest);

    ContextEntry* fContexts = nullptr;
    uint32_t fContextCount = 0;
    TKRCountedPtr<ITranscoder> fTranscoder;
    IKRUnknown* fAttachment = nullptr;
};

// Reopens the stream it was made from at the position it had.
class TKRiostreamContext : public TKRObject {
public:
    virtual ~TKRiostreamContext();
    virtual TKRiostream* Reopen() = 0;
    virtual void Notify(const char* name, const void* value, int32_t selector) = 0;
};

char KRSkipWhiteSpace(TKRiostream& stream);
uint32_t KRParseDecimal(TKRiostream& stream, char& byte);

TKRiostream& KRStreamEndLine(TKRiostream& stream);
TKRiostream& KRStreamEndString(TKRiostream& stream);
TKRiostream& KRStreamSetFlag1(TKRiostream& stream);
TKRiostream& KRStreamSetFlag2(TKRiostream& stream);
