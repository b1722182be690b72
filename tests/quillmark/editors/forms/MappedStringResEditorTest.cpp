// The mapped-string editor through its document: one labelled row a string of the
// record with the field limited to what the record stores, an edited string going round
// the trip with the record's other bytes kept, the change undone and redone, a close
// while a field is edited, and failing saves. Its window refuses a tree of another class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRSheetRecords.h"
#include "KRToolbarRecords.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/QMStringMapper.h"
#include "editors/forms/MappedStringResEditor.h"
#include "support/KFTestApplication.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace mappedstringreseditortest {

using namespace qmtest;
using records::Code;

constexpr int16_t kID = 128;

// The record's bytes as its writer makes them.
template <class R> Bytes Written(void (*write)(TKRResourceStream&, const R&), const R& record)
{
    // The stream starts with no buffer of its caller's, so the block it builds while writing is
    // the one detached below.
    TKRResourceStream stream(nullptr);
    write(stream, record);
    // The offset after the last write is the record's length. It is read before the buffer is
    // detached, while the stream still holds what it wrote.
    const uint32_t size = static_cast<uint32_t>(stream.GetOffset());
    void* block = stream.DetachBuffer();
    // The detached block belongs to this function, so its bytes are copied into the vector first
    // and the block is then given back with KRFree.
    Bytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    KRFree(block);
    return bytes;
}

// Beside its strings the record gets a value, a command for each tool and an image ID. A round
// trip that lost or shifted one of these would show up in the byte comparison, even with the
// strings right.
Bytes Toolbar(const std::vector<std::string>& tools, const std::string& title = "Bar")
{
    TToolbarResourceRecord record;
    record.title = TKRDynamicString(title.c_str());
    record.toolbarValue = 7;
    int32_t command = 100;
    for (const std::string& name : tools) {
        TToolbarToolEntry* tool = record.tools.AppendNew();
        // Commands count up from 100, so three tools get 100, 101 and 102. Tools swapped or
        // dropped then differ in more than their names.
        tool->command = command++;
        tool->name = TKRDynamicString(name.c_str());
        tool->imageIds[0] = 300;
    }
    return Written(KRWriteToolbarRecord, record);
}

Bytes Room(const std::string& name)
{
    TRoomResourceRecord record;
    record.name = TKRDynamicString(name.c_str());
    record.value2 = 12;
    return Written(KRWriteRoomRecord, record);
}

// Both tabs carry the same ID, so the names are what tells the two entries apart.
Bytes Tabs()
{
    TTabsResourceRecord record;
    for (const char* name : {"General", "Colour"}) {
        TTabsEntry* tab = record.tabs.AppendNew();
        tab->name = TKRDynamicString(name);
        tab->tabId = 3;
    }
    return Written(KRWriteTabsRecord, record);
}

// No string is set here, and the one caller passes format 2, for which the editor is expected to
// show no rows.
Bytes PropOfFormat(int16_t format)
{
    TPropResourceRecord record;
    record.format = format;
    record.sheetValue = 9;
    return Written(KRWritePropRecord, record);
}

Bytes DBoo()
{
    TDBooResourceRecord record;
    TDBooFamily* family = record.families.AppendNew();
    family->name = TKRDynamicString("Serif");
    family->ids.Append(4);
    return Written(KRWriteDBooRecord, record);
}

// Each entry holds two strings, such as "alpha" and "alpha info". Two entries therefore make four
// rows, with name and info taking turns.
Bytes PMap()
{
    TPMapResourceRecord record;
    for (const char* name : {"alpha", "beta"}) {
        TPMapEntry* entry = record.entries.AppendNew();
        entry->name = TKRDynamicString(name);
        entry->info = TKRDynamicString((std::string(name) + " info").c_str());
        entry->value1 = 5;
    }
    return Written(KRWritePMapRecord, record);
}

// The name is a TKRString31, which is why the rows made from a file type are expected to stop at
// 31 characters.
TKRFileTypeRecord FileType(const char* name)
{
    TKRFileTypeRecord type(Code("TEXT"), Code("DOCS"));
    type.name = TKRString31(name);
    type.AddExtension(TKRDynamicString("txt"));
    return type;
}

