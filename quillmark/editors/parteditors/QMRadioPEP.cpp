/*
 * Edits a radio button's title as one level on top of the leaf part's. The plug-in copies the
 * title from the part into its control and from the control into a change action; the action then
 * swaps it with the part's.
 */
#include "editors/parteditors/QMRadioPEP.h"

#include "controls/KFEditTextPart.h"
#include "controls/KFRadioPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

QMRadioChangeAction::QMRadioChangeAction(int32_t command, TKFActionResponder* target,
                                         TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMRadioChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* titled = dynamic_cast<TKFRadioPart*>(GetPart());
    if (!titled)
        return;
    // A copy is taken before the part changes. With "Radio" in the part and "Yes" in the action,
    // one call leaves them the other way round and a second restores both.
    const TKRDynamicString old(titled->GetTitle());
    titled->SetTitle(fTitle);
    titled->Invalidate();
    fTitle = old;
}

QMRadioPEP::QMRadioPEP()
{
    AddSection(QMRadioPanelID, QMRadioButtonName, [this](TKFLeafPart* panel) {
        QMBindControl(panel, 1, QMRadioPEPSourcePath, 176, fTitle);
    });
}

QMRadioPEP::~QMRadioPEP() {}

void QMRadioPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMRadioPEP);
}

void QMRadioPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    if (auto* titled = dynamic_cast<TKFRadioPart*>(part))
        fTitle->SetValueAsString(titled->GetTitle(), true);
}

void QMRadioPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                   QMPartChangeAction*& action)
{
    // Made before the base is called: given null, the base would create a plain change action,
    // which has no room for the title.
    if (!action)
        action = new QMRadioChangeAction(QMRadioChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMRadioChangeAction*>(action))
        fTitle->GetValueAsString(own->GetTitle());
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
