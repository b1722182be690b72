// The overlay image control: an image control that draws a second image per state over
// its state image, the overlays filled in for the states that name none as the state
// images are. With 'OfWP' the overlay moves one pixel right and down in the pressed
// looks. Its section is 'ImgO'.
#pragma once

#include <cstdint>

#include "KRUIImageDisplay.h"
#include "controls/KFImageControlPart.h"

constexpr const char* KFOverlayImageControlPartSourcePath = "krf/KFOverlayImageControlPart";

class TKFOverlayImageControlPart : public TKFImageControlPart {
public:
    static const char kClassName[];

    TKFOverlayImageControlPart();
    ~TKFOverlayImageControlPart() override;
    static void Create(TKRCountedPtr<TKFOverlayImageControlPart>& out);

    const char* GetClassName() override;
    // The state image, then the state's overlay over it (tiled as the image is).
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The image control's, then the overlays that name no image take another's.
    void UpdateStateImage() override;

    // ---- the stream side: the image control's, then 'UnpO' and the overlays that
    // differ from it, then 'OfWP'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- one state's overlay; each setter invalidates the part and fills nothing in.
    // A state outside 0 to 6 raises KRErrBadParameter.
    void SetOverlayImageID(int32_t state, int16_t id);
    void SetOverlayHitImageID(int32_t state, int16_t id);
    void SetOverlayTransparency(int32_t state, float transparency);
    void SetOverlayChop(int32_t state, uint32_t chop);
    void SetOverlayImageDisplay(int32_t state, const TKRUIImageDisplay& display);
    int16_t GetOverlayImageID(int32_t state);
    int16_t GetOverlayHitImageID(int32_t state);
    float GetOverlayTransparency(int32_t state);
    uint32_t GetOverlayChop(int32_t state);
    TKRUIImageDisplay& GetOverlayImageDisplay(int32_t state);

    bool OffsetsWhenPressed() const { return fOffsetWhenPressed != 0; }
    void SetOffsetsWhenPressed(bool offsets)
    {
        fOffsetWhenPressed = offsets;
        Invalidate();
    }

private:
    TKRUIImageDisplay& Overlay(int32_t state, int32_t line);
    // Gives the overlay of state to the image of from when to names none.
    void FillOverlay(int32_t to, int32_t from);

    TKRUIImageDisplay fOverlays[KFImageStateCount];
    uint8_t fOffsetWhenPressed;
};
