// The data component's fields, interfaces, parameters by key, comparison, copies and
// user-interface ids; the binding record, the token call-back and the equality tests
// by value type.
#include "sharedimplementation/ParameterComponent.h"

#include <cstring>

#include "KRException.h"
#include "KRStreamBased.h"
#include "KRVector.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "comsupportui/ComponentDataPart.h"
#include "core/KFCode.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ShTokenStream.h"

// ---- the data component

TDataComponent::TDataComponent() : fOptions(0x01), fState(0x0001), fClone(nullptr) {}

// fClone carries no reference of its own, so it is only cleared and not released.
TDataComponent::~TDataComponent() { fClone = nullptr; }

void TDataComponent::Create(TKRCountedPtr<TComponent>& out)
{
    TKRCountedPtrOut<TComponent>(&out).AdoptNew(new TDataComponent);
}

// Both parameter interface ids get the same IComponentParameters side of the object; other ids are
// left to TComponent.
KRErr TDataComponent::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IComponentParameters || id == IID_IComponentParameters2)
        return KRAnswerInterface<IComponentParameters>(slot, this);
    return TComponent::QueryInterface(id, slot);
}

// The object is reached both as a TComponent and as an IComponentParameters. These forwards make
// both sides share TComponent's one reference count and identity.
uint32_t TDataComponent::AddRef() { return TComponent::AddRef(); }
uint32_t TDataComponent::Release() { return TComponent::Release(); }
uint32_t TDataComponent::GetFamilyID() { return TComponent::GetFamilyID(); }
uint32_t TDataComponent::GetClassID() { return TComponent::GetClassID(); }
KRErr TDataComponent::GetName(TKRString& name) { return TComponent::GetName(name); }

void TDataComponent::SetImplementation(IKRUnknown* implementation)
{
    TComponent::SetImplementation(implementation);
    // Cleared before the new implementation is asked, so one that lacks IComponentClone, or a null
    // one, does not leave the pointer of its predecessor behind.
    fClone = nullptr;
    DropCachedData();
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
        // The cell has not adopted the copy yet, so its one reference is given up here.
        copy->Release();
        throw;
    }
    cell.AdoptNew(static_cast<IComponent*>(copy));
    // Runs after the cell has adopted the copy, so an exception from it leaves the copy owned by
    // the caller's pointer.
    copy->CopyParametersFrom(*this);
}

TParameterList* TDataComponent::GetDescription()
{
    TComponentClass* record = GetClassRecord();
    return record ? record->GetParameterList() : nullptr;
}

// Null means there is no implementation, or one that does not offer IComponentClone.
void* TDataComponent::GetData()
{
    if (!fClone || !GetImplementation())
        return nullptr;
    try {
        return fClone->GetParameterRecord();
    } catch (const TKRException& e) {
        // Starts a new exception of exactly type TKRException: the code travels on, while anything
        // a derived class added does not.
        throw TKRException(e);
    }
}

int32_t TDataComponent::GetDeclaredSize() { return fClone ? fClone->GetParameterRecordSize() : 0; }

// ---- the parameters by key

KRErr TDataComponent::GetValue(uint32_t key, void* value)
{
    if (GetParameterValue(key, value) == KRNoErr)
        return KRNoErr;
    // A key that the map declares is answered from the block or not at all. Only undeclared keys
    // go on to the implementation's extra values, so those cannot shadow a declared parameter.
    if (KRFindParameter(GetMap(), key).entry)
        return KRErrInvalidArgument;
    if (fClone && GetImplementation()) {
        TModuleResourceScope scope(static_cast<TComponent*>(this));
        if (fClone->GetExtraValue(key, value) == KRNoErr)
            return KRNoErr;
    }
    return KRErrInvalidArgument;
}

// Uses the same fallback as GetValue: the implementation gets the value only if the map does not
// declare the key.
KRErr TDataComponent::SetValue(uint32_t key, const void* value, bool notify)
{
    KRErr status = SetParameter(key, value);
    if (status != KRNoErr && !KRFindParameter(GetMap(), key).entry && fClone &&
        GetImplementation()) {
        TModuleResourceScope scope(static_cast<TComponent*>(this));
        if (fClone->SetExtraValue(key, value) == KRNoErr)
            status = KRNoErr;
    }
    // The argument notify decides only whether the implementation's DataChanged is called. The
    // listeners are refreshed in either case, also after a value was refused, which brings the
    // parts back to the data as it stands.
    Notify(notify, false);
    return status == KRNoErr ? KRNoErr : KRErrInvalidArgument;
}

