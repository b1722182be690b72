// The text document: its window from the program's resource data, a file's bytes shown
// with CR line breaks and saved with CR LF and no signature, every byte kept, a save
// that fails part way, the change count while typing and after a save, Find, a window
// tree that lacks a part, and the application opening a text file and a resource file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "core/KFDocument.h"
#include "core/QMClassRegistrations.h"
#include "core/QMCreateDocuments.h"
#include "core/QMDocument.h"
#include "core/QMTextEditor.h"
#include "parts/KFPartRegistry.h"
#include "quillmark/core/QMDocumentTestSupport.h"
#include "quillmark/core/QMEditorRunSupport.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmtexteditortest {

using namespace qmtest;
using kfdialogoid::Key;
using kfdialogoid::Press;
using records::Code;

// The document with every change it is told of.
class RecordingTextEditor : public QMTextEditor {
public:
    // Takes the same file as the real document and adds only the record, so the tests below run
    // the editor's own open, save and close paths.
    explicit RecordingTextEditor(IKRFile* file) : QMTextEditor(file) {}
    void NoteChange(int32_t change) override
    {
        // Stored before the base class acts on it, so the list holds each reported value in order.
        // A count altered by SetChangeCount or cleared by a save leaves no entry here, which lets
        // the tests tell the two ways apart.
        changes.push_back(change);
        QMTextEditor::NoteChange(change);
    }
    std::vector<int32_t> changes;
};

// Built from the pointer and the byte length, not from a terminated string, so a zero byte inside
// the text survives the comparison.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

class TextDocument : public DocumentFixture {
protected:
    // The documents are closed and released before the base fixture is torn down, because they
    // have the fixture's application as next responder. Several tests have already closed theirs,
    // so CloseNow is called a second time on those.
    void TearDown() override
    {
        for (TKRCountedPtr<RecordingTextEditor>& document : texts)
            if (document)
                document->CloseNow();
        texts.clear();
        DocumentFixture::TearDown();
    }

    // The file written with the bytes and opened as the framework opens a document.
    RecordingTextEditor* OpenText(const std::string& bytes, const std::string& name = "notes.txt")
    {
        // The member path names the file opened last, and the tests read it back after a save. A
        // second call with the default name overwrites the first file.
        path = tmp / name;
        EXPECT_TRUE(KRWriteWholeFile(path, bytes));
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path.c_str(), false);
        TKRCountedPtr<RecordingTextEditor> document;
        TKRCountedPtrOut<RecordingTextEditor>(&document).AdoptNew(new RecordingTextEditor(file));
        // The responder is set before the file is read and the windows are made, and the document
        // is registered last, once it has its text and windows.
        document->SetNextResponder(app);
        document->OpenFile(Code("Text"), false);
        document->CreateWindows();
        document->RegisterDocument();
        // This counted reference keeps the returned raw pointer valid until TearDown, even after a
        // test closes the document itself.
        texts.push_back(document);
        return document;
    }
    static TKFEditTextPart* TextOf(QMTextEditor* document)
    {
        return document->GetTextWindow()->GetTextPart();
    }
    // A key typed into the text with the caret at the end, and its edit performed.
    void TypeAtEnd(QMTextEditor* document, int16_t character)
    {
        // The caret goes behind the last character, counted in characters rather than bytes.
        // Character 8 is a backspace, so typing it here removes the last character: "abcx" becomes
        // "abc".
        TKFEditTextPart* text = TextOf(document);
        const uint32_t end = text->GetText().GetCharCount();
        text->SetSelection(end, end, end, false);
        EXPECT_TRUE(Key(text, character)) << character;
        Perform();
    }
    void Perform()
    {
        // Performing an action may queue another, so the queue is run until it is empty. The limit
        // of 64 passes ends the test instead of hanging it if actions keep queueing new ones.
        for (int pass = 0; pass < 64 && app->fDeferredActions.GetCount() > 0; ++pass)
            app->RunDeferredActions();
    }
    std::vector<std::string> Folder() const { return tmp.Names(); }

    std::string path;
    std::vector<TKRCountedPtr<RecordingTextEditor>> texts;
};

