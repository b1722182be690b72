// The system's open dialog on the screen: a timer on the test thread finds it, checks
// where it stands and its Options box, keeps a picture of it, types the name of an
// existing file and confirms; a second timer cancels any dialog left after 20 s, so the
// run never waits for a person.
#include <windows.h>

#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRFileTypeList.h"
#include "KRFixedString.h"
#include "KRWideTextWin.h"
#include "support/KRExecutionMode.h"
#include "support/KRScreenshot.h"
#include "support/KRShownDialog.h"
#include "support/KRTempFolder.h"

namespace {

struct DialogWatch {
    std::wstring typed;
    bool seen = false;
    RECT area = {};
    int screenWidth = 0;
    int screenHeight = 0;
    bool optionsShown = false;
    bool optionsEnabled = false;
    bool pictured = false;
    bool forced = false;
};
DialogWatch g_watch;

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK FindControl(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    if (GetDlgCtrlID(window) == search->id) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Among all the dialog's descendants: the box sits in our child template.
HWND Control(HWND dialog, int id)
{
    Search search = {id, nullptr};
    EnumChildWindows(dialog, FindControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CALLBACK Drive(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = KRFindShownDialog();
    HWND options = dialog ? Control(dialog, 1999) : nullptr;
    if (!options)
        return;
    KillTimer(nullptr, timer);
    g_watch.seen = true;
    GetWindowRect(dialog, &g_watch.area);
    g_watch.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_watch.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    g_watch.optionsShown = IsWindowVisible(options) != FALSE;
    g_watch.optionsEnabled = IsWindowEnabled(options) != FALSE;
    // The X server draws the dialog a moment after it is shown.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    Sleep(300);
    g_watch.pictured = KRSaveScreenRect(KRScreenshotFolder() + L"\\file-dialog.bmp", g_watch.area);
    SendMessageW(dialog, CDM_SETCONTROLTEXT, 1152, reinterpret_cast<LPARAM>(g_watch.typed.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void CALLBACK CancelAnyDialog(HWND, UINT, UINT_PTR, DWORD)
{
    if (HWND dialog = KRFindShownDialog()) {
        g_watch.forced = true;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

std::vector<int32_t> g_phases;

int32_t EnableOptions(int32_t phase, const TKRFileTypeList*, uint32_t, void*)
{
    g_phases.push_back(phase);
    return phase == 2 ? 0 : 2;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The system's dialogs for one test, the presenter before it again afterwards.
class SystemFileDialogs {
public:
    SystemFileDialogs() : fBefore(KRSetFileDialogPresenter(nullptr))
    {
        KRInstallSystemFileDialogs();
    }
    ~SystemFileDialogs() { KRSetFileDialogPresenter(fBefore); }
    SystemFileDialogs(const SystemFileDialogs&) = delete;
    SystemFileDialogs& operator=(const SystemFileDialogs&) = delete;

private:
    IKRFileDialogPresenter* fBefore;
};

} // namespace

TEST(FileDialogOnScreen, AnExistingNameTypedAndConfirmedIsChosen)
{
    KR_SKIP_WHEN_EMULATED("the dialog starts the shell's worker threads, and the emulated "
                          "process now and then hangs before the dialog shows");
    KRTempFolder tmp;
    const std::string picked = tmp / "picked.txt";
    std::ofstream(picked) << "text";
    g_watch = DialogWatch{};
    g_watch.typed = KRUTF16FromUTF8(picked.c_str());
    g_phases.clear();

    TKRFileTypeList types;
    TKRFileTypeRecord record(0x54455854, 0); // 'TEXT'
    record.name = TKRString31("Text");
    record.AddExtension(TKRString31("txt"));
    types.Add(record);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    ASSERT_EQ(file->SetFullPathName((tmp / "start.txt").c_str(), false), KRNoErr);

    SystemFileDialogs installed;
    const UINT_PTR drive = SetTimer(nullptr, 0, 200, Drive);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, CancelAnyDialog);
    ASSERT_NE(drive, 0u);
    ASSERT_NE(watchdog, 0u);
    uint32_t type = record.firstCode;
    const bool chosen = KRChooseFileToOpen(TKRString63("Choose a text file"), file.Get(), &types,
                                           type, EnableOptions, nullptr);
    KillTimer(nullptr, drive);
    KillTimer(nullptr, watchdog);

    EXPECT_TRUE(g_watch.seen);
    EXPECT_FALSE(g_watch.forced);
    const int width = g_watch.area.right - g_watch.area.left;
    const int height = g_watch.area.bottom - g_watch.area.top;
    EXPECT_LE(std::abs(g_watch.area.left - (g_watch.screenWidth - width) / 2), 1);
    EXPECT_LE(std::abs(g_watch.area.top - (g_watch.screenHeight - height) / 2), 1);
    EXPECT_TRUE(g_watch.optionsShown);
    EXPECT_TRUE(g_watch.optionsEnabled);
    EXPECT_TRUE(g_watch.pictured);
    ASSERT_TRUE(chosen);
    TKRDynamicString path;
    file->GetPathName(path);
    EXPECT_EQ(Lower(path.GetCString()), Lower(picked));
    EXPECT_EQ(type, record.firstCode);
    // Asked for the box while the dialog ran, then for the verdict.
    ASSERT_FALSE(g_phases.empty());
    EXPECT_EQ(g_phases.front(), 2);
    EXPECT_EQ(g_phases.back(), 1);
}
