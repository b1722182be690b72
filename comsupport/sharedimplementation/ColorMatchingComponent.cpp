/*
 * Passes colour-matching calls on to the engine interface of the component's implementation.
 * Setting an implementation asks it for that interface and keeps a plain pointer; each operation
 * wraps its engine call in a lambda and hands it to one shared template, which switches the
 * resource file, checks for an engine and relays the status or the exception. The pointer holds
 * only while the base class keeps the implementation, so it is cleared before the base lets go.
 */
#include "sharedimplementation/ColorMatchingComponent.h"

#include <optional>

#include "KRException.h"
#include "componentserver/ComponentModule.h"

TColorMatchingComponent::TColorMatchingComponent() : fEngine(nullptr) {}

void TColorMatchingComponent::Create(TKRCountedPtr<TComponent>& out)
{
    TKRCountedPtrOut<TComponent>(&out).AdoptNew(new TColorMatchingComponent);
}

void TColorMatchingComponent::SetImplementation(IKRUnknown* implementation)
{
    // The old implementation may go with the base's call: its engine goes first.
    fEngine = nullptr;
    TComponent::SetImplementation(implementation);
    // Null leaves the component without an engine, so later operations answer
    // KRErrNoImplementation.
    if (!implementation)
        return;
    // This counted pointer holds its reference only until the method returns; after that the base
    // class's hold on the implementation keeps fEngine valid.
    TKRCountedPtr<IColorMatchingEngine> engine;
    implementation->QueryInterface(IID_IColorMatchingEngine, &engine);
    fEngine = engine.Get();
}

void TColorMatchingComponent::FinalRelease()
{
    // Cleared first, because the base's final release may let go of the implementation that the
    // pointer leads to.
    fEngine = nullptr;
    TComponent::FinalRelease();
}

// Runs one engine call inside the resource scope. A TKRException is copied out and thrown anew
// after the inner block has closed, so the scope's destructor has already run when the caller sees
// it.
template <class Call> KRErr TColorMatchingComponent::Forward(Call call)
{
    // Remains the answer when there is no engine, in which case the call is not made.
    KRErr status = KRErrNoImplementation;
    std::optional<TKRException> failure;
    {
        TModuleResourceScope scope(this);
        if (fEngine) {
            try {
                status = call(*fEngine);
            } catch (const TKRException& e) {
                failure.emplace(e);
            }
        }
    }
    if (failure)
        throw TKRException(*failure);
    return status;
}

KRErr TColorMatchingComponent::ConvertPixels(const TKRPixelBufferInfo* source,
                                             const TKRPixelBufferInfo* destination)
{
    return Forward([&](IColorMatchingEngine& e) { return e.ConvertPixels(source, destination); });
}

KRErr TColorMatchingComponent::CheckGamut(const TKRPixelBufferInfo* source,
                                          const TKRPixelBufferInfo* mask)
{
    return Forward([&](IColorMatchingEngine& e) { return e.CheckGamut(source, mask); });
}

KRErr TColorMatchingComponent::SetProfileTextA(const char* text)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetProfileTextA(text); });
}

KRErr TColorMatchingComponent::SetProfileTextB(const char* text)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetProfileTextB(text); });
}

KRErr TColorMatchingComponent::SetProfileTextC(const char* text)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetProfileTextC(text); });
}

KRErr TColorMatchingComponent::SetProfileTextD(const char* text)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetProfileTextD(text); });
}

KRErr TColorMatchingComponent::SetValueA(int32_t value)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetValueA(value); });
}

KRErr TColorMatchingComponent::SetValueB(int32_t value)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetValueB(value); });
}

KRErr TColorMatchingComponent::SetValueC(int32_t value)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetValueC(value); });
}

KRErr TColorMatchingComponent::SetValueD(int32_t value)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetValueD(value); });
}

KRErr TColorMatchingComponent::SetValueE(int32_t value)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetValueE(value); });
}

KRErr TColorMatchingComponent::SetValueF(int32_t value)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetValueF(value); });
}

KRErr TColorMatchingComponent::SetValueG(int32_t value)
{
    return Forward([&](IColorMatchingEngine& e) { return e.SetValueG(value); });
}
