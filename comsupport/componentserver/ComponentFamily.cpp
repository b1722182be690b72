/*
 * Keeps the registered component classes of a family and answers lookups over them. Registration
 * builds a record from its resource data, files it in the list for its class id, then attaches a
 * module or a built-in creator. Lookups by class id or list index choose by version, while those
 * by identifier or exact version take the first match. A group holds no choice of classes itself:
 * its class lookups answer with fixed values, and collecting, visiting, counting and finding the
 * default are passed on to its sub-families.
 */
#include "componentserver/ComponentFamily.h"

#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "componentserver/Component.h"

namespace {

// The greatest class version above 0, the first of equal ones.
TComponentClass* HighestOf(const TComponentClassIdList* list)
{
    TComponentClass* best = nullptr;
    if (!list)
        return best;
    for (uint32_t i = 0; i < list->records.GetCount(); ++i) {
        TComponentClass* record = list->records[i];
        // The strict comparison keeps the earlier of equal versions: for versions 3, 5, 5 the
        // second record wins. With only 0 or negative versions the result is null, although the
        // records exist.
        if (record->GetClassVersion() > 0 &&
            (!best || record->GetClassVersion() > best->GetClassVersion()))
            best = record;
    }
    return best;
}

// Turns a failed array append into an exception, so that no caller goes on as if the element had
// been stored.
void Grow(bool ok)
{
    if (!ok)
        KR_THROW(KRErrOutOfMemory);
}

} // namespace

// The list array starts null and is made by the first registration, so the lookups must cope with
// a family that has none.
TComponentFamily::TComponentFamily(uint32_t familyId, const TKRString& name,
                                   const TKRString* secondText,
                                   KRComponentCreationFunction creation, uint32_t defaultClassId,
                                   int16_t value, uint8_t flag)
    : fFamilyID(familyId), fName(name), fCreation(creation), fDefaultClassID(defaultClassId),
      fFlag(flag), fValue(value), fLists(nullptr)
{
    if (secondText)
        fSecondText = *secondText;
}

TComponentFamily::~TComponentFamily()
{
    if (!fLists)
        return;
    // The arrays hold plain pointers, so each record is deleted before the list that refers to it,
    // and the outer array goes last. Record pointers handed out by the lookups end their life
    // here.
    for (uint32_t i = 0; i < fLists->GetCount(); ++i) {
        TComponentClassIdList* list = (*fLists)[i];
        for (uint32_t k = 0; k < list->records.GetCount(); ++k)
            delete list->records[k];
        delete list;
    }
    delete fLists;
    fLists = nullptr;
}

// Registration adds a list only when this search finds none, so a class id has at most one list
// and the first match is the only one.
TComponentClassIdList* TComponentFamily::FindList(uint32_t classId) const
{
    const int32_t count = fLists ? static_cast<int32_t>(fLists->GetCount()) : 0;
    for (int32_t i = 0; i < count; ++i)
        if ((*fLists)[i]->classId == classId)
            return (*fLists)[i];
    return nullptr;
}

TComponentClass* TComponentFamily::FindClass(uint32_t classId)
{
    return HighestOf(FindList(classId));
}

TComponentClass* TComponentFamily::GetClassAt(int32_t index)
{
    // A family without lists counts 0 classes, so this test refuses every index before the null
    // array could be used.
    if (index < 0 || index >= CountClasses())
        return nullptr;
    return HighestOf((*fLists)[index]);
}

// Versions play no part here, so the record found may be one that FindClass would pass over, such
// as an older version or one with version 0.
TComponentClass* TComponentFamily::FindClassByIdentifier(const KRInterfaceId& classIdentifier)
{
    for (uint32_t i = 0; i < CountClassIdLists(); ++i) {
        const TComponentClassIdList* list = (*fLists)[i];
        for (uint32_t k = 0; k < list->records.GetCount(); ++k)
            if (list->records[k]->GetClassIdentifier() == classIdentifier)
                return list->records[k];
    }
    return nullptr;
}

