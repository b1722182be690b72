#include "parts/KFPartRegistry.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRStringUtils.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "parts/KFNodePart.h"
#include "windows/KFAlert.h"
#include "windows/KFBaseWindow.h"

// The bucket array of the registry: 256 growable arrays of registrations, which it
// does not own.
struct TKFClassRegistryTable {
    TKRArray<TClassRegistry*>* buckets;
};

namespace {

constexpr uint32_t kBucketCount = 256;

// Constant-initialised, so that registrations constructed from any module's static
// initialisation find it ready.
TKFClassRegistryState gProcessState = {nullptr, 0};
TKFClassRegistryState* gState = &gProcessState;

[[noreturn]] void Raise(KRErr code, int32_t line) { KRThrow(code, KFPartRegistrySourcePath, line); }

// A class name as the bytes of its token: never passed through the stream's transcoder,
// as the writer writes them unchanged too. Decoded at every read and written as UTF-8,
// a name with a byte above 127 would grow at every round trip.
void ReadClassName(TKRiostream& stream, TKRString& name, int32_t line)
{
    char token[KRTokenBufferSize];
    const KRErr read = KRReadRawToken(stream, token, false);
    if (read != KRNoErr)
        Raise(read, line);
    name.SetText(token, static_cast<uint32_t>(std::strlen(token)));
}

// The table with its 256 empty buckets; KRErrBadParameter at the line when it cannot
// be allocated.
void MakeTable(int32_t line)
{
    if (gState->table)
        return;
    TKFClassRegistryTable* table = nullptr;
    try {
        table = new TKFClassRegistryTable;
        table->buckets = nullptr;
        table->buckets = new TKRArray<TClassRegistry*>[kBucketCount];
    } catch (const TKRException&) {
        delete table;
        Raise(KRErrBadParameter, line);
    } catch (const std::bad_alloc&) {
        delete table;
        Raise(KRErrBadParameter, line);
    }
    gState->table = table;
}

void FreeTable()
{
    TKFClassRegistryTable* table = gState->table;
    if (!table)
        return;
    gState->table = nullptr;
    delete[] table->buckets;
    delete table;
}

// The upper-cased key of a name, on the caller's stack.
void MakeKey(const TKRString& name, TKRString255& key)
{
    key = name;
    key.MakeUpper();
}

// The bucket of an upper-cased key; null while there is no table.
TKRArray<TClassRegistry*>* BucketOf(const TKRString255& key)
{
    if (!gState->table)
        return nullptr;
    return &gState->table->buckets[KRStringHash8(key)];
}

} // namespace

TKFClassRegistryState* KFSetClassRegistryState(TKFClassRegistryState* state)
{
    TKFClassRegistryState* before = gState == &gProcessState ? nullptr : gState;
    gState = state ? state : &gProcessState;
    return before;
}

const TKFClassRegistryState& KFGetClassRegistryState() { return *gState; }

// ---- registrations

TClassRegistry::TClassRegistry() : fEnabled(true)
{
    MakeTable(KFPartRegistryLineTable);
    ++gState->count;
}

TClassRegistry::TClassRegistry(bool enabled) : fEnabled(enabled)
{
    MakeTable(KFPartRegistryLineTableWithFlag);
    ++gState->count;
}

TClassRegistry::~TClassRegistry()
{
    // A registration that goes takes its entry with it: a later lookup would reach it.
    if (gState->table) {
        for (uint32_t b = 0; b < kBucketCount; ++b) {
            TKRArray<TClassRegistry*>& bucket = gState->table->buckets[b];
            for (uint32_t i = bucket.GetCount(); i-- > 0;) {
                if (bucket[i] == this)
                    bucket.RemoveElements(i, 1);
            }
        }
    }
    if (--gState->count == 0)
        FreeTable();
}

void TClassRegistry::Register(TClassRegistry* registration)
{
    if (!registration)
        return;
    TKRArray<TClassRegistry*>* bucket = BucketOf(registration->fClassName);
    if (!bucket || !bucket->Append(registration))
        KR_THROW(KRErrOutOfMemory);
}

