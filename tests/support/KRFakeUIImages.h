// Interface images for tests: a picture of a given size whose opacity map the test
// fills, which records every drawing instead of drawing, and an image source that
// finds the images the test gave it by id (installed for its lifetime) and counts the
// lookups.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "KRUIImage.h"

class KRFakeUIImage : public TKRUIImage {
public:
    struct Drawing {
        TKRRect dest, src, clip;
        bool clipped;
        uint32_t mode;
        float transparency;
        TKRColorRGB16 color;
    };

    // Fully opaque unless the map is changed.
    static void Create(TKRCountedPtr<KRFakeUIImage>& out, int16_t id, int32_t width, int32_t height)
    {
        TKRCountedPtrOut<KRFakeUIImage>(&out).AdoptNew(new KRFakeUIImage(id, width, height));
    }

    void SetOpacity(int32_t x, int32_t y, uint8_t opacity)
    {
        opacities[static_cast<size_t>(y * fWidth + x)] = opacity;
    }
    uint8_t GetOpacityAt(const TKRPoint& point) override
    {
        if (point.x < 0 || point.y < 0 || point.x >= fWidth || point.y >= fHeight)
            return 0;
        return opacities[static_cast<size_t>(point.y * fWidth + point.x)];
    }
    void Draw(IKRGraphicContext*, const TKRRect& destRect, const TKRRect& srcRect, uint32_t mode,
              float transparency, const TKRRect* clip, const TKRColorRGB16& color) override
    {
        drawings.push_back({destRect, srcRect, clip ? *clip : TKRRect(0, 0, 0, 0), clip != nullptr,
                            mode, transparency, color});
    }
    TKROffscreen* MakeShadowOffscreen(int32_t, float, const TKRColorRGB16&) override
    {
        return nullptr;
    }

    std::vector<uint8_t> opacities;
    std::vector<Drawing> drawings;

private:
    KRFakeUIImage(int16_t id, int32_t width, int32_t height)
        : TKRUIImage(id, TKRRect(0, 0, width, height)),
          opacities(static_cast<size_t>(width * height), 255), fWidth(width), fHeight(height)
    {
    }
    int32_t fWidth;
    int32_t fHeight;
};

class KRFakeUIImageSource : public IKRUIImageSource {
public:
    KRFakeUIImageSource() : fPrevious(KRSetUIImageSource(this)) {}
    ~KRFakeUIImageSource() { KRSetUIImageSource(fPrevious); }
    KRFakeUIImageSource(const KRFakeUIImageSource&) = delete;
    KRFakeUIImageSource& operator=(const KRFakeUIImageSource&) = delete;

    // A new image of the size under the id; the source keeps it.
    KRFakeUIImage* Add(int16_t id, int32_t width, int32_t height)
    {
        TKRCountedPtr<KRFakeUIImage> image;
        KRFakeUIImage::Create(image, id, width, height);
        images[id] = image;
        return image;
    }

    void FindImage(int16_t id, float scale, float brightness, uint32_t tintIndex,
                   TKRCountedPtr<TKRUIImage>& out) override
    {
        lookups.push_back(id);
        lastScale = scale;
        lastBrightness = brightness;
        lastTint = tintIndex;
        auto it = images.find(id);
        out = it == images.end() ? nullptr : static_cast<TKRUIImage*>(it->second.Get());
    }

    std::map<int16_t, TKRCountedPtr<KRFakeUIImage>> images;
    std::vector<int16_t> lookups;
    float lastScale = 0;
    float lastBrightness = 0;
    uint32_t lastTint = 0;

private:
    IKRUIImageSource* fPrevious;
};
