// The part that shows an open framework menu. Until the framework draws its menus this
// is a stand-in: the calls the menus and the desktop's menu layer make of a menu part,
// each doing nothing, and a factory that makes no part, so that a menu opens only
// where a caller (a test) makes the part itself.
#pragma once

#include <cstdint>

#include "KFNodePart.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"

class TKFMenu;
class TKFOwner;
class TKFResponder;
class TKRPlatformEvent;

class TKFMenuPart : public TKFNodePart {
public:
    // Makes no part yet: out stays null.
    static void Create(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post,
                       TKRCountedPtr<TKFMenuPart>& out);

    virtual void RefreshKind() {}
    virtual void ClearMenuLink() {}
    virtual void CloseWindow() {}
    virtual void RegisterWithMenuLayer() {}
    virtual void UnregisterFromMenuLayer() {}
    virtual void DisconnectPart() {}
    virtual void CreateItemPart(TKFMenu*, int16_t) {}
    virtual void SetWindowOwner(TKFOwner*) {}
    virtual void SetOwnerResponder(TKFResponder*) {}
    virtual void SetMinimumWidth(int32_t) {}
    virtual void LayoutItems() {}
    virtual void SetDrawsBackground(bool) {}
    virtual void PlaceAt(const TKRPoint&) {}
    virtual void ShowPart() {}
    virtual void RequestUpdate() {}
    virtual void HideMenu() {}
    virtual void InvalidateAll() {}
    virtual void MoveDown(int32_t) {}
    // The menu object of the highlighted item; null when none.
    virtual void GetHighlightedMenu(TKRCountedPtr<TKFMenu>& out) { out = nullptr; }
    // -1 removes the highlight.
    virtual void HighlightItemAt(int16_t) {}
    // Whether the child is one of the part's item parts.
    virtual bool IsItemPart(TKFLeafPart*) { return false; }

    // ---- what the menu layer asks of an open menu
    // Hides a shown menu (its owner hears of it) and removes the highlight.
    virtual void CloseMenu() {}
    virtual void CloseSubmenu() {}
    // Whether the screen point lies over one of the menu's visible items.
    virtual bool TrackPoint(const TKRPoint&) { return false; }
    // Told when the mouse goes up over the menu; null when none.
    virtual TKFResponder* GetOwnerResponder() { return nullptr; }
    // The menu the part shows; null when none.
    virtual void GetMenu(TKRCountedPtr<TKFMenu>& out) { out = nullptr; }
};

// The key handling of the desktop's menu layer; false without a desktop.
bool KFMenuLayerDispatchCommandKey(TKRPlatformEvent* event);
