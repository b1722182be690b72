// The data component's fields, interfaces and user-interface ids; the binding record,
// the token call-back and the equality tests by value type.
#include "sharedimplementation/ParameterComponent.h"

#include <cstring>

#include "KRException.h"
#include "KRStreamBased.h"
#include "KRVector.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "parts/KFLeafPart.h"
#include "sharedimplementation/ShTokenStream.h"

// ---- the value operations by type, filled by the component user-interface library

int32_t TParameterData::SizeOfType(uint32_t) { throw TKRException(KRErrInterfaceNotImplemented); }

bool TParameterData::SetPartFromData(TKFLeafPart*, uint32_t, uint32_t, bool)
{
    throw TKRException(KRErrInterfaceNotImplemented);
}

bool TParameterData::GetDataFromPart(TKFLeafPart*, uint32_t, uint32_t, void*, void*)
{
    throw TKRException(KRErrInterfaceNotImplemented);
}

uint32_t TParameterData::PartValueType(uint32_t)
{
    throw TKRException(KRErrInterfaceNotImplemented);
}

bool TParameterData::ValuesEqual(uint32_t, const void*, const void*)
{
    throw TKRException(KRErrInterfaceNotImplemented);
}

void TParameterData::CopyValue(uint32_t, void*, const void*)
{
    throw TKRException(KRErrInterfaceNotImplemented);
}

void TParameterData::InitValue(uint32_t, void*)
{
    throw TKRException(KRErrInterfaceNotImplemented);
}

void TParameterData::FreeValue(uint32_t, void*)
{
    throw TKRException(KRErrInterfaceNotImplemented);
}

// ---- the data component

TDataComponent::TDataComponent() : fOptions(0x01), fState(0x0001), fClone(nullptr) {}

TDataComponent::~TDataComponent() { fClone = nullptr; }

void TDataComponent::Create(TKRCountedPtr<TComponent>& out)
{
    TKRCountedPtrOut<TComponent>(&out).AdoptNew(new TDataComponent);
}

KRErr TDataComponent::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IComponentParameters || id == IID_IComponentParameters2)
        return KRAnswerInterface<IComponentParameters>(slot, this);
    return TComponent::QueryInterface(id, slot);
}

uint32_t TDataComponent::AddRef() { return TComponent::AddRef(); }
uint32_t TDataComponent::Release() { return TComponent::Release(); }
uint32_t TDataComponent::GetFamilyID() { return TComponent::GetFamilyID(); }
uint32_t TDataComponent::GetClassID() { return TComponent::GetClassID(); }
KRErr TDataComponent::GetName(TKRString& name) { return TComponent::GetName(name); }

void TDataComponent::SetImplementation(IKRUnknown* implementation)
{
    TComponent::SetImplementation(implementation);
    fClone = nullptr;
    IKRUnknown* held = GetImplementation();
    if (!held)
        return;
    TKRCountedPtr<IComponentClone> clone;
    if (held->QueryInterface(IID_IComponentClone, &clone) == KRNoErr && clone) {
        // Kept without a reference: the one the query added goes with the cell.
        fClone = clone.Get();
    }
}

void TDataComponent::CreateInstanceOfSameClass(TKRCountedPtr<IComponent>& out)
{
    TKRCountedPtrOut<IComponent> cell(&out);
    auto* copy = new TDataComponent;
    try {
        CopyClassAndImplementationTo(copy);
    } catch (...) {
        copy->Release();
        throw;
    }
    cell.AdoptNew(static_cast<IComponent*>(copy));
}

TParameterList* TDataComponent::GetDescription()
{
    if (!fDescription) {
        if (TComponentClass* record = GetClassRecord())
            fDescription = record->GetParameterList();
    }
    return fDescription;
}

void* TDataComponent::GetData()
{
    if (!fClone || !GetImplementation())
        return nullptr;
    try {
        return fClone->GetParameterRecord();
    } catch (const TKRException& e) {
        throw TKRException(e);
    }
}

int32_t TDataComponent::GetDeclaredSize() { return fClone ? fClone->GetParameterRecordSize() : 0; }

KRErr TDataComponent::GetValue(uint32_t, void*) { return KRErrInterfaceNotImplemented; }
KRErr TDataComponent::SetValue(uint32_t, const void*, bool) { return KRErrInterfaceNotImplemented; }
KRErr TDataComponent::GetParameterType(uint32_t, uint32_t*) { return KRErrInterfaceNotImplemented; }
int32_t TDataComponent::GetParameterCount() { return KRErrInterfaceNotImplemented; }
KRErr TDataComponent::GetParameterEntry(int32_t, TParameterEntry*)
{
    return KRErrInterfaceNotImplemented;
}
KRErr TDataComponent::Notify(bool, bool) { return KRErrInterfaceNotImplemented; }
KRErr TDataComponent::LoadUI(TKRCountedPtr<IKRUnknown>*) { return KRErrInterfaceNotImplemented; }
KRErr TDataComponent::Equals(IComponentParameters*) { return KRErrInterfaceNotImplemented; }
KRErr TDataComponent::GetValueAddress(uint32_t, void**) { return KRErrInterfaceNotImplemented; }
KRErr TDataComponent::Clone(TKRCountedPtr<IComponentParameters>*)
{
    return KRErrInterfaceNotImplemented;
}

