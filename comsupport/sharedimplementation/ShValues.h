// Typed values: one small object per value type that components hand their data to
// without knowing the type. Each knows its type's size and default, copies and compares
// two values, reads and writes one as bare token text (no key, no line end) and, for
// the number types, interpolates, subtracts, adds and negates.
#pragma once

#include <cstdint>
#include <type_traits>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "componentserver/ComponentInterfaces.h"

class TKRiostream;

constexpr KRInterfaceId IID_IShValue =
    KRMakeInterfaceId(0xFBC171C7, 0x3675, 0x46BF, 0xA3, 0xA9, 0x5D, 0x8A, 0xC4, 0x9C, 0xED, 0x6C);

// What GetCapabilities answers: the number types add the arithmetic.
constexpr uint32_t ShValuePlain = 0;
constexpr uint32_t ShValueArithmetic = 3;

// An unknown identifier answers this, not KRErrNoInterface: modules test for it.
constexpr KRErr ShValueUnknownInterface = 1;

class IShValue : public IKRUnknown {
public:
    virtual uint32_t GetTypeCode() = 0;
    virtual uint32_t GetCapabilities() = 0;
    virtual uint32_t GetValueSize() = 0;
    virtual void GetDefaultAgain(void* out) = 0;
    virtual void ReservedValueHook() = 0;
    virtual void GetDefault(void* out) = 0;
    virtual void ReadValue(TKRiostream& stream, void* out) = 0;
    virtual void WriteValue(TKRiostream& stream, const void* value) = 0;
    // Component by component; floats exactly.
    virtual bool IsEqual(const void* a, const void* b) = 0;
    virtual void CopyValue(const void* source, void* out) = 0;
    // The number types: out = a + (b - a) * t; the others leave out alone.
    virtual void Interpolate(float t, const void* a, const void* b, void* out) = 0;
    // The number types: out = b - a.
    virtual void Difference(const void* a, const void* b, void* out) = 0;
    // The number types: out = a + b; the others copy a.
    virtual void Sum(const void* a, const void* b, void* out) = 0;
    // The number types: out = -a.
    virtual void Negate(const void* a, void* out) = 0;
    virtual KRErr QueryObjectInterface(const KRInterfaceId& id, void* slot) = 0;

protected:
    ~IShValue() = default;
};

// The base of every value class: counted by interlocked steps, its type code given at
// construction.
class TShValue : public TKRSMPCountedObject, public IShValue {
public:
    explicit TShValue(uint32_t typeCode) : fTypeCode(typeCode) {}

    // IID_IShValue and the identity answer this value; any other id empties the slot
    // and answers ShValueUnknownInterface.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    uint32_t GetTypeCode() override { return fTypeCode; }
    uint32_t GetCapabilities() override { return ShValuePlain; }
    void GetDefaultAgain(void* out) override { GetDefault(out); }
    void ReservedValueHook() override {}
    void Interpolate(float, const void*, const void*, void*) override {}
    void Difference(const void*, const void*, void*) override {}
    void Sum(const void* a, const void*, void* out) override { CopyValue(a, out); }
    void Negate(const void*, void*) override {}
    KRErr QueryObjectInterface(const KRInterfaceId& id, void* slot) override
    {
        return QueryInterface(id, slot);
    }

private:
    uint32_t fTypeCode;
};

// A value of type T kept by value as the default; copies and compares T's bytes.
template <class T> class TShTypedValue : public TShValue {
public:
    TShTypedValue(const T* defaultValue, uint32_t typeCode)
        : TShValue(typeCode), fDefault(defaultValue ? *defaultValue : T())
    {
    }
    uint32_t GetValueSize() override { return sizeof(T); }
    void GetDefault(void* out) override { *static_cast<T*>(out) = fDefault; }
    void CopyValue(const void* source, void* out) override
    {
        *static_cast<T*>(out) = *static_cast<const T*>(source);
    }

protected:
    static const T& In(const void* value) { return *static_cast<const T*>(value); }
    static T& Out(void* value) { return *static_cast<T*>(value); }

    T fDefault;
};

