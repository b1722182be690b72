// The textual resource editor through its document: a part resource opened as text by
// a Control-open, saved as its text and a zero byte and opened again without it, the
// change tracking against the saved text with Revert, Find, and a save through failing
// writes. Its window refuses a part tree without its parts.
#include <gtest/gtest.h>

#include <string>

#include "KRException.h"
#include "controls/KFEditTextPart.h"
#include "core/QMDatabase.h"
#include "editors/forms/QMTextualResourceEditor.h"
#include "support/KFTestApplication.h"
#include "support/KRResourceImageFile.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmtextualresourceeditortest {

using namespace qmtest;
using records::Cat;
using records::Code;
using records::Raw;
using records::Zeroed;

const uint32_t kWind = Code("Wind");
constexpr int16_t kID = 300;
// Eighteen characters, with a carriage return at the end of each line, the last included.
const std::string kText = "Wind {\rRsID 300\r}\r";

ResourceFileBuilder File(const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(kWind, kID, bytes);
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}

// Drives the editor through its window's parts. Edit and Click stand for the user's typing and
// button presses, and NodeModified looks at the document's own node, which outlives the editor.
class TextualEditor : public QMEditorRoundTrip {
protected:
    static TQMTextualResourceEditorInterface* Textual(QMEditor* editor)
    {
        return EditorWindow<TQMTextualResourceEditorInterface>(editor);
    }
    static std::string Shown(QMEditor* editor)
    {
        return KFText(Textual(editor)->GetTextPart()->GetText());
    }
    // The text as the field's editing reports it: its text, then its message 5.
    static void Edit(QMEditor* editor, const std::string& text)
    {
        TKFEditTextPart* field = Textual(editor)->GetTextPart();
        // Setting the value does not reach the editor by itself, as the test with the quiet text
        // shows, so the broadcast after it is what gets the change counted.
        field->SetValueAsString(TKRDynamicString(text.c_str()), false);
        field->BroadcastValueChanged();
    }
    void Click(QMEditor* editor, uint32_t id)
    {
        // The broadcast plays the button's press. Perform runs before Click returns, so that
        // callers can look at the result at once.
        Textual(editor)->FindPartByIDPtr(int32_t(id), nullptr)->BroadcastValueChanged();
        Perform();
    }
    QMEditor* OpenText(const Bytes& bytes)
    {
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. Failure is
        // passed on as null instead, and each caller asserts on that before it uses the editor.
        EXPECT_NE(OpenFile(File(bytes)), nullptr);
        QMEditor* editor = OpenEditor(kWind, kID, QMOpenWithTextualEditor);
        EXPECT_NE(Textual(editor), nullptr) << std::hex << lastError;
        return Textual(editor) ? editor : nullptr;
    }
    bool NodeModified() const
    {
        QMResourceDatabase* node = Find(WindowOf(Document()), kWind, kID);
        // A node that is not found answers false as well, so the tests ask while the document is
        // still open.
        return node && node->IsModified(2);
    }
};

TEST_F(TextualEditor, AControlOpenOfAPartResourceShowsItsText)
{
    QMEditor* editor = OpenText(Raw(kText));
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(dynamic_cast<QMTextualResourceEditor*>(editor), nullptr);
    EXPECT_EQ(Shown(editor), kText);
    EXPECT_EQ(KFText(Textual(editor)->GetSavedText()), kText);
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    // An unedited save: the text and one zero byte.
    uint32_t size = 0;
    // The buffer belongs to the caller and is freed with KRFree. The resource was opened without a
    // closing zero, yet the data has one: 18 characters give 19 bytes.
    void* bytes = Textual(editor)->GetData(size);
    EXPECT_EQ(BytesOf(bytes, size), Zeroed(kText));
    KRFree(bytes);
}

