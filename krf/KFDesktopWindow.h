// The desktop window: the one framework window that holds the layers of every other
// window of the program.
#pragma once

#include "KFWindow.h"

// The desktop window, or null before there is one; takes no reference.
TKFWindow* KFGetDesktopWindow();
void KFGetDesktopWindowRef(TKRCountedPtr<TKFWindow>& out);
// Holds a reference to the window (null lets it go).
void KFSetDesktopWindow(TKFWindow* window);
