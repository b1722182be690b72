/*
 * Edits a hierarchical list's column widths as a stack of rows, one per column, along with its
 * line flag and drag flavour. Filling throws away the old rows and builds new ones; a change in
 * the count field then trims or extends the stack. Building finds the rows by consecutive part
 * IDs, so whatever adds rows must keep those IDs unbroken. The resulting action swaps its values
 * with the list's, and a second exchange restores them.
 */
#include "editors/parteditors/QMHierarchicalListPEP.h"

#include <string>

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFHierarchicalListPart.h"

// ---- the row

const char TQMColumnInfoNode::kClassName[] = "TQMColumnInfoNode";

TQMColumnInfoNode::TQMColumnInfoNode() {}

TQMColumnInfoNode::~TQMColumnInfoNode() { fWidth = nullptr; }

void TQMColumnInfoNode::Create(TKRCountedPtr<TQMColumnInfoNode>& out)
{
    TKRCountedPtrOut<TQMColumnInfoNode>(&out).AdoptNew(new TQMColumnInfoNode);
}

const char* TQMColumnInfoNode::GetClassName() { return kClassName; }

void TQMColumnInfoNode::ReadSubParts(TKRiostream& stream)
{
    // The children must be read first, or there would be nothing for the lookup to find.
    TKFNodePart::ReadSubParts(stream);
    // The cast also gives null when 'CSta' is of another class; AddRow refuses such a row.
    fWidth = dynamic_cast<TKFEditTextPart*>(FindPartByIDPtr(KFCode("CSta"), nullptr));
}

// ---- the action

QMHierarchicalListChangeAction::QMHierarchicalListChangeAction(int32_t command,
                                                               TKFActionResponder* target,
                                                               TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMHierarchicalListChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* list = dynamic_cast<TKFHierarchicalListPart*>(GetPart());
    if (!list)
        return;
    TKRArray<int32_t> oldWidths;
    // The old widths are copied before the setter runs; a reference to the list's own array could
    // show the new ones by the time they are stored.
    oldWidths = list->GetColumnStarts();
    list->SetColumnStarts(fList.widths);
    fList.widths = oldWidths;
    const uint8_t oldLines = list->GetDrawColumnLines() ? 1 : 0;
    list->SetDrawColumnLines(fList.drawsLines != 0);
    fList.drawsLines = oldLines;
    const int32_t oldFlavor = static_cast<int32_t>(list->GetDragFlavor());
    list->SetDragFlavor(static_cast<uint32_t>(fList.dragFlavor));
    fList.dragFlavor = oldFlavor;
}

// ---- the plug-in

QMHierarchicalListPEP::QMHierarchicalListPEP()
{
    AddSection(QMHierarchicalListPanelID, QMHierarchicalListName, [this](TKFLeafPart*) {
        // Looked up in the whole plug-in, as the rows are later.
        const char* source = QMHierarchicalListPEPSourcePath;
        QMBindControl(this, KFCode("NumC"), source, 209, fColumnCount);
        QMBindControl(this, KFCode("CSts"), source, 211, fRows);
        QMBindControl(this, KFCode("DrwL"), source, 213, fDrawsLines);
        QMBindControl(this, KFCode("DrgF"), source, 215, fDragFlavor);
    });
}

QMHierarchicalListPEP::~QMHierarchicalListPEP() {}

void QMHierarchicalListPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMHierarchicalListPEP);
}

// Loads one row from its resource, labels it with the zero-based index, and adds it to the stack.
// The caller adds the returned height to its running position to place the next row.
int32_t QMHierarchicalListPEP::AddRow(int32_t index, int32_t width, int32_t partID,
                                      const TKRPoint& position)
{
    TKRCountedPtr<TKFLeafPart> loaded;
    QMLoadWithOwnClass(TKRDynamicString(TQMColumnInfoNode::kClassName), KFCode("Node"),
                       QMColumnInfoRowID, loaded);
    auto* row = dynamic_cast<TQMColumnInfoNode*>(loaded.Get());
    const char* source = QMHierarchicalListPEPSourcePath;
    auto* number =
        row ? dynamic_cast<TKFStaticTextPart*>(row->FindPartByIDPtr(KFCode("ColN"), nullptr))
            : nullptr;
    // A null row makes number null as well, so the row is only dereferenced when it exists.
    if (!number || !row->GetWidthControl()) {
        // The row is not yet in the panel, so it is closed here before the throw.
        if (loaded)
            loaded->AsPart()->Close();
        // 396 stands for a missing row or number label, 413 for a missing width control.
        KRThrow(KRErrBadParameter, source, number ? 413 : 396);
    }
    number->SetTitle(TKRString255(std::to_string(index).c_str()));
    row->GetWidthControl()->SetValueAsInt32(width, false);
    row->SetPartID(partID);
    fRows->AddChild(row);
    row->SetPosition(position, false, false);
    TKRPoint size;
    row->GetSize(size);
    return size.y;
}

