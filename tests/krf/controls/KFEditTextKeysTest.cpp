// The edit text's keys through its command-key entry: typing with the character filters
// of each kind and the length limit, caret and word moves with and without shift,
// deleting, line breaks, and Return in a single-line field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFEditTextTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"

namespace kfedittextkeystest {

using namespace kfedittexttest;

// One key press as the field's command-key entry receives it: a code and the modifiers held with
// it. The helpers below keep the tables short, so a row can mix plain and modified keys in one
// list.
struct Key {
    int16_t code;
    KRModifierState modifiers;
};
Key K(int16_t code) { return {code, {}}; }
Key S(int16_t code) { return {code, Shift()}; }
Key C(int16_t code) { return {code, Control()}; }
// The three flags stand for shift, control and alt in that order. Alt beside control turns a word
// move back into a character move: from 0 in "one two" the right arrow ends at 1, where control
// alone would reach 4.
Key CA(int16_t code) { return {code, Modifiers(false, true, true)}; }
// Makes one unmodified key for each byte, so it suits only ASCII text. A character of two bytes
// would become two keys; the row that needs one passes K(0xE9) instead.
std::vector<Key> Keys(const std::string& text)
{
    std::vector<Key> keys;
    // The step through uint8_t keeps a byte above 127 positive where char is signed: 0xE9 becomes
    // 233, not -23.
    for (char c : text)
        keys.push_back(K(static_cast<int16_t>(static_cast<uint8_t>(c))));
    return keys;
}

// The arrow, page and editing keys share the code range with typed characters, so the field must
// tell these codes apart before it treats a code as text.
constexpr int16_t kHome = 1, kEnd = 4, kBackspace = 8, kTab = 9, kPageUp = 11, kReturn = 13,
                  kEscape = 27, kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kDelete = 127;

// One row of the tables: the field to build, the keys to press in order, and the state expected
// after the last of them. Text and selection are compared once at the end, not after each key.
struct KeyCase {
    const char* name;
    std::string info; // the info tokens of the field's record
    std::string text;
    // Start, caret and end count characters, not bytes. The caret sits on one of the two ends and
    // the opposite end is the anchor that shift moves leave in place: {0, 0, 3} has its anchor at
    // 3, {1, 4, 4} at 1.
    Selection before;
    std::vector<Key> keys;
    std::string after;
    Selection selection;
    // The total over all keys of the row. Only characters refused by a filter beep; a text at its
    // length limit refuses in silence.
    size_t beeps;
    // The answer to the last key alone. Typing "1.5" into an integer beeps once for the separator,
    // yet expects true because the 5 after it is accepted.
    bool lastAnswer;
};

class EditTextKeys : public EditTextTest {
protected:
    // Builds a new field for each row, so no text, selection or pending edit passes from one row
    // to the next. It must return void, since the fatal assertion inside leaves by a plain return;
    // that ends only this row, and the caller's loop goes on.
    void Run(const KeyCase& c)
    {
        SCOPED_TRACE(c.name);
        // Each row needs a count that starts at zero, because the expected beeps are those of the
        // row alone.
        BeepLog beeps;
        TKRCountedPtr<TKFEditTextPart> field = ReadField(c.info, c.text);
        ASSERT_TRUE(field);
        // The last argument asks for no redraw; the row only needs its starting selection in
        // place.
        field->SetSelection(c.before.start, c.before.caret, c.before.end, false);
        bool answer = false;
        for (const Key& key : c.keys)
            answer = Press(field, key.code, key.modifiers);
        EXPECT_EQ(FieldText(field), c.after);
        EXPECT_EQ(SelectionOf(field), c.selection);
        EXPECT_EQ(BeepLog::Beeps().size(), c.beeps);
        // Checks the length of each beep. The loop passes trivially when there are none, which is
        // why the count is compared first.
        for (uint32_t duration : BeepLog::Beeps())
            EXPECT_EQ(duration, 10u);
        EXPECT_EQ(answer, c.lastAnswer);
    }
};

TEST_F(EditTextKeys, TypingFollowsTheFilterOfTheKind)
{
    // Each token ends with its own line break, so a row can append another one, as the rows with
    // units do.
    const std::string integer = "TxtK 1\r\n";
    const std::string real = "TxtK 2\r\n";
    // A character is judged against the text as it would be after replacing the selection. In
    // "1.5" with {1, 2, 2} the only separator is selected, so a new one is accepted; with the
    // caret at 0 the old one remains and the key beeps. The length limit counts the same way:
    // "abc" with one character selected stays at 3 - 1 + 1 = 3. The literal with the two-byte
    // character is split before "b", because b is a hex digit and would be read as part of the
    // escape.
    const KeyCase cases[] = {
        {"an integer takes a minus only at its start",
         integer,
         "",
         {0, 0, 0},
         Keys("1-"),
         "1",
         {1, 1, 1},
         1,
         false},
        {"an integer's minus first",
         integer,
         "",
         {0, 0, 0},
         Keys("-12"),
         "-12",
         {3, 3, 3},
         0,
         true},
        {"an integer refuses the separator",
         integer,
         "",
         {0, 0, 0},
         Keys("1.5"),
         "15",
         {2, 2, 2},
         1,
         true},
        {"an integer refuses the plus", integer, "", {0, 0, 0}, Keys("+"), "", {0, 0, 0}, 1, false},
        {"an integer refuses letters",
         integer,
         "",
         {0, 0, 0},
         Keys("7x"),
         "7",
         {1, 1, 1},
         1,
         false},
        {"a sign replacing a selection from the start",
         integer,
         "12",
         {0, 2, 2},
         Keys("-"),
         "-",
         {1, 1, 1},
         0,
         true},
        {"a real takes one separator",
         real,
         "",
         {0, 0, 0},
         Keys("1.5."),
         "1.5",
         {3, 3, 3},
         1,
         false},
        {"a real's separator may replace the selected one",
         real,
         "1.5",
         {1, 2, 2},
         Keys("."),
         "1.5",
         {2, 2, 2},
         0,
         true},
        {"a separator after the caret counts too",
         real,
         "1.5",
         {0, 0, 0},
         Keys("."),
         "1.5",
         {0, 0, 0},
         1,
         false},
        {"a real refuses the plus and letters",
         real,
         "",
         {0, 0, 0},
         Keys("+a"),
         "",
         {0, 0, 0},
         2,
         false},
        {"a real with units takes the unit's name",
         real + "Unit 1\r\n",
         "",
         {0, 0, 0},
         Keys("2 in"),
         "2 in",
         {4, 4, 4},
         0,
         true},
        {"with units every character passes",
         real + "Unit 1\r\n",
         "",
         {0, 0, 0},
         Keys("+x"),
         "+x",
         {2, 2, 2},
         0,
         true},
        {"a code takes anything",
         "TxtK 3\r\n",
         "",
         {0, 0, 0},
         Keys("ab+.-"),
         "ab+.-",
         {5, 5, 5},
         0,
         true},
        {"a full text ignores a fourth character silently",
         "MaxS 3\r\n",
         "abc",
         {3, 3, 3},
         Keys("d"),
         "abc",
         {3, 3, 3},
         0,
         false},
        {"a full text replaces a selected character",
         "MaxS 3\r\n",
         "abc",
         {1, 2, 2},
         Keys("X"),
         "aXc",
         {2, 2, 2},
         0,
         true},
        {"the limit holds for texts only",
         "TxtK 1\r\nMaxS 1\r\n",
         "1",
         {1, 1, 1},
         Keys("23"),
         "123",
         {3, 3, 3},
         0,
         true},
        {"a character of two bytes",
         "",
         "ab",
         {1, 1, 1},
         {K(0xE9)},
         "a\xC3\xA9"
         "b",
         {2, 2, 2},
         0,
         true},
        {"a key without a character types nothing",
         "",
         "ab",
         {1, 1, 1},
         {K(0)},
         "ab",
         {1, 1, 1},
         0,
         false},
        {"control with another letter types nothing",
         "",
         "ab",
         {1, 1, 1},
         {C('A')},
         "ab",
         {1, 1, 1},
         0,
         false},
        {"tab and escape are not the field's",
         "",
         "ab",
         {1, 1, 1},
         {K(kTab), K(kEscape)},
         "ab",
         {1, 1, 1},
         0,
         false},
        {"page keys are not a single line's",
         "",
         "ab",
         {1, 1, 1},
         {K(kPageUp)},
         "ab",
         {1, 1, 1},
         0,
         false},
    };
    for (const KeyCase& c : cases)
        Run(c);
}

TEST_F(EditTextKeys, TheCaretMovesAndShiftExtendsTheSelection)
{
    // Every row expects true and no beep, even where the caret has nowhere to go: the key is still
    // the field's. A move without shift collapses the selection to the caret; with shift only the
    // caret's end moves. From {1, 1, 2} the first shift right meets the anchor at {2, 2, 2}, the
    // second passes it to {2, 3, 3}. Word moves land on the start of a word: in "one  two\tthree"
    // the stops from 0 are 5 and 9, past both blanks and the tab.
    const KeyCase cases[] = {
        {"left at 0 collapses a selection",
         "",
         "abcd",
         {0, 0, 3},
         {K(kLeft)},
         "abcd",
         {0, 0, 0},
         0,
         true},
        {"with shift it keeps it", "", "abcd", {0, 0, 3}, {S(kLeft)}, "abcd", {0, 0, 3}, 0, true},
        {"right at the end collapses at the caret",
         "",
         "abcd",
         {1, 4, 4},
         {K(kRight)},
         "abcd",
         {4, 4, 4},
         0,
         true},
        {"left and right step",
         "",
         "abcd",
         {2, 2, 2},
         {K(kLeft), K(kLeft), K(kRight)},
         "abcd",
         {1, 1, 1},
         0,
         true},
        {"shift left grows from the anchor",
         "",
         "abcd",
         {2, 2, 2},
         {S(kLeft), S(kLeft)},
         "abcd",
         {0, 0, 2},
         0,
         true},
        {"shift left from a caret at the end shrinks",
         "",
         "abcd",
         {1, 3, 3},
         {S(kLeft)},
         "abcd",
         {1, 2, 2},
         0,
         true},
        {"shift right past the anchor turns round",
         "",
         "abcd",
         {1, 1, 2},
         {S(kRight), S(kRight)},
         "abcd",
         {2, 3, 3},
         0,
         true},
        {"up goes to the start of one line",
         "",
         "abcd",
         {3, 3, 3},
         {K(kUp)},
         "abcd",
         {0, 0, 0},
         0,
         true},
        {"shift up selects to the start",
         "",
         "abcd",
         {3, 3, 3},
         {S(kUp)},
         "abcd",
         {0, 0, 3},
         0,
         true},
        {"down goes to the end", "", "abcd", {1, 1, 1}, {K(kDown)}, "abcd", {4, 4, 4}, 0, true},
        {"shift down selects to the end",
         "",
         "abcd",
         {1, 1, 1},
         {S(kDown)},
         "abcd",
         {1, 4, 4},
         0,
         true},
        {"home and end of one line",
         "",
         "ab cd",
         {3, 3, 3},
         {K(kHome)},
         "ab cd",
         {0, 0, 0},
         0,
         true},
        {"home and end keep to the caret's line",
         "MLin 1\r\n",
         "ab\rcd\ref",
         {4, 4, 4},
         {K(kEnd)},
         "ab\rcd\ref",
         {5, 5, 5},
         0,
         true},
        {"home of the caret's line",
         "MLin 1\r\n",
         "ab\rcd\ref",
         {4, 4, 4},
         {K(kHome)},
         "ab\rcd\ref",
         {3, 3, 3},
         0,
         true},
        {"control home and end go to the text's ends",
         "MLin 1\r\n",
         "ab\rcd\ref",
         {4, 4, 4},
         {C(kHome), S(kEnd)},
         "ab\rcd\ref",
         {0, 2, 2},
         0,
         true},
        {"control end",
         "MLin 1\r\n",
         "ab\rcd\ref",
         {4, 4, 4},
         {C(kEnd)},
         "ab\rcd\ref",
         {8, 8, 8},
         0,
         true},
        {"words left over blanks and tabs",
         "",
         "one two\tthree",
         {13, 13, 13},
         {C(kLeft), C(kLeft)},
         "one two\tthree",
         {4, 4, 4},
         0,
         true},
        {"words left to the start",
         "",
         "one two\tthree",
         {6, 6, 6},
         {C(kLeft), C(kLeft)},
         "one two\tthree",
         {0, 0, 0},
         0,
         true},
        {"words right end after the blanks",
         "",
         "one  two\tthree",
         {0, 0, 0},
         {C(kRight), C(kRight)},
         "one  two\tthree",
         {9, 9, 9},
         0,
         true},
        {"a word stops at a line break",
         "MLin 1\r\n",
         "ab\rcd",
         {5, 5, 5},
         {C(kLeft), C(kLeft)},
         "ab\rcd",
         {0, 0, 0},
         0,
         true},
        {"a word right steps over a line break",
         "MLin 1\r\n",
         "ab\rcd",
         {2, 2, 2},
         {C(kRight)},
         "ab\rcd",
         {5, 5, 5},
         0,
         true},
        {"shift extends by words",
         "",
         "one two",
         {0, 0, 0},
         {{kRight, Modifiers(true, true)}},
         "one two",
         {0, 4, 4},
         0,
         true},
        {"control with alt moves by characters",
         "",
         "one two",
         {0, 0, 0},
         {CA(kRight)},
         "one two",
         {1, 1, 1},
         0,
         true},
    };
    for (const KeyCase& c : cases)
        Run(c);
}

TEST_F(EditTextKeys, DeletingAndLineBreaks)
{
    // Makes the field take several lines, where Return inserts a break. Without it Return commits
    // the value, as the EditTextReturn tests show.
    const std::string lines = "MLin 1\r\n";
    // A line break is one character, so Delete at 2 and Backspace at 3 in "ab\rcd" remove the same
    // one and both leave the caret at 2. The end of a selection is exclusive: {1, 7, 7} in
    // "ab\rcd\ref" removes indexes 1 to 6, keeps "a" and "f", and the typed X leaves the caret at
    // 2. Backspace at the start and Delete at the end change nothing but are still answered true.
    const KeyCase cases[] = {
        {"backspace removes the character before",
         "",
         "abc",
         {2, 2, 2},
         {K(kBackspace)},
         "ac",
         {1, 1, 1},
         0,
         true},
        {"backspace at the start does nothing",
         "",
         "abc",
         {0, 0, 0},
         {K(kBackspace)},
         "abc",
         {0, 0, 0},
         0,
         true},
        {"backspace removes the selection",
         "",
         "abcd",
         {1, 3, 3},
         {K(kBackspace)},
         "ad",
         {1, 1, 1},
         0,
         true},
        {"delete removes the character after",
         "",
         "abc",
         {1, 1, 1},
         {K(kDelete)},
         "ac",
         {1, 1, 1},
         0,
         true},
        {"delete at the end does nothing",
         "",
         "abc",
         {3, 3, 3},
         {K(kDelete)},
         "abc",
         {3, 3, 3},
         0,
         true},
        {"delete removes the selection",
         "",
         "abcd",
         {0, 0, 2},
         {K(kDelete)},
         "cd",
         {0, 0, 0},
         0,
         true},
        {"delete joins two lines",
         lines,
         "ab\rcd",
         {2, 2, 2},
         {K(kDelete)},
         "abcd",
         {2, 2, 2},
         0,
         true},
        {"backspace joins two lines",
         lines,
         "ab\rcd",
         {3, 3, 3},
         {K(kBackspace)},
         "abcd",
         {2, 2, 2},
         0,
         true},
        {"return breaks a line of several",
         lines,
         "abcd",
         {2, 2, 2},
         {K(kReturn)},
         "ab\rcd",
         {3, 3, 3},
         0,
         true},
        {"a selection spanning lines goes whole",
         lines,
         "ab\rcd\ref",
         {1, 7, 7},
         {K('X')},
         "aXf",
         {2, 2, 2},
         0,
         true},
    };
    for (const KeyCase& c : cases)
        Run(c);

    // The line table follows each edit.
    TKRCountedPtr<TKFEditTextPart> field = ReadField(lines, "ab\rcd");
    ASSERT_EQ(field->CountLines(), 2u);
    field->SetSelection(2, 2, 2, false);
    // Removes the break at index 2 and leaves the caret there, where the two Returns below insert
    // theirs.
    Press(field, kDelete);
    EXPECT_EQ(field->CountLines(), 1u);
    // Values that no expected range has, so a call that answers true without filling them in is
    // noticed.
    uint32_t start = 9, end = 9;
    EXPECT_TRUE(field->GetLineRange(1, start, end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    Press(field, kReturn);
    Press(field, kReturn);
    EXPECT_EQ(FieldText(field), "ab\r\rcd");
    ASSERT_EQ(field->CountLines(), 3u);
    EXPECT_TRUE(field->GetLineRange(2, start, end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 3u);
    EXPECT_TRUE(field->GetLineRange(3, start, end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 6u);
    // Lines are numbered from 1, so both 0 and one past the count are refused.
    EXPECT_FALSE(field->GetLineRange(4, start, end));
    EXPECT_FALSE(field->GetLineRange(0, start, end));
    // Several lines count their edits as their actions are performed (the undo tests);
    // with no application here, no one performs them.
    EXPECT_EQ(field->GetPendingEdits(), 0u);
}

TEST_F(EditTextKeys, TheLineTableOfAText)
{
    // A range leaves out the break that ends its line, so the next line starts at end + 1, and a
    // text with n breaks has n + 1 lines. That holds for a break at the very end too: "ab\r" has
    // an empty second line at 3. The last row shows that ranges count characters: its 6 bytes are
    // 4 characters, so the second line is 2 to 4.
    const struct {
        std::string text;
        std::vector<TKFEditTextLine> lines;
    } cases[] = {
        {"", {{0, 0}}},
        {"abc", {{0, 3}}},
        {"ab\rcd", {{0, 2}, {3, 5}}},
        {"ab\r", {{0, 2}, {3, 3}}},
        {"\r", {{0, 0}, {1, 1}}},
        {"\r\ra", {{0, 0}, {1, 1}, {2, 3}}},
        {"\xC3\xA9\r\xC3\xA9x", {{0, 1}, {2, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TKRCountedPtr<TKFEditTextPart> field = Field();
        field->SetValueAsString(TKRDynamicString(c.text.c_str()), false);
        // Fatal, because the loop below indexes the expected lines by the same count.
        ASSERT_EQ(field->CountLines(), c.lines.size());
        for (uint32_t i = 0; i < c.lines.size(); ++i) {
            uint32_t start = 0, end = 0;
            EXPECT_TRUE(field->GetLineRange(i + 1, start, end));
            EXPECT_EQ(start, c.lines[i].start) << "line " << i + 1;
            EXPECT_EQ(end, c.lines[i].end) << "line " << i + 1;
        }
        // Every index finds the line that holds it; past the end the last line.
        for (uint32_t index = 0; index <= c.text.size() + 1; ++index) {
            uint32_t start = 0, end = 0;
            const uint32_t line = field->FindLine(index, start, end);
            // These two bounds must hold before line - 1 is used as an index into the expected
            // lines.
            ASSERT_GE(line, 1u);
            ASSERT_LE(line, c.lines.size());
            // The loop runs over bytes and one beyond, which can pass the last character by more
            // than one: in the last row index 7 is limited to 4, the end of its second line.
            const uint32_t limited =
                index < field->GetText().GetCharCount() ? index : field->GetText().GetCharCount();
            EXPECT_LE(start, limited);
            EXPECT_GE(end, limited);
            EXPECT_EQ(start, c.lines[line - 1].start);
        }
    }
    // The index of a line break belongs to the line it ends.
    TKRCountedPtr<TKFEditTextPart> field = Field();
    field->SetValueAsString(TKRDynamicString("ab\rcd"), false);
    uint32_t start = 0, end = 0;
    // In "ab\rcd" the break at 2 equals the end of the first range, 3 starts the second, and 100
    // falls back to the last line.
    EXPECT_EQ(field->FindLine(2, start, end), 1u);
    EXPECT_EQ(field->FindLine(3, start, end), 2u);
    EXPECT_EQ(field->FindLine(100, start, end), 2u);
}

// A single-line integer field that accepts 0 to 5, with a recording responder behind it. The
// record shows what the field passes on: keys it does not consume itself, and the messages of a
// commit.
class EditTextReturn : public EditTextTest {
protected:
    void SetUp() override
    {
        EditTextTest::SetUp();
        field = ReadField("TxtK 1\r\nRang 1\r\nTMin 0\r\nTMax 5\r\n");
        // A fatal failure here also skips the test's body, which would otherwise use a null field.
        ASSERT_TRUE(field);
        chain = ChainLog::Make();
        field->SetNextResponder(chain.Get());
        // Set without notifying: the last test expects only the commit's messages and never clears
        // the log, so nothing may be recorded from here.
        field->SetValueAsInt32(2, false);
        // With the 2 selected, the first typed digit replaces it: typing 9 gives "9", not "29".
        field->SelectAll(false);
    }
    TKRCountedPtr<TKFEditTextPart> field;
    TKRCountedPtr<ChainLog> chain;
    // Lives as long as the test, so alerts add up over several presses and a silent rejection
    // shows as an unchanged count.
    KFRecordingAlertPresenter alerts;
};

TEST_F(EditTextReturn, ABadValueIsAlertedSelectedWholeAndTheKeyConsumed)
{
    Type(field, "9");
    // The responder would answer false, so a true answer can only come from the field having
    // consumed the key itself.
    chain->keysHandled = false;
    EXPECT_TRUE(Press(field, kReturn));
    EXPECT_EQ(alerts.alerts.size(), 1u);
    // The whole bad text is selected, so the next character typed replaces it.
    EXPECT_EQ(SelectionOf(field), (Selection{0, 1, 1}));
    EXPECT_TRUE(chain->keys.empty());
    EXPECT_EQ(chain->messages, std::vector<std::string>{}) << "no commit";
    // The rejected edit stays pending; only a commit brings the count back to 0, as the next test
    // shows.
    EXPECT_EQ(field->GetPendingEdits(), 1u);

    // Without the alert flag the value is rejected just the same, silently.
    field->SetAlertsOnInvalidValue(false);
    // Code 3 takes the same path as Return here: the value is checked, the key consumed and
    // nothing passed on.
    EXPECT_TRUE(Press(field, 3));
    EXPECT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(chain->keys.empty());
}

TEST_F(EditTextReturn, AGoodValueCommitsAndTheKeyGoesOn)
{
    Type(field, "4");
    // The order matters little for the keys, but only the first pass has an edit to commit; the
    // second presses Return on a value already committed.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "the key taken above" : "the key left above");
        chain->keysHandled = taken;
        chain->keys.clear();
        // Cleared in each pass, so the list compared after the loop holds the second Return's
        // messages only. The first Return's are checked in the next test.
        chain->messages.clear();
        // After a good value the field hands Return on and gives back the responder's answer
        // unchanged.
        EXPECT_EQ(Press(field, kReturn), taken);
        EXPECT_TRUE(alerts.alerts.empty());
        EXPECT_EQ(chain->keys, std::vector<int16_t>{kReturn});
        EXPECT_EQ(SelectionOf(field), (Selection{0, 1, 1}));
    }
    // The first Return committed the edit: the change, the end of editing with the
    // changed byte, editing again; the second had nothing to commit.
    EXPECT_EQ(chain->messages, (std::vector<std::string>{"57 changed 0", "56"}));
    // An exact comparison is fine, since 4 has an exact float form.
    EXPECT_EQ(field->GetCachedValue(), 4.0f);
    EXPECT_EQ(field->GetPendingEdits(), 0u);
}

TEST_F(EditTextReturn, TheFirstCommitSendsTheChangeBeforeTheEndOfEditing)
{
    Type(field, "4");
    EXPECT_TRUE(Press(field, kReturn));
    // Against the second Return above, a real commit adds "5" in front and reports the changed
    // byte as 1 instead of 0. The log keeps the order of sending, so the comparison also fixes
    // that the change comes before the end of editing.
    EXPECT_EQ(chain->messages, (std::vector<std::string>{"5", "57 changed 1", "56"}));
}

} // namespace kfedittextkeystest
