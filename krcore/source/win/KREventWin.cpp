// Mouse and keyboard state, the keyboard layout's AltGr flag and the editing flag.
#include <windows.h>

#include "KREvent.h"
#include "KREventLoop.h"
#include "KRPlatform.h"

namespace {

KRModifierState g_modifierState;

uint8_t Down(int key) { return (GetAsyncKeyState(key) & 0x8000) ? 1 : 0; }

} // namespace

bool KRIsMouseButtonDown() { return Down(VK_LBUTTON) || Down(VK_RBUTTON) || Down(VK_MBUTTON); }

bool KRPlatformIsStillDown()
{
    if (!KRIsMouseButtonDown())
        return false;
    MSG msg;
    return !PeekMessageW(&msg, nullptr, WM_LBUTTONUP, WM_MBUTTONUP, PM_NOREMOVE);
}

void KRGetMousePosition(TKRPoint* where)
{
    POINT p = {0, 0};
    if (!GetCursorPos(&p))
        p.x = p.y = 0;
    where->x = p.x;
    where->y = p.y;
}

KRModifierState* KRGetModifierState()
{
    KRModifierState& m = g_modifierState;
    // The asynchronous state is of the physical buttons; a left-handed setting makes
    // the physical right one the left button.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    m.leftButton = Down(swapped ? VK_RBUTTON : VK_LBUTTON);
    m.rightButton = Down(swapped ? VK_LBUTTON : VK_RBUTTON);
    m.control = Down(VK_CONTROL);
    m.shift = Down(VK_SHIFT);
    m.capsLock = (GetKeyState(VK_CAPITAL) & 1) ? 1 : 0;
    m.alt = Down(VK_MENU);
    m.reserved = 0;
    m.flag = 0;
    return &m;
}

int16_t KRPlatformGetKeyState(int32_t virtualKey) { return GetKeyState(virtualKey); }

bool KRPlatformIsKeyDown(uint16_t virtualKey)
{
    if (virtualKey == VK_CAPITAL)
        return (GetKeyState(VK_CAPITAL) & 1) != 0;
    return Down(virtualKey) != 0;
}

uint32_t KRPlatformGetKeyboardLayout()
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)));
}

namespace {

bool g_altGrLayout = false;
bool g_textEditing = false;

// Layouts whose right Alt key types as Control+Alt. The language id's low 10 bits are
// the primary language, the rest the sublanguage.
bool IsAltGrLanguage(uint32_t languageId)
{
    const uint32_t primary = languageId & 0x3FF;
    const uint32_t sub = (languageId & 0xFFFF) >> 10;
    switch (primary) {
    case 5:  // Czech
    case 6:  // Danish
    case 7:  // German
    case 10: // Spanish
    case 11: // Finnish
    case 14: // Hungarian
    case 15: // Icelandic
    case 16: // Italian
    case 19: // Dutch
    case 20: // Norwegian
    case 21: // Polish
    case 22: // Portuguese
    case 24: // Romanian
    case 27: // Slovak
    case 29: // Swedish
    case 31: // Turkish
    case 36: // Slovenian
    case 37: // Estonian
    case 38: // Latvian
        return true;
    case 9: // English: United Kingdom, Canada, Ireland
        return sub == 2 || sub == 4 || sub == 6;
    case 12: // French: France, Belgium, Canada, Switzerland
        return sub >= 1 && sub <= 4;
    case 26: // Croatian
        return sub == 2;
    default:
        return false;
    }
}

} // namespace

void KRUpdateAltGrLayoutFlag()
{
    g_altGrLayout = IsAltGrLanguage(KRInputKeyboardLayout() & 0xFFFF);
}
bool KRGetAltGrLayoutFlag() { return g_altGrLayout; }
void KRSetTextEditing(bool editing) { g_textEditing = editing; }
bool KRIsTextEditing() { return g_textEditing; }
