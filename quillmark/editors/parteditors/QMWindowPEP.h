// The window plug-in: the edited windoid's window-information flags and size limits,
// its kind, dock sides, frame flags, menu bar, first responder and frame images. Its
// position and shown flag are those the window-part editor keeps for the edited
// window; the windoid's own stay as they are.
#pragma once

#include "KRCountedPtrHelper.h"
#include "KRWindowInfo.h"
#include "editors/parteditors/QMNodePEP.h"

constexpr const char* QMWindowPEPSourcePath = "quillmark/editors/parteditors/QMWindowPEP";
constexpr int16_t QMWindowPanelID = 145;
constexpr int32_t QMWindowChangeCommand = 23181;
// Which window-part editor the plug-in serves; the data is a
// TKRCountedPtr<TQMWindowPartEditorInterface>* the answer is written into.
constexpr uint32_t QMWhichEditorMessage = 20016;

// The editor that answers 20016 up the chain from responder, or null when none does.
void QMAskForEditor(TKFResponder* responder, TKRCountedPtr<TQMWindowPartEditorInterface>& out);

// The frame flags 'HTtl', 'HSdb', 'HFrm', 'HShd' a windoid of the kind starts with.
struct QMFrameFlags {
    uint8_t titleBar = 0;
    uint8_t sideBar = 0;
    uint8_t frame = 0;
    uint8_t shadow = 0;
};
QMFrameFlags QMDefaultFrameFlags(int32_t kind);

struct QMWindowValues {
    TKRWindowInfo info;
    int32_t kind = 0;
    TKRString255 name;
    uint8_t hasMenuBar = 0;
    uint8_t dockOptions[4] = {0, 0, 0, 0};
    QMFrameFlags frameFlags;
    int16_t menuBarID = 0;
    uint8_t hasFirstResponder = 0;
    uint8_t hidesOnClose = 0;
    uint32_t firstResponderID = 0;
    uint8_t appliesFrameImages = 0;
    uint16_t frameImageIDs[4] = {0, 0, 0, 0};
    TKRCountedPtr<TQMWindowPartEditorInterface> editor;
    TKRPoint editorPosition = TKRPoint(0, 0);
    uint8_t editorShown = 0;
};

class QMWindowChangeAction : public QMNodeChangeAction {
public:
    QMWindowChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMWindowValues& GetWindowValues() { return fWindow; }

protected:
    void ExchangeLevels() override;

private:
    QMWindowValues fWindow;
};

class QMWindowPEP : public QMNodePEP {
public:
    QMWindowPEP();
    ~QMWindowPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    // A kind outside -1 to 6 raises KRErrFailed.
    void UpdatePanelFromPart(TKFLeafPart* part) override;
    // A 'WndK' item outside 0 to 7 raises KRErrFailed.
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

protected:
    TKFLeafPart* GetKindControl() const { return fKind.Get(); }

private:
    int32_t ChosenImage();
    // "TKFWindoidPart" and "TKFDrawerPart" in 'ClsN' follow whether it docks at a side.
    void FollowDocking();

    TKRCountedPtr<TKFLeafPart> fKind;
    TKRCountedPtr<TKFLeafPart> fImageChoice;
    TKRCountedPtr<TKFEditTextPart> fName;
    TKRCountedPtr<TKFEditTextPart> fMenuBarID;
    TKRCountedPtr<TKFEditTextPart> fFirstResponderID;
    TKRCountedPtr<TKFEditTextPart> fImageID;
    TKRCountedPtr<TKFCheckboxPart> fCloses;
    TKRCountedPtr<TKFCheckboxPart> fClickS;
    TKRCountedPtr<TKFCheckboxPart> fResizable;
    TKRCountedPtr<TKFCheckboxPart> fInitiallyVisible;
    TKRCountedPtr<TKFCheckboxPart> fDocks;
    TKRCountedPtr<TKFCheckboxPart> fSides[4];
    TKRCountedPtr<TKFCheckboxPart> fTitleBar;
    TKRCountedPtr<TKFCheckboxPart> fSideBar;
    TKRCountedPtr<TKFCheckboxPart> fFrame;
    TKRCountedPtr<TKFCheckboxPart> fShadow;
    TKRCountedPtr<TKFCheckboxPart> fHasMenuBar;
    TKRCountedPtr<TKFCheckboxPart> fHasFirstResponder;
    TKRCountedPtr<TKFCheckboxPart> fHidesOnClose;
    TKRCountedPtr<TKFCheckboxPart> fAppliesImages;
    TKRCountedPtr<TKFEditTextPart> fMinWidth;
    TKRCountedPtr<TKFEditTextPart> fMaxWidth;
    TKRCountedPtr<TKFEditTextPart> fMinHeight;
    TKRCountedPtr<TKFEditTextPart> fMaxHeight;
    uint16_t fImageIDs[4] = {0, 0, 0, 0};
};
