// The typed value classes: their token forms, factories and the standard set the
// action host registers.
#include "sharedimplementation/ShValues.h"

#include "KRException.h"
#include "KRTokenValues.h"
#include "KRUnknownInterface.h"
#include "KRVector.h"
#include "KRVectorText.h"
#include "KRiostream.h"

// Turns typed values into bare token text and back, makes the value objects and hands a standard
// set of them to a registrar. The readers and writers reach the caller's untyped storage through
// the In and Out casts of the base template, so the pointer passed must address an object of that
// class's own type. They leave the value object's default and type code alone. The factories share
// one template, and ShRegisterStandardValues uses them in turn on a single counted pointer.
static_assert(sizeof(TShVector2) == sizeof(TKRVector2f), "a 'vec2' value is two floats");
static_assert(sizeof(TShVector3) == sizeof(TKRVector3f), "a 'vec3' value is three floats");
// GetValueSize answers sizeof(T), so an added member would change the size callers are told: nine
// floats make 36 bytes, four make 16.
static_assert(sizeof(TShMatrix3) == 36 && sizeof(TShColor) == 16, "the values' sizes");
static_assert(sizeof(TKRRect) == 16, "a 'rect' value is four 32-bit values");

// The header's extern declarations give these constants external linkage; a namespace-scope const
// would otherwise be local to this source.
const TShVector2 ShDefaultVector2 = {{0, 0}};
const TShVector3 ShDefaultVector3 = {{0, 0, 0}};
const TShMatrix3 ShDefaultMatrix3 = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
const TShColor ShDefaultColor = {{0, 0, 0, 1}};

KRErr TShValue::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Both ids answer the IShValue base, named explicitly because the object also has a
    // counted-object base.
    if (id == IID_IShValue || id == IID_IUnknown)
        return KRAnswerInterface<IShValue>(slot, this);
    KRRefuseInterface(slot);
    return ShValueUnknownInterface;
}

namespace {

// Nothing between the numbers but what the writers put there.
void WriteFloats(TKRiostream& stream, const float* values, int count)
{
    // The comma goes before every number but the first, so four values get three commas and none
    // trails.
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            stream.WriteChar(',');
        stream.WriteFloat(values[i]);
    }
}

// The first non-blank character after the number, whatever it is.
void SkipOneMark(TKRiostream& stream)
{
    // The stream test ends the loop when input runs out, even if mark still holds a blank. A mark
    // must be present: from "0.5 ,1" the blank and the comma go, but from "0.5 0.25" the second
    // number's '0' is taken.
    char mark = 0;
    do
        stream.GetByte(mark);
    while (stream.IsClear() && (mark == ' ' || mark == '\t'));
}

} // namespace

void TShBoolValue::ReadValue(TKRiostream& stream, void* out)
{
    // Starts at zero, so a read that stores nothing yields 0.
    uint16_t value = 0;
    stream.ReadUShort(value);
    // Keeps the low byte without reducing it to 0 or 1: 2 stays 2, 256 becomes 0.
    Out(out) = static_cast<uint8_t>(value);
}

void TShBoolValue::WriteValue(TKRiostream& stream, const void* value)
{
    stream.WriteUShort(In(value));
}

// Reads straight into the caller's storage, with no zeroed local as in the bool and vector
// readers.
void TShShortValue::ReadValue(TKRiostream& stream, void* out) { stream.ReadShort(Out(out)); }
void TShShortValue::WriteValue(TKRiostream& stream, const void* value)
{
    stream.WriteShort(In(value));
}

void TShLongValue::ReadValue(TKRiostream& stream, void* out) { stream.ReadLong(Out(out)); }
void TShLongValue::WriteValue(TKRiostream& stream, const void* value)
{
    stream.WriteLong(In(value));
}

void TShFloatValue::ReadValue(TKRiostream& stream, void* out) { stream.ReadFloat(Out(out)); }
void TShFloatValue::WriteValue(TKRiostream& stream, const void* value)
{
    stream.WriteFloat(In(value));
}

