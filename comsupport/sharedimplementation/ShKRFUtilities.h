// The host's own service interfaces (message hooks and the object dictionary) and the
// bodies of the service operations that reach into the framework. Every operation takes
// the interface pointer first; the service tables that call the bodies belong to the
// service interfaces.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRHash.h"
#include "componentserver/ComponentInterfaces.h"

class ShUtilities;

constexpr const char* ShKRFUtilitiesSourceFile = "comsupport/sharedimplementation/ShKRFUtilities";
enum : int32_t {
    ShKRFUtilitiesLineNoDialogTree = 390,
    ShKRFUtilitiesLineNoDialogInterface = 394,
    ShKRFUtilitiesLineNoDialogControl = 402,
};

constexpr KRInterfaceId IID_IShMessageHookServices =
    KRMakeInterfaceId(0xF27467E8, 0xE2F2, 0x11D2, 0xB5, 0x91, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IShObjectDictionary =
    KRMakeInterfaceId(0x4EC6D90B, 0x26B6, 0x4699, 0xAB, 0x9E, 0x33, 0x53, 0x92, 0xB2, 0x2B, 0x33);

// The three operations of every service interface: those of the host, which owns the
// service and lives as long as anyone holds one of them.
class ShServiceInterface : public IKRUnknown {
public:
    explicit ShServiceInterface(ShUtilities* host) : fHost(host) {}
    virtual ~ShServiceInterface() = default;
    ShServiceInterface(const ShServiceInterface&) = delete;
    ShServiceInterface& operator=(const ShServiceInterface&) = delete;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

private:
    ShUtilities* fHost;
};

// A component's message hook: 1 from HandleMessage means handled (the message goes no
// further).
class IShMessageHook : public IKRUnknown {
public:
    virtual int32_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

protected:
    ~IShMessageHook() = default;
};

class IShMessageHookServices : public IKRUnknown {
public:
    // Sees the messages 0 to 0xFFFF of every window until removed; 0.
    virtual KRErr AddMessageHook(IShMessageHook* hook) = 0;
    // The first entry of the hook goes with its platform hook; 0.
    virtual KRErr RemoveMessageHook(IShMessageHook* hook) = 0;

protected:
    ~IShMessageHookServices() = default;
};

// What the dictionary keeps: an object whose first own operation answers its key.
class IShKeyedObject : public IKRUnknown {
public:
    virtual uint32_t GetKey() = 0;

protected:
    ~IShKeyedObject() = default;
};

class IShObjectDictionary : public IKRUnknown {
public:
    // Kept (with a reference) under its key unless the key is taken.
    virtual void Add(IShKeyedObject* object) = 0;
    // The object of key under newKey too, when key has one and newKey is free.
    virtual void AddAlias(uint32_t key, uint32_t newKey) = 0;
    // The entry of the object's key goes, and its reference.
    virtual void Remove(IShKeyedObject* object) = 0;
    // The object of key, no reference added; null when none.
    virtual IShKeyedObject* Lookup(uint32_t key) = 0;
    virtual bool Reserve(uint32_t count) = 0;
    // Every entry goes, with its reference.
    virtual void Clear() = 0;

protected:
    ~IShObjectDictionary() = default;
};

class ShMessageHookServices : public ShServiceInterface, public IShMessageHookServices {
public:
    explicit ShMessageHookServices(ShUtilities* host) : ShServiceInterface(host) {}
    // Every hook still installed goes, with its reference.
    ~ShMessageHookServices() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    KRErr AddMessageHook(IShMessageHook* hook) override;
    KRErr RemoveMessageHook(IShMessageHook* hook) override;

    uint32_t CountHooks() const { return fHooks.GetCount(); }

private:
    TKRArray<IShMessageHook*> fHooks;
};

class ShObjectDictionary : public ShServiceInterface, public IShObjectDictionary {
public:
    static constexpr uint32_t BucketCount = 64;

    explicit ShObjectDictionary(ShUtilities* host);
    ~ShObjectDictionary() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    void Add(IShKeyedObject* object) override;
    void AddAlias(uint32_t key, uint32_t newKey) override;
    void Remove(IShKeyedObject* object) override;
    IShKeyedObject* Lookup(uint32_t key) override;
    bool Reserve(uint32_t count) override;
    void Clear() override;

    uint32_t GetCount() const { return fMap.GetCount(); }

private:
    TKRHashMap<uint32_t, IShKeyedObject*> fMap;
};

// Makes the message-hook service and the dictionary, hands them to the host (which
// deletes them with itself) and registers them under their identifiers.
void ShRegisterHostServices(ShUtilities* host);

// ---- glue bodies of the service operations that reach into the framework

class IKFDialogPart;
class IKRFile;
class TKFLeafPart;
class TKFMenu;
class TKFToolGroup;
class TKRCommandBindingGroup;
class TKRMenu;
class TKRString;
struct TKRMenuItemInfo;

// One entry of GetFileTypes: a registered file type's key and name.
struct TShFileTypeEntry {
    uint32_t key = 0;
    TKRString31 name;
};

// The part tree of the resource, read errors ignored: out stays null then.
void ShLoadPartTree(uint32_t type, int16_t id, TKRCountedPtr<TKFLeafPart>* out);

// A framework menu item from the record into out; 0x80010057 and nothing made for a null
// out.
KRErr ShMakeMenuItem(IKRUnknown* self, const TKRMenuItemInfo& info, TKRCountedPtr<TKFMenu>* out);
// The menu of the id from the first registered menu bar that knows it, in the core's
// order; out stays empty when none does. 0.
KRErr ShFindMenu(IKRUnknown* self, int16_t menuId, TKRCountedPtr<TKRMenu>* out);
// The 'Dlog' tree of the id, its dialog side into out; floating: the same tree in the
// standard floating dialogoid. Initial data, and a copy of count 16-byte items, go to
// the tree's root as values of the types below. No tree raises 0x80010005 at line 390, a
// tree without dialog side at line 394.
constexpr uint32_t ShDialogInitialDataType = 0x49646174; // 'Idat'
constexpr uint32_t ShDialogItemListType = 0x49746D73;    // 'Itms'
constexpr uint32_t ShDialogItemBytes = 16;
KRErr ShMakeDialog(IKRUnknown* self, TKRCountedPtr<IKFDialogPart>* out, int16_t dialogId,
                   bool floating, const void* initialData, const void* items, uint32_t itemCount);
// One control a caller of ShCreateDialogWithControls works with: its part id, the value
// type the caller sets and reads it through, and where the control goes.
struct ShDialogControlBinding {
    uint32_t partID = 0;
    uint32_t valueType = 0;
    TKRCountedPtr<TKFLeafPart>* control = nullptr;
};
// ShMakeDialog without items, then each bound control, found by its part id, into its
// pointer. A control the dialog lacks closes the dialog, leaves out empty and raises
// 0x80010005 at line 402.
KRErr ShCreateDialogWithControls(TKRCountedPtr<IKFDialogPart>* out, int16_t dialogId, bool floating,
                                 const void* initialData, const ShDialogControlBinding* bindings,
                                 uint32_t count);
// A tool group of the resource (see TKFToolGroup::CreateFromResource) into out.
KRErr ShMakeToolGroup(IKRUnknown* self, TKRCountedPtr<TKFToolGroup>* out, int16_t resourceId,
                      uint32_t resourceType, uint32_t prefsKey, float scale);
// The registry's records of the kind (every record for kind 0): key and name appended.
KRErr ShGetFileTypes(IKRUnknown* self, TKRClassArray<TShFileTypeEntry>* out, uint32_t kind);
// Their keys appended.
KRErr ShCountFileTypes(IKRUnknown* self, TKRArray<uint32_t>* out, uint32_t kind);
// The open chooser over the registry's records of the keys, in the keys' order; the
// chosen file into file (which also names where the chooser starts when initial is
// null). 0 when chosen, 0x80014004 when cancelled.
KRErr ShChooseFileToOpen(IKRUnknown* self, const TKRString& prompt, IKRFile* initial,
                         const TKRArray<uint32_t>& keys, IKRFile* file);
// The chooser of several files: each chosen one appended to files with a reference.
KRErr ShChooseFiles(IKRUnknown* self, const TKRString& prompt, IKRFile* initial,
                    TKRCountedPtrArray<IKRFile>* files, const TKRArray<uint32_t>& keys,
                    uint32_t flags);
// The 'BnGp' record of the id built into the group; nothing when it is missing.
KRErr ShReadResource(IKRUnknown* self, TKRCommandBindingGroup* group, int16_t id);
