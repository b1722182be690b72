/*
 * Adds the node part's two flags to what the image plug-in edits, and defines the factories of two
 * plug-ins that reuse this one unchanged. Each method pairs its own step with the image level's:
 * showing and exchanging run the image level first, while building an action runs it last. The
 * flags pass as bytes of 0 or 1 between the checkboxes, the action and the part.
 */
#include "editors/parteditors/QMNodePEP.h"

#include "controls/KFCheckboxPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "parts/KFNodePart.h"

QMNodeChangeAction::QMNodeChangeAction(int32_t command, TKFActionResponder* target,
                                       TKFLeafPart* part)
    : QMImageChangeAction(command, target, part)
{
}

void QMNodeChangeAction::ExchangeLevels()
{
    QMImageChangeAction::ExchangeLevels();
    auto* node = dynamic_cast<TKFNodePart*>(GetPart());
    if (!node)
        return;
    // Each flag is read, set and then stored back, so a second exchange restores it. With the part
    // at 1 and the action at 0, the part ends at 0 and the action at 1.
    const uint8_t oldDynamic = node->HasDynamicSize() ? 1 : 0;
    node->SetDynamicSize(fNode.dynamicSize != 0);
    fNode.dynamicSize = oldDynamic;
    const uint8_t oldAnswers = node->AnswersPartLookup() ? 1 : 0;
    node->SetAnswersPartLookup(fNode.answersLookup != 0);
    fNode.answersLookup = oldAnswers;
}

QMNodePEP::QMNodePEP()
{
    AddSection(QMNodePanelID, QMNodeName, [this](TKFLeafPart* panel) {
        QMBindControl(panel, KFCode("DynS"), QMNodePEPSourcePath, 119, fDynamicSize);
        QMBindControl(panel, KFCode("OtoF"), QMNodePEPSourcePath, 125, fAnswersLookup);
    });
}

QMNodePEP::~QMNodePEP() {}

void QMNodePEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMNodePEP);
}

void QMNodePEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    // Tested ahead of the base call because the root plug-in returns quietly on a null part, and
    // the caller would get no error.
    if (!part)
        KRThrow(KRErrBadParameter, QMNodePEPSourcePath, 132);
    QMImagePEP::UpdatePanelFromPart(part);
    auto* node = dynamic_cast<TKFNodePart*>(part);
    if (!node)
        return;
    fDynamicSize->SetChecked(node->HasDynamicSize(), true);
    fAnswersLookup->SetChecked(node->AnswersPartLookup(), true);
}

void QMNodePEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                  QMPartChangeAction*& action)
{
    if (!action)
        action = new QMNodeChangeAction(QMNodeChangeCommand, target, part);
    // The cast also succeeds for an action made by a derived plug-in, such as the node
    // reference's, so these flags are filled there too.
    if (auto* own = dynamic_cast<QMNodeChangeAction*>(action)) {
        own->GetNodeValues().dynamicSize = QMCheckedByte(fDynamicSize);
        own->GetNodeValues().answersLookup = QMCheckedByte(fAnswersLookup);
    }
    QMImagePEP::BuildChangeAction(part, target, action);
}

// Only the class differs: the section, the controls and the QMNodeChangeAction come from
// QMNodePEP.
void QMStackingPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMStackingPEP);
}

void QMRadioClusterPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMRadioClusterPEP);
}
