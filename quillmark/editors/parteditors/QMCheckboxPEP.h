// The check box plug-in: the check box's title.
#pragma once

#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMCheckboxPEPSourcePath = "quillmark/editors/parteditors/QMCheckboxPEP";
constexpr int16_t QMCheckboxPanelID = 129;
constexpr int32_t QMCheckboxChangeCommand = 23111;

class QMCheckboxChangeAction : public QMPartChangeAction {
public:
    QMCheckboxChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    // Hands out the stored string itself: BuildChangeAction has the field write its text directly
    // into it.
    TKRDynamicString& GetTitle() { return fTitle; }

protected:
    void ExchangeLevels() override;

private:
    // Holds the title waiting to go onto the part; each exchange with a check box leaves the one
    // just taken off here.
    TKRDynamicString fTitle;
};

class QMCheckboxPEP : public QMPartEditorPlugin {
public:
    QMCheckboxPEP();
    ~QMCheckboxPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    // Null-tested nowhere in the overrides, so the AddSection callback must have bound 'CTtl'
    // before a check box is shown or an action is built.
    TKRCountedPtr<TKFEditTextPart> fTitle;
};
