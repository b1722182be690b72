// The image plug-in: the image part's display record (image, transparency, drawing
// mode, hit-test image), its tile flag and its colour.
#pragma once

#include "KRColorRGB16.h"
#include "KRUIImageDisplay.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

class TKFColorPart;

constexpr const char* QMImagePEPSourcePath = "quillmark/editors/parteditors/QMImagePEP";
constexpr int16_t QMImagePanelID = 139;
constexpr int32_t QMImageChangeCommand = 23136;

// What the image level adds to the common fields in QMPartValues.
struct QMImageValues {
    TKRUIImageDisplay display;
    uint8_t tiled = 0;
    TKRColorRGB16 colour;
};

class QMImageChangeAction : public QMPartChangeAction {
public:
    QMImageChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    // Handed out by reference, so whoever fills the action writes straight into the values it will
    // exchange.
    QMImageValues& GetImageValues() { return fImage; }

protected:
    // The node action runs this level before it exchanges its own two flags.
    void ExchangeLevels() override;

private:
    QMImageValues fImage;
};

class QMImagePEP : public QMPartEditorPlugin {
public:
    QMImagePEP();
    ~QMImagePEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // A derived plug-in passes in the action it has already made. That action must derive from
    // QMImageChangeAction, as the node action does, or there are no image values in it to fill.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFEditTextPart> fImageID;
    TKRCountedPtr<TKFEditTextPart> fTransparency;
    TKRCountedPtr<TKFLeafPart> fMode;
    TKRCountedPtr<TKFEditTextPart> fHitImageID;
    TKRCountedPtr<TKFCheckboxPart> fTiled;
    TKRCountedPtr<TKFLeafPart> fColour;
};
