/*
 * Sends every KFRunEventPump call to one process-wide pump pointer; while it is null, the
 * platform's own loop runs with the same arguments.
 */
#include "core/KFEventPump.h"

namespace {

KFEventPump gPump = nullptr;

} // namespace

KFEventPump KFSetEventPump(KFEventPump pump)
{
    KFEventPump before = gPump;
    gPump = pump;
    return before;
}

void KFRunEventPump(KREventCallback handler, void* userData, const bool* done, bool* running,
                    TKRPlatformWindow* modalWindow)
{
    if (gPump)
        gPump(handler, userData, done, running, modalWindow);
    else
        KRRunEventLoopUntil(handler, userData, done, running, modalWindow);
}
