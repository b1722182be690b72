// The menubar editor through its document: a row per menu id, numbered from 0, the
// record read whole before any row (a count past the bytes refused), the buttons' new
// and deleted rows and the edit texts' changes with Undo and Redo, the row clicked last
// as the current one, and the record going round the trip through the file, also
// through failing writes. Its window refuses a part tree without its parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "editors/menus/QMMenubarActions.h"
#include "editors/menus/QMMenubarEditor.h"
#include "support/KFTestApplication.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmmenubareditortest {

using namespace qmtest;
using records::Code;

// Runs a menubar editor on an 'MBAR' record built in memory and compares what the window answers
// by position, what its rows show and the bytes it gives back. The first fixture works through the
// window's own parts, a broadcast for a button and key events for a field, and calls Perform()
// before a test looks at the result. Its helpers look the window up from the editor, so an editor
// must be open first. The second fixture has the editor make its window without a document, from a
// 'Wind' record that may be altered, and compares the error raised by code, source and line.
const uint32_t kBar = Code("MBAR");
constexpr int16_t kID = 128;

ResourceFileBuilder File(const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(kBar, kID, bytes);
    // A second record beside the bar, so that comparing the whole file also covers one the editor
    // does not open.
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}

// The record of the ids, laid out from the table: the count, then each id high byte
// first.
Bytes BarBytes(const std::vector<int16_t>& ids)
{
    // With {128, 129} the result is 00 02 00 80 00 81: the two count bytes, then two for each id.
    Bytes out{uint8_t(ids.size() >> 8), uint8_t(ids.size())};
    for (int16_t id : ids) {
        // Going through uint16_t shifts the bit pattern instead of a negative number: -5 is 0xFFFB
        // and gives FF, then FB.
        out.push_back(uint8_t(uint16_t(id) >> 8));
        out.push_back(uint8_t(id));
    }
    return out;
}

