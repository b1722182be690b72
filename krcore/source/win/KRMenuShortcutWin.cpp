// Key shortcuts of the system menus: the texts items show for them and the matching of
// key-downs against them.
#include <cstdint>

#include "KRDynamicString.h"
#include "KREvent.h"
#include "KRFixedString.h"
#include "KRResourceFile.h"
#include "TWIN_KRMenuBar.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"

namespace {

// 'STR#' 10000 holds one prefix text per modifier group.
constexpr int16_t ShortcutPrefixList = 10000;

// The top bit of the 16-bit state is the one that says the key is down.
bool IsDown(int32_t virtualKey) { return (KRInputKeyState(virtualKey) & 0x8000) != 0; }

// Both the general and the left and right codes are listed, so that pressing a modifier by itself
// never counts as a shortcut.
bool IsModifierKey(uint32_t virtualKey)
{
    switch (virtualKey) {
    case VK_CONTROL:
    case VK_SHIFT:
    case VK_MENU:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LMENU:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// The key code of a key with the modifiers now down, as item key bytes hold it.
uint8_t KeyCode(uint32_t virtualKey, bool control, bool shift, bool alt)
{
    // Some keys have no character in this mapping and return 0; those are translated by
    // KRTranslateVirtualKey instead.
    uint32_t character = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR);
    if (character == 0) {
        uint16_t c = 0, functionKey = 0;
        KRTranslateVirtualKey(virtualKey, false, &c, &functionKey, true);
        character = c;
    }
    // The low byte drops the dead-key flag that Windows sets in the top bit.
    uint32_t code = character & 0xFF;
    if (control && code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    // The modifiers select a block of 64 codes. Ctrl+Shift+S is 83 + 64 = 147. With Alt as well,
    // 83 + 192 = 275 wraps to 19, which the group and character functions undo.
    if (control && shift && alt)
        code += 192;
    else if (control && alt)
        code += 128;
    else if (control && shift)
        code += 64;
    return static_cast<uint8_t>(code & 0xFF);
}

// The first shortcut of the Windows menu bars, bar by bar in their list's order, that
// matches; null when none does.
template <class F> const KRMenuShortcut* FirstShortcutWhere(F matches)
{
    TKRArray<TKRMenuBar*>& bars = KRGetMenuBarList();
    for (uint32_t b = 0; b < bars.GetCount(); ++b) {
        auto* bar = dynamic_cast<TWIN_KRMenuBar*>(bars[b]);
        if (!bar)
            continue;
        // The result points into the bar's own list, so it must be used before that list changes.
        const TKRValueArray<KRMenuShortcut>& shortcuts = bar->GetShortcuts();
        for (uint32_t i = 0; i < shortcuts.GetCount(); ++i)
            if (matches(shortcuts[i]))
                return &shortcuts[i];
    }
    return nullptr;
}

} // namespace

int32_t KRShortcutGroup(uint8_t code)
{
    // Codes below 32 are wrapped ones from the last block. 19 becomes 275 and (275 - 32) / 64 + 1
    // gives group 4, while 147 gives group 2.
    const int32_t value = code < 32 ? code + 256 : code;
    return (value - 32) / 64 + 1;
}

uint16_t KRShortcutCharacter(uint8_t code)
{
    const int32_t value = code < 32 ? code + 256 : code;
    // Removes the block again: for 147, (115 & 63) + 32 is 83, the letter S.
    return static_cast<uint16_t>(((value - 32) & 63) + 32);
}

void KRAppendShortcutText(TKRString& text, uint8_t code)
{
    TKRString255 prefix;
    KRGetIndexedStringCurrent(prefix, ShortcutPrefixList, KRShortcutGroup(code));
    // The tab is what SplitItemText looks for when it separates label and shortcut in a self-drawn
    // item.
    text.AppendChar('\t');
    text.Append(prefix);
    text.AppendChar(KRShortcutCharacter(code));
}

void KRPrepareMenuItemText(TWIN_KRMenuBar* bar, const TKRString& itemText, uint8_t code,
                           int32_t command, bool shortcuts, TKRString& text)
{
    text = itemText;
    // The plain text is already set, so an item with no code still gets its label.
    if (code == 0 || !shortcuts)
        return;
    // Without a bar the shortcut is shown in the text but not registered, so KRMatchMenuShortcut
    // won't find it.
    if (bar)
        bar->AddShortcut({KRShortcutCharacterCode, code, static_cast<uint16_t>(command),
                          static_cast<uint16_t>(WM_COMMAND)});
    KRAppendShortcutText(text, code);
}

const KRMenuShortcut* KRFindShortcut(uint32_t command)
{
    return FirstShortcutWhere([&](const KRMenuShortcut& s) { return s.command == command; });
}

// Turns a matching key-down into its menu command by rewriting record in place. When it returns
// false the record is unchanged and can be handled as an ordinary key.
bool KRMatchMenuShortcut(MSG& record)
{
    if (!KRHasNativeMenuBar() || (record.message != WM_KEYDOWN && record.message != WM_SYSKEYDOWN))
        return false;
    const uint32_t virtualKey = static_cast<uint32_t>(record.wParam);
    if (IsModifierKey(virtualKey))
        return false;
    const bool control = IsDown(VK_CONTROL);
    const uint8_t code = KeyCode(virtualKey, control, IsDown(VK_SHIFT), IsDown(VK_MENU));

    const KRMenuShortcut* found = FirstShortcutWhere([&](const KRMenuShortcut& s) {
        // A character-code entry names no virtual key: it matches by its code alone.
        const bool byKey = s.modifier != KRShortcutCharacterCode && s.key == virtualKey &&
                           (s.modifier == 0 || IsDown(s.modifier));
        // KeyCode gives a key without Ctrl the same code as with it, so Ctrl has to be tested
        // here.
        const bool byCode = control && s.modifier == KRShortcutCharacterCode && s.key == code;
        // A disabled command does not end the search, so a later entry with the same key can still
        // match. System commands skip the enabled test.
        return (byKey || byCode) && (s.message == WM_SYSCOMMAND || KRIsCommandEnabled(s.command));
    });
    if (!found)
        return false;
    record.message = found->message;
    record.wParam = found->command;
    record.lParam = 0x10000;
    HWND client = KRGetMDIClient();
    if (client && record.hwnd == client) {
        // A command aimed at the MDI client goes to its active child window instead, if there is
        // one.
        auto active = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
        if (active)
            record.hwnd = active;
    }
    return true;
}
