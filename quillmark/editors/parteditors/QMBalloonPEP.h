// The balloon plug-in: the balloon's title.
#pragma once

#include "editors/parteditors/QMNodePEP.h"

constexpr const char* QMBalloonPEPSourcePath = "quillmark/editors/parteditors/QMBalloonPEP";
constexpr int16_t QMBalloonPanelID = 133;
constexpr int32_t QMBalloonChangeCommand = 23121;

class QMBalloonChangeAction : public QMNodeChangeAction {
public:
    QMBalloonChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    // A reference, so that the plug-in can store the edited title straight into the action before
    // it is exchanged.
    TKRString255& GetTitle() { return fTitle; }

protected:
    void ExchangeLevels() override;

private:
    // The title that is not on the part: the new one before an exchange, the replaced one after
    // it.
    TKRString255 fTitle;
};

class QMBalloonPEP : public QMNodePEP {
public:
    QMBalloonPEP();
    ~QMBalloonPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    // Bound to 'BTtl' by the callback given to AddSection. The overrides use it without a null
    // test, so the section has to be bound first.
    TKRCountedPtr<TKFEditTextPart> fTitle;
};
