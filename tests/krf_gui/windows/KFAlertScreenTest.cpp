// An alert on the screen: a severity-1 alert with three buttons on a desktop window,
// shown by the window presenter through the application's event loop. A picture of
// the screen is kept under the build folder; then the test's pump posts Return, and
// the alert answers its first button.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "support/KFDialogoidTestSupport.h"
#include "windows/KFAlert.h"
#include "windows/KFDesktopWindow.h"
#include "core/KFEventPump.h"
#include "KREvent.h"
#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "support/KFButtonResources.h"
#include "support/KRScreenshot.h"

namespace {

const TKRRect kDesktopOnScreen(40, 40, 680, 520);
constexpr int kTicksBeforePicture = 15;
constexpr int kTicksAtMost = 200;

// The platform's loop with the desktop redrawn while the X server maps it; once the
// alert has been on the screen a while its picture is taken and Return is posted.
struct ScreenRun {
    KREventCallback handler = nullptr;
    void* userData = nullptr;
    TKFDesktopWindow* desktop = nullptr;
    int ticks = 0;
    bool pictureSaved = false;
    bool alertShownInPicture = false;
    TKRRect alertOnScreen;
};
ScreenRun gRun;

void PostKey(int16_t character)
{
    TKRPlatformEvent* key = new TKRPlatformEvent;
    key->kind = 19;
    key->character = character;
    key->window = gRun.desktop->GetPlatformWindowPtr();
    KRPostEvent(key);
}

void Route(TKREvent* event, void* userData)
{
    gRun.handler(event, userData);
    if (event->kind != 0)
        return;
    ++gRun.ticks;
    if (gRun.ticks < 10)
        gRun.desktop->Invalidate();
    if (gRun.ticks == kTicksBeforePicture) {
        auto* alert = dynamic_cast<TKFAlert*>(gRun.desktop->GetModalPart());
        gRun.alertShownInPicture = alert && alert->IsShown();
        if (alert) {
            alert->GetLocalBounds(gRun.alertOnScreen);
            alert->LocalToScreenRect(gRun.alertOnScreen);
        }
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        gRun.pictureSaved = KRSaveScreenRect(KRScreenshotFolder() + L"\\alert.bmp", screen);
        PostKey(13);
    }
    // Never waits for a person: a run that Return did not end is cancelled.
    if (gRun.ticks == kTicksAtMost)
        PostKey(27);
}

void ScreenPump(KREventCallback handler, void* userData, const bool* done, bool* running,
                TKRPlatformWindow* modalWindow)
{
    gRun.handler = handler;
    gRun.userData = userData;
    KRRunEventLoopUntil(Route, userData, done, running, modalWindow);
}

TEST(AlertOnScreen, ASeverityOneAlertWithThreeButtonsAnswersReturnWithItsFirst)
{
    KRStartResourceFiles();
    TKRCountedPtr<KFTestApplication> app;
    KFTestApplication::Create(app);
    KFSetRootResponder(app);
    KFSetCurrentOwner(app);
    KRTempFolder folder;
    ResourceFileBuilder b;
    kfbutton::AddButtonResources(b);
    kfdialogoid::AddDialogoidResources(b);
    b.Add(FourCC("Dlog"), 10040, kfdialogoid::AlertLayoutRecord(10040, 30, true, false));
    b.Add(FourCC("UImg"), 10831, kruimage::FlatImage(32, 32, 0xE0, 0xA0, 0x20));
    TKRResourceFile* file = KROpenResourceImage(folder / "alert.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    app->SetResourceFiles(file);

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);
    gRun = ScreenRun();
    gRun.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 50, nullptr);

    TKFWindoidAlertPresenter presenter;
    IKFAlertPresenter* before = KFSetAlertPresenter(&presenter);
    const KFEventPump pumpBefore = KFSetEventPump(ScreenPump);
    TKRDynamicString save("Save"), cancel("Cancel"), discard("Discard");
    TKRArray<TKRString*> titles;
    titles.Append(&save);
    titles.Append(&cancel);
    titles.Append(&discard);
    TKRArray<TKRString*> parameters;
    const int32_t answer = KFShowAlertWithButtons(
        1, 1, titles, parameters, TKRDynamicString("The document has changed. Save it first?"));
    KFSetEventPump(pumpBefore);
    KFSetAlertPresenter(before);
    KillTimer(handle, 1);

    EXPECT_EQ(answer, 0) << "Return pressed the first button";
    EXPECT_LT(gRun.ticks, kTicksAtMost);
    EXPECT_TRUE(gRun.pictureSaved);
    EXPECT_TRUE(gRun.alertShownInPicture);
    EXPECT_GT(gRun.alertOnScreen.right - gRun.alertOnScreen.left, 200);
    EXPECT_EQ(desktop->GetModalPart(), nullptr);

    KFCloseTestApplication(app);
    desktop = nullptr;
    KFCloseDesktopWindow();
    KFClearWindowList();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    KRStartResourceFiles();
}

} // namespace
