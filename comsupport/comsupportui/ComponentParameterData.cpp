// The parameter types, the layout of a data block and the value operations of a
// parameter data source.
#include "comsupportui/ComponentParameterData.h"

#include <cstring>
#include <new>

#include "KRColorRGB16.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRGradient.h"
#include "KRMemMgr.h"
#include "parts/KFLeafPart.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

using TComponentArray = TKRCountedPtrArray<IComponentParameters>;
using TGradientValue = TKRClassArray<TKRGradientStop>;

// One row ties a stored type to its byte count in a block and to the type under which its value
// passes to and from a part.
struct TypeRow {
    uint32_t type;
    int32_t size;
    // Several stored types may share one part type: KRParameterShort passes as KRParameterInt16,
    // and both string types as KRPartValueString.
    uint32_t partValueType;
};

// The type table. 'RGBc' keeps three unsigned 16-bit channels in its six bytes.
constexpr TypeRow kTypes[] = {
    {KRParameterBool, 1, KRParameterBool},
    {KRParameterInt16, 2, KRParameterInt16},
    {KRParameterShort, 2, KRParameterInt16},
    {KRParameterInt32, 4, KRParameterInt32},
    {KRParameterLong, 4, KRParameterInt32},
    {KRParameterAction, 4, KRParameterAction},
    {KRParameterId32, 4, KRParameterAction},
    {KRParameterReal32, 4, KRParameterReal32},
    {KRParameterQF16, 4, KRParameterReal32},
    {KRParameterQFix, 4, KRParameterReal32},
    {KRParameterReal64, 8, KRParameterReal32},
    {KRParameterVector2, 8, KRParameterVector2},
    {KRParameterQFVector2, 8, KRParameterVector2},
    {KRParameterVector3, 12, KRParameterVector3},
    {KRParameterQFVector3, 12, KRParameterVector3},
    {KRParameterDirection, 12, KRParameterVector3},
    {KRParameterPoint, 8, KRParameterPoint},
    {KRParameterRect, 16, KRParameterRect},
    {KRParameterMatrix33, 36, KRParameterMatrix33},
    {KRParameterRotation, 36, KRParameterMatrix33},
    {KRParameterRGB16, 6, KRParameterRGB16},
    {KRParameterColorF, 6, KRParameterColorF},
    {KRParameterColor, 16, KRParameterColor},
    {KRParameterColorEntry, 20, KRParameterColorEntry},
    {KRParameterGradient, 16, KRParameterGradient},
    {KRParameterDString, 20, KRPartValueString},
    {KRParameterString255, 272, KRPartValueString},
    {KRParameterComponent, 4, KRParameterComponent},
    {KRParameterComponents, 16, KRParameterComponents},
    {KRParameterSubComponents, 16, KRParameterComponents},
    {KRParameterUnknown, 4, KRParameterUnknown},
};

// The objects built in a block fill their slots exactly.
static_assert(sizeof(TKRDynamicString) == 20, "'Dstr' is a 20-byte string object");
static_assert(sizeof(TKRString255) == 272, "'s255' is a 272-byte string object");
// InitValue builds these arrays inside their slots; a larger object would overwrite the start of
// the next value.
static_assert(sizeof(TComponentArray) == 16, "'cmp#' is a 16-byte array");
static_assert(sizeof(TGradientValue) == 16, "'grad' is a 16-byte array");
static_assert(sizeof(TKRGradientStop) == 20, "'colI' is five 32-bit values");
static_assert(sizeof(TKRColorRGB16) == 6, "'RGBc' is three 16-bit channels");

// Null for a type without a row. The callers differ in what they make of it: the size lookup
// throws, the part type lookup answers KRPartValueNone.
const TypeRow* FindType(uint32_t type)
{
    for (const TypeRow& row : kTypes)
        if (row.type == type)
            return &row;
    return nullptr;
}

bool IsComponentArray(uint32_t type)
{
    return type == KRParameterComponents || type == KRParameterSubComponents;
}

