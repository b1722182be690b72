// The COMP editor through its document: a record laid out field by field fills the
// form and goes back byte for byte, a long name is cut, typing marks the resource at
// once, a field still being typed into is saved at closing, the caller's bytes stay the
// caller's, a short record opens no window, and a save through failing writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "controls/KFEditTextPart.h"
#include "editors/forms/QMCOMPEditor.h"
#include "support/KFTestApplication.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmcompeditortest {

using namespace qmtest;
using records::BE32;
using records::Cat;
using records::Code;
using records::Field;
using records::Raw;

const uint32_t kCOMP = Code("COMP");
constexpr int16_t kID = 128;

// The default record. A test changes only the members it is about, so its expected bytes differ
// from the loaded ones in nothing else.
struct Fields {
    std::string family = "regi", klass = "Tool", name = "Brush tool", properties = "Hidden";
    // Four different bytes, so a value read or written in the wrong byte order would not compare
    // equal.
    int32_t version = 0x01020304;
    std::string shortText = "1.2", description = "Paints with the brush.";
    int32_t recordVersion = 7;
};

// Joins the fields in their stored order, which is also the order of the form's field indexes 0 to
// 7. Texts go into fields of a fixed capacity and numbers are big-endian, so the record has one
// size whatever the texts hold.
Bytes Record(const Fields& f)
{
    return Cat({Raw(f.family), Raw(f.klass), Field(63, f.name), Field(63, f.properties),
                BE32(uint32_t(f.version)), Field(31, f.shortText), Field(255, f.description),
                BE32(uint32_t(f.recordVersion))});
}

// A second resource of another type stands beside the record, so the file holds more than what the
// editor rewrites.
ResourceFileBuilder File(const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(kCOMP, kID, bytes);
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}

class COMPEditor : public QMEditorRoundTrip {
protected:
    // Can be null when the editor has no window of this class; OpenForm checks that once, and the
    // other helpers then use the window without asking.
    static TQMCOMPWindow* Form(QMEditor* editor) { return EditorWindow<TQMCOMPWindow>(editor); }
    static TKFEditTextPart* FieldPart(QMEditor* editor, uint32_t index)
    {
        return dynamic_cast<TKFEditTextPart*>(Form(editor)->GetField(index));
    }
    static std::string Text(QMEditor* editor, uint32_t index)
    {
        return KFText(FieldPart(editor, index)->GetText());
    }
    // The text as the field's editing reports it: its text, then its message 5.
    static void Set(QMEditor* editor, uint32_t index, const std::string& text)
    {
        FieldPart(editor, index)->SetValueAsString(TKRDynamicString(text.c_str()), false);
        FieldPart(editor, index)->BroadcastValueChanged();
    }
    // Sends the key straight to the field's own handler, so the test does not depend on how a
    // window would route the event.
    static void Key(TKFEditTextPart* field, int16_t key)
    {
        TKRPlatformEvent event;
        event.kind = 19;
        event.character = key;
        field->HandleCommandKey(&event);
    }
    QMEditor* OpenForm(const Bytes& bytes)
    {
        // GoogleTest's ASSERT macros need a function returning void, so the checks here are
        // EXPECTs and a null result lets the test stop itself.
        EXPECT_NE(OpenFile(File(bytes)), nullptr);
        QMEditor* editor = OpenEditor(kCOMP, kID);
        EXPECT_NE(Form(editor), nullptr) << std::hex << lastError;
        return Form(editor) ? editor : nullptr;
    }
};

