// The desktop window in which the framework draws its windoids and menus. Until it
// exists the accessor answers null, so every menu bar is the platform's; tests of the
// framework bars stand a desktop in with KFSetDesktopWindowStandIn.
#pragma once

class TKFDesktopWindow;

TKFDesktopWindow* KFGetDesktopWindow();
// Answers the desktop before; null takes it away.
TKFDesktopWindow* KFSetDesktopWindowStandIn(TKFDesktopWindow* desktop);
