/*
 * Reads and writes toolbar and tab records as resource streams, and moves their titles and names
 * to and from plain string lists. Each reader takes the fields in exactly the order its writer
 * puts them out, so the two must change together. In a toolbar entry the kind decides which fields
 * follow it, through HasFlag and ImageCount. ExchangeStrings and DescribeStrings share one order
 * as well, so that a label and its string have the same index.
 */
#include "KRToolbarRecords.h"

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceStream.h"

namespace {

// How many image ids a tool of the kind carries, and whether it has a flag.
int32_t ImageCount(int16_t kind)
{
    switch (kind) {
    case 0:
        return 6;
    case 3:
        return 2;
    case 1:
    case 2:
    case 4:
    case 5:
        return 1;
    default:
        return 0;
    }
}

// Together with ImageCount this fixes an entry's size: with an empty name, kind 0 takes 13 + 2 +
// 12 = 27 bytes, kind 3 takes 19 and kind 1 takes 15.
bool HasFlag(int16_t kind) { return kind == 0 || kind == 3; }

// The smallest tool entry: command, an empty name, values A to C and the kind.
constexpr uint32_t MinToolBytes = 4 + 1 + 4 * 2;
// Tab id, an empty name, image id.
constexpr uint32_t MinTabBytes = 2 + 1 + 2;

} // namespace

void KRReadToolbarRecord(TKRResourceStream& stream, TToolbarResourceRecord& record)
{
    TKRRecordReader in(stream);
    in.String(record.title);
    record.toolbarValue = in.Short();
    KRReadCountedEntries(in, MinToolBytes, record.tools, [&](TToolbarToolEntry& tool) {
        tool.command = in.Long();
        in.String(tool.name);
        tool.valueA = in.Short();
        tool.valueB = in.Short();
        tool.valueC = in.Short();
        // The kind must be read before the flag and the image ids, because it tells whether they
        // are there.
        tool.kind = in.Short();
        if (HasFlag(tool.kind))
            tool.flag = in.Short();
        // Image ids beyond the count for this kind are not in the stream and are not set here.
        for (int32_t k = 0; k < ImageCount(tool.kind); ++k)
            tool.imageIds[k] = in.Short();
    });
}

void KRWriteToolbarRecord(TKRResourceStream& stream, const TToolbarResourceRecord& record)
{
    KRWriteRecordString(stream, record.title);
    stream.WriteShort(record.toolbarValue);
    KRWriteCountedEntries(stream, record.tools, [&](const TToolbarToolEntry& tool) {
        stream.WriteLong(tool.command);
        KRWriteRecordString(stream, tool.name);
        stream.WriteShort(tool.valueA);
        stream.WriteShort(tool.valueB);
        stream.WriteShort(tool.valueC);
        stream.WriteShort(tool.kind);
        if (HasFlag(tool.kind))
            stream.WriteShort(tool.flag);
        for (int32_t k = 0; k < ImageCount(tool.kind); ++k)
            stream.WriteShort(tool.imageIds[k]);
    });
}

void TToolbarResourceRecord::ExchangeStrings(TKRClassArray<TKRDynamicString>& strings,
                                             bool exportStrings)
{
    if (exportStrings) {
        // Exporting replaces the list, so the title lands at index 0 and tool i at i + 1.
        strings.SetCount(0);
        KRAddExportedString(strings, title);
        for (uint32_t i = 0; i < tools.GetCount(); ++i)
            KRAddExportedString(strings, tools[i].name);
        return;
    }
    // Checked first, so a short list changes nothing.
    KRImportedString(strings, tools.GetCount());
    title = strings[0];
    // Names go to the tools the record already has. Importing adds or removes none, and strings
    // beyond the last tool are ignored.
    for (uint32_t i = 0; i < tools.GetCount(); ++i)
        tools[i].name = strings[i + 1];
}

void TToolbarResourceRecord::DescribeStrings(TKRClassArray<TKRDynamicString>& labels,
                                             TKRArray<uint32_t>& lengths)
{
    KRClearStringLabels(labels, lengths);
    // The title's label comes first, then one for each tool, in the order of the exported strings.
    KRAddStringLabel(labels, lengths, "Tool Bar Title :", 63);
    for (uint32_t i = 0; i < tools.GetCount(); ++i)
        KRAddStringLabel(labels, lengths, "    Tool Name :", 255);
}

void KRReadTabsRecord(TKRResourceStream& stream, TTabsResourceRecord& record)
{
    TKRRecordReader in(stream);
    // Tab entries have no part that depends on another field, so their three fields are read
    // unconditionally.
    KRReadCountedEntries(in, MinTabBytes, record.tabs, [&](TTabsEntry& tab) {
        tab.tabId = in.Short();
        in.String(tab.name);
        tab.imageId = in.Short();
    });
}

void KRWriteTabsRecord(TKRResourceStream& stream, const TTabsResourceRecord& record)
{
    KRWriteCountedEntries(stream, record.tabs, [&](const TTabsEntry& tab) {
        stream.WriteShort(tab.tabId);
        KRWriteRecordString(stream, tab.name);
        stream.WriteShort(tab.imageId);
    });
}

void TTabsResourceRecord::ExchangeStrings(TKRClassArray<TKRDynamicString>& strings,
                                          bool exportStrings)
{
    KRExchangeEntryNames(tabs, strings, exportStrings);
}

void TTabsResourceRecord::DescribeStrings(TKRClassArray<TKRDynamicString>& labels,
                                          TKRArray<uint32_t>& lengths)
{
    KRDescribeEntryNames(tabs, labels, lengths, "Tab Name:", 31);
}
