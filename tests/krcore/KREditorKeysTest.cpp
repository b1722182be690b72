// The editor's key-down translation over scripted keyboard layouts: Control keys give
// the layout's character (a letter's lower case, a key's shifted character when Shift
// makes another), AltGr typing in an edit text is left to the character message, keys
// without text keep their codes, and a held key repeats.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>

#include "KRPlatform.h"
#include "TWIN_KRPlatformEvent.h"
#include "support/KRScriptedInput.h"

namespace {

// One key of a layout: its scan code and what it types plainly, with Shift, with AltGr
// and with Control (as the system's translation does, a control code).
struct LayoutKey {
    uint32_t scanCode;
    wchar_t plain, shifted, altGr, control;
};
using Layout = std::map<uint32_t, LayoutKey>;

const Layout kUnitedStates = {
    {'A', {0x1E, L'a', L'A', 0, 0x01}}, {'1', {0x02, L'1', L'!', 0, 0}},
    {'4', {0x05, L'4', L'$', 0, 0}},    {'Q', {0x10, L'q', L'Q', 0, 0x11}},
    {VK_HOME, {0x47, 0, 0, 0, 0}},      {VK_DELETE, {0x53, 0, 0, 0, 0}},
};
const Layout kGerman = {
    {'Q', {0x10, L'q', L'Q', L'@', 0x11}},
    {'1', {0x02, L'1', L'!', 0, 0}},
};
// The letter key 'A' types Cyrillic ef.
const Layout kRussian = {
    {'A', {0x1E, 0x0444, 0x0424, 0, 0x01}},
    {'1', {0x02, L'1', L'!', 0, 0}},
};

// The layout the calls answer from, the key state from the scripted input.
struct ScriptedKeyboard {
    static ScriptedKeyboard* current;
    const Layout* layout = &kUnitedStates;
    const KRScriptedInput* input = nullptr;
    int toUnicodeCalls = 0;

    static bool KeyboardState(uint8_t state[256])
    {
        std::memset(state, 0, 256);
        for (int32_t key : current->input->keysDown) {
            state[key & 0xFF] = 0x80;
            // The system keeps the sided keys beside the plain ones.
            if (key == VK_CONTROL)
                state[VK_LCONTROL] = 0x80;
            if (key == VK_SHIFT)
                state[VK_LSHIFT] = 0x80;
        }
        return true;
    }
    static uint32_t MapKey(uint32_t code, uint32_t mapType)
    {
        const auto found = current->layout->find(code);
        if (found == current->layout->end())
            return 0;
        if (mapType == MAPVK_VK_TO_VSC)
            return found->second.scanCode;
        // The key's unshifted character, a letter in upper case.
        wchar_t text[1] = {found->second.plain};
        CharUpperBuffW(text, 1);
        return text[0];
    }
    static int32_t ToUnicode(uint32_t virtualKey, uint32_t scanCode, const uint8_t state[256],
                             wchar_t* buffer, int32_t units, uint32_t flags)
    {
        ++current->toUnicodeCalls;
        const auto found = current->layout->find(virtualKey);
        if (found == current->layout->end() || found->second.scanCode != scanCode || units < 1 ||
            flags != 0)
            return 0;
        const LayoutKey& key = found->second;
        const bool control = (state[VK_CONTROL] | state[VK_LCONTROL] | state[VK_RCONTROL]) & 0x80;
        const bool shift = (state[VK_SHIFT] | state[VK_LSHIFT] | state[VK_RSHIFT]) & 0x80;
        const bool alt = state[VK_MENU] & 0x80;
        wchar_t c = control && alt ? key.altGr
                    : control      ? key.control
                    : shift        ? key.shifted
                                   : key.plain;
        if (c == 0)
            return 0;
        buffer[0] = c;
        return 1;
    }
};
ScriptedKeyboard* ScriptedKeyboard::current = nullptr;

const KRKeyboardCalls kScriptedCalls = {nullptr, ScriptedKeyboard::KeyboardState,
                                        ScriptedKeyboard::MapKey, ScriptedKeyboard::ToUnicode};

class EditorKeys : public testing::Test {
protected:
    void SetUp() override
    {
        fKeyboard.input = &fInput;
        ScriptedKeyboard::current = &fKeyboard;
        fCallsBefore = KRSetKeyboardCalls(&kScriptedCalls);
        fPlatformBefore = KRIsEditorPlatform();
        KRSetEditorPlatform(true);
        KRSetTextEditing(false);
        Key(WM_KEYUP, 'Z'); // no key pending from an earlier test
    }
    void TearDown() override
    {
        KRSetEditorPlatform(fPlatformBefore);
        KRSetKeyboardCalls(fCallsBefore);
        ScriptedKeyboard::current = nullptr;
        KRSetTextEditing(false);
        KRUpdateAltGrLayoutFlag();
    }
    TWIN_KRPlatformEvent Key(UINT message, WPARAM key, LPARAM lParam = 1)
    {
        MSG m = {};
        m.message = message;
        m.wParam = key;
        m.lParam = lParam;
        return TWIN_KRPlatformEvent(m, false);
    }

