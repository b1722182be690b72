#include "KRRecordIO.h"

#include <string>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRString.h"
#include "KRTranscoder.h"

namespace {

// The text in the transcoder's bytes, cut before the first character that would take
// it past maxBytes. Without a transcoder the text's own bytes.
std::string Encode(const TKRString& text, ITranscoder* transcoder, size_t maxBytes,
                   uint32_t* charsTaken = nullptr)
{
    std::string out;
    uint32_t chars = 0;
    const char* p = text.GetCString();
    const char* end = p + text.GetByteLength();
    while (p < end) {
        const uint32_t length = KRUTF8SequenceLength(static_cast<uint8_t>(*p));
        if (length == 0 || length > static_cast<uint32_t>(end - p)) {
            ++p; // a byte that starts no character carries none
            continue;
        }
        std::string bytes;
        if (transcoder) {
            const TKRArray<uint8_t>& encoded = transcoder->EncodeChar(KRDecodeUTF8Char(p));
            bytes.assign(reinterpret_cast<const char*>(encoded.GetStorage()), encoded.GetCount());
        } else {
            bytes.assign(p, length);
        }
        if (out.size() + bytes.size() > maxBytes)
            break;
        out += bytes;
        p += length;
        ++chars;
    }
    if (charsTaken)
        *charsTaken = chars;
    return out;
}

void Decode(TKRString& text, const std::string& bytes, ITranscoder* transcoder)
{
    if (bytes.empty())
        text.SetText("", 0);
    else if (transcoder)
        text.SetEncodedText(bytes.c_str(), transcoder);
    else
        text.SetText(bytes.data(), static_cast<uint32_t>(bytes.size()));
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

void KRWriteRecordString(TKRResourceStream& stream, const TKRString& text)
{
    if (stream.WriteLocalizedString(text, 4))
        return;
    const std::string bytes = Encode(text, stream.GetTranscoder(), 255);
    stream.WriteUChar(static_cast<uint8_t>(bytes.size()));
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void KRWriteRecordCString(TKRResourceStream& stream, const TKRString& text, bool plainOnly)
{
    if (!plainOnly && stream.WriteLocalizedString(text, 4))
        return;
    const std::string bytes = Encode(text, stream.GetTranscoder(), std::string::npos);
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
    const std::string bytes = Encode(text, stream.GetTranscoder(), static_cast<size_t>(n));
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
    TKRCountedPtr<ITranscoder> mac;
    KRNewMacTranscoder(&mac);
    uint32_t chars = 0;
    Encode(text, mac.Get(), maxBytes, &chars);
    if (chars < text.GetCharCount())
        text.TruncateChars(chars);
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
