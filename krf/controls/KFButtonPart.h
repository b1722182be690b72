// The push button's common base: it tracks the mouse from button-down to button-up,
// shows its pressed look while the pointer is over it, toggles a value when it is
// sticky, reports a click as part messages and flashes for a click made by keyboard or
// by another part. It draws nothing itself: its subclasses draw and read IsPressed.
// Its section is 'Butn'.
#pragma once

#include <cstdint>

#include "parts/KFLeafPart.h"
#include "parts/KFMouseAction.h"

// Where the button's errors are raised from.
constexpr const char* KFButtonPartSourcePath = "krf/KFButtonPart";

// Sent before the value-changed message by a button that asks for it ('Init'); no data.
constexpr uint32_t KFPartMessageButtonActivating = 126;

// How long a flash shows the pressed look.
constexpr uint32_t KFButtonFlashTicks = 12;

class TKFButtonPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFButtonPart();
    static void Create(TKRCountedPtr<TKFButtonPart>& out);

    const char* GetClassName() override;

    // ---- the button's own
    // Shows the pressed or the normal look at once: the part is invalidated and the
    // window draws what is invalid while the pressed flag holds the argument.
    virtual void DrawHilite(bool pressed);
    // Message 126 when 'Init' is set, then the value-changed message.
    virtual void Activate();
    // The pressed look for a moment, then the normal look.
    virtual void FlashHilite();

    // ---- IKFPart
    // Posts the tracking action; handled and consumed.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // A plain button has no value: 'bool' reads false.
    void GetValue(void* value, uint32_t type) override;

    // ---- the responder side
    using TKFLeafPart::HandleMessage;
    // A value-changed message from another sender clicks the button; it travels on.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // ---- the stream side: 'Stik', 'TgOf', 'Init'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    bool IsPressed() const { return fPressed != 0; }
    bool IsSticky() const { return fSticky != 0; }
    void SetSticky(bool sticky) { fSticky = sticky; }
    bool CanToggleOff() const { return fToggleOff != 0; }
    void SetToggleOff(bool toggleOff) { fToggleOff = toggleOff; }
    bool SendsActivation() const { return fSendActivation != 0; }
    void SetSendsActivation(bool sends) { fSendActivation = sends; }

protected:
    void SetPressedFlag(bool pressed) { fPressed = pressed; }

private:
    uint8_t fSticky;
    uint8_t fToggleOff;
    uint8_t fPressed;
    uint8_t fSendActivation;
};

// Follows one click on a button: the pressed look while the pointer is inside, and on
// a release inside the sticky toggle or the activation.
class TKFButtonMouseAction : public TKFMouseAction {
public:
    // The point is the button-down point in the button's coordinates.
    TKFButtonMouseAction(TKFButtonPart* button, const TKRPoint& point, bool sticky, bool toggleOff);
    ~TKFButtonMouseAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    void UpdateHilite(const TKRPoint& point);

    TKRCountedPtr<TKFButtonPart> fButton;
    uint8_t fInside;
    uint8_t fValue;
    uint8_t fSticky;
    uint8_t fToggleOff;
    TKRRect fBounds;
};
