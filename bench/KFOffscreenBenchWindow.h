// The framework window of the drawing benchmarks: a fake platform window of the given
// size whose back buffer is a platform context on an offscreen of the buffer's size, so
// a redraw runs the whole drawing path without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KROffscreen.h"
#include "support/KFFakePlatformWindow.h"
#include "windows/KFWindow.h"

// The screen the benchmark windows are shown on: a 32-bit offscreen and a context on it
// (null when none can be made).
struct KFBenchScreen {
    KFBenchScreen(int32_t width, int32_t height)
        : buffer(KRNewOffscreen(width, height, 32, 0, 0, true, true))
    {
        if (buffer)
            KRMakeGraphicContext(buffer.get(), &context);
    }
    std::unique_ptr<TKROffscreen> buffer;
    TKRCountedPtr<TKRGraphicContext> context;
};

class KFOffscreenBenchWindow : public TKFWindow {
public:
    KFOffscreenBenchWindow(int32_t width, int32_t height)
        : TKFWindow(new KFFakePlatformWindow(Info(width, height)))
    {
    }
    // Drawn to the screen's context (not counted by the window), through a back buffer.
    void ShowOn(TKRGraphicContext* screen)
    {
        static_cast<KFFakePlatformWindow*>(GetPlatformWindowPtr())->screen = screen;
        RequestBackBuffer(true);
    }
    std::vector<std::unique_ptr<TKROffscreen>> buffers;

protected:
    void SetUpBackBuffer(const TKRRect& bounds, TKRCountedPtr<IKRGraphicContext>& out) override
    {
        buffers.emplace_back(KRNewOffscreen(bounds.right - bounds.left, bounds.bottom - bounds.top,
                                            32, 0, 0, true, true));
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(buffers.back().get(), &context);
        out = context.Get();
    }

private:
    static TKRWindowInfo Info(int32_t width, int32_t height)
    {
        TKRWindowInfo info;
        info.bounds = TKRRect(0, 0, width, height);
        info.resizeLimits = TKRRect(20, 20, 32767, 32767);
        return info;
    }
};
