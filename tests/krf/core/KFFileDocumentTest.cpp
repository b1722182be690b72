// File documents on files in a temporary folder: saving without and with the dialog,
// saving a copy, reverting, stationery and temporary documents, the text encodings
// of the default reader and writer, the temporary names of a safe save, and a failure
// at every step of a save leaving the old file, the folder and the document as they
// were.
#include <gtest/gtest.h>

#include <functional>

#include "support/KFDocumentTestSupport.h"
#include "support/KFFailingSaveSteps.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRScriptedFileDialog.h"

namespace {

// A handler that reports its file as locked.
class LockedHandler : public TKFFileHandler {
public:
    using TKFFileHandler::TKFFileHandler;
    // The flag is ignored, so a save and a revert both meet KFErrFileLocked. The file on the disk
    // is not really locked, which lets the test go on to write it once the alert is confirmed.
    KRErr CheckAccess(bool) override { return KFErrFileLocked; }
};

class LockedDocument : public KFLineDocument {
public:
    // While the constructor of KFLineDocument runs, a virtual call cannot reach an override of
    // this class. The handler is therefore made again here, where CreateFileHandler resolves to
    // the version below; without this the document could not get a LockedHandler.
    explicit LockedDocument(IKRFile* file) : KFLineDocument(file) { RecreateFileHandler(); }
    TKFFileHandler* CreateFileHandler(IKRFile* file) override
    {
        return new LockedHandler(this, file);
    }
};

class FileDocuments : public DocumentTest {
protected:
    // A document opened visibly from a file in the folder holding the bytes.
    KFLineDocument* OpenWith(const std::string& name, const std::string& bytes)
    {
        // A function that returns a value cannot use ASSERT_TRUE, so a failed write is recorded
        // and the open is still tried.
        EXPECT_TRUE(KRWriteWholeFile(tmp / name, bytes));
        // The result is null when the opened document is no KFLineDocument, so a test checks the
        // pointer before relying on it.
        return dynamic_cast<KFLineDocument*>(OpenHeld(name, true));
    }
    KFLineDocument* NewUntitled() { return dynamic_cast<KFLineDocument*>(NewHeld()); }
    bool IsBoundTo(KFLineDocument* document, const std::string& name)
    {
        // The question is put with a file obtained from the path, so a test can ask about a name
        // without knowing the file object the document holds.
        return document->UsesFile(FileAt(tmp / name));
    }
};

// ---- saving

TEST_F(FileDocuments, SaveWritesTheOwnFileWithoutADialogAndLeavesNoTemporaryFile)
{
    // No choice is scripted. The object is here so that an unwanted question would show up in its
    // list.
    KRScriptedFileDialog dialogs;
    KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
    ASSERT_NE(document, nullptr);
    // The line comes without the signature in front and without the line end behind it; both are
    // put back when the document is written, as the bytes compared below show.
    EXPECT_EQ(document->line, "old");
    EXPECT_EQ(document->Name(), "R.txt");
    EXPECT_EQ(document->GetChangeCount(), 0u);

    document->Edit("new");
    document->DoSave(KFSaveCommand);
    EXPECT_TRUE(dialogs.shown.empty()) << "a bound file is saved without asking";
    EXPECT_EQ(KRReadWholeFile(tmp / "R.txt"), kSignature + "new\r\n");
    EXPECT_EQ(FolderContents(), std::vector<std::string>({"R.txt"}));
    EXPECT_EQ(document->GetChangeCount(), 0u);
    // The list gets one entry for each save, true when it wrote a copy. One plain save gives
    // {false}.
    EXPECT_EQ(document->written, std::vector<bool>({false}));
}

TEST_F(FileDocuments, SaveAsAndSaveACopyAskForANameAndOnlySaveAsRebindsTheDocument)
{
    KRScriptedFileDialog dialogs;
    KFLineDocument* document = NewUntitled();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Name(), "Untitled 1");
    document->Edit("first");

