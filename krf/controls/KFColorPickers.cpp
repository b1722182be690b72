#include "controls/KFColorPickers.h"

#include "windows/KFBaseWindow.h"

namespace {

bool& UsesLibraryPicker()
{
    static bool uses = false;
    return uses;
}

// Made once and never destroyed: the window must not be released after the framework
// it belongs to has gone at exit.
TKRCountedPtr<TKFBaseWindow>& FloatingPicker()
{
    static auto* window = new TKRCountedPtr<TKFBaseWindow>;
    return *window;
}

} // namespace

void KFSetUsesLibraryColorPicker(bool uses) { UsesLibraryPicker() = uses; }

bool KFUsesLibraryColorPicker() { return UsesLibraryPicker(); }

void KFGetFloatingColorPicker(TKRCountedPtr<TKFBaseWindow>& out) { out = FloatingPicker(); }

void KFSetFloatingColorPicker(TKFBaseWindow* window) { FloatingPicker() = window; }

void KFReleaseFloatingColorPicker()
{
    // Cleared before the release, which may reach code that asks for it again.
    TKRCountedPtr<TKFBaseWindow> released;
    released = FloatingPicker();
    FloatingPicker() = nullptr;
}
