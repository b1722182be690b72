// The data component: a component that serves its class's parameter map, its
// implementation's data block and the user-interface ids the component parts show it
// with, through IComponentParameters and its TParameterData side. The value operations
// by type and the walks over a block are in comsupportui/ComponentParameterData.cpp.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentCompanions.h"
#include "comsupportui/ComponentParameterData.h"

class IKFPart;
class IShTokenStream;
class TComponentDataPart;
class TKFLeafPart;
class TKRStreamBased;
class TKRiostream;

// The 'Node' trees shown for a class with 'XPVW' data and for an unavailable class.
constexpr int16_t KRPreviewUINodeID = 2624;
constexpr int16_t KRUnavailableUINodeID = 2620;

// A parameter data source: the class's parameter map and a data block, each fetched on
// first use and then kept. Slots 0-7 are the value operations by type, 8-10 where the
// map, the block and its declared size come from.
class TParameterData {
public:
    TParameterData() = default;
    virtual ~TParameterData() = default;
    TParameterData(const TParameterData&) = delete;
    TParameterData& operator=(const TParameterData&) = delete;

    // 0: the table's size; an unknown type raises 1032.
    virtual int32_t SizeOfType(uint32_t type);
    // 1: moves the parameter to its part itself and answers true, or leaves it to the
    // caller: 'RGBc' (its three 16-bit channels as they are) and 're64' (shown through
    // a 're32' value) are moved here.
    virtual bool SetPartFromData(IKFPart* part, uint32_t key, uint32_t type, bool notify);
    // 2: the part's value into the parameter at data, through the caller's scratch
    // buffer (the computed block size); true when the stored value changed.
    virtual bool GetDataFromPart(IKFPart* part, uint32_t key, uint32_t type, void* data,
                                 void* buffer);
    // 3: the table's part value type, '****' for an unknown type.
    virtual uint32_t PartValueType(uint32_t type);
    // 4: exactly equal stored values (a float NaN is unequal).
    virtual bool ValuesEqual(uint32_t type, const void* a, const void* b);
    // 5: a deep copy into a destination that holds a value of the type.
    virtual void CopyValue(uint32_t type, void* destination, const void* source);
    // 6, 7: an empty value made in raw storage, and a value destroyed.
    virtual void InitValue(uint32_t type, void* storage);
    virtual void FreeValue(uint32_t type, void* storage);
    // 8-10
    virtual TParameterList* GetDescription() = 0;
    virtual void* GetData() = 0;
    // Negative when the owner declares none.
    virtual int32_t GetDeclaredSize() = 0;

    // The map, and the block (asked only of a map with an entry); kept once fetched.
    TParameterList* GetMap();
    void* GetBlock();
    // Both fetched anew at their next use.
    void DropCachedData();
    // How far a walk over the block may go: its declared size when that is not
    // negative, else no limit (-1).
    int32_t GetBlockLimit();
    // The key's place within the block's limit; type 'void' when it has none.
    TParameterSlot FindSlot(uint32_t key);

    // KRErrInvalidArgument for a key without a place in the block.
    KRErr GetParameterAddress(uint32_t key, void** address);
    KRErr GetParameterValue(uint32_t key, void* value);
    KRErr SetParameter(uint32_t key, const void* value);
    // This map over both blocks: false at the first parameter without flag 0x4 whose
    // values differ. Two sources without blocks are equal, one without is not.
    bool DataEquals(TParameterData& other);

protected:
    // SetParameter's store into a slot of the block.
    void StoreValue(uint32_t type, void* slot, const void* value);

    TParameterList* fDescription = nullptr;
    void* fDataRecord = nullptr;
};

class IComponentParameters : public IKRUnknown {
public:
    // 1-3
    virtual uint32_t GetFamilyID() = 0;
    virtual uint32_t GetClassID() = 0;
    virtual KRErr GetName(TKRString& name) = 0;
    // 4: the stored value copied out; a key the map lacks is the implementation's.
    virtual KRErr GetValue(uint32_t key, void* value) = 0;
    // 5: a key the map lacks goes to the implementation; Notify(notify, false) follows
    // in every case. KRErrInvalidArgument when neither took the value.
    virtual KRErr SetValue(uint32_t key, const void* value, bool notify) = 0;
    // 6: KRErrNoImplementation for a key the map lacks.
    virtual KRErr GetParameterType(uint32_t key, uint32_t* type) = 0;
    virtual int32_t GetParameterCount() = 0;
    virtual KRErr GetParameterEntry(int32_t index, TParameterEntry* entry) = 0;
    // 9: the implementation's data-changed notice when asked, every bound part filled
    // from the data, and when broadcast each of them sends value changed (5).
    virtual KRErr Notify(bool callImplementation, bool broadcast) = 0;
    // 10: the implementation's data record; null without implementation.
    virtual void* GetData() = 0;
    // 11: the implementation's 'Node' id; -1 for no user interface; 0 or below the class's.
    virtual int16_t GetUINodeID() = 0;
    // 12: 2624 for a class with 'XPVW' data, 2620 for an unavailable one, else slot 11.
    virtual int16_t GetEffectiveUINodeID() = 0;
    // 13: the 'Node' tree of slot 12 (when not 0), its module's resources current.
    virtual KRErr LoadUI(TKRCountedPtr<IKFPart>* part) = 0;
    // 14: false for null; the same class, equal blocks and implementations that agree.
    virtual bool Equals(IComponentParameters* other) = 0;
    virtual KRErr GetValueAddress(uint32_t key, void** address) = 0;
    // 16: a component of the same class holding a copy of the parameters.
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
    // TComponent::CopyClassAndImplementationTo) and a copy of the parameters.
    void CreateInstanceOfSameClass(TKRCountedPtr<IComponent>& out) override;
    // Every component array of the block emptied, every component and interface
    // pointer released and cleared, before the implementation goes.
    void FinalRelease() override;

    // The options, the copied bits of the state word and every parameter of the
    // source's map from its block into this one's, then Notify(true, false).
    void CopyParametersFrom(TDataComponent& source);

    // ---- TParameterData
    TParameterList* GetDescription() override;
    // Both the clone side and the implementation present: the implementation's record.
    // (Also slot 10 of IComponentParameters.)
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
    KRErr LoadUI(TKRCountedPtr<IKFPart>* part) override;
    bool Equals(IComponentParameters* other) override;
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
    void SetStateWord(uint16_t state) { fState = state; }
    // The parts bound to the component, which add and remove themselves.
    void AddListener(TComponentDataPart* part);
    void RemoveListener(TComponentDataPart* part);
    const TKRArray<TComponentDataPart*>& GetListeners() const { return fListeners; }

    // The component behind a parameters interface, when it is a data component.
    static TDataComponent* FromParameters(IComponentParameters* parameters);

private:
    uint8_t fOptions;
    uint16_t fState;
    IComponentClone* fClone;
    TKRArray<TComponentDataPart*> fListeners;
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