// One record serves two resource types in the table of cases, '3Dou' and '3Din', which are
// expected to give the same row.
Bytes Sound()
{
    TFileFormatResourceRecord record;
    record.value1 = 2;
    record.fileType = FileType("Wave");
    return Written(KRWriteFileFormatRecord, record);
}

Bytes Movi()
{
    TMoviResourceRecord record;
    record.value = 3;
    record.list.Add(FileType("Film"));
    return Written(KRWriteMoviRecord, record);
}

// The resource under test always gets kID. A second one of another type and ID goes with it, so
// that the file holds something the editor was not opened on.
ResourceFileBuilder File(uint32_t type, const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(type, kID, bytes);
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}

class MappedEditor : public QMEditorRoundTrip {
protected:
    static TMappedStringResWindow* Window(QMEditor* editor)
    {
        return EditorWindow<TMappedStringResWindow>(editor);
    }
    // The same part ID is used inside each row, so the search starts at the row and not at the
    // window. The result is null for a missing row as well as for a part that is no edit field.
    static TKFEditTextPart* Field(QMEditor* editor, int32_t row)
    {
        TKFLeafPart* at = Window(editor)->GetRow(row);
        return at ? dynamic_cast<TKFEditTextPart*>(
                        at->FindPartByIDPtr(int32_t(MappedStringEntryID), nullptr))
                  : nullptr;
    }
    struct Row {
        std::string label;
        std::string text;
        int32_t longest;
        // Lets gtest compare whole vectors of rows in one EXPECT_EQ, so a wrong label, text,
        // limit, count or order each fails the same check.
        bool operator==(const Row& o) const
        {
            return label == o.label && text == o.text && longest == o.longest;
        }
    };
    // Each row's label, field text and the field's longest text; the rows are the list's
    // children in order, numbered from 2000.
    static std::vector<Row> Rows(QMEditor* editor)
    {
        std::vector<Row> out;
        TMappedStringResWindow* window = Window(editor);
        auto* list = dynamic_cast<TKFNodePart*>(window->GetList());
        // Without a list the loop does not run and the result is empty, which a case that expects
        // rows reports as a mismatch.
        for (int32_t i = 0; list && i < list->GetChildCount(); ++i) {
            TKFLeafPart* row = list->GetChildrenConst()[uint32_t(i)];
            // A row's ID is the first row's ID plus its index. Field looks rows up by index
            // through GetRow, while this loop walks the children, so the two must agree on the
            // order.
            EXPECT_EQ(row->GetPartID(), MappedStringFirstRowID + i);
            auto* label = dynamic_cast<TKFStaticTextPart*>(
                row->FindPartByIDPtr(int32_t(MappedStringLabelID), nullptr));
            TKFEditTextPart* field = Field(editor, i);
            // A row lacking one of its parts ends the walk with a short result. The caller's
            // comparison then fails on the count, and no null part is used.
            if (!label || !field)
                return out;
            out.push_back(
                {KFText(label->GetTitle()), KFText(field->GetText()), field->GetInfo().maxLength});
        }
        return out;
    }
    // Reads the strings the window holds, as against the text in the fields that Rows reads. The
    // two differ while a field is being typed in and has not yet reported its text.
    static std::vector<std::string> Kept(QMEditor* editor)
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < Window(editor)->CountStrings(); ++i)
            out.push_back(KFText(Window(editor)->GetString(i)));
        return out;
    }
    static void Key(TKFEditTextPart* field, int16_t key)
    {
        TKRPlatformEvent event;
        event.kind = 19;
        event.character = key;
        // The event is handed straight to the field, so the result does not depend on how the
        // application would route a key.
        field->HandleCommandKey(&event);
    }
    // The row's field focused, its text replaced by typing; left unless told otherwise.
    void Type(QMEditor* editor, int32_t row, const std::string& text, bool leave = true)
    {
        TKFEditTextPart* field = Field(editor, row);
        // A failing ASSERT leaves Type alone and not the test that called it, so a test goes on to
        // its own checks after a missing field.
        ASSERT_NE(field, nullptr) << row;
        field->BecomeFirstResponder();
        // With the whole text selected, the first key replaces it. Without this the typed
        // characters would join the old string instead of taking its place.
        field->SelectAll(false);
        // Going through uint8_t keeps a character above 127 positive. A plain char may be signed
        // and would widen to a negative key.
        for (char c : text)
            Key(field, static_cast<int16_t>(static_cast<uint8_t>(c)));
        Perform();
        if (leave) {
            // Moving the focus to the window ends the field's editing, and that is when the new
            // text reaches the window's strings. With leave false the field stays in mid-edit.
            Window(editor)->BecomeFirstResponder();
            Perform();
        }
    }
    // The checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that
    // returns a value. Callers therefore test the editor or its window again before going on.
    QMEditor* OpenMapped(uint32_t type, const Bytes& bytes)
    {
        EXPECT_NE(OpenFile(File(type, bytes)), nullptr);
        QMEditor* editor = OpenEditor(type, kID);
        EXPECT_NE(editor, nullptr) << std::hex << lastError;
        EXPECT_NE(Window(editor), nullptr);
        return editor;
    }
};