TEST_F(COMPEditor, ARecordFillsTheFieldsAndSavesBackItsBytes)
{
    const Bytes record = Record(Fields());
    // Checks the test's own layout against the size the program uses before anything is compared
    // with it.
    ASSERT_EQ(record.size(), KRCOMPRecordBytes);
    QMEditor* editor = OpenForm(record);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(dynamic_cast<QMCOMPEditor*>(editor), nullptr);
    // The field returns its four characters as a signed number, hence the cast of the expected
    // code.
    EXPECT_EQ(FieldPart(editor, 0)->GetFourCharValue(), int32_t(Code("regi")));
    EXPECT_EQ(FieldPart(editor, 1)->GetFourCharValue(), int32_t(Code("Tool")));
    EXPECT_EQ(Text(editor, 2), "Brush tool");
    EXPECT_EQ(Text(editor, 3), "Hidden");
    EXPECT_EQ(FieldPart(editor, 4)->GetValueAsInt32(), 0x01020304);
    EXPECT_EQ(Text(editor, 5), "1.2");
    EXPECT_EQ(Text(editor, 6), "Paints with the brush.");
    EXPECT_EQ(FieldPart(editor, 7)->GetValueAsInt32(), 7);
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "loading changes nothing";
    uint32_t size = 0;
    // GetData returns a block the caller has to free, together with its size.
    void* bytes = Form(editor)->GetData(size);
    EXPECT_EQ(BytesOf(bytes, size), record);
    KRFree(bytes);
}

TEST_F(COMPEditor, EditedFieldsGoRoundTheTripAndALongNameIsCut)
{
    Fields edited;
    // The name field holds 63 characters, so of the 70 entered below the first 63 are expected
    // back.
    edited.name = std::string(63, 'n');
    edited.description = "Another one.";
    edited.recordVersion = 12;
    RoundTrip(
        File(Record(Fields())), kCOMP, kID,
        [&](QMEditor* editor) {
            Set(editor, 2, std::string(70, 'n'));
            Set(editor, 6, "Another one.");
            // The number fields are set by value and then broadcast, the same two steps Set takes
            // for a text.
            FieldPart(editor, 7)->SetValueAsInt32(12, false);
            FieldPart(editor, 7)->BroadcastValueChanged();
            EXPECT_GT(editor->GetChangeCount(), 0u);
        },
        Record(edited));
}

TEST_F(COMPEditor, TypingMarksTheResourceChangedAtOnce)
{
    QMEditor* editor = OpenForm(Record(Fields()));
    ASSERT_NE(editor, nullptr);
    TKFEditTextPart* field = FieldPart(editor, 5);
    // The field gets the focus and an empty selection behind its last character, so the key
    // appends to "1.2" instead of replacing it.
    field->BecomeFirstResponder();
    const uint32_t end = field->GetText().GetCharCount();
    field->SetSelection(end, end, end, false);
    // No broadcast follows here, unlike in Set: the change count has to rise from the typing
    // alone.
    Key(field, 'b');
    Perform();
    EXPECT_GT(editor->GetChangeCount(), 0u) << "before the field is left";
    EXPECT_EQ(Text(editor, 5), "1.2b");
    // Closed while the field still has the focus: its text is saved.
    ASSERT_TRUE(CloseEditor(editor));
    // The editor is already closed, so what is saved can only be what closing handed to the
    // document.
    Save();
    CloseDocument();
    Fields saved;
    saved.shortText = "1.2b";
    EXPECT_EQ(Stored(kCOMP, kID), Record(saved));
}

TEST_F(COMPEditor, LoadingLeavesTheCallersBytesToTheCaller)
{
    QMEditor* editor = OpenForm(Record(Fields()));
    ASSERT_NE(editor, nullptr);
    const Bytes record = Record(Fields());
    // The block comes from the same allocator that KRFree serves. Had LoadData freed it, the
    // comparison below would see changed bytes.
    auto* block = static_cast<uint8_t*>(KRAllocate(record.size()));
    std::memcpy(block, record.data(), record.size());
    // A second load into a form that is already filled, this time from a block the test owns.
    Form(editor)->LoadData(block, uint32_t(record.size()));
    // A freed pool block is filled with the free pattern: these bytes must stand.
    EXPECT_EQ(BytesOf(block, uint32_t(record.size())), record);
    KRFree(block);
    // Opened again through the node, which frees its own bytes after loading.
    ASSERT_TRUE(CloseEditor(editor));
    editor = OpenEditor(kCOMP, kID);
    ASSERT_NE(Form(editor), nullptr);
    EXPECT_EQ(Text(editor, 2), "Brush tool");
    ASSERT_TRUE(CloseEditor(editor));
    CloseDocument();
    // No Save is called in this test, so the file has to hold the record it was made with.
    EXPECT_EQ(Stored(kCOMP, kID), record);
}

