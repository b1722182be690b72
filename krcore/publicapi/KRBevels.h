// The raised and sunken look of the interface: frames, panels, round buttons, colour
// wells, grooves and text with a one-pixel shadow, drawn with any graphic context in
// the colours of the current scheme. Each keeps the context's pen, fill and back
// colours as they were.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRRect.h"

class IKRGraphicContext;
class TKRString;

// Alignment bits of KRDrawTextAt: 0x1 or 0x8 left from x, 0x4 right to x, 0x2 centred
// on x; y is the baseline.
void KRDrawTextAt(IKRGraphicContext* context, const TKRString& text, const TKRColorRGB16& colour,
                  int32_t x, int32_t y, bool shadow, uint32_t alignment, uint32_t flags);
void KRDrawTextInRectShadowed(IKRGraphicContext* context, const TKRString& text,
                              const TKRColorRGB16& colour, const TKRRect& rect, bool shadow,
                              uint32_t alignment, uint32_t flags);
void KRDrawTwoToneFrame(IKRGraphicContext* context, const TKRRect& rect,
                        const TKRColorRGB16& colour);
// A line in the first colour and, one pixel across, one in the second.
void KRDrawGroove(IKRGraphicContext* context, const TKRPoint& first, const TKRPoint& second,
                  const TKRColorRGB16& firstColour, const TKRColorRGB16& secondColour);
// The flag darkens the bottom and right edges (pressed).
void KRDrawButtonFrame(IKRGraphicContext* context, const TKRRect& rect, bool flag);
void KRDrawButtonFrameNoErase(IKRGraphicContext* context, const TKRRect& rect, bool flag);
void KRDrawCutCornerFrame(IKRGraphicContext* context, const TKRRect& rect, bool flag);
void KRDrawFramedPanel(IKRGraphicContext* context, const TKRRect& rect);
void KRDrawSunkenPanel(IKRGraphicContext* context, const TKRRect& rect);
void KRDrawSunkenFrame(IKRGraphicContext* context, const TKRRect& rect);
void KRDrawThinSunkenFrame(IKRGraphicContext* context, const TKRRect& rect);
void KRDrawSoftSunkenFrame(IKRGraphicContext* context, const TKRRect& rect);
void KRDrawRoundButton(IKRGraphicContext* context, const TKRRect& rect, int16_t radius, bool flag);
void KRDrawRoundWell(IKRGraphicContext* context, const TKRRect& rect, int16_t radius);
// The flag fills the well with the colour, otherwise with the light bevel colour.
void KRDrawColourWell(IKRGraphicContext* context, const TKRRect& rect, const TKRColorRGB16& colour,
                      bool flag);
void KRDrawSunkenColourWell(IKRGraphicContext* context, const TKRRect& rect,
                            const TKRColorRGB16& colour);

// Each channel less a third of itself, rounded down.
TKRColorRGB16 KRDarkerColour(const TKRColorRGB16& colour);
