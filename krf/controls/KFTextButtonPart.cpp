/*
 * Draws a push button from three layers and turns a click or key into a call of Activate. Setup,
 * ReadToken and ReadSubParts change the face id and clear the face pointer with it; a null pointer
 * marks an image as still to be loaded, and MakeImages loads it when the record has been read, at
 * the next drawing or on a focus change. Title changes pass through SetTitle, whether they come
 * from code or as a string value. The dialog button inherits all of this, replaces Activate so
 * that its id goes up the responder chain, and adds one token for that id.
 */
#include "controls/KFTextButtonPart.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

// Scheme roles of the title.
constexpr int32_t kHighlightRole = 18;    // 'HlCl': focused or pressed
constexpr int32_t kTextRole = 31;         // 'TxVD'
constexpr int32_t kDisabledTextRole = 30; // 'TxDa'
constexpr int32_t kTitleTextStyle = 2;
constexpr uint32_t kCentred = 2;
constexpr uint32_t kOneCentredLine = 14;

// States of the face and of the focus ring.
constexpr int32_t kFaceDisabled = 0;
constexpr int32_t kFaceNormal = 1;
constexpr int32_t kFacePressed = 3;
constexpr int32_t kFocusOff = 0;
constexpr int32_t kFocusOn = 1;

constexpr int16_t kReturnCharacter = 13;
constexpr int16_t kSpaceCharacter = 32;

// The caller passes its own __LINE__, so an error tells which of the two images could not be made.
// Bounds are set after loading, and the image is filled in place through the reference.
void MakeImage(TKRCountedPtr<TKFScalableImage>& image, int16_t id, const TKRRect& bounds,
               int32_t line)
{
    TKFScalableImage::Create(image);
    if (!image)
        KRThrow(KRErrBadParameter, KFTextButtonPartSourcePath, line);
    image->LoadFromResource(id);
    image->SetBounds(bounds);
}

} // namespace

// ---- the text button

const char TKFTextButtonPart::kClassName[] = "TKFTextButtonPart";

// Setup repeats the initial values; what it adds here is the acceptance of the first-responder
// role, without which the button would not take the focus.
TKFTextButtonPart::TKFTextButtonPart()
    : fOutline(0), fReturnKey(0), fEscapeKey(0), fFirst(0), fBold(0),
      fFaceImageID(KFTextButtonFaceImageID)
{
    Setup(0, TKRString15(), KFTextButtonFaceImageID);
}

void TKFTextButtonPart::Create(TKRCountedPtr<TKFTextButtonPart>& out)
{
    TKRCountedPtrOut<TKFTextButtonPart>(&out).AdoptNew(new TKFTextButtonPart);
}

TKFTextButtonPart::~TKFTextButtonPart() = default;

const char* TKFTextButtonPart::GetClassName() { return kClassName; }

// Can be called again on a live button. Each option is replaced, not merged: a mask of 9 sets the
// outline and bold and clears the other three. The face is dropped so that MakeImages loads the
// new id; the focus image stays because its id is fixed. Nothing is invalidated here.
void TKFTextButtonPart::Setup(uint32_t mask, const TKRString& title, int16_t faceImageID)
{
    fOutline = (mask & KFTextButtonOutline) != 0;
    fReturnKey = (mask & KFTextButtonReturnKey) != 0;
    fEscapeKey = (mask & KFTextButtonEscapeKey) != 0;
    fBold = (mask & KFTextButtonBold) != 0;
    fFirst = (mask & KFTextButtonFirst) != 0;
    fTitle = title;
    fFaceImage = nullptr;
    fFaceImageID = faceImageID;
    SetAcceptsFirstResponder(true);
}

void TKFTextButtonPart::SetTitle(const TKRString& text)
{
    // The cut comes before the comparison. A 70-byte text whose first 63 bytes match the present
    // title therefore counts as no change, where comparing the uncut text would redraw the button
    // at every call.
    const TKRString63 cut(text);
    if (cut == fTitle)
        return;
    fTitle = cut;
    Invalidate();
}

