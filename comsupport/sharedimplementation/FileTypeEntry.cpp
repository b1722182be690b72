/*
 * Writes and reads a record as four 32-bit values followed by a file-type list, so the order of
 * the calls has to stay the same in both functions.
 */
#include "sharedimplementation/FileTypeEntry.h"

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRResourceStream.h"

namespace {

constexpr KRErr KRErrNotOneFileType = -1;

} // namespace

TKRResourceStream& KRWriteFileTypeEntryRecord(TKRResourceStream& stream,
                                              const TFileTypeEntryRecord& record)
{
    stream.WriteLong(record.first);
    stream.WriteLong(record.second);
    stream.WriteLong(record.third);
    stream.WriteULong(record.fourth);
    // The list goes with the scope, also when a write raises.
    TKRFileTypeList list;
    list.Add(record.fileType);
    KRWriteFileTypeList(stream, list);
    return stream;
}

TKRResourceStream& KRReadFileTypeEntryRecord(TKRResourceStream& stream,
                                             TFileTypeEntryRecord& record)
{
    stream.ReadLong(record.first);
    stream.ReadLong(record.second);
    stream.ReadLong(record.third);
    stream.ReadULong(record.fourth);
    TKRFileTypeList list;
    list.ReadFromStream(stream, 0);
    // Makes sure that list[0] exists. The four values have already been stored when this raises,
    // so after a failure the record is only partly replaced.
    if (list.GetCount() != 1)
        throw TKRException(KRErrNotOneFileType);
    record.fileType = list[0];
    return stream;
}