KRErr TDataComponent::GetParameterType(uint32_t key, uint32_t* type)
{
    const TParameterSlot slot = KRFindParameter(GetMap(), key);
    if (!slot.entry)
        return KRErrNoImplementation;
    // The type may be null, which turns the call into a plain test of whether the key is declared.
    if (type)
        *type = slot.type;
    return KRNoErr;
}

int32_t TDataComponent::GetParameterCount()
{
    TParameterList* map = GetMap();
    return map ? static_cast<int32_t>(map->GetCount()) : 0;
}

KRErr TDataComponent::GetParameterEntry(int32_t index, TParameterEntry* entry)
{
    TParameterList* map = GetMap();
    // A negative index is ruled out before the cast, which would otherwise turn it into a large
    // unsigned number. Valid indexes run from 0 to GetParameterCount() - 1.
    if (!map || index < 0 || static_cast<uint32_t>(index) >= map->GetCount() || !entry)
        return KRErrInvalidArgument;
    *entry = (*map)[static_cast<uint32_t>(index)];
    return KRNoErr;
}

KRErr TDataComponent::GetValueAddress(uint32_t key, void** address)
{
    return GetParameterAddress(key, address);
}

// The implementation hears of the change first, so the parts read data it has already had a chance
// to adjust. Errors leave as exceptions; the returned code is KRNoErr.
KRErr TDataComponent::Notify(bool callImplementation, bool broadcast)
{
    TModuleResourceScope scope(static_cast<TComponent*>(this));
    try {
        if (callImplementation && fClone && GetImplementation())
            fClone->DataChanged();
        // A part may leave the list while it is filled: the list is walked as it was.
        TKRArray<TComponentDataPart*> listeners;
        for (uint32_t i = 0; i < fListeners.GetCount(); ++i)
            if (!listeners.Append(fListeners[i]))
                KR_THROW(KRErrOutOfMemory);
        for (uint32_t i = 0; i < listeners.GetCount(); ++i)
            listeners[i]->UpdatePartsFromData(true);
        // A second pass, so that no message goes up before every part shows the new data.
        if (broadcast)
            for (uint32_t i = 0; i < listeners.GetCount(); ++i)
                listeners[i]->SendMessageUp(KFPartMessageValueChanged, 0);
    } catch (const TKRException& e) {
        throw TKRException(e);
    }
    return KRNoErr;
}

// A part is held at most once, so it is updated once per change and a single RemoveListener is
// enough.
void TDataComponent::AddListener(TComponentDataPart* part)
{
    for (uint32_t i = 0; i < fListeners.GetCount(); ++i)
        if (fListeners[i] == part)
            return;
    if (!fListeners.Append(part))
        KR_THROW(KRErrOutOfMemory);
}

void TDataComponent::RemoveListener(TComponentDataPart* part)
{
    for (uint32_t i = 0; i < fListeners.GetCount(); ++i)
        if (fListeners[i] == part) {
            // Returning straight after the removal is right because AddListener admits no
            // duplicates. A part that is not in the list is ignored.
            fListeners.RemoveElements(i, 1);
            return;
        }
}

TDataComponent* TDataComponent::FromParameters(IComponentParameters* parameters)
{
    // Gives null for an implementation of the interface by some other class, which Equals then
    // treats as unequal.
    return parameters ? dynamic_cast<TDataComponent*>(parameters) : nullptr;
}

// ---- interface, comparison and copies

