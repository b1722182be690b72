// The host's message-hook service and object dictionary, reached by their identifiers
// through the host as a component reaches them.
#include <gtest/gtest.h>

#include <vector>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "comsupport/ShTestWindow.h"
#include "sharedimplementation/ShKRFUtilities.h"
#include "sharedimplementation/ShUtilities.h"

namespace {

// Both steps are needed before a test can ask for the services: the first makes the host, the
// second adds the hook service and the dictionary to it. The host lives as long as the returned
// pointer or a service reference does.
TKRCountedPtr<ShUtilities> MakeHostWithServices()
{
    TKRCountedPtr<ShUtilities> host;
    ShMakeUtilities(host);
    ShRegisterHostServices(host);
    return host;
}

// A hook that notes what it is shown and replies with a value the test can change between
// messages. Its reference calls all go to TKRCountedObject, so the service and the test share one
// count, which the tests read.
class RecordingHook : public TKRCountedObject, public IShMessageHook {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    int32_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        seen.push_back(message);
        params.push_back(wParam);
        return answer;
    }

    std::vector<uint32_t> seen;
    std::vector<uintptr_t> params;
    int32_t answer = 0;
};

constexpr uint32_t kMessage = 0x8000 + 21; // an application message
constexpr uint32_t kKeyA = 0x61626364;
constexpr uint32_t kKeyB = 0x7778797A;

TEST(ShMessageHooks, HandledSwallowsUnhandledPassesRemovedSeesNothing)
{
    TKRCountedPtr<ShUtilities> host = MakeHostWithServices();
    TKRCountedPtr<IShMessageHookServices> hooks;
    ASSERT_EQ(host->QueryInterface(IID_IShMessageHookServices, &hooks), KRNoErr);
    ASSERT_NE(hooks.Get(), nullptr);
    // The window tells whether a posted message got through: true means it was passed on, false
    // that a hook swallowed it.
    ShTestDispatchWindow window;
    ASSERT_TRUE(window.IsMade());
    EXPECT_TRUE(window.PostAndDispatch(kMessage, 1, 0)) << "no hook: passed on";

    TKRCountedPtr<RecordingHook> hook;
    // The new object's first reference is adopted, not added to, so the count is 1 here and 2 once
    // the service holds it too.
    TKRCountedPtrOut<RecordingHook>(&hook).AdoptNew(new RecordingHook);
    EXPECT_EQ(hooks->AddMessageHook(hook), KRNoErr);
    EXPECT_EQ(hook->GetRefCount(), 2u) << "the service holds the hook while installed";

    hook->answer = 1;
    EXPECT_FALSE(window.PostAndDispatch(kMessage, 2, 0)) << "handled: swallowed";
    hook->answer = 0;
    EXPECT_TRUE(window.PostAndDispatch(kMessage, 3, 0)) << "not handled: passed on";
    hook->answer = 7; // only 1 means handled
    EXPECT_TRUE(window.PostAndDispatch(kMessage, 4, 0));
    EXPECT_EQ(hook->seen, std::vector<uint32_t>(3, kMessage));
    // The wParam serves as a serial number. Messages 2 to 4 were posted while the hook was
    // installed; 1 came before it was.
    EXPECT_EQ(hook->params, (std::vector<uintptr_t>{2, 3, 4}));

    EXPECT_EQ(hooks->RemoveMessageHook(hook), KRNoErr);
    EXPECT_EQ(hook->GetRefCount(), 1u);
    // With this answer the hook would swallow the message if it were still asked, so a message
    // that gets through proves the removal.
    hook->answer = 1;
    EXPECT_TRUE(window.PostAndDispatch(kMessage, 5, 0));
    EXPECT_EQ(hook->seen.size(), 3u) << "a removed hook sees nothing";
    // Removing it again changes nothing.
    EXPECT_EQ(hooks->RemoveMessageHook(hook), KRNoErr);
    EXPECT_EQ(hook->GetRefCount(), 1u);
}

