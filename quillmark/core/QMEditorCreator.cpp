/*
 * Keeps the registry that leads from a resource type to the object that opens its editor, makes
 * its first bytes and lists its strings. Creators enter a shared list as they are constructed and
 * leave it as they are destroyed, so lookups, counting and teardown all work on that one list.
 * Most types need no class of their own: a template joins an editor class, a record maker and a
 * string collector, while mapper-based types read and write their strings through a fresh mapper
 * on each call. QMMakeEditorCreators has to run before a lookup can find anything, and
 * QMDeleteEditorCreators empties the registry again.
 */
#include "core/QMEditorCreator.h"

#include <cstring>

#include "KRByteSwapStream.h"
#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRTranscoder.h"
#include "KRUIImage.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "core/QMDatabase.h"
#include "core/QMStringMapper.h"
#include "editors/forms/MappedStringResEditor.h"
#include "editors/forms/QMBodyPartEditor.h"
#include "editors/forms/QMCOMPEditor.h"
#include "editors/forms/QMFileTypeEditor.h"
#include "editors/forms/QMTextualResourceEditor.h"
#include "editors/hex/QMHexEditor.h"
#include "editors/images/QMUIImageEditor.h"
#include "editors/menus/QMMenuEditor.h"
#include "editors/menus/QMMenubarEditor.h"
#include "editors/strings/QMStringEditor.h"
#include "editors/visual/QMPartResourceCreator.h"
#include "parts/KFScalableImage.h"

namespace {

// Holds plain pointers and counts no references. The order is that of construction, and it decides
// which creator wins when two list the same type.
TKRArray<QMEditorCreator*> gCreators;
QMEditorCreator* gDefaultCreator = nullptr;

// The block is cleared by hand because the record makers depend on zeros for every field they
// don't set.
void* ZeroBytes(uint32_t count, uint32_t& size)
{
    void* block = KRAllocate(count);
    std::memset(block, 0, count);
    size = count;
    return block;
}

// Takes the buffer away from the stream, so the block outlives it and passes to the caller. The
// size is the stream's current offset, which means a writer must leave the stream positioned at
// the end of its data. A failed stream raises with size already 0.
void* StreamBytes(TKRstrstream& stream, uint32_t& size)
{
    size = 0;
    if (stream.Failed())
        KR_THROW(KRErrOutOfMemory);
    size = static_cast<uint32_t>(stream.GetOffset());
    return stream.DetachBuffer();
}

// A length-prefixed Mac OS Roman text at the offset, taken only when it lies wholly in
// the data; the offset moves past it. False at a zero length or the data's end.
bool TakeRecordText(const uint8_t* data, uint32_t size, uint32_t& offset, QMStringList& out)
{
    // A zero length byte is not consumed: the offset stays on it, and the menu collectors take it
    // as the end of their items.
    if (offset >= size || data[offset] == 0)
        return false;
    const uint32_t length = data[offset];
    // Written as a subtraction so that it cannot wrap: offset is below size here. With size 10 and
    // offset 6, three bytes follow the length byte, so a length of 3 is taken and 4 is refused.
    if (length > size - offset - 1)
        return false;
    TKRCountedPtr<ITranscoder> roman;
    KRNewMacTranscoder(&roman);
    TKRDynamicString text;
    text.SetEncodedText(reinterpret_cast<const char*>(data + offset + 1), length, roman);
    out.Append(text);
    offset += 1 + length;
    return true;
}

// The menu records' fixed header: the id, four layout words and the enable flags, then
// the title's length byte.
constexpr uint32_t kMenuTitleOffset = 14;

void* NewMenuBytes(uint32_t& size)
{
    // The 14 header bytes are followed by a zero title length and two more zero bytes. Run on this
    // record, the menu collectors stop at the empty title and list nothing.
    uint8_t* bytes = static_cast<uint8_t*>(ZeroBytes(17, size));
    // Bytes 10 to 13 are the enable flags, after the id (2 bytes) and the four layout words (8
    // bytes); all bits are set.
    std::memset(bytes + 10, 0xFF, 4);
    return bytes;
}

// ---- the new records and the strings of each type

void* NewEmptyRecord(uint32_t& size) { return ZeroBytes(2, size); }

void* NewScalableImageRecord(uint32_t& size)
{
    TKRCountedPtr<TKFScalableImage> image;
    TKFScalableImage::Create(image);
    TKRstrstream stream(KRTranscoderMacRoman);
    image->WriteBlock(stream);
    return StreamBytes(stream, size);
}

// 32 x 32, three channels, every byte 255.
void* NewUIImageRecord(uint32_t& size)
{
    uint8_t planes[32 * 32 * 3];
    std::memset(planes, 0xFF, sizeof planes);
    TKRByteSwapStream stream;
    KRWriteUIImage(stream, 32, 32, 3, planes, true);
    return StreamBytes(stream, size);
}

void* NewFileTypeRecord(uint32_t& size)
{
    TFileTypeResourceRecord record;
    // A new record starts with one placeholder entry, not an empty list, so the editor has
    // something to show and change.
    TKRFileTypeRecord entry(KRAnyFileType, 0);
    entry.name.SetCString("Empty file type");
    entry.AddFileTypeCode(KRAnyFileType);
    entry.AddExtension(TKRDynamicString("txt"));
    record.list.Add(entry);
    TKRResourceStream stream(nullptr);
    KRWriteFileTypeRecord(stream, record);
    return StreamBytes(stream, size);
}

void* NewCOMPRecord(uint32_t& size)
{
    TCOMPRecord record;
    TKRResourceStream stream(nullptr);
    TCOMPRecord::Write(stream, record);
    return StreamBytes(stream, size);
}

// 'CMNU': each item its text, a pad byte to an even offset, eight bytes of fields.
void CollectCMNUStrings(const void* bytes, uint32_t size, QMStringList& out)
{
    // The title is not padded, only the items are. With the title "File" at 14 the first item
    // starts at 19; "Open" there ends at 24, already even, and its fields run to 32. "Save" at 32
    // ends at 37, is padded to 38, and the next item starts at 46.
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint32_t offset = kMenuTitleOffset;
    if (!data || !TakeRecordText(data, size, offset, out))
        return;
    while (TakeRecordText(data, size, offset, out)) {
        offset += offset & 1;
        // The pad byte can carry the offset one past the end, where size - offset would wrap to a
        // huge number, so that case is tested first. The text of an item whose fields are cut
        // short has already been listed.
        if (offset > size || size - offset < 8)
            return;
        offset += 8;
    }
}

// 'MENU': each item its text, then four bytes.
void CollectMENUStrings(const void* bytes, uint32_t size, QMStringList& out)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint32_t offset = kMenuTitleOffset;
    if (!data || !TakeRecordText(data, size, offset, out))
        return;
    while (TakeRecordText(data, size, offset, out)) {
        // No pad is added here, so the offset cannot exceed size after a successful take and the
        // subtraction needs no guard.
        if (size - offset < 4)
            return;
        offset += 4;
    }
}

