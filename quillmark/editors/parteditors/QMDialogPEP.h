// The dialog plug-in: the OK and Cancel ids, the standard-buttons flag and the list of
// further buttons, below the window section (whose kind a dialog does not edit).
#pragma once

#include <vector>

#include "editors/parteditors/QMWindowPEP.h"

class TKFListPart;
class TKFTextButtonPart;
struct KFListMessageRecord;

constexpr const char* QMDialogPEPSourcePath = "quillmark/editors/parteditors/QMDialogPEP";
constexpr int16_t QMDialogPanelID = 146;
constexpr int32_t QMDialogChangeCommand = 23186;

// A button id as the list shows it: decimal up to 0x21212121, else its four characters.
TKRString255 QMButtonIDText(int32_t id);

struct QMDialogValues {
    int32_t okID = 0;
    int32_t cancelID = 0;
    uint8_t usesDefaultButtons = 0;
    std::vector<TKRString255> titles;
    std::vector<int32_t> ids;
};

class QMDialogChangeAction : public QMWindowChangeAction {
public:
    QMDialogChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMDialogValues& GetDialogValues() { return fDialog; }

protected:
    void ExchangeLevels() override;

private:
    QMDialogValues fDialog;
};

class QMDialogPEP : public QMWindowPEP {
public:
    QMDialogPEP();
    ~QMDialogPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    const std::vector<TKRString255>& GetButtonTitles() const { return fTitles; }
    const std::vector<int32_t>& GetButtonIDs() const { return fIDs; }

private:
    void ApplyDefaultButtonRule();
    void AddOrChange(bool add);
    void DeleteRow();
    int32_t SelectedRow();
    void DrawRow(const KFListMessageRecord& record);

    TKRCountedPtr<TKFEditTextPart> fOKID;
    TKRCountedPtr<TKFEditTextPart> fCancelID;
    TKRCountedPtr<TKFCheckboxPart> fDefaultButtons;
    TKRCountedPtr<TKFListPart> fList;
    TKRCountedPtr<TKFEditTextPart> fButtonTitle;
    TKRCountedPtr<TKFEditTextPart> fButtonID;
    TKRCountedPtr<TKFTextButtonPart> fAdd;
    TKRCountedPtr<TKFTextButtonPart> fChange;
    TKRCountedPtr<TKFTextButtonPart> fDelete;
    std::vector<TKRString255> fTitles;
    std::vector<int32_t> fIDs;
};
