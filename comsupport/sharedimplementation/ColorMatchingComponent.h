// The component through which the image library's colour transform hands colour
// matching to an engine: every operation makes the component's class's resource file
// current for the call and answers the engine's status, or KRErrNoImplementation when
// the component has no engine.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "componentserver/Component.h"

struct TKRPixelBufferInfo;

// Asked of a colour-matching component's implementation.
constexpr KRInterfaceId IID_IColorMatchingEngine =
    KRMakeInterfaceId(0x4003FB86, 0x2F64, 0x470F, 0xBC, 0x33, 0x61, 0xF1, 0xC7, 0x6C, 0xE8, 0x68);

// The engine's interface, in slot order. Every operation answers a status.
class IColorMatchingEngine : public IKRUnknown {
public:
    // The packed buffer of three 16-bit samples a pixel into the destination pixels.
    virtual KRErr ConvertPixels(const TKRPixelBufferInfo* source,
                                const TKRPixelBufferInfo* destination) = 0;
    // Five operations the host never calls.
    virtual KRErr ReservedA() = 0;
    virtual KRErr ReservedB() = 0;
    virtual KRErr ReservedC() = 0;
    virtual KRErr ReservedD() = 0;
    virtual KRErr ReservedE() = 0;
    // One mask byte per source pixel, not 0 where the pixel is out of gamut.
    virtual KRErr CheckGamut(const TKRPixelBufferInfo* source, const TKRPixelBufferInfo* mask) = 0;
    // The paths of the transform's four profiles.
    virtual KRErr SetProfileTextA(const char* text) = 0;
    virtual KRErr SetProfileTextB(const char* text) = 0;
    virtual KRErr SetProfileTextC(const char* text) = 0;
    virtual KRErr SetProfileTextD(const char* text) = 0;
    // The transform's settings; a status of 0 or above says the engine supports them.
    virtual KRErr SetValueA(int32_t value) = 0;
    virtual KRErr SetValueB(int32_t value) = 0;
    virtual KRErr SetValueC(int32_t value) = 0;
    virtual KRErr SetValueD(int32_t value) = 0;
    virtual KRErr SetValueE(int32_t value) = 0;
    virtual KRErr SetValueF(int32_t value) = 0;
    virtual KRErr SetValueG(int32_t value) = 0;

protected:
    ~IColorMatchingEngine() = default;
};

class TColorMatchingComponent : public TComponent {
public:
    TColorMatchingComponent();

    // A new one into out: the creation function of its family.
    static void Create(TKRCountedPtr<TComponent>& out);

    // The implementation as any component takes it, and its engine interface, kept
    // without a reference of its own (the implementation lives as long as it is held).
    void SetImplementation(IKRUnknown* implementation) override;
    void FinalRelease() override;

    // A TKRException of the engine reaches the caller as a copy, once the caller's
    // resource file is current again.
    KRErr ConvertPixels(const TKRPixelBufferInfo* source, const TKRPixelBufferInfo* destination);
    KRErr CheckGamut(const TKRPixelBufferInfo* source, const TKRPixelBufferInfo* mask);
    KRErr SetProfileTextA(const char* text);
    KRErr SetProfileTextB(const char* text);
    KRErr SetProfileTextC(const char* text);
    KRErr SetProfileTextD(const char* text);
    KRErr SetValueA(int32_t value);
    KRErr SetValueB(int32_t value);
    KRErr SetValueC(int32_t value);
    KRErr SetValueD(int32_t value);
    KRErr SetValueE(int32_t value);
    KRErr SetValueF(int32_t value);
    KRErr SetValueG(int32_t value);

    IColorMatchingEngine* GetEngine() const { return fEngine; }

private:
    template <class Call> KRErr Forward(Call call);

    IColorMatchingEngine* fEngine;
};
