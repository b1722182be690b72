// The parameter streamer: each parameter type's token form, written and read.
#include <cstring>

#include "KRColorRGB16.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRGradient.h"
#include "KRToken.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "componentserver/Component.h"
#include "comsupportui/ComponentIO2.h"
#include "comsupportui/ComponentParameterData.h"
#include "comsupportui/ComponentStreamers.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

using TComponentArray = TKRCountedPtrArray<IComponentParameters>;
using TGradientValue = TKRClassArray<TKRGradientStop>;

// Copies byte by byte because a place in a data block is aligned to 4 at most: an 8-byte value
// such as a double may start at offset 4, where a direct typed read would not be properly aligned.
template <class T> T Load(const void* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The value operations by type, for values that live outside any block.
class TLooseValues final : public TParameterData {
public:
    // With no map, no data and a declared size of 0, this object has no block to walk. It serves
    // only to reach InitValue and FreeValue, which are given the type and the address by their
    // caller.
    TParameterList* GetDescription() override { return nullptr; }
    void* GetData() override { return nullptr; }
    int32_t GetDeclaredSize() override { return 0; }
};

// One instance shared by every loose value, built on the first call.
TLooseValues& Values()
{
    static TLooseValues values;
    return values;
}

// A value of the type in storage of its own for the length of one read.
class TLooseValue {
public:
    explicit TLooseValue(uint32_t type) : fType(type)
    {
        // Zeroed before InitValue runs, so that every byte has a defined value whatever the type's
        // own initialisation touches.
        std::memset(fStorage, 0, sizeof fStorage);
        Values().InitValue(fType, fStorage);
    }
    // Also runs when a read throws halfway, so what a string or gradient holds is given back on
    // every path. Copying is disabled because two copies would free the same value twice.
    ~TLooseValue() { Values().FreeValue(fType, fStorage); }
    TLooseValue(const TLooseValue&) = delete;
    TLooseValue& operator=(const TLooseValue&) = delete;
    void* Get() { return fStorage; }

private:
    uint32_t fType;
    // The largest type, 's255', aligned for every one.
    alignas(8) uint8_t fStorage[272];
};

// Both array types share one storage form, TComponentArray, and one token form. ReadToken tests
// for them before it makes a loose value, since their elements are read into an array of its own.
bool IsComponentArray(uint32_t type)
{
    return type == KRParameterComponents || type == KRParameterSubComponents;
}

// The component with its family as key, or nothing for a component the stream cannot
// hold.
void WriteComponent(TKRiostream& stream, IComponentParameters* component)
{
    // The streamer lives only for this call. When none can be made the function writes nothing,
    // not even an empty block.
    TKROwnedPtr<TComponentStreamer> streamer(KRMakeComponentStreamer(component));
    if (!streamer)
        return;
    KRWriteOptionalStreamBasedBlock(stream, streamer->GetFamilyID(), streamer.Get());
}

// Writes a block under the parameter's key with one five-float token per stop. The order red,
// green, blue, alpha, position is the one ReadStop relies on, so the two must change together. A
// gradient without stops gives an empty block, which reads back as zero stops.
void WriteStops(TKRiostream& stream, uint32_t key, const TGradientValue& stops)
{
    KRWriteBeginBlock(stream, key, false);
    for (uint32_t i = 0; i < stops.GetCount(); ++i) {
        const TKRGradientStop& stop = stops[i];
        const float values[] = {stop.colour.red, stop.colour.green, stop.colour.blue,
                                stop.colour.alpha, stop.position};
        KRWriteFiveFloatToken(stream, KRParameterColorEntry, values);
    }
    KRWriteEndBlock(stream);
}

TKRGradientStop ReadStop(TKRiostream& stream)
{
    float values[5];
    KRReadTokenFloatArray(stream, 5, values);
    return TKRGradientStop(TKRFloatColor{values[0], values[1], values[2], values[3]}, values[4]);
}

// The token after the one before: a key, or the end of the block (false).
bool NextKey(TKRiostream& stream, uint32_t& key)
{
    char token[KRTokenBufferSize];
    const KRErr read = KRReadRawToken(stream, token, false);
    // A failed read becomes an exception carrying the same error code, so the loops that call this
    // end on a damaged or cut-off stream instead of spinning.
    if (read != KRNoErr)
        throw TKRException(read);
    // The end marker is consumed here. A loop driven by this function must therefore not call
    // KRReadEndBlock afterwards; ReadStops and the array branch of ReadToken both depend on that.
    if (KRIsEndBlock(token))
        return false;
    // A block may only open after its key, so a begin marker in the place of a key is a format
    // error.
    if (KRIsBeginBlock(token))
        throw TKRException(KRErrBadFormat);
    key = KRKeyFromString(token);
    return true;
}

void ReadStops(TKRiostream& stream, TGradientValue& stops)
{
    KRReadBeginBlock(stream);
    // Emptied first, so the result holds the stream's stops and nothing that was in the array
    // before.
    stops.SetCount(0);
    uint32_t key = 0;
    while (NextKey(stream, key)) {
        // An unknown key is skipped together with its value, which leaves the stream at the next
        // key and lets the remaining stops be read.
        if (key != KRParameterColorEntry) {
            KRSkipTokenValue(stream);
            continue;
        }
        if (!stops.Append(ReadStop(stream)))
            KR_THROW(KRErrOutOfMemory);
    }
}

// The result carries no reference of its own: the local counted pointer gives its one up on
// return. The caller must keep the component alive for as long as it uses the pointer. A null
// component gives null.
IComponentParameters* ParametersOf(IComponent* component)
{
    if (!component)
        return nullptr;
    TKRCountedPtr<IComponentParameters> parameters;
    component->QueryInterface(IID_IComponentParameters, &parameters);
    return parameters.Get();
}

} // namespace

