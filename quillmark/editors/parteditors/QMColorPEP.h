// The colour plug-in: the swatch's colour and whether it can be chosen and pops up its
// palette.
#pragma once

#include "KRColorRGB16.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

class TKFColorPart;

constexpr const char* QMColorPEPSourcePath = "quillmark/editors/parteditors/QMColorPEP";
constexpr int16_t QMColorPanelID = 143;
constexpr int32_t QMColorChangeCommand = 23196;

struct QMColorValues {
    TKRColorRGB16 colour = {0, 0, 0};
    uint8_t choosable = 0;
    uint8_t popupSwatch = 0;
};

class QMColorChangeAction : public QMPartChangeAction {
public:
    QMColorChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMColorValues& GetColorValues() { return fColor; }

protected:
    // The colour through the part's value, so that its listeners hear of it.
    void ExchangeLevels() override;

private:
    QMColorValues fColor;
};

class QMColorPEP : public QMPartEditorPlugin {
public:
    QMColorPEP();
    ~QMColorPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFColorPart> fColour;
    TKRCountedPtr<TKFCheckboxPart> fChoosable;
    TKRCountedPtr<TKFCheckboxPart> fPopupSwatch;
};