TEST_F(TextualEditor, AnEditSavesAsTheTextAndAZeroByteAndReopensWithoutIt)
{
    RoundTrip(
        File(Zeroed(kText)), kWind, kID,
        [&](QMEditor* editor) {
            EXPECT_EQ(Shown(editor), kText) << "the saved zero byte is no character";
            Edit(editor, "Node {\r}\r");
        },
        Zeroed("Node {\r}\r"), QMOpenWithTextualEditor);
}

TEST_F(TextualEditor, OpeningAndClosingMarkNothing)
{
    // Saving would alter several of these, since a text without a closing zero gains one. That
    // difference must not count as a change, nor may a zero inside the text or a resource of no
    // bytes.
    const Bytes cases[] = {Raw(kText), Zeroed(kText), Cat({Raw("ab"), Bytes{0}, Raw("cd")}),
                           Cat({Raw("ab"), Bytes{0}, Raw("cd"), Bytes{0}}), Bytes{}};
    for (const Bytes& bytes : cases) {
        QMEditor* editor = OpenText(bytes);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetChangeCount(), 0u) << BytesOf(bytes.data(), bytes.size()).size();
        EXPECT_FALSE(Textual(editor)->IsChanged());
        ASSERT_TRUE(CloseEditor(editor));
        EXPECT_TRUE(AlertTexts().empty()) << "no question: nothing changed";
        // Asked after the editor has closed, when it would have handed over its data, and before
        // the document closes and takes the node with it.
        EXPECT_FALSE(NodeModified()) << bytes.size();
        CloseDocument();
    }
}

TEST_F(TextualEditor, AChangeIsCountedOnceAndTakenBackByRevert)
{
    QMEditor* editor = OpenText(Raw(kText));
    ASSERT_NE(editor, nullptr);
    Edit(editor, "x");
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    EXPECT_TRUE(Textual(editor)->IsChanged());
    // The count says whether the text differs from the saved one, not how many edits were made, so
    // a second edit leaves it at 1.
    Edit(editor, "xy");
    EXPECT_EQ(editor->GetChangeCount(), 1u) << "counted once";
    Click(editor, QMTextualRevertID);
    EXPECT_EQ(Shown(editor), kText);
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    EXPECT_FALSE(Textual(editor)->IsChanged());
    // Typed back to the saved text by hand: unmarked as well.
    Edit(editor, "z");
    // Typing z counts 1, and typing the saved text brings it back to 0 without the button: the
    // shown text is compared with the saved one after each report.
    Edit(editor, kText);
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    ASSERT_TRUE(CloseEditor(editor));
    EXPECT_FALSE(NodeModified());
}

TEST_F(TextualEditor, AfterASaveRevertGivesTheSavedText)
{
    QMEditor* editor = OpenText(Raw(kText));
    ASSERT_NE(editor, nullptr);
    Edit(editor, "saved");
    // Saving moves the point of comparison: from here on the saved text is what was just written,
    // and no longer the one the resource was opened with.
    Save();
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    EXPECT_EQ(KFText(Textual(editor)->GetSavedText()), "saved");
    Edit(editor, "later");
    EXPECT_EQ(editor->GetChangeCount(), 1u) << "the edit after a save counts again";
    Click(editor, QMTextualRevertID);
    EXPECT_EQ(Shown(editor), "saved");
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    CloseDocument();
    // Read back once the document is closed: neither the text called later nor the revert after
    // the save has reached the file.
    EXPECT_EQ(Stored(kWind, kID), Zeroed("saved"));
}

TEST_F(TextualEditor, AChangeOnlyShownIsCountedWhenTheWindowIsAskedToClose)
{
    QMEditor* editor = OpenText(Raw(kText));
    ASSERT_NE(editor, nullptr);
    // Set without a report, as a field still being typed into holds it.
    Textual(editor)->GetTextPart()->SetValueAsString(TKRDynamicString("quiet"), false);
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    // Closing compares the shown text itself, so an edit that sent no report is still taken over,
    // and the Save after it writes quiet and its zero byte.
    ASSERT_TRUE(CloseEditor(editor));
    Save();
    CloseDocument();
    EXPECT_EQ(Stored(kWind, kID), Zeroed("quiet"));
}

