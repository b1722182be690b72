// Delegating counted objects and the clone-refusing implementation: their own answers,
// those of a delegate, the component that gets no copy of such an implementation, and
// the live count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRCountedObject.h"
#include "KRException.h"
#include "KRUnknownInterface.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "comsupport/ComponentTestSupport.h"
#include "sharedimplementation/DelegatingObject.h"
#include "sharedimplementation/ShModuleServices.h"
#include "support/KRTempFolder.h"
#include "testdlls/componentmodule.h"

namespace {

// A concrete object: it releases itself, or through its delegate.
class Refusing final : public TKRCloneRefusingObject {
public:
    // With a delegate the whole call goes there and the object's own count stays as it is, so the
    // delegate must be taken off before the object can be deleted this way.
    uint32_t Release() override
    {
        if (GetDelegate())
            return GetDelegate()->Release();
        // The new count is kept in a local because the member can't be read once the object has
        // deleted itself.
        const int32_t left = --fCount;
        if (left == 0)
            delete this;
        return static_cast<uint32_t>(left);
    }
};

// Counts what reaches it.
class Outer : public TKRCountedObject {
public:
    // Answers any id with itself and counts the request, so the count tells which queries an inner
    // object passed on and which it answered alone.
    KRErr QueryInterface(const KRInterfaceId&, void* slot) override
    {
        ++queries;
        return KRAnswerInterface<IKRUnknown>(slot, this);
    }
    int queries = 0;
};

// Only the trap's class: it has no Release of its own.
class Bare final : public TKRDelegatingCountedObject {};

TEST(DelegatingObjects, AFreshObjectAnswersItselfForTheIdentityOnly)
{
    const int32_t before = TKRDelegatingCountedObject::GetLiveCount();
    auto* object = new Refusing;
    EXPECT_EQ(TKRDelegatingCountedObject::GetLiveCount(), before + 1);
    {
        TKRCountedPtr<IKRUnknown> identity;
        // Asking for the identity adds a reference: the count goes from the 1 of a new object to
        // 2.
        EXPECT_EQ(object->QueryInterface(IID_IUnknown, &identity), KRNoErr);
        EXPECT_EQ(identity.Get(), static_cast<IKRUnknown*>(object));
        EXPECT_EQ(object->GetCount(), 2);
        // Filled beforehand, which makes the count 3. The refused query must empty the slot and
        // give that reference back, so the count is 2 again below.
        TKRCountedPtr<IKRUnknown> other(identity.Get());
        EXPECT_EQ(object->QueryInterface(IID_IComponent, &other), KRErrNoInterface);
        EXPECT_EQ(other.Get(), nullptr) << "the slot emptied";
        EXPECT_EQ(object->GetCount(), 2);
    }
    // The identity pointer has let go by now, so this is the last reference and deletes the
    // object.
    object->Release();
    EXPECT_EQ(TKRDelegatingCountedObject::GetLiveCount(), before) << "the live count returns";
}

TEST(DelegatingObjects, WithADelegateOnlyTheCloneSideStaysItsOwn)
{
    TKRCountedPtr<Outer> outer;
    TKRCountedPtrOut<Outer>(&outer).AdoptNew(new Outer);
    auto* object = new Refusing;
    object->SetDelegate(outer);
    // The outer object had one reference and now has two, so setting the delegate took none of its
    // own. The object's own count stays at 1.
    EXPECT_EQ(object->AddRef(), 2u) << "the delegate's count";
    EXPECT_EQ(object->GetCount(), 1);
    // Gives back the reference just added through the delegate.
    outer->Release();

    TKRCountedPtr<IKRUnknown> answer;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, &answer), KRNoErr);
    EXPECT_EQ(answer.Get(), static_cast<IKRUnknown*>(outer.Get()));
    EXPECT_EQ(outer->queries, 1);
    TKRCountedPtr<IComponentClone> clone;
    EXPECT_EQ(object->QueryInterface(IID_IComponentClone, &clone), KRNoErr);
    EXPECT_EQ(clone.Get(), object->AsClone());
    EXPECT_EQ(outer->queries, 1) << "the clone side is answered without the delegate";

    // The refusing copy empties the caller's cell and makes nothing.
    TKRCountedPtr<IKRUnknown> copy(outer.Get());
    // The call reports success although no copy exists, so a caller has to look at the cell and
    // not at the code alone.
    EXPECT_EQ(clone->CopyImplementation(copy, nullptr), KRNoErr);
    EXPECT_EQ(copy.Get(), nullptr);
    // The pointers let go before the object is deleted below; a clone pointer kept longer would
    // point into freed memory.
    clone = nullptr;
    answer = nullptr;
    object->SetDelegate(nullptr);
    // Without a delegate the release works on the object's own count again, takes it from 1 to 0
    // and deletes it.
    EXPECT_EQ(object->Release(), 0u);
}

