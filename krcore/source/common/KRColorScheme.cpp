/*
 * Keeps a few base colours and a ramp of lightness values, and derives from them the colour of
 * each role. A setter stores its value and then recomputes the whole derived table, so
 * GetRoleColor is a plain lookup. Schemes are read and written as keyed tokens, the bases first
 * and then the ramp; derived colours are not written because they follow from those two. Loading
 * from a resource parses into a copy and takes it over only on success.
 */
#include "KRColorScheme.h"

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"

namespace {

// Packs four characters with the first in the top byte, so "Ramp" becomes 0x52616D70. The casts to
// uint8_t stop a negative char from spreading its sign over the higher bytes, and the array type
// accepts only four characters plus the terminator.
constexpr uint32_t Key(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kNoRoleCode = Key("****");
constexpr uint32_t kSchemeResourceType = Key("CSch");
constexpr uint32_t kRampKey = Key("Ramp");

// Role 0 has no code.
constexpr uint32_t kRoleCodes[KRColorRoleCount] = {
    kNoRoleCode, Key("MAVL"), Key("MALi"), Key("MjAc"), Key("MADa"), Key("MAVD"), Key("mAVL"),
    Key("mALi"), Key("miAc"), Key("mADa"), Key("mAVD"), Key("CtVL"), Key("CtLi"), Key("CtCl"),
    Key("CtDa"), Key("CtVD"), Key("HlVL"), Key("HlLi"), Key("HlCl"), Key("HlDa"), Key("HlVD"),
    Key("BkVL"), Key("BkLi"), Key("BkCl"), Key("BkDa"), Key("BkVD"), Key("DNDC"), Key("TxVL"),
    Key("TxLi"), Key("TxCl"), Key("TxDa"), Key("TxVD"),
};

// Roles 0 and 26 are never set and keep 0.0.
constexpr float kDefaultRamp[KRColorRoleCount] = {
    0.0f,  0.75f, 0.55f, 0.48f, 0.27f, 0.18f, 0.91f, 0.81f, 0.71f, 0.51f, 0.41f,
    0.91f, 0.79f, 0.59f, 0.4f,  0.2f,  0.9f,  0.8f,  0.75f, 0.5f,  0.4f,  0.87f,
    0.65f, 0.48f, 0.25f, 0.18f, 0.0f,  1.0f,  0.75f, 0.5f,  0.25f, 0.0f,
};

struct TBaseColorEntry {
    uint32_t key;
    TKRColorRGB16 initial;
};

// By base colour, in the order they are set and written.
constexpr TBaseColorEntry kBaseColors[TKRColorScheme::KRBaseColorCount] = {
    {Key("MajB"), TKRColorRGB16(0x7878, 0x7878, 0x9191)},
    {Key("MinB"), TKRColorRGB16(0xC0C0, 0xB4B4, 0x8B8B)},
    {Key("CtrB"), TKRColorRGB16(0x8383, 0x9A9A, 0xABAB)},
    {Key("HilB"), TKRColorRGB16(0x0000, 0xFFFF, 0xFFFF)},
    {Key("BckB"), TKRColorRGB16(0x7878, 0x7878, 0x9191)},
    {Key("DnDB"), TKRColorRGB16(0x0000, 0xFFFF, 0x0000)},
    {Key("Text"), TKRColorRGB16(0x0000, 0x0000, 0x0000)},
};

constexpr TKRColorRGB16 kBlack(0, 0, 0);

bool IsRole(int32_t role) { return role >= 0 && role < KRColorRoleCount; }

// Roles 1 to 5 shade the first base colour, 6 to 10 the second and so on; 26 is the
// drag colour and 27 to 31 the text colour.
int32_t BaseOfRole(int32_t role)
{
    if (role == KRDragRole)
        return TKRColorScheme::KRDragBase;
    if (role > KRDragRole)
        return TKRColorScheme::KRTextBase;
    // Role 10 gives 9 / 5 = 1 and role 11 gives 10 / 5 = 2. Role 0 has no base colour and is
    // handled by the caller.
    return (role - 1) / 5;
}

// Truncated and held to 0 to 65535; a NaN gives 0.
uint16_t ToChannel(float value)
{
    // The test is negated so that a NaN, which fails every ordered comparison, lands here. Both
    // bounds come before the cast because converting an out-of-range float to an integer is
    // undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= 65535.0f)
        return 65535;
    return static_cast<uint16_t>(value);
}

uint16_t Largest(const TKRColorRGB16& c)
{
    const uint16_t m = c.red > c.green ? c.red : c.green;
    return m > c.blue ? m : c.blue;
}

uint16_t Smallest(const TKRColorRGB16& c)
{
    const uint16_t n = c.red < c.green ? c.red : c.green;
    return n < c.blue ? n : c.blue;
}

// The base colour at the ramp's lightness: darkened by a share of its largest channel,
// lightened by a share of what its smallest channel lacks of white.
TKRColorRGB16 Shade(const TKRColorRGB16& base, float ramp)
{
    const float target = static_cast<float>(ramp * 65535.0);
    const float lum = static_cast<float>(0.23 * base.red + 0.7 * base.green + 0.07 * base.blue);
    const float channels[3] = {float(base.red), float(base.green), float(base.blue)};
    float shaded[3];
    // A pure green of 65535 has a lum of 45874.5. A ramp of 0.35 asks for 22937.25, so f is 0.5
    // and 32767.5 comes off every channel: green ends at 32767, while red and blue fall below 0
    // and are held at 0 by ToChannel.
    if (target < lum) {
        // Black has nothing to darken (a ramp below 0 would divide by its lum of 0).
        if (lum <= 0.0f)
            return base;
        const float m = Largest(base);
        const float f = (lum - target) / lum;
        for (int i = 0; i < 3; ++i) {
            const float change = m * f;
            shaded[i] = channels[i] - change;
        }
    } else {
        // White has nothing to lighten.
        if (lum >= 65535.0f)
            return base;
        // Black at a ramp of 0.5 has n 0 and f 0.5, so each channel gains 32767.5 and is truncated
        // to 32767.
        const float n = Smallest(base);
        const float f = (target - lum) / (65535.0f - lum);
        for (int i = 0; i < 3; ++i) {
            const float change = (65535.0f - n) * f;
            shaded[i] = channels[i] + change;
        }
    }
    return TKRColorRGB16(ToChannel(shaded[0]), ToChannel(shaded[1]), ToChannel(shaded[2]));
}

} // namespace

TKRColorScheme::TKRColorScheme()
{
    for (TKRColorRGB16& colour : fBase)
        colour = kBlack;
    for (TKRColorRGB16& colour : fDerived)
        colour = kBlack;
    for (float& value : fRamp)
        value = 0.0f;
    ComputeDerivedColors();
    for (int32_t i = 0; i < KRBaseColorCount; ++i)
        SetBaseColor(static_cast<BaseColor>(i), kBaseColors[i].initial);
    for (int32_t role = 1; role < KRColorRoleCount; ++role)
        if (role != KRDragRole)
            SetRampValue(role, kDefaultRamp[role]);
}

void TKRColorScheme::SetBaseColor(BaseColor which, const TKRColorRGB16& colour)
{
    fBase[which] = colour;
    ComputeDerivedColors();
}

void TKRColorScheme::SetMajorColor(const TKRColorRGB16& colour)
{
    SetBaseColor(KRMajorBase, colour);
}

void TKRColorScheme::SetMinorColor(const TKRColorRGB16& colour)
{
    SetBaseColor(KRMinorBase, colour);
}

void TKRColorScheme::SetControlColor(const TKRColorRGB16& colour)
{
    SetBaseColor(KRControlBase, colour);
}

void TKRColorScheme::SetHighlightColor(const TKRColorRGB16& colour)
{
    SetBaseColor(KRHighlightBase, colour);
}

void TKRColorScheme::SetBackgroundColor(const TKRColorRGB16& colour)
{
    SetBaseColor(KRBackgroundBase, colour);
}

void TKRColorScheme::SetDragColor(const TKRColorRGB16& colour) { SetBaseColor(KRDragBase, colour); }

void TKRColorScheme::SetTextBaseColor(const TKRColorRGB16& colour)
{
    SetBaseColor(KRTextBase, colour);
}

// A role out of range is ignored. The value is not checked, as Shade holds its results to the
// channel range. For the drag and highlight roles the value is stored and written, but their
// colour does not follow it.
void TKRColorScheme::SetRampValue(int32_t role, float value)
{
    if (!IsRole(role))
        return;
    fRamp[role] = value;
    ComputeDerivedColors();
}

float TKRColorScheme::GetRampValue(int32_t role) const { return IsRole(role) ? fRamp[role] : 0.0f; }

// An unknown role gives the colour of role 0. The reference points into the derived table, so what
// it shows can change with the next setter call.
const TKRColorRGB16& TKRColorScheme::GetRoleColor(int32_t role) const
{
    return fDerived[IsRole(role) ? role : 0];
}

void TKRColorScheme::ComputeDerivedColors()
{
    // Role 0 shades black, so it stays black unless its ramp value is above 0.
    fDerived[0] = Shade(kBlack, fRamp[0]);
    for (int32_t role = 1; role < KRColorRoleCount; ++role)
        fDerived[role] = Shade(fBase[BaseOfRole(role)], fRamp[role]);
    // These roles and the drag role show their base colour exactly, whatever their ramp. This has
    // to follow the loop above, whose shades it overwrites.
    for (int32_t role = KRFirstHighlightRole; role <= KRLastHighlightRole; ++role)
        fDerived[role] = fBase[KRHighlightBase];
    fDerived[KRDragRole] = fBase[KRDragBase];
}

KRErr TKRColorScheme::LoadFromResource(int16_t id)
{
    // An id of 0 counts as nothing to load: the scheme stays as it is and the call succeeds.
    if (id == 0)
        return KRNoErr;
    TKRResourceHandle* handle = nullptr;
    const KRErr err = KRGetResource(kSchemeResourceType, id, handle, true);
    if (err != KRNoErr || !handle)
        return err != KRNoErr ? err : KRErrResourceNotFound;
    // Read into a copy, so that a text that raises midway changes nothing.
    TKRColorScheme read(*this);
    KRErr result = KRNoErr;
    try {
        void* bytes = nullptr;
        int32_t length = 0;
        KRGetResourceTextBuffer(handle, bytes, length);
        TKRstrstreamFromBuffer stream(bytes, length, KRTranscoderMacRoman, 1);
        read.ReadAll(stream);
    } catch (const TKRException& e) {
        result = e.GetCode();
    } catch (...) {
        // Other exceptions pass on to the caller, but the handle has to be released first.
        handle->Release();
        throw;
    }
    // The stream reads from the buffer obtained through the handle, so the release waits until the
    // stream has gone out of scope.
    handle->Release();
    if (result == KRNoErr)
        *this = read;
    return result;
}

void TKRColorScheme::ReadToken(uint32_t key, TKRiostream& stream)
{
    for (int32_t i = 0; i < KRBaseColorCount; ++i) {
        if (kBaseColors[i].key == key) {
            // A channel the block leaves out keeps its value.
            TKRColorRGB16 colour = fBase[i];
            KRReadRGBColorToken(stream, colour);
            SetBaseColor(static_cast<BaseColor>(i), colour);
            return;
        }
    }
    if (key == kRampKey) {
        // Read into a local array, so that a raise partway leaves fRamp as it was and the derived
        // colours are rebuilt just once.
        float ramp[KRColorRoleCount];
        KRReadTokenFloatArray(stream, KRColorRoleCount, ramp);
        for (int32_t role = 0; role < KRColorRoleCount; ++role)
            fRamp[role] = ramp[role];
        ComputeDerivedColors();
        return;
    }
    TKRStreamBased::ReadToken(key, stream);
}

void TKRColorScheme::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    for (int32_t i = 0; i < KRBaseColorCount; ++i)
        KRWriteRGBColorToken(stream, kBaseColors[i].key, fBase[i]);
    KRWriteFloatArrayToken(stream, kRampKey, KRColorRoleCount, fRamp);
}

// A code that is not in the table gives role 0, the same answer as the code for no role.
int32_t KRColorRoleFromCode(uint32_t code)
{
    if (code == kNoRoleCode)
        return 0;
    for (int32_t role = 1; role < KRColorRoleCount; ++role)
        if (kRoleCodes[role] == code)
            return role;
    return 0;
}

// Role 0 and roles out of range share the no-role code, which KRColorRoleFromCode turns back into
// 0.
uint32_t KRColorRoleToCode(int32_t role)
{
    return role >= 1 && role < KRColorRoleCount ? kRoleCodes[role] : kNoRoleCode;
}
