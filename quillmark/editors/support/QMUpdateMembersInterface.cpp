/*
 * Edits an ordered array of numbers through a list, a text field and three buttons. The array is
 * the only store: rows carry no data, and when the list asks for a cell to be drawn, the number at
 * that row's index is formatted on the spot. Edits therefore change the array first and then the
 * row count or the display, and the two counts have to stay equal. The list and the field are
 * looked up once the sub parts are read; without them button messages pass to the node and
 * SetMembers only stores the numbers.
 */
#include "editors/support/QMUpdateMembersInterface.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "controls/KFEditTextPart.h"
#include "lists/KFListPart.h"
#include "parts/KFContainerMessages.h"

namespace {

// The member's text: left-aligned, centred vertically, on one line.
constexpr uint32_t kCellAlignment = 2;
constexpr uint32_t kCellFlags = 6;

// The cast gives null both for a missing part and for one of another class, so either raises the
// error, and out is left as it was.
template <class T>
void FindControl(TKFLeafPart* root, uint32_t id, TKRCountedPtr<T>& out, int32_t line)
{
    T* part = dynamic_cast<T*>(root->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, QMUpdateMembersSourcePath, line);
    out = part;
}

} // namespace

const char TQMUpdateMembersInterface::kClassName[] = "TQMUpdateMembersInterface";

TQMUpdateMembersInterface::TQMUpdateMembersInterface() = default;

TQMUpdateMembersInterface::~TQMUpdateMembersInterface() = default;

void TQMUpdateMembersInterface::Create(TKRCountedPtr<TQMUpdateMembersInterface>& out)
{
    TKRCountedPtrOut<TQMUpdateMembersInterface>(&out).AdoptNew(new TQMUpdateMembersInterface);
}

const char* TQMUpdateMembersInterface::GetClassName() { return kClassName; }

void TQMUpdateMembersInterface::ReadSubParts(TKRiostream& stream)
{
    // Must come first, as the two controls are looked up among the parts it reads.
    TKFNodePart::ReadSubParts(stream);
    FindControl(this, QMUpdateMembersListID, fMemberList, QMUpdateMembersLineList);
    FindControl(this, QMUpdateMembersItemID, fItem, QMUpdateMembersLineItem);
}

void TQMUpdateMembersInterface::Disconnect()
{
    fMemberList = nullptr;
    fItem = nullptr;
    TKFNodePart::Disconnect();
}

int32_t TQMUpdateMembersInterface::SelectedMember()
{
    if (!fMemberList)
        return -1;
    int32_t row = 0;
    // A row past the end of the array counts as no selection: with 3 members, row 3 gives -1.
    // Callers can index the array with any result that isn't negative.
    if (!fMemberList->FindNextSelected(row) || row < 0 ||
        static_cast<uint32_t>(row) >= fMembers.GetCount())
        return -1;
    return row;
}

void TQMUpdateMembersInterface::SetMembers(const TKRArray<int32_t>& members)
{
    fMembers = members;
    if (!fMemberList)
        return;
    // Only the difference in count is inserted or removed: going from 5 rows to 3 numbers takes 2
    // rows off the top. Which rows go makes no difference, because each draws by its index.
    const int32_t rows = fMemberList->GetCellCount();
    const int32_t wanted = static_cast<int32_t>(fMembers.GetCount());
    if (wanted > rows) {
        if (fMemberList->InsertCells(0, wanted - rows, false) != KRNoErr)
            KR_THROW(KRErrOutOfMemory);
    } else if (wanted < rows) {
        fMemberList->RemoveCells(0, rows - wanted, false);
    }
    // Needed even when the count stays the same, as the numbers themselves may differ.
    fMemberList->Invalidate();
}

uint8_t TQMUpdateMembersInterface::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && sender && fMemberList && fItem) {
        auto* part = dynamic_cast<TKFLeafPart*>(sender);
        // A sender that isn't a leaf part gets 0, which matches none of the cases.
        const uint32_t id = part ? static_cast<uint32_t>(part->GetPartID()) : 0;
        // Read before the switch, so the index belongs to the array as it was before the edit.
        const int32_t selected = SelectedMember();
        switch (id) {
        case QMUpdateMembersAddID:
            if (!fMembers.Append(fItem->GetValueAsInt32()))
                KR_THROW(KRErrOutOfMemory);
            // Rows hold nothing of their own: a row draws the member of its index.
            if (fMemberList->InsertCells(0, 1, true) != KRNoErr)
                KR_THROW(KRErrOutOfMemory);
            return 1;
        case QMUpdateMembersChangeID:
            // With nothing selected the button does nothing, yet the message still counts as
            // handled.
            if (selected >= 0) {
                fMembers[static_cast<uint32_t>(selected)] = fItem->GetValueAsInt32();
                fMemberList->Invalidate();
            }
            return 1;
        case QMUpdateMembersRemoveID:
            if (selected >= 0) {
                // Number and row go at the same index to stay in step: removing row 1 of 7, 9, 4
                // leaves 7, 4, and row 1 then draws 4.
                fMembers.RemoveElements(static_cast<uint32_t>(selected), 1);
                fMemberList->RemoveCells(selected, 1, true);
            }
            return 1;
        case QMUpdateMembersListID:
            if (selected >= 0)
                fItem->SetValueAsInt32(fMembers[static_cast<uint32_t>(selected)], true);
            return 1;
        default:
            break;
        }
    }
    if (code == KFPartMessageList && data) {
        KFListMessageRecord& record = *reinterpret_cast<KFListMessageRecord*>(data);
        // Cells of other lists, and rows with no number behind them, are passed on to the node.
        if (record.kind == KFListDrawCell && record.partID == int32_t(QMUpdateMembersListID) &&
            record.context && record.cell >= 0 &&
            static_cast<uint32_t>(record.cell) < fMembers.GetCount()) {
            TKRDynamicString text;
            text.SetNumberOrCode(
                static_cast<uint32_t>(fMembers[static_cast<uint32_t>(record.cell)]), false);
            record.context->DrawTextInRect(record.cellRect, text, kCellAlignment, kCellFlags);
            return 1;
        }
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}
