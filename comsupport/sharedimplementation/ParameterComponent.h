// The data component: a component that serves its class's parameter list, its
// implementation's parameter record and the user-interface ids the component parts show
// it with, through IComponentParameters and its TParameterData side. The value
// operations of both sides that belong to the component user-interface library answer
// KRErrInterfaceNotImplemented (or raise it) until that library fills them.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentCompanions.h"

class IShTokenStream;
class TKFLeafPart;
class TKRStreamBased;
class TKRiostream;

// The 'Node' trees shown for a class with 'XPVW' data and for an unavailable class.
constexpr int16_t KRPreviewUINodeID = 2624;
constexpr int16_t KRUnavailableUINodeID = 2620;

// The parameter data source: the class's parameter list and the implementation's data
// record, each kept once asked for. Slots 0-7 are the value operations by type.
class TParameterData {
public:
    TParameterData() = default;
    virtual ~TParameterData() = default;
    TParameterData(const TParameterData&) = delete;
    TParameterData& operator=(const TParameterData&) = delete;

    virtual int32_t SizeOfType(uint32_t type);
    virtual bool SetPartFromData(TKFLeafPart* part, uint32_t key, uint32_t type, bool notify);
    virtual bool GetDataFromPart(TKFLeafPart* part, uint32_t key, uint32_t type, void* data,
                                 void* buffer);
    virtual uint32_t PartValueType(uint32_t type);
    virtual bool ValuesEqual(uint32_t type, const void* a, const void* b);
    virtual void CopyValue(uint32_t type, void* destination, const void* source);
    virtual void InitValue(uint32_t type, void* storage);
    virtual void FreeValue(uint32_t type, void* storage);
    // 8-10: the parameter list, the data record and the record's declared size.
    virtual TParameterList* GetDescription() = 0;
    virtual void* GetData() = 0;
    virtual int32_t GetDeclaredSize() = 0;

protected:
    TParameterList* fDescription = nullptr;
    void* fDataRecord = nullptr;
};

class IComponentParameters : public IKRUnknown {
public:
    // 1-3
    virtual uint32_t GetFamilyID() = 0;
    virtual uint32_t GetClassID() = 0;
    virtual KRErr GetName(TKRString& name) = 0;
    // 4-9
    virtual KRErr GetValue(uint32_t key, void* value) = 0;
    virtual KRErr SetValue(uint32_t key, const void* value, bool notify) = 0;
    virtual KRErr GetParameterType(uint32_t key, uint32_t* type) = 0;
    virtual int32_t GetParameterCount() = 0;
    virtual KRErr GetParameterEntry(int32_t index, TParameterEntry* entry) = 0;
    virtual KRErr Notify(bool callImplementation, bool broadcast) = 0;
    // 10: the implementation's data record; null without implementation.
    virtual void* GetData() = 0;
    // 11: the implementation's 'Node' id; -1 for no user interface; 0 or below the class's.
    virtual int16_t GetUINodeID() = 0;
    // 12: 2624 for a class with 'XPVW' data, 2620 for an unavailable one, else slot 11.
    virtual int16_t GetEffectiveUINodeID() = 0;
    // 13-16
    virtual KRErr LoadUI(TKRCountedPtr<IKRUnknown>* part) = 0;
    virtual KRErr Equals(IComponentParameters* other) = 0;
    virtual KRErr GetValueAddress(uint32_t key, void** address) = 0;
    virtual KRErr Clone(TKRCountedPtr<IComponentParameters>* out) = 0;
    // 17-20: two options; only the lowest bit of the argument counts.
    virtual bool GetOption0() = 0;
    virtual void SetOption0(uint32_t on) = 0;
    virtual bool GetOption1() = 0;
    virtual void SetOption1(uint32_t on) = 0;
    // 21: the implementation's alternative value widened, else the class's second 'CPUI'
    // value.
    virtual int32_t GetUINodeID32() = 0;
    // 22, 23: the class's 'CPUI' byte and third value.
    virtual uint8_t HasSubComponents() = 0;
    virtual uint32_t GetAlternativeUINodeID() = 0;
    // 24: the component itself, no reference added.
    virtual IComponent* GetComponent() = 0;
    // 25-28
    virtual int32_t HasTabbedUI() = 0;
    virtual void* GetSecondaryComponent() = 0;
    virtual int16_t GetParameterUINodeID(int32_t slot) = 0;
    virtual KRErr InitAfterCreation() = 0;

protected:
    ~IComponentParameters() = default;
};

