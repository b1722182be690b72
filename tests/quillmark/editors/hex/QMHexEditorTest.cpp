// The hex editor through its document: any type opens in it, its window finds its two
// displays and the selection text, the displays follow each other, edits count as
// changes and undo counts them back, and the bytes go round the trip through the file:
// edited, undone, saved through failing writes, empty, emptied, one byte. Its window
// refuses a part tree without its parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/hex/QMHexEditor.h"
#include "support/KFTestApplication.h"
#include "support/KRRecordingContext.h"
#include "support/KRResourceImageFile.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

#include "QMBinaryDisplayTestSupport.h"

namespace qmhexeditortest {

using namespace qmtest;
using qmbinary::PressKey;
using qmbinary::TypeKeys;
using records::Code;

const uint32_t kJunk = Code("Junk");

Bytes Counting(uint32_t n)
{
    Bytes bytes;
    for (uint32_t i = 0; i < n; ++i)
        bytes.push_back(uint8_t(i));
    return bytes;
}

ResourceFileBuilder File(const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(kJunk, 1, bytes);
    b.AddNamed(Code("Othr"), 5, "other", {9, 8, 7});
    return b;
}

std::string Title(TKFStaticTextPart* text) { return KFText(text->GetTitle()); }

class HexEditor : public QMEditorRoundTrip {
protected:
    TQMHexWindow* HexWindow(QMEditor* editor) { return EditorWindow<TQMHexWindow>(editor); }
    TQMBinaryDisplayPart* Hex(QMEditor* editor) { return HexWindow(editor)->GetHexPart(); }
    TQMBinaryDisplayPart* Chars(QMEditor* editor) { return HexWindow(editor)->GetTextPart(); }
    Bytes Shown(QMEditor* editor)
    {
        const QMBinaryData& block = HexWindow(editor)->GetBlock();
        return Bytes(block.bytes, block.bytes + block.length);
    }
};

TEST_F(HexEditor, AnyTypeOpensInItsWindowWithTheSelectionAtZero)
{
    ASSERT_NE(OpenFile(File(Counting(32))), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr) << std::hex << lastError;
    EXPECT_NE(dynamic_cast<QMHexEditor*>(editor), nullptr);
    TQMHexWindow* window = HexWindow(editor);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(KFText(window->TKFWindoidPart::GetName()), "Junk 1");
    EXPECT_EQ(Hex(editor)->GetMode(), QMBinaryModeHex);
    EXPECT_EQ(Chars(editor)->GetMode(), QMBinaryModeText);
    EXPECT_EQ(Hex(editor)->GetData(), Chars(editor)->GetData()) << "one block, shown twice";
    EXPECT_EQ(Shown(editor), Counting(32));
    EXPECT_EQ(Title(window->GetSelectionText()), "0, 0");

    // A selection in either part: the other follows and the text shows it.
    Hex(editor)->SetSelection(16, 20, true, true);
    EXPECT_EQ(Title(window->GetSelectionText()), "16, 20");
    EXPECT_EQ(Chars(editor)->GetSelectionStart(), 16u);
    EXPECT_EQ(Chars(editor)->GetSelectionEnd(), 20u);
    Chars(editor)->SetSelection(3, 3, true, true);
    EXPECT_EQ(Title(window->GetSelectionText()), "3, 3");
    EXPECT_EQ(Hex(editor)->GetSelectionStart(), 3u);
    EXPECT_EQ(Hex(editor)->GetSelectionEnd(), 3u);

    // Other types open in it on request.
    QMEditor* other = OpenEditor(Code("Othr"), 5, QMOpenWithHexEditor);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Shown(other), (Bytes{9, 8, 7}));
    EXPECT_EQ(KFText(HexWindow(other)->TKFWindoidPart::GetName()), "Othr 5: other");
}

TEST_F(HexEditor, EditsCountAsChangesAndTheOtherPartShowsThem)
{
    ASSERT_NE(OpenFile(File({1, 2, 3})), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr);
    TypeKeys(Chars(editor), "ab");
    Perform();
    EXPECT_EQ(Shown(editor), (Bytes{'a', 'b', 1, 2, 3}));
    EXPECT_EQ(editor->GetChangeCount(), 1u) << "one run";
    EXPECT_EQ(Title(HexWindow(editor)->GetSelectionText()), "2, 2");
    EXPECT_EQ(Hex(editor)->GetSelectionStart(), 2u);
    // The hex part takes a line more when the bytes outgrow its lines.
    EXPECT_EQ(Hex(editor)->GetData()->length, 5u);

    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(Shown(editor), (Bytes{1, 2, 3}));
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "undone";
    EXPECT_EQ(Title(HexWindow(editor)->GetSelectionText()), "0, 0");
    ASSERT_TRUE(Redo(editor));
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    EXPECT_EQ(Shown(editor), (Bytes{'a', 'b', 1, 2, 3}));
}

