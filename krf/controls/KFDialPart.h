// The dial: a small round indicator of an angle, drawn as a needle or as a half disc
// turned to it inside an engraved rim. It does not track the mouse: its angle comes from
// code, in degrees, or from the data it is bound to, which can snap it to multiples of an
// angle. The angle is kept in radians, 0 pointing up and growing clockwise on the screen.
// Its section is 'Dial'.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFLeafPart.h"

// The size of a new dial, and the point its needle turns about.
constexpr int32_t KFDialSize = 32;
constexpr int32_t KFDialCentre = 16;

class TKFDialPart : public TKFLeafPart, public TKFAutoUpdate {
public:
    static const char kClassName[];

    // Blue, pointing up, 32 by 32, without a cursor of its own.
    TKFDialPart();
    ~TKFDialPart() override;
    static void Create(TKRCountedPtr<TKFDialPart>& out);

    const char* GetClassName() override;
    // The rim, then the half disc or the needle, in the part's colour while enabled.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFPart
    // Clicks are taken while enabled; nothing is tracked.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // 're64': the angle in degrees.
    void GetValue(void* value, uint32_t type) override;
    // ---- the value
    // 're64' in degrees; a notified change goes to the bound parts in radians.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    // ---- the responder side
    using TKFLeafPart::HandleMessage;
    // A bound value (message 15, 'in32' or 're32' in degrees before the data scale) turns
    // the dial, snapped when it snaps; the message is never taken.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    // ---- the stream side: 'Colr', 'StAn', 'SnAn', 'DrwN', 'CmpA', 'AUMb'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // Redrawn and notified.
    void SetAngleDegrees(double degrees);
    double GetAngleDegrees();

    // ---- plain members; the setters do not redraw
    const TKRColorRGB16& GetColor() const { return fColor; }
    void SetColor(const TKRColorRGB16& color) { fColor = color; }
    double GetAngle() const { return fAngle; }
    double GetSnapAngle() const { return fSnapAngle; }
    // Radians; a positive angle makes bound values snap.
    void SetSnapAngle(double radians);
    bool DrawsNeedle() const { return fNeedle != 0; }
    void SetDrawsNeedle(bool flag) { fNeedle = flag; }
    bool IsCompass() const { return fCompass != 0; }
    void SetCompass(bool flag) { fCompass = flag; }
    bool Snaps() const { return fSnapping != 0; }

private:
    TKRColorRGB16 fColor;
    double fAngle;
    double fSnapAngle;
    uint8_t fNeedle;
    uint8_t fCompass;
    uint8_t fSnapping;
};
