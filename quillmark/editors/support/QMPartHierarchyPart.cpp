// The hierarchy list's model, record and drawing.
#include "editors/support/QMPartHierarchyPart.h"

#include <cstdio>

#include "KRErrors.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFScrollPart.h"
#include "parts/KFNodePart.h"
#include "windows/KFBaseWindow.h"

namespace {

// One line, centred in the row's height.
constexpr uint32_t kOneLineCentred = 4;

constexpr const char* kSourcePath = "quillmark/editors/support/QMPartHierarchyPart";
constexpr uint8_t kValueChanged = 5;

// The cast is sound only because IsNodePart has answered first; a null part or a plain leaf gives
// null, which callers read as having no children.
TKFNodePart* AsNode(TKFLeafPart* part)
{
    return part && part->IsNodePart() ? static_cast<TKFNodePart*>(part) : nullptr;
}

// An empty container counts as childless, so DrawRow gives it no disclosure icon.
bool HoldsChildren(TKFLeafPart* part)
{
    TKFNodePart* node = AsNode(part);
    return node && node->GetChildren().GetCount() > 0;
}

// Compares addresses, not contents, and returns the first match or -1. The collapsed and selected
// lists are both searched this way, one step per entry.
int32_t Find(const TKRCountedPtrArray<TKFLeafPart>& list, TKFLeafPart* part)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == part)
            return int32_t(i);
    return -1;
}

// Edges are half open, so rectangles that merely touch do not meet: a row spanning 0 to 20 misses
// an update that starts at 20.
bool Meets(const TKRRect& a, const TKRRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

const char TQMPartHierarchyPart::kClassName[] = "TQMPartHierarchyPart";

// For the pressed and insertion rows -1 means none, since 0 is the root's row. The column stops
// start empty, so DrawRow draws names alone until Relayout or the record supplies stops.
TQMPartHierarchyPart::TQMPartHierarchyPart()
    : fColumnLines(1), fRowHeight(QMHierarchyRowHeight), fIndent(QMHierarchyIndent),
      fNameLeft(QMHierarchyNameLeft), fIconLeft(QMHierarchyIconLeft), fFixedColumns(0),
      fSelectionColor(0, 0, 0xFFFF), fPressedRow(-1), fInsertionRow(-1), fInsertionDepth(-1)
{
    fCollapsedIcon.SetImageID(QMHierarchyCollapsedIconID, KRNoTintIndex, 1.0f, 1.0f);
    fCollapsedPressedIcon.SetImageID(QMHierarchyCollapsedPressedIconID, KRNoTintIndex, 1.0f, 1.0f);
    fExpandedIcon.SetImageID(QMHierarchyExpandedIconID, KRNoTintIndex, 1.0f, 1.0f);
    fExpandedPressedIcon.SetImageID(QMHierarchyExpandedPressedIconID, KRNoTintIndex, 1.0f, 1.0f);
}

TQMPartHierarchyPart::~TQMPartHierarchyPart() = default;

void TQMPartHierarchyPart::Create(TKRCountedPtr<TQMPartHierarchyPart>& out)
{
    TKRCountedPtrOut<TQMPartHierarchyPart>(&out).AdoptNew(new TQMPartHierarchyPart);
}

const char* TQMPartHierarchyPart::GetClassName() { return kClassName; }

// Drops the counted references to the shown tree, so a disconnected list no longer keeps its parts
// alive. There is no relayout here, unlike in SetRoot.
void TQMPartHierarchyPart::Disconnect()
{
    TKFLeafPart::Disconnect();
    fRoot = nullptr;
    fCollapsed.Clear();
    fSelected.Clear();
}

// ---- the tree and its rows

void TQMPartHierarchyPart::SetRoot(TKFLeafPart* root)
{
    // Setting the same root again does nothing and keeps the collapsed and selected parts. After a
    // change inside the tree, call Relayout instead, or the height stays that of the old rows.
    if (root == fRoot.Get())
        return;
    fRoot = root;
    fCollapsed.Clear();
    fSelected.Clear();
    Relayout();
    Invalidate();
}

void TQMPartHierarchyPart::Relayout()
{
    std::vector<QMHierarchyRow> rows;
    GetRows(rows);
    TKRPoint size;
    GetSize(size);
    // The height follows the visible rows, so 7 rows of 20 make 140, and a list without a root
    // gets height 0. The width is left as it was.
    SetSize(TKRPoint(size.x, fRowHeight * int32_t(rows.size())), true, false);
    // The size changed without notification: a scroller holding the list is told here,
    // or its range would stay that of the first layout.
    if (auto* scroller = dynamic_cast<TKFScrollPart*>(GetParentLeafPtr()))
        scroller->RecalcContentBounds(true);
    // Stops read from the record win over the computed ones.
    if (fFixedColumns)
        return;
    GetSize(size);
    // A list 300 wide gets the stops 0, 150 and 170. Stops dragged by the user are replaced here
    // too, unless the record fixed them.
    SetColumnStops({0, size.x / 2, size.x / 2 + QMHierarchyDescriptionGap});
}

// Depth first, parent before children. A collapsed container keeps its own row but hides
// everything below it: a root holding a collapsed A and a leaf B gives the root at depth 0, then A
// and B at depth 1.
void TQMPartHierarchyPart::CollectRows(TKFLeafPart* part, int32_t depth,
                                       std::vector<QMHierarchyRow>& rows)
{
    rows.push_back({part, depth});
    TKFNodePart* node = AsNode(part);
    if (!node || IsCollapsed(part))
        return;
    TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i])
            CollectRows(children[i], depth + 1, rows);
}

