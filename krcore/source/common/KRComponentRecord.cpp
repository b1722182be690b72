/*
 * Reads and writes component records field by field, in one fixed order that both methods have to
 * share.
 */
#include "KRComponentRecord.h"

#include "KRRecordIO.h"
#include "KRResourceStream.h"

namespace {

// Read and Write use the same limits, so that a written record can be read back; changing one
// changes the stored layout.
constexpr int32_t NameChars = 63;
constexpr int32_t ShortTextChars = 31;
constexpr int32_t DescriptionChars = 255;

} // namespace

// Fields go straight into the record, so if reading raises midway the earlier ones have already
// been replaced.
void TCOMPRecord::Read(TKRResourceStream& stream, TCOMPRecord& record)
{
    TKRRecordReader in(stream);
    record.familyId = in.ULong();
    record.classId = in.ULong();
    in.TextField(NameChars, record.name);
    in.TextField(NameChars, record.properties);
    record.classVersion = in.Long();
    // These two stay in the record: they are never replaced by string indexes.
    in.TextField(ShortTextChars, record.shortText, true);
    in.TextField(DescriptionChars, record.description, true);
    record.recordVersion = in.Long();
}

// The flag on the last two text fields has to match the one in Read.
void TCOMPRecord::Write(TKRResourceStream& stream, const TCOMPRecord& record)
{
    stream.WriteULong(record.familyId);
    stream.WriteULong(record.classId);
    KRWriteRecordTextField(stream, NameChars, record.name);
    KRWriteRecordTextField(stream, NameChars, record.properties);
    stream.WriteLong(record.classVersion);
    KRWriteRecordTextField(stream, ShortTextChars, record.shortText, true);
    KRWriteRecordTextField(stream, DescriptionChars, record.description, true);
    stream.WriteLong(record.recordVersion);
}
