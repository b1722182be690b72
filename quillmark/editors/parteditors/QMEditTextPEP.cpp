/*
 * Shows an edit text's record, value and fill-parent flag in a panel, and turns the panel back
 * into an undoable change. Filling copies from the part to the controls; building starts from the
 * part's current record, overwrites what the panel edits and stores the value in the form of the
 * chosen kind. The action then trades its stored state with the part's, so the same exchange
 * serves both doing and undoing. The kind in the record must stay in step with the stored value,
 * because it alone says which of the three forms is read.
 */
#include "editors/parteditors/QMEditTextPEP.h"

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

namespace {

// Both kinds hold their value as a 32-bit integer, so they share one form in the values and one
// pop-up item.
bool IsIntegerKind(uint32_t kind)
{
    return kind == KFEditTextKindInteger || kind == KFEditTextKindFourChar;
}

// The value of the edit text in the form its kind says, into the values.
void KeepValue(TKFEditTextPart* field, uint32_t kind, QMEditTextValues& v)
{
    // Just one form is written and the other two keep what they held, so the values mean something
    // only together with this kind.
    if (kind == KFEditTextKindReal)
        v.real = field->GetValueAsReal32();
    else if (IsIntegerKind(kind))
        v.integer = field->GetValueAsInt32();
    else
        field->GetValueAsString(v.text);
}

// The counterpart of KeepValue: the kind passed must be the one the values were filled for, else a
// default or leftover form goes into the field.
void GiveValue(TKFEditTextPart* field, uint32_t kind, const QMEditTextValues& v)
{
    if (kind == KFEditTextKindReal)
        field->SetValueAsReal32(v.real, true);
    else if (IsIntegerKind(kind))
        field->SetValueAsInt32(v.integer, true);
    else
        field->SetValueAsString(v.text, true);
}

// Integer and four-character kinds give the same item; the 'Four' box carries the difference. A
// kind not listed shows as text.
int32_t KindItem(uint32_t kind)
{
    switch (kind) {
    case KFEditTextKindInteger:
    case KFEditTextKindFourChar:
        return KFCode("TtnI");
    case KFEditTextKindReal:
        return KFCode("TtlF");
    default:
        return KFCode("TynA");
    }
}

int32_t JustificationItem(uint32_t justification)
{
    switch (justification) {
    case KFEditTextJustifyLeft:
        return KFCode("JstL");
    case KFEditTextJustifyCenter:
        return KFCode("JstC");
    case KFEditTextJustifyRight:
        return KFCode("JstR");
    default:
        return KFCode("JstD");
    }
}

// Undoes JustificationItem for left, centre and right. Everything else, 'JstD' included, gives 8,
// so a justification the pop-up has no item for does not survive a round trip.
uint32_t JustificationOf(int32_t item)
{
    switch (item) {
    case KFCode("JstC"):
        return KFEditTextJustifyCenter;
    case KFCode("JstL"):
        return KFEditTextJustifyLeft;
    case KFCode("JstR"):
        return KFEditTextJustifyRight;
    default:
        return 8;
    }
}

// The value field is a text field: a number is read from its text, not from the number
// the field last showed; a quoted four-character code reads as its code.
float TextAsReal(TKFEditTextPart* field)
{
    TKRDynamicString text;
    field->GetValueAsString(text);
    return text.ToFloat();
}

int32_t TextAsInteger(TKFEditTextPart* field)
{
    TKRDynamicString text;
    field->GetValueAsString(text);
    const char* bytes = text.GetCString();
    // Exactly four bytes between single quotes make a code, first byte highest: 'abcd' gives
    // 0x61626364. Quoted text of another length falls through to the plain number conversion.
    if (text.GetByteLength() == 6 && bytes[0] == '\'' && bytes[5] == '\'') {
        uint32_t code = 0;
        // The cast to an unsigned byte keeps a byte of 0x80 or more from sign-extending over the
        // characters already shifted in.
        for (int i = 1; i <= 4; ++i)
            code = (code << 8) | static_cast<uint8_t>(bytes[i]);
        return static_cast<int32_t>(code);
    }
    return text.ToInteger();
}

} // namespace

QMEditTextChangeAction::QMEditTextChangeAction(int32_t command, TKFActionResponder* target,
                                               TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMEditTextChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    auto* field = dynamic_cast<TKFEditTextPart*>(GetPart());
    if (!field)
        return;
    QMEditTextValues& v = fEditText;
    QMEditTextValues old;
    // The old state is read in full before anything is set, and the value under the old kind,
    // since the new record may change that kind.
    field->GetTextInfo(old.info);
    KeepValue(field, old.info.textKind, old);
    old.fillParent = field->IsFillParent() ? 1 : 0;

    // The record goes in before the value, so the field already has the new kind when GiveValue
    // sets the matching form.
    field->SetTextInfo(v.info);
    field->SetFillParent(v.fillParent != 0);
    GiveValue(field, v.info.textKind, v);

    v.info = old.info;
    v.fillParent = old.fillParent;
    // Only the old kind's form is taken back. After a change from integer 42 to text, the action
    // holds the integer kind and 42; its text form is left over, and the next exchange ignores it.
    if (old.info.textKind == KFEditTextKindReal)
        v.real = old.real;
    else if (IsIntegerKind(old.info.textKind))
        v.integer = old.integer;
    else
        v.text = old.text;
}

