/*
 * Shows an on or off image with a title beside it and turns a checked flag into the image
 * control's states. A 'bool' value goes through StateOfChecked and is handed to the image control
 * as an 'in32' state, so storing, redrawing and reporting stay with the base class. The images are
 * set only when first needed, by drawing or by a question about geometry, which lets a record
 * replace their IDs beforehand. Radios bound to one value release each other through the
 * auto-update message in HandleMessage.
 */
#include "controls/KFRadioPart.h"

#include "KRGraphicContext.h"
#include "KRInterfaceDefaults.h"
#include "KRTokenValues.h"
#include "controls/KFCheckboxPart.h"
#include "core/KFCode.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr int32_t kTextRole = 31;         // 'TxVD'
constexpr int32_t kDisabledTextRole = 30; // 'TxDa'

constexpr uint32_t kTitleAlignment = 8;
constexpr uint32_t kTitleFlags = 12;
constexpr int32_t kTitleGap = 2;

} // namespace

const char TKFRadioPart::kClassName[] = "TKFRadioPart";

TKFRadioPart::TKFRadioPart()
    : fDefaultImagesApplied(0), fOffImageID(KFRadioOffImageID), fOnImageID(KFRadioOnImageID),
      fTitleWidth(0)
{
    // A click checks a radio; a second click does not release it.
    SetSticky(true);
    SetToggles(false);
    // Looked at once, when the radio is made; changing the global later does not reach radios that
    // already exist.
    if (g_KRRadioTakesFocus)
        SetAcceptsFirstResponder(true);
}

TKFRadioPart::~TKFRadioPart() = default;

void TKFRadioPart::Create(TKRCountedPtr<TKFRadioPart>& out)
{
    TKRCountedPtrOut<TKFRadioPart>(&out).AdoptNew(new TKFRadioPart);
}

const char* TKFRadioPart::GetClassName() { return kClassName; }

// ---- images and geometry

void TKFRadioPart::ApplyDefaultImages()
{
    // Runs once until ReadToken clears the flag. It replaces the images of the states below,
    // including those set by other means before the first use.
    if (fDefaultImagesApplied)
        return;
    fDefaultImagesApplied = 1;
    SetStateImage(KFImageStateUnpressed, fOffImageID);
    SetStateImage(KFImageStateUnpressedOver, fOffImageID);
    SetStateImage(KFImageStateUnpressedHilite, fOffImageID);
    SetStateImage(KFImageStatePressed, fOnImageID);
    SetStateImage(KFImageStatePressedOver, fOnImageID);
    SetStateImage(KFImageStatePressedHilite, fOnImageID);
    SetStateImage(KFImageStateDisabled, 0);
}

TKRRect TKFRadioPart::GetImageBounds()
{
    ApplyDefaultImages();
    TKRRect image;
    // The rectangle follows the image of the current state, so it can change with the state if the
    // two images differ in size.
    GetStateImageDisplay(CurrentState()).GetImageBounds(image);
    TKRRect bounds;
    GetLocalBounds(bounds);
    return KFTitledImageRect(bounds, image);
}

bool TKFRadioPart::HitTestImage(const TKRPoint& point)
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    // The title's width is measured by DrawContent and is 0 until the radio has been drawn.
    return KFTitledImageHit(bounds, GetImageBounds(), fTitleWidth, point);
}

// ---- drawing

void TKFRadioPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // Comes before the visibility test, so a hidden radio has its images set too.
    ApplyDefaultImages();
    if (!IsVisible())
        return;
    TKRSaveFont savedFont(context);
    const TKRRect image = GetImageBounds();
    TKFImagePart::DrawContent(context, update);
    context->SetTextStyle(GetPartInfo().textStyle);
    context->SetTextColor(KFSchemeRoleColor(IsEnabled() ? kTextRole : kDisabledTextRole));
    TKRRect title;
    GetLocalBounds(title);
    // The title starts just right of the image: with the image's right edge at 18, it begins at
    // 20.
    title.left = image.right + kTitleGap;
    context->DrawTextInRect(title, fTitle, kTitleAlignment, kTitleFlags);
    // Measured after the style was set above, so the width matches the drawn text. It is kept from
    // then on; 0 stands for not yet measured, and an empty title is measured at each draw.
    if (fTitleWidth == 0)
        fTitleWidth = static_cast<int32_t>(context->GetTextWidth(fTitle));
}

