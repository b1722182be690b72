// The radio button plug-in: the radio button's title.
#pragma once

#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMRadioPEPSourcePath = "quillmark/editors/parteditors/QMRadioPEP";
constexpr int16_t QMRadioPanelID = 132;
constexpr int32_t QMRadioChangeCommand = 23116;

class QMRadioChangeAction : public QMPartChangeAction {
public:
    QMRadioChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    // Hands out a reference that can be written to, as BuildChangeAction fills the title through
    // it.
    TKRDynamicString& GetTitle() { return fTitle; }

protected:
    void ExchangeLevels() override;

private:
    // The title to set before an exchange, the part's former title after it.
    TKRDynamicString fTitle;
};

class QMRadioPEP : public QMPartEditorPlugin {
public:
    QMRadioPEP();
    ~QMRadioPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    // Bound in the constructor, which fails if the control is missing, so the methods use it
    // without a null test.
    TKRCountedPtr<TKFEditTextPart> fTitle;
};
