// The string list: the strings in step with the cells, their drawing, and the edit text
// laid over a cell to edit it in place.
#include "lists/KFStringListPart.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFNodePart.h"
#include "parts/KFSchemeColor.h"

namespace {

// The lines the errors name: a new empty string, a copy of a caller's string (or cells
// for them), the strings (or cells) of SetStrings and the copies of GetStrings, editing
// without a parent, the edit text that cannot be made, and editing without an edit
// text.
constexpr int32_t kNewStringLine = 64;
constexpr int32_t kInsertedStringLine = 129;
constexpr int32_t kSetStringLine = 169;
constexpr int32_t kGotStringLine = 187;
constexpr int32_t kNoParentLine = 337;
constexpr int32_t kNoEditPartLine = 341;
constexpr int32_t kNotEditableLine = 348;

// A selected cell's background; the text is drawn over the list's own fill.
constexpr int32_t kSelectedBackRole = 18;
// Left-aligned, on one line centred vertically, the background left as it is.
constexpr uint32_t kStringAlignment = 8;
constexpr uint32_t kStringFlags = 4;

constexpr int16_t kReturnKey = 13;

const TKRDynamicString& EmptyString()
{
    static const TKRDynamicString empty;
    return empty;
}

void DeleteAll(TKRArray<TKRDynamicString*>& strings)
{
    for (uint32_t i = 0; i < strings.GetCount(); ++i)
        delete strings[i];
    strings.SetCount(0);
}

// New strings the caller has not handed on yet: deleted on every way out.
class TOwnedStrings {
public:
    TOwnedStrings() = default;
    ~TOwnedStrings() { DeleteAll(items); }
    TOwnedStrings(const TOwnedStrings&) = delete;
    TOwnedStrings& operator=(const TOwnedStrings&) = delete;

    TKRArray<TKRDynamicString*> items;
};

// An allocation that fails is raised as the list's own error at the line.
[[noreturn]] void RaiseAt(const TKRException& e, int32_t line)
{
    if (e.GetCode() == KRErrOutOfMemory)
        KRThrow(KRErrOutOfMemory, KFStringListPartSourcePath, line);
    throw e;
}

// A copy of every string appended to out (a null entry reads as an empty string); when
// one cannot be made, none stays and KRErrOutOfMemory is raised at the line.
void CopyAll(const TKRArray<TKRDynamicString*>& strings, TKRArray<TKRDynamicString*>& out,
             int32_t line)
{
    const uint32_t kept = out.GetCount();
    try {
        for (uint32_t i = 0; i < strings.GetCount(); ++i) {
            TKRDynamicString* copy =
                strings[i] ? new TKRDynamicString(*strings[i]) : new TKRDynamicString;
            if (!out.Append(copy)) {
                delete copy;
                KRThrow(KRErrOutOfMemory, KFStringListPartSourcePath, line);
            }
        }
    } catch (const TKRException& e) {
        for (uint32_t i = kept; i < out.GetCount(); ++i)
            delete out[i];
        out.SetCount(kept);
        RaiseAt(e, line);
    }
}

// The number of cells for an array of strings.
int32_t CellsFor(const TKRArray<TKRDynamicString*>& strings)
{
    const uint32_t count = strings.GetCount();
    if (count > static_cast<uint32_t>(INT32_MAX))
        KRThrow(KRErrOutOfMemory, KFStringListPartSourcePath, kInsertedStringLine);
    return static_cast<int32_t>(count);
}

} // namespace

const char TKFStringListPart::kClassName[] = "TKFStringListPart";

TKFStringListPart::TKFStringListPart() : fEditedCell(-1) {}

void TKFStringListPart::Create(TKRCountedPtr<TKFStringListPart>& out)
{
    TKRCountedPtrOut<TKFStringListPart>(&out).AdoptNew(new TKFStringListPart);
}

TKFStringListPart::~TKFStringListPart()
{
    DeleteAll(fStrings);
    // An edit text that outlives the list must not tell it anything more.
    if (fEditPart)
        fEditPart->RemoveListener(AsResponder());
    fEditPart = nullptr;
}

const char* TKFStringListPart::GetClassName() { return kClassName; }

