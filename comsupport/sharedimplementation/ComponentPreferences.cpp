/*
 * Keeps saved preference texts by id and turns each into a live object when it is first asked for.
 * Reading fills the entries with text copied from the file's blocks; a lookup creates the
 * component, feeds the saved text into its settings and then drops the text; writing takes fresh
 * settings from live objects and repeats the saved text of the others. A settings maker has to be
 * installed before lookups and writes, since without one a lookup of an object not yet live
 * answers null and a write leaves live entries out.
 */
#include "sharedimplementation/ComponentPreferences.h"

#include <cstring>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRReplacingFile.h"
#include "KRToken.h"
#include "KRfstream.h"
#include "KRstrstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentServer.h"

namespace {

// Not a counted reference: the registry's constructor sets it and its destructor clears it.
TComponentPreferencesRegistry* gRegistry = nullptr;
KRPreferencesSettingsMaker gSettingsMaker = nullptr;

constexpr char kBlockStart[] = "<COMPONENT>";
constexpr char kBlockEnd[] = "</COMPONENT>";
constexpr char kLineEnd[] = "\r\n";

// Compares the byte length first and then the bytes, so a marker with blanks or other text around
// it is no match.
bool IsLine(const TKRString& line, const char* text)
{
    const size_t length = std::strlen(text);
    return line.GetByteLength() == length && std::memcmp(line.GetCString(), text, length) == 0;
}

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

// The whole file; empty when it holds nothing.
std::vector<uint8_t> ReadWholeFile(IKRFile* file)
{
    RaiseIf(file->SetPermission(KRFilePermissionRead));
    RaiseIf(file->Open());
    std::vector<uint8_t> bytes;
    // From here on the file is open, so a failing size query or read closes it before the error
    // goes on.
    try {
        uint32_t size = 0;
        RaiseIf(file->GetSize(size));
        bytes.resize(size);
        if (size > 0)
            RaiseIf(file->Read(bytes.data(), size, nullptr));
    } catch (...) {
        file->Close();
        throw;
    }
    file->Close();
    return bytes;
}

void WriteText(TKRiostream& stream, const char* text)
{
    stream.Write(text, static_cast<int32_t>(std::strlen(text)));
}

} // namespace

// ---- settings objects

TPreferencesSettings::~TPreferencesSettings() {}

KRPreferencesSettingsMaker KRSetPreferencesSettingsMaker(KRPreferencesSettingsMaker maker)
{
    const KRPreferencesSettingsMaker before = gSettingsMaker;
    gSettingsMaker = maker;
    return before;
}

TPreferencesSettings* KRMakePreferencesSettings(IKRUnknown* object)
{
    return gSettingsMaker ? gSettingsMaker(object) : nullptr;
}

// ---- entries

TComponentPreferencesEntry::TComponentPreferencesEntry(uint32_t id, IComponentPreferences* object)
    : id(id), textSize(0), text(nullptr), object(object)
{
}

TComponentPreferencesEntry::~TComponentPreferencesEntry() { FreeText(); }

// The bytes must not lie in the entry's own text, which is freed before the copy is made. When the
// allocation fails the entry is left without text. Five bytes give a buffer of six and a textSize
// of 6.
void TComponentPreferencesEntry::SetText(const uint8_t* bytes, int32_t length)
{
    FreeText();
    char* copy = static_cast<char*>(KRAllocate(static_cast<size_t>(length) + 1));
    if (!copy)
        KR_THROW(KRErrOutOfMemory);
    if (length > 0)
        std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = 0;
    text = copy;
    textSize = length + 1;
}

void TComponentPreferencesEntry::FreeText()
{
    KRFree(text);
    text = nullptr;
    textSize = 0;
}

// ---- the registry

TComponentPreferencesRegistry* KRGetComponentPreferencesRegistry() { return gRegistry; }

