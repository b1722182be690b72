// The localized-strings companion: token text beside the resource file, one block
// per resource, keyed by type, with the resource's id and its strings in order.
#include <cstring>

#include "KRException.h"
#include "KRFixedString.h"
#include "KRLocalizedFileName.h"
#include "KRResourceFile.h"
#include "KRScopedBlock.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"

namespace {

constexpr int32_t KRUTF8Kind = 2;
constexpr uint32_t KRKeyStringListShort = 0x53545220; // 'STR '
constexpr uint32_t KRKeyStringList = 0x53545223;      // 'STR#'
constexpr uint32_t KRKeyResourceId = 0x52734944;      // 'RsID'
constexpr uint32_t KRKeyString = 0x53747267;          // 'Strg'

TKRArray<uint32_t> gFilesWithCompanions;

// CR LF, LF and CR each become one CR.
void SingleCRLineEnds(TKRString& text)
{
    const char* bytes = text.GetCString();
    const uint32_t length = text.GetByteLength();
    TKRDynamicString out;
    for (uint32_t i = 0; i < length; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            out.AppendBytes("\r", 1);
            if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n')
                ++i;
        } else {
            out.AppendBytes(bytes + i, 1);
        }
    }
    text = out;
}

// The whole companion in a memory block (empty when it cannot be read).
TKRScopedBlock ReadWhole(IKRFile* file, uint32_t& size)
{
    size = 0;
    TKRScopedBlock bytes;
    if (file->SetPermission(KRFilePermissionRead) != KRNoErr || file->Open() != KRNoErr)
        return bytes;
    uint32_t length = 0;
    if (file->GetSize(length) == KRNoErr && length > 0 && length < 0x7FFFFFFF) {
        bytes.Reset(KRAllocate(length));
        uint32_t read = 0;
        if (file->SetPosition(0, 0) == KRNoErr &&
            file->Read(bytes.Get(), length, &read) == KRNoErr && read == length)
            size = length;
        else
            bytes.Reset();
    }
    file->Close();
    return bytes;
}

// Reads blocks until the text ends; raises for a block without its "{".
void ReadBlocks(TKRiostream& stream, TKRLocalizedStringTable& table)
{
    char token[KRTokenBufferSize];
    uint32_t currentType = KRTokenWildcardKey;
    TKRLocalizedStringGroup* group = nullptr;
    for (;;) {
        if (KRReadRawToken(stream, token, false) != KRNoErr)
            return;
        uint32_t type = KRKeyFromString(token);
        if (type == KRKeyStringListShort)
            type = KRKeyStringList;
        if (type != currentType || !group) {
            group = nullptr;
            for (uint32_t g = 0; g < table.groups.GetCount() && !group; ++g)
                if (table.groups[g].type == type)
                    group = &table.groups[g];
            if (!group) {
                group = table.groups.AppendNew();
                group->type = type;
            }
            currentType = type;
        }
        TKRLocalizedStringEntry* entry = group->entries.AppendNew();
        TResourceStrings::Create(entry->strings);
        KRReadBeginBlock(stream);
        for (;;) {
            if (KRReadRawToken(stream, token, false) != KRNoErr)
                return; // the text ends inside the block: keep what was read
            if (KRIsEndBlock(token))
                break;
            const uint32_t key = KRKeyFromString(token);
            if (key == KRKeyResourceId) {
                const int16_t id = KRReadTokenShort(stream);
                if (stream.Failed())
                    return;
                entry->id = id;
            } else if (key == KRKeyString) {
                TKRDynamicString text;
                try {
                    KRReadQuotedString(stream, text, false);
                } catch (const TKRException& e) {
                    if (e.GetCode() == KRErrEndOfFile)
                        return;
                    throw;
                }
                SingleCRLineEnds(text);
                entry->strings->strings.Append(text);
            } else if (KRReadRawToken(stream, token, false) != KRNoErr) {
                return; // an entry this reader skips ('SNdx' among them): one value
            }
        }
    }
}

} // namespace

TKRArray<uint32_t>& KRGetFilesWithCompanions() { return gFilesWithCompanions; }

KRErr TKRResourceFile::ReadLocalizedStrings()
{
    TKRLocalizedStringTable* table = new TKRLocalizedStringTable;
    SetLocalizedStringTable(table);

    TKRDynamicString extension;
    fFile->GetExtension(extension);
    // A text file is never its own companion.
    if (std::strcmp(extension.GetCString(), "txt") == 0)
        return KRNoErr;

    TKRCountedPtr<IKRFile> companion;
    KRNewFile(&companion);
    TKRDynamicString path;
    fFile->GetPathName(path);
    companion->SetFullPathName(path.GetCString(), false);
    companion->SetExtension("txt");
    // The language's own companion when there is one, else the plain one.
    KRLocalizeFileName(companion, true, false);
    gFilesWithCompanions.Append(fRecordIndex);

    uint32_t size = 0;
    const TKRScopedBlock owned = ReadWhole(companion, size);
    const uint8_t* bytes = owned.Bytes();
    if (!bytes)
        return KRNoErr;
    // A UTF-8 signature is not part of the text.
    uint32_t start = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        start = 3;
    if (start == size)
        return KRNoErr;
    TKRstrstreamFromBuffer stream(owned.Bytes() + start, static_cast<int32_t>(size - start),
                                  KRUTF8Kind, 1);
    ReadBlocks(stream, *table);
    return KRNoErr;
}
