// The memory status, the special folders, the primary screen, the replaceable beep,
// the cancel keys, the colour dialog, the user's name, error texts, resource strings
// and the registry values.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "KRColorRGB16.h"
#include "KRDynamicString.h"
#include "KRRect.h"
#include "KRSystemUtilities.h"
#include "KRTestStrings.h"
#include "support/KRScriptedInput.h"
#include "support/KRShownDialog.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRTempFolder.h"

namespace {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

uint32_t gScripted = 0;
// Writes one field only, so the test can see what the other fields hold when a query leaves them
// alone.
void Scripted(KRMemoryStatus& status) { status.availableVirtual = gScripted; }

TEST(SystemUtilities, MemoryStatusFromTheSystemOrTheInstalledQuery)
{
    KRMemoryStatus status;
    KRGetMemoryStatus(status);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_GT(status.availableVirtual, 20000000u) << "a 32-bit process has room at start";

    // The status still carries the real figures from the first call, so the 0 expected in
    // totalPhysical shows that old contents do not survive into a scripted answer.
    gScripted = 12345;
    EXPECT_EQ(KRSetMemoryStatusQuery(Scripted), nullptr);
    KRGetMemoryStatus(status);
    EXPECT_EQ(status.availableVirtual, 12345u);
    EXPECT_EQ(status.totalPhysical, 0u) << "what the query leaves is 0";
    EXPECT_EQ(KRSetMemoryStatusQuery(nullptr), Scripted);
    KRGetMemoryStatus(status);
    EXPECT_NE(status.availableVirtual, 12345u);
}

TEST(SystemUtilities, SpecialFoldersByKind)
{
    TKRDynamicString path("old");
    KRGetSpecialFolder(KRSpecialFolderProgramFile, path);
    const std::string program = Text(path);
    // The name compared below has 16 characters. With a shorter path the unsigned subtraction
    // would wrap and substr would throw, so the test stops here instead.
    ASSERT_GE(program.size(), 16u);
    EXPECT_EQ(program.substr(program.size() - 16), "krcore_tests.exe");
    for (uint32_t kind : {KRSpecialFolderAppData, KRSpecialFolderDocuments}) {
        KRGetSpecialFolder(kind, path);
        EXPECT_FALSE(path.IsEmpty()) << kind;
        // In a path such as C:\Users the characters at 1 and 2 are the colon and the backslash, so
        // this asks for a full path on a drive letter.
        EXPECT_EQ(Text(path).substr(1, 2), ":\\") << Text(path);
    }
    KRGetSpecialFolder(KRSpecialFolderAppData, path);
    TKRDynamicString documents;
    KRGetSpecialFolder(KRSpecialFolderDocuments, documents);
    EXPECT_NE(Text(path), Text(documents));
    // Numbers that are no known kind must clear the string; the "old" set before each call would
    // show if it were merely left alone.
    for (uint32_t kind : {3u, 7u, 0xFFFFFFFFu}) {
        path.SetCString("old");
        KRGetSpecialFolder(kind, path);
        EXPECT_TRUE(path.IsEmpty()) << kind;
    }
    KRReleaseSpecialFolderCache();
    KRGetSpecialFolder(KRSpecialFolderProgramFile, path);
    EXPECT_EQ(Text(path), program) << "asked again after the release";
}

TEST(SystemUtilities, ThePrimaryScreenHasASize)
{
    // Starts away from the origin so that the zeros below must come from the call. Windows places
    // the primary screen's top left corner at 0,0.
    TKRRect screen(1, 2, 3, 4);
    KRGetPrimaryScreenRect(screen);
    EXPECT_EQ(screen.left, 0);
    EXPECT_EQ(screen.top, 0);
    EXPECT_GT(screen.right, 0);
    EXPECT_GT(screen.bottom, 0);
}

uint32_t gBeep = 0;
// Notes the duration in place of making a sound, which a test could not observe.
void Heard(uint32_t duration) { gBeep = duration; }

TEST(SystemUtilities, TheBeepCanBeReplaced)
{
    EXPECT_EQ(KRSetBeepHandler(Heard), nullptr);
    KRBeep(10);
    EXPECT_EQ(gBeep, 10u);
    EXPECT_EQ(KRSetBeepHandler(nullptr), Heard);
}

KRKeyMessage Down(uint32_t virtualKey) { return KRKeyMessage{true, virtualKey}; }
KRKeyMessage Up(uint32_t virtualKey) { return KRKeyMessage{false, virtualKey}; }

// Flattens a queue into text such as "down 65;up 65;", so two queues compare as strings and a
// failure prints both readably.
std::string Keys(const std::deque<KRKeyMessage>& queue)
{
    std::string text;
    for (const KRKeyMessage& key : queue)
        text += (key.keyDown ? "down " : "up ") + std::to_string(key.virtualKey) + ";";
    return text;
}

TEST(CancelKey, TheFirstCancelKeyStaysAndWhatCameBeforeItGoes)
{
    // Each row gives the queued keys, whether control is held, the expected answer and the keys
    // that must remain. Keys are dropped from the front until a cancel key is met, which itself
    // stays: A down, A up, Escape down, B down leaves Escape down, B down. Escape counts with or
    // without control, either period only with it, and a release never counts. With no cancel key
    // the queue ends up empty.
    const struct {
        const char* what;
        std::deque<KRKeyMessage> queue;
        bool control;
        bool cancel;
        std::deque<KRKeyMessage> left;
    } cases[] = {
        {"an empty queue", {}, false, false, {}},
        {"escape after other keys",
         {Down('A'), Up('A'), Down(VK_ESCAPE), Down('B')},
         false,
         true,
         {Down(VK_ESCAPE), Down('B')}},
        {"escape with control down too", {Down(VK_ESCAPE)}, true, true, {Down(VK_ESCAPE)}},
        {"a released escape is no press", {Up(VK_ESCAPE), Up('A')}, false, false, {}},
        {"a period without control", {Down(VK_OEM_PERIOD), Down('A')}, false, false, {}},
        {"control and period",
         {Down('A'), Down(VK_OEM_PERIOD), Up(VK_OEM_PERIOD)},
         true,
         true,
         {Down(VK_OEM_PERIOD), Up(VK_OEM_PERIOD)}},
        {"control and the keypad's period", {Down(VK_DECIMAL)}, true, true, {Down(VK_DECIMAL)}},
        {"other keys only", {Down('A'), Down(VK_RETURN), Up('B')}, true, false, {}},
    };
    for (const auto& c : cases) {
        // A new script for each row, so that keys left by one case cannot reach the next.
        KRScriptedInput input;
        input.keyQueue = c.queue;
        KRModifierState modifiers;
        modifiers.control = c.control ? 1 : 0;
        input.modifiers = {modifiers};
        EXPECT_EQ(KRIsCancelKeyPressed(), c.cancel) << c.what;
        EXPECT_EQ(Keys(input.keyQueue), Keys(c.left)) << c.what;
    }
}

// The thread's own message queue, with keys posted as the system would queue them.
TEST(CancelKey, WalksTheThreadsKeyboardMessages)
{
    // Takes out keyboard messages left from earlier, which would otherwise come before the posted
    // ones. Peeking also makes sure that the thread has a message queue, without which posting to
    // it fails.
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    const DWORD thread = GetCurrentThreadId();
    ASSERT_TRUE(PostThreadMessageW(thread, WM_KEYDOWN, 'A', 0));
    // Lies outside the keyboard range and must survive the walk, whereas the WM_CHAR after it lies
    // inside and is dropped like the key presses.
    ASSERT_TRUE(PostThreadMessageW(thread, WM_USER + 7, 0, 0));
    ASSERT_TRUE(PostThreadMessageW(thread, WM_CHAR, 'a', 0));
    ASSERT_TRUE(PostThreadMessageW(thread, WM_KEYUP, 'A', 0));
    ASSERT_TRUE(PostThreadMessageW(thread, WM_KEYDOWN, VK_ESCAPE, 0));
    ASSERT_TRUE(PostThreadMessageW(thread, WM_KEYDOWN, 'B', 0));

    EXPECT_TRUE(KRIsCancelKeyPressed());
    // The first keyboard message is now the Escape, since the three for A were dropped. Removing
    // it by hand leaves the B alone for the second call, which finds no cancel key and uses it up.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_ESCAPE)) << "the escape stays queued";
    EXPECT_FALSE(KRIsCancelKeyPressed()) << "the B alone";
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        << "keys before no cancel key are all taken";
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE))
        << "other messages stay";
}

