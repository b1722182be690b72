// Small system services the framework asks of the platform: the memory status, the
// special folders, the beep and the mouse capture, the cancel keys, the colour dialog,
// clipboard text, the user's name, resource strings, the system's error texts, two
// registry values, and the core's notification hook. The memory query, the beep, the
// keyboard queue and the colour dialog can be replaced, so that tests can script them
// and no run waits for a person.
#pragma once

#include <cstdint>

#include "KRErrors.h"

class TKRDynamicString;
class TKRString;
struct TKRColorRGB16;
struct TKRRect;
template <class T> class TKRClassArray;

// The file system's folder separator.
char KRGetPathSeparator();

// Bytes.
struct KRMemoryStatus {
    uint32_t totalPhysical = 0;
    uint32_t availableVirtual = 0; // the free address space of the process
};
void KRGetMemoryStatus(KRMemoryStatus& status);
using KRMemoryStatusQuery = void (*)(KRMemoryStatus& status);
// Answers the query installed before (null: the system's); null puts the system back.
KRMemoryStatusQuery KRSetMemoryStatusQuery(KRMemoryStatusQuery query);

// Kinds of KRGetSpecialFolder.
enum : uint32_t {
    KRSpecialFolderProgramFile = 0, // the full path of the program's own file
    KRSpecialFolderAppData = 1,     // the user's application-data folder
    KRSpecialFolderDocuments = 2,   // the user's documents folder
};
// Any other kind, or a failed lookup, gives the empty text.
void KRGetSpecialFolder(uint32_t kind, TKRString& path);
// Drops the program path the query keeps once asked.
void KRReleaseSpecialFolderCache();

// The primary screen's bounds in screen coordinates.
void KRGetPrimaryScreenRect(TKRRect& rect);

// A beep of 1000 Hz for the duration in milliseconds.
void KRBeep(uint32_t duration);
using KRBeepHandler = void (*)(uint32_t duration);
// Answers the handler installed before (null: the system's); null puts the system back.
KRBeepHandler KRSetBeepHandler(KRBeepHandler handler);

// True captures the mouse for no window, false releases the capture.
void KRSetMouseCapture(bool capture);

// The core keeps no notification hook in this build: the callback is never called.
using KRCoreNotificationCallback = int32_t (*)(int32_t value1, int32_t value2);
void KRSetCoreNotificationCallback(KRCoreNotificationCallback callback);

// The platform's entries of the utility menu, appended in order ("-" for a gap). This
// system has none: the list stays as it is.
void KRGetUtilityMenuEntries(TKRClassArray<TKRDynamicString>& entries);

// One keyboard message waiting in the calling thread's queue.
struct KRKeyMessage {
    bool keyDown = false; // a key-down message; any other keyboard message is false
    uint32_t virtualKey = 0;
};
// The calling thread's queue of keyboard messages, oldest first: the system's unless
// a test installed a scripted one.
struct KRKeyQueueSource {
    // The oldest keyboard message, left in the queue; false when none waits.
    bool (*peekFirst)(KRKeyMessage& key);
    // Takes the oldest keyboard message out of the queue.
    void (*removeFirst)();
};
// Answers the source installed before (null: the system's); null puts the system back.
const KRKeyQueueSource* KRSetKeyQueueSource(const KRKeyQueueSource* source);
// True when Escape, or "." with Control down, is the first key-down waiting; it stays
// queued, while every keyboard message before it is taken out. Long operations poll
// it to offer cancelling.
bool KRIsCancelKeyPressed();

// The colour dialog: it starts at the 8-bit channels it is given and, when the user
// confirms, leaves the chosen ones in their place and answers true; false when
// cancelled.
using KRColorDialog = bool (*)(uint8_t& red, uint8_t& green, uint8_t& blue);
// Installs a dialog (null: the default) and answers the one installed before (null
// when it was the default). The default shows nothing: it writes a line to standard
// error and answers cancelled, so no console run or test waits.
KRColorDialog KRSetColorDialog(KRColorDialog dialog);
// The system's colour dialog, for a graphical program to install.
bool KRSystemColorDialog(uint8_t& red, uint8_t& green, uint8_t& blue);
// Asks for a colour starting at this one (the high byte of each channel); on OK the
// chosen channels fill the high bytes and the answer is true. Cancel leaves the colour.
bool KRChooseColor(TKRColorRGB16& color);

// Whether the clipboard holds text.
bool KRHasClipboardText();
// The clipboard's text (its UTF-16 form, within its block); false when it holds none
// or cannot be read, the string then unchanged.
bool KRGetClipboardText(TKRString& text);

// The name of the user running the program; false when the system cannot tell, the
// string then unchanged.
bool KRGetUserName(TKRString& name);
// The system's text for a Windows error number; the empty text when it has none.
void KRGetSystemErrorText(uint32_t systemError, TKRString& text);
// String id of the program's own string table (at most 1023 characters): 0, or the
// error, the string then unchanged (KRErrResourceNotFound when the system names none).
KRErr KRLoadResourceString(int16_t id, TKRString& text);

// A binary value of the key HKEY_LOCAL_MACHINE\SOFTWARE\Classes\<key name>, which
// both create when it is missing. True only when the value is written and the key
// flushed.
bool KRWriteClassesValue(const char* keyName, const char* valueName, const void* data,
                         uint32_t size);
// Reads at most size bytes into buffer; size becomes the value's size (also when the
// buffer is too small, which answers false).
bool KRReadClassesValue(const char* keyName, const char* valueName, void* buffer, uint32_t& size);
// A text value of the key HKEY_CURRENT_USER\SOFTWARE\Classes\<key name>: written
// (the key created when missing) and read as UTF-8. 0, or the system's error as a code;
// a missing key or value reads as KRErrResourceNotFound and leaves the text empty.
KRErr KRWriteUserClassesText(const char* keyName, const char* valueName, const char* text);
KRErr KRReadUserClassesText(const char* keyName, const char* valueName, TKRString& text);
