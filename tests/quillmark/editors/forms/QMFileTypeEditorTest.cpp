// The file-type editor through its document: the records listed by name with the
// selected one's code, Mac types and extensions, adding and deleting records, Mac types
// and extensions, records of one code saved as one, the Mac types' texts read back as
// they are shown, details still only shown saved at closing and at a save, the edit
// after a save saved by the next one, and a save through failing writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFileTypeList.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "controls/KFEditTextPart.h"
#include "core/QMEditorCreator.h"
#include "editors/forms/QMFileTypeEditor.h"
#include "lists/KFStringListPart.h"
#include "support/KFTestApplication.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmfiletypeeditortest {

using namespace qmtest;
using records::Code;

const uint32_t kFTYP = Code("FTYP");
constexpr int16_t kID = 1000;
using Texts = std::vector<std::string>;

// One file type in plain values, so a test can write out the records it loads and the ones it
// expects.
struct Entry {
    uint32_t code;
    std::string name;
    std::vector<uint32_t> macTypes;
    Texts extensions;
};

// The record as the list writes it, every code and extension as given.
Bytes FileTypes(const std::vector<Entry>& entries)
{
    // The bytes come from the library's own writer, so the tests state which records are saved and
    // leave the byte layout out of it.
    TFileTypeResourceRecord record;
    for (const Entry& e : entries) {
        TKRFileTypeRecord entry(e.code, 0);
        entry.name = TKRDynamicString(e.name.c_str());
        for (uint32_t code : e.macTypes)
            entry.values.Append(code);
        for (const std::string& ext : e.extensions)
            entry.strings.Append(TKRDynamicString(ext.c_str()));
        record.list.Append(entry);
    }
    TKRResourceStream stream(nullptr);
    KRWriteFileTypeRecord(stream, record);
    // What was written runs from the start to the current offset. It is copied out because the
    // stream is local to this function.
    return Bytes(static_cast<const uint8_t*>(stream.GetStart()),
                 static_cast<const uint8_t*>(stream.GetStart()) + stream.GetOffset());
}

// The second entry has two Mac types and two extensions, so order shows. Its 7 is not a
// four-character code and tests the texts shown as numbers.
const std::vector<Entry> kTwo = {{Code("TEXT"), "Text", {Code("TEXT")}, {"txt"}},
                                 {Code("PICT"), "Picture", {Code("PICT"), 7}, {"pct", "pic"}}};

// The unrelated second resource makes sure the file holds something besides the edited list.
ResourceFileBuilder File(const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(kFTYP, kID, bytes);
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}

// Reads the cells as they are displayed, so a Mac type appears as its text and not as its code.
Texts Strings(TKFStringListPart* list)
{
    Texts out;
    for (uint32_t i = 0; i < list->CountStrings(); ++i)
        out.push_back(KFText(list->GetString(int32_t(i))));
    return out;
}