struct ColorDialogScript {
    uint8_t start[3] = {};
    uint8_t chosen[3] = {};
    bool confirm = false;
    int calls = 0;
};
ColorDialogScript g_colorScript;

bool ScriptedColorDialog(uint8_t& red, uint8_t& green, uint8_t& blue)
{
    // The channels are passed in and out through the same references, so they are recorded before
    // being overwritten.
    ++g_colorScript.calls;
    g_colorScript.start[0] = red;
    g_colorScript.start[1] = green;
    g_colorScript.start[2] = blue;
    // A cancelled dialog may still have moved its channels: they must not count.
    red = g_colorScript.chosen[0];
    green = g_colorScript.chosen[1];
    blue = g_colorScript.chosen[2];
    return g_colorScript.confirm;
}

TEST(ColorDialog, StartsFromTheHighBytesAndTakesTheChoiceOnlyOnOK)
{
    const KRColorDialog before = KRSetColorDialog(ScriptedColorDialog);
    EXPECT_EQ(before, nullptr);
    g_colorScript = ColorDialogScript{{}, {0x40, 0x80, 0xFF}, true, 0};
    // The dialog works with 8 bits a channel and gets the high byte of each 16: 0x12AB gives 0x12,
    // and 0x0080 gives 0x00 because nothing is rounded up.
    TKRColorRGB16 color(0x12AB, 0xFF01, 0x0080);
    EXPECT_TRUE(KRChooseColor(color));
    EXPECT_EQ(g_colorScript.start[0], 0x12);
    EXPECT_EQ(g_colorScript.start[1], 0xFF);
    EXPECT_EQ(g_colorScript.start[2], 0x00);
    // A chosen byte returns as the high byte over a zero low byte, so 0xFF becomes 0xFF00 and not
    // 0xFFFF.
    EXPECT_EQ(color, TKRColorRGB16(0x4000, 0x8000, 0xFF00));

    g_colorScript.confirm = false;
    g_colorScript.chosen[0] = 0x01;
    // The low bytes are not zero on purpose: converting to 8 bits and back would turn 0x1234 into
    // 0x1200, so this also catches a cancelled choice that is written back.
    TKRColorRGB16 kept(0x1234, 0x5678, 0x9ABC);
    EXPECT_FALSE(KRChooseColor(kept));
    EXPECT_EQ(kept, TKRColorRGB16(0x1234, 0x5678, 0x9ABC));
    EXPECT_EQ(g_colorScript.calls, 2);
    EXPECT_EQ(KRSetColorDialog(before), ScriptedColorDialog);
}

