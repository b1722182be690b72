// The string-list editor through its document: a row per string, numbered, the record
// read whole before any row (a malformed one refused), the buttons' new and deleted
// rows and the edit texts' changes with Undo and Redo, the rows' heights, a close while
// a row is being edited, long strings, and the record going round the trip through the
// file, also through failing writes. Its window refuses a part tree without its parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/QMClassRegistrations.h"
#include "editors/strings/QMStringActions.h"
#include "editors/strings/QMStringEditor.h"
#include "support/KFTestApplication.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmstringeditortest {

using namespace qmtest;
using records::Code;

const uint32_t kStrings = Code("STR#");
constexpr int16_t kID = 128;

// Takes raw bytes, so a test can store a record that no list of strings would produce, such as a
// count with no strings behind it.
ResourceFileBuilder File(const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(kStrings, kID, bytes);
    // A second resource that no test opens. A save that lost or altered it would show where a test
    // compares the whole file.
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}
ResourceFileBuilder File(const std::vector<std::string>& strings)
{
    return File(KRStringListBytes(strings));
}

class StringEditor : public QMEditorRoundTrip {
protected:
    static TQMStringWindow* Strings(QMEditor* editor)
    {
        return EditorWindow<TQMStringWindow>(editor);
    }
    // The strings as the window keeps them.
    static std::vector<std::string> Kept(QMEditor* editor)
    {
        // Reads the window's own strings, while Shown reads the edit texts. Tests compare both
        // because an edit, Undo or Revert has to keep the two in step.
        std::vector<std::string> out;
        TQMStringWindow* window = Strings(editor);
        for (uint32_t i = 0; i < window->CountStrings(); ++i)
            out.push_back(KFText(window->GetString(i)));
        return out;
    }
    // What the rows show: each edit text's text.
    static std::vector<std::string> Shown(QMEditor* editor)
    {
        std::vector<std::string> out;
        TQMStringWindow* window = Strings(editor);
        // The loop ends at the first index without a row. If the rows ran short of the kept
        // strings, the lists would differ in length and the comparison would fail.
        for (int32_t i = 0; window->GetRow(i); ++i)
            out.push_back(KFText(window->GetRowEntry(i)->GetText()));
        return out;
    }
    // Each row's position text and part ID.
    static std::vector<std::string> Numbers(QMEditor* editor)
    {
        std::vector<std::string> out;
        TQMStringWindow* window = Strings(editor);
        for (int32_t i = 0; TKFNodePart* row = window->GetRow(i); ++i) {
            auto* index =
                dynamic_cast<TKFStaticTextPart*>(row->FindPartByIDPtr(QMStringIndexID, nullptr));
            // Position text counts from 1 and part IDs from 2000, so the row at index 1 gives
            // "2@2001". A row without its number part gives "?", which fails the comparison
            // readably instead of crashing on null.
            out.push_back((index ? KFText(index->GetTitle()) : "?") + "@" +
                          std::to_string(row->GetPartID()));
        }
        return out;
    }
    static TKFLeafPart* Part(QMEditor* editor, uint32_t id)
    {
        // The result may be null, yet DeleteEnabled and Click use it without a check, so they need
        // a window that has its buttons.
        return Strings(editor)->FindPartByIDPtr(int32_t(id), nullptr);
    }
    static bool DeleteEnabled(QMEditor* editor)
    {
        return Part(editor, QMDeleteStringID)->GetPartInfo().enabled != 0;
    }
    // A button clicked: its value-changed message, and the action it posted performed.
    void Click(QMEditor* editor, uint32_t id)
    {
        Part(editor, id)->BroadcastValueChanged();
        Perform();
    }
    // The row's field focused, its text replaced by typing, then left as a click
    // elsewhere leaves it: its text reported.
    void Enter(QMEditor* editor, int32_t row, const std::string& text)
    {
        TKFEditTextPart* field = Strings(editor)->GetRowEntry(row);
        // A failed ASSERT leaves this helper, not the test that called it; the calling test goes
        // on with its own checks.
        ASSERT_NE(field, nullptr) << row;
        field->BecomeFirstResponder();
        // With everything selected, the first key replaces the old text. Without this step the
        // keys would be inserted into it, as the "!abc" test further down relies on.
        field->SelectAll(false);
        // Empty text has no key to type, so a backspace removes the selection. Otherwise the old
        // text would stay in the field.
        if (text.empty())
            Key(field, 8);
        for (char c : text)
            Key(field, static_cast<int16_t>(static_cast<uint8_t>(c)));
        // The field's own edits, as the loop performs them after each key.
        Perform();
        // Moving the focus to the window ends the editing and makes the field report its text; the
        // Perform after it carries out the resulting change. Typing and Perform alone leave the
        // window's string as it was, which the closing test checks.
        Strings(editor)->BecomeFirstResponder();
        Perform();
    }
    static void Key(TKFEditTextPart* field, int16_t key)
    {
        TKRPlatformEvent event;
        event.kind = 19;
        event.character = key;
        // The key goes straight to this field's handler, not through the application's focus, so
        // callers focus the field themselves first.
        field->HandleCommandKey(&event);
    }
    static int32_t RowHeight(QMEditor* editor, int32_t row)
    {
        TKRRect bounds;
        Strings(editor)->GetRow(row)->GetBoundsInParent(bounds);
        return bounds.bottom - bounds.top;
    }
    static int32_t RowTop(QMEditor* editor, int32_t row)
    {
        TKRRect bounds;
        // The top is measured in the parent that holds the rows, so row 0 is at 0 and each later
        // top is the sum of the heights above it. The row must exist.
        Strings(editor)->GetRow(row)->GetBoundsInParent(bounds);
        return bounds.top;
    }
    static int32_t FocusedRow(QMEditor* editor)
    {
        // Asks the application which responder has the focus and compares it with each row's
        // field. -1 means that no row has it, for example when the window itself does. This is
        // separate from the window's own CurrentRow.
        TQMStringWindow* window = Strings(editor);
        for (int32_t i = 0; window->GetRow(i); ++i)
            if (KFGetFirstResponderPtr() == window->GetRowEntry(i)->AsResponder())
                return i;
        return -1;
    }
    QMEditor* OpenStrings(const ResourceFileBuilder& file)
    {
        // These are EXPECTs because a fatal assertion can't be used in a function that returns a
        // value. Callers therefore assert that the editor isn't null before using it.
        EXPECT_NE(OpenFile(file), nullptr);
        QMEditor* editor = OpenEditor(kStrings, kID);
        EXPECT_NE(editor, nullptr) << std::hex << lastError;
        return editor;
    }
};

