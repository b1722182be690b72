/*
 * Moves several kinds of resource records between a resource stream and plain structs, and
 * exchanges their editable strings with a string list. Each record has a read and a write function
 * that handle the same fields in the same order under the same tests, so the two halves must be
 * changed together. Reading goes through a record reader laid over the stream, writing goes to the
 * stream directly. The string methods work in pairs as well: the labels of DescribeStrings follow
 * the order in which ExchangeStrings takes the strings, so that label n belongs to string n.
 */
#include "KRSheetRecords.h"

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"

namespace {

// Name (empty), tab values 1 and 2, kind.
constexpr uint32_t MinTabBytes = 1 + 4 + 2 + 2;
// Panel value and kind.
constexpr uint32_t MinPanelBytes = 4 + 2;
// The code a file-format list of other than one file type is refused with.
constexpr KRErr KRErrNotOneFileType = KRCode(0xFFFFFFFF);

// ReadPanel and WritePanel both ask these tests, so the layout of a kind is decided in one place
// for both directions.
bool PanelHasNumbers(int16_t kind) { return kind == 1 || kind == 3 || (kind >= 5 && kind <= 8); }
// Asked only where PanelHasNumbers already holds. Kinds 6, 7 and 8 lack both bytes and so take 13
// bytes after the kind, where kinds 1, 3 and 5 take 15.
bool PanelHasBytesBF(int16_t kind) { return kind == 1 || kind == 3 || kind == 5; }
bool TabHasNumbers(int16_t kind) { return kind == 2 || kind == 4 || kind == 5; }

// The kind, read second, decides which fields follow. A kind outside 1 to 8 ends there, and the
// other fields of the entry keep what they held.
void ReadPanel(TKRRecordReader& in, TPropPanelEntry& panel)
{
    panel.panelValue = in.ULong();
    panel.kind = in.Short();
    if (PanelHasNumbers(panel.kind)) {
        panel.numberA = in.ULong();
        if (PanelHasBytesBF(panel.kind))
            panel.byteB = in.UChar();
        panel.byteC = in.Char();
        panel.numberD = in.ULong();
        panel.numberE = in.ULong();
        if (PanelHasBytesBF(panel.kind))
            panel.byteF = in.UChar();
    } else if (panel.kind == 2) {
        // numberG and byteF serve more than one kind: numberG also kinds 4, byteF also kinds 1, 3
        // and 5. Their meaning depends on the kind.
        in.String(panel.text);
        panel.numberG = in.Long();
        panel.byteF = in.UChar();
    } else if (panel.kind == 4) {
        panel.numberG = in.Long();
    }
}

// Must take the same branches as ReadPanel, or the next panel would be read from the wrong
// position. Fields that do not belong to the panel's kind are not written and so do not survive a
// round trip.
void WritePanel(TKRResourceStream& stream, const TPropPanelEntry& panel)
{
    stream.WriteULong(panel.panelValue);
    stream.WriteShort(panel.kind);
    if (PanelHasNumbers(panel.kind)) {
        stream.WriteULong(panel.numberA);
        if (PanelHasBytesBF(panel.kind))
            stream.WriteUChar(panel.byteB);
        stream.WriteChar(static_cast<char>(panel.byteC));
        stream.WriteULong(panel.numberD);
        stream.WriteULong(panel.numberE);
        if (PanelHasBytesBF(panel.kind))
            stream.WriteUChar(panel.byteF);
    } else if (panel.kind == 2) {
        KRWriteRecordString(stream, panel.text);
        stream.WriteLong(panel.numberG);
        stream.WriteUChar(panel.byteF);
    } else if (panel.kind == 4) {
        stream.WriteLong(panel.numberG);
    }
}

// Kind 1 nests a counted list of panels, kinds 2, 4 and 5 carry five numbers, kind 3 carries one,
// and a tab of another kind ends after the kind itself.
void ReadTab(TKRRecordReader& in, TPropTabEntry& tab)
{
    in.String(tab.name);
    tab.tabValue1 = in.ULong();
    tab.tabValue2 = in.Short();
    tab.kind = in.Short();
    if (tab.kind == 1) {
        // A panel can end right after its kind, so 6 bytes is the least one entry takes. A field
        // added to every panel has to be added to MinPanelBytes too.
        KRReadCountedEntries(in, MinPanelBytes, tab.panels,
                             [&](TPropPanelEntry& panel) { ReadPanel(in, panel); });
    } else if (TabHasNumbers(tab.kind)) {
        tab.numberA = in.ULong();
        tab.numberB = in.ULong();
        tab.byteC = in.Char();
        tab.numberD = in.ULong();
        tab.numberE = in.ULong();
    } else if (tab.kind == 3) {
        tab.numberF = in.Long();
    }
}

void WriteTab(TKRResourceStream& stream, const TPropTabEntry& tab)
{
    KRWriteRecordString(stream, tab.name);
    stream.WriteULong(tab.tabValue1);
    stream.WriteShort(tab.tabValue2);
    stream.WriteShort(tab.kind);
    if (tab.kind == 1) {
        KRWriteCountedEntries(stream, tab.panels,
                              [&](const TPropPanelEntry& panel) { WritePanel(stream, panel); });
    } else if (TabHasNumbers(tab.kind)) {
        stream.WriteULong(tab.numberA);
        stream.WriteULong(tab.numberB);
        stream.WriteChar(static_cast<char>(tab.byteC));
        stream.WriteULong(tab.numberD);
        stream.WriteULong(tab.numberE);
    } else if (tab.kind == 3) {
        stream.WriteLong(tab.numberF);
    }
}

// The strings of a sheet, in order: each tab's name, then for a tab of kind 1 the
// texts of its kind-2 panels. Calls visit(string, label) for each.
template <class Visit> void ForEachPropString(TPropResourceRecord& record, Visit visit)
{
    // Only format 1 is written with tabs, so tabs left in a record of another format give no
    // strings.
    if (record.format != 1)
        return;
    for (uint32_t i = 0; i < record.tabs.GetCount(); ++i) {
        TPropTabEntry& tab = record.tabs[i];
        visit(tab.name, "Tab name :");
        if (tab.kind != 1)
            continue;
        for (uint32_t k = 0; k < tab.panels.GetCount(); ++k)
            if (tab.panels[k].kind == 2)
                visit(tab.panels[k].text, "    Panel name :");
    }
}

// Emptying the list first keeps entries of an earlier read out of a record that is read again.
void ReadListInto(TKRResourceStream& stream, TKRFileTypeList& list)
{
    list.SetCount(0);
    list.ReadFromStream(stream, 0);
}

} // namespace