KRErr TDataComponent::LoadUI(TKRCountedPtr<IKFPart>* part)
{
    if (!part)
        return KRErrInvalidArgument;
    *part = nullptr;
    IComponentParameters* side = this;
    // Called through the interface so that an override in a derived component takes effect.
    const int16_t id = side->GetEffectiveUINodeID();
    // An id of 0 means there is no interface to load: success, with a null part.
    if (id == 0)
        return KRNoErr;
    TKRCountedPtr<TKFLeafPart> loaded;
    {
        TModuleResourceScope scope(static_cast<TComponent*>(this));
        KFLoadPartFromResource(KFCode("Node"), id, &loaded, false);
    }
    // A load that yields nothing also ends in KRNoErr, so callers have to test the part and not
    // only the code.
    if (loaded)
        *part = loaded->AsPart();
    return KRNoErr;
}

bool TDataComponent::Equals(IComponentParameters* other)
{
    TDataComponent* that = FromParameters(other);
    if (!that)
        return false;
    if (that == this)
        return true;
    // If either side has no implementation, the parameters alone decide and the classes are not
    // compared.
    if (!GetImplementation() || !that->GetImplementation())
        return DataEquals(*that);
    if (GetClassRecord() != that->GetClassRecord() || !DataEquals(*that))
        return false;
    if (fClone && that->fClone) {
        const KRErr verdict = fClone->CompareImplementation(that->fClone);
        // By now class and parameters match, so an implementation that offers no comparison of its
        // own counts as equal.
        return verdict == KRNoErr || verdict == KRErrInterfaceNotImplemented;
    }
    return true;
}

KRErr TDataComponent::Clone(TKRCountedPtr<IComponentParameters>* out)
{
    if (!out)
        return KRErrInvalidArgument;
    *out = nullptr;
    TKRCountedPtr<IComponent> copy;
    CreateInstanceOfSameClass(copy);
    if (!copy)
        return KRErrNoImplementation;
    // The query gives the caller its own reference; the one held by the local pointer ends with
    // this method.
    return copy->QueryInterface(IID_IComponentParameters, out);
}

void TDataComponent::CopyParametersFrom(TDataComponent& source)
{
    // Only the low two option bits and the low four state bits come from the source; the rest
    // stay. With options 0x05 here and 0x02 in the source, the result is 0x06.
    fOptions = static_cast<uint8_t>((fOptions & ~0x03) | (source.fOptions & 0x03));
    fState = static_cast<uint16_t>((fState & ~0x000F) | (source.fState & 0x000F));
    DropCachedData();
    uint8_t* to = static_cast<uint8_t*>(GetBlock());
    const uint8_t* from = static_cast<const uint8_t*>(source.GetBlock());
    // Two components may answer with the same block, in which case there is nothing to copy.
    if (to && from && to != from) {
        // Neither block is walked past what it declares.
        int32_t limit = source.GetBlockLimit();
        const int32_t mine = GetBlockLimit();
        // A negative limit means none is declared, so the smaller declared one wins: 40 and 32
        // give 32, and -1 and 32 also give 32.
        if (mine >= 0 && (limit < 0 || mine < limit))
            limit = mine;
        // The source's map supplies the offsets for both blocks, so this relies on the two
        // components having the same parameter layout.
        TParameterWalk walk(source.GetMap(), limit);
        TParameterSlot slot;
        while (walk.Next(slot))
            CopyValue(slot.type, to + slot.offset, from + slot.offset);
    }
    // Reached even when no values were copied, since the option and state bits may have changed.
    Notify(true, false);
}

void TDataComponent::FinalRelease()
{
    // The block is plain bytes to the walk, so references stored in it have to be given up by type
    // here, before the base class's final release.
    if (uint8_t* block = static_cast<uint8_t*>(GetBlock())) {
        TParameterWalk walk(GetMap(), GetBlockLimit());
        TParameterSlot slot;
        while (walk.Next(slot)) {
            void* at = block + slot.offset;
            if (slot.type == KRParameterComponents || slot.type == KRParameterSubComponents) {
                static_cast<TKRCountedPtrArray<IComponentParameters>*>(at)->Clear();
            } else if (slot.type == KRParameterComponent || slot.type == KRParameterUnknown) {
                IKRUnknown* held = nullptr;
                std::memcpy(&held, at, sizeof held);
                // The slot is emptied before the release, so code that runs during it finds null
                // and not a pointer on its way out.
                std::memset(at, 0, sizeof held);
                if (held)
                    held->Release();
            }
        }
    }
    DropCachedData();
    TComponent::FinalRelease();
}