TEST_F(StringEditor, EachStringHasItsNumberedRowAndTheLastOneTheFocus)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"one", "", "three"}));
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(dynamic_cast<QMStringEditor*>(editor), nullptr);
    TQMStringWindow* window = Strings(editor);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(KFText(window->TKFWindoidPart::GetName()), "STR# 128");
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(Numbers(editor), (std::vector<std::string>{"1@2000", "2@2001", "3@2002"}));
    EXPECT_EQ(FocusedRow(editor), 2);
    EXPECT_TRUE(DeleteEnabled(editor));
    // One below the other, as wide as the scroller.
    const int32_t h = window->GetRowHeight();
    EXPECT_GT(h, 0);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RowTop(editor, i), i * h) << i;
        EXPECT_EQ(RowHeight(editor, i), h) << i;
    }
    // Filling the edit texts while loading must not be taken for typing, or a freshly opened list
    // would already count as changed and have a step to undo.
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "loading changes nothing";
    EXPECT_EQ(window->CountHistory(), 0u);
}

TEST_F(StringEditor, ManyStringsLoadInOrderNumberedAndStackedAlsoWhenShownAgain)
{
    // Rows of one and of two lines, some empty, in an order no sort gives back.
    std::vector<std::string> strings;
    for (int i = 0; i < 300; ++i) {
        // 7919 shares no factor with 1000, so the numbers don't repeat within 300 rows: rows 0, 1
        // and 2 get 0, 919 and 838. The empty case is tested first, so row 36, which meets both
        // conditions, is empty rather than two lines tall.
        const int n = (i * 7919) % 1000;
        strings.push_back(i % 11 == 3  ? std::string()
                          : i % 7 == 1 ? "line " + std::to_string(n) + "\rsecond"
                                       : "string " + std::to_string(n));
    }
    QMEditor* editor = OpenStrings(File(strings));
    ASSERT_NE(editor, nullptr);
    TQMStringWindow* window = Strings(editor);
    const int32_t h = window->GetRowHeight();
    ASSERT_GT(h, 0);
    // Used after opening and again after Revert, so both ways of filling the window meet the same
    // expectations. An ASSERT in here leaves only the lambda.
    auto expectRows = [&](const char* when) {
        EXPECT_EQ(Kept(editor), strings) << when;
        EXPECT_EQ(Shown(editor), strings) << when;
        std::vector<std::string> numbers;
        for (int32_t i = 0; i < int32_t(strings.size()); ++i)
            numbers.push_back(std::to_string(i + 1) + "@" + std::to_string(2000 + i));
        EXPECT_EQ(Numbers(editor), numbers) << when;
        int32_t top = 0;
        for (int32_t i = 0; i < int32_t(strings.size()); ++i) {
            // An empty string still takes one line. With row 0 of one line and row 1 of two, the
            // tops run 0, h, 3h, so one wrong height shifts every row below it.
            const int32_t lines = strings[size_t(i)].find('\r') == std::string::npos ? 1 : 2;
            ASSERT_EQ(RowTop(editor, i), top) << when << " " << i;
            ASSERT_EQ(RowHeight(editor, i), lines * h) << when << " " << i;
            top += lines * h;
        }
        EXPECT_EQ(FocusedRow(editor), int32_t(strings.size()) - 1) << when;
        EXPECT_TRUE(DeleteEnabled(editor)) << when;
    };
    expectRows("opened");
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "loading changes nothing";
    // A new row in the middle, then the record shown again in place of every row.
    window->FocusRow(100);
    // The new row lands at index 101 and renumbers the 199 rows after it. Revert then has to drop
    // it and bring back the old numbers, positions and focus.
    Click(editor, QMNewStringID);
    ASSERT_EQ(window->CountStrings(), strings.size() + 1);
    editor->Revert();
    expectRows("reverted");
}

