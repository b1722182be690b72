/*
 * Gives each record class the same pair of stream operators, whatever its own reader and writer
 * functions are called, so that code templated on the record type can read and write it without
 * knowing its kind. The macro covers the classes whose functions take the whole record; the text
 * record has its pair written out. The operators return the stream for chaining and report no
 * error themselves, so a caller has to ask the stream whether it failed.
 */
#include "SiftonRecordOperators.h"

// Each pair names the record kind's own reader and writer.
#define SIFTON_RECORD_OPERATORS(Record, read, write)                                               \
    TKRResourceStream& operator>>(TKRResourceStream& stream, Record& record)                       \
    {                                                                                              \
        read(stream, record);                                                                      \
        return stream;                                                                             \
    }                                                                                              \
    TKRResourceStream& operator<<(TKRResourceStream& stream, const Record& record)                 \
    {                                                                                              \
        write(stream, record);                                                                     \
        return stream;                                                                             \
    }

// Each line defines both operators. A new record class needs a line here, the matching
// declarations in the header and a row in the dispatch table. TCOMPRecord's functions are called
// without an object, so they must stay static.
SIFTON_RECORD_OPERATORS(TFileFormatResourceRecord, KRReadFileFormatRecord, KRWriteFileFormatRecord)
SIFTON_RECORD_OPERATORS(TGhostMenuEntryList, KFReadGhostMenuEntries, KFWriteGhostMenuEntries)
SIFTON_RECORD_OPERATORS(TMoviResourceRecord, KRReadMoviRecord, KRWriteMoviRecord)
SIFTON_RECORD_OPERATORS(TDBooResourceRecord, KRReadDBooRecord, KRWriteDBooRecord)
SIFTON_RECORD_OPERATORS(TCOMPRecord, TCOMPRecord::Read, TCOMPRecord::Write)
SIFTON_RECORD_OPERATORS(TKRMenuResource, KRReadMenuResource, KRWriteMenuResource)
SIFTON_RECORD_OPERATORS(TFileTypeResourceRecord, KRReadFileTypeRecord, KRWriteFileTypeRecord)
SIFTON_RECORD_OPERATORS(TPMapResourceRecord, KRReadPMapRecord, KRWritePMapRecord)
SIFTON_RECORD_OPERATORS(TRoomResourceRecord, KRReadRoomRecord, KRWriteRoomRecord)
SIFTON_RECORD_OPERATORS(TPropResourceRecord, KRReadPropRecord, KRWritePropRecord)
SIFTON_RECORD_OPERATORS(TStringListResourceRecord, KRReadStringListRecord, KRWriteStringListRecord)
SIFTON_RECORD_OPERATORS(TTabsResourceRecord, KRReadTabsRecord, KRWriteTabsRecord)
SIFTON_RECORD_OPERATORS(TToolbarResourceRecord, KRReadToolbarRecord, KRWriteToolbarRecord)
SIFTON_RECORD_OPERATORS(TTipsResourceRecord, KRReadTipsRecord, KRWriteTipsRecord)

TKRResourceStream& operator>>(TKRResourceStream& stream, TTextResourceRecord& record)
{
    // The reader fills a text, not a record, so the member is passed on.
    KRReadTextRecord(stream, record.text);
    return stream;
}

TKRResourceStream& operator<<(TKRResourceStream& stream, const TTextResourceRecord& record)
{
    // Writes the same single member that the reader fills, so both directions agree on the layout.
    KRWriteTextRecord(stream, record.text);
    return stream;
}
