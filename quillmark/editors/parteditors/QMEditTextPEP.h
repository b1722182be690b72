// The edit-text plug-in: the edit text's value, its kind of value and the main fields
// of its information record, and its own 'FilP'. Choosing another kind reformats the
// value field at once.
#pragma once

#include "controls/KFEditTextInfo.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMEditTextPEPSourcePath = "quillmark/editors/parteditors/QMEditTextPEP";
constexpr int16_t QMEditTextPanelID = 131;
constexpr int32_t QMEditTextChangeCommand = 23126;

// The information record and the value in the three forms; the record's kind says
// which form counts.
struct QMEditTextValues {
    TEditTextInfo info;
    int32_t integer = 0;
    float real = 0.0f;
    TKRDynamicString text;
    uint8_t fillParent = 0;
};

class QMEditTextChangeAction : public QMPartChangeAction {
public:
    QMEditTextChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMEditTextValues& GetEditTextValues() { return fEditText; }

protected:
    // The record, 'FilP' and the value, each exchanged: the action keeps the value
    // in the form of the record it replaced, so undo gives both back.
    void ExchangeLevels() override;

private:
    QMEditTextValues fEditText;
};

class QMEditTextPEP : public QMPartEditorPlugin {
public:
    QMEditTextPEP();
    ~QMEditTextPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

    // A choice in 'TxtT' rewrites the value field as a float or an integer and is
    // taken here.
    using QMPartEditorPlugin::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

private:
    TKRCountedPtr<TKFEditTextPart> fValue;
    TKRCountedPtr<TKFLeafPart> fKind;
    TKRCountedPtr<TKFLeafPart> fJustification;
    TKRCountedPtr<TKFEditTextPart> fMaxLength;
    TKRCountedPtr<TKFCheckboxPart> fRangeCheck;
    TKRCountedPtr<TKFEditTextPart> fMinimum;
    TKRCountedPtr<TKFEditTextPart> fMaximum;
    TKRCountedPtr<TKFCheckboxPart> fFourChar;
    TKRCountedPtr<TKFCheckboxPart> fMultiLine;
    TKRCountedPtr<TKFCheckboxPart> fShowUnit;
    TKRCountedPtr<TKFCheckboxPart> fFillParent;
};
