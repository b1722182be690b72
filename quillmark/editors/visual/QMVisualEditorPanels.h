// The application-wide windows that accompany the visual editor's windows: the property
// drawer, the part palette and the font palette. Each is made once, on first use, and
// released by the teardown of the part resources' creators.
#pragma once

#include "editors/support/QMFontPalette.h"
#include "editors/support/QMPartEditorWindow.h"
#include "editors/support/QMPartPalette.h"

class TKFLeafPart;
class TQMWindowPartEditorInterface;

// The single windows, null until opened.
extern TKRCountedPtr<TQMPartEditorWindow> g_QMPropertyDrawer;
extern TKRCountedPtr<TQMPartPalette> g_QMPartPalette;
extern TKRCountedPtr<TQMFontPalette> g_QMFontPalette;

// The window when it exists and is shown, else null.
TQMPartEditorWindow* QMShownPropertyDrawer();
TQMFontPalette* QMShownFontPalette();
// Each window closed and released.
void QMCloseVisualEditorPanels();
// Shown and, docked, open: a docked drawer's Show toggles, so one already open would
// close, and one closed to its handle opens to its open depth instead.
void QMShowDrawerOpen(TKFDrawerPart* drawer);
