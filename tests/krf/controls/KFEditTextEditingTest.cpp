// The edit text's clipboard commands through the application's clipboard (with another
// program scripted behind the system's clipboard, and once the system's own under
// Wine), the command states, and editing as the focus comes and goes: the messages up
// the chain and to the listeners, the commit, and the refusal to let the focus go.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KFEditTextTestSupport.h"
#include "KREventLoop.h"
#include "KRException.h"
#include "parts/KFStandardClippings.h"
#include "support/KFKnownCommandsBar.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFTestApplication.h"
#include "support/StreamTestSupport.h"

using namespace kfedittexttest;

namespace {

// The system's clipboard as another program leaves it.
struct OtherProgram {
    std::string text;
    bool hasText = false;
    int textWrites = 0;
};
// Global because the functions in the table below capture nothing and have no other way to reach
// the state a test sets.
OtherProgram g_other;
// A made-up owner that is not null, so the system's clipboard appears to belong to somebody else.
// It is only handed back as a value.
const KRClipboardOwner kOtherProgram = reinterpret_cast<KRClipboardOwner>(0x1000);
// The entries are matched by position, so their order has to follow the fields of
// KFClipboardSystem.
const KFClipboardSystem kScripted = {
    [] { return g_other.hasText; },
    [] { return false; },
    [](KRClipboardOwner& owner) -> KRErr {
        owner = kOtherProgram;
        return 0;
    },
    [](TKRString& text, KRClipboardOwner& owner) -> KRErr {
        // The owner is reported even when there is no text and the call fails.
        owner = kOtherProgram;
        if (!g_other.hasText)
            return KRErrClipboard;
        text.SetText(g_other.text.data(), uint32_t(g_other.text.size()));
        return 0;
    },
    [](const TKRString&, KRClipboardOwner& owner) -> KRErr {
        // Only the number of writes is kept, not the text; a test uses it to show that nothing
        // reached the system.
        ++g_other.textWrites;
        owner = nullptr;
        return 0;
    },
    [](TKROffscreen*& image, KRClipboardOwner& owner) -> KRErr {
        // Images are refused in this direction, with the pointer cleared so that the caller is not
        // left with an old one.
        image = nullptr;
        owner = nullptr;
        return KRErrClipboard;
    },
    [](TKROffscreen*, KRClipboardOwner& owner) -> KRErr {
        owner = nullptr;
        return 0;
    },
};

// An application with its clipboard, the edit text's lists as its resources and the
// decimal point '.'.
class EditTextEditing : public ApplicationTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the resources and the clipboard used by the tests belong to
        // the application it sets up.
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        kfedittext::AddEditTextResources(b);
        OpenResources(b);
        // Fixes the separator so that real numbers such as \"1.5\" read the same whatever the
        // machine's regional settings are.
        fSeparator = KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
        // The scripted state outlives a test, so each one starts from an empty clipboard and a
        // write count of 0.
        g_other = OtherProgram();
        fSystemBefore = KFSetClipboardSystem(&kScripted);
        chain = ChainLog::Make();
    }
    void TearDown() override
    {
        // The log holds the application as its next responder.
        chain->SetNextResponder(nullptr);
        chain = nullptr;
        KFSetClipboardSystem(fSystemBefore);
        KRSetDecimalSeparatorSource(fSeparator);
        // The editing flag is global as well; clearing it keeps a test that stops with the focus
        // in a field from passing it on to the next.
        KRSetTextEditing(false);
        ApplicationTest::TearDown();
    }

    IKFClipboard* Clipboard() { return app->GetClipboard(); }
    // The text of the clipboard's 'text' clipping; "(none)" without one.
    std::string ClipboardText()
    {
        TKRCountedPtr<IKFClipping> clipping;
        if (Clipboard()->GetClipping(KFFlavorText, clipping, 0) != KRNoErr || !clipping)
            return "(none)";
        // Built from the pointer and the size, so the clipping's data needs no terminating zero.
        return std::string(static_cast<const char*>(clipping->GetData()), clipping->GetDataSize());
    }
    void PutOnClipboard(const char* text)
    {
        TKRCountedPtr<IKFClipping> clipping;
        KFNewTextClipping(clipping, TKRDynamicString(text));
        Clipboard()->SetClipping(clipping, 0);
    }
    // A field above the chain log, whose next responder is the application.
    TKRCountedPtr<TKFEditTextPart> ChainedField(const std::string& info, const std::string& text)
    {
        // The links run from the field to the log to the application. A second field made this way
        // shares the same log, so a test that uses two has to clear the messages in between.
        TKRCountedPtr<TKFEditTextPart> field = ReadField(info, text);
        field->SetNextResponder(chain.Get());
        chain->SetNextResponder(app.Get());
        return field;
    }

    TKRCountedPtr<ChainLog> chain;
    KRDecimalSeparatorSource fSeparator = nullptr;
    const KFClipboardSystem* fSystemBefore = nullptr;
};

