// The scroll-part plug-in: the two scroll directions (shown ticked when the part does
// not lock them), the increments, 'ErUn' and the auto-update member ids.
#pragma once

#include "KRArray.h"
#include "editors/parteditors/QMNodePEP.h"

constexpr const char* QMScrollPEPSourcePath = "quillmark/editors/parteditors/QMScrollPEP";
constexpr int16_t QMScrollPanelID = 136;
constexpr int32_t QMScrollChangeCommand = 23146;

struct QMScrollValues {
    int32_t horizontalIncrement = 0;
    int32_t verticalIncrement = 0;
    uint8_t scrollsHorizontally = 0;
    uint8_t scrollsVertically = 0;
    uint8_t erasesUncovered = 0;
    TKRArray<int32_t> memberIDs;
};

class QMScrollChangeAction : public QMNodeChangeAction {
public:
    QMScrollChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMScrollValues& GetScrollValues() { return fScroll; }

protected:
    void ExchangeLevels() override;

private:
    QMScrollValues fScroll;
};

class TQMUpdateMembersInterface;

class QMScrollPEP : public QMNodePEP {
public:
    QMScrollPEP();
    ~QMScrollPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // The member ids go in as the panel's member list holds them.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFCheckboxPart> fScrollsHorizontally;
    TKRCountedPtr<TKFEditTextPart> fHorizontalIncrement;
    TKRCountedPtr<TKFCheckboxPart> fScrollsVertically;
    TKRCountedPtr<TKFEditTextPart> fVerticalIncrement;
    TKRCountedPtr<TKFCheckboxPart> fErasesUncovered;
    TKRCountedPtr<TQMUpdateMembersInterface> fMembers;
};
