// The process-wide desktop window that windoids live in: made once by the program,
// closed at its end.
#include "KRException.h"
#include "core/KFApplication.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

TKRCountedPtr<TKFDesktopWindow>& DesktopCell()
{
    // Never destroyed: windows still alive at exit may ask for it.
    static TKRCountedPtr<TKFDesktopWindow>* cell = new TKRCountedPtr<TKFDesktopWindow>;
    return *cell;
}

// Everything is out of date: the desktop draws its pending areas at once.
const TKRRect kEmptyUnion(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                          static_cast<int32_t>(0x80000000));

// The application's display options as the desktop's option bits.
uint32_t OptionBits(bool mainMonitorOnly)
{
    TKFApplication* application = KFGetApplication();
    if (!application)
        return KFDesktopOptionBits(false, false, mainMonitorOnly);
    const TKFDisplayOptions& options = application->GetDisplayOptions();
    return KFDesktopOptionBits(options.desktopGradient != 0, options.dimMode != 0, mainMonitorOnly);
}

} // namespace

uint32_t KFDesktopOptionBits(bool gradient, bool dimBehindModal, bool mainMonitorOnly)
{
    uint32_t bits = 0;
    // The strips belong to the gradient look: a scheme change must not take them away.
    if (gradient)
        bits |= KFDesktopGradientBackground | KFDesktopEdgeStrips;
    if (dimBehindModal)
        bits |= KFDesktopDimBehindModal;
    if (mainMonitorOnly)
        bits |= KFDesktopMainMonitorOnly;
    return bits;
}

TKFDesktopWindow* KFGetDesktopWindow() { return DesktopCell().Get(); }

void KFGetDesktopWindowRef(TKRCountedPtr<TKFDesktopWindow>& out) { out = KFGetDesktopWindow(); }

void KFSetDesktopWindow(TKFDesktopWindow* desktop) { DesktopCell() = desktop; }

void KFCreateDesktopWindow(TKRPlatformWindow* platformWindow,
                           TKRCountedPtr<TKFDesktopWindow>& out, bool mainMonitorOnly)
{
    out = nullptr;
    TKRCountedPtr<TKFDesktopWindow>& cell = DesktopCell();
    TKFDesktopWindow::Create(platformWindow, cell, OptionBits(mainMonitorOnly));
    TKFDesktopWindow* desktop = cell.Get();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNoDesktop);
    desktop->SetNextResponder(static_cast<TKFResponder*>(KFGetApplication()));
    desktop->InvalidateAll();
    desktop->RequestBackBuffer(true);
    desktop->Show(true, true);
    desktop->AddUpdateRect(kEmptyUnion);
    KFSetFirstResponder(nullptr);
    out = desktop;
}

void KFCloseDesktopWindow()
{
    TKRCountedPtr<TKFDesktopWindow> desktop(KFGetDesktopWindow());
    KFSetDesktopWindow(nullptr);
    if (desktop)
        desktop->Close();
}
