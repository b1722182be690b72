#include "KRDispatchWindow.h"

namespace {

std::map<HWND, TKRPlatformWindow*> g_standIns;
// Distinct addresses for the placeholders; never read or written through.
char g_placeholders[16];

} // namespace

LRESULT CALLBACK KRDispatchingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int32_t result = 0;
    if (KRDispatchPlatformMessage(&result, window, message, static_cast<uint32_t>(wParam),
                                  static_cast<int32_t>(lParam)))
        return DefWindowProcW(window, message, wParam, lParam);
    return result;
}

KRStandInWindows::KRStandInWindows() : fOld(KRSetWindowLookup(Find)) {}

KRStandInWindows::~KRStandInWindows()
{
    KRSetWindowLookup(fOld);
    g_standIns.clear();
}

TKRPlatformWindow* KRStandInWindows::Add(HWND window)
{
    auto* placeholder =
        reinterpret_cast<TKRPlatformWindow*>(g_placeholders + g_standIns.size() % 16);
    g_standIns[window] = placeholder;
    return placeholder;
}

TKRPlatformWindow* KRStandInWindows::Find(HWND window)
{
    auto found = g_standIns.find(window);
    return found == g_standIns.end() ? nullptr : found->second;
}