TEST_F(HexEditor, EditedBytesGoRoundTheTrip)
{
    RoundTrip(
        File(Counting(40)), kJunk, 1,
        [&](QMEditor* editor) {
            Hex(editor)->SetSelection(2, 2, true, true);
            TypeKeys(Hex(editor), "Ab");
            PressKey(Hex(editor), 127);
            Chars(editor)->SetSelection(38, 40, true, true);
            TypeKeys(Chars(editor), "Z");
        },
        [] {
            // 0xAB before byte 2, which Delete then takes: in its place.
            Bytes b = Counting(40);
            b[2] = 0xAB;
            b.erase(b.begin() + 38, b.end());
            b.push_back('Z');
            return b;
        }());
}

TEST_F(HexEditor, UndoneToTheStartTheSaveKeepsTheOriginalBytes)
{
    ASSERT_NE(OpenFile(File(Counting(10))), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr);
    Hex(editor)->SetSelection(10, 10, true, true);
    TypeKeys(Hex(editor), "FF");
    PressKey(Hex(editor), 8);
    PressKey(Hex(editor), 8);
    Perform();
    EXPECT_EQ(Shown(editor), Counting(9));
    EXPECT_EQ(editor->GetChangeCount(), 2u) << "the typing with the first Backspace, the second";
    while (Undo(editor)) {
    }
    EXPECT_EQ(Shown(editor), Counting(10));
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    Save();
    EXPECT_TRUE(alerts.alerts.empty());
    CloseDocument();
    EXPECT_EQ(Stored(kJunk, 1), Counting(10));
}

TEST_F(HexEditor, AfterASaveNothingCanBeUndone)
{
    ASSERT_NE(OpenFile(File({4, 5})), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr);
    TypeKeys(Hex(editor), "01");
    Perform();
    EXPECT_TRUE(CanUndo(editor));
    Save();
    EXPECT_FALSE(CanUndo(editor));
    EXPECT_FALSE(Undo(editor));
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    EXPECT_EQ(Shown(editor), (Bytes{1, 4, 5}));
    CloseDocument();
    EXPECT_EQ(Stored(kJunk, 1), (Bytes{1, 4, 5}));
}

TEST_F(HexEditor, RevertShowsTheResourceAgainWithNothingToUndo)
{
    ASSERT_NE(OpenFile(File({1, 2, 3})), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr);
    TypeKeys(Hex(editor), "EE");
    Perform();
    editor->Revert();
    EXPECT_EQ(Shown(editor), (Bytes{1, 2, 3}));
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    // Undone, the typing would come back without counting as a change.
    EXPECT_FALSE(Undo(editor));
    EXPECT_EQ(Shown(editor), (Bytes{1, 2, 3}));
}

TEST_F(HexEditor, AFailingSaveLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(File(Counting(16)), kJunk, 1,
                                   [&](QMEditor* editor) { TypeKeys(Hex(editor), "C3"); });
}

TEST_F(HexEditor, AnEmptyResourceOpensAndTakesBytes)
{
    RoundTrip(File({}), kJunk, 1,
              [&](QMEditor* editor) {
                  const QMBinaryData& block = HexWindow(editor)->GetBlock();
                  EXPECT_EQ(block.length, 0u);
                  EXPECT_EQ(block.capacity, QMBinaryGrowStep) << "room for one step";
                  EXPECT_EQ(Title(HexWindow(editor)->GetSelectionText()), "0, 0");
                  TypeKeys(Hex(editor), "41");
              },
              {0x41});
}

TEST_F(HexEditor, EveryByteDeletedSavesAnEmptyResourceThatOpensAgain)
{
    const auto deleteAll = [&](QMEditor* editor) {
        Hex(editor)->SetSelection(0, 3, true, true);
        PressKey(Hex(editor), 127);
        EXPECT_TRUE(Shown(editor).empty());
    };
    RoundTrip(File({1, 2, 3}), kJunk, 1, deleteAll, {});
    EXPECT_TRUE(IsStored(kJunk, 1)) << "still there, with no bytes";

    // Closed before the save: the node keeps the editor's empty bytes.
    ASSERT_NE(OpenFile(File({1, 2, 3})), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr);
    deleteAll(editor);
    Perform();
    ASSERT_TRUE(CloseEditor(editor));
    // The question before closing, answered Save.
    EXPECT_EQ(AlertTexts(),
              std::vector<std::string>{"Save the changes to \"Junk 1\" before closing?"});
    alerts.alerts.clear();
    Save();
    EXPECT_TRUE(alerts.alerts.empty()) << AlertTexts().front();
    CloseDocument();
    EXPECT_TRUE(IsStored(kJunk, 1));
    EXPECT_EQ(Stored(kJunk, 1), Bytes());
}