TEST_F(TextDocument, LineEndsShowAsCRAndAreSavedAsCRLFWithoutSignature)
{
    struct Case {
        const char* what;
        std::string file;
    };
    // The same four lines in three forms. In the last, CR, CR LF and LF each count as one line
    // end, so "two\r\n\nthree" has two ends and an empty line between them, as in the other forms.
    const Case cases[] = {
        {"LF", "one\ntwo\n\nthree"},
        {"CR LF", "one\r\ntwo\r\n\r\nthree"},
        {"CR and a mix", "one\rtwo\r\n\nthree"},
    };
    for (const Case& c : cases) {
        RecordingTextEditor* document = OpenText(c.file);
        ASSERT_NE(document->GetTextWindow(), nullptr) << c.what;
        EXPECT_STREQ(document->GetTextWindow()->GetClassName(), "TQMTextEditorWindow");
        EXPECT_TRUE(document->GetTextWindow()->IsShown()) << c.what;
        TKRDynamicString title;
        document->GetTextWindow()->GetName(title);
        EXPECT_EQ(Text(title), "notes.txt") << "the file's name in the title's template";
        EXPECT_EQ(Text(TextOf(document)->GetText()), "one\rtwo\r\rthree") << c.what;
        EXPECT_EQ(Text(document->GetTextWindow()->GetLoadedText()), "one\rtwo\r\rthree");
        // Turning the line ends into CR while loading must not look like an edit, or a file merely
        // opened would ask to be saved.
        EXPECT_EQ(document->GetChangeCount(), 0u) << c.what;
        EXPECT_TRUE(document->ConvertsCodePage());
        // The save writes although the change count is 0: the LF file comes back with CR LF ends
        // without an edit.
        document->DoSave(KFSaveCommand);
        EXPECT_EQ(KRReadWholeFile(path), "one\r\ntwo\r\n\r\nthree") << c.what;
        document->CloseNow();
    }
}

TEST_F(TextDocument, EveryByteIsKeptAndSavedAsItWas)
{
    // The lengths are given because two of the strings hold zero bytes, at which a plain literal
    // would be cut off. The line ends present are all CR LF, so converting to CR and back must
    // restore the very same bytes.
    const std::string cases[] = {
        std::string("ab\0cd\r\nef\r\n", 11),
        // UTF-16 with its mark, no line end: one character before the fault.
        std::string("\xFF\xFEh\0i\0!\0", 8),
        std::string("caf\xE9 \x8E\xFF\r\n", 9),
    };
    for (const std::string& bytes : cases) {
        RecordingTextEditor* document = OpenText(bytes);
        std::string shown = bytes;
        // Each pass drops one LF, until no CR LF is left. The first case goes from 11 bytes to 9:
        // "ab\0cd\ref\r".
        for (size_t at; (at = shown.find("\r\n")) != std::string::npos;)
            shown.replace(at, 2, "\r");
        EXPECT_EQ(Text(TextOf(document)->GetText()), shown);
        document->DoSave(KFSaveCommand);
        EXPECT_EQ(KRReadWholeFile(path), bytes);
        document->CloseNow();
    }
}

TEST_F(TextDocument, AFileThatCannotBeReadIsRaisedAndNoTextIsShown)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName((tmp / "missing.txt").c_str(), false);
    // Built by hand instead of through OpenText, which would write the file first. It is put in
    // texts before the open that raises, so TearDown still closes it.
    TKRCountedPtr<RecordingTextEditor> document;
    TKRCountedPtrOut<RecordingTextEditor>(&document).AdoptNew(new RecordingTextEditor(file));
    texts.push_back(document);
    const RaisedError raised = Raised([&] { document->OpenFile(Code("Text"), false); });
    EXPECT_EQ(raised.code, KRErrFileNotFound);
    // The text part can be reached although CreateWindows was not called and the open failed, and
    // it must be empty.
    EXPECT_EQ(Text(TextOf(document)->GetText()), "");
    const RaisedError nullFile = Raised([&] { document->ReadFileItself(nullptr, 0); });
    // The line carried by the exception is part of the expected result here and in the tests
    // below. Moving these checks within the editor's source changes the number unless the line is
    // given there explicitly.
    EXPECT_EQ(nullFile.line, 67);
    const RaisedError nullTarget = Raised([&] { document->WriteFileItself(nullptr, 0); });
    EXPECT_EQ(nullTarget.line, 88);
    EXPECT_EQ(nullTarget.source, QMTextEditorSourcePath);
}

