/*
 * Holds one replaceable factory pointer and makes a menu bar from it, the framework or the system,
 * tried in that order; the caller's pointer is emptied first, so no old bar lingers.
 */
#include "menus/KFMenuBarFactory.h"

#include "KRMenuBar.h"
#include "menus/KFMenu.h"
#include "windows/KFDesktopWindow.h"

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
    const bool main = kind == KFMainMenuBarKind;
    if (gFactory)
        gFactory(kind, out);
    else if (KFGetDesktopWindow())
        TKRCountedPtrOut<TKRMenuBar>(&out).AdoptNew(new TKFMenuBar(main));
    else
        KRNewMenuBar(main, &out);
}