void KRMakeComponentPreferencesRegistry(TKRCountedPtr<TComponentPreferencesRegistry>& out,
                                        IKRFile* file)
{
    TKRCountedPtrOut<TComponentPreferencesRegistry> cell(&out);
    cell.AdoptNew(new TComponentPreferencesRegistry(file));
}

void KRReadComponentBlocks()
{
    if (gRegistry)
        gRegistry->ReadBlocks();
}

void KRWriteComponentBlocks()
{
    if (gRegistry)
        gRegistry->WriteBlocks();
}

TComponentPreferencesRegistry::TComponentPreferencesRegistry(IKRFile* file) : fFile(file)
{
    gRegistry = this;
}

TComponentPreferencesRegistry::~TComponentPreferencesRegistry()
{
    DeleteEntries();
    // A registry made later may have taken over the global pointer, which then has to stay.
    if (gRegistry == this)
        gRegistry = nullptr;
}

// The array holds plain pointers, so the entries are deleted one by one before the count drops to
// 0. Each takes its text and its reference to the live object with it.
void TComponentPreferencesRegistry::DeleteEntries()
{
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i)
        delete fEntries[i];
    fEntries.SetCount(0);
}

// Searches in order, so when two blocks of the file carry the same id the first one is found.
TComponentPreferencesEntry* TComponentPreferencesRegistry::FindEntry(uint32_t id) const
{
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i)
        if (fEntries[i]->id == id)
            return fEntries[i];
    return nullptr;
}

void TComponentPreferencesRegistry::Clear()
{
    DeleteEntries();
    if (fFile && fFile->Exists())
        fFile->Delete();
}

void TComponentPreferencesRegistry::ReadBlocks()
{
    // This also releases the live objects, so pointers that GetPreferences answered earlier are no
    // longer kept alive by the registry.
    DeleteEntries();
    if (!fFile || !fFile->Exists())
        return;
    std::vector<uint8_t> bytes = ReadWholeFile(fFile);
    if (bytes.empty())
        return;
    TKRstrstreamFromBuffer stream(bytes.data(), static_cast<int32_t>(bytes.size()),
                                  KRTranscoderUTF8, 1);
    TKRDynamicString line;
    for (;;) {
        stream.ReadLine(line, '\n');
        // A stream that is not clear after a line ends the scan; the entries made so far stay.
        if (!stream.IsClear())
            return;
        if (!IsLine(line, kBlockStart))
            continue;
        const int32_t start = stream.Tell();
        int32_t end = -1;
        for (;;) {
            // Noted before each line is read, so end falls on the first byte of the closing line
            // and the text leaves that line out. With start at 13 and a body of 20 bytes, end is
            // 33.
            const int32_t lineStart = stream.Tell();
            stream.ReadLine(line, '\n');
            if (!stream.IsClear())
                return;
            if (IsLine(line, kBlockEnd)) {
                end = lineStart;
                break;
            }
        }
        // The id is the block's first token, looked for inside the block only, so an
        // empty block stays empty instead of taking its end line and the next block.
        if (end == start)
            continue;
        TKRstrstreamFromBuffer inside(bytes.data() + start, end - start, KRTranscoderUTF8, 1);
        char token[KRTokenBufferSize];
        // A block without a readable first token is skipped; the outer stream already stands
        // behind its closing line, so the scan goes on from there.
        if (KRReadRawToken(inside, token, false) != KRNoErr)
            continue;
        const uint32_t id = KRKeyFromString(token);
        TComponentPreferencesEntry* entry = new TComponentPreferencesEntry(id, nullptr);
        // Until Append succeeds nothing else owns the entry, so both failure paths delete it here.
        // The copied text begins at the block's start and includes the id token, which is why
        // WriteBlocks can repeat it without adding the id.
        try {
            entry->SetText(bytes.data() + start, end - start);
        } catch (...) {
            delete entry;
            throw;
        }
        if (!fEntries.Append(entry)) {
            delete entry;
            KR_THROW(KRErrOutOfMemory);
        }
    }
}

