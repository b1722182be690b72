/*
 * Holds what the windoid adornments share: finding the windoid behind a part, setting up mouse
 * behaviour and persistence, looking up scheme colours, and turning a click into a message for the
 * next responder.
 */
#include "windows/KFWindoidAdornments.h"

#include "KRColorScheme.h"
#include "core/KFResponder.h"
#include "parts/KFSchemeColor.h"
#include "windows/KFWindoidPart.h"

TKFWindoidPart* KFWindoidOf(TKFLeafPart* part)
{
    TKRCountedPtr<TKFWindoidPart> windoid;
    if (!part || part->QueryInterface(g_KFWindoidInterfaceID, &windoid) != KRNoErr)
        return nullptr;
    // The local counted pointer gives up its reference on return, so the result is valid only
    // while something else holds the part.
    return windoid.Get();
}

TKFWindoidAdornment::TKFWindoidAdornment(uint32_t mouseOptions)
{
    // The windoid makes its adornments again itself, so none goes into a part stream.
    SetPersistent(false);
    if (mouseOptions & kInvalidatesWhole)
        SetInvalidatesWhole(true);
    if (mouseOptions & kTakesMouse)
        SetCoverMode(1);
}

const TKRColorRGB16& TKFWindoidAdornment::SchemeColour(uint32_t roleCode)
{
    return KFSchemeRoleColor(KRColorRoleFromCode(roleCode));
}

void TKFWindoidAdornment::SendWindoidRequest(int32_t request, uint32_t edges,
                                             const TKRPoint& localPoint,
                                             TKRPlatformEvent* mouseDown)
{
    // The record lives on this stack frame and travels as an integer, so a receiver must not keep
    // its address. Its screen point starts as the local point and is converted in place.
    KFWindoidRequest record{request, edges, localPoint, mouseDown};
    LocalToScreenPoint(record.screenPoint);
    KFPassMessageToNext(this, KFWindoidRequestMessage, this, reinterpret_cast<intptr_t>(&record));
}

const char TKFTitleBarAdornment::kClassName[] = "TKFTitleBarAdornment";
const char TKFTitleBarIconAdornment::kClassName[] = "TKFTitleBarIconAdornment";
const char TKFSideBarAdornment::kClassName[] = "TKFSideBarAdornment";
const char TKFResizerAdornment::kClassName[] = "TKFResizerAdornment";
const char TKFShadowAdornment::kClassName[] = "TKFShadowAdornment";
const char TKFFrameAdornment::kClassName[] = "TKFFrameAdornment";

bool TKFWindoidAdornment::ParentBoundsChanged(const TKRRect&, const TKRRect&, bool)
{
    return false;
}