    // Save on an untitled document asks.
    dialogs.Choose(tmp / "A.txt");
    document->DoSave(KFSaveCommand);
    // The size is asserted because the next lines index the first entry.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].save);
    EXPECT_TRUE(dialogs.shown[0].hasOptionProc);
    EXPECT_TRUE(dialogs.shown[0].hasNameProc);
    EXPECT_EQ(document->Name(), "A.txt");
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_TRUE(IsBoundTo(document, "A.txt"));

    // A copy leaves the file, the name and the change count alone.
    document->Edit("second");
    // The choice has to be queued before the command, since DoSave asks for it while it runs.
    dialogs.Choose(tmp / "B.txt");
    document->DoSave(KFSaveACopyCommand);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(KRReadWholeFile(tmp / "B.txt"), kSignature + "second\r\n");
    EXPECT_EQ(KRReadWholeFile(tmp / "A.txt"), kSignature + "first\r\n");
    EXPECT_EQ(document->Name(), "A.txt");
    // The save to A.txt brought the count to 0 and the edit to 1. A copy does not count as saving
    // the document, so the 1 stays.
    EXPECT_EQ(document->GetChangeCount(), 1u);
    EXPECT_TRUE(IsBoundTo(document, "A.txt"));
    EXPECT_FALSE(IsBoundTo(document, "B.txt"));

    // Save As starts at the own file and moves the document.
    dialogs.Choose(tmp / "C.txt");
    document->DoSave(KFSaveAsCommand);
    ASSERT_EQ(dialogs.shown.size(), 3u);
    // The dialog starts at A.txt and not at B.txt, which shows that the copy in between did not
    // become the document's file.
    EXPECT_EQ(dialogs.shown[2].initialPath, tmp / "A.txt");
    EXPECT_EQ(document->Name(), "C.txt");
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_TRUE(IsBoundTo(document, "C.txt"));
    EXPECT_EQ(FolderContents(), std::vector<std::string>({"A.txt", "B.txt", "C.txt"}));
    // In order: Save, which asked for a name, then the copy, then Save As.
    EXPECT_EQ(document->written, std::vector<bool>({false, true, false}));
}

TEST_F(FileDocuments, ACancelledDialogStopsSilentlyAndChangesNothing)
{
    KRScriptedFileDialog dialogs;
    KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
    document->Edit("new");
    // The document has a file and would be saved without a question; this flag sends the plain
    // Save command to the dialog all the same.
    document->SetSaveAsOnly(true);
    dialogs.Cancel();
    // Cancelling the dialog ends the command without an error code, unlike cancelling the
    // read-only question in the next test, which ends with KRErrSilent.
    EXPECT_EQ(CodeOf([&] { document->DoSave(KFSaveCommand); }), KRNoErr);
    EXPECT_EQ(dialogs.shown.size(), 1u) << "save-as-only asks";
    // The flag outlives the cancelled save, so the next Save asks for a name again.
    EXPECT_TRUE(document->IsSaveAsOnly());
    EXPECT_EQ(document->GetChangeCount(), 1u);
    EXPECT_EQ(document->Name(), "R.txt");
    EXPECT_EQ(KRReadWholeFile(tmp / "R.txt"), kSignature + "old\r\n");
    EXPECT_EQ(FolderContents(), std::vector<std::string>({"R.txt"}));
}

