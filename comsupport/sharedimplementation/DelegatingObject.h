// Counted objects that can stand as a component's implementation or inside another
// counted object: without a delegate they count themselves; with one, AddRef and
// QueryInterface go to the delegate (the outer object). The clone-refusing kind answers
// a clone side of its own whose copy makes nothing, so a duplicated component gets a
// fresh implementation from its class.
#pragma once

#include <cstdint>

#include "componentserver/ComponentInterfaces.h"

class TKRDelegatingCountedObject : public IKRUnknown {
public:
    TKRDelegatingCountedObject();
    virtual ~TKRDelegatingCountedObject();
    TKRDelegatingCountedObject(const TKRDelegatingCountedObject&) = delete;
    TKRDelegatingCountedObject& operator=(const TKRDelegatingCountedObject&) = delete;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    // Every concrete class supplies it; the base's is the pure-virtual trap.
    uint32_t Release() override;

    // Not counted: the delegate outlives the object.
    void SetDelegate(IKRUnknown* delegate) { fDelegate = delegate; }
    IKRUnknown* GetDelegate() const { return fDelegate; }
    int32_t GetCount() const { return fCount; }

    // Delegating counted objects alive now.
    static int32_t GetLiveCount();

protected:
    int32_t fCount;

private:
    IKRUnknown* fDelegate;
};

class TKRCloneRefusingObject : public TKRDelegatingCountedObject {
public:
    TKRCloneRefusingObject();

    // IID_IComponentClone is always its own side, delegate or not.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;

    IComponentClone* AsClone() { return &fClone; }

private:
    // The clone side: its first two operations reach the object's own, Release is the
    // trap until a derived class supplies it, the copy refuses.
    class CloneSide : public IComponentClone {
    public:
        explicit CloneSide(TKRCloneRefusingObject& owner) : fOwner(owner) {}
        KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
        {
            return fOwner.QueryInterface(id, slot);
        }
        uint32_t AddRef() override { return fOwner.AddRef(); }
        uint32_t Release() override { return fOwner.Release(); }
        KRErr CopyImplementation(TKRCountedPtr<IKRUnknown>& out, IComponent* target) override;

    private:
        TKRCloneRefusingObject& fOwner;
    };

    CloneSide fClone;
};

// The copy operation that refuses: out emptied (what it held released), the target
// untouched, nothing reported.
KRErr KRRefuseClone(TKRCountedPtr<IKRUnknown>* out, IComponent* target);
