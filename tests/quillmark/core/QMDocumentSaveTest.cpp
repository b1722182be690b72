// Saving documents: Save As of an untitled document (type and creator of the new file),
// a cancelled one, one onto the document's own file, and Save As of a modified and an
// unmodified document leaving the original byte for byte; a save failing at every write,
// flush and replacement leaving the file byte for byte and the document modified; a
// write refused by another program's handle keeping all the work for the next save; a
// save that stopped halfway never reaching the file when the document closes without
// saving; and Save in an editor's window saving the whole file. Saved files are compared
// whole through the tests' own reader of the format.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "KRFileInfo.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRResourceMap.h"
#include "core/KFApplication.h"
#include "core/KFEventPump.h"
#include "core/QMEditor.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRScriptedFileDialog.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileReader.h"

#include "QMDocumentTestSupport.h"

using namespace qmtest;
using records::Code;

namespace {

// The resource writer's flush and replacement failing on request.
class FailingWriterFiles : public TKRResourceWriterFiles {
public:
    FailingWriterFiles() { KRSetResourceWriterFiles(this); }
    ~FailingWriterFiles() override { KRSetResourceWriterFiles(nullptr); }
    KRErr Flush(IKRFile* file) override
    {
        return failFlush ? KRErrDiskFull : TKRResourceWriterFiles::Flush(file);
    }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        return failReplace ? KRErrFileBusy : TKRResourceWriterFiles::Replace(target, replacement);
    }
    bool failFlush = false;
    bool failReplace = false;
};

// Another program holding the resource file open without sharing at the moment the
// written file is to take its place, through a real handle of the system.
class HeldTargetWriterFiles : public TKRResourceWriterFiles {
public:
    HeldTargetWriterFiles() { KRSetResourceWriterFiles(this); }
    ~HeldTargetWriterFiles() override { KRSetResourceWriterFiles(nullptr); }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        HANDLE held = INVALID_HANDLE_VALUE;
        if (hold) {
            TKRDynamicString path;
            target->GetPathName(path);
            held = CreateFileA(path.GetCString(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            heldOpen = held != INVALID_HANDLE_VALUE;
        }
        const KRErr err = TKRResourceWriterFiles::Replace(target, replacement);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        replaced.push_back(err);
        return err;
    }
    bool hold = true;
    bool heldOpen = false;
    std::vector<KRErr> replaced;
};

class DocumentSaves : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        AddCreator(Code("abcd"));
    }
    static ResourceFileBuilder Small()
    {
        ResourceFileBuilder b;
        b.Add(Code("abcd"), 1, {1, 1});
        b.AddNamed(Code("abcd"), 2, "two", {2}, QMAttributePreload);
        b.Add(Code("Othr"), 7, {7});
        return b;
    }
    // A change the document counts: resource 2 renamed.
    static void Change(QMDocument* document)
    {
        QMResourceDatabase* two = Find(WindowOf(document), Code("abcd"), 2);
        TKRDynamicString name("changed");
        two->SetName(&name);
        two->SetModified(true);
        document->NoteChange(QMInfoChange);
    }
    // The map of the document's file as it describes the disk, without the handles.
    static std::vector<uint8_t> MapWithoutHandles(TQMWindow* window)
    {
        uint8_t* map = window->GetResourceFile()->CopyMap();
        std::vector<uint8_t> out(map, map + KRResMapLength(map));
        KRFree(map);
        return out;
    }
    static std::string SaveFailedText(KRErr code)
    {
        return "Save failed with errror# " + std::to_string(code);
    }
};

} // namespace

TEST_F(DocumentSaves, AnUntitledDocumentAsksWhereAndWritesAResourceFile)
{
    QMDocument* document = Open("");
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    EXPECT_EQ(window->GetResourceFile(), nullptr);
    ASSERT_NE(window->AddResource(Code("abcd"), 5, 0, 3, nullptr, QMCopyBytes("\1\2\3", 3), true),
              nullptr);
    ASSERT_NE(window->AddResource(Code("abcd"), 6, 0, 0, nullptr, QMNewBytes(0), false), nullptr);
    EXPECT_GT(document->GetChangeCount(), 0u);

    KRScriptedFileDialog files;
    const std::string path = tmp / "saved.rsrc";
    files.Choose(path);
    document->DoSave(KFSaveCommand);
    ASSERT_EQ(files.shown.size(), 1u);
    EXPECT_TRUE(files.shown[0].save);
    EXPECT_EQ(files.shown[0].prompt, "Save As:");
    EXPECT_EQ(files.shown[0].initialType, Code("rsr "));
    EXPECT_NE(files.shown[0].initialPath.find("Untitled"), std::string::npos);
    EXPECT_EQ(files.shown[0].typeCount, 1u) << "the Save-As types";
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_NE(window->GetResourceFile(), nullptr) << "the new file is the document's";
    EXPECT_EQ(std::string(window->TKFWindoidPart::GetName().GetCString()), "saved.rsrc");

    // The file object carries the type and creator it was made with (this platform keeps
    // no such codes on the disk).
    ASSERT_NE(window->GetFile(), nullptr);
    TKRFileInfo info;
    ASSERT_EQ(window->GetFile()->GetInfo(info), KRNoErr);
    EXPECT_EQ(info.type, Code("rsr "));
    EXPECT_EQ(info.creator, Code("QLMR"));
    document->CloseNow();
    Listing expected;
    expected[{Code("abcd"), 5}] = {{1, 2, 3}, "", 0};
    expected[{Code("abcd"), 6}] = {{}, "", 0};
    EXPECT_EQ(ListFile(path), expected);
}

