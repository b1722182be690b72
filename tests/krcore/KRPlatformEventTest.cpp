// Windows messages classified into platform events.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "TWIN_KRPlatformEvent.h"
#include "support/KRDispatchWindow.h"
#include "support/KRScriptedInput.h"
#include "support/KRTempFolder.h"

namespace {

// Builds MSG records by hand and checks what TWIN_KRPlatformEvent makes of them. Classify passes a
// record straight to the constructor without posting or dispatching it, and the test reads kind,
// points, key fields and event data from the result. The outcome also depends on which windows are
// adopted, which one is the main frame, and the keys and layout scripted in fInput. Some state
// outlives an event, such as the last key, the repeat mark, the mouse capture and the text editing
// flag, so the order of calls within a test matters; SetUp and TearDown reset part of it.
MSG Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m = {};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Packs two 16-bit words as mouse and size messages do. The low word is masked because a negative
// int would otherwise set all the upper bits: Pair(-1, 3) gives 0x0003FFFF.
LPARAM Pair(int low, int high)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(high) << 16) | (low & 0xFFFF));
}

std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    file->GetPathName(path);
    return std::string(path.GetCString(), path.GetByteLength());
}

// Returns an empty list both when the event carries no file data and when its list is empty, so a
// test that must tell these apart has to look at eventData itself.
std::vector<std::string> FilesOf(const TWIN_KRPlatformEvent& e)
{
    std::vector<std::string> paths;
    auto* data = dynamic_cast<TKROpenFilesEventData*>(e.eventData);
    if (!data)
        return paths;
    for (uint32_t i = 0; i < data->files.GetCount(); ++i)
        paths.push_back(PathOf(data->files[i]));
    return paths;
}

// One window that is a platform window, one that is not, and one named as the main
// frame.
class PlatformEvents : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(fWindow.Get(), nullptr);
        ASSERT_NE(fPlain.Get(), nullptr);
        ASSERT_NE(fFrame.Get(), nullptr);
        // Adding a window here is what makes it a platform window; fPlain is not added, so events
        // for it find none.
        fPlatform = fAdopted.Add(fWindow.Get());
        fAdopted.Add(fFrame.Get());
        // Saved before the replacement, since the main frame is global and TearDown has to put the
        // old one back.
        fOldFrame = KRGetMainFrameWindow();
        KRSetMainFrameWindow(fFrame.Get());
        Classify(fWindow.Get(), WM_KEYUP, 'Z', 0); // no key pending from an earlier test
    }
    void TearDown() override
    {
        // The frame window goes away with the fixture, so the global must not keep pointing at it.
        // The capture is dropped as well, because the press tests can end with it held.
        KRSetMainFrameWindow(fOldFrame);
        ReleaseCapture();
    }

    TWIN_KRPlatformEvent Classify(HWND w, UINT message, WPARAM wParam, LPARAM lParam,
                                  bool synthetic = false)
    {
        return TWIN_KRPlatformEvent(Record(w, message, wParam, lParam), synthetic);
    }
    // The default lParam of 1 stands for a first press: repeat count one, with bit 30, the
    // previous key state, clear.
    TWIN_KRPlatformEvent Key(UINT message, WPARAM wParam, LPARAM lParam = 1)
    {
        return Classify(fWindow.Get(), message, wParam, lParam);
    }

    // Tests set keysDown and keyboardLayout here in place of the real keyboard.
    KRScriptedInput fInput;
    KRDispatchWindow fWindow{L"KRTestEventWindow"};
    // The windows stand clear of one another, so that a screen point belongs to one of them at
    // most: the platform window covers (100, 50) to (300, 200), this one starts at x = 320 and the
    // frame at y = 300.
    KRDispatchWindow fPlain{L"KRTestPlainWindow", 320, 60};
    KRDispatchWindow fFrame{L"KRTestFrameWindow", 0, 300, 300, 200};
    KRAdoptedWindows fAdopted;
    TKRPlatformWindow* fPlatform = nullptr;
    HWND fOldFrame = nullptr;
};

TEST_F(PlatformEvents, ConstructionCopiesTheRecordAndFindsTheWindow)
{
    MSG m = Record(fWindow.Get(), WM_NULL, 5, 6);
    // 16015 ms become 1000, which fits steps of 16 ms with the rest dropped: 16015 / 16 = 1000.9.
    m.time = 16 * 1000 + 15;
    m.pt.x = -7;
    m.pt.y = 900;
    TWIN_KRPlatformEvent e(m, false);
    // 40 is the kind of a message that is not classified further; the tests below expect it for
    // messages the event does not take up.
    EXPECT_EQ(e.kind, 40u);
    EXPECT_EQ(e.window, static_cast<void*>(fPlatform));
    EXPECT_EQ(e.time, 1000u);
    EXPECT_EQ(e.globalWhere, TKRPoint(-7, 900));
    EXPECT_EQ(e.record.wParam, 5u);
    EXPECT_EQ(e.record.lParam, 6);
    EXPECT_EQ(e.synthetic, 0);
    EXPECT_EQ(e.defaultProcessing, 1);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.family, KREventFamilyPlatform);
    EXPECT_EQ(Classify(fPlain.Get(), WM_NULL, 0, 0).window, nullptr);
    EXPECT_EQ(TWIN_KRPlatformEvent(MSG{}, true).synthetic, 1);
}

