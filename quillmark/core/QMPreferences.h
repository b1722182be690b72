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

// Where the preferences dialog's errors are raised from, and the lines they name.
constexpr const char* QMPreferencesSourcePath = "quillmark/core/QMPreferences";
enum : int32_t {
    QMPreferencesLineNoRecord = 79,
    QMPreferencesLineNoDialog = 85,
    QMPreferencesLineNoStartOption = 88,
    QMPreferencesLineNoCloseBehaviour = 91,
    QMPreferencesLineNoMonitors = 94,
};

// The dialog's part tree in the program's resources, and its controls.
constexpr int16_t QMPreferencesDialogID = 13000;
constexpr uint32_t QMPreferencesStartOptionID = 0x53747241;    // 'StrA', a text pop-up
constexpr uint32_t QMPreferencesCloseBehaviourID = 0x436C7345; // 'ClsE', a text pop-up
constexpr uint32_t QMPreferencesMonitorsID = 0x4D6F6E74;       // 'Mont', an 'in32' value

// The editor's preferences dialog ('Dlog' 13000 of the program's resources): it shows
// the record's start option, close behaviour and monitor mask, and stores the three
// back only when it is confirmed. A null record, a tree that is no dialogoid or a
// missing control raises KRErrBadParameter with its line; the file gets the values when
// the framework next writes its preferences.
void QMRunPreferencesDialog(QMPreferences* preferences);
