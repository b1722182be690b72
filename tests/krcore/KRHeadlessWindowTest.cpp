// The headless Wine set-up must give real windows and message loops.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/KRTestWindow.h"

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
    // The window's procedure is the recorder, so g_seen changes only if a posted message travels
    // through the queue and is dispatched to it.
    KRTestWindow window(L"KRTestHeadless", RecordingProc, 0, WS_OVERLAPPEDWINDOW, 0, 0, 100, 80);
    ASSERT_TRUE(window.IsRegistered());
    HWND w = window.Get();
    ASSERT_NE(w, nullptr) << "no window: is the graphics driver of this prefix \"null\"?";
    ASSERT_TRUE(PostMessageW(w, WM_APP + 7, 1, 2));
    MSG m;
    // PeekMessageW returns at once when the queue is empty, so the loop ends without a quit
    // message; GetMessageW would wait here.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    EXPECT_EQ(g_seen, static_cast<UINT>(WM_APP + 7));
}

} // namespace
