// Field reads and writes shared by the binary record kinds. Every read refuses what
// the bytes cannot hold (a field cut by the end of the data, a damaged length, a count
// beyond what remains) with KRErrBadFormat, so a reader never goes on with garbage.
// Text in a plain resource is Mac OS Roman, taken through the stream's transcoder in
// both directions; a collecting or supplying stream holds string indexes instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"

class ITranscoder;
class TKRiostream;
class TKRResourceStream;
class TKRString;

class TKRRecordReader {
public:
    explicit TKRRecordReader(TKRResourceStream& stream) : fStream(stream) {}

    int8_t Char();
    uint8_t UChar();
    int16_t Short();
    uint16_t UShort();
    int32_t Long();
    uint32_t ULong();

    // Counted string: a length byte and that many bytes, whatever the capacity of
    // the string it goes into.
    void String(TKRString& text);
    // Bytes up to a zero byte. The localized form applies unless plainOnly.
    void CString(TKRString& text, bool plainOnly = false);
    // A field of n + 1 bytes: length byte, text, zero fill. The localized form
    // applies unless plainOnly.
    void TextField(int32_t n, TKRString& text, bool plainOnly = false);

    // A count of entries that each take at least minEntryBytes: a negative count,
    // or one the remaining bytes cannot hold, is refused.
    uint32_t Count16(uint32_t minEntryBytes);
    uint32_t Count32(uint32_t minEntryBytes);
    // Bytes after the current position.
    uint32_t Remaining() const;

private:
    void Check();
    // One value through the stream's reader of its type, refused when the bytes
    // cannot supply it.
    template <class T> T Read(TKRiostream& (TKRiostream::*read)(T&));
    uint32_t CheckedCount(int64_t count, uint32_t minEntryBytes);

    TKRResourceStream& fStream;
};

// The Mac OS Roman bytes of a text: the one encoding of text inside a resource, and
// the one way every writer of record text turns a text into bytes. The text is cut
// before the first character that would take it past maxBytes. A text holding a
// character that Mac OS Roman has no byte for is refused whole with KRErrBadParameter
// (the message names the character) before the caller writes anything: stored in any
// other form it would read back as other characters. A caller that holds a Mac OS
// Roman transcoder (a stream's own) passes it, so that its reverse table is built once
// and not for every text; any other transcoder is not used.
std::string KREncodeRecordText(const TKRString& text, size_t maxBytes = std::string::npos,
                               ITranscoder* macRoman = nullptr);

// The bytes of a zero-terminated field, as KREncodeRecordText gives them. A text holding
// a zero byte is refused with KRErrBadParameter before anything is written: the field
// would end there and its rest be read as the fields after it.
std::string KREncodeRecordCText(const TKRString& text, ITranscoder* macRoman = nullptr);

// The writing side, through KREncodeRecordText: counted strings keep a one-byte length (the text is
// cut before the character that would take it past 255 bytes), fixed fields never take more than
// their n text bytes.
void KRWriteRecordString(TKRResourceStream& stream, const TKRString& text);
void KRWriteRecordCString(TKRResourceStream& stream, const TKRString& text, bool plainOnly = false);
void KRWriteRecordTextField(TKRResourceStream& stream, int32_t n, const TKRString& text,
                            bool plainOnly = false);
// The low 16 bits of an element count.
void KRWriteRecordCount16(TKRResourceStream& stream, uint32_t count);

// The text cut before the first character whose Mac OS Roman form would take it past
// maxBytes: what a field of that many bytes can hold.
void KRCutToMacRomanLength(TKRString& text, uint32_t maxBytes);

// The string operations' lists.
using TKRStringList = TKRClassArray<TKRDynamicString>;
// The index-th string of an import list; a list that is too short is refused with
// KRErrIndexOutOfRange.
const TKRDynamicString& KRImportedString(const TKRStringList& list, uint32_t index);

// Emptied, then count default entries; a refused growth raises KRErrOutOfMemory.
template <class T> void KRSizeRecordArray(TKRClassArray<T>& array, uint32_t count)
{
    if (!array.SetCount(0) || !array.SetCount(count))
        KR_THROW(KRErrOutOfMemory);
}
template <class T, class Derived>
void KRSizeRecordArray(TKRPlainArrayBase<T, Derived>& array, uint32_t count)
{
    if (!array.SetCount(0) || !array.SetCount(count))
        KR_THROW(KRErrOutOfMemory);
}

// A 16-bit count of entries that each take at least minEntryBytes, then every entry
// through readEntry(entry); the array is sized to the count before the first one.
template <class Array, class ReadEntry>
void KRReadCountedEntries(TKRRecordReader& in, uint32_t minEntryBytes, Array& entries,
                          ReadEntry readEntry)
{
    const uint32_t count = in.Count16(minEntryBytes);
    KRSizeRecordArray(entries, count);
    for (uint32_t i = 0; i < count; ++i)
        readEntry(entries[i]);
}
// The writing side: the count's low 16 bits, then every entry through writeEntry(entry).
template <class Array, class WriteEntry>
void KRWriteCountedEntries(TKRResourceStream& stream, const Array& entries, WriteEntry writeEntry)
{
    KRWriteRecordCount16(stream, entries.GetCount());
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        writeEntry(entries[i]);
}

void KRAddExportedString(TKRStringList& strings, const TKRString& text);
void KRClearStringLabels(TKRStringList& labels, TKRArray<uint32_t>& lengths);
void KRAddStringLabel(TKRStringList& labels, TKRArray<uint32_t>& lengths, const char* label,
                      uint32_t length);

// For records whose only texts are their entries' names: exported in entry order;
// imported one per entry, a list too short for them refused before any name changes.
template <class Entries>
void KRExchangeEntryNames(Entries& entries, TKRStringList& strings, bool exportStrings)
{
    if (exportStrings) {
        strings.SetCount(0);
        for (uint32_t i = 0; i < entries.GetCount(); ++i)
            KRAddExportedString(strings, entries[i].name);
        return;
    }
    if (entries.GetCount() != 0)
        KRImportedString(strings, entries.GetCount() - 1);
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        entries[i].name = strings[i];
}
// One label of the given length per entry.
template <class Entries>
void KRDescribeEntryNames(const Entries& entries, TKRStringList& labels,
                          TKRArray<uint32_t>& lengths, const char* label, uint32_t length)
{
    KRClearStringLabels(labels, lengths);
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        KRAddStringLabel(labels, lengths, label, length);
}