TEST_F(EditTextEditing, CutCopyAndPasteGoThroughTheApplicationsClipboard)
{
    BeepLog beeps;
    TKRCountedPtr<TKFEditTextPart> field = ReadField("", "hello world");
    field->SetSelection(0, 5, 5, false);
    EXPECT_TRUE(Press(field, 'C', Control()));
    EXPECT_EQ(ClipboardText(), "hello");
    EXPECT_EQ(FieldText(field), "hello world");
    // The count of pending edits separates commands that change the text from those that only read
    // it: still 0 after the copy, 1 after the paste below.
    EXPECT_EQ(field->GetPendingEdits(), 0u) << "a copy is no edit";

    field->SetSelection(6, 11, 11, false);
    // Replaces the selected \"world\", 6 to 11, with the copied \"hello\" and leaves the caret
    // behind the pasted text at 11.
    EXPECT_TRUE(Press(field, 'V', Control()));
    EXPECT_EQ(FieldText(field), "hello hello");
    EXPECT_EQ(SelectionOf(field), (Selection{11, 11, 11}));
    EXPECT_EQ(field->GetPendingEdits(), 1u);

    // Takes in the blank after the first word, so the cut leaves \"hello\" in the field and puts
    // \"hello \" with its blank on the clipboard.
    field->SetSelection(0, 6, 6, false);
    EXPECT_TRUE(Press(field, 'X', Control()));
    EXPECT_EQ(FieldText(field), "hello");
    EXPECT_EQ(SelectionOf(field), (Selection{0, 0, 0}));
    EXPECT_EQ(ClipboardText(), "hello ");

    // The commands themselves answer as the keys do.
    field->SetSelection(5, 5, 5, false);
    // Pastes what the cut left, so the blank ends up at the end: \"hello\" and \"hello \" give
    // \"hellohello \".
    EXPECT_TRUE(field->DoCommand(KFPasteCommand));
    EXPECT_EQ(FieldText(field), "hellohello ");
    field->SetSelection(0, 2, 2, false);
    EXPECT_TRUE(field->DoCommand(KFCopyCommand));
    EXPECT_EQ(ClipboardText(), "he");
    EXPECT_TRUE(beeps.Beeps().empty());
    EXPECT_EQ(g_other.textWrites, 0) << "the system gets the text only at deactivation";
}

TEST_F(EditTextEditing, CopyOrCutWithNothingSelectedKeepsTheClipboard)
{
    PutOnClipboard("what the user copied");
    TKRCountedPtr<TKFEditTextPart> field = ReadField("", "abc");
    field->SetSelection(1, 1, 1, false);
    // The key is reported as not handled, unlike a refused paste, which beeps and counts as
    // handled.
    EXPECT_FALSE(Press(field, 'C', Control()));
    EXPECT_EQ(ClipboardText(), "what the user copied");
    EXPECT_FALSE(Press(field, 'X', Control()));
    EXPECT_EQ(ClipboardText(), "what the user copied");
    EXPECT_EQ(FieldText(field), "abc");
    EXPECT_FALSE(field->DoCommand(KFCopyCommand));
    EXPECT_FALSE(field->DoCommand(KFCutCommand));
    EXPECT_EQ(ClipboardText(), "what the user copied");
    EXPECT_EQ(field->GetPendingEdits(), 0u);

    // Another program's text stays the clipboard's too.
    g_other.hasText = true;
    g_other.text = "theirs";
    // Drops the application's own clipping first, so that the text read below can only come from
    // the other program.
    Clipboard()->Clear();
    // Tells the clipboard that the application was switched to, after which it offers the other
    // program's text.
    app->GetClipboardObject()->HandleApplicationSwitch(true, true);
    EXPECT_FALSE(Press(field, 'C', Control()));
    EXPECT_EQ(ClipboardText(), "theirs");
}