// One row of the message table. flag is compared with changesMenus. where is relative to the
// window and globalWhere to the screen, except that the WM_SIZE rows that are taken up carry the
// new size in globalWhere.
struct MessageCase {
    const char* name;
    int target; // 0 the platform window, 1 the plain window, 2 the frame
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool synthetic;
    uint32_t kind;
    TKRPoint where;
    TKRPoint globalWhere;
    int16_t clickCount;
    uint8_t flag;
    uint8_t defaultProcessing;
    uint32_t command;
    int16_t character;
};

TEST_F(PlatformEvents, MessagesGiveTheirKindsAndFields)
{
    const TKRPoint none(0, 0);
    const LPARAM at = Pair(10, 20);
    const TKRPoint local(10, 20), screen(110, 70); // the window's client starts at 100, 50
    // A press with the left or right button, a double click, a paint or a close gives 40 for a
    // window that is not adopted, but a middle press is taken anyway. Mouse coordinates are read
    // as unsigned words, so -1 becomes 65535, and 65635 on the screen, while WM_MOVE keeps -30
    // negative. A menu command needs lParam 0 and a wParam of at most 65535; a synthetic one
    // passes with lParam set.
    const MessageCase cases[] = {
        {"left press", 0, WM_LBUTTONDOWN, 0, at, false, 1, local, screen, 1, 0, 1, 0, 0},
        {"left press, no platform window", 1, WM_LBUTTONDOWN, 0, at, false, 40, none, none, 0, 0, 1,
         0, 0},
        {"right press", 0, WM_RBUTTONDOWN, 0, at, false, 2, local, screen, 1, 0, 1, 0, 0},
        {"right press, no platform window", 1, WM_RBUTTONDOWN, 0, at, false, 40, none, none, 0, 0,
         1, 0, 0},
        {"middle press, no platform window", 1, WM_MBUTTONDOWN, 0, Pair(1, 2), false, 3,
         TKRPoint(1, 2), TKRPoint(321, 62), 1, 0, 1, 0, 0},
        {"left double click", 0, WM_LBUTTONDBLCLK, 0, at, false, 1, local, screen, 2, 1, 1, 0, 0},
        {"right double click", 0, WM_RBUTTONDBLCLK, 0, at, false, 1, local, screen, 2, 1, 1, 0, 0},
        {"middle double click", 0, WM_MBUTTONDBLCLK, 0, at, false, 1, local, screen, 2, 1, 1, 0, 0},
        {"double click, no platform window", 1, WM_LBUTTONDBLCLK, 0, at, false, 40, none, none, 0,
         0, 1, 0, 0},
        {"release", 0, WM_RBUTTONUP, 0, at, false, 18, local, screen, 1, 0, 1, 0, 0},
        {"move", 0, WM_MOUSEMOVE, 0, at, false, 26, local, screen, 1, 0, 1, 0, 0},
        {"coordinates are unsigned words", 0, WM_MOUSEMOVE, 0, Pair(-1, 3), false, 26,
         TKRPoint(65535, 3), TKRPoint(65635, 53), 1, 0, 1, 0, 0},
        {"window moved", 0, WM_MOVE, 0, Pair(-30, 40), false, 7, none, TKRPoint(-30, 40), 0, 0, 1,
         0, 0},
        {"frame moved", 2, WM_MOVE, 0, Pair(5, 6), false, 39, none, TKRPoint(5, 6), 0, 0, 1, 0, 0},
        {"resized", 0, WM_SIZE, SIZE_RESTORED, Pair(300, 200), false, 8, none, TKRPoint(300, 200),
         0, 0, 1, 0, 0},
        {"maximized", 0, WM_SIZE, SIZE_MAXIMIZED, Pair(640, 480), false, 8, none,
         TKRPoint(640, 480), 0, 0, 1, 0, 0},
        {"visible window told another was hidden", 0, WM_SIZE, SIZE_MAXHIDE, Pair(300, 200), false,
         40, none, none, 0, 0, 1, 0, 0},
        {"visible window told another was shown", 0, WM_SIZE, SIZE_MAXSHOW, Pair(300, 200), false,
         40, none, none, 0, 0, 1, 0, 0},
        {"frame told another was hidden", 2, WM_SIZE, SIZE_MAXHIDE, Pair(300, 200), false, 31, none,
         TKRPoint(300, 200), 0, 0, 1, 0, 0},
        {"resized, no platform window", 1, WM_SIZE, SIZE_RESTORED, Pair(300, 200), false, 40, none,
         none, 0, 0, 1, 0, 0},
        {"activated", 0, WM_ACTIVATE, WA_CLICKACTIVE, 0, false, 24, none, none, 0, 1, 1, 0, 0},
        {"frame activated", 0, WM_NCACTIVATE, 1, 0, false, 24, none, none, 0, 1, 1, 0, 0},
        {"deactivated", 0, WM_ACTIVATE, WA_INACTIVE, 0, false, 25, none, none, 0, 0, 1, 0, 0},
        {"application activated", 1, WM_ACTIVATEAPP, 1, 0, false, 28, none, none, 0, 0, 1, 0, 1},
        {"application deactivated", 1, WM_ACTIVATEAPP, 0, 0, false, 29, none, none, 0, 0, 1, 0, 1},
        {"paint", 0, WM_PAINT, 0, 0, false, 22, none, none, 0, 0, 0, 0, 0},
        {"paint, no platform window", 1, WM_PAINT, 0, 0, false, 40, none, none, 0, 0, 1, 0, 0},
        {"close", 0, WM_CLOSE, 0, 0, false, 9, none, none, 0, 1, 1, 0, 0},
        {"close, no platform window", 1, WM_CLOSE, 0, 0, false, 40, none, none, 0, 0, 1, 0, 0},
        {"menu command", 1, WM_COMMAND, 1234, 0, false, 5, none, none, 0, 0, 1, 1234, 0},
        {"control notification", 0, WM_COMMAND, 1234, 0x1000, false, 40, none, none, 0, 0, 1, 0, 0},
        {"synthetic command with a window", 0, WM_COMMAND, 1234, 0x1000, true, 5, none, none, 0, 0,
         1, 1234, 0},
        {"largest command", 1, WM_COMMAND, 65535, 0, false, 5, none, none, 0, 0, 1, 65535, 0},
        {"accelerator notification", 1, WM_COMMAND, 65536 + 7, 0, false, 40, none, none, 0, 0, 1, 0,
         0},
        {"timer", 2, WM_TIMER, 1, 0, false, 0, none, none, 0, 0, 1, 0, 0},
        {"menu opens", 2, WM_INITMENU, 0, 0, false, 38, none, none, 0, 0, 1, 0, 0},
        {"scroll", 0, WM_VSCROLL, 0, 0, false, 40, none, none, 0, 0, 1, 0, 0},
        {"mouse activation without a modal window", 0, WM_MOUSEACTIVATE, 0, 0, false, 40, none,
         none, 0, 0, 1, 0, 0},
        {"anything else", 0, WM_SETTEXT, 0, 0, false, 40, none, none, 0, 0, 1, 0, 0},
    };
    const HWND targets[] = {fWindow.Get(), fPlain.Get(), fFrame.Get()};
    for (const MessageCase& c : cases) {
        TWIN_KRPlatformEvent e =
            Classify(targets[c.target], c.message, c.wParam, c.lParam, c.synthetic);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.where, c.where) << c.name;
        EXPECT_EQ(e.globalWhere, c.globalWhere) << c.name;
        EXPECT_EQ(e.clickCount, c.clickCount) << c.name;
        EXPECT_EQ(e.changesMenus, c.flag) << c.name;
        EXPECT_EQ(e.defaultProcessing, c.defaultProcessing) << c.name;
        EXPECT_EQ(e.command, c.command) << c.name;
        EXPECT_EQ(e.character, c.character) << c.name;
        EXPECT_EQ(e.result, 0) << c.name;
        EXPECT_EQ(e.family, KREventFamilyPlatform) << c.name;
    }
}

