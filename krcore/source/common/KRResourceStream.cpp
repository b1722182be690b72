#include "KRResourceStream.h"

#include <string>

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRToken.h"
#include "KRTokenValues.h"

namespace {

constexpr int32_t KRMacRomanKind = 1;
constexpr uint32_t KRStringKey = 0x53747267; // 'Strg'

} // namespace

TKRResourceStream::TKRResourceStream(TKRResourceHandle* handle, uint32_t mode)
    : TKRByteSwapStream(handle ? handle->GetData() : nullptr,
                        handle ? static_cast<int32_t>(handle->GetSize()) : 0, KRMacRomanKind, mode),
      fHandle(handle)
{
    if (handle)
        fStrings = handle->GetLocalizedStrings();
}

TKRResourceStream::TKRResourceStream(TResourceStrings* strings) : fHandle(nullptr)
{
    fStrings = strings;
}

TKRResourceStream::~TKRResourceStream() { fStrings = nullptr; }

bool TKRResourceStream::ReadLocalizedString(TKRString& text, int32_t fieldSize)
{
    if (!fStrings)
        return false;
    int32_t index = -1;
    ReadLong(index);
    const bool read = IsClear();
    for (int32_t i = 0; i < (fieldSize - 4) / 4; ++i) {
        int32_t filler = 0;
        ReadLong(filler);
    }
    // An index these strings do not have (a companion of another version of the
    // file) leaves the text as it was, and the rest of the resource still loads.
    if (read && index >= 0 && static_cast<uint32_t>(index) < fStrings->strings.GetCount())
        text = fStrings->strings[static_cast<uint32_t>(index)];
    return true;
}

bool TKRResourceStream::WriteLocalizedString(const TKRString& text, int32_t fieldSize)
{
    if (!fStrings)
        return false;
    WriteLong(static_cast<int32_t>(fStrings->strings.GetCount()));
    for (int32_t i = 0; i < (fieldSize - 4) / 4; ++i)
        WriteLong(0);
    fStrings->strings.Append(TKRDynamicString(text));
    return true;
}

void TKRResourceStream::ReadString(TKRString& text)
{
    if (!ReadLocalizedString(text, 4))
        ReadText(text);
}

// The plain forms below take their bytes from the record-text encoder, which refuses
// a text that Mac OS Roman cannot hold before a byte is written.

void TKRResourceStream::WriteString(const TKRString& text)
{
    // The big-endian form picks the same length width that ReadString reads.
    if (!WriteLocalizedString(text, 4))
        WriteText(text);
}

void TKRResourceStream::ReadCString(TKRString& text)
{
    if (!ReadLocalizedString(text, 4))
        TKRByteSwapStream::ReadCString(text);
}

void TKRResourceStream::WriteCString(const TKRString& text)
{
    if (!WriteLocalizedString(text, 4))
        TKRByteSwapStream::WriteCString(text);
}

void TKRResourceStream::ReadTextField(int32_t n, TKRString& text)
{
    if (!ReadLocalizedString(text, n + 1))
        ReadFixedField(n, text);
}

void TKRResourceStream::WriteTextField(int32_t n, const TKRString& text)
{
    if (WriteLocalizedString(text, n + 1) || n < 0 || n > 255)
        return;
    // Length byte, text, zero fill; a text cut to the field sets the failure bit. One
    // byte more than the field tells a cut, also of a text whose zero byte ends its
    // character count early.
    std::string bytes = KREncodeRecordText(text, static_cast<size_t>(n) + 1, GetTranscoder());
    const bool cut = bytes.size() > static_cast<size_t>(n);
    if (cut)
        bytes.resize(static_cast<size_t>(n));
    uint8_t field[256] = {};
    field[0] = static_cast<uint8_t>(bytes.size());
    bytes.copy(reinterpret_cast<char*>(field + 1), bytes.size());
    Write(field, n + 1);
    if (cut)
        SetFail(KRStreamOutOfRange);
}

void TKRResourceStream::WriteStringTokens(TKRiostream& tokenStream)
{
    if (fStrings)
        KRWriteStringTokens(tokenStream, *fStrings);
}

uint8_t KRReadStreamByte(TKRiostream& stream)
{
    uint8_t byte = 0;
    stream.Read(&byte, 1);
    return stream.GetLastCount() == 1 ? byte : 0;
}

void KRWriteStringTokens(TKRiostream& tokenStream, const TResourceStrings& strings)
{
    for (uint32_t i = 0; i < strings.strings.GetCount(); ++i)
        KRWriteQuotedToken(tokenStream, KRStringKey, strings.strings[i], false);
}

TKRLocalizedTextResourceStream::TKRLocalizedTextResourceStream(TResourceStrings* strings,
                                                               void* buffer, int32_t length)
    : fStrings(strings)
{
    InitFromBuffer(buffer, length, KRMacRomanKind, 1);
}

TKRLocalizedTextResourceStream::TKRLocalizedTextResourceStream(TResourceStrings* strings)
    : TKRstrstream(KRMacRomanKind), fStrings(strings)
{
}

TKRiostream& TKRLocalizedTextResourceStream::WriteStringValue(const TKRString& text)
{
    const uint32_t index = fStrings ? fStrings->strings.GetCount() : 0;
    WriteUnsigned(index);
    Write("\r\n", 2);
    if (fStrings)
        fStrings->strings.Append(TKRDynamicString(text));
    return *this;
}

bool TKRLocalizedTextResourceStream::ReadStringValue(TKRString& text)
{
    const int32_t index = KRReadTokenLong(*this);
    if (Failed())
        KRThrowTokenFormatError();
    // An index the companion does not reach (a companion of an older file) leaves the
    // text as it was, so the value's default shows instead of another string.
    if (fStrings && index >= 0 && static_cast<uint32_t>(index) < fStrings->strings.GetCount())
        text = fStrings->strings[static_cast<uint32_t>(index)];
    return true;
}

TKRString& TKRLocalizedTextResourceStream::ReadStringValueInto(TKRString& text)
{
    ReadStringValue(text);
    return text;
}

void TKRLocalizedTextResourceStream::WriteStringTokens(TKRiostream& tokenStream)
{
    if (fStrings)
        KRWriteStringTokens(tokenStream, *fStrings);
}

void KRGetResourceTextBuffer(TKRResourceHandle* handle, void*& bytes, int32_t& length)
{
    // Only ever read.
    static char empty = 0;
    bytes = &empty;
    length = 0;
    if (handle && handle->GetSize() > 0 && handle->GetData()) {
        bytes = handle->GetData();
        length = static_cast<int32_t>(handle->GetSize());
    }
}