// Nothing is cached: rows are built afresh on each call, so row numbers follow the tree and the
// collapsed list at once. The entries are plain pointers, so do not keep them across a change to
// the tree.
void TQMPartHierarchyPart::GetRows(std::vector<QMHierarchyRow>& rows)
{
    rows.clear();
    if (fRoot)
        CollectRows(fRoot.Get(), 0, rows);
}

TKFLeafPart* TQMPartHierarchyPart::GetPartAtRow(int32_t row, int32_t* depth)
{
    std::vector<QMHierarchyRow> rows;
    GetRows(rows);
    if (depth)
        *depth = -1;
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (row < 0 || size_t(row) >= rows.size())
        return nullptr;
    if (depth)
        *depth = rows[size_t(row)].depth;
    return rows[size_t(row)].part;
}

int32_t TQMPartHierarchyPart::GetRowOfPart(TKFLeafPart* part)
{
    std::vector<QMHierarchyRow> rows;
    GetRows(rows);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].part == part)
            return int32_t(i);
    return -1;
}

// ---- collapsed and selected

void TQMPartHierarchyPart::ToggleCollapsed(TKFLeafPart* part)
{
    if (!part)
        return;
    // Removes the part when listed and appends it otherwise. Selected parts hidden by collapsing
    // stay selected, as fSelected is not touched.
    const int32_t at = Find(fCollapsed, part);
    if (at >= 0)
        fCollapsed.RemoveElements(uint32_t(at), 1);
    else if (!fCollapsed.Append(part))
        KR_THROW(KRErrOutOfMemory);
    // Collapsing changes the number of rows, so the height must be worked out again before the
    // redraw.
    Relayout();
    Invalidate();
}

bool TQMPartHierarchyPart::IsCollapsed(TKFLeafPart* part) const
{
    return Find(fCollapsed, part) >= 0;
}

void TQMPartHierarchyPart::SetCollapsed(const TKRCountedPtrArray<TKFLeafPart>& collapsed)
{
    fCollapsed = collapsed;
    Relayout();
    Invalidate();
}

void TQMPartHierarchyPart::ToggleSelected(TKFLeafPart* part)
{
    if (!part)
        return;
    // Here and in AddSelected a part is looked up before it is appended, so fSelected never names
    // one twice and a single removal deselects it.
    const int32_t at = Find(fSelected, part);
    if (at >= 0)
        fSelected.RemoveElements(uint32_t(at), 1);
    else if (!fSelected.Append(part))
        KR_THROW(KRErrOutOfMemory);
    // Selection changes no row positions, so a redraw is enough and no layout is needed.
    Invalidate();
}

