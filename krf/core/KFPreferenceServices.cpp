#include "core/KFPreferenceServices.h"

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRStreamBased.h"
#include "KRTokenArray.h"
#include "KRUIImage.h"
#include "core/KFCode.h"

namespace {

// The scheme's roles whose colours the interface images take, by image colour index.
constexpr int32_t kImageColorRoles[] = {3, 8, 13, 18, 23, 26, 1, 2, 22};

bool gWindowPlacementSwitch = true;

} // namespace

// ---- the current colour scheme

void KFWriteColorSchemeBlock(TKRiostream& stream, uint32_t key)
{
    KRWriteStreamBasedBlock(g_KRColorScheme, stream, key);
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