TComponentParameterStreamer::~TComponentParameterStreamer() {}

// The old target is dropped first, so a null component leaves the streamer without one.
// WriteTokens then writes nothing and ReadToken hands every key to the base class.
void TComponentParameterStreamer::SetTarget(IKRUnknown* component)
{
    fParameters = nullptr;
    if (component)
        component->QueryInterface(IID_IComponentParameters2, &fParameters);
}

void TComponentParameterStreamer::ReadBlock(TKRiostream& stream)
{
    TKRStreamBased::ReadBlock(stream);
}

// The user value is an optional array of string pointers. The text is read before the array is
// checked, so the stream moves past the token even when nobody collects it. The index is ignored:
// strings are kept in the order they arrive.
void TComponentParameterStreamer::ReadIndexedToken(uint32_t, TKRiostream& stream, void* userValue)
{
    auto* strings = static_cast<TKRArray<TKRDynamicString*>*>(userValue);
    TKRDynamicString text;
    KRReadTokenStringInto(stream, text);
    if (!strings)
        return;
    auto* kept = new TKRDynamicString(text);
    // Until Append succeeds the copy belongs to this method, so it is deleted before the exception
    // leaves.
    if (!strings->Append(kept)) {
        delete kept;
        KR_THROW(KRErrOutOfMemory);
    }
}