// 'STR#': the count, then each length-prefixed string.
void CollectStringListStrings(const void* bytes, uint32_t size, QMStringList& out)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (!data || size < 2)
        return;
    // The count is big-endian: bytes 01 02 give 258.
    const uint32_t count = (uint32_t(data[0]) << 8) | data[1];
    uint32_t offset = 2;
    // The data's end also stops the loop, so a count larger than the strings present does no harm
    // to the reading.
    for (uint32_t i = 0; i < count && offset < size; ++i) {
        const uint32_t length = data[offset];
        if (length > size - offset - 1)
            return;
        // Empty strings are kept so that each string's place in the list matches its place in the
        // resource. TakeRecordText would refuse the zero byte and not move on. The bytes 00 03 01
        // 41 00 01 42 give "A", an empty string and "B".
        if (length == 0) {
            out.Append(TKRDynamicString());
            ++offset;
            continue;
        }
        TakeRecordText(data, size, offset, out);
    }
}

// ---- the creators

using RecordMaker = void* (*)(uint32_t& size);
using StringCollector = void (*)(const void* bytes, uint32_t size, QMStringList& out);

// A type whose strings the localizer tools do not list.
void NoStrings(const void*, uint32_t, QMStringList&) {}

// The creator of one type: its editor, its new record, the strings it lists, and whether
// the person may make a new resource of it.
template <class Editor, RecordMaker MakeRecord, StringCollector Collect = NoStrings,
          bool CreatesNew = true>
class CreatorOf final : public QMEditorCreator {
public:
    explicit CreatorOf(uint32_t type) : QMEditorCreator(type) {}
    void* CreateNewResourceData(uint32_t& size) override { return MakeRecord(size); }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        // Without an out pointer no editor is constructed at all.
        if (out)
            TKRCountedPtrOut<QMEditor>(out).AdoptNew(new Editor(document, node, title));
    }
    void CollectStrings(const void* bytes, uint32_t size, QMStringList& out) override
    {
        Collect(bytes, size, out);
    }
    bool CanCreateNew() override { return CreatesNew; }
};

using MapperMaker = void (*)(TKRCountedPtr<QMStringMapper>&);