const TKRString& TKFStringListPart::GetString(int32_t cell) const
{
    return IsString(cell) ? *fStrings[static_cast<uint32_t>(cell)] : EmptyString();
}

// ---- drawing

void TKFStringListPart::DrawCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                                 bool selected)
{
    if (!context)
        return;
    TKRSaveFont savedFont(context);
    TKRSaveColors savedColors(context);
    const TKRTextStyle style = GetPartInfo().textStyle;
    if (selected)
        context->SetBackColor(KFSchemeRoleColor(kSelectedBackRole));
    context->SetTextStyle(style);
    context->DrawTextInRect(cellRect, GetString(cell), kStringAlignment, kStringFlags);
}

// ---- the strings in step with the cells

void TKFStringListPart::ReserveStrings(uint32_t count, int32_t line)
{
    try {
        const uint32_t needed = KRArrayAddSizes(fStrings.GetCount(), count);
        if (needed > fStrings.GetCapacity() && !fStrings.SetCapacity(needed))
            KRThrow(KRErrOutOfMemory, KFStringListPartSourcePath, line);
    } catch (const TKRException& e) {
        RaiseAt(e, line);
    }
}

void TKFStringListPart::InsertOwned(uint32_t at, TKRArray<TKRDynamicString*>& strings)
{
    const uint32_t old = fStrings.GetCount();
    const uint32_t count = strings.GetCount();
    if (at > old)
        at = old;
    // The room is reserved: the count grows without allocating.
    fStrings.SetCount(old + count);
    for (uint32_t i = old; i-- > at;)
        fStrings[i + count] = fStrings[i];
    for (uint32_t i = 0; i < count; ++i)
        fStrings[at + i] = strings[i];
    strings.SetCount(0);
}

KRErr TKFStringListPart::InsertListCells(int32_t at, int32_t count, bool redraw)
{
    const int32_t before = GetCellCount();
    const int32_t first = ClampInsertionIndex(at);
    try {
        return TKFListPart::InsertCells(at, count, redraw);
    } catch (...) {
        // Raised on the way out (by the redraw, say) with the cells in: they go again.
        const int32_t added = GetCellCount() - before;
        if (added > 0)
            TKFListPart::RemoveCells(first, added, false);
        throw;
    }
}

KRErr TKFStringListPart::InsertCells(int32_t at, int32_t count, bool redraw)
{
    if (count <= 0)
        return TKFListPart::InsertCells(at, count, redraw);
    // Where the list puts the cells, so that strings and cells stay in step.
    const uint32_t first = static_cast<uint32_t>(ClampInsertionIndex(at));
    // The strings and their room first: cells come only when their strings can.
    TOwnedStrings fresh;
    try {
        ReserveStrings(static_cast<uint32_t>(count), kNewStringLine);
        if (!fresh.items.SetCapacity(static_cast<uint32_t>(count)))
            KRThrow(KRErrOutOfMemory, KFStringListPartSourcePath, kNewStringLine);
        for (int32_t i = 0; i < count; ++i)
            fresh.items.Append(new TKRDynamicString);
    } catch (const TKRException& e) {
        RaiseAt(e, kNewStringLine);
    }
    const KRErr code = InsertListCells(at, count, redraw);
    if (code == KRNoErr)
        InsertOwned(first, fresh.items);
    return code;
}

void TKFStringListPart::DropStrings(int32_t first, int32_t removed, bool all)
{
    if (all) {
        DeleteAll(fStrings);
    } else {
        const uint32_t from = static_cast<uint32_t>(first);
        const uint32_t to = from + static_cast<uint32_t>(removed);
        for (uint32_t i = from; i < to && i < fStrings.GetCount(); ++i)
            delete fStrings[i];
        fStrings.RemoveElements(from, static_cast<uint32_t>(removed));
    }
    if (fEditedCell >= first && fEditedCell - first < removed) {
        EndEditWithoutCommit();
    } else if (fEditedCell >= first + removed) {
        fEditedCell -= removed;
        PlaceEditPart(fEditedCell);
    }
}

