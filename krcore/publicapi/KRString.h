// UTF-8 strings with character count, byte length and capacity. The text lives in a
// NUL-terminated buffer that a subclass provides (fixed-capacity strings hold it
// inline, the dynamic string on the heap); every operation works by character index
// while the storage is counted in bytes. Text is Unicode limited to 16-bit units.
#pragma once

#include <cstdint>

#include "KRObject.h"

class ITranscoder;

// Length of the UTF-8 sequence a byte starts: 1, 2, 3 or 4; 0 for a byte that
// starts no character (0x80-0xC1, 0xF5-0xFF).
uint32_t KRUTF8SequenceLength(uint8_t byte);
// Bytes 0x00-0x7F and 0xC2-0xF4 start a character; all others belong to the one
// before them.
inline bool KRIsUTF8LeadByte(uint8_t byte) { return byte < 0x80 || (byte >= 0xC2 && byte <= 0xF4); }
// For a text cut after its first length bytes: the length without the character
// that the cut split, when it split one (a lead byte near the end whose sequence
// runs past the cut). Every cut at a capacity goes through it.
uint32_t KRWholeCharLength(const char* text, uint32_t length);
// Number of character-start bytes before the NUL; 0 for null.
uint32_t KRCountUTF8Chars(const char* text);
// Byte offset at which character index starts; the NUL counts as a character start,
// so the character count gives the byte length. Negative gives 0, beyond the end
// gives the byte length.
uint32_t KRUTF8CharOffset(const char* text, int32_t index);
// One 16-bit unit from the sequence at the pointer (a 4-byte sequence gives the low
// 16 bits of its code point); 0 for a byte that starts no character. Never reads past
// a NUL inside the sequence.
uint16_t KRDecodeUTF8Char(const char* pointer);
// Writes the unit as 1 to 3 bytes and returns their number.
uint32_t KREncodeUTF8Char(uint16_t unit, char* out);

class TKRString : public TKRObject0 {
public:
    virtual ~TKRString();

    // Self-assignment changes nothing; otherwise SetText with the other's text.
    virtual TKRString& operator=(const TKRString& other);
    // Appends the low byte of the character when there is room.
    virtual TKRString& AppendChar(uint16_t character);
    // Appends the other's text, cut at the capacity; appending a string to itself
    // appends one copy of its old text.
    virtual TKRString& Append(const TKRString& other);
    // Ordering ignores case (KRCompareIgnoreCase); equality is byte for byte.
    virtual bool operator<(const TKRString& other) const;
    virtual bool operator>(const TKRString& other) const;
    virtual bool operator<=(const TKRString& other) const;
    virtual bool operator>=(const TKRString& other) const;
    virtual bool operator==(const TKRString& other) const;
    virtual bool operator!=(const TKRString& other) const;
    // Inserts before character index; index = character count appends, beyond does
    // nothing. The result is cut at the capacity.
    virtual void Insert(const TKRString& text, int32_t index);
    // Byte length becomes the smaller of the value and the capacity.
    virtual void SetLength(uint32_t byteLength);
    virtual void SetCapacity(uint32_t capacity);
    virtual char* GetBuffer() = 0;

    uint32_t GetCharCount() const { return fCharCount; }
    uint32_t GetByteLength() const { return fByteLength; }
    uint32_t GetCapacity() const { return fCapacity; }
    bool IsEmpty() const { return fByteLength == 0; }

    void SetText(const char* bytes, uint32_t length);
    void SetCString(const char* text);            // null changes nothing
    void SetLengthPrefixed(const uint8_t* bytes); // null changes nothing
    // Stops before the first character that does not fit whole; an empty text
    // leaves the string unchanged.
    void SetUTF16(const uint16_t* units);
    // Decodes through the transcoder and stores the result as SetUTF16 does.
    void SetEncodedText(const char* bytes, ITranscoder* transcoder);
    // Decodes exactly length bytes, zero bytes included: the text becomes what they
    // stand for (cut at the capacity), an empty one too.
    void SetEncodedText(const char* bytes, uint32_t length, ITranscoder* transcoder);
    // Values below 0x21212122 are numbers unless the code form is forced.
    void SetNumberOrCode(uint32_t value, bool forceCode);
    void SetInteger(int32_t value);
    uint32_t GetCode() const;

    char* GetCString() { return GetBuffer(); }
    // Never null: a string without buffer gives the empty text.
    const char* GetCString() const;

