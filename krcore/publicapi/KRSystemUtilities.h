// Small system services the framework asks of the platform: the memory status, the
// special folders, the beep and the mouse capture, and the core's notification hook.
// The memory query and the beep can be replaced, so that tests can script the one and
// count the other.
#pragma once

#include <cstdint>

class TKRDynamicString;
class TKRString;
struct TKRRect;
template <class T> class TKRClassArray;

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
