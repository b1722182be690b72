/*
 * Lets a person describe the monitor in a dialog and turns the answers into a display profile for
 * a colour transform. The panel's button reaches HandleMessage, which fetches the default display
 * transform and passes it to RunMonitorProfileDialog. That fills the dialog from the transform,
 * runs it and, once confirmed, reads the fields back, builds and saves the profile and applies it.
 * The panel listens to the dialog, so a confirmation also comes back to HandleMessage as a message
 * that updates the pop-up.
 */
#include "colormanagement/ColorUI.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/ICCProfile.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"

namespace {

TClassRegister<TColorUINodePart> gRegisterColorUINodePart;

constexpr int32_t kProfilePopup = KFCode("CMMP");
constexpr int32_t kProfileButton = KFCode("CMCB");

// The dialog's fields. The two blue fields hold the other coordinate than their ids
// suggest, when filled and when read alike.
constexpr int32_t kDescription = KFCode("CMMD");
constexpr int32_t kGamma = KFCode("CMMG");
constexpr int32_t kRedX = KFCode("CMRX");
constexpr int32_t kRedY = KFCode("CMRY");
constexpr int32_t kGreenX = KFCode("CMGX");
constexpr int32_t kGreenY = KFCode("CMGY");
constexpr int32_t kBlueX = KFCode("CMBY");
constexpr int32_t kBlueY = KFCode("CMBX");
constexpr int32_t kWhitePoint = KFCode("CMWP");

// By the white-point pop-up's item.
const TKRColorXYZ* WhitePoint(int32_t item)
{
    // The order has to match the pop-up's items, as the index is the only link between them. An
    // item outside 0 to 8, such as -1 or 9, takes entry 0, D50.
    const TKRColorXYZ* const points[] = {&gWhitePointD50, &gWhitePointD55,   &gWhitePointD65,
                                         &gWhitePointD75, &gWhitePoint9300K, &gWhitePointA,
                                         &gWhitePointB,   &gWhitePointC,     &gWhitePointE};
    if (item < 0 || item >= static_cast<int32_t>(sizeof points / sizeof points[0]))
        item = 0;
    return points[item];
}

void SetReal(TKFBaseWindow* dialog, int32_t id, float value)
{
    if (TKFLeafPart* field = KFFindDialogPart(dialog, id))
        field->SetValue(&value, KFValueTypeReal32, true, true);
}

float GetReal(TKFBaseWindow* dialog, int32_t id)
{
    // This 0 is what the caller gets when the dialog has no such field.
    float value = 0.0f;
    if (TKFLeafPart* field = KFFindDialogPart(dialog, id))
        field->GetValue(&value, KFValueTypeReal32);
    return value;
}

// x and y of a primary; a primary of no colour at all shows 0 for both.
void Chromaticity(const TKRColorXYZ& v, float& x, float& y)
{
    // Each coordinate is the component's share of the sum: X 0.4, Y 0.2 and Z 0.2 add up to 0.8
    // and give x 0.5 and y 0.25. A sum of zero is caught before the division.
    const float s = float(v.X) + float(v.Y) + float(v.Z);
    x = s == 0.0f ? 0.0f : v.X / s;
    y = s == 0.0f ? 0.0f : v.Y / s;
}

} // namespace

const char TColorUINodePart::kClassName[] = "TColorUINodePart";

TColorUINodePart::TColorUINodePart() = default;

TColorUINodePart::~TColorUINodePart() = default;

void TColorUINodePart::Create(TKRCountedPtr<TColorUINodePart>& out)
{
    TKRCountedPtrOut<TColorUINodePart>(&out).AdoptNew(new TColorUINodePart);
}

const char* TColorUINodePart::GetClassName() { return kClassName; }

