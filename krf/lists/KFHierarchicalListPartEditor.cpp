// The editor's form of the hierarchical list: its geometry (17-pixel rows numbered from
// -1, the root without a row when show root is clear, columns counted from the indent
// edge), its drawing as inset bars with tree lines, the press that follows the pointer,
// the drag that rests over an item, and its size of at least the parent's.
#include "lists/KFHierarchicalListPart.h"

#include <climits>

#include "KREvent.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "KRTextStyle.h"
#include "core/KFEditorBuild.h"
#include "parts/KFPartDragger.h"
#include "parts/KFSchemeColor.h"

namespace {

// Gives the list its editor look and behaviour. Drawing and hit testing are separate depth-first
// walks over the same tree, and they must agree on row numbers, depths and the indent edge, or
// clicks land on the wrong item. Drawing stores the text widths in the items, and hit testing and
// the size rule read them afterwards. A press or a resting drag changes the selection through the
// shared selection methods and then reports it with ShowSelectionChange, while opening or closing
// an item ends in a new size and a full redraw.
constexpr int32_t kRow = KFHierarchicalEditorRowHeight;
constexpr int32_t kStep = KFHierarchicalIndentStep;

// The scheme's derived colours of the form.
constexpr int32_t kSelectionRole = 18;
constexpr int32_t kTreeLineRole = 26;
constexpr int32_t kBarTopRole = 27;
constexpr int32_t kBarRole = 28;
constexpr int32_t kBarBottomRole = 29;
constexpr int32_t kFrameRole = 30;
// The bar leaves this margin at both sides, where a selection shows.
constexpr int32_t kBarInset = 5;
// Left-aligned, not shortened, centred on one line, no background.
constexpr uint32_t kTextAlignment = 1;
constexpr uint32_t kTextFlags = 4;
// The same column lines as the extractor's form.
constexpr int32_t kColumnLineOffset = 2;
// Space the size keeps beside the widest text.
constexpr int32_t kWidthMargin = 40;

// Coordinates are worked out in 64 bits and limited here, so a huge row stops at the end of the
// range instead of wrapping round: row 200000000 would start at 3400000000 and gives 2147483647.
int32_t Clamp(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

int32_t RowTop(int32_t row) { return Clamp(int64_t(kRow) * row); }

// Sets the descendants but not the item itself, whose state the caller has already changed.
void SetBranchExpanded(THierarchicalListItem* item, bool expanded)
{
    for (uint32_t i = 0; i < item->CountChildren(); ++i) {
        THierarchicalListItem* child = item->GetChild(i);
        // An item without children keeps its flag. One whose object adds children on opening would
        // otherwise count as open without WillExpand having been called.
        if (child->HasChildren())
            child->expanded = expanded;
        SetBranchExpanded(child, expanded);
    }
}

// The depth the children of an item at the depth lie at: a root without a row keeps
// its children at its own.
int32_t ChildDepth(const THierarchicalListItem* item, int32_t depth)
{
    return item->shown ? depth + 1 : depth;
}

// Height and width of the size rule, depth-first through expanded items.
void Measure(const THierarchicalListItem* item, int32_t depth, const TKRArray<int32_t>& starts,
             int64_t& height, int64_t& width)
{
    height += kRow;
    const uint32_t columns = starts.GetCount();
    // The last column decides the width. Its text width is the one stored by the latest drawing,
    // so an item not drawn yet counts with 0, and an item with fewer texts than columns is passed
    // over.
    if (item->shown && columns != 0 && item->texts.GetCount() >= columns &&
        item->textWidths.GetCount() >= columns) {
        const int64_t candidate = int64_t(starts[columns - 1]) + item->textWidths[columns - 1] +
                                  int64_t(kStep) * depth + kWidthMargin;
        if (candidate > width)
            width = candidate;
    }
    if (!item->expanded)
        return;
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        Measure(item->GetChild(i), ChildDepth(item, depth), starts, height, width);
}

} // namespace

// ---- geometry

int32_t THierarchicalListItem::EditorIndentEdge(int32_t depth)
{
    return Clamp(int64_t(kStep) * depth + KFHierarchicalEditorIndentEdge);
}

TKRRect THierarchicalListItem::EditorExpanderRect(const TKRUIImageDisplay* image, int32_t row,
                                                  int32_t depth)
{
    TKRRect rect(0, 0, 0, 0);
    if (image)
        image->GetImageBounds(rect);
    const int32_t height = rect.bottom - rect.top;
    // Centres the image in the row: an image 9 pixels high in row 2 moves down by 34 + 8 - 4 = 38.
    rect.Offset(Clamp(int64_t(kStep) * depth + KFHierarchicalExpanderX),
                Clamp(int64_t(RowTop(row)) + kRow / 2 - height / 2));
    return rect;
}

// An object can promise children that are not in the tree yet. The triangle then shows although
// the item has none, and opening it lets the object add them in WillExpand.
bool THierarchicalListItem::ShowsExpander()
{
    return HasChildren() || (object && object->HasChildren());
}

THierarchicalListItem* THierarchicalListItem::FindItemAtEditor(const TKRPoint& point, int32_t& row,
                                                               int32_t depth, int32_t& area,
                                                               int32_t& detail)
{
    // Row arrives as the last number given out and is raised here, so after a hit it is the row of
    // the found item. A root without a row gives out no number and takes no clicks itself.
    if (shown) {
        ++row;
        const int64_t top = int64_t(kRow) * row;
        if (point.y < top)
            return nullptr;
        if (point.y < top + kRow) {
            const TKRUIImageDisplay* expander = nullptr;
            if (expanded)
                expander = images[KFHierarchicalExpanded];
            else if (canHaveChildren || HasChildren())
                expander = images[KFHierarchicalCollapsed];
            // Tested before the indent, which would otherwise claim any part of the triangle left
            // of the edge.
            if (expander && EditorExpanderRect(expander, row, depth).Contains(point)) {
                area = KFHierarchicalAreaExpander;
                detail = 0;
                return this;
            }
            const int64_t edge = EditorIndentEdge(depth);
            if (point.x <= edge) {
                area = KFHierarchicalAreaIndent;
                // Whole steps to the left of the edge: 0 for a point less than one step away.
                detail = static_cast<int32_t>((edge - point.x) / kStep);
                return this;
            }
            area = KFHierarchicalAreaRow;
            detail = 0;
            const uint32_t columns = columnStarts ? columnStarts->GetCount() : 0;
            for (uint32_t c = 0; c < texts.GetCount() && c < columns && c < textWidths.GetCount();
                 ++c) {
                const int64_t offset = int64_t(point.x) - edge;
                const int64_t start = (*columnStarts)[c];
                // Both ends are excluded, so a width of 0, as before the first drawing, is never
                // hit. The loop does not stop at a hit: where texts overlap, the last column wins.
                if (offset > start && offset < start + textWidths[c]) {
                    area = KFHierarchicalAreaText;
                    detail = static_cast<int32_t>(c);
                }
            }
            return this;
        }
    }
    // Below this item's row, or an item without one: its children, when open.
    if (!expanded)
        return nullptr;
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (THierarchicalListItem* found =
                children[i]->FindItemAtEditor(point, row, shown ? depth + 1 : depth, area, detail))
            return found;
    return nullptr;
}

// ---- drawing

void TKFHierarchicalListPart::DrawContentEditor(IKRGraphicContext* context)
{
    TKRSaveColors savedColors(context);
    TKRSaveFont savedFont(context);
    // DrawRowEditor reads this style back from the context to measure the texts, so it has to be
    // set before the rows are drawn.
    context->SetTextStyle(GetPartInfo().textStyle);
    context->SetTextColor(TKRColorRGB16(0, 0, 0));
    TKRRect bounds;
    GetLocalBounds(bounds);
    if (fRoot) {
        // Starting at -1 makes the first item with a row number 0, whether that is the root or its
        // first child.
        int32_t row = -1;
        DrawItemEditor(context, fRoot, row, 0, bounds.right - bounds.left);
    }
    if (fDrawColumnLines)
        for (uint32_t c = 1; c < fColumnStarts.GetCount(); ++c) {
            const int32_t x = fColumnStarts[c] - kColumnLineOffset;
            context->DrawLine(x, bounds.top, x, bounds.bottom);
        }
    // The frame comes after the rows so that their bars do not cover it, and the pen and
    // transparency found here are put back behind it.
    uint32_t mode = 0, pattern = 0, width = 0;
    TKRColorRGB16 pen;
    context->GetPen(mode, pattern, width, pen);
    const float transparency = context->GetTransparency();
    context->SetPen(4, 0, 1, KFSchemeRoleColor(kFrameRole));
    TKRRect visible;
    GetVisibleRectInParent(visible);
    context->FrameRect(visible);
    context->SetPen(mode, pattern, width, pen);
    context->SetTransparency(transparency);
}

void TKFHierarchicalListPart::DrawItemEditor(IKRGraphicContext* context,
                                             THierarchicalListItem* item, int32_t& row,
                                             int32_t depth, int32_t right)
{
    const bool shown = item->shown != 0;
    // Row is shared by the whole walk and moves on with the children, so the item's own number is
    // kept apart for its triangle and tree line.
    const int32_t own = shown ? ++row : row;
    if (shown) {
        DrawRowEditor(context, item, own, depth, right);
        if (depth > 0) {
            context->SetPenColor(KFSchemeRoleColor(kTreeLineRole));
            const int32_t y = RowTop(own) + kRow / 2;
            // Starts at the x of the parent's vertical line, which stands one step beyond the
            // parent's depth.
            context->DrawLine(kStep * depth, y, kStep * depth + 4, y);
        }
    }
    if (!item->ShowsExpander())
        return;
    if (shown) {
        TKRUIImageDisplay& image =
            fImages[item->expanded ? KFHierarchicalExpanded : KFHierarchicalCollapsed];
        image.Draw(context, THierarchicalListItem::EditorExpanderRect(&image, own, depth), nullptr);
    }
    if (!item->expanded || !item->HasChildren())
        return;
    int32_t beforeLast = row;
    for (uint32_t i = 0; i < item->CountChildren(); ++i) {
        // Taken before the child is drawn: an open child moves row on past all its open
        // descendants, and the line has to end at the child itself.
        beforeLast = row;
        DrawItemEditor(context, item->GetChild(i), row, shown ? depth + 1 : depth, right);
    }
    if (shown) {
        // From below the triangle to the middle of the last child's row.
        context->SetPenColor(KFSchemeRoleColor(kTreeLineRole));
        const int32_t x = kStep * depth + kStep;
        // The last child lies one row below beforeLast, so its middle is 17 + 8 = 25 pixels
        // further down. With children in rows 1 and 4, the first having two of its own, beforeLast
        // is 3 and the line ends at 51 + 25 = 76, the middle of row 4.
        context->DrawLine(x, RowTop(own) + 13, x, RowTop(beforeLast) + 25);
    }
}

void TKFHierarchicalListPart::DrawRowEditor(IKRGraphicContext* context, THierarchicalListItem* item,
                                            int32_t row, int32_t depth, int32_t right)
{
    TKRSaveColors saved(context);
    const int32_t top = RowTop(row);
    const int32_t bottom = Clamp(int64_t(top) + kRow);
    // Filled over the full width first; the bar then covers all but the 5 pixels at either side,
    // which is what remains to be seen of the highlight.
    if (item->selected)
        context->FillRectWithColor(TKRRect(0, top, right, bottom),
                                   KFSchemeRoleColor(kSelectionRole));
    context->FillRectWithColor(TKRRect(kBarInset, top, right - kBarInset, bottom),
                               KFSchemeRoleColor(kBarRole));
    context->SetPen(4, 0, 1, KFSchemeRoleColor(kBarTopRole));
    context->DrawLine(kBarInset, top, right - kBarInset, top);
    context->SetPen(4, 0, 1, KFSchemeRoleColor(kBarBottomRole));
    context->DrawLine(kBarInset, bottom - 1, right - kBarInset, bottom - 1);

    TKRTextStyle style;
    context->GetTextStyle(style);
    const int32_t edge = THierarchicalListItem::EditorIndentEdge(depth);
    const uint32_t columns = fColumnStarts.GetCount();
    const uint32_t texts = item->texts.GetCount();
    for (uint32_t c = 0; c < columns && c < texts; ++c) {
        const TKRString255& text = item->texts[c];
        // Kept for FindItemAtEditor and Measure, which are given no context to measure with.
        item->textWidths[c] = static_cast<int32_t>(context->GetTextWidthWithStyle(text, style));
        // Every column moves with the level, and FindItemAtEditor counts from the same edge, so
        // the two have to change together.
        const int32_t left = Clamp(int64_t(edge) + fColumnStarts[c]);
        // The next column's start is where it stands, not moved with the level.
        const int32_t end = (c + 1 < columns && c + 1 < texts) ? fColumnStarts[c + 1] : right;
        context->DrawTextInRect(TKRRect(left, top, end, bottom), text, kTextAlignment, kTextFlags);
    }
}

// ---- the mouse

void TKFHierarchicalListPart::ShowSelectionChange(uint32_t identifier)
{
    // The row is looked up before the owner hears of the change, since the owner may then alter
    // the tree and its identifiers.
    InvalidateItem(identifier);
    BroadcastValueChanged();
    AddUpdateRect(KFUpdateNowRect);
}

void TKFHierarchicalListPart::HandleMouseDownEditor(TKFFlagPair& result, const TKRPoint& point,
                                                    TKRPlatformEvent* event)
{
    result = TKFFlagPair(false, false);
    int32_t row = -1;
    int32_t area = KFHierarchicalAreaRow;
    int32_t detail = 0;
    THierarchicalListItem* item = FindItemAt(point, row, area, detail);
    if (!item)
        return;
    result = TKFFlagPair(true, true);
    // The owner hears of the press and may let the part go meanwhile.
    TKRCountedPtr<TKFHierarchicalListPart> keep(this);
    const bool shift = event && event->modifiers.shift;
    const bool control = event && event->modifiers.control;

    if (area == KFHierarchicalAreaExpander) {
        // The state changes before the object hears of it, so children are added to an item that
        // is already open and the size below counts them.
        item->expanded = !item->expanded;
        if (item->expanded && item->object) {
            // Holds the object through the call, during which the item and its own reference may
            // go.
            TKRCountedPtr<IKFHierarchicalListItemObject> object(item->object);
            object->WillExpand(item, this);
        }
        // The children the object added moved the selection with them already; the
        // item itself may be gone.
        if (control && OwnsItem(item))
            SetBranchExpanded(item, item->expanded != 0);
        UpdateSize();
        Invalidate();
        return;
    }

    // Taken before the selection changes, because an object told of the change may remove the
    // item.
    uint32_t last = item->identifier;
    // Apart from the triangle the whole row takes the click, indent and blank parts included. A
    // plain click on a selected item reports nothing.
    if (ClickSelect(item, shift, control))
        ShowSelectionChange(last);
    // The press follows the pointer: each other item it passes over takes the click.
    while (KRInputMouseButtonDown()) {
        TKRPoint mouse = KRInputMousePosition();
        ScreenToLocalPoint(mouse);
        int32_t overRow = -1;
        THierarchicalListItem* over = FindItemAt(mouse, overRow, area, detail);
        // The same item is not clicked again while the pointer stays on it. With Control held,
        // going from item 3 to 4 and back toggles 3 a second time.
        if (!over || over->identifier == last)
            continue;
        ClickSelect(over, shift, control);
        last = over->identifier;
        ShowSelectionChange(last);
    }
    // Sent once the button is up, for the item the press ended on.
    if (event && event->clickCount == 2 && !shift && !control)
        SendItemMessage(last);
}

// ---- drags passing over

void TKFHierarchicalListPart::DragEntered(const TKRPoint& point, const TKRArray<uint32_t>& flavors)
{
    if (KFIsEditorBuild() && fRoot) {
        int32_t row = -1, area = 0, detail = 0;
        fHoverItem = FindItemAt(point, row, area, detail);
        // DragMoved looks at the deadline, so nothing is selected by resting until a further move
        // arrives.
        fHoverDeadline = KRCurrentTick() + KFHierarchicalHoverTicks;
    }
    TKFLeafPart::DragEntered(point, flavors);
}

void TKFHierarchicalListPart::DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors)
{
    if (KFIsEditorBuild() && fRoot) {
        int32_t row = -1, area = 0, detail = 0;
        THierarchicalListItem* item = FindItemAt(point, row, area, detail);
        // With a deadline of 0xFFFFFFFA and a tick of 4 the difference below is 10, so the wait
        // counts as over.
        const uint32_t now = KRCurrentTick();
        if (item != fHoverItem) {
            fHoverItem = item;
            fHoverDeadline = now + KFHierarchicalHoverTicks;
        } else if (static_cast<int32_t>(now - fHoverDeadline) > 0 && fHoverItem &&
                   !fHoverItem->selected) {
            // Compared as a difference, so that the tick count may wrap.
            TKRCountedPtr<TKFHierarchicalListPart> keep(this);
            // Resting selects this one item alone, even where several may be selected.
            DeselectAll();
            SelectItem(fHoverItem);
            const uint32_t identifier = fHoverItem->identifier;
            ShowSelectionChange(identifier);
        }
    }
    TKFLeafPart::DragMoved(point, flavors);
}

