/*
 * Checks how a component answers interface queries, counts references, ends its life, reports its
 * class and copies itself, with and without an implementation attached. A component hands
 * identifiers it does not answer to its implementation, and the scripted implementation sends back
 * those it does not offer, so the tests watch that such a query ends. Implementations note their
 * copies, outer objects and destruction in an ImplementationLog owned by the test, which reads it
 * after the objects are gone. The log must be declared before the component pointers, because the
 * implementation still writes to it when the last of them lets go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRUnknownInterface.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"

namespace {

constexpr KRInterfaceId kUnknownToAll =
    KRMakeInterfaceId(0x11112222, 0x3333, 0x4444, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC);

// Shared by an implementation and the copies made from it. The outers entries are bare addresses
// kept for comparison; they hold no reference and may name objects that are already gone.
struct ImplementationLog {
    int destroyed = 0;
    int copies = 0;
    std::vector<uint32_t> outerReleases;
    std::vector<IKRUnknown*> outers;
};

// An implementation that aggregates with its outer object: the clone interface is its
// own (when it offers it), every other identifier goes to the outer object.
class TestImplementation final : public IComponentClone {
public:
    // The outer pointer is stored without AddRef. The component owns the implementation, and a
    // counted pointer back would keep both alive for good.
    TestImplementation(IKRUnknown* outer, ImplementationLog& log, bool offersClone,
                       bool releasesOuter)
        : fOuter(outer), fLog(log), fOffersClone(offersClone), fReleasesOuter(releasesOuter)
    {
        log.outers.push_back(outer);
    }

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // One shot: the flag is cleared before the throw, so the next query runs normally. The
        // throw also comes before queriesForwarded is raised, so a query that throws is not
        // counted.
        if (throwOnQuery) {
            throwOnQuery = false;
            throw TKRException(KRErrFailed);
        }
        if (fOffersClone && id == IID_IComponentClone)
            return KRAnswerInterface<IComponentClone>(slot, this);
        ++queriesForwarded;
        // With no outer object the query ends here in a refusal.
        return fOuter ? fOuter->QueryInterface(id, slot) : KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        const uint32_t count = --fCount;
        if (count != 0)
            return count;
        // Like an implementation that kept its outer object alive and lets it go last.
        if (fReleasesOuter && fOuter)
            fLog.outerReleases.push_back(fOuter->Release());
        // The log is written while fLog can still be reached; after the delete no member may be
        // touched.
        ++fLog.destroyed;
        delete this;
        return 0;
    }
    KRErr CopyImplementation(TKRCountedPtr<IKRUnknown>& out, IComponent* target) override
    {
        ++fLog.copies;
        // The new object starts with a count of 1, which AdoptNew takes over. It gets target as
        // its outer object and shares this log, while throwOnQuery and queriesForwarded start
        // afresh.
        TKRCountedPtrOut<IKRUnknown>(&out).AdoptNew(
            new TestImplementation(target, fLog, fOffersClone, fReleasesOuter));
        return KRNoErr;
    }

    bool throwOnQuery = false;
    int queriesForwarded = 0;

private:
    // Private, so that an instance has to be made with new and ended through Release.
    ~TestImplementation() = default;

    IKRUnknown* fOuter;
    ImplementationLog& fLog;
    bool fOffersClone;
    bool fReleasesOuter;
    uint32_t fCount = 1;
};

// The destroyed counter lies outside the object and can be read after it is gone; finalReleases is
// a member and may be read just while the component is alive.
class LoggedComponent : public TComponent {
public:
    explicit LoggedComponent(int& destroyed) : fDestroyed(destroyed) {}
    ~LoggedComponent() override { ++fDestroyed; }
    void FinalRelease() override { ++finalReleases; }
    int finalReleases = 0;

private:
    int& fDestroyed;
};

// A component reaches IKRUnknown by more than one base, so the conversion has to name its path.
// This one goes through the counted object, whose address is the identity; the path through
// IComponent gives a different address.
IKRUnknown* CountedSide(TComponent* c) { return static_cast<TKRSMPCountedObject*>(c); }

// The implementation given to a component, which adopts its first reference.
TestImplementation* Attach(TComponent* c, ImplementationLog& log, bool offersClone,
                           bool releasesOuter)
{
    // The IComponent side is passed as the outer object, so addresses in log.outers compare equal
    // to IComponent pointers and not to CountedSide. The pointer returned is borrowed: it is good
    // until the component gets another implementation or dies.
    auto* implementation =
        new TestImplementation(static_cast<IComponent*>(c), log, offersClone, releasesOuter);
    c->SetImplementation(implementation);
    return implementation;
}

} // namespace

TEST(Component, WithoutImplementationItAnswersItselfItsIdentityAndNothingElse)
{
    TKRCountedPtr<TComponent> c;
    TComponent::Create(c);
    TKRCountedPtr<IComponent> asComponent;
    ASSERT_EQ(c->QueryInterface(IID_IComponent, &asComponent), KRNoErr);
    EXPECT_EQ(asComponent.Get(), static_cast<IComponent*>(c.Get()));
    TKRCountedPtr<IKRUnknown> identity;
    ASSERT_EQ(c->QueryInterface(IID_IUnknown, &identity), KRNoErr);
    EXPECT_EQ(identity.Get(), CountedSide(c));
    EXPECT_NE(identity.Get(), static_cast<IKRUnknown*>(asComponent.Get()));
    // Both answers hold a reference of their own.
    EXPECT_EQ(c->GetRefCount(), 3u);

    // An unknown identifier empties the cell it is given, releasing what it held.
    int fillerGone = 0;
    TKRCountedPtr<IKRUnknown> cell;
    // Written straight into the cell, so the pointer takes over the new object's first reference
    // without adding one. The first refusal must therefore destroy it; the two later rounds find
    // the cell empty, and fillerGone stays at 1.
    cell.GetCell()[0] = CountedSide(new LoggedComponent(fillerGone));
    for (const KRInterfaceId& id : {IID_IComponentClone, kUnknownToAll, IID_IComponentModule}) {
        EXPECT_EQ(c->QueryInterface(id, &cell), KRErrNoInterface);
        EXPECT_EQ(cell.Get(), nullptr);
    }
    EXPECT_EQ(fillerGone, 1);
}

TEST(Component, AnIdentifierSentBackByTheImplementationEndsAtNoInterface)
{
    ImplementationLog log;
    TKRCountedPtr<TComponent> c;
    TComponent::Create(c);
    TestImplementation* implementation = Attach(c, log, true, false);

    TKRCountedPtr<IKRUnknown> cell;
    EXPECT_EQ(c->QueryInterface(kUnknownToAll, &cell), KRErrNoInterface);
    EXPECT_EQ(cell.Get(), nullptr);
    // One forward and no loop: the component asks the implementation, the implementation sends the
    // query back, and the component refuses it the second time.
    EXPECT_EQ(implementation->queriesForwarded, 1);
    // The identity comes back the same way, from the component's own base.
    ASSERT_EQ(c->QueryInterface(IID_IUnknown, &cell), KRNoErr);
    EXPECT_EQ(cell.Get(), CountedSide(c));
    // What the implementation offers, it answers itself; the component itself is never
    // asked of the implementation.
    TKRCountedPtr<IComponentClone> clone;
    ASSERT_EQ(c->QueryInterface(IID_IComponentClone, &clone), KRNoErr);
    EXPECT_EQ(clone.Get(), static_cast<IComponentClone*>(implementation));
    TKRCountedPtr<IComponent> self;
    ASSERT_EQ(c->QueryInterface(IID_IComponent, &self), KRNoErr);
    EXPECT_EQ(self.Get(), static_cast<IComponent*>(c.Get()));
    // Two so far: one for kUnknownToAll and one for IID_IUnknown. The clone query was answered
    // before the counter, and the IComponent query did not reach the implementation.
    EXPECT_EQ(implementation->queriesForwarded, 2);

    // An exception inside a delegated query leaves delegation as it was.
    implementation->throwOnQuery = true;
    EXPECT_THROW(c->QueryInterface(kUnknownToAll, &cell), TKRException);
    // If the component still took itself to be inside a delegated query, it would refuse without
    // asking and the counter would stay at 2 instead of reaching 3.
    EXPECT_EQ(c->QueryInterface(kUnknownToAll, &cell), KRErrNoInterface);
    EXPECT_EQ(implementation->queriesForwarded, 3);
}

TEST(Component, TheFinalReleaseReleasesTheImplementationOnceAndDestroysTheComponentOnce)
{
    ImplementationLog log;
    int destroyed = 0;
    auto* c = new LoggedComponent(destroyed);
    Attach(c, log, false, true);
    // The count goes from 1 to 2 and back to 1, and a release that leaves a reference must not run
    // FinalRelease.
    EXPECT_EQ(c->AddRef(), 2u);
    EXPECT_EQ(c->Release(), 1u);
    EXPECT_EQ(c->finalReleases, 0);
    const volatile uint32_t* words =
        reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(c));

    // The implementation goes inside this call and releases its outer object in turn. That nested
    // release finds the count already at 0, so the unsigned step down gives 0xFFFFFFFF, and it
    // must not start a second destruction.
    EXPECT_EQ(c->Release(), 0u);
    // The implementation's release of its outer object, inside the final release.
    EXPECT_EQ(log.outerReleases, std::vector<uint32_t>{0xFFFFFFFFu});
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(words[1], KRFreedBlockFill);
}

TEST(Component, TheFinalReleaseComesBeforeTheImplementationGoes)
{
    // Notes how many implementations were destroyed at the moment FinalRelease runs, in a variable
    // that outlives the component.
    struct Watching : public TComponent {
        Watching(const ImplementationLog& log, int& seen) : fLog(log), fSeen(seen) {}
        void FinalRelease() override { fSeen = fLog.destroyed; }
        const ImplementationLog& fLog;
        int& fSeen;
    };
    ImplementationLog log;
    // The log can never give -1, so a FinalRelease that did not run cannot pass for the expected
    // 0.
    int seen = -1;
    auto* c = new Watching(log, seen);
    Attach(c, log, false, false);
    EXPECT_EQ(c->Release(), 0u);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(log.destroyed, 1);
}

TEST(Component, TheLiveCountComesBack)
{
    // Measured against the count at the start, since components alive elsewhere in the process
    // would shift an absolute number.
    const int32_t before = KRGetLiveComponentCount();
    {
        TKRCountedPtr<TComponent> a, b;
        TComponent::Create(a);
        TComponent::Create(b);
        EXPECT_EQ(KRGetLiveComponentCount(), before + 2);
        TKRCountedPtr<IComponent> copy;
        a->CreateInstanceOfSameClass(copy);
        EXPECT_EQ(KRGetLiveComponentCount(), before + 3);
    }
    EXPECT_EQ(KRGetLiveComponentCount(), before);
}

TEST(Component, WithoutAClassRecordTheNameAndPreferencesRaiseAtTheirLines)
{
    TKRCountedPtr<TComponent> c;
    TComponent::Create(c);
    // Each case pairs a call that must raise with the line its exception must carry. The numbers
    // belong to the source file named in the check below, so moving code there means changing them
    // here. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* what;
        void (*call)(TComponent&);
        int32_t line;
    } cases[] = {
        {"GetName",
         [](TComponent& x) {
             TKRString63 name;
             x.GetName(static_cast<TKRString&>(name));
         },
         221},
        {"GetName dynamic",
         [](TComponent& x) {
             TKRDynamicString name;
             x.GetName(name);
         },
         228},
        {"GetPreferences", [](TComponent& x) { x.GetPreferences(); }, 240},
    };
    for (const Case& k : cases) {
        try {
            k.call(*c);
            ADD_FAILURE() << k.what << " did not raise";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << k.what;
            EXPECT_STREQ(e.GetSourceFile(), "comsupport/componentserver/Component") << k.what;
            EXPECT_EQ(e.GetLine(), k.line) << k.what;
        }
    }
    // The other answers fall back to nothing.
    EXPECT_EQ(c->GetClassVersion(), 0);
    EXPECT_EQ(c->GetFamilyID(), 0u);
    EXPECT_EQ(c->GetClassID(), 0u);
    EXPECT_EQ(c->ReservedHookA(nullptr), 0);
}

TEST(Component, WithAClassRecordItAnswersForItsClass)
{
    // The component keeps the address of the record, so the record is declared first and destroyed
    // last.
    TComponentClass record;
    record.SetName(TKRString63("Gadget"));
    record.SetFamilyID(0x70617274);
    record.SetClassID(0x47616467);
    record.SetClassVersion(7);
    TKRCountedPtr<TComponent> c;
    TComponent::Create(c);
    c->SetClassRecord(&record);
    TKRString63 name;
    EXPECT_EQ(c->GetName(static_cast<TKRString&>(name)), KRNoErr);
    EXPECT_STREQ(name.GetCString(), "Gadget");
    TKRDynamicString dynamic;
    c->GetName(dynamic);
    EXPECT_STREQ(dynamic.GetCString(), "Gadget");
    EXPECT_EQ(c->GetFamilyID(), 0x70617274u);
    EXPECT_EQ(c->GetClassID(), 0x47616467u);
    EXPECT_EQ(c->GetClassVersion(), 7);
    // No preferences id, and with one no registry: nothing.
    EXPECT_EQ(c->GetPreferences(), nullptr);
    TComponentInfo info;
    info.preferencesId = 0x50726566;
    record.SetInfo(info);
    EXPECT_EQ(c->GetPreferences(), nullptr);
}

TEST(Component, ACopyOfTheSameClassTakesTheImplementationsCopy)
{
    ImplementationLog log;
    TComponentClass record;
    record.SetName(TKRString63("Copied"));
    TKRCountedPtr<TComponent> source;
    TComponent::Create(source);
    source->SetClassRecord(&record);
    TestImplementation* original = Attach(source, log, true, false);

    TKRCountedPtr<IComponent> copy;
    // The source finds the clone interface on its implementation, whose CopyImplementation
    // receives the new component as target. The second TestImplementation made there adds its
    // outer pointer to log.outers behind the original's.
    source->CreateInstanceOfSameClass(copy);
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_EQ(log.copies, 1);
    auto* made = static_cast<TComponent*>(copy.Get());
    EXPECT_EQ(made->GetClassRecord(), &record);
    ASSERT_NE(made->GetImplementation(), nullptr);
    EXPECT_NE(made->GetImplementation(), static_cast<IKRUnknown*>(original));
    // The copy's implementation has the copy as its outer object.
    ASSERT_EQ(log.outers.size(), 2u);
    EXPECT_EQ(log.outers[1], static_cast<IKRUnknown*>(copy.Get()));
    // The copy takes its own implementation with it and leaves the original alone, so the count is
    // 1 here and 2 once the source goes.
    copy = nullptr;
    EXPECT_EQ(log.destroyed, 1);
    source = nullptr;
    EXPECT_EQ(log.destroyed, 2);
}

TEST(Component, WithoutACloneOrAModuleTheCopyHasNoImplementation)
{
    ImplementationLog log;
    TComponentClass record;
    TKRCountedPtr<TComponent> withOne, without;
    TComponent::Create(withOne);
    TComponent::Create(without);
    withOne->SetClassRecord(&record);
    without->SetClassRecord(&record);
    // This implementation does not offer the clone interface, so the query for it returns to the
    // component and is refused. The result must be the same as with no implementation at all.
    Attach(withOne, log, false, false);
    for (TComponent* source : {withOne.Get(), without.Get()}) {
        TKRCountedPtr<IComponent> copy;
        source->CreateInstanceOfSameClass(copy);
        auto* made = static_cast<TComponent*>(copy.Get());
        EXPECT_EQ(made->GetClassRecord(), &record);
        EXPECT_EQ(made->GetImplementation(), nullptr);
    }
    EXPECT_EQ(log.copies, 0);
    // Copying onto itself changes nothing.
    withOne->CopyClassAndImplementationTo(withOne);
    EXPECT_NE(withOne->GetImplementation(), nullptr);
    EXPECT_EQ(log.destroyed, 0);
}

TEST(Component, ANewImplementationReplacesAndReleasesTheOldOne)
{
    ImplementationLog log;
    TKRCountedPtr<TComponent> c;
    TComponent::Create(c);
    Attach(c, log, false, false);
    // The second call releases the first implementation at once; the second one lives until the
    // component goes.
    Attach(c, log, false, false);
    EXPECT_EQ(log.destroyed, 1);
    c = nullptr;
    EXPECT_EQ(log.destroyed, 2);
}
