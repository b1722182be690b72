// A linear slider whose rail is a picture someone else paints: it owns a 32-bit pixel
// buffer over the rail, framed by interface image 9009, and hands it out through
// IBitmapSliderPart so a colour model can paint the colours the slider picks between.
// The buffer is built on demand and dropped whenever the bounds change. Thumbs run
// along the rail's bottom edge, each at its value.
#pragma once

#include <cstdint>
#include <memory>

#include "KRArray.h"
#include "KRPixelBufferInfo.h"
#include "KRUIImage.h"
#include "controls/KFLinearSliderPart.h"

constexpr const char* KRBitmapSliderPartSourcePath =
    "krimage/sharedimplementation/BitmapSliderPart";

// The rail's frame.
constexpr int16_t KRBitmapSliderFrameImageID = 9009;

constexpr KRInterfaceId IID_IBitmapSliderPart =
    KRMakeInterfaceId(0xB33C3131, 0x96E6, 0x11D2, 0xA4, 0xB4, 0x00, 0x60, 0x97, 0x3D, 0x52, 0x67);
class IBitmapSliderPart : public IKRUnknown {
public:
    // Built first when it is not; null when the rail has no area.
    virtual TKRPixelBufferInfo* GetRailBitmap() = 0;
    virtual int32_t GetCurrentThumb() = 0;
    virtual float GetThumbValue(int32_t index) = 0;
    // Laid out as the slider keeps them: the minimum, the thumbs, the maximum.
    virtual void GetThumbValues(TKRArray<float>& values) = 0;
    virtual void SetThumbValues(const TKRArray<float>* values) = 0;
    virtual void Draw(IKRGraphicContext* context, const TKRRect& update) = 0;

protected:
    ~IBitmapSliderPart() = default;
};

class TBitmapSliderPart : public TKFLinearSliderPart, public IBitmapSliderPart {
public:
    static const char kClassName[];

    TBitmapSliderPart();
    ~TBitmapSliderPart() override;
    static void Create(TKRCountedPtr<TBitmapSliderPart>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    IBitmapSliderPart* AsBitmapSliderPart() { return this; }

    // The texts as the linear slider draws them, the frame, the bitmap, the thumbs.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the slider's geometry: every thumb at its value, on the rail's bottom edge
    TKRPoint GetThumbOffset(int32_t index) override;
    // 'DiPa' 1: the rail alone; else title 16 wide, rail, value 40 wide.
    void LayoutRegions() override;
    void LayoutRail() override;
    TKRPoint ValueToPoint(float value) override;
    float PointToValue(const TKRPoint& point) override;

    // ---- IKFPart: a new size drops the bitmap; 'in16' goes through 're32'
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- IBitmapSliderPart
    TKRPixelBufferInfo* GetRailBitmap() override;
    int32_t GetCurrentThumb() override;
    float GetThumbValue(int32_t index) override;
    void GetThumbValues(TKRArray<float>& values) override;
    void SetThumbValues(const TKRArray<float>* values) override;
    void Draw(IKRGraphicContext* context, const TKRRect& update) override;

    using TKFSlider::SetThumbValues;

    bool IsRailBitmapBuilt() const { return fRailBitmapBuilt != 0; }
    const TKRRect& GetBitmapRect() const { return fBitmapRect; }
    const TKRPoint& GetTrackStart() const { return fTrackStart; }
    const TKRPoint& GetTrackEnd() const { return fTrackEnd; }

private:
    // Throws 0x80010005 when the frame, the memory or the map cannot be had; builds
    // nothing for a rail of no area.
    void BuildRailBitmap();
    void DropRailBitmap();

    std::unique_ptr<TKRPixelBufferInfo> fRailBitmap;
    void* fRailPixels;
    uint8_t fRailBitmapBuilt;
    TKRRect fBitmapRect;
    TKRCountedPtr<TKRUIImage> fFrameImage;
    TKRPoint fTrackStart;
    TKRPoint fTrackEnd;
};