int16_t TDataComponent::GetUINodeID()
{
    // Stays -1 when there is no clone interface to ask, and is then returned as it is.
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
    // The implementation's answer is final if it is -1 or positive. With 0, or another negative
    // value, the class record decides.
    if (id == -1 || id > 0)
        return id;
    TComponentClass* record = GetClassRecord();
    if (!record)
        return id;
    const uint32_t first = record->GetUIValues()[0];
    // Only the low 16 bits of the first value are the id: 0x000103E8 gives 1000. A value of 0
    // falls back to the class's resource id.
    return first != 0 ? static_cast<int16_t>(first & 0xFFFF) : record->GetResourceID();
}

int16_t TDataComponent::GetEffectiveUINodeID()
{
    // The class record can override the component's own id. Preview data is tested first, so it
    // wins over a class that is also unavailable.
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

// Only the lowest bit of the argument counts, so 2 clears the option just as 0 does.
void TDataComponent::SetOption0(uint32_t on)
{
    fOptions = static_cast<uint8_t>((fOptions & ~0x01) | (on & 0x01));
}

void TDataComponent::SetOption1(uint32_t on)
{
    // The argument's lowest bit moves to bit 1: both 1 and 3 set 0x02. This and the bit of
    // SetOption0 are the two that CopyParametersFrom takes over.
    fOptions = static_cast<uint8_t>((fOptions & ~0x02) | ((on & 0x01) << 1));
}

int32_t TDataComponent::GetUINodeID32()
{
    TComponentClass* record = GetClassRecord();
    // Without an alternate value from the implementation, the class record's second value is used,
    // or -1 if there is no record.
    if (!fClone || fClone->SupportsAlternateUIValue() == KRErrInterfaceNotImplemented)
        return record ? static_cast<int32_t>(record->GetUIValues()[1]) : -1;
    // Narrowed to a signed 16-bit id before widening, so 0xFFFF comes back as -1.
    return static_cast<int16_t>(fClone->QueryAlternateUIValue());
}

uint8_t TDataComponent::HasSubComponents()
{
    TComponentClass* record = GetClassRecord();
    // A component without a class record answers 1.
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
    // A null clone is how a binding is undone: the record is emptied and the call succeeds.
    if (!clone) {
        implementation = nullptr;
        prepared = 0;
        bound = 0;
        return KRNoErr;
    }
    clone->SetBinding(this);
    // Both flags record whether the implementation supports the call, not whether it succeeded.
    // Any code but KRErrInterfaceNotImplemented sets them, so the returned status must be checked
    // separately.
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
    // The component's module called us: a failed read comes back as its code, never
    // as an exception through the module's frames.
    try {
        TKRiostream* raw = nullptr;
        // The value is either read by the part or skipped, so that the token does not stay unread
        // in the stream.
        if (stream->QueryInterface(IID_ShRawTokenStream, &raw) == KRNoErr && raw && part)
            part->ReadToken(key, *raw);
        else
            stream->SkipValue();
    } catch (const TKRException& e) {
        return e.GetCode();
    }
    return KRNoErr;
}

void KRReadPartFromTokenStream(TKFLeafPart* part, IShTokenStream* stream)
{
    if (!part || !stream)
        return;
    TKRiostream* raw = nullptr;
    if (stream->QueryInterface(IID_ShRawTokenStream, &raw) != KRNoErr || !raw)
        return;
    // The part's own block comes before its sub-parts in the stream, so the two reads cannot
    // change places. Unlike the call-back above, this function lets exceptions through.
    static_cast<TKRStreamBased*>(part)->ReadBlock(*raw);
    part->ReadSubParts(*raw);
}

// ---- equality by value type

bool KREqualPointValues(const void* a, const void* b)
{
    int32_t x[2], y[2];
    // The values are copied out because a and b are untyped addresses, and memcpy needs no
    // particular alignment of them.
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
    // A tolerance of 0 is passed, so nearly equal colours are not meant to match.
    return TKRVector3<float>(p[0], p[1], p[2]).IsEqual(TKRVector3<float>(q[0], q[1], q[2]), 0.0f);
}
