/*
 * Follows one press on an image control up to its release. TrackMouse begins by noting the state
 * and the drawing context, then keeps fInside in step with the pointer through TrackHilite, and
 * ends in EndClick, which works from that flag and the noted state. The listeners are told at each
 * step, and the click itself goes out through the part with the copied event as its data.
 */
#include "controls/KFImageControlMouseAction.h"

#include "controls/KFImageControlPart.h"

namespace {

void CopyWithoutData(const TKRPlatformEvent& from, TKRPlatformEvent& to)
{
    to.kind = from.kind;
    to.window = from.window;
    to.changesMenus = from.changesMenus;
    to.priority = from.priority;
    to.family = from.family;
    to.coalescing = from.coalescing;
    to.time = from.time;
    to.where = from.where;
    to.globalWhere = from.globalWhere;
    to.modifiers = from.modifiers;
    to.character = from.character;
    to.keyCode = from.keyCode;
    to.clickCount = from.clickCount;
    to.command = from.command;
    to.wheelDelta = from.wheelDelta;
    // The copy must not point at data that belongs to the original event.
    to.eventData = nullptr;
}

} // namespace

TKFImageControlMouseAction::TKFImageControlMouseAction(TKFImageControlPart* part,
                                                       const TKRPoint& point, bool sticky,
                                                       bool toggles, bool doubleClick,
                                                       const TKRPlatformEvent* event)
    : TKFMouseAction(0, part, false, false, part, part, nullptr, &point, false), fPart(part),
      fBounds(0, 0, 0, 0), fInside(0), fStartState(0), fSticky(sticky), fToggles(toggles),
      fDoubleClick(doubleClick)
{
    if (event)
        CopyWithoutData(*event, fEvent);
}

TKFImageControlMouseAction::~TKFImageControlMouseAction() = default;

// The part goes out as the address of its TKFLeafPart base; with several bases that address may
// differ from the part's own, so a receiver has to cast back to TKFLeafPart.
void TKFImageControlMouseAction::Notify(uint32_t code)
{
    KFNotifyListeners(fPart.Get(), code, fPart.Get(),
                      reinterpret_cast<intptr_t>(static_cast<TKFLeafPart*>(fPart.Get())));
}

void TKFImageControlMouseAction::TrackHilite(const TKRPoint& point)
{
    const bool hit = fPart->HitTestImage(point);
    // Only a crossing of the image's edge draws; moves within or outside it cost a hit test alone.
    if (hit && !fInside) {
        fInside = 1;
        fPart->DrawHilite(fContext.Get(), true);
    } else if (!hit && fInside) {
        fInside = 0;
        fPart->DrawHilite(fContext.Get(), false);
    }
}

TKFMouseAction* TKFImageControlMouseAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                                       TKRPoint& current, bool moved)
{
    switch (phase) {
    case kBegin:
        // EndClick decides by the state at the press, not by one a listener sets meanwhile.
        fStartState = static_cast<uint8_t>(fPart->GetState());
        Notify(KFListenerTrackBegin);
        fPart->GetLocalBounds(fBounds);
        fPart->GetDrawingContext(fContext);
        TrackHilite(current);
        return this;
    case kContinue:
        if (moved)
            TrackHilite(current);
        Notify(fInside ? KFListenerTrackInside : KFListenerTrackOutside);
        return this;
    default:
        EndClick();
        // Nothing is left to perform: the driver lets the action go.
        return nullptr;
    }
}

void TKFImageControlMouseAction::EndClick()
{
    // The listeners' answers may drop the last other reference to the part.
    TKRCountedPtr<TKFImageControlPart> part(fPart);
    Notify(KFListenerTrackEnd);
    // A double click counts even when released outside.
    if (fDoubleClick)
        fInside = 1;
    if (!fInside)
        return;
    const bool wasPressed = TKFImageControlPart::IsPressedState(fStartState);
    if (fSticky && (fToggles || !wasPressed)) {
        TKFLeafPart::TOwnValueScope own(*part);
        // Without notify, because the click is reported further down by one message. A sticky,
        // toggling control goes from pressed to unpressed here and back on the next click.
        part->SetStateValue(wasPressed ? KFImageStateUnpressedOver : KFImageStatePressedOver, true,
                            false);
    } else
        part->DrawHilite(fContext.Get(), false);
    // Pressing a pressed control that does not toggle reports nothing.
    if (fSticky && !fToggles && wasPressed)
        fInside = 0;
    if (!fInside)
        return;
    // Points into this action, so a receiver may use it only while the message is being handled.
    const intptr_t data = reinterpret_cast<intptr_t>(&fEvent);
    if (fDoubleClick)
        part->SendPartMessage(KFPartMessageDoubleClick, data);
    else
        part->BroadcastStateChanged(data);
}
