// The interfaces that the component server and component modules share, and their
// identifiers. A module is built on this header and the core's counted-object headers
// alone: it calls nothing of the program, it only implements and calls interfaces.
//
// Every QueryInterface takes the address of the caller's TKRCountedPtr<I>, I being the
// interface the identifier names: one pointer to an object whose first base is
// IKRUnknown.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"

class TKRString;

constexpr KRInterfaceId IID_IComponent =
    KRMakeInterfaceId(0x495D3AAC, 0x1B92, 0x11D2, 0x8F, 0x38, 0x00, 0x60, 0x97, 0x98, 0xE7, 0x7D);
constexpr KRInterfaceId IID_IComponentParameters =
    KRMakeInterfaceId(0x495D3AAD, 0x1B92, 0x11D2, 0x8F, 0x38, 0x00, 0x60, 0x97, 0x98, 0xE7, 0x7D);
constexpr KRInterfaceId IID_IComponentParameters2 =
    KRMakeInterfaceId(0x495D3AAE, 0x1B92, 0x11D2, 0x8F, 0x38, 0x00, 0x60, 0x97, 0x98, 0xE7, 0x7D);
constexpr KRInterfaceId IID_IComponentClone =
    KRMakeInterfaceId(0xB295B680, 0x3A02, 0x101C, 0x88, 0x5F, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02);
constexpr KRInterfaceId IID_IComponentModule =
    KRMakeInterfaceId(0xFA64E592, 0x5FCD, 0x4B44, 0xA4, 0xCC, 0x6A, 0x2F, 0x66, 0x13, 0x33, 0xA9);
