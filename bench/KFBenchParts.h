// A part for the framework's timing programs: it fills what it is asked to draw with one
// colour.
#pragma once

#include "KRGraphicContext.h"
#include "parts/KFLeafPart.h"

namespace krbench {

class FilledPart : public TKFLeafPart {
public:
    explicit FilledPart(const TKRColorRGB16& colour) : fColour(colour) {}
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        context->FillRectWithColor(update, fColour);
    }

private:
    TKRColorRGB16 fColour;
};

} // namespace krbench
