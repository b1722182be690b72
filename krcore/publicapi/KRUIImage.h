// Interface images as the code that shows them sees them: a counted picture with its
// 'UImg' resource id and bounds (0, 0, width, height), which draws itself into a graphic
// context and answers the opacity of its pixels. The images are found by id through the
// installed image source; the images of 'UImg' resources come with the interface-image
// code, and until it installs its source no id finds an image.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"

class IKRGraphicContext;
class TKROffscreen;

class TKRUIImage : public TKRCountedObject {
public:
    TKRUIImage(int16_t resourceID, const TKRRect& bounds);

    int16_t GetResourceID() const { return fResourceID; }
    const TKRRect& GetBounds() const { return fBounds; }

    // 0 (transparent) to 255 (opaque) at a point in image coordinates; 0 outside.
    virtual uint8_t GetOpacityAt(const TKRPoint& point) = 0;
    // The source rectangle of the image into the destination rectangle, limited to the
    // clip (null: none); mode picks the per-pixel routine, colour tints mask images.
    virtual void Draw(IKRGraphicContext* context, const TKRRect& destRect, const TKRRect& srcRect,
                      uint32_t mode, float transparency, const TKRRect* clip,
                      const TKRColorRGB16& color) = 0;
    // A new offscreen with the image's blurred shadow, owned by the caller; null when
    // none can be made.
    virtual TKROffscreen* MakeShadowOffscreen(int32_t radius, float scale,
                                              const TKRColorRGB16& color) = 0;
    // Drops what the image keeps besides its pixels; nothing here.
    virtual void FlushCaches();

protected:
    ~TKRUIImage() override;

private:
    int16_t fResourceID;
    TKRRect fBounds;
};

// Where images come from by id.
class IKRUIImageSource {
public:
    // The image of the id at the scale and brightness with the tint (-1 none) into
    // out, which stays null when there is none.
    virtual void FindImage(int16_t id, float scale, float brightness, uint32_t tintIndex,
                           TKRCountedPtr<TKRUIImage>& out) = 0;

protected:
    ~IKRUIImageSource() = default;
};

// Answers the source installed before (null: none); null removes it.
IKRUIImageSource* KRSetUIImageSource(IKRUIImageSource* source);

// The image of the id through the installed source; out is emptied first and stays
// null when no source finds it.
void KRGetUIImageByID(int16_t id, TKRCountedPtr<TKRUIImage>& out, float scale, float brightness,
                      uint32_t tintIndex);

// Entry index of the table of replaceable colours takes the colour (null: nothing),
// the table growing to hold it; when it cannot grow nothing changes.
void KRSetUIImageColor(uint32_t index, const TKRColorRGB16* colour);
// The colour of an entry that was set, else null.
const TKRColorRGB16* KRGetUIImageColor(uint32_t index);