TEST_F(COMPEditor, AShortRecordOpensNoWindow)
{
    Bytes record = Record(Fields());
    // The description alone has room for 255 characters, so 200 bytes cannot hold a whole record.
    record.resize(200);
    // Writing and opening are separate steps here so that the file's bytes can be taken before the
    // document touches them.
    WriteFile(File(record));
    const std::string before = FileBytes();
    ASSERT_NE(OpenWritten(), nullptr);
    EXPECT_EQ(OpenEditor(kCOMP, kID), nullptr);
    EXPECT_EQ(lastError, KRErrBadFormat);
    // The refused editor must not stay registered for the resource, or a later opening would find
    // it.
    EXPECT_EQ(OpenEditorOf(kCOMP, kID), nullptr);
    CloseDocument();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(COMPEditor, AFailingSaveLeavesTheFile)
{
    // Emptying the properties, which hold "Hidden", gives the save a real difference to write.
    ExpectFailingSavesLeaveTheFile(File(Record(Fields())), kCOMP, kID,
                                   [&](QMEditor* editor) { Set(editor, 3, ""); });
}

// ---- the window's part tree

class COMPWindowTree : public ApplicationTest {
protected:
    // The editor's window made from 'Wind' 12015 with one text replaced.
    RaisedError MakeWindow(const std::string& from, const std::string& to,
                           TKRCountedPtr<TQMEditorWindow>& window)
    {
        // Starts from the program's own window resource and changes one text, so the tree differs
        // from a working one in just that place.
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(Code("Wind"), QMCOMPWindowID, from, to);
        EXPECT_FALSE(record.empty());
        b.Add(Code("Wind"), QMCOMPWindowID, record);
        OpenResources(b);
        // The editor gets null for its first two arguments, as only the making of the window is
        // tested.
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMCOMPEditor(nullptr, nullptr, TKRDynamicString("COMP 1")));
        // Raised runs the call and returns what it raised, with the code KRNoErr when nothing was.
        return Raised([&] { editor->CreateEditorWindow(window); });
    }
    TKRCountedPtr<QMEditor> editor;
};

TEST_F(COMPWindowTree, ATreeOfAnotherClassIsRefused)
{
    TKRCountedPtr<TQMEditorWindow> window;
    const RaisedError raised = MakeWindow("ClsN \"TQMCOMPWindow\"", "ClsN \"TKFNodePart\"", window);
    EXPECT_EQ(raised.code, KRErrBadParameter);
    // Source and line are compared besides the code, so the same error raised by another check
    // would not pass.
    EXPECT_EQ(raised.source, QMCOMPEditorSourcePath);
    EXPECT_EQ(raised.line, 117);
    EXPECT_EQ(window, nullptr);
}

// Moving the name field's ID by one makes the form miss it. Unlike a wrong class this does not
// stop the window from being made, but the form then neither fills nor reads its fields.
TEST_F(COMPWindowTree, WithAFieldMissingNothingIsFilledAndAnEmptyRecordIsSaved)
{
    TKRCountedPtr<TQMEditorWindow> window;
    ASSERT_EQ(MakeWindow(QMPartIDToken(QMCOMPNameID), QMPartIDToken(QMCOMPNameID + 1), window).code,
              KRNoErr);
    ASSERT_NE(window, nullptr);
    auto* form = dynamic_cast<TQMCOMPWindow*>(window.Get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetField(2), nullptr);
    const Bytes record = Record(Fields());
    window->LoadData(record.data(), uint32_t(record.size()));
    // Field 6 exists and the record has a description for it, yet it stays empty: one missing
    // field keeps the others from being filled.
    EXPECT_TRUE(dynamic_cast<TKFEditTextPart*>(form->GetField(6))->GetText().IsEmpty())
        << "no field filled";
    uint32_t size = 0;
    void* bytes = window->GetData(size);
    // The saved record keeps its full size with zero in every byte, so its length is right even
    // without any values.
    EXPECT_EQ(BytesOf(bytes, size), Bytes(KRCOMPRecordBytes, 0));
    KRFree(bytes);
    window->Close();
}

} // namespace qmcompeditortest
