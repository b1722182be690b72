// The gradient picker: edits the 'grad' value of another part, its target. A linear
// slider 'slid' holds one thumb per stop (thumb j + 1 for stop j), the strip 'bitm'
// shows the gradient with a cursor, a colour picker 'ClrP' edits the colour under the
// cursor through this part's 'RGBc' value, and the field 'posi' shows and takes the
// cursor position. Every edit goes back to the target at once.
#pragma once

#include <cstdint>

#include "KRGradient.h"
#include "controls/KFColorPickers.h"
#include "controls/KFLinearSliderPart.h"
#include "parts/KFNodePart.h"
#include "sharedimplementation/GradientBitmapPart.h"

constexpr const char* KRGradientPickerPartSourcePath =
    "krimage/sharedimplementation/GradientPickerPart";

// The stops' thumbs and the rail behind them.
constexpr int16_t KRGradientPickerThumbBody = 10039;
constexpr int16_t KRGradientPickerRailBody = 10021;

class TGradientPickerPart : public TKFNodePart, public IKFGradientPicker {
public:
    static const char kClassName[];

    TGradientPickerPart();
    ~TGradientPickerPart() override;
    static void Create(TKRCountedPtr<TGradientPickerPart>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // ---- IKFGradientPicker: finds the children and mirrors the target's stops.
    // Throws when the target is no part or there is no linear slider 'slid'.
    void AttachTarget(IKFPart* target) override;

    void ConfigureSlider();
    void RebuildThumbs();
    void MoveCursorToPixel(int32_t x);
    void SetColorAtCursor(float red, float green, float blue);
    void AddOrRemoveStopAtCursor(bool add);
    void MoveSelectedStop(float v);
    void FollowSlider();
    // The colour picker, when there is one, reads the colour under the cursor again.
    void RetargetColorPicker();

    // ---- IKFPart: 'grad' is the target's; 'RGBc' the colour at the cursor
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- the responder side
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;
    // Backspace and delete remove the stop under the cursor.
    bool HandleCommandKey(TKRPlatformEvent* event) override;

    TKFLeafPart* GetTarget() const { return fTarget.Get(); }
    TKFLinearSliderPart* GetStopSlider() const { return fStopSlider; }
    TGradientBitmapPart* GetGradientBitmap() const { return fGradientBitmap.Get(); }
    int32_t GetStopCount() const { return fStopCount; }
    int32_t GetSelectedStop() const { return fSelectedStop; }

private:
    void ReadGradient(TKRGradient& gradient);
    // Back to the target, redrawn, not notified.
    void StoreGradient(TKRGradient& gradient);
    float CursorPosition();
    void DrawStripNow();
    void ShowPosition(float x);
    void TargetChanged();

    TKRCountedPtr<TKFLeafPart> fPositionField;
    TKRCountedPtr<TGradientBitmapPart> fGradientBitmap;
    TKFLinearSliderPart* fStopSlider;
    IKFColorPicker* fColorPicker;
    TKRCountedPtr<TKFLeafPart> fTarget;
    int32_t fStopCount;
    int32_t fSelectedStop;
};
