// The name list (names in step with the cells, their drawing, the 'str ' value) and the
// ruled list (rules and a frame over the list's drawing).
#include "lists/KFNameListPart.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFSchemeColor.h"

int32_t g_KFRuledListRuleColor = 24;
int32_t g_KFRuledListFrameColor = 25;

namespace {

// The name list's derived colours.
constexpr int32_t kTopLineRole = 22;
constexpr int32_t kCellFillRole = 23;
constexpr int32_t kBottomLineRole = 24;
constexpr int32_t kFrameRole = 25;
constexpr int32_t kTextRole = 31;

// The name stands this far inside the cell on either side; the list's selection shows
// in the margins.
constexpr int32_t kTextInset = 5;

// Left-aligned, on one line centred vertically, the background left as it is.
constexpr uint32_t kNameAlignment = 1;
constexpr uint32_t kNameFlags = 4;

const TKRDynamicString& EmptyName()
{
    static const TKRDynamicString empty;
    return empty;
}

void SetLinePen(IKRGraphicContext* context, int32_t role)
{
    context->SetPen(KRPenModeCopy, KRPenPatternSolid, 1, KFSchemeRoleColor(role));
}

} // namespace

// ---- the name list

const char TKFNameListPart::kClassName[] = "TKFNameListPart";

TKFNameListPart::TKFNameListPart() = default;

void TKFNameListPart::Create(TKRCountedPtr<TKFNameListPart>& out)
{
    TKRCountedPtrOut<TKFNameListPart>(&out).AdoptNew(new TKFNameListPart);
}

TKFNameListPart::~TKFNameListPart() = default;

const char* TKFNameListPart::GetClassName() { return kClassName; }

const TKRString& TKFNameListPart::GetName(int32_t cell) const
{
    if (cell < 0 || static_cast<uint32_t>(cell) >= fNames.GetCount())
        return EmptyName();
    return fNames[static_cast<uint32_t>(cell)];
}

KRErr TKFNameListPart::InsertCells(int32_t at, int32_t count, bool redraw)
{
    // The list takes no cells for a count below 1.
    if (count <= 0)
        return TKFListPart::InsertCells(at, count, redraw);
    // Where the list puts the cells, so that names and cells stay in step.
    const uint32_t first = static_cast<uint32_t>(ClampInsertionIndex(at));
    const uint32_t oldCount = fNames.GetCount();
    try {
        // All the room at once: a count that cannot be held fails before any name moves.
        const uint32_t needed = KRArrayAddSizes(oldCount, static_cast<uint32_t>(count));
        if (needed > fNames.GetCapacity() && !fNames.SetCapacity(needed))
            return KRErrOutOfMemory;
        const TKRDynamicString empty;
        for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i)
            if (!fNames.InsertAt(first + i, empty)) {
                fNames.RemoveElements(first, i);
                return KRErrOutOfMemory;
            }
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        fNames.RemoveElements(first, fNames.GetCount() - oldCount);
        return KRErrOutOfMemory;
    }
    const int32_t before = GetCellCount();
    KRErr code = KRNoErr;
    try {
        code = TKFListPart::InsertCells(at, count, redraw);
    } catch (...) {
        // Raised (by the redraw, say): cells that came in go again, with their names.
        fNames.RemoveElements(first, static_cast<uint32_t>(count));
        const int32_t added = GetCellCount() - before;
        if (added > 0)
            TKFListPart::RemoveCells(static_cast<int32_t>(first), added, false);
        throw;
    }
    // Cells that did not come take their names with them.
    if (code != KRNoErr)
        fNames.RemoveElements(first, static_cast<uint32_t>(count));
    return code;
}

KRErr TKFNameListPart::RemoveCells(int32_t at, int32_t count, bool redraw)
{
    // The list's own rule: -1 or at least the cell count empties it; otherwise the range
    // starts in the list and stops at its end.
    const int32_t cells = GetCellCount();
    if (count == -1 || count >= cells) {
        fNames.RemoveElements(0, fNames.GetCount());
    } else {
        const int32_t first = ClampInsertionIndex(at);
        const int32_t removed = count > cells - first ? cells - first : count;
        if (removed > 0)
            fNames.RemoveElements(static_cast<uint32_t>(first), static_cast<uint32_t>(removed));
    }
    return TKFListPart::RemoveCells(at, count, redraw);
}

