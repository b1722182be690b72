// Windows messages as platform events: the event built from one message record, the
// dispatcher every window procedure passes its messages through, the message-range
// hooks and the few window-layer facts the classification asks for.
#pragma once

#include <windows.h>

#include <cstdint>

#include "KREvent.h"
#include "KREventLoop.h"

class TKRPlatformWindow;

// The hand-over of a second instance: one path per WM_COPYDATA, as UTF-8 text and a
// NUL in a buffer of this size, tagged with this data kind.
constexpr ULONG_PTR KRHandOverDataKind = 999;
constexpr DWORD KRHandOverBufferSize = 260;

class TWIN_KRPlatformEvent : public TKRPlatformEvent {
public:
    // Copies the record and classifies it; synthetic marks a record that did not come
    // from Windows.
    TWIN_KRPlatformEvent(const MSG& record, bool synthetic);
    ~TWIN_KRPlatformEvent() override;
    // The event owns its data: never copied.
    TWIN_KRPlatformEvent(const TWIN_KRPlatformEvent&) = delete;
    TWIN_KRPlatformEvent& operator=(const TWIN_KRPlatformEvent&) = delete;

    // Sets kind and fields from the record.
    void Classify();
    // The key and button state when the message was posted; the repeat byte only for
    // key events.
    void ReadModifiers(bool keyEvent);
    // Turns the event into an open-files event of these files (kind 34, category 2)
    // and brings the main frame forward.
    void MakeOpenFilesEvent(const TKRCountedPtrArray<IKRFile>& files);

    MSG record;
    uint8_t synthetic;
    uint8_t defaultProcessing; // 1: the window procedure passes the message on
    int32_t result;            // what the window procedure returns otherwise

private:
    // A key-down's character and kind. The editor's form finds a Control key's
    // character through the keyboard layout; the extractor's maps the key alone.
    void TranslateKeyDown();
    // The editor's Control-key character (the unshifted one unless Shift makes another
    // character than its capital), 0 when the layout gives none.
    uint16_t LayoutCharacter();
    void KeyUp();
    void CharacterStep();
    void Command();
    void Mouse();
    // The wheel's point comes on the screen, and its message to the window with the
    // focus: the event takes the platform window under the pointer.
    void Wheel();
    void ReadCopyData();
    void ReadDroppedFiles();
};

// The keyboard calls the key-down translation makes, replaceable so that tests can
// feed a keyboard layout. A null member, or a null table, is the system's call; the
// key state's default is KRInputKeyState, so a scripted input source answers it too.
struct KRKeyboardCalls {
    // GetKeyState: the key when the message was posted (top bit while down).
    int16_t (*getKeyState)(int32_t virtualKey);
    // GetKeyboardState: 256 bytes, the top bit of each while its key is down.
    bool (*getKeyboardState)(uint8_t state[256]);
    // MapVirtualKeyW.
    uint32_t (*mapVirtualKey)(uint32_t code, uint32_t mapType);
    // ToUnicode: the units written, negative for a dead key.
    int32_t (*toUnicode)(uint32_t virtualKey, uint32_t scanCode, const uint8_t state[256],
                         wchar_t* buffer, int32_t units, uint32_t flags);
};
// Answers the table installed before (null for the system's).
const KRKeyboardCalls* KRSetKeyboardCalls(const KRKeyboardCalls* calls);

// Keys without text as the framework's character codes; F1 to F12 are character 16
// with function key 1 to 12 (17 to 28 with shift). Both outputs start at 0.
void KRTranslateVirtualKey(uint32_t virtualKey, bool shift, uint16_t* character,
                           uint16_t* functionKey, bool numberPadAsDigits);

// True when the window procedure must pass the message to default processing,
// false when it must return *result.
bool KRDispatchPlatformMessage(int32_t* result, HWND window, uint32_t message, uint32_t wParam,
                               int32_t lParam);

// A hook over a range of messages. Its byte answer replaces the verdict on default
// processing; setting the top bit of the event's kind swallows the message.
using KRMessageHookCallback = uint8_t (*)(const MSG* record, TWIN_KRPlatformEvent* event,
                                          void* userData);
struct KRMessageHook {
    KRMessageHook* next;
    KRMessageHookCallback callback;
    uint32_t firstMessage;
    uint32_t lastMessage;
    void* userData;
};
// The newest hook is asked first, and only the first whose range holds the message.
KRMessageHook* KRAddMessageHook(KRMessageHookCallback callback, uint32_t firstMessage,
                                uint32_t lastMessage, void* userData);
// Unlinks the first hook with this callback and user data; nothing when none has.
void KRRemoveMessageHook(KRMessageHookCallback callback, void* userData);

// The listed platform window of a native window; null for any other handle.
TKRPlatformWindow* KRFindWindowForHandle(HWND window);

// The main frame window, null until it exists. Its creation names it; tests may name
// a window of their own.
HWND KRGetMainFrameWindow();
void KRSetMainFrameWindow(HWND window);

// Rewrites a key-down that matches a shortcut of a registered system menu bar into
// its command message {message, command, 0x10000}; a key-down in the MDI client goes
// to the active document. Only shortcuts whose command is enabled in some bar match,
// and those that send WM_SYSCOMMAND; Control, Shift and Alt alone never do.
bool KRMatchMenuShortcut(MSG& record);