void TClassRegistry::SetClassName(const TKRString& name)
{
    if (TKRArray<TClassRegistry*>* bucket = BucketOf(fClassName)) {
        for (uint32_t i = 0; i < bucket->GetCount(); ++i) {
            if ((*bucket)[i]->fClassName == fClassName) {
                bucket->RemoveElements(i, 1);
                break;
            }
        }
    }
    SetUpperCasedName(name);
    Register(this);
}

void TClassRegistry::SetUpperCasedName(const TKRString& name) { MakeKey(name, fClassName); }

void TClassRegistry::SetUpperCasedName(const char* name)
{
    fClassName.SetCString(name);
    fClassName.MakeUpper();
}

// ---- lookups

void KFCreateRegisteredPart(const TKRString& className, int32_t, TKRiostream& stream,
                            TKRCountedPtr<TKFLeafPart>* out)
{
    if (!out)
        KR_THROW(KRErrBadParameter);
    *out = nullptr;
    TKRString255 key;
    MakeKey(className, key);
    TKRArray<TClassRegistry*>* bucket = BucketOf(key);
    if (!bucket)
        return;
    for (uint32_t i = 0; i < bucket->GetCount(); ++i) {
        TClassRegistry* registration = (*bucket)[i];
        if (!registration->IsEnabled() || !(registration->GetClassName() == key))
            continue;
        registration->CreatePart(stream, out);
        if (!out->Get())
            throw TKRException(KFErrPartNotCreated);
        return;
    }
}

void KFCreateDefaultPart(const TKRString& className, int32_t, TKRCountedPtr<TKFLeafPart>* out,
                         bool mustExist)
{
    if (!out)
        KR_THROW(KRErrBadParameter);
    *out = nullptr;
    TKRString255 key;
    MakeKey(className, key);
    if (TKRArray<TClassRegistry*>* bucket = BucketOf(key)) {
        for (uint32_t i = 0; i < bucket->GetCount(); ++i) {
            TClassRegistry* registration = (*bucket)[i];
            if (!(registration->GetClassName() == key))
                continue;
            registration->GetFactory()(out);
            if (!out->Get())
                Raise(KRErrBadParameter, KFPartRegistryLineDefaultPart);
            return;
        }
    }
    if (mustExist)
        throw TKRException(KFErrPartNotCreated);
}

void KFFindClassRegistry(const TKRString& className, int32_t, TKRCountedPtr<TKFLeafPart>* out,
                         bool mustExist)
{
    if (!out)
        KR_THROW(KRErrBadParameter);
    *out = nullptr;
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(className, found);
    for (uint32_t i = 0; i < found.GetCount(); ++i) {
        if (!found[i]->IsEnabled())
            continue;
        found[i]->GetFactory()(out);
        if (!out->Get())
            Raise(KRErrBadParameter, KFPartRegistryLineDefaultPart);
        return;
    }
    if (mustExist)
        throw TKRException(KFErrPartNotCreated);
}

void KFListClassRegistrations(TKRArray<TClassRegistry*>& out)
{
    out.SetCount(0);
    if (!gState->table)
        return;
    for (uint32_t b = 0; b < kBucketCount; ++b) {
        const TKRArray<TClassRegistry*>& bucket = gState->table->buckets[b];
        for (uint32_t i = 0; i < bucket.GetCount(); ++i)
            if (!out.Append(bucket[i]))
                KR_THROW(KRErrOutOfMemory);
    }
}

void KFFindClassRegistrations(const TKRString& className, TKRArray<TClassRegistry*>& out)
{
    out.SetCount(0);
    TKRString255 key;
    MakeKey(className, key);
    TKRArray<TClassRegistry*>* bucket = BucketOf(key);
    if (!bucket)
        return;
    for (uint32_t i = 0; i < bucket->GetCount(); ++i)
        if ((*bucket)[i]->GetClassName() == key && !out.Append((*bucket)[i]))
            KR_THROW(KRErrOutOfMemory);
}

