/*
 * Draws the dial, moves its angle between degrees and radians, and loads and saves it. Values set
 * by code come through ApplyValue, which stores with StoreValue and then lets ValueChanged redraw
 * and notify. Bound data arrives in HandleMessage instead, which writes the angle directly. Both
 * routes end in fAngle, always in radians, and DrawContent reads it to place the needle or the
 * half disc.
 */
#include "controls/KFDialPart.h"

#include <cmath>
#include <cstring>

#include "KRGraphicContext.h"
#include "KRPolygon.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"
#include "parts/KFValueRecords.h"

namespace {

// 180/pi and pi/180. Values pass in and out of the part in degrees, while fAngle, the snap angle
// and the trigonometry use radians.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The needle: its tip above the centre and its two base corners, before it is turned.
constexpr int32_t kNeedleLength = 14;
// The base runs through the centre itself, so the needle is a triangle 12 wide and 14 high that
// turns about the middle of its base.
constexpr int32_t kNeedleHalfBase = 6;

// Rotates a point given relative to the centre and moves it into the bounds. With y growing
// downward, a positive angle turns clockwise: the tip (0, -14) lands on (16, 2) at angle 0 and on
// (30, 16) at a quarter turn, both relative to the top left corner.
TKRPoint Turned(int32_t x, int32_t y, double angle, const TKRRect& bounds)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double centre = static_cast<double>(KFDialCentre);
    // The cast truncates toward zero, so adding 0.5 rounds to nearest only while the sum is
    // positive. The needle's points stay between 2 and 30, and the bounds' origin, which may be
    // negative, is added after the cast.
    return TKRPoint(static_cast<int32_t>(x * c - y * s + centre + 0.5) + bounds.left,
                    static_cast<int32_t>(x * s + y * c + centre + 0.5) + bounds.top);
}

} // namespace

const char TKFDialPart::kClassName[] = "TKFDialPart";

TKFDialPart::TKFDialPart()
    : fColor(0, 0, 0xFFFF), fAngle(0.0), fSnapAngle(0.0), fNeedle(0), fCompass(0), fSnapping(0)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    SetSize(TKRPoint(KFDialSize, KFDialSize), true, false);
    SetCursorID(-1);
}

TKFDialPart::~TKFDialPart() = default;

void TKFDialPart::Create(TKRCountedPtr<TKFDialPart>& out)
{
    TKRCountedPtrOut<TKFDialPart>(&out).AdoptNew(new TKFDialPart);
}

const char* TKFDialPart::GetClassName() { return kClassName; }

void TKFDialPart::SetSnapAngle(double radians)
{
    fSnapAngle = radians;
    // Derived here and not stored in the section. It also keeps a zero angle away from fmod in
    // HandleMessage, which would turn fAngle into NaN; a zero or negative snap angle is kept but
    // does not snap.
    fSnapping = radians > 0.0;
}

// ---- drawing

void TKFDialPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    if (!context || !IsShown())
        return;
    TKRSaveColors saved(context);
    TKRRect bounds;
    GetLocalBounds(bounds);
    // Two equal ovals a pixel apart make the engraved rim.
    context->SetFillColor(KFSchemeColor(KFCode("BkCl")));
    context->PaintOval(TKRRect(bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1));
    const TKRRect inner(bounds.left + 1, bounds.top + 1, bounds.right, bounds.bottom);
    context->SetFillColor(KFSchemeColor(KFCode("HlCl")));
    context->PaintOval(inner);

    context->SetFillColor(IsEnabled() ? fColor : KFSchemeColor(KFCode("CtVL")));
    if (!fNeedle) {
        // The start angle follows the dial while the sweep stays at half a turn: angle 0 starts at
        // -90 degrees, a quarter turn at 0.
        context->PaintArc(inner, static_cast<float>(fAngle * kDegreesPerRadian - 90.0), -180.0f);
        return;
    }
    const TKRPoint tip = Turned(0, -kNeedleLength, fAngle, bounds);
    const TKRPoint right = Turned(kNeedleHalfBase, 0, fAngle, bounds);
    const TKRPoint left = Turned(-kNeedleHalfBase, 0, fAngle, bounds);
    TKRPolygon needle;
    needle.MoveTo(tip.x, tip.y);
    needle.LineTo(right.x, right.y);
    needle.LineTo(left.x, left.y);
    // Back to the tip, which closes the outline.
    needle.LineTo(tip.x, tip.y);
    context->PaintPolygon(needle);
}

// ---- the mouse and the value

void TKFDialPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    result = IsEnabled() ? TKFFlagPair(true, true) : TKFFlagPair();
}

