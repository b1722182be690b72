// The text pop-up: a title followed by a menu area that shows the chosen item of a
// framework menu and, on a click, pops that menu up below the area. Its value is the
// chosen item, as an index ('in16', 'in32'), a command ('actn') or the item's text
// ('str '). The menu comes from a 'CMNU' resource, from code through IKFTextPopupPart,
// or from an items provider at the first click. A choice goes to the bound parts and
// out as message 5. Its section is 'TxtP'; the icon pop-up and the language pop-up
// derive from it.
//
// The code is split by concern: KFTextPopupPart.cpp (construction, the interface, the
// menu and the value), KFTextPopupPartSection.cpp (the 'TxtP' section),
// KFTextPopupPartDrawing.cpp (the areas and the drawing) and KFTextPopupPartEvents.cpp
// (popping up, the menu's messages, the end of a pop-up, disconnecting).
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRFixedString.h"
#include "KRTextStyle.h"
#include "KRUIImageDisplay.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFLeafPart.h"
#include "parts/KFScalableImage.h"

class TKFMenu;
class TKFPoppedPart;

// Where the pop-up's errors are raised from.
constexpr const char* KFTextPopupPartSourcePath = "krf/KFTextPopupPart";

// The artwork: the menu area's face and shadow ('Body') and its arrow ('UImg').
constexpr int16_t KFTextPopupFaceImageID = 10027;
constexpr int16_t KFTextPopupShadowImageID = 10026;
constexpr int16_t KFTextPopupArrowImageID = 10029;

// The position flags: where the menu pops up, later bits overriding earlier ones, and
// whether a popped part stands in for the pop-up meanwhile.
enum : uint32_t {
    KFTextPopupUsesPoppedPart = 0x1,
    KFTextPopupInsideBottom = 0x2, // (left + 10, bottom - 15) of the menu area
    KFTextPopupAtTop = 0x4,        // (left, top)
    KFTextPopupAtLeft = 0x8,       // x at the left
    KFTextPopupAtBottom = 0x10,    // (left, bottom)
    KFTextPopupAtRight = 0x20,     // x at the right
};
constexpr uint32_t KFTextPopupDefaultPosition = KFTextPopupUsesPoppedPart | KFTextPopupInsideBottom;

// Where the menu of a menu area pops up, in the area's coordinates (its bottom-left
// corner when the flags hold none of 2, 4 and 16).
TKRPoint KFTextPopupAnchor(uint32_t positionFlags, const TKRRect& menuArea);

// The areas HitTestAreas answers.
enum : int32_t {
    KFTextPopupMenuArea = 0,
    KFTextPopupTitleArea = 1,
    KFTextPopupOutside = 2,
};

class IKFTextPopupPart;

// Fills a pop-up's menu at its first click, and at the first after ReloadItems. The
// pop-up does not count it.
class IKFTextPopupItemsProvider : public IKRUnknown {
public:
    virtual void FillItems(IKFTextPopupPart* popup) = 0;

protected:
    ~IKFTextPopupItemsProvider() = default;
};

// What code does with a pop-up's menu and value. Indexes count from 0 in the top menu;
// without a menu the item operations change nothing, and those on one item do nothing
// for an index that names none.
class IKFTextPopupPart : public IKRUnknown {
public:
    // An item of the text (command -1); with nothing selected the first item becomes
    // the choice.
    virtual void AppendItem(const TKRString& text) = 0;
    virtual void InsertItem(const TKRString& text, int16_t index) = 0;
    // The choice stays as it was.
    virtual void RemoveItemAt(int16_t index) = 0;
    // The choice goes too.
    virtual void RemoveAllItems() = 0;
    // Items with the divider flag: they match no key and are drawn as a line when
    // chosen. No change of the choice.
    virtual void AppendItemWithoutShortcut(const TKRString& text) = 0;
    virtual void AppendEmptyItem() = 0;
    virtual void InsertItemWithoutShortcut(const TKRString& text, int16_t index) = 0;
    virtual void InsertEmptyItem(int16_t index) = 0;
    // No redraw.
    virtual void SetArrowImageID(int16_t id) = 0;
    virtual void SetItemCommand(int16_t index, int32_t command) = 0;
    virtual void SetItemMarked(int16_t index, bool marked) = 0;
    virtual void SetItemEnabled(int16_t index, bool enabled) = 0;
    virtual void SetItemText(int16_t index, const TKRString& text) = 0;
    // The value as 'actn' and 'in32', redrawn, told to the bound parts when asked.
    virtual void SetSelectedAction(int32_t command, bool notify) = 0;
    virtual void SetSelectedItem(int32_t index, bool notify) = 0;
    // 0 without a menu.
    virtual int16_t CountItems() = 0;
    // Empty for an index that names no item.
    virtual void GetItemText(int16_t index, TKRString& text) = 0;
    // The 'in32' value.
    virtual int32_t GetSelectedItem() = 0;
    virtual IKFPart* GetPart() = 0;
    // No reference added.
    virtual TKFMenu* GetMenu() = 0;
    virtual void SetItemsProvider(IKFTextPopupItemsProvider* provider) = 0;
    // Every item goes; the provider fills the menu again at the next click.
    virtual void ReloadItems() = 0;

protected:
    ~IKFTextPopupPart() = default;
};