TEST(ColorDialog, TheDefaultAnswersCancelOnStandardError)
{
    KRTempFolder tmp;
    const std::string path = tmp / "stderr.txt";
    TKRColorRGB16 color(0x1111, 0x2222, 0x3333);
    {
        // The inner scope ends the capture before the file is read below.
        KRStandardErrorToFile capture(path);
        ASSERT_TRUE(capture.Redirected());
        EXPECT_FALSE(KRChooseColor(color));
    }
    EXPECT_EQ(color, TKRColorRGB16(0x1111, 0x2222, 0x3333));
    EXPECT_EQ(KRReadWholeFile(path), "Colour dialog: none in this run, answered Cancel\n");
}

// The system's dialog, answered by a thread timer that its modal loop runs: the red
// field is typed in, then OK or Cancel is pressed.
struct SystemDialogAnswer {
    bool confirm = false;
    int red = -1;
    bool answered = false;
};
SystemDialogAnswer g_dialogAnswer;

void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = KRFindShownDialog();
    // The timer may fire before the dialog is up; returning without killing it means another try
    // at the next tick.
    if (!dialog)
        return;
    // Stopped before answering, so that no later tick answers a second time.
    KillTimer(nullptr, timer);
    g_dialogAnswer.answered = true;
    if (g_dialogAnswer.red >= 0)
        SetDlgItemInt(dialog, 706, static_cast<UINT>(g_dialogAnswer.red), FALSE);
    // Posted and not sent, so this callback returns before the dialog handles the button. The low
    // word names the button and the high word the click, as in a real press.
    PostMessageW(dialog, WM_COMMAND,
                 MAKEWPARAM(g_dialogAnswer.confirm ? IDOK : IDCANCEL, BN_CLICKED), 0);
}

