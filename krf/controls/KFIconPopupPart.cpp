/*
 * Draws one image, faint or opaque by the flag fHot, on top of a text pop-up that supplies
 * everything else. The mouse handlers all go through SetHot, which marks the part for redrawing
 * and has the window draw it straight away; DrawContent then turns the flag into a transparency.
 * The icon id comes from SetIconID or the 'Icon' token.
 */
#include "controls/KFIconPopupPart.h"

#include "KRTokenValues.h"
#include "KRUIImage.h"
#include "core/KFCode.h"

namespace {

// Transparency, not opacity: 0 is fully opaque.
constexpr float kHotTransparency = 0.0f;
constexpr float kFaintTransparency = 0.3f;

// Handed up to the window: draw what is pending now.
const TKRRect kDrawPendingNow(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

} // namespace

const char TKFIconPopupPart::kClassName[] = "TKFIconPopupPart";

TKFIconPopupPart::TKFIconPopupPart() : fIconID(0), fHot(0)
{
    // No title area: the menu area is the whole part.
    SetMeasuredTitleWidth(-1);
}

TKFIconPopupPart::~TKFIconPopupPart() = default;

void TKFIconPopupPart::Create(TKRCountedPtr<TKFIconPopupPart>& out)
{
    TKRCountedPtrOut<TKFIconPopupPart>(&out).AdoptNew(new TKFIconPopupPart);
}

const char* TKFIconPopupPart::GetClassName() { return kClassName; }

void TKFIconPopupPart::SetIconID(int16_t id)
{
    fIconID = id;
    fIcon.SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
}

void TKFIconPopupPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context || !fIcon.HasImage())
        return;
    fIcon.SetTransparency(fHot ? kHotTransparency : kFaintTransparency);
    TKRRect bounds;
    fIcon.GetImageBounds(bounds);
    fIcon.Draw(context, bounds, &update);
}

bool TKFIconPopupPart::HasCursorAt(const TKRPoint&, TKRPlatformEvent*) { return true; }

void TKFIconPopupPart::SetHot(bool hot)
{
    fHot = hot;
    // The flag must be set before these two calls, since the drawing they bring about reads it.
    Invalidate();
    AddUpdateRect(kDrawPendingNow);
}

void TKFIconPopupPart::MouseEntered(const TKRPoint&, TKRPlatformEvent*) { SetHot(true); }

void TKFIconPopupPart::MouseMoved(const TKRPoint&, TKRPlatformEvent*) { SetHot(true); }

void TKFIconPopupPart::MouseExited(TKRPlatformEvent*) { SetHot(false); }

void TKFIconPopupPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key != KFCode("Icon")) {
        TKFTextPopupPart::ReadToken(key, stream);
        return;
    }
    SetIconID(KRReadTokenShort(stream));
}

void TKFIconPopupPart::WriteTokens(TKRiostream& stream)
{
    TKFTextPopupPart::WriteTokens(stream);
    // Without the token a new part keeps the id 0 of its constructor.
    if (fIconID != 0)
        KRWriteShortToken(stream, KFCode("Icon"), fIconID);
}