class TKFTextPopupPart : public TKFLeafPart, public TKFAutoUpdate, public IKFTextPopupPart {
public:
    static const char kClassName[];

    TKFTextPopupPart();
    // Ends a pop-up that is still open.
    ~TKFTextPopupPart() override;
    static void Create(TKRCountedPtr<TKFTextPopupPart>& out);

    // g_KFTextPopupPartInterfaceID answers the IKFTextPopupPart side; the leaf part's
    // counting on every side.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IKFTextPopupPart
    void AppendItem(const TKRString& text) override;
    void InsertItem(const TKRString& text, int16_t index) override;
    void RemoveItemAt(int16_t index) override;
    void RemoveAllItems() override;
    void AppendItemWithoutShortcut(const TKRString& text) override;
    void AppendEmptyItem() override;
    void InsertItemWithoutShortcut(const TKRString& text, int16_t index) override;
    void InsertEmptyItem(int16_t index) override;
    void SetArrowImageID(int16_t id) override { fArrowImageID = id; }
    void SetItemCommand(int16_t index, int32_t command) override;
    void SetItemMarked(int16_t index, bool marked) override;
    void SetItemEnabled(int16_t index, bool enabled) override;
    void SetItemText(int16_t index, const TKRString& text) override;
    void SetSelectedAction(int32_t command, bool notify) override;
    void SetSelectedItem(int32_t index, bool notify) override;
    int16_t CountItems() override;
    void GetItemText(int16_t index, TKRString& text) override;
    int32_t GetSelectedItem() override;
    IKFPart* GetPart() override { return AsPart(); }
    TKFMenu* GetMenu() override;
    void SetItemsProvider(IKFTextPopupItemsProvider* provider) override { fProvider = provider; }
    void ReloadItems() override;

    // ---- the leaf part's table
    const char* GetClassName() override;
    // The title, the menu area's artwork and arrow and the chosen item.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Only over the menu area.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    // The leaf part's, then the whole part redraws on the mouse's account, the artwork
    // ids are the standard ones whatever the record said, and the images are made.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- added operations
    // The menu again from the id (none for -1); invalidates.
    void SetMenuID(int16_t id);
    int16_t GetMenuID() const { return fMenuID; }
    // The width is measured again; invalidates.
    void SetTextStyle(const TKRTextStyle& style);
    using TKFLeafPart::SetTextStyle;
    const TKRTextStyle& GetPopupTextStyle() const { return fTextStyle; }
    // Cut at 255 bytes; the width is measured again; no redraw.
    void SetTitle(const TKRString& text);
    const TKRString255& GetTitle() const { return fTitle; }
    // With a menu the menu's title becomes the title; invalidates.
    void SetUseMenuTitle(bool use);
    bool UsesMenuTitle() const { return fUseMenuTitle != 0; }
    // Invalidates.
    void SetDrawSelectedItem(bool draw);
    bool DrawsSelectedItem() const { return fDrawSelectedItem != 0; }
    bool DrawsImages() const { return fDrawImages != 0; }
    // No redraw: for subclasses that change a default before the part is shown.
    void SetDrawsImages(bool draw) { fDrawImages = draw ? 1 : 0; }
    // Handed to the menu before it pops up.
    void SetMenuMetrics(const int32_t (&metrics)[5]);
    void GetMenuMetrics(int32_t (&metrics)[5]) const;
    uint32_t GetCommandStateMode() const { return fCommandStateMode; }
    void SetItemIconID(int16_t index, int16_t id);
    // The 'actn' value.
    int32_t GetSelectedAction();
    // The chosen item, by its command when there is one, else by its index in its menu;
    // null when nothing is chosen.
    void GetSelectedMenuItem(TKRCountedPtr<TKFMenu>& out);
    int16_t GetSelectedSubmenuID() const { return fSelectedSubmenuID; }