// ---- 'Prop'

void KRReadPropRecord(TKRResourceStream& stream, TPropResourceRecord& record)
{
    TKRRecordReader in(stream);
    // A format other than 1 and 2 has no body: the number alone is kept, and KRWritePropRecord
    // writes it back alone.
    record.format = in.Short();
    if (record.format == 1) {
        KRReadCountedEntries(in, MinTabBytes, record.tabs,
                             [&](TPropTabEntry& tab) { ReadTab(in, tab); });
    } else if (record.format == 2) {
        record.sheetValue = in.Long();
    }
}

void KRWritePropRecord(TKRResourceStream& stream, const TPropResourceRecord& record)
{
    stream.WriteShort(record.format);
    if (record.format == 1) {
        KRWriteCountedEntries(stream, record.tabs,
                              [&](const TPropTabEntry& tab) { WriteTab(stream, tab); });
    } else if (record.format == 2) {
        stream.WriteLong(record.sheetValue);
    }
}

// Export rebuilds the list from the record. Import walks the record twice, first to count its
// strings and then to assign them.
void TPropResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    if (exportStrings) {
        strings.SetCount(0);
        ForEachPropString(
            *this, [&](TKRString& text, const char*) { KRAddExportedString(strings, text); });
        return;
    }
    uint32_t count = 0;
    ForEachPropString(*this, [&](TKRString&, const char*) { ++count; });
    // Asks for the last string needed before any text is changed: a sheet with 5 strings asks for
    // index 4. Should that throw, the record is still whole. Without the test for 0, count - 1
    // would wrap to 0xFFFFFFFF.
    if (count != 0)
        KRImportedString(strings, count - 1);
    // The assignments change texts but no format, kind or count, so this walk meets the same
    // strings as the counting one.
    uint32_t next = 0;
    ForEachPropString(*this, [&](TKRString& text, const char*) { text = strings[next++]; });
}

void TPropResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    KRClearStringLabels(labels, lengths);
    ForEachPropString(*this, [&](TKRString&, const char* label) {
        KRAddStringLabel(labels, lengths, label, 255);
    });
}

// ---- file formats

void KRReadFileFormatRecord(TKRResourceStream& stream, TFileFormatResourceRecord& record)
{
    TKRRecordReader in(stream);
    record.value1 = in.Long();
    record.value2 = in.Long();
    record.value3 = in.Long();
    record.value4 = in.ULong();
    TKRFileTypeList list;
    // The list comes from the stream itself, right behind the four values. This relies on the
    // reader having moved the stream past them and no further.
    list.ReadFromStream(stream, 0);
    // The record has room for exactly one file type, so an empty list is refused like one of two.
    // The four values are already set by then, fileType is not.
    if (list.GetCount() != 1)
        throw TKRException(KRErrNotOneFileType);
    record.fileType = list[0];
}