TEST(ColorDialog, TheSystemDialogAnswersOKWithItsColourAndCancelWithFalse)
{
    const struct {
        bool confirm;
        int red;
        bool answer;
        uint8_t expected[3];
    } cases[] = {
        {true, -1, true, {0x12, 0x34, 0x56}},
        {true, 200, true, {200, 0x34, 0x56}},
        {false, 200, false, {0x12, 0x34, 0x56}},
    };
    for (const auto& c : cases) {
        g_dialogAnswer = SystemDialogAnswer{c.confirm, c.red, false};
        // Without a window, SetTimer picks its own timer id and ignores the 0 given; the callback
        // receives that id and kills the timer with it. The timer has to be running before the
        // next call, which does not return until the dialog closes.
        ASSERT_NE(SetTimer(nullptr, 0, 20, AnswerDialog), 0u);
        uint8_t red = 0x12, green = 0x34, blue = 0x56;
        EXPECT_EQ(KRSystemColorDialog(red, green, blue), c.answer) << c.red;
        EXPECT_TRUE(g_dialogAnswer.answered);
        EXPECT_EQ(red, c.expected[0]) << c.red;
        EXPECT_EQ(green, c.expected[1]) << c.red;
        EXPECT_EQ(blue, c.expected[2]) << c.red;
    }
}

TEST(SystemFacts, TheUserNameIsTheSystemsAsUTF8)
{
    TKRDynamicString name("stale");
    ASSERT_TRUE(KRGetUserName(name));
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_NE(Text(name), "stale");
    // Windows counts the terminating zero in a user name's length; this catches that zero being
    // taken into the string.
    EXPECT_EQ(Text(name).find('\0'), std::string::npos);
    wchar_t variable[256] = {};
    // The variable may be absent from the environment, so the comparison is made only when it is
    // there.
    if (GetEnvironmentVariableW(L"USERNAME", variable, 256) > 0) {
        TKRDynamicString expected;
        expected.SetUTF16(reinterpret_cast<const uint16_t*>(variable));
        EXPECT_EQ(Text(name), Text(expected));
    }
}

TEST(SystemFacts, SystemErrorTextsAndTheEmptyTextForUnknownNumbers)
{
    TKRDynamicString text("stale");
    KRGetSystemErrorText(ERROR_FILE_NOT_FOUND, text);
    wchar_t* system = nullptr;
    // Asking Windows for the same message keeps the test independent of the system's language. The
    // whole text is compared, including any line break at its end. Inserts are ignored because no
    // arguments are supplied for them.
    const DWORD count = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<wchar_t*>(&system), 0, nullptr);
    ASSERT_GT(count, 0u);
    TKRDynamicString expected;
    expected.SetUTF16(reinterpret_cast<const uint16_t*>(system));
    // With the allocate flag FormatMessageW provides the buffer itself, and the caller must
    // release it with LocalFree.
    LocalFree(system);
    EXPECT_EQ(Text(text), Text(expected));
    EXPECT_GT(text.GetByteLength(), 5u);

    for (uint32_t unknown : {0x2000FFFFu, 0xFFFFFFF0u}) {
        text.SetCString("stale");
        KRGetSystemErrorText(unknown, text);
        EXPECT_TRUE(text.IsEmpty()) << std::hex << unknown;
    }
}

