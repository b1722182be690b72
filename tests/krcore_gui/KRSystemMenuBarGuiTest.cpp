// The main menu bar on the main frame, where a display driver takes menus: attached
// when built, laid out and drawn, and detached when recreated or destroyed.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "TWIN_KRMenuBar.h"
#include "TWIN_KRPlatformEvent.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace {

// A 'CMNU' of one menu: header, title, one item ("Quit", no key, command 1036) and the
// empty name that ends it.
std::vector<uint8_t> FileMenu()
{
    return records::MenuRecord(3, "File", {{"Quit", 0, 0, 1036}}, 0);
}

void Pump()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT)
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

int CountPixels(const RECT& r, COLORREF color)
{
    HDC screen = GetDC(nullptr);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += GetPixel(screen, x, y) == color;
    ReleaseDC(nullptr, screen);
    return n;
}

TEST(MainMenuBarOnScreen, TheBuiltBarIsTheFramesMenuUntilItGoes)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder builder;
    builder.Add(FourCC("CMNU"), 6000, FileMenu());
    std::unique_ptr<TKRResourceFile> file(KROpenResourceImage(tmp / "bar.rsrc", builder.Build()));
    ASSERT_EQ(file->GetOpenError(), KRNoErr);

    TKRString255 title("Menus");
    KRCreateMainFrameWindow(title, false, nullptr, false);
    HWND frame = KRGetMainFrameWindow();
    ASSERT_NE(frame, nullptr);
    MoveWindow(frame, 40, 40, 480, 320, TRUE);

    TKRCountedPtr<TKRMenuBar> made;
    KRNewMenuBar(true, &made);
    auto* bar = dynamic_cast<TWIN_KRMenuBar*>(made.Get());
    ASSERT_NE(bar, nullptr);
    bar->RecreateMenuBar();
    bar->BuildFromResource();
    HMENU handle = bar->GetMenuHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetMenu(frame), handle);

    // Laid out in the frame's menu area, and drawn there: the title's text is on the
    // screen once the X server shows the frame.
    // The screen around the frame is black, as the menu's text is: the bar's own
    // background tells that it was drawn.
    RECT item = {};
    int ink = 0, background = 0;
    for (int attempt = 0; attempt < 100 && (ink == 0 || background == 0); ++attempt) {
        Pump();
        DrawMenuBar(frame);
        GdiFlush();
        Sleep(50);
        ASSERT_TRUE(GetMenuItemRect(frame, handle, 0, &item));
        ink = CountPixels(item, GetSysColor(COLOR_MENUTEXT));
        background = CountPixels(item, GetSysColor(COLOR_MENU)) +
                     CountPixels(item, GetSysColor(COLOR_MENUBAR));
    }
    EXPECT_GT(item.right - item.left, 0);
    RECT window = {};
    GetWindowRect(frame, &window);
    EXPECT_GE(item.top, window.top);
    EXPECT_GT(background, 0) << "the bar is drawn";
    EXPECT_GT(ink, 0) << "with its title";

    // Recreated, the bar leaves the frame until it is built again.
    bar->RecreateMenuBar();
    EXPECT_EQ(GetMenu(frame), nullptr);
    bar->BuildFromResource();
    EXPECT_EQ(GetMenu(frame), bar->GetMenuHandle());

    KRSetMainMenuBar(nullptr);
    made = nullptr;
    EXPECT_EQ(GetMenu(frame), nullptr);
    Pump();
}

} // namespace
