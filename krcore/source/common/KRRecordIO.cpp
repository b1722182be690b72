#include "KRRecordIO.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRString.h"
#include "KRTranscoder.h"

namespace {

// The code point of the UTF-8 sequence of the given length at p.
uint32_t CodePoint(const char* p, uint32_t length)
{
    const uint8_t lead = static_cast<uint8_t>(p[0]);
    if (length == 1)
        return lead;
    uint32_t value = lead & (0x7F >> length);
    for (uint32_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<uint8_t>(p[i]) & 0x3F);
    return value;
}

[[noreturn]] void RefuseCharacter(uint32_t codePoint, const char* sourceFile, int32_t line)
{
    char message[96];
    std::snprintf(message, sizeof message,
                  "The text holds U+%04lX, a character Mac OS Roman cannot store.",
                  static_cast<unsigned long>(codePoint));
    KRThrow(KRErrBadParameter, new TKRDynamicString(message), sourceFile, line);
}

// Every byte counts, a zero byte among them: 'STR#' strings of real files hold them.
void Decode(TKRString& text, const std::string& bytes, ITranscoder* transcoder)
{
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    if (transcoder)
        text.SetEncodedText(bytes.data(), length, transcoder);
    else
        text.SetText(bytes.data(), length);
}

} // namespace

void TKRRecordReader::Check()
{
    if (!fStream.IsClear())
        KR_THROW(KRErrBadFormat);
}

template <class T> T TKRRecordReader::Read(TKRiostream& (TKRiostream::*read)(T&))
{
    T value = 0;
    (fStream.*read)(value);
    Check();
    return value;
}

int8_t TKRRecordReader::Char() { return static_cast<int8_t>(Read<char>(&TKRiostream::ReadChar)); }
uint8_t TKRRecordReader::UChar() { return Read<uint8_t>(&TKRiostream::ReadUChar); }
int16_t TKRRecordReader::Short() { return Read<int16_t>(&TKRiostream::ReadShort); }
uint16_t TKRRecordReader::UShort() { return Read<uint16_t>(&TKRiostream::ReadUShort); }
int32_t TKRRecordReader::Long() { return Read<int32_t>(&TKRiostream::ReadLong); }
uint32_t TKRRecordReader::ULong() { return Read<uint32_t>(&TKRiostream::ReadULong); }

uint32_t TKRRecordReader::Remaining() const
{
    const int64_t position = fStream.GetOffset();
    int64_t length = 0x7FFFFFFF; // a stream that cannot tell: every read is still checked
    if (TKRResourceHandle* handle = fStream.GetHandle())
        length = handle->GetSize();
    else if (fStream.GetMode() & 1)
        length = fStream.GetLength();
    return length > position ? static_cast<uint32_t>(length - position) : 0;
}

void TKRRecordReader::String(TKRString& text)
{
    if (fStream.ReadLocalizedString(text, 4)) {
        Check();
        return;
    }
    const uint8_t length = UChar();
    if (length > Remaining())
        KR_THROW(KRErrBadFormat);
    std::string bytes(length, '\0');
    if (length != 0) {
        fStream.Read(&bytes[0], length);
        Check();
    }
    Decode(text, bytes, fStream.GetTranscoder());
}

void TKRRecordReader::CString(TKRString& text, bool plainOnly)
{
    if (!plainOnly && fStream.ReadLocalizedString(text, 4)) {
        Check();
        return;
    }
    std::string bytes;
    for (;;) {
        const uint8_t byte = UChar(); // a text without its zero byte is refused here
        if (byte == 0)
            break;
        bytes.push_back(static_cast<char>(byte));
    }
    Decode(text, bytes, fStream.GetTranscoder());
}

void TKRRecordReader::TextField(int32_t n, TKRString& text, bool plainOnly)
{
    if (n < 0 || n > 255)
        KR_THROW(KRErrBadParameter);
    if (!plainOnly && fStream.ReadLocalizedString(text, n + 1)) {
        Check();
        return;
    }
    if (static_cast<uint32_t>(n) + 1 > Remaining())
        KR_THROW(KRErrBadFormat);
    uint8_t field[256];
    fStream.Read(field, n + 1);
    Check();
    // A length the field cannot hold: the bytes are not a field of this size.
    if (field[0] > n)
        KR_THROW(KRErrBadFormat);
    Decode(text, std::string(reinterpret_cast<const char*>(field + 1), field[0]),
           fStream.GetTranscoder());
}

uint32_t TKRRecordReader::CheckedCount(int64_t count, uint32_t minEntryBytes)
{
    if (count < 0 || count * minEntryBytes > static_cast<int64_t>(Remaining()))
        KR_THROW(KRErrBadFormat);
    return static_cast<uint32_t>(count);
}

uint32_t TKRRecordReader::Count16(uint32_t minEntryBytes)
{
    return CheckedCount(Short(), minEntryBytes);
}

uint32_t TKRRecordReader::Count32(uint32_t minEntryBytes)
{
    return CheckedCount(ULong(), minEntryBytes);
}

