// The behaviour that shows tool tips for the part under the mouse. The tip window
// comes with the windoids: until then the behaviour keeps the tip it was asked for,
// and its idle handler marks a pending tip as shown.
#pragma once

#include "KFBehavior.h"
#include "KFCode.h"
#include "KFLeafPart.h"
#include "KRDynamicString.h"
#include "KRRect.h"

constexpr uint32_t KFToolTipBehaviorKind = KFCode("ttip");

class TKFToolTipBehavior : public TKFBehavior {
public:
    TKFToolTipBehavior() : TKFBehavior(KFToolTipBehaviorKind) {}

    // The tip of the part at the screen location, timed from the start tick.
    virtual void ShowToolTip(const TKRString& text, uint32_t startTick, TKFLeafPart* part,
                             const TKRPoint& location);
    // Drops the tip; restartDelay makes the next one wait its delay again.
    virtual void HideToolTip(bool restartDelay);
    bool HandleIdle(int32_t phase) override;

    bool IsTipPending() const { return fPending != 0; }
    bool IsTipShown() const { return fShown != 0; }
    const TKRDynamicString& GetTipText() const { return fText; }
    TKFLeafPart* GetTipPart() const { return fPart.Get(); }
    uint32_t GetTipStartTick() const { return fStartTick; }
    const TKRPoint& GetTipLocation() const { return fLocation; }
    bool IsDelayRestarted() const { return fDelayRestarted != 0; }

private:
    TKRDynamicString fText;
    TKRCountedPtr<TKFLeafPart> fPart;
    TKRPoint fLocation = TKRPoint(0, 0);
    uint32_t fStartTick = 0;
    uint8_t fPending = 0;
    uint8_t fShown = 0;
    uint8_t fDelayRestarted = 0;
};
