// The classification of one Windows message into a platform event.
#include "TWIN_KRPlatformEvent.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"

namespace {

// Between messages: a key went down and has not come up, it repeats, its character
// and when it went down. The whole character is kept: the editor's Control keys give
// characters beyond one byte, whose low byte alone another key could share.
bool g_keyPending = false;
bool g_keyRepeat = false;
uint16_t g_lastCharacter = 0;
uint32_t g_lastKeyTime = 0;

constexpr uint32_t KRKindEmpty = 40;

const KRKeyboardCalls* g_keyboardCalls = nullptr;

int16_t KeyState(int32_t virtualKey)
{
    if (g_keyboardCalls && g_keyboardCalls->getKeyState)
        return g_keyboardCalls->getKeyState(virtualKey);
    return KRInputKeyState(virtualKey);
}

bool KeyboardState(uint8_t state[256])
{
    if (g_keyboardCalls && g_keyboardCalls->getKeyboardState)
        return g_keyboardCalls->getKeyboardState(state);
    return GetKeyboardState(state) != FALSE;
}

uint32_t MapKey(uint32_t code, uint32_t mapType)
{
    if (g_keyboardCalls && g_keyboardCalls->mapVirtualKey)
        return g_keyboardCalls->mapVirtualKey(code, mapType);
    return MapVirtualKeyW(code, mapType);
}

int32_t KeyToUnicode(uint32_t virtualKey, uint32_t scanCode, const uint8_t state[256],
                     wchar_t* buffer, int32_t units)
{
    if (g_keyboardCalls && g_keyboardCalls->toUnicode)
        return g_keyboardCalls->toUnicode(virtualKey, scanCode, state, buffer, units, 0);
    return ToUnicode(virtualKey, scanCode, state, buffer, units, 0);
}

bool KeyIsDown(int32_t virtualKey) { return (KeyState(virtualKey) & 0x8000) != 0; }

// The system's lower case of one character, beyond ASCII too (the run time's towlower
// knows only ASCII in the C locale).
wchar_t LowerCase(wchar_t character)
{
    wchar_t text[1] = {character};
    CharLowerBuffW(text, 1);
    return text[0];
}

uint16_t LowWord(LPARAM value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t HighWord(LPARAM value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

// A file object for a UTF-8 path, when the file exists.
bool AppendExistingFile(TKRCountedPtrArray<IKRFile>& files, const char* path, uint32_t length)
{
    const std::string text(path, length);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetFullPathName(text.c_str(), false) != KRNoErr || !file->Exists())
        return false;
    return files.Append(file.Get());
}

std::string Utf8(const wchar_t* text, int units)
{
    if (units <= 0)
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, units, &out[0], n, nullptr, nullptr);
    return out;
}

} // namespace

TWIN_KRPlatformEvent::TWIN_KRPlatformEvent(const MSG& r, bool isSynthetic)
    : record(r), synthetic(isSynthetic ? 1 : 0), defaultProcessing(1), result(0)
{
    time = record.time >> 4;
    window = KRFindWindowForHandle(record.hwnd);
    globalWhere = TKRPoint(record.pt.x, record.pt.y);
    Classify();
}

TWIN_KRPlatformEvent::~TWIN_KRPlatformEvent() {}

void TWIN_KRPlatformEvent::ReadModifiers(bool keyEvent)
{
    modifiers.leftButton = KeyIsDown(VK_LBUTTON) ? 1 : 0;
    modifiers.rightButton = KeyIsDown(VK_RBUTTON) ? 1 : 0;
    modifiers.control = KeyIsDown(VK_CONTROL) ? 1 : 0;
    modifiers.shift = KeyIsDown(VK_SHIFT) ? 1 : 0;
    modifiers.capsLock = 0;
    modifiers.alt = KeyIsDown(VK_MENU) ? 1 : 0;
    modifiers.reserved = 0;
    modifiers.flag = keyEvent && g_keyRepeat ? 1 : 0;
}

