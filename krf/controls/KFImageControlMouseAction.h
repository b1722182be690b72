// Tracks one click on an image control: the hilite follows the pointer over the
// image, the listeners hear 'CTrB', 'CTrI' or 'CTrO' and 'CTrE', and the release
// inside moves a sticky control to its next state and reports the click.
#pragma once

#include <cstdint>

#include "KREvent.h"
#include "KRGraphicContext.h"
#include "parts/KFMouseAction.h"

class TKFImageControlPart;

class TKFImageControlMouseAction : public TKFMouseAction {
public:
    // The event's fields are copied without its data, which stays with the event.
    TKFImageControlMouseAction(TKFImageControlPart* part, const TKRPoint& point, bool sticky,
                               bool toggles, bool doubleClick, const TKRPlatformEvent* event);
    ~TKFImageControlMouseAction() override;

    // Phases 0 and 1 go on; the end reports and lets the action go.
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    // The hilite in step with whether the point is on the image.
    void TrackHilite(const TKRPoint& point);

    bool IsInside() const { return fInside != 0; }
    const TKRPlatformEvent& GetEventCopy() const { return fEvent; }

private:
    void Notify(uint32_t code);
    void EndClick();

    // Released in the reverse order: the drawing context, the event, the part.
    TKRCountedPtr<TKFImageControlPart> fPart;
    TKRPlatformEvent fEvent;
    TKRCountedPtr<IKRGraphicContext> fContext;
    TKRRect fBounds;
    uint8_t fInside;
    uint8_t fStartState;
    uint8_t fSticky;
    uint8_t fToggles;
    uint8_t fDoubleClick;
};
