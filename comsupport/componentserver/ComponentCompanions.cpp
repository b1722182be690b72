/*
 * Turns the resources that accompany a component record into plain structures. The three
 * fixed-layout loaders go through one helper, which fetches the resource, holds it and gives a
 * stream over it to the matching reader. These readers fill a local structure and assign it last,
 * so a read that throws leaves the caller's record as it was. Class data and parameter lists come
 * back as new objects that the caller owns, with null meaning that no such resource was obtained.
 */
#include "componentserver/ComponentCompanions.h"

#include <cstring>

#include "KRDynamicString.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"

namespace {

KRInterfaceId ReadIdentifier(TKRRecordReader& in)
{
    // The fields go into locals first because C++ does not fix the order in which call arguments
    // are evaluated, and the stream must be read in layout order: 4 + 2 + 2 + 8 = 16 bytes.
    const uint32_t d1 = in.ULong();
    const uint16_t d2 = in.UShort();
    const uint16_t d3 = in.UShort();
    uint8_t b[8];
    for (uint8_t& byte : b)
        byte = in.UChar();
    return KRMakeInterfaceId(d1, d2, d3, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}

// The resource of the type and id through the chain, read by read; false when missing.
template <class Record, class Read>
bool LoadCompanion(uint32_t type, int16_t id, Record& record, Read read)
{
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(type, id, handle, true) != KRNoErr || !handle)
        return false;
    // Declared before the stream, so it is destroyed after it, even when the reader throws.
    TKRHeldResource held(handle);
    TKRResourceStream stream(handle, 1);
    read(stream, record);
    return true;
}

} // namespace

void KRReadComponentIdentifiers(TKRResourceStream& stream, TComponentIdentifiers& ids)
{
    TKRRecordReader in(stream);
    TComponentIdentifiers read;
    read.interfaceId = ReadIdentifier(in);
    read.classId = ReadIdentifier(in);
    ids = read;
}

void KRReadComponentUIInfo(TKRResourceStream& stream, TComponentUIInfo& info)
{
    TKRRecordReader in(stream);
    TComponentUIInfo read;
    for (uint32_t& value : read.values)
        value = in.ULong();
    read.flag = in.UChar();
    info = read;
}

void KRReadComponentInfo(TKRResourceStream& stream, TComponentInfo& info)
{
    TKRRecordReader in(stream);
    TComponentInfo read;
    read.preferencesId = in.ULong();
    for (uint16_t& word : read.flags)
        word = in.UShort();
    info = read;
}

bool KRLoadComponentIdentifiers(int16_t id, TComponentIdentifiers& ids)
{
    return LoadCompanion(KRComponentIdentifiersType, id, ids, KRReadComponentIdentifiers);
}

bool KRLoadComponentUIInfo(int16_t id, TComponentUIInfo& info)
{
    if (!LoadCompanion(KRComponentUIInfoType, id, info, KRReadComponentUIInfo))
        return false;
    // The cast through int32_t keeps the sign of a negative id: 128 gives 128, while -2 gives
    // 0xFFFFFFFE.
    if (info.values[0] == 0)
        info.values[0] = static_cast<uint32_t>(static_cast<int32_t>(id));
    return true;
}

bool KRLoadComponentInfo(int16_t id, TComponentInfo& info)
{
    return LoadCompanion(KRComponentInfoType, id, info, KRReadComponentInfo);
}

TKRResourceHandle* KRLoadComponentData(uint32_t familyId, int16_t id)
{
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(familyId, id, handle, true) != KRNoErr || !handle)
        return nullptr;
    TKRHeldResource held(handle);
    // The copy is made while the original is still held, and the caller gets the copy, not the
    // shared resource.
    return handle->Clone();
}

void KRReadParameterList(TKRResourceStream& stream, TParameterList& list)
{
    TKRRecordReader in(stream);
    const uint32_t count = KRCountPMapEntries(stream, in);
    KRSizeRecordArray(list, count);
    for (uint32_t i = 0; i < count; ++i) {
        TParameterEntry& entry = list[i];
        // Clears the whole entry, so bytes of the two text fields that the copies below do not
        // write are zero.
        std::memset(&entry, 0, sizeof entry);
        uint32_t values[3];
        TKRDynamicString name;
        TKRDynamicString attributes;
        KRReadPMapEntryFields(in, values, name, attributes);
        entry.key = values[0];
        entry.type = values[1];
        entry.flags = values[2];
        name.CopyToCString(entry.name, sizeof entry.name);
        attributes.CopyToCString(entry.attributes, sizeof entry.attributes);
    }
}

TParameterList* KRLoadParameterMap(int16_t id)
{
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KRParameterMapType, id, handle, true) != KRNoErr || !handle)
        return nullptr;
    TKRHeldResource held(handle);
    TParameterList* list = new TParameterList;
    // The list is a raw pointer until it is returned, so a failed read must free it here.
    // Rethrowing keeps a damaged map distinct from null, which means that there is none.
    try {
        TKRResourceStream stream(handle, 1);
        KRReadParameterList(stream, *list);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}