TEST_F(MappedEditor, EachTypeShowsItsLabelledStrings)
{
    struct Case {
        uint32_t type;
        Bytes bytes;
        std::vector<Row> rows;
    };
    // The last number of a row is the field's limit, which differs by string even within one
    // record: a tool bar's title takes 63 and its tools' names 255. 'Prop' stands for a record
    // without strings, with an empty list of rows.
    const Case cases[] = {
        {Code("Room"), Room("Hall"), {{"Room Name:", "Hall", 255}}},
        {Code("TBAR"),
         Toolbar({"Open", "Save", "Print"}),
         {{"Tool Bar Title :", "Bar", 63},
          {"    Tool Name :", "Open", 255},
          {"    Tool Name :", "Save", 255},
          {"    Tool Name :", "Print", 255}}},
        {Code("Prop"), PropOfFormat(2), {}},
        {Code("PMap"),
         PMap(),
         {{"Name:", "alpha", 31},
          {"    Info:", "alpha info", 255},
          {"Name:", "beta", 31},
          {"    Info:", "beta info", 255}}},
        {Code("TABS"), Tabs(), {{"Tab Name:", "General", 31}, {"Tab Name:", "Colour", 31}}},
        {Code("DBoo"), DBoo(), {{"Family Name:", "Serif", 255}}},
        {Code("3Dou"), Sound(), {{"File Type Name:", "Wave", 31}}},
        {Code("3Din"), Sound(), {{"File Type Name:", "Wave", 31}}},
        {Code("movi"), Movi(), {{"File Type Name:", "Film", 31}}},
    };
    for (const Case& c : cases) {
        // Names the resource type, in hexadecimal, in the message of a check that fails inside
        // this round of the loop.
        SCOPED_TRACE(testing::Message() << std::hex << c.type);
        QMEditor* editor = OpenMapped(c.type, c.bytes);
        ASSERT_NE(Window(editor), nullptr);
        EXPECT_EQ(Rows(editor), c.rows);
        EXPECT_EQ(Kept(editor).size(), c.rows.size());
        uint32_t size = 0;
        // GetData builds a new block and sets its size through the reference. The caller owns the
        // block and frees it after the comparison.
        void* bytes = Window(editor)->GetData(size);
        EXPECT_EQ(BytesOf(bytes, size), c.bytes) << "unedited, the record as it was";
        KRFree(bytes);
        // Each case opens a file of its own, so the document of this one is closed before the next
        // begins.
        CloseDocument();
    }
}

// Row 0 is the bar's title, so row 2 is the second tool: "Save" becomes "Store". The new name is
// one character longer, so the record that follows it has to move and still come out whole.
TEST_F(MappedEditor, AnEditedToolNameGoesRoundTheTripWithTheRestOfTheRecord)
{
    RoundTrip(
        File(Code("TBAR"), Toolbar({"Open", "Save", "Print"})), Code("TBAR"), kID,
        [this](QMEditor* editor) { Type(editor, 2, "Store"); },
        Toolbar({"Open", "Store", "Print"}));
}

