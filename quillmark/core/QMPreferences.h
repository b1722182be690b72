// The editor's own preferences: one record for the process, made by the application's
// constructor and kept in the application's block of the framework preferences file
// (keys 'QlPf', 'QlPe', 'Mont', 'AppP', 'AppF', 'OldE', 'NewE', 'OldL', 'NewL', 'Trns').
#pragma once

#include <cstdint>

#include "KRDynamicString.h"

struct QMPreferences {
    // The preferences dialog's start option; no other part of the editor reads it.
    uint32_t startOption = 2;
    // 1: ask before closing an editor with unsaved changes; else save them unasked.
    uint32_t closeBehaviour = 1;
    // Bits 0 to 15 the desktop's monitors, the lowest of bits 16 to 31 the main one.
    int32_t monitorMask = 0x00010001;
    uint8_t drawerAutoApply = 0;
    uint8_t fontPaletteAutoApply = 0;
    // The five folders of the incremental localizer.
    TKRDynamicString oldEnglishPath;
    TKRDynamicString newEnglishPath;
    TKRDynamicString oldLocalizedPath;
    TKRDynamicString newLocalizedPath;
    TKRDynamicString translationPath;
};

// Null until the application is made. The record lives to the end of the program.
QMPreferences* QMGetPreferences();
// A new record with the defaults becomes the process's (the application's constructor).
void QMMakePreferences();

// The editor's preferences dialog ('Dlog' 13000). The dialog comes with the preferences
// dialog's own work; until then it shows nothing.
void QMRunPreferencesDialog();
