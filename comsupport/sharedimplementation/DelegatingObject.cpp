/*
 * Counts references and answers interface queries for objects that may stand inside another one. A
 * new object starts with a count of 1 for its creator; once a delegate is set, AddRef and queries
 * go there instead. The clone side sends its reference calls back to its owner, so both share one
 * count.
 */
#include "sharedimplementation/DelegatingObject.h"

#include "KRException.h"
#include "KRUnknownInterface.h"

namespace {

// Plain additions: such objects live on one thread or are counted by their delegate.
int32_t gLiveDelegatingObjects = 0;

} // namespace

TKRDelegatingCountedObject::TKRDelegatingCountedObject() : fCount(1), fDelegate(nullptr)
{
    ++gLiveDelegatingObjects;
}

TKRDelegatingCountedObject::~TKRDelegatingCountedObject() { --gLiveDelegatingObjects; }

int32_t TKRDelegatingCountedObject::GetLiveCount() { return gLiveDelegatingObjects; }

KRErr TKRDelegatingCountedObject::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (fDelegate)
        return fDelegate->QueryInterface(id, slot);
    if (id == IID_IUnknown)
        return KRAnswerInterface<IKRUnknown>(slot, this);
    return KRRefuseInterface(slot);
}

uint32_t TKRDelegatingCountedObject::AddRef()
{
    // The object's own count stays as it is here, so a derived Release has to follow the same
    // choice for the counts to balance.
    if (fDelegate)
        return fDelegate->AddRef();
    return static_cast<uint32_t>(++fCount);
}

uint32_t TKRDelegatingCountedObject::Release() { KRPureVirtualCalled(); }

TKRCloneRefusingObject::TKRCloneRefusingObject() : fClone(*this) {}

KRErr TKRCloneRefusingObject::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Tested before the base is called, which would pass the query to the delegate.
    if (id == IID_IComponentClone)
        return KRAnswerInterface<IComponentClone>(slot, &fClone);
    return TKRDelegatingCountedObject::QueryInterface(id, slot);
}

KRErr TKRCloneRefusingObject::CloneSide::CopyImplementation(TKRCountedPtr<IKRUnknown>& out,
                                                            IComponent* target)
{
    return KRRefuseClone(&out, target);
}

KRErr KRRefuseClone(TKRCountedPtr<IKRUnknown>* out, IComponent*)
{
    if (out)
        *out = nullptr;
    // Success with an empty out is the refusal, so a caller has to look at out and not at the
    // status.
    return KRNoErr;
}
