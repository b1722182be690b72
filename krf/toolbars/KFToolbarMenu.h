// The pop-up of a multi-item tool: a framework menu whose part is a shadowed panel and
// whose entries draw as the tool's items, show the item's name and key as their tip,
// choose the item on release and drag the tool off its toolbar when pulled away.
#pragma once

#include <cstdint>

#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "toolbars/KFToolbarPart.h"

constexpr int32_t KFToolbarMenuLineNoPart = 4400;
// How far the mouse may move from the press on an entry before the tool is dragged.
constexpr int32_t KFToolbarMenuDragSlop = 5;

// The menu TKFToolbarMenu::Create makes: its menu part draws the entries as tools.
class TKFToolbarPopUpMenu : public TKFToolbarMenu {
public:
    // A toolbar menu part, its kind refreshed; raises when none could be made.
    void CreateMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post,
                        TKRCountedPtr<TKFMenuPart>& out) override;
};

class TKFToolbarMenuPart : public TKFMenuPart {
public:
    static void Create(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post,
                       TKRCountedPtr<TKFMenuPart>& out);
    // The menu part with a shadow and the toolbar panel's background.
    TKFToolbarMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post);

    // Inside the client rectangle only (left and top inclusive), not the shadow.
    bool ContainsPoint(const TKRPoint& localPoint) override;
};

class TKFToolbarMenuItemPart : public TKFMenuItemPart {
public:
    static const char kClassName[];

    static void Create(TKRCountedPtr<TKFToolbarMenuItemPart>& out);
    const char* GetClassName() override;

    // The tool's bounds with its shadow, without its glows; nothing without a tool.
    void GetPreferredSize(TKRPoint& size) override;
    // The entry's tool item in all four passes, highlighted as the entry is.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Pulled more than 5 pixels away, an enabled entry drags its tool off the pop-up's
    // toolbar; otherwise the menu item's own handling.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The tip shows at once.
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;

    // "Name (K)" with the entry's own item's key, at the entry's top-left corner on the
    // screen; false without a tool.
    bool ShowHelp(TKRString& text, TKRPoint& screenPoint);
    // The same tip wherever the mouse is on the entry.
    bool ShowHelp(TKRString& text, TKRPoint& screenPoint, const TKRPoint&) override
    {
        return ShowHelp(text, screenPoint);
    }

    // The tool the entry's menu names (its user value) and the item at its icon id;
    // null when there is none.
    TTopTool* GetTool() const;
    const TToolItem* GetToolItem() const;
};