// ---- the reader

KFPartReaderFactory g_KFPartReaderFactory = nullptr;

TKFPartReader::TKFPartReader() : fClassNameRead(false), fAncestorNameRead(false), fExtension(0) {}

TKFPartReader::~TKFPartReader() { fPart = nullptr; }

void TKFPartReader::ReadBlock(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    const KRErr read = KRReadRawToken(stream, token, false);
    if (read != KRNoErr)
        Raise(read, KFPartRegistryLineReadBlock);
    if (KRKeyFromString(token) == KFCode("PCls"))
        TKRStreamBased::ReadBlock(stream);
}

void TKFPartReader::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("ClsN"):
        // Class names are never localised: they stay quoted in the text.
        ReadClassName(stream, fClassName, KFPartRegistryLineReadBlock);
        fClassNameRead = true;
        break;
    case KFCode("RClN"):
        ReadClassName(stream, fAncestorName, KFPartRegistryLineReadBlock);
        fAncestorNameRead = true;
        break;
    case KFCode("PExt"):
        fExtension = KRReadTokenKey(stream);
        break;
    default:
        TKRStreamBased::ReadToken(key, stream);
        break;
    }
    if (!fClassNameRead || !fAncestorNameRead || fPart)
        return;
    CreatePart(stream);
    if (fPart) {
        fPart->SetStoredClassName(fClassName);
        fPart->SetExtensionCode(static_cast<int32_t>(fExtension));
        return;
    }
    // Through the alert presenter, which never waits in a console program or a test.
    const TKRString15 none;
    KFShowAlertWithParams(KFPartAlertListID, KFPartAlertNoClassIndex, fClassName, none, none,
                          nullptr);
    throw TKRException(KFErrPartNotCreated);
}

void TKFPartReader::CreatePart(TKRiostream& stream)
{
    KFCreateRegisteredPart(fClassName, static_cast<int32_t>(fExtension), stream, &fPart);
}

void TKFPartReader::GetPart(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(fPart);
}

TKFPartReader* KFCreatePartReader()
{
    if (g_KFPartReaderFactory)
        return g_KFPartReaderFactory();
    return new TKFPartReader;
}

