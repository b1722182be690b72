// A desktop window for tests: a real TKFDesktopWindow on a fake platform window whose
// client rectangle (screen coordinates) is the desktop's and whose screen context
// records. KFStandInDesktop makes one
// the process-wide desktop while it lives and closes it afterwards; KFScopedMonitors
// gives the platform layer a monitor list of the test's and takes it away again.
#pragma once

#include <initializer_list>

#include "KRPlatformWindow.h"
#include "support/KFFakePlatformWindow.h"
#include "support/KRRecordingContext.h"
#include "windows/KFDesktopWindow.h"

// The desktop's platform window: its screen is a recording context of its own.
class KFFakeDesktopPlatformWindow : public KFFakePlatformWindow {
public:
    explicit KFFakeDesktopPlatformWindow(const TKRWindowInfo& info) : KFFakePlatformWindow(info)
    {
        TKRCountedPtrOut<KRRecordingContext>(&fScreen).AdoptNew(new KRRecordingContext);
        screen = fScreen.Get();
    }
    KRRecordingContext* Screen() const { return fScreen.Get(); }

private:
    TKRCountedPtr<KRRecordingContext> fScreen;
};

inline KFFakePlatformWindow* KFNewFakeDesktopPlatformWindow(const TKRRect& client)
{
    TKRWindowInfo info;
    info.bounds = client;
    return new KFFakeDesktopPlatformWindow(info);
}

// A desktop of the options over the client rectangle; its first reference goes to out.
inline void KFCreateTestDesktop(TKRCountedPtr<TKFDesktopWindow>& out, const TKRRect& client,
                                uint32_t options = 0)
{
    TKFDesktopWindow::Create(KFNewFakeDesktopPlatformWindow(client), out, options);
}

inline KFFakePlatformWindow* KFFakePlatformOf(TKFDesktopWindow* desktop)
{
    return static_cast<KFFakePlatformWindow*>(desktop->GetPlatformWindowPtr());
}

class KFStandInDesktop {
public:
    explicit KFStandInDesktop(const TKRRect& client = TKRRect(0, 0, 800, 600), uint32_t options = 0)
    {
        KFGetDesktopWindowRef(fBefore);
        KFCreateTestDesktop(fDesktop, client, options);
        KFSetDesktopWindow(fDesktop);
    }
    ~KFStandInDesktop()
    {
        KFSetDesktopWindow(fBefore);
        fDesktop->Close();
    }
    KFStandInDesktop(const KFStandInDesktop&) = delete;
    KFStandInDesktop& operator=(const KFStandInDesktop&) = delete;

    TKFDesktopWindow* Get() const { return fDesktop.Get(); }
    TKFDesktopWindow* operator->() const { return fDesktop.Get(); }

private:
    TKRCountedPtr<TKFDesktopWindow> fBefore;
    TKRCountedPtr<TKFDesktopWindow> fDesktop;
};

class KFScopedMonitors {
public:
    // The first monitor is the primary one.
    KFScopedMonitors(std::initializer_list<TKRRect> monitors, uint32_t mask = 0x1FFFF)
    {
        KRShutdownWindows();
        KRSetSplitWideMonitors(false);
        bool primary = true;
        for (const TKRRect& monitor : monitors) {
            KRAddMonitorRect(monitor, primary);
            primary = false;
        }
        KRSetMonitorMask(mask);
    }
    ~KFScopedMonitors()
    {
        KRSetMonitorMask(0x1FFFF);
        KRShutdownWindows();
    }
    KFScopedMonitors(const KFScopedMonitors&) = delete;
    KFScopedMonitors& operator=(const KFScopedMonitors&) = delete;
};