    // Releases the menu and builds it again from the id; the title width is measured
    // again and an index that names no item becomes the first one (or none).
    void BuildMenu();
    // Each image that is missing and has an id, from its 'Body'.
    void LoadImages();
    // The title area (as wide as the title + 4, measured while the kept width is 0 and
    // the part has a drawing context) and the menu area, the rest of the local bounds.
    void GetRects(TKRRect& titleRect, TKRRect& menuRect);
    // KFTextPopupTitleArea, KFTextPopupMenuArea or KFTextPopupOutside for a local point.
    int32_t HitTestAreas(const TKRPoint& point);
    // The popped part leaves the desktop and the pop-up shows again; the menu is no
    // longer showing.
    void EndPopUp();

    int16_t GetFaceImageID() const { return fFaceImageID; }
    int16_t GetShadowImageID() const { return fShadowImageID; }
    TKFScalableImage* GetFaceImage() const { return fFaceImage.Get(); }
    TKFScalableImage* GetShadowImage() const { return fShadowImage.Get(); }
    int16_t GetArrowImageID() const { return fArrowImageID; }
    uint32_t GetPositionFlags() const { return fPositionFlags; }
    void SetPositionFlags(uint32_t flags) { fPositionFlags = flags; }
    const TKRColorRGB16& GetItemTextColor() const { return fItemTextColor; }
    // No redraw.
    void SetItemTextColor(const TKRColorRGB16& colour) { fItemTextColor = colour; }
    int32_t GetMeasuredTitleWidth() const { return fTitleWidth; }
    bool IsMenuShowing() const { return fMenuShowing != 0; }
    bool IsRefillPending() const { return fRefillPending != 0; }
    TKFPoppedPart* GetPoppedPart() const { return fPoppedPart.Get(); }

    // ---- IKFPart
    // 'in32', 'in16', 'actn' and 'str ' (the chosen item's text); others to the leaf.
    void GetValue(void* value, uint32_t type) override;
    // 'str ', 'in16', 'in32' and 'actn' choose an item; the rest goes to the leaf part,
    // as everything does without a menu. The redraw and the members follow a choice
    // whether or not it changed.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;
    // Over the menu area, with items: pops the menu up.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The link cursor.
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;

    // ---- the responder side
    using TKFLeafPart::HandleMessage;
    // 41 takes the chosen item, 42 only ends the pop-up.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // Ends the pop-up, lets the menu go and empties the binding.
    void Disconnect() override;

    // ---- the stream side
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

protected:
    // -1 keeps the title area empty until a title or style is read or set.
    void SetMeasuredTitleWidth(int32_t width) { fTitleWidth = width; }
    // The top menu's item at the index, or null.
    TKFMenu* ItemAt(int16_t index);
    // Appends an item to the menu (nothing without one); with select, the first item
    // of a pop-up without a choice becomes it.
    void InsertDescribed(const TKRString& text, int16_t index, bool divider, bool select);

private:
    // The index (and the command of its item) without redraw or notice.
    void StoreIndex(int32_t index);
    void StoreAction(int32_t command);
    // 'in16', 'in32' and 'actn' stored; false for other types.
    bool StoreChoice(const void* value, uint32_t type);
    // The first item of the text, else the first equal but for case; -1 for none.
    int32_t FindItemIndex(const TKRString& text);
    // The menu area's face, shadow, arrow and chosen item.
    void DrawMenuArea(IKRGraphicContext* context, const TKRRect& menuRect, const TKRRect& update);
    void DrawChosenItem(IKRGraphicContext* context, TKFMenu* item, const TKRRect& itemRect);
    // Steps 7 to 10 of a click: the menu pops up at the anchor for the click.
    void PopUpMenu(const TKRRect& menuRect, const TKRPoint& point, TKRPlatformEvent* event);

    int16_t fMenuID;
    TKRTextStyle fTextStyle;
    uint8_t fUseMenuTitle;
    TKRString255 fTitle;
    int16_t fSelectedIndex;
    int16_t fSelectedSubmenuID;
    int32_t fSelectedCommand;
    TKRCountedPtr<TKFMenu> fMenu;
    int16_t fArrowImageID;
    uint32_t fCommandStateMode;
    TKRUIImageDisplay* fItemIcon; // made on first use
    uint8_t fMenuShowing;
    TKRCountedPtr<TKFPoppedPart> fPoppedPart;
    int32_t fMenuMetrics[5];
    uint32_t fPositionFlags;
    int32_t fTitleWidth;
    int16_t fFaceImageID;
    int16_t fShadowImageID;
    TKRCountedPtr<TKFScalableImage> fFaceImage;
    TKRCountedPtr<TKFScalableImage> fShadowImage;
    TKRColorRGB16 fItemTextColor;
    uint8_t fDrawImages;
    uint8_t fDrawSelectedItem;
    uint8_t fRefillPending;
    IKFTextPopupItemsProvider* fProvider; // not counted
    TKRUIImageDisplay fArrow;
};
