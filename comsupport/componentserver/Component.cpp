/*
 * Implements a counted component that stands in front of an aggregated implementation. The
 * component answers for itself first and passes other queries on, and a per-thread flag stops a
 * query that the implementation hands back from looping between the two. Ids, names and
 * preferences come from the class record, held as a plain pointer. The component owns one
 * reference to its implementation and drops it in Release, after FinalRelease and before deleting
 * itself. Copying gives a second component the same class record and, where one can be made, its
 * own implementation.
 */
#include "componentserver/Component.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRThreadLocal.h"
#include "KRUnknownInterface.h"
#include "componentserver/ComponentClass.h"
#include "sharedimplementation/ComponentPreferences.h"

namespace {

// Plain additions: a component's construction and final release happen on one thread.
int32_t gLiveComponents = 0;

[[noreturn]] void RaiseWithoutClass(int32_t line)
{
    KRThrow(KRErrBadParameter, KRComponentSourceFile, line);
}

} // namespace

int32_t KRGetLiveComponentCount() { return gLiveComponents; }

TComponent::TComponent()
    : fImplementation(nullptr), fClass(nullptr), fReleasing(0),
      fDelegationKey(KRNewLocalStorageKey())
{
    KRSetLocalStorageValue(fDelegationKey, nullptr);
    ++gLiveComponents;
}

TComponent::~TComponent()
{
    fImplementation = nullptr;
    fClass = nullptr;
    KRFreeLocalStorageKey(fDelegationKey);
    fDelegationKey = nullptr;
    --gLiveComponents;
}

void TComponent::Create(TKRCountedPtr<TComponent>& out)
{
    TKRCountedPtrOut<TComponent>(&out).AdoptNew(new TComponent);
}

KRErr TComponent::AnswerAsCounted(const KRInterfaceId& id, void* slot)
{
    // Both base classes could serve as the unknown, so one side is fixed here: identity
    // comparisons need the same pointer from every query.
    if (id == IID_IUnknown)
        return KRAnswerInterface<IKRUnknown>(slot, static_cast<TKRSMPCountedObject*>(this));
    return KRRefuseInterface(slot);
}

KRErr TComponent::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // An aggregated implementation hands the ids it does not know back to its outer
    // object; asked again from inside that delegation, the component answers alone.
    if (KRGetLocalStorageValue(fDelegationKey))
        return AnswerAsCounted(id, slot);
    if (id == IID_IComponent)
        return KRAnswerInterface<IComponent>(slot, this);
    if (!fImplementation)
        return AnswerAsCounted(id, slot);
    // IID_IUnknown takes this path too; an implementation that defers to its outer object comes
    // back here and gets the component's own identity.
    KRSetLocalStorageValue(fDelegationKey, reinterpret_cast<void*>(1));
    KRErr status;
    try {
        status = fImplementation->QueryInterface(id, slot);
    } catch (...) {
        // A flag left set would make later queries on this thread skip the implementation.
        KRSetLocalStorageValue(fDelegationKey, nullptr);
        throw;
    }
    KRSetLocalStorageValue(fDelegationKey, nullptr);
    return status;
}

uint32_t TComponent::AddRef() { return TKRSMPCountedObject::AddRef(); }

uint32_t TComponent::Release()
{
    if (fReleasing)
        return static_cast<uint32_t>(-1);
    const int32_t count = DropReference();
    if (count != 0)
        return static_cast<uint32_t>(count);
    // Runs while the implementation is still attached, so an override can still use it.
    FinalRelease();
    if (IKRUnknown* implementation = fImplementation) {
        // The count is already 0, so a release of the outer object from inside the implementation
        // must not reach DropReference and start a second deletion.
        fReleasing = 1;
        fImplementation = nullptr;
        implementation->Release();
        fReleasing = 0;
    }
    delete this;
    return 0;
}

uint32_t TComponent::GetFamilyID() { return fClass ? fClass->GetFamilyID() : 0; }

uint32_t TComponent::GetClassID() { return fClass ? fClass->GetClassID() : 0; }

KRErr TComponent::GetName(TKRString& name)
{
    // The id and version getters answer 0 without a class record, but a name has no such neutral
    // value, so this raises KRErrBadParameter.
    if (!fClass)
        RaiseWithoutClass(KRComponentLineName);
    name = fClass->GetName();
    return KRNoErr;
}

void TComponent::GetName(TKRDynamicString& name)
{
    if (!fClass)
        RaiseWithoutClass(KRComponentLineNameDynamic);
    name = fClass->GetName();
}

int32_t TComponent::GetClassVersion() { return fClass ? fClass->GetClassVersion() : 0; }

uint8_t TComponent::ReservedHookA(void*) { return 0; }

void TComponent::ReservedHookB(void*) {}

IKRUnknown* TComponent::GetPreferences()
{
    if (!fClass)
        RaiseWithoutClass(KRComponentLinePreferences);
    const uint32_t id = fClass->GetPreferencesID();
    TComponentPreferencesRegistry* registry = KRGetComponentPreferencesRegistry();
    // Id 0 means the class has no preferences; that, a missing registry and an unknown id all give
    // null.
    if (id == 0 || !registry)
        return nullptr;
    IComponentPreferences* preferences = registry->GetPreferences(id);
    return preferences ? preferences->GetParameters() : nullptr;
}

// Takes over the caller's reference without adding one. The field changes before the old
// implementation is released, so code run by that release already sees the new one.
void TComponent::SetImplementation(IKRUnknown* implementation)
{
    IKRUnknown* old = fImplementation;
    fImplementation = implementation;
    if (old && old != implementation)
        old->Release();
}

void TComponent::CreateInstanceOfSameClass(TKRCountedPtr<IComponent>& out)
{
    TKRCountedPtrOut<IComponent> cell(&out);
    TComponent* copy = new TComponent;
    if (!copy)
        RaiseWithoutClass(KRComponentLineSameClass);
    try {
        CopyClassAndImplementationTo(copy);
    } catch (...) {
        copy->Release();
        throw;
    }
    cell.AdoptNew(copy);
}

void TComponent::FinalRelease() {}

void TComponent::CopyClassAndImplementationTo(TComponent* target)
{
    if (!target || target == this)
        return;
    TKRCountedPtr<IKRUnknown> implementation;
    if (fImplementation) {
        // The existing implementation is asked for a copy first, since a fresh one from the module
        // would not carry its state.
        TKRCountedPtr<IComponentClone> clone;
        fImplementation->QueryInterface(IID_IComponentClone, &clone);
        if (clone)
            clone->CopyImplementation(implementation, target);
    }
    if (!implementation && fClass)
        fClass->MakeImplementation(static_cast<IComponent*>(target), implementation);
    // Set only after the steps that can raise, so a failed copy leaves the target's class record
    // as it was.
    target->fClass = fClass;
    // The target adopts a reference of its own; ours goes with the cell.
    IKRUnknown* adopted = implementation.Get();
    if (adopted)
        adopted->AddRef();
    target->SetImplementation(adopted);
}
