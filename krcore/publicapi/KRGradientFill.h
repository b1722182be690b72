// Two-colour gradient fills of any graphic context that has a target offscreen.
#pragma once

#include "KRColorRGB16.h"
#include "KRGraphicContext.h"
#include "KRRect.h"

// Fills the gradient rectangle, limited by the clip and the context's clip region, from
// the first colour to the second, left to right or (vertical) top to bottom. start and
// end are the existing pixels' share at the two edges, 0 painting the colour and 1
// keeping the pixel. What the context raises passes through; a context without a
// target draws nothing.
void KRDrawGradient(IKRGraphicContext* context, const TKRRect& clip, const TKRRect& rect,
                    const TKRColorRGB16& first, const TKRColorRGB16& second, float start, float end,
                    bool vertical);
