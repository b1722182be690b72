// Drawing: the background, the cells and their selection, the cursor line and the drop
// line of a reordering drag.
#include "lists/KFListPart.h"

#include "KRGraphicContext.h"
#include "parts/KFSchemeColor.h"

namespace {

// The scheme's derived colours of a list.
constexpr int32_t kBackgroundRole = 22;
constexpr int32_t kSelectionRole = 17;

const TKRColorRGB16 kBlack(0, 0, 0);

// The drop line is drawn this far inside the cell's right and bottom edges.
constexpr int32_t kDragLineInset = 2;

} // namespace

void TKFListPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    TKRSaveColors savedColors(context);
    context->SetBackColor(KFSchemeRoleColor(kBackgroundRole));
    context->EraseRect(update);
    // Only the cells that meet the update, from the one under its top.
    int32_t cell = GetCellIndexAt(update.top);
    if (cell < 0)
        cell = 0;
    for (; cell < GetCellCount(); ++cell) {
        TKRRect cellRect;
        GetCellRect(cell, cellRect);
        TKRRect clip = cellRect;
        if (!clip.Intersect(update, true))
            break;
        const bool selected = IsCellSelected(cell);
        {
            TKRSaveOriginAndClip savedClip(context);
            LocalToRootRect(clip);
            context->ClipToRect(clip);
            // A custom-draw list leaves the selection to its owner.
            const TKRColorRGB16& colour =
                KFSchemeRoleColor(!selected || GetCustomDraw() ? kBackgroundRole : kSelectionRole);
            context->SetBackColor(colour);
            context->SetFillColor(colour);
            context->EraseRect(cellRect);
            DrawCell(context, cellRect, cell, selected);
        }
        if (selected && GetCustomDraw())
            DrawCustomCellAt(context, cell, true);
    }
    if (GetShowsCursorLine() && IsCursorShown())
        context->FillRectWithColor(GetCursorLineRect(), kBlack);
}

void TKFListPart::DrawCellAt(IKRGraphicContext* context, int32_t cell)
{
    if (!context || !IsCellVisible(cell))
        return;
    TKRSaveOriginAndClip savedClip(context);
    TKRSaveColors savedColors(context);
    TKRRect cellRect;
    GetCellRect(cell, cellRect);
    TKRRect clip = cellRect;
    LocalToRootRect(clip);
    context->ClipToRect(clip);
    const bool selected = IsCellSelected(cell);
    context->SetBackColor(
        KFSchemeRoleColor(!selected || GetCustomDraw() ? kBackgroundRole : kSelectionRole));
    context->EraseRect(cellRect);
    DrawCell(context, cellRect, cell, selected);
}

void TKFListPart::DrawCustomCellAt(IKRGraphicContext* context, int32_t cell, bool selected)
{
    if (!context || !IsShown())
        return;
    TKRSaveOriginAndClip savedClip(context);
    TKRSaveColors savedColors(context);
    TKRRect cellRect;
    GetCellRect(cell, cellRect);
    TKRRect clip = cellRect;
    LocalToRootRect(clip);
    context->ClipToRect(clip);
    context->SetBackColor(KFSchemeRoleColor(kBackgroundRole));
    if (GetCustomDraw())
        DrawCustomCell(context, cellRect, cell, selected);
}

void TKFListPart::DrawDragLine(IKRGraphicContext* context, int32_t from, int32_t to)
{
    if (!context || !GetDragCells() || to == from)
        return;
    TKRRect rect;
    GetCellRect(to, rect);
    rect.right -= kDragLineInset;
    rect.bottom -= kDragLineInset;
    // Above the cell when moving up, below it when moving down.
    const int32_t y = to < from ? rect.top : rect.bottom;
    context->DrawLine(rect.left, y, rect.right, y);
}