TEST_F(StringEditor, ThreeStringsSaveAsTheirEightBytes)
{
    // The expected record is a two-byte count of 3, then each string behind its length byte: 01 61
    // is "a", 00 is the empty string, 02 62 63 is "bc". That makes 2 + 2 + 1 + 3 = 8 bytes.
    RoundTrip(File(Bytes{0, 0}), kStrings, kID,
              [&](QMEditor* editor) {
                  EXPECT_FALSE(DeleteEnabled(editor)) << "nothing to delete";
                  Click(editor, QMNewStringID);
                  Enter(editor, 0, "a");
                  Click(editor, QMNewStringID);
                  Click(editor, QMNewStringID);
                  Enter(editor, 2, "bc");
                  EXPECT_EQ(Kept(editor), (std::vector<std::string>{"a", "", "bc"}));
              },
              {0x00, 0x03, 0x01, 0x61, 0x00, 0x02, 0x62, 0x63});
}

TEST_F(StringEditor, EditsUndoneAndRedoneGoRoundTheTrip)
{
    RoundTrip(
        File(std::vector<std::string>{"x", "y", "z"}), kStrings, kID,
        [&](QMEditor* editor) {
            // Goes through all three kinds of step: x y z loses y, then z becomes w, giving x w;
            // Undo and Redo go back to z and forward to w. The new row after x then gives x, "",
            // w, and is undone and redone as well.
            Strings(editor)->FocusRow(1);
            Click(editor, QMDeleteStringID);
            Enter(editor, 1, "w");
            ASSERT_TRUE(Undo(editor));
            EXPECT_EQ(Kept(editor), (std::vector<std::string>{"x", "z"}));
            ASSERT_TRUE(Redo(editor));
            Strings(editor)->FocusRow(0);
            Click(editor, QMNewStringID);
            ASSERT_TRUE(Undo(editor));
            EXPECT_EQ(Kept(editor), (std::vector<std::string>{"x", "w"}));
            ASSERT_TRUE(Redo(editor));
            EXPECT_EQ(Kept(editor), (std::vector<std::string>{"x", "", "w"}));
        },
        KRStringListBytes({"x", "", "w"}));
}

