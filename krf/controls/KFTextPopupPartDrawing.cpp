// The pop-up's areas and its drawing.
#include "controls/KFTextPopupPart.h"

#include "KRGraphicContext.h"
#include "KRUIImage.h"
#include "menus/KFMenu.h"
#include "parts/KFSchemeColor.h"

namespace {

// DrawTextInRect: left aligned; one line centred vertically with prefixes kept, and
// centred vertically with prefixes kept.
constexpr uint32_t kLeft = 1;
constexpr uint32_t kTitleFlags = 14;
constexpr uint32_t kItemFlags = 12;

// The divider and disabled-text roles go through KFSchemeRoleColor at each draw, so those two
// colours follow the scheme, while the title is drawn in plain kBlack.
constexpr int32_t kDividerRole = 21;      // 'BkVL'
constexpr int32_t kDisabledTextRole = 30; // 'TxDa'
const TKRColorRGB16 kBlack(0, 0, 0);

// The scalable images' looks.
constexpr int32_t kImageDisabled = 0;
constexpr int32_t kImageNormal = 1;

constexpr int32_t kArrowRightInset = 8;
constexpr int32_t kItemInsetLeft = 6;
constexpr int32_t kItemInsetTop = 2;
constexpr int32_t kItemInsetRight = 10;

// The width the title area keeps beside the title.
constexpr int32_t kTitleMargin = 4;

bool IsOneSpace(const TKRString& text)
{
    return text.GetByteLength() == 1 && text.GetCString()[0] == ' ';
}

} // namespace

// ---- the areas

void TKFTextPopupPart::GetRects(TKRRect& titleRect, TKRRect& menuRect)
{
    // Zero means the title is not yet measured. ReadToken sets it back to zero when the title or
    // its style changes, and any other code that changes either must do the same. Without a
    // drawing context it stays zero, so the menu area fills the whole part and the next call tries
    // again.
    if (fTitleWidth == 0) {
        TKRCountedPtr<IKRGraphicContext> context;
        GetDrawingContext(context);
        if (context)
            fTitleWidth = static_cast<int32_t>(context->GetTextWidthWithStyle(fTitle, fTextStyle)) +
                          kTitleMargin;
    }
    TKRRect bounds;
    GetLocalBounds(bounds);
    titleRect = bounds;
    menuRect = bounds;
    // The two areas share one edge and together fill the bounds. With bounds from 0 to 200 and a
    // title 56 wide, fTitleWidth is 60: the title takes 0 to 60, the menu 60 to 200.
    titleRect.right = bounds.left + fTitleWidth;
    menuRect.left = titleRect.right;
}

int32_t TKFTextPopupPart::HitTestAreas(const TKRPoint& point)
{
    TKRRect title, menu;
    GetRects(title, menu);
    if (title.Contains(point))
        return KFTextPopupTitleArea;
    if (menu.Contains(point))
        return KFTextPopupMenuArea;
    return KFTextPopupOutside;
}

bool TKFTextPopupPart::HasCursorAt(const TKRPoint& point, TKRPlatformEvent*)
{
    return HitTestAreas(point) == KFTextPopupMenuArea;
}

// ---- drawing

void TKFTextPopupPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!fMenu || !context)
        return;
    // Both savers live until the method returns, so they also cover the text and pen colours that
    // DrawChosenItem sets further down.
    TKRSaveFont savedFont(context);
    TKRSaveColors savedColors(context);
    context->SetTextStyle(fTextStyle);
    context->SetTextColor(kBlack);
    TKRRect title, menu;
    GetRects(title, menu);
    if (title.Intersects(update))
        context->DrawTextInRect(title, fTitle, kLeft, kTitleFlags);
    if (menu.Intersects(update))
        DrawMenuArea(context, menu, update);
}