// Copies bytes instead of reading through a cast pointer, because a slot is aligned to 4 at most:
// a double after a bool stands at offset 4. The table gives a component 4 bytes, so loading and
// saving its pointer relies on 32-bit pointers.
template <class T> T Load(const void* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T> void Save(void* at, const T& value) { std::memcpy(at, &value, sizeof value); }

// Exactly equal floats, n of them: a NaN is unequal.
bool FloatsEqual(const void* a, const void* b, int32_t n)
{
    // Zero and minus zero count as equal here, which a comparison of bytes would deny.
    for (int32_t i = 0; i < n; ++i)
        if (!(Load<float>(static_cast<const float*>(a) + i) ==
              Load<float>(static_cast<const float*>(b) + i)))
            return false;
    return true;
}

bool StopsEqual(const TKRGradientStop& a, const TKRGradientStop& b)
{
    return a.colour.red == b.colour.red && a.colour.green == b.colour.green &&
           a.colour.blue == b.colour.blue && a.colour.alpha == b.colour.alpha &&
           a.position == b.position;
}

bool ComponentsEqual(IComponentParameters* a, IComponentParameters* b)
{
    // Two absent components are equal; an absent and a present one are not, and Equals is never
    // called on null.
    if (!a || !b)
        return a == b;
    return a->Equals(b);
}

// A clone of the component, or null for none.
IComponentParameters* CloneOf(IComponentParameters* source)
{
    if (!source)
        return nullptr;
    TKRCountedPtr<IComponentParameters> copy;
    source->Clone(&copy);
    IComponentParameters* made = copy.Get();
    // The local pointer drops its reference on return, so one more is taken for the caller, who
    // must release it.
    if (made)
        made->AddRef();
    return made;
}

// The cell takes value with a reference of its own; the old one is let go after.
template <class I> void AssignCounted(void* cell, I* value)
{
    // The new reference is taken before the old one is dropped. When the cell already holds value,
    // its count goes up and then down and cannot reach zero in between.
    I* old = Load<I*>(cell);
    if (value)
        value->AddRef();
    Save<I*>(cell, value);
    if (old)
        old->Release();
}

} // namespace

// ---- the type table and the layout

int32_t KRParameterTypeSize(uint32_t type)
{
    // An unknown type cannot be skipped: the offsets of all entries after it depend on its size,
    // so the layout ends in an exception.
    const TypeRow* row = FindType(type);
    if (!row)
        throw TKRException(KRErrUnknownValueType);
    return row->size;
}

uint32_t KRParameterPartValueType(uint32_t type)
{
    const TypeRow* row = FindType(type);
    return row ? row->partValueType : KRPartValueNone;
}

// Sizes above 2 all align to 4, also 6 and 8. Offset 5 stays 5 for size 1, becomes 6 for size 2
// and 8 for size 4.
int32_t KRAlignParameterOffset(int32_t offset, int32_t size)
{
    if (size == 1)
        return offset;
    if (size == 2)
        return (offset + 1) & ~1;
    return (offset + 3) & ~3;
}

// A negative limit means an unbounded walk. fOffset is the end of the last value, before any
// alignment for the next.
TParameterWalk::TParameterWalk(const TParameterList* map, int32_t limit)
    : fMap(map), fLimit(limit), fIndex(0), fOffset(0)
{
}

// Computes offsets as it goes, since the map stores none. For a bool, an Int32 and an Int16 the
// slots lie at 0, 4 and 8, and the walk ends at offset 10.
bool TParameterWalk::Next(TParameterSlot& slot)
{
    if (!fMap || fIndex >= fMap->GetCount())
        return false;
    const TParameterEntry& entry = (*fMap)[fIndex];
    const int32_t size = KRParameterTypeSize(entry.type);
    const int32_t offset = KRAlignParameterOffset(fOffset, size);
    // Compares size with the room left instead of adding it to offset, so the sum cannot overflow.
    // With limit 10, a 4-byte value at 8 has 2 bytes left and does not fit.
    if (fLimit >= 0 && (offset > fLimit || size > fLimit - offset)) {
        // Moves to the end so that later calls also return false; a smaller entry further on is
        // not tried.
        fIndex = fMap->GetCount();
        return false;
    }
    ++fIndex;
    fOffset = offset + size;
    slot.entry = &entry;
    slot.type = entry.type;
    slot.offset = offset;
    slot.size = size;
    return true;
}

