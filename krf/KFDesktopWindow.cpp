#include "KFDesktopWindow.h"

namespace {

TKFDesktopWindow* gDesktop = nullptr;

} // namespace

TKFDesktopWindow* KFGetDesktopWindow() { return gDesktop; }

TKFDesktopWindow* KFSetDesktopWindowStandIn(TKFDesktopWindow* desktop)
{
    TKFDesktopWindow* before = gDesktop;
    gDesktop = desktop;
    return before;
}