// Float components, compared one by one in order.
template <int N> struct TShFloats {
    float v[N];
};
using TShVector2 = TShFloats<2>;
using TShVector3 = TShFloats<3>;
using TShMatrix3 = TShFloats<9>;
using TShColor = TShFloats<4>;

template <int N> class TShFloatsValue : public TShTypedValue<TShFloats<N>> {
public:
    using TShTypedValue<TShFloats<N>>::TShTypedValue;
    bool IsEqual(const void* a, const void* b) override
    {
        for (int i = 0; i < N; ++i)
            if (this->In(a).v[i] != this->In(b).v[i])
                return false;
        return true;
    }
};

// The arithmetic of the number classes, on top of their plain class: component by
// component for the float vectors.
template <class Base, int N> class TShFloatsArithmetic : public Base {
public:
    using Base::Base;
    uint32_t GetCapabilities() override { return ShValueArithmetic; }
    void Interpolate(float t, const void* a, const void* b, void* out) override
    {
        for (int i = 0; i < N; ++i)
            this->Out(out).v[i] = this->In(a).v[i] + (this->In(b).v[i] - this->In(a).v[i]) * t;
    }
    void Difference(const void* a, const void* b, void* out) override
    {
        for (int i = 0; i < N; ++i)
            this->Out(out).v[i] = this->In(b).v[i] - this->In(a).v[i];
    }
    void Sum(const void* a, const void* b, void* out) override
    {
        for (int i = 0; i < N; ++i)
            this->Out(out).v[i] = this->In(a).v[i] + this->In(b).v[i];
    }
    void Negate(const void* a, void* out) override
    {
        for (int i = 0; i < N; ++i)
            this->Out(out).v[i] = -this->In(a).v[i];
    }
};

// A scalar compared with ==.
template <class T> class TShScalarValue : public TShTypedValue<T> {
public:
    using TShTypedValue<T>::TShTypedValue;
    bool IsEqual(const void* a, const void* b) override { return this->In(a) == this->In(b); }
};

// Integers interpolate in floating point, truncated toward zero.
template <class Base, class T> class TShScalarArithmetic : public Base {
public:
    using Base::Base;
    uint32_t GetCapabilities() override { return ShValueArithmetic; }
    void Interpolate(float t, const void* a, const void* b, void* out) override
    {
        if (std::is_integral<T>::value) {
            const double from = this->In(a), to = this->In(b);
            this->Out(out) = static_cast<T>(static_cast<int64_t>(from + (to - from) * t));
        } else {
            this->Out(out) = static_cast<T>(this->In(a) + (this->In(b) - this->In(a)) * t);
        }
    }
    void Difference(const void* a, const void* b, void* out) override
    {
        this->Out(out) = static_cast<T>(this->In(b) - this->In(a));
    }
    void Sum(const void* a, const void* b, void* out) override
    {
        this->Out(out) = static_cast<T>(this->In(a) + this->In(b));
    }
    void Negate(const void* a, void* out) override
    {
        this->Out(out) = static_cast<T>(-this->In(a));
    }
};

// ---- the ten classes; the plain classes of the number types are their bases

