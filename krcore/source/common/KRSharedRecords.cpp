/*
 * Converts five kinds of resource record between their stream form and structures in memory. Each
 * reader and its writer have to handle the fields in the same order, since the order is the
 * format. Four of the records also pass their texts through a string list, out on export and back
 * on import. Their labels and length limits are described separately and must follow the order of
 * that list, because entries are matched by position alone.
 */
#include "KRSharedRecords.h"

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceStream.h"

namespace {

// An empty name and no ids.
constexpr uint32_t MinFamilyBytes = 1 + 2;
// Counts the characters without the length byte in front, so a text field of 31 takes 32 bytes in
// a resource stream.
constexpr uint32_t NameFieldChars = 31;
constexpr uint32_t InfoFieldChars = 255;

} // namespace

// ---- 'DBoo'

void KRReadDBooRecord(TKRResourceStream& stream, TDBooResourceRecord& record)
{
    TKRRecordReader in(stream);
    // The second argument is the least an entry can occupy: a family has at least an empty name
    // and an id count, and an id takes 4 bytes.
    KRReadCountedEntries(in, MinFamilyBytes, record.families, [&](TDBooFamily& family) {
        in.String(family.name);
        KRReadCountedEntries(in, 4, family.ids, [&](int32_t& id) { id = in.Long(); });
    });
}

// Nests the counted lists as the reader does: each family's name, then its own counted ids.
void KRWriteDBooRecord(TKRResourceStream& stream, const TDBooResourceRecord& record)
{
    KRWriteCountedEntries(stream, record.families, [&](const TDBooFamily& family) {
        KRWriteRecordString(stream, family.name);
        KRWriteCountedEntries(stream, family.ids, [&](int32_t id) { stream.WriteLong(id); });
    });
}

// Only the family names travel through the list. The ids are no text and stay as they are.
void TDBooResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    KRExchangeEntryNames(families, strings, exportStrings);
}

void TDBooResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    KRDescribeEntryNames(families, labels, lengths, "Family Name:", 255);
}

// ---- 'Room'

void KRReadRoomRecord(TKRResourceStream& stream, TRoomResourceRecord& record)
{
    TKRRecordReader in(stream);
    in.String(record.name);
    // The four shorts follow a name of variable length, so they can only be reached by reading the
    // name first.
    record.value1 = in.Short();
    record.value2 = in.Short();
    record.value3 = in.Short();
    record.value4 = in.Short();
}

void KRWriteRoomRecord(TKRResourceStream& stream, const TRoomResourceRecord& record)
{
    KRWriteRecordString(stream, record.name);
    stream.WriteShort(record.value1);
    stream.WriteShort(record.value2);
    stream.WriteShort(record.value3);
    stream.WriteShort(record.value4);
}

void TRoomResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    if (exportStrings) {
        // Starting from an empty list puts the name at index 0, which is where the import looks
        // for it.
        strings.SetCount(0);
        KRAddExportedString(strings, name);
        return;
    }
    name = KRImportedString(strings, 0);
}

void TRoomResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    KRClearStringLabels(labels, lengths);
    KRAddStringLabel(labels, lengths, "Room Name:", 255);
}

// ---- 'FTYP'

void KRReadFileTypeRecord(TKRResourceStream& stream, TFileTypeResourceRecord& record)
{
    // Emptied first, so that entries from an earlier read do not stay in the list.
    record.list.SetCount(0);
    record.list.ReadFromStream(stream, 0);
}

void KRWriteFileTypeRecord(TKRResourceStream& stream, const TFileTypeResourceRecord& record)
{
    KRWriteFileTypeList(stream, record.list);
}

void TFileTypeResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    KRExchangeEntryNames(list, strings, exportStrings);
}

void TFileTypeResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    KRDescribeEntryNames(list, labels, lengths, "File Type Name:", 31);
}

// ---- 'PMap'

