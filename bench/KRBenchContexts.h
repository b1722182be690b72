// The anti-aliased context and the Windows context, each on a 32-bit offscreen of one size,
// for the programs that time one against the other.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "TKRAAGraphicContext.h"

namespace krbench {

struct ContextPair {
    // Declared before the contexts, so the contexts go first.
    std::unique_ptr<TKROffscreen> aaTarget, gdiTarget;
    TKRCountedPtr<TKRGraphicContext> aa, gdi;

    // False, with the reason printed, when an offscreen or a context could not be made.
    bool Make(int32_t width, int32_t height)
    {
        const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
        aaTarget.reset(platform.newOffscreen(width, height, 32, 0, 0, true, true));
        gdiTarget.reset(platform.newOffscreen(width, height, 32, 0, 0, true, true));
        if (!aaTarget || !gdiTarget) {
            std::printf("no offscreens\n");
            return false;
        }
        KRNewAAGraphicContext(aaTarget.get(), &aa);
        KRMakeGraphicContext(gdiTarget.get(), &gdi);
        if (!aa.Get() || !gdi.Get()) {
            std::printf("no contexts\n");
            return false;
        }
        return true;
    }
};

} // namespace krbench