class TDataComponent : public TComponent, public TParameterData, public IComponentParameters {
public:
    TDataComponent();
    ~TDataComponent() override;

    // The family's creation function.
    static void Create(TKRCountedPtr<TComponent>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    uint32_t GetFamilyID() override;
    uint32_t GetClassID() override;
    KRErr GetName(TKRString& name) override;
    using TComponent::GetName;
    // The base's, then the implementation's IComponentClone side kept without a
    // reference (the component's own reference keeps it alive).
    void SetImplementation(IKRUnknown* implementation) override;
    // A new data component of the same class with its implementation (see
    // TComponent::CopyClassAndImplementationTo).
    void CreateInstanceOfSameClass(TKRCountedPtr<IComponent>& out) override;

    // ---- TParameterData
    TParameterList* GetDescription() override;
    // Both the clone side and the implementation present: the implementation's record.
    void* GetData() override;
    int32_t GetDeclaredSize() override;

    // ---- IComponentParameters
    KRErr GetValue(uint32_t key, void* value) override;
    KRErr SetValue(uint32_t key, const void* value, bool notify) override;
    KRErr GetParameterType(uint32_t key, uint32_t* type) override;
    int32_t GetParameterCount() override;
    KRErr GetParameterEntry(int32_t index, TParameterEntry* entry) override;
    KRErr Notify(bool callImplementation, bool broadcast) override;
    int16_t GetUINodeID() override;
    int16_t GetEffectiveUINodeID() override;
    KRErr LoadUI(TKRCountedPtr<IKRUnknown>* part) override;
    KRErr Equals(IComponentParameters* other) override;
    KRErr GetValueAddress(uint32_t key, void** address) override;
    KRErr Clone(TKRCountedPtr<IComponentParameters>* out) override;
    bool GetOption0() override { return (fOptions & 0x01) != 0; }
    void SetOption0(uint32_t on) override;
    bool GetOption1() override { return (fOptions & 0x02) != 0; }
    void SetOption1(uint32_t on) override;
    int32_t GetUINodeID32() override;
    uint8_t HasSubComponents() override;
    uint32_t GetAlternativeUINodeID() override;
    IComponent* GetComponent() override { return this; }
    int32_t HasTabbedUI() override { return 0; }
    void* GetSecondaryComponent() override { return nullptr; }
    int16_t GetParameterUINodeID(int32_t) override { return -1; }
    KRErr InitAfterCreation() override { return KRNoErr; }

    IComponentParameters* AsParameters() { return this; }
    IComponentClone* GetCloneSide() const { return fClone; }
    uint16_t GetStateWord() const { return fState; }
    TKRArray<void*>& GetListeners() { return fListeners; }

private:
    uint8_t fOptions;
    uint16_t fState;
    IComponentClone* fClone;
    TKRArray<void*> fListeners;
};

// Keeps a component user-interface part's binding to its component's implementation.
struct TComponentUIBinding {
    IComponentClone* implementation = nullptr;
    uint8_t prepared = 0;
    uint8_t bound = 0;

    // Hands the record and the component's parameters to the implementation; its
    // BindParameterData status. Without implementation: everything cleared, 0.
    KRErr Bind(IComponentClone* implementation, TDataComponent* component);
};

// Hands a key that belongs to the part back to it: over the token stream's raw stream
// when it has one and a part is given, else the value is skipped.
int32_t KRComponentDataTokenCallback(uint32_t key, IShTokenStream* stream, TKRStreamBased* part);
// The part's own block and then its sub-parts, from the token stream's raw stream;
// nothing without one.
void KRReadPartFromTokenStream(TKFLeafPart* part, IShTokenStream* stream);

// Equality by value type: 'poit', 'rect', 'RGBc' and 'colo' (its first three floats,
// exactly).
bool KREqualPointValues(const void* a, const void* b);
bool KREqualRectValues(const void* a, const void* b);
bool KREqualRGB16Values(const void* a, const void* b);
bool KREqualColorValues(const void* a, const void* b);
