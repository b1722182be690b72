/*
 * Holds string tables in memory as a list of owned entries and moves them to and from token text.
 * On reading, each top-level key starts an entry, and the block reader fills it until the closing
 * brace. Writing goes through free functions that also serve a caller's own stream, while the
 * table's own write passes through a temporary file. Word counting and line-break expansion scan
 * bytes, which works because UTF-8 uses no ASCII byte inside a longer character.
 */
#include "core/localizers/QMStringTable.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/KFCode.h"
#include "core/localizers/QMReplacingTextFile.h"

namespace {

constexpr uint32_t kStringListType = KFCode("STR#");
constexpr uint32_t kStringListKey = KFCode("STR ");
constexpr uint32_t kIdKey = KFCode("RsID");
constexpr uint32_t kIndexKey = KFCode("SNdx");
constexpr uint32_t kStringKey = KFCode("Strg");

bool IsASCIILetter(uint8_t byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The block's tokens up to its "}"; false when the text ended first.
bool ReadBlockBody(TKRiostream& stream, QMStringTableEntry& entry, bool convert)
{
    char token[KRTokenBufferSize];
    int32_t pendingIndex = QMNoStringIndex;
    for (;;) {
        if (KRReadRawToken(stream, token, false) != KRNoErr)
            return false;
        if (KRIsEndBlock(token))
            return true;
        const uint32_t key = KRKeyFromString(token);
        if (key == kIdKey) {
            entry.id = KRReadTokenShort(stream);
        } else if (key == kIndexKey) {
            pendingIndex = KRReadTokenLong(stream);
        } else if (key == kStringKey) {
            TKRDynamicString text;
            KRReadQuotedString(stream, text, convert);
            // One form of line end is kept in memory, since the expansion on writing looks for CR
            // alone.
            text.ConvertLineEnds(0);
            entry.AddString(pendingIndex, text);
            // An index serves the next string only: 'SNdx' 5 followed by two strings gives the
            // first index 5 and the second -1.
            pendingIndex = QMNoStringIndex;
        }
        // Any other token is passed over by itself.
        if (stream.Failed())
            return false;
    }
}

} // namespace

QMIndexedString& QMStringTableEntry::AddString(int32_t index, const TKRString& text)
{
    QMIndexedString* string = strings.AppendNew();
    string->index = index;
    string->text = text;
    return *string;
}

QMStringTable::~QMStringTable() { Clear(); }

void QMStringTable::Clear()
{
    // The array holds plain pointers and the table owns what they point to, so the entries are
    // deleted before the count drops.
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i)
        delete fEntries[i];
    fEntries.SetCount(0);
}

QMStringTableEntry* QMStringTable::AddEntry(uint32_t type, int16_t id)
{
    QMStringTableEntry* entry = new QMStringTableEntry;
    entry->type = type;
    entry->id = id;
    // Until the append succeeds nothing owns the entry, so it is freed here before raising.
    if (!fEntries.Append(entry)) {
        delete entry;
        KR_THROW(KRErrOutOfMemory);
    }
    return entry;
}

QMStringTableEntry* QMStringTable::Find(uint32_t type, int32_t id) const
{
    // Comparing 16 bits lets a caller give the id signed or unsigned: 40000 and -25536 are both
    // 0x9C40.
    const uint16_t wanted = static_cast<uint16_t>(id);
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
        QMStringTableEntry* entry = fEntries[i];
        if (entry->type == type && static_cast<uint16_t>(entry->id) == wanted)
            return entry;
    }
    return nullptr;
}

bool QMStringTable::Read(IKRFile* file, bool convert)
{
    if (!file)
        return false;
    TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderMacRoman,
                              KRFileStreamWindowSize, nullptr);
    if (stream.Failed())
        return false;
    // Taken before the first token, or its bytes would count as part of the first key.
    stream.ReadSignature();
    char token[KRTokenBufferSize];
    for (;;) {
        // The text's end, also inside a block, keeps what was read; a failed read of
        // the file is told.
        if (KRReadRawToken(stream, token, false) != KRNoErr)
            return !stream.Failed();
        uint32_t type = KRKeyFromString(token);
        // Memory holds the resource's own type, so Find can be asked for it directly;
        // QMTableBlockKey turns it back on writing.
        if (type == kStringListKey)
            type = kStringListType;
        // The entry joins the table before its body is read, which is why a text ending inside the
        // block keeps the strings read so far. Its id is 0 until 'RsID' comes.
        QMStringTableEntry* entry = AddEntry(type, 0);
        KRReadBeginBlock(stream);
        if (!ReadBlockBody(stream, *entry, convert))
            return !stream.Failed();
    }
}