constexpr KRInterfaceId IID_IClassFactory =
    KRMakeInterfaceId(0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
constexpr KRInterfaceId IID_IComponentModuleClient =
    KRMakeInterfaceId(0xB80FA570, 0xB2C8, 0x11D0, 0x85, 0x3E, 0x00, 0xA0, 0xC9, 0x0C, 0x1B, 0xF1);
constexpr KRInterfaceId IID_IRegiNotification =
    KRMakeInterfaceId(0xF3773236, 0xB6EE, 0x11D2, 0x8B, 0x71, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IComponentPreferences =
    KRMakeInterfaceId(0x5B18456D, 0xE232, 0x46C0, 0xB0, 0x66, 0x25, 0x9F, 0x03, 0x8E, 0x23, 0x2E);
// The host's utilities, which KRDllInit hands a module (sharedimplementation/ShUtilities.h).
constexpr KRInterfaceId IID_IShUtilities =
    KRMakeInterfaceId(0x031DD1DA, 0x024E, 0x11D2, 0x8F, 0x2E, 0x00, 0x60, 0x97, 0x98, 0xE7, 0x7D);

// Stores object into the caller's cell with a reference of its own.
template <class I> KRErr KRAnswerInterface(void* slot, I* object)
{
    if (!slot)
        return KRErrBadParameter;
    TKRCountedPtrOut<I>(static_cast<TKRCountedPtr<I>*>(slot)).Assign(object);
    return KRNoErr;
}

// Empties the caller's cell of whatever interface it held: the answer to an identifier
// nobody knows.
inline KRErr KRRefuseInterface(void* slot)
{
    if (slot)
        TKRCountedPtrOut<IKRUnknown> empty(static_cast<TKRCountedPtr<IKRUnknown>*>(slot));
    return KRErrNoInterface;
}

class IComponent : public IKRUnknown {
public:
    virtual uint32_t GetFamilyID() = 0;
    virtual uint32_t GetClassID() = 0;
    // The class's name; 0.
    virtual KRErr GetName(TKRString& name) = 0;
    virtual int32_t GetClassVersion() = 0;
    virtual uint8_t ReservedHookA(void* argument) = 0;
    virtual void ReservedHookB(void* argument) = 0;
    // What the class's preferences component keeps its settings in, or null.
    virtual IKRUnknown* GetPreferences() = 0;
    // Adopts the reference the caller hands over.
    virtual void SetImplementation(IKRUnknown* implementation) = 0;
    virtual void CreateInstanceOfSameClass(TKRCountedPtr<IComponent>& out) = 0;
    // Once, when the last reference goes, before the implementation is released.
    virtual void FinalRelease() = 0;

protected:
    ~IComponent() = default;
};

class IComponentClone;

// The function an implementation may hand to the part that shows its interface: every
// event of the interface with the implementations of all components shown.
using KRComponentUIHandler = KRErr (*)(uint32_t message, IKRUnknown* sender, intptr_t data,
                                       IComponentClone* const* handlers, uint32_t count);
struct TComponentUIHandlerRecord {
    KRComponentUIHandler handler = nullptr;
};

// The interface of a component's implementation: asked when its component is
// duplicated, and by the parameter component for its data record and user interface.
// An implementation supplies what it offers; every other operation answers
// KRErrInterfaceNotImplemented (or the "none" value its comment names).
class IComponentClone : public IKRUnknown {
public:
    // 1: an implementation for target, which is to be a copy of this one's component,
    // into out; out left empty makes the class make a fresh one.
    virtual KRErr CopyImplementation(TKRCountedPtr<IKRUnknown>& out, IComponent* target) = 0;
    virtual KRErr ReservedClone2() { return KRErrInterfaceNotImplemented; }
    virtual KRErr ReservedClone3() { return KRErrInterfaceNotImplemented; }
    virtual KRErr ReservedClone4() { return KRErrInterfaceNotImplemented; }
    // 5: the implementation's parameter data record; null for none.
    virtual void* GetParameterRecord() { return nullptr; }
    virtual KRErr ReservedClone6() { return KRErrInterfaceNotImplemented; }
    // 7-9: the binding of the implementation to its user-interface part.
    virtual KRErr BindParameterData(int32_t /*reserved*/, IKRUnknown* /*parameters*/,
                                    int32_t /*more*/)
    {
        return KRErrInterfaceNotImplemented;
    }
    virtual KRErr PrepareBinding(int32_t, int32_t, int32_t) { return KRErrInterfaceNotImplemented; }
    virtual void SetBinding(void* /*binding*/) {}
    // 10: the 'Node' id of the implementation's user interface; -1 for none.
    virtual int16_t QueryUIResourceID() { return -1; }
    // 11, 12: an alternative interface value, and whether the implementation offers one.
    virtual int16_t QueryAlternateUIValue() { return -1; }
    virtual KRErr SupportsAlternateUIValue() { return KRErrInterfaceNotImplemented; }
    virtual KRErr ReservedClone13() { return KRErrInterfaceNotImplemented; }
    virtual KRErr ReservedClone14() { return KRErrInterfaceNotImplemented; }
    // 15: the size in bytes of the parameter data record; a negative size declares
    // none.
    virtual int32_t GetParameterRecordSize() { return KRErrInterfaceNotImplemented; }
    // 16, 17: a value the class's parameter map does not hold, by key.
    virtual KRErr GetExtraValue(uint32_t /*key*/, void* /*value*/)
    {
        return KRErrInterfaceNotImplemented;
    }
    virtual KRErr SetExtraValue(uint32_t /*key*/, const void* /*value*/)
    {
        return KRErrInterfaceNotImplemented;
    }
    // 18: the parameters changed.
    virtual KRErr DataChanged() { return KRErrInterfaceNotImplemented; }
    // 19: 0 when this implementation counts as equal to the other one.
    virtual KRErr CompareImplementation(IComponentClone* /*other*/)
    {
        return KRErrInterfaceNotImplemented;
    }
    // 20-23: the events of the part that shows the component's interface. HandleEvent
    // serves a part showing one component, NotifyUIEvent each of several; GetUIHandler
    // may hand out one function that hears every event for all of them.
    virtual KRErr HandleEvent(uint32_t /*message*/, IKRUnknown* /*sender*/, intptr_t /*data*/)
    {
        return KRErrInterfaceNotImplemented;
    }
    virtual KRErr NotifyUIEvent(uint32_t /*message*/, IKRUnknown* /*sender*/, intptr_t /*data*/)
    {
        return KRErrInterfaceNotImplemented;
    }
    virtual KRErr GetUIHandler(TComponentUIHandlerRecord* /*record*/)
    {
        return KRErrInterfaceNotImplemented;
    }
    virtual KRErr HandleMessage126(IKRUnknown* /*sender*/, intptr_t /*data*/)
    {
        return KRErrInterfaceNotImplemented;
    }

protected:
    ~IComponentClone() = default;
};

// Asked of a component whose settings hold more than its parameters: it writes and
// reads them as the 'xdat' block of its settings through a token stream of the host.
constexpr KRInterfaceId IID_IComponentExtraData =
    KRMakeInterfaceId(0x5C9601B8, 0x7CC3, 0x101C, 0x88, 0x5F, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02);

class IShTokenStream;
class TKRStreamBased;
class TKRiostream;

// Hands a key the component does not know back to the object that reads the settings.
using KRComponentTokenCallback = int32_t (*)(uint32_t key, IShTokenStream* stream,
                                             TKRStreamBased* target);

class IComponentExtraData : public IKRUnknown {
public:
    // The entries of the block; its braces are the host's.
    virtual KRErr WriteExtraData(IShTokenStream* stream) = 0;
    // The entries of the block, its "{" read already, up to and including its "}"; a
    // key the component does not know goes to callback with target.
    virtual KRErr ReadExtraData(IShTokenStream* stream, KRComponentTokenCallback callback,
                                TKRStreamBased* target) = 0;
    // The stream the settings were read from, for the keyed values it holds.
    virtual void SetStreamContext(TKRiostream* stream) = 0;

protected:
    ~IComponentExtraData() = default;
};

// Asked of an implementation made through a module: it learns its module's file.
class IComponentModuleClient : public IKRUnknown {
public:
    virtual void SetModulePath(const char* path) = 0;

protected:
    ~IComponentModuleClient() = default;
};

// Asked of the implementations of family 'regi' when the program shuts down.
class IRegiNotification : public IKRUnknown {
public:
    virtual void ReservedA() = 0;
    virtual void ReservedB() = 0;
    virtual void ProgramEnding() = 0;

protected:
    ~IRegiNotification() = default;
};

// Asked of a preferences component (family 'prfs').
class IComponentPreferences : public IKRUnknown {
public:
    // The object whose settings the preferences file keeps.
    virtual IKRUnknown* GetParameters() = 0;

protected:
    ~IComponentPreferences() = default;
};

// A module's class factory, in the standard form.
class IKRClassFactory : public IKRUnknown {
public:
    // A new object of the factory's class answering id into the cell at slot, made
    // with outer as its controlling object (or none).
    virtual KRErr CreateInstance(IKRUnknown* outer, const KRInterfaceId& id, void* slot) = 0;
    virtual KRErr LockServer(int32_t lock) = 0;

protected:
    ~IKRClassFactory() = default;
};

class IComponentModule : public IKRUnknown {
public:
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual KRErr CreateInstance(const KRInterfaceId& classIdentifier, IKRUnknown* outer,
                                 const KRInterfaceId& interfaceId, void* slot) = 0;

protected:
    ~IComponentModule() = default;
};

// The entry points a module exports, by these names, in the platform's standard calling
// convention. KRDllInit gets the host's utilities, or null when there is no host.
using KRDllGetClassObjectEntry = KRErr(__stdcall*)(const KRInterfaceId& classIdentifier,
                                                   const KRInterfaceId& interfaceId, void* slot);
using KRDllInitEntry = int32_t(__stdcall*)(IKRUnknown* hostUtilities);
using KRDllInitWinEntry = int32_t(__stdcall*)(void* instance, void* frameWindow);
using KRDllPlainEntry = int32_t(__stdcall*)();
