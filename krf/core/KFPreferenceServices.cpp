#include "core/KFPreferenceServices.h"

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRStreamBased.h"
#include "KRTokenArray.h"
#include "KRUIImage.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"

namespace {

// The scheme's roles whose colours the interface images take, by image colour index.
constexpr int32_t kImageColorRoles[] = {3, 8, 13, 18, 23, 26, 1, 2, 22};

bool gWindowPlacementSwitch = true;

// Rounded, not truncated: a colour that goes to the preferences and back every run
// must not darken by a step each time.
uint16_t RoundedChannel(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 0xFFFF;
    return static_cast<uint16_t>(value * 65535.0f + 0.5f);
}

TKRColorRGB16 Rounded(const TKRColorRGB& colour)
{
    return TKRColorRGB16(RoundedChannel(colour.red), RoundedChannel(colour.green),
                         RoundedChannel(colour.blue));
}

} // namespace

// ---- the current colour scheme

void KFWriteColorSchemeBlock(TKRiostream& stream, uint32_t key)
{
    KRWriteStreamBasedBlock(g_KRColorScheme, stream, key);
}

void KFColorSettingsFromScheme(TKRColorRGB (&colors)[6], float (&ramp)[32])
{
    const TKRColorScheme& scheme = g_KRColorScheme;
    const TKRColorRGB16* const bases[] = {&scheme.GetMajorColor(),      &scheme.GetMinorColor(),
                                          &scheme.GetControlColor(),    &scheme.GetHighlightColor(),
                                          &scheme.GetBackgroundColor(), &scheme.GetDragColor()};
    for (int32_t i = 0; i < 6; ++i)
        colors[i].FromRGB16(*bases[i]);
    for (int32_t i = 0; i < 32; ++i)
        ramp[i] = scheme.GetRampValue(i + 1);
}

void KFApplyColorSettingsToScheme(const TKRColorRGB (&colors)[6], const float (&ramp)[32])
{
    TKRColorScheme& scheme = g_KRColorScheme;
    scheme.SetMajorColor(Rounded(colors[0]));
    scheme.SetMinorColor(Rounded(colors[1]));
    scheme.SetControlColor(Rounded(colors[2]));
    scheme.SetHighlightColor(Rounded(colors[3]));
    scheme.SetBackgroundColor(Rounded(colors[4]));
    scheme.SetDragColor(Rounded(colors[5]));
    const int32_t lastRole = KFIsEditorBuild() ? 31 : 26;
    for (int32_t role = 1; role <= lastRole; ++role)
        if (role < 7 || role > 11)
            scheme.SetRampValue(role, ramp[role - 1]);
}

void KFReadColorSchemeBlock(TKRiostream& stream)
{
    // A block that raises midway leaves the current scheme as it was.
    TKRColorScheme scheme;
    scheme.ReadBlock(stream);
    g_KRColorScheme = scheme;
}

void KFSetUIImageColorsFromScheme(uint32_t count)
{
    uint32_t index = 0;
    for (int32_t role : kImageColorRoles) {
        if (index >= count)
            break;
        KRSetUIImageColor(index++, &g_KRColorScheme.GetRoleColor(role));
    }
}

// ---- the window-placement switch

void KFSetWindowPlacementSwitch(bool on) { gWindowPlacementSwitch = on; }

bool KFGetWindowPlacementSwitch() { return gWindowPlacementSwitch; }