    uint32_t GetByteCount(int32_t first, int32_t count) const;
    void TruncateChars(uint32_t count);
    void Extract(int32_t first, int32_t count);
    bool Delete(int32_t index, int32_t count);
    bool DeleteBytes(int32_t offset, int32_t count);

    int32_t Find(const TKRString& needle, int32_t start) const;
    int32_t FindBytes(const TKRString& needle, int32_t offset) const;
    int32_t ReplaceAll(const TKRString& pattern, const TKRString& replacement, int32_t start);
    int32_t FindChar(uint16_t character, int32_t start) const;
    int32_t FindByte(uint8_t byte, int32_t offset) const;
    int32_t FindCharBackward(uint16_t character, int32_t start) const;

    void SetCharAt(uint16_t character, int32_t index);
    uint16_t GetCharAt(int32_t index) const;
    void SetByteAt(uint8_t byte, int32_t offset);
    uint8_t GetByteAt(int32_t offset) const;

    // The copies take the destination's size and never write past it; a text that
    // does not fit is cut before the first character that does not fit whole, and
    // the terminator (or length byte) is always written when the size allows one.
    void CopyToCString(char* destination, uint32_t destinationSize) const;
    // At most 255 text bytes, whatever the destination's size.
    void CopyToLengthPrefixed(uint8_t* destination, uint32_t destinationSize = 256) const;
    // One unit per character and a terminating 0 unit; destinationUnits counts the
    // terminator too.
    void CopyToUTF16(uint16_t* destination, uint32_t destinationUnits) const;

    // Compares the whole of both texts.
    bool EqualsIgnoreCase(const TKRString& other) const;
    // Byte-wise, as strcmp.
    int32_t Compare(const TKRString& other) const;
    void MakeUpper();
    void MakeLower();
    void CapitalizeFirst();

    // Numbers with the user's decimal separator (KRStringUtils.h). The formatters
    // take whatever room the text needs; a fixed-capacity string cuts it as usual.
    void SetFloat(float value, uint8_t decimals);
    void SetDouble(double value, uint8_t digits);
    void SetTwoDecimals(double value);
    float ToFloat() const;
    int32_t ToInteger() const;
    double ToDouble() const;
    bool IsNumber() const;

    // The character table's conversions (direction 0 reading, 1 writing).
    void TransliterateWithTable(int32_t direction);
    void Transliterate();
    void TransliterateIfNeeded();
    void CopyTransliterated(TKRString& destination) const;
    // Every line end (CR, LF, CR LF) becomes CR (mode 0), LF (1) or CR LF (other).
    void ConvertLineEnds(int32_t mode);

protected:
    TKRString();
    TKRString(const TKRString& other);

    // Used by subclass constructors: stores the capacity, then as SetText; with no
    // bytes or length 0 the whole buffer (capacity + 1 bytes) is zero-filled.
    void InitBuffer(char* buffer, uint32_t capacity, const char* bytes, uint32_t length);
    // Character count of the first length bytes of buffer, stopping at a NUL.
    static uint32_t CountChars(const char* buffer, uint32_t length);
    // Byte offset of character index within the text; the byte length when beyond.
    uint32_t CharOffset(int32_t index) const;
    // True when bytes lies inside this string's buffer (a source that a reallocation
    // or a move would change under the copy).
    bool Overlaps(const char* bytes) const;
    // The byte range of the substring constructors: count characters from character
    // first, to the end when count is 0 or reaches past it; empty when first is at or
    // beyond the character count.
    static void SubstringBytes(const TKRString& source, uint32_t first, uint32_t count,
                               uint32_t* offset, uint32_t* length);

    uint32_t fCharCount;
    uint32_t fByteLength;
    uint32_t fCapacity;

private:
    // Byte offset of the first occurrence of needle at a character start at or after
    // byte offset from; -1 when none.
    int32_t FindAtOffset(const TKRString& needle, uint32_t from) const;
};

// The platform's case-insensitive comparison of the two texts: negative, 0, positive.
int32_t KRCompareIgnoreCase(const TKRString& a, const TKRString& b);
// Upper- or lower-case the text in place through the platform's casing; byte length
// and character count never change (a character whose other case has a UTF-8 form of
// a different length stays as it is).
void KRMakeUpperCase(TKRString* text);
void KRMakeLowerCase(TKRString* text);

#include "KRDynamicString.h"
#include "KRFixedString.h"