void TComponentPreferencesRegistry::WriteBlocks()
{
    if (!fFile)
        return;
    TKRReplacingFile target(fFile);
    {
        TKRfstreamFromFile stream(target.GetTemporary(), KRFilePermissionWrite, KRTranscoderUTF8,
                                  KRFileStreamWindowSize, nullptr);
        if (stream.Failed())
            KR_THROW(KRErrCannotCreate);
        for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
            TComponentPreferencesEntry* entry = fEntries[i];
            // A live object takes precedence over saved text, as its settings may have changed
            // since they were read.
            if (entry->object) {
                // Written aside first: an entry whose settings fail leaves nothing behind.
                try {
                    TKROwnedPtr<TPreferencesSettings> settings(
                        KRMakePreferencesSettings(entry->object->GetParameters()));
                    // Without a maker, or when it makes nothing for this object, the entry is left
                    // out of the new file.
                    if (!settings)
                        continue;
                    TKRstrstream block(KRTranscoderUTF8);
                    WriteText(block, kBlockStart);
                    WriteText(block, kLineEnd);
                    KRWriteStreamBasedBlock(*settings, block, entry->id);
                    WriteText(block, kBlockEnd);
                    WriteText(block, kLineEnd);
                    stream.Write(block.GetStart(), block.GetOffset());
                } catch (const TKRException&) {
                }
            } else if (entry->text) {
                WriteText(stream, kBlockStart);
                WriteText(stream, kLineEnd);
                WriteText(stream, entry->text);
                WriteText(stream, kBlockEnd);
                WriteText(stream, kLineEnd);
            }
        }
        // The result of closing is checked so that a failure raises before PutInPlace is reached.
        // The inner block then ends the stream before the files change places.
        RaiseIf(stream.Close());
    }
    target.PutInPlace();
}

// Nothing in the entry changes until the component, its preferences interface and its settings
// object all exist, so an early null leaves the saved text for a later try. The pointer answered
// carries no reference for the caller; the entry's own reference keeps the object alive.
IComponentPreferences* TComponentPreferencesRegistry::GetPreferences(uint32_t id)
{
    TComponentPreferencesEntry* entry = FindEntry(id);
    if (entry && entry->object)
        return entry->object;
    TComponentServer* server = KRGetComponentServer();
    if (!server)
        return nullptr;
    TKRCountedPtr<TComponent> component;
    server->CreateInstance(component, KRPreferencesFamily, id);
    if (!component)
        return nullptr;
    TKRCountedPtr<IComponentPreferences> preferences;
    component->QueryInterface(IID_IComponentPreferences, &preferences);
    if (!preferences)
        return nullptr;
    TKROwnedPtr<TPreferencesSettings> settings(
        KRMakePreferencesSettings(preferences->GetParameters()));
    if (!settings)
        return nullptr;
    // An id the file did not hold gets its entry now, so that later lookups find the same object
    // and WriteBlocks can save it.
    if (!entry) {
        entry = new TComponentPreferencesEntry(id, nullptr);
        if (!fEntries.Append(entry)) {
            delete entry;
            KR_THROW(KRErrOutOfMemory);
        }
    }
    // Stored before the text is read, so the object is kept and answered even when reading fails.
    entry->object = preferences.Get();
    if (entry->text) {
        // What cannot be read is dropped: the object keeps what it read up to there.
        try {
            // The terminating zero is counted in textSize and left out here: a textSize of 21
            // gives a stream of 20 bytes.
            TKRstrstreamFromBuffer saved(entry->text, entry->textSize - 1, KRTranscoderUTF8, 1);
            TComponentIOStreamBased::ReadValueBlock(*settings, saved);
        } catch (...) {
        }
    }
    // Dropped whether or not it could be read in full; from now on the object is the source of
    // what is written.
    entry->FreeText();
    return entry->object;
}
