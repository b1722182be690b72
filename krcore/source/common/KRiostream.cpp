/*
 * Converts numbers, words, lines and quoted strings to and from bytes on top of a stream's own
 * Read, Write, Seek, Tell and PutBack. Typed numeric calls pass through ReadNumber or WriteNumber
 * to one of three text forms. The readers take a byte, test the stream state, and put back what
 * belongs to the next item. GetByte may reset that state, so a reader records its failure after
 * its last read. String readers and writers convert through fTranscoder when there is one. The
 * stream also owns keyed context blocks and a counted reference to an attachment.
 */
#include "KRiostream.h"

#include <cmath>
#include <cstring>

#include <string>
#include <type_traits>

#include "KRCountedObject.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRString.h"
#include "KRTokenInternal.h"
#include "KRTokenValues.h"

namespace {

// Indexed by fPrecision, which SetPrecision holds within 0 to 15, so the table and that clamp must
// change together.
const double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Quoted text is collected in a fixed scratch area; its terminator needs one byte more.
constexpr int32_t kQuotedTextMax = 256;

bool EndsUnquotedText(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// With '\n' as delimiter a line also ends at '\r'.
bool EndsLine(char c, char delimiter) { return c == delimiter || (delimiter == '\n' && c == '\r'); }

// After the line end c: with '\n' as delimiter, "\r\n" and "\n\r" are one line end. True
// when the second byte of such a pair was taken; any other byte is put back.
bool TakeLineEndPair(TKRiostream& stream, char c, char delimiter)
{
    if (delimiter != '\n')
        return false;
    char next = 0;
    // At the end of the stream no second byte exists; the state then stays not clear, and ReadLine
    // deals with that case.
    stream.GetByte(next);
    if (!stream.IsClear())
        return false;
    if (next == (c == '\n' ? '\r' : '\n'))
        return true;
    stream.PutBack(next);
    return false;
}

// The number slots go through three text forms: signed and unsigned 32-bit, and double.
template <typename T>
using TextWide = std::conditional_t<std::is_floating_point_v<T>, double,
                                    std::conditional_t<std::is_signed_v<T>, int32_t, uint32_t>>;

void ReadTextForm(TKRiostream& stream, int32_t& value) { stream.ReadSigned(value); }
void ReadTextForm(TKRiostream& stream, uint32_t& value) { stream.ReadUnsigned(value); }
void ReadTextForm(TKRiostream& stream, double& value) { stream.ReadDoubleText(value); }
void WriteTextForm(TKRiostream& stream, int32_t value) { stream.WriteSigned(value); }
void WriteTextForm(TKRiostream& stream, uint32_t value) { stream.WriteUnsigned(value); }
void WriteTextForm(TKRiostream& stream, double value) { stream.WriteDoubleText(value); }

// The slot's value goes in as the starting value (what a failed read may leave) and the
// result is narrowed to the slot's type.
template <typename T> TKRiostream& ReadNumber(TKRiostream& stream, T& value)
{
    // Reading in place means a failure shows directly in the slot: ReadSigned leaves 0 there,
    // while the unsigned and double forms leave the old value.
    if constexpr (std::is_same_v<TextWide<T>, T>) {
        ReadTextForm(stream, value); // already wide: read in place
    } else {
        TextWide<T> wide = value;
        ReadTextForm(stream, wide);
        // Nothing checks the range here, so a value too large for the slot wraps: 70000 read into
        // a uint16_t becomes 4464.
        value = static_cast<T>(wide);
    }
    return stream;
}

template <typename T> TKRiostream& WriteNumber(TKRiostream& stream, T value)
{
    WriteTextForm(stream, static_cast<TextWide<T>>(value));
    return stream;
}

} // namespace

TKRiostream::TKRiostream() = default;

TKRiostream::~TKRiostream()
{
    // The context blocks are this stream's own copies, made in SetContextData, so they go before
    // the table that points to them.
    for (uint32_t i = 0; i < fContextCount; ++i)
        KRFree(fContexts[i].data);
    KRFree(fContexts);
    if (fAttachment != nullptr)
        fAttachment->Release();
}

TKRiostream& TKRiostream::GetByte(char& byte)
{
    Read(&byte, 1);
    return *this;
}

TKRiostream& TKRiostream::SetFail(int32_t)
{
    // The code passed in is not kept, so callers can see that a read failed but not why. Other
    // state bits stay set.
    fState |= KRStreamFail;
    return *this;
}

bool TKRiostream::IsSeparator(char byte) const
{
    // strchr also finds the terminator of the separator list, so without the first test a zero
    // byte would count as a separator.
    return byte != 0 && std::strchr(fSeparators, byte) != nullptr;
}

int32_t TKRiostream::SetPrecision(int32_t precision)
{
    int32_t previous = fPrecision;
    // The upper limit also fits WriteDoubleText, which collects at most fPrecision digits in a
    // 16-byte array.
    fPrecision = precision < 0 ? 0 : (precision > 15 ? 15 : precision);
    return previous;
}

int32_t TKRiostream::SetWidth(int32_t width)
{
    int32_t previous = fWidth;
    fWidth = width;
    return previous;
}

uint32_t TKRiostream::SetFlags(uint32_t bits, uint32_t mask)
{
    // Bits outside the mask are added too, not filtered. With flags 5, bits 2 and mask 3 the
    // result is 6. The new flags are returned, unlike SetPrecision and SetWidth, which return the
    // previous value.
    fFlags = (fFlags & ~mask) | bits;
    return fFlags;
}

uint32_t TKRiostream::SetFlagBits(uint32_t bits) { return fFlags |= bits; }

uint32_t TKRiostream::ClearFlagBits(uint32_t bits) { return fFlags &= ~bits; }

int32_t TKRiostream::MeasureLength()
{
    // The length is the position reached by seeking to the end. The old position is restored, but
    // the state afterwards is whatever the last Seek left.
    int32_t here = Tell();
    Seek(0, 2);
    int32_t length = Tell();
    Seek(here, 0);
    return length;
}

// ---- text reading

char KRSkipWhiteSpace(TKRiostream& stream)
{
    // The byte returned is already taken from the stream. When the stream runs out, the result may
    // be 0 or the last separator seen, so callers must test the state before they trust it.
    char c = 0;
    for (;;) {
        stream.GetByte(c);
        if (!stream.IsClear() || !stream.IsSeparator(c))
            return c;
    }
}

uint32_t KRParseDecimal(TKRiostream& stream, char& byte)
{
    // On entry byte holds the first digit, already taken; on return it holds the first byte after
    // the number. For "42 " the value goes 4, 42 and byte ends as a space. At the end of the
    // stream byte may still hold the last digit, and the state test is what stops the loop. Larger
    // numbers wrap at 32 bits: 4294967296 gives 0.
    uint32_t value = 0;
    while (IsDigit(byte) && stream.IsClear()) {
        value = value * 10 + static_cast<uint32_t>(byte - '0');
        stream.GetByte(byte);
    }
    return value;
}

void TKRiostream::ReadSigned(int32_t& value)
{
    // For "-12;" the sign is noted, KRParseDecimal returns 12 and leaves ';' in c, and the result
    // is -12. A sign must be followed directly by a digit.
    char c = KRSkipWhiteSpace(*this);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        GetByte(c);
    }
    if (!IsDigit(c) || Failed()) {
        // Only the signed form clears the slot on failure. The byte that was no digit stays taken.
        value = 0;
        SetFail(KRStreamNumberExpected);
        return;
    }
    uint32_t magnitude = KRParseDecimal(*this, c);
    // One separator after the number is swallowed, while any other byte goes back for the next
    // read. At the end no byte was taken, so there is none to return.
    if (!AtEnd() && !IsSeparator(c))
        PutBack(c);
    // Negating as unsigned avoids signed overflow, so "-2147483648" comes out as the lowest
    // int32_t.
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

void TKRiostream::ReadUnsigned(uint32_t& value)
{
    char c = KRSkipWhiteSpace(*this);
    bool negative = false;
    // A minus sign is accepted and wraps, so "-1" reads as 4294967295. A plus sign is not accepted
    // here, unlike in ReadSigned.
    if (c == '-') {
        negative = true;
        GetByte(c);
    }
    if (!IsDigit(c) || Failed()) {
        SetFail(KRStreamNumberExpected);
        return;
    }
    uint32_t magnitude = KRParseDecimal(*this, c);
    if (!AtEnd() && !IsSeparator(c))
        PutBack(c);
    value = negative ? 0u - magnitude : magnitude;
}

void TKRiostream::ReadDoubleText(double& value)
{
    // Parts are read in order: sign, whole digits, fraction, exponent, trailing marks. "-1.5e2"
    // gives sign -1, whole part 1, fraction 0.5 and exponent 2, which makes -150. The slot is
    // written only in the last step, so a failed read leaves it alone.
    char c = KRSkipWhiteSpace(*this);
    double sign = 1.0;
    if (c == '+' || c == '-') {
        if (c == '-')
            sign = -1.0;
        GetByte(c);
    }
    // A number may start with its point: ".5" skips the whole part and reads as 0.5.
    if ((!IsDigit(c) && c != '.') || Failed()) {
        SetFail(KRStreamNumberExpected);
        return;
    }
    uint32_t integerPart = 0;
    if (IsDigit(c))
        integerPart = KRParseDecimal(*this, c);
    double fraction = 0.0;
    // The state is tested along with c because c keeps its old byte once the stream has ended.
    if (c == '.' && IsClear()) {
        GetByte(c);
        double scale = 0.1;
        // In "1.5" at the very end of the stream, c stays '5' after the last GetByte; without the
        // AtEnd test that digit would be added forever.
        while (IsDigit(c) && !AtEnd()) {
            fraction += (c - '0') * scale;
            scale /= 10.0;
            GetByte(c);
        }
    }
    int32_t exponent = 0;
    if ((c == 'e' || c == 'E') && IsClear()) {
        GetByte(c);
        int32_t exponentSign = 1;
        if ((c == '+' || c == '-') && IsClear()) {
            if (c == '-')
                exponentSign = -1;
            GetByte(c);
        }
        // An exponent mark needs at least one digit after it, so "2e" is a failure and not 2.
        if (!IsDigit(c) || !IsClear()) {
            SetFail(KRStreamNumberExpected);
            return;
        }
        exponent = static_cast<int32_t>(KRParseDecimal(*this, c)) * exponentSign;
    }
    // Colons and slashes after a number are dropped, so "12:30" can be read as two numbers: the
    // first read takes 12 and the colon, puts '3' back, and the next read gives 30.
    while ((c == ':' || c == '/') && !AtEnd())
        GetByte(c);
    if (!AtEnd() && !IsSeparator(c))
        PutBack(c);
    double result = sign * (integerPart + fraction);
    if (exponent != 0) {
        if (exponent >= -5 && exponent <= 4)
            result *= exponent < 0 ? 1.0 / kPowersOfTen[-exponent] : kPowersOfTen[exponent];
        else
            result = 0.0;
    }
    value = result;
}

bool TKRiostream::ReadWordInto(char* buffer, int32_t size, bool consumeRest)
{
    // The size counts the terminator, so at least one byte is needed to store even an empty word.
    // With no usable buffer nothing is read from the stream.
    if (buffer == nullptr || size < 1)
        return false;
    int32_t kept = 0;
    bool complete = true;
    char c = KRSkipWhiteSpace(*this);
    if (IsClear()) {
        for (;;) {
            // A zero byte ends the word like a separator does, but it is taken and not put back.
            if (c == 0)
                break;
            // With size 4 and the word "hello", "hel" is kept and the second 'l' finds no room, so
            // the word is reported as incomplete.
            if (kept == size - 1) {
                complete = false;
                break;
            }
            buffer[kept++] = c;
            GetByte(c);
            if (!IsClear())
                break;
            // The separator goes back, unlike after a number, so a caller can still see what ended
            // the word.
            if (IsSeparator(c)) {
                PutBack(c);
                break;
            }
        }
    }
    // The buffer is terminated on each path from here, also when the stream ended before a word
    // began; it then holds an empty string.
    buffer[kept] = 0;
    if (!complete && consumeRest) {
        // Drop the rest of the word so the next read starts after it.
        for (;;) {
            GetByte(c);
            if (!IsClear() || c == 0)
                break;
            if (IsSeparator(c)) {
                PutBack(c);
                break;
            }
        }
        SetFail(KRStreamOutOfRange);
    }
    return complete;
}

bool TKRiostream::ReadWordMax(char* buffer, int32_t size)
{
    return ReadWordInto(buffer, size, false);
}

TKRiostream& TKRiostream::ReadWord(uint8_t* buffer, int32_t size)
{
    ReadWordInto(reinterpret_cast<char*>(buffer), size, true);
    return *this;
}

TKRiostream& TKRiostream::ReadWord(char* buffer, int32_t size)
{
    ReadWordInto(buffer, size, true);
    return *this;
}

char TKRiostream::ReadUntil(char* buffer, int32_t count, char delimiter)
{
    // The buffer must have room for count + 1 bytes because the terminator comes after the stored
    // text. The result is the delimiter when a line end was found, and 0 when the count was
    // reached or the stream stopped first.
    int32_t stored = 0;
    bool pairConsumed = false;
    char ended = 0;
    char c = 0;
    // When exactly count bytes come before the line end, the loop stops without looking further
    // and the line end stays unread.
    while (stored < count) {
        GetByte(c);
        if (!IsClear())
            break;
        if (EndsLine(c, delimiter)) {
            ended = delimiter;
            pairConsumed = TakeLineEndPair(*this, c, delimiter);
            break;
        }
        buffer[stored++] = c;
    }
    if (count >= 0)
        buffer[stored] = 0;
    // Set only now because GetByte may go through Read, which has its own use for fLastCount. For
    // "ab\r\n" with '\n' as delimiter the value is 3: two stored bytes and one for the pair.
    fLastCount = stored + (pairConsumed ? 1 : 0);
    return ended;
}

TKRiostream& TKRiostream::GetLine(char* buffer, int32_t count, char delimiter)
{
    ReadUntil(buffer, count, delimiter);
    return *this;
}

TKRiostream& TKRiostream::Get(char* buffer, int32_t count, char delimiter)
{
    // GetLine takes the line end for good; here a found delimiter goes back and will be the next
    // byte read.
    if (ReadUntil(buffer, count, delimiter) != 0) {
        PutBack(delimiter);
        fLastCount -= 1;
    }
    return *this;
}

// ---- strings

void TKRiostream::ReadQuotedText(TKRString& text)
{
    char kept[kQuotedTextMax + 1];
    int32_t count = 0;
    bool cut = false;
    char c = KRSkipWhiteSpace(*this);
    if (IsClear()) {
        // Text without an opening quote is read as a bare word up to white space. Its first byte
        // was already taken by the skip, so it is kept here before the loop.
        const bool quoted = c == '"';
        if (!quoted)
            kept[count++] = c;
        for (;;) {
            GetByte(c);
            if (!IsClear())
                break;
            // The end is tested before the room, so a text of exactly 256 bytes is complete and
            // only a 257th byte causes a cut. The closing byte is taken, not put back.
            if (quoted ? c == '"' : EndsUnquotedText(c))
                break;
            if (count == kQuotedTextMax) {
                // Consume the rest of the text so the next read starts after it.
                cut = true;
                for (;;) {
                    // Escapes must be followed while skipping too; otherwise an escaped quote
                    // would look like the end and the rest would be read as the next item.
                    if (c == '\\') {
                        GetByte(c);
                        if (!IsClear())
                            break;
                    }
                    GetByte(c);
                    if (!IsClear() || (quoted ? c == '"' : EndsUnquotedText(c)))
                        break;
                }
                break;
            }
            // The byte after a backslash stands for itself, so an escaped quote or backslash is
            // kept as text. Here "\n" yields the letter n, unlike in ReadQuotedLine.
            if (c == '\\') {
                GetByte(c);
                if (!IsClear())
                    break;
            }
            kept[count++] = c;
        }
    }
    if (fTranscoder != nullptr)
        text.SetEncodedText(kept, static_cast<uint32_t>(count), fTranscoder);
    // The first 256 bytes have already been handed over; the failure tells the caller that the
    // text is shortened.
    if (cut)
        SetFail(KRStreamOutOfRange);
}

bool TKRiostream::ReadQuotedLine(TKRString& text, int32_t maxLength)
{
    // Emptied first, so each refusal below leaves an empty text and not the caller's old one.
    text.SetText("", 0);
    char c = KRSkipWhiteSpace(*this);
    if (!IsClear() || c != '"')
        return false;
    // The limit counts bytes after escapes are resolved and before decoding. Zero or a negative
    // value allows only an empty pair of quotes.
    const size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
    std::string bytes;
    bytes.reserve(256);
    for (;;) {
        GetByte(c);
        // A raw line break inside the quotes is refused; it has to be written as an escaped n or
        // r.
        if (!IsClear() || c == '\n' || c == '\r')
            return false;
        if (c == '"')
            break;
        // Tested after the closing quote, so with a limit of 3 the text "abc" passes and "abcd" is
        // refused at its last letter.
        if (bytes.size() == limit)
            return false;
        if (c == '\\') {
            GetByte(c);
            if (!IsClear())
                return false;
            if (c == 'n')
                c = '\n';
            else if (c == 'r')
                c = '\r';
        }
        bytes.push_back(c);
    }
    if (fTranscoder != nullptr)
        text.SetEncodedText(bytes.data(), static_cast<uint32_t>(bytes.size()), fTranscoder);
    return true;
}

TKRiostream& TKRiostream::ReadLine(TKRString& text, char delimiter)
{
    std::string bytes;
    bytes.reserve(256);
    bool pairConsumed = false;
    bool consumed = false;
    char c = 0;
    for (;;) {
        GetByte(c);
        if (!IsClear())
            break;
        // Set before the line end is looked at, so an empty last line counts as well. For a lone
        // '\n' at the end, looking for its partner hits the end of the stream, and that mark is
        // cleared below. The next call then takes nothing and reports the end.
        consumed = true;
        if (EndsLine(c, delimiter)) {
            pairConsumed = TakeLineEndPair(*this, c, delimiter);
            break;
        }
        bytes.push_back(c);
    }
    // A last line without a line end is still a line, not the end.
    if (AtEnd() && consumed)
        fState &= ~KRStreamEnd;
    if (fTranscoder != nullptr)
        text.SetEncodedText(bytes.data(), static_cast<uint32_t>(bytes.size()), fTranscoder);
    // Counts bytes as they stood in the stream, not characters of the decoded text; the second
    // byte of a line end pair adds one.
    fLastCount = static_cast<int32_t>(bytes.size()) + (pairConsumed ? 1 : 0);
    return *this;
}

void TKRiostream::WriteEscapedText(const TKRString& text)
{
    // The token readers take a backslash or the byte 0x01 as an escape, the text
    // readers a backslash: a backslash before each encoded quote, backslash, 0x01 and
    // zero byte (also a trail byte of a double-byte character) reads back through all
    // of them.
    Write("\"", 1);
    const char* p = text.GetCString();
    const char* end = p + text.GetByteLength();
    // The text is walked one UTF-8 character at a time, so that escaping is applied to the encoded
    // bytes and not to the text's own.
    while (p < end) {
        const uint8_t lead = static_cast<uint8_t>(*p);
        uint32_t length = KRUTF8SequenceLength(lead);
        // The second test drops a character cut off by the end of the text, so decoding does not
        // read past it.
        if (length == 0 || length > static_cast<uint32_t>(end - p)) {
            p += 1; // a byte that starts no character carries none
            continue;
        }
        if (fTranscoder != nullptr) {
            const TKRArray<uint8_t>& encoded = fTranscoder->EncodeChar(KRDecodeUTF8Char(p));
            KRWriteEscapedBytes(*this, reinterpret_cast<const char*>(encoded.GetStorage()),
                                encoded.GetCount());
        } else {
            // No encoding to apply: the text's own bytes.
            KRWriteEscapedBytes(*this, p, length);
        }
        p += length;
    }
    Write("\"", 1);
}

// ---- typed reads (text forms)

TKRiostream& TKRiostream::ApplyInputManipulator(KRStreamManipulator manipulator)
{
    return manipulator(*this);
}

TKRiostream& TKRiostream::ReadText(TKRString& text)
{
    ReadQuotedText(text);
    return *this;
}

TKRiostream& TKRiostream::ReadDouble(double& value) { return ReadNumber(*this, value); }

TKRiostream& TKRiostream::ReadFloat(float& value) { return ReadNumber(*this, value); }

TKRiostream& TKRiostream::ReadUInt(uint32_t& value) { return ReadNumber(*this, value); }

TKRiostream& TKRiostream::ReadInt(int32_t& value) { return ReadNumber(*this, value); }

TKRiostream& TKRiostream::ReadUShort(uint16_t& value) { return ReadNumber(*this, value); }

TKRiostream& TKRiostream::ReadShort(int16_t& value) { return ReadNumber(*this, value); }

// Long means 32 bits here, as the parameter type shows, so this reads the same text as ReadUInt.
TKRiostream& TKRiostream::ReadULong(uint32_t& value) { return ReadNumber(*this, value); }

TKRiostream& TKRiostream::ReadLong(int32_t& value) { return ReadNumber(*this, value); }

TKRiostream& TKRiostream::ReadUChar(uint8_t& value)
{
    // Reads one character and not a number: "7" gives the byte '7'. Separators before it are
    // skipped.
    value = static_cast<uint8_t>(KRSkipWhiteSpace(*this));
    return *this;
}

TKRiostream& TKRiostream::ReadChar(char& value)
{
    value = KRSkipWhiteSpace(*this);
    return *this;
}

// ---- text writing

void TKRiostream::WriteUnsigned(uint32_t value)
{
    char digits[13];
    int32_t n = 0;
    do {
        // Digits are filled in from the back, lowest first. For 305 the array ends in '3', '0',
        // '5', n is 3, and the write starts at digits + 10. The loop body runs at least once, so 0
        // is written as "0".
        digits[12 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Write(digits + 13 - n, n);
}

void TKRiostream::WriteSigned(int32_t value)
{
    if (value < 0) {
        Write("-", 1);
        // Negated as unsigned because the lowest int32_t has no positive counterpart; it is
        // written as -2147483648.
        WriteUnsigned(0u - static_cast<uint32_t>(value));
    } else {
        WriteUnsigned(static_cast<uint32_t>(value));
    }
}

void TKRiostream::WriteDoubleText(double v)
{
    if (std::isnan(v)) {
        // No text form reads back as not-a-number; write the neutral value.
        Write("0", 1);
        return;
    }
    if (v < 0) {
        Write("-", 1);
        v = -v;
    }
    // Larger values, infinity among them, are written as this limit. That keeps the conversion to
    // int32_t below within range.
    if (v >= 2147483647.0) {
        Write("2147483647", 10);
        return;
    }
    int32_t whole = static_cast<int32_t>(v);
    // 64-bit so that precisions above 9 do not overflow.
    int64_t unit = static_cast<int64_t>(kPowersOfTen[fPrecision]);
    // The 1 added in front keeps the fraction's leading zeros. With precision 3, 2.05 gives 1050:
    // the digits 050 follow the 1, and dropping the last zero leaves "2.05".
    int64_t n =
        static_cast<int64_t>(std::floor((1.0 + v - whole) * kPowersOfTen[fPrecision] + 0.5));
    // With precision 3, 1.9996 gives n = 2000 and unit = 1000. The whole part becomes 2, n falls
    // to 1000, and "2" is written without a point.
    if (n >= 2 * unit) {
        // The fraction rounded up to a whole unit: carry it instead of writing "0.".
        whole += 1;
        n -= unit;
    }
    WriteSigned(whole);
    if (n <= unit)
        return;
    char digits[16];
    int32_t kept = 0;
    bool significant = false;
    // Runs once per decimal place, so the added 1 is never reached. Digits come lowest first, and
    // zeros are skipped until a nonzero digit appears, which removes trailing zeros.
    for (int32_t i = 0; i < fPrecision; ++i) {
        char digit = static_cast<char>('0' + n % 10);
        n /= 10;
        if (digit != '0')
            significant = true;
        if (significant)
            digits[15 - kept++] = digit;
    }
    Write(".", 1);
    Write(digits + 16 - kept, kept);
}

TKRiostream& TKRiostream::ApplyOutputManipulator(KRStreamManipulator manipulator)
{
    return manipulator(*this);
}

TKRiostream& TKRiostream::WriteText(const TKRString& text)
{
    WriteEscapedText(text);
    return *this;
}

TKRiostream& TKRiostream::WriteDouble(double value) { return WriteNumber(*this, value); }

TKRiostream& TKRiostream::WriteFloat(float value)
{
    // Rounding to six decimals removes the digits that widening a float brings out: 0.1f is about
    // 0.1000000015 as a double and becomes 0.1 again.
    WriteDoubleText(std::floor(static_cast<double>(value) * 1000000.0 + 0.5) * 0.000001);
    return *this;
}

TKRiostream& TKRiostream::WriteUInt(uint32_t value) { return WriteNumber(*this, value); }

TKRiostream& TKRiostream::WriteInt(int32_t value) { return WriteNumber(*this, value); }

TKRiostream& TKRiostream::WriteUShort(uint16_t value) { return WriteNumber(*this, value); }

TKRiostream& TKRiostream::WriteShort(int16_t value) { return WriteNumber(*this, value); }

TKRiostream& TKRiostream::WriteULong(uint32_t value) { return WriteNumber(*this, value); }

TKRiostream& TKRiostream::WriteLong(int32_t value) { return WriteNumber(*this, value); }

TKRiostream& TKRiostream::WriteChar(char value)
{
    // The byte goes out bare, without quotes or escapes. ReadChar skips separators, so a separator
    // written here does not come back through it.
    Write(&value, 1);
    return *this;
}

TKRiostream& TKRiostream::WriteUChar(uint8_t value)
{
    Write(&value, 1);
    return *this;
}

TKRiostream& TKRiostream::WriteCString(const char* text)
{
    // A null pointer writes nothing. The terminator is not written either; KRStreamEndString adds
    // one.
    if (text != nullptr)
        Write(text, static_cast<int32_t>(std::strlen(text)));
    return *this;
}

TKRiostream& TKRiostream::WriteCString(const uint8_t* text)
{
    return WriteCString(reinterpret_cast<const char*>(text));
}

void TKRiostream::ReadFileRef(char* path, uint32_t pathSize)
{
    TKRString255 reference;
    // The path is read by the same rules as any quoted text, then copied out within pathSize.
    ReadQuotedText(reference);
    reference.CopyToCString(path, pathSize);
}

void TKRiostream::WriteFileRef(const char* path)
{
    // The path's bytes are decoded first because WriteEscapedText encodes them again on the way
    // out.
    TKRString1023 reference;
    if (fTranscoder != nullptr)
        reference.SetEncodedText(path, fTranscoder);
    else
        reference.SetCString(path); // no encoding to undo: the bytes as they are
    WriteEscapedText(reference);
}

TKRiostreamContext* TKRiostream::GetContext() { return nullptr; }

// No reference is added for the caller, so whoever keeps the object beyond the stream needs one of
// its own.
IKRUnknown* TKRiostream::GetAttachment() { return fAttachment; }

void TKRiostream::SetAttachment(IKRUnknown* object)
{
    // Take the new reference first: the old and new object may be the same.
    if (object != nullptr)
        object->AddRef();
    IKRUnknown* old = fAttachment;
    fAttachment = object;
    if (old != nullptr)
        old->Release();
}

TKRiostream& TKRiostream::WriteStringValue(const TKRString& text)
{
    WriteEscapedText(text);
    return *this;
}

bool TKRiostream::ReadStringValue(TKRString& text)
{
    // Uses the token reader, not ReadQuotedText. The result is true in each case, so failures show
    // only in the stream state.
    text = KRReadTokenWord(*this);
    return true;
}

TKRString& TKRiostream::ReadStringValueInto(TKRString& text)
{
    return KRReadQuotedString(*this, text, true);
}

// ---- context data

void* TKRiostream::SetContextData(uint32_t key, const void* data, uint32_t size)
{
    // The new block is made and filled before an old one is freed, so data may point into the
    // block now stored under the same key. Pointers to that old block become invalid afterwards.
    // The size is not remembered, and a size of 0 still yields a block.
    void* block = KRAllocate(size == 0 ? 1 : size);
    if (block == nullptr)
        KR_THROW(KRErrOutOfMemory);
    if (size != 0 && data != nullptr)
        std::memcpy(block, data, size);
    for (uint32_t i = 0; i < fContextCount; ++i) {
        if (fContexts[i].key == key) {
            KRFree(fContexts[i].data);
            fContexts[i].data = block;
            return block;
        }
    }
    void* grown = KRReallocate(fContexts, (fContextCount + 1) * sizeof(ContextEntry));
    if (grown == nullptr) {
        // This block is not in the table yet, so the destructor would not find it.
        KRFree(block);
        KR_THROW(KRErrOutOfMemory);
    }
    fContexts = static_cast<ContextEntry*>(grown);
    fContexts[fContextCount++] = ContextEntry{key, block};
    return block;
}

void* TKRiostream::GetContextData(uint32_t key) const
{
    for (uint32_t i = 0; i < fContextCount; ++i)
        if (fContexts[i].key == key)
            return fContexts[i].data;
    return nullptr;
}

// ---- encoding

void TKRiostream::SetTranscoder(int32_t kind) { KRNewTranscoder(&fTranscoder, kind); }

void TKRiostream::WriteSignature()
{
    const char* signature = fTranscoder != nullptr ? fTranscoder->GetSignature() : nullptr;
    if (signature == nullptr)
        return;
    fSignatureLength = static_cast<uint8_t>(std::strlen(signature));
    Write(signature, fSignatureLength);
}

void TKRiostream::ReadSignature()
{
    uint8_t bytes[3] = {0, 0, 0};
    Read(bytes, 3);
    // The length is tested too, since a shorter stream leaves some of the three bytes unread.
    // Without the mark, the transcoder and fSignatureLength stay as they were.
    if (fLastCount == 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        fSignatureLength = 3;
        SetTranscoder(KRTranscoderUTF8);
    }
    // Goes back to the start in both cases, so the bytes taken for the test are not lost to a
    // stream without a mark.
    Seek(0, 0);
}

// ---- manipulators

TKRiostream& KRStreamEndLine(TKRiostream& stream)
{
    stream.Write("\r\n", 2);
    return stream;
}

TKRiostream& KRStreamEndString(TKRiostream& stream)
{
    // The one byte written is the terminator of the empty literal.
    stream.Write("", 1);
    return stream;
}

TKRiostream& KRStreamSetFlag1(TKRiostream& stream)
{
    // The low two flag bits form one field, so this and KRStreamSetFlag2 replace each other's
    // setting.
    stream.SetFlags(1, 3);
    return stream;
}

TKRiostream& KRStreamSetFlag2(TKRiostream& stream)
{
    stream.SetFlags(2, 3);
    return stream;
}

TKRiostreamContext::~TKRiostreamContext() = default;