TEST_F(TextDocument, ASaveFailingPartWayLeavesTheOldFile)
{
    const std::string old = "kept\r\nas it was\r\n";
    RecordingTextEditor* document = OpenText(old);
    // One edit makes the count 1, so a failed save has a modified state to preserve as well as a
    // file.
    TypeAtEnd(document, 'x');
    ASSERT_EQ(document->GetChangeCount(), 1u);
    struct Step {
        const char* what;
        uint32_t write;
        uint32_t open;
    };
    // The numbers say which write or which open fails, counted from 1, with 0 for none. The second
    // open is tried as well, since a save that got past the first one has already begun its work.
    const Step steps[] = {{"the write", 1, 0}, {"the open", 0, 1}, {"the reopening", 0, 2}};
    for (const Step& step : steps) {
        {
            // The factory lives only in this inner block, so the checks below and the final save
            // work on files that no longer fail.
            KRFailingFileFactory files;
            files.failWriteAt = step.write;
            files.failOpenAt = step.open;
            EXPECT_THROW(document->DoSave(KFSaveCommand), TKRException) << step.what;
        }
        EXPECT_EQ(KRReadWholeFile(path), old) << step.what;
        EXPECT_EQ(Folder(), std::vector<std::string>{"notes.txt"}) << step.what;
        // The edit is still unsaved after a failure, so the count must stay at 1. Clearing it too
        // early would let the window close without asking, and the typed "x" would be lost.
        EXPECT_EQ(document->GetChangeCount(), 1u) << step.what;
    }
    document->DoSave(KFSaveCommand);
    EXPECT_EQ(KRReadWholeFile(path), old + "x");
    EXPECT_EQ(document->GetChangeCount(), 0u);
}

