// The icon handler: one cell per item, side by side or stacked, each as large as the
// largest icon. Icons are loaded afresh whenever they are needed.
#include "KRPopupMenuHandler.h"

#include "KRGraphicContext.h"
#include "KRPopupItemList.h"
#include "KRUIImageDisplay.h"

namespace {

bool IsSeparatorText(const TKRString& text)
{
    return text.GetByteLength() == 1 && text.GetCString()[0] == '-';
}

void LoadIcon(TKRPopupItemList& list, int32_t item, TKRUIImageDisplay& icon)
{
    icon.SetImageID(list.GetItemIcon(item), KRNoTintIndex, 1.0f, 1.0f);
}

} // namespace

TKRPopupIconMenuHandler::TKRPopupIconMenuHandler(bool horizontal)
    : fHorizontal(horizontal), fCellWidth(0), fCellHeight(0)
{
}

TKRRect TKRPopupIconMenuHandler::GetCellRect(const TKRRect& rect, int32_t item) const
{
    if (fHorizontal)
        return TKRRect(rect.left + item * fCellWidth, rect.top, rect.left + (item + 1) * fCellWidth,
                       rect.bottom);
    return TKRRect(rect.left, rect.top + item * fCellHeight, rect.right,
                   rect.top + (item + 1) * fCellHeight);
}

void TKRPopupIconMenuHandler::MeasureMenu(TKRPopupItemList& list, IKRGraphicContext*,
                                          TKRPoint& size)
{
    fCellWidth = 0;
    fCellHeight = 0;
    for (int32_t i = 0; i < list.CountItems(); ++i) {
        TKRUIImageDisplay icon;
        LoadIcon(list, i, icon);
        TKRRect bounds;
        icon.GetImageBounds(bounds);
        const int32_t w = bounds.right - bounds.left;
        const int32_t h = bounds.bottom - bounds.top;
        if (w > fCellWidth)
            fCellWidth = w;
        if (h > fCellHeight)
            fCellHeight = h;
    }
    // Summing each icon's own extent would leave the last cells outside the menu: the
    // cells, not the icons, tile it.
    const int32_t count = list.CountItems();
    size = fHorizontal ? TKRPoint(count * fCellWidth, fCellHeight)
                       : TKRPoint(fCellWidth, count * fCellHeight);
}

void TKRPopupIconMenuHandler::AlignToItem(TKRPopupItemList&, IKRGraphicContext*, int32_t item,
                                          TKRPoint& point)
{
    if (fHorizontal)
        point.x -= item * fCellWidth;
    else
        point.y -= item * fCellHeight;
}

void TKRPopupIconMenuHandler::GetItemAt(TKRPopupItemList&, IKRGraphicContext*, const TKRRect& rect,
                                        const TKRPoint& point, int32_t& index)
{
    const int32_t cell = fHorizontal ? fCellWidth : fCellHeight;
    // Before any measuring, or with no icon at all, there are no cells to hit.
    if (cell <= 0) {
        index = -1;
        return;
    }
    index = fHorizontal ? (point.x - rect.left) / cell : (point.y - rect.top) / cell;
}

void TKRPopupIconMenuHandler::HiliteItem(TKRPopupItemList&, IKRGraphicContext* context,
                                         const TKRRect& rect, int32_t item, bool)
{
    context->HighlightRect(GetCellRect(rect, item));
}

void TKRPopupIconMenuHandler::DrawItem(TKRPopupItemList& list, IKRGraphicContext* context,
                                       const TKRRect& rect, int32_t item, bool)
{
    const TKRRect cell = GetCellRect(rect, item);
    if (IsSeparatorText(list.GetItemText(item))) {
        DrawSeparator(context, cell);
        return;
    }
    TKRUIImageDisplay icon;
    LoadIcon(list, item, icon);
    if (!icon.HasImage())
        return;
    TKRRect bounds;
    icon.GetImageBounds(bounds);
    const int32_t w = bounds.right - bounds.left;
    const int32_t h = bounds.bottom - bounds.top;
    // A smaller icon stands in the middle of its cell at its own size.
    const int32_t left = cell.left + (cell.right - cell.left - w) / 2;
    const int32_t top = cell.top + (cell.bottom - cell.top - h) / 2;
    icon.Draw(context, TKRRect(left, top, left + w, top + h), nullptr);
}
