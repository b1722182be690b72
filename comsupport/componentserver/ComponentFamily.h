// The classes of one family id, by class id: every registration of a class id is kept,
// and the one with the greatest class version above 0 is the class. A family knows how
// to make the base component object of its classes; a family group bundles other
// families (which the server owns, not the group).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRBuiltInImplementation.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRObject.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentCompanions.h"

class TCOMPRecord;
class TComponent;
class TComponentModule;
class TKRResourceHandle;

// Every registration of one class id, in the order added.
struct TComponentClassIdList : public TKRObject {
    TKRArray<TComponentClass*> records;
    uint32_t classId = 0;
};

class TComponentFamily;
class TComponentFamilyVisitor {
public:
    virtual ~TComponentFamilyVisitor() = default;
    // True accepts the family: a group's visit stops there.
    virtual bool VisitFamily(TComponentFamily* family) = 0;
};

class TComponentFamily : public TKRObject {
public:
    // A null second text keeps it empty.
    TComponentFamily(uint32_t familyId, const TKRString& name, const TKRString* secondText,
                     KRComponentCreationFunction creation, uint32_t defaultClassId, int16_t value,
                     uint8_t flag);
    // Frees the class-id lists with their records.
    virtual ~TComponentFamily();
    TComponentFamily(const TComponentFamily&) = delete;
    TComponentFamily& operator=(const TComponentFamily&) = delete;

    // The greatest class version above 0 among the class id's records, the first of
    // equal ones; null when none is above 0.
    virtual TComponentClass* FindClass(uint32_t classId);
    // The same choice in the index-th class-id list (index below CountClasses).
    virtual TComponentClass* GetClassAt(int32_t index);
    // The first record, list by list, whose class identifier matches.
    virtual TComponentClass* FindClassByIdentifier(const KRInterfaceId& classIdentifier);
    // The index of the class id's list, -1 when absent.
    virtual int32_t IndexOfClass(uint32_t classId);
    // FindClass of the default class id; null for 'void'.
    virtual TComponentClass* GetDefaultClass();
    // A component of the default class (made by the family's creation function).
    virtual void CreateDefaultInstance(TKRCountedPtr<TComponent>& out);
    virtual void CollectFamilies(TKRArray<TComponentFamily*>& list, bool includeSelf);
    virtual bool HasFamilyID(uint32_t familyId);
    virtual bool Visit(TComponentFamilyVisitor& visitor, bool includeSelf);
    // The number of class-id lists.
    virtual int32_t CountClasses();
    virtual bool IsGroup();

    bool HasSecondText() const { return fSecondText.GetByteLength() > 0; }
    const TKRDynamicString& GetSecondText() const { return fSecondText; }

    // A record of the 'COMP' record and its companions (the defaults for those that are
    // null), appended to the list of its class id. The record takes over the caller's use
    // of data. A module class holds the module; a built-in class the creator.
    TComponentClass* AddModuleClass(const TCOMPRecord& record, TKRResourceHandle* data,
                                    const TComponentIdentifiers& ids, TComponentModule* module,
                                    int16_t resourceId, const TComponentUIInfo* uiInfo,
                                    const TComponentInfo* info);
    TComponentClass* AddBuiltInClass(const TCOMPRecord& record, TKRResourceHandle* data,
                                     const TComponentIdentifiers& ids, KRBuiltInCreator creator,
                                     int16_t resourceId, const TComponentUIInfo* uiInfo,
                                     const TComponentInfo* info);

    // The record of the class id whose class version is exactly version; null when none.
    TComponentClass* FindClassVersion(uint32_t classId, int32_t version);
    uint32_t CountClassIdLists() const { return fLists ? fLists->GetCount() : 0; }
    TComponentClassIdList* GetClassIdList(uint32_t index) const { return (*fLists)[index]; }

    uint32_t GetFamilyID() const { return fFamilyID; }
    const TKRString63& GetName() const { return fName; }
    KRComponentCreationFunction GetCreationFunction() const { return fCreation; }
    uint32_t GetDefaultClassID() const { return fDefaultClassID; }
    uint8_t GetFlag() const { return fFlag; }
    int16_t GetValue() const { return fValue; }

protected:
    TComponentClassIdList* FindList(uint32_t classId) const;
    TComponentClass* AddClass(const TCOMPRecord& record, TKRResourceHandle* data,
                              const TComponentIdentifiers& ids, int16_t resourceId,
                              const TComponentUIInfo* uiInfo, const TComponentInfo* info);

    uint32_t fFamilyID;
    TKRString63 fName;
    KRComponentCreationFunction fCreation;
    uint32_t fDefaultClassID;
    uint8_t fFlag;
    TKRDynamicString fSecondText;
    int16_t fValue;
    TKRArray<TComponentClassIdList*>* fLists;
};

class TComponentFamilyGroup : public TComponentFamily {
public:
    using TComponentFamily::TComponentFamily;

    // Not owned: the server owns every family it registered.
    void AddSubFamily(TComponentFamily* family) { fSubFamilies.Append(family); }
    uint32_t CountSubFamilies() const { return fSubFamilies.GetCount(); }

    TComponentClass* FindClass(uint32_t classId) override;
    TComponentClass* GetClassAt(int32_t index) override;
    TComponentClass* FindClassByIdentifier(const KRInterfaceId& classIdentifier) override;
    int32_t IndexOfClass(uint32_t classId) override;
    // The default class of the first sub-family whose id is the default class id.
    TComponentClass* GetDefaultClass() override;
    void CreateDefaultInstance(TKRCountedPtr<TComponent>& out) override;
    void CollectFamilies(TKRArray<TComponentFamily*>& list, bool includeSelf) override;
    bool HasFamilyID(uint32_t familyId) override;
    bool Visit(TComponentFamilyVisitor& visitor, bool includeSelf) override;
    int32_t CountClasses() override;
    bool IsGroup() override;

private:
    TKRArray<TComponentFamily*> fSubFamilies;
};
