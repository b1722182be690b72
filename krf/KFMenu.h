// The framework menu: a platform menu bar whose menus the framework shows itself. Only
// what the contextual-menu actions call is here so far; the items, the menu parts and
// the loading from 'CMNU' records join it with the framework menus.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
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
