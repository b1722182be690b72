/*
 * Keeps a two-state value as one of the image control's states and paints that state's image with
 * a title beside it. Bool values pass through StateOfChecked before they reach the image control,
 * while strings are diverted into the title. Drawing and hit testing share the rectangle from
 * GetImageBounds, which applies the default images first, so either may come first. The first draw
 * also measures the title, and that width switches the hit test from the whole bounds to the image
 * and title.
 */
#include "controls/KFCheckboxPart.h"

#include "KREvent.h"
#include "KRGraphicContext.h"
#include "KRInterfaceDefaults.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "core/KFResponder.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr int16_t kSpaceCharacter = 32;

// Scheme roles: the focus background and the title.
constexpr int32_t kFocusRole = 18; // 'HlCl'
constexpr int32_t kTextRole = 31;  // 'TxVD'

// Left aligned, one line centred vertically with its prefixes kept.
constexpr uint32_t kTitleAlignment = 8;
constexpr uint32_t kTitleFlags = 12;

// The title starts this far right of the image, and the hit area ends this far past it.
constexpr int32_t kTitleGap = 2;
constexpr int32_t kTitleEndSlack = 3;
constexpr int32_t kTitleDrop = 3;

bool IsMouseOver(int32_t state)
{
    return state == KFImageStateUnpressedOver || state == KFImageStatePressedOver;
}

} // namespace

// Each half height is truncated on its own before the subtraction. With bounds from 10 to 30 and
// an image 13 high, the top is 10 + (10 - 6) = 14 and the bottom 27. An image taller than the
// bounds starts above them.
TKRRect KFTitledImageRect(const TKRRect& bounds, const TKRRect& image)
{
    const int32_t width = image.right - image.left;
    const int32_t height = image.bottom - image.top;
    const int32_t top = bounds.top + ((bounds.bottom - bounds.top) / 2 - height / 2);
    return TKRRect(bounds.left, top, bounds.left + width, top + height);
}

bool KFTitledImageHit(const TKRRect& bounds, const TKRRect& imageRect, int32_t titleWidth,
                      const TKRPoint& point)
{
    // A width of 0 means not measured yet, but a title that measures 0 also stays in this case.
    if (titleWidth == 0)
        return bounds.Contains(point);
    TKRRect area = imageRect;
    // Only the right edge moves: an image ending at 13 with a title 40 wide is hit up to 13 + 2 +
    // 40 + 3 = 58. The height stays that of the image.
    area.right += kTitleGap + titleWidth + kTitleEndSlack;
    return area.Contains(point);
}

const char TKFCheckboxPart::kClassName[] = "TKFCheckboxPart";

TKFCheckboxPart::TKFCheckboxPart() : fDefaultImagesApplied(0), fTitleWidth(0)
{
    SetSticky(true);
    SetToggles(true);
    // Read at construction, so the global must be set before the check box is made.
    if (g_KRCheckboxTakesFocus)
        SetAcceptsFirstResponder(true);
}

TKFCheckboxPart::~TKFCheckboxPart() = default;

void TKFCheckboxPart::Create(TKRCountedPtr<TKFCheckboxPart>& out)
{
    TKRCountedPtrOut<TKFCheckboxPart>(&out).AdoptNew(new TKFCheckboxPart);
}

const char* TKFCheckboxPart::GetClassName() { return kClassName; }

// ---- images and geometry

void TKFCheckboxPart::ApplyDefaultImages()
{
    if (fDefaultImagesApplied)
        return;
    // Set first: the setters below invalidate, and nothing they reach may apply again.
    fDefaultImagesApplied = 1;
    SetStateImage(KFImageStateUnpressed, KFCheckboxOffImageID);
    SetStateImage(KFImageStateUnpressedOver, KFCheckboxOffImageID);
    SetStateImage(KFImageStateUnpressedHilite, KFCheckboxOffImageID);
    SetStateImage(KFImageStatePressed, KFCheckboxOnImageID);
    SetStateImage(KFImageStatePressedOver, KFCheckboxOnImageID);
    SetStateImage(KFImageStatePressedHilite, KFCheckboxOnImageID);
    // Emptied, so that the refill gives it the off image at half transparency.
    SetStateImage(KFImageStateDisabled, 0);
}

TKRRect TKFCheckboxPart::GetImageBounds()
{
    // A hit test can come before the first draw, and the image size below depends on the images
    // being set.
    ApplyDefaultImages();
    TKRRect image;
    GetStateImageDisplay(CurrentState()).GetImageBounds(image);
    TKRRect bounds;
    GetLocalBounds(bounds);
    return KFTitledImageRect(bounds, image);
}

bool TKFCheckboxPart::HitTestImage(const TKRPoint& point)
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    return KFTitledImageHit(bounds, GetImageBounds(), fTitleWidth, point);
}

// ---- drawing

void TKFCheckboxPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    ApplyDefaultImages();
    if (!IsVisible())
        return;
    const float transparency = context->GetTransparency();
    // Goes half the remaining way to 1: a transparency of 0 becomes 0.5, and 0.5 becomes 0.75.
    if (!IsEnabled())
        context->SetTransparency((1.0f - transparency) * 0.5f + transparency);
    {
        TKRSaveFont savedFont(context);
        const TKRRect image = GetImageBounds();
        // Inset to lie inside the image: one of 13 by 13 gives a focus square of 8 by 8. It is
        // painted before the image, which would otherwise be covered.
        const TKRRect focus(image.left + 3, image.top + 3, image.right - 2, image.bottom - 2);
        if (KFGetFirstResponderPtr() == AsResponder())
            context->FillRectWithColor(focus, KFSchemeRoleColor(kFocusRole));
        else
            context->EraseRect(focus);
        TKFImagePart::DrawContent(context, update);
        context->SetTextStyle(GetPartInfo().textStyle);
        context->SetTextColor(KFSchemeRoleColor(kTextRole));
        TKRRect title;
        GetLocalBounds(title);
        // KFTitledImageHit uses the same gap; the two must agree for the hit area to follow the
        // drawn title.
        title.left = image.right + kTitleGap;
        // Only the top moves, so the centred line sinks by half of this distance.
        title.top += kTitleDrop;
        context->DrawTextInRect(title, fTitle, kTitleAlignment, kTitleFlags);
        // Measured here because it takes a context with the part's text style already set; the
        // fraction is cut off.
        if (fTitleWidth == 0)
            fTitleWidth = static_cast<int32_t>(context->GetTextWidth(fTitle));
    }
    context->SetTransparency(transparency);
}

// ---- the value

void TKFCheckboxPart::SetChecked(bool checked, bool notify)
{
    // StateOfChecked reads the value as one byte, so a byte of 0 or 1 is passed rather than the
    // bool itself.
    const uint8_t value = checked ? 1 : 0;
    SetValue(&value, KFValueTypeBool, true, notify);
}

// A value of 1 under the mouse gives the pressed-over look. The highlighted and disabled states
// are not carried over: from them the result is the plain pressed or unpressed look.
int32_t TKFCheckboxPart::StateOfChecked(const void* value)
{
    // Only exactly 1 checks; the mouse-over looks keep the mouse over.
    const bool checked = *static_cast<const uint8_t*>(value) == 1;
    const bool over = IsMouseOver(CurrentState());
    if (checked)
        return over ? KFImageStatePressedOver : KFImageStatePressed;
    return over ? KFImageStateUnpressedOver : KFImageStateUnpressed;
}

void TKFCheckboxPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    // The base receives the state as a 32-bit integer, never the bool. A null value falls through
    // to it unchanged.
    if (value && type == KFValueTypeBool) {
        const int32_t state = StateOfChecked(value);
        TKFImageControlPart::ApplyValue(&state, KFValueTypeInt32, invalidate, notify);
        return;
    }
    if (value && type == KFValueTypeString) {
        SetTitle(*static_cast<const TKRString*>(value));
        return;
    }
    TKFImageControlPart::ApplyValue(value, type, invalidate, notify);
}

bool TKFCheckboxPart::StoreValue(const void* value, uint32_t type)
{
    // The same translation as in ApplyValue; both must map a bool alike, or the two ways of
    // setting it would show different looks.
    if (value && type == KFValueTypeBool) {
        const int32_t state = StateOfChecked(value);
        return TKFImageControlPart::StoreValue(&state, KFValueTypeInt32);
    }
    if (value && type == KFValueTypeString) {
        // The title is no value of a pass.
        SetTitle(*static_cast<const TKRString*>(value));
        return false;
    }
    return TKFImageControlPart::StoreValue(value, type);
}

// ---- keys and focus

bool TKFCheckboxPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (event && event->character == kSpaceCharacter) {
        // Starts at 0, so the box counts as unchecked if the call below writes nothing.
        uint8_t checked = 0;
        GetValue(&checked, KFValueTypeBool);
        // Must be declared before SetChecked, so that the change happens within its lifetime,
        // which ends with this block.
        TOwnValueScope own(*this);
        SetChecked(checked == 0, true);
    }
    return TKFImageControlPart::HandleCommandKey(event);
}

void TKFCheckboxPart::RequestBringToFront(bool flag)
{
    // DrawContent picks the focus background by comparing this part with the first responder, so a
    // change of focus needs a redraw.
    Invalidate();
    TKFImageControlPart::RequestBringToFront(flag);
}

// ---- the 'Chkb' section: past the image control's and the image part's tokens

uint32_t TKFCheckboxPart::GetSectionKey() { return KFCode("Chkb"); }

void TKFCheckboxPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == KFCode("Titl")) {
        fTitle = KRReadTokenString(stream);
        return;
    }
    // Goes to the leaf part directly, past the image control, just as WriteTokens does. The two
    // must stay paired for a written section to be read back.
    TKFLeafPart::ReadToken(key, stream);
}

void TKFCheckboxPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
}