namespace {

// Records being read now, the outermost first: children are read from inside their
// parent's record.
int32_t gNesting = 0;

class TKFNestingLevel {
public:
    TKFNestingLevel() { ++gNesting; }
    ~TKFNestingLevel() { --gNesting; }
    TKFNestingLevel(const TKFNestingLevel&) = delete;
    TKFNestingLevel& operator=(const TKFNestingLevel&) = delete;
};

// A part whose record broke off is closed: its children and it hold each other, and a
// window among them would stay listed with no part left to close it.
void DiscardPartlyRead(TKFPartReader& reader)
{
    TKRCountedPtr<TKFLeafPart> part;
    reader.GetPart(part);
    if (!part)
        return;
    try {
        part->AsPart()->Close();
    } catch (const TKRException&) {
        // The record's own error is the one reported.
    }
}

// Every part of a tree that was read writes 'PVrs' 1, also the parts its classes made
// in code while it was read (a windoid's default content, a drawer's handle): written
// with 'PVrs' 0, they would come back read, and the second write would differ. The own
// child lists are walked, so adornments and contents are reached too.
void MarkTreeRead(TKFLeafPart* root)
{
    struct Level {
        TKFNodePart* node;
        uint32_t next;
    };
    root->SetPartVersion(1);
    if (!root->IsNodePart())
        return;
    std::vector<Level> stack{{static_cast<TKFNodePart*>(root), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        TKRCountedPtrArray<TKFLeafPart>& children = level.node->TKFNodePart::GetChildren();
        if (level.next >= children.GetCount()) {
            stack.pop_back();
            continue;
        }
        TKFLeafPart* child = children[level.next++];
        if (!child)
            continue;
        child->SetPartVersion(1);
        // Deeper than any record may nest, the tree is not what reading builds.
        if (child->IsNodePart() && stack.size() < 4 * KFMaxPartNesting)
            stack.push_back({static_cast<TKFNodePart*>(child), 0});
    }
}

// The system keeps a window's place and size in 16 bits (its move and size messages
// carry them so) and cuts a larger window to 32767: a window beyond that range, or as
// large as the cut, is not where and as large as its record says, and the next load
// would read another place back.
bool WindowIsPlaceable(const TKRPoint& position, const TKRPoint& size)
{
    const auto edge = [](int32_t value) { return value >= -32768 && value <= 32767; };
    return edge(position.x) && edge(position.y) && edge(position.x + size.x) &&
           edge(position.y + size.y) && size.x < 32767 && size.y < 32767;
}

// Whether every part the tree writes has a position and size its record could give
// and lies no deeper than records may nest: one its classes stretched beyond them (a
// margin of millions beside a child) or moved a level down (a window's children go
// into the content it makes) would write a record that is then refused. A window
// stands where the system can place it.
bool TreeIsWritable(TKFLeafPart* root)
{
    const auto held = [](TKFLeafPart* part) {
        TKRPoint position, size;
        part->TKFLeafPart::GetPosition(position);
        part->TKFLeafPart::GetSize(size);
        // Held first: the window's edges are sums of them.
        if (!KFIsHeldPartCoordinate(position.x) || !KFIsHeldPartCoordinate(position.y) ||
            !KFIsHeldPartCoordinate(size.x) || !KFIsHeldPartCoordinate(size.y))
            return false;
        return !dynamic_cast<TKFBaseWindow*>(part) || WindowIsPlaceable(position, size);
    };
    if (!held(root))
        return false;
    if (!root->IsNodePart())
        return true;
    std::vector<std::pair<TKFNodePart*, uint32_t>> stack{{static_cast<TKFNodePart*>(root), 0}};
    while (!stack.empty()) {
        auto& level = stack.back();
        TKRCountedPtrArray<TKFLeafPart>& children = level.first->TKFNodePart::GetChildren();
        if (level.second >= children.GetCount()) {
            stack.pop_back();
            continue;
        }
        TKFLeafPart* child = children[level.second++];
        // Adornments are made again, never written.
        if (!child || !child->IsPersistent())
            continue;
        // The stack holds the child's ancestors, the root among them.
        if (!held(child) || stack.size() + 1 > size_t(KFMaxPartNesting))
            return false;
        if (child->IsNodePart())
            stack.push_back({static_cast<TKFNodePart*>(child), 0});
    }
    return true;
}

} // namespace

TKRiostream& KFReadPartFromStream(TKRiostream& stream, TKRCountedPtr<TKFLeafPart>& out)
{
    out = nullptr;
    TKFNestingLevel level;
    if (gNesting > KFMaxPartNesting)
        throw TKRException(KRErrBadFormat);
    TKROwnedPtr<TKFPartReader> reader(KFCreatePartReader());
    if (!reader.Get())
        KR_THROW(KRErrOutOfMemory);
    try {
        reader->ReadBlock(stream);
    } catch (...) {
        DiscardPartlyRead(*reader);
        throw;
    }
    reader->GetPart(out);
    if (out && gNesting == 1) {
        if (!TreeIsWritable(out)) {
            out = nullptr;
            DiscardPartlyRead(*reader);
            Raise(KRErrBadFormat, KFPartRegistryLineReadBlock);
        }
        MarkTreeRead(out);
    }
    return stream;
}

// ---- the writer

TKFPartWriter::TKFPartWriter(TKFLeafPart* part) : fPart(part) {}

TKFPartWriter::~TKFPartWriter() { fPart = nullptr; }

void TKFPartWriter::WriteTokens(TKRiostream& stream)
{
    if (!fPart)
        return;
    // The names' bytes as they were read, untransliterated.
    KRWriteQuotedToken(stream, KFCode("ClsN"), fPart->GetStoredClassName(), false);
    KRWriteKeyToken(stream, KFCode("PExt"), static_cast<uint32_t>(fPart->GetExtensionCode()));
    KRWriteQuotedToken(stream, KFCode("RClN"), TKRString255(fPart->GetClassName()), false);
    KFWritePart(fPart, stream);
}

TKRiostream& KFWritePartToStream(TKRiostream& stream, TKFLeafPart* part)
{
    if (!part || !part->IsPersistent())
        return stream;
    TKFPartWriter writer(part);
    KRWriteStreamBasedBlock(writer, stream, KFCode("PCls"));
    return stream;
}

// ---- the header scan

bool KFScanPartRecordHeader(TKRiostream& stream, TKRString& className, TKRString& ancestorName,
                            uint32_t& extension)
{
    extension = 0;
    char token[KRTokenBufferSize];
    KRErr read = KRReadRawToken(stream, token, false);
    if (read != KRNoErr)
        Raise(read, KFPartRegistryLineScanFirst);
    if (KRKeyFromString(token) != KFCode("PCls"))
        return false;
    KRReadBeginBlock(stream);
    bool classRead = false;
    bool ancestorRead = false;
    while (!(classRead && ancestorRead)) {
        read = KRReadRawToken(stream, token, false);
        if (read != KRNoErr)
            Raise(read, KFPartRegistryLineScanToken);
        if (KRIsEndBlock(token) || KRIsBeginBlock(token))
            break;
        switch (KRKeyFromString(token)) {
        case KFCode("ClsN"):
            ReadClassName(stream, className, KFPartRegistryLineScanToken);
            classRead = true;
            break;
        case KFCode("RClN"):
            ReadClassName(stream, ancestorName, KFPartRegistryLineScanToken);
            ancestorRead = true;
            break;
        case KFCode("PExt"):
            extension = KRReadTokenKey(stream);
            break;
        default:
            KRSkipTokenValue(stream);
            break;
        }
    }
    return classRead && ancestorRead;
}

// ---- loading from resources

namespace {

// Gives the handle back on every path out.
class TKFHandleRelease {
public:
    explicit TKFHandleRelease(TKRResourceHandle* handle) : fHandle(handle) {}
    ~TKFHandleRelease()
    {
        if (fHandle)
            fHandle->Release();
    }
    TKFHandleRelease(const TKFHandleRelease&) = delete;
    TKFHandleRelease& operator=(const TKFHandleRelease&) = delete;

private:
    TKRResourceHandle* fHandle;
};

} // namespace

void KFLoadPartFromResource(uint32_t type, int16_t id, TKRCountedPtr<TKFLeafPart>* out,
                            bool currentFileOnly)
{
    if (!out)
        return;
    *out = nullptr;
    TKRResourceHandle* handle = nullptr;
    const KRErr found = currentFileOnly ? KRGetResourceHere(type, id, handle, true)
                                        : KRGetResource(type, id, handle, true);
    if (found != KRNoErr || !handle)
        return;
    TKFHandleRelease release(handle);
    void* bytes = nullptr;
    int32_t length = 0;
    KRGetResourceTextBuffer(handle, bytes, length);
    if (TResourceStrings* strings = handle->GetLocalizedStrings()) {
        TKRLocalizedTextResourceStream stream(strings, bytes, length);
        KFReadPartFromStream(stream, *out);
    } else {
        TKRstrstreamFromBuffer stream(bytes, length, KRTranscoderMacRoman, 1);
        KFReadPartFromStream(stream, *out);
    }
    if (TKFLeafPart* part = out->Get()) {
        if (TKRResourceFile* file = handle->GetOwner())
            part->SetResourceID(static_cast<int32_t>(file->GetRecordIndex()));
        part->DidLoadFromResource();
    }
}
