// The editor on the screen: the real program under Wine with the X11 driver, pictured
// once its frame shows; Control-O brings up the system's open dialog, which is
// cancelled (not through the processor emulator, below); then the program is closed as a
// person closes its frame.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "support/KRExecutionMode.h"
#include "support/KRScreenshot.h"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A shown window of the process of the class, and of the title when one is given.
struct FoundWindow {
    DWORD process;
    const wchar_t* className;
    const wchar_t* title;
    HWND window;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM data)
{
    auto* found = reinterpret_cast<FoundWindow*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (process == found->process && std::wstring(className) == found->className &&
        (!found->title || std::wstring(title) == found->title) && IsWindowVisible(window)) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

void PressControlO()
{
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_CONTROL, 'O', 'O', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
}

} // namespace

TEST(EditorScreen, TheProgramShowsItsFrameAndEndsWhenItIsClosed)
{
    std::wstring line = L"\"" + Wide(QM_PROGRAM_FILE) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    FoundWindow found = {pi.dwProcessId, L"KRMDIFRAME", L"Quillmark", nullptr};
    const DWORD start = GetTickCount();
    while (!found.window && GetTickCount() - start < 180000) {
        if (WaitForSingleObject(pi.hProcess, 200) == WAIT_OBJECT_0)
            break;
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
    }
    if (!found.window) {
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        FAIL() << "the program showed no frame";
    }
    // The X server maps the frame a while after it is shown, and the desktop draws then.
    Sleep(3000);
    RECT frame = {};
    GetWindowRect(found.window, &frame);
    EXPECT_GT(frame.right - frame.left, 0);
    EXPECT_GT(frame.bottom - frame.top, 0);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\quillmark-start.bmp", screen));

    // File > Open asks the person in the system's dialog, which lists the drives: through
    // the processor emulator the system's drive queries now and then never return (the
    // drive tests skip there too), and the program then hangs in the dialog.
    if (KRTestRunsEmulated()) {
        std::printf("[ emulated ] the open dialog is not asked for: it lists the drives\n");
    } else {
        SetForegroundWindow(found.window);
        // The system's dialogs are of the class "#32770".
        FoundWindow open = {pi.dwProcessId, L"#32770", nullptr, nullptr};
        for (int attempt = 0; attempt < 3 && !open.window; ++attempt) {
            PressControlO();
            const DWORD asked = GetTickCount();
            while (!open.window && GetTickCount() - asked < 20000) {
                Sleep(200);
                EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&open));
            }
        }
        EXPECT_NE(open.window, nullptr) << "Control-O showed no open dialog";
        if (open.window) {
            PostMessageW(open.window, WM_COMMAND, IDCANCEL, 0);
            const DWORD cancelled = GetTickCount();
            while (IsWindow(open.window) && GetTickCount() - cancelled < 20000)
                Sleep(200);
            EXPECT_FALSE(IsWindow(open.window)) << "the open dialog stayed after its cancel";
        }
    }

    PostMessageW(found.window, WM_CLOSE, 0, 0);
    const DWORD ended = WaitForSingleObject(pi.hProcess, 120000);
    DWORD exitCode = 1;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    if (ended != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(ended, WAIT_OBJECT_0) << "the program did not end when its frame was closed";
    EXPECT_EQ(exitCode, 0u);
}