class FileTypeEditor : public QMEditorRoundTrip {
protected:
    static TQMFileTypeEditorWindow* Types(QMEditor* editor)
    {
        return EditorWindow<TQMFileTypeEditorWindow>(editor);
    }
    static Texts Names(QMEditor* editor) { return Strings(Types(editor)->GetNameList()); }
    static Texts MacTypes(QMEditor* editor) { return Strings(Types(editor)->GetMacList()); }
    static Texts Extensions(QMEditor* editor) { return Strings(Types(editor)->GetExtensionList()); }
    static uint32_t ShownCode(QMEditor* editor)
    {
        return uint32_t(Types(editor)->GetCodeField()->GetFourCharValue());
    }
    static int32_t Selected(TKFStringListPart* list)
    {
        // The search starts at cell 0 and writes the cell it finds back into the same variable; -1
        // stands for no selection.
        int32_t cell = 0;
        return list->FindNextSelected(cell) ? cell : -1;
    }
    void Click(QMEditor* editor, uint32_t id)
    {
        // Broadcasting the button's value change stands in for a press, so no mouse tracking is
        // needed.
        Types(editor)->FindPartByIDPtr(int32_t(id), nullptr)->BroadcastValueChanged();
        Perform();
    }
    // The cell edited in place as a double click starts it, the text typed and, unless
    // the typing goes on, reported.
    void EditCell(TKFStringListPart* list, int32_t cell, const std::string& text,
                  bool reported = true)
    {
        // The list supplies its edit field only once editing has begun, so the field is fetched
        // after this call.
        list->BeginEdit(cell);
        TKFEditTextPart* field = list->GetEditPart();
        ASSERT_NE(field, nullptr);
        // The whole text is selected first, so the typed characters replace it instead of being
        // added to it.
        field->SelectAll(false);
        // An empty text has no character that could replace the selection, so one key is sent in
        // its place.
        if (text.empty())
            Key(field, 8);
        // Going through uint8_t keeps a character above 127 positive: where char is signed, 0xE9
        // would otherwise arrive as -23 and not as 233.
        for (char c : text)
            Key(field, static_cast<int16_t>(static_cast<uint8_t>(c)));
        Perform();
        // Without this broadcast the text stands in the field only, as when a user is still
        // typing.
        if (reported)
            field->BroadcastValueChanged();
        Perform();
    }
    static void Key(TKFEditTextPart* field, int16_t key)
    {
        TKRPlatformEvent event;
        event.kind = 19;
        event.character = key;
        field->HandleCommandKey(&event);
    }
    // The code typed into 'FTID' and reported.
    static void EnterCode(QMEditor* editor, const char* text)
    {
        TKFEditTextPart* field = Types(editor)->GetCodeField();
        field->SetFourCharText(TKRDynamicString(text), false);
        field->BroadcastValueChanged();
    }
    // Returns null when the window did not open, after printing the last error, so that the test
    // can stop with its own ASSERT.
    QMEditor* OpenTypes(const Bytes& bytes)
    {
        EXPECT_NE(OpenFile(File(bytes)), nullptr);
        QMEditor* editor = OpenEditor(kFTYP, kID);
        EXPECT_NE(Types(editor), nullptr) << std::hex << lastError;
        return Types(editor) ? editor : nullptr;
    }
};

TEST_F(FileTypeEditor, ANewResourceOpensWithItsOneEmptyType)
{
    uint32_t size = 0;
    // Takes the bytes from the creator registered for the type, so the test opens what a newly
    // made resource would hold.
    void* bytes = QMFindEditorCreator(kFTYP)->CreateNewResourceData(size);
    const Bytes fresh = BytesOf(bytes, size);
    // The block belongs to the test; its bytes were copied into fresh just before.
    KRFree(bytes);
    QMEditor* editor = OpenTypes(fresh);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(dynamic_cast<QMFileTypeEditor*>(editor), nullptr);
    EXPECT_EQ(Names(editor), Texts{"Empty file type"});
    // Opening selects the first record by itself, which is why its details are there without a
    // click.
    EXPECT_EQ(Selected(Types(editor)->GetNameList()), 0);
    EXPECT_EQ(ShownCode(editor), Code("****"));
    EXPECT_EQ(MacTypes(editor), Texts{"****"});
    EXPECT_EQ(Extensions(editor), Texts{"txt"});
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "showing a record changes nothing";
}

TEST_F(FileTypeEditor, SelectingARecordShowsItsDetailsAndKeepsTheOnesBefore)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Names(editor), (Texts{"Text", "Picture"}));
    TKFStringListPart* names = Types(editor)->GetNameList();
    // Changing the selection first keeps the details of record 0 and then shows those of record 1.
    // In the wrong order record 0 would take PICT, which the check of its code below would catch.
    names->SelectCell(1, true, true);
    EXPECT_EQ(Types(editor)->GetCurrent(), 1);
    EXPECT_EQ(ShownCode(editor), Code("PICT"));
    EXPECT_EQ(MacTypes(editor), (Texts{"PICT", "7"})) << "a small code shows as its number";
    EXPECT_EQ(Extensions(editor), (Texts{"pct", "pic"}));
    EXPECT_EQ(Types(editor)->GetCode(0), Code("TEXT")) << "the record shown before keeps its code";
    names->SelectCell(0, true, true);
    EXPECT_EQ(ShownCode(editor), Code("TEXT"));
    // The same check on the way back: record 1 must not have taken the code of record 0.
    EXPECT_EQ(Types(editor)->GetCode(1), Code("PICT"));
    // Details put back unchanged are no edit, so looking through the records leaves the count at
    // zero.
    EXPECT_EQ(editor->GetChangeCount(), 0u);
}

