/*
 * Keeps the registry of known file types and their families, and selects from it the types a
 * dialog offers or a file fits. A record is identified by firstCode and grouped by secondCode,
 * which is matched against the type of a family. Add merges records with the same firstCode, and
 * the functions that build lists rely on this when they meet a record twice. Registry and family
 * list are created on first use and live until KRFreeFileTypeRegistry.
 */
#include "KRFileTypeList.h"

#include "KRException.h"
#include "KRFile.h"

namespace {

TKRFileTypeList* g_registry = nullptr;
TKRClassArray<TKRFileTypeFamily>* g_families = nullptr;

// What a file offers to be matched by: its extension and its cached type.
struct FileKeys {
    TKRDynamicString extension;
    uint32_t code = 0;
};

FileKeys KeysOf(IKRFile* file)
{
    // A null file yields an empty extension and code 0.
    FileKeys keys;
    if (file) {
        TKRFileInfo info;
        file->GetInfo(info);
        keys.code = info.type;
        file->GetExtension(keys.extension);
    }
    return keys;
}

} // namespace

TKRFileTypeRecord* TKRFileTypeList::Find(uint32_t type) const
{
    for (uint32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i].firstCode == type)
            return &(*this)[i];
    return nullptr;
}

TKRFileTypeRecord* TKRFileTypeList::FindForFile(IKRFile* file) const
{
    if (!file)
        return nullptr;
    const FileKeys keys = KeysOf(file);
    // The first match in list order wins, with both keys tried on each record in turn.
    for (uint32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i].MatchesFile(keys.extension, keys.code))
            return &(*this)[i];
    return nullptr;
}

TKRFileTypeRecord* TKRFileTypeList::FindByExtensionOrCode(const TKRString& extension,
                                                          uint32_t code) const
{
    // All extensions are tried before any code, so a later record with the right extension beats
    // an earlier one that only has the code.
    for (uint32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i].HasExtension(extension))
            return &(*this)[i];
    for (uint32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i].HasFileTypeCode(code))
            return &(*this)[i];
    return nullptr;
}

bool TKRFileTypeList::IsSingleFamily() const
{
    // An empty list or a single record counts as one family too.
    for (uint32_t i = 1; i < GetCount(); ++i)
        if ((*this)[i].secondCode != (*this)[0].secondCode)
            return false;
    return true;
}

void TKRFileTypeList::Add(const TKRFileTypeRecord& record)
{
    TKRFileTypeRecord* present = Find(record.firstCode);
    // Merging a record into itself would add to the same arrays the loops below are walking.
    if (present == &record)
        return;
    // Only extensions and codes are merged; name and secondCode stay those of the record added
    // first.
    if (present) {
        for (uint32_t i = 0; i < record.strings.GetCount(); ++i)
            present->AddExtension(record.strings[i]);
        for (uint32_t i = 0; i < record.values.GetCount(); ++i)
            present->AddFileTypeCode(record.values[i]);
        return;
    }
    if (!Append(record))
        KR_THROW(KRErrOutOfMemory);
}

TKRFileTypeList* KRGetFileTypeRegistry()
{
    if (!g_registry)
        g_registry = new TKRFileTypeList;
    return g_registry;
}

// Pointers obtained earlier from KRGetFileTypeRegistry or KRGetFileFamilyList are dead after this.
// The next use starts with a new, empty registry, while the family list stays null until a family
// is registered.
void KRFreeFileTypeRegistry()
{
    delete g_registry;
    g_registry = nullptr;
    delete g_families;
    g_families = nullptr;
}

void KRRegisterFileTypeFamily(uint32_t familyType, const TKRString& name)
{
    if (!g_families)
        g_families = new TKRClassArray<TKRFileTypeFamily>;
    TKRFileTypeFamily* family = g_families->AppendNew();
    family->type = familyType;
    family->name = name;
}

const TKRClassArray<TKRFileTypeFamily>* KRGetFileFamilyList() { return g_families; }

bool KRIsFileTypeFamily(uint32_t type)
{
    if (!g_families)
        return false;
    for (uint32_t i = 0; i < g_families->GetCount(); ++i)
        if ((*g_families)[i].type == type)
            return true;
    return false;
}

void KRBuildFileTypeList(TKRFileTypeList& list, const TKRArray<uint32_t>& typeCodes)
{
    const TKRFileTypeList& registry = *KRGetFileTypeRegistry();
    // Clearing the registry itself would destroy the source being copied from.
    if (&list == &registry)
        return;
    list.SetCount(0);
    // No codes means no restriction: the list becomes a copy of the whole registry.
    if (typeCodes.GetCount() == 0) {
        list = registry;
        return;
    }
    for (uint32_t c = 0; c < typeCodes.GetCount(); ++c) {
        const uint32_t code = typeCodes[c];
        for (uint32_t i = 0; i < registry.GetCount(); ++i) {
            const TKRFileTypeRecord& record = registry[i];
            // A family code can match many records, so the scan goes on; a match on firstCode ends
            // it. The result follows the order of typeCodes, then that of the registry.
            if (record.secondCode == code)
                list.Add(record);
            if (record.firstCode == code) {
                list.Add(record);
                break;
            }
        }
    }
}

// Adds to result the records that suit the file and the chosen type. A single type is taken as
// chosen, whether or not the file matches it. A family gives its matching members; if there are
// none, or for any type, all matching records of the list are used.
void KRGetFileTypeInfo(const TKRFileTypeList& list, IKRFile* file, uint32_t type,
                       TKRFileTypeList* result)
{
    if (!result)
        return;
    const FileKeys keys = KeysOf(file);
    if (KRIsFileTypeFamily(type)) {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            if (list[i].secondCode == type && list[i].MatchesFile(keys.extension, keys.code))
                result->Add(list[i]);
    } else if (type != KRAnyFileType) {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            if (list[i].firstCode == type)
                result->Add(list[i]);
        return;
    }
    // A family that produced matches is done. Records the caller left in result also stop the
    // search here, so it should be passed in empty.
    if (result->GetCount() != 0)
        return;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i].MatchesFile(keys.extension, keys.code))
            result->Add(list[i]);
}
