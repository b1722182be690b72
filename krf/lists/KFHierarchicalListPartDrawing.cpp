// Drawing: every visible row, its expander and its texts, the selection's highlight and
// the column lines.
#include "lists/KFHierarchicalListPart.h"

#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "core/KFEditorBuild.h"

namespace {

// Left-aligned, centred vertically; shortened at its end, on one line, the background
// filled first.
constexpr uint32_t kTextAlignment = 0x21;
constexpr uint32_t kTextFlags = 5;
// The highlight covers the text's height within the row.
constexpr int32_t kHighlightTop = 2;
constexpr int32_t kHighlightBottom = 16;
// Column lines stand this far left of their column.
constexpr int32_t kColumnLineOffset = 2;

} // namespace

void TKFHierarchicalListPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    if (!context)
        return;
    if (KFIsEditorBuild()) {
        DrawContentEditor(context);
        return;
    }
    TKRRect bounds;
    GetLocalBounds(bounds);
    if (fRoot) {
        int32_t row = 0;
        DrawItem(context, fRoot, row, 0, bounds.right - bounds.left);
    }
    if (fDrawColumnLines)
        for (uint32_t c = 1; c < fColumnStarts.GetCount(); ++c) {
            const int32_t x = fColumnStarts[c] - kColumnLineOffset;
            context->DrawLine(x, bounds.top, x, bounds.bottom);
        }
}

void TKFHierarchicalListPart::DrawItem(IKRGraphicContext* context, THierarchicalListItem* item,
                                       int32_t& row, int32_t depth, int32_t right)
{
    DrawRow(context, item, row, depth, right);
    if (item->HasChildren()) {
        TKRUIImageDisplay& image =
            fImages[item->expanded ? KFHierarchicalExpanded : KFHierarchicalCollapsed];
        image.Draw(context, THierarchicalListItem::ExpanderRect(&image, row), nullptr);
    }
    if (!item->expanded)
        return;
    for (uint32_t i = 0; i < item->CountChildren(); ++i) {
        ++row;
        DrawItem(context, item->GetChild(i), row, depth + 1, right);
    }
}

void TKFHierarchicalListPart::DrawRow(IKRGraphicContext* context, THierarchicalListItem* item,
                                      int32_t row, int32_t depth, int32_t right)
{
    TKRSaveColors saved(context);
    TKRTextStyle style;
    context->GetTextStyle(style);
    const TKRRect rowRect = GetRowRect(row);
    const uint32_t columns = fColumnStarts.GetCount();
    const uint32_t texts = item->texts.GetCount();
    for (uint32_t c = 0; c < columns && c < texts; ++c) {
        const TKRString255& text = item->texts[c];
        const int32_t width = static_cast<int32_t>(context->GetTextWidthWithStyle(text, style));
        item->textWidths[c] = width;
        const int32_t left = item->TextLeft(c, depth);
        // A text reaches the next column when there is one and the item has a text for
        // it; the last one the part's edge.
        const int32_t end = (c + 1 < columns && c + 1 < texts) ? fColumnStarts[c + 1] : right;
        context->DrawTextInRect(TKRRect(left, rowRect.top, end, rowRect.bottom), text,
                                kTextAlignment, kTextFlags);
        if (c == 0 && item->selected)
            context->HighlightRect(TKRRect(left, rowRect.top + kHighlightTop, left + width,
                                           rowRect.top + kHighlightBottom));
    }
}