TEST_F(FileTypeEditor, AddWithNothingSelectedAppendsAndSelectsTheNewRecord)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    // The false deselects the row, and the current record becomes -1 with it.
    Types(editor)->GetNameList()->SelectCell(0, false, true);
    EXPECT_EQ(Types(editor)->GetCurrent(), -1);
    Click(editor, QMFileTypeAddID);
    EXPECT_EQ(Names(editor), (Texts{"Text", "Picture", "File Type Name"}));
    EXPECT_EQ(Selected(Types(editor)->GetNameList()), 2);
    EXPECT_EQ(ShownCode(editor), Code("****"));
    EXPECT_EQ(MacTypes(editor), Texts{"****"});
    EXPECT_EQ(Extensions(editor), Texts{"***"});
    // Selecting the new record after adding it does not count as a second change.
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    // With a record selected the new one comes after it.
    Types(editor)->GetNameList()->SelectCell(0, true, true);
    Click(editor, QMFileTypeAddID);
    // The new record goes in at index 1, Picture moves to 2 and the record added before moves to
    // 3.
    EXPECT_EQ(Names(editor), (Texts{"Text", "File Type Name", "Picture", "File Type Name"}));
    EXPECT_EQ(Selected(Types(editor)->GetNameList()), 1);
    EXPECT_EQ(Types(editor)->GetCode(2), Code("PICT"));
}

TEST_F(FileTypeEditor, DeletingTheLastSelectsTheOneBeforeAndTheOnlyOneLeavesNothing)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    // Selects the last record, so deleting it leaves no row at its index and the selection has to
    // go back to 0.
    Types(editor)->GetNameList()->SelectCell(1, true, true);
    Click(editor, QMFileTypeDeleteID);
    EXPECT_EQ(Names(editor), Texts{"Text"});
    EXPECT_EQ(Selected(Types(editor)->GetNameList()), 0);
    EXPECT_EQ(ShownCode(editor), Code("TEXT"));
    EXPECT_EQ(MacTypes(editor), Texts{"TEXT"});
    // With the only record gone, the current index is -1, the detail lists are empty and the code
    // field reads as 0.
    Click(editor, QMFileTypeDeleteID);
    EXPECT_TRUE(Names(editor).empty());
    EXPECT_EQ(Types(editor)->CountFileTypes(), 0u);
    EXPECT_EQ(Types(editor)->GetCurrent(), -1);
    EXPECT_TRUE(MacTypes(editor).empty());
    EXPECT_TRUE(Extensions(editor).empty());
    EXPECT_EQ(ShownCode(editor), 0u);
    // Nothing selected: Delete does nothing.
    const uint32_t count = editor->GetChangeCount();
    Click(editor, QMFileTypeDeleteID);
    EXPECT_EQ(editor->GetChangeCount(), count);
}

TEST_F(FileTypeEditor, MacTypesAndExtensionsAreAddedAndDeleted)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    TKFStringListPart* macs = Types(editor)->GetMacList();
    // No Mac type is selected yet, so the new row goes to the end.
    Click(editor, QMFileTypeAddMacID);
    EXPECT_EQ(MacTypes(editor), (Texts{"TEXT", ""})) << "after the last row";
    macs->SelectCell(0, true, true);
    // The row goes in at index 1, and the empty row from before moves to 2. It is the one deleted
    // below, after row 1 has been given a text.
    Click(editor, QMFileTypeAddMacID);
    EXPECT_EQ(MacTypes(editor), (Texts{"TEXT", "", ""})) << "after the selected row";
    EditCell(macs, 1, "ttro");
    macs->SelectCell(2, true, true);
    Click(editor, QMFileTypeDeleteMacID);
    EXPECT_EQ(MacTypes(editor), (Texts{"TEXT", "ttro"}));
    EXPECT_EQ(Selected(macs), 1) << "the last row gone: the one before";
    Types(editor)->GetExtensionList()->SelectCell(0, true, true);
    // Removes the only extension, so the row added next is row 0.
    Click(editor, QMFileTypeDeleteExtensionID);
    EXPECT_TRUE(Extensions(editor).empty());
    Click(editor, QMFileTypeAddExtensionID);
    EditCell(Types(editor)->GetExtensionList(), 0, "text");
    Save();
    CloseDocument();
    // Picture was not touched and is expected back exactly as it was loaded.
    EXPECT_EQ(Stored(kFTYP, kID),
              FileTypes({{Code("TEXT"), "Text", {Code("TEXT"), Code("ttro")}, {"text"}}, kTwo[1]}));
}