int16_t TDataComponent::GetUINodeID()
{
    int16_t id = -1;
    {
        TModuleResourceScope scope(static_cast<TComponent*>(this));
        if (fClone) {
            try {
                id = fClone->QueryUIResourceID();
            } catch (const TKRException& e) {
                throw TKRException(e);
            }
        }
    }
    if (id == -1 || id > 0)
        return id;
    TComponentClass* record = GetClassRecord();
    if (!record)
        return id;
    const uint32_t first = record->GetUIValues()[0];
    return first != 0 ? static_cast<int16_t>(first & 0xFFFF) : record->GetResourceID();
}

int16_t TDataComponent::GetEffectiveUINodeID()
{
    if (TComponentClass* record = GetClassRecord()) {
        if (record->HasXPVWData())
            return KRPreviewUINodeID;
        if (!record->IsAvailable())
            return KRUnavailableUINodeID;
    }
    // Through the table: a derived component's own id counts.
    IComponentParameters* side = this;
    return side->GetUINodeID();
}

void TDataComponent::SetOption0(uint32_t on)
{
    fOptions = static_cast<uint8_t>((fOptions & ~0x01) | (on & 0x01));
}

void TDataComponent::SetOption1(uint32_t on)
{
    fOptions = static_cast<uint8_t>((fOptions & ~0x02) | ((on & 0x01) << 1));
}

int32_t TDataComponent::GetUINodeID32()
{
    TComponentClass* record = GetClassRecord();
    if (!fClone || fClone->SupportsAlternateUIValue() == KRErrInterfaceNotImplemented)
        return record ? static_cast<int32_t>(record->GetUIValues()[1]) : -1;
    return static_cast<int16_t>(fClone->QueryAlternateUIValue());
}

uint8_t TDataComponent::HasSubComponents()
{
    TComponentClass* record = GetClassRecord();
    return record ? static_cast<uint8_t>(record->GetUIFlag()) : 1;
}

uint32_t TDataComponent::GetAlternativeUINodeID()
{
    TComponentClass* record = GetClassRecord();
    return record ? record->GetUIValues()[2] : 0;
}

// ---- the binding record

KRErr TComponentUIBinding::Bind(IComponentClone* clone, TDataComponent* component)
{
    if (!clone) {
        implementation = nullptr;
        prepared = 0;
        bound = 0;
        return KRNoErr;
    }
    clone->SetBinding(this);
    prepared = clone->PrepareBinding(0, 0, 0) != KRErrInterfaceNotImplemented ? 1 : 0;
    const KRErr status =
        clone->BindParameterData(0, component ? component->AsParameters() : nullptr, 0);
    bound = status != KRErrInterfaceNotImplemented ? 1 : 0;
    return status;
}

// ---- the token call-back and the part reader

int32_t KRComponentDataTokenCallback(uint32_t key, IShTokenStream* stream, TKRStreamBased* part)
{
    if (!stream)
        return KRErrInvalidArgument;
    TKRiostream* raw = nullptr;
    if (stream->QueryInterface(IID_ShRawTokenStream, &raw) == KRNoErr && raw && part) {
        part->ReadToken(key, *raw);
        return KRNoErr;
    }
    stream->SkipValue();
    return KRNoErr;
}

void KRReadPartFromTokenStream(TKFLeafPart* part, IShTokenStream* stream)
{
    if (!part || !stream)
        return;
    TKRiostream* raw = nullptr;
    if (stream->QueryInterface(IID_ShRawTokenStream, &raw) != KRNoErr || !raw)
        return;
    static_cast<TKRStreamBased*>(part)->ReadBlock(*raw);
    part->ReadSubParts(*raw);
}

// ---- equality by value type

bool KREqualPointValues(const void* a, const void* b)
{
    int32_t x[2], y[2];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    return x[0] == y[0] && x[1] == y[1];
}

bool KREqualRectValues(const void* a, const void* b)
{
    int32_t x[4], y[4];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    return x[0] == y[0] && x[1] == y[1] && x[2] == y[2] && x[3] == y[3];
}

bool KREqualRGB16Values(const void* a, const void* b)
{
    uint16_t x[3], y[3];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
}

bool KREqualColorValues(const void* a, const void* b)
{
    // Red, green and blue; the fourth float is not compared.
    float p[3], q[3];
    std::memcpy(p, a, sizeof p);
    std::memcpy(q, b, sizeof q);
    return TKRVector3<float>(p[0], p[1], p[2]).IsEqual(TKRVector3<float>(q[0], q[1], q[2]), 0.0f);
}
