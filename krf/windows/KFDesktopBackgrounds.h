// The two backgrounds the desktop window shows behind its layers: a plain fill of a
// colour-scheme role, and a vertical black gradient over a tiled interface image.
// Neither is registered: only the desktop makes them.
#pragma once

#include <cstdint>

#include "parts/KFImagePart.h"
#include "parts/KFLeafPart.h"

// The colour-scheme role the plain background is filled with.
constexpr int32_t KFDesktopBackgroundRole = 23;

class TKFDesktopSolidPart : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<TKFDesktopSolidPart>& out);

    // The scheme's colour of the role; black for role 0.
    void SetFillRole(int32_t role);
    int32_t GetFillRole() const { return fRole; }
    TKRColorRGB16 GetFillColor() const;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

private:
    TKFDesktopSolidPart();

    int32_t fRole;
};

class TKFDesktopGradientPart : public TKFImagePart {
public:
    static void Create(TKRCountedPtr<TKFDesktopGradientPart>& out);

    // Both colours black; start and end are the image's share kept at the top and at
    // the bottom edge.
    void SetGradient(float start, float end, bool vertical);
    float GetStart() const { return fStart; }
    float GetEnd() const { return fEnd; }
    bool IsVertical() const { return fVertical; }

    // The tiled image, then the gradient over it.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

private:
    TKFDesktopGradientPart();

    float fStart;
    float fEnd;
    bool fVertical;
};
