// The image control: a clickable image with seven looks, one image record per state.
// The state is the part's value; the mouse moves it between its states (over, press,
// release) and a click is reported as part message 5 (13 for a double click when
// asked). It shows the current state's record through the image part, so it draws
// nothing of its own. Check boxes, radio parts and toolbar tools derive from it. Its
// section is 'ImgB'.
#pragma once

#include <cstdint>

#include "KRUIImageDisplay.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFImagePart.h"

// The states, shared by every image control and by the toolbar's tools.
enum : int32_t {
    KFImageStateUnpressed = 0,
    KFImageStatePressed = 1,
    KFImageStateUnpressedOver = 2,
    KFImageStateUnpressedHilite = 3,
    KFImageStatePressedOver = 4,
    KFImageStatePressedHilite = 5,
    KFImageStateDisabled = 6,
    KFImageStateCount = 7,
};

// A double click of a control that asks for it.
constexpr uint32_t KFPartMessageDoubleClick = 13;
// To the listeners while a click is tracked; data: the part.
constexpr uint32_t KFListenerTrackBegin = 0x43547242;   // 'CTrB'
constexpr uint32_t KFListenerTrackInside = 0x43547249;  // 'CTrI'
constexpr uint32_t KFListenerTrackOutside = 0x4354724F; // 'CTrO'
constexpr uint32_t KFListenerTrackEnd = 0x43547245;     // 'CTrE'

constexpr const char* KFImageControlPartSourcePath = "krf/KFImageControlPart";

class IKFImageControlPart : public IKRUnknown {
public:
    // A new id for the state's image; the missing looks are filled in again.
    virtual void SetStateImage(int32_t state, int16_t id) = 0;

protected:
    ~IKFImageControlPart() = default;
};

class TKFImageControlPart : public TKFImagePart, public TKFAutoUpdate, public IKFImageControlPart {
public:
    static const char kClassName[];

    TKFImageControlPart();
    ~TKFImageControlPart() override;
    static void Create(TKRCountedPtr<TKFImageControlPart>& out);

    // The leaf part's counting on both sides.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const char* GetClassName() override;
    // The image part's, then the missing looks filled and the current one shown.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- added operations
    // The state as an 'in32' value through SetValue.
    virtual void SetStateValue(int32_t state, bool invalidate, bool notify);
    // Draws the hilite look (or the normal one) at once; the stored state stays.
    virtual void DrawHilite(IKRGraphicContext* unused, bool hilite);
    // Message 5 with the data, to the chain and to the listeners.
    virtual void BroadcastStateChanged(intptr_t data);
    // The local point lies in the image bounds and on the image.
    virtual bool HitTestImage(const TKRPoint& point);
    // Stores the state and shows its record; no messages.
    virtual void SetState(int32_t state);
    // Gives the states that name no image the image of the state they derive from.
    virtual void UpdateStateImage();

    // ---- IKFImageControlPart
    void SetStateImage(int32_t state, int16_t id) override;

    // ---- the value: 'bool', 'in16' and 'in32' set the state (outside 0 to 6: 0); others
    // go on. A new state tells the enable family when it is stored; the redraw and the
    // notice (message 5, then the members) are the value-changed step.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    // ---- IKFPart
    void GetValue(void* value, uint32_t type) override;
    // On the image, with a drawing context: posts the click's tracking action.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // ---- the image part's mouse hooks: the mouse-over looks
    void ResetCursor(bool hit, const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseLeftImage(const TKRPoint& point) override;

    // ---- the responder side: the binding goes with the part's connections
    void Disconnect() override;

    // ---- the stream side
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- one state's record; a setter shows the record when it is the current state's,
    // then invalidates. A state outside 0 to 6 raises KRErrBadParameter.
    void SetStateHitImageID(int32_t state, int16_t id);
    void SetStateTransparency(int32_t state, float transparency);
    void SetStateChop(int32_t state, uint32_t chop);
    void SetStateImageDisplay(int32_t state, const TKRUIImageDisplay& display);
    int16_t GetStateImageID(int32_t state);
    int16_t GetStateHitImageID(int32_t state);
    float GetStateTransparency(int32_t state);
    uint32_t GetStateChop(int32_t state);
    TKRUIImageDisplay& GetStateImageDisplay(int32_t state);
    // The value as 'in32'.
    int32_t GetState();

    bool IsSticky() const { return fSticky != 0; }
    void SetSticky(bool sticky) { fSticky = sticky; }
    bool Toggles() const { return fToggles != 0; }
    void SetToggles(bool toggles) { fToggles = toggles; }
    bool SendsDoubleClick() const { return fSendDoubleClick != 0; }
    void SetSendsDoubleClick(bool sends) { fSendDoubleClick = sends; }

    static bool IsPressedState(int32_t state)
    {
        return state == KFImageStatePressed || state == KFImageStatePressedOver;
    }

protected:
    int32_t CurrentState() const { return fState; }

private:
    // The state's record; KRErrBadParameter outside 0 to 6.
    TKRUIImageDisplay& Record(int32_t state, int32_t line);
    // After a setter: shown when current, then the part invalidated.
    void StateRecordChanged(int32_t state);
    // Gives to the record of state to what the record of from names, when to names
    // nothing: the image, and the hit-test image when asked.
    void FillRecord(int32_t to, int32_t from, bool hitImage);
    void SendEnableFor(int32_t oldState, int32_t newState);
    // The state a 'bool', 'in16' or 'in32' value asks for; false for other types.
    static bool StateOfValue(const void* value, uint32_t type, int32_t& state);

    TKRUIImageDisplay fStateImages[KFImageStateCount];
    int32_t fState;
    uint8_t fSticky;
    uint8_t fToggles;
    uint8_t fSendDoubleClick;
};
