// The dialog-button plug-in: the text button's sections and the dialog-button id.
#pragma once

#include "editors/parteditors/QMTextButtonPEP.h"

constexpr const char* QMDialogButtonPEPSourcePath =
    "quillmark/editors/parteditors/QMDialogButtonPEP";
constexpr int16_t QMDialogButtonPanelID = 150;
constexpr int32_t QMDialogButtonChangeCommand = 23276;

class QMDialogButtonChangeAction : public QMTextButtonChangeAction {
public:
    QMDialogButtonChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    // Returned by reference because BuildChangeAction assigns the field's number through it.
    int32_t& GetDialogButtonID() { return fDialogButtonID; }

protected:
    void ExchangeLevels() override;

private:
    // The id to be swapped in; after an exchange with a dialog button, the id that was swapped
    // out.
    int32_t fDialogButtonID = 0;
};

class QMDialogButtonPEP : public QMTextButtonPEP {
public:
    QMDialogButtonPEP();
    ~QMDialogButtonPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    // A null part raises KRErrBadParameter.
    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // Makes the action only when none is passed in, stores the field's id if the action is a
    // QMDialogButtonChangeAction, then lets the text button plug-in add its own values.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    // Bound to 'RsID' by the section's callback, which must have run before the field is read or
    // filled.
    TKRCountedPtr<TKFEditTextPart> fDialogButtonID;
};
