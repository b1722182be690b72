// The image part: a leaf part that shows an interface image in its bounds, once and
// scaled into them or tiled from the part's local origin, tinted with its colour. It
// answers whether a point lies on the image's visible pixels, so that clicks and the
// cursor can follow the image's shape. Node parts derive from it, so every container
// can show a background image. Its section is 'Imag'.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRUIImageDisplay.h"
#include "parts/KFLeafPart.h"

class TKFImagePart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFImagePart();
    TKFImagePart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                 const TKRPoint& size, const TKRUIImageDisplay& display, bool tiled);
    static void Create(TKRCountedPtr<TKFImagePart>& out);

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // With an image, whether the point lies on it.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    // The mouse-invalidate rule once the part has been read.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- added operations
    // A click on the image bounds, the point in image coordinates; false here.
    virtual bool ImageClicked(bool hit, const TKRPoint& point, TKRPlatformEvent* event);
    // The arrow.
    virtual void ResetCursor(bool hit, const TKRPoint& point, TKRPlatformEvent* event);
    virtual void MouseLeftImage(const TKRPoint& point);
    // A display that differs from the current one is taken and the part invalidated.
    virtual void SetImageDisplay(const TKRUIImageDisplay& display);
    // The part's local bounds.
    virtual TKRRect GetImageBounds();
    // The point (part coordinates) mapped into the image by the ratio of the image's
    // size to the part's; false for a part without width or height.
    virtual bool IsPointInImage(const TKRPoint& point);

    // ---- IKFPart
    // Clicks inside the image bounds go to ImageClicked; the web link is not followed.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;

    // ---- the stream side: 'ImgT', 'tile', 'gcol'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- accessors: a setter that changes what is shown invalidates the part only when
    // the value changes.
    void SetImageID(int16_t id);
    int16_t GetImageID() const { return fImageDisplay.GetImageID(); }
    void SetAlternateImageID(int16_t id);
    int16_t GetAlternateImageID() const { return fImageDisplay.GetAlternateImageID(); }
    // The display's float setting, which equal displays share with the images and the
    // mode; it is written as 'Trns'.
    void SetImageScale(float scale);
    float GetImageScale() const { return fImageDisplay.GetTransparency(); }
    void SetImageMode(uint32_t mode);
    uint32_t GetImageMode() const { return fImageDisplay.GetMode(); }
    const TKRUIImageDisplay& GetImageDisplay() const { return fImageDisplay; }
    void SetTiled(bool tiled);
    bool IsTiled() const { return fTiled != 0; }
    void SetImageColor(const TKRColorRGB16& color) { fImageColor = color; }
    const TKRColorRGB16& GetImageColor() const { return fImageColor; }

protected:
    // A part showing an untiled image invalidates itself whole when its bounds change.
    void ApplyMouseInvalidateRule();

private:
    TKRUIImageDisplay fImageDisplay;
    uint8_t fTiled;
    TKRColorRGB16 fImageColor;
};