TEST_F(MappedEditor, AChangeIsOneUndoableRecordUndoneIntoFieldAndSave)
{
    QMEditor* editor = OpenMapped(Code("TBAR"), Toolbar({"Open", "Save"}));
    ASSERT_NE(editor, nullptr);
    Type(editor, 1, "Load");
    EXPECT_EQ(Kept(editor), (std::vector<std::string>{"Bar", "Load", "Save"}));
    // Four keys were typed, yet there is one entry: the history gets the change when the field is
    // left, not at each key.
    ASSERT_EQ(Window(editor)->CountHistory(), 1u);
    auto* change = dynamic_cast<TMappedStringChangeAction*>(Window(editor)->GetHistoryEntry(0));
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->GetCommand(), MappedStringChangeCommand);
    // The index counts the window's strings with the title as 0, so the first tool is 1, the same
    // number as its row.
    EXPECT_EQ(change->GetIndex(), 1);
    EXPECT_EQ(KFText(change->GetOldText()), "Open");
    EXPECT_EQ(KFText(change->GetNewText()), "Load");
    EXPECT_EQ(editor->GetChangeCount(), 1u);

    ASSERT_TRUE(Undo(editor));
    EXPECT_EQ(KFText(Field(editor, 1)->GetText()), "Open");
    // Undoing takes the change count back to zero as well, so the document no longer counts as
    // edited by this field.
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    ASSERT_TRUE(Redo(editor));
    EXPECT_EQ(KFText(Field(editor, 1)->GetText()), "Load");
    // The second undo comes after a redo, so the bytes compared below also show that the redone
    // text does not linger in the record.
    ASSERT_TRUE(Undo(editor));
    Save();
    CloseDocument();
    EXPECT_EQ(Stored(Code("TBAR"), kID), Toolbar({"Open", "Save"})) << "undone before the save";
}

TEST_F(MappedEditor, TheUndoRecordKeeps255BytesOfALongString)
{
    QMEditor* editor = OpenMapped(Code("Room"), Room("Hall"));
    ASSERT_NE(editor, nullptr);
    // The action is built by hand and does not pass through the window's history, so its texts may
    // be longer than the field would let anyone type.
    TMappedStringChangeAction change(Window(editor), 0,
                                     TKRDynamicString(std::string(300, 'o').c_str()),
                                     TKRDynamicString(std::string(300, 'n').c_str()));
    EXPECT_EQ(KFText(change.GetOldText()), std::string(255, 'o'));
    EXPECT_EQ(KFText(change.GetNewText()), std::string(255, 'n'));
    // Undo writes the old text, already cut to 255 bytes, into string 0 and its field. That
    // replaces "Hall", which shows that it works from its own copy and not from what the window
    // held.
    change.Undo();
    EXPECT_EQ(Kept(editor)[0], std::string(255, 'o'));
    EXPECT_EQ(KFText(Field(editor, 0)->GetText()), std::string(255, 'o'));
}

TEST_F(MappedEditor, ClosingWhileTypingKeepsTheTextCountedWithoutARecord)
{
    QMEditor* editor = OpenMapped(Code("Room"), Room("Hall"));
    ASSERT_NE(editor, nullptr);
    // The field keeps the focus, so its text is still unreported when the window is asked to
    // close.
    Type(editor, 0, "Attic", false);
    EXPECT_EQ(Kept(editor)[0], "Hall") << "not reported yet";
    EXPECT_TRUE(Window(editor)->CanClose());
    Perform();
    EXPECT_EQ(Kept(editor)[0], "Attic");
    // The text taken over on closing cannot be undone, as it has no entry in the history. It still
    // counts as a change, which is why the question about saving comes up.
    EXPECT_EQ(Window(editor)->CountHistory(), 0u);
    ASSERT_EQ(AlertTexts().size(), 1u) << "the question came: a change was counted";
    alerts.alerts.clear();
    Save();
    CloseDocument();
    EXPECT_EQ(Stored(Code("Room"), kID), Room("Attic"));
}

