// An alert on the screen: a severity-1 alert with three buttons on a desktop window,
// shown by the window presenter through the application's event loop, with the layout,
// icons and backgrounds a program's resource file gives it. A picture of the screen is
// kept under the build folder; then the test's pump posts Return, and the alert
// answers its first button.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>

#include "KREvent.h"
#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "core/KFEventPump.h"
#include "support/KFAlertArtwork.h"
#include "support/KFButtonResources.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRScreenshot.h"
#include "windows/KFAlert.h"
#include "windows/KFDesktopWindow.h"

namespace kfalertscreentest {

const TKRRect kDesktopOnScreen(40, 40, 680, 520);
const char kAlertTitle[] = "Unsaved changes";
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
    std::string alertTitle;
    uint32_t bodyPixel = 0;
    uint32_t desktopPixel = 0;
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
            gRun.alertTitle = KFText(alert->GetWindowInfo().title);
            // Below the icon, where the body shows; and the desktop beside the alert.
            TKRRect content;
            alert->GetClientRect(content);
            gRun.bodyPixel = KRScreenPixel(content.left + 20, content.top + 60);
            gRun.desktopPixel = KRScreenPixel(content.left + 20, content.bottom + 60);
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
    KFAddDesktopArtwork(b);
    KFAddAlertArtwork(b);
    kfdialogoid::AlertLook look;
    look.title = kAlertTitle;
    look.background = kAlertBackgroundBody;
    look.message = TKRColorRGB16(0x2020, 0x2020, 0x2020);
    b.Add(FourCC("Dlog"), 10040, kfdialogoid::AlertLayoutRecord(10040, 30, true, false, look));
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
    EXPECT_EQ(gRun.alertTitle, kAlertTitle);
    const uint32_t body = (uint32_t(kAlertBackground[0]) << 16) |
                          (uint32_t(kAlertBackground[1]) << 8) | kAlertBackground[2];
    EXPECT_TRUE(KRNearColor(gRun.bodyPixel, body)) << "body: " << std::hex << gRun.bodyPixel;
    // The desktop's tile under its gradient: not the gradient over nothing.
    EXPECT_GT(gRun.desktopPixel & 0xFF, 0x20u) << "desktop: " << std::hex << gRun.desktopPixel;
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

} // namespace kfalertscreentest