// The hook and the window are declared outside the block, so they outlive the host and can show
// what its end leaves behind.
TEST(ShMessageHooks, TheHostsEndTakesItsHooksAway)
{
    TKRCountedPtr<RecordingHook> hook;
    TKRCountedPtrOut<RecordingHook>(&hook).AdoptNew(new RecordingHook);
    hook->answer = 1;
    ShTestDispatchWindow window;
    ASSERT_TRUE(window.IsMade());
    {
        TKRCountedPtr<ShUtilities> host = MakeHostWithServices();
        TKRCountedPtr<IShMessageHookServices> hooks;
        ASSERT_EQ(host->QueryInterface(IID_IShMessageHookServices, &hooks), KRNoErr);
        hooks->AddMessageHook(hook);
        // A swallowed message shows that the hook was really at work; without this the checks
        // after the block would prove nothing.
        EXPECT_FALSE(window.PostAndDispatch(kMessage, 0, 0));
    }
    // Back to the test's own reference: the ending host has released the hook without a
    // RemoveMessageHook call.
    EXPECT_EQ(hook->GetRefCount(), 1u);
    EXPECT_TRUE(window.PostAndDispatch(kMessage, 0, 0));
    EXPECT_EQ(hook->seen.size(), 1u);
}

class KeyedObject : public TKRCountedObject, public IShKeyedObject {
public:
    explicit KeyedObject(uint32_t key) : fKey(key) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    uint32_t GetKey() override { return fKey; }

private:
    // Set once by the constructor. The dictionary files an object under this value and asks for it
    // again on removal, so it must not change while the object is held.
    uint32_t fKey;
};

class ShDictionary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If an assertion below fails, the test body is skipped, so the tests may use fDictionary
        // without checking it.
        fHost = MakeHostWithServices();
        ASSERT_EQ(fHost->QueryInterface(IID_IShObjectDictionary, &fDictionary), KRNoErr);
        ASSERT_NE(fDictionary.Get(), nullptr);
    }
    TKRCountedPtr<KeyedObject> Make(uint32_t key)
    {
        TKRCountedPtr<KeyedObject> object;
        TKRCountedPtrOut<KeyedObject>(&object).AdoptNew(new KeyedObject(key));
        return object;
    }

    TKRCountedPtr<ShUtilities> fHost;
    TKRCountedPtr<IShObjectDictionary> fDictionary;
};

TEST_F(ShDictionary, AddAliasAndADuplicateKeyKeptOut)
{
    TKRCountedPtr<KeyedObject> a = Make(kKeyA);
    TKRCountedPtr<KeyedObject> twin = Make(kKeyA);
    fDictionary->Add(a);
    fDictionary->Add(twin);
    // Lookup answers with the interface part of the object, whose address may differ from the
    // object's own, hence the cast before comparing.
    EXPECT_EQ(fDictionary->Lookup(kKeyA), static_cast<IShKeyedObject*>(a.Get()));
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(twin->GetRefCount(), 1u) << "a taken key keeps the newcomer out";
    EXPECT_EQ(a->GetRefCount(), 2u) << "Lookup adds no reference";

    fDictionary->AddAlias(kKeyA, kKeyB);
    EXPECT_EQ(fDictionary->Lookup(kKeyB), static_cast<IShKeyedObject*>(a.Get()));
    // An alias is an entry with a reference of its own: one for the test, one under kKeyA and one
    // under kKeyB make 3.
    EXPECT_EQ(a->GetRefCount(), 3u);
    // An alias of a missing key, or onto a taken one, adds nothing.
    TKRCountedPtr<KeyedObject> b = Make(7);
    fDictionary->Add(b);
    fDictionary->AddAlias(99, 100);
    fDictionary->AddAlias(7, kKeyB);
    EXPECT_EQ(fDictionary->Lookup(100), nullptr);
    EXPECT_EQ(fDictionary->Lookup(kKeyB), static_cast<IShKeyedObject*>(a.Get()));
    // One reference is the test's and one belongs to key 7; an accepted alias would have made it
    // 3.
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_EQ(fDictionary->Lookup(12345), nullptr);
}

