// The preferences component (family 'prfs'): a data component that also hands out the
// command key bindings its implementation provides, and its streamer, which keeps
// those bindings as the 'BnPr' block beside the parameters. Reading the block only
// changes bindings that exist; nothing is created.
#pragma once

#include <cstdint>

#include "KRCommandBindingsDB.h"
#include "comsupportui/ComponentStreamers.h"
#include "sharedimplementation/ParameterComponent.h"

constexpr const char* KRPrefsComponentSourceFile = "comsupport/comsupportui/PrefsComponent";
enum : int32_t {
    KRPrefsComponentLineNoBindings = 138,
    KRPrefsComponentLineNoTable = 188,
};

// Answered by a preferences component (the identifier of IComponentPreferences).
constexpr KRInterfaceId IID_IKeyBindingsPrefs = IID_IComponentPreferences;
// Asked of its implementation whenever it gets one.
constexpr KRInterfaceId IID_IKeyBindingsProvider =
    KRMakeInterfaceId(0x2F669FDB, 0xCDA4, 0x4130, 0xA3, 0x6B, 0x9F, 0xB6, 0x94, 0x2A, 0x82, 0x1D);

// The keys of the 'BnPr' block.
enum : uint32_t {
    KRBindingsKey = 0x426E5072,             // 'BnPr'
    KRBindingContextKey = 0x43747874,       // 'Ctxt'
    KRBindingContextIdKey = 0x43784964,     // 'CxId'
    KRBindingGroupKey = 0x47727020,         // 'Grp '
    KRBindingGroupIdKey = 0x47704964,       // 'GpId'
    KRBindingKey = 0x436D426E,              // 'CmBn'
    KRBindingCommandKey = 0x436D4964,       // 'CmId'
    KRBindingShiftKey = 0x53686674,         // 'Shft'
    KRBindingShiftOptionalKey = 0x53746B53, // 'StkS'
    KRBindingControlKey = 0x4374726C,       // 'Ctrl'
    KRBindingAltKey = 0x416C7420,           // 'Alt '
    KRBindingCharKey = 0x43686172,          // 'Char'
};

// What an implementation offers a preferences component: the binding table.
class IKeyBindingsProvider : public IKRUnknown {
public:
    virtual TKRCommandBindingContextList* GetBindings() = 0;

protected:
    ~IKeyBindingsProvider() = default;
};

class IKeyBindingsPrefs : public IComponentPreferences {
public:
    // The provider's table, null without one.
    virtual TKRCommandBindingContextList* GetBindings() = 0;

protected:
    ~IKeyBindingsPrefs() = default;
};

class TPrefsComponent : public TDataComponent, public IKeyBindingsPrefs {
public:
    TPrefsComponent();

    // The family's creation function.
    static void Create(TKRCountedPtr<TComponent>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TDataComponent::AddRef(); }
    uint32_t Release() override { return TDataComponent::Release(); }
    // The base's, then the implementation's bindings provider, kept without a
    // reference as the clone side is.
    void SetImplementation(IKRUnknown* implementation) override;

    // ---- IKeyBindingsPrefs
    // The component's IComponentParameters, no reference added.
    IKRUnknown* GetParameters() override;
    TKRCommandBindingContextList* GetBindings() override;

    IKeyBindingsPrefs* AsKeyBindings() { return this; }

private:
    IKeyBindingsProvider* fProvider;
};

// The streamer of a preferences component: the parameters, then the 'BnPr' block.
class TPrefsComponentStreamer : public TComponentStreamer {
public:
    TPrefsComponentStreamer() = default;
    static TComponentStreamer* Create();

    // The base's, then the component's IKeyBindingsPrefs; a component without it raises
    // KRErrBadParameter (line 138).
    void SetTarget(IKRUnknown* component) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    // The current table, context, group and binding cleared; 0.
    KRErr Reset();

private:
    TKRCountedPtr<IKeyBindingsPrefs> fPrefs;
    TKRCommandBindingContextList* fTable = nullptr;
    TKRCommandBindingContext* fContext = nullptr;
    TKRCommandBindingGroup* fGroup = nullptr;
    TKRCommandBinding* fBinding = nullptr;
};

// Registers the family 'prfs' (no name, TPrefsComponent::Create, default class 'void',
// value -1, flag 1) and its streamer; the component start-up calls it once.
void KRRegisterPrefsFamily();