void TWIN_KRPlatformEvent::Classify()
{
    kind = KRKindEmpty;
    HWND const frame = KRGetMainFrameWindow();
    const bool isFrame = frame && record.hwnd == frame;
    switch (record.message) {
    case WM_MOVE:
        // Positions left of or above the primary monitor are negative.
        globalWhere = TKRPoint(static_cast<int16_t>(LowWord(record.lParam)),
                               static_cast<int16_t>(HighWord(record.lParam)));
        kind = isFrame ? 39 : 7;
        break;
    case WM_SIZE:
        if (isFrame) {
            globalWhere = TKRPoint(LowWord(record.lParam), HighWord(record.lParam));
            kind = 31;
        } else if (window) {
            const bool maximizeNotice = record.wParam != SIZE_RESTORED &&
                                        record.wParam != SIZE_MINIMIZED &&
                                        record.wParam != SIZE_MAXIMIZED;
            if (!(IsWindowVisible(record.hwnd) && maximizeNotice)) {
                globalWhere = TKRPoint(LowWord(record.lParam), HighWord(record.lParam));
                kind = 8;
            }
        }
        break;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        if (record.wParam != 0) {
            kind = 24;
            changesMenus = 1;
        } else {
            kind = 25;
        }
        break;
    case WM_ACTIVATEAPP:
        character = 1;
        kind = record.wParam == 1 ? 28 : 29;
        break;
    case WM_PAINT:
        if (window) {
            kind = 22;
            defaultProcessing = 0;
        }
        break;
    case WM_CLOSE:
        if (window) {
            kind = 9;
            changesMenus = 1;
        }
        break;
    case WM_MOUSEACTIVATE: {
        TKRPlatformWindow* modal = KRGetModalWindow();
        if (modal && window && window != static_cast<void*>(modal)) {
            result = MA_NOACTIVATEANDEAT;
            defaultProcessing = 0;
            kind = 32;
        }
        break;
    }
    case WM_COPYDATA:
        ReadCopyData();
        break;
    case WM_DROPFILES:
        ReadDroppedFiles();
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (KRMatchMenuShortcut(record)) {
            // The record is now the shortcut's command message, addressed to the window
            // that takes it; it is a command whatever its lParam says.
            window = KRFindWindowForHandle(record.hwnd);
            defaultProcessing = 0;
            kind = 5;
            command = static_cast<uint32_t>(record.wParam);
        } else {
            TranslateKeyDown();
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        KeyUp();
        break;
    case WM_COMMAND:
        Command();
        break;
    case WM_CHAR:
        // With Control alone the key-down already made the event.
        if (!(KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_MENU)))
            CharacterStep();
        break;
    case WM_SYSCHAR:
        CharacterStep();
        // Alt and a character belong to the framework's menus; given on, the system
        // would look for a menu of its own and beep. Alt+Space opens the system menu.
        if (character != ' ')
            defaultProcessing = 0;
        break;
    case WM_TIMER:
        kind = 0;
        break;
    case WM_INITMENU:
        kind = 38;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        Mouse();
        break;
    default:
        break;
    }
}

void TWIN_KRPlatformEvent::Mouse()
{
    const UINT message = record.message;
    if (message == WM_MOUSEWHEEL) {
        Wheel();
        return;
    }
    const bool needsWindow = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                             message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                             message == WM_MBUTTONDBLCLK;
    if (needsWindow && !window)
        return;
    where = TKRPoint(LowWord(record.lParam), HighWord(record.lParam));
    POINT p = {where.x, where.y};
    ClientToScreen(record.hwnd, &p);
    globalWhere = TKRPoint(p.x, p.y);
    HWND const frame = KRGetMainFrameWindow();
    switch (message) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (frame && GetCapture() == frame)
            ReleaseCapture();
        kind = 18;
        clickCount = 1;
        changesMenus = 0;
        break;
    case WM_MOUSEMOVE:
        kind = 26;
        clickCount = 1;
        break;
    default: {
        // A press, single or double: the frame follows the mouse until the release.
        if (frame)
            SetCapture(frame);
        const bool isDouble = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                              message == WM_MBUTTONDBLCLK;
        if (isDouble) {
            kind = 1;
            clickCount = 2;
            changesMenus = 1;
        } else {
            kind = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 3;
            clickCount = 1;
        }
        break;
    }
    }
    ReadModifiers(false);
}

void TWIN_KRPlatformEvent::Wheel()
{
    // Left of or above the primary monitor the coordinates are negative.
    globalWhere = TKRPoint(static_cast<int16_t>(LowWord(record.lParam)),
                           static_cast<int16_t>(HighWord(record.lParam)));
    HWND local = record.hwnd;
    if (TKRPlatformWindow* under = KRFindWindowAtPoint(globalWhere)) {
        window = under;
        local = static_cast<HWND>(under->GetNativeHandle());
    }
    POINT p = {globalWhere.x, globalWhere.y};
    if (local)
        ScreenToClient(local, &p);
    where = TKRPoint(p.x, p.y);
    kind = 35;
    wheelDelta = static_cast<int16_t>(HighWord(static_cast<LPARAM>(record.wParam)));
}

