// Creating and opening documents through the application: untitled documents, one
// document per visible file, the failures that leave no document listed, the waiting
// opening, the open dialog with its types and the file object it starts from.
#include <gtest/gtest.h>

#include <functional>

#include "support/KFDocumentTestSupport.h"
#include "KRFileTypeList.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRScriptedFileDialog.h"

namespace {

// The tests reach document creation and opening through these wrappers, which pass straight to the
// base fixture's NewHeld and OpenHeld and hand back raw pointers. Tests can therefore compare
// documents by identity, for example to tell a reused document from a second one on the same file.
class OpeningDocuments : public DocumentTest {
protected:
    TKFDocument* Open(const std::string& name, bool visible, bool asCopy = false)
    {
        return OpenHeld(name, visible, asCopy);
    }
    TKFDocument* New() { return NewHeld(); }
    static std::string NameOf(TKFDocument* document)
    {
        // The name comes back through an out parameter and is copied by its byte length, so the
        // std::string does not depend on a terminating zero.
        TKRString255 name;
        document->GetName(name);
        return std::string(name.GetCString(), name.GetByteLength());
    }
};

TEST_F(OpeningDocuments, NewDocumentsAreNumberedNamedLinkedAndListed)
{
    TKFDocument* first = New();
    TKFDocument* second = New();
    EXPECT_EQ(NameOf(first), "Untitled 1");
    EXPECT_EQ(NameOf(second), "Untitled 2");
    // A document made by New carries the command that created it as its kind.
    EXPECT_EQ(first->GetKind(), static_cast<uint32_t>(KFNewDocumentCommand));
    EXPECT_EQ(first->GetNextResponderPtr(), app.Get());
    // This has to be an ASSERT, because the next check reads entry 0 of the list.
    ASSERT_EQ(KFCountDocuments(), 2u);
    EXPECT_EQ(KFGetDocument(0), first);
    EXPECT_EQ(app->made[0]->windowsCreated, 1);
    EXPECT_EQ(app->kinds, std::vector<int32_t>({KFNewDocumentCommand, KFNewDocumentCommand}));
}

TEST_F(OpeningDocuments, AVisibleFileOpensOnceAndAHiddenOpeningMakesAnotherDocument)
{
    // The file must exist with its signature in front, since this test follows the opening through
    // to the reading of the content.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R.txt", kSignature + "text\r\n"));
    TKFDocument* first = Open("R.txt", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NameOf(first), "R.txt");
    EXPECT_TRUE(first->IsOpenedVisibly());
    EXPECT_EQ(app->made[0]->contentReads, 1);

    TKFDocument* again = Open("R.txt", true);
    EXPECT_EQ(again, first) << "the open document comes forward";
    EXPECT_EQ(app->made.size(), 1u) << "nothing made";
    EXPECT_EQ(app->made[0]->contentReads, 1) << "nothing read again";

    // A hidden opening does not look for the document already open on R.txt. It makes a second
    // one, so made grows from 1 to 2 and both are listed.
    TKFDocument* hidden = Open("R.txt", false);
    EXPECT_NE(hidden, first);
    EXPECT_FALSE(hidden->IsOpenedVisibly());
    EXPECT_EQ(app->made.size(), 2u);
    EXPECT_EQ(app->made[1]->windowsCreated, 0) << "no windows for a hidden document";
    EXPECT_EQ(KFCountDocuments(), 2u);
}

TEST_F(OpeningDocuments, WithoutADocumentFactoryNewAndOpenFailWithTheirCodes)
{
    // The file exists so that Open fails for want of a document and not for want of a file, which
    // has a code of its own.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R.txt", "x"));
    app->makesDocuments = false;
    // New and Open report different codes for the same cause, so callers can tell which of the two
    // operations failed.
    EXPECT_EQ(static_cast<uint32_t>(CodeOf([&] { New(); })), 0x80010005u);
    EXPECT_EQ(static_cast<uint32_t>(CodeOf([&] { Open("R.txt", true); })), 0x80017539u);
    EXPECT_EQ(KFCountDocuments(), 0u);
    try {
        // The code was checked above; this second call is there to look at the source name and
        // line the exception carries.
        New();
    } catch (const TKRException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFApplication");
        EXPECT_EQ(e.GetLine(), 3854);
    }
}

TEST_F(OpeningDocuments, FailedOpeningsAndCreationsLeaveNoDocumentListed)
{
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R.txt", kSignature + "text\r\n"));
    // These counted pointers are for the application to keep failed documents in, so that made[0]
    // and made[1] can still be asked whether they are closed after the call has raised.
    std::vector<TKRCountedPtr<TKFDocument>> failed;
    app->keep = &failed;
    // The missing file is noticed before any document is made, so there is nothing to close in
    // this case.
    EXPECT_EQ(static_cast<uint32_t>(CodeOf([&] { Open("gone.txt", true); })), 0x8001002Bu);
    EXPECT_TRUE(app->made.empty()) << "a missing file makes no document";

    // The file is present now, so the opening gets as far as making a document and fails while
    // reading it. The error set here must reach the caller unchanged.
    app->failRead = KRErrBadFormat;
    EXPECT_EQ(CodeOf([&] { Open("R.txt", true); }), KRErrBadFormat);
    ASSERT_EQ(app->made.size(), 1u);
    EXPECT_TRUE(app->made[0]->IsClosed()) << "the half-made document is closed";
    EXPECT_EQ(KFCountDocuments(), 0u);
    // The read error is switched off again so that the next failure can only come from creating
    // the windows.
    app->failRead = KRNoErr;

    app->failCreateWindows = KRErrOutOfMemory;
    EXPECT_EQ(CodeOf([&] { New(); }), KRErrOutOfMemory);
    ASSERT_EQ(app->made.size(), 2u);
    EXPECT_TRUE(app->made[1]->IsClosed());
    // Closing after the failure must not leave the new document looking edited.
    EXPECT_EQ(app->made[1]->GetChangeCount(), 0u);
    EXPECT_EQ(KFCountDocuments(), 0u);
    EXPECT_FALSE(app->IsOpeningDocument()) << "cleared also after a failure";
    // The application points at a local vector, so the pointer is taken back before that vector
    // goes out of scope.
    app->keep = nullptr;
    failed.clear();
}

TEST_F(OpeningDocuments, AnOpeningHeldBackWithNoThreadToEndItFailsInsteadOfWaiting)
{
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R.txt", "x"));
    // Raising the flag by hand stands for another opening in progress. No other thread is there to
    // lower it, so waiting would never end and Open has to raise instead.
    app->SetOpeningDocument(true);
    EXPECT_EQ(CodeOf([&] { Open("R.txt", true); }), KRErrWrongState);
    EXPECT_TRUE(app->made.empty());
    EXPECT_TRUE(app->IsOpeningDocument()) << "another opening's flag is not this one's to clear";
    // The failed Open left the flag as it found it, so the test lowers what it raised.
    app->SetOpeningDocument(false);
}

TEST_F(OpeningDocuments, TheFileToOpenStartsInTheOpenFolderAndNothingIsWrittenOnTheDisk)
{
    app->fCreator = 0x51554C4C; // 'QULL'
    TKRCountedPtr<IKRFile> file;
    // The file object is made by the call and returned through the counted pointer, which starts
    // out empty.
    app->PrepareFileToOpen(KFOpenDocumentCommand, file);
    ASSERT_NE(file, nullptr);
    TKRFileInfo info;
    ASSERT_EQ(file->GetInfo(info), KRNoErr);
    EXPECT_EQ(info.creator, 0x51554C4Cu) << "the creator is in the object";
    TKRDynamicString folder, expected;
    // The path of the prepared file is the open folder itself, with no file name added to it.
    file->GetPathName(folder);
    app->GetOpenFolderPath(expected);
    EXPECT_EQ(std::string(folder.GetCString()), std::string(expected.GetCString()));

    // The factory is put in place only now, so it records just the file made by the second
    // PrepareFileToOpen. That call makes a new object although the pointer already holds one.
    KRFailingFileFactory files;
    app->PrepareFileToOpen(KFOpenDocumentCommand, file);
    ASSERT_EQ(files.made.size(), 1u);
    // The creator is set on the object in memory; carrying it through to the disk would show up
    // here as an info write.
    EXPECT_EQ(files.InfoWrites(), 0u) << "the open folder on the disk is not ours to write";
}

// The open dialog with the application's types ('FTYP' 1000: text and notes).
class OpenDialog : public OpeningDocuments {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the code below uses both tmp and app.
        OpeningDocuments::SetUp();
        ResourceFileBuilder builder;
        builder.Add(0x46545950, 1000,
                    {0, 2,   'T', 'E', 'X', 'T', 'T', 'e', 'x', 't', 0,   0,   0,   0,
                     1, 't', 'x', 't', 0,   'N', 'O', 'T', 'E', 'N', 'o', 't', 'e', 's',
                     0, 0,   0,   0,   2,   'n', 't', 0,   't', 'x', 't', 0});
        TKRResourceFile* types = KROpenResourceImage(tmp / "types.rsrc", builder.Build());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its types.
        ASSERT_NE(types, nullptr);
        app->SetResourceFiles(types);
    }
};

