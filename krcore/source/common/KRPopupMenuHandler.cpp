/*
 * Draws a popup menu and follows the mouse over it. The base class holds the general loops:
 * tracking turns a point into an item index and passes changes to the highlight method, while
 * drawing erases the area and then paints item by item. The text handler supplies the layout as
 * rows of one height, fixed at construction, and its measuring, hit testing and painting all use
 * that height, so they agree on where a row lies. An index of -1 means no item throughout.
 */
#include "KRPopupMenuHandler.h"

#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRPopupItemList.h"

namespace {

constexpr int32_t kSeparatorRole = 21;    // 'BkVL'
constexpr int32_t kDisabledTextRole = 30; // 'TxDa'
constexpr int32_t kItemPadding = 5;
constexpr uint32_t kTextExtra = 6;
constexpr uint32_t kAlignLeft = 8;
constexpr uint32_t kOneLineCentredMnemonics = 12;

bool IsSeparatorText(const TKRString& text)
{
    // Only a lone hyphen counts; a longer text such as "--" is drawn as an ordinary item.
    return text.GetByteLength() == 1 && text.GetCString()[0] == '-';
}

} // namespace

// ---- the base

void TKRPopupMenuHandler::GetItemAt(TKRPopupItemList&, IKRGraphicContext*, const TKRRect&,
                                    const TKRPoint&, int32_t& index)
{
    index = -1;
}

void TKRPopupMenuHandler::TrackMouse(TKRPopupItemList& list, IKRGraphicContext* context,
                                     const TKRRect& rect, const TKRPoint&, const TKRPoint& point,
                                     int32_t previousIndex, int32_t& index)
{
    if (rect.Contains(point)) {
        GetItemAt(list, context, rect, point, index);
        if (!list.IsItemEnabled(index))
            index = -1;
    } else {
        index = -1;
    }
    // Staying on the same item must draw nothing, because the text handler's highlight takes no
    // notice of on or off and a repeated call would not be neutral.
    if (index == previousIndex)
        return;
    if (index != -1)
        HiliteItem(list, context, rect, index, true);
    if (previousIndex != -1)
        HiliteItem(list, context, rect, previousIndex, false);
}

void TKRPopupMenuHandler::DrawMenu(TKRPopupItemList& list, IKRGraphicContext* context,
                                   const TKRRect& rect, int32_t selected)
{
    context->EraseRect(rect);
    for (int32_t i = 0; i < list.CountItems(); ++i)
        DrawItem(list, context, rect, i, i == selected);
}

void TKRPopupMenuHandler::OnPopupShown(TKRPopupItemList&, IKRGraphicContext*) {}

void TKRPopupMenuHandler::OnPopupHidden(TKRPopupItemList&, IKRGraphicContext*) {}

void TKRPopupMenuHandler::DrawSeparator(IKRGraphicContext* context, const TKRRect& rect)
{
    TKRSaveColors saved(context);
    context->SetPenColor(g_KRColorScheme.GetRoleColor(kSeparatorRole));
    const int32_t y = (rect.top + rect.bottom) / 2;
    context->MoveTo(rect.left, y);
    context->LineTo(rect.right, y);
}

// ---- text lines

TKRPopupTextMenuHandler::TKRPopupTextMenuHandler(const TKRTextStyle& style)
    : fStyle(style),
      fItemHeight(static_cast<int16_t>(KRGetTextHeightWithStyle(style)) + kItemPadding)
{
}

TKRRect TKRPopupTextMenuHandler::GetItemRect(const TKRRect& rect, int32_t item) const
{
    return TKRRect(rect.left, rect.top + item * fItemHeight, rect.right,
                   rect.top + (item + 1) * fItemHeight);
}

void TKRPopupTextMenuHandler::MeasureMenu(TKRPopupItemList& list, IKRGraphicContext* context,
                                          TKRPoint& size)
{
    size.y = fItemHeight * list.CountItems();
    for (int32_t i = 0; i < list.CountItems(); ++i) {
        const int32_t width =
            static_cast<int32_t>(context->GetTextWidth(list.GetItemText(i)) + kTextExtra);
        // The width only grows, so the value the caller passes in size.x acts as a minimum,
        // whereas size.y is overwritten.
        if (width > size.x)
            size.x = width;
    }
}

void TKRPopupTextMenuHandler::AlignToItem(TKRPopupItemList&, IKRGraphicContext*, int32_t item,
                                          TKRPoint& point)
{
    // Shifts the menu's origin up so that the given item lands on the original point: item 3 with
    // rows of 17 moves it up by 51.
    point.y -= item * fItemHeight;
}

void TKRPopupTextMenuHandler::GetItemAt(TKRPopupItemList&, IKRGraphicContext*, const TKRRect& rect,
                                        const TKRPoint& point, int32_t& index)
{
    // A style whose height wraps to nothing has no items to hit.
    if (fItemHeight <= 0) {
        index = -1;
        return;
    }
    // Rounds down to the row: 40 below the top with rows of 17 gives item 2. The unsigned division
    // needs a point not above rect.top, which TrackMouse arranges by testing the rectangle first.
    index = static_cast<int32_t>(static_cast<uint32_t>(point.y - rect.top) /
                                 static_cast<uint32_t>(fItemHeight));
}

void TKRPopupTextMenuHandler::HiliteItem(TKRPopupItemList&, IKRGraphicContext* context,
                                         const TKRRect& rect, int32_t item, bool)
{
    // The same call marks and unmarks a row, so it depends on a second HighlightRect undoing the
    // first, and calls for a row must alternate.
    context->HighlightRect(GetItemRect(rect, item));
}

void TKRPopupTextMenuHandler::DrawItem(TKRPopupItemList& list, IKRGraphicContext* context,
                                       const TKRRect& rect, int32_t item, bool selected)
{
    const TKRRect itemRect = GetItemRect(rect, item);
    const TKRString& text = list.GetItemText(item);
    if (IsSeparatorText(text)) {
        DrawSeparator(context, itemRect);
    } else {
        TKRSaveFont saved(context);
        if (!list.IsItemEnabled(item))
            context->SetTextColor(g_KRColorScheme.GetRoleColor(kDisabledTextRole));
        context->DrawTextInRect(itemRect, text, kAlignLeft, kOneLineCentredMnemonics);
    }
    if (selected)
        context->HighlightRect(itemRect);
}

void TKRPopupTextMenuHandler::OnPopupShown(TKRPopupItemList&, IKRGraphicContext* context)
{
    // DrawItem sets no style itself, so this has to run before the menu is drawn for the text to
    // match the measured row height.
    context->SetTextStyle(fStyle);
}