std::string KREncodeRecordText(const TKRString& text, size_t maxBytes, ITranscoder* macRoman)
{
    std::string out;
    TKRCountedPtr<ITranscoder> own; // made at the first character beyond ASCII
    ITranscoder* mac = macRoman != nullptr && macRoman->GetEncodingKind() == KRTranscoderMacRoman
                           ? macRoman
                           : nullptr;
    const char* p = text.GetCString();
    const char* end = p + text.GetByteLength();
    while (p < end) {
        const uint32_t length = KRUTF8SequenceLength(static_cast<uint8_t>(*p));
        if (length == 0 || length > static_cast<uint32_t>(end - p)) {
            ++p; // a byte that starts no character carries none
            continue;
        }
        uint8_t byte = static_cast<uint8_t>(*p);
        if (length > 1) {
            // Beyond 16 bits the decoder would keep only the low bits, which may name a
            // character of the table: refused before that lookup.
            if (length == 4)
                RefuseCharacter(CodePoint(p, length), __FILE__, __LINE__);
            const uint16_t unit = KRDecodeUTF8Char(p);
            if (!mac) {
                KRNewMacTranscoder(&own);
                mac = own.Get();
            }
            // The transcoder writes what it has no byte for as UTF-8: only a single byte
            // that reads back as the same character is the character's own.
            const TKRArray<uint8_t>& encoded = mac->EncodeChar(unit);
            if (encoded.GetCount() != 1 || mac->DecodeByte(encoded[0]) != unit)
                RefuseCharacter(unit, __FILE__, __LINE__);
            byte = encoded[0];
        }
        // Past the cut the rest is still checked: a text is taken or refused whole.
        if (out.size() < maxBytes)
            out.push_back(static_cast<char>(byte));
        p += length;
    }
    return out;
}

void KRWriteRecordString(TKRResourceStream& stream, const TKRString& text)
{
    if (stream.WriteLocalizedString(text, 4))
        return;
    const std::string bytes = KREncodeRecordText(text, 255, stream.GetTranscoder());
    stream.WriteUChar(static_cast<uint8_t>(bytes.size()));
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string KREncodeRecordCText(const TKRString& text, ITranscoder* macRoman)
{
    if (std::memchr(text.GetCString(), 0, text.GetByteLength()) != nullptr)
        KR_THROW_MESSAGE(KRErrBadParameter,
                         new TKRDynamicString("The text holds a zero byte, which would end its "
                                              "zero-terminated field early."));
    return KREncodeRecordText(text, std::string::npos, macRoman);
}

void KRWriteRecordCString(TKRResourceStream& stream, const TKRString& text, bool plainOnly)
{
    if (!plainOnly && stream.WriteLocalizedString(text, 4))
        return;
    const std::string bytes = KREncodeRecordCText(text, stream.GetTranscoder());
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.WriteUChar(0);
}

void KRWriteRecordTextField(TKRResourceStream& stream, int32_t n, const TKRString& text,
                            bool plainOnly)
{
    if (n < 0 || n > 255)
        KR_THROW(KRErrBadParameter);
    if (!plainOnly && stream.WriteLocalizedString(text, n + 1))
        return;
    uint8_t field[256] = {};
    const std::string bytes =
        KREncodeRecordText(text, static_cast<size_t>(n), stream.GetTranscoder());
    field[0] = static_cast<uint8_t>(bytes.size());
    bytes.copy(reinterpret_cast<char*>(field + 1), bytes.size());
    stream.Write(field, n + 1);
}

void KRWriteRecordCount16(TKRResourceStream& stream, uint32_t count)
{
    stream.WriteShort(static_cast<int16_t>(count & 0xFFFF));
}

void KRCutToMacRomanLength(TKRString& text, uint32_t maxBytes)
{
    // Every character Mac OS Roman holds is one byte; the others are refused when
    // the text is written. Counted over every byte: the character count stops at a
    // zero byte, which is a character here like any other.
    const char* bytes = text.GetCString();
    uint32_t characters = 0;
    for (uint32_t i = 0; i < text.GetByteLength(); ++i) {
        if (KRIsUTF8LeadByte(static_cast<uint8_t>(bytes[i])) && characters++ == maxBytes) {
            text.SetText(bytes, i);
            return;
        }
    }
}

const TKRDynamicString& KRImportedString(const TKRStringList& list, uint32_t index)
{
    if (index >= list.GetCount())
        KR_THROW(KRErrIndexOutOfRange);
    return list[index];
}

void KRAddExportedString(TKRStringList& strings, const TKRString& text)
{
    if (!strings.Append(TKRDynamicString(text)))
        KR_THROW(KRErrOutOfMemory);
}

void KRClearStringLabels(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    labels.SetCount(0);
    lengths.SetCount(0);
}

void KRAddStringLabel(TKRStringList& labels, TKRArray<uint32_t>& lengths, const char* label,
                      uint32_t length)
{
    if (!labels.Append(TKRDynamicString(label)) || !lengths.Append(length))
        KR_THROW(KRErrOutOfMemory);
}
