// The windoid that shows one open framework menu. A pull-down, pop-up or submenu is a
// column of item parts inside a scroll part over a stretched background (kind menu); the
// menu bar is rows of titles on a flat background, kept maximized across the top of the
// desktop (kind flot). The part lays its items out, places itself on the screen, scrolls
// what does not fit with two scrollers, keeps the highlighted item, takes the arrow keys
// and tells its owner responder what happened. It is never read from or written to a
// part stream of its own.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRColorRGB16.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "parts/KFImagePart.h"
#include "windows/KFWindoidPart.h"

class TKFMenu;
class TKFMenuItemPart;
class TKFMenuScrollerPart;
class TKFOwner;
class TKFResponder;
class TKFScalableImage;
class TKFScrollPart;
class TKRPlatformEvent;

constexpr const char* KFMenuPartSourcePath = "krf/KFMenuPart";
constexpr int32_t KFMenuPartLineNoShadow = 1344;

// What a menu part tells its owner responder; the data points at a KFMenuPartNotice.
constexpr uint32_t KFMenuItemChosenMessage = 41;
constexpr uint32_t KFMenuHiddenMessage = 42;
struct KFMenuPartNotice {
    int16_t itemIndex;
    int32_t command;
    TKRCountedPtr<TKFMenu> menu;
};

// The background of a pull-down and the highlight behind a bar title ('Body').
constexpr int16_t KFMenuBackgroundID = 2005;
constexpr int16_t KFMenuBarHighlightID = 2006;
// The scrollers' arrows (interface images).
constexpr int16_t KFMenuScrollUpImageID = 1050;
constexpr int16_t KFMenuScrollDownImageID = 1051;
// The bar's right limit when no extra parts stand in it.
constexpr int32_t KFMenuBarNoLimit = 268435455;
constexpr int32_t KFMenuBarMinimumRowHeight = 30;

// Placement modes: pop-ups and submenus pass 1 and are never pushed below the bar.
constexpr int32_t KFMenuPlacePopUp = 1;

class TKFMenuPart : public TKFWindoidPart {
public:
    static void Create(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post,
                       TKRCountedPtr<TKFMenuPart>& out);