class MenubarEditor : public QMEditorRoundTrip {
protected:
    static TQMMenubarWindow* Bar(QMEditor* editor)
    {
        return EditorWindow<TQMMenubarWindow>(editor);
    }
    // Asks the window for the ids by position without looking at the row parts. Checked together
    // with Shown, it reveals a row that no longer matches its id.
    static std::vector<int16_t> Kept(QMEditor* editor)
    {
        std::vector<int16_t> out;
        TQMMenubarWindow* window = Bar(editor);
        for (uint32_t i = 0; i < window->CountMenus(); ++i)
            out.push_back(window->GetMenuID(i));
        return out;
    }
    // What each row shows: "position:id".
    static std::vector<std::string> Shown(QMEditor* editor)
    {
        std::vector<std::string> out;
        TQMMenubarWindow* window = Bar(editor);
        // The loop ends at the first position where GetRow answers null, not at CountMenus, so a
        // row too many or too few shows up in the result.
        for (int32_t i = 0; TKFNodePart* row = window->GetRow(i); ++i) {
            // The search starts at the row, since the rows share one part id for their index text.
            auto* index =
                dynamic_cast<TKFStaticTextPart*>(row->FindPartByIDPtr(QMMenuIndexID, nullptr));
            // A row without its index text gives "?", so the comparison fails with a readable
            // value instead of going through a null pointer.
            out.push_back((index ? KFText(index->GetTitle()) : "?") + ":" +
                          KFText(window->GetRowEntry(i)->GetText()));
        }
        return out;
    }
    static TKFLeafPart* Part(QMEditor* editor, uint32_t id)
    {
        return Bar(editor)->FindPartByIDPtr(int32_t(id), nullptr);
    }
    static bool DeleteEnabled(QMEditor* editor)
    {
        return Part(editor, QMDeleteMenuID)->GetPartInfo().enabled != 0;
    }
    void Click(QMEditor* editor, uint32_t id)
    {
        // The broadcast comes straight from the part and does not ask whether it is enabled; the
        // empty bar's test uses this on a disabled Delete button.
        Part(editor, id)->BroadcastValueChanged();
        Perform();
    }
    // The row's field clicked: the row becomes the current one.
    static void Focus(QMEditor* editor, int32_t row)
    {
        Bar(editor)->GetRowEntry(row)->BecomeFirstResponder();
    }
    // The row's field focused, its text typed in place of what it held, then left.
    void Enter(QMEditor* editor, int32_t row, const std::string& text)
    {
        TKFEditTextPart* field = Bar(editor)->GetRowEntry(row);
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_NE(field, nullptr) << row;
        field->BecomeFirstResponder();
        // With the old text selected, the first character typed replaces it: "300" over 128
        // becomes 300, not 128300.
        field->SelectAll(false);
        for (char c : text) {
            TKRPlatformEvent event;
            event.kind = 19;
            // The step through uint8_t keeps a character above 127 from becoming a negative code
            // where char is signed.
            event.character = static_cast<int16_t>(static_cast<uint8_t>(c));
            field->HandleCommandKey(&event);
        }
        Perform();
        // Moving the focus to the window is what leaves the field. The tests read the new id only
        // after this and the Perform() below.
        Bar(editor)->BecomeFirstResponder();
        Perform();
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The result may
    // therefore be null, and callers assert on it before using it.
    QMEditor* OpenBar(const ResourceFileBuilder& file)
    {
        EXPECT_NE(OpenFile(file), nullptr);
        QMEditor* editor = OpenEditor(kBar, kID);
        EXPECT_NE(editor, nullptr) << std::hex << lastError;
        return editor;
    }
};

TEST_F(MenubarEditor, EachIdHasItsRowNumberedFromZeroAndSavesBack)
{
    RoundTrip(File({0x00, 0x02, 0x00, 0x80, 0x00, 0x81}), kBar, kID,
              [&](QMEditor* editor) {
                  EXPECT_NE(dynamic_cast<QMMenubarEditor*>(editor), nullptr);
                  ASSERT_NE(Bar(editor), nullptr);
                  // The qualified call picks TKFWindoidPart's own GetName, whatever a derived
                  // class declares under that name.
                  EXPECT_EQ(KFText(Bar(editor)->TKFWindoidPart::GetName()), "MBAR 128");
                  EXPECT_EQ(Kept(editor), (std::vector<int16_t>{128, 129}));
                  EXPECT_EQ(Shown(editor), (std::vector<std::string>{"0:128", "1:129"}));
                  EXPECT_TRUE(DeleteEnabled(editor));
                  EXPECT_EQ(editor->GetChangeCount(), 0u) << "loading changes nothing";
                  // One below the other, as wide as the scroller.
                  TKRRect first, second;
                  Bar(editor)->GetRow(0)->GetBoundsInParent(first);
                  Bar(editor)->GetRow(1)->GetBoundsInParent(second);
                  EXPECT_EQ(second.top, first.bottom);
                  EXPECT_GT(first.right - first.left, 100);
              },
              {0x00, 0x02, 0x00, 0x80, 0x00, 0x81});
}

TEST_F(MenubarEditor, AnEmptyBarOpensWithDeleteDisabled)
{
    // The counts are 0, 0x8000 and 0xFFFF. The last two are -32768 and -1 as signed 16-bit numbers
    // and open as an empty bar; the two bytes after 0xFFFF do not become a row.
    for (const Bytes& bytes : {Bytes{0, 0}, Bytes{0x80, 0x00}, Bytes{0xFF, 0xFF, 0, 1}}) {
        QMEditor* editor = OpenBar(File(bytes));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Bar(editor)->CountMenus(), 0u);
        EXPECT_EQ(Bar(editor)->GetRow(0), nullptr);
        EXPECT_FALSE(DeleteEnabled(editor));
        EXPECT_EQ(Bar(editor)->CurrentRowPosition(), -1);
        Click(editor, QMDeleteMenuID);
        EXPECT_FALSE(CanUndo(editor)) << "Delete with no rows does nothing";
        uint32_t size = 0;
        void* data = Bar(editor)->GetData(size);
        // A negative count is not kept: all three records come back as a plain zero count.
        EXPECT_EQ(BytesOf(data, size), (Bytes{0, 0}));
        // GetData hands over a buffer that the caller has to free.
        KRFree(data);
        CloseDocument();
    }
}

TEST_F(MenubarEditor, ACountPastTheBytesOpensNoWindowAndLeavesTheFile)
{
    // Two ids need six bytes and only four are there; one id is cut in half; the last two records
    // are too short for the count itself.
    for (const Bytes& bytes : {Bytes{0, 2, 0, 1}, Bytes{0, 1, 0}, Bytes{0}, Bytes{}}) {
        WriteFile(File(bytes));
        const std::string before = FileBytes();
        ASSERT_NE(OpenWritten(), nullptr);
        EXPECT_EQ(OpenEditor(kBar, kID), nullptr) << bytes.size();
        EXPECT_EQ(lastError, KRErrBadFormat) << bytes.size();
        EXPECT_EQ(OpenEditorOf(kBar, kID), nullptr) << "no editor stays";
        // Saving after the refusal shows that the failed opening left nothing behind to be
        // written.
        Save();
        CloseDocument();
        EXPECT_EQ(FileBytes(), before) << bytes.size();
    }
}

