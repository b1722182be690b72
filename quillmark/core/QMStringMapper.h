// A string mapper binds one record resource to its bytes and to its ordered
// user-visible strings, with a label and the longest length the record stores for each.
// The record classes do the work; the mapper only joins one record to the resource
// stream's read and write.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"

class TKRResourceStream;

class QMStringMapper : public TKRCountedObject {
public:
    ~QMStringMapper() override = default;

    // The record read from the bytes through a big-endian reader; a malformed record
    // raises as its reader does, and what was read so far stays.
    virtual void ReadResource(const void* bytes, uint32_t size) = 0;
    // The record written: a new block (KRFree) and its size, or null and 0 when the
    // stream failed.
    virtual void* WriteResource(uint32_t& size) = 0;
    // The record's strings in their fixed order, appended.
    virtual void GetStrings(TKRClassArray<TKRDynamicString>& out) = 0;
    // The record takes its strings from a copy of the list, in the same order.
    virtual void SetStrings(const TKRClassArray<TKRDynamicString>& strings) = 0;
    // For each string of GetStrings its label and the longest length it may have.
    virtual void GetStringLabels(TKRClassArray<TKRDynamicString>& labels,
                                 TKRArray<uint32_t>& lengths) = 0;
};

// The mappers of the record kinds, each holding an empty record.
void QMCreateTabsMapper(TKRCountedPtr<QMStringMapper>& out);
void QMCreateToolbarMapper(TKRCountedPtr<QMStringMapper>& out);
void QMCreatePropMapper(TKRCountedPtr<QMStringMapper>& out);
void QMCreateDBooMapper(TKRCountedPtr<QMStringMapper>& out);
void QMCreateRoomMapper(TKRCountedPtr<QMStringMapper>& out);
// '3Dou' and '3Din': the file-format record.
void QMCreateFileFormatMapper(TKRCountedPtr<QMStringMapper>& out);
void QMCreateMoviMapper(TKRCountedPtr<QMStringMapper>& out);
void QMCreatePMapMapper(TKRCountedPtr<QMStringMapper>& out);
