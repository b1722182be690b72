/*
 * Adds the dialog-button id to what the text button plug-in already edits. The id goes from the
 * part to a numeric field, from the field into a change action, and from the action onto the part
 * in a swap that keeps the former id. The text button base class is called at every step for its
 * own values.
 */
#include "editors/parteditors/QMDialogButtonPEP.h"

#include "controls/KFEditTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

QMDialogButtonChangeAction::QMDialogButtonChangeAction(int32_t command, TKFActionResponder* target,
                                                       TKFLeafPart* part)
    : QMTextButtonChangeAction(command, target, part)
{
}

void QMDialogButtonChangeAction::ExchangeLevels()
{
    QMTextButtonChangeAction::ExchangeLevels();
    auto* button = dynamic_cast<TKFDialogButtonPart*>(GetPart());
    if (!button)
        return;
    // With 5 stored and 2 on the part, the part gets 5 and the action keeps 2, ready for the next
    // exchange.
    const int32_t old = button->GetDialogButtonID();
    button->SetDialogButtonID(fDialogButtonID);
    fDialogButtonID = old;
}

QMDialogButtonPEP::QMDialogButtonPEP()
{
    AddSection(QMDialogButtonPanelID, QMDialogButtonName, [this](TKFLeafPart* panel) {
        QMBindControl(panel, KFCode("RsID"), QMDialogButtonPEPSourcePath, 167, fDialogButtonID);
    });
}

QMDialogButtonPEP::~QMDialogButtonPEP() {}

void QMDialogButtonPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMDialogButtonPEP);
}

void QMDialogButtonPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    // Checked ahead of the base call, so a null part raises the error before any control of the
    // panel has changed.
    if (!part)
        KRThrow(KRErrBadParameter, QMDialogButtonPEPSourcePath, 172);
    QMTextButtonPEP::UpdatePanelFromPart(part);
    if (auto* button = dynamic_cast<TKFDialogButtonPart*>(part))
        fDialogButtonID->SetValueAsInt32(button->GetDialogButtonID(), true);
}

void QMDialogButtonPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                          QMPartChangeAction*& action)
{
    // The most derived plug-in has to make the action: the text button base class runs last and
    // gets this one, which holds both its values and the id.
    if (!action)
        action = new QMDialogButtonChangeAction(QMDialogButtonChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMDialogButtonChangeAction*>(action))
        own->GetDialogButtonID() = fDialogButtonID->GetValueAsInt32();
    QMTextButtonPEP::BuildChangeAction(part, target, action);
}
