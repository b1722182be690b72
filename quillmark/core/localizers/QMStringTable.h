// Localized string tables: the token text that holds the user-visible strings of a
// resource file, one block per resource ("txt" companions and the "ref" lists of strings
// still to translate). A block is keyed by the resource's type ('STR#' stands as
// 'STR ' in the file) and holds 'RsID', then per string an optional 'SNdx' and its
// 'Strg'. Written tables are UTF-8 with the signature; they are read as Mac OS Roman
// unless they start with the signature.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRiostream.h"

// No index given in the file.
constexpr int32_t QMNoStringIndex = -1;

struct QMIndexedString {
    int32_t index = QMNoStringIndex;
    // UTF-8; line ends are single CRs once read.
    TKRDynamicString text;
};

struct QMStringTableEntry {
    uint32_t type = 0;
    int16_t id = 0;
    TKRClassArray<QMIndexedString> strings;

    // A list that cannot grow raises 0x80010002.
    QMIndexedString& AddString(int32_t index, const TKRString& text);
};

class QMStringTable {
public:
    QMStringTable() = default;
    ~QMStringTable();
    QMStringTable(const QMStringTable&) = delete;
    QMStringTable& operator=(const QMStringTable&) = delete;

    // Appends the file's blocks. convert goes to the quoted-string reader. A file that
    // does not open, or whose text ends early, gives what was read so far; a key
    // without "{" raises 0x80010024, a string without its closing quote 0x80010027.
    // False when the file did not open or a read of it failed.
    bool Read(IKRFile* file, bool convert);
    // Replaces the file with the entries, through a temporary file: on any failure
    // the file stays as it was. withIndexes writes 'SNdx' for strings that have an
    // index; expand writes each string with an LF after every CR (and unconverted),
    // else as held (converted). The words of every string are added to wordTotal
    // once the file is in place.
    void Write(IKRFile* file, bool withIndexes, bool expand, int32_t* wordTotal) const;
    // The blocks alone, as Write writes them, into a stream the caller opened.
    void WriteEntries(TKRiostream& stream, bool withIndexes, bool expand, int32_t* wordTotal) const;
    // The first entry of the type whose id has the same low 16 bits; null when none.
    QMStringTableEntry* Find(uint32_t type, int32_t id) const;
    void Clear();

    uint32_t GetCount() const { return fEntries.GetCount(); }
    QMStringTableEntry* GetEntry(uint32_t index) const { return fEntries[index]; }
    // A new empty entry at the end.
    QMStringTableEntry* AddEntry(uint32_t type, int16_t id);

private:
    TKRArray<QMStringTableEntry*> fEntries;
};

// The key a table block is written under: 'STR#' as 'STR ', every other type as it is.
uint32_t QMTableBlockKey(uint32_t type);
// One string of a table block, as QMStringTable::Write writes it: 'SNdx' first when
// withIndexes and the index is not -1, its words added to wordTotal when given, then
// 'Strg' expanded (unconverted) or as held (converted).
void QMWriteTableString(TKRiostream& stream, const QMIndexedString& string, bool withIndexes,
                        bool expand, int32_t* wordTotal);
// A whole block: key, 'RsID' and the strings.
void QMWriteTableEntry(TKRiostream& stream, const QMStringTableEntry& entry, bool withIndexes,
                       bool expand, int32_t* wordTotal);

// Runs of ASCII letters; every other character ends one.
int32_t QMCountWords(const TKRString& text);
// The text with an LF after every CR (so CR LF becomes CR LF LF).
void QMExpandLineBreaks(const TKRString& text, TKRString& output);