TEST_F(FileTypeEditor, RecordsOfOneCodeSaveAsOneHoldingBoth)
{
    RoundTrip(
        File(FileTypes(kTwo)), kFTYP, kID,
        [&](QMEditor* editor) {
            // Selecting Picture first makes the code entered next belong to record 1.
            Types(editor)->GetNameList()->SelectCell(1, true, true);
            EnterCode(editor, "TEXT");
            EXPECT_EQ(Types(editor)->GetCode(1), Code("TEXT"));
        },
        FileTypes(
            {{Code("TEXT"), "Text", {Code("TEXT"), Code("PICT"), 7}, {"txt", "pct", "pic"}}}));
}

TEST(FileTypeMacTypes, ATextReadsBackAsItIsShown)
{
    struct Case {
        const char* text;
        uint32_t code;
    };
    // Digits are read as a number up to 555819297, which is 0x21212121; one more and the first
    // four characters count, "5558". Four characters are a code even when they are digits, as
    // "1234" is. "07" is no number as it would be shown, so its characters 0x30 and 0x37 are taken
    // and filled up with zeros, as with "ab". "TEXTS" is cut to four.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"555819297", 0x21212121},
        {"TEXT", Code("TEXT")},
        {"1234", Code("1234")},
        {"", 0},
        {"ab", 0x61620000},
        {"07", 0x30370000},
        {"555819298", Code("5558")},
        {"TEXTS", Code("TEXT")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMReadMacTypeText(TKRDynamicString(c.text)), c.code) << '"' << c.text << '"';
    // Every value shown reads back as itself.
    for (uint32_t value : {0u, 1u, 42u, 1000u, 0x21212121u, Code("TEXT"), Code("****")}) {
        TKRDynamicString shown;
        shown.SetNumberOrCode(value, false);
        // Texts of four characters are left out, because a number displayed with four digits would
        // be read as a code, like "1234" above.
        if (shown.GetCharCount() != 4) {
            EXPECT_EQ(QMReadMacTypeText(shown), value) << value;
        }
    }
}

TEST_F(FileTypeEditor, MacTypeTextsSaveAsTheCodesTheyShow)
{
    QMEditor* editor = OpenTypes(FileTypes({{Code("TEXT"), "Text", {Code("TEXT")}, {"txt"}}}));
    ASSERT_NE(editor, nullptr);
    TKFStringListPart* macs = Types(editor)->GetMacList();
    // Nothing is selected, so the four new rows follow the first one and give rows 0 to 4.
    for (int i = 0; i < 4; ++i)
        Click(editor, QMFileTypeAddMacID);
    EditCell(macs, 0, "0");
    // Row 2 is passed over on purpose: its empty text is expected to be saved as the code 0.
    EditCell(macs, 1, "42");
    EditCell(macs, 3, "1234");
    EditCell(macs, 4, "TEXT");
    // The cells keep the texts as typed; turning them into codes shows only in the saved record.
    EXPECT_EQ(MacTypes(editor), (Texts{"0", "42", "", "1234", "TEXT"}));
    Save();
    CloseDocument();
    // Zero codes are written as they stand (a list read drops them again).
    EXPECT_EQ(Stored(kFTYP, kID),
              FileTypes({{Code("TEXT"), "Text", {0, 42, 0, Code("1234"), Code("TEXT")}, {"txt"}}}));
}

TEST_F(FileTypeEditor, AMacTypeTypedAndTheWindowClosedIsSaved)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    // The false leaves the typing unreported, so closing has to fetch the text from the open cell.
    EditCell(Types(editor)->GetMacList(), 0, "TTXT", false);
    // Closing comes before the save, so the text must reach the document here or it would be lost
    // with the window.
    ASSERT_TRUE(CloseEditor(editor));
    Save();
    CloseDocument();
    EXPECT_EQ(Stored(kFTYP, kID),
              FileTypes({{Code("TEXT"), "Text", {Code("TTXT")}, {"txt"}}, kTwo[1]}));
}

TEST_F(FileTypeEditor, AnEditAfterASaveIsSavedByTheNextOne)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    EditCell(Types(editor)->GetExtensionList(), 0, "one");
    // The window stays open across this save, and the count goes back to zero.
    Save();
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    // The same window has to note a change again after the save. If it still took its earlier note
    // as valid, "two" would not be written.
    EditCell(Types(editor)->GetExtensionList(), 0, "two");
    EXPECT_EQ(editor->GetChangeCount(), 1u) << "noted again";
    Save();
    CloseDocument();
    EXPECT_EQ(Stored(kFTYP, kID),
              FileTypes({{Code("TEXT"), "Text", {Code("TEXT")}, {"two"}}, kTwo[1]}));
}

