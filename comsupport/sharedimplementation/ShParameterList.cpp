#include "sharedimplementation/ShParameterList.h"

#include <cstring>

#include "KRResourceStream.h"
#include "KRSharedRecords.h"

namespace {

// The buffers are the caller's: a text that lost its terminator ends with its buffer.
uint32_t Length(const char* text, uint32_t capacity)
{
    const void* end = std::memchr(text, 0, capacity);
    return end ? static_cast<uint32_t>(static_cast<const char*>(end) - text) : capacity;
}

} // namespace

void ShInitParameterEntry(TParameterEntry& entry) { std::memset(&entry, 0, sizeof entry); }

TKRResourceStream& ShWriteParameterList(TKRResourceStream& stream, const TParameterList& list)
{
    // The record's writer is the one form of the entries' fields.
    TPMapResourceRecord record;
    record.entries.SetCount(list.GetCount());
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const TParameterEntry& in = list[i];
        TPMapEntry& out = record.entries[i];
        out.value1 = in.key;
        out.value2 = in.type;
        out.value3 = in.flags;
        out.name = TKRDynamicString(in.name, Length(in.name, sizeof in.name));
        out.info = TKRDynamicString(in.attributes, Length(in.attributes, sizeof in.attributes));
    }
    KRWritePMapRecord(stream, record);
    return stream;
}