void KRWriteFileFormatRecord(TKRResourceStream& stream, const TFileFormatResourceRecord& record)
{
    stream.WriteLong(record.value1);
    stream.WriteLong(record.value2);
    stream.WriteLong(record.value3);
    stream.WriteULong(record.value4);
    TKRFileTypeList list;
    // The stream form is a list even for a single type, so the type is wrapped in one. The four
    // values are already written if this fails.
    if (!list.Append(record.fileType))
        KR_THROW(KRErrOutOfMemory);
    KRWriteFileTypeList(stream, list);
}

// Borrows the string handling of the file type record by putting the one file type into a
// temporary list.
void TFileFormatResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    TFileTypeResourceRecord types;
    if (!types.list.Append(fileType))
        KR_THROW(KRErrOutOfMemory);
    types.ExchangeStrings(strings, exportStrings);
    // The import worked on a copy, so the changed entry has to be taken back; an export leaves
    // nothing to fetch.
    if (!exportStrings)
        fileType = types.list[0];
}

// Uses the same temporary one-entry list as ExchangeStrings, which keeps labels and strings
// matched.
void TFileFormatResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    TFileTypeResourceRecord types;
    if (!types.list.Append(fileType))
        KR_THROW(KRErrOutOfMemory);
    types.DescribeStrings(labels, lengths);
}

// ---- 'movi'

void KRReadMoviRecord(TKRResourceStream& stream, TMoviResourceRecord& record)
{
    TKRRecordReader in(stream);
    record.value = in.Long();
    ReadListInto(stream, record.list);
}

void KRWriteMoviRecord(TKRResourceStream& stream, const TMoviResourceRecord& record)
{
    stream.WriteLong(record.value);
    KRWriteFileTypeList(stream, record.list);
}

void TMoviResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    KRExchangeEntryNames(list, strings, exportStrings);
}

void TMoviResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    KRDescribeEntryNames(list, labels, lengths, "File Type Name:", 31);
}

// ---- 'TIPS'

void KRReadTipsRecord(TKRResourceStream& stream, TTipsResourceRecord& record)
{
    TKRRecordReader in(stream);
    // Each value takes 4 bytes, which is the entry size handed to the count.
    const uint32_t count = in.Count32(4);
    KRSizeRecordArray(record.values, count);
    for (uint32_t i = 0; i < count; ++i)
        record.values[i] = in.ULong();
}

void KRWriteTipsRecord(TKRResourceStream& stream, const TTipsResourceRecord& record)
{
    stream.WriteULong(record.values.GetCount());
    for (uint32_t i = 0; i < record.values.GetCount(); ++i)
        stream.WriteULong(record.values[i]);
}

// There are no strings here: an export gives an empty list, an import leaves the record as it is.
void TTipsResourceRecord::ExchangeStrings(TKRStringList& strings, bool exportStrings)
{
    if (exportStrings)
        strings.SetCount(0);
}

void TTipsResourceRecord::DescribeStrings(TKRStringList& labels, TKRArray<uint32_t>& lengths)
{
    KRClearStringLabels(labels, lengths);
}

// ---- 'Text'

void KRReadTextRecord(TKRResourceStream& stream, TKRDynamicString& text)
{
    TKRRecordReader in(stream);
    in.CString(text);
    // Line ends are converted on reading but not on writing, so a read followed by a write need
    // not give the same bytes back.
    text.ConvertLineEnds(0);
}

void KRWriteTextRecord(TKRResourceStream& stream, const TKRDynamicString& text)
{
    KRWriteRecordCString(stream, text);
}

// ---- four numbers

void KRReadLongAndThreeShortsRecord(TKRResourceStream& stream, TLongAndThreeShortsRecord& record)
{
    TKRRecordReader in(stream);
    record.value = in.ULong();
    // The reference lets the loop fill the record. Reader and writer both take the number of
    // shorts from the array itself.
    for (uint16_t& value : record.shorts)
        value = in.UShort();
}

void KRWriteLongAndThreeShortsRecord(TKRResourceStream& stream,
                                     const TLongAndThreeShortsRecord& record)
{
    stream.WriteULong(record.value);
    for (uint16_t value : record.shorts)
        stream.WriteUShort(value);
}
