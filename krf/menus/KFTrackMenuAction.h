// The mouse action that follows the mouse while a menu is open: every position goes to
// the part under the pointer in the desktop window (so items highlight and submenus
// open), and the release lets the menu layer choose the item under it. Posted for a
// click on an item, or by a pop-up for the press that opened it; then the click guard
// keeps a quick release near the start from choosing.
#pragma once

#include <cstdint>

#include "parts/KFMouseAction.h"

class TKFDesktopWindow;
class TKFMenuLayerPart;

constexpr int32_t KFTrackMenuCommand = 1234;
// A guarded release chooses only past these.
constexpr int32_t KFTrackMenuGuardDistance = 2;
constexpr uint32_t KFTrackMenuGuardTicks = 50;

class TKFTrackMenuAction : public TKFMouseAction {
public:
    TKFTrackMenuAction(const TKRPoint& screenPoint, bool clickGuard);
    ~TKFTrackMenuAction() override;

    // All areas redrawn at once; the release goes to the menu layer.
    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;
    // The part under the pointer gets the mouse-over call.
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    // Without the guard always; with it once the mouse moved or the time passed.
    bool IsTrackingActive();
    bool IsFinished() const { return fFinished != 0; }
    bool HasMoved() const { return fMoved != 0; }
    bool HasClickGuard() const { return fClickGuard != 0; }

private:
    TKRCountedPtr<TKFMenuLayerPart> fMenuLayer;
    TKRCountedPtr<TKFDesktopWindow> fDesktop;
    uint8_t fFinished;
    uint8_t fClickGuard;
    uint8_t fMoved;
    TKRPoint fStartPoint;
    uint32_t fStartTime;
};