void TQMPartHierarchyPart::AddSelected(TKFLeafPart* part)
{
    if (!part || IsSelected(part))
        return;
    if (!fSelected.Append(part))
        KR_THROW(KRErrOutOfMemory);
    Invalidate();
}

void TQMPartHierarchyPart::ClearSelected()
{
    if (fSelected.GetCount() == 0)
        return;
    fSelected.Clear();
    Invalidate();
}

bool TQMPartHierarchyPart::IsSelected(TKFLeafPart* part) const
{
    return Find(fSelected, part) >= 0;
}

// The methods that change the selection do not report it. The caller does so once after its last
// change, so clearing and then adding reaches the listeners as one message.
void TQMPartHierarchyPart::ReportSelection()
{
    // To the listeners only: the window is one, and the chain would reach it twice.
    KFNotifyListeners(this, kValueChanged, this, 0);
}

// ---- columns and feedback

void TQMPartHierarchyPart::SetColumnStops(const std::vector<int32_t>& stops)
{
    // Leaves fFixedColumns alone, so a later Relayout may still replace these stops.
    if (!fColumnStops.SetCount(uint32_t(stops.size())))
        KR_THROW(KRErrOutOfMemory);
    for (size_t i = 0; i < stops.size(); ++i)
        fColumnStops[uint32_t(i)] = stops[i];
}

void TQMPartHierarchyPart::SetPressedRow(int32_t row)
{
    if (row == fPressedRow)
        return;
    // Both the row that loses the pressed state and the one that gains it are invalidated; -1
    // stands for no row and is skipped.
    const int32_t rows[2] = {fPressedRow, row};
    fPressedRow = row;
    for (int32_t r : rows)
        if (r >= 0)
            InvalidateRect(
                TKRRect(fIconLeft, r * fRowHeight, fNameLeft, r * fRowHeight + fRowHeight));
}

void TQMPartHierarchyPart::SetInsertion(int32_t row, int32_t depth)
{
    TKRPoint size;
    GetSize(size);
    auto line = [&](int32_t r) {
        // The strip must cover the line DrawContent draws 3 above the row's bottom. For row 2 the
        // bottom is 60, the strip runs from 56 to 58 and the line lies at 57. Change both
        // together.
        const int32_t bottom = (r + 1) * fRowHeight;
        InvalidateRect(TKRRect(0, bottom - 4, size.x, bottom - 2));
    };
    if (fInsertionRow >= 0)
        line(fInsertionRow);
    fInsertionRow = row;
    // Without a row the depth is forced to -1 as well, so no stale depth outlives the line.
    fInsertionDepth = row >= 0 ? depth : -1;
    if (fInsertionRow >= 0)
        line(fInsertionRow);
}

// Starts at the parent and returns the nearest enclosing base window. The drop code compares this
// with a drag's source to tell its own drags from foreign ones.
TKFLeafPart* TQMPartHierarchyPart::GetOwnWindow()
{
    for (TKFLeafPart* p = GetParentLeafPtr(); p; p = p->GetParentLeafPtr())
        if (dynamic_cast<TKFBaseWindow*>(p))
            return p;
    return nullptr;
}

TKRDynamicString TQMPartHierarchyPart::IDText(int32_t id)
{
    char text[16];
    // The comparison is signed, so negative IDs are also shown as decimals. The longest,
    // -2147483648, takes 12 bytes with its terminator and fits the buffer. 0x50726F70 is shown as
    // Prop, high byte first.
    if (id < 0x41414141) {
        std::snprintf(text, sizeof text, "%ld", long(id));
    } else {
        const uint32_t u = uint32_t(id);
        text[0] = char(u >> 24);
        text[1] = char(u >> 16);
        text[2] = char(u >> 8);
        text[3] = char(u);
        text[4] = 0;
    }
    return TKRDynamicString(text);
}

