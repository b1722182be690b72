// The implementation of a component class that the program builds in rather than
// loads from a module: the application's creator makes one for a class identifier, and
// the component that aggregates it tells it who owns it.
#pragma once

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class IKRBuiltInImplementation : public IKRUnknown {
public:
    // The component that holds this implementation (its component interface), kept
    // without a reference: the component owns the implementation, not the reverse.
    virtual void SetOwnerComponent(IKRUnknown* component) = 0;

protected:
    ~IKRBuiltInImplementation() = default;
};

// Makes the built-in implementation of a class identifier into out (left empty when the
// program has none).
using KRBuiltInCreator = void (*)(const KRInterfaceId& classIdentifier,
                                  TKRCountedPtr<IKRBuiltInImplementation>& out);
