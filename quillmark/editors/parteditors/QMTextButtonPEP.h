// The text-button plug-in: the title and the options 'Outl', 'Rtrn', 'Escp', 'Frst'
// and 'Bold'.
#pragma once

#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMTextButtonPEPSourcePath = "quillmark/editors/parteditors/QMTextButtonPEP";
constexpr int16_t QMTextButtonPanelID = 134;
constexpr int32_t QMTextButtonChangeCommand = 23161;

// One set serves both directions: the wanted state before an exchange, the former state after it.
// The flags are written as 0 or 1.
struct QMTextButtonValues {
    TKRDynamicString title;
    uint8_t outline = 0;
    uint8_t returnKey = 0;
    uint8_t escapeKey = 0;
    uint8_t first = 0;
    uint8_t bold = 0;
};

class QMTextButtonChangeAction : public QMPartChangeAction {
public:
    QMTextButtonChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    // Gives a reference so that BuildChangeAction can fill the values in place before the first
    // exchange.
    QMTextButtonValues& GetTextButtonValues() { return fTextButton; }

protected:
    void ExchangeLevels() override;

private:
    QMTextButtonValues fTextButton;
};

class QMTextButtonPEP : public QMPartEditorPlugin {
public:
    QMTextButtonPEP();
    ~QMTextButtonPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // The action goes in and out: null makes a QMTextButtonChangeAction, while an existing one is
    // filled in and passed on.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    // The controls are bound by the section callback in the constructor, under the ids 1 to 6 in
    // this order.
    TKRCountedPtr<TKFEditTextPart> fTitle;
    TKRCountedPtr<TKFCheckboxPart> fOutline;
    TKRCountedPtr<TKFCheckboxPart> fReturnKey;
    TKRCountedPtr<TKFCheckboxPart> fEscapeKey;
    TKRCountedPtr<TKFCheckboxPart> fFirst;
    TKRCountedPtr<TKFCheckboxPart> fBold;
};
