// The rect part: an outline of the part's bounds, raised, etched or a thick bevelled
// border, in the scheme's colours and its own. Its section is 'RctP'.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "parts/KFLeafPart.h"

class TKFRectPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFRectPart();
    static void Create(TKRCountedPtr<TKFRectPart>& out);

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // A border that grew or shrank at the right or bottom is drawn again at its new
    // place: the bands of its thickness along those edges are invalidated too.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;

    // ---- the stream side: 'Colr', 'Sunk', 'ThkB', 'Thkn'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    const TKRColorRGB16& GetColor() const { return fColor; }
    void SetColor(const TKRColorRGB16& colour) { fColor = colour; }
    bool IsSunken() const { return fSunken != 0; }
    void SetSunken(bool sunken) { fSunken = sunken; }
    bool HasThickBorder() const { return fThickBorder != 0; }
    void SetThickBorder(bool thick) { fThickBorder = thick; }
    int32_t GetThickness() const { return fThickness; }
    void SetThickness(int32_t thickness) { fThickness = thickness; }

private:
    void DrawThickBorder(IKRGraphicContext* context, const TKRRect& bounds);

    TKRColorRGB16 fColor;
    uint8_t fSunken;
    uint8_t fThickBorder;
    int32_t fThickness;
};