TEST_F(StringEditor, AnEmptyListOpensWithDeleteDisabledAndSavesTwoBytes)
{
    RoundTrip(File(Bytes{0, 0}), kStrings, kID,
              [&](QMEditor* editor) {
                  EXPECT_TRUE(Kept(editor).empty());
                  EXPECT_EQ(Strings(editor)->GetList()->GetChildCount(), 0);
                  EXPECT_FALSE(DeleteEnabled(editor));
                  EXPECT_EQ(Strings(editor)->CurrentRow(), -1);
                  // The message is sent although the button is disabled. With CurrentRow at -1
                  // there is no row to delete, and no step may be recorded for it.
                  Click(editor, QMDeleteStringID);
                  EXPECT_EQ(Strings(editor)->CountHistory(), 0u) << "Delete does nothing";
                  // A row made and deleted again: a change to save.
                  Click(editor, QMNewStringID);
                  EXPECT_TRUE(DeleteEnabled(editor));
                  Click(editor, QMDeleteStringID);
                  EXPECT_FALSE(DeleteEnabled(editor));
                  // The new row and its deletion count as one change each. They don't cancel out,
                  // even though the list is empty again as it was when opened.
                  EXPECT_EQ(editor->GetChangeCount(), 2u);
              },
              {0x00, 0x00});
}

TEST_F(StringEditor, ACountFrom0x8000OnOpensEmpty)
{
    // Counts with the top bit set are negative when read as signed 16-bit numbers: 0x8000 is
    // -32768 and 0xFFFF is -1. They give an empty list rather than a refusal, and whatever follows
    // the count is not shown as strings.
    for (const Bytes& bytes : {Bytes{0x80, 0x00}, Bytes{0xFF, 0xFF, 1, 'a'}, Bytes{0x80, 0x01}}) {
        QMEditor* editor = OpenStrings(File(bytes));
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(Kept(editor).empty());
        EXPECT_FALSE(DeleteEnabled(editor));
        // The document is closed on each pass so that the next record opens in a fresh one.
        CloseDocument();
    }
}

TEST_F(StringEditor, AMalformedTableOpensNoWindowAndLeavesTheFile)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each record ends too early at a different place. {0, 2, 1, 'a'} promises two strings but
    // stops before the second length byte; {0, 2, 0, 3, 'x'} has a valid empty string first, then
    // asks for three bytes and has one; {0} is too short even for the count.
    const Case cases[] = {
        {"a count past the end", {0, 2, 1, 'a'}},
        {"a length past the end", {0, 1, 5, 'a', 'b'}},
        {"the last length past the end", {0, 2, 0, 3, 'x'}},
        {"a single byte", {0}},
        {"no bytes", {}},
    };
    for (const Case& c : cases) {
        WriteFile(File(c.bytes));
        // Taken before the file is opened, so the comparison at the end also covers the Save made
        // after the refusal. A refused record must survive that save byte for byte.
        const std::string before = FileBytes();
        ASSERT_NE(OpenWritten(), nullptr) << c.what;
        EXPECT_EQ(OpenEditor(kStrings, kID), nullptr) << c.what;
        EXPECT_EQ(lastError, KRErrBadFormat) << c.what;
        EXPECT_EQ(OpenEditorOf(kStrings, kID), nullptr) << c.what << ": no editor stays";
        Save();
        CloseDocument();
        EXPECT_EQ(FileBytes(), before) << c.what;
    }
}

TEST_F(StringEditor, NewAddsAnEmptyFocusedRowAfterTheCurrentOne)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"x", "y", "z"}));
    ASSERT_NE(editor, nullptr);
    Strings(editor)->FocusRow(1);
    EXPECT_EQ(Strings(editor)->CurrentRow(), 1);
    Click(editor, QMNewStringID);
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"x", "y", "", "z"}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"x", "y", "", "z"}));
    // Numbers and part IDs belong to the position, not the string: "z" moves from 3@2002 to
    // 4@2003, and Undo moves it back.
    EXPECT_EQ(Numbers(editor), (std::vector<std::string>{"1@2000", "2@2001", "3@2002", "4@2003"}));
    EXPECT_EQ(FocusedRow(editor), 2);
    ASSERT_EQ(Strings(editor)->CountHistory(), 1u);
    EXPECT_EQ(Strings(editor)->GetHistoryEntry(0)->GetCommand(), QMStringNewCommand);
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(Numbers(editor), (std::vector<std::string>{"1@2000", "2@2001", "3@2002"}));
    // Undo takes its step off the change count, so a list brought back to its opened state counts
    // as unchanged.
    EXPECT_EQ(editor->GetChangeCount(), 0u);
}

