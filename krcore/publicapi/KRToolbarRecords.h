// The records of 'TBAR' (a tool bar) and 'TABS' (a tab layout): binary resources that
// the toolbar and the tab part load, and that the resource editor and the extractor
// read and write field by field. Their string operations list and replace the
// user-visible strings in the kind's own order.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"

class TKRResourceStream;

struct TToolbarToolEntry {
    int32_t command = 0;
    TKRDynamicString name;
    int16_t valueA = 0;
    int16_t valueB = 0;
    int16_t valueC = 1;
    int16_t kind = 0;
    int16_t flag = 0;
    int16_t imageIds[6] = {0, 0, 0, 0, 0, 0};
};

class TToolbarResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    TKRDynamicString title;
    int16_t toolbarValue = 0;
    TKRClassArray<TToolbarToolEntry> tools;
};

// The tool's kind chooses what follows its common fields: kind 0 the flag and six
// image ids, kind 3 the flag and two, kinds 1, 2, 4 and 5 one image id, others nothing.
void KRReadToolbarRecord(TKRResourceStream& stream, TToolbarResourceRecord& record);
void KRWriteToolbarRecord(TKRResourceStream& stream, const TToolbarResourceRecord& record);

struct TTabsEntry {
    int16_t tabId = 0;
    TKRDynamicString name;
    int16_t imageId = 0;
};

class TTabsResourceRecord {
public:
    void ExchangeStrings(TKRClassArray<TKRDynamicString>& strings, bool exportStrings);
    void DescribeStrings(TKRClassArray<TKRDynamicString>& labels, TKRArray<uint32_t>& lengths);

    TKRClassArray<TTabsEntry> tabs;
};

void KRReadTabsRecord(TKRResourceStream& stream, TTabsResourceRecord& record);
void KRWriteTabsRecord(TKRResourceStream& stream, const TTabsResourceRecord& record);