TEST_F(EditTextEditing, ARefusedPasteBeepsAndChangesNothing)
{
    const struct {
        const char* name;
        std::string info;
        std::string text;
        Selection selection;
        const char* clipboard; // null: no text on the clipboard
        std::string after;
        size_t beeps;
    } cases[] = {
        {"a letter into an integer", "TxtK 1\r\n", "12", {2, 2, 2}, "3a", "12", 1},
        {"a second separator into a real", "TxtK 2\r\n", "1.5", {3, 3, 3}, "0.5", "1.5", 1},
        {"a minus after the start", "TxtK 1\r\n", "12", {1, 1, 1}, "-3", "12", 1},
        {"nothing to paste", "", "ab", {1, 1, 1}, nullptr, "ab", 1},
        {"a full text", "MaxS 2\r\n", "ab", {1, 1, 1}, "x", "ab", 1},
        {"a full text's selection takes it", "MaxS 2\r\n", "ab", {1, 2, 2}, "x", "ax", 0},
        // A paste is not cut at the limit.
        {"a paste may go past the limit", "MaxS 3\r\n", "ab", {2, 2, 2}, "xyz", "abxyz", 0},
        {"digits into an integer", "TxtK 1\r\n", "12", {0, 0, 0}, "-30", "-3012", 0},
        {"units take letters", "TxtK 2\r\nUnit 1\r\n", "2", {1, 1, 1}, " in", "2 in", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, or the case without text would paste what the case before it
        // left.
        Clipboard()->Clear();
        if (c.clipboard)
            PutOnClipboard(c.clipboard);
        // Made inside the loop so that each case counts only its own beeps.
        BeepLog beeps;
        TKRCountedPtr<TKFEditTextPart> field = ReadField(c.info, c.text);
        field->SetSelection(c.selection.start, c.selection.caret, c.selection.end, false);
        EXPECT_TRUE(Press(field, 'V', Control())) << "the beep answers the key";
        EXPECT_EQ(FieldText(field), c.after);
        EXPECT_EQ(BeepLog::Beeps().size(), c.beeps);
        // A beep and an edit exclude each other: a refused paste leaves no pending edit, an
        // accepted one leaves exactly one.
        EXPECT_EQ(field->GetPendingEdits(), c.beeps ? 0u : 1u);
    }
}

TEST_F(EditTextEditing, TheCommandsFollowTheSelectionAndTheClipboard)
{
    struct RecordingBar : KFKnownCommandsBar {
        void EnableCommand(int32_t command, bool enabled) override
        {
            // Only enabled commands are noted, so a command missing from the list was either
            // disabled or not mentioned at all.
            if (enabled)
                enabledCommands.push_back(command);
        }
        std::vector<int32_t> enabledCommands;
    };
    RecordingBar bar;
    TKRCountedPtr<TKFEditTextPart> field = ReadField("", "abc");
    field->DoUpdateCommands();
    EXPECT_EQ(bar.enabledCommands, std::vector<int32_t>{});

    field->SetSelection(0, 2, 2, false);
    field->DoUpdateCommands();
    // The clipboard is still empty here, so the selection brings cut and copy but not paste.
    EXPECT_EQ(bar.enabledCommands, (std::vector<int32_t>{KFCutCommand, KFCopyCommand}));

    bar.enabledCommands.clear();
    PutOnClipboard("x");
    // A bare caret takes cut and copy away again, which leaves paste as the only command the new
    // clipping enables.
    field->SetSelection(1, 1, 1, false);
    field->DoUpdateCommands();
    EXPECT_EQ(bar.enabledCommands, std::vector<int32_t>{KFPasteCommand});

    // Another program's text counts as well.
    bar.enabledCommands.clear();
    // Removes the \"x\" from above; otherwise paste would be enabled by it and the other program's
    // text would prove nothing.
    Clipboard()->Clear();
    g_other.hasText = true;
    app->GetClipboardObject()->HandleApplicationSwitch(true, true);
    field->DoUpdateCommands();
    EXPECT_EQ(bar.enabledCommands, std::vector<int32_t>{KFPasteCommand});
}

// A plain test without the application fixture, because the point is what happens when there is no
// application to supply a clipboard.
TEST(EditTextWithoutClipboard, TheCommandsThatNeedItRaiseABadParameter)
{
    ASSERT_EQ(KFGetApplication(), nullptr);
    TKRCountedPtr<TKFEditTextPart> field = Field();
    field->SetValueAsString(TKRDynamicString("abc"), false);
    // The selection matters: without one, copy returns before it looks for the clipboard, as the
    // last check shows.
    field->SetSelection(0, 3, 3, false);
    const std::function<void()> operations[] = {
        [&] { field->DoCommand(KFCopyCommand); },
        [&] { field->DoCommand(KFCutCommand); },
        [&] { field->DoCommand(KFPasteCommand); },
        [&] { field->DoUpdateCommands(); },
    };
    for (const auto& operation : operations) {
        const RaisedError raised = Raised(operation);
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, KFEditTextPartSourcePath);
        EXPECT_GT(raised.line, 0);
    }
    // The cut raised its error before it removed anything, so the selected text is still there.
    EXPECT_EQ(FieldText(field), "abc");
    // With nothing selected a copy does not even look for one.
    field->SetSelection(1, 1, 1, false);
    EXPECT_EQ(Raised([&] { EXPECT_FALSE(field->DoCommand(KFCopyCommand)); }).code, 0);
}

