// The scroll-bar plug-in: value, range, steps, the fixed-thumb and vertical flags and
// the auto-update member ids.
#pragma once

#include "KRArray.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMScrollbarPEPSourcePath = "quillmark/editors/parteditors/QMScrollbarPEP";
constexpr int16_t QMScrollbarPanelID = 137;
constexpr int32_t QMScrollbarChangeCommand = 23151;

struct QMScrollbarValues {
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t arrowStep = 0;
    int32_t pageStep = 0;
    uint8_t fixedThumb = 0;
    uint8_t vertical = 0;
    TKRArray<int32_t> memberIDs;
};

class QMScrollbarChangeAction : public QMPartChangeAction {
public:
    QMScrollbarChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMScrollbarValues& GetScrollbarValues() { return fBar; }

protected:
    // The range goes in before the value, so that a value inside the new range but
    // outside the old one is kept.
    void ExchangeLevels() override;

private:
    QMScrollbarValues fBar;
};

class TQMUpdateMembersInterface;

class QMScrollbarPEP : public QMPartEditorPlugin {
public:
    QMScrollbarPEP();
    ~QMScrollbarPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // The member ids go in as the panel's member list holds them.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFEditTextPart> fValue;
    TKRCountedPtr<TKFEditTextPart> fMinimum;
    TKRCountedPtr<TKFEditTextPart> fMaximum;
    TKRCountedPtr<TKFEditTextPart> fPageStep;
    TKRCountedPtr<TKFEditTextPart> fArrowStep;
    TKRCountedPtr<TKFCheckboxPart> fDeactivated;
    TKRCountedPtr<TKFCheckboxPart> fFixedThumb;
    TKRCountedPtr<TKFCheckboxPart> fVertical;
    TKRCountedPtr<TQMUpdateMembersInterface> fMembers;
};