TEST_F(DocumentSaves, ACancelledSaveAsReportsNothing)
{
    QMDocument* document = Open("");
    ASSERT_NE(document, nullptr);
    WindowOf(document)->AddResource(Code("abcd"), 1, 0, 0, nullptr, QMNewBytes(0), false);
    KRScriptedFileDialog files;
    files.Cancel();
    document->DoSave(KFSaveAsCommand);
    EXPECT_EQ(files.shown.size(), 1u);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_GT(document->GetChangeCount(), 0u) << "still to be saved";
    EXPECT_EQ(WindowOf(document)->GetResourceFile(), nullptr);
}

TEST_F(DocumentSaves, SaveAsOntoItsOwnFileKeepsEveryResource)
{
    const std::string path = Write("own.rsrc", Small());
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    Change(document);
    KRScriptedFileDialog files;
    files.Choose(path);
    document->DoSave(KFSaveAsCommand);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(document->GetChangeCount(), 0u);
    document->CloseNow();
    Listing expected;
    expected[{Code("abcd"), 1}] = {{1, 1}, "", 0};
    expected[{Code("abcd"), 2}] = {{2}, "changed", QMAttributePreload};
    expected[{Code("Othr"), 7}] = {{7}, "", 0};
    EXPECT_EQ(ListFile(path), expected);
}

TEST_F(DocumentSaves, SaveAsToAnotherFileCopiesTheOpenOneAndSavesThere)
{
    const std::string path = Write("first.rsrc", Small());
    const std::string bytes = KRReadWholeFile(path);
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    Change(document);
    KRScriptedFileDialog files;
    const std::string other = tmp / "second.rsrc";
    files.Choose(other);
    document->DoSave(KFSaveAsCommand);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(QMCountOpenDocumentFiles(), 1u) << "the old file left the list";
    document->CloseNow();
    EXPECT_EQ(KRReadWholeFile(path), bytes) << "the old file is as it was";
    Listing expected;
    expected[{Code("abcd"), 1}] = {{1, 1}, "", 0};
    expected[{Code("abcd"), 2}] = {{2}, "changed", QMAttributePreload};
    expected[{Code("Othr"), 7}] = {{7}, "", 0};
    EXPECT_EQ(ListFile(other), expected);
}

TEST_F(DocumentSaves, SaveAsLeavesTheOriginalByteForByteAndLivesInTheNewFile)
{
    // A layout another writer made, and header bytes its program keeps: a rewrite of the
    // original would change both.
    ResourceFileBuilder b = Small();
    b.gapAfterHeader = 12;
    b.recordsReversed = true;
    b.headerReservedFill = 0x41;
    b.mapReserved = 0x0A0B0C0D;
    struct Case {
        const char* what;
        bool modified;
    } cases[] = {{"unmodified", false}, {"modified", true}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = Write("original" + std::to_string(n) + ".rsrc", b);
        const std::string before = KRReadWholeFile(path);
        QMDocument* document = Open(path);
        ASSERT_NE(document, nullptr) << c.what;
        if (c.modified)
            Change(document);
        KRScriptedFileDialog files;
        const std::string other = tmp / ("copy" + std::to_string(n++) + ".rsrc");
        files.Choose(other);
        document->DoSave(KFSaveAsCommand);
        EXPECT_TRUE(alerts.alerts.empty()) << c.what;
        EXPECT_EQ(document->GetChangeCount(), 0u) << c.what;
        EXPECT_EQ(KRReadWholeFile(path), before) << c.what << ": the original";
        // The document lives in the new file: a later edit goes there alone.
        Find(WindowOf(document), Code("Othr"), 7)->SetAttributes(QMAttributePurgeable);
        Find(WindowOf(document), Code("Othr"), 7)->SetModified(true);
        document->NoteChange(QMInfoChange);
        document->DoSave(KFSaveCommand);
        EXPECT_TRUE(alerts.alerts.empty()) << c.what;
        document->CloseNow();
        EXPECT_EQ(KRReadWholeFile(path), before) << c.what << ": the original, closed";

        ResourceEdits edits;
        if (c.modified)
            edits[{Code("abcd"), 2}] =
                MakeNamedReadResource(Code("abcd"), 2, "changed", {2}, QMAttributePreload);
        edits[{Code("Othr"), 7}] = MakeReadResource(Code("Othr"), 7, {7}, QMAttributePurgeable);
        EXPECT_TRUE(
            SavedWithOnly(ReadResourceFile(std::vector<uint8_t>(before.begin(), before.end())),
                          ReadResourceFileAt(other), edits))
            << c.what;
    }
}

