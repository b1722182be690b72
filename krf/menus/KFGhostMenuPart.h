// The window of an open ghost menu and the parts of its entries: a grid of captioned
// icons centred on the pop-up point, each entry a plate with a drop shadow, its icon
// over the plate's top-left corner and its caption inside the plate.
#pragma once

#include <cstdint>
#include <memory>

#include "KRUIImageDisplay.h"
#include "menus/KFGhostMenu.h"
#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "parts/KFScalableImage.h"

// Draws no background and has no shadow of its own: the entries bring theirs.
class TKFGhostMenuPart : public TKFMenuPart {
public:
    // The entries are the menu's, which outlives its part.
    TKFGhostMenuPart(TGhostMenuEntryList* entries, TKFMenu* menu, TKFResponder* owner,
                     uint8_t notify, uint8_t post);
    ~TKFGhostMenuPart() override;

    // An item without a part class of its own gets a ghost item part.
    void CreateItemPart(TKFMenu* item) override;
    // Each entry's part fills its grid cell, inset by half the spacings.
    void LayoutItems() override;
    // Centred on the point, then kept on the screen as any menu.
    void PlaceAt(const TKRPoint& point, int32_t mode) override;

    static constexpr int32_t kColumnSpacing = 4;
    static constexpr int32_t kRowSpacing = 6;

private:
    TGhostMenuEntryList* fEntries;
};

void KFCreateGhostMenuPart(TGhostMenuEntryList* entries, TKFMenu* menu, TKFResponder* owner,
                           uint8_t notify, uint8_t post, TKRCountedPtr<TKFGhostMenuPart>& out);

class TKFGhostMenuItemPart : public TKFMenuItemPart {
public:
    static const char kClassName[];

    // Loads the plate ('Body' 2010) and the shadow ('Body' 2011).
    TKFGhostMenuItemPart();
    ~TKFGhostMenuItemPart() override;
    static void Create(TKRCountedPtr<TKFGhostMenuItemPart>& out);

    const char* GetClassName() override;
    // Caption plate, shadow and caption, then the icon over the plate's corner; an
    // entry without a caption draws only its icon.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Reloads the icon; without a caption exactly the icon's size.
    void GetPreferredSize(TKRPoint& size) override;

    TKFScalableImage* GetPlate() const { return fPlate.Get(); }
    TKFScalableImage* GetShadow() const { return fShadow.Get(); }
    TKRUIImageDisplay* GetIcon() const { return fIcon.get(); }
    // Where the caption starts: the icon's width less 1 and height less 10, at least
    // (4, 2), which is also the offset without an icon.
    TKRPoint GetCaptionOffset();

private:
    TKRCountedPtr<TKFScalableImage> fPlate;
    TKRCountedPtr<TKFScalableImage> fShadow;
    // Loaded at every size request; the base's own display is not used by entries.
    std::unique_ptr<TKRUIImageDisplay> fIcon;
};
