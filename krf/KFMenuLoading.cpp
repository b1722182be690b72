/*
 * Sends menu loading through a replaceable pair of function pointers that default to a loader
 * answering null. An installed table is borrowed and both its entries must be set, since they are
 * called untested.
 */
#include "KFMenu.h"

namespace {

// No framework menus exist yet: no menu id names one.
void NoMenu(int16_t, TKRCountedPtr<TKFMenu>& out) { out = nullptr; }

const KFMenuLoaders gFrameworkLoaders = {&NoMenu, &NoMenu};
const KFMenuLoaders* gLoaders = nullptr;

const KFMenuLoaders& Loaders() { return gLoaders ? *gLoaders : gFrameworkLoaders; }

} // namespace

const KFMenuLoaders* KFSetMenuLoaders(const KFMenuLoaders* loaders)
{
    const KFMenuLoaders* before = gLoaders;
    gLoaders = loaders;
    return before;
}

void KFLoadFrameworkMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out)
{
    // Cleared first, so a loader that stores nothing leaves null and not the caller's earlier
    // menu.
    out = nullptr;
    Loaders().frameworkMenu(menuID, out);
}

void KFLoadMenuBarMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    Loaders().menuBarMenu(menuID, out);
}