void TKFTextPopupPart::DrawMenuArea(IKRGraphicContext* context, const TKRRect& menu,
                                    const TKRRect& update)
{
    const bool enabled = IsEnabled();
    if (fDrawImages) {
        // The shadow goes first, so the face covers it, and a disabled part has none. The face is
        // drawn either way and shows the difference by its state.
        if (fShadowImage && enabled) {
            fShadowImage->SetState(kImageNormal);
            fShadowImage->SetBounds(menu);
            fShadowImage->Draw(context, update);
        }
        if (fFaceImage) {
            fFaceImage->SetState(enabled ? kImageNormal : kImageDisabled);
            fFaceImage->SetBounds(menu);
            fFaceImage->Draw(context, update);
        }
    }

    fArrow.SetImageID(fArrowImageID, KRNoTintIndex, 1.0f, 1.0f);
    TKRRect arrowBounds;
    fArrow.GetImageBounds(arrowBounds);
    const int32_t w = arrowBounds.right - arrowBounds.left;
    const int32_t h = arrowBounds.bottom - arrowBounds.top;
    // Without an image, or with an empty one, the arrow is skipped but the chosen item is still
    // drawn.
    if (fArrow.HasImage() && w > 0 && h > 0) {
        TKRRect arrow;
        arrow.right = menu.right - kArrowRightInset;
        arrow.left = arrow.right - w;
        // Both halves are whole-number divisions. For a menu from 0 to 20 and an arrow 7 high, the
        // top is 0 + 10 - 3 = 7 and the bottom 14.
        arrow.top = menu.top + (menu.bottom - menu.top) / 2 - h / 2;
        arrow.bottom = arrow.top + h;
        if (arrow.Intersects(update))
            fArrow.Draw(context, arrow, nullptr);
    }

    if (!fDrawSelectedItem)
        return;
    TKRCountedPtr<TKFMenu> item;
    GetSelectedMenuItem(item);
    if (!item)
        return;
    TKRRect itemRect = menu;
    itemRect.left += kItemInsetLeft;
    itemRect.top += kItemInsetTop;
    itemRect.right -= kItemInsetRight;
    DrawChosenItem(context, item, itemRect);
}

void TKFTextPopupPart::DrawChosenItem(IKRGraphicContext* context, TKFMenu* item,
                                      const TKRRect& rect)
{
    // The item takes one of three forms: a separator becomes a line across the middle, a title of
    // exactly one space stands for the item's icon, and anything else is drawn as text.
    if (item->IsSeparatorItem()) {
        const int32_t y = rect.top + (rect.bottom - rect.top) / 2;
        context->SetPenColor(KFSchemeRoleColor(kDividerRole));
        context->MoveTo(rect.left, y);
        context->LineTo(rect.right, y);
        return;
    }
    const TKRString& title = item->GetTitleString();
    if (IsOneSpace(title)) {
        const int16_t iconID = item->GetIconID();
        if (iconID == -1)
            return;
        if (!fItemIcon)
            fItemIcon = new TKRUIImageDisplay;
        // The display is kept between draws, so the image is loaded again only when the icon ID
        // differs from the one it holds.
        if (fItemIcon->GetImageID() != iconID) {
            TKRCountedPtr<TKRUIImage> image;
            KRLoadUIImageFromFile(iconID, static_cast<uint32_t>(item->GetResourceFileRef()),
                                  &image);
            fItemIcon->SetImage(image);
        }
        TKRRect bounds;
        fItemIcon->GetImageBounds(bounds);
        // The icon keeps its own size at the top left of the item's rectangle; it is neither
        // scaled nor centred.
        const TKRRect at(rect.left, rect.top, rect.left + (bounds.right - bounds.left),
                         rect.top + (bounds.bottom - bounds.top));
        fItemIcon->Draw(context, at, nullptr);
        return;
    }
    // TruncateText shortens the string it is given, so it works on a copy and the menu item keeps
    // its full title.
    TKRString255 text(title);
    int32_t width = rect.right - rect.left;
    // The insets can make the width negative: a menu area 12 wide leaves 12 - 6 - 10 = -4, taken
    // as 0. The upper bound keeps the cast to int16_t from wrapping.
    width = width < 0 ? 0 : width > INT16_MAX ? INT16_MAX : width;
    context->TruncateText(text, static_cast<int16_t>(width), KRTruncateEnd);
    context->SetTextColor(IsEnabled() ? fItemTextColor : KFSchemeRoleColor(kDisabledTextRole));
    context->DrawTextInRect(rect, text, kLeft, kItemFlags);
}