TEST_F(TextualEditor, FindSelectsTheNextOccurrenceAfterTheSelection)
{
    struct Case {
        const char* what;
        const char* find;
        uint32_t from; // the selection, collapsed
        uint32_t start, end;
    };
    const std::string text = "abc Abc abc";
    // In the text the matches start at 0, 4 and 8. From 1 the search for abc passes over Abc at 4
    // and ends at 8 to 11. From 5 there is no Abc left, and the search does not wrap to the one at
    // 4, so the selection stays.
    const Case cases[] = {
        {"the first", "abc", 0, 0, 3},        {"after the selection", "abc", 1, 8, 11},
        {"case counts", "Abc", 0, 4, 7},      {"not found", "xyz", 2, 2, 2},
        {"nothing after it", "Abc", 5, 5, 5}, {"an empty find text", "", 0, 0, 0},
    };
    QMEditor* editor = OpenText(Raw(text));
    ASSERT_NE(editor, nullptr);
    TKFEditTextPart* field = Textual(editor)->GetTextPart();
    for (const Case& c : cases) {
        // Start, caret and end are all set to the same place, which leaves a bare caret for the
        // search to begin from.
        field->SetSelection(c.from, c.from, c.from, false);
        Textual(editor)->GetFindField()->SetValueAsString(TKRDynamicString(c.find), false);
        Click(editor, QMTextualFindID);
        uint32_t start = 0, caret = 0, end = 0;
        field->GetSelection(start, caret, end);
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
        EXPECT_EQ(caret, c.end) << c.what << ": the caret at its end";
    }
    // Six searches have moved the selection without altering the text or counting as an edit.
    EXPECT_EQ(Shown(editor), text);
    EXPECT_EQ(editor->GetChangeCount(), 0u);
}

TEST_F(TextualEditor, AFailingSaveLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(
        File(Raw(kText)), kWind, kID, [&](QMEditor* editor) { Edit(editor, "other"); },
        QMOpenWithTextualEditor);
}

// ---- the window's part tree

class TextualWindowTree : public ApplicationTest {
protected:
    // Builds the window from the program's own resource with one part's ID token exchanged for the
    // next number, so that the lookup under the real ID finds nothing. Everything else in the tree
    // stays as it is.
    void ExpectRefusedWithout(uint32_t id, int32_t line)
    {
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(kWind, QMTextualEditorWindowID, QMPartIDToken(id),
                                               QMPartIDToken(id + 1));
        // An empty record would make the refusal below come from the resource and not from the
        // part under test.
        ASSERT_FALSE(record.empty());
        b.Add(kWind, QMTextualEditorWindowID, record);
        OpenResources(b);
        TKRCountedPtr<QMEditor> editor;
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMTextualResourceEditor(nullptr, nullptr, TKRDynamicString("Wind 1")));
        TKRCountedPtr<TQMEditorWindow> window;
        const RaisedError raised = Raised([&] { editor->CreateEditorWindow(window); });
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, QMTextualEditorSourcePath);
        // All three refusals share one code and one source path, so the line is what tells which
        // part was missed.
        EXPECT_EQ(raised.line, line);
        // A refused tree must not leave the caller holding a window that is half set up.
        EXPECT_EQ(window, nullptr);
    }
};

// The number is the place of the check in the editor's source as the error reports it. It has to
// be adjusted here, as do the two below, when lines are added or removed above those checks.
TEST_F(TextualWindowTree, AMissingTextIsRefused) { ExpectRefusedWithout(QMTextualTextID, 179); }

TEST_F(TextualWindowTree, AMissingFindFieldIsRefused)
{
    ExpectRefusedWithout(QMTextualFindTextID, 182);
}

TEST_F(TextualWindowTree, AMissingRevertButtonIsRefused)
{
    ExpectRefusedWithout(QMTextualRevertID, 185);
}

} // namespace qmtextualresourceeditortest