// The edit is made through the field and left, so there is a real change for the failing saves to
// write.
TEST_F(MappedEditor, AFailingSaveLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(File(Code("Room"), Room("Hall")), Code("Room"), kID,
                                   [this](QMEditor* editor) { Type(editor, 0, "Cellar"); });
}

// ---- the window's part tree

class MappedWindowTree : public ApplicationTest {};

TEST_F(MappedWindowTree, AWindowOfAnotherClassIsRefusedAtItsLine)
{
    ResourceFileBuilder b;
    // The program's own window resource is used with one piece of its text exchanged. Here the
    // class name changes, so the tree builds but its window is of the wrong class.
    b.Add(Code("Wind"), MappedStringWindowID,
          QMProgramResource(Code("Wind"), MappedStringWindowID, "ClsN \"TMappedStringResWindow\"",
                            "ClsN \"TKFWindoidPart\""));
    OpenResources(b);
    TKRCountedPtr<QMStringMapper> mapper;
    QMCreateRoomMapper(mapper);
    TKRCountedPtr<QMEditor> editor;
    // AdoptNew hands the new editor's first reference to the counted pointer, which releases it
    // when the test ends.
    TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
        new MappedStringResEditor(nullptr, nullptr, TKRDynamicString("Room 1"), mapper));
    TKRCountedPtr<TQMEditorWindow> window;
    const RaisedError raised = Raised([&] { editor->CreateEditorWindow(window); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, MappedStringResEditorSourcePath);
    EXPECT_EQ(raised.line, MappedStringResEditorLineNoWindow);
    // The out pointer stays null after the error, so a caller is not left with a window of the
    // wrong class.
    EXPECT_EQ(window, nullptr);
}

TEST_F(MappedWindowTree, WithoutItsListOrMapperNoRowIsShown)
{
    ResourceFileBuilder b;
    // Raising the list's part ID by one hides it from the lookup, while the window keeps its
    // class. Unlike a wrong class, a missing list is not an error.
    b.Add(Code("Wind"), MappedStringWindowID,
          QMProgramResource(Code("Wind"), MappedStringWindowID, QMPartIDToken(MappedStringListID),
                            QMPartIDToken(MappedStringListID + 1)));
    OpenResources(b);
    TKRCountedPtr<QMStringMapper> mapper;
    QMCreateRoomMapper(mapper);
    TKRCountedPtr<QMEditor> editor;
    TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
        new MappedStringResEditor(nullptr, nullptr, TKRDynamicString("Room 1"), mapper));
    TKRCountedPtr<TQMEditorWindow> window;
    ASSERT_EQ(Raised([&] { editor->CreateEditorWindow(window); }).code, KRNoErr);
    auto* mapped = dynamic_cast<TMappedStringResWindow*>(window.Get());
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->GetMapper(), mapper.Get());
    EXPECT_EQ(mapped->GetList(), nullptr);
    const Bytes record = Room("Hall");
    mapped->LoadData(record.data(), uint32_t(record.size()));
    EXPECT_EQ(mapped->CountStrings(), 1u) << "the strings are read";
    // SetString works through the string's row. With no list there is no row, so the call leaves
    // the string as it was read.
    mapped->SetString(0, TKRDynamicString("Attic"));
    EXPECT_EQ(KFText(mapped->GetString(0)), "Hall") << "no row to set";

    // A window without its mapper reads nothing and writes nothing.
    TKRCountedPtr<TMappedStringResWindow> bare;
    TMappedStringResWindow::Create(bare);
    bare->LoadData(record.data(), uint32_t(record.size()));
    EXPECT_EQ(bare->CountStrings(), 0u);
    // The size starts at 9, so the zero checked below must have been written by GetData.
    uint32_t size = 9;
    EXPECT_EQ(bare->GetData(size), nullptr);
    EXPECT_EQ(size, 0u);
    bare->Close();
    window->Close();
}

} // namespace mappedstringreseditortest
