/*
 * Tracks a click on a button, flips its value if it is sticky, and reports the click as part
 * messages. A mouse-down posts an action that follows the pointer, switches the pressed look as it
 * enters and leaves, and on a release inside sets the value or activates the button. A
 * value-changed message from another sender takes a shorter way: it flashes the button and passes
 * the change on without tracking. The three stored options are kept as boolean tokens, while the
 * pressed flag lives only as long as one drawing.
 */
#include "controls/KFButtonPart.h"

#include "KRException.h"
#include "KRGlobals.h"
#include "KRIdleTimer.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

// ---- the button

const char TKFButtonPart::kClassName[] = "TKFButtonPart";

TKFButtonPart::TKFButtonPart() : fSticky(0), fToggleOff(0), fPressed(0), fSendActivation(0)
{
    SetCursorID(-1);
}

void TKFButtonPart::Create(TKRCountedPtr<TKFButtonPart>& out)
{
    TKRCountedPtrOut<TKFButtonPart>(&out).AdoptNew(new TKFButtonPart);
}

const char* TKFButtonPart::GetClassName() { return kClassName; }

void TKFButtonPart::DrawHilite(bool pressed)
{
    fPressed = pressed;
    Invalidate();
    // The unset rectangle makes the window draw what is invalid now, while the flag
    // still says how.
    AddUpdateRect(g_KRInvertedRect);
    fPressed = 0;
}

void TKFButtonPart::Activate()
{
    // The activating message goes out first, so receivers can prepare before they hear of the
    // change.
    if (fSendActivation)
        SendPartMessage(KFPartMessageButtonActivating, 0);
    BroadcastValueChanged();
}

void TKFButtonPart::FlashHilite()
{
    DrawHilite(true);
    // Both looks are drawn at once by DrawHilite, so the wait between them is what keeps the
    // pressed look visible.
    KRDelay(KFButtonFlashTicks);
    DrawHilite(false);
}

void TKFButtonPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*)
{
    // The action gets copies of the two options, so changing them on the button during a click
    // does not affect that click.
    PostAction(new TKFButtonMouseAction(this, point, fSticky != 0, fToggleOff != 0));
    result = TKFFlagPair(true, true);
}

void TKFButtonPart::GetValue(void* value, uint32_t type)
{
    if (type == KFValueTypeBool) {
        // A null pointer is accepted and nothing is written; the type still counts as answered
        // here.
        if (value)
            *static_cast<uint8_t*>(value) = 0;
        return;
    }
    TKFLeafPart::GetValue(value, type);
}

uint8_t TKFButtonPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The button's own notice is excluded. Answering it would flash and broadcast again, and if
    // that notice came back here it would go on without end.
    if (code == KFPartMessageValueChanged && sender != AsResponder()) {
        FlashHilite();
        BroadcastValueChanged();
        return 0;
    }
    return TKFLeafPart::HandleMessage(code, sender, data);
}

// ---- the section

uint32_t TKFButtonPart::GetSectionKey() { return KFCode("Butn"); }

void TKFButtonPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Stik"):
        fSticky = KRReadTokenBool(stream);
        return;
    case KFCode("TgOf"):
        fToggleOff = KRReadTokenBool(stream);
        return;
    case KFCode("Init"):
        fSendActivation = KRReadTokenBool(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFButtonPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteBoolToken(stream, KFCode("Stik"), fSticky != 0);
    KRWriteBoolToken(stream, KFCode("TgOf"), fToggleOff != 0);
    KRWriteBoolToken(stream, KFCode("Init"), fSendActivation != 0);
}

// ---- the tracking

TKFButtonMouseAction::TKFButtonMouseAction(TKFButtonPart* button, const TKRPoint& point,
                                           bool sticky, bool toggleOff)
    : TKFMouseAction(0, button, false, false, button, button, nullptr, &point, false),
      fButton(button), fInside(0), fValue(0), fSticky(sticky), fToggleOff(toggleOff),
      fBounds(0, 0, 0, 0)
{
}

TKFButtonMouseAction::~TKFButtonMouseAction() = default;

// Returns itself to go on tracking and null when the click is over. Any phase other than begin and
// continue counts as the release.
TKFMouseAction* TKFButtonMouseAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                                 TKRPoint& current, bool moved)
{
    if (!fButton)
        KRThrow(KRErrBadParameter, KFButtonPartSourcePath, __LINE__);
    // The button may lose its last other reference on the way.
    TKRCountedPtr<TKFButtonPart> button(fButton);
    switch (phase) {
    case kBegin:
        // The value is read once at the start; the release decides and toggles by this copy.
        button->GetValue(&fValue, KFValueTypeBool);
        button->GetLocalBounds(fBounds);
        UpdateHilite(current);
        return this;
    case kContinue:
        if (moved)
            UpdateHilite(current);
        return this;
    default:
        break;
    }
    // A release outside cancels the click. UpdateHilite has already put the normal look back when
    // the pointer left.
    if (!fInside)
        return nullptr;
    // A plain button, or a sticky one that is on and may not be switched off, only gets its normal
    // look back. In the other cases the value flips: off to on, or on to off where that is
    // allowed.
    if (!fSticky || (!fToggleOff && fValue)) {
        button->DrawHilite(false);
    } else {
        fValue = !fValue;
        TKFLeafPart::TOwnValueScope own(*button);
        button->SetValue(&fValue, KFValueTypeBool, true, true);
    }
    // A sticky button that stays on does not act again.
    if (fSticky && !fToggleOff && fValue)
        fInside = 0;
    // Reached with the flag still set by a plain button and by a sticky one that can be switched
    // off. A sticky button that cannot be switched off ends with its value on, so the flag was
    // cleared above.
    if (fInside)
        button->Activate();
    return nullptr;
}

// Acts only when the pointer crosses the edge, so moves that stay inside or outside cause no
// redraw. fInside starts at 0, so the first call at the button-down shows the pressed look.
void TKFButtonMouseAction::UpdateHilite(const TKRPoint& point)
{
    const bool contains = fBounds.Contains(point);
    if (contains && !fInside) {
        fInside = 1;
        fButton->DrawHilite(true);
    } else if (!contains && fInside) {
        fInside = 0;
        fButton->DrawHilite(false);
    }
}
