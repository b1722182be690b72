/*
 * Edits an image part's display record, tiling flag and colour. Filling spreads the record over
 * separate controls; building copies the part's record and overwrites the edited fields; the
 * action then swaps all three with the part, so repeating the exchange undoes it.
 */
#include "editors/parteditors/QMImagePEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"
#include "parts/KFImagePart.h"

QMImageChangeAction::QMImageChangeAction(int32_t command, TKFActionResponder* target,
                                         TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMImageChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* image = dynamic_cast<TKFImagePart*>(GetPart());
    if (!image)
        return;
    QMImageValues& v = fImage;
    // A copy, not a reference: the setter on the next line could otherwise change the old record
    // before it is kept.
    const TKRUIImageDisplay oldDisplay(image->GetImageDisplay());
    image->SetImageDisplay(v.display);
    v.display = oldDisplay;

    const uint8_t oldTiled = image->IsTiled() ? 1 : 0;
    image->SetTiled(v.tiled != 0);
    v.tiled = oldTiled;

    const TKRColorRGB16 oldColour = image->GetImageColor();
    image->SetImageColor(v.colour);
    v.colour = oldColour;
}

QMImagePEP::QMImagePEP()
{
    AddSection(QMImagePanelID, QMImageName, [this](TKFLeafPart* panel) {
        const char* source = QMImagePEPSourcePath;
        QMBindControl(panel, KFCode("ImID"), source, 144, fImageID);
        QMBindControl(panel, KFCode("ImTr"), source, 147, fTransparency);
        QMBindControl(panel, KFCode("ImCP"), source, 150, fMode);
        QMBindControl(panel, KFCode("HTID"), source, 153, fHitImageID);
        QMBindControl(panel, KFCode("Tile"), source, 156, fTiled);
        QMBindControl(panel, KFCode("GryC"), source, 159, fColour);
    });
}

QMImagePEP::~QMImagePEP() {}

void QMImagePEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMImagePEP);
}

void QMImagePEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* image = dynamic_cast<TKFImagePart*>(part);
    if (!image)
        return;
    const TKRUIImageDisplay& display = image->GetImageDisplay();
    fImageID->SetValueAsInt32(display.GetImageID(), true);
    fTransparency->SetValueAsReal32(display.GetTransparency(), true);
    // SetValue takes an address and a type tag, so the mode is first put into a variable of
    // exactly the tagged type.
    const int32_t mode = static_cast<int32_t>(display.GetMode());
    fMode->SetValue(&mode, KFValueTypeInt32, true, true);
    fHitImageID->SetValueAsInt32(display.GetAlternateImageID(), true);
    fTiled->SetChecked(image->IsTiled(), true);
    const TKRColorRGB16 colour = image->GetImageColor();
    fColour->SetValue(&colour, KFValueTypeRGBColor, true, true);
}

void QMImagePEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                   QMPartChangeAction*& action)
{
    // The action is made here only if none was passed in, and the base is called at the end with
    // that same action to add its own part.
    if (!action)
        action = new QMImageChangeAction(QMImageChangeCommand, target, part);
    if (auto* own = dynamic_cast<QMImageChangeAction*>(action)) {
        QMImageValues& v = own->GetImageValues();
        // Whatever else the part's record holds stays as it is.
        if (auto* image = dynamic_cast<TKFImagePart*>(part))
            v.display = image->GetImageDisplay();
        // The ID is cut to 16 bits, so only -32768 to 32767 come through unchanged; 70000 would
        // become 4464.
        v.display.SetImageID(static_cast<int16_t>(fImageID->GetValueAsInt32()), uint32_t(-1), 1.0f,
                             1.0f);
        v.display.SetTransparency(fTransparency->GetValueAsReal32());
        int32_t mode = 0;
        fMode->GetValue(&mode, KFValueTypeInt32);
        // No item chosen (a mode the pop-up has no item for): the part's mode stays.
        if (mode >= 0)
            v.display.SetMode(static_cast<uint32_t>(mode));
        // Narrowed to 16 bits like the image ID, with the same range.
        v.display.SetAlternateImageID(static_cast<int16_t>(fHitImageID->GetValueAsInt32()));
        v.tiled = QMCheckedByte(fTiled);
        // Written straight into the action's colour; the type tag must match that field's type, as
        // it does when the panel is filled.
        fColour->GetValue(&v.colour, KFValueTypeRGBColor);
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}