// Walks from the start because a slot's offset depends on all entries before it. The first entry
// with the key wins; a result without an entry means not found.
TParameterSlot KRFindParameter(const TParameterList* map, uint32_t key)
{
    TParameterWalk walk(map);
    TParameterSlot slot;
    while (walk.Next(slot))
        if (slot.entry->key == key)
            return slot;
    return TParameterSlot();
}

int32_t KRComputedParameterSize(const TParameterList* map)
{
    TParameterWalk walk(map);
    TParameterSlot slot;
    int32_t end = 0;
    while (walk.Next(slot))
        end = slot.offset + slot.size;
    // The end of the last value, with no padding after it: an Int32 followed by a bool gives 5.
    return end;
}

// ---- the value operations by type

int32_t TParameterData::SizeOfType(uint32_t type) { return KRParameterTypeSize(type); }

uint32_t TParameterData::PartValueType(uint32_t type) { return KRParameterPartValueType(type); }

// Serves the two types that are handed over from a local copy. False leaves the value to the
// caller, who passes the block's bytes to the part.
bool TParameterData::SetPartFromData(IKFPart* part, uint32_t key, uint32_t type, bool notify)
{
    if (!part || (type != KRParameterRGB16 && type != KRParameterReal64))
        return false;
    void* at = nullptr;
    // True although nothing was set: the type belongs to this method, so the caller must not pass
    // the raw bytes instead.
    if (GetParameterAddress(key, &at) != KRNoErr)
        return true;
    if (type == KRParameterRGB16) {
        const TKRColorRGB16 colour = Load<TKRColorRGB16>(at);
        part->SetValue(&colour, KRParameterRGB16, true, notify);
    } else {
        // Parts take this type as a float, so the stored double is narrowed for showing.
        const float shown = static_cast<float>(Load<double>(at));
        part->SetValue(&shown, KRParameterReal32, true, notify);
    }
    return true;
}

// Seeds a working value, lets the part overwrite it, compares it with the stored one and writes on
// a difference. With 5 stored, an answer of 7 is stored and gives true; no answer leaves 5 and
// gives false.
bool TParameterData::GetDataFromPart(IKFPart* part, uint32_t, uint32_t type, void* data,
                                     void* buffer)
{
    if (!part || !data)
        return false;
    if (type == KRParameterRGB16) {
        // Loaded from the block first, so a part that does not answer leaves the colour equal to
        // the stored one.
        TKRColorRGB16 colour = Load<TKRColorRGB16>(data);
        part->GetValue(&colour, KRParameterRGB16);
        if (KREqualRGB16Values(&colour, data))
            return false;
        Save(data, colour);
        return true;
    }
    if (type == KRParameterReal64) {
        float shown = static_cast<float>(Load<double>(data));
        part->GetValue(&shown, KRParameterReal32);
        const double value = shown;
        if (value == Load<double>(data))
            return false;
        Save(data, value);
        return true;
    }
    // The remaining types need the buffer, which must have room for the type's full size.
    if (!buffer)
        return false;
    // Builds a live value in raw bytes; FreeValue must end it on both ways out, because the caller
    // uses the same buffer for the next entry. If building throws, nothing is there to free, so it
    // stands before the try.
    InitValue(type, buffer);
    bool changed = false;
    try {
        // A part that does not answer the type leaves the stored value, not the scratch
        // buffer's bytes. Component values start empty: the part's answer replaces them.
        if (type != KRParameterComponent && type != KRParameterUnknown && !IsComponentArray(type))
            CopyValue(type, buffer, data);
        part->GetValue(buffer, PartValueType(type));
        if (!ValuesEqual(type, buffer, data)) {
            // StoreValue lets the slot share the components the part answered with; CopyValue
            // would clone them once more.
            StoreValue(type, data, buffer);
            changed = true;
        }
    } catch (...) {
        FreeValue(type, buffer);
        throw;
    }
    FreeValue(type, buffer);
    return changed;
}