uint16_t TWIN_KRPlatformEvent::LayoutCharacter()
{
    const uint32_t key = static_cast<uint32_t>(record.wParam);
    const uint32_t scanCode = MapKey(key, MAPVK_VK_TO_VSC);
    if (scanCode == 0)
        return 0;
    uint8_t state[256] = {};
    if (!KeyboardState(state))
        return 0;
    const bool shiftDown = (state[VK_SHIFT] & 0x80) != 0;
    // Without Control the layout answers the key's printed character, not a control
    // code; Shift is put back on its own below.
    for (int code : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_SHIFT, VK_LSHIFT, VK_RSHIFT})
        state[code] = 0;
    wchar_t units[4] = {};
    if (KeyToUnicode(key, scanCode, state, units, 4) != 1)
        return 0;
    const wchar_t plain = units[0];
    state[VK_SHIFT] = 0x80;
    if (KeyToUnicode(key, scanCode, state, units, 4) != 1)
        return static_cast<uint16_t>(plain);
    const wchar_t shifted = units[0];
    // A letter is its lower case whatever Shift says, and Shift stays in the modifiers;
    // a key whose Shift gives another character gives that one, and Shift is used up.
    if (LowerCase(plain) == LowerCase(shifted))
        return static_cast<uint16_t>(LowerCase(plain));
    modifiers.shift = 0;
    return static_cast<uint16_t>(shiftDown ? shifted : plain);
}

void TWIN_KRPlatformEvent::TranslateKeyDown()
{
    ReadModifiers(true);
    character = 0;
    const bool control = KeyIsDown(VK_CONTROL);
    const bool alt = KeyIsDown(VK_MENU);
    if (control && alt)
        KRUpdateAltGrLayoutFlag();
    // Control+Alt types a third-level character in an edit text on an AltGr layout;
    // every other Control combination is a key of its own.
    if (control && !(KRGetAltGrLayoutFlag() && KRIsTextEditing() && alt)) {
        const uint16_t found =
            KRIsEditorPlatform()
                ? LayoutCharacter()
                : static_cast<uint16_t>(
                      MapKey(static_cast<uint32_t>(record.wParam), MAPVK_VK_TO_CHAR) & 0xFFFF);
        character = static_cast<int16_t>(found);
        if (character != 0) {
            kind = 19;
            defaultProcessing = 0;
        }
    }
    if (character == 0) {
        uint16_t c = 0, f = 0;
        KRTranslateVirtualKey(static_cast<uint32_t>(record.wParam), modifiers.shift != 0, &c, &f,
                              false);
        character = static_cast<int16_t>(c);
        keyCode = static_cast<int16_t>(f);
    }
    // Alt with an ordinary key must not reach the system's menu handling; Alt+F4 must.
    if (keyCode == 0 && modifiers.alt && !modifiers.control)
        defaultProcessing = 0;
    switch (character) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 11:
    case 12:
    case 16:
    case 28:
    case 29:
    case 30:
    case 31:
    case 127:
        kind = 19;
        break;
    default:
        break; // its character comes with the following WM_CHAR
    }
    if (g_keyPending && static_cast<uint16_t>(character) == g_lastCharacter) {
        g_keyRepeat = true;
    } else {
        g_lastCharacter = static_cast<uint16_t>(character);
        g_lastKeyTime = time;
        g_keyPending = true;
        g_keyRepeat = false;
    }
    KRSetPendingLeadByte(0);
}

void TWIN_KRPlatformEvent::KeyUp()
{
    kind = 20;
    uint16_t c = 0, f = 0;
    KRTranslateVirtualKey(static_cast<uint32_t>(record.wParam), false, &c, &f, false);
    if (c == 0)
        c = static_cast<uint16_t>(static_cast<int8_t>(record.wParam & 0xFF));
    character = static_cast<int16_t>(c);
    keyCode = static_cast<int16_t>(f);
    g_keyPending = false;
    g_keyRepeat = false;
    ReadModifiers(true);
}

