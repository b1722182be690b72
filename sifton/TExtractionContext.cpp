/*
 * Turns each input resource into a resource of the new file and, for the kinds that hold strings,
 * a block in the strings stream. ExtractResource looks the type up in a table: record types go
 * through a typed record, part types are loaded as a tree, and the rest are copied without a
 * block. The new file and the strings stream must be set before the first resource is handled; the
 * console may stay null. Handles are reference counted, so each path gives up its own use whether
 * or not the add succeeds.
 */
#include "TExtractionContext.h"

#include <string>

#include "KRErrors.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFormat.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "SiftonRecordOperators.h"
#include "TExtractionTemplates.h"
#include "TPartCloser.h"
#include "TSiftonConsole.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"

namespace {

// Packs four characters with the first in the top byte: "STR#" becomes 0x53545223. The array size
// of 5 counts the terminating zero, so a literal of another length does not compile; the uint8_t
// casts keep a character above 0x7F from spreading its sign bit.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

constexpr uint32_t KRResourceIdKey = Code("RsID");

using TExtractHandler = void (*)(TExtractionContext& context, TKRResourceFile* input, uint32_t type,
                                 uint32_t index, int16_t id);

// A fresh record for every resource, gone when its handler returns.
template <class R>
void ExtractRecord(TExtractionContext& context, TKRResourceFile* input, uint32_t type,
                   uint32_t index, int16_t)
{
    R record;
    context.ExtractTypedResource(record, input, type, index);
}

// Input and index go unused: a part tree is found by type and id, not by its place in the file.
void ExtractPart(TExtractionContext& context, TKRResourceFile*, uint32_t type, uint32_t, int16_t id)
{
    context.ExtractPartResource(type, id);
}

// Records and part trees share one handler signature, so a single table can hold both.
struct TDispatchRow {
    uint32_t type;
    TExtractHandler handler;
};

// Each type appears once, so the order of the rows does not matter. A type left out is still
// carried over, as a plain copy whose strings stay inside it.
const TDispatchRow kDispatchTable[] = {
    {Code("soun"), ExtractRecord<TFileFormatResourceRecord>},
    {Code("2Din"), ExtractRecord<TFileFormatResourceRecord>},
    {Code("3Din"), ExtractRecord<TFileFormatResourceRecord>},
    {Code("2Dou"), ExtractRecord<TFileFormatResourceRecord>},
    {Code("3Dou"), ExtractRecord<TFileFormatResourceRecord>},
    {Code("ghmn"), ExtractRecord<TGhostMenuEntryList>},
    {Code("movi"), ExtractRecord<TMoviResourceRecord>},
    {Code("DBoo"), ExtractRecord<TDBooResourceRecord>},
    {Code("COMP"), ExtractRecord<TCOMPRecord>},
    {Code("CMNU"), ExtractRecord<TKRMenuResource>},
    {Code("FTYP"), ExtractRecord<TFileTypeResourceRecord>},
    {Code("PMap"), ExtractRecord<TPMapResourceRecord>},
    {Code("Room"), ExtractRecord<TRoomResourceRecord>},
    {Code("Prop"), ExtractRecord<TPropResourceRecord>},
    {Code("STR#"), ExtractRecord<TStringListResourceRecord>},
    {Code("TABS"), ExtractRecord<TTabsResourceRecord>},
    {Code("TBAR"), ExtractRecord<TToolbarResourceRecord>},
    {Code("Text"), ExtractRecord<TTextResourceRecord>},
    {Code("TIPS"), ExtractRecord<TTipsResourceRecord>},
    {Code("Node"), ExtractPart},
    {Code("Dlog"), ExtractPart},
    {Code("Wind"), ExtractPart},
};

} // namespace

// The trailing space belongs to the key: 0x53545223 becomes 0x53545220.
uint32_t SiftonStringsBlockKey(uint32_t type) { return type == Code("STR#") ? Code("STR ") : type; }

// The caller reads the attributes before this call, because adding the handle overwrites them.
void SiftonAddWithAttributes(TKRResourceFile* file, TKRResourceHandle* handle, uint32_t attributes)
{
    KRErr err = file->AddResource(handle);
    if (err != KRNoErr)
        KR_THROW(err);
    // Adding marks the resource changed in place of its own attributes; the writer
    // clears that bit again, so the file keeps the attribute byte given here.
    err = file->SetAttributes(handle, (attributes & 0xFF) | KRResAttrChanged);
    if (err != KRNoErr)
        KR_THROW(err);
}

void TExtractionContext::ExtractResource(TKRResourceFile* input, uint32_t type, uint32_t index,
                                         int16_t id)
{
    for (const TDispatchRow& row : kDispatchTable) {
        if (row.type == type) {
            row.handler(*this, input, type, index, id);
            return;
        }
    }
    CopyResource(input, type, index);
}

