// The host's preset service for the component choosers: the person picks a preset
// among those of a family, and a component of the family is read from a preset file.
// The browser registers it in the host; without it the choosers' preset actions raise.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "componentserver/ComponentInterfaces.h"

class IKRFile;
class TKRString;

constexpr KRInterfaceId IID_IShPresetServices =
    KRMakeInterfaceId(0x205979B0, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);

class IShPresetServices : public IKRUnknown {
public:
    // The presets of the kind filed under the family's second name and value; 0 with the
    // picked file in out, 0x80014004 when the person picked none.
    virtual KRErr ChoosePreset(const TKRString& familyName, uint32_t kind, int16_t value,
                               TKRCountedPtr<IKRFile>* out) = 0;
    // A component of the family made from the file; out stays empty when none is made.
    virtual KRErr LoadComponent(uint32_t familyId, IKRFile* file,
                                TKRCountedPtr<IComponent>* out) = 0;

protected:
    ~IShPresetServices() = default;
};

// Installs the service every host made afterwards registers (null: none) and answers
// the one before; the caller keeps it alive.
IShPresetServices* ShSetPresetServices(IShPresetServices* services);