void TKFNameListPart::SetNames(const TKRClassArray<TKRDynamicString>& names)
{
    RemoveCells(0, -1, false);
    TKRClassArray<TKRDynamicString> copy(names);
    if (copy.GetCount() != names.GetCount())
        return;
    // A list cannot hold more cells than this; the rest of the names would have none.
    if (copy.GetCount() > static_cast<uint32_t>(INT32_MAX))
        copy.RemoveElements(static_cast<uint32_t>(INT32_MAX), copy.GetCount() - INT32_MAX);
    // The names go in with the cells: a failure leaves neither.
    fNames.Swap(copy);
    try {
        if (TKFListPart::InsertCells(0, static_cast<int32_t>(fNames.GetCount()), true) == KRNoErr)
            return;
    } catch (...) {
        if (GetCellCount() == 0)
            fNames.RemoveElements(0, fNames.GetCount());
        throw;
    }
    fNames.RemoveElements(0, fNames.GetCount());
}

void TKFNameListPart::GetValue(void* value, uint32_t type)
{
    if (type != KFValueTypeString) {
        TKFListPart::GetValue(value, type);
        return;
    }
    int32_t first = 0;
    if (value && FindNextSelected(first))
        *static_cast<TKRString*>(value) = GetName(first);
}

void TKFNameListPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeString) {
        TKFListPart::SetValue(value, type, invalidate, notify);
        return;
    }
    if (value) {
        const TKRString& name = *static_cast<const TKRString*>(value);
        int32_t first = -1, last = -1;
        GetSelectionRange(first, last);
        for (int32_t cell = first; cell >= 0 && cell <= last; ++cell)
            if (static_cast<uint32_t>(cell) < fNames.GetCount())
                fNames[static_cast<uint32_t>(cell)] = name;
    }
    if (invalidate)
        Invalidate();
    if (notify)
        BroadcastValueChanged();
}

void TKFNameListPart::DrawCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                               bool selected)
{
    const TKRRect text(cellRect.left + kTextInset, cellRect.top, cellRect.right - kTextInset,
                       cellRect.bottom);
    TKFListPart::DrawCell(context, text, cell, selected);
    if (!context)
        return;
    TKRSaveColors savedColors(context);
    TKRSaveFont savedFont(context);
    TKRSavePen savedPen(context);
    context->FillRectWithColor(text, KFSchemeRoleColor(kCellFillRole));
    context->SetTextColor(KFSchemeRoleColor(kTextRole));
    context->DrawTextInRect(text, GetName(cell), kNameAlignment, kNameFlags);
    SetLinePen(context, kTopLineRole);
    context->DrawLine(text.left, text.top, text.right, text.top);
    SetLinePen(context, kBottomLineRole);
    context->DrawLine(text.left, text.bottom - 1, text.right, text.bottom - 1);
}

void TKFNameListPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFListPart::DrawContent(context, update);
    if (!context)
        return;
    TKRSavePen savedPen(context);
    SetLinePen(context, kFrameRole);
    // The visible rectangle in the parent, framed where the context draws: in the
    // part's own coordinates.
    TKRRect frame;
    GetVisibleRectInParent(frame);
    ParentToLocalRect(frame);
    context->FrameRect(frame);
}

// ---- the ruled list

const char TKFRuledListPart::kClassName[] = "TKFRuledListPart";

TKFRuledListPart::TKFRuledListPart() = default;

void TKFRuledListPart::Create(TKRCountedPtr<TKFRuledListPart>& out)
{
    TKRCountedPtrOut<TKFRuledListPart>(&out).AdoptNew(new TKFRuledListPart);
}

TKFRuledListPart::~TKFRuledListPart() = default;

const char* TKFRuledListPart::GetClassName() { return kClassName; }

void TKFRuledListPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFListPart::DrawContent(context, update);
    if (!context)
        return;
    TKRSavePen savedPen(context);
    SetLinePen(context, g_KFRuledListRuleColor);
    // The cell height alone: with the cursor line the rules do not meet the cells' tops.
    const int64_t height = GetCellHeight();
    for (int64_t y = update.top / height * height; y < update.bottom; y += height)
        context->DrawLine(update.left, static_cast<int32_t>(y), update.right,
                          static_cast<int32_t>(y));
    context->SetPenColor(KFSchemeRoleColor(g_KFRuledListFrameColor));
    TKRRect bounds;
    GetLocalBounds(bounds);
    context->FrameRect(bounds);
}
