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

TKRArray<QMEditorCreator*> gCreators;
QMEditorCreator* gDefaultCreator = nullptr;

void* ZeroBytes(uint32_t count, uint32_t& size)
{
    void* block = KRAllocate(count);
    std::memset(block, 0, count);
    size = count;
    return block;
}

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
    if (offset >= size || data[offset] == 0)
        return false;
    const uint32_t length = data[offset];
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
    uint8_t* bytes = static_cast<uint8_t*>(ZeroBytes(17, size));
    std::memset(bytes + 10, 0xFF, 4);
    return bytes;
}

// ---- the creators, in their registration order

// The editor of the type with its window.
template <class Editor>
void OpenEditorOf(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                  TKRCountedPtr<QMEditor>* out)
{
    if (out)
        TKRCountedPtrOut<QMEditor>(out).AdoptNew(new Editor(document, node, title));
}

class DefaultCreator final : public QMEditorCreator {
public:
    DefaultCreator() : QMEditorCreator(KFCode("????")) {}
    void* CreateNewResourceData(uint32_t& size) override { return ZeroBytes(2, size); }
    // The hex editor opens every type.
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMHexEditor>(document, node, title, out);
    }
    bool CanCreateNew() override { return false; }
};

class BodyCreator final : public QMEditorCreator {
public:
    BodyCreator() : QMEditorCreator(KFCode("Body")) {}
    void* CreateNewResourceData(uint32_t& size) override
    {
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        TKRstrstream stream(KRTranscoderMacRoman);
        image->WriteBlock(stream);
        return StreamBytes(stream, size);
    }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMBodyPartEditor>(document, node, title, out);
    }
};

class CmnuCreator final : public QMEditorCreator {
public:
    CmnuCreator() : QMEditorCreator(KFCode("CMNU")) {}
    void* CreateNewResourceData(uint32_t& size) override { return NewMenuBytes(size); }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMCMNUEditor>(document, node, title, out);
    }
    // Each item: its text, a pad byte to an even offset, eight bytes of fields.
    void CollectStrings(const void* bytes, uint32_t size, QMStringList& out) override
    {
        const uint8_t* data = static_cast<const uint8_t*>(bytes);
        uint32_t offset = kMenuTitleOffset;
        if (!data || !TakeRecordText(data, size, offset, out))
            return;
        while (TakeRecordText(data, size, offset, out)) {
            offset += offset & 1;
            if (offset > size || size - offset < 8)
                return;
            offset += 8;
        }
    }
};

class MbarCreator final : public QMEditorCreator {
public:
    MbarCreator() : QMEditorCreator(KFCode("MBAR")) {}
    void* CreateNewResourceData(uint32_t& size) override { return ZeroBytes(2, size); }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMMenubarEditor>(document, node, title, out);
    }
};

class MenuCreator final : public QMEditorCreator {
public:
    MenuCreator() : QMEditorCreator(KFCode("MENU")) {}
    void* CreateNewResourceData(uint32_t& size) override { return NewMenuBytes(size); }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMMenuEditor>(document, node, title, out);
    }
    // Each item: its text, then four bytes.
    void CollectStrings(const void* bytes, uint32_t size, QMStringList& out) override
    {
        const uint8_t* data = static_cast<const uint8_t*>(bytes);
        uint32_t offset = kMenuTitleOffset;
        if (!data || !TakeRecordText(data, size, offset, out))
            return;
        while (TakeRecordText(data, size, offset, out)) {
            if (size - offset < 4)
                return;
            offset += 4;
        }
    }
};

class StringListCreator final : public QMEditorCreator {
public:
    StringListCreator() : QMEditorCreator(KFCode("STR#")) {}
    void* CreateNewResourceData(uint32_t& size) override { return ZeroBytes(2, size); }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMStringEditor>(document, node, title, out);
    }
    // The count, then each length-prefixed string.
    void CollectStrings(const void* bytes, uint32_t size, QMStringList& out) override
    {
        const uint8_t* data = static_cast<const uint8_t*>(bytes);
        if (!data || size < 2)
            return;
        const uint32_t count = (uint32_t(data[0]) << 8) | data[1];
        uint32_t offset = 2;
        for (uint32_t i = 0; i < count && offset < size; ++i) {
            const uint32_t length = data[offset];
            if (length > size - offset - 1)
                return;
            if (length == 0) {
                out.Append(TKRDynamicString());
                ++offset;
                continue;
            }
            TakeRecordText(data, size, offset, out);
        }
    }
};