TEST_F(DocumentSaves, ASaveFailingAtAnyStepLeavesTheFileAndTheDocumentModified)
{
    const std::string path = tmp / "fail.rsrc";
    uint32_t writes = 0;
    {
        // A clean run counts the writes.
        Write("fail.rsrc", Small());
        KRFailingFileFactory counting;
        QMDocument* document = Open(path);
        ASSERT_NE(document, nullptr);
        Change(document);
        document->DoSave(KFSaveCommand);
        EXPECT_EQ(document->GetChangeCount(), 0u);
        writes = counting.MostWrites();
        document->CloseNow();
    }
    ASSERT_GE(writes, 1u);
    struct Step {
        std::string what;
        uint32_t write;
        bool flush, replace;
    };
    std::vector<Step> steps;
    for (uint32_t n = 1; n <= writes; ++n)
        steps.push_back({"write " + std::to_string(n), n, false, false});
    steps.push_back({"flush", 0, true, false});
    steps.push_back({"replace", 0, false, true});
    for (const Step& step : steps) {
        Write("fail.rsrc", Small());
        const std::string before = KRReadWholeFile(path);
        KRFailingFileFactory failing;
        FailingWriterFiles writer;
        QMDocument* document = Open(path);
        ASSERT_NE(document, nullptr) << step.what;
        Change(document);
        alerts.alerts.clear();
        failing.failWriteAt = step.write;
        writer.failFlush = step.flush;
        writer.failReplace = step.replace;
        document->DoSave(KFSaveCommand);
        ASSERT_EQ(alerts.alerts.size(), 1u) << step.what;
        EXPECT_EQ(alerts.alerts[0].message.rfind("Save failed with errror# -", 0), 0u)
            << step.what << ": " << alerts.alerts[0].message;
        EXPECT_EQ(KRReadWholeFile(path), before) << step.what;
        EXPECT_GT(document->GetChangeCount(), 0u) << step.what;
        document->CloseNow();
        EXPECT_EQ(KRReadWholeFile(path), before) << step.what << ", closed";
    }
}

