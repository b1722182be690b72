/*
 * Draws a title in the part's text style and lets it be read and set as a string or a number. The
 * title is the only store of the value: GetValue parses it on each call, and SetValue turns a
 * number into text and hands it to SetTitle. The setters compare first and invalidate only on a
 * change, while reading tokens writes the fields directly with no redraw. Null values and other
 * types go to the leaf part.
 */
#include "controls/KFStaticTextPart.h"

#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

// DrawTextInRect flags.
constexpr uint32_t kOneCentredLine = 14; // one line, centred vertically, prefixes kept
constexpr uint32_t kWrapped = 8;         // prefixes kept, broken at words
constexpr uint32_t kUpward = 16;
constexpr uint32_t kDownward = 32;

// A title longer than this is refused by the parameter substitution.
constexpr uint32_t kLongestParameterResult = 255;

} // namespace

const char TKFStaticTextPart::kClassName[] = "TKFStaticTextPart";

TKFStaticTextPart::TKFStaticTextPart()
    : fJustification(8), fWrap(0), fUpward(0), fDownward(0), fTextColor(g_KFDefaultFillAttributes)
{
    SetInvalidatesWhole(true);
}

void TKFStaticTextPart::Create(TKRCountedPtr<TKFStaticTextPart>& out)
{
    TKRCountedPtrOut<TKFStaticTextPart>(&out).AdoptNew(new TKFStaticTextPart);
}

TKFStaticTextPart::~TKFStaticTextPart() = default;

const char* TKFStaticTextPart::GetClassName() { return kClassName; }

// ---- setters

void TKFStaticTextPart::SetTitle(const TKRString& text)
{
    if (text == fTitle)
        return;
    fTitle = text;
    Invalidate();
}

void TKFStaticTextPart::SetJustification(uint32_t justification)
{
    if (justification == fJustification)
        return;
    fJustification = justification;
    Invalidate();
}

void TKFStaticTextPart::SetWrap(bool wrap)
{
    if (wrap == (fWrap != 0))
        return;
    fWrap = wrap;
    Invalidate();
}

void TKFStaticTextPart::SetOrientation(bool upward, bool downward)
{
    // The two flags are kept apart and may both be on; DrawContent then takes upward.
    if (upward != (fUpward != 0)) {
        fUpward = upward;
        Invalidate();
    }
    if (downward != (fDownward != 0)) {
        fDownward = downward;
        Invalidate();
    }
}

void TKFStaticTextPart::GetOrientation(bool& upward, bool& downward) const
{
    upward = fUpward != 0;
    downward = fDownward != 0;
}

void TKFStaticTextPart::SetTextColor(const TKRColorRGB16& colour)
{
    if (colour == fTextColor.GetColor())
        return;
    fTextColor.SetColor(colour);
    Invalidate();
}

void TKFStaticTextPart::SetTextColorRole(int32_t role)
{
    if (role == fTextColor.role)
        return;
    // Role 0 goes back to the record's own colour; DrawContent looks up any other role in the
    // scheme at each draw.
    fTextColor.role = role;
    Invalidate();
}

bool TKFStaticTextPart::ReplaceParameter(const TKRString& text, uint8_t parameter)
{
    // The marker's 2 characters go away, so a sum of 257 still gives a title of 255: a title of
    // 100 takes a text of 157, but not one of 158. The sum is made in 64 bits so that it cannot
    // wrap. This test comes before the search, so a text that is too long is refused even when the
    // title has no marker.
    if (uint64_t(text.GetCharCount()) + fTitle.GetCharCount() > kLongestParameterResult + 2)
        return false;
    TKRString15 marker;
    marker.AppendChar('^');
    // Parameters 0 to 9 give the markers '^0' to '^9'; a larger number would give a character that
    // is not a digit.
    marker.AppendChar(static_cast<uint16_t>('0' + parameter));
    // Only the first marker is replaced in a call. With parameter 0 and the text 'a', 'Copy ^0 to
    // ^1' is found at 5 and becomes 'Copy a to ^1'. A text that itself holds '^1' is open to a
    // later call for parameter 1.
    const int32_t at = fTitle.Find(marker, 0);
    // A title without the marker counts as success, so true does not prove that anything was
    // replaced.
    if (at < 0)
        return true;
    // Only the marker goes: what follows it, other markers too, stays.
    fTitle.Delete(at, 2);
    fTitle.Insert(text, at);
    Invalidate();
    return true;
}

// ---- drawing

void TKFStaticTextPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    TKRSaveColors savedColors(context);
    TKRSaveFont savedFont(context);
    const TKRTextStyle style = GetPartInfo().textStyle;
    context->SetTextStyle(style);
    context->SetTextColor(fTextColor.role ? KFSchemeRoleColor(fTextColor.role)
                                          : fTextColor.GetColor());
    TKRRect bounds;
    GetLocalBounds(bounds);
    // Kept so that it can be put back by hand at the end, after the change for a disabled part.
    const float transparency = context->GetTransparency();
    // A disabled part loses half of the opacity it has left: 0.0 becomes 0.5, 0.5 becomes 0.75,
    // and 1.0 stays 1.0.
    if (!IsEnabled())
        context->SetTransparency((1.0f - transparency) * 0.5f + transparency);
    // The flags share no bits with the two directions, so adding works like combining them:
    // wrapped and upward give 8 + 16 = 24.
    uint32_t flags = fWrap ? kWrapped : kOneCentredLine;
    if (fUpward)
        flags += kUpward;
    else if (fDownward)
        flags += kDownward;
    context->DrawTextInRect(bounds, fTitle, fJustification, flags);
    context->SetTransparency(transparency);
}

// ---- the value

void TKFStaticTextPart::GetValue(void* value, uint32_t type)
{
    // The cases below write through the pointer, so null has to be turned away first. The caller
    // must pass storage of the kind that type names.
    if (!value) {
        TKFLeafPart::GetValue(value, type);
        return;
    }
    switch (type) {
    case KFValueTypeString:
        *static_cast<TKRString*>(value) = fTitle;
        return;
    // Only the low 16 bits are kept, so a title of 70000 comes back as 4464.
    case KFValueTypeInt16:
        *static_cast<int16_t*>(value) = static_cast<int16_t>(fTitle.ToInteger());
        return;
    case KFValueTypeInt32:
        *static_cast<int32_t*>(value) = fTitle.ToInteger();
        return;
    case KFValueTypeReal32:
        *static_cast<float*>(value) = fTitle.ToFloat();
        return;
    case KFValueTypeReal64:
        *static_cast<double*>(value) = fTitle.ToDouble();
        return;
    default:
        TKFLeafPart::GetValue(value, type);
        return;
    }
}

void TKFStaticTextPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value) {
        TKFLeafPart::SetValue(value, type, invalidate, notify);
        return;
    }
    // Holds the text of a number until SetTitle below the switch takes it; the string case passes
    // its own text and returns at once.
    TKRString255 text;
    switch (type) {
    case KFValueTypeString:
        SetTitle(*static_cast<const TKRString*>(value));
        return;
    case KFValueTypeInt16:
        text.SetInteger(*static_cast<const int16_t*>(value));
        break;
    case KFValueTypeInt32:
        text.SetInteger(*static_cast<const int32_t*>(value));
        break;
    case KFValueTypeReal32:
        text.SetFloat(*static_cast<const float*>(value), 2);
        break;
    case KFValueTypeReal64:
        text.SetTwoDecimals(*static_cast<const double*>(value));
        break;
    default:
        TKFLeafPart::SetValue(value, type, invalidate, notify);
        return;
    }
    // A number whose text equals the current title changes nothing and causes no redraw. The
    // invalidate and notify arguments are not used on this path, since SetTitle decides on the
    // redraw itself.
    SetTitle(text);
}

// ---- the section

uint32_t TKFStaticTextPart::GetSectionKey() { return KFCode("STxt"); }

void TKFStaticTextPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Just"):
        // Set directly and not through SetJustification, so loading a section does not invalidate
        // the part token by token.
        fJustification = KRReadTokenUInt(stream);
        return;
    case KFCode("Titl"):
        KRReadTokenStringInto(stream, fTitle);
        return;
    case KFCode("Wrap"):
        fWrap = KRReadTokenBool(stream);
        return;
    case KFCode("Orie"):
        fUpward = KRReadTokenBool(stream);
        return;
    case KFCode("Fill"):
        KFReadFillAttributes(stream, fTextColor);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFStaticTextPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteULongToken(stream, KFCode("Just"), fJustification);
    KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
    KRWriteBoolToken(stream, KFCode("Wrap"), fWrap != 0);
    KRWriteBoolToken(stream, KFCode("Orie"), fUpward != 0);
    // The default is the same record the constructor starts from, so a section without 'Fill'
    // leaves a new part with the right colour.
    if (fTextColor != g_KFDefaultFillAttributes)
        KFWriteFillAttributes(stream, KFCode("Fill"), fTextColor);
}
