// The progress part: a horizontal bar showing a value between a minimum and a maximum as
// the filled part of two scalable images ('Body' 10050 empty, 10051 filled), with the
// value or a percentage at its right end when asked. It limits its own redraws, so that
// many small steps cost little, and it can wait a while after it is made before it
// appears, so that quick work shows no bar at all. Its section is 'Prog'.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "parts/KFLeafPart.h"
#include "parts/KFScalableImage.h"

// Where the progress part's errors are raised from.
constexpr const char* KFProgressPartSourcePath = "krf/KFProgressPart";

// The bar's artwork and the list whose first string is the percent suffix.
constexpr int16_t KFProgressBackgroundBody = 10050;
constexpr int16_t KFProgressFillBody = 10051;
constexpr int16_t KFProgressSuffixList = 10002;

class TKFProgressPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFProgressPart();
    ~TKFProgressPart() override;
    static void Create(TKRCountedPtr<TKFProgressPart>& out);

    const char* GetClassName() override;
    // Prepares the part at its first draw unless it waits for its show delay.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFPart: 're32' the current value, 'mr32' the range record
    void GetValue(void* value, uint32_t type) override;
    // 'mr32' keeps the current value inside the new range.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- the stream side: 'MinT', 'MaxT', 'CurT', 'FilC', 'EmpC', 'ShwV', 'ShwP'
    // Reading sets the fields only: the scale waits for the preparation.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // Stores what differs; a new minimum or maximum gives a new scale.
    void SetRange(float minimum, float maximum, float current);
    // The throttled update: at once for a falling or the final value, else at most every
    // 16 ticks and for a thousandth of the range.
    void SetCurrent(float value);
    // Both stored; the drawing does not use them.
    void SetColors(const TKRColorRGB16& fill, const TKRColorRGB16& empty);
    void SetTextOptions(bool showValueText, bool showAsPercentage);
    // True once, when the show delay has run out: the part is prepared, and its range
    // starts at the value it has reached.
    bool CheckShowDelay();
    // The suffix, the text width, the vertical flag and the two images; the part is
    // prepared afterwards.
    void PrepareImages();

    // Ticks after the part was made before it may appear.
    void SetShowDelay(uint32_t ticks) { fShowDelay = ticks; }
    uint32_t GetShowDelay() const { return fShowDelay; }
    float GetMinimum() const { return fMinimum; }
    float GetMaximum() const { return fMaximum; }
    float GetCurrent() const { return fCurrent; }
    float GetShownValue() const { return fShownValue; }
    float GetScale() const { return fScale; }
    bool ShowsValueText() const { return fShowValueText != 0; }
    bool ShowsPercentage() const { return fShowAsPercentage != 0; }
    bool IsVertical() const { return fVertical != 0; }
    bool IsPrepared() const { return fPrepared != 0; }
    const TKRColorRGB16& GetFillColor() const { return fFillColor; }
    const TKRColorRGB16& GetEmptyColor() const { return fEmptyColor; }
    const TKRString& GetValueText() const { return fValueText; }
    const TKRString& GetPercentSuffix() const { return fPercentSuffix; }
    int32_t GetTextWidth() const { return fTextWidth; }

private:
    // 1 / (maximum - minimum); an empty range has none and draws an empty bar.
    void ComputeScale();
    // A new image of the 'Body' and half the height of its first slice's image.
    void LoadImage(TKRCountedPtr<TKFScalableImage>& image, int16_t body, int32_t& halfHeight,
                   int32_t line);
    // The text the value draws as.
    void MakeValueText(float fraction);

    float fMinimum;
    float fMaximum;
    float fCurrent;
    float fShownValue;
    float fScale;
    uint8_t fShowValueText;
    uint8_t fShowAsPercentage;
    uint8_t fVertical;
    TKRColorRGB16 fFillColor;
    TKRColorRGB16 fEmptyColor;
    TKRDynamicString fValueText;
    TKRString15 fPercentSuffix;
    int32_t fTextWidth;
    TKRCountedPtr<TKFScalableImage> fBackground;
    int32_t fBackgroundHalfHeight;
    TKRCountedPtr<TKFScalableImage> fFill;
    int32_t fFillHalfHeight;
    uint32_t fStartTime;
    uint32_t fLastRedrawTime;
    uint32_t fShowDelay;
    uint8_t fPrepared;
};
