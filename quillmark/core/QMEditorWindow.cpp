/*
 * Supplies what resource editor windows share: raising the window, and the handling of windows
 * whose content is a list of row parts. A row comes in through LoadRow, which has FitRowToList
 * size it, is looked up by position with RowAt and goes out through CloseRow. These helpers keep
 * no state of their own; list and row come from the caller.
 */
#include "core/QMEditorWindow.h"

#include "KRString.h"
#include "parts/KFNodePart.h"

TQMEditorWindow::TQMEditorWindow() : TKFWindoidPart(KFWindoidKindDocument) {}

TQMEditorWindow::TQMEditorWindow(const TKRString& name) : TKFWindoidPart(KFWindoidKindDocument)
{
    SetName(name);
}

TQMEditorWindow::~TQMEditorWindow() = default;

void TQMEditorWindow::BringToFront(bool flag)
{
    if (!flag)
        return;
    if (!IsShown())
        Show(true, true);
    TKFWindoidPart::BringToFront();
}

TKFNodePart* TQMEditorWindow::FindRowList(uint32_t listID, uint32_t deleteID,
                                          const char* sourcePath, int32_t listLine,
                                          int32_t deleteLine)
{
    auto* list = dynamic_cast<TKFNodePart*>(FindPartByIDPtr(listID, nullptr));
    if (!list)
        KRThrow(KRErrBadParameter, sourcePath, listLine);
    // Tested here because EnablePartWithID passes over a missing part in silence.
    if (!FindPartByIDPtr(deleteID, nullptr))
        KRThrow(KRErrBadParameter, sourcePath, deleteLine);
    EnablePartWithID(deleteID, false);
    return list;
}

void TQMEditorWindow::EnablePartWithID(uint32_t id, bool enabled)
{
    if (TKFLeafPart* part = FindPartByIDPtr(id, nullptr))
        part->SetEnabled(enabled);
}

TKFNodePart* TQMEditorWindow::RowAt(TKFNodePart* list, int32_t position)
{
    // A negative position is refused before the cast to unsigned, which would turn -1 into
    // 4294967295.
    if (!list || position < 0 || position >= list->GetChildCount())
        return nullptr;
    return dynamic_cast<TKFNodePart*>(list->GetChildrenConst()[uint32_t(position)]);
}

int32_t TQMEditorWindow::FitRowToList(TKFLeafPart* row, TKFNodePart* list)
{
    TKRRect loaded;
    // The height is read before SetBounds replaces the bounds: a row loaded from top 10 to bottom
    // 34 under a holder 200 wide becomes (0, 0, 200, 24), and 24 is the answer. Without a parent
    // the width is 0.
    row->GetBoundsInParent(loaded);
    const int32_t height = loaded.bottom - loaded.top;
    TKRRect holder(0, 0, 0, 0);
    if (TKFLeafPart* parent = list->GetParentLeafPtr())
        parent->GetLocalBounds(holder);
    row->SetBounds(TKRRect(0, 0, holder.right - holder.left, height), false, false);
    return height;
}

void TQMEditorWindow::CloseRow(TKFNodePart* list, TKFLeafPart* row)
{
    list->RemoveChild(row);
    row->AsPart()->Close();
}