TEST_F(MenubarEditor, WithNoCurrentRowNewPutsZeroBeforeTheLastRow)
{
    QMEditor* editor = OpenBar(File(BarBytes({128, 129, 130})));
    ASSERT_NE(editor, nullptr);
    // With no current row the row id is 0, whereas CurrentRowPosition answers -1, as in the empty
    // bar.
    EXPECT_EQ(Bar(editor)->GetCurrentRowID(), 0);
    Click(editor, QMNewMenuID);
    // The last of three rows is at position 2, so the new 0 takes that place and 130 moves on to
    // 3.
    EXPECT_EQ(Kept(editor), (std::vector<int16_t>{128, 129, 0, 130}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"0:128", "1:129", "2:0", "3:130"}));
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    // A row clicked becomes the current one: New goes before it.
    Focus(editor, 0);
    EXPECT_EQ(Bar(editor)->CurrentRowPosition(), 0);
    Click(editor, QMNewMenuID);
    EXPECT_EQ(Kept(editor), (std::vector<int16_t>{0, 128, 129, 0, 130}));
}

TEST_F(MenubarEditor, NewInAnEmptyBarAndUndo)
{
    QMEditor* editor = OpenBar(File(Bytes{0, 0}));
    ASSERT_NE(editor, nullptr);
    Click(editor, QMNewMenuID);
    // There is no last row to go before, so the new id lands at position 0.
    EXPECT_EQ(Kept(editor), std::vector<int16_t>{0});
    EXPECT_EQ(Shown(editor), std::vector<std::string>{"0:0"});
    EXPECT_TRUE(DeleteEnabled(editor));
    ASSERT_TRUE(Undo(editor));
    EXPECT_TRUE(Kept(editor).empty());
    EXPECT_FALSE(DeleteEnabled(editor));
    ASSERT_TRUE(Redo(editor));
    EXPECT_EQ(Kept(editor), std::vector<int16_t>{0});
}

TEST_F(MenubarEditor, DeletingPositionOneOfThreeAndUndoPutsItBack)
{
    QMEditor* editor = OpenBar(File(BarBytes({128, 129, 130})));
    ASSERT_NE(editor, nullptr);
    Focus(editor, 1);
    Click(editor, QMDeleteMenuID);
    EXPECT_EQ(Kept(editor), (std::vector<int16_t>{128, 130}));
    // The row below moves up and is renumbered: 130 now shows 1 instead of 2.
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"0:128", "1:130"}));
    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(Kept(editor), (std::vector<int16_t>{128, 129, 130}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"0:128", "1:129", "2:130"}));
    uint32_t size = 0;
    // Must come after the Undo, because GetData clears the history that Undo needs.
    void* data = Bar(editor)->GetData(size);
    EXPECT_EQ(BytesOf(data, size), BarBytes({128, 129, 130}));
    KRFree(data);
    EXPECT_FALSE(CanUndo(editor)) << "saving empties the history";
}

TEST_F(MenubarEditor, AChangeAndUndoRestoreTheIdInRowAndRecord)
{
    QMEditor* editor = OpenBar(File(BarBytes({128, 129})));
    ASSERT_NE(editor, nullptr);
    Enter(editor, 0, "300");
    EXPECT_EQ(Kept(editor), (std::vector<int16_t>{300, 129}));
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(Kept(editor), (std::vector<int16_t>{128, 129}));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"0:128", "1:129"}));
    ASSERT_TRUE(Redo(editor));
    EXPECT_EQ(Shown(editor), (std::vector<std::string>{"0:300", "1:129"}));
    // 70000 is kept as its low 16 bits.
    Enter(editor, 1, "70000");
    // 70000 - 65536 = 4464. A remainder of 32768 or more would come out as a negative id.
    EXPECT_EQ(Kept(editor), (std::vector<int16_t>{300, 4464}));
}