KRErr TKFStringListPart::RemoveCells(int32_t at, int32_t count, bool redraw)
{
    // The cells the list's own rule removes: all of them for -1 or a count of at least
    // the cell count, otherwise the range from the clamped index to at most the end.
    const int32_t cells = GetCellCount();
    const bool all = count == -1 || count >= cells;
    const int32_t first = all ? 0 : ClampInsertionIndex(at);
    int32_t removed = all ? cells : (count > cells - first ? cells - first : count);
    if (removed < 0)
        removed = 0;
    KRErr code = KRNoErr;
    try {
        code = TKFListPart::RemoveCells(at, count, redraw);
    } catch (...) {
        // Raised on the way out with the cells gone: their strings go too.
        if (removed > 0 && GetCellCount() == cells - removed)
            DropStrings(first, removed, all);
        throw;
    }
    if (code == KRNoErr && removed > 0)
        DropStrings(first, removed, all);
    return code;
}

void TKFStringListPart::InsertStrings(int32_t at, const TKRArray<TKRDynamicString*>& strings,
                                      bool redraw)
{
    const int32_t count = CellsFor(strings);
    const uint32_t first = static_cast<uint32_t>(ClampInsertionIndex(at));
    // Copies and room first: nothing changes when they cannot be had.
    TOwnedStrings copies;
    CopyAll(strings, copies.items, kInsertedStringLine);
    ReserveStrings(copies.items.GetCount(), kInsertedStringLine);
    const KRErr code = InsertListCells(at, count, redraw);
    if (code != KRNoErr)
        KRThrow(code, KFStringListPartSourcePath, kInsertedStringLine);
    InsertOwned(first, copies.items);
}

void TKFStringListPart::SetStrings(const TKRArray<TKRDynamicString*>& strings, bool redraw)
{
    // The edit text would otherwise stay over a cell of the old strings and write its
    // text into the new string at that index when it resigns.
    if (fEditedCell != -1)
        EndEditWithoutCommit();
    const int32_t count = CellsFor(strings);
    TOwnedStrings copies;
    CopyAll(strings, copies.items, kSetStringLine);
    KRErr code = KRNoErr;
    try {
        code = TKFListPart::RemoveCells(0, -1, redraw);
    } catch (...) {
        if (GetCellCount() == 0)
            DeleteAll(fStrings);
        throw;
    }
    if (code != KRNoErr)
        KRThrow(code, KFStringListPartSourcePath, kSetStringLine);
    // From here a failure leaves the list empty.
    DeleteAll(fStrings);
    code = InsertListCells(0, count, redraw);
    if (code != KRNoErr)
        KRThrow(code, KFStringListPartSourcePath, kSetStringLine);
    fStrings.Swap(copies.items);
}

void TKFStringListPart::GetStrings(TKRArray<TKRDynamicString*>& out)
{
    CopyAll(fStrings, out, kGotStringLine);
}

// ---- editing

void TKFStringListPart::PlaceEditPart(int32_t cell)
{
    if (!fEditPart)
        return;
    TKRRect rect;
    GetCellRect(cell, rect);
    LocalToParentRect(rect);
    fEditPart->SetBounds(rect, true, true);
}

void TKFStringListPart::CommitEdit()
{
    if (!fEditPart || !IsString(fEditedCell))
        return;
    TKRDynamicString text;
    fEditPart->GetValueAsString(text);
    TKRDynamicString& string = *fStrings[static_cast<uint32_t>(fEditedCell)];
    if (text == string)
        return;
    string = text;
    ReceiveMessage(KFPartMessageStringChanged, AsResponder(), 0);
}

void TKFStringListPart::ResignEditPartDetached()
{
    if (!fEditPart || !fEditPart->IsFirstResponder())
        return;
    // Detached for the call: the edit text's 5 and 57 meanwhile are not ours to handle.
    TKRCountedPtr<TKFEditTextPart> held(fEditPart.Get());
    fEditPart = nullptr;
    try {
        KFAskFirstResponderToResign(held->AsResponder());
    } catch (...) {
        fEditPart = held;
        throw;
    }
    fEditPart = held;
}

void TKFStringListPart::EndEditWithoutCommit()
{
    ResignEditPartDetached();
    if (fEditPart)
        fEditPart->SetShown(false, false);
    fEditedCell = -1;
}

