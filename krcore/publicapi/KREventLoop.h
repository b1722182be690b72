// The program's one event loop. It delivers posted events first, then turns window
// messages into platform events, and hands every event to the handler of the
// innermost running loop. Loops nest: modal dialogs and tracking run an inner loop
// with their own handler, and the outer one's comes back when the inner ends.
// Everything here belongs to the user-interface thread.
#pragma once

#include <cstdint>

#include "KREvent.h"

class TKRPlatformWindow;

// Receives every event of a running loop with the loop's user data. It must let no
// exception escape.
using KREventCallback = void (*)(TKREvent* event, void* userData);

// Runs until *done becomes true. *running is true while the loop runs. While a
// modal window is given, mouse activation of every other platform window is
// refused. The outermost loop starts the loop's timer and stops it at its end.
void KRRunEventLoopUntil(KREventCallback handler, void* userData, const bool* done, bool* running,
                         TKRPlatformWindow* modalWindow);
// One step: waits for a message while the idle period is non-zero, else hands an
// empty event (kind 40, no window) to the handler when the queue is empty. The
// quit message, or a failed wait, sets *done.
void KRPumpOneMessage(KREventCallback handler, void* userData, bool* done);
// Hands the event to the installed handler; false when no loop runs.
bool KRCallFrameworkHandler(TKRPlatformEvent* event);
// Takes one waiting keyboard message, or else one mouse message, and hands it
// straight to the installed handler. Long operations call it to stay responsive.
void KRHandleOneInputEvent();

TKRPlatformWindow* KRGetModalWindow();
// The number of loops running now.
uint32_t KRGetEventLoopDepth();
// The time of the last message taken from the queue, in milliseconds.
uint32_t KRGetLastMessageTime();
bool KRIsEventTimerRunning();
// Stops the loop's timer; the idle period stays.
void KRStopEventTimer();

// Whether the keyboard layout uses the right Alt key as Control+Alt; recomputed at
// start-up and when a key goes down with Control and Alt held.
void KRUpdateAltGrLayoutFlag();
bool KRGetAltGrLayoutFlag();
// Set by the framework's edit text while it has the focus: Control+Alt then types
// the layout's third-level characters instead of giving shortcuts.
void KRSetTextEditing(bool editing);
bool KRIsTextEditing();
