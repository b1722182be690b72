/*
 * Reads and writes the entry list of a ghost menu as a binary record. The list functions handle
 * the count and call the entry functions once for each entry, in list order. Reader and writer
 * must keep the same field order, because the record carries no tags.
 */
#include "KFGhostMenu.h"

#include "KRRecordIO.h"
#include "KRResourceStream.h"

namespace {

// Four 32-bit values, the caption and the command: an empty plain caption is one
// byte, a caption from the strings a 32-bit index.
constexpr uint32_t PlainEntryBytes = 4 * 4 + 1 + 4;
constexpr uint32_t IndexedEntryBytes = 4 * 4 + 4 + 4;

} // namespace

TKRResourceStream& KFReadGhostMenuEntries(TKRResourceStream& stream, TGhostMenuEntryList& entries)
{
    TKRRecordReader in(stream);
    // The smallest possible entry size bounds the count before the list is sized, so a damaged
    // count cannot cause a huge allocation.
    const uint32_t count = in.Count32(stream.GetStrings() ? IndexedEntryBytes : PlainEntryBytes);
    KRSizeRecordArray(entries, count);
    for (uint32_t i = 0; i < count; ++i)
        KFReadGhostMenuEntry(stream, entries[i]);
    return stream;
}

TKRResourceStream& KFWriteGhostMenuEntries(TKRResourceStream& stream,
                                           const TGhostMenuEntryList& entries)
{
    stream.WriteULong(entries.GetCount());
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        KFWriteGhostMenuEntry(stream, entries[i]);
    return stream;
}

TKRResourceStream& KFReadGhostMenuEntry(TKRResourceStream& stream, TGhostMenuEntry& entry)
{
    TKRRecordReader in(stream);
    entry.row = in.ULong();
    entry.column = in.ULong();
    // The casts keep negative ids intact: -1 is written as 0xFFFFFFFF and comes back as -1.
    entry.iconId = static_cast<int32_t>(in.ULong());
    entry.toolCommand = static_cast<int32_t>(in.ULong());
    in.String(entry.caption);
    entry.command = static_cast<int32_t>(in.ULong());
    return stream;
}

TKRResourceStream& KFWriteGhostMenuEntry(TKRResourceStream& stream, const TGhostMenuEntry& entry)
{
    stream.WriteULong(entry.row);
    stream.WriteULong(entry.column);
    stream.WriteULong(static_cast<uint32_t>(entry.iconId));
    stream.WriteULong(static_cast<uint32_t>(entry.toolCommand));
    KRWriteRecordString(stream, entry.caption);
    stream.WriteULong(static_cast<uint32_t>(entry.command));
    return stream;
}