TEST_F(OpenDialog, AChosenFileOfOneTypeOpensWithItAndTheFilterIsRememberedPerCommand)
{
    KRScriptedFileDialog dialogs;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "a.nt", "x"));
    // The answer is scripted before the dialog is shown: the path to return and the filter that
    // counts as selected.
    dialogs.Choose(tmp / "a.nt", 0x4E4F5445); // the notes filter
    TKRCountedPtr<IKRFile> file;
    uint32_t type = 0;
    EXPECT_TRUE(app->ChooseFileToOpen(KFOpenDocumentCommand, file, type, TKRDynamicString("Pick")));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(type, 0x4E4F5445u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(dialogs.shown[0].save);
    EXPECT_EQ(dialogs.shown[0].prompt, "Pick");
    EXPECT_EQ(dialogs.shown[0].typeCount, 2u);
    // Nothing has been remembered for the command yet, so the dialog starts at all types.
    EXPECT_EQ(dialogs.shown[0].initialType, KRAnyFileType);
    uint32_t remembered = 0;
    app->GetCommandFileType(KFOpenDocumentCommand, remembered);
    EXPECT_EQ(remembered, 0x4E4F5445u);

    // The next time the dialog starts at that filter; a cancel empties the file.
    dialogs.Cancel();
    // The file still holds the earlier choice when this call starts, which is what makes the null
    // check after it meaningful.
    EXPECT_FALSE(app->ChooseFileToOpen(KFOpenDocumentCommand, file, type, TKRDynamicString()));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(dialogs.shown[1].initialType, 0x4E4F5445u);

    // A remembered type the command's list no longer holds falls back to all types.
    app->SetCommandFileType(KFOpenDocumentCommand, 0x5A5A5A5A);
    dialogs.Cancel();
    // The result does not matter here; the call only has to show the dialog so that its initial
    // type can be read.
    app->ChooseFileToOpen(KFOpenDocumentCommand, file, type, TKRDynamicString());
    EXPECT_EQ(dialogs.shown[2].initialType, KRAnyFileType);
}

