// The application-wide windows that accompany the visual editor's windows: the property
// drawer, the part palette and the font palette. Each is made once, on first use, and
// released by the teardown of the part resources' creators. Until their own windows are
// built they are only these classes with the calls the editor window makes, and the
// globals stay null, so that every call made "when it exists and is shown" finds none.
#pragma once

#include "editors/support/QMFontPalette.h"
#include "editors/support/QMPartEditorWindow.h"
#include "windows/KFWindoidPart.h"

class TKFLeafPart;
class TQMWindowPartEditorInterface;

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
