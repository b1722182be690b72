// Records of 'Prop' (property sheets of tabs and panels), the file-format descriptions
// ('2Din', '3Din', '2Dou', '3Dou', 'soun'), 'movi', 'TIPS' and 'Text', and a small
// record of four numbers, read and written field by field through a resource stream.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFileTypeList.h"

class TKRResourceStream;

// Which fields follow the kind depends on it: kinds 1, 3 and 5 the numbers A, D and E
// with the bytes B, C and F; 6 to 8 the same without the bytes B and F; 2 the text,
// number G and byte F; 4 number G; any other kind nothing.
struct TPropPanelEntry {
    uint32_t panelValue = 0;
    int16_t kind = 32767;
    uint32_t numberA = 0;
    uint32_t numberD = 0;
    uint32_t numberE = 0;
    int32_t numberG = 0;
    uint8_t byteB = 0;
    int8_t byteC = 0;
    uint8_t byteF = 0;
    TKRDynamicString text;
};

// Kind 1 holds panels; 2, 4 and 5 the numbers A, B, D, E and byte C; 3 number F.
struct TPropTabEntry {
    TKRDynamicString name;
    uint32_t tabValue1 = 0;
    int16_t tabValue2 = 0;
    int16_t kind = 32767;
    TKRClassArray<TPropPanelEntry> panels;
    int32_t numberF = 0;
    uint32_t numberA = 0;
    uint32_t numberB = 0;
    int8_t byteC = 0;
    uint32_t numberD = 0;
    uint32_t numberE = 0;
};

// Format 1 holds tabs, format 2 the sheet value, any other format nothing.
class TPropResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    int16_t format = 32767;
    TKRClassArray<TPropTabEntry> tabs;
    int32_t sheetValue = 0;
};

void KRReadPropRecord(TKRResourceStream& stream, TPropResourceRecord& record);
void KRWritePropRecord(TKRResourceStream& stream, const TPropResourceRecord& record);

// Four values and one file type, stored as a file-type list of exactly one entry.
class TFileFormatResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    uint32_t value4 = 0;
    TKRFileTypeRecord fileType;
};

// A list that does not hold exactly one file type raises code -1.
void KRReadFileFormatRecord(TKRResourceStream& stream, TFileFormatResourceRecord& record);
void KRWriteFileFormatRecord(TKRResourceStream& stream, const TFileFormatResourceRecord& record);

class TMoviResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    int32_t value = 0;
    TKRFileTypeList list;
};

void KRReadMoviRecord(TKRResourceStream& stream, TMoviResourceRecord& record);
void KRWriteMoviRecord(TKRResourceStream& stream, const TMoviResourceRecord& record);

// No strings: an export empties the list, an import changes nothing.
class TTipsResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    TKRArray<uint32_t> values;
};

void KRReadTipsRecord(TKRResourceStream& stream, TTipsResourceRecord& record);
void KRWriteTipsRecord(TKRResourceStream& stream, const TTipsResourceRecord& record);

// The whole resource is one zero-terminated text; reading turns its line ends into CR.
void KRReadTextRecord(TKRResourceStream& stream, TKRDynamicString& text);
void KRWriteTextRecord(TKRResourceStream& stream, const TKRDynamicString& text);

struct TLongAndThreeShortsRecord {
    uint32_t value = 0;
    uint16_t shorts[3] = {0, 0, 0};
};

void KRReadLongAndThreeShortsRecord(TKRResourceStream& stream, TLongAndThreeShortsRecord& record);
void KRWriteLongAndThreeShortsRecord(TKRResourceStream& stream,
                                     const TLongAndThreeShortsRecord& record);
