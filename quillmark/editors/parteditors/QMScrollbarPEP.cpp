/*
 * Shows a scroll bar's settings in an editor panel and carries the edited ones back to the bar
 * through a change action. The constructor registers a section whose callback binds the controls;
 * UpdatePanelFromPart fills those controls from the bar, and BuildChangeAction reads them into the
 * action's record. ExchangeLevels then swaps that record with the bar's state, so a second run
 * puts the earlier settings back. The controls must be bound before either panel method meets a
 * scroll bar, since both use them directly.
 */
#include "editors/parteditors/QMScrollbarPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/support/QMUpdateMembersInterface.h"
#include "lists/KFScrollbarPart.h"

QMScrollbarChangeAction::QMScrollbarChangeAction(int32_t command, TKFActionResponder* target,
                                                 TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMScrollbarChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* bar = dynamic_cast<TKFScrollbarPart*>(GetPart());
    if (!bar)
        return;
    QMScrollbarValues& v = fBar;
    // Value and limits are all read before the first setter, so the record gets the state from
    // before the change. With a bar at 50 in 0 to 100 and a record of 150 in 120 to 200, 120 is
    // above the old maximum: 200 goes in first, then 120, then 150, and the record ends with 50, 0
    // and 100.
    const int32_t oldValue = bar->GetIntValue();
    const int32_t oldMinimum = bar->GetMinimum();
    const int32_t oldMaximum = bar->GetMaximum();
    // Widening first: a new minimum above the old maximum needs the new maximum in
    // place, or the minimum would pass it.
    if (v.minimum > oldMaximum) {
        bar->SetMaximum(v.maximum);
        bar->SetMinimum(v.minimum);
    } else {
        // The new minimum is at or below the old maximum here, so it can go in first. This also
        // suits a range moving down: from 100 to 200 to a range of 0 to 50, the minimum drops
        // before the maximum does.
        bar->SetMinimum(v.minimum);
        bar->SetMaximum(v.maximum);
    }
    bar->SetValue(&v.value, KFValueTypeInt32, true, false);
    v.value = oldValue;
    v.minimum = oldMinimum;
    v.maximum = oldMaximum;

    const int32_t oldPage = bar->GetPageStep();
    bar->SetPageStep(v.pageStep);
    v.pageStep = oldPage;
    const int32_t oldArrow = bar->GetArrowStep();
    bar->SetArrowStep(v.arrowStep);
    v.arrowStep = oldArrow;
    const uint8_t oldVertical = bar->GetOrientation();
    bar->SetOrientation(v.vertical);
    v.vertical = oldVertical;
    const uint8_t oldFixed = bar->IsFixedThumb() ? 1 : 0;
    bar->SetFixedThumb(v.fixedThumb != 0);
    v.fixedThumb = oldFixed;

    TKRArray<int32_t> oldIDs;
    // The list is copied before SetMemberIDs replaces it, so that the record can take the old ids.
    oldIDs = bar->GetMemberIDs();
    bar->SetMemberIDs(v.memberIDs);
    v.memberIDs = oldIDs;
}

QMScrollbarPEP::QMScrollbarPEP()
{
    AddSection(QMScrollbarPanelID, QMScrollbarName, [this](TKFLeafPart* panel) {
        const char* source = QMScrollbarPEPSourcePath;
        QMBindControl(panel, KFCode("CurV"), source, 181, fValue);
        QMBindControl(panel, KFCode("MinV"), source, 184, fMinimum);
        QMBindControl(panel, KFCode("MaxV"), source, 187, fMaximum);
        QMBindControl(panel, KFCode("PgeD"), source, 190, fPageStep);
        QMBindControl(panel, KFCode("ArwD"), source, 193, fArrowStep);
        QMBindControl(panel, KFCode("Deac"), source, 196, fDeactivated);
        QMBindControl(panel, KFCode("FixT"), source, 199, fFixedThumb);
        QMBindControl(panel, KFCode("Vert"), source, 202, fVertical);
        QMBindControl(panel, KFCode("UMBN"), source, 205, fMembers);
    });
}

QMScrollbarPEP::~QMScrollbarPEP() {}

void QMScrollbarPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMScrollbarPEP);
}

void QMScrollbarPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* bar = dynamic_cast<TKFScrollbarPart*>(part);
    if (!bar)
        return;
    fValue->SetValueAsInt32(bar->GetIntValue(), true);
    fMinimum->SetValueAsInt32(bar->GetMinimum(), true);
    fMaximum->SetValueAsInt32(bar->GetMaximum(), true);
    fPageStep->SetValueAsInt32(bar->GetPageStep(), true);
    fArrowStep->SetValueAsInt32(bar->GetArrowStep(), true);
    fFixedThumb->SetChecked(bar->IsFixedThumb(), true);
    fVertical->SetChecked(bar->IsVertical(), true);
    fMembers->SetMembers(bar->GetMemberIDs());
}

void QMScrollbarPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                       QMPartChangeAction*& action)
{
    // An action already made is kept, and its record is filled only if it is of this class. The
    // base runs last on the same action.
    if (!action)
        action = new QMScrollbarChangeAction(QMScrollbarChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMScrollbarChangeAction*>(action)) {
        QMScrollbarValues& v = own->GetScrollbarValues();
        v.value = fValue->GetValueAsInt32();
        v.minimum = fMinimum->GetValueAsInt32();
        v.maximum = fMaximum->GetValueAsInt32();
        v.pageStep = fPageStep->GetValueAsInt32();
        v.arrowStep = fArrowStep->GetValueAsInt32();
        v.fixedThumb = QMCheckedByte(fFixedThumb);
        v.vertical = QMCheckedByte(fVertical);
        v.memberIDs = fMembers->GetMembers();
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