bool TParameterData::ValuesEqual(uint32_t type, const void* a, const void* b)
{
    switch (type) {
    case KRParameterBool:
        // Compares the bytes themselves, so 1 and 2 differ although both mean true.
        return Load<uint8_t>(a) == Load<uint8_t>(b);
    case KRParameterInt16:
    case KRParameterShort:
        return Load<int16_t>(a) == Load<int16_t>(b);
    case KRParameterInt32:
    case KRParameterLong:
    case KRParameterAction:
    case KRParameterId32:
        return Load<int32_t>(a) == Load<int32_t>(b);
    case KRParameterReal32:
    case KRParameterQF16:
    case KRParameterQFix:
        return FloatsEqual(a, b, 1);
    case KRParameterReal64:
        return Load<double>(a) == Load<double>(b);
    case KRParameterVector2:
    case KRParameterQFVector2:
        return FloatsEqual(a, b, 2);
    case KRParameterVector3:
    case KRParameterQFVector3:
    case KRParameterDirection:
        return FloatsEqual(a, b, 3);
    case KRParameterPoint:
        return KREqualPointValues(a, b);
    case KRParameterRect:
        return KREqualRectValues(a, b);
    case KRParameterMatrix33:
    case KRParameterRotation:
        return FloatsEqual(a, b, 9);
    case KRParameterRGB16:
    case KRParameterColorF:
        return KREqualRGB16Values(a, b);
    case KRParameterColor:
        return KREqualColorValues(a, b);
    case KRParameterColorEntry:
        return FloatsEqual(a, b, 5);
    case KRParameterGradient: {
        const auto& x = *static_cast<const TGradientValue*>(a);
        const auto& y = *static_cast<const TGradientValue*>(b);
        // Stops are compared by position in the array, so the same stops in another order are
        // unequal.
        if (x.GetCount() != y.GetCount())
            return false;
        for (uint32_t i = 0; i < x.GetCount(); ++i)
            if (!StopsEqual(x[i], y[i]))
                return false;
        return true;
    }
    case KRParameterDString:
    case KRParameterString255:
        return *static_cast<const TKRString*>(a) == *static_cast<const TKRString*>(b);
    case KRParameterComponent:
        // Components are equal by content through Equals, while KRParameterUnknown below compares
        // the pointers themselves.
        return ComponentsEqual(Load<IComponentParameters*>(a), Load<IComponentParameters*>(b));
    case KRParameterComponents:
    case KRParameterSubComponents: {
        const auto& x = *static_cast<const TComponentArray*>(a);
        const auto& y = *static_cast<const TComponentArray*>(b);
        if (x.GetCount() != y.GetCount())
            return false;
        for (uint32_t i = 0; i < x.GetCount(); ++i)
            if (!ComponentsEqual(x[i], y[i]))
                return false;
        return true;
    }
    case KRParameterUnknown:
        return Load<IKRUnknown*>(a) == Load<IKRUnknown*>(b);
    default:
        // Every type in the table has a case above, so a type that lands here makes the size
        // lookup throw before any byte is compared.
        return std::memcmp(a, b, static_cast<size_t>(KRParameterTypeSize(type))) == 0;
    }
}