void TShDoubleValue::ReadValue(TKRiostream& stream, void* out) { stream.ReadDouble(Out(out)); }
void TShDoubleValue::WriteValue(TKRiostream& stream, const void* value)
{
    stream.WriteDouble(In(value));
}

void TShVector2Value::ReadValue(TKRiostream& stream, void* out)
{
    // The text helper works on the core's vector type, so the components pass through a zeroed
    // local and reach out in one assignment.
    TKRVector2f v(0, 0);
    KRReadVector2Text(stream, v);
    Out(out) = {{v.x, v.y}};
}

void TShVector2Value::WriteValue(TKRiostream& stream, const void* value)
{
    KRWriteVector2Text(stream, TKRVector2f(In(value).v[0], In(value).v[1]));
}

void TShVector3Value::ReadValue(TKRiostream& stream, void* out)
{
    TKRVector3f v(0, 0, 0);
    KRReadVector3Text(stream, v);
    Out(out) = {{v.x, v.y, v.z}};
}

void TShVector3Value::WriteValue(TKRiostream& stream, const void* value)
{
    const float* v = In(value).v;
    KRWriteVector3Text(stream, TKRVector3f(v[0], v[1], v[2]));
}

void TShMatrix3Value::ReadValue(TKRiostream& stream, void* out)
{
    // The core's matrix form: nine numbers, ',' between each two, row by row.
    KRReadFloatArrayToken(stream, 9, Out(out).v);
}

void TShMatrix3Value::WriteValue(TKRiostream& stream, const void* value)
{
    // Index 3 starts the second row, so writing the array in order gives the row-by-row form
    // ReadValue expects.
    WriteFloats(stream, In(value).v, 9);
}

void TShColorValue::ReadValue(TKRiostream& stream, void* out)
{
    // Starts from all zeros, not from the opaque black of ShDefaultColor.
    TShColor color = {{0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            SkipOneMark(stream);
        stream.ReadFloat(color.v[i]);
    }
    // Stored once after all four reads, whether or not they succeeded; the stream's state is the
    // only sign of failure.
    Out(out) = color;
}

void TShColorValue::WriteValue(TKRiostream& stream, const void* value)
{
    WriteFloats(stream, In(value).v, 4);
}

bool TShRectValue::IsEqual(const void* a, const void* b) { return In(a) == In(b); }

void TShRectValue::ReadValue(TKRiostream& stream, void* out) { Out(out) = KRReadTokenRect(stream); }

void TShRectValue::WriteValue(TKRiostream& stream, const void* value)
{
    const TKRRect& r = In(value);
    // Fixes the text order regardless of how TKRRect lays out its members: top 1, left 2, bottom
    // 3, right 4 gives 1,2,3,4.
    const int32_t values[] = {r.top, r.left, r.bottom, r.right};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            stream.WriteChar(',');
        stream.WriteLong(values[i]);
    }
}

// ---- factories

namespace {

// C is named by the caller and T deduced from the pointer. A null value becomes T() in the
// constructor, so a null colour or matrix default is all zeros, not the shared default.
template <class C, class T>
void MakeValue(TKRCountedPtr<IShValue>& out, const T* value, uint32_t code)
{
    TKRCountedPtrOut<IShValue>(&out).AdoptNew(new C(value, code));
}

} // namespace

void ShMakeBoolValue(TKRCountedPtr<IShValue>& out, const uint8_t* value, uint32_t code)
{
    MakeValue<TShBoolValue>(out, value, code);
}

// The Number factories build the arithmetic classes, whose GetCapabilities answers
// ShValueArithmetic; bool, matrix, colour and rect stay plain.
void ShMakeShortNumber(TKRCountedPtr<IShValue>& out, const int16_t* value, uint32_t code)
{
    MakeValue<TShShortNumber>(out, value, code);
}

void ShMakeLongNumber(TKRCountedPtr<IShValue>& out, const int32_t* value, uint32_t code)
{
    MakeValue<TShLongNumber>(out, value, code);
}

