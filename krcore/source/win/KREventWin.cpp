// Mouse, keyboard and the event loop's timer.
#include <windows.h>

#include "KREvent.h"
#include "KRPlatform.h"

namespace {

KRModifierState g_modifierState;
uint32_t g_idlePeriod = 10;
UINT_PTR g_eventTimer = 0;

uint8_t Down(int key) { return (GetAsyncKeyState(key) & 0x8000) ? 1 : 0; }

} // namespace

bool KRIsMouseButtonDown() { return Down(VK_LBUTTON) || Down(VK_RBUTTON) || Down(VK_MBUTTON); }

void KRGetMousePosition(TKRPoint* where)
{
    POINT p = {0, 0};
    if (!GetCursorPos(&p))
        p.x = p.y = 0;
    where->x = p.x;
    where->y = p.y;
}

KRModifierState* KRGetModifierState()
{
    KRModifierState& m = g_modifierState;
    // The asynchronous state is of the physical buttons; a left-handed setting makes
    // the physical right one the left button.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    m.leftButton = Down(swapped ? VK_RBUTTON : VK_LBUTTON);
    m.rightButton = Down(swapped ? VK_LBUTTON : VK_RBUTTON);
    m.control = Down(VK_CONTROL);
    m.shift = Down(VK_SHIFT);
    m.capsLock = (GetKeyState(VK_CAPITAL) & 1) ? 1 : 0;
    m.alt = Down(VK_MENU);
    m.reserved = 0;
    m.flag = 0;
    return &m;
}

// A thread timer: its WM_TIMER messages reach whatever loop reads the calling
// thread's queue.
void KRStartEventTimer(uint32_t period)
{
    if (g_eventTimer)
        KillTimer(nullptr, g_eventTimer);
    g_eventTimer = SetTimer(nullptr, 0, period, nullptr);
    g_idlePeriod = period;
}

uint32_t KRGetIdlePeriod() { return g_idlePeriod; }
