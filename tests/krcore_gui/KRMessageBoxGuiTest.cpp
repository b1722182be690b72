// The system's message box on the screen: a timer on the test thread finds it, keeps a
// picture of it and answers No; a second timer closes any box left after 10 s, so the
// run never waits for a person.
#include <windows.h>

#include <gtest/gtest.h>

#include "KRErrorAlert.h"
#include "KRFixedString.h"
#include "support/KRScreenshot.h"
#include "support/KRShownDialog.h"

namespace {

struct BoxWatch {
    bool seen = false;
    bool pictured = false;
    bool answered = false;
    bool forced = false;
};
BoxWatch g_watch;

void CALLBACK AnswerNo(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = KRFindShownDialog();
    HWND no = box ? GetDlgItem(box, IDNO) : nullptr;
    if (!no)
        return;
    KillTimer(nullptr, timer);
    g_watch.seen = true;
    // The X server draws the box a moment after it is shown.
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    Sleep(300);
    RECT area;
    GetWindowRect(box, &area);
    g_watch.pictured = KRSaveScreenRect(KRScreenshotFolder() + L"\\message-box.bmp", area);
    g_watch.answered = true;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
}

void CALLBACK CloseAnyBox(HWND, UINT, UINT_PTR, DWORD)
{
    if (HWND box = KRFindShownDialog()) {
        g_watch.forced = true;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

// The system's presenters for one test, the defaults again afterwards.
class SystemPresenters {
public:
    SystemPresenters()
        : fAlert(KRSetErrorAlertPresenter(nullptr)), fBox(KRSetMessageBoxPresenter(nullptr))
    {
        KRInstallSystemMessageBoxes();
    }
    ~SystemPresenters()
    {
        KRSetErrorAlertPresenter(fAlert);
        KRSetMessageBoxPresenter(fBox);
    }
    SystemPresenters(const SystemPresenters&) = delete;
    SystemPresenters& operator=(const SystemPresenters&) = delete;

private:
    KRErrorAlertPresenter fAlert;
    KRMessageBoxPresenter fBox;
};

} // namespace

TEST(MessageBoxOnScreen, AQuestionAnsweredNoGivesTwo)
{
    g_watch = BoxWatch{};
    SystemPresenters installed;
    const UINT_PTR answer = SetTimer(nullptr, 0, 100, AnswerNo);
    const UINT_PTR safety = SetTimer(nullptr, 0, 10000, CloseAnyBox);
    ASSERT_NE(answer, 0u);
    ASSERT_NE(safety, 0u);
    TKRString63 files("3");
    TKRArray<TKRString*> params;
    params.Append(&files);
    const int32_t result = KRShowMessageBox(
        2, 0, 0, TKRString63("Save the changes to ^0 documents before closing?"), params);
    KillTimer(nullptr, answer);
    KillTimer(nullptr, safety);
    EXPECT_TRUE(g_watch.seen);
    EXPECT_TRUE(g_watch.pictured);
    EXPECT_TRUE(g_watch.answered);
    EXPECT_FALSE(g_watch.forced);
    EXPECT_EQ(result, 2);
}
