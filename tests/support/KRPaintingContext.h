// A recording context that also paints into a memory offscreen of 32-bit pixels
// (0x00RRGGBB): filled rectangles in their colour and erased ones in the background
// colour, moved by the origin, limited to the clip and blended by the transparency
// set, so that a test can read back where and how strongly a part drew.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

class KRPaintingContext : public KRRecordingContext {
public:
    explicit KRPaintingContext(KRMemoryOffscreen& target) : fTarget(target) {}

    void FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour) override
    {
        KRRecordingContext::FillRectWithColor(rect, colour);
        Paint(rect, colour);
    }
    void EraseRect(const TKRRect& rect) override
    {
        KRRecordingContext::EraseRect(rect);
        TKRColorRGB16 back;
        GetBackColor(back);
        Paint(rect, back);
    }

    // The 8-bit channel of a 16-bit one.
    static uint32_t Pixel(const TKRColorRGB16& c)
    {
        return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    }
    // What a pixel becomes when the colour is laid over it at the opacity.
    static uint32_t Blend(uint32_t over, uint32_t under, float opacity)
    {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const float top = float((over >> shift) & 0xFF);
            const float bottom = float((under >> shift) & 0xFF);
            out |= uint32_t(top * opacity + bottom * (1.0f - opacity) + 0.5f) << shift;
        }
        return out;
    }

private:
    void Paint(const TKRRect& rect, const TKRColorRGB16& colour)
    {
        TKRPoint origin;
        GetOrigin(origin);
        TKRRect area = rect;
        area.Offset(origin.x, origin.y);
        TKRRect clip;
        GetClipBounds(clip);
        if (!area.Intersect(clip, true))
            return;
        const float opacity = 1.0f - GetTransparency();
        const uint32_t value = Pixel(colour);
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x)
                if (x >= 0 && y >= 0 && x < fTarget.GetWidth() && y < fTarget.GetHeight())
                    fTarget.SetPixel32(x, y, Blend(value, fTarget.Pixel32(x, y), opacity));
    }

    KRMemoryOffscreen& fTarget;
};