TEST_F(PlatformEvents, MouseEventsReadButtonsAndModifiers)
{
    // The modifiers come from these scripted keys and not from wParam, which holds MK_LBUTTON
    // alone: shift is reported although MK_SHIFT is not set.
    fInput.keysDown = {VK_LBUTTON, VK_SHIFT, VK_MENU};
    TWIN_KRPlatformEvent e = Classify(fWindow.Get(), WM_LBUTTONDOWN, MK_LBUTTON, Pair(1, 1));
    EXPECT_EQ(e.modifiers.leftButton, 1);
    EXPECT_EQ(e.modifiers.rightButton, 0);
    EXPECT_EQ(e.modifiers.control, 0);
    EXPECT_EQ(e.modifiers.shift, 1);
    EXPECT_EQ(e.modifiers.capsLock, 0);
    EXPECT_EQ(e.modifiers.alt, 1);
    EXPECT_EQ(e.modifiers.flag, 0);
}

TEST_F(PlatformEvents, PressesCaptureTheMouseForTheFrameAndItsReleaseEndsIt)
{
    ReleaseCapture();
    // The press is in fWindow, yet the capture goes to the main frame, so later moves and the
    // release reach the frame even when the pointer has left the window.
    Classify(fWindow.Get(), WM_LBUTTONDOWN, 0, Pair(1, 1));
    EXPECT_EQ(GetCapture(), fFrame.Get());
    Classify(fWindow.Get(), WM_LBUTTONUP, 0, Pair(1, 1));
    EXPECT_EQ(GetCapture(), nullptr);
    Classify(fPlain.Get(), WM_MBUTTONDOWN, 0, Pair(1, 1));
    EXPECT_EQ(GetCapture(), fFrame.Get());
    // A capture the frame does not hold is not the release's to end.
    SetCapture(fPlain.Get());
    Classify(fWindow.Get(), WM_MBUTTONUP, 0, Pair(1, 1));
    EXPECT_EQ(GetCapture(), fPlain.Get());
}