    // A windoid of kind flot for a bar, menu otherwise, initialised for the menu.
    TKFMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post);
    ~TKFMenuPart() override;

    // ---- the leaf and node operations (the class name stays the windoid's)
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The whole window rectangle, in root coordinates, joins both regions.
    void AddCoverage(TKRRegion& opaque, TKRRegion& covered) override;
    // A pull-down claims every point, a bar none.
    bool ContainsPoint(const TKRPoint& localPoint) override;
    // A bar brings its menu states up to date first.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    // While a dialogoid is modal a bar draws as a plain node part.
    void DrawInContext(IKRGraphicContext* context, const TKRRect& update) override;
    // With a scroll part these reach the scroll part: the items live in it.
    void InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart) override;
    void AddChild(TKFLeafPart* part) override;
    TKRCountedPtrArray<TKFLeafPart>& GetChildren() override;
    // Hidden first, then closed as a window.
    void Close() override;
    // Spans the desktop window's width at its top.
    void EnterMaximizedState() override;

    // ---- added operations
    // Into the part (the scroll part of a pull-down) and the items; null is ignored.
    virtual void AddItemPart(TKFMenuItemPart* item);
    // A part of the record's item part class, else a plain item part; a class the
    // registry cannot make leaves the item out.
    virtual void CreateItemPart(TKFMenu* record);
    virtual void LayoutItems();
    // Top-left at the screen point, then kept on the screen, flipped up or cut and
    // scrolled.
    virtual void PlaceAt(const TKRPoint& screenPoint, int32_t mode);

    // ---- IKFPart
    // A bar invalidates only its titles.
    void Invalidate() override;

    // ---- IKFWindow
    // A menu part never moves in its layer by request.
    void BringToFront() override;

    // ---- the responder side
    void Disconnect() override;
    // 30, 31 (pull-down) and 28, 29 (bar) move the highlight; 27 and 16 close the chain.
    bool HandleCommandKey(TKRPlatformEvent* event) override;

    // ---- what the menu asks of its part
    virtual void RegisterWithMenuLayer();
    virtual void UnregisterFromMenuLayer();
    // The menu forgets the part: the part forgets the menu.
    virtual void ClearMenuLink();
    virtual void SetOwnerResponder(TKFResponder* owner);
    virtual TKFResponder* GetOwnerResponder() { return fOwnerResponder.Get(); }
    virtual void SetMinimumWidth(int32_t width) { fMinimumWidth = width; }
    int32_t GetMinimumWidth() const { return fMinimumWidth; }
    // False also makes the target mode 0.
    virtual void SetDrawsBackground(bool draws);
    bool DrawsBackground() const { return fDrawsBackground != 0; }
    // Shown without being activated.
    virtual void ShowPart();
    // Every pending invalid area of the window redrawn at once.
    virtual void RequestUpdate();
    // The bar's offset below the desktop's top.
    virtual void MoveDown(int32_t dy);
    // Only while visible: the owner hears (42, with the notify flag), a pull-down hides.
    // The highlight always goes.
    virtual void HideMenu();
    // This menu's part and those of its parent menus hidden.
    virtual void CloseMenuChain();

    // ---- highlight
    // The old item unhighlighted, the new one highlighted (opening its submenu with the
    // flag), then the window redrawn at once.
    virtual void SetHighlightedItem(TKFMenuItemPart* item, bool openSubmenu);
    // Null outside the items.
    virtual void HighlightItemAt(int32_t index, bool openSubmenu);
    void GetHighlightedItem(TKRCountedPtr<TKFMenuItemPart>& out);
    TKFMenuItemPart* GetHighlightedItemPtr() const { return fHighlightedItem.Get(); }
    // The record of the highlighted item; null when none.
    virtual TKFMenu* GetHighlightedMenu();

    // ---- what the menu layer asks
    // A release at the screen point: the item under it posts its command (41 to the
    // owner); whether one did. A bar answers false.
    virtual bool ChooseItemAt(const TKRPoint& screenPoint);
    // The menu the part shows; null once it was forgotten.
    virtual TKFMenu* GetMenu() { return fMenu; }
    bool IsItemPart(TKFLeafPart* part) const;

    // ---- scrolling
    // The scrollers shown or hidden, the scroll part's edges moved to match.
    void LayoutScrolledItems(bool showUp, bool showDown);
    // Direction 0 brings later items into view, 1 earlier ones; whether it moved.
    bool ScrollOneItem(int32_t direction);

    // ---- plain members
    bool IsBar() const { return fBar != 0; }
    bool GetNotifyFlag() const { return fNotify != 0; }
    bool GetPostFlag() const { return fPost != 0; }
    uint32_t CountItems() const { return fItems.GetCount(); }
    TKFMenuItemPart* GetItem(uint32_t index) const
    {
        return index < fItems.GetCount() ? fItems[index] : nullptr;
    }
    TKFScrollPart* GetScrollPart() const { return fScrollPart.Get(); }
    TKFMenuScrollerPart* GetUpScroller() const { return fUpScroller.Get(); }
    TKFMenuScrollerPart* GetDownScroller() const { return fDownScroller.Get(); }
    TKFScalableImage* GetBackgroundImage() const { return fBackgroundImage.Get(); }
    int32_t GetFirstVisibleIndex() const { return fFirstVisible; }
    int32_t GetEndVisibleIndex() const { return fEndVisible; }
    int32_t GetMinimumBarHeight() const { return fMinimumBarHeight; }
    // Top, left, right, bottom margin and item spacing as last read from the menu.
    void GetMargins(int32_t margins[5]) const;

    const TKRColorRGB16& GetDisabledTextColor() const { return fDisabledTextColor; }
    const TKRColorRGB16& GetHighlightColor() const { return fHighlightColor; }
    float GetHighlightStart() const { return fHighlightStart; }
    const TKRColorRGB16& GetHighlightedTextColor() const { return fHighlightedTextColor; }
    const TKRColorRGB16& GetDisabledHighlightColor() const { return fDisabledHighlightColor; }
    float GetDisabledHighlightStart() const { return fDisabledHighlightStart; }
    const TKRColorRGB16& GetNormalTextColor() const { return fNormalTextColor; }

