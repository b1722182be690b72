// The editor's support library: loaded before the main frame in the editor's platform
// only, its set-up entry called once, its absence nothing. The library stays loaded
// for the process, so the steps run in one test, in order.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "KRPlatform.h"
#include "KRSupportLibraryWin.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"
#include "support/KRScopedLibraryPath.h"
#include "support/KRTempFolder.h"
#include "support/KRTestLibraries.h"

namespace {

constexpr const wchar_t* kFrameTitle = L"Support library frame";

class ScopedEditorPlatform {
public:
    explicit ScopedEditorPlatform(bool editor) : fBefore(KRIsEditorPlatform())
    {
        KRSetEditorPlatform(editor);
    }
    ~ScopedEditorPlatform() { KRSetEditorPlatform(fBefore); }

private:
    bool fBefore;
};

// A main frame of its own for the length of one call; the program's one is put back
// and the quit message the frame's end posts is taken away.
void MakeAndDropAMainFrame()
{
    HWND before = KRGetMainFrameWindow();
    KRSetMainFrameWindow(nullptr);
    const RECT placement = {0, 0, 300, 200};
    HWND frame = KRMakeMainFrame(kFrameTitle, &placement);
    EXPECT_NE(frame, nullptr);
    if (frame)
        DestroyWindow(frame);
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    KRSetMainFrameWindow(before);
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

} // namespace

TEST(SupportLibrary, LoadedOnceBeforeTheEditorsMainFrameAndItsAbsenceIsNothing)
{
    const std::wstring path = KRTestLibraryPath(L"krtest_glassbank.dll");
    ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "loaded by nothing before";

    // The extractor's frame does not ask for it.
    {
        KRScopedLibraryPath redirect(L"Glassbank.dll", path);
        ScopedEditorPlatform extractor(false);
        MakeAndDropAMainFrame();
        EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    }
    // Missing: nothing happens, and the next call tries again.
    KRTempFolder tmp;
    {
        KRScopedLibraryPath missing(L"Glassbank.dll", Wide(tmp / "Glassbank.dll"));
        KRLoadSupportLibrary();
        EXPECT_EQ(GetModuleHandleW(Wide(tmp / "Glassbank.dll").c_str()), nullptr);
    }

    // Present: the editor's frame loads it, and its entry runs before the frame exists.
    HMODULE own = LoadLibraryW(path.c_str());
    ASSERT_NE(own, nullptr);
    auto watch = reinterpret_cast<void (*)(const wchar_t*)>(
        reinterpret_cast<void*>(GetProcAddress(own, "KRTestSupportWatch")));
    auto calls = reinterpret_cast<unsigned (*)()>(
        reinterpret_cast<void*>(GetProcAddress(own, "KRTestSupportCalls")));
    auto existed = reinterpret_cast<int (*)()>(
        reinterpret_cast<void*>(GetProcAddress(own, "KRTestSupportWindowExisted")));
    ASSERT_TRUE(watch && calls && existed);
    watch(kFrameTitle);
    EXPECT_EQ(calls(), 0u);
    {
        KRScopedLibraryPath redirect(L"Glassbank.dll", path);
        ScopedEditorPlatform editor(true);
        MakeAndDropAMainFrame();
        EXPECT_EQ(calls(), 1u);
        EXPECT_EQ(existed(), 0) << "called before the frame was made";
        // Once: neither a second frame nor a direct call runs it again.
        MakeAndDropAMainFrame();
        KRLoadSupportLibrary();
        EXPECT_EQ(calls(), 1u);
    }
    // Kept loaded: only the test's own reference goes.
    FreeLibrary(own);
    HMODULE kept = GetModuleHandleW(path.c_str());
    EXPECT_NE(kept, nullptr);
    // No library of the test program's folder may stay in the process for the tests
    // after this one: the core's reference goes too (its handle is never used again).
    if (kept)
        FreeLibrary(kept);
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}