// Asks the target for each entry by index, then for the value's address by key, and picks the
// token form from the entry's type. ReadToken mirrors these forms case by case, so a form changed
// here must change there too.
void TComponentParameterStreamer::WriteTokens(TKRiostream& stream)
{
    IComponentParameters* parameters = fParameters.Get();
    if (!parameters)
        return;
    const int32_t count = parameters->GetParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        TParameterEntry entry;
        if (parameters->GetParameterEntry(i, &entry) != KRNoErr)
            continue;
        // Either flag keeps a parameter out of the stream: flags of 0xC (0x4 and 0x8) skip it,
        // while 0x8 alone does not.
        if (entry.flags & (KRParameterNotStreamed | KRParameterNotCompared))
            continue;
        void* at = nullptr;
        if (parameters->GetValueAddress(entry.key, &at) != KRNoErr || !at)
            continue;
        const uint32_t key = entry.key;
        switch (entry.type) {
        case KRParameterBool:
            // Stored as one byte and written as a truth value, so a stored 2 reads back as 1.
            KRWriteBoolToken(stream, key, Load<uint8_t>(at) != 0);
            break;
        case KRParameterInt16:
        case KRParameterShort:
            KRWriteLongToken(stream, key, Load<int16_t>(at));
            break;
        case KRParameterInt32:
        case KRParameterLong:
        case KRParameterAction:
            KRWriteLongToken(stream, key, Load<int32_t>(at));
            break;
        case KRParameterId32:
            KRWriteKeyToken(stream, key, Load<uint32_t>(at));
            break;
        case KRParameterReal32:
        case KRParameterQF16:
        case KRParameterQFix:
            KRWriteFloatToken(stream, key, Load<float>(at));
            break;
        case KRParameterReal64:
            KRWriteDoubleToken(stream, key, Load<double>(at));
            break;
        case KRParameterVector2:
        case KRParameterQFVector2:
            // The float and integer arrays are passed in place, without Load: their elements are 4
            // bytes wide, which the block's alignment already satisfies.
            KRWriteFloatArrayToken(stream, key, 2, static_cast<const float*>(at));
            break;
        case KRParameterVector3:
        case KRParameterQFVector3:
        case KRParameterDirection:
        case KRParameterColor:
            // A colour keeps red, green and blue; its alpha reads back as 1.
            KRWriteFloatArrayToken(stream, key, 3, static_cast<const float*>(at));
            break;
        case KRParameterPoint:
            KRWriteLongArrayToken(stream, key, 2, static_cast<const int32_t*>(at));
            break;
        case KRParameterRect:
            // Four signed values in the order they are stored, as they are read.
            KRWriteLongArrayToken(stream, key, 4, static_cast<const int32_t*>(at));
            break;
        case KRParameterMatrix33:
        case KRParameterRotation:
            KRWriteFloatArrayToken(stream, key, 9, static_cast<const float*>(at));
            break;
        case KRParameterRGB16:
            KRWriteRGBColorToken(stream, key, Load<TKRColorRGB16>(at));
            break;
        case KRParameterColorF: {
            // Stored like 'RGBc' but written as three plain integers instead of a colour token.
            // ReadToken narrows each back to 16 bits, so 65535 survives the trip.
            const TKRColorRGB16 channels = Load<TKRColorRGB16>(at);
            const int32_t values[] = {channels.red, channels.green, channels.blue};
            KRWriteLongArrayToken(stream, key, 3, values);
            break;
        }
        case KRParameterColorEntry:
            KRWriteFiveFloatToken(stream, key, static_cast<const float*>(at));
            break;
        case KRParameterGradient:
            WriteStops(stream, key, *static_cast<const TGradientValue*>(at));
            break;
        case KRParameterDString:
        case KRParameterString255:
            // Both string types are reached through TKRString, which works only while that base
            // lies at the very start of the stored object.
            KRWriteQuotedToken(stream, key, *static_cast<const TKRString*>(at), false);
            break;
        case KRParameterComponent:
            // A null component writes no token, so reading the stream back does not touch that
            // parameter.
            if (IComponentParameters* component = Load<IComponentParameters*>(at)) {
                KRWriteBeginBlock(stream, key, false);
                WriteComponent(stream, component);
                KRWriteEndBlock(stream);
            }
            break;
        case KRParameterComponents:
        case KRParameterSubComponents: {
            const auto& components = *static_cast<const TComponentArray*>(at);
            KRWriteBeginBlock(stream, key, false);
            for (uint32_t c = 0; c < components.GetCount(); ++c) {
                TKRCountedPtr<IComponent> asComponent;
                if (components[c])
                    components[c]->QueryInterface(IID_IComponent, &asComponent);
                // An empty element still gets a block, under the null key, so that later ones keep
                // their places: A, null, B is written as three blocks and the reader appends null
                // for the second.
                if (asComponent) {
                    WriteComponent(stream, components[c]);
                } else {
                    KRWriteBeginBlock(stream, KRNullComponentKey, false);
                    KRWriteEndBlock(stream);
                }
            }
            KRWriteEndBlock(stream);
            break;
        }
        case KRParameterUnknown:
            KRWriteLongToken(
                stream, key,
                static_cast<int32_t>(reinterpret_cast<intptr_t>(Load<IKRUnknown*>(at))));
            break;
        default:
            break;
        }
    }
}