// The mapper function is a template argument, so each record kind gets its creator without a
// handwritten class; the rest comes from QMMappedStringCreator.
template <MapperMaker Make> class MappedCreator final : public QMMappedStringCreator {
public:
    explicit MappedCreator(uint32_t type) : QMMappedStringCreator(type) {}
    void CreateStringMapper(TKRCountedPtr<QMStringMapper>& out) override { Make(out); }
};

} // namespace

// ---- the base

QMEditorCreator::QMEditorCreator(uint32_t type)
{
    fTypes.Append(type);
    // Only the pointer is stored, and it is listed before the derived part is constructed. A
    // constructor must not cause a lookup that would call this creator's virtual methods.
    gCreators.Append(this);
}

// Leaving the list here lets a creator be deleted on its own or by QMDeleteEditorCreators, which
// relies on the list shrinking with each delete.
QMEditorCreator::~QMEditorCreator()
{
    for (uint32_t i = 0; i < gCreators.GetCount(); ++i) {
        if (gCreators[i] == this) {
            gCreators.RemoveElements(i, 1);
            break;
        }
    }
    // Otherwise QMFindEditorCreator would go on returning the deleted creator for unlisted types.
    if (gDefaultCreator == this)
        gDefaultCreator = nullptr;
}

void* QMEditorCreator::CreateNewResourceData(uint32_t& size)
{
    size = 0;
    KR_THROW(KRErrPureVirtualCall);
}

void QMEditorCreator::OpenEditor(QMDocument*, QMResourceDatabase*, const TKRString&,
                                 TKRCountedPtr<QMEditor>*)
{
    KR_THROW(KRErrPureVirtualCall);
}

void QMEditorCreator::CollectStrings(const void*, uint32_t, QMStringList&) {}

void QMEditorCreator::CollectNodeStrings(QMResourceDatabase* node, QMStringList& out)
{
    if (node && node->HoldsData())
        CollectStrings(node->GetData(), node->GetSize(), out);
}

void QMEditorCreator::ReplaceStrings(void**, uint32_t*, const QMStringList&) {}

void QMEditorCreator::ReplaceNodeStrings(QMResourceDatabase* node, const QMStringList& strings)
{
    if (!node || !node->HoldsData())
        return;
    uint32_t size = node->GetSize();
    // The node gives up its block for the call, because ReplaceStrings may free it and put another
    // in its place. The size is read beforehand.
    void* bytes = node->DetachData();
    try {
        ReplaceStrings(&bytes, &size, strings);
    } catch (...) {
        // The node keeps its bytes whatever the record made of them.
        node->SetData(bytes, node->GetSize());
        throw;
    }
    // Runs even when nothing was replaced: the same block and size then go back to the node.
    node->SetData(bytes, size);
}

int32_t QMEditorCreator::ReservedHookA(intptr_t, intptr_t, intptr_t) { return 0; }

void QMEditorCreator::ReservedHookB(intptr_t, intptr_t, intptr_t) {}

bool QMEditorCreator::IsPartResourceType() { return false; }

bool QMEditorCreator::CanCreateNew() { return true; }

bool QMEditorCreator::ReservedHookC(intptr_t, intptr_t, intptr_t) { return true; }

// ---- mapped strings

void* QMMappedStringCreator::CreateNewResourceData(uint32_t& size)
{
    // The mapper is written without having read anything, which yields its empty record. Without a
    // mapper the result is null and size 0.
    TKRCountedPtr<QMStringMapper> mapper;
    CreateStringMapper(mapper);
    size = 0;
    return mapper ? mapper->WriteResource(size) : nullptr;
}

void QMMappedStringCreator::OpenEditor(QMDocument* document, QMResourceDatabase* node,
                                       const TKRString& title, TKRCountedPtr<QMEditor>* out)
{
    TKRCountedPtr<QMStringMapper> mapper;
    CreateStringMapper(mapper);
    if (out)
        TKRCountedPtrOut<QMEditor>(out).AdoptNew(
            new MappedStringResEditor(document, node, title, mapper));
}

void QMMappedStringCreator::CollectStrings(const void* bytes, uint32_t size, QMStringList& out)
{
    TKRCountedPtr<QMStringMapper> mapper;
    CreateStringMapper(mapper);
    if (!mapper || !bytes)
        return;
    // The mapper has to read the record before its strings can be asked for.
    mapper->ReadResource(bytes, size);
    mapper->GetStrings(out);
}

