/*
 * Routes menu-bar creation to the installed factory or, when there is none, to KRNewMenuBar,
 * passing true for kind 1 and false for other kinds.
 */
#include "KFMenuBarFactory.h"

#include "KRMenuBar.h"

namespace {

KFMenuBarFactory gFactory = nullptr;

} // namespace

KFMenuBarFactory KFSetMenuBarFactory(KFMenuBarFactory factory)
{
    KFMenuBarFactory before = gFactory;
    gFactory = factory;
    return before;
}

void KFCreateMenuBar(int32_t kind, TKRCountedPtr<TKRMenuBar>& out)
{
    out = nullptr;
    if (gFactory)
        gFactory(kind, out);
    else
        KRNewMenuBar(kind == KFMainMenuBarKind, &out);
}
