/*
 * Shows a balloon's title in a panel field and carries an edited title back to the part. The
 * plug-in fills the field from the part, then copies the field into a change action; the action
 * swaps its title with the part's, so a second exchange brings the earlier title back. Each of
 * these steps also runs its node base class, and a part that isn't a balloon gets only that base
 * work.
 */
#include "editors/parteditors/QMBalloonPEP.h"

#include "controls/KFBalloonPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

QMBalloonChangeAction::QMBalloonChangeAction(int32_t command, TKFActionResponder* target,
                                             TKFLeafPart* part)
    : QMNodeChangeAction(command, target, part)
{
}

void QMBalloonChangeAction::ExchangeLevels()
{
    QMNodeChangeAction::ExchangeLevels();
    auto* balloon = dynamic_cast<TKFBalloonPart*>(GetPart());
    if (!balloon)
        return;
    // Copied before SetTitle replaces it, because this is the title the next exchange has to put
    // back.
    const TKRString255 old(balloon->GetTitle());
    balloon->SetTitle(fTitle);
    fTitle = old;
}

QMBalloonPEP::QMBalloonPEP()
{
    AddSection(QMBalloonPanelID, QMBalloonName, [this](TKFLeafPart* panel) {
        QMBindControl(panel, KFCode("BTtl"), QMBalloonPEPSourcePath, 174, fTitle);
    });
}

QMBalloonPEP::~QMBalloonPEP() {}

void QMBalloonPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMBalloonPEP);
}

void QMBalloonPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMNodePEP::UpdatePanelFromPart(part);
    if (auto* balloon = dynamic_cast<TKFBalloonPart*>(part))
        fTitle->SetValueAsString(balloon->GetTitle(), true);
}

void QMBalloonPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                     QMPartChangeAction*& action)
{
    // A caller may pass in an action that is already made. A null one is made here, ahead of the
    // base call, so that the base is handed a balloon action and adds its values to the same
    // object.
    if (!action)
        action = new QMBalloonChangeAction(QMBalloonChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMBalloonChangeAction*>(action)) {
        TKRDynamicString title;
        fTitle->GetValueAsString(title);
        own->GetTitle() = title;
    }
    QMNodePEP::BuildChangeAction(part, target, action);
}
