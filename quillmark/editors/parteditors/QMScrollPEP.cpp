/*
 * Edits what a scroll part adds to a node: its increments, which directions scroll, whether
 * uncovered areas are erased and its list of member IDs. The plug-in moves these between the part
 * and its controls and fills a change action from the controls. The action swaps its values with
 * the part's, so that a repeated exchange brings the earlier state back. Each step also calls the
 * node level's method for the values below this one.
 */
#include "editors/parteditors/QMScrollPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/support/QMUpdateMembersInterface.h"
#include "lists/KFScrollPart.h"

QMScrollChangeAction::QMScrollChangeAction(int32_t command, TKFActionResponder* target,
                                           TKFLeafPart* part)
    : QMNodeChangeAction(command, target, part)
{
}

void QMScrollChangeAction::ExchangeLevels()
{
    // The lower levels are exchanged even when the part turns out not to be a scroll part.
    QMNodeChangeAction::ExchangeLevels();
    auto* scroll = dynamic_cast<TKFScrollPart*>(GetPart());
    if (!scroll)
        return;
    QMScrollValues& v = fScroll;
    TKRPoint increment;
    bool lockHorizontal = false;
    bool lockVertical = false;
    // Read before the setter below, which replaces the increment and both locks in one call.
    scroll->GetScrollIncrement(increment, lockHorizontal, lockVertical);
    // The part keeps locks, the action the opposite: scrollsHorizontally 1 becomes a lock of
    // false, 0 a lock of true. The old locks are turned round again on the way back.
    scroll->SetScrollIncrement(TKRPoint(v.horizontalIncrement, v.verticalIncrement),
                               v.scrollsHorizontally == 0, v.scrollsVertically == 0);
    v.horizontalIncrement = increment.x;
    v.verticalIncrement = increment.y;
    v.scrollsHorizontally = lockHorizontal ? 0 : 1;
    v.scrollsVertically = lockVertical ? 0 : 1;

    const uint8_t oldErases = scroll->GetEraseUncovered() ? 1 : 0;
    scroll->SetEraseUncovered(v.erasesUncovered != 0);
    v.erasesUncovered = oldErases;

    // A separate copy is needed because v.memberIDs is both the source of the new list and the
    // place for the old one.
    TKRArray<int32_t> oldIDs;
    oldIDs = scroll->GetMemberIDs();
    scroll->SetMemberIDs(v.memberIDs);
    v.memberIDs = oldIDs;
}

QMScrollPEP::QMScrollPEP()
{
    AddSection(QMScrollPanelID, QMScrollPartName, [this](TKFLeafPart* panel) {
        const char* source = QMScrollPEPSourcePath;
        QMBindControl(panel, 3, source, 189, fScrollsHorizontally);
        QMBindControl(panel, 6, source, 192, fHorizontalIncrement);
        QMBindControl(panel, 4, source, 195, fScrollsVertically);
        QMBindControl(panel, 7, source, 198, fVerticalIncrement);
        QMBindControl(panel, 5, source, 201, fErasesUncovered);
        QMBindControl(panel, KFCode("UMBN"), source, 204, fMembers);
    });
}

QMScrollPEP::~QMScrollPEP() {}

void QMScrollPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMScrollPEP);
}

void QMScrollPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMNodePEP::UpdatePanelFromPart(part);
    auto* scroll = dynamic_cast<TKFScrollPart*>(part);
    if (!scroll)
        return;
    TKRPoint increment;
    bool lockHorizontal = false;
    bool lockVertical = false;
    scroll->GetScrollIncrement(increment, lockHorizontal, lockVertical);
    // Inverted as in the exchange: a locked direction shows as an unchecked box.
    fScrollsHorizontally->SetChecked(!lockHorizontal, true);
    fHorizontalIncrement->SetValueAsInt32(increment.x, true);
    fScrollsVertically->SetChecked(!lockVertical, true);
    fVerticalIncrement->SetValueAsInt32(increment.y, true);
    fErasesUncovered->SetChecked(scroll->GetEraseUncovered(), true);
    fMembers->SetMembers(scroll->GetMemberIDs());
}

void QMScrollPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                    QMPartChangeAction*& action)
{
    // The deepest level creates the action, so that the levels below find one and only add their
    // values to it.
    if (!action)
        action = new QMScrollChangeAction(QMScrollChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMScrollChangeAction*>(action)) {
        QMScrollValues& v = own->GetScrollValues();
        v.scrollsHorizontally = QMCheckedByte(fScrollsHorizontally);
        v.scrollsVertically = QMCheckedByte(fScrollsVertically);
        v.erasesUncovered = QMCheckedByte(fErasesUncovered);
        // The numbers go in as typed, with no range check here.
        v.horizontalIncrement = fHorizontalIncrement->GetValueAsInt32();
        v.verticalIncrement = fVerticalIncrement->GetValueAsInt32();
        v.memberIDs = fMembers->GetMembers();
    }
    QMNodePEP::BuildChangeAction(part, target, action);
}