TEST_F(MenubarEditor, EditsUndoneAndRedoneGoRoundTheTrip)
{
    RoundTrip(
        File(BarBytes({128, 129, 130})), kBar, kID,
        [&](QMEditor* editor) {
            Focus(editor, 1);
            Click(editor, QMDeleteMenuID);
            // Row 0 still holds 128 after the deletion, so the steps run 128 129 130, then 128
            // 130, then -5 130. The two Undos walk back through them in reverse and the two Redos
            // forward again.
            Enter(editor, 0, "-5");
            ASSERT_TRUE(Undo(editor));
            ASSERT_TRUE(Undo(editor));
            EXPECT_EQ(Kept(editor), (std::vector<int16_t>{128, 129, 130}));
            ASSERT_TRUE(Redo(editor));
            ASSERT_TRUE(Redo(editor));
            EXPECT_EQ(Kept(editor), (std::vector<int16_t>{-5, 130}));
        },
        BarBytes({-5, 130}));
}

TEST_F(MenubarEditor, AFailingSaveLeavesTheFile)
{
    // New with no current row turns the bar into 128, 0, 129, so the save has bytes to write that
    // differ from those in the file.
    ExpectFailingSavesLeaveTheFile(File(BarBytes({128, 129})), kBar, kID,
                                   [&](QMEditor* editor) { Click(editor, QMNewMenuID); });
}

// ---- the window's part trees

class MenubarWindowTree : public ApplicationTest {
protected:
    RaisedError MakeWindow(ResourceFileBuilder& resources, TKRCountedPtr<TQMEditorWindow>& window)
    {
        OpenResources(resources);
        TKRCountedPtr<QMEditor> editor;
        // AdoptNew takes over the new editor. This pointer ends with the function, while the
        // window stays with the caller through the reference argument.
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMMenubarEditor(nullptr, nullptr, TKRDynamicString("MBAR 1")));
        return Raised([&] { editor->CreateEditorWindow(window); });
    }
    // 'Wind' 12012 with one text replaced: refused at the line.
    void ExpectRefused(const std::string& from, const std::string& to, int32_t line)
    {
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(Code("Wind"), QMMenubarWindowID, from, to);
        // Without a record the window would fail for a reason other than the replaced text.
        ASSERT_FALSE(record.empty());
        b.Add(Code("Wind"), QMMenubarWindowID, record);
        TKRCountedPtr<TQMEditorWindow> window;
        const RaisedError raised = MakeWindow(b, window);
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, QMMenubarEditorSourcePath);
        // Many causes could share KRErrBadParameter; source and line together tie the refusal to
        // the one check meant.
        EXPECT_EQ(raised.line, line);
        EXPECT_EQ(window, nullptr);
    }
};

TEST_F(MenubarWindowTree, AMissingListIsRefused)
{
    // The list stays in the tree under the next id, so only the lookup by its proper id fails.
    ExpectRefused(QMPartIDToken(QMMenubarListID), QMPartIDToken(QMMenubarListID + 1), 236);
}

TEST_F(MenubarWindowTree, AMissingDeleteButtonIsRefused)
{
    ExpectRefused(QMPartIDToken(QMDeleteMenuID), QMPartIDToken(QMDeleteMenuID + 1), 238);
}

TEST_F(MenubarWindowTree, AWindowOfAnotherClassIsNoWindowOfTheEditor)
{
    // The tree names the plain windoid class instead, so a window can be built from it but is not
    // a TQMMenubarWindow.
    ExpectRefused("ClsN \"TQMMenubarWindow\"", "ClsN \"TKFWindoidPart\"", 212);
}

TEST_F(MenubarWindowTree, WithoutItsRowNoIdIsShown)
{
    ResourceFileBuilder b;
    // Only the window's record is supplied, with nothing replaced. The window can be made, and the
    // lack of a row record matters only once an id has to be shown.
    b.Add(Code("Wind"), QMMenubarWindowID,
          QMProgramResource(Code("Wind"), QMMenubarWindowID, "", ""));
    TKRCountedPtr<TQMEditorWindow> window;
    ASSERT_EQ(MakeWindow(b, window).code, KRNoErr);
    ASSERT_NE(window, nullptr);
    // One id is enough; an empty bar would ask for no row and so would not reach the error.
    const Bytes record = BarBytes({1});
    const RaisedError raised = Raised([&] { window->LoadData(record.data(), record.size()); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMMenubarEditorSourcePath);
    EXPECT_EQ(raised.line, 301);
    // No document owns this window, so the test closes it itself.
    window->Close();
}

} // namespace qmmenubareditortest