TEST_F(TextDocument, TypingAndDeletingACharacterIsNoChange)
{
    RecordingTextEditor* document = OpenText("abc\r\n");
    TypeAtEnd(document, 'x');
    // The first edit reports 23246 and the count goes to 1. The "y" reports nothing, as the window
    // has already counted itself as changed.
    EXPECT_EQ(document->changes, std::vector<int32_t>{23246});
    EXPECT_EQ(document->GetChangeCount(), 1u);
    TypeAtEnd(document, 'y');
    EXPECT_EQ(document->changes, std::vector<int32_t>{23246}) << "counted once";
    TypeAtEnd(document, 8);
    // After the first backspace the text is "abc\rx" and still differs from the loaded one. Only
    // the second restores "abc\r", and that reports 1101, which brings the count back to 0.
    TypeAtEnd(document, 8);
    EXPECT_EQ(Text(TextOf(document)->GetText()), "abc\r");
    EXPECT_EQ(document->changes, (std::vector<int32_t>{23246, 1101}));
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_TRUE(document->GetTextWindow()->CanClose()) << "clean: no question";
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(TextDocument, AnEditThatLeavesTheLoadedTextTakesBackNothingTheWindowDidNotCount)
{
    RecordingTextEditor* document = OpenText("abc");
    // Modified for another reason, as an opened copy is.
    document->SetChangeCount(1);
    TKFEditTextPart* text = TextOf(document);
    // Selects the "c" at 2 to 3, so the key replaces it with itself. The text equals the loaded
    // one after the edit, but the window had counted no change, so it must not take back the 1 set
    // above.
    text->SetSelection(2, 3, 3, false);
    EXPECT_TRUE(Key(text, 'c')) << "typed over the same character";
    Perform();
    EXPECT_EQ(Text(text->GetText()), "abc");
    EXPECT_TRUE(document->changes.empty());
    EXPECT_EQ(document->GetChangeCount(), 1u);
}

TEST_F(TextDocument, TypingAfterASaveIsAChangeAgainAndClosingAsks)
{
    RecordingTextEditor* document = OpenText("abc");
    TypeAtEnd(document, 'x');
    document->DoSave(KFSaveCommand);
    EXPECT_EQ(KRReadWholeFile(path), "abcx");
    EXPECT_EQ(document->GetChangeCount(), 0u);
    // A save makes the written text the one that later edits are compared with. Without that,
    // "abcx" would still differ from the opened "abc" and the window would count as changed.
    EXPECT_EQ(Text(document->GetTextWindow()->GetLoadedText()), "abcx") << "the saved text";
    EXPECT_FALSE(document->GetTextWindow()->IsChanged());

    TypeAtEnd(document, 'y');
    EXPECT_EQ(document->GetChangeCount(), 1u) << "the next edit counts";
    alerts.Script({1}); // Cancel
    EXPECT_FALSE(document->GetTextWindow()->CanClose());
    EXPECT_EQ(alerts.alerts.size(), 1u) << "the save question";
    // Removes the "y" and leaves "abcx", which is compared with the saved text and not with "abc"
    // as first opened. The save itself reported nothing, so the three recorded values come from
    // the two edits and this return.
    TypeAtEnd(document, 8);
    EXPECT_EQ(document->GetChangeCount(), 0u) << "back to the saved text";
    EXPECT_EQ(document->changes, (std::vector<int32_t>{23246, 23246, 1101}));
}

TEST_F(TextDocument, AChangeNotToldIsCountedWhenTheWindowIsAskedToClose)
{
    RecordingTextEditor* document = OpenText("abc");
    TKFEditTextPart* text = TextOf(document);
    // A value set tells no one.
    text->SetValueAsString(TKRDynamicString("abd"), false);
    EXPECT_TRUE(document->changes.empty());
    alerts.Script({1, 1}); // Cancel, twice
    EXPECT_FALSE(document->GetTextWindow()->CanClose());
    // A difference found only at closing is reported as 1, not as the 23246 of a typed edit.
    // Cancelling leaves it counted, so the second request asks again without reporting again.
    EXPECT_EQ(document->changes, std::vector<int32_t>{1});
    EXPECT_EQ(alerts.alerts.size(), 1u);
    EXPECT_FALSE(document->GetTextWindow()->CanClose());
    EXPECT_EQ(document->changes, std::vector<int32_t>{1}) << "counted once";
    EXPECT_EQ(alerts.alerts.size(), 2u);
    // Save: the answer when no script is left.
    EXPECT_TRUE(document->GetTextWindow()->CanClose());
    EXPECT_EQ(KRReadWholeFile(path), "abd");
}

TEST_F(TextDocument, FindSelectsTheNextOccurrenceCaseCounting)
{
    RecordingTextEditor* document = OpenText("\xC3\xA9 abc Abc\r\nabc!");
    TQMTextEditorWindow* window = document->GetTextWindow();
    TKFEditTextPart* text = TextOf(document);
    TKFEditTextPart* find = window->GetFindField();
    // Gives start, caret and end in that order. After a hit the caret stands at the end, as in 2,
    // 5, 5, and the next search goes on from there.
    auto selection = [&] {
        uint32_t start = 0, caret = 0, end = 0;
        text->GetSelection(start, caret, end);
        return std::vector<uint32_t>{start, caret, end};
    };
    // Starts behind the "é", so the first search has the space and then "abc" ahead of it.
    text->SetSelection(1, 1, 1, false);
    const std::vector<uint32_t> before = selection();
    Press(window, KFCode("Find"));
    EXPECT_EQ(selection(), before) << "an empty find field does nothing";

    find->SetValueAsString(TKRDynamicString("abc"), false);
    Press(window, KFCode("Find"));
    // "é" is one character of two bytes: "abc" starts at character 2.
    EXPECT_EQ(selection(), (std::vector<uint32_t>{2, 5, 5}));
    Press(window, KFCode("Find"));
    EXPECT_EQ(selection(), (std::vector<uint32_t>{10, 13, 13})) << "\"Abc\" is not it";
    // The last "abc" ends at 13 with only "!" behind it. The search does not wrap round to the hit
    // at 2, so the selection stays.
    Press(window, KFCode("Find"));
    EXPECT_EQ(selection(), (std::vector<uint32_t>{10, 13, 13})) << "a miss keeps the selection";
    EXPECT_TRUE(document->changes.empty()) << "finding changes no text";
}

TEST(TextWindowTree, AMissingPartIsRefusedWithItsLine)
{
    struct Case {
        uint32_t id;
        int32_t line;
    };
    const Case cases[] = {{QMTextEditorTextID, 123}, {QMTextEditorFindTextID, 126}};
    for (const Case& c : cases) {
        KRStartResourceFiles();
        KRTempFolder tmp;
        ResourceFileBuilder b;
        // The program's own window record with one part's ID raised by one. The record still
        // loads, but the lookup of the expected ID finds nothing, and each ID has its own line in
        // the refusal.
        const Bytes record = QMProgramResource(Code("Wind"), QMTextEditorWindowID,
                                               QMPartIDToken(c.id), QMPartIDToken(c.id + 1));
        ASSERT_FALSE(record.empty()) << c.line;
        b.Add(Code("Wind"), QMTextEditorWindowID, record);
        TKRResourceFile* file = KROpenResourceImage(tmp / "text.rsrc", b.Build());
        ASSERT_NE(file, nullptr);
        TKRCountedPtr<TKFLeafPart> part;
        const RaisedError raised = Raised([&] {
            QMLoadWithOwnClass(TKRDynamicString(TQMTextEditorWindow::kClassName), Code("Wind"),
                               QMTextEditorWindowID, part);
        });
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.source, QMTextEditorSourcePath);
        EXPECT_EQ(raised.line, c.line);
        EXPECT_EQ(part, nullptr);
        // The test deletes the resource file it opened before the temporary folder goes out of
        // scope, then starts the resource files afresh so the next case does not see this record.
        delete file;
        KRStartResourceFiles();
    }
}

