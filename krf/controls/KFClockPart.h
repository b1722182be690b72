// The clock: the local time, without seconds, as white text in a soft dark halo. The
// text is drawn anti-aliased into an offscreen of the part's size, and the halo is
// grown from that offscreen's pixels. An idle timer asks every 58 ticks whether the last
// draw is more than 360 ticks old, so a new minute shows a few seconds late at most.
// No section of its own: it reads and writes the leaf part's.
#pragma once

#include <cstdint>

#include "parts/KFLeafPart.h"

struct KRIdleTimer;

constexpr uint32_t KFClockRefreshPeriod = 58;
constexpr uint32_t KFClockRedrawAge = 360;
constexpr int32_t KFClockTextStyle = 4;

class TKFClockPart : public TKFLeafPart {
public:
    static const char kClassName[];

    // Text style 4, the draw time now, no cursor of its own, and its idle timer (none
    // when it cannot be made).
    TKFClockPart();
    // Takes the timer off the list.
    ~TKFClockPart() override;
    static void Create(TKRCountedPtr<TKFClockPart>& out);

    const char* GetClassName() override;
    // The halo within the update, then the text over it at transparency 0.3; without an
    // offscreen nothing. The draw time is recorded in every case.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // The idle timer's callback, with the clock as its data: checks and stays listed.
    static bool Refresh(KRIdleTimer* timer, void* clock);
    // Invalidates once more than 360 ticks have passed since the last draw.
    void CheckRefresh();

    KRIdleTimer* GetRefreshTimer() const { return fRefreshTimer; }
    uint32_t GetLastDrawn() const { return fLastDrawn; }

private:
    KRIdleTimer* fRefreshTimer;
    uint32_t fLastDrawn;
};