void TKFTextButtonPart::MakeImages()
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    // A face id of 0 means a button without a face, which is no error. The focus image has no such
    // case: after this method it exists, or an error has been raised.
    if (!fFaceImage && fFaceImageID != 0)
        MakeImage(fFaceImage, fFaceImageID, bounds, __LINE__);
    if (!fFocusImage)
        MakeImage(fFocusImage, KFTextButtonFocusImageID, bounds, __LINE__);
}

void TKFTextButtonPart::ReadSubParts(TKRiostream& stream)
{
    TKFButtonPart::ReadSubParts(stream);
    // The id read from the record is replaced before the images are made, so the record's own face
    // is not loaded at this point.
    if (fFaceImageID != KFTextButtonFaceImageID) {
        fFaceImageID = KFTextButtonFaceImageID;
        fFaceImage = nullptr;
    }
    MakeImages();
}

// ---- drawing

void TKFTextButtonPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // Setup and ReadToken leave the face null, so the first drawing after them loads it over the
    // bounds of that moment.
    if (!fFaceImage)
        MakeImages();
    const bool enabled = IsEnabled();
    const bool focused = IsFirstResponder();
    if (fFaceImage) {
        if (enabled) {
            fFaceImage->SetState(IsPressed() ? kFacePressed : kFaceNormal);
            // The focus image is drawn before the face, so the face covers it where they overlap.
            // A disabled button does not draw it at all.
            if (fFocusImage) {
                fFocusImage->SetState(focused ? kFocusOn : kFocusOff);
                fFocusImage->Draw(context, update);
            }
        } else {
            fFaceImage->SetState(kFaceDisabled);
        }
        fFaceImage->Draw(context, update);
    }
    if (fTitle.IsEmpty())
        return;
    TKRSaveFont savedFont(context);
    // Pressed wins over everything, even over disabled; focus counts only while enabled. Examples:
    // enabled and focused gives 18, enabled alone 31, disabled but focused 30, disabled and
    // pressed 18.
    int32_t role = kDisabledTextRole;
    if ((enabled && focused) || IsPressed())
        role = kHighlightRole;
    else if (enabled)
        role = kTextRole;
    if (const TKRTextStyle* style = KRGetStandardTextStyle(kTitleTextStyle))
        context->SetTextStyle(*style);
    TKRRect rect;
    GetLocalBounds(rect);
    // The title sits one unit above the centre. When pressed the two offsets add up to (1, 0): it
    // moves right by one and down to the unraised height.
    rect.Offset(0, -1);
    if (IsPressed())
        rect.Offset(1, 1);
    context->SetTextColor(KFSchemeRoleColor(role));
    context->DrawTextInRect(rect, fTitle, kCentred, kOneCentredLine);
}

// ---- the value and the size

void TKFTextButtonPart::GetValue(void* value, uint32_t type)
{
    if (type == KFValueTypeString) {
        if (value)
            *static_cast<TKRString*>(value) = fTitle;
        return;
    }
    TKFButtonPart::GetValue(value, type);
}

// Other types and null are dropped here, not passed to the base class. The notify flag is unused:
// setting a title tells no one.
void TKFTextButtonPart::SetValue(const void* value, uint32_t type, bool invalidate, bool)
{
    if (type != KFValueTypeString || !value)
        return;
    SetTitle(*static_cast<const TKRString*>(value));
    if (invalidate)
        Invalidate();
}

void TKFTextButtonPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // Has to be read before the base class call, which replaces the bounds.
    TKRRect before;
    GetBoundsInParent(before);
    TKFButtonPart::SetBounds(bounds, invalidate, notify);
    if (!fFaceImage)
        return;
    TKRRect after;
    GetBoundsInParent(after);
    // A pure move needs no new image layout. Going from (0, 0, 80, 20) to (10, 5, 90, 25) keeps 80
    // by 20 and returns here.
    if (before.right - before.left == after.right - after.left &&
        before.bottom - before.top == after.bottom - after.top)
        return;
    // A null part asks for the resize without a redraw.
    IKFPart* invalidated = invalidate ? AsPart() : nullptr;
    fFaceImage->ResizeAndInvalidate(before, after, invalidated);
    if (fFocusImage)
        fFocusImage->ResizeAndInvalidate(before, after, invalidated);
}

// ---- keys and focus

