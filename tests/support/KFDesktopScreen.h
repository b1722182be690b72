// Shared by the screen tests of desktops: a part of one colour, the event pump that
// redraws the desktop while the X server maps it, and a pixel comparison.
#pragma once

#include <windows.h>
#undef GetClassName

#include <cstdint>

#include "windows/KFDesktopWindow.h"
#include "windows/KFWindow.h"
#include "KREvent.h"

namespace kfscreen {

inline TKRColorRGB16 Colour16(uint32_t rgb)
{
    auto c = [&](int shift) { return static_cast<uint16_t>(((rgb >> shift) & 0xFF) * 0x101); };
    return TKRColorRGB16(c(16), c(8), c(0));
}

// A part that fills itself with one colour.
class ColourPart : public TKFLeafPart {
public:
    explicit ColourPart(uint32_t rgb) : fColour(Colour16(rgb)) {}
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (context)
            context->FillRectWithColor(update, fColour);
    }

private:
    TKRColorRGB16 fColour;
};

struct Pump {
    int ticks = 0;
    bool done = false;
    bool running = false;
    TKFDesktopWindow* desktop = nullptr;
};

// Window events to their framework window; every tick redraws what is pending, the
// first ticks the whole desktop again, as the X server maps it a while after it is
// shown.
inline void Route(TKREvent* event, void* userData)
{
    auto* pump = static_cast<Pump*>(userData);
    if (IMyKFWindow* window =
            KFFindWindowOfPlatformWindow(static_cast<TKRPlatformWindow*>(event->window)))
        window->HandlePlatformEvent(static_cast<TKRPlatformEvent*>(event));
    if (event->kind == 0) {
        if (++pump->ticks < 10)
            pump->desktop->Invalidate();
        KFInvalidateAllWindows();
        pump->done = pump->ticks >= 20;
    }
}

inline uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Each channel of the pixel within 8 of the colour's, scaled by the share.
inline bool NearScaled(uint32_t pixel, uint32_t colour, double share)
{
    for (int shift : {0, 8, 16}) {
        const int d = int(Channel(pixel, shift)) - int(Channel(colour, shift) * share + 0.5);
        if (d > 8 || d < -8)
            return false;
    }
    return true;
}

} // namespace kfscreen