class TextWindowOfAnotherClass : public ApplicationTest {};

TEST_F(TextWindowOfAnotherClass, IsNoTextDocument)
{
    ResourceFileBuilder b;
    // The same window record with its class name exchanged, so what loads is a plain windoid and
    // not the text editor's window. Creating the document must raise and leave the pointer null,
    // not hand out a document without its text window.
    const Bytes record =
        QMProgramResource(Code("Wind"), QMTextEditorWindowID, "ClsN \"TQMTextEditorWindow\"",
                          "ClsN \"TKFWindoidPart\"");
    ASSERT_FALSE(record.empty());
    b.Add(Code("Wind"), QMTextEditorWindowID, record);
    OpenResources(b);
    TKRCountedPtr<TKFDocument> document;
    const RaisedError raised = Raised([&] { QMCreateTextDocument(document, nullptr); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMTextEditorSourcePath);
    EXPECT_EQ(raised.line, 31);
    EXPECT_EQ(document, nullptr);
}

TEST(TextWindowClass, ItsOwnRegistrationIsTheOnlyOneAndOn)
{
    TKRArray<TClassRegistry*> found;
    // Looked up by name, the class must have exactly one registration and no alias. A second one
    // would leave open which factory builds the window from its record.
    KFFindClassRegistrations(TKRDynamicString("TQMTextEditorWindow"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_TRUE(found[0]->IsEnabled());
    EXPECT_EQ(QMFindClassAlias(TKRDynamicString("TQMTextEditorWindow")), nullptr);
    TKRCountedPtr<TKFLeafPart> part;
    found[0]->GetFactory()(&part);
    auto* window = dynamic_cast<TQMTextEditorWindow*>(part.Get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetKind(), KFWindoidKindDocument);
    // A part made straight from the factory belongs to no document, so the test closes it itself
    // before the reference goes.
    part->AsPart()->Close();
}

TEST_F(EditorRuns, ATextFileOpensAsATextDocumentAndAResourceFileAsAResourceDocument)
{
    Start();
    ASSERT_NE(app, nullptr);
    const std::string textPath = tmp / "table.txt";
    // The content looks like the token text of a record, yet it must open as plain text, with its
    // CR LF shown as CR.
    ASSERT_TRUE(KRWriteWholeFile(textPath, "Strg \"one\"\r\n"));
    ResourceFileBuilder b;
    b.Add(Code("STR#"), 128, Bytes{0, 0});
    const Bytes image = b.Build();
    const std::string resourcePath = tmp / "file.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(resourcePath, std::string(image.begin(), image.end())));

    TKRFileTypeList types;
    app->LoadFileTypes(KFOpenDocumentCommand, &types);
    std::vector<TKRCountedPtr<TKFDocument>> opened;
    for (const std::string& path : {textPath, resourcePath}) {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path.c_str(), false);
        TKRFileTypeList candidates;
        // Narrows the types of the Open command to those that fit this file. The list must not be
        // empty, as its first entry chooses the document's type below.
        KRGetFileTypeInfo(types, file, KRAnyFileType, &candidates);
        ASSERT_GT(candidates.GetCount(), 0u) << path;
        TKRCountedPtr<TKFDocument> document;
        app->OpenDocument(document, KFOpenDocumentCommand, file, candidates[0].firstCode, true,
                          false);
        ASSERT_NE(document, nullptr) << path;
        opened.push_back(document);
    }
    auto* text = dynamic_cast<QMTextEditor*>(opened[0].Get());
    ASSERT_NE(text, nullptr) << "a '.txt' opens as a text document";
    ASSERT_NE(text->GetTextWindow(), nullptr);
    EXPECT_TRUE(text->GetTextWindow()->IsShown());
    EXPECT_EQ(Text(text->GetTextWindow()->GetTextPart()->GetText()), "Strg \"one\"\r");
    EXPECT_NE(dynamic_cast<QMDocument*>(opened[1].Get()), nullptr)
        << "a resource file opens as a resource-file document";
    // This fixture keeps no list of documents to close, so the test closes both itself.
    for (TKRCountedPtr<TKFDocument>& document : opened)
        document->CloseNow();
}

} // namespace qmtexteditortest