bool TKFTextButtonPart::HandleCommandKey(TKRPlatformEvent* event)
{
    // Activate is virtual, so a dialog button reached by key sends the same messages as its
    // Activate does otherwise. True marks the key as used; a null event or a disabled or hidden
    // button leaves the decision to the base class.
    if (event && IsEnabled() && IsVisible() &&
        (event->character == kReturnCharacter || event->character == kSpaceCharacter)) {
        FlashHilite();
        Activate();
        return true;
    }
    return TKFButtonPart::HandleCommandKey(event);
}

void TKFTextButtonPart::RequestBringToFront(bool flag)
{
    TKFButtonPart::RequestBringToFront(flag);
    Invalidate();
    // Must precede the next line: the button may gain or lose the focus before it was ever drawn,
    // when the focus image does not exist yet.
    MakeImages();
    fFocusImage->SetState(flag ? kFocusOn : kFocusOff);
}

// ---- the section

uint32_t TKFTextButtonPart::GetSectionKey() { return KFCode("TBtn"); }

void TKFTextButtonPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Titl"):
        fTitle = KRReadTokenString(stream);
        return;
    case KFCode("Outl"):
        fOutline = KRReadTokenBool(stream);
        return;
    case KFCode("Rtrn"):
        fReturnKey = KRReadTokenBool(stream);
        return;
    case KFCode("Escp"):
        fEscapeKey = KRReadTokenBool(stream);
        return;
    case KFCode("Bold"):
        fBold = KRReadTokenBool(stream);
        return;
    case KFCode("Frst"):
        fFirst = KRReadTokenBool(stream);
        return;
    case KFCode("Imag"):
        // The old face belongs to the old id, so both change together.
        fFaceImageID = KRReadTokenShort(stream);
        fFaceImage = nullptr;
        return;
    default:
        TKFButtonPart::ReadToken(key, stream);
        return;
    }
}

void TKFTextButtonPart::WriteTokens(TKRiostream& stream)
{
    TKFButtonPart::WriteTokens(stream);
    KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
    KRWriteBoolToken(stream, KFCode("Outl"), fOutline != 0);
    KRWriteBoolToken(stream, KFCode("Rtrn"), fReturnKey != 0);
    KRWriteBoolToken(stream, KFCode("Escp"), fEscapeKey != 0);
    KRWriteBoolToken(stream, KFCode("Bold"), fBold != 0);
    KRWriteBoolToken(stream, KFCode("Frst"), fFirst != 0);
    KRWriteShortToken(stream, KFCode("Imag"), fFaceImageID);
}

// ---- the dialog button

const char TKFDialogButtonPart::kClassName[] = "TKFDialogButtonPart";

// -1 stands until an id is set or read.
TKFDialogButtonPart::TKFDialogButtonPart() : fDialogButtonID(-1) {}

void TKFDialogButtonPart::Create(TKRCountedPtr<TKFDialogButtonPart>& out)
{
    TKRCountedPtrOut<TKFDialogButtonPart>(&out).AdoptNew(new TKFDialogButtonPart);
}

const char* TKFDialogButtonPart::GetClassName() { return kClassName; }

// Bound listeners hear of the value first, then the responder chain gets the id. The base class
// version is not called.
void TKFDialogButtonPart::Activate()
{
    BroadcastValueChanged();
    // The message carries the address of this local, so a receiver must read the id during the
    // call and not keep the pointer. The id is narrowed to 16 bits: 70000 would arrive as 4464.
    int16_t id = static_cast<int16_t>(fDialogButtonID);
    ReceiveMessage(KFPartMessageDialogButton, AsResponder(), reinterpret_cast<intptr_t>(&id));
}

uint32_t TKFDialogButtonPart::GetSectionKey() { return KFCode("dBtn"); }

void TKFDialogButtonPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key != KFCode("dbID")) {
        TKFTextButtonPart::ReadToken(key, stream);
        return;
    }
    fDialogButtonID = KRReadTokenShort(stream);
}

// The text button's tokens go first, then the id, in the 16 bits that ReadToken expects.
void TKFDialogButtonPart::WriteTokens(TKRiostream& stream)
{
    TKFTextButtonPart::WriteTokens(stream);
    KRWriteShortToken(stream, KFCode("dbID"), static_cast<int16_t>(fDialogButtonID));
}