// One byte, written as its number (as the framework's flags are).
class TShBoolValue : public TShScalarValue<uint8_t> {
public:
    using TShScalarValue::TShScalarValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

class TShShortValue : public TShScalarValue<int16_t> {
public:
    using TShScalarValue::TShScalarValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

class TShShortNumber : public TShScalarArithmetic<TShShortValue, int16_t> {
public:
    using TShScalarArithmetic::TShScalarArithmetic;
};

class TShLongValue : public TShScalarValue<int32_t> {
public:
    using TShScalarValue::TShScalarValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

class TShLongNumber : public TShScalarArithmetic<TShLongValue, int32_t> {
public:
    using TShScalarArithmetic::TShScalarArithmetic;
};

class TShFloatValue : public TShScalarValue<float> {
public:
    using TShScalarValue::TShScalarValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

class TShFloatNumber : public TShScalarArithmetic<TShFloatValue, float> {
public:
    using TShScalarArithmetic::TShScalarArithmetic;
};

class TShDoubleValue : public TShScalarValue<double> {
public:
    using TShScalarValue::TShScalarValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

class TShDoubleNumber : public TShScalarArithmetic<TShDoubleValue, double> {
public:
    using TShScalarArithmetic::TShScalarArithmetic;
};

// x,y; reading takes any one byte between the numbers.
class TShVector2Value : public TShFloatsValue<2> {
public:
    using TShFloatsValue::TShFloatsValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

class TShVector2Number : public TShFloatsArithmetic<TShVector2Value, 2> {
public:
    using TShFloatsArithmetic::TShFloatsArithmetic;
};

// x,y,z; reading takes any one byte between the numbers.
class TShVector3Value : public TShFloatsValue<3> {
public:
    using TShFloatsValue::TShFloatsValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

class TShVector3Number : public TShFloatsArithmetic<TShVector3Value, 3> {
public:
    using TShFloatsArithmetic::TShFloatsArithmetic;
};

// Nine floats row by row, ',' between them.
class TShMatrix3Value : public TShFloatsValue<9> {
public:
    using TShFloatsValue::TShFloatsValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

// Four floats, ',' between them; reading takes one non-blank character between them.
class TShColorValue : public TShFloatsValue<4> {
public:
    using TShFloatsValue::TShFloatsValue;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

// top,left,bottom,right.
class TShRectValue : public TShTypedValue<TKRRect> {
public:
    using TShTypedValue::TShTypedValue;
    bool IsEqual(const void* a, const void* b) override;
    void ReadValue(TKRiostream& stream, void* out) override;
    void WriteValue(TKRiostream& stream, const void* value) override;
};

// The factories: what out held is released; the default (null: zero) kept by value.
void ShMakeBoolValue(TKRCountedPtr<IShValue>& out, const uint8_t* defaultValue, uint32_t code);
void ShMakeShortNumber(TKRCountedPtr<IShValue>& out, const int16_t* defaultValue, uint32_t code);
void ShMakeLongNumber(TKRCountedPtr<IShValue>& out, const int32_t* defaultValue, uint32_t code);
void ShMakeFloatNumber(TKRCountedPtr<IShValue>& out, const float* defaultValue, uint32_t code);
void ShMakeDoubleNumber(TKRCountedPtr<IShValue>& out, const double* defaultValue, uint32_t code);
void ShMakeVector2Number(TKRCountedPtr<IShValue>& out, const TShVector2* defaultValue,
                         uint32_t code);
void ShMakeVector3Number(TKRCountedPtr<IShValue>& out, const TShVector3* defaultValue,
                         uint32_t code);
void ShMakeMatrix3Value(TKRCountedPtr<IShValue>& out, const TShMatrix3* defaultValue,
                        uint32_t code);
void ShMakeColorValue(TKRCountedPtr<IShValue>& out, const TShColor* defaultValue, uint32_t code);
void ShMakeRectValue(TKRCountedPtr<IShValue>& out, const TKRRect* defaultValue, uint32_t code);

// The shared defaults of the vector, matrix and colour types: zero vectors, the
// identity, opaque black.
extern const TShVector2 ShDefaultVector2;
extern const TShVector3 ShDefaultVector3;
extern const TShMatrix3 ShDefaultMatrix3;
extern const TShColor ShDefaultColor;

// What the start-up of the component library's action host hands its registry: each
// type code with its value object, the aliases 'shrt', 'long', 'qfix', 'qfv2' and 'qfv3'
// with the objects of 'in16', 'in32', 're32', 'vec2' and 'vec3'. The registry adds the
// references it keeps.
using ShValueRegistrar = void (*)(uint32_t code, IShValue* value, void* context);
void ShRegisterStandardValues(ShValueRegistrar registrar, void* context);
