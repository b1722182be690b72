// The menu tracking action.
#include "menus/KFTrackMenuAction.h"

#include "KREvent.h"
#include "KRIdleTimer.h"
#include "parts/KFLayerPart.h"
#include "windows/KFDesktopWindow.h"

namespace {

// The first two values are the largest int32 and the last two the smallest, so it encloses no
// area. TrackFeedback hands it to AddUpdateRect as a signal rather than as a place to redraw.
const TKRRect kFlushEverything(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                               static_cast<int32_t>(0x80000000u));

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

} // namespace

TKFTrackMenuAction::TKFTrackMenuAction(const TKRPoint& screenPoint, bool clickGuard)
    : TKFMouseAction(KFTrackMenuCommand, nullptr, false, false, nullptr, nullptr, nullptr,
                     &screenPoint, false),
      fFinished(0), fClickGuard(clickGuard), fMoved(0), fStartPoint(screenPoint),
      fStartTime(KRCurrentTick())
{
    // Without a desktop window there is no menu layer either. Tracking then still runs its phases,
    // but no part is entered and no release is passed on.
    KFGetDesktopWindowRef(fDesktop);
    if (fDesktop)
        fDesktop->GetMenuLayer(fMenuLayer);
}

TKFTrackMenuAction::~TKFTrackMenuAction() = default;

bool TKFTrackMenuAction::IsTrackingActive()
{
    if (!fClickGuard || fMoved)
        return true;
    // The limit itself is still guarded: after 50 ticks this is false, after 51 it is true.
    return KRCurrentTick() - fStartTime > KFTrackMenuGuardTicks;
}

TKFMouseAction* TKFTrackMenuAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                               TKRPoint& current, bool)
{
    if (phase == kBegin) {
        // The guard starts afresh here, because time may pass between making the action and its
        // first step.
        fMoved = 0;
        fStartPoint = current;
        fStartTime = KRCurrentTick();
    }
    if (phase < kBegin || phase > kEnd)
        return this;
    // The distance is the sum of both axes: 1 across and 1 down gives 2 and does not count, 2 and
    // 1 gives 3 and does. Once set, fMoved stays set even if the mouse returns to the start.
    if (phase != kBegin && !fMoved &&
        Distance(fStartPoint.x, current.x) + Distance(fStartPoint.y, current.y) >
            KFTrackMenuGuardDistance)
        fMoved = 1;
    if (fDesktop) {
        TKRCountedPtr<TKFDesktopWindow> desktop(fDesktop);
        TKRPoint local = current;
        desktop->ScreenToLocalPoint(local);
        TKRPlatformEvent event;
        event.where = local;
        event.globalWhere = current;
        event.modifiers = KRInputModifierState();
        TKRCountedPtr<TKFLeafPart> target;
        desktop->FindMouseTarget(local, &event, target);
        // While the guard holds, the target is looked up but not entered.
        if (target && IsTrackingActive()) {
            TKRPoint inTarget = current;
            target->ScreenToLocalPoint(inTarget);
            target->MouseEnter(inTarget, &event);
        }
    }
    // Released: nothing is left to perform.
    return phase == kEnd ? nullptr : this;
}

void TKFTrackMenuAction::TrackFeedback(int32_t phase, const TKRPoint&, const TKRPoint&,
                                       const TKRPoint& current, bool, bool on)
{
    // Each step shows its highlight once; the release comes as the last undrawing.
    if (phase < kBegin || phase > kEnd || (phase != kEnd && !on))
        return;
    if (fDesktop)
        fDesktop->AddUpdateRect(kFlushEverything);
    // The release is passed on at most once. fFinished is set even when the guard held it back, so
    // a quick release is dropped, not delayed.
    if (phase == kEnd && !fFinished) {
        if (fMenuLayer && IsTrackingActive())
            fMenuLayer->HandleMenuRelease(current);
        fFinished = 1;
    }
}
