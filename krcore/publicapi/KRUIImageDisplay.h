// How parts show an interface image: the image to draw, an alternate image that only
// decides hits, the drawing mode, transparency and tint colour, and the id of an image
// that could not be found yet, kept so that it is looked for again at the next drawing
// and written back unchanged. It reads and writes itself as a token block that its
// owner writes under a key of its choosing.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "KRUIImage.h"

class IKRGraphicContext;
class TKROffscreen;

class TKRUIImageDisplay final : public TKRStreamBased {
public:
    TKRUIImageDisplay();
    // Shares the images.
    TKRUIImageDisplay(const TKRUIImageDisplay& other);
    TKRUIImageDisplay& operator=(const TKRUIImageDisplay& other);
    ~TKRUIImageDisplay();

    // The same id as the image shown changes nothing; id 0 empties the slot; an id no
    // image is found for stays pending.
    void SetImageID(int16_t id, uint32_t tintIndex, float scale, float brightness);
    void SetImage(TKRUIImage* image);
    void SetAlternateImageID(int16_t id);
    void SetAlternateImage(TKRUIImage* image);
    // The image's id, else the pending id, else 0.
    int16_t GetImageID() const;
    int16_t GetAlternateImageID() const;
    // All 0 without an image.
    void GetImageBounds(TKRRect& bounds) const;
    void GetAlternateImageBounds(TKRRect& bounds) const;

    // The whole image into destRect; nothing without an image.
    void Draw(IKRGraphicContext* context, const TKRRect& destRect, const TKRRect* clip);
    // A source rectangle of the image; a pending id is looked for first. An image and
    // no context raises KRErrBadParameter (from the image).
    void DrawInRect(IKRGraphicContext* context, const TKRRect& destRect, const TKRRect& srcRect,
                    const TKRRect* clip);
    // The alternate image's opacity when there is one, else the image's; 0 without.
    uint8_t GetOpacityAt(const TKRPoint& point) const;
    TKROffscreen* MakeShadowOffscreen(int32_t radius, int32_t scale, const TKRColorRGB16& color);
    void FlushCaches();
    // Same image objects, pending ids, transparency and mode; the colour is not
    // compared.
    bool Equals(const TKRUIImageDisplay& other) const;

    TKRUIImage* GetImage() const { return fImage.Get(); }
    TKRUIImage* GetAlternateImage() const { return fAlternateImage.Get(); }
    bool HasImage() const { return fImage.Get() != nullptr; }
    float GetTransparency() const { return fTransparency; }
    void SetTransparency(float transparency) { fTransparency = transparency; }
    uint32_t GetMode() const { return fMode; }
    void SetMode(uint32_t mode) { fMode = mode; }
    const TKRColorRGB16& GetColor() const { return fColor; }
    void SetColor(const TKRColorRGB16& color) { fColor = color; }
    bool IsImagePending() const { return fImagePending; }
    bool IsAlternatePending() const { return fAlternatePending; }

    // ---- the token block: 'Imag', 'HitT', 'Trns', 'Chop'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    TKRCountedPtr<TKRUIImage> fImage;
    TKRCountedPtr<TKRUIImage> fAlternateImage;
    float fTransparency;
    uint32_t fMode;
    bool fImagePending;
    int16_t fImagePendingID;
    bool fAlternatePending;
    int16_t fAlternatePendingID;
    TKRColorRGB16 fColor;
};