// Another program's text on the system's clipboard, put there through a window of the
// test's own (without an owner the system may refuse the data).
class EditTextSystemClipboard : public EditTextEditing {
protected:
    void SetUp() override
    {
        EditTextEditing::SetUp();
        // The base has just installed the scripted clipboard; null puts the system's own back. The
        // base's TearDown later restores whatever was set before the test.
        KFSetClipboardSystem(nullptr);
        // A message-only window of a predefined class: it is not shown, needs no class
        // registration and serves just to own the clipboard.
        fOwner = CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(fOwner, nullptr);
    }
    void TearDown() override
    {
        // Takes the test's text off the real clipboard while its owner window still exists, so
        // that it does not stay behind for later tests or other programs.
        if (OpenClipboard(fOwner)) {
            EmptyClipboard();
            CloseClipboard();
        }
        DestroyWindow(fOwner);
        EditTextEditing::TearDown();
    }
    bool PutText(const wchar_t* text)
    {
        if (!OpenClipboard(fOwner))
            return false;
        // Emptying also makes the window that opened the clipboard its owner, so it has to come
        // before the data is set.
        bool put = EmptyClipboard() != 0;
        // One character more than the text, because CF_UNICODETEXT is read up to its terminating
        // zero.
        const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        HGLOBAL block = put ? GlobalAlloc(GMEM_MOVEABLE, bytes) : nullptr;
        if (block) {
            std::memcpy(GlobalLock(block), text, bytes);
            GlobalUnlock(block);
            // Once this succeeds the block belongs to the system and must not be freed here; only
            // after a failure is it still the caller's.
            put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
            if (!put)
                GlobalFree(block);
        } else {
            put = false;
        }
        // Reached on success and on failure alike, since no other window can open the clipboard
        // while this one holds it open.
        CloseClipboard();
        return put;
    }
    HWND fOwner = nullptr;
};

TEST_F(EditTextSystemClipboard, AnotherProgramsTextPastes)
{
    ASSERT_TRUE(PutText(L"from elsewhere \u00E9"));
    TKRCountedPtr<TKFEditTextPart> field = ReadField("", "[]");
    field->SetSelection(1, 1, 1, false);
    EXPECT_TRUE(Press(field, 'V', Control()));
    EXPECT_EQ(FieldText(field), "[from elsewhere \xC3\xA9]");
    // Positions count characters, not bytes: the pasted text has 16 characters, 17 bytes in UTF-8,
    // and it starts at 1, so the caret stands at 17.
    EXPECT_EQ(SelectionOf(field), (Selection{17, 17, 17}));
}