// ---- the record

uint32_t TQMPartHierarchyPart::GetSectionKey() { return KFCode("PHry"); }

void TQMPartHierarchyPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    // The count must come before the stops, because 'CSrt' carries no length of its own and takes
    // it from fColumnStops.
    case KFCode("NClm"): {
        const int32_t count = KRReadTokenLong(stream);
        if (count < 0)
            KRThrow(KRErrBadFormat, kSourcePath, __LINE__);
        const uint32_t before = fColumnStops.GetCount();
        if (!fColumnStops.SetCount(uint32_t(count)))
            KR_THROW(KRErrOutOfMemory);
        // Only the stops added by the new count are zeroed; those already there keep their values.
        for (uint32_t i = before; i < fColumnStops.GetCount(); ++i)
            fColumnStops[i] = 0;
        return;
    }
    case KFCode("CSrt"): {
        const uint32_t count = fColumnStops.GetCount();
        // The values go through a scratch array, so fColumnStops changes only once the whole array
        // has been read.
        TKRArray<int32_t> stops;
        if (!stops.SetCount(count))
            KR_THROW(KRErrOutOfMemory);
        KRReadTokenLongArray(stream, int32_t(count), stops.GetStorage());
        for (uint32_t i = 0; i < count; ++i)
            fColumnStops[i] = stops[i];
        // From here on Relayout leaves the stops alone.
        fFixedColumns = 1;
        return;
    }
    case KFCode("DrwL"):
        fColumnLines = KRReadTokenBool(stream) ? 1 : 0;
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TQMPartHierarchyPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    const int32_t count = int32_t(fColumnStops.GetCount());
    // The order matters to ReadToken: count first, then stops. Computed stops are written like
    // recorded ones, so a list read back from them has fixed columns. Without stops neither token
    // is written.
    if (count != 0) {
        KRWriteLongToken(stream, KFCode("NClm"), count);
        KRWriteLongArrayToken(stream, KFCode("CSrt"), count, fColumnStops.GetStorage());
    }
    KRWriteBoolToken(stream, KFCode("DrwL"), fColumnLines != 0);
}

// ---- drawing

TKRRect TQMPartHierarchyPart::GetLabelRect(TKFLeafPart* part, int32_t row, int32_t depth)
{
    // StartDrag calls this outside drawing, so there may be no context. The width and font figures
    // then come from the text style directly.
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    int32_t width = 0;
    TKRFontInfo info;
    if (context) {
        context->SetTextStyle(GetPartInfo().textStyle);
        width = int32_t(context->GetTextWidth(part->GetStoredClassName()));
        context->GetFontInfo(info);
    } else {
        width = int32_t(
            KRMeasureTextWidthWithStyle(part->GetStoredClassName(), GetPartInfo().textStyle));
        KRGetFontInfoWithStyle(GetPartInfo().textStyle, info);
    }
    // With an ascent of 9 and a descent of 3 the label is 18 high and starts 1 below the row's
    // top, which centres it in 20.
    const int32_t height = info.ascent + info.descent + 6;
    const int32_t left = fNameLeft + fIndent * depth;
    const int32_t top = row * fRowHeight + (fRowHeight - height) / 2;
    return TKRRect(left, top, left + width, top + height);
}

