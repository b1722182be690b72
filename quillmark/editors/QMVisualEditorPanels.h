// The application-wide windows that accompany the visual editor's windows: the property
// drawer, the part palette and the font palette. Each is made once, on first use, and
// released by the teardown of the part resources' creators. Until their own windows are
// built they are only these classes with the calls the editor window makes, and the
// globals stay null, so that every call made "when it exists and is shown" finds none.
#pragma once

#include "editors/support/QMFontPalette.h"
#include "windows/KFWindoidPart.h"

class TKFLeafPart;
class TQMWindowPartEditorInterface;

// The property drawer: the plug-in of one part of one editor window.
class TQMPartEditorWindow : public TKFWindoidPart {
public:
    TQMPartEditorWindow() : TKFWindoidPart(KFWindoidKindDocument) {}
    // The part's plug-in shown (the drawer opens when it is closed).
    virtual void ShowPart(TKFLeafPart* part, TQMWindowPartEditorInterface* window);
    // The panel read again from its part.
    virtual void RefreshPanel();
    // No part shown.
    virtual void Clear();
    // The part of the window goes: the drawer shows nothing of it any more.
    virtual void ForgetTarget(TQMWindowPartEditorInterface* window);
    // The window whose part the drawer shows, or null.
    TQMWindowPartEditorInterface* GetTargetWindow() const { return fTargetWindow; }
    using TKFWindoidPart::HandleMessage;
    // The font palette's style (23241) goes on to the target window, sender and data
    // as they came; nothing without a target.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

private:
    TQMWindowPartEditorInterface* fTargetWindow = nullptr;
};

class TQMPartPalette : public TKFWindoidPart {
public:
    TQMPartPalette() : TKFWindoidPart(KFWindoidKindDocument) {}
    // Whether the user's parts changed since they were read.
    virtual bool IsModified() { return false; }
};

// The single windows, null until opened.
extern TKRCountedPtr<TQMPartEditorWindow> g_QMPropertyDrawer;
extern TKRCountedPtr<TQMPartPalette> g_QMPartPalette;
extern TKRCountedPtr<TQMFontPalette> g_QMFontPalette;

// The window when it exists and is shown, else null.
TQMPartEditorWindow* QMShownPropertyDrawer();
TQMFontPalette* QMShownFontPalette();
// Each window closed and released.
void QMCloseVisualEditorPanels();