int32_t TComponentFamily::IndexOfClass(uint32_t classId)
{
    for (uint32_t i = 0; i < CountClassIdLists(); ++i)
        if ((*fLists)[i]->classId == classId)
            return static_cast<int32_t>(i);
    return -1;
}

TComponentClass* TComponentFamily::GetDefaultClass()
{
    return fDefaultClassID == KRNoClassCode ? nullptr : FindClass(fDefaultClassID);
}

void TComponentFamily::CreateDefaultInstance(TKRCountedPtr<TComponent>& out)
{
    TKRCountedPtrOut<TComponent> cell(&out);
    if (fDefaultClassID == KRNoClassCode)
        return;
    // The null creation argument makes the class use its own creation function, which registration
    // set to that of this family. Nothing is created when the default id has no record with a
    // version above 0.
    if (TComponentClass* record = FindClass(fDefaultClassID))
        record->CreateInstance(out, nullptr);
}

// The flag is ignored: a plain family adds itself even when a group passes false, which is how the
// members of a group get into the list.
void TComponentFamily::CollectFamilies(TKRArray<TComponentFamily*>& list, bool)
{
    Grow(list.Append(this));
}

bool TComponentFamily::HasFamilyID(uint32_t familyId) { return familyId == fFamilyID; }

// The flag is ignored here too, so a group that passes false still has its plain members visited.
bool TComponentFamily::Visit(TComponentFamilyVisitor& visitor, bool)
{
    return visitor.VisitFamily(this);
}

int32_t TComponentFamily::CountClasses() { return static_cast<int32_t>(CountClassIdLists()); }

bool TComponentFamily::IsGroup() { return false; }

// Unlike FindClass, this also finds records with version 0 or below, since only equality counts.
// Of several records with the same version, the one registered first is returned.
TComponentClass* TComponentFamily::FindClassVersion(uint32_t classId, int32_t version)
{
    const TComponentClassIdList* list = FindList(classId);
    if (!list)
        return nullptr;
    for (uint32_t i = 0; i < list->records.GetCount(); ++i)
        if (list->records[i]->GetClassVersion() == version)
            return list->records[i];
    return nullptr;
}

TComponentClass* TComponentFamily::AddClass(const TCOMPRecord& record, TKRResourceHandle* data,
                                            const TComponentIdentifiers& ids, int16_t resourceId,
                                            const TComponentUIInfo* uiInfo,
                                            const TComponentInfo* info)
{
    TKROwnedPtr<TComponentClass> made(new TComponentClass);
    // The data is handed over first, so if a later step throws, it is freed together with the
    // record that made owns.
    made->SetData(data);
    made->SetClassID(record.classId);
    made->SetName(record.name);
    made->SetProperties(record.properties);
    made->SetDescription(record.description);
    made->SetClassVersion(record.classVersion);
    made->SetCreationFunction(fCreation);
    made->SetFamilyID(fFamilyID);
    made->SetResourceID(resourceId);
    // A missing companion gets the structure's defaults: four zero values with flag 1 here, and
    // below a preferences id of 0 with all three flag words 0xFFFF.
    made->SetUIInfo(uiInfo ? *uiInfo : TComponentUIInfo());
    made->SetInfo(info ? *info : TComponentInfo());
    made->SetIdentifiers(ids);

    if (!fLists)
        fLists = new TKRArray<TComponentClassIdList*>;
    TComponentClassIdList* list = FindList(record.classId);
    if (!list) {
        list = new TComponentClassIdList;
        list->classId = record.classId;
        // Until the append succeeds nothing else refers to the new list, so it has to be freed
        // here on failure.
        if (!fLists->Append(list)) {
            delete list;
            KR_THROW(KRErrOutOfMemory);
        }
    }
    // Duplicates are not refused: a second record with the same id and version is kept behind the
    // first, which FindClass goes on preferring. If the append fails, made still owns the record
    // and frees it.
    Grow(list->records.Append(made.Get()));
    // The pointer is saved before the cell is cleared. Without the clearing, made would delete the
    // record on return while the list still pointed to it.
    TComponentClass* added = made.Get();
    // The list holds it now.
    made.GetCell()[0] = nullptr;
    return added;
}

