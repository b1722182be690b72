// The event loop of the gui tests of framework windows: window events go to their
// framework window, and every timer tick redraws what is pending. The first ticks
// invalidate the windows again, as the X server maps them a while after they are
// shown; the loop ends after twenty ticks.
#pragma once

#include <vector>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "windows/KFWindow.h"

struct KFWindowPump {
    int ticks = 0;
    bool done = false;
    bool running = false;
    std::vector<TKFWindow*> windows;
};

inline void KFRouteWindowEvent(TKREvent* event, void* userData)
{
    auto* pump = static_cast<KFWindowPump*>(userData);
    auto* platformEvent = static_cast<TKRPlatformEvent*>(event);
    if (IMyKFWindow* window =
            KFFindWindowOfPlatformWindow(static_cast<TKRPlatformWindow*>(event->window)))
        window->HandlePlatformEvent(platformEvent);
    if (event->kind == 0) {
        if (++pump->ticks < 10)
            for (TKFWindow* window : pump->windows)
                window->Invalidate();
        KFInvalidateAllWindows();
        pump->done = pump->ticks >= 20;
    }
}