void QMHierarchicalListPEP::RemoveRowsFrom(int32_t first)
{
    // Rows go from the end, so the positions of those that stay do not shift: with five rows and
    // first 3, children 4 and then 3 are removed.
    while (fRows->GetChildCount() > first) {
        // This reference keeps the row alive after RemoveChild so that it can still be closed.
        TKRCountedPtr<TKFLeafPart> row(fRows->GetChildren()[fRows->GetChildCount() - 1]);
        fRows->RemoveChild(row);
        row->AsPart()->Close();
    }
}

void QMHierarchicalListPEP::AdjustRows(int32_t count)
{
    const int32_t rows = fRows->GetChildCount();
    // A negative count would remove from a negative position: like 0, nothing.
    if (count <= 0 || count == rows)
        return;
    if (count < rows) {
        RemoveRowsFrom(count);
        fRows->Invalidate();
        return;
    }
    TKRPoint next(0, 0);
    int32_t id = QMFirstColumnRowID;
    // New rows continue from the last one's bottom edge and ID. Going from three rows to five, the
    // last has ID 1002, so the new ones get 1003 and 1004 and the labels 3 and 4. With no rows,
    // the stack starts at the top with ID 1000.
    if (rows > 0) {
        TKFLeafPart* last = fRows->GetChildren()[rows - 1];
        TKRPoint size;
        last->GetPosition(next);
        last->GetSize(size);
        next.y += size.y;
        id = last->GetPartID() + 1;
    }
    for (int32_t index = rows; index < count; ++index, ++id)
        next.y += AddRow(index, 0, id, next);
    fRows->Invalidate();
}

void QMHierarchicalListPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* list = dynamic_cast<TKFHierarchicalListPart*>(part);
    if (!list)
        return;
    // Old rows must go before new ones reuse their IDs, since a lookup by ID could otherwise find
    // a stale row.
    RemoveRowsFrom(0);
    const TKRArray<int32_t>& widths = list->GetColumnStarts();
    const int32_t count = static_cast<int32_t>(widths.GetCount());
    // Unnotified: the count's own handler would make the rows a second time.
    fColumnCount->SetValueAsInt32(count, false);
    TKRPoint next(0, 0);
    // Widths 40 and 60 give row 1000 showing 40 at the top and row 1001 showing 60 directly below
    // it.
    for (int32_t index = 0; index < count; ++index)
        next.y += AddRow(index, widths[uint32_t(index)], QMFirstColumnRowID + index, next);
    fDrawsLines->SetChecked(list->GetDrawColumnLines(), true);
    fDragFlavor->SetValueAsInt32(static_cast<int32_t>(list->GetDragFlavor()), true);
}

void QMHierarchicalListPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                              QMPartChangeAction*& action)
{
    if (!action)
        action = new QMHierarchicalListChangeAction(QMHierarchicalListChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMHierarchicalListChangeAction*>(action)) {
        QMHierarchicalListValues& v = own->GetListValues();
        // Widths are gathered in a local array and stored after the loop, so a throw on the way
        // leaves the action's widths as they were.
        TKRArray<int32_t> widths;
        // The count field sets the range, not the number of rows standing: at 0 or below the loop
        // does not run and the widths come out empty.
        const int32_t count = fColumnCount->GetValueAsInt32();
        for (int32_t index = 0; index < count; ++index) {
            TKFLeafPart* found = fRows->FindPartByIDPtr(QMFirstColumnRowID + index, nullptr);
            // A missing row is skipped, not taken as width 0, so the result can be shorter than
            // the count.
            if (!found)
                continue;
            auto* row = dynamic_cast<TQMColumnInfoNode*>(found);
            if (!row || !row->GetWidthControl())
                KRThrow(KRErrBadParameter, QMHierarchicalListPEPSourcePath, 407);
            // Append reports failure through its result, which is turned into a throw here.
            if (!widths.Append(row->GetWidthControl()->GetValueAsInt32()))
                KR_THROW(KRErrOutOfMemory);
        }
        v.widths = widths;
        v.drawsLines = QMCheckedByte(fDrawsLines);
        v.dragFlavor = fDragFlavor->GetValueAsInt32();
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}

uint8_t QMHierarchicalListPEP::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The message still goes on to the base after the rows are adjusted. The null test covers the
    // time before the count field is bound.
    if (code == KFPartMessageValueChanged && fColumnCount && sender == fColumnCount->AsResponder())
        AdjustRows(fColumnCount->GetValueAsInt32());
    return QMPartEditorPlugin::HandleMessage(code, sender, data);
}