// The type comes from the target's own map, not from the stream; a key the map lacks goes to the
// base class. Components and arrays have their own paths, and every other type is read into a
// loose value and handed over by SetValue at the end. A read that throws never gets that far, so
// the parameter keeps its old value.
void TComponentParameterStreamer::ReadToken(uint32_t key, TKRiostream& stream)
{
    IComponentParameters* parameters = fParameters.Get();
    uint32_t type = 0;
    if (!parameters || parameters->GetParameterType(key, &type) != KRNoErr) {
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
    switch (type) {
    case KRParameterUnknown:
        // An interface is never made from stream data.
        KRReadTokenLong(stream);
        return;
    case KRParameterComponent: {
        // Holds the component until SetValue has returned, because ParametersOf gives out a
        // pointer without a reference.
        TKRCountedPtr<IComponent> component;
        KRReadBeginBlock(stream);
        KRReadComponentValue(stream, component);
        KRReadEndBlock(stream);
        // A component that was not made leaves the parameter as it was.
        if (IComponentParameters* made = ParametersOf(component.Get()))
            parameters->SetValue(key, &made, false);
        return;
    }
    default:
        break;
    }
    if (IsComponentArray(type)) {
        TComponentArray components;
        KRReadBeginBlock(stream);
        uint32_t family = 0;
        // Each key in the block is the family of one element. A null key, or a component that
        // could not be made, appends null, so the positions still match the stream.
        while (NextKey(stream, family)) {
            TKRCountedPtr<IComponent> component;
            if (family == KRNullComponentKey)
                KRSkipTokenValue(stream);
            else
                KRReadComponent(stream, family, component);
            if (!components.Append(ParametersOf(component.Get())))
                KR_THROW(KRErrOutOfMemory);
        }
        // Reached only once the whole block has been read, so the parameter gets the new array in
        // one step.
        parameters->SetValue(key, &components, false);
        return;
    }
    TLooseValue value(type);
    void* at = value.Get();
    switch (type) {
    case KRParameterBool:
        *static_cast<uint8_t*>(at) = KRReadTokenBool(stream) ? 1 : 0;
        break;
    case KRParameterInt16:
    case KRParameterShort: {
        // Keeps the low 16 bits: a token of 70000 would become 4464.
        const int16_t v = static_cast<int16_t>(KRReadTokenLong(stream));
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case KRParameterInt32:
    case KRParameterLong:
    case KRParameterAction: {
        const int32_t v = KRReadTokenLong(stream);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case KRParameterId32: {
        const uint32_t v = KRReadTokenKey(stream);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case KRParameterReal32:
    case KRParameterQF16:
    case KRParameterQFix: {
        const float v = KRReadTokenFloat(stream);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case KRParameterReal64: {
        // Read as it was written: a double keeps all its digits.
        const double v = KRReadTokenDouble(stream);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case KRParameterVector2:
    case KRParameterQFVector2:
        KRReadTokenFloatArray(stream, 2, static_cast<float*>(at));
        break;
    case KRParameterVector3:
    case KRParameterQFVector3:
    case KRParameterDirection:
        KRReadTokenFloatArray(stream, 3, static_cast<float*>(at));
        break;
    case KRParameterColor: {
        // The stream holds three channels, so alpha is set to 1 beforehand and all four floats are
        // copied.
        float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        KRReadTokenFloatArray(stream, 3, channels);
        std::memcpy(at, channels, sizeof channels);
        break;
    }
    case KRParameterPoint:
        KRReadTokenLongArray(stream, 2, static_cast<int32_t*>(at));
        break;
    case KRParameterRect:
        KRReadTokenLongArray(stream, 4, static_cast<int32_t*>(at));
        break;
    case KRParameterMatrix33:
    case KRParameterRotation:
        KRReadTokenFloatArray(stream, 9, static_cast<float*>(at));
        break;
    case KRParameterRGB16: {
        TKRColorRGB16 colour;
        KRReadRGBColorToken(stream, colour);
        std::memcpy(at, &colour, sizeof colour);
        break;
    }
    case KRParameterColorF: {
        int32_t values[3];
        KRReadTokenLongArray(stream, 3, values);
        const TKRColorRGB16 channels(static_cast<uint16_t>(values[0]),
                                     static_cast<uint16_t>(values[1]),
                                     static_cast<uint16_t>(values[2]));
        std::memcpy(at, &channels, sizeof channels);
        break;
    }
    case KRParameterColorEntry: {
        const TKRGradientStop stop = ReadStop(stream);
        std::memcpy(at, &stop, sizeof stop);
        break;
    }
    case KRParameterGradient:
        // Needs a live array at the address, which InitValue set up when the loose value was made;
        // the strings below rely on the same.
        ReadStops(stream, *static_cast<TGradientValue*>(at));
        break;
    case KRParameterDString:
    case KRParameterString255:
        KRReadQuotedString(stream, *static_cast<TKRString*>(at), false);
        break;
    default:
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
    // The loose value is freed as this method returns, so the address is good only for the length
    // of this call.
    parameters->SetValue(key, at, false);
}