QMEditTextPEP::QMEditTextPEP()
{
    AddSection(QMEditTextPanelID, QMEditTextName, [this](TKFLeafPart* panel) {
        const char* source = QMEditTextPEPSourcePath;
        QMBindControl(panel, KFCode("ETtl"), source, 247, fValue);
        QMBindControl(panel, KFCode("TxtT"), source, 261, fKind);
        QMBindControl(panel, KFCode("Just"), source, 278, fJustification);
        QMBindControl(panel, KFCode("MaxL"), source, 281, fMaxLength);
        QMBindControl(panel, KFCode("Rang"), source, 284, fRangeCheck);
        QMBindControl(panel, KFCode("MinV"), source, 287, fMinimum);
        QMBindControl(panel, KFCode("MaxV"), source, 290, fMaximum);
        QMBindControl(panel, KFCode("Four"), source, 293, fFourChar);
        QMBindControl(panel, KFCode("Mult"), source, 296, fMultiLine);
        QMBindControl(panel, KFCode("ShUn"), source, 299, fShowUnit);
        QMBindControl(panel, KFCode("FilP"), source, 302, fFillParent);
    });
}

QMEditTextPEP::~QMEditTextPEP() {}

void QMEditTextPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMEditTextPEP);
}

void QMEditTextPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* field = dynamic_cast<TKFEditTextPart*>(part);
    if (!field)
        return;
    TEditTextInfo info;
    field->GetTextInfo(info);
    TKRDynamicString text;
    // The value is fetched as text whatever its kind, which is also how building and a change of
    // kind read it back.
    field->GetValueAsString(text);
    fValue->SetValueAsString(text, true);
    fShowUnit->SetChecked(info.showUnit != 0, false);
    // The box is ticked for the text kind alone, matching BuildChangeAction, which clears the flag
    // for the other kinds.
    fMultiLine->SetChecked(info.textKind == KFEditTextKindText && info.multiLine != 0, false);
    fFourChar->SetChecked(info.textKind == KFEditTextKindFourChar, false);
    QMSetPopupValue(fKind, KindItem(info.textKind), false);
    QMSetPopupValue(fJustification, JustificationItem(info.justification), false);
    fMaxLength->SetValueAsInt32(info.maxLength, true);
    fRangeCheck->SetChecked(info.rangeCheck != 0, true);
    fMinimum->SetValueAsReal32(info.minimum, true);
    fMaximum->SetValueAsReal32(info.maximum, true);
    fFillParent->SetChecked(field->IsFillParent(), false);
}

void QMEditTextPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                      QMPartChangeAction*& action)
{
    // An action handed in is kept, so a derived plug-in can supply its own; it is filled here only
    // if it is an edit-text action.
    if (!action)
        action = new QMEditTextChangeAction(QMEditTextChangeCommand, target, part);
    auto* own = dynamic_cast<QMEditTextChangeAction*>(action);
    auto* field = dynamic_cast<TKFEditTextPart*>(part);
    if (own && field) {
        QMEditTextValues& v = own->GetEditTextValues();
        TEditTextInfo& info = v.info;
        // Starting from the part's own record carries over the fields the panel does not show.
        field->GetTextInfo(info);
        info.showUnit = QMCheckedByte(fShowUnit);
        info.multiLine = 0;
        switch (QMGetPopupValue(fKind)) {
        case KFCode("TtlF"):
            info.textKind = KFEditTextKindReal;
            break;
        case KFCode("TtnI"):
            info.textKind = QMIsChecked(fFourChar) ? KFEditTextKindFourChar : KFEditTextKindInteger;
            break;
        default:
            info.textKind = KFEditTextKindText;
            info.multiLine = QMCheckedByte(fMultiLine);
            break;
        }
        info.justification = JustificationOf(QMGetPopupValue(fJustification));
        info.maxLength = fMaxLength->GetValueAsInt32();
        info.rangeCheck = QMCheckedByte(fRangeCheck);
        info.minimum = fMinimum->GetValueAsReal32();
        info.maximum = fMaximum->GetValueAsReal32();
        // The form follows the kind just chosen, not the part's present one, because the exchange
        // gives the value by v.info.textKind.
        if (info.textKind == KFEditTextKindReal)
            v.real = TextAsReal(fValue);
        else if (IsIntegerKind(info.textKind))
            v.integer = TextAsInteger(fValue);
        else
            fValue->GetValueAsString(v.text);
        v.fillParent = QMCheckedByte(fFillParent);
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}

uint8_t QMEditTextPEP::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The pointer is tested first because fKind is null until the section has bound it.
    if (code == KFPartMessageValueChanged && fKind && sender == fKind->AsResponder()) {
        switch (QMGetPopupValue(fKind)) {
        case KFCode("TtlF"):
            fValue->SetValueAsReal32(TextAsReal(fValue), true);
            break;
        case KFCode("TtnI"):
            // A quoted code becomes its number: 'abcd' sets 1633837924. Choosing text leaves the
            // field as it is.
            fValue->SetValueAsInt32(TextAsInteger(fValue), true);
            break;
        default:
            break;
        }
        return 1;
    }
    return QMPartEditorPlugin::HandleMessage(code, sender, data);
}