void ShMakeFloatNumber(TKRCountedPtr<IShValue>& out, const float* value, uint32_t code)
{
    MakeValue<TShFloatNumber>(out, value, code);
}

void ShMakeDoubleNumber(TKRCountedPtr<IShValue>& out, const double* value, uint32_t code)
{
    MakeValue<TShDoubleNumber>(out, value, code);
}

void ShMakeVector2Number(TKRCountedPtr<IShValue>& out, const TShVector2* value, uint32_t code)
{
    MakeValue<TShVector2Number>(out, value, code);
}

void ShMakeVector3Number(TKRCountedPtr<IShValue>& out, const TShVector3* value, uint32_t code)
{
    MakeValue<TShVector3Number>(out, value, code);
}

void ShMakeMatrix3Value(TKRCountedPtr<IShValue>& out, const TShMatrix3* value, uint32_t code)
{
    MakeValue<TShMatrix3Value>(out, value, code);
}

void ShMakeColorValue(TKRCountedPtr<IShValue>& out, const TShColor* value, uint32_t code)
{
    MakeValue<TShColorValue>(out, value, code);
}

void ShMakeRectValue(TKRCountedPtr<IShValue>& out, const TKRRect* value, uint32_t code)
{
    MakeValue<TShRectValue>(out, value, code);
}

void ShRegisterStandardValues(ShValueRegistrar registrar, void* context)
{
    // Each code packs four characters, the first in the highest byte: 0x696E3136 is 'in16'.
    constexpr uint32_t kBool = 0x626F6F6C, kIn16 = 0x696E3136, kIn32 = 0x696E3332,
                       kRe32 = 0x72653332, kRe64 = 0x72653634, kVec2 = 0x76656332,
                       kVec3 = 0x76656333, kDire = 0x64697265, kMx33 = 0x6D783333,
                       kColo = 0x636F6C6F, kRect = 0x72656374;
    constexpr uint32_t kShrt = 0x73687274, kLong = 0x6C6F6E67, kQfix = 0x71666978,
                       kQfv2 = 0x71667632, kQfv3 = 0x71667633;
    const uint8_t noBool = 0;
    const int16_t noShort = 0;
    const int32_t noLong = 0;
    const float noFloat = 0;
    const double noDouble = 0;
    const TKRRect noRect(0, 0, 0, 0);
    TKRCountedPtr<IShValue> value;
    // Captures by reference, so it passes whatever object value holds at the call. The registrar
    // must take its own reference then, because the next factory call releases this one.
    auto add = [&](uint32_t code) { registrar(code, value.Get(), context); };
    ShMakeBoolValue(value, &noBool, kBool);
    add(kBool);
    ShMakeShortNumber(value, &noShort, kIn16);
    add(kIn16);
    // An alias shares the object, so GetTypeCode still answers kIn16 for the one registered under
    // kShrt.
    add(kShrt);
    ShMakeLongNumber(value, &noLong, kIn32);
    add(kIn32);
    add(kLong);
    ShMakeFloatNumber(value, &noFloat, kRe32);
    add(kRe32);
    add(kQfix);
    ShMakeDoubleNumber(value, &noDouble, kRe64);
    add(kRe64);
    ShMakeVector2Number(value, &ShDefaultVector2, kVec2);
    add(kVec2);
    add(kQfv2);
    ShMakeVector3Number(value, &ShDefaultVector3, kVec3);
    add(kVec3);
    add(kQfv3);
    // A second object of the three-float class.
    ShMakeVector3Number(value, &ShDefaultVector3, kDire);
    // Not an alias: having its own object lets GetTypeCode answer kDire rather than kVec3.
    add(kDire);
    ShMakeMatrix3Value(value, &ShDefaultMatrix3, kMx33);
    add(kMx33);
    ShMakeColorValue(value, &ShDefaultColor, kColo);
    add(kColo);
    ShMakeRectValue(value, &noRect, kRect);
    // On return the local pointer drops its reference to this last object too, leaving only those
    // the registry took.
    add(kRect);
}