TEST_F(EditTextEditing, TheFocusBeginsAndEndsEditingWithTheirMessages)
{
    TKRCountedPtr<TKFEditTextPart> field = ChainedField("", "abc");
    TKRCountedPtr<ChainLog> listener = ChainLog::Make();
    field->AddListener(listener.Get());
    field->SetSelection(3, 3, 3, false);
    ASSERT_TRUE(field->AcceptsFirstResponder());
    ASSERT_TRUE(field->BecomeFirstResponder());
    const std::string toFront = std::to_string(KFBringToFrontMessage);
    // The request to come to the front goes up the chain only; the listener hears just the begin
    // of editing, \"56\".
    EXPECT_EQ(chain->messages, (std::vector<std::string>{toFront, "56"}));
    EXPECT_EQ(listener->messages, std::vector<std::string>{"56"});
    EXPECT_TRUE(KRIsTextEditing());
    EXPECT_TRUE(field->IsCaretActive());

    chain->messages.clear();
    listener->messages.clear();
    Type(field, "d");
    EXPECT_TRUE(chain->messages.empty()) << "a single-line edit is told at its end";
    ASSERT_TRUE(KFAskFirstResponderToResign(field));
    EXPECT_FALSE(field->IsFirstResponder());
    // The edit is told first, as \"5\", and then the end of editing, which carries whether
    // anything changed. The same commit takes the pending edits back to 0.
    EXPECT_EQ(chain->messages, (std::vector<std::string>{"5", "57 changed 1"}));
    EXPECT_EQ(listener->messages, (std::vector<std::string>{"5", "57 changed 1"}));
    EXPECT_FALSE(KRIsTextEditing());
    EXPECT_FALSE(field->IsCaretActive());
    EXPECT_EQ(field->GetPendingEdits(), 0u);

    // Without an edit the end says nothing changed.
    chain->messages.clear();
    ASSERT_TRUE(field->BecomeFirstResponder());
    ASSERT_TRUE(KFAskFirstResponderToResign(field));
    EXPECT_EQ(chain->messages, (std::vector<std::string>{toFront, "56", "57 changed 0"}));
    // The listener is declared after the field and so is let go before it; it is taken off while
    // both still exist.
    field->RemoveListener(listener.Get());
}

TEST_F(EditTextEditing, AValueThatDoesNotValidateKeepsTheFocus)
{
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TKFEditTextPart> field =
        ChainedField("TxtK 1\r\nRang 1\r\nTMin 0\r\nTMax 5\r\n", "2");
    ASSERT_TRUE(field->BecomeFirstResponder());
    // Makes the typed 8 replace the 2. The result lies outside the range of 0 to 5 that the field
    // was given.
    field->SelectAll(false);
    Type(field, "8");
    EXPECT_FALSE(KFAskFirstResponderToResign(field));
    EXPECT_TRUE(field->IsFirstResponder());
    EXPECT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(SelectionOf(field), (Selection{0, 1, 1})) << "selected whole after the alert";
    EXPECT_TRUE(KRIsTextEditing());

    // Without the alert flag it is refused all the same, silently.
    field->SetAlertsOnInvalidValue(false);
    // Still refused, and the alert count below stays at 1 from the first attempt.
    EXPECT_FALSE(KFAskFirstResponderToResign(field));
    EXPECT_EQ(alerts.alerts.size(), 1u);

    // Mended, it lets go.
    field->SelectAll(false);
    Type(field, "3");
    EXPECT_TRUE(KFAskFirstResponderToResign(field));
    EXPECT_EQ(field->GetValueAsInt32(), 3);
    // The accepted commit also brings the cached value up to date, not only the text.
    EXPECT_EQ(field->GetCachedValue(), 3.0f);
}

TEST_F(EditTextEditing, NotifyAlwaysTellsEachKeyOfOneLineAndEachChangeOfSeveral)
{
    TKRCountedPtr<TKFEditTextPart> field = ChainedField("TxtK 1\r\n", "");
    field->SetNotifyAlways(true);
    EXPECT_TRUE(field->GetNotifyAlways());
    BeepLog beeps;
    // The field takes integers, so the \"x\" is refused and sends nothing: three keys, two
    // messages.
    Type(field, "4x2");
    // Two handled keys, one refused.
    EXPECT_EQ(chain->messages, (std::vector<std::string>{"5", "5"}));
    chain->messages.clear();
    field->EndEditing();
    EXPECT_EQ(chain->messages, std::vector<std::string>{"57 changed 1"});
    // With each key already told, the end sends no further \"5\" and leaves the count standing,
    // unlike the commit in the focus test, which brings it to 0.
    EXPECT_EQ(field->GetPendingEdits(), 1u) << "told already, nothing is committed";

    TKRCountedPtr<TKFEditTextPart> lines = ChainedField("MLin 1\r\n", "");
    lines->SetNotifyAlways(true);
    // The new field reports to the same log, so the first field's messages have to go.
    chain->messages.clear();
    Type(lines, "ab");
    EXPECT_TRUE(chain->messages.empty()) << "several lines are told through their changes";
    // Several lines report from here rather than from the key, so this one noted change gives one
    // message.
    lines->NoteChange(KFRedoCommand);
    EXPECT_EQ(chain->messages, std::vector<std::string>{"5"});
}