void TKFStringListPart::MakeEditPart()
{
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent || !parent->IsNodePart())
        KRThrow(KRErrBadParameter, KFStringListPartSourcePath, kNoParentLine);
    TKRCountedPtr<TKFEditTextPart> made;
    try {
        TKFEditTextPart::Create(made);
    } catch (const TKRException& e) {
        RaiseAt(e, kNoEditPartLine);
    }
    if (!made)
        KRThrow(KRErrOutOfMemory, KFStringListPartSourcePath, kNoEditPartLine);
    made->SetShown(false, false);
    // The editor is the list's tool, not part of the tree a window writes.
    made->SetPersistent(false);
    // Right after the list, so that it lies above it.
    auto* node = static_cast<TKFNodePart*>(parent);
    node->InsertChild(made.Get(), this);
    try {
        made->AddListener(AsResponder());
    } catch (...) {
        // No editor the list does not hear from stays behind.
        node->RemoveChild(made.Get());
        throw;
    }
    fEditPart = made;
}

void TKFStringListPart::BeginEdit(int32_t cell)
{
    if (!IsString(cell))
        return;
    if (!fEditPart)
        MakeEditPart();
    if (!fEditPart)
        KRThrow(KRErrBadParameter, KFStringListPartSourcePath, kNotEditableLine);
    if (IsString(fEditedCell)) {
        CommitEdit();
        ResignEditPartDetached();
    }
    // Nothing is edited until the editor stands over the new cell with the focus.
    fEditedCell = -1;
    TKRCountedPtr<TKFEditTextPart> edit(fEditPart.Get());
    try {
        PlaceEditPart(cell);
        edit->SetValueAsString(*fStrings[static_cast<uint32_t>(cell)], false);
        edit->SetShown(true, false);
        edit->BecomeFirstResponder();
    } catch (...) {
        edit->SetShown(false, false);
        throw;
    }
    fEditedCell = cell;
}

void TKFStringListPart::HandleDoubleClick(const TKRPoint& point, int32_t cell)
{
    TKFListPart::HandleDoubleClick(point, cell);
    BeginEdit(cell);
    if (!fEditPart || fEditedCell != cell)
        return;
    // The click again, now for the edit text, so that the caret lands under it: the
    // point in the edit text's own coordinates.
    TKRPoint where = point;
    LocalToRootPoint(where);
    fEditPart->RootToLocalPoint(where);
    TKRPlatformEvent event;
    event.where = where;
    event.globalWhere = point;
    LocalToScreenPoint(event.globalWhere);
    event.clickCount = 1;
    event.modifiers = KRInputModifierState();
    event.time = KRCurrentTick();
    TKFFlagPair result;
    TKRCountedPtr<TKFEditTextPart> held(fEditPart.Get());
    held->HandleMouseDown(result, where, &event);
}

void TKFStringListPart::SelectCell(int32_t cell, bool selected, bool redraw)
{
    TKFListPart::SelectCell(cell, selected, redraw);
    if (fEditPart && fEditPart->IsShown()) {
        // Its end of editing, while it resigns, is what commits its text.
        TKRCountedPtr<TKFEditTextPart> held(fEditPart.Get());
        if (held->IsFirstResponder())
            KFAskFirstResponderToResign(held->AsResponder());
        held->SetShown(false, false);
    }
    fEditedCell = -1;
}

bool TKFStringListPart::HandleCommandKey(TKRPlatformEvent* event)
{
    int32_t first = 0;
    if (event && event->character == kReturnKey && FindNextSelected(first)) {
        BeginEdit(first);
        if (fEditPart && fEditedCell == first)
            fEditPart->HookSlot25(1);
        return true;
    }
    return TKFListPart::HandleCommandKey(event);
}

uint8_t TKFStringListPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (fEditPart && sender == fEditPart->AsResponder()) {
        switch (code) {
        case KFPartMessageValueChanged:
            CommitEdit();
            return 1;
        case KFPartMessageEditingEnds:
            fEditPart->SetShown(false, false);
            fEditedCell = -1;
            BecomeFirstResponder();
            return 1;
        default:
            break;
        }
    }
    return TKFListPart::HandleMessage(code, sender, data);
}

void TKFStringListPart::Disconnect()
{
    if (fEditPart) {
        fEditPart->RemoveListener(AsResponder());
        fEditPart = nullptr;
    }
    fEditedCell = -1;
    TKFListPart::Disconnect();
}