TEST_F(StringEditor, NewInAnEmptyListAndUndo)
{
    QMEditor* editor = OpenStrings(File(Bytes{0, 0}));
    ASSERT_NE(editor, nullptr);
    // There is no current row to insert after here, so the new row becomes row 0.
    Click(editor, QMNewStringID);
    EXPECT_EQ(Kept(editor), std::vector<std::string>{""});
    EXPECT_EQ(Numbers(editor), std::vector<std::string>{"1@2000"});
    EXPECT_EQ(FocusedRow(editor), 0);
    ASSERT_TRUE(Undo(editor));
    EXPECT_TRUE(Kept(editor).empty());
    EXPECT_EQ(Strings(editor)->GetList()->GetChildCount(), 0);
    EXPECT_FALSE(DeleteEnabled(editor));
    ASSERT_TRUE(Redo(editor));
    EXPECT_EQ(Kept(editor), std::vector<std::string>{""});
}

TEST_F(StringEditor, DeletingTheMiddleRowAndUndoPutsItBack)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"x", "y", "z"}));
    ASSERT_NE(editor, nullptr);
    Strings(editor)->FocusRow(1);
    Click(editor, QMDeleteStringID);
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"x", "z"}));
    EXPECT_EQ(Numbers(editor), (std::vector<std::string>{"1@2000", "2@2001"}));
    // Index 1 now holds "z", which moved up into the deleted row's place.
    EXPECT_EQ(FocusedRow(editor), 1) << "the row after it";
    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(Numbers(editor), (std::vector<std::string>{"1@2000", "2@2001", "3@2002"}));
    // The last row deleted: the one before it takes the focus.
    Strings(editor)->FocusRow(2);
    // No row is focused between this click and the next two. Each relies on the focus having
    // moved: row 2 goes, then row 1, then row 0.
    Click(editor, QMDeleteStringID);
    EXPECT_EQ(FocusedRow(editor), 1);
    // Every row deleted: the window takes the focus, Delete is off.
    Click(editor, QMDeleteStringID);
    Click(editor, QMDeleteStringID);
    EXPECT_TRUE(Kept(editor).empty());
    EXPECT_FALSE(DeleteEnabled(editor));
    EXPECT_EQ(KFGetFirstResponderPtr(), Strings(editor)->AsResponder());
}

TEST_F(StringEditor, AChangeIsUndoneAndRedone)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"old", "keep"}));
    ASSERT_NE(editor, nullptr);
    Enter(editor, 0, "new");
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"new", "keep"}));
    ASSERT_EQ(Strings(editor)->CountHistory(), 1u);
    // The step keeps both texts, the old one for Undo and the new one for Redo.
    auto* change = dynamic_cast<TQMStringChangeAction*>(Strings(editor)->GetHistoryEntry(0));
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->GetCommand(), QMStringChangeCommand);
    EXPECT_EQ(KFText(change->GetOldText()), "old");
    EXPECT_EQ(KFText(change->GetNewText()), "new");
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"old", "keep"}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"old", "keep"}));
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    ASSERT_TRUE(Redo(editor));
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"new", "keep"}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"new", "keep"}));
    // Undo and Redo write into the edit text themselves. If that were reported as typing, a second
    // step would appear here.
    EXPECT_EQ(Strings(editor)->CountHistory(), 1u) << "no record of the window's own writing";
}

TEST_F(StringEditor, TwoReturnsMakeARowThreeLinesTall)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"a\rb\rc", "d"}));
    ASSERT_NE(editor, nullptr);
    // Lines are separated by a return character, so two of them make three lines. Undo and Redo
    // have to restore the height along with the text and move the row below: its top goes from 3h
    // to h and back.
    const int32_t h = Strings(editor)->GetRowHeight();
    EXPECT_EQ(RowHeight(editor, 0), 3 * h);
    EXPECT_EQ(RowHeight(editor, 1), h);
    EXPECT_EQ(RowTop(editor, 1), 3 * h) << "the next row below it";
    Enter(editor, 0, "x");
    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(Kept(editor)[0], "a\rb\rc");
    EXPECT_EQ(RowHeight(editor, 0), 3 * h);
    EXPECT_EQ(RowTop(editor, 1), 3 * h);
    ASSERT_TRUE(Redo(editor));
    EXPECT_EQ(RowHeight(editor, 0), h);
    EXPECT_EQ(RowTop(editor, 1), h);
    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(RowHeight(editor, 0), 3 * h);
}