void TQMPartHierarchyPart::DrawRow(IKRGraphicContext* context, const QMHierarchyRow& row,
                                   int32_t index)
{
    TKRPoint size;
    GetSize(size);
    const int32_t top = index * fRowHeight;
    const int32_t bottom = top + fRowHeight;
    // Only the name is indented, so the IDs and descriptions line up whatever the depth: at depth
    // 2 a name starts at 45, being 25 plus two indents of 10.
    const int32_t nameLeft = fNameLeft + fIndent * row.depth;
    TKFLeafPart* part = row.part;

    const TKRString255& name = part->GetStoredClassName();
    if (IsSelected(part)) {
        const int32_t width = int32_t(context->GetTextWidth(name));
        context->FillRectWithColor(TKRRect(nameLeft, top, nameLeft + width + 2, bottom),
                                   fSelectionColor);
        // Dark text would hardly read on the selection's blue.
        TKRColorRGB16 text(0, 0, 0);
        // The old colour is kept and put back after the name, or the ID, the description and the
        // following rows would be drawn in white as well.
        context->GetTextColor(text);
        context->SetTextColor(TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
        context->DrawTextInRect(TKRRect(nameLeft, top, size.x, bottom), name, KRTextAlignLeft,
                                kOneLineCentred);
        context->SetTextColor(text);
    } else {
        context->DrawTextInRect(TKRRect(nameLeft, top, size.x, bottom), name, KRTextAlignLeft,
                                kOneLineCentred);
    }

    const uint32_t stops = fColumnStops.GetCount();
    if (stops > 1) {
        // The ID ends where the description column begins, or at the list's right edge when there
        // are only two stops.
        const int32_t right = stops > 2 ? fColumnStops[2] : size.x;
        context->DrawTextInRect(TKRRect(fColumnStops[1], top, right, bottom),
                                IDText(part->GetPartID()), KRTextAlignLeft, kOneLineCentred);
    }
    if (stops > 2) {
        TKRDynamicString description;
        // A class without a registered kind simply shows no description.
        if (QMPartKind* kind = QMFindPartKind(TKRDynamicString(part->GetClassName())))
            kind->GetDescription(part, description);
        if (description.GetByteLength() > 0)
            context->DrawTextInRect(TKRRect(fColumnStops[2], top, size.x, bottom), description,
                                    KRTextAlignLeft, kOneLineCentred);
    }

    if (!HoldsChildren(part))
        return;
    const bool pressed = index == fPressedRow;
    TKRUIImageDisplay& icon = IsCollapsed(part) ? (pressed ? fCollapsedPressedIcon : fCollapsedIcon)
                                                : (pressed ? fExpandedPressedIcon : fExpandedIcon);
    TKRRect bounds;
    icon.GetImageBounds(bounds);
    if (!icon.HasImage()) {
        // A pending image is looked for again at each drawing.
        icon.DrawInRect(context, bounds, bounds, nullptr);
        icon.GetImageBounds(bounds);
    }
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    // An image that still has no size after the attempt above is skipped for this drawing.
    if (width <= 0 || height <= 0)
        return;
    const int32_t iconTop = top + (fRowHeight - height) / 2;
    icon.Draw(context, TKRRect(fIconLeft, iconTop, fIconLeft + width, iconTop + height), nullptr);
}

void TQMPartHierarchyPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    TKRPoint size;
    GetSize(size);
    // Set before any row is drawn, because DrawRow measures and draws its text with the context's
    // current style.
    context->SetTextStyle(GetPartInfo().textStyle);
    std::vector<QMHierarchyRow> rows;
    GetRows(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t top = int32_t(i) * fRowHeight;
        const TKRRect column(fNameLeft + fIndent * rows[i].depth, top, size.x, top + fRowHeight);
        if (Meets(column, update))
            DrawRow(context, rows[i], int32_t(i));
    }
    // Starts at 1, as the first stop is the list's left edge and gets no line. Each line lies 2
    // left of its stop, clear of the column's text.
    if (fColumnLines)
        for (uint32_t i = 1; i < fColumnStops.GetCount(); ++i)
            context->DrawLine(fColumnStops[i] - 2, 0, fColumnStops[i] - 2, size.y);
    if (fInsertionRow >= 0) {
        // The line starts at the name indent of the drop's depth, which shows the level it refers
        // to; a depth of -1 counts as 0.
        const int32_t left = fNameLeft + fIndent * (fInsertionDepth < 0 ? 0 : fInsertionDepth);
        const int32_t y = (fInsertionRow + 1) * fRowHeight - 3;
        context->DrawLine(left, y, size.x, y);
    }
}
