// The image part: shows one image of the library, converted for the screen through a
// colour transform (the default display transform when the part has none), scaled by
// a factor through the image resampler, drawn tile by tile and centred when smaller
// than the part. It repaints what the shown image says changed, and shows a
// checkerboard while it has no image. Its record is the leaf part's alone.
#pragma once

#include <cstdint>

#include "KRChangeNotification.h"
#include "KRCountedPtrHelper.h"
#include "KROffscreen.h"
#include "parts/KFLeafPart.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/ImageInterfaces.h"
#include "sharedimplementation/ImageLink.h"

constexpr KRInterfaceId IID_IKRImageView =
    KRMakeInterfaceId(0x0b66e2a7, 0xff94, 0x413d, 0xae, 0x4d, 0xaf, 0xbd, 0xa5, 0xfa, 0x9b, 0xb6);

// How other code hands a part an image to show.
class IKRImageView : public IKRUnknown {
public:
    // Null clears. With fit, the scale becomes the one at which the whole image fits
    // the rectangle (the part's size when null).
    virtual void SetImage(IKRImage* image, bool fit, const TKRRect* rect) = 0;
    virtual void UseDefaultTransform() = 0;

protected:
    ~IKRImageView() = default;
};

class TImagePart : public TKFLeafPart, public IKRImageView, public IChangeListener {
public:
    static const char kClassName[];

    TImagePart();
    ~TImagePart() override;
    static void Create(TKRCountedPtr<TImagePart>& out);

    // IID_IKRImageView answers the view side.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    // The checkerboard without an image; else the shown image's tiles met by the update.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The enclosing scroll part invalidated and redrawn at once.
    virtual void RefreshEnclosingScroller();

    // ---- IKRImageView
    void SetImage(IKRImage* image, bool fit, const TKRRect* rect) override;
    void UseDefaultTransform() override;

    // ---- IChangeListener: a content change repaints its rectangle, or the whole part.
    void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override;

    // The largest scale at which the whole image fits (the part's size when null); 1
    // without an image or for an empty one.
    float FitScale(const TKRRect* rect);
    // A new display image unless one exists, then the shown image.
    void RebuildDisplayImage();
    // The display image, or a resampled copy of it, unless one is shown.
    void UpdateShownImage();
    void ResizeToShownImage();

    void SetKeepSize(bool keep) { fKeepSize = keep; }
    bool KeepsSize() const { return fKeepSize != 0; }
    // Null uses the default display transform when drawing.
    void SetTransform(TKRColorTransform* transform) { fTransform = transform; }
    // Drawing always goes through the shown image, even unscaled.
    void SetThroughDisplayImage(bool through) { fThroughDisplayImage = through; }
    float GetScale() const { return fScale; }
    bool IsDirect() const { return fDirect != 0; }
    IKRImage* GetImage() const { return fImage.Get(); }
    IKRImage* GetDisplayImage() const { return fDisplayImage.Get(); }
    IKRImage* GetShownImage() const { return fShownImage.Get(); }
    TKRColorTransform* GetTransform() const { return fTransform.Get(); }

protected:
    // The scale that fits the area, the shown image made again.
    void RefitTo(const TKRRect& area);

private:
    // The tile buffer's pixels of the shown image's tiles met by the rectangle.
    void DrawThroughShownImage(IKRGraphicContext* context, IKRImage* shown, const TKRRect& inImage,
                               const TKRPoint& shift, const TKRRect& update);
    // Straight from the source image through the pixel-conversion service or the
    // transform.
    void DrawDirect(IKRGraphicContext* context, const TKRRect& inImage, const TKRPoint& shift,
                    const TKRRect& update);
    void DrawBuffer(IKRGraphicContext* context, const TKRRect& at, const TKRRect& update);

    uint8_t fKeepSize;
    TKROwnedPtr<TKROffscreen> fTileBuffer;
    TKRCountedPtr<IKRImage> fImage;
    TKRCountedPtr<TKRColorTransform> fTransform;
    TKRCountedPtr<IKRImage> fDisplayImage;
    TKRImageLink fShownImage;
    float fScale;
    uint8_t fThroughDisplayImage;
    uint8_t fDirect;
    int32_t fReducingMode;
    int32_t fEnlargingMode;
};