TEST_F(OpenDialog, AFileThatFitsSeveralTypesTakesTheFirstWhileThereIsNoTypeDialog)
{
    KRScriptedFileDialog dialogs;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "b.txt", "x"));
    // No filter is given with this choice, so the type has to be worked out from the file itself.
    dialogs.Choose(tmp / "b.txt");
    TKRCountedPtr<IKRFile> file;
    uint32_t type = 0;
    EXPECT_TRUE(app->ChooseFileToOpen(KFOpenDocumentCommand, file, type, TKRDynamicString()));
    EXPECT_EQ(type, kText);

    TKRFileTypeList none;
    // With an empty list no type can be found: the call returns false and resets type, which still
    // held kText, to KRAnyFileType. A null list also returns false and does not raise.
    EXPECT_FALSE(app->DetermineFileType(KFOpenDocumentCommand, &none, type));
    EXPECT_EQ(type, KRAnyFileType);
    EXPECT_FALSE(app->DetermineFileType(KFOpenDocumentCommand, nullptr, type));
}

TEST_F(OpenDialog, TheOptionsVerdictOfTheOpenDialogIsTheApplicationsFilter)
{
    KRScriptedFileDialog dialogs;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "c.txt", "x"));
    // The last argument makes the scripted dialog put the options query to the application and
    // record the answer as its verdict.
    dialogs.Choose(tmp / "c.txt", 0, true);
    TKRCountedPtr<IKRFile> file;
    uint32_t type = 0;
    EXPECT_TRUE(app->ChooseFileToOpen(KFOpenDocumentCommand, file, type, TKRDynamicString()));
    EXPECT_EQ(dialogs.shown[0].verdict, 2);

    // The filter's answers for the callback's query kinds.
    bool askAgain = false;
    EXPECT_EQ(app->OpenDialogFilter(1, KFOpenDocumentCommand, 0, 0, false, askAgain), 2);
    EXPECT_TRUE(askAgain);
    // The flag is cleared by hand so that the next check shows whether the call itself raises it
    // again.
    askAgain = false;
    EXPECT_EQ(app->OpenDialogFilter(1, KFOpenDocumentCommand, 0, 0, true, askAgain), 2);
    EXPECT_FALSE(askAgain) << "once done it asks no more";
    // Query kind 2 gets the answer 1, where kind 1 got 2 whether or not it was done.
    EXPECT_EQ(app->OpenDialogFilter(2, KFOpenDocumentCommand, 0, 0, false, askAgain), 1);
}

TEST_F(OpenDialog, TheSaveDialogIsTitledAndTheChosenFolderBecomesTheSaveFolder)
{
    KRScriptedFileDialog dialogs;
    dialogs.Choose(tmp / "saved.txt", 0);
    TKRCountedPtr<IKRFile> file;
    // Saving starts from a file object supplied by the caller, unlike opening, which fills an
    // empty pointer.
    KRNewPlatformFile(&file);
    TKRFileTypeList list;
    uint32_t type = kText;
    EXPECT_TRUE(app->ChooseFileToSave(KFSaveAsCommand, file, &list, type, nullptr, nullptr, nullptr,
                                      nullptr));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].save);
    TKRDynamicString folder;
    app->GetSaveFolderPath(folder);
    // Only the folder part is remembered: choosing saved.txt inside tmp leaves the path of tmp as
    // the save folder.
    EXPECT_EQ(std::string(folder.GetCString()), tmp.Path());
}

} // namespace