protected:
    void InitMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post);

private:
    void ReadMargins();
    void FillColours(bool bar);
    void LayoutPullDown();
    void LayoutBar();
    // The item list the part's children live in (the scroll part's or the content's).
    TKRCountedPtrArray<TKFLeafPart>& ItemChildren();
    int32_t IndexAmongChildren(TKFLeafPart* part);
    void Notify(uint32_t message, int16_t index, int32_t command);
    bool MoveHighlight(int32_t step);
    // The rectangle that makes the window redraw its pending areas at once.
    void FlushUpdates();

    TKRColorRGB16 fDisabledTextColor;
    TKRColorRGB16 fHighlightColor;
    float fHighlightStart;
    TKRColorRGB16 fHighlightedTextColor;
    TKRColorRGB16 fDisabledHighlightColor;
    float fDisabledHighlightStart;
    TKRColorRGB16 fNormalTextColor;
    TKRColorRGB16 fSpareColor;
    float fSpareNumber;
    int32_t fFirstVisible;
    int32_t fEndVisible;
    TKRCountedPtr<TKFScrollPart> fScrollPart;
    uint8_t fDrawsBackground;
    uint8_t fBar;
    int32_t fMinimumWidth;
    int32_t fMinimumBarHeight;
    int32_t fTopMargin;
    int32_t fLeftMargin;
    int32_t fRightMargin;
    int32_t fBottomMargin;
    int32_t fItemSpacing;
    TKRArray<TKFMenuItemPart*> fItems; // no references: the part tree holds them
    TKRCountedPtr<TKFMenuItemPart> fHighlightedItem;
    TKFMenu* fMenu; // not counted
    TKRCountedPtr<TKFResponder> fOwnerResponder;
    uint8_t fNotify;
    uint8_t fPost;
    TKRCountedPtr<TKRCountedObject> fSparePointer;
    TKRCountedPtr<TKFScalableImage> fBackgroundImage;
    TKRCountedPtr<TKFMenuScrollerPart> fUpScroller;
    TKRCountedPtr<TKFMenuScrollerPart> fDownScroller;
};

// The arrow at the top or bottom of a menu that is too tall for the screen: while the
// mouse rests on it the menu scrolls one item after another.
class TKFMenuScrollerPart : public TKFImagePart {
public:
    enum : uint8_t { kDown = 0, kUp = 1 };

    TKFMenuScrollerPart(uint8_t direction, TKFMenuPart* menuPart);
    static void Create(TKRCountedPtr<TKFMenuScrollerPart>& out, uint8_t direction,
                       TKFMenuPart* menuPart);

    // The scroller keeps the current cursor.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    // The arrow centred in the scroller; the image is chosen on first use.
    TKRRect GetImageBounds() override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // Scrolls as long as the mouse stays on the scroller and the menu moves.
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;

    uint8_t GetDirection() const { return fDirection; }
    // The menu part forgets itself before it goes.
    void ForgetMenuPart() { fMenuPart = nullptr; }

private:
    void ChooseImage();

    uint8_t fDirection;
    uint8_t fImageChosen;
    TKFMenuPart* fMenuPart; // not counted: the menu part holds the scroller
};

// The key handling of the desktop's menu layer; false without a desktop.
bool KFMenuLayerDispatchCommandKey(TKRPlatformEvent* event);