// Makes an independent copy: components are cloned, not shared. The destination must already hold
// a live value, as InitValue leaves it, since its old content is assigned over or released.
void TParameterData::CopyValue(uint32_t type, void* destination, const void* source)
{
    if (destination == source)
        return;
    switch (type) {
    case KRParameterGradient:
        *static_cast<TGradientValue*>(destination) = *static_cast<const TGradientValue*>(source);
        return;
    case KRParameterDString:
    case KRParameterString255:
        *static_cast<TKRString*>(destination) = *static_cast<const TKRString*>(source);
        return;
    case KRParameterComponent: {
        // Cloned before the old component is let go, so an exception from Clone leaves the
        // destination as it was.
        IComponentParameters* copy = CloneOf(Load<IComponentParameters*>(source));
        IComponentParameters* old = Load<IComponentParameters*>(destination);
        Save(destination, copy);
        if (old)
            old->Release();
        return;
    }
    case KRParameterComponents:
    case KRParameterSubComponents: {
        auto& to = *static_cast<TComponentArray*>(destination);
        const auto& from = *static_cast<const TComponentArray*>(source);
        if (!to.SetCount(from.GetCount()))
            KR_THROW(KRErrOutOfMemory);
        for (uint32_t i = 0; i < from.GetCount(); ++i) {
            IComponentParameters* copy = CloneOf(from[i]);
            to.SetElem(i, copy);
            // SetElem takes a reference of its own, so the one that came with the clone is given
            // back here.
            if (copy)
                copy->Release();
        }
        return;
    }
    case KRParameterUnknown:
        AssignCounted(destination, Load<IKRUnknown*>(source));
        return;
    default:
        // The plain types own nothing, so their bytes are the whole value.
        std::memmove(destination, source, static_cast<size_t>(KRParameterTypeSize(type)));
        return;
    }
}

// Releases nothing, so it must not run over a value that is still live. Plain types are left with
// whatever bytes the storage had; GetDataFromPart fills them by CopyValue.
void TParameterData::InitValue(uint32_t type, void* storage)
{
    switch (type) {
    case KRParameterGradient:
        ::new (storage) TGradientValue();
        return;
    case KRParameterDString:
        ::new (storage) TKRDynamicString();
        return;
    case KRParameterString255:
        ::new (storage) TKRString255();
        return;
    case KRParameterComponent:
    case KRParameterUnknown:
        // The null matters: CopyValue and AssignCounted release whatever pointer they find in the
        // cell.
        Save<void*>(storage, nullptr);
        return;
    case KRParameterComponents:
    case KRParameterSubComponents:
        ::new (storage) TComponentArray();
        return;
    default:
        return;
    }
}

// Counterpart of InitValue. After a string, gradient or array is destroyed, its storage needs
// InitValue again before any other value operation.
void TParameterData::FreeValue(uint32_t type, void* storage)
{
    switch (type) {
    case KRParameterGradient:
        static_cast<TGradientValue*>(storage)->~TGradientValue();
        return;
    case KRParameterDString:
        static_cast<TKRDynamicString*>(storage)->~TKRDynamicString();
        return;
    case KRParameterString255:
        static_cast<TKRString255*>(storage)->~TKRString255();
        return;
    case KRParameterComponent:
    case KRParameterUnknown:
        if (IKRUnknown* held = Load<IKRUnknown*>(storage))
            held->Release();
        // A cleared pointer makes a second FreeValue on the same cell harmless, since there is
        // nothing left to release.
        Save<void*>(storage, nullptr);
        return;
    case KRParameterComponents:
    case KRParameterSubComponents:
        static_cast<TComponentArray*>(storage)->~TComponentArray();
        return;
    default:
        return;
    }
}

// ---- the map, the block and the parameter operations

TParameterList* TParameterData::GetMap()
{
    // Asked for once and then kept. A null answer is not remembered, so the next call asks again.
    if (!fDescription)
        fDescription = GetDescription();
    return fDescription;
}

void* TParameterData::GetBlock()
{
    if (!fDataRecord) {
        TParameterList* map = GetMap();
        // Data is requested when there are entries to lay over it; with no map or an empty one the
        // block stays null.
        if (map && map->GetCount() > 0)
            fDataRecord = GetData();
    }
    return fDataRecord;
}

// The next GetMap and GetBlock ask for both again. Needed once the kept map or block no longer
// matches what GetDescription and GetData would answer.
void TParameterData::DropCachedData()
{
    fDescription = nullptr;
    fDataRecord = nullptr;
}

int32_t TParameterData::GetBlockLimit()
{
    const int32_t declared = GetDeclaredSize();
    // Any negative size becomes -1, meaning no limit. A declared 0 stays 0, and then no value
    // fits.
    return declared >= 0 ? declared : -1;
}

