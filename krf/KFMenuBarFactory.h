// The one place the framework makes its menu bars: kind 1 a main menu bar, kind 0 a
// bar that is never the main one. The factory is replaceable: the native bars of the
// platform and the framework-drawn bars join it with the menus, and tests install a
// bar kept in memory. With no factory installed no bar is made.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"

class TKRMenuBar;

enum : int32_t {
    KFAuxiliaryMenuBarKind = 0,
    KFMainMenuBarKind = 1,
};

using KFMenuBarFactory = void (*)(int32_t kind, TKRCountedPtr<TKRMenuBar>& out);

// Answers the factory installed before (null: none).
KFMenuBarFactory KFSetMenuBarFactory(KFMenuBarFactory factory);
// Releases what out held, then stores the factory's new bar (null without a factory).
void KFCreateMenuBar(int32_t kind, TKRCountedPtr<TKRMenuBar>& out);