TEST_F(ShDictionary, RemovingFromTheMiddleKeepsTheRestFoundAndClearReleasesAll)
{
    std::vector<TKRCountedPtr<KeyedObject>> objects;
    // Keys of one bucket and of several, so the last entry moves into the freed place.
    for (uint32_t key : {1u, 65u, 129u, 2u, 3u, 193u})
        objects.push_back(Make(key));
    for (auto& o : objects)
        fDictionary->Add(o);
    // Key 65 shares its bucket with 1, 129 and 193, which lie multiples of 64 apart, so it leaves
    // both a chain and the middle of the entries. The loop below checks that the others can still
    // be reached.
    fDictionary->Remove(objects[1]);
    EXPECT_EQ(objects[1]->GetRefCount(), 1u);
    EXPECT_EQ(fDictionary->Lookup(65), nullptr);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(fDictionary->Lookup(objects[i]->GetKey()),
                      static_cast<IShKeyedObject*>(objects[i].Get()))
                << objects[i]->GetKey();
        }
    }
    // An object not in the dictionary under its key is not removed in another's place.
    TKRCountedPtr<KeyedObject> stranger = Make(999);
    fDictionary->Remove(stranger);
    EXPECT_EQ(stranger->GetRefCount(), 1u);

    EXPECT_TRUE(fDictionary->Reserve(100));
    // Making room must carry the existing entries over, including those that share a bucket.
    EXPECT_EQ(fDictionary->Lookup(193), static_cast<IShKeyedObject*>(objects[5].Get()));
    fDictionary->Clear();
    for (auto& o : objects) {
        EXPECT_EQ(fDictionary->Lookup(o->GetKey()), nullptr);
        EXPECT_EQ(o->GetRefCount(), 1u);
    }
    // An emptied dictionary has to stay usable, with no trace of the old key 1 that would keep
    // this object out.
    fDictionary->Add(objects[0]);
    EXPECT_EQ(fDictionary->Lookup(1), static_cast<IShKeyedObject*>(objects[0].Get()));
}

TEST(ShHostServices, StartUpRegistersBothAndTheyCountOnTheHost)
{
    ShCreateHostUtilities();
    ASSERT_NE(gShUtilities, nullptr);
    // The baseline is read from the live host, so the test does not depend on how many references
    // start-up itself leaves.
    const uint32_t hostCount = gShUtilities->GetRefCount();
    TKRCountedPtr<IShObjectDictionary> dictionary;
    TKRCountedPtr<IShMessageHookServices> hooks;
    EXPECT_EQ(gShUtilities->QueryInterface(IID_IShObjectDictionary, &dictionary), KRNoErr);
    EXPECT_EQ(gShUtilities->QueryInterface(IID_IShMessageHookServices, &hooks), KRNoErr);
    EXPECT_NE(dictionary.Get(), nullptr);
    EXPECT_NE(hooks.Get(), nullptr);
    EXPECT_EQ(gShUtilities->GetRefCount(), hostCount + 2)
        << "each service's reference is the host's";
    // From a service back to the host's utilities.
    TKRCountedPtr<IShUtilities> utilities;
    EXPECT_EQ(dictionary->QueryInterface(IID_IShUtilities, &utilities), KRNoErr);
    EXPECT_EQ(utilities.Get(), gShUtilities->AsUtilities());
    // The three pointers count on the host, so they are dropped before the count is compared, and
    // before the host is released at the end.
    utilities = nullptr;
    dictionary = nullptr;
    hooks = nullptr;
    EXPECT_EQ(gShUtilities->GetRefCount(), hostCount);
    ShReleaseHostUtilities();
}

} // namespace
