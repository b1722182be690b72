// The colour a role of the current colour scheme has now, by the role's code ('BkCl')
// or index. Read at draw time, so a changed scheme recolours the parts.
#pragma once

#include <cstdint>

#include "KRColorScheme.h"
#include "KRGlobals.h"

inline const TKRColorRGB16& KFSchemeColor(uint32_t roleCode)
{
    return g_KRColorScheme.GetRoleColor(KRColorRoleFromCode(roleCode));
}

inline const TKRColorRGB16& KFSchemeRoleColor(int32_t role)
{
    return g_KRColorScheme.GetRoleColor(role);
}
