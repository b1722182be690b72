/*
 * Joins each record type to its reader and writer through one template, so a resource kind needs
 * only a type and two functions. Bytes come in through ReadResource and leave through
 * WriteResource, while strings leave through GetStrings and come back through SetStrings, all on
 * the one record the mapper holds. New strings reach the bytes only with the next WriteResource,
 * and a successful ReadResource replaces the whole record, changed strings included.
 */
#include "core/QMStringMapper.h"

#include <cstring>

#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRSheetRecords.h"
#include "KRToolbarRecords.h"

namespace {

// Read mode of a resource stream over a handle's bytes.
constexpr uint32_t kReadMode = 1;

// Both functions are typed on R, so a reader or writer for a different record type does not
// compile.
template <class R, void (*Read)(TKRResourceStream&, R&),
          void (*Write)(TKRResourceStream&, const R&)>
class TQMRecordMapper final : public QMStringMapper {
public:
    void ReadResource(const void* bytes, uint32_t size) override
    {
        const TKRString15 noName;
        // The handle owns a copy: the reader may keep nothing of the caller's.
        TKRResourceHandle* handle = new TKRResourceHandle(nullptr, size, 0, 0, true, &noName);
        TKRHeldResource held(handle);
        // An empty resource may come with null bytes, which memcpy must not be given even for a
        // size of 0.
        if (size > 0)
            std::memcpy(handle->GetData(), bytes, size);
        TKRResourceStream stream(handle, kReadMode);
        // Reading fills a fresh record that replaces fRecord only once Read has returned. If Read
        // raises, fRecord keeps what it held before the call.
        R record;
        Read(stream, record);
        fRecord = record;
    }
    void* WriteResource(uint32_t& size) override
    {
        // Set first, so that the failure path answers null together with 0.
        size = 0;
        TKRResourceStream stream(nullptr);
        Write(stream, fRecord);
        if (stream.Failed())
            return nullptr;
        // The write offset is the number of bytes written. It is taken while the stream still has
        // its buffer, which then passes to the caller.
        size = static_cast<uint32_t>(stream.GetOffset());
        return stream.DetachBuffer();
    }
    void GetStrings(TKRClassArray<TKRDynamicString>& out) override
    {
        TKRClassArray<TKRDynamicString> strings;
        // The flag gives the direction: true copies the strings out of the record, false puts them
        // in. Collecting into a separate list and appending keeps the entries already in out ahead
        // of the new ones.
        fRecord.ExchangeStrings(strings, true);
        for (uint32_t i = 0; i < strings.GetCount(); ++i)
            out.Append(strings[i]);
    }
    void SetStrings(const TKRClassArray<TKRDynamicString>& strings) override
    {
        // The exchange works on a copy, so the caller's const list is out of its reach.
        TKRClassArray<TKRDynamicString> copy;
        for (uint32_t i = 0; i < strings.GetCount(); ++i)
            copy.Append(strings[i]);
        fRecord.ExchangeStrings(copy, false);
    }
    void GetStringLabels(TKRClassArray<TKRDynamicString>& labels,
                         TKRArray<uint32_t>& lengths) override
    {
        fRecord.DescribeStrings(labels, lengths);
    }

private:
    R fRecord;
};

template <class M> void Make(TKRCountedPtr<QMStringMapper>& out)
{
    TKRCountedPtrOut<QMStringMapper>(&out).AdoptNew(new M);
}

} // namespace

void QMCreateTabsMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TTabsResourceRecord, KRReadTabsRecord, KRWriteTabsRecord>>(out);
}

void QMCreateToolbarMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TToolbarResourceRecord, KRReadToolbarRecord, KRWriteToolbarRecord>>(out);
}

void QMCreatePropMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TPropResourceRecord, KRReadPropRecord, KRWritePropRecord>>(out);
}

void QMCreateDBooMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TDBooResourceRecord, KRReadDBooRecord, KRWriteDBooRecord>>(out);
}

void QMCreateRoomMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TRoomResourceRecord, KRReadRoomRecord, KRWriteRoomRecord>>(out);
}

void QMCreateFileFormatMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TFileFormatResourceRecord, KRReadFileFormatRecord,
                         KRWriteFileFormatRecord>>(out);
}

void QMCreateMoviMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TMoviResourceRecord, KRReadMoviRecord, KRWriteMoviRecord>>(out);
}

void QMCreatePMapMapper(TKRCountedPtr<QMStringMapper>& out)
{
    Make<TQMRecordMapper<TPMapResourceRecord, KRReadPMapRecord, KRWritePMapRecord>>(out);
}
