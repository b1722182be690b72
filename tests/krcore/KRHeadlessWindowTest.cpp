// The headless Wine set-up must give real windows and message loops.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

UINT g_seen = 0;

LRESULT CALLBACK RecordingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP + 7)
        g_seen = msg;
    return DefWindowProcW(w, msg, wp, lp);
}

TEST(HeadlessPlatform, WindowIsCreatedAndPumpsAMessage)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KRTestHeadless";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND w = CreateWindowExW(0, L"KRTestHeadless", L"t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80,
                             nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr) << "no window: is the graphics driver of this prefix \"null\"?";
    ASSERT_TRUE(PostMessageW(w, WM_APP + 7, 1, 2));
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    EXPECT_EQ(g_seen, static_cast<UINT>(WM_APP + 7));
    DestroyWindow(w);
    UnregisterClassW(L"KRTestHeadless", wc.hInstance);
}

} // namespace