TEST_F(EditTextEditing, ChangesOfActionsCountThePendingEditsUpAndDown)
{
    TKRCountedPtr<TKFEditTextPart> field = ChainedField("MLin 1\r\n", "");
    // A change other than an undo adds one and an undo takes one off: 1, 2, then 1, 0, and the
    // third undo leaves it at 0.
    field->NoteChange(3001);
    field->NoteChange(KFRedoCommand);
    EXPECT_EQ(field->GetPendingEdits(), 2u);
    field->NoteChange(KFUndoCommand);
    field->NoteChange(KFUndoCommand);
    field->NoteChange(KFUndoCommand);
    EXPECT_EQ(field->GetPendingEdits(), 0u) << "never below none";
    // Notifying always was not switched on, so the changes are counted without a message.
    EXPECT_TRUE(chain->messages.empty());
}

TEST_F(EditTextEditing, TheEndOfEditingQuotesACodeAndCollapsesOneLine)
{
    TKRCountedPtr<TKFEditTextPart> code = ChainedField("TxtK 3\r\n", "");
    ASSERT_TRUE(code->BecomeFirstResponder());
    code->SelectAll(false);
    Type(code, "ab");
    // Selects only the first of the two letters, so that the collapse at the end of editing can be
    // seen: 0 to 1 becomes a caret at 1.
    code->SetSelection(0, 1, 1, false);
    ASSERT_TRUE(KFAskFirstResponderToResign(code));
    EXPECT_EQ(FieldText(code), "'ab'");
    EXPECT_EQ(SelectionOf(code), (Selection{1, 1, 1}));
    // The quotes are part of the code: the four characters ', a, b and ' are 27, 61, 62 and 27 in
    // hexadecimal, packed with the first one highest.
    EXPECT_EQ(code->GetValueAsInt32(), 0x27616227);
    // The next commit leaves the quoted code as it is.
    ASSERT_TRUE(code->BecomeFirstResponder());
    Press(code, 29);
    // A second round of quoting would lengthen the text and change the value, so both are compared
    // again.
    ASSERT_TRUE(KFAskFirstResponderToResign(code));
    EXPECT_EQ(FieldText(code), "'ab'");
    EXPECT_EQ(code->GetValueAsInt32(), 0x27616227);

    // Several lines keep their selection.
    TKRCountedPtr<TKFEditTextPart> lines = ChainedField("MLin 1\r\n", "ab\rcd");
    ASSERT_TRUE(lines->BecomeFirstResponder());
    // Runs across the line break: positions 1 to 4 of \"ab\\rcd\" hold the b, the break and the c.
    lines->SetSelection(1, 4, 4, false);
    ASSERT_TRUE(KFAskFirstResponderToResign(lines));
    EXPECT_EQ(SelectionOf(lines), (Selection{1, 4, 4}));
}

TEST_F(EditTextEditing, ThePartSelectsAllWhenTheWindowAsksAndLetsItsBindingGoAtDisconnect)
{
    TKRCountedPtr<TKFEditTextPart> field = ChainedField("", "some text");
    field->SetSelection(2, 2, 2, false);
    field->HookSlot25(1);
    EXPECT_EQ(SelectionOf(field), (Selection{0, 9, 9}));
    TKRDynamicString selected;
    field->GetSelectedText(selected);
    EXPECT_EQ(Text(selected), "some text");
    field->SetSelection(5, 5, 5, false);
    // The string still holds the text from the call before, so this also shows that an empty
    // selection clears it.
    field->GetSelectedText(selected);
    EXPECT_EQ(Text(selected), "");

    TKRCountedPtr<TKFEditTextPart> lines = ChainedField("MLin 1\r\n", "ab");
    lines->SetSelection(1, 1, 1, false);
    lines->HookSlot25(1);
    EXPECT_EQ(SelectionOf(lines), (Selection{1, 1, 1})) << "several lines keep the caret";

    TKRCountedPtr<TKFEditTextPart> member = Field();
    field->AddProceduralMember(member);
    EXPECT_EQ(field->GetProceduralMembers().GetCount(), 1u);
    field->Disconnect();
    EXPECT_EQ(field->GetProceduralMembers().GetCount(), 0u);
    // Text set after the disconnect no longer reaches the former member, which stays empty.
    field->SetValueAsString(TKRDynamicString("after"), false);
    EXPECT_EQ(FieldText(member), "");
}

} // namespace