TEST_F(StringEditor, ClosingWhileARowIsEditedKeepsItsTextWithoutARecord)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"abc", "def"}));
    ASSERT_NE(editor, nullptr);
    TKFEditTextPart* field = Strings(editor)->GetRowEntry(0);
    field->BecomeFirstResponder();
    field->SelectAll(false);
    Key(field, 'z');
    Key(field, 'z');
    Perform();
    EXPECT_EQ(Kept(editor)[0], "abc") << "not reported yet";
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    // Closing takes over the text still being typed, though the field has not reported it and no
    // step exists for it.
    ASSERT_TRUE(CloseEditor(editor));
    EXPECT_EQ(OpenEditorOf(kStrings, kID), nullptr) << "closed";
    // Drops whatever the closing raised, so the check below sees only alerts from the save.
    alerts.alerts.clear();
    Save();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.alerts.empty()) << AlertTexts().front();
    CloseDocument();
    EXPECT_EQ(Stored(kStrings, kID), KRStringListBytes({"zz", "def"}));
}

TEST_F(StringEditor, TheCommitBeforeClosingCountsAsAChangeAndRecordsNothing)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"abc"}));
    ASSERT_NE(editor, nullptr);
    TKFEditTextPart* field = Strings(editor)->GetRowEntry(0);
    field->BecomeFirstResponder();
    // Nothing is selected first, so the key is inserted before the old text and gives "!abc".
    Key(field, '!');
    Perform();
    // CanClose takes over the typed text before it decides whether to ask about saving. The answer
    // saves and sets the count back to 0, so the single alert is what shows that the change was
    // counted.
    EXPECT_TRUE(Strings(editor)->CanClose());
    Perform();
    EXPECT_EQ(Kept(editor)[0], "!abc");
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "answered Save at the question";
    EXPECT_EQ(Strings(editor)->CountHistory(), 0u);
    ASSERT_EQ(AlertTexts().size(), 1u) << "the question came: a change was counted";
}

TEST_F(StringEditor, AStringIsKeptTo255Bytes)
{
    QMEditor* editor = OpenStrings(File(Bytes{0, 0}));
    ASSERT_NE(editor, nullptr);
    const std::string longText(300, 'w');
    // A string's length is stored in one byte, so 255 is the most a record can hold. Adding and
    // setting are checked separately, since both must cut the text.
    Strings(editor)->AddString(-1, TKRDynamicString(longText.c_str()));
    EXPECT_EQ(Kept(editor)[0], std::string(255, 'w'));
    Strings(editor)->SetString(0, TKRDynamicString((longText + "v").c_str()));
    EXPECT_EQ(Kept(editor)[0], std::string(255, 'w'));
    // Mac OS Roman in the record: é is one byte of it.
    Strings(editor)->SetString(
        0, TKRDynamicString((std::string(254, 'w') + "\xC3\xA9\xC3\xA9").c_str()));
    EXPECT_EQ(Kept(editor)[0], std::string(254, 'w') + "\xC3\xA9");
    uint32_t size = 0;
    void* bytes = Strings(editor)->GetData(size);
    // The record is the count 0, 1, the length 255, then 254 letters and 0x8E for the é: 258 bytes
    // in all.
    Bytes expected = {0, 1, 255};
    expected.insert(expected.end(), 254, 'w');
    expected.push_back(0x8E);
    EXPECT_EQ(BytesOf(bytes, size), expected);
    // GetData hands over a block that the caller has to free.
    KRFree(bytes);
}

TEST_F(StringEditor, AfterASaveNothingCanBeUndone)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"p"}));
    ASSERT_NE(editor, nullptr);
    Click(editor, QMNewStringID);
    EXPECT_TRUE(CanUndo(editor));
    Save();
    // Saving clears the undo steps as well as the change count, so the new row can't be taken back
    // once it is in the file.
    EXPECT_FALSE(CanUndo(editor));
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    CloseDocument();
    EXPECT_EQ(Stored(kStrings, kID), KRStringListBytes({"p", ""}));
}

TEST_F(StringEditor, AFailingSaveLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(File(std::vector<std::string>{"one", "two"}), kStrings, kID,
                                   [&](QMEditor* editor) {
                                       // The deletion gives the save something to write that
                                       // differs from the file, so a partly written result could
                                       // be told from the old one.
                                       Strings(editor)->FocusRow(0);
                                       Click(editor, QMDeleteStringID);
                                   });
}

