#include "controls/KFColorPickers.h"

namespace {

bool& UsesLibraryPicker()
{
    static bool uses = false;
    return uses;
}

} // namespace

void KFSetUsesLibraryColorPicker(bool uses) { UsesLibraryPicker() = uses; }

bool KFUsesLibraryColorPicker() { return UsesLibraryPicker(); }