TEST(DelegatingObjects, AComponentWhoseImplementationRefusesGetsNoCopyOfIt)
{
    TComponentClass record;
    TKRCountedPtr<TComponent> source;
    TComponent::Create(source);
    source->SetClassRecord(&record);
    auto* implementation = new Refusing;
    // The component takes over the caller's one reference, which is why the count is still 1 at
    // the end and no release follows here.
    source->SetImplementation(implementation);
    TKRCountedPtr<IComponent> copy;
    source->CreateInstanceOfSameClass(copy);
    // The refusal concerns the implementation only: the copy of the component itself is still
    // made.
    ASSERT_NE(copy.Get(), nullptr);
    // Without a module the class has no fresh implementation to give either.
    EXPECT_EQ(static_cast<TComponent*>(copy.Get())->GetImplementation(), nullptr);
    EXPECT_EQ(implementation->GetCount(), 1) << "nothing kept the refusing object";
}

TEST(DelegatingObjects, AComponentWhoseImplementationRefusesGetsAFreshOneFromItsModule)
{
    KRClearModuleReports();
    KRTempFolder tmp;
    KRRecordedAlerts alerts;
    const std::string path = KRCopyTestModule(tmp, "Refusing.dll");
    // Taken before the scope opens, so that the count after it shows whether the refusing object
    // went with its component.
    const int32_t before = TKRDelegatingCountedObject::GetLiveCount();
    {
        // Declared first and so destroyed last: the module's code has to stay loaded while objects
        // made by it can still be destroyed.
        TKRCountedPtr<IComponentModule> module;
        ShMakeModuleFromFile(module, path.c_str(), false);
        ASSERT_NE(module.Get(), nullptr);
        TComponentClass record;
        TComponentIdentifiers ids;
        ids.interfaceId = kTestModuleInterface;
        ids.classId = kTestModuleClass;
        record.SetIdentifiers(ids);
        record.SetModule(static_cast<TComponentModule*>(module.Get()));

        TKRCountedPtr<TComponent> source;
        TComponent::Create(source);
        source->SetClassRecord(&record);
        auto* implementation = new Refusing;
        source->SetImplementation(implementation);
        // Drops what loading the module reported, leaving only what the copying causes.
        KRClearModuleReports();
        TKRCountedPtr<IComponent> copy;
        source->CreateInstanceOfSameClass(copy);
        ASSERT_NE(copy.Get(), nullptr);
        IKRUnknown* fresh = static_cast<TComponent*>(copy.Get())->GetImplementation();
        ASSERT_NE(fresh, nullptr) << "the class made one through its module";
        EXPECT_NE(fresh, static_cast<IKRUnknown*>(implementation));
        TKRCountedPtr<IComponentModuleClient> client;
        EXPECT_EQ(fresh->QueryInterface(IID_IComponentModuleClient, &client), KRNoErr);
        EXPECT_NE(client.Get(), nullptr) << "the module's implementation";
        // Lets go first, so that dropping the copy below removes the last reference to the
        // module's object.
        client = nullptr;
        const std::vector<std::string> reports = KRModuleReportTexts();
        EXPECT_NE(std::find(reports.begin(), reports.end(), "created with outer"), reports.end());
        EXPECT_EQ(implementation->GetCount(), 1) << "the refusing object is the source's alone";
        EXPECT_EQ(record.GetLoadsHeld(), 1);
        copy = nullptr;
        // Fetching the reports also empties them: the earlier "created with outer" is no longer in
        // the list.
        EXPECT_EQ(KRModuleReportTexts(), std::vector<std::string>{"destroyed"});
        source = nullptr;
    }
    EXPECT_EQ(TKRDelegatingCountedObject::GetLiveCount(), before) << "the refusing object went";
    // Windows won't delete the file of a loaded library, so it is freed before the temporary
    // folder is cleaned up.
    KRFreeLoadedLibrary(path);
}

TEST(DelegatingObjects, TheBasesReleaseIsThePureVirtualTrap)
{
    // It can live on the stack because its release raises and never deletes.
    Bare bare;
    try {
        bare.Release();
        ADD_FAILURE() << "nothing raised";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrPureVirtualCall);
    }
}

} // namespace
