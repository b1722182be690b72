// The 'FTYP' layout of file-type records and lists.
#include "KRFileTypeList.h"

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"

namespace {

constexpr uint32_t FileTypeResourceType = 0x46545950; // 'FTYP'
// Type, an empty name, no codes, no extensions.
constexpr uint32_t MinEntryBytes = 4 + 1 + 2 + 2;

// Learns whether the text fits the record's character set by encoding it and throwing the result
// away. KRErrBadParameter alone counts as a no; any other error goes on to the caller, so that
// running out of memory, say, is not taken for an unwritable character.
bool IsRecordText(const TKRString& text)
{
    try {
        KREncodeRecordText(text);
        return true;
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrBadParameter)
            throw;
        return false;
    }
}

// Lower case where the record can hold it: a character whose lower case Mac OS Roman
// has no byte for (omega's, for one) stays as it is, or the extension could not be
// written back.
void LowerCaseForTheRecord(TKRDynamicString& extension)
{
    TKRDynamicString lowered(extension);
    lowered.MakeLower();
    // The whole string is tried first, and the slower walk below runs only when some lowered
    // character cannot be encoded.
    if (lowered == extension || IsRecordText(lowered)) {
        extension = lowered;
        return;
    }
    TKRDynamicString kept;
    for (uint32_t i = 0; i < extension.GetCharCount(); ++i) {
        const TKRDynamicString original(extension, i, 1);
        TKRDynamicString lower(original);
        lower.MakeLower();
        // Decided one character at a time, so a single unwritable lower case does not leave the
        // rest of the extension in upper case.
        kept.Append(IsRecordText(lower) ? lower : original);
    }
    extension = kept;
}

} // namespace

void KRReadFileTypeEntry(TKRResourceStream& stream, TKRFileTypeRecord& record)
{
    TKRRecordReader in(stream);
    record.firstCode = static_cast<uint32_t>(in.Long());
    TKRDynamicString name;
    in.CString(name);
    record.name = name;
    // The argument is the fewest bytes one item can take, as with MinEntryBytes: 4 for a code, 1
    // for an empty extension.
    const uint32_t codes = in.Count16(4);
    // AddFileTypeCode drops zeros and repeats, so the record may end with fewer codes than the
    // count said.
    for (uint32_t i = 0; i < codes; ++i)
        record.AddFileTypeCode(in.ULong());
    const uint32_t extensions = in.Count16(1);
    for (uint32_t i = 0; i < extensions; ++i) {
        TKRDynamicString extension;
        in.CString(extension, true);
        LowerCaseForTheRecord(extension);
        record.AddExtension(extension);
    }
}

// Writes the fields in the order KRReadFileTypeEntry takes them. secondCode is left out; whoever
// reads the list supplies it as the family type.
void KRWriteFileTypeEntry(TKRResourceStream& stream, const TKRFileTypeRecord& record)
{
    stream.WriteLong(static_cast<int32_t>(record.firstCode));
    KRWriteRecordCString(stream, record.name);
    KRWriteRecordCount16(stream, record.values.GetCount());
    for (uint32_t i = 0; i < record.values.GetCount(); ++i)
        stream.WriteULong(record.values[i]);
    KRWriteRecordCount16(stream, record.strings.GetCount());
    for (uint32_t i = 0; i < record.strings.GetCount(); ++i)
        KRWriteRecordCString(stream, record.strings[i], true);
}

// Adds to what the list already holds, as nothing here empties it first.
void TKRFileTypeList::ReadFromStream(TKRResourceStream& stream, uint32_t familyType)
{
    TKRRecordReader in(stream);
    const uint32_t count = in.Count16(MinEntryBytes);
    for (uint32_t i = 0; i < count; ++i) {
        TKRFileTypeRecord record;
        KRReadFileTypeEntry(stream, record);
        record.secondCode = familyType;
        Add(record);
    }
}

void KRWriteFileTypeList(TKRResourceStream& stream, const TKRFileTypeList& list)
{
    KRWriteRecordCount16(stream, list.GetCount());
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        KRWriteFileTypeEntry(stream, list[i]);
}

void KRLoadFileTypeResource(int16_t id, TKRFileTypeList& list)
{
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(FileTypeResourceType, id, handle, true) != KRNoErr || !handle)
        return;
    // The stream lives inside the try block, so it is gone before either Release gives the handle
    // back.
    try {
        TKRResourceStream stream(handle, 1);
        list.ReadFromStream(stream, 0);
    } catch (...) {
        handle->Release();
        throw;
    }
    handle->Release();
}
