// The static-text plug-in: the title, the justification and truncation bits of 'Just'
// through two pop-ups, 'Wrap', the first orientation byte and the fill colour.
#pragma once

#include "KRColorRGB16.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

class TKFColorPart;

constexpr const char* QMStaticTextPEPSourcePath = "quillmark/editors/parteditors/QMStaticTextPEP";
constexpr int16_t QMStaticTextPanelID = 130;
constexpr int32_t QMStaticTextChangeCommand = 23156;

// 'Just' and the two pop-ups: the justification item values 2 to 5 stand for the bits
// 1, 2, 4 and 8 (the first bit found in that order is shown); the truncation items
// 'CtCn', 'CtRt' and 'CtLf' for 0x10, 0x20 and 0x40, shown with 0x40 first, then 0x10,
// then 0x20. Any other item adds no bit.
int32_t QMJustificationItem(uint32_t just);
int32_t QMTruncationItem(uint32_t just);
uint32_t QMJustFromItems(int32_t justificationItem, int32_t truncationItem);

struct QMStaticTextValues {
    TKRDynamicString title;
    uint32_t just = 0;
    uint8_t wrap = 0;
    uint8_t orientation = 0;
    TKRColorRGB16 fill; // the framework's default fill until set
    QMStaticTextValues();
};

class QMStaticTextChangeAction : public QMPartChangeAction {
public:
    QMStaticTextChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMStaticTextValues& GetStaticTextValues() { return fStaticText; }

protected:
    void ExchangeLevels() override;

private:
    QMStaticTextValues fStaticText;
};

class QMStaticTextPEP : public QMPartEditorPlugin {
public:
    QMStaticTextPEP();
    ~QMStaticTextPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFEditTextPart> fTitle;
    TKRCountedPtr<TKFLeafPart> fJustification;
    TKRCountedPtr<TKFLeafPart> fTruncation;
    TKRCountedPtr<TKFCheckboxPart> fWrap;
    TKRCountedPtr<TKFCheckboxPart> fOrientation;
    TKRCountedPtr<TKFColorPart> fColour;
};
