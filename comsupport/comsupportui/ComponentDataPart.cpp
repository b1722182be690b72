/*
 * Carries parameter values between data blocks and the parts bound to their keys. BindParts notes
 * which child part answers which key; UpdatePartsFromData walks every source's map and hands each
 * value found in its block to the bound part, and UpdateDataFromParts walks the same slots to
 * store what the parts answer. Bindings come from one source's map but serve all sources, matched
 * by key. The busy byte, set while parts are being filled, turns away a further transfer in either
 * direction.
 */
#include "comsupportui/ComponentDataPart.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

// One scratch buffer of a block's computed size for a whole walk.
class TScratchBuffer {
public:
    // A map without entries has size 0; asking for at least one byte means that an empty block is
    // never requested.
    explicit TScratchBuffer(int32_t size)
        : fBytes(static_cast<uint8_t*>(KRAllocate(static_cast<size_t>(size > 0 ? size : 1))))
    {
        if (!fBytes)
            KR_THROW(KRErrOutOfMemory);
    }
    ~TScratchBuffer() { KRFree(fBytes); }
    TScratchBuffer(const TScratchBuffer&) = delete;
    TScratchBuffer& operator=(const TScratchBuffer&) = delete;
    void* Get() const { return fBytes; }

private:
    uint8_t* fBytes;
};

// Clears the busy byte however the filling ends.
class TBusyScope {
public:
    // Holds a reference to the byte, so the scope must not outlive the part that owns it.
    explicit TBusyScope(uint8_t& busy) : fBusy(busy) { fBusy = 1; }
    ~TBusyScope() { fBusy = 0; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    uint8_t& fBusy;
};

} // namespace

TComponentDataPart::TComponentDataPart() : fBusy(0) {}

TComponentDataPart::~TComponentDataPart()
{
    fBindings.SetCount(0);
    fSources.SetCount(0);
}

void TComponentDataPart::Create(TKRCountedPtr<TComponentDataPart>& out)
{
    TKRCountedPtrOut<TComponentDataPart>(&out).AdoptNew(new TComponentDataPart);
}

KRErr TComponentDataPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_TComponentDataPart)
        return KRAnswerInterface<TComponentDataPart>(slot, this);
    return TKFNodePart::QueryInterface(id, slot);
}

KRErr TComponentDataPart::BindParts(TParameterData* source)
{
    // The old bindings go before the map is looked at, so a null source or one without a map
    // leaves nothing bound.
    fBindings.SetCount(0);
    TParameterList* map = source ? source->GetMap() : nullptr;
    if (!map)
        return KRNoErr;
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = 0; i < map->GetCount(); ++i) {
        const uint32_t key = (*map)[i].key;
        // An entry with key 0 stays unbound: its value keeps its room in the block but is neither
        // shown nor read back.
        if (key == 0)
            continue;
        for (uint32_t c = 0; c < children.GetCount(); ++c) {
            TKFLeafPart* found =
                children[c] ? children[c]->FindPartByIDPtr(static_cast<int32_t>(key), nullptr)
                            : nullptr;
            if (!found)
                continue;
            // Two entries with the same key give two bindings; BoundPart answers with the first.
            if (!fBindings.Append(TBinding{key, found->AsPart()}))
                KR_THROW(KRErrOutOfMemory);
            break;
        }
    }
    return KRNoErr;
}

void TComponentDataPart::AppendDataSource(TParameterData* source)
{
    if (!fSources.Append(source))
        KR_THROW(KRErrOutOfMemory);
}

void TComponentDataPart::SetDataSource(TParameterData* source, bool notify)
{
    // The old sources go even when the new one is null; the parts then keep showing what they last
    // got.
    ClearDataSources();
    if (!source)
        return;
    AppendDataSource(source);
    // Only shown: a control that rounds or clamps must not change the record before
    // the person applies (a cancelled preferences page leaves it as it was).
    UpdatePartsFromData(notify);
}

IKFPart* TComponentDataPart::BoundPart(uint32_t key) const
{
    // Null is an ordinary answer: the walks skip an entry whose key no part is bound to.
    for (uint32_t i = 0; i < fBindings.GetCount(); ++i)
        if (fBindings[i].key == key)
            return fBindings[i].part;
    return nullptr;
}