TEST_F(FileTypeEditor, ASaveTakesTheDetailsThatAreOnlyShown)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    EnterCode(editor, "TXT2");
    // The code was reported but this text is not, and no other record is selected in between, so
    // both details are still those of the displayed record when the save asks for them.
    EditCell(Types(editor)->GetMacList(), 0, "TXT2", false);
    Save();
    CloseDocument();
    EXPECT_EQ(Stored(kFTYP, kID),
              FileTypes({{Code("TXT2"), "Text", {Code("TXT2")}, {"txt"}}, kTwo[1]}));
}

TEST_F(FileTypeEditor, RevertShowsTheRecordsOnceAgain)
{
    QMEditor* editor = OpenTypes(FileTypes(kTwo));
    ASSERT_NE(editor, nullptr);
    // Adds and selects a third record, so Revert starts with a current index that the restored
    // list does not have.
    Click(editor, QMFileTypeAddID);
    EXPECT_EQ(Types(editor)->CountFileTypes(), 3u);
    editor->Revert();
    EXPECT_EQ(Types(editor)->CountFileTypes(), 2u);
    // Two names and not more: the rows are replaced on showing the records again, not added to the
    // old ones.
    EXPECT_EQ(Names(editor), (Texts{"Text", "Picture"}));
    EXPECT_EQ(Types(editor)->GetCurrent(), 0);
    EXPECT_EQ(MacTypes(editor), Texts{"TEXT"});
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    uint32_t size = 0;
    // Reading the data back also checks that the details of the dropped record were not stored
    // into one of the restored ones.
    void* bytes = Types(editor)->GetData(size);
    EXPECT_EQ(BytesOf(bytes, size), FileTypes(kTwo));
    KRFree(bytes);
}

TEST_F(FileTypeEditor, AFailingSaveLeavesTheFile)
{
    // Adding a record gives the save something new to write, so the failing writes are really
    // reached.
    ExpectFailingSavesLeaveTheFile(File(FileTypes(kTwo)), kFTYP, kID,
                                   [&](QMEditor* editor) { Click(editor, QMFileTypeAddID); });
}

// ---- the window's part tree

class FileTypeWindowTree : public ApplicationTest {
protected:
    // 'Wind' 12014 with the first occurrence of one text replaced: refused at the line.
    void ExpectRefused(const std::string& from, const std::string& to, int32_t line)
    {
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(Code("Wind"), QMFileTypeWindowID, from, to);
        // An empty record would leave no window to build, and the refusal would then come from
        // somewhere else, so the test ends here.
        ASSERT_FALSE(record.empty());
        b.Add(Code("Wind"), QMFileTypeWindowID, record);
        OpenResources(b);
        // As the window is refused while being made, the editor needs no document and gets null
        // for its first two arguments.
        TKRCountedPtr<QMEditor> editor;
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMFileTypeEditor(nullptr, nullptr, TKRDynamicString("FTYP 1")));
        TKRCountedPtr<TQMEditorWindow> window;
        const RaisedError raised = Raised([&] { editor->CreateEditorWindow(window); });
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, QMFileTypeEditorSourcePath);
        // The refusals share one code and one source path, so the line is what tells which check
        // raised the error.
        EXPECT_EQ(raised.line, line);
        // A refused tree must not be handed out half built.
        EXPECT_EQ(window, nullptr);
    }
};

// The ID is raised by one in the resource, so the list is still in the tree but is not found under
// the ID the window looks for.
TEST_F(FileTypeWindowTree, AMissingNameListIsRefused)
{
    ExpectRefused(QMPartIDToken(QMFileTypeNameListID), QMPartIDToken(QMFileTypeNameListID + 1),
                  258);
}

// Here only a button is missing, and that is enough to refuse the window, unlike the COMP form,
// which opens without one of its fields.
TEST_F(FileTypeWindowTree, AMissingDeleteExtensionButtonIsRefused)
{
    ExpectRefused(QMPartIDToken(QMFileTypeDeleteExtensionID),
                  QMPartIDToken(QMFileTypeDeleteExtensionID + 1), 285);
}

// Only the class name of the tree is replaced, so what is refused is the kind of window made and
// not a part missing from it.
TEST_F(FileTypeWindowTree, ATreeOfAnotherClassIsRefused)
{
    ExpectRefused("ClsN \"TQMFileTypeEditorWindow\"", "ClsN \"TKFNodePart\"", 227);
}

} // namespace qmfiletypeeditortest