TEST_F(DocumentSaves, AWriteRefusedByAnotherHandleKeepsTheWorkForTheNextSave)
{
    ResourceFileBuilder b = Small();
    b.headerReservedFill = 0x33;
    b.Add(Code("Gone"), 9, {9, 9});
    const std::string path = Write("held.rsrc", b);
    const std::string before = KRReadWholeFile(path);
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    // A rename, a new resource, an editor's unsaved bytes and a deletion.
    Change(document);
    ASSERT_NE(window->AddResource(Code("abcd"), 5, 0, 2, nullptr, QMCopyBytes("\5\5", 2), false),
              nullptr);
    QMResourceDatabase* one = Find(window, Code("abcd"), 1);
    ASSERT_EQ(one->OpenEditor(document, window->GetResourceFile(), QMOpenWithOwnEditor), KRNoErr);
    auto* editor = static_cast<TestEditor*>(one->GetEditor());
    editor->Window()->bytes = {8, 8};
    editor->NoteChange(23233);
    ChooseType(window, Code("Gone"));
    SelectResources(window, {9});
    window->DoCommand(QMClearCommand);
    ASSERT_EQ(window->CountPendingDeletions(), 1u);
    const std::vector<uint8_t> mapBefore = MapWithoutHandles(window);

    HeldTargetWriterFiles writer;
    alerts.alerts.clear();
    document->DoSave(KFSaveCommand);
    ASSERT_TRUE(writer.heldOpen) << "a handle without sharing";
    ASSERT_EQ(writer.replaced.size(), 1u);
    EXPECT_NE(writer.replaced[0], KRNoErr) << "the held file is not replaced";
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{SaveFailedText(writer.replaced[0])});
    EXPECT_EQ(KRReadWholeFile(path), before);
    // The work is where it was: the document modified, Save enabled, every change marked,
    // the deletion pending, the editor's changes unsaved, the map as before.
    EXPECT_GT(document->GetChangeCount(), 0u);
    bool enabled = false;
    window->GetCommandState(KFSaveCommand, enabled);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(Find(window, Code("abcd"), 2)->IsModified(2));
    EXPECT_TRUE(Find(window, Code("abcd"), 5)->IsModified(2));
    EXPECT_FALSE(Find(window, Code("abcd"), 5)->IsInFile());
    EXPECT_TRUE(one->IsModified(2));
    EXPECT_GT(editor->GetChangeCount(), 0u) << "the editor's changes are still unsaved";
    EXPECT_EQ(window->CountPendingDeletions(), 1u);
    EXPECT_EQ(MapWithoutHandles(window), mapBefore);

    // The other program lets go: the next save writes it all.
    writer.hold = false;
    alerts.alerts.clear();
    document->DoSave(KFSaveCommand);
    EXPECT_TRUE(alerts.alerts.empty()) << AlertTexts().front();
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_EQ(window->CountPendingDeletions(), 0u);
    EXPECT_FALSE(Find(window, Code("abcd"), 5)->IsModified(2));
    EXPECT_TRUE(Find(window, Code("abcd"), 5)->IsInFile());
    document->CloseNow();
    ResourceEdits edits;
    edits[{Code("abcd"), 1}] = MakeReadResource(Code("abcd"), 1, {8, 8});
    edits[{Code("abcd"), 2}] =
        MakeNamedReadResource(Code("abcd"), 2, "changed", {2}, QMAttributePreload);
    edits[{Code("abcd"), 5}] = MakeReadResource(Code("abcd"), 5, {5, 5});
    edits[{Code("Gone"), 9}] = std::nullopt;
    EXPECT_TRUE(SavedWithOnly(ReadResourceFile(std::vector<uint8_t>(before.begin(), before.end())),
                              ReadResourceFileAt(path), edits));
}

TEST_F(DocumentSaves, AHalfDoneSaveNeverReachesTheFileWhenClosedWithoutSaving)
{
    // Names filling the map's name list: a resource given a name is refused once its
    // old copy is out of the map.
    ResourceFileBuilder b = Small();
    const std::string longName(255, 'n');
    for (int16_t id = 1; id <= 128; ++id)
        b.AddNamed(Code("Name"), id, longName, {});
    const std::string path = Write("half.rsrc", b);
    const std::string before = KRReadWholeFile(path);
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    QMResourceDatabase* one = Find(WindowOf(document), Code("abcd"), 1);
    one->SetID(50);
    TKRDynamicString name("no room for it");
    one->SetName(&name);
    one->SetModified(true);
    document->NoteChange(QMInfoChange);
    document->DoSave(KFSaveCommand);
    EXPECT_EQ(AlertTexts(),
              (std::vector<std::string>{"SaveDB failed.", SaveFailedText(KRErrNotImplemented)}));
    EXPECT_EQ(KRReadWholeFile(path), before);
    // The question before closing: Don't Save.
    alerts.Script({2});
    EXPECT_TRUE(document->CanCloseWindows());
    document->CloseNow();
    EXPECT_EQ(KRReadWholeFile(path), before) << "the map's half-done change stays unwritten";
}

TEST_F(DocumentSaves, SaveInAnEditorWindowSavesTheWholeFile)
{
    const std::string path = Write("editor.rsrc", Small());
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    Change(document);
    QMResourceDatabase* one = Find(window, Code("abcd"), 1);
    ASSERT_EQ(one->OpenEditor(document, window->GetResourceFile(), QMOpenWithOwnEditor), KRNoErr);
    auto* editor = static_cast<TestEditor*>(one->GetEditor());
    editor->Window()->bytes = {9, 9, 9};
    editor->NoteChange(23233);
    // The command as the editor window's menu sends it, and the loop that performs it.
    app->DropQueued();
    EXPECT_TRUE(KFDispatchCommand(editor->Window(), KFSaveCommand));
    {
        bool done = false;
        TKFEventLoopContext context(app.Get());
        KFRunEventPump(KFApplicationEventCallback, app.Get(), &done, &context.running, nullptr);
    }
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    document->CloseNow();
    Listing expected;
    expected[{Code("abcd"), 1}] = {{9, 9, 9}, "", 0};
    expected[{Code("abcd"), 2}] = {{2}, "changed", QMAttributePreload};
    expected[{Code("Othr"), 7}] = {{7}, "", 0};
    EXPECT_EQ(ListFile(path), expected);
}
