/*
 * Keeps one tip's text, part and location, and turns it from pending to shown at the first
 * HandleIdle call after ShowToolTip.
 */
#include "KFToolTipBehavior.h"

void TKFToolTipBehavior::ShowToolTip(const TKRString& text, uint32_t startTick, TKFLeafPart* part,
                                     const TKRPoint& location)
{
    fText = text;
    fStartTick = startTick;
    fPart = part;
    fLocation = location;
    fPending = 1;
    fShown = 0;
    fDelayRestarted = 0;
}

void TKFToolTipBehavior::HideToolTip(bool restartDelay)
{
    fText.SetLength(0);
    fPart = nullptr;
    // Clearing the pending flag as well cancels a tip that no idle call has shown yet.
    fPending = 0;
    fShown = 0;
    fDelayRestarted = restartDelay;
}

bool TKFToolTipBehavior::HandleIdle(int32_t phase)
{
    if (fPending) {
        fPending = 0;
        fShown = 1;
    }
    return TKFBehavior::HandleIdle(phase);
}