uint8_t TColorUINodePart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && sender &&
        sender->GetTag() == static_cast<uint32_t>(kProfileButton)) {
        TKRCountedPtr<TKRColorTransform> transform;
        KRGetDefaultDisplayTransform(transform);
        // The result is not looked at, since a confirmation is announced separately as
        // KRMonitorProfileDone, handled below.
        RunMonitorProfileDialog(transform);
        return 0;
    }
    if (code == KRMonitorProfileDone) {
        TKFLeafPart* part = FindPartByIDPtr(kProfilePopup, nullptr);
        TKRCountedPtr<IKFTextPopupPart> popup;
        if (part && part->QueryInterface(g_KFTextPopupPartInterfaceID, &popup) == KRNoErr &&
            popup) {
            popup->SetItemEnabled(0, true);
            popup->SetSelectedItem(0, true);
        }
        return 0;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

bool TColorUINodePart::RunMonitorProfileDialog(TKRColorTransform* transform)
{
    if (!transform)
        KR_THROW(KRErrBadParameter);
    TKRICCProfile profile;
    TKRDynamicString description;
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KRMonitorProfileDialogID, dialog);
    if (!dialog)
        KRThrow(KRErrBadParameter, KRColorUISourcePath, KRColorUILineNoDialog);
    // The panel hears the dialog's completion.
    dialog->AddListener(this);

    SetReal(dialog, kGamma, transform->GetGamma(0));
    // Has to point at three entries in the order red, green, blue, which the rows of fields
    // follow.
    const TKRColorXYZ* primaries = transform->GetDisplayPrimaries();
    const int32_t fields[3][2] = {{kRedX, kRedY}, {kGreenX, kGreenY}, {kBlueX, kBlueY}};
    for (int c = 0; c < 3; ++c) {
        float x, y;
        Chromaticity(primaries[c], x, y);
        SetReal(dialog, fields[c][0], x);
        SetReal(dialog, fields[c][1], y);
    }

    bool confirmed;
    {
        // The closer's life ends with this block, before the fields are read; the counted pointer
        // keeps the dialog object itself alive until the function returns.
        TKFDialogCloser closer(dialog);
        confirmed = KFRunDialog(dialog);
        if (confirmed)
            KFNotifyListeners(dialog, KRMonitorProfileDone, dialog, 0);
    }
    // A cancelled dialog leaves here, ahead of the first call that changes the transform.
    if (!confirmed)
        return false;

    // Set before the curves are made, because they take their gamma from the transform and not
    // from the dialog.
    transform->SetGamma(GetReal(dialog, kGamma));
    // The dialog gives only x and y, so a fixed luminance completes each primary; 0.27, 0.65 and
    // 0.08 add up to 1.
    const TKRColorXYZ red(KRRedLuminance, GetReal(dialog, kRedX), GetReal(dialog, kRedY));
    const TKRColorXYZ green(KRGreenLuminance, GetReal(dialog, kGreenX), GetReal(dialog, kGreenY));
    const TKRColorXYZ blue(KRBlueLuminance, GetReal(dialog, kBlueX), GetReal(dialog, kBlueY));
    if (TKFLeafPart* field = KFFindDialogPart(dialog, kDescription))
        field->GetValue(&description, KFValueTypeString);
    // Item 0, D50, also stands when the field or its pop-up interface is missing.
    int32_t whiteItem = 0;
    if (TKFLeafPart* field = KFFindDialogPart(dialog, kWhitePoint)) {
        TKRCountedPtr<IKFTextPopupPart> popup;
        if (field->QueryInterface(g_KFTextPopupPartInterfaceID, &popup) == KRNoErr && popup)
            whiteItem = popup->GetSelectedItem();
    }
    TKRICCCurve curves[3];
    for (int c = 0; c < 3; ++c)
        KRMakeGammaCurve(transform->GetGamma(c), curves[c]);
    profile.BuildDisplayProfile(red, green, blue, *WhitePoint(whiteItem), curves[0], curves[1],
                                curves[2], description);
    TKRCountedPtr<IKRFile> saved;
    // Saving comes first because the file it hands back is what the transform is given next.
    profile.SaveProfileAs(saved);
    transform->UseProfile(saved, false);
    transform->ApplyToLinked(nullptr, saved, nullptr, nullptr);
    return true;
}