void TWIN_KRPlatformEvent::CharacterStep()
{
    SetActiveWindow(record.hwnd);
    kind = 19;
    character = static_cast<int16_t>(record.wParam & 0xFFFF);
    record.wParam = 0;
    if (record.lParam & (1L << 30)) {
        kind = 21;
        g_keyRepeat = true;
    }
    changesMenus = 1;
    ReadModifiers(true);
}

void TWIN_KRPlatformEvent::Command()
{
    // A control's notification names its window; an accelerator's wParam is wider
    // than a command number.
    if (!synthetic && record.lParam != 0)
        return;
    if (record.wParam <= 65535) {
        kind = 5;
        command = static_cast<uint32_t>(record.wParam);
    }
}

// Only the hand-over's own form is taken: its data kind, its buffer size and a NUL
// inside that buffer. Nothing past the stated size is read.
void TWIN_KRPlatformEvent::ReadCopyData()
{
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(record.lParam);
    if (!data || data->dwData != KRHandOverDataKind || data->cbData != KRHandOverBufferSize ||
        !data->lpData)
        return;
    const char* bytes = static_cast<const char*>(data->lpData);
    uint32_t length = 0;
    while (length < KRHandOverBufferSize && bytes[length] != '\0')
        ++length;
    if (length == KRHandOverBufferSize)
        return;
    TKRCountedPtrArray<IKRFile> files;
    if (AppendExistingFile(files, bytes, length))
        MakeOpenFilesEvent(files);
}

void TWIN_KRPlatformEvent::ReadDroppedFiles()
{
    HDROP drop = reinterpret_cast<HDROP>(record.wParam);
    TKRCountedPtrArray<IKRFile> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Asked for its length first, so that a long path arrives whole.
        const UINT units = DragQueryFileW(drop, i, nullptr, 0);
        std::vector<wchar_t> name(units + 1, L'\0');
        const UINT read = DragQueryFileW(drop, i, name.data(), units + 1);
        if (read == 0)
            continue;
        const std::string path = Utf8(name.data(), static_cast<int>(read));
        AppendExistingFile(files, path.data(), static_cast<uint32_t>(path.size()));
    }
    DragFinish(drop);
    MakeOpenFilesEvent(files);
}

void TWIN_KRPlatformEvent::MakeOpenFilesEvent(const TKRCountedPtrArray<IKRFile>& files)
{
    result = 0;
    defaultProcessing = 0;
    family = KREventFamilyAction;
    TKREventData* old = eventData;
    eventData = new TKROpenFilesEventData(files);
    delete old;
    kind = 34;
    if (HWND frame = KRGetMainFrameWindow())
        SetForegroundWindow(frame);
}

const KRKeyboardCalls* KRSetKeyboardCalls(const KRKeyboardCalls* calls)
{
    const KRKeyboardCalls* before = g_keyboardCalls;
    g_keyboardCalls = calls;
    return before;
}

void KRTranslateVirtualKey(uint32_t virtualKey, bool shift, uint16_t* character,
                           uint16_t* functionKey, bool numberPadAsDigits)
{
    *character = 0;
    *functionKey = 0;
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12) {
        *character = 16;
        *functionKey = static_cast<uint16_t>(virtualKey - VK_F1 + (shift ? 17 : 1));
        return;
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        if (numberPadAsDigits)
            *character = static_cast<uint16_t>('0' + (virtualKey - VK_NUMPAD0));
        return;
    }
    switch (virtualKey) {
    case VK_HOME:
        *character = 1;
        break;
    case VK_END:
        *character = 4;
        break;
    case VK_INSERT:
        *character = 5;
        break;
    case VK_CONTROL:
        *character = 6;
        break;
    case VK_PRIOR:
        *character = 11;
        break;
    case VK_NEXT:
        *character = 12;
        break;
    case VK_LWIN:
        *character = 14;
        break;
    case VK_RWIN:
        *character = 15;
        break;
    case VK_MENU:
        *character = 16;
        break;
    case VK_APPS:
        *character = 17;
        break;
    case VK_LEFT:
        *character = 28;
        break;
    case VK_RIGHT:
        *character = 29;
        break;
    case VK_UP:
        *character = 30;
        break;
    case VK_DOWN:
        *character = 31;
        break;
    case VK_DELETE:
        *character = 127;
        break;
    default:
        break;
    }
}