class UImgCreator final : public QMEditorCreator {
public:
    UImgCreator() : QMEditorCreator(KFCode("UImg")) {}
    // 32 x 32, three channels, every byte 255.
    void* CreateNewResourceData(uint32_t& size) override
    {
        uint8_t planes[32 * 32 * 3];
        std::memset(planes, 0xFF, sizeof planes);
        TKRByteSwapStream stream;
        KRWriteUIImage(stream, 32, 32, 3, planes, true);
        return StreamBytes(stream, size);
    }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMUIImageEditor>(document, node, title, out);
    }
};

// The type under which a part resource opens in the textual editor; no file holds it.
class TextualCreator final : public QMEditorCreator {
public:
    TextualCreator() : QMEditorCreator(KFCode("TREd")) {}
    void* CreateNewResourceData(uint32_t& size) override { return ZeroBytes(2, size); }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMTextualResourceEditor>(document, node, title, out);
    }
    bool CanCreateNew() override { return false; }
};

class FileTypeCreator final : public QMEditorCreator {
public:
    FileTypeCreator() : QMEditorCreator(KFCode("FTYP")) {}
    void* CreateNewResourceData(uint32_t& size) override
    {
        TFileTypeResourceRecord record;
        TKRFileTypeRecord entry(KRAnyFileType, 0);
        entry.name.SetCString("Empty file type");
        entry.AddFileTypeCode(KRAnyFileType);
        entry.AddExtension(TKRDynamicString("txt"));
        record.list.Add(entry);
        TKRResourceStream stream(nullptr);
        KRWriteFileTypeRecord(stream, record);
        return StreamBytes(stream, size);
    }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMFileTypeEditor>(document, node, title, out);
    }
};

class CompCreator final : public QMEditorCreator {
public:
    CompCreator() : QMEditorCreator(KFCode("COMP")) {}
    void* CreateNewResourceData(uint32_t& size) override
    {
        TCOMPRecord record;
        TKRResourceStream stream(nullptr);
        TCOMPRecord::Write(stream, record);
        return StreamBytes(stream, size);
    }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        OpenEditorOf<QMCOMPEditor>(document, node, title, out);
    }
};

using MapperMaker = void (*)(TKRCountedPtr<QMStringMapper>&);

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
    gCreators.Append(this);
}

QMEditorCreator::~QMEditorCreator()
{
    for (uint32_t i = 0; i < gCreators.GetCount(); ++i) {
        if (gCreators[i] == this) {
            gCreators.RemoveElements(i, 1);
            break;
        }
    }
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
    void* bytes = node->DetachData();
    try {
        ReplaceStrings(&bytes, &size, strings);
    } catch (...) {
        // The node keeps its bytes whatever the record made of them.
        node->SetData(bytes, node->GetSize());
        throw;
    }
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
    mapper->ReadResource(*bytes, *size);
    mapper->SetStrings(strings);
    uint32_t written = 0;
    void* block = mapper->WriteResource(written);
    // A record that cannot be written keeps its old bytes.
    if (!block)
        return;
    KRFree(*bytes);
    *bytes = block;
    *size = written;
}

// ---- the list

void QMMakeEditorCreators()
{
    gDefaultCreator = new DefaultCreator;
    new BodyCreator;
    new CmnuCreator;
    new QMDialogPartCreator;
    new MbarCreator;
    new MenuCreator;
    new QMNodePartCreator;
    new StringListCreator;
    new UImgCreator;
    new QMPartResourceCreator;
    new TextualCreator;
    new FileTypeCreator;
    new MappedCreator<QMCreateTabsMapper>(KFCode("TABS"));
    new MappedCreator<QMCreateToolbarMapper>(KFCode("TBAR"));
    new CompCreator;
    new MappedCreator<QMCreatePropMapper>(KFCode("Prop"));
    new MappedCreator<QMCreateDBooMapper>(KFCode("DBoo"));
    new MappedCreator<QMCreateRoomMapper>(KFCode("Room"));
    new MappedCreator<QMCreateFileFormatMapper>(KFCode("3Dou"));
    new MappedCreator<QMCreateFileFormatMapper>(KFCode("3Din"));
    new MappedCreator<QMCreateMoviMapper>(KFCode("movi"));
    new MappedCreator<QMCreatePMapMapper>(KFCode("PMap"));
}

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
        if (!gCreators[i]->CanCreateNew())
            continue;
        const TKRArray<uint32_t>& types = gCreators[i]->GetTypes();
        for (uint32_t t = 0; t < types.GetCount(); ++t)
            out.Append(types[t]);
    }
}

void QMDeleteEditorCreators()
{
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