TParameterSlot TParameterData::FindSlot(uint32_t key)
{
    TParameterList* map = GetMap();
    if (!map)
        return TParameterSlot();
    // Bounded by the declared size, unlike KRFindParameter, so a key whose value would lie beyond
    // the block counts as not found.
    TParameterWalk walk(map, GetBlockLimit());
    TParameterSlot slot;
    while (walk.Next(slot))
        if (slot.entry->key == key)
            return slot;
    return TParameterSlot();
}

KRErr TParameterData::GetParameterAddress(uint32_t key, void** address)
{
    // Cleared before the lookup, so a caller that ignores the error code finds null and not an old
    // address.
    if (address)
        *address = nullptr;
    const TParameterSlot slot = FindSlot(key);
    uint8_t* block = static_cast<uint8_t*>(GetBlock());
    if (!slot.entry || !block || !address)
        return KRErrInvalidArgument;
    *address = block + slot.offset;
    return KRNoErr;
}

// The value must be live storage of the parameter's type, since CopyValue replaces its old
// content. A component arrives as a clone, so changing it does not touch the block.
KRErr TParameterData::GetParameterValue(uint32_t key, void* value)
{
    const TParameterSlot slot = FindSlot(key);
    uint8_t* block = static_cast<uint8_t*>(GetBlock());
    if (!slot.entry || !block || !value)
        return KRErrInvalidArgument;
    CopyValue(slot.type, value, block + slot.offset);
    return KRNoErr;
}

KRErr TParameterData::SetParameter(uint32_t key, const void* value)
{
    const TParameterSlot slot = FindSlot(key);
    uint8_t* block = static_cast<uint8_t*>(GetBlock());
    if (!slot.entry || !block || !value)
        return KRErrInvalidArgument;
    // A component is stored with an added reference and not cloned: the block and the caller then
    // share one object.
    StoreValue(slot.type, block + slot.offset, value);
    return KRNoErr;
}

// Differs from CopyValue for components, component arrays and KRParameterUnknown cells, where the
// slot takes references to the given objects. All other types are copied the same way.
void TParameterData::StoreValue(uint32_t type, void* slot, const void* value)
{
    switch (type) {
    case KRParameterComponents:
    case KRParameterSubComponents: {
        auto& to = *static_cast<TComponentArray*>(slot);
        const auto& from = *static_cast<const TComponentArray*>(value);
        // Storing an array into itself stops here, before its count is set and its elements are
        // assigned from themselves.
        if (&to == &from)
            return;
        if (!to.SetCount(from.GetCount()))
            KR_THROW(KRErrOutOfMemory);
        for (uint32_t i = 0; i < from.GetCount(); ++i)
            to.SetElem(i, from[i]);
        return;
    }
    case KRParameterComponent:
        AssignCounted(slot, Load<IComponentParameters*>(value));
        return;
    case KRParameterUnknown:
        AssignCounted(slot, Load<IKRUnknown*>(value));
        return;
    default:
        CopyValue(type, slot, value);
        return;
    }
}

// Lays this source's map over both blocks, so the other block must have the same layout for the
// answer to mean anything.
bool TParameterData::DataEquals(TParameterData& other)
{
    const uint8_t* mine = static_cast<const uint8_t*>(GetBlock());
    const uint8_t* theirs = static_cast<const uint8_t*>(other.GetBlock());
    // Two sources without a block are equal; one with and one without are not.
    if (!mine || !theirs)
        return !mine && !theirs;
    int32_t limit = GetBlockLimit();
    const int32_t otherLimit = other.GetBlockLimit();
    // The smaller limit wins, and a negative one gives way to a real one: 40 and 24 give 24, and
    // so do -1 and 24. Values beyond it are left out of the comparison.
    if (otherLimit >= 0 && (limit < 0 || otherLimit < limit))
        limit = otherLimit;
    TParameterWalk walk(GetMap(), limit);
    TParameterSlot slot;
    while (walk.Next(slot)) {
        // The walk has already counted this value's room, so skipping it does not shift the
        // offsets that follow.
        if (slot.entry->flags & KRParameterNotCompared)
            continue;
        if (!ValuesEqual(slot.type, mine + slot.offset, theirs + slot.offset))
            return false;
    }
    return true;
}
