// The text-pop-up plug-in: the title, the menu id, whether the title comes from the
// menu ('MnuT', which disables the title field while ticked) and 'DrwS'.
#pragma once

#include "KRTextStyle.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMTextPopupPEPSourcePath = "quillmark/editors/parteditors/QMTextPopupPEP";
constexpr int16_t QMTextPopupPanelID = 138;
constexpr int32_t QMTextPopupChangeCommand = 23166;

struct QMTextPopupValues {
    TKRDynamicString title;
    int32_t menuID = 0; // the pop-up keeps 16 bits
    TKRTextStyle textStyle;
    uint8_t usesMenuTitle = 0;
    uint8_t drawsSelectedItem = 0;
};

class QMTextPopupChangeAction : public QMPartChangeAction {
public:
    QMTextPopupChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMTextPopupValues& GetTextPopupValues() { return fTextPopup; }

protected:
    void ExchangeLevels() override;

private:
    QMTextPopupValues fTextPopup;
};

class QMTextPopupPEP : public QMPartEditorPlugin {
public:
    QMTextPopupPEP();
    ~QMTextPopupPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // The pop-up's own text style goes in too: the panel has no control for it.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

    // A change of 'MnuT' enables the title field when it is clear and is taken here.
    using QMPartEditorPlugin::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

private:
    TKRCountedPtr<TKFEditTextPart> fTitle;
    TKRCountedPtr<TKFEditTextPart> fMenuID;
    TKRCountedPtr<TKFCheckboxPart> fUsesMenuTitle;
    TKRCountedPtr<TKFCheckboxPart> fDrawsSelectedItem;
};