void TKFDialPart::GetValue(void* value, uint32_t type)
{
    // Only a 're64' request with somewhere to write is answered here; all others go to the leaf
    // part.
    if (value && type == KFValueTypeReal64) {
        *static_cast<double*>(value) = fAngle * kDegreesPerRadian;
        return;
    }
    TKFLeafPart::GetValue(value, type);
}

void TKFDialPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value || type != KFValueTypeReal64) {
        TKFLeafPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // The calls are qualified, so an override of either step in a subclass is not reached from
    // here. StoreValue's result is ignored: setting the same angle again still redraws and
    // notifies as asked.
    TKFDialPart::StoreValue(value, type);
    TKFDialPart::ValueChanged(type, invalidate, notify);
}

bool TKFDialPart::StoreValue(const void* value, uint32_t type)
{
    if (!value || type != KFValueTypeReal64)
        return TKFLeafPart::StoreValue(value, type);
    const double before = fAngle;
    // No snapping on this path: with a snap angle of 45 degrees, setting 50 stores 50 degrees,
    // about 0.873 radians.
    fAngle = *static_cast<const double*>(value) * kRadiansPerDegree;
    return fAngle != before;
}

void TKFDialPart::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeReal64) {
        TKFLeafPart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
    if (!notify)
        return;
    BroadcastValueChanged();
    // The members get a 're32' record, unlike the 're64' that callers use: the angle in radians,
    // divided by the data scale. The record lives on the stack, for the length of the call.
    TKFRealValue record = {KFValueTypeReal32, static_cast<float>(fAngle / GetPartInfo().dataScale)};
    UpdateMembers(this, &record, nullptr);
}

void TKFDialPart::SetAngleDegrees(double degrees)
{
    SetValue(&degrees, KFValueTypeReal64, true, true);
}

double TKFDialPart::GetAngleDegrees()
{
    double degrees = 0.0;
    GetValue(&degrees, KFValueTypeReal64);
    return degrees;
}

uint8_t TKFDialPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageAutoUpdateValue)
        return TKFLeafPart::HandleMessage(code, sender, data);
    if (!data)
        return 0;
    uint32_t type = 0;
    // Each record begins with its type code, so the code is copied out first, and it decides which
    // record the pointer is read as.
    std::memcpy(&type, reinterpret_cast<const void*>(data), sizeof type);
    double degrees;
    if (type == KFValueTypeInt32)
        degrees = static_cast<double>(reinterpret_cast<const TKFTypedValue*>(data)->value);
    else if (type == KFValueTypeReal32)
        degrees = static_cast<double>(reinterpret_cast<const TKFRealValue*>(data)->value);
    else
        return 0;
    // Set without ValueChanged, so a value from the bound data is not sent back to the members. A
    // value of 50 with a data scale of 2 gives 100 degrees; a snap angle of 45 degrees then leaves
    // 90.
    fAngle = degrees * GetPartInfo().dataScale * kRadiansPerDegree;
    // The remainder keeps the angle's sign, so a snapped angle moves toward zero.
    if (fSnapping)
        fAngle -= std::fmod(fAngle, fSnapAngle);
    Invalidate();
    // Every bound part hears the value.
    return 0;
}

void TKFDialPart::Disconnect()
{
    TKFLeafPart::Disconnect();
    ResetMembers();
}

// ---- the 'Dial' section

uint32_t TKFDialPart::GetSectionKey() { return KFCode("Dial"); }

void TKFDialPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFAutoUpdateBlockKey:
        TKFAutoUpdate::Read(stream);
        return;
    case KFCode("CmpA"):
        fCompass = KRReadTokenBool(stream);
        return;
    case KFCode("DrwN"):
        fNeedle = KRReadTokenBool(stream);
        return;
    case KFCode("Colr"):
        KRReadRGBColorToken(stream, fColor);
        return;
    case KFCode("SnAn"):
        // Goes through the setter so that fSnapping follows the loaded angle.
        SetSnapAngle(KRReadTokenDouble(stream));
        return;
    case KFCode("StAn"):
        // Already in radians, as WriteTokens stores it, so it is neither converted nor snapped.
        fAngle = KRReadTokenDouble(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFDialPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteRGBColorToken(stream, KFCode("Colr"), fColor);
    KRWriteDoubleToken(stream, KFCode("StAn"), fAngle);
    KRWriteDoubleToken(stream, KFCode("SnAn"), fSnapAngle);
    KRWriteBoolToken(stream, KFCode("DrwN"), fNeedle != 0);
    KRWriteBoolToken(stream, KFCode("CmpA"), fCompass != 0);
    TKFAutoUpdate::Write(KFAutoUpdateBlockKey, stream);
}