TEST_F(FileDocuments, AReadOnlyChoiceAsksOnceAndIsClearedAndOverwrittenWhenConfirmed)
{
    KRScriptedFileDialog dialogs;
    KFRecordingAlertPresenter alerts;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "Locked.txt", "kept"));
    // The read-only attribute is set on a file the document has nothing to do with yet; the
    // question arises because the dialog's choice lands on it.
    ASSERT_TRUE(SetFileAttributesA((tmp / "Locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    KFLineDocument* document = NewUntitled();
    document->Edit("mine");

    alerts.Script({1}); // Cancel
    dialogs.Choose(tmp / "Locked.txt");
    // The cancel comes after a name was chosen, and the caller sees KRErrSilent. The document must
    // not have taken over the chosen name, which the checks below confirm.
    EXPECT_EQ(CodeOf([&] { document->DoSave(KFSaveAsCommand); }), KRErrSilent);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Locked.txt is read-only. Replace it?");
    EXPECT_EQ(KRReadWholeFile(tmp / "Locked.txt"), "kept");
    EXPECT_EQ(document->Name(), "Untitled 1");

    // Button 0 confirms the replacement, where button 1 above was Cancel.
    alerts.Script({0});
    dialogs.Choose(tmp / "Locked.txt");
    document->DoSave(KFSaveAsCommand);
    // The recorded alerts add up over the test: one from the cancelled try and one from this one,
    // so the file was asked about once each time.
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(KRReadWholeFile(tmp / "Locked.txt"), kSignature + "mine\r\n");
    // When the file is missing, GetFileAttributesA returns a value with all bits set, so this
    // check fails in that case too instead of passing by accident.
    EXPECT_EQ(GetFileAttributesA((tmp / "Locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(document->Name(), "Locked.txt");
}

TEST_F(FileDocuments, ALockedFileAsksBeforeSavingAndCancelStopsSilently)
{
    KFRecordingAlertPresenter alerts;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "L.txt", kSignature + "old\r\n"));
    TKRCountedPtr<KFLineDocument> document;
    // The document is built by hand because the test needs the class with the locked handler. It
    // does not go through OpenWith, so OpenFile and the final CloseNow are called here as well.
    TKRCountedPtrOut<KFLineDocument>(&document).AdoptNew(new LockedDocument(FileAt(tmp / "L.txt")));
    document->OpenFile(kText, false);
    document->Edit("new");

    alerts.Script({1});
    // Cancelling the question about a locked file ends with KRNoErr, and the old bytes stay on the
    // disk.
    EXPECT_EQ(CodeOf([&] { document->DoSave(KFSaveCommand); }), KRNoErr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "L.txt is locked; saving anyway?");
    EXPECT_EQ(KRReadWholeFile(tmp / "L.txt"), kSignature + "old\r\n");

    alerts.Script({0});
    document->DoSave(KFSaveCommand);
    EXPECT_EQ(KRReadWholeFile(tmp / "L.txt"), kSignature + "new\r\n");

    // A revert asks with its own action and goes on after the first button.
    alerts.Script({0});
    document->Edit("again");
    document->Revert();
    // The three alerts are those of the cancelled save, the confirmed save and the revert.
    ASSERT_EQ(alerts.alerts.size(), 3u);
    EXPECT_EQ(alerts.alerts[2].message, "L.txt is locked; reverting anyway?");
    // The revert brings back the line of the last confirmed save; the edit to "again" is lost.
    EXPECT_EQ(document->line, "new");
    document->CloseNow();
}

TEST_F(FileDocuments, SaveModeTwoWritesTheTargetInPlaceAndAFailureRemovesIt)
{
    KFLineDocument* document = OpenWith("D.txt", kSignature + "old\r\n");
    // In this mode the target itself is opened and written, with no temporary file that later
    // takes its place.
    document->GetFileHandler()->SetSaveMode(2);
    document->Edit("direct");
    document->DoSave(KFSaveCommand);
    EXPECT_EQ(KRReadWholeFile(tmp / "D.txt"), kSignature + "direct\r\n");
    EXPECT_EQ(FolderContents(), std::vector<std::string>({"D.txt"}));

    // The factory is set up after the good save, so the failure strikes the second save alone. Its
    // first write is the one that fails.
    KRFailingFileFactory files;
    files.failWriteAt = 1;
    document->Edit("broken");
    EXPECT_EQ(CodeOf([&] { document->DoSave(KFSaveCommand); }), KRErrDiskFull);
    // Writing in place leaves no old version to fall back on: after the failure D.txt is gone, and
    // the text lives on in the document alone. The SaveFailures tests below show the other way,
    // where the old file survives.
    EXPECT_TRUE(FolderContents().empty()) << "the partly written target goes";
    // The good save had set the count to 0, the edit made it 1, and the failed save leaves it so,
    // which keeps the document marked as unsaved.
    EXPECT_EQ(document->GetChangeCount(), 1u);
}

// ---- lifetime

// A document the caller still holds when the application closes goes later without
// touching the closed application: opened with its window or new and untitled.
TEST_F(FileDocuments, ADocumentReleasedAfterTheApplicationClosedGoesCleanly)
{
    ASSERT_NE(OpenWith("Late.txt", kSignature + "late\r\n"), nullptr);
    ASSERT_NE(NewUntitled(), nullptr);
    ASSERT_EQ(KFCountDocuments(), 2u);
    // The order matters: the application closes while the test still holds both documents, and
    // their last references go afterwards. Clearing the list first would test an ordinary close
    // instead.
    KFCloseTestApplication(app);
    held.clear();
    EXPECT_EQ(KFCountDocuments(), 0u);
    EXPECT_EQ(KFGetApplication(), nullptr);
}

// ---- encodings

TEST_F(FileDocuments, EveryWrittenFileStartsWithTheSignatureAlsoWithoutContent)
{
    KRScriptedFileDialog dialogs;
    // The plain base class is used here because it has no line to write, unlike KFLineDocument.
    // What ends up in the file is then the work of the default writer alone.
    TKRCountedPtr<TKFFileDocument> bare;
    TKFFileDocument::Create(nullptr, bare);
    bare->SetName(TKRDynamicString("Empty"));
    dialogs.Choose(tmp / "Empty.txt");
    bare->DoSave(KFSaveCommand);
    EXPECT_EQ(KRReadWholeFile(tmp / "Empty.txt"), kSignature);
    // This document was not put into the list of held documents, so the test closes it itself.
    bare->CloseNow();
}

TEST_F(FileDocuments, AFileWithoutTheSignatureReadsAsMacRomanAndOneWithItAsUTF8)
{
    struct Case {
        const char* label;
        std::string bytes;
        std::string line;
    };
    // The byte 8E is an e with an acute accent in Mac Roman, and C3 A9 is the same letter in
    // UTF-8. The first two files therefore differ in their bytes but must give the same line. The
    // third holds the signature and nothing else, which reads as an empty line.
    const Case cases[] = {
        {"Mac Roman", "caf\x8E\r\n", "caf\xC3\xA9"},
        {"UTF-8", kSignature + "caf\xC3\xA9\r\n", "caf\xC3\xA9"},
        {"UTF-8 only the signature", kSignature, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has a file of its own, E0.txt to E2.txt, because the documents of the earlier
        // cases are still open.
        KFLineDocument* document = OpenWith("E" + std::to_string(n++) + ".txt", c.bytes);
        ASSERT_NE(document, nullptr) << c.label;
        EXPECT_EQ(document->line, c.line) << c.label;
    }
}

// ---- revert, stationery, temporary documents

TEST_F(FileDocuments, RevertReadsTheFileAgainAndAMissingFileHasItsOwnCode)
{
    KFInstalledMemoryBar menus({KFInstalledMemoryBar::MenuOf(200, {KFRevertCommand})});
    KFLineDocument* document = OpenWith("V.txt", kSignature + "disk\r\n");
    document->Edit("memory");
    KRRefreshAllItemStates();
    document->DoUpdateCommands();
    EXPECT_TRUE(menus.bar->Enabled(KFRevertCommand)) << "modified and bound";

    // A different kind is set on purpose, so that the check below can see the revert put
    // KFOpenDocumentCommand in its place.
    document->SetKind(5000);
    document->Revert();
    EXPECT_EQ(document->line, "disk");
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_EQ(document->GetKind(), static_cast<uint32_t>(KFOpenDocumentCommand));

    document->Edit("memory");
    ASSERT_TRUE(DeleteFileA((tmp / "V.txt").c_str()));
    // The code has its top bit set, so it is compared as an unsigned number; as a signed one it
    // would be negative.
    EXPECT_EQ(static_cast<uint32_t>(CodeOf([&] { document->Revert(); })), 0x80017536u);

    KFLineDocument* untitled = NewUntitled();
    untitled->Edit("x");
    // The item was last seen enabled, for the other document. The states are refreshed before this
    // document is asked, so that the answer is its own.
    KRRefreshAllItemStates();
    untitled->DoUpdateCommands();
    EXPECT_FALSE(menus.bar->Enabled(KFRevertCommand)) << "modified without a file";
}

TEST_F(FileDocuments, StationeryAndCopiesOpenAsUntitledModifiedDocumentsThatAskForAName)
{
    KRScriptedFileDialog dialogs;
    app->stationeryType = 0x73746174; // 'stat'
    ASSERT_TRUE(KRWriteWholeFile(tmp / "S.txt", kSignature + "form\r\n"));
    struct Case {
        uint32_t type;
        bool asCopy;
    };
    // The same file is opened in two ways: by the stationery type without the copy flag, and as
    // ordinary text with it. Both must give the same kind of document.
    for (const Case& c : {Case{0x73746174, false}, Case{kText, true}}) {
        TKRCountedPtr<TKFDocument> opened;
        app->OpenDocument(opened, KFOpenDocumentCommand, FileAt(tmp / "S.txt"), c.type, true,
                          c.asCopy);
        held.push_back(opened);
        auto* document = dynamic_cast<KFLineDocument*>(opened.Get());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->line, "form");
        // Searching backwards from position 0 can match at the very start only, so this tests the
        // beginning of the name. The number behind it is left open.
        EXPECT_EQ(document->Name().rfind("Untitled ", 0), 0u) << document->Name();
        // The document counts as changed although nobody edited it, since its content has not been
        // saved under a name of its own.
        EXPECT_EQ(document->GetChangeCount(), 1u);
        EXPECT_FALSE(document->GetFileHandler()->HasFile());
        EXPECT_FALSE(IsBoundTo(document, "S.txt"));
        // The recorded dialogs add up over both rounds, so each round compares with its own
        // starting count: 0 in the first and 1 in the second.
        const size_t before = dialogs.shown.size();
        dialogs.Cancel();
        EXPECT_EQ(CodeOf([&] { document->DoSave(KFSaveCommand); }), KRNoErr);
        EXPECT_EQ(dialogs.shown.size(), before + 1) << "Save asks for a name";
    }
    // The second open of S.txt did not hand back the document of the first.
    EXPECT_EQ(KFCountDocuments(), 2u) << "a copy is a document of its own";
    EXPECT_EQ(KRReadWholeFile(tmp / "S.txt"), kSignature + "form\r\n");
}

TEST_F(FileDocuments, ATemporaryDocumentAsksForANameAndItsFileGoesAfterTheSaveOrTheClose)
{
    KRScriptedFileDialog dialogs;
    KFLineDocument* saved = OpenWith("T1.txt", kSignature + "one\r\n");
    KFLineDocument* closed = OpenWith("T2.txt", kSignature + "two\r\n");
    // The two documents take the two ways out: one is saved under a new name, the other is closed
    // unsaved.
    saved->SetFileTemporary(true);
    closed->SetFileTemporary(true);
    EXPECT_TRUE(saved->IsFileTemporary());
    ASSERT_NE(saved->GetTemporaryFile(), nullptr);

    saved->Edit("kept");
    dialogs.Choose(tmp / "Kept.txt");
    saved->DoSave(KFSaveCommand);
    EXPECT_EQ(dialogs.shown.size(), 1u) << "a temporary file is never saved in place";
    // Once the text is in Kept.txt the mark is gone, so that file is an ordinary one and is not
    // removed with the document.
    EXPECT_FALSE(saved->IsFileTemporary());
    EXPECT_EQ(saved->GetTemporaryFile(), nullptr);
    EXPECT_EQ(saved->Name(), "Kept.txt");

    closed->CloseNow();
    // T1.txt went with the save and T2.txt with the close.
    EXPECT_EQ(FolderContents(), std::vector<std::string>({"Kept.txt"}));

    // Without a handler there is no file to mark.
    EXPECT_EQ(CodeOf([&] { closed->SetFileTemporary(true); }), KRErrBadParameter);
}

// ---- temporary names

TEST_F(FileDocuments, TemporaryNamesSkipTakenNamesAndCutTheExtension)
{
    KFLineDocument* document = NewUntitled();
    TKFFileHandler* handler = document->GetFileHandler();
    const std::string longBase(200, 'b');
    struct Case {
        const char* target;
        std::vector<std::string> taken;
        std::string expected;
    };
    // The expected names fit a cut of four characters from the last dot on. R.txt loses .txt;
    // N.html loses .htm and keeps its final l, which gives Nl.tmp; plain has no dot and loses
    // nothing. When R.tmp and R0.tmp are taken, the number goes up to R1.tmp.
    const Case cases[] = {
        {"R.txt", {"R.tmp", "R0.tmp"}, "R1.tmp"},
        {"N.html", {}, "Nl.tmp"},
        {"plain", {}, "plain.tmp"},
        {"a.b.txt", {}, "a.b.tmp"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.taken)
            ASSERT_TRUE(KRWriteWholeFile(tmp / name, "x"));
        TKRDynamicString path;
        handler->MakeTemporaryFile(FileAt(tmp / c.target), path);
        EXPECT_EQ(KFText(path), tmp / c.expected) << c.target;
        // The taken names are removed again after each case, so they cannot disturb the next one
        // or the check for an empty folder.
        for (const std::string& name : c.taken)
            DeleteFileA((tmp / name).c_str());
    }
    EXPECT_TRUE(FolderContents().empty()) << "choosing a name creates nothing";
    // A null target ends with -1, the same code a save gives when no free name is left.
    EXPECT_EQ(CodeOf([&] {
                  TKRDynamicString path;
                  handler->MakeTemporaryFile(nullptr, path);
              }),
              -1);
}

TEST_F(FileDocuments, ABaseNameLongerThanTheRoomIsCutFromItsStart)
{
    KFLineDocument* document = NewUntitled();
    // Names this long need no folder on the disk: nothing is created.
    std::string base;
    // The letters run through the alphabet instead of repeating one, so a cut at the wrong end or
    // at the wrong place gives a different name.
    for (int i = 0; i < 250; ++i)
        base.push_back(static_cast<char>('a' + i % 26));
    TKRDynamicString path;
    document->GetFileHandler()->MakeTemporaryFile(FileAt("C:\\" + base + ".txt"), path);
    EXPECT_EQ(KFText(path), "C:\\" + base.substr(base.size() - 241) + ".tmp");
}

TEST_F(FileDocuments, SavingBesideTakenTemporaryNamesReplacesTheFileAndLeavesTheOthers)
{
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R.tmp", "a"));
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R0.tmp", "b"));
    KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
    // Nothing is set to fail. The factory is here to keep the file objects made during the save,
    // so they can be looked at afterwards.
    KRFailingFileFactory files;
    document->Edit("new");
    document->DoSave(KFSaveCommand);
    EXPECT_EQ(KRReadWholeFile(tmp / "R.txt"), kSignature + "new\r\n");
    // The dot sorts before the digit 0, which puts R.txt ahead of R0.tmp.
    EXPECT_EQ(FolderContents(), std::vector<std::string>({"R.tmp", "R.txt", "R0.tmp"}));
    bool wroteR1 = false;
    for (KRFailingFile* file : files.made) {
        TKRDynamicString path;
        file->GetPathName(path);
        // The name is read after the save has ended. An object counts when it took writes and now
        // names R.txt.
        wroteR1 = wroteR1 || (file->writes > 0 && KFText(path) == tmp / "R.txt");
    }
    EXPECT_TRUE(wroteR1) << "the written object ends naming the target";
}

TEST_F(FileDocuments, WhenEveryTemporaryNameIsTakenTheSaveFailsWithMinusOneAndWritesNothing)
{
    KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
    document->Edit("new");
    KRFailingFileFactory files;
    // Every name that is tried claims to exist, so the search for a free one runs out. The switch
    // is set after the document was opened, so the opening is not affected.
    files.claimExists = true;
    EXPECT_EQ(CodeOf([&] { document->DoSave(KFSaveCommand); }), -1);
    EXPECT_EQ(files.MostWrites(), 0u);
    EXPECT_EQ(KRReadWholeFile(tmp / "R.txt"), kSignature + "old\r\n");
    EXPECT_EQ(document->GetChangeCount(), 1u);
}

// ---- a failure at every step

class SaveFailures : public FileDocuments {
protected:
    // The old file is byte for byte as it was, no temporary file is left, and the
    // document is dirty under its name and still bound to its file.
    void ExpectUntouched(KFLineDocument* document, const std::string& step)
    {
        // The helper fits a test that opened R.txt with the line "old" and made exactly one edit,
        // because the bytes, the name and a change count of 1 are fixed here.
        EXPECT_EQ(KRReadWholeFile(tmp / "R.txt"), kSignature + "old\r\n") << step;
        EXPECT_EQ(FolderContents(), std::vector<std::string>({"R.txt"})) << step;
        EXPECT_EQ(document->GetChangeCount(), 1u) << step;
        EXPECT_EQ(document->Name(), "R.txt") << step;
        EXPECT_TRUE(IsBoundTo(document, "R.txt")) << step;
    }
};

TEST_F(SaveFailures, AFailedWriteOrOpenAtAnyStepKeepsTheOldFile)
{
    uint32_t writes = 0, opens = 0;
    {
        // A clean run counts the steps.
        KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
        KRFailingFileFactory files;
        document->Edit("a longer line than before");
        document->DoSave(KFSaveCommand);
        writes = files.MostWrites();
        opens = files.MostOpens();
        document->CloseNow();
    }
    // With no steps counted the loops below would run zero times and the test would pass without
    // checking anything.
    ASSERT_GE(writes, 1u);
    ASSERT_GE(opens, 2u) << "the stream's open and the reopening for the flush";
    for (int kind = 0; kind < 2; ++kind) {
        const uint32_t steps = kind == 0 ? writes : opens;
        for (uint32_t n = 1; n <= steps; ++n) {
            // The clean run left the long line in R.txt, so the old content is put back before
            // each round.
            ASSERT_TRUE(KRWriteWholeFile(tmp / "R.txt", kSignature + "old\r\n"));
            KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
            // A new factory for each round starts its counts again. It comes after the open, as in
            // the clean run, so step n means the same write or open in both.
            KRFailingFileFactory files;
            (kind == 0 ? files.failWriteAt : files.failOpenAt) = n;
            // The text must be the one of the clean run: the number of steps was counted for it.
            document->Edit("a longer line than before");
            const std::string step = (kind == 0 ? "write " : "open ") + std::to_string(n);
            EXPECT_NE(CodeOf([&] { document->DoSave(KFSaveCommand); }), 0x7FFFFFFF) << step;
            ExpectUntouched(document, step);
            document->CloseNow();
        }
    }
}

TEST_F(SaveFailures, AFailedFlushOrReplacementKeepsTheOldFile)
{
    for (int which = 0; which < 2; ++which) {
        KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
        FailingSaveSteps steps;
        (which == 0 ? steps.failFlush : steps.failReplace) = true;
        document->Edit("new");
        const KRErr code = CodeOf([&] { document->DoSave(KFSaveCommand); });
        EXPECT_EQ(code, which == 0 ? KRErrDiskFull : KRErrFileBusy);
        // The flush comes before the replacement. A failed flush leaves the count at 0, while a
        // failed replacement was tried once and counts as 1.
        EXPECT_EQ(steps.replaces, which == 0 ? 0 : 1) << "nothing replaced after a failed flush";
        ExpectUntouched(document, which == 0 ? "flush" : "replace");
        document->CloseNow();
    }
}

TEST_F(SaveFailures, AFullDiskAtTheLastWriteOfTheContentIsNoGoodSave)
{
    // The content stream's window is written out only when it closes: a failure
    // there must stop the save before the old file is replaced.
    KFLineDocument* document = OpenWith("R.txt", kSignature + "old\r\n");
    KRFailingFileFactory files;
    // The short line fits into the window, so the first write is also the last one.
    files.failWriteAt = 1;
    document->Edit("new");
    EXPECT_EQ(CodeOf([&] { document->DoSave(KFSaveCommand); }), KRErrDiskFull);
    ExpectUntouched(document, "last write");
}

} // namespace
