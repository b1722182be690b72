// What the framework's colour parts need of the pickers that an image library supplies:
// the colour picker is bound to its children and given a target whose 'RGBc' value it
// edits; the gradient picker is attached to a target whose 'grad' value it edits. The
// framework links no such library; the pickers answer these interfaces.
#pragma once

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class IKFPart;
class TKFBaseWindow;

// The dialogs of the pickers, each holding its picker under the part id.
constexpr int16_t KFColorPickerDialogID = 9001;
constexpr int16_t KFGradientPickerDialogID = 9101;

// Whether the colour parts open the image library's picker instead of the system's
// colour dialog; off until a program that links the library turns it on.
void KFSetUsesLibraryColorPicker(bool uses);
bool KFUsesLibraryColorPicker();

// The one picker window that stays open for the colour parts with the floating picker;
// the framework keeps a counted reference to it. Setting replaces the kept one;
// releasing lets it go and leaves none.
void KFGetFloatingColorPicker(TKRCountedPtr<TKFBaseWindow>& out);
void KFSetFloatingColorPicker(TKFBaseWindow* window);
void KFReleaseFloatingColorPicker();

constexpr KRInterfaceId IID_IKFColorPicker =
    KRMakeInterfaceId(0x4B759E2A, 0x2D0B, 0x4FB6, 0xAC, 0xE9, 0xCA, 0x76, 0xF4, 0x85, 0x4A, 0x6F);
class IKFColorPicker : public IKRUnknown {
public:
    // Finds and keeps the picker's children; throws when one is missing.
    virtual void BindChildren() = 0;
    // The colour is read from the target's 'RGBc' value; edits are written back to it.
    virtual void SetTarget(IKFPart* target) = 0;
    // Only when the part is the current target.
    virtual void ClearTarget(IKFPart* part) = 0;

protected:
    ~IKFColorPicker() = default;
};

constexpr KRInterfaceId IID_IKFGradientPicker =
    KRMakeInterfaceId(0x8223491D, 0x5A40, 0x4C52, 0xBD, 0x66, 0x1F, 0xD4, 0x71, 0x93, 0xA1, 0x27);
class IKFGradientPicker : public IKRUnknown {
public:
    virtual void AttachTarget(IKFPart* target) = 0;

protected:
    ~IKFGradientPicker() = default;
};