TEST_F(HexEditor, OneByteShowsOneLine)
{
    ASSERT_NE(OpenFile(File({0x41})), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr);
    for (TQMBinaryDisplayPart* part : {Hex(editor), Chars(editor)}) {
        KRRecordingContext context;
        TKRRect local;
        part->GetLocalBounds(local);
        part->DrawContent(&context, local);
        const std::vector<std::string> texts = context.CallsNamed("DrawTextInRect");
        ASSERT_EQ(texts.size(), part == Hex(editor) ? 2u : 1u);
        EXPECT_NE(texts.back().find(part == Hex(editor) ? "\"41\"" : "\"A\""), std::string::npos)
            << texts.back();
    }
}

TEST_F(HexEditor, ADisplayHeldPastItsWindowForgetsTheWindowsBytes)
{
    ASSERT_NE(OpenFile(File(Counting(8))), nullptr);
    QMEditor* editor = OpenEditor(kJunk, 1);
    ASSERT_NE(editor, nullptr);
    // As an action that holds it might.
    TKRCountedPtr<TQMBinaryDisplayPart> held(Hex(editor));
    ASSERT_TRUE(CloseEditor(editor));
    ASSERT_EQ(OpenEditorOf(kJunk, 1), nullptr);
    EXPECT_EQ(held->GetData(), nullptr);
    KRRecordingContext context;
    held->DrawContent(&context, TKRRect(0, 0, 100, 100));
    EXPECT_EQ(context.Count("DrawTextInRect"), 0);
    EXPECT_FALSE(PressKey(held, '4'));
}

// ---- the window's part tree

Bytes HexWindowRecord(const std::string& from, const std::string& to)
{
    return QMProgramResource(Code("Wind"), QMHexWindowID, from, to);
}

TEST(HexWindowTree, AMissingPartIsRefusedWithItsLine)
{
    struct Case {
        uint32_t id;
        int32_t line;
    };
    const Case cases[] = {{QMHexPartID, 334}, {QMTextPartID, 337}, {QMSelectionTextID, 340}};
    for (const Case& c : cases) {
        KRStartResourceFiles();
        KRTempFolder tmp;
        ResourceFileBuilder b;
        const Bytes record = HexWindowRecord(QMPartIDToken(c.id), QMPartIDToken(c.id + 1));
        ASSERT_FALSE(record.empty()) << c.line;
        b.Add(Code("Wind"), QMHexWindowID, record);
        TKRResourceFile* file = KROpenResourceImage(tmp / "hex.rsrc", b.Build());
        ASSERT_NE(file, nullptr);
        TKRCountedPtr<TKFLeafPart> part;
        const RaisedError raised = Raised([&] {
            QMLoadWithOwnClass(TKRDynamicString(TQMHexWindow::kClassName), Code("Wind"),
                               QMHexWindowID, part);
        });
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.source, QMHexEditorSourcePath);
        EXPECT_EQ(raised.line, c.line);
        EXPECT_EQ(part, nullptr);
        delete file;
        KRStartResourceFiles();
    }
}

class HexWindowOfAnotherClass : public ApplicationTest {};

TEST_F(HexWindowOfAnotherClass, IsNoWindowOfTheEditor)
{
    ResourceFileBuilder b;
    const Bytes record = HexWindowRecord("ClsN \"TQMHexWindow\"", "ClsN \"TKFWindoidPart\"");
    ASSERT_FALSE(record.empty());
    b.Add(Code("Wind"), QMHexWindowID, record);
    OpenResources(b);
    TKRCountedPtr<QMEditor> editor;
    TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
        new QMHexEditor(nullptr, nullptr, TKRDynamicString("Junk 1")));
    TKRCountedPtr<TQMEditorWindow> window;
    const RaisedError raised = Raised([&] { editor->CreateEditorWindow(window); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMHexEditorSourcePath);
    EXPECT_EQ(raised.line, 289);
    EXPECT_EQ(window, nullptr);
}

} // namespace qmhexeditortest
