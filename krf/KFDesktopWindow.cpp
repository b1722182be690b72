/*
 * Keeps the program's desktop window in a counted cell that is made when the first window is set;
 * earlier lookups answer null.
 */
#include "KFDesktopWindow.h"

namespace {
TKRCountedPtr<TKFWindow>* g_desktop = nullptr;
}

TKFWindow* KFGetDesktopWindow() { return g_desktop ? g_desktop->Get() : nullptr; }

void KFGetDesktopWindowRef(TKRCountedPtr<TKFWindow>& out) { out = KFGetDesktopWindow(); }

void KFSetDesktopWindow(TKFWindow* window)
{
    if (!g_desktop) {
        if (!window)
            return;
        g_desktop = new TKRCountedPtr<TKFWindow>;
    }
    *g_desktop = window;
}
