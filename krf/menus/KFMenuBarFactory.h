// The one place the framework makes its menu bars: kind 1 a main menu bar, kind 0 a
// bar that is never the main one. An installed factory comes first (tests install a
// bar kept in memory); otherwise the framework draws the bars while a desktop window
// exists (a main one shown as a bar), and the system's native bars serve without one.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"

class TKRMenuBar;

enum : int32_t {
    KFAuxiliaryMenuBarKind = 0,
    KFMainMenuBarKind = 1,
};

using KFMenuBarFactory = void (*)(int32_t kind, TKRCountedPtr<TKRMenuBar>& out);

// Answers the factory installed before (null: the native bars); null puts the native
// bars back.
KFMenuBarFactory KFSetMenuBarFactory(KFMenuBarFactory factory);
// Releases what out held, then stores the new bar.
void KFCreateMenuBar(int32_t kind, TKRCountedPtr<TKRMenuBar>& out);
