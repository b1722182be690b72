// The linear slider: thumbs that ride on a horizontal rail drawn from scalable images,
// with the title and the value text above the rail or beside it. Values map to rail
// positions on a linear scale or one of three exponential ones, over the whole range
// or over a custom display range that the keys also use. Its section is 'LnSl'; it is
// registered under three names.
#pragma once

#include <cstdint>

#include "controls/KFBasicSliderPart.h"

// Where the linear slider's errors are raised from.
constexpr const char* KFLinearSliderPartSourcePath = "krf/KFLinearSliderPart";

// The 'Body' resources of the rail (background, left, middle, right) and the thumbs.
constexpr int16_t KFLinearSliderBackgroundBody = 10009;
constexpr int16_t KFLinearSliderOuterBody = 10012;
constexpr int16_t KFLinearSliderInnerBody = 10013;
constexpr int16_t KFLinearSliderThumbBody = 10011;

// Scales ('ScDi'): linear, and exponential forms that give most of the rail to the low
// end (1), to the centre (2) and to the high end (3).
enum : int32_t {
    KFSliderScaleLinear = 0,
    KFSliderScaleLow = 1,
    KFSliderScaleCentre = 2,
    KFSliderScaleHigh = 3,
};

class IKFLinearSliderPart : public IKRUnknown {
public:
    // 'CstR': the mapping and the keys use the display range.
    virtual void SetCustomRange(bool flag) = 0;
    // Ends outside the range fall back to the range's; a reversed pair to the range.
    virtual void SetDisplayRange(float minimum, float maximum) = 0;
    virtual void GetDisplayRange(float& minimum, float& maximum) = 0;

protected:
    ~IKFLinearSliderPart() = default;
};

class TKFLinearSliderPart : public TKFSlider, public IKFLinearSliderPart {
public:
    static const char kClassName[];

    TKFLinearSliderPart();
    ~TKFLinearSliderPart() override;
    static void Create(TKRCountedPtr<TKFLinearSliderPart>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    IKFLinearSliderPart* AsLinearSliderPart() { return this; }

    // ---- IKFSliderPart: the title, and the slider laid out again for it
    void SetSliderTitle(const TKRString& title) override;

    // ---- IKFLinearSliderPart
    void SetCustomRange(bool flag) override;
    void SetDisplayRange(float minimum, float maximum) override;
    void GetDisplayRange(float& minimum, float& maximum) override;

    // ---- the slider's geometry
    TKRPoint ValueToPoint(float value) override;
    float PointToValue(const TKRPoint& point) override;
    // Thumbs at one value sit side by side, unless they may overlap.
    TKRPoint GetThumbOffset(int32_t index) override;
    // By 'DiPa': texts above the track (0), beside it (2), or none (any other).
    void LayoutRegions() override;
    // The rail's ends in the track region.
    virtual void LayoutRail();

    // ---- the leaf part's table
    // The texts, the rail images and the thumbs.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The image ids back to the defaults, the rail images, the display range in range.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- IKFPart
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void ReadCustomData(const TKFPropertyRecord& record) override;
    void WriteCustomData(const TKFPropertyRecord& record) override;

    // ---- the responder side: Home, End and the page keys over the display range
    bool HandleCommandKey(TKRPlatformEvent* event) override;

    // ---- the stream side
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- the rail
    // The field table's defaults, the display range from the range.
    void ResetLinearDefaults(int32_t scale);
    void LoadRailImages();
    void LayoutRailImages();

    // ---- plain members
    const TKRPoint& GetRailStart() const { return fRailStart; }
    const TKRPoint& GetRailEnd() const { return fRailEnd; }
    const TKRPoint& GetTrackSize() const { return fTrackSize; }
    bool HasCustomRange() const { return fCustomRange != 0; }
    int32_t GetScale() const { return fScale; }
    void SetScale(int32_t scale) { fScale = scale; }
    bool IsTrackExtentGiven() const { return fTrackExtentGiven != 0; }
    float GetTrackExtent(int32_t end) const { return fTrackExtent[end == 0 ? 0 : 1]; }
    // Percent of the part's width; the layout then uses it.
    void SetTrackExtent(float left, float right);
    // Without the given extent the layout makes its own track again.
    void SetTrackExtentGiven(bool flag) { fTrackExtentGiven = flag; }
    int32_t GetValueWidth() const { return fValueWidth; }
    void SetValueWidth(int32_t width) { fValueWidth = width; }
    // 0 background, 1 left, 2 middle, 3 right.
    int16_t GetRailImageID(int32_t index) const;
    // An index outside 0 to 3 changes nothing; LoadRailImages then loads the new ids.
    void SetRailImageID(int32_t index, int16_t id);
    TKFScalableImage* GetRailImage(int32_t index) const;
    int32_t GetRailHalfHeight(int32_t index) const;
    int32_t GetThumbVerticalOffset() const { return fThumbVerticalOffset; }
    void SetThumbVerticalOffset(int32_t offset) { fThumbVerticalOffset = offset; }

private:
    // The range the mapping uses: the display range with 'CstR', else the slider's.
    void MappedRange(float& lo, float& hi);
    void LayoutTextsBeside(const TKRRect& bounds);

    TKRPoint fRailStart;
    TKRPoint fRailEnd;
    TKRPoint fTrackSize;
    uint8_t fCustomRange;
    float fDisplayMinimum;
    float fDisplayMaximum;
    int32_t fScale;
    int32_t fRailHalfHeights[4];
    uint8_t fTrackExtentGiven;
    float fTrackExtent[2];
    int32_t fValueWidth;
    int16_t fRailImageIDs[4];
    int32_t fThumbVerticalOffset;
    TKRCountedPtr<TKFScalableImage> fRailImages[4];
};