void TExtractionContext::ExtractPartResource(uint32_t type, int16_t id)
{
    TKRCountedPtr<TKFLeafPart> part;
    bool raised = false;
    try {
        KFLoadPartFromResource(type, id, &part, false);
    } catch (const TKRException& e) {
        // A class neither this program nor its ancestor registers, or bad token text:
        // the run goes on, and the person hears which window the '.dat' lacks.
        part = nullptr;
        ReportNotLoaded(type, id, e.GetCode(), e.GetSourceFile(), e.GetLine());
        // Keeps the check below from reporting the same tree a second time.
        raised = true;
    }
    // Data in which the reader finds no part record at all.
    if (!part && !raised)
        ReportNotLoaded(type, id, KRErrBadFormat, nullptr, 0);
    // Declared after the part, so it is destroyed first, while the part is still held, and also
    // when the writing below raises.
    TPartCloser closer(part);
    // Called with a null part too, so the type and id still exist in the new file.
    WritePartResource(newResFile, part, type, id);
}

void TExtractionContext::ReportNotLoaded(uint32_t type, int16_t id, KRErr code,
                                         const char* sourceFile, int32_t line)
{
    if (!console)
        return;
    // Unpacks the code from the top byte down: 0x57696E64 gives "Wind".
    const char name[] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    const std::string what =
        std::string("'") + name + "' " + std::to_string(id) + " did not load and is written empty";
    console->ReportError(inputPath, what.c_str(), code, sourceFile, line);
}

void TExtractionContext::WritePartResource(TKRResourceFile* file, TKFLeafPart* part, uint32_t type,
                                           int16_t id)
{
    // These values stay as they are, and make an empty resource, when there is no part or the
    // stream failed.
    void* data = nullptr;
    uint32_t size = 0;
    if (part) {
        TKRCountedPtr<TResourceStrings> strings;
        TResourceStrings::Create(strings);
        TKRLocalizedTextResourceStream stream(strings);
        KFWritePartToStream(stream, part);
        if (!stream.Failed()) {
            // The length is taken before the buffer is detached. Detaching lets the data outlive
            // the stream, which ends with this block; the handle made below receives it.
            size = static_cast<uint32_t>(stream.GetOffset());
            data = stream.DetachBuffer();
        }
        WriteStringsBlock(type, id, strings);
    }
    const TKRString255 noName;
    TKRResourceHandle* handle = new TKRResourceHandle(data, size, id, type, true, &noName);
    try {
        // The file gets a clone, so this handle is released here on both paths.
        AddOutputResource(file, handle);
    } catch (...) {
        handle->Release();
        throw;
    }
    handle->Release();
}

void TExtractionContext::AddOutputResource(TKRResourceFile* file, TKRResourceHandle* handle)
{
    uint32_t attributes = 0;
    handle->GetAttributes(attributes);
    // The original handle stays as it is; only the clone is added to the file.
    TKRResourceHandle* copy = handle->Clone();
    // Released on the way out: once added the file holds the copy; a failed add frees it.
    TResourceHandleUse use(copy);
    SiftonAddWithAttributes(file, copy, attributes);
}

void TExtractionContext::CopyResource(TKRResourceFile* input, uint32_t type, uint32_t index)
{
    TKRResourceHandle* handle = nullptr;
    if (input->GetIndexedResource(type, index, handle, true) != KRNoErr || !handle)
        return;
    // Gives up the fetched handle on return and also when the add raises.
    TResourceHandleUse use(handle);
    AddOutputResource(newResFile, handle);
}

void TExtractionContext::AddWrittenRecord(TKRResourceHandle* input, TKRResourceStream& written,
                                          const TResourceStrings* strings)
{
    // Checked before the buffer is taken. A failed record raises here, whereas a failed part
    // stream gives an empty resource.
    if (written.Failed())
        KR_THROW(KRErrOutOfMemory);
    const uint32_t size = static_cast<uint32_t>(written.GetOffset());
    // Type, id and name come from the input, so the rewritten resource is found under the same
    // identity.
    TKRResourceHandle* output = new TKRResourceHandle(written.DetachBuffer(), size, input->GetId(),
                                                      input->GetType(), true, &input->GetName());
    uint32_t attributes = 0;
    input->GetAttributes(attributes);
    {
        TResourceHandleUse use(output);
        SiftonAddWithAttributes(newResFile, output, attributes);
    }
    // Written after the add, so a resource the file refuses leaves no block.
    WriteStringsBlock(input->GetType(), input->GetId(), strings);
}

void TExtractionContext::WriteStringsBlock(uint32_t type, int16_t id,
                                           const TResourceStrings* strings)
{
    TKRiostream& out = *stringStream;
    KRWriteBeginBlock(out, SiftonStringsBlockKey(type), false);
    KRWriteShortToken(out, KRResourceIdKey, id);
    // Without strings the block is still opened and closed, and holds just the id.
    if (strings)
        KRWriteStringTokens(out, *strings);
    KRWriteEndBlock(out);
}