void TKFHierarchicalListPart::DragExited(const TKRArray<uint32_t>& flavors)
{
    fHoverItem = nullptr;
    TKFLeafPart::DragExited(flavors);
}

// ---- size

void TKFHierarchicalListPart::UpdateSizeEditor()
{
    int64_t height = 0;
    int64_t width = 0;
    if (fRoot)
        Measure(fRoot, 0, fColumnStarts, height, width);
    TKRPoint wanted(Clamp(width), Clamp(height));
    // The parent's size is the lower limit, so a list without items fills its parent. Without a
    // parent the content alone decides.
    if (IKFPart* parent = GetParentPtr()) {
        TKRPoint parentSize;
        parent->GetSize(parentSize);
        if (wanted.x < parentSize.x)
            wanted.x = parentSize.x;
        if (wanted.y < parentSize.y)
            wanted.y = parentSize.y;
    }
    TKRPoint size;
    GetSize(size);
    if (wanted.x != size.x || wanted.y != size.y)
        SetSize(wanted, true, true);
}

bool TKFHierarchicalListPart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                                  const TKRRect& newParentBounds, bool invalidate)
{
    if (KFIsEditorBuild()) {
        if (IKFPart* parent = GetParentPtr()) {
            TKRPoint size, parentSize;
            GetSize(size);
            parent->GetSize(parentSize);
            // Grows with the parent but does not shrink: 300 by 200 in a parent of 250 by 260
            // becomes 300 by 260. Space no longer needed is given up in UpdateSizeEditor.
            const TKRPoint larger(size.x > parentSize.x ? size.x : parentSize.x,
                                  size.y > parentSize.y ? size.y : parentSize.y);
            if (larger.x != size.x || larger.y != size.y)
                SetSize(larger, true, false);
        }
    }
    return TKFLeafPart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}
