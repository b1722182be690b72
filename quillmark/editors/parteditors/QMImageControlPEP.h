// The image-control plug-in: the control's sticky and toggle flags and one image
// information row per visual state, stacked in the panel's 'ImgL'.
#pragma once

#include "KRUIImageDisplay.h"
#include "controls/KFImageControlPart.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/support/QMImageInfoNode.h"

class TKFScrollPart;

constexpr const char* QMImageControlPEPSourcePath =
    "quillmark/editors/parteditors/QMImageControlPEP";
constexpr int16_t QMImageControlPanelID = 140;
constexpr int32_t QMImageControlChangeCommand = 23131;
// 'ImgL' missing when the panel is filled.
constexpr int32_t QMImageControlLineNoList = 273;

struct QMImageControlValues {
    uint8_t sticky = 0;
    uint8_t toggles = 0;
    // Indexed by state.
    TKRUIImageDisplay displays[KFImageStateCount];
};

class QMImageControlChangeAction : public QMPartChangeAction {
public:
    QMImageControlChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMImageControlValues& GetImageControlValues() { return fControl; }

protected:
    // The flags straight into the part's fields; then each state's record through the
    // part's setter, which shows it when that state is the current one.
    void ExchangeLevels() override;

private:
    QMImageControlValues fControl;
};

class QMImageControlPEP : public QMPartEditorPlugin {
public:
    // Binds 'Stik', 'Tggl' and 'ImgL' and loads the seven rows into 'ImgL', the first
    // where its resource places it and each later one below those before it.
    QMImageControlPEP();
    // The rows, the last made first, then the two boxes.
    ~QMImageControlPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

    // The row of the table's position, null before it is made.
    TQMImageInfoNode* GetRow(int32_t index) const;

private:
    void AddRows(TKFScrollPart* list);

    TKRCountedPtr<TKFCheckboxPart> fSticky;
    TKRCountedPtr<TKFCheckboxPart> fToggles;
    TKRCountedPtr<TQMImageInfoNode> fRows[KFImageStateCount];
};