TEST(ResourceStrings, TheProgramsStringTable)
{
    TKRDynamicString text("stale");
    EXPECT_EQ(KRLoadResourceString(KRTestStringPlain, text), KRNoErr);
    EXPECT_EQ(Text(text), "Plain words");
    EXPECT_EQ(KRLoadResourceString(KRTestStringAccented, text), KRNoErr);
    // The literal is split because the e after \x9F is a hexadecimal digit and would be read as
    // part of the escape.
    EXPECT_EQ(Text(text), "Gr\xC3\xBC\xC3\x9F"
                          "e, \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(KRLoadResourceString(KRTestStringLong, text), KRNoErr);
    EXPECT_EQ(Text(text), std::string(1023, 'x')) << "the buffer holds 1023 characters";

    // An id missing beside others of its block, one of a block that is missing, and
    // one whose 16 bits name no string: each fails and leaves the string.
    const struct {
        int16_t id;
        KRErr error;
    } missing[] = {
        {KRTestStringMissingInBlock, KRErrResourceNotFound},
        {KRTestStringMissingBlock, KRErrSystem},
        {-1, KRErrSystem},
    };
    for (const auto& m : missing) {
        text.SetCString("kept");
        // Cleared so that an error code left by an earlier call cannot influence which error is
        // answered.
        SetLastError(0);
        EXPECT_EQ(KRLoadResourceString(m.id, text), m.error) << m.id;
        EXPECT_EQ(Text(text), "kept") << m.id;
    }
}

// A key of the test's own, deleted again at the end.
class ClassesValues : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Deleting first clears
        // a key that an interrupted run with the same id may have left.
        fKey = "KRClassesValueTest" + std::to_string(GetCurrentProcessId());
        DeleteKey();
    }
    void TearDown() override { DeleteKey(); }
    std::wstring Path() const
    {
        // Widening character by character is enough because the key name is plain ASCII.
        return L"SOFTWARE\\Classes\\" + std::wstring(fKey.begin(), fKey.end());
    }
    // The result is ignored, since the key is often not there. RegDeleteKeyW removes a key along
    // with its values, but not one that has subkeys.
    void DeleteKey() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, Path().c_str()); }
    // The value's type; REG_NONE when the value is missing, -1 when the key is.
    DWORD TypeOf(const wchar_t* valueName) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Path().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return static_cast<DWORD>(-1);
        DWORD type = REG_NONE;
        // Asks for the type alone. If the value is missing the call fails and type keeps the
        // REG_NONE set above.
        RegQueryValueExW(key, valueName, nullptr, &type, nullptr, nullptr);
        RegCloseKey(key);
        return type;
    }
    std::string fKey;
};

TEST_F(ClassesValues, WrittenAsBinaryAndReadBack)
{
    // The zeros at the start and in the middle would cut the value short if it were handled as
    // text.
    const uint8_t data[5] = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_TRUE(KRWriteClassesValue(fKey.c_str(), "Window Place", data, sizeof data));
    EXPECT_EQ(TypeOf(L"Window Place"), static_cast<DWORD>(REG_BINARY));

    uint8_t buffer[16];
    std::memset(buffer, 0xAA, sizeof buffer);
    // Goes in as the room in the buffer, 16, and comes back as the value's length, 5. It must
    // therefore be set again before every read, or the next one would be told of only 5 bytes.
    uint32_t size = sizeof buffer;
    ASSERT_TRUE(KRReadClassesValue(fKey.c_str(), "Window Place", buffer, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(buffer, data, 5), 0);
    EXPECT_EQ(buffer[5], 0xAA) << "nothing written past the value";

    // Written again, the new value replaces the old.
    ASSERT_TRUE(KRWriteClassesValue(fKey.c_str(), "Window Place", data + 3, 2));
    size = sizeof buffer;
    ASSERT_TRUE(KRReadClassesValue(fKey.c_str(), "Window Place", buffer, size));
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0x7F);
}

TEST_F(ClassesValues, ReadsThatFailLeaveTheBufferAlone)
{
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(KRWriteClassesValue(fKey.c_str(), "Eight", data, sizeof data));
    uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    uint32_t size = sizeof buffer;
    // Eight bytes do not fit in four, so the read fails but reports the 8, with which a caller can
    // retry in a larger buffer.
    EXPECT_FALSE(KRReadClassesValue(fKey.c_str(), "Eight", buffer, size)) << "too small";
    EXPECT_EQ(size, 8u) << "the size the value needs";

    size = sizeof buffer;
    EXPECT_FALSE(KRReadClassesValue(fKey.c_str(), "Missing", buffer, size));
    // A missing value has no length to report, so size keeps the 4 it went in with.
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(KRReadClassesValue(nullptr, "Eight", buffer, size));
}

TEST_F(ClassesValues, WritesThatFailAnswerFalse)
{
    const uint8_t data[2] = {1, 2};
    EXPECT_FALSE(KRWriteClassesValue(nullptr, "Value", data, 2));
    EXPECT_FALSE(KRWriteClassesValue(fKey.c_str(), "Value", nullptr, 2));
    // SetUp removed the key, so -1 here shows that neither refused write created it.
    EXPECT_EQ(TypeOf(L"Value"), static_cast<DWORD>(-1)) << "refused before the key was made";
    // Key names are limited to 255 characters.
    const std::string tooLong = fKey + "\\" + std::string(300, 'k');
    // The part after the backslash is 300 characters long, so the registry refuses the key and the
    // failure must come back as false.
    EXPECT_FALSE(KRWriteClassesValue(tooLong.c_str(), "Value", data, 2));
}

} // namespace
