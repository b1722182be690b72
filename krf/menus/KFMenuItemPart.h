// The part that shows one item of an open framework menu: in a pull-down the check
// mark, title, icon, shortcut text and submenu arrow, or a separator line; in the menu
// bar a title. It highlights as the pointer passes, opens and closes its submenu with
// the highlight, chooses its item on release or Enter and takes the left and right
// arrows. Registered subclasses (named by a record's item part class) replace it for
// special items.
#pragma once

#include <cstdint>
#include <memory>

#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "parts/KFLeafPart.h"

class TKFMenu;
class TKFMenuPart;
class TKFScalableImage;
class TKRUIImageDisplay;

// Whether a screen point lies in the part's local bounds.
bool KFPartContainsScreenPoint(TKFLeafPart* part, const TKRPoint& screenPoint);

// The check mark of marked items (interface image).
constexpr int16_t KFMenuMarkImageID = 13082;

class TKFMenuItemPart : public TKFLeafPart {
public:
    TKFMenuItemPart();
    ~TKFMenuItemPart() override;
    static void Create(TKRCountedPtr<TKFMenuItemPart>& out);

    // ---- the leaf part's
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The pointer shape stays as it is.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;

    // ---- added operations
    virtual void GetPreferredSize(TKRPoint& size);
    virtual bool IsHighlighted();
    // Off moves a bar title back and hides the submenu; on opens the submenu when the
    // flag is set.
    virtual void SetHighlighted(bool on, bool openSubmenu);
    // An enabled item under the screen point posts its command (a submenu's title
    // posts none); whether it was hit.
    virtual bool ChooseAt(const TKRPoint& screenPoint);
    virtual void TrackHover();

    // ---- IKFPart
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;

    // ---- the responder side: 3 and 13 choose, 28 and 29 close and open the submenu
    bool HandleCommandKey(TKRPlatformEvent* event) override;

    // ---- plain members
    void SetMenu(TKFMenu* record);
    TKFMenu* GetMenu() const { return fMenu.Get(); }
    // Copies the part's bar flag; a bar title gets the highlight image.
    void SetMenuPart(TKFMenuPart* menuPart);
    TKFMenuPart* GetMenuPart() const { return fMenuPart; }
    bool IsInBar() const { return fInBar != 0; }
    bool IsHovered() const { return fHover != 0; }
    int32_t GetArrowColumnWidth() const { return fArrowColumnWidth; }
    // The icon as last measured; null without one.
    TKRUIImageDisplay* GetIconDisplay() const { return fIconDisplay.get(); }
    TKFScalableImage* GetBarHighlightImage() const { return fBarHighlight.Get(); }
    void CloseMenuChain();
    // ">" at the right for an item with items of its own (not in a bar).
    void DrawSubmenuIndicator(IKRGraphicContext* context);

    // The check mark shared by all items, made on first use; released at exit.
    static TKRUIImageDisplay* GetMarkImage();
    static void ReleaseMarkImage();

protected:
    void InitMenuItemPart();
    // The title a separator shows: its record's title less one leading '-'.
    void GetShownTitle(TKRString& title);

private:
    // The record's command posted, unless it has none or is a submenu's title.
    void PostChosenCommand(TKFMenu* record);
    void RefreshIcon();
    void PopUpSubmenu();
    // Moves the part into newParent keeping its place on the screen.
    void Reparent(TKFLeafPart* newParent);
    void DrawSeparator(IKRGraphicContext* context, const TKRRect& bounds);
    void DrawTitle(IKRGraphicContext* context, const TKRRect& bounds, const TKRString& title);
    void DrawIcon(IKRGraphicContext* context, const TKRRect& bounds, const TKRRect& update,
                  const TKRString& title);
    void RedrawIfNothingHighlighted();

    int32_t fArrowColumnWidth;
    std::unique_ptr<TKRUIImageDisplay> fIconDisplay;
    int32_t fSpare[2];
    uint8_t fHighlighted;
    uint8_t fHover;
    uint8_t fInBar;
    TKFMenuPart* fMenuPart; // not counted: the menu part holds the item
    TKRCountedPtr<TKFMenu> fMenu;
    TKRCountedPtr<TKFScalableImage> fBarHighlight;
};
