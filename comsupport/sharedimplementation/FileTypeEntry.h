// The record an editor data holder keeps for one file type, in its byte form: four
// values, then a file-type list holding just the record.
#pragma once

#include <cstdint>

#include "KRFileTypeRecord.h"

class TKRResourceStream;

struct TFileTypeEntryRecord {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    uint32_t fourth = 0;
    TKRFileTypeRecord fileType;
};

// Big-endian: the four values, the count 1 and the record.
TKRResourceStream& KRWriteFileTypeEntryRecord(TKRResourceStream& stream,
                                              const TFileTypeEntryRecord& record);
// A list of no record or of several different ones raises TKRException -1; equal
// records in the stream count as one.
TKRResourceStream& KRReadFileTypeEntryRecord(TKRResourceStream& stream,
                                             TFileTypeEntryRecord& record);