void QMStringTable::Write(IKRFile* file, bool withIndexes, bool expand, int32_t* wordTotal) const
{
    if (!file)
        KR_THROW(KRErrBadParameter);
    // A local count, because WriteEntries adds as it goes and a Commit that raises must leave the
    // caller's total alone.
    int32_t words = 0;
    QMReplacingTextFile output(file);
    WriteEntries(output.GetStream(), withIndexes, expand, &words);
    output.Commit();
    if (wordTotal)
        *wordTotal += words;
}

void QMStringTable::WriteEntries(TKRiostream& stream, bool withIndexes, bool expand,
                                 int32_t* wordTotal) const
{
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i)
        QMWriteTableEntry(stream, *fEntries[i], withIndexes, expand, wordTotal);
}

uint32_t QMTableBlockKey(uint32_t type) { return type == kStringListType ? kStringListKey : type; }

void QMWriteTableString(TKRiostream& stream, const QMIndexedString& string, bool withIndexes,
                        bool expand, int32_t* wordTotal)
{
    if (withIndexes && string.index != QMNoStringIndex)
        KRWriteLongToken(stream, kIndexKey, string.index);
    // Counted on the held text; expansion could not change the number, as CR and LF both end a
    // word.
    if (wordTotal)
        *wordTotal += QMCountWords(string.text);
    if (expand) {
        // The expansion goes into a copy, so the entry keeps its single CRs and can be written
        // again.
        TKRDynamicString expanded;
        QMExpandLineBreaks(string.text, expanded);
        KRWriteQuotedToken(stream, kStringKey, expanded, false);
    } else {
        KRWriteQuotedToken(stream, kStringKey, string.text, true);
    }
}

void QMWriteTableEntry(TKRiostream& stream, const QMStringTableEntry& entry, bool withIndexes,
                       bool expand, int32_t* wordTotal)
{
    KRWriteBeginBlock(stream, QMTableBlockKey(entry.type), false);
    KRWriteShortToken(stream, kIdKey, entry.id);
    for (uint32_t s = 0; s < entry.strings.GetCount(); ++s)
        QMWriteTableString(stream, entry.strings[s], withIndexes, expand, wordTotal);
    KRWriteEndBlock(stream);
}

int32_t QMCountWords(const TKRString& text)
{
    // A character outside ASCII is never a letter, whatever its bytes: counting over
    // the bytes gives the count over the characters.
    const char* bytes = text.GetCString();
    int32_t words = 0;
    bool inWord = false;
    for (uint32_t i = 0; i < text.GetByteLength(); ++i) {
        const bool letter = IsASCIILetter(static_cast<uint8_t>(bytes[i]));
        // A word counts at its first letter: "Don't stop" gives 3 (Don, t, stop).
        if (letter && !inWord)
            ++words;
        inWord = letter;
    }
    return words;
}

void QMExpandLineBreaks(const TKRString& text, TKRString& output)
{
    TKRDynamicString expanded;
    const char* bytes = text.GetCString();
    const uint32_t length = text.GetByteLength();
    // Start of the bytes not yet copied. For "a", CR, "b" the loop appends "a" and CR, then LF,
    // and moves run to 2; the tail "b" follows after the loop.
    uint32_t run = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (bytes[i] != '\r')
            continue;
        expanded.AppendBytes(bytes + run, i + 1 - run);
        expanded.AppendBytes("\n", 1);
        run = i + 1;
    }
    expanded.AppendBytes(bytes + run, length - run);
    // Assigned last, so output may be the same string as text.
    output = expanded;
}
