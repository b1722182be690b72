/*
 * Edits a text pop-up's title, menu id and two flags through a panel, and applies them with an
 * action that swaps values with the pop-up. The title and the menu-title flag depend on each
 * other: while the flag is set, the title field is disabled and the title typed there is not
 * applied. HandleMessage keeps the field in step with the checkbox while the user edits, and
 * UpdatePanelFromPart does so when a part is loaded.
 */
#include "editors/parteditors/QMTextPopupPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

QMTextPopupChangeAction::QMTextPopupChangeAction(int32_t command, TKFActionResponder* target,
                                                 TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMTextPopupChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* popup = dynamic_cast<TKFTextPopupPart*>(GetPart());
    if (!popup)
        return;
    QMTextPopupValues& v = fTextPopup;
    // The title the pop-up shows now, whoever set it: a menu title taken on the way is
    // not what undo must give back.
    const TKRDynamicString oldTitle(popup->GetTitle());

    const TKRTextStyle oldStyle(popup->GetPopupTextStyle());
    popup->SetTextStyle(v.textStyle);
    v.textStyle = oldStyle;

    const int32_t oldMenu = popup->GetMenuID();
    // Only the low 16 bits are passed on, so 65537 becomes 1. The action then takes back the id
    // the pop-up reported before the change.
    popup->SetMenuID(static_cast<int16_t>(v.menuID));
    v.menuID = oldMenu;

    // The flag goes in before the title, and v.usesMenuTitle is overwritten only after it has
    // decided whether to set one. With an own title "A" and a wanted flag of 1, the first call
    // sets the flag and stores 0 and "A"; the second clears the flag and sets "A" again.
    const uint8_t oldUses = popup->UsesMenuTitle() ? 1 : 0;
    popup->SetUseMenuTitle(v.usesMenuTitle != 0);
    if (v.usesMenuTitle == 0)
        popup->SetTitle(v.title);
    v.usesMenuTitle = oldUses;
    v.title = oldTitle;

    const uint8_t oldDraws = popup->DrawsSelectedItem() ? 1 : 0;
    popup->SetDrawSelectedItem(v.drawsSelectedItem != 0);
    v.drawsSelectedItem = oldDraws;
}

QMTextPopupPEP::QMTextPopupPEP()
{
    AddSection(QMTextPopupPanelID, QMTextPopupName, [this](TKFLeafPart* panel) {
        const char* source = QMTextPopupPEPSourcePath;
        QMBindControl(panel, KFCode("PopT"), source, 198, fTitle);
        QMBindControl(panel, KFCode("MnID"), source, 201, fMenuID);
        QMBindControl(panel, KFCode("MnuT"), source, 204, fUsesMenuTitle);
        QMBindControl(panel, KFCode("DrwS"), source, 207, fDrawsSelectedItem);
    });
}

QMTextPopupPEP::~QMTextPopupPEP() {}

void QMTextPopupPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMTextPopupPEP);
}

void QMTextPopupPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* popup = dynamic_cast<TKFTextPopupPart*>(part);
    if (!popup)
        return;
    fTitle->SetValueAsString(popup->GetTitle(), true);
    // Matches the rule in HandleMessage, so a newly loaded part starts with the field in the right
    // state.
    fTitle->GetPartInfo().enabled = popup->UsesMenuTitle() ? 0 : 1;
    fMenuID->SetValueAsInt32(popup->GetMenuID(), true);
    fUsesMenuTitle->SetChecked(popup->UsesMenuTitle(), true);
    fDrawsSelectedItem->SetChecked(popup->DrawsSelectedItem(), true);
}

void QMTextPopupPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                       QMPartChangeAction*& action)
{
    if (!action)
        action = new QMTextPopupChangeAction(QMTextPopupChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMTextPopupChangeAction*>(action)) {
        QMTextPopupValues& v = own->GetTextPopupValues();
        v.menuID = fMenuID->GetValueAsInt32();
        v.usesMenuTitle = QMCheckedByte(fUsesMenuTitle);
        v.drawsSelectedItem = QMCheckedByte(fDrawsSelectedItem);
        // Read even while the field is disabled; ExchangeLevels ignores the title when
        // usesMenuTitle is set.
        fTitle->GetValueAsString(v.title);
        if (auto* popup = dynamic_cast<TKFTextPopupPart*>(part))
            v.textStyle = popup->GetPopupTextStyle();
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}

uint8_t QMTextPopupPEP::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The control is tested for null first, as a message can be handled before the section
    // callback has bound it.
    if (code == KFPartMessageValueChanged && fUsesMenuTitle &&
        sender == fUsesMenuTitle->AsResponder()) {
        fTitle->SetEnabled(!QMIsChecked(fUsesMenuTitle));
        return 1;
    }
    return QMPartEditorPlugin::HandleMessage(code, sender, data);
}