TEST_F(StringEditor, RevertShowsTheRecordAgainInPlaceOfTheRows)
{
    QMEditor* editor = OpenStrings(File(std::vector<std::string>{"r", "s"}));
    ASSERT_NE(editor, nullptr);
    Click(editor, QMNewStringID);
    editor->Revert();
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"r", "s"}));
    EXPECT_EQ(Numbers(editor), (std::vector<std::string>{"1@2000", "2@2001"}));
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    // The step refers to a row that Revert has replaced, so it must not remain available.
    EXPECT_FALSE(Undo(editor)) << "the new row's step went with it";
}

// ---- the window's part trees

class StringWindowTree : public ApplicationTest {
protected:
    // The string editor's window made from the resources given as the program's.
    RaisedError MakeWindow(ResourceFileBuilder& resources, TKRCountedPtr<TQMEditorWindow>& window)
    {
        OpenResources(resources);
        TKRCountedPtr<QMEditor> editor;
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMStringEditor(nullptr, nullptr, TKRDynamicString("STR# 1")));
        // Raised runs the call and returns the code, source and line of the error, or KRNoErr if
        // none was raised. The window comes back through the reference parameter.
        return Raised([&] { editor->CreateEditorWindow(window); });
    }
    // 'Wind' 12013 without the part: refused at the line.
    void ExpectRefusedWithout(uint32_t id, int32_t line)
    {
        ResourceFileBuilder b;
        // The part's ID is replaced by the next number, so the part stays in the tree but a search
        // by its own ID doesn't find it.
        const Bytes record = QMProgramResource(Code("Wind"), QMStringWindowID, QMPartIDToken(id),
                                               QMPartIDToken(id + 1));
        // With an empty record the refusal would say nothing about the missing part.
        ASSERT_FALSE(record.empty());
        b.Add(Code("Wind"), QMStringWindowID, record);
        TKRCountedPtr<TQMEditorWindow> window;
        const RaisedError raised = MakeWindow(b, window);
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, QMStringEditorSourcePath);
        // This is a line number in the editor's source file. Adding or removing lines above the
        // check there means updating the numbers these tests pass or compare.
        EXPECT_EQ(raised.line, line);
        EXPECT_EQ(window, nullptr);
    }
};

TEST_F(StringWindowTree, AMissingListIsRefused) { ExpectRefusedWithout(QMStringListID, 316); }

TEST_F(StringWindowTree, AMissingDeleteButtonIsRefused)
{
    ExpectRefusedWithout(QMDeleteStringID, 318);
}

TEST_F(StringWindowTree, WithoutItsRowNoStringIsShown)
{
    ResourceFileBuilder b;
    // Only the window's own record is supplied, not what its rows are built from. The window is
    // therefore made without error, and the failure comes when LoadData needs the first row.
    b.Add(Code("Wind"), QMStringWindowID,
          QMProgramResource(Code("Wind"), QMStringWindowID, "", ""));
    TKRCountedPtr<TQMEditorWindow> window;
    ASSERT_EQ(MakeWindow(b, window).code, KRNoErr);
    ASSERT_NE(window, nullptr);
    const Bytes record = KRStringListBytes({"a"});
    const RaisedError raised = Raised([&] { window->LoadData(record.data(), record.size()); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMStringEditorSourcePath);
    EXPECT_EQ(raised.line, 372);
    // This window was really made, so the test has to close it; the refused ones leave nothing to
    // close.
    window->Close();
}

TEST_F(StringWindowTree, AWindowOfAnotherClassIsNoWindowOfTheEditor)
{
    ResourceFileBuilder b;
    // The replacement is an existing part class, but it isn't a TQMStringWindow. The refusal
    // therefore comes from the editor's check of the window's class, not from a part that can't be
    // found.
    b.Add(Code("Wind"), QMStringWindowID,
          QMProgramResource(Code("Wind"), QMStringWindowID, "ClsN \"TQMStringWindow\"",
                            "ClsN \"TKFWindoidPart\""));
    TKRCountedPtr<TQMEditorWindow> window;
    const RaisedError raised = MakeWindow(b, window);
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMStringEditorSourcePath);
    EXPECT_EQ(raised.line, 285);
}

} // namespace qmstringeditortest
