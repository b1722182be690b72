// The pump every loop of the framework runs: the platform's event loop unless another
// pump is installed (tests install a scripted one, so that no loop waits for a
// window, a timer or a person).
#pragma once

#include "KREventLoop.h"

using KFEventPump = void (*)(KREventCallback handler, void* userData, const bool* done,
                             bool* running, TKRPlatformWindow* modalWindow);

// Answers the pump installed before (null: the platform's); null puts the platform's
// back.
KFEventPump KFSetEventPump(KFEventPump pump);
// Runs the installed pump until *done.
void KFRunEventPump(KREventCallback handler, void* userData, const bool* done, bool* running,
                    TKRPlatformWindow* modalWindow);