void QMMappedStringCreator::ReplaceStrings(void** bytes, uint32_t* size,
                                           const QMStringList& strings)
{
    TKRCountedPtr<QMStringMapper> mapper;
    CreateStringMapper(mapper);
    if (!mapper || !bytes || !size || !*bytes)
        return;
    // The old record is read first so that the new strings are set on its contents and not on an
    // empty mapper.
    mapper->ReadResource(*bytes, *size);
    mapper->SetStrings(strings);
    uint32_t written = 0;
    void* block = mapper->WriteResource(written);
    // A record that cannot be written keeps its old bytes.
    if (!block)
        return;
    // The old block is freed only once its replacement exists. If reading or writing raises,
    // *bytes still points to the old block, which ReplaceNodeStrings then hands back to the node.
    KRFree(*bytes);
    *bytes = block;
    *size = written;
}

// ---- the list

void QMMakeEditorCreators()
{
    // The hex editor opens every type; 'TREd' is the type under which a part resource
    // opens in the textual editor, and no file holds it.
    gDefaultCreator = new CreatorOf<QMHexEditor, NewEmptyRecord, NoStrings, false>(KFCode("????"));
    // The results of new are dropped on purpose: each constructor lists its object, and
    // QMDeleteEditorCreators deletes it through that list.
    new CreatorOf<QMBodyPartEditor, NewScalableImageRecord>(KFCode("Body"));
    new CreatorOf<QMCMNUEditor, NewMenuBytes, CollectCMNUStrings>(KFCode("CMNU"));
    new QMDialogPartCreator;
    new CreatorOf<QMMenubarEditor, NewEmptyRecord>(KFCode("MBAR"));
    new CreatorOf<QMMenuEditor, NewMenuBytes, CollectMENUStrings>(KFCode("MENU"));
    new QMNodePartCreator;
    // The two zero bytes of NewEmptyRecord read as a count of 0, a valid empty string list.
    new CreatorOf<QMStringEditor, NewEmptyRecord, CollectStringListStrings>(KFCode("STR#"));
    new CreatorOf<QMUIImageEditor, NewUIImageRecord>(KFCode("UImg"));
    new QMPartResourceCreator;
    new CreatorOf<QMTextualResourceEditor, NewEmptyRecord, NoStrings, false>(KFCode("TREd"));
    new CreatorOf<QMFileTypeEditor, NewFileTypeRecord>(KFCode("FTYP"));
    new MappedCreator<QMCreateTabsMapper>(KFCode("TABS"));
    new MappedCreator<QMCreateToolbarMapper>(KFCode("TBAR"));
    new CreatorOf<QMCOMPEditor, NewCOMPRecord>(KFCode("COMP"));
    new MappedCreator<QMCreatePropMapper>(KFCode("Prop"));
    new MappedCreator<QMCreateDBooMapper>(KFCode("DBoo"));
    new MappedCreator<QMCreateRoomMapper>(KFCode("Room"));
    // Two types share one mapper kind, yet each has its own creator, since a MappedCreator is
    // constructed with a single type.
    new MappedCreator<QMCreateFileFormatMapper>(KFCode("3Dou"));
    new MappedCreator<QMCreateFileFormatMapper>(KFCode("3Din"));
    new MappedCreator<QMCreateMoviMapper>(KFCode("movi"));
    new MappedCreator<QMCreatePMapMapper>(KFCode("PMap"));
}

// The default creator is itself in the list, so its own type is found by the search; the fallback
// serves types that no creator lists.
QMEditorCreator* QMFindEditorCreator(uint32_t type)
{
    for (uint32_t i = 0; i < gCreators.GetCount(); ++i) {
        const TKRArray<uint32_t>& types = gCreators[i]->GetTypes();
        for (uint32_t t = 0; t < types.GetCount(); ++t)
            if (types[t] == type)
                return gCreators[i];
    }
    return gDefaultCreator;
}

void QMCollectNewResourceTypes(TKRArray<uint32_t>& out)
{
    for (uint32_t i = 0; i < gCreators.GetCount(); ++i) {
        // The answer covers the whole creator, so all its types are left out together.
        if (!gCreators[i]->CanCreateNew())
            continue;
        const TKRArray<uint32_t>& types = gCreators[i]->GetTypes();
        for (uint32_t t = 0; t < types.GetCount(); ++t)
            out.Append(types[t]);
    }
}

void QMDeleteEditorCreators()
{
    // Always deletes the first element: the destructor removes it and the next one moves down to
    // index 0. Counting an index up instead would skip every other creator.
    while (gCreators.GetCount() > 0)
        delete gCreators[0];
    gDefaultCreator = nullptr;
}

uint32_t QMCountEditorCreators() { return gCreators.GetCount(); }

QMEditorCreator* QMGetEditorCreator(uint32_t index)
{
    return index < gCreators.GetCount() ? gCreators[index] : nullptr;
}

QMEditorCreator* QMGetDefaultEditorCreator() { return gDefaultCreator; }