// ---- the value

void TKFRadioPart::SetChecked(bool checked)
{
    const uint8_t value = checked ? 1 : 0;
    SetValue(&value, KFValueTypeBool, true, true);
}

// Callers must have checked that the value is there and is a 'bool'. The look under the mouse is
// kept: checking an unpressed radio gives pressed, and checking one in the unpressed-over state
// gives pressed-over. Every other state, the highlighted and disabled ones included, also ends in
// an over state.
int32_t TKFRadioPart::StateOfChecked(const void* value)
{
    const bool checked = *static_cast<const uint8_t*>(value) != 0;
    const int32_t current = CurrentState();
    if (current == KFImageStateUnpressed || current == KFImageStatePressed)
        return checked ? KFImageStatePressed : KFImageStateUnpressed;
    return checked ? KFImageStatePressedOver : KFImageStateUnpressedOver;
}

void TKFRadioPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value || type != KFValueTypeBool) {
        TKFImageControlPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // The flag is translated against the state held now, so this has to come before the base class
    // stores the new one.
    const int32_t state = StateOfChecked(value);
    TKFImageControlPart::ApplyValue(&state, KFValueTypeInt32, invalidate, notify);
}

bool TKFRadioPart::StoreValue(const void* value, uint32_t type)
{
    if (!value || type != KFValueTypeBool)
        return TKFImageControlPart::StoreValue(value, type);
    const int32_t state = StateOfChecked(value);
    return TKFImageControlPart::StoreValue(&state, KFValueTypeInt32);
}

uint8_t TKFRadioPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageAutoUpdateValue)
        return TKFImageControlPart::HandleMessage(code, sender, data);
    const auto* bound = reinterpret_cast<const TKFTypedValue*>(data);
    if (!bound || bound->type != KFValueTypeInt32)
        return 0;
    // Only a checked radio has anything to give up; an unchecked one leaves the message without
    // acting.
    uint8_t checked = 0;
    GetValue(&checked, KFValueTypeBool);
    if (!checked)
        return 0;
    // The bound value is read as an image state, not as a flag or a part ID.
    if (IsPressedState(bound->value)) {
        // Another radio of the binding was pressed.
        {
            // The inner braces end this scope right after the value is set, before the redraw and
            // the broadcast change.
            TOwnValueScope own(*this);
            SetChecked(false);
        }
        Invalidate();
        BroadcastEnable(false);
    } else {
        BroadcastEnable(true);
    }
    // Every bound radio hears the value.
    return 0;
}

// ---- the 'Rado' section

uint32_t TKFRadioPart::GetSectionKey() { return KFCode("Rado"); }

void TKFRadioPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("ImOf"):
        fOffImageID = KRReadTokenShort(stream);
        // Makes the next use set all the state images again, so the new ID shows even if the old
        // images were already in place.
        fDefaultImagesApplied = 0;
        return;
    case KFCode("ImOn"):
        fOnImageID = KRReadTokenShort(stream);
        fDefaultImagesApplied = 0;
        return;
    case KFCode("Titl"):
        // Cut at 255 bytes, as the check box's title.
        fTitle = KRReadTokenString(stream);
        return;
    default:
        TKFImageControlPart::ReadToken(key, stream);
        return;
    }
}

void TKFRadioPart::WriteTokens(TKRiostream& stream)
{
    TKFImageControlPart::WriteTokens(stream);
    KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
    // Both IDs are written even when they are the defaults, so the record does not depend on what
    // the defaults are when it is read.
    KRWriteShortToken(stream, KFCode("ImOn"), fOnImageID);
    KRWriteShortToken(stream, KFCode("ImOf"), fOffImageID);
    // The image control leaves out a 'Togl' of 1, but a radio read without one does not
    // toggle: a toggling radio says so.
    if (Toggles())
        KRWriteBoolToken(stream, KFCode("Togl"), true);
}