void TComponentDataPart::FindBoundPart(uint32_t key, TKRCountedPtr<IKFPart>& out)
{
    out = BoundPart(key);
}

void TComponentDataPart::SetMultiValueMode(bool on)
{
    for (uint32_t i = 0; i < fBindings.GetCount(); ++i) {
        IKFPart* part = fBindings[i].part;
        part->SetMultipleValueMode(on);
        // The pass begun here stays open until EndMultipleValuePass; UpdatePartsFromData closes it
        // at the last source.
        if (on)
            part->BeginMultipleValuePass();
    }
}

void TComponentDataPart::SendMessageUp(uint32_t code, intptr_t data)
{
    KFPassMessageToNext(this, code, this, data);
    KFNotifyListeners(this, code, this, data);
}

void TComponentDataPart::UpdatePartsFromData(bool notify)
{
    if (fSources.GetCount() == 0 || fBusy)
        return;
    const bool several = fSources.GetCount() > 1;
    // A part being filled may cause a call back into this object; both transfers return at once
    // while the byte is set, so half-filled parts are not read back.
    TBusyScope busy(fBusy);
    SetMultiValueMode(several);
    for (uint32_t i = 0; i < fSources.GetCount(); ++i) {
        TParameterData* source = fSources[i];
        // True for the final one of several sources: with three, at i = 2. A single source begins
        // no pass, so it must not end one.
        const bool last = several && i + 1 == fSources.GetCount();
        TParameterList* map = source->GetMap();
        uint8_t* block = static_cast<uint8_t*>(source->GetBlock());
        if (map && block) {
            TParameterWalk walk(map, source->GetBlockLimit());
            TParameterSlot slot;
            while (walk.Next(slot)) {
                IKFPart* part = BoundPart(slot.entry->key);
                if (!part)
                    continue;
                const uint32_t shown = source->PartValueType(slot.type);
                // The source itself serves the types whose stored form needs converting; false
                // means that the part can take the block's bytes directly, labelled with the
                // part's value type.
                if (!source->SetPartFromData(part, slot.entry->key, slot.type, notify))
                    part->SetValue(block + slot.offset, shown, notify, false);
                if (last)
                    part->EndMultipleValuePass(shown);
            }
        } else if (map && last) {
            // A last source with a map but no block has no values to give, yet the passes begun
            // above must still be ended for its entries.
            for (uint32_t e = 0; e < map->GetCount(); ++e)
                if (IKFPart* part = BoundPart((*map)[e].key))
                    part->EndMultipleValuePass(source->PartValueType((*map)[e].type));
        }
    }
}

bool TComponentDataPart::UpdateDataFromParts()
{
    if (fSources.GetCount() == 0 || fBusy)
        return false;
    bool changed = false;
    for (uint32_t i = 0; i < fSources.GetCount(); ++i) {
        TParameterData* source = fSources[i];
        TParameterList* map = source->GetMap();
        uint8_t* block = static_cast<uint8_t*>(source->GetBlock());
        if (!map || !block)
            continue;
        // The size of the whole layout is enough for any single value in it, so one buffer serves
        // every entry of this source.
        TScratchBuffer scratch(KRComputedParameterSize(map));
        TParameterWalk walk(map, source->GetBlockLimit());
        TParameterSlot slot;
        while (walk.Next(slot)) {
            IKFPart* part = BoundPart(slot.entry->key);
            if (!part || part->IsMixedValue())
                continue;
            // Starts from the stored value and reports true when something different was written,
            // so an unedited integer part leaves changed as it was.
            if (source->GetDataFromPart(part, slot.entry->key, slot.type, block + slot.offset,
                                        scratch.Get()))
                changed = true;
        }
    }
    return changed;
}

bool KFIsComponentDataPart(IKRUnknown* object)
{
    if (!object)
        return true;
    TKRCountedPtr<TComponentDataPart> part;
    return object->QueryInterface(IID_TComponentDataPart, &part) == KRNoErr && part;
}
