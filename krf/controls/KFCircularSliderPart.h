// The knob: thumbs that move on a circle over a knob image. A value is an angle in
// radians, counter-clockwise from the positive x axis, turned by the zero offset; a
// drag follows the pointer around and may turn the knob through several revolutions
// before the range stops it. Its section is 'CiSl'; it is registered under two names.
#pragma once

#include <cstdint>

#include "KRUIImageDisplay.h"
#include "controls/KFBasicSliderPart.h"

// The knob's image ('UImg') and the thumbs' 'Body' images of slots 0 to 2.
constexpr int16_t KFCircularSliderKnobImage = 13090;
constexpr int16_t KFCircularSliderThumbBody = 13092;
constexpr int16_t KFCircularSliderMiddleThumbBody = 10011;

// To a 16-bit integer, halves away from zero.
int16_t KFRoundToShort(float value);

class TKFCircularSliderPart : public TKFSlider {
public:
    static const char kClassName[];

    TKFCircularSliderPart();
    ~TKFCircularSliderPart() override;
    static void Create(TKRCountedPtr<TKFCircularSliderPart>& out);

    const char* GetClassName() override;

    // ---- the slider's geometry
    TKRPoint ValueToPoint(float value) override;
    // The pointer's angle, taken within a turn of the current value.
    float PointToValue(const TKRPoint& point) override;
    TKRPoint GetThumbOffset(int32_t index) override;
    // The regions from the knob image's size; the part takes the size of their union.
    void LayoutRegions() override;

    // ---- the leaf part's table
    // The texts, the knob in the track region, the thumbs.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The image ids back to the defaults before the slider's own step.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- IKFPart
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;

    // ---- the stream side: 'Zero' first, then the slider's tokens
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // 'Zero', the thumb and knob images, the thumbs and the circle laid out.
    void ResetCircularDefaults();
    // The circle's centre and radius from the track region.
    void LayoutKnob();

    // ---- plain members
    int32_t GetRadius() const { return fRadius; }
    void SetRadius(int32_t radius) { fRadius = radius; }
    const TKRPoint& GetCentre() const { return fCentre; }
    void SetCentre(const TKRPoint& centre) { fCentre = centre; }
    float GetZero() const { return fZero; }
    void SetZero(float zero) { fZero = zero; }
    const TKRUIImageDisplay& GetKnobImage() const { return fKnob; }

private:
    void ResetImageIDs();

    int32_t fRadius;
    TKRPoint fCentre;
    float fZero;
    TKRUIImageDisplay fKnob;
};
