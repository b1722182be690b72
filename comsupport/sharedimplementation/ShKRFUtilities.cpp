// The host's message-hook service and object dictionary.
#include "sharedimplementation/ShKRFUtilities.h"

#include "KRPlatform.h"
#include "sharedimplementation/ShUtilities.h"

// The host answers for its services, so a caller holding one of them can ask it for the other.
KRErr ShServiceInterface::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return fHost->QueryInterface(id, slot);
}

// References are counted on the host, so a Release here may delete the host and this service with
// it; the service must not be touched afterwards.
uint32_t ShServiceInterface::AddRef() { return fHost->AddRef(); }
uint32_t ShServiceInterface::Release() { return fHost->Release(); }

namespace {

bool CallMessageHook(uint32_t message, uintptr_t wParam, intptr_t lParam, void* userData)
{
    // userData is the pointer AddMessageHook registered, of this same interface type. Only 1 means
    // handled; any other answer, 2 or -1 included, does not.
    return static_cast<IShMessageHook*>(userData)->HandleMessage(message, wParam, lParam) == 1;
}

constexpr uint32_t ShLastHookedMessage = 0xFFFF;

} // namespace

ShMessageHookServices::~ShMessageHookServices()
{
    for (uint32_t i = 0; i < fHooks.GetCount(); ++i) {
        // The platform hook goes first: Release may delete the object, and a message must not
        // reach it after that.
        KRRemoveMessageRangeHook(CallMessageHook, fHooks[i]);
        fHooks[i]->Release();
    }
    fHooks.SetCount(0);
}

// Both bases declare the three IKRUnknown operations, so they are overridden here to give callers
// through either base the host's answer.
KRErr ShMessageHookServices::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return ShServiceInterface::QueryInterface(id, slot);
}

uint32_t ShMessageHookServices::AddRef() { return ShServiceInterface::AddRef(); }
uint32_t ShMessageHookServices::Release() { return ShServiceInterface::Release(); }

KRErr ShMessageHookServices::AddMessageHook(IShMessageHook* hook)
{
    if (!hook)
        return KRErrBadParameter;
    // The list holds a reference: the platform hook calls the object until removed.
    fHooks.Append(hook);
    // Duplicates are not looked for: a hook added twice has two entries and two references, and
    // needs two removals.
    hook->AddRef();
    KRAddMessageRangeHook(CallMessageHook, 0, ShLastHookedMessage, hook);
    return KRNoErr;
}

KRErr ShMessageHookServices::RemoveMessageHook(IShMessageHook* hook)
{
    for (uint32_t i = 0; i < fHooks.GetCount(); ++i) {
        if (fHooks[i] != hook)
            continue;
        KRRemoveMessageRangeHook(CallMessageHook, hook);
        fHooks.RemoveElements(i, 1);
        hook->Release();
        // One entry goes per call. A hook that is not listed changes nothing and still gets
        // KRNoErr.
        break;
    }
    return KRNoErr;
}

ShObjectDictionary::ShObjectDictionary(ShUtilities* host)
    : ShServiceInterface(host), fMap(BucketCount)
{
}

ShObjectDictionary::~ShObjectDictionary() { Clear(); }

KRErr ShObjectDictionary::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return ShServiceInterface::QueryInterface(id, slot);
}

uint32_t ShObjectDictionary::AddRef() { return ShServiceInterface::AddRef(); }
uint32_t ShObjectDictionary::Release() { return ShServiceInterface::Release(); }

void ShObjectDictionary::Add(IShKeyedObject* object)
{
    if (!object)
        return;
    uint8_t found = 0;
    // If A and B both have key 7 and A came first, A stays and B gets no reference.
    fMap.FindOrAdd(object->GetKey(), object, &found, 1);
    if (!found)
        object->AddRef();
}

void ShObjectDictionary::AddAlias(uint32_t key, uint32_t newKey)
{
    IShKeyedObject* object = Lookup(key);
    if (!object)
        return;
    uint8_t found = 0;
    fMap.FindOrAdd(newKey, object, &found, 1);
    // Each entry holds its own reference, so removing one name keeps the other alive.
    if (!found)
        object->AddRef();
}

void ShObjectDictionary::Remove(IShKeyedObject* object)
{
    if (!object)
        return;
    // Only the entry under the object's own key goes; an alias keeps its entry and its reference.
    const uint32_t key = object->GetKey();
    IShKeyedObject* const* stored = fMap.Find(key, 1);
    if (!stored)
        return;
    // The stored object may differ from the one passed when both share a key, so the stored one is
    // released. It is copied out first because stored points into the map.
    IShKeyedObject* kept = *stored;
    fMap.Remove(key);
    kept->Release();
}

IShKeyedObject* ShObjectDictionary::Lookup(uint32_t key)
{
    IShKeyedObject* const* stored = fMap.Find(key, 1);
    return stored ? *stored : nullptr;
}

bool ShObjectDictionary::Reserve(uint32_t count) { return fMap.Reserve(count); }

void ShObjectDictionary::Clear()
{
    const TKRClassArray<IShKeyedObject*>& values = fMap.GetValues();
    // Releasing can run an object's destructor, which may call back into the dictionary. The
    // pointers are copied out and the map emptied first, so such a call finds no half-cleared
    // entries.
    TKRArray<IShKeyedObject*> held;
    for (uint32_t i = 0; i < values.GetCount(); ++i)
        held.Append(values[i]);
    fMap.RemoveAll();
    for (uint32_t i = 0; i < held.GetCount(); ++i)
        held[i]->Release();
}

void ShRegisterHostServices(ShUtilities* host)
{
    auto* hooks = new ShMessageHookServices(host);
    host->AdoptService(hooks);
    // The cast selects the interface's own part of the object, which is not its first base.
    host->RegisterInterface(IID_IShMessageHookServices,
                            static_cast<IShMessageHookServices*>(hooks));
    auto* dictionary = new ShObjectDictionary(host);
    host->AdoptService(dictionary);
    host->RegisterInterface(IID_IShObjectDictionary, static_cast<IShObjectDictionary*>(dictionary));
}
