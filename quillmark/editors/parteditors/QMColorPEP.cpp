/*
 * Edits a colour swatch's colour and its two switches, choosable and pop-up. The plug-in copies
 * the three values from the part to its controls, and from the controls into a change action's
 * QMColorValues. The action then swaps them one by one with the part's, so that the same exchange
 * serves in both directions.
 */
#include "editors/parteditors/QMColorPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFColorPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

QMColorChangeAction::QMColorChangeAction(int32_t command, TKFActionResponder* target,
                                         TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMColorChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* swatch = dynamic_cast<TKFColorPart*>(GetPart());
    if (!swatch)
        return;
    // Each of the three values is swapped the same way: read the part's, set the stored one, keep
    // what was read. Reading after setting would store the new value twice and lose the old one.
    TKRColorRGB16 old = {0, 0, 0};
    swatch->GetValue(&old, KFValueTypeRGBColor);
    swatch->SetValue(&fColor.colour, KFValueTypeRGBColor, true, true);
    fColor.colour = old;
    // The switches are kept as bytes of 0 or 1. With a stored 1 and a part that isn't choosable,
    // the part becomes choosable and the stored byte becomes 0; the next exchange reverses both.
    const uint8_t oldChoosable = swatch->IsChoosable() ? 1 : 0;
    swatch->SetChoosable(fColor.choosable != 0);
    fColor.choosable = oldChoosable;
    const uint8_t oldPopup = swatch->HasPopupSwatch() ? 1 : 0;
    swatch->SetPopupSwatch(fColor.popupSwatch != 0);
    fColor.popupSwatch = oldPopup;
}

QMColorPEP::QMColorPEP()
{
    AddSection(QMColorPanelID, QMColorPartName, [this](TKFLeafPart* panel) {
        QMBindControl(panel, KFCode("DClr"), QMColorPEPSourcePath, 163, fColour);
        QMBindControl(panel, KFCode("CClr"), QMColorPEPSourcePath, 166, fChoosable);
        QMBindControl(panel, KFCode("HPop"), QMColorPEPSourcePath, 169, fPopupSwatch);
    });
}

QMColorPEP::~QMColorPEP() {}

void QMColorPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMColorPEP);
}

void QMColorPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    // A part that isn't a swatch leaves the three controls with whatever they showed before.
    auto* swatch = dynamic_cast<TKFColorPart*>(part);
    if (!swatch)
        return;
    TKRColorRGB16 colour = {0, 0, 0};
    swatch->GetValue(&colour, KFValueTypeRGBColor);
    fColour->SetValue(&colour, KFValueTypeRGBColor, true, true);
    fChoosable->SetChecked(swatch->IsChoosable(), true);
    fPopupSwatch->SetChecked(swatch->HasPopupSwatch(), true);
}

void QMColorPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                   QMPartChangeAction*& action)
{
    // Made before the base call so that the base receives a colour action through the shared
    // reference, not a null pointer.
    if (!action)
        action = new QMColorChangeAction(QMColorChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMColorChangeAction*>(action)) {
        // A reference into the action, so the three reads below fill it in place; a copy would
        // leave the action with its zero defaults.
        QMColorValues& v = own->GetColorValues();
        fColour->GetValue(&v.colour, KFValueTypeRGBColor);
        v.choosable = QMCheckedByte(fChoosable);
        v.popupSwatch = QMCheckedByte(fPopupSwatch);
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
