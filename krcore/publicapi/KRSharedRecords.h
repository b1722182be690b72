// Records of the shared resource kinds 'DBoo' (font families), 'Room' (a room),
// 'FTYP' (file types), 'PMap' (named entries of fixed size) and 'STR#' (a string
// list), read and written field by field through a resource stream.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFileTypeList.h"

class TKRResourceStream;

struct TDBooFamily {
    TKRDynamicString name;
    TKRValueArray<int32_t> ids;
};

class TDBooResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    TKRClassArray<TDBooFamily> families;
};

void KRReadDBooRecord(TKRResourceStream& stream, TDBooResourceRecord& record);
void KRWriteDBooRecord(TKRResourceStream& stream, const TDBooResourceRecord& record);

class TRoomResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    TKRDynamicString name;
    int16_t value1 = -1;
    int16_t value2 = -1;
    int16_t value3 = 1000;
    int16_t value4 = 0;
};

void KRReadRoomRecord(TKRResourceStream& stream, TRoomResourceRecord& record);
void KRWriteRoomRecord(TKRResourceStream& stream, const TRoomResourceRecord& record);

// Records of one type code read from the resource are merged into one entry.
class TFileTypeResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    TKRFileTypeList list;
};

void KRReadFileTypeRecord(TKRResourceStream& stream, TFileTypeResourceRecord& record);
void KRWriteFileTypeRecord(TKRResourceStream& stream, const TFileTypeResourceRecord& record);

// One 300-byte entry: three values, a name field of 32 bytes and an info field of 256
// bytes. The info field is never replaced by a string index.
struct TPMapEntry {
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    TKRDynamicString name;
    TKRDynamicString info;
};

constexpr uint32_t KRPMapEntryBytes = 300;

class TPMapResourceRecord {
public:
    // Imported texts are cut to what their fields hold: 31 and 255 bytes.
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    TKRClassArray<TPMapEntry> entries;
};

// As many entries as whole 300-byte runs remain in the resource behind the stream
// (none without one); a shorter remainder is not read.
void KRReadPMapRecord(TKRResourceStream& stream, TPMapResourceRecord& record);
// The two steps every reader of 'PMap' entries shares: how many entries the resource
// behind the stream holds, and the fields of the next one (its three values, the name
// through the localized form, the info text plain).
class TKRRecordReader;
uint32_t KRCountPMapEntries(TKRResourceStream& stream, TKRRecordReader& in);
void KRReadPMapEntryFields(TKRRecordReader& in, uint32_t (&values)[3], TKRString& name,
                           TKRString& info);
void KRWritePMapRecord(TKRResourceStream& stream, const TPMapResourceRecord& record);

// Every string travels as a counted string (a string index when collected).
class TStringListResourceRecord {
public:
    TKRClassArray<TKRDynamicString> strings;
};

void KRReadStringListRecord(TKRResourceStream& stream, TStringListResourceRecord& record);
void KRWriteStringListRecord(TKRResourceStream& stream, const TStringListResourceRecord& record);
