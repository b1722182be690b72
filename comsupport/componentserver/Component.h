// The base of every component object: made by a component class on behalf of the
// server, it answers for its class and aggregates an implementation, to which it hands
// every interface request that it cannot answer itself. Its identity (the answer to
// IID_IUnknown) is its counted-object side.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "componentserver/ComponentInterfaces.h"

class TComponentClass;
class TKRDynamicString;
class TKRLocalStorageKey;

constexpr const char* KRComponentSourceFile = "comsupport/componentserver/Component";
enum : int32_t {
    KRComponentLineSameClass = 158,
    KRComponentLineName = 221,
    KRComponentLineNameDynamic = 228,
    KRComponentLinePreferences = 240,
};

class TComponent : public IComponent, public TKRSMPCountedObject {
public:
    TComponent();
    // Resets the fields without releasing anything: the final release did that.
    ~TComponent() override;

    // A plain component into out.
    static void Create(TKRCountedPtr<TComponent>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    // During the final release, the implementation's release of its outer object
    // answers -1 and changes nothing.
    uint32_t Release() override;

    // The class record's values; 0 without one.
    uint32_t GetFamilyID() override;
    uint32_t GetClassID() override;
    KRErr GetName(TKRString& name) override;
    void GetName(TKRDynamicString& name);
    int32_t GetClassVersion() override;
    uint8_t ReservedHookA(void* argument) override;
    void ReservedHookB(void* argument) override;
    IKRUnknown* GetPreferences() override;
    void SetImplementation(IKRUnknown* implementation) override;
    void CreateInstanceOfSameClass(TKRCountedPtr<IComponent>& out) override;
    void FinalRelease() override;

    // Gives target this component's class and an implementation: a copy the
    // implementation makes, else a fresh one from the class's module, else none.
    void CopyClassAndImplementationTo(TComponent* target);

    TComponentClass* GetClassRecord() const { return fClass; }
    void SetClassRecord(TComponentClass* record) { fClass = record; }
    IKRUnknown* GetImplementation() const { return fImplementation; }

private:
    // The counted-object base's answers: the identity, and nothing else.
    KRErr AnswerAsCounted(const KRInterfaceId& id, void* slot);

    IKRUnknown* fImplementation;
    TComponentClass* fClass;
    uint8_t fReleasing;
    // Nonzero on a thread while that thread delegates a query of this component.
    TKRLocalStorageKey* fDelegationKey;
};

// Components alive now.
int32_t KRGetLiveComponentCount();
