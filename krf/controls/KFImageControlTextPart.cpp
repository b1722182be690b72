/*
 * Draws the image control's picture, then its title on top, and keeps the title and two text
 * colours in the record. Drawing chooses among three colours from the state held by the image
 * control and from whether the part is enabled. The setters compare first and invalidate only on a
 * real change, while reading a record stores straight into the fields.
 */
#include "controls/KFImageControlTextPart.h"

#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr int32_t kDisabledTextRole = 30; // 'TxDa'
// The role a written colour leaves out: the default's.
constexpr int32_t kDefaultRole = 31;

constexpr uint32_t kCentred = 2;
constexpr uint32_t kTitleFlags = 12;

bool IsPressedLook(int32_t state)
{
    return state == KFImageStatePressed || state == KFImageStatePressedOver ||
           state == KFImageStatePressedHilite;
}

// A role other than 0 wins over the colour's own channels. The role is looked up at each draw, so
// the fields keep the role and not the colour it stands for at the moment.
TKRColorRGB16 Resolved(const KFFillAttributes& color)
{
    return color.role != 0 ? KFSchemeRoleColor(color.role) : color.GetColor();
}

// A group read on top of black without a role: the channels alone give the colour.
void ReadColor(TKRiostream& stream, KFFillAttributes& color)
{
    // Clears the role 31 that the constructor set. Left in place, it would win in Resolved over
    // channels that come without a role.
    color = KFFillAttributes(0, 0, 0, 0);
    KFReadFillAttributes(stream, color);
}

} // namespace

const char TKFImageControlTextPart::kClassName[] = "TKFImageControlTextPart";

TKFImageControlTextPart::TKFImageControlTextPart()
    : fPressedColor(KFImageControlTextDefaultColor), fUnpressedColor(KFImageControlTextDefaultColor)
{
}

TKFImageControlTextPart::~TKFImageControlTextPart() = default;

void TKFImageControlTextPart::Create(TKRCountedPtr<TKFImageControlTextPart>& out)
{
    TKRCountedPtrOut<TKFImageControlTextPart>(&out).AdoptNew(new TKFImageControlTextPart);
}

const char* TKFImageControlTextPart::GetClassName() { return kClassName; }

void TKFImageControlTextPart::SetTitle(const TKRString& title)
{
    if (title == fTitle)
        return;
    fTitle = title;
    Invalidate();
}

void TKFImageControlTextPart::SetPressedTextColor(const KFFillAttributes& color)
{
    if (color == fPressedColor)
        return;
    fPressedColor = color;
    Invalidate();
}

void TKFImageControlTextPart::SetUnpressedTextColor(const KFFillAttributes& color)
{
    if (color == fUnpressedColor)
        return;
    fUnpressedColor = color;
    Invalidate();
}

// ---- drawing

void TKFImageControlTextPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!IsVisible())
        return;
    TKRSaveFont savedFont(context);
    TKFImagePart::DrawContent(context, update);
    context->SetTextStyle(GetPartInfo().textStyle);
    TKRRect rect;
    GetLocalBounds(rect);
    const bool enabled = IsEnabled();
    // State 5 looks pressed here, although its value does not count as pressed.
    if (IsPressedLook(CurrentState())) {
        // The whole rectangle moves, so the centred title moves with it: bounds 0 to 100 become 1
        // to 101. A disabled part in a pressed look is shifted too; only the colour depends on
        // being enabled.
        rect.Offset(1, 1);
        if (enabled)
            context->SetTextColor(Resolved(fPressedColor));
    } else if (enabled) {
        context->SetTextColor(Resolved(fUnpressedColor));
    }
    if (!enabled)
        context->SetTextColor(KFSchemeRoleColor(kDisabledTextRole));
    context->DrawTextInRect(rect, fTitle, kCentred, kTitleFlags);
}

// ---- the 'Ticp' section

uint32_t TKFImageControlTextPart::GetSectionKey() { return KFCode("Ticp"); }

void TKFImageControlTextPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Titl"):
        // Cut at 255 bytes.
        fTitle = KRReadTokenString(stream);
        return;
    case KFCode("PTCo"):
        ReadColor(stream, fPressedColor);
        return;
    case KFCode("UTCo"):
        ReadColor(stream, fUnpressedColor);
        return;
    default:
        TKFImageControlPart::ReadToken(key, stream);
        return;
    }
}

void TKFImageControlTextPart::WriteTokens(TKRiostream& stream)
{
    TKFImageControlPart::WriteTokens(stream);
    KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
    // A colour with role 31 is left out whatever its channels hold, since drawing would not use
    // them. A new part that reads such a record keeps the constructor's default.
    if (fPressedColor.role != kDefaultRole)
        KFWriteFillAttributes(stream, KFCode("PTCo"), fPressedColor);
    if (fUnpressedColor.role != kDefaultRole)
        KFWriteFillAttributes(stream, KFCode("UTCo"), fUnpressedColor);
}
