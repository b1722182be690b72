// The layers of the desktop window: node parts as large as the desktop, each holding
// the framework-drawn windows of one windoid kind in stacking order (the first child
// is the backmost). A layer never claims a point itself, so clicks pass through its
// empty areas to the layers below. An activation layer keeps its frontmost shown
// window active and continues the responder chain into the front window of the layer
// it is linked to, so that a command typed in a palette reaches the document below.
// The dialog layer veils everything below it while the desktop has a modal part; the
// menu layer keeps the open menus and closes them when a click lands elsewhere.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "parts/KFNodePart.h"

class TKFMenuPart;
class TKRPlatformEvent;

class TKFLayerPart : public TKFNodePart {
public:
    TKFLayerPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                 const TKRPoint& size, int32_t layerIndex);
    ~TKFLayerPart() override;

    static void Create(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                       const TKRPoint& size, int32_t layerIndex, TKRCountedPtr<TKFLayerPart>& out);

    int32_t GetLayerIndex() const { return fLayerIndex; }
    // Behind the other windows, or in front of them (the old front deactivated, the
    // window activated).
    void AddWindow(TKFLeafPart* window, bool front);
    void RemoveWindow(TKFLeafPart* window);

    bool ContainsPoint(const TKRPoint& localPoint) override;

protected:
    TKFLayerPart(int32_t layerIndex);

private:
    int32_t fLayerIndex;
};

class TKFActivationLayerPart : public TKFLayerPart {
public:
    TKFActivationLayerPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                           const TKRPoint& size, int32_t layerIndex,
                           TKFActivationLayerPart* linkedLayer);

    static void Create(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                       const TKRPoint& size, int32_t layerIndex,
                       TKFActivationLayerPart* linkedLayer,
                       TKRCountedPtr<TKFActivationLayerPart>& out);

    void GetLinkedLayer(TKRCountedPtr<TKFActivationLayerPart>& out);
    TKFActivationLayerPart* GetLinkedLayerPtr() const { return fLinkedLayer.Get(); }

    // The frontmost shown window becomes active, whatever was asked; with none shown
    // the linked layer's front window does.
    void SetWindowActive(bool active) override;
    // Windows enter only through AddWindow.
    void AddChild(TKFLeafPart* part) override;
    void RemoveChild(TKFLeafPart* part) override;
    bool MoveChildToFront(TKFLeafPart* part, bool invalidate) override;

    // ---- the responder side
    void Disconnect() override;
    // With a linked layer: the first responder of its front window, or the linked
    // layer itself when it holds none.
    TKFResponder* GetNextResponderPtr() override;
    void GetNextResponder(TKRCountedPtr<TKFResponder>& out) override;
    // The first next responder stays.
    void SetNextResponder(TKFResponder* responder) override;

protected:
    TKFActivationLayerPart(int32_t layerIndex);

private:
    TKRCountedPtr<TKFActivationLayerPart> fLinkedLayer;
};

class TKFDialogLayerPart : public TKFActivationLayerPart {
public:
    TKFDialogLayerPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                       const TKRPoint& size, TKFActivationLayerPart* linkedLayer);

    static void Create(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                       const TKRPoint& size, TKFActivationLayerPart* linkedLayer,
                       TKRCountedPtr<TKFDialogLayerPart>& out);
    static void CreateDefault(TKRCountedPtr<TKFDialogLayerPart>& out);

    // The veil, while the desktop has a modal part and dims behind it.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // While modal the cursor is taken here, so the parts below leave it alone.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;

private:
    TKFDialogLayerPart();
};

class TKFMenuLayerPart : public TKFLayerPart {
public:
    TKFMenuLayerPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                     const TKRPoint& size);

    static void Create(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                       const TKRPoint& size, TKRCountedPtr<TKFMenuLayerPart>& out);
    static void CreateDefault(TKRCountedPtr<TKFMenuLayerPart>& out);

    // ---- added operation
    // The open menus in opening order, then the layer; whether one took the key.
    virtual bool DispatchCommandKey(TKRPlatformEvent* event);

    // ---- the open menus
    void AddMenu(TKFMenuPart* menu);
    // Its first entry; nothing when it is not open.
    void RemoveMenu(TKFMenuPart* menu);
    // Every open menu but the given one (null: all of them) ends closed.
    void CloseMenusExcept(TKFMenuPart* menu);
    // The frontmost open menu over the point closes its submenu and tells its owner.
    void TrackMouse(const TKRPoint& screenPoint);
    bool IsPopUpMenuShowing();
    uint32_t CountOpenMenus() const { return fOpenMenus.GetCount(); }
    TKFMenuPart* GetOpenMenu(uint32_t index) const;

    // ---- the names the menus use
    void AddMenuPart(TKFMenuPart* menu) { AddMenu(menu); }
    void RemoveMenuPart(TKFMenuPart* menu) { RemoveMenu(menu); }
    void HideMenusExcept(TKFMenuPart* menu) { CloseMenusExcept(menu); }
    void HandleMenuRelease(const TKRPoint& screenPoint) { TrackMouse(screenPoint); }
    bool HandleKeyEvent(TKRPlatformEvent* event) { return DispatchCommandKey(event); }

    // ---- overrides
    // A click that no menu item took closes every open menu.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    bool HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event) override;
    // Escape, and the key that stands for it, close every open menu while one shows,
    // also when none of them had an item highlighted to take it.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // Parts that are not menus (tool tips) stay in front of the menus.
    bool MoveChildToFront(TKFLeafPart* part, bool invalidate) override;
    void Disconnect() override;

private:
    TKFMenuLayerPart();
    bool IsOpenMenu(TKFLeafPart* part) const;
    // A shown pull-down or pop-up, or a bar with a highlighted title.
    bool IsMenuShowing();

    TKRCountedPtrArray<TKFMenuPart> fOpenMenus;
};

// The process-wide flag a menu item part sets when it takes a click; only meaningful
// during one mouse-down of the menu layer.
void KFSetMenuItemClicked(bool clicked);
bool KFGetMenuItemClicked();
