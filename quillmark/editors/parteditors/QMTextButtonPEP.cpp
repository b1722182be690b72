/*
 * Carries a text button's title and five on/off options from the button to a panel of controls
 * and, through a change action, back again. UpdatePanelFromPart fills the controls,
 * BuildChangeAction gathers them into the action's values, and ExchangeLevels swaps those values
 * with the button's. Both panel methods use the controls without a null test, so the constructor's
 * section callback must have bound them first.
 */
#include "editors/parteditors/QMTextButtonPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "editors/parteditors/QMPartKind.h"

QMTextButtonChangeAction::QMTextButtonChangeAction(int32_t command, TKFActionResponder* target,
                                                   TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

// Swaps instead of just setting: afterwards the action holds what the button had, so a second call
// reverses the first.
void QMTextButtonChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* button = dynamic_cast<TKFTextButtonPart*>(GetPart());
    if (!button)
        return;
    QMTextButtonValues& v = fTextButton;
    // Copied before SetTitle, since the old title has to outlive the change to reach v.title.
    const TKRDynamicString oldTitle(button->GetTitle());
    button->SetTitle(v.title);
    v.title = oldTitle;

    // All five options are read before the first is set, so a setter that touched another option
    // could not distort the saved state. The title slot stays empty because the title is already
    // exchanged.
    const QMTextButtonValues old = {TKRDynamicString(),    button->HasOutline(),
                                    button->IsReturnKey(), button->IsEscapeKey(),
                                    button->IsFirst(),     button->IsBold()};
    button->SetOutline(v.outline != 0);
    button->SetReturnKey(v.returnKey != 0);
    button->SetEscapeKey(v.escapeKey != 0);
    button->SetFirst(v.first != 0);
    button->SetBold(v.bold != 0);
    v.outline = old.outline;
    v.returnKey = old.returnKey;
    v.escapeKey = old.escapeKey;
    v.first = old.first;
    v.bold = old.bold;
}

QMTextButtonPEP::QMTextButtonPEP()
{
    AddSection(QMTextButtonPanelID, QMTextButtonName, [this](TKFLeafPart* panel) {
        const char* source = QMTextButtonPEPSourcePath;
        QMBindControl(panel, 1, source, 147, fTitle);
        QMBindControl(panel, 2, source, 150, fOutline);
        QMBindControl(panel, 3, source, 153, fReturnKey);
        QMBindControl(panel, 4, source, 156, fEscapeKey);
        QMBindControl(panel, 5, source, 159, fFirst);
        QMBindControl(panel, 6, source, 162, fBold);
    });
}

QMTextButtonPEP::~QMTextButtonPEP() {}

void QMTextButtonPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMTextButtonPEP);
}

void QMTextButtonPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* button = dynamic_cast<TKFTextButtonPart*>(part);
    if (!button)
        return;
    fTitle->SetValueAsString(button->GetTitle(), true);
    fOutline->SetChecked(button->HasOutline(), true);
    fReturnKey->SetChecked(button->IsReturnKey(), true);
    fEscapeKey->SetChecked(button->IsEscapeKey(), true);
    fFirst->SetChecked(button->IsFirst(), true);
    fBold->SetChecked(button->IsBold(), true);
}

void QMTextButtonPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                        QMPartChangeAction*& action)
{
    // Made before the base call, so the base receives this type; an action handed in by the caller
    // is kept.
    if (!action)
        action = new QMTextButtonChangeAction(QMTextButtonChangeCommand, target, part);
    // An action of another type gets no button values but still goes on to the base class.
    if (auto* own = dynamic_cast<QMTextButtonChangeAction*>(action)) {
        QMTextButtonValues& v = own->GetTextButtonValues();
        fTitle->GetValueAsString(v.title);
        v.outline = QMCheckedByte(fOutline);
        v.returnKey = QMCheckedByte(fReturnKey);
        v.escapeKey = QMCheckedByte(fEscapeKey);
        v.first = QMCheckedByte(fFirst);
        v.bold = QMCheckedByte(fBold);
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