uint32_t KRCountPMapEntries(TKRResourceStream& stream, TKRRecordReader& in)
{
    // The record stores no count, so the number of entries follows from the bytes left. It must be
    // taken before the first entry is read. The division drops an incomplete entry at the end:
    // room for two and a half gives 2. A stream without a handle gives none.
    return stream.GetHandle() ? in.Remaining() / KRPMapEntryBytes : 0;
}

// Fills plain variables instead of a TPMapEntry, so a caller with another entry type can use the
// same field order.
void KRReadPMapEntryFields(TKRRecordReader& in, uint32_t (&values)[3], TKRString& name,
                           TKRString& info)
{
    values[0] = in.ULong();
    values[1] = in.ULong();
    values[2] = in.ULong();
    in.TextField(NameFieldChars, name);
    in.TextField(InfoFieldChars, info, true);
}

void KRReadPMapRecord(TKRResourceStream& stream, TPMapResourceRecord& record)
{
    TKRRecordReader in(stream);
    const uint32_t count = KRCountPMapEntries(stream, in);
    // The loop below writes by index, so the array needs its full size beforehand.
    KRSizeRecordArray(record.entries, count);
    for (uint32_t i = 0; i < count; ++i) {
        TPMapEntry& entry = record.entries[i];
        uint32_t values[3];
        KRReadPMapEntryFields(in, values, entry.name, entry.info);
        entry.value1 = values[0];
        entry.value2 = values[1];
        entry.value3 = values[2];
    }
}

// Writes the entries back to back with no count in front, because the reader derives the number
// from the size.
void KRWritePMapRecord(TKRResourceStream& stream, const TPMapResourceRecord& record)
{
    for (uint32_t i = 0; i < record.entries.GetCount(); ++i) {
        const TPMapEntry& entry = record.entries[i];
        stream.WriteULong(entry.value1);
        stream.WriteULong(entry.value2);
        stream.WriteULong(entry.value3);
        KRWriteRecordTextField(stream, NameFieldChars, entry.name);
        KRWriteRecordTextField(stream, InfoFieldChars, entry.info, true);
    }
}

void TPMapResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    if (exportStrings) {
        strings.SetCount(0);
        for (uint32_t i = 0; i < entries.GetCount(); ++i) {
            KRAddExportedString(strings, entries[i].name);
            KRAddExportedString(strings, entries[i].info);
        }
        return;
    }
    // Asks for the last text needed, index 5 for three entries, before an entry is changed. Its
    // result is not used. Without entries the index 2 * 0 - 1 would wrap around, hence the test.
    if (entries.GetCount() != 0)
        KRImportedString(strings, 2 * entries.GetCount() - 1);
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        // The fields hold no more than this; the rest of a longer text is dropped here
        // rather than by every writer.
        entries[i].name = strings[2 * i];
        KRCutToMacRomanLength(entries[i].name, NameFieldChars);
        entries[i].info = strings[2 * i + 1];
        KRCutToMacRomanLength(entries[i].info, InfoFieldChars);
    }
}

// Adds the labels in the name and info order of the export, so label k belongs to text k. The
// limits are those to which an import cuts.
void TPMapResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    KRClearStringLabels(labels, lengths);
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        KRAddStringLabel(labels, lengths, "Name:", NameFieldChars);
        KRAddStringLabel(labels, lengths, "    Info:", InfoFieldChars);
    }
}

// ---- 'STR#'

void KRReadStringListRecord(TKRResourceStream& stream, TStringListResourceRecord& record)
{
    TKRRecordReader in(stream);
    // The smallest string is an empty one, which still takes 1 byte for its length.
    KRReadCountedEntries(in, 1, record.strings, [&](TKRDynamicString& text) { in.String(text); });
}

void KRWriteStringListRecord(TKRResourceStream& stream, const TStringListResourceRecord& record)
{
    KRWriteCountedEntries(stream, record.strings,
                          [&](const TKRDynamicString& text) { KRWriteRecordString(stream, text); });
}
