// The editor's entry: in this process with a quit queued as the loop starts, and the
// real program under Wine, started and closed as a person would close its frame.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "KRFile.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "core/KFApplication.h"
#include "core/KFComponentStartup.h"
#include "core/KFEditorBuild.h"
#include "core/QMEditorCreator.h"
#include "core/QMProgramMain.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRFreshProgram.h"
#include "support/KRTempFolder.h"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring ThisProgram()
{
    wchar_t path[1024];
    const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    return std::wstring(path, n);
}

HWND FindMarker(const std::wstring& program) { return FindWindowW(L"KRMDIFRAME", program.c_str()); }

// What the loop saw of the run, from a hook on this thread's message reads.
struct RunWatch {
    HHOOK hook = nullptr;
    int reads = 0;
    int readsWithoutMarker = 0;
    bool quitPosted = false;
    std::string preferencesPath;
};
RunWatch gWatch;

LRESULT CALLBACK WatchReads(int code, WPARAM wParam, LPARAM lParam)
{
    ++gWatch.reads;
    if (!FindMarker(ThisProgram()))
        ++gWatch.readsWithoutMarker;
    if (!gWatch.quitPosted) {
        gWatch.quitPosted = true;
        if (TKFApplication* application = KFGetApplication())
            if (IKRFile* preferences = application->GetPreferencesFile()) {
                TKRDynamicString path;
                preferences->GetPathName(path);
                gWatch.preferencesPath.assign(path.GetCString(), path.GetByteLength());
            }
        // As the frame's close box asks.
        TKRPlatformEvent* quit = new TKRPlatformEvent;
        quit->kind = 30;
        if (!KRPostEvent(quit))
            delete quit;
    }
    return CallNextHookEx(gWatch.hook, code, wParam, lParam);
}

} // namespace

TEST(EditorEntry, RunsInThisProcessUntilAQueuedQuit)
{
    KRTempFolder folder;
    // The program's folder is one of the test's own, with the program's resource data.
    ASSERT_TRUE(KRWriteWholeFile(folder / "Quillmark.dat", KRReadWholeFile(QM_DATA_FILE)));
    TKRCountedPtr<IKRFile> program;
    KRNewFile(&program);
    program->SetFullPathName((folder / "Quillmark.exe").c_str(), false);
    KFSetApplicationFile(program);
    KFRecordingAlertPresenter alerts;
    KFScopedEditorBuild editor(true);

    gWatch = RunWatch();
    gWatch.hook = SetWindowsHookExW(WH_GETMESSAGE, WatchReads, nullptr, GetCurrentThreadId());
    ASSERT_NE(gWatch.hook, nullptr);
    const std::wstring line = L"\"" + ThisProgram() + L"\"";
    int32_t result = -2;
    KRRunAsAFreshProgram([&] { result = QMProgramMain(GetModuleHandleW(nullptr), line.c_str()); });
    UnhookWindowsHookEx(gWatch.hook);
    KFSetComponentStartup(nullptr);
    KFSetApplicationFile(nullptr);
    // The program's frame lasts until its process ends; this process goes on with other
    // tests, so it goes here (and with it the quit message its end posts).
    HWND frame = static_cast<HWND>(KRGetMainFrameHandle());
    EXPECT_NE(frame, nullptr) << "the run made no main frame";
    if (frame)
        DestroyWindow(frame);
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(gWatch.quitPosted) << "the loop never read a message";
    EXPECT_GT(gWatch.reads, 0);
    EXPECT_EQ(gWatch.readsWithoutMarker, 0) << "the marker lives as long as the run";
    EXPECT_EQ(FindMarker(ThisProgram()), nullptr) << "and goes after it";
    EXPECT_EQ(KFGetApplication(), nullptr);
    EXPECT_EQ(QMCountEditorCreators(), 0u) << "the quit deleted the creators";
    ASSERT_FALSE(gWatch.preferencesPath.empty()) << "no preferences file was opened";
    const std::string preferences = KRReadWholeFile(gWatch.preferencesPath);
    EXPECT_NE(preferences.find("QlPf 2"), std::string::npos) << gWatch.preferencesPath;
    EXPECT_NE(preferences.find("Mont 65537"), std::string::npos);
    for (const KFRecordingAlertPresenter::Alert& alert : alerts.alerts)
        ADD_FAILURE() << "alert: " << alert.message;
    DeleteFileA(gWatch.preferencesPath.c_str());
}

namespace {

struct FoundFrame {
    DWORD process;
    HWND frame;
};

BOOL CALLBACK FindFrame(HWND window, LPARAM data)
{
    auto* found = reinterpret_cast<FoundFrame*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (process == found->process && std::wstring(className) == L"KRMDIFRAME" &&
        std::wstring(title) == L"Quillmark") {
        found->frame = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// Each program start costs up to a minute under the processor emulator.
TEST(EditorProgram, StartsAndEndsWhenItsFrameIsClosed)
{
    KRTempFolder folder;
    std::wstring line = L"\"" + Wide(QM_PROGRAM_FILE) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const std::wstring current = Wide(folder.Path());
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               current.c_str(), &si, &pi));
    CloseHandle(pi.hThread);
    FoundFrame found = {pi.dwProcessId, nullptr};
    const DWORD start = GetTickCount();
    while (!found.frame && GetTickCount() - start < 180000) {
        if (WaitForSingleObject(pi.hProcess, 200) == WAIT_OBJECT_0)
            break;
        EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&found));
    }
    if (!found.frame) {
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        FAIL() << "the program showed no frame";
    }
    PostMessageW(found.frame, WM_CLOSE, 0, 0);
    const DWORD ended = WaitForSingleObject(pi.hProcess, 120000);
    DWORD exitCode = 1;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    if (ended != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(ended, WAIT_OBJECT_0) << "the program did not end when its frame was closed";
    EXPECT_EQ(exitCode, 0u);
}

// The about box reads the program file's "FileVersion" in the US English, Western block:
// the program carries one, and it reads as a version above 0.0.
TEST(EditorProgram, TheProgramFileCarriesTheVersionTheAboutBoxReads)
{
    const std::wstring program = Wide(QM_PROGRAM_FILE);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "the program file has no version resource";
    std::vector<unsigned char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, data.data()));
    wchar_t* text = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904E4\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    ASSERT_NE(text, nullptr);
    ASSERT_GT(length, 0u);
    uint32_t major = 0, minor = 0, fix = 0, build = 0;
    char stage = 0;
    KRParseVersionString(std::wstring(text, length).c_str(), major, minor, fix, stage, build);
    EXPECT_GT(major * 1000000 + minor * 1000 + fix, 0u) << "reads as 0.0";
}
