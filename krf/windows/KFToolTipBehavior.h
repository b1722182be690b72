// The behaviour that shows tool tips for the part under the mouse. A request places
// and fills the tip window at once and leaves it pending; the idle pass shows it once
// the mouse has rested long enough inside the part, and hides it when the mouse has
// left. The tip window is loaded at the first request and kept.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRRect.h"
#include "core/KFBehavior.h"
#include "core/KFCode.h"
#include "parts/KFLeafPart.h"

class TKFToolTipWindow;

constexpr uint32_t KFToolTipBehaviorKind = KFCode("ttip");
// Ticks between idle passes, and the rest a tip waits for after its request time.
constexpr int32_t KFToolTipIdleInterval = 10;
constexpr uint32_t KFToolTipDelay = 30;
// Both coordinates of a request's point: no point given.
constexpr int32_t KFToolTipNoPoint = INT32_MIN;

class TKFToolTipBehavior : public TKFBehavior {
public:
    TKFToolTipBehavior();
    // Closes the tip window.
    ~TKFToolTipBehavior() override;

    // The tip of the part (null: a tip at the point, (0, 0) for the mouse), timed from
    // the request time; time 0 only prepares the window.
    virtual void ShowToolTip(const TKRString& text, uint32_t requestTime, TKFLeafPart* part,
                             const TKRPoint& point);
    // Hides the tip and redraws what it covered; restartTiming times the next tip from now.
    virtual void HideToolTip(bool restartTiming);
    bool HandleIdle(int32_t phase) override;

    bool IsTipShown() const;
    bool IsTipPending() const { return fPending != 0; }
    const TKRDynamicString& GetTipText() const { return fText; }
    // Null both before the first request and for a request without a part.
    TKFLeafPart* GetTipPart() const { return fTipPart.Get(); }
    // The request left no part to show a tip for.
    bool HasNoTipPart() const { return fNoTipPart != 0; }
    uint32_t GetRequestTime() const { return fRequestTime; }
    const TKRPoint& GetTipPoint() const { return fPoint; }
    const TKRRect& GetHotRect() const { return fHotRect; }
    TKFToolTipWindow* GetTipWindow() const { return fWindow.Get(); }

private:
    void LoadWindow();
    void ForgetTipPart();

    uint32_t fRequestTime = 0;
    TKRDynamicString fText;
    // Before the first request it matches no point a request gives.
    TKRPoint fPoint = TKRPoint(KFToolTipNoPoint, KFToolTipNoPoint);
    TKRRect fHotRect;
    uint8_t fPending = 0;
    // Counted, so that a part freed meanwhile is never read.
    TKRCountedPtr<TKFLeafPart> fTipPart;
    uint8_t fNoTipPart = 0;
    TKRCountedPtr<TKFToolTipWindow> fWindow;
};
