/*
 * Shows a check box's title in a panel field and carries an edited title back to the part. The
 * plug-in fills the field from the part and later reads it into a change action, which trades
 * titles with the part; exchanging twice therefore leaves the part as it was. Parts that aren't
 * check boxes pass through with only the base class's handling.
 */
#include "editors/parteditors/QMCheckboxPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

QMCheckboxChangeAction::QMCheckboxChangeAction(int32_t command, TKFActionResponder* target,
                                               TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMCheckboxChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* titled = dynamic_cast<TKFCheckboxPart*>(GetPart());
    if (!titled)
        return;
    // Has to be a copy taken ahead of SetTitle, or the replaced title would be lost to the next
    // exchange.
    const TKRDynamicString old(titled->GetTitle());
    titled->SetTitle(fTitle);
    // Asks for a redraw, so that the new title shows on the part.
    titled->Invalidate();
    fTitle = old;
}

QMCheckboxPEP::QMCheckboxPEP()
{
    AddSection(QMCheckboxPanelID, QMCheckboxName, [this](TKFLeafPart* panel) {
        QMBindControl(panel, KFCode("CTtl"), QMCheckboxPEPSourcePath, 172, fTitle);
    });
}

QMCheckboxPEP::~QMCheckboxPEP() {}

void QMCheckboxPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMCheckboxPEP);
}

void QMCheckboxPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    if (auto* titled = dynamic_cast<TKFCheckboxPart*>(part))
        fTitle->SetValueAsString(titled->GetTitle(), true);
}

void QMCheckboxPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                      QMPartChangeAction*& action)
{
    if (!action)
        action = new QMCheckboxChangeAction(QMCheckboxChangeCommand, target, part);
    // The cast fails for an action of another class; its title is then left alone and only the
    // base call below fills it.
    if (auto* own = dynamic_cast<QMCheckboxChangeAction*>(action))
        fTitle->GetValueAsString(own->GetTitle());
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