TComponentClass* TComponentFamily::AddModuleClass(const TCOMPRecord& record,
                                                  TKRResourceHandle* data,
                                                  const TComponentIdentifiers& ids,
                                                  TComponentModule* module, int16_t resourceId,
                                                  const TComponentUIInfo* uiInfo,
                                                  const TComponentInfo* info)
{
    // The record is already in its list, and owned by the family, when the module is attached.
    TComponentClass* added = AddClass(record, data, ids, resourceId, uiInfo, info);
    added->SetModule(module);
    return added;
}

TComponentClass* TComponentFamily::AddBuiltInClass(const TCOMPRecord& record,
                                                   TKRResourceHandle* data,
                                                   const TComponentIdentifiers& ids,
                                                   KRBuiltInCreator creator, int16_t resourceId,
                                                   const TComponentUIInfo* uiInfo,
                                                   const TComponentInfo* info)
{
    TComponentClass* added = AddClass(record, data, ids, resourceId, uiInfo, info);
    added->SetCreator(creator);
    return added;
}

// ---- the group

TComponentClass* TComponentFamilyGroup::FindClass(uint32_t) { return nullptr; }

// Null for every index, even though CountClasses of a group can be above 0. To walk the classes,
// go through the sub-families instead.
TComponentClass* TComponentFamilyGroup::GetClassAt(int32_t) { return nullptr; }

TComponentClass* TComponentFamilyGroup::FindClassByIdentifier(const KRInterfaceId&)
{
    return nullptr;
}

int32_t TComponentFamilyGroup::IndexOfClass(uint32_t) { return 0; }

TComponentClass* TComponentFamilyGroup::GetDefaultClass()
{
    if (fDefaultClassID == KRNoClassCode)
        return nullptr;
    // In a group the default id names a sub-family, not a class. The first direct sub-family with
    // that id decides, and if it has no default class the result is null, without trying further
    // ones.
    for (uint32_t i = 0; i < fSubFamilies.GetCount(); ++i)
        if (fSubFamilies[i]->GetFamilyID() == fDefaultClassID)
            return fSubFamilies[i]->GetDefaultClass();
    return nullptr;
}

// Leaves out as it was, even when GetDefaultClass would find a class.
void TComponentFamilyGroup::CreateDefaultInstance(TKRCountedPtr<TComponent>&) {}

void TComponentFamilyGroup::CollectFamilies(TKRArray<TComponentFamily*>& list, bool includeSelf)
{
    if (includeSelf)
        Grow(list.Append(this));
    // Passing false leaves out nested groups themselves but keeps their plain families: a group
    // holding family A and a group of B and C adds A, B, C.
    for (uint32_t i = 0; i < fSubFamilies.GetCount(); ++i)
        fSubFamilies[i]->CollectFamilies(list, false);
}

// Matches the group's own id or, through nested groups, that of any family below it.
bool TComponentFamilyGroup::HasFamilyID(uint32_t familyId)
{
    if (familyId == fFamilyID)
        return true;
    for (uint32_t i = 0; i < fSubFamilies.GetCount(); ++i)
        if (fSubFamilies[i]->HasFamilyID(familyId))
            return true;
    return false;
}

bool TComponentFamilyGroup::Visit(TComponentFamilyVisitor& visitor, bool includeSelf)
{
    if (includeSelf && visitor.VisitFamily(this))
        return true;
    // The first acceptance ends the walk and is passed up through the enclosing groups: if the
    // second of three sub-families is accepted, the third is not visited.
    for (uint32_t i = 0; i < fSubFamilies.GetCount(); ++i)
        if (fSubFamilies[i]->Visit(visitor, false))
            return true;
    return false;
}

int32_t TComponentFamilyGroup::CountClasses()
{
    int32_t count = 0;
    // Adds up class-id lists, not registrations: sub-families with 3 and 4 class ids give 7,
    // however many versions each id has.
    for (uint32_t i = 0; i < fSubFamilies.GetCount(); ++i)
        count += fSubFamilies[i]->CountClasses();
    return count;
}

bool TComponentFamilyGroup::IsGroup() { return true; }