    KRScriptedInput fInput;
    ScriptedKeyboard fKeyboard;
    const KRKeyboardCalls* fCallsBefore = nullptr;
    bool fPlatformBefore = false;
};

} // namespace

TEST_F(EditorKeys, ControlKeysGiveTheLayoutsCharacter)
{
    struct Case {
        const char* name;
        const Layout* layout;
        bool editor;
        bool shift;
        WPARAM key;
        int16_t character;
        uint8_t shiftByte;
    };
    const Case cases[] = {
        {"Ctrl+A", &kUnitedStates, true, false, 'A', 'a', 0},
        {"Ctrl+Shift+A keeps Shift", &kUnitedStates, true, true, 'A', 'a', 1},
        {"Ctrl+1", &kUnitedStates, true, false, '1', '1', 0},
        {"Ctrl+Shift+1 uses Shift up", &kUnitedStates, true, true, '1', '!', 0},
        {"Ctrl+Shift+4", &kUnitedStates, true, true, '4', '$', 0},
        {"Ctrl+ef", &kRussian, true, false, 'A', 0x0444, 0},
        {"Ctrl+Shift+ef is the lower case", &kRussian, true, true, 'A', 0x0444, 1},
        {"the extractor maps the key alone", &kUnitedStates, false, false, 'A', 'A', 0},
        {"the extractor keeps Shift", &kUnitedStates, false, true, '1', '1', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fKeyboard.layout = c.layout;
        KRSetEditorPlatform(c.editor);
        fInput.keysDown = {VK_CONTROL};
        if (c.shift)
            fInput.keysDown.insert(VK_SHIFT);
        TWIN_KRPlatformEvent down = Key(WM_KEYDOWN, c.key);
        EXPECT_EQ(down.character, c.character);
        EXPECT_EQ(down.kind, 19u);
        EXPECT_EQ(down.defaultProcessing, 0);
        EXPECT_EQ(down.modifiers.control, 1);
        EXPECT_EQ(down.modifiers.shift, c.shiftByte);
        EXPECT_EQ(down.keyCode, 0);
        Key(WM_KEYUP, c.key);
    }
}

TEST_F(EditorKeys, KeysTheLayoutGivesNoCharacterForKeepTheirCodes)
{
    // Kind 19 at once for the codes that bring no character message after them.
    struct Case {
        WPARAM key;
        bool control;
        int16_t character;
        uint32_t kind;
    };
    const Case cases[] = {
        {VK_HOME, false, 1, 19},   {VK_END, false, 4, 19},     {VK_INSERT, false, 5, 19},
        {VK_CONTROL, true, 6, 19}, {VK_PRIOR, false, 11, 19},  {VK_NEXT, false, 12, 19},
        {VK_F5, false, 16, 19},    {VK_LEFT, false, 28, 19},   {VK_RIGHT, false, 29, 19},
        {VK_UP, false, 30, 19},    {VK_DOWN, false, 31, 19},   {VK_DELETE, false, 127, 19},
        {VK_HOME, true, 1, 19},    {VK_DELETE, true, 127, 19}, {VK_LWIN, false, 14, 40},
        {VK_MENU, false, 16, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fInput.keysDown.clear();
        if (c.control)
            fInput.keysDown.insert(VK_CONTROL);
        TWIN_KRPlatformEvent down = Key(WM_KEYDOWN, c.key);
        EXPECT_EQ(down.character, c.character);
        EXPECT_EQ(down.kind, c.kind);
        Key(WM_KEYUP, c.key);
    }
    // A key without a scan code ends the translation before the layout is asked.
    fInput.keysDown = {VK_CONTROL};
    fKeyboard.toUnicodeCalls = 0;
    TWIN_KRPlatformEvent unknown = Key(WM_KEYDOWN, 0xE9);
    EXPECT_EQ(fKeyboard.toUnicodeCalls, 0);
    EXPECT_EQ(unknown.character, 0);
    EXPECT_EQ(unknown.kind, 40u);
    EXPECT_EQ(unknown.defaultProcessing, 1);
}

TEST_F(EditorKeys, AltGrTypingInAnEditTextIsLeftToTheCharacterMessage)
{
    fKeyboard.layout = &kGerman;
    fInput.keyboardLayout = 0x04070407;
    fInput.keysDown = {VK_CONTROL, VK_MENU};
    KRSetTextEditing(true);
    TWIN_KRPlatformEvent typing = Key(WM_KEYDOWN, 'Q');
    EXPECT_TRUE(KRGetAltGrLayoutFlag());
    EXPECT_EQ(fKeyboard.toUnicodeCalls, 0) << "the layout is not asked";
    EXPECT_EQ(typing.kind, 40u);
    EXPECT_EQ(typing.character, 0);
    EXPECT_EQ(typing.defaultProcessing, 1);
    EXPECT_EQ(Key(WM_CHAR, L'@').character, L'@');
    Key(WM_KEYUP, 'Q');
    // Outside an edit text the same keys are a shortcut on the letter.
    KRSetTextEditing(false);
    TWIN_KRPlatformEvent shortcut = Key(WM_KEYDOWN, 'Q');
    EXPECT_EQ(shortcut.kind, 19u);
    EXPECT_EQ(shortcut.character, 'q');
    EXPECT_EQ(shortcut.defaultProcessing, 0);
}

TEST_F(EditorKeys, AHeldKeyRepeatsAlsoWithACharacterBeyondOneByte)
{
    fKeyboard.layout = &kRussian;
    fInput.keysDown = {VK_CONTROL};
    EXPECT_EQ(Key(WM_KEYDOWN, 'A').modifiers.flag, 0);
    EXPECT_EQ(Key(WM_KEYDOWN, 'A', 1 | (1L << 30)).modifiers.flag, 0);
    TWIN_KRPlatformEvent third = Key(WM_KEYDOWN, 'A', 1 | (1L << 30));
    EXPECT_EQ(third.character, 0x0444);
    EXPECT_EQ(third.modifiers.flag, 1);
    Key(WM_KEYUP, 'A');
    EXPECT_EQ(Key(WM_KEYDOWN, 'A').modifiers.flag, 0) << "a key-up ends the repeat";
    // Another character is a new key.
    Key(WM_KEYDOWN, '1');
    EXPECT_EQ(Key(WM_KEYDOWN, '1').modifiers.flag, 0);
    EXPECT_EQ(Key(WM_KEYDOWN, '1').modifiers.flag, 1);
}