TEST_F(PlatformEvents, WheelTakesTheHighWordAsItsDelta)
{
    TWIN_KRPlatformEvent up = Classify(fWindow.Get(), WM_MOUSEWHEEL, 120u << 16, Pair(10, 20));
    EXPECT_EQ(up.kind, 35u);
    EXPECT_EQ(up.wheelDelta, 120);
    // Shifting -240 leaves 0xFF10 in the high word, which has to be read as signed; taken as
    // unsigned it would be 65296.
    TWIN_KRPlatformEvent down =
        Classify(fWindow.Get(), WM_MOUSEWHEEL, static_cast<WPARAM>(-240) << 16, Pair(0, 0));
    EXPECT_EQ(down.wheelDelta, -240);
}

// Windows gives the wheel's point on the screen, and gives the message to the window
// with the focus: the event names the window under the pointer and its point there.
TEST_F(PlatformEvents, TheWheelGoesToTheWindowUnderThePointerAtItsScreenPoint)
{
    // A hidden window cannot be found under the pointer. SW_SHOWNA shows the windows without
    // activating them.
    ShowWindow(fWindow.Get(), SW_SHOWNA);
    ShowWindow(fPlain.Get(), SW_SHOWNA);
    // Above the windows of the other test programs that share this desktop: one of theirs
    // under the point once took the wheel on a loaded run.
    for (HWND window : {fWindow.Get(), fPlain.Get()})
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // addressee receives the message and window is what the event must name. where is the screen
    // point minus the origin of the named window: 130 - 100 = 30 and 90 - 50 = 40. The last two
    // rows fall back to the addressee, so the point may lie outside it, even at negative
    // coordinates: -20 - 100 = -120.
    struct Case {
        const char* name;
        HWND addressee;
        LPARAM point;
        TKRPlatformWindow* window;
        TKRPoint where;
        TKRPoint globalWhere;
    } const cases[] = {
        // The platform window spans (100, 50) to (300, 200) on the screen.
        {"over the platform window, to the focus", fPlain.Get(), Pair(130, 90), fPlatform,
         TKRPoint(30, 40), TKRPoint(130, 90)},
        {"over the platform window, to itself", fWindow.Get(), Pair(299, 199), fPlatform,
         TKRPoint(199, 149), TKRPoint(299, 199)},
        // The plain window at (320, 60) is no platform window: the addressee keeps it.
        {"over a plain window", fWindow.Get(), Pair(330, 70), fPlatform, TKRPoint(230, 20),
         TKRPoint(330, 70)},
        {"left of the screen", fWindow.Get(), Pair(-20, 60), fPlatform, TKRPoint(-120, 10),
         TKRPoint(-20, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWIN_KRPlatformEvent e = Classify(c.addressee, WM_MOUSEWHEEL, 120u << 16, c.point);
        EXPECT_EQ(e.kind, 35u);
        EXPECT_EQ(e.window, static_cast<void*>(c.window));
        EXPECT_EQ(e.where, c.where);
        EXPECT_EQ(e.globalWhere, c.globalWhere);
    }
    for (HWND window : {fWindow.Get(), fPlain.Get()})
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(fPlain.Get(), SW_HIDE);
    ShowWindow(fWindow.Get(), SW_HIDE);
}

// ---- keys

TEST(VirtualKeys, TranslateToTheFrameworkCodes)
{
    // digits is the last argument of KRTranslateVirtualKey: with it the numeric pad keys give '0'
    // to '9', without it VK_NUMPAD5 gives nothing.
    struct Case {
        uint32_t key;
        bool shift;
        bool digits;
        uint16_t character;
        uint16_t functionKey;
    };
    // Function keys share character 16 with VK_MENU and are told apart by functionKey: F1 is 1,
    // and Shift adds 16, so Shift+F1 is 17 and Shift+F12 is 28. Keys without a code here, such as
    // 'A', VK_F13 or VK_SHIFT, give 0 in both.
    const Case cases[] = {
        {VK_HOME, false, false, 1, 0},     {VK_END, false, false, 4, 0},
        {VK_INSERT, false, false, 5, 0},   {VK_CONTROL, false, false, 6, 0},
        {VK_PRIOR, false, false, 11, 0},   {VK_NEXT, false, false, 12, 0},
        {VK_LWIN, false, false, 14, 0},    {VK_RWIN, false, false, 15, 0},
        {VK_MENU, false, false, 16, 0},    {VK_F1, false, false, 16, 1},
        {VK_F12, false, false, 16, 12},    {VK_F1, true, false, 16, 17},
        {VK_F12, true, false, 16, 28},     {VK_APPS, false, false, 17, 0},
        {VK_LEFT, false, false, 28, 0},    {VK_RIGHT, false, false, 29, 0},
        {VK_UP, false, false, 30, 0},      {VK_DOWN, false, false, 31, 0},
        {VK_DELETE, false, false, 127, 0}, {VK_NUMPAD0, false, true, '0', 0},
        {VK_NUMPAD9, true, true, '9', 0},  {VK_NUMPAD5, false, false, 0, 0},
        {'A', true, false, 0, 0},          {VK_F13, false, false, 0, 0},
        {VK_SHIFT, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at 99, so that an expected 0 proves the function wrote it.
        uint16_t character = 99, functionKey = 99;
        KRTranslateVirtualKey(c.key, c.shift, &character, &functionKey, c.digits);
        EXPECT_EQ(character, c.character) << "key " << c.key;
        EXPECT_EQ(functionKey, c.functionKey) << "key " << c.key;
    }
}

TEST_F(PlatformEvents, ControlLetterIsOneKeyEventAndItsCharacterNone)
{
    fInput.keysDown = {VK_CONTROL};
    TWIN_KRPlatformEvent down = Key(WM_KEYDOWN, 'C');
    EXPECT_EQ(down.kind, 19u);
    EXPECT_EQ(down.character, 'C');
    EXPECT_EQ(down.keyCode, 0);
    EXPECT_EQ(down.defaultProcessing, 0);
    EXPECT_EQ(down.modifiers.control, 1);
    // Windows sends control character 3 for Ctrl+C, as C is the third letter. The key-down has
    // already reported the key, so this message must not give a second key event.
    TWIN_KRPlatformEvent character = Key(WM_CHAR, 3);
    EXPECT_EQ(character.kind, 40u);
    EXPECT_EQ(character.character, 0);
}

TEST_F(PlatformEvents, FunctionKeysCountFromOneAndFromSeventeenWithShift)
{
    fInput.keysDown = {VK_SHIFT};
    TWIN_KRPlatformEvent shifted = Key(WM_KEYDOWN, VK_F5);
    EXPECT_EQ(shifted.kind, 19u);
    EXPECT_EQ(shifted.character, 16);
    EXPECT_EQ(shifted.keyCode, 21);
    EXPECT_EQ(shifted.modifiers.shift, 1);
    // The key-up translates without Shift.
    TWIN_KRPlatformEvent up = Key(WM_KEYUP, VK_F5);
    EXPECT_EQ(up.kind, 20u);
    EXPECT_EQ(up.keyCode, 5);
    fInput.keysDown.clear();
    TWIN_KRPlatformEvent plain = Key(WM_KEYDOWN, VK_F5);
    EXPECT_EQ(plain.kind, 19u);
    EXPECT_EQ(plain.keyCode, 5);
    EXPECT_EQ(plain.defaultProcessing, 1);
}

TEST_F(PlatformEvents, AKeyWithTextWaitsForItsCharacter)
{
    // The key-down is not reported and stays with default processing, since only WM_CHAR brings
    // the text the layout makes of the key.
    TWIN_KRPlatformEvent down = Key(WM_KEYDOWN, 'A');
    EXPECT_EQ(down.kind, 40u);
    EXPECT_EQ(down.defaultProcessing, 1);
    TWIN_KRPlatformEvent character = Key(WM_CHAR, 'a');
    EXPECT_EQ(character.kind, 19u);
    EXPECT_EQ(character.character, 'a');
    EXPECT_EQ(character.changesMenus, 1);
    // The event clears wParam in its own copy of the record once it has taken the character.
    EXPECT_EQ(character.record.wParam, 0u);
    // Bit 30 says the key was already down, which turns the character from kind 19 into the repeat
    // kind 21.
    TWIN_KRPlatformEvent held = Key(WM_CHAR, 'a', 1 | (1L << 30));
    EXPECT_EQ(held.kind, 21u);
    EXPECT_EQ(held.character, 'a');
    // The character of a system key is taken whatever Control says.
    fInput.keysDown = {VK_CONTROL};
    EXPECT_EQ(Key(WM_SYSCHAR, 'x').kind, 19u);
}

TEST_F(PlatformEvents, KeyUpGivesTheVirtualKeyWhenNoCodeExists)
{
    TWIN_KRPlatformEvent letter = Key(WM_KEYUP, 'Q');
    EXPECT_EQ(letter.kind, 20u);
    EXPECT_EQ(letter.character, 'Q');
    // The key's low byte is taken as a signed byte.
    EXPECT_EQ(Key(WM_SYSKEYUP, VK_OEM_1).character, static_cast<int16_t>(int8_t(VK_OEM_1)));
    // A key with a framework code gives that code, 28, and not its virtual key; 'Q' above has none
    // and gives the virtual key.
    EXPECT_EQ(Key(WM_KEYUP, VK_LEFT).character, 28);
}

TEST_F(PlatformEvents, AHeldKeySetsTheRepeatByteOfLaterKeyEvents)
{
    TWIN_KRPlatformEvent first = Key(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(first.kind, 19u);
    EXPECT_EQ(first.character, 28);
    EXPECT_EQ(first.modifiers.flag, 0);
    // The repeat mark shows one event late: the first VK_LEFT makes the key known, the second
    // finds it again but still reports 0, and the third reports 1. The key-up reports 0, and the
    // next press starts over.
    EXPECT_EQ(Key(WM_KEYDOWN, VK_LEFT, 1 | (1L << 30)).modifiers.flag, 0);
    EXPECT_EQ(Key(WM_KEYDOWN, VK_LEFT, 1 | (1L << 30)).modifiers.flag, 1);
    // Mouse events never carry it.
    EXPECT_EQ(Classify(fWindow.Get(), WM_MOUSEMOVE, 0, 0).modifiers.flag, 0);
    TWIN_KRPlatformEvent up = Key(WM_KEYUP, VK_LEFT);
    EXPECT_EQ(up.modifiers.flag, 0);
    EXPECT_EQ(Key(WM_KEYDOWN, VK_LEFT).modifiers.flag, 0);
    // A different key is a new key, not a repeat.
    Key(WM_KEYDOWN, VK_RIGHT);
    // These calls leave bit 30 clear, so the repeat is recognised from the same key coming twice
    // in a row and not from lParam.
    EXPECT_EQ(Key(WM_KEYDOWN, VK_RIGHT).modifiers.flag, 0);
    EXPECT_EQ(Key(WM_KEYDOWN, VK_RIGHT).modifiers.flag, 1);
    // A character with the previous-state bit marks the repeat too.
    Key(WM_KEYUP, VK_RIGHT);
    // The mark is not tied to one key: this character sets it, and the next key-down reports it
    // even for VK_UP.
    Key(WM_CHAR, 'k', 1 | (1L << 30));
    EXPECT_EQ(Key(WM_KEYDOWN, VK_UP).modifiers.flag, 1);
}

TEST_F(PlatformEvents, KeyDownClearsThePendingLeadByte)
{
    // Stores a non-zero byte first, so that the 0 read back comes from the key-down.
    KRSetPendingLeadByte(0x81);
    Key(WM_KEYDOWN, 'A');
    EXPECT_EQ(KRGetPendingLeadByte(), 0);
}

TEST_F(PlatformEvents, AltWithAnOrdinaryKeyStaysAwayFromTheSystemMenu)
{
    fInput.keysDown = {VK_MENU};
    TWIN_KRPlatformEvent letter = Key(WM_SYSKEYDOWN, 'A');
    EXPECT_EQ(letter.kind, 40u);
    // Default processing of Alt with a letter would have Windows look for a menu mnemonic, so the
    // event switches it off. Alt+F4 below keeps it, because Windows closes the window that way.
    EXPECT_EQ(letter.defaultProcessing, 0);
    TWIN_KRPlatformEvent f4 = Key(WM_SYSKEYDOWN, VK_F4);
    EXPECT_EQ(f4.kind, 19u);
    EXPECT_EQ(f4.keyCode, 4);
    EXPECT_EQ(f4.defaultProcessing, 1);
    EXPECT_EQ(f4.modifiers.alt, 1);
    // The character that follows is the framework's menus' too; Alt+Space is the
    // system menu's.
    TWIN_KRPlatformEvent character = Key(WM_SYSCHAR, 'f', 1 | (1L << 29));
    EXPECT_EQ(character.kind, 19u);
    EXPECT_EQ(character.character, 'f');
    EXPECT_EQ(character.defaultProcessing, 0);
    EXPECT_EQ(Key(WM_SYSCHAR, ' ', 1 | (1L << 29)).defaultProcessing, 1);
}

TEST_F(PlatformEvents, ControlAltTypesInAnEditTextOnAnAltGrLayout)
{
    // Windows reports AltGr as Control and Alt together, so typing with AltGr and a Control+Alt
    // shortcut look the same here; the layout and the text editing flag decide between them.
    fInput.keysDown = {VK_CONTROL, VK_MENU};
    fInput.keyboardLayout = 0x04070407; // German
    KRSetTextEditing(true);
    TWIN_KRPlatformEvent editing = Key(WM_KEYDOWN, 'Q');
    EXPECT_TRUE(KRGetAltGrLayoutFlag());
    EXPECT_EQ(editing.kind, 40u) << "the character comes with WM_CHAR";
    EXPECT_EQ(editing.defaultProcessing, 1);
    // The character of a Control+Alt key is not held back.
    EXPECT_EQ(Key(WM_CHAR, '@').kind, 19u);
    KRSetTextEditing(false);
    TWIN_KRPlatformEvent shortcut = Key(WM_KEYDOWN, 'Q');
    EXPECT_EQ(shortcut.kind, 19u);
    EXPECT_EQ(shortcut.character, 'Q');
    // On a US layout Control+Alt is a shortcut even while editing.
    fInput.keyboardLayout = 0x04090409;
    KRSetTextEditing(true);
    EXPECT_EQ(Key(WM_KEYDOWN, 'Q').kind, 19u);
    EXPECT_FALSE(KRGetAltGrLayoutFlag());
    // The editing flag is global and would change the key handling of later tests.
    KRSetTextEditing(false);
}

TEST(AltGrLayout, FollowsTheLanguageOfTheKeyboardLayout)
{
    struct Case {
        // The low word is the language with its sublanguage, and the sublanguage can decide:
        // 0x0409 gives false, 0x0809 true. Rows with a high word of 0 still get their answer, so
        // the low word is what counts.
        uint32_t layout;
        bool altGr;
    };
    const Case cases[] = {
        {0x04070407, true},  // German
        {0x04090409, false}, // US English
        {0x08090809, true},  // UK English
        {0x00001809, true},  // Irish English
        {0x00001009, true},  // Canadian English
        {0x00001409, false}, // New Zealand English
        {0x00000C09, false}, // Australian English
        {0x0000040C, true},  // French
        {0x0000100C, true},  // Swiss French
        {0x0000140C, false}, // Luxembourg French
        {0x0000041A, false}, // Croatian
        {0x0000081A, true},  // Serbian (Latin)
        {0x00000405, true},  // Czech, the lowest of the list
        {0x00000426, true},  // Latvian, the highest
        {0x00000404, false}, // Chinese, just below
        {0x00000427, false}, // Lithuanian, just above
        {0x00000411, false}, // Japanese
        {0x00000416, true},  // Portuguese
    };
    for (const Case& c : cases) {
        KRScriptedInput in;
        in.keyboardLayout = c.layout;
        KRUpdateAltGrLayoutFlag();
        EXPECT_EQ(KRGetAltGrLayoutFlag(), c.altGr) << std::hex << c.layout;
    }
    // Recomputes the flag from a default scripted input, so that the true of the last row is not
    // left for other tests.
    KRScriptedInput in;
    KRUpdateAltGrLayoutFlag();
}

// ---- files handed over and dropped

class OpenFilesEvents : public PlatformEvents {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, as it sets up the windows and the main frame. The
        // file is really written because the events list only files that exist.
        PlatformEvents::SetUp();
        fExisting = fFolder / "one.rsrc";
        ASSERT_TRUE(KRWriteWholeFile(fExisting, "x"));
    }
    // The hand-over's buffer: the path, its NUL and filler up to size.
    static std::vector<char> Buffer(const std::string& path, size_t size, bool nul = true)
    {
        // size must be greater than path.size(), or the copy and the NUL run past the buffer. The
        // filler after the NUL would show up in the path if a reader went on too far.
        std::vector<char> b(size, 'x');
        std::copy(path.begin(), path.end(), b.begin());
        if (nul)
            b[path.size()] = '\0';
        return b;
    }
    TWIN_KRPlatformEvent CopyData(ULONG_PTR kind, DWORD size, void* data)
    {
        COPYDATASTRUCT cds = {kind, size, data};
        return Classify(fFrame.Get(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }

    KRTempFolder fFolder;
    std::string fExisting;
};

TEST_F(OpenFilesEvents, TheHandOverFormOpensAnExistingFile)
{
    std::vector<char> b = Buffer(fExisting, 260);
    TWIN_KRPlatformEvent e = CopyData(999, 260, b.data());
    EXPECT_EQ(e.kind, 34u);
    EXPECT_EQ(e.family, KREventFamilyAction);
    EXPECT_EQ(e.defaultProcessing, 0);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(FilesOf(e), std::vector<std::string>{fExisting});

    std::vector<char> missing = Buffer(fFolder / "missing.rsrc", 260);
    TWIN_KRPlatformEvent none = CopyData(999, 260, missing.data());
    // A missing file leaves the whole message unclassified, with default processing still on.
    EXPECT_EQ(none.kind, 40u);
    EXPECT_EQ(none.eventData, nullptr);
    EXPECT_EQ(none.defaultProcessing, 1);
}

TEST_F(OpenFilesEvents, AnyOtherFormOfCopyDataIsIgnored)
{
    // One byte longer than the accepted form, so that the case with size 261 points at real
    // memory. Each row breaks a single condition of the accepted form.
    std::vector<char> good = Buffer(fExisting, 261);
    std::vector<char> noNul = Buffer(fExisting, 260, false);
    struct Case {
        const char* name;
        ULONG_PTR kind;
        DWORD size;
        void* data;
    };
    const Case cases[] = {
        {"another data kind", 998, 260, good.data()}, {"no bytes", 999, 0, good.data()},
        {"one byte short", 999, 259, good.data()},    {"one byte over", 999, 261, good.data()},
        {"no NUL inside", 999, 260, noNul.data()},    {"no data", 999, 260, nullptr},
    };
    for (const Case& c : cases) {
        TWIN_KRPlatformEvent e = CopyData(c.kind, c.size, c.data);
        EXPECT_EQ(e.kind, 40u) << c.name;
        EXPECT_EQ(e.eventData, nullptr) << c.name;
    }
    EXPECT_EQ(Classify(fFrame.Get(), WM_COPYDATA, 0, 0).kind, 40u) << "no record";
}

TEST_F(OpenFilesEvents, CopyDataIsNeverReadPastItsSize)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const DWORD page = info.dwPageSize;
    auto* block = static_cast<char*>(
        VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    DWORD old = 0;
    // From here on a read of the second page faults, so even one byte read past the buffer shows
    // up.
    ASSERT_TRUE(VirtualProtect(block + page, page, PAGE_NOACCESS, &old));
    char* data = block + page - 260; // the last byte sits just before the no-access page

    std::vector<char> b = Buffer(fExisting, 260);
    b[259] = '\0';
    std::copy(b.begin(), b.end(), data);
    EXPECT_EQ(CopyData(999, 260, data).kind, 34u);

    // With no NUL in the 260 bytes, a plain strlen would run on into the no-access page. The
    // message must be refused from the bytes inside the given size alone.
    std::fill(data, data + 260, 'y');
    EXPECT_EQ(CopyData(999, 260, data).kind, 40u);
    VirtualFree(block, 0, MEM_RELEASE);
}

// A drop handle as the shell makes it: the header, then UTF-16 names, each ended by
// a NUL, and one more NUL.
HDROP MakeDrop(const std::vector<std::string>& paths)
{
    std::wstring names;
    for (const std::string& p : paths) {
        // A source length of -1 includes the NUL, so n counts it and each name brings its own end.
        const int n = MultiByteToWideChar(CP_UTF8, 0, p.c_str(), -1, nullptr, 0);
        std::wstring w(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, p.c_str(), -1, &w[0], n);
        names += w; // with its NUL
    }
    names += L'\0';
    const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // The distance from the start of the block to the names. The block is movable, so it has to be
    // locked while the header and names are written.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(OpenFilesEvents, DroppedFilesThatExistArriveInOrder)
{
    const std::string second = fFolder / "two.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(second, "y"));
    // The missing file sits between two that exist, and the names are not in alphabetical order:
    // leaving it out must neither disturb nor sort the rest.
    HDROP drop = MakeDrop({second, fFolder / "gone.rsrc", fExisting});
    TWIN_KRPlatformEvent e =
        Classify(fFrame.Get(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(e.kind, 34u);
    EXPECT_EQ(e.family, KREventFamilyAction);
    EXPECT_EQ(e.defaultProcessing, 0);
    EXPECT_EQ(FilesOf(e), (std::vector<std::string>{second, fExisting}));

    HDROP missing = MakeDrop({fFolder / "a.rsrc", fFolder / "b.rsrc"});
    TWIN_KRPlatformEvent empty =
        Classify(fFrame.Get(), WM_DROPFILES, reinterpret_cast<WPARAM>(missing), 0);
    // Unlike a hand-over of a missing file, a drop stays kind 34 with an empty list. The cast is
    // checked separately because FilesOf also returns an empty list when there is no data.
    EXPECT_EQ(empty.kind, 34u);
    ASSERT_NE(dynamic_cast<TKROpenFilesEventData*>(empty.eventData), nullptr);
    EXPECT_TRUE(FilesOf(empty).empty());
}

TEST_F(OpenFilesEvents, ALongDroppedPathArrivesWhole)
{
    const std::string inner = fFolder.Path() + std::string(120, 'd');
    std::string path = inner + "\\";
    // Pads the name until the total is 300, with 5 characters kept for ".rsrc". That is over the
    // 260 of MAX_PATH; the length is spread over a folder and a file because a single name may not
    // exceed 255 characters.
    path += std::string(300 - path.size() - 5, 'f') + ".rsrc";
    ASSERT_EQ(path.size(), 300u);
    // Wide calls: the 8-bit ones stop at 260 characters.
    const std::wstring wideInner(inner.begin(), inner.end());
    const std::wstring widePath(path.begin(), path.end());
    ASSERT_TRUE(CreateDirectoryW(wideInner.c_str(), nullptr));
    HANDLE h = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file was opened without sharing, so nothing else can open it until this handle is
    // closed.
    CloseHandle(h);
    HDROP drop = MakeDrop({path});
    TWIN_KRPlatformEvent e =
        Classify(fFrame.Get(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(e.kind, 34u);
    EXPECT_EQ(FilesOf(e), std::vector<std::string>{path});
    // The file goes first, since a directory must be empty to be removed.
    DeleteFileW(widePath.c_str());
    RemoveDirectoryW(wideInner.c_str());
}

} // namespace
