// The framework menu: a platform menu bar whose menus the framework shows itself. Only
// what the contextual-menu actions call is here so far; the items, the menu parts and
// the loading from 'CMNU' records join it with the framework menus.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRMenuBar.h"
#include "KRRect.h"

class TKFResponder;
class TKRPlatformEvent;

class IKFMenu : public IKRUnknown {
public:
    // Shows the menu as a pop-up at a screen point. Its items report to owner with part
    // message 41 (an item was chosen; the data's second 32-bit word is its command) and
    // 42 (the menu closed).
    virtual void PopUp(TKFResponder* owner, const TKRPoint& point, const int32_t* minimumWidth,
                       TKRPlatformEvent* mouseEvent, int32_t updateMode, bool notify,
                       bool post) = 0;

protected:
    ~IKFMenu() = default;
};

// Counted as its menu-bar base.
class TKFMenu : public IKFMenu, public TKRMenuBar {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRMenuBar::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRMenuBar::AddRef(); }
    uint32_t Release() override { return TKRMenuBar::Release(); }

    // The framework menu behind a menu bar of one; null stays null.
    static TKFMenu* FromMenuBar(TKRMenuBar* bar) { return static_cast<TKFMenu*>(bar); }
    TKRMenuBar* AsMenuBar() { return this; }
};

// The menus a part's contextual-menu id names: a framework-drawn menu (raises when the
// menu cannot be made or read) and a menu of the menu-bar kind. Both leave out null when
// there is no such menu; until the framework menus are built from 'CMNU' records
// neither finds one.
void KFLoadFrameworkMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out);
void KFLoadMenuBarMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out);

// The two loaders behind those functions, replaceable (tests script menus with them).
struct KFMenuLoaders {
    void (*frameworkMenu)(int16_t menuID, TKRCountedPtr<TKFMenu>& out);
    void (*menuBarMenu)(int16_t menuID, TKRCountedPtr<TKFMenu>& out);
};
// Answers the loaders installed before (null for the framework's); null puts the
// framework's back.
const KFMenuLoaders* KFSetMenuLoaders(const KFMenuLoaders* loaders);
